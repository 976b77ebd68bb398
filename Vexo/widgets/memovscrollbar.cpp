/*
 * Sets the vertical range each frame from the total line height minus the memo's height.
 */
#include "Vexo/widgets/memovscrollbar.h"

#include "Vexo/widgets/memo.h"

MemoVScrollBar::MemoVScrollBar(Memo* owner) : ChildScrollBar(owner, VERTICAL) {}

MemoVScrollBar::~MemoVScrollBar() = default;

void MemoVScrollBar::Update()
{
    if (auto* memo = static_cast<Memo*>(GetOwner())) {
        // Widened to 64 bits before multiplying, so a long text cannot overflow; 10 lines of 18
        // pixels in a 100-pixel memo leave 80 to scroll.
        const int64_t content = static_cast<int64_t>(memo->LineHeight) * memo->Lines.Count();
        FitToOwner(content - memo->Height, memo->AutoScroll,
                   memo->ScrollType == Memo::SCROLL_VERTICAL || memo->ScrollType == Memo::SCROLL_BOTH);
    }
    ChildScrollBar::Update();
}
