#include "source/lists/sortarrow.h"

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

}  // namespace SortArrow
