#pragma once
#include "Vexo/widgets/childscrollbar.h"

class Memo;

// The memo's vertical bar: Position is the vertical offset in pixels, the
// range the part of the lines below the memo's height.
class MemoVScrollBar : public ChildScrollBar {
public:
    explicit MemoVScrollBar(Memo* owner);

    // Range from the lines, placement, visibility (AutoScroll with a range,
    // or ScrollType asks for it), then the scroll bar's layout.
    void Update() override;

protected:
    ~MemoVScrollBar() override;
};
