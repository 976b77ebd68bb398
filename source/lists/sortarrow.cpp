#include "source/lists/sortarrow.h"

#include "Vexo/widgets/label.h"

#include <cstdlib>

namespace SortArrow {

std::string Caption(int direction)
{
    return direction == 1 ? kDescending : direction == 2 ? kAscending : std::string();
}

int Direction(const std::string& caption, int blank)
{
    if (caption == kDescending)
        return 1;
    if (caption == kAscending)
        return 2;
    if (caption.empty())
        return blank;
    if (caption.find_first_not_of("0123456789") != std::string::npos || caption.size() > 6)
        return 0;
    return std::atoi(caption.c_str());
}

int ClickRank(const Control* clicked, Control* const* buttons, Label* const* arrows, int count, int* direction)
{
    int column = -1;
    for (int i = 0; i < count; ++i)
        if (clicked && buttons[i] == clicked)
            column = i;
    if (column >= 0) {
        const int next = (arrows[column] ? Direction(arrows[column]->Caption) : 0) + 1;
        *direction = next >= 3 || next < 0 ? 0 : next;
    }
    for (int i = 0; i < count; ++i)
        if (arrows[i])
            arrows[i]->Caption = Caption(i == column ? *direction : 0);
    return column;
}

}  // namespace SortArrow
