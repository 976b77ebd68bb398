/*
 * Keeps the up or down state and the pointer of a chart's cursor and calls the screen back when
 * they change. DoubleClick toggles the cursor and Move follows the pointer only while it is up;
 * both store the pointer before calling pick_, which can then read it through the getters.
 * PickItem is a static helper that works on its arguments alone.
 */
#include "source/frame/chartcursor.h"

#include "Vexo/ui/control.h"

#include <utility>

ChartCursor::ChartCursor(Kind kind, std::function<void()> pick, std::function<void()> dismissed)
    : pick_(std::move(pick)), dismissed_(std::move(dismissed)), locksByButton_(kind == kLockButton)
{
}

bool ChartCursor::IsUp() const
{
    if (locksByButton_)
        return lockButton_ && lockButton_->Visible;
    return shown_;
}

void ChartCursor::DoubleClick(int x, int y)
{
    if (locksByButton_ && !lockButton_)
        return;
    if (IsUp()) {
        TakeDown();
        return;
    }
    // A lock button shows before the pick, so the pick sees the cursor locked.
    if (lockButton_)
        lockButton_->Show();
    SetPointer(x, y);
    if (pick_)
        pick_();
}

bool ChartCursor::Move(int x, int y)
{
    if (!IsUp())
        return false;
    SetPointer(x, y);
    if (pick_)
        pick_();
    return true;
}

void ChartCursor::TakeDown()
{
    if (lockButton_)
        lockButton_->Hide();
    shown_ = false;
    if (dismissed_)
        dismissed_();
}

void ChartCursor::SetPointer(int x, int y)
{
    pointerX_ = x;
    pointerY_ = y;
}

int ChartCursor::PickItem(float x, int count, float half, float width, const std::function<float(int)>& centreOf)
{
    for (int i = 0; i < count; ++i) {
        const float c = centreOf(i);
        if (c < 0.0f || c > width)
            continue;
        if (x >= c - half && x <= c + half)
            return i;
        // With width 100, half 4 and centres 10 and 20, x = 15 misses 6..14 and then lies left of
        // 16, so item 0 takes the gap.
        if (x < c - half)
            return i == 0 ? 0 : i - 1;
    }
    if (count > 0 && centreOf(count - 1) < x)
        return count - 1;
    return -1;
}
