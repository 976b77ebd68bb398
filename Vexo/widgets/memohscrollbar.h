#pragma once
#include "Vexo/widgets/childscrollbar.h"

class Memo;

// The memo's horizontal bar: Position counts steps of the width of "W";
// the range covers the widest line beyond the bar's width.
class MemoHScrollBar : public ChildScrollBar {
public:
    explicit MemoHScrollBar(Memo* owner);

    // The memo's offset from last frame's Position, the range from the
    // widest line, placement, visibility, then the scroll bar's layout.
    void Update() override;

protected:
    ~MemoHScrollBar() override;
};
