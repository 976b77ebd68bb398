#include "Vexo/widgets/listboxhscrollbar.h"

#include "Vexo/widgets/listbox.h"

ListBoxHScrollBar::ListBoxHScrollBar(ListBox* owner) : ChildScrollBar(owner, HORIZONTAL) {}

ListBoxHScrollBar::~ListBoxHScrollBar() = default;

void ListBoxHScrollBar::Update()
{
    if (auto* list = static_cast<ListBox*>(GetOwner())) {
        // A list without width keeps the range it had.
        const int64_t excess = list->Width > 0 ? static_cast<int64_t>(list->TotalColumnWidth()) - list->Width : Max;
        FitToOwner(excess, list->AutoScroll,
                   list->ScrollType == ListBox::SCROLL_HORIZONTAL || list->ScrollType == ListBox::SCROLL_BOTH);
        // Also when the range has emptied, so that a list that shrank does
        // not stay scrolled.
        list->SetScrollX(Position);
    }
    ChildScrollBar::Update();
}
