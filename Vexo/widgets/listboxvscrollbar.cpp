#include "Vexo/widgets/listboxvscrollbar.h"

#include "Vexo/widgets/listbox.h"

ListBoxVScrollBar::ListBoxVScrollBar(ListBox* owner) : ChildScrollBar(owner, VERTICAL) {}

ListBoxVScrollBar::~ListBoxVScrollBar() = default;

void ListBoxVScrollBar::Update()
{
    if (auto* list = static_cast<ListBox*>(GetOwner())) {
        // A list without width keeps the range it had.
        const int64_t excess = list->Width > 0 ? static_cast<int64_t>(list->ContentHeight(true)) - list->Height : Max;
        FitToOwner(excess, list->AutoScroll,
                   list->ScrollType == ListBox::SCROLL_VERTICAL || list->ScrollType == ListBox::SCROLL_BOTH);
        // Also when the range has emptied, so that a list that shrank does
        // not stay scrolled.
        list->SetScrollY(Position);
    }
    ChildScrollBar::Update();
}
