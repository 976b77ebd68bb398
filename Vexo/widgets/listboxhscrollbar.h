#pragma once
#include "Vexo/widgets/childscrollbar.h"

class ListBox;

// The list box's horizontal bar, in pixels: its range is the part of the
// columns beyond the list's width, and the list's horizontal offset follows
// its Position.
class ListBoxHScrollBar : public ChildScrollBar {
public:
    explicit ListBoxHScrollBar(ListBox* owner);

    // Range and position from the list, the list's scrollX, visibility,
    // placement, then the scroll bar's layout.
    void Update() override;

protected:
    ~ListBoxHScrollBar() override;
};
