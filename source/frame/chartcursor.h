#pragma once
#include <functional>

class Control;

// The cross-hair of a chart screen. A double click on the chart brings it up
// at the pointer, moves carry it along while it is up, and a second double
// click takes it down again.
//
// Two kinds of screen keep it: with a lock button the cross-hair is up,
// "locked", while the button shows, and the button's click takes it down as
// well; without one it is up while the screen's pick placed it (SetShown).
// The screen supplies what the cursor does not know: where the item under
// the pointer is (pick) and what refreshes the read-outs once the cursor
// went down (dismissed).
//
//     ChartCursor cursor_{ChartCursor::kLockButton, [this] { HitTest(); }, [this] { UpdateReadout(); }};
//     cursor_.SetLockButton(lockButton_);   // when the layout is loaded
//     panel->handlers.onDoubleClick = [this](Control*, int, int x, int y) { cursor_.DoubleClick(x, y); };
//
// Main thread only.
class ChartCursor {
public:
    enum Kind {
        kShownByPick = 0, // up while the pick says so
        kLockButton = 1,  // up while the lock button shows; no button, no cursor
    };

    ChartCursor(Kind kind, std::function<void()> pick, std::function<void()> dismissed);

    void SetLockButton(Control* button) { lockButton_ = button; }
    Control* GetLockButton() const { return lockButton_; }

    // Up: locked (with a lock button) or shown (without).
    bool IsUp() const;
    // For screens without a lock button: whether the pick placed the cursor.
    void SetShown(bool shown) { shown_ = shown; }

    // Takes the cursor down when it is up, else brings it up at (x, y).
    void DoubleClick(int x, int y);
    // While the cursor is up it follows the pointer to (x, y); answers
    // whether it did (the move is the cursor's, not a drag).
    bool Move(int x, int y);
    // Takes the cursor down: hides the lock button (or clears the shown
    // flag) and refreshes the read-outs.
    void TakeDown();

    // The item under x among count items, item i centred at centreOf(i) and
    // drawn while its centre lies within [0, width]: the first drawn item
    // whose span [centre - half, centre + half] holds x, or, when x falls
    // left of a drawn item's span, the item before it (item 0 for the
    // first). When no drawn item takes x: the last item if its centre lies
    // left of x, else -1 (the screen keeps the item it had).
    static int PickItem(float x, int count, float half, float width, const std::function<float(int)>& centreOf);

    void SetPointer(int x, int y);
    int GetPointerX() const { return pointerX_; }
    int GetPointerY() const { return pointerY_; }

private:
    std::function<void()> pick_;
    std::function<void()> dismissed_;
    Control* lockButton_ = nullptr;
    bool locksByButton_ = false;
    bool shown_ = false;
    int pointerX_ = 0;
    int pointerY_ = 0;
};
