#pragma once
#include "Vexo/widgets/childscrollbar.h"

class ListBox;

// The list box's vertical bar, in pixels: its range is the part of the
// content below the list's height, and the list's vertical offset follows
// its Position.
class ListBoxVScrollBar : public ChildScrollBar {
public:
    explicit ListBoxVScrollBar(ListBox* owner);

    // Range and position from the list, the list's scrollY, visibility
    // (AutoScroll with a range, or ScrollType asks for it), placement, then
    // the scroll bar's layout.
    void Update() override;

protected:
    ~ListBoxVScrollBar() override;
};
