/*
 * Keeps the sorted list of top-level controls, turns pointer, key and text input into calls on
 * them, and updates and paints them each frame. Pointer events find their target through
 * PointerTarget or UpdateHover, key events go to focused_, and DrawAll walks the list from its
 * end. The members hovered_, pressed_, capture_ and focused_ are plain pointers, so code that
 * delivers an event takes a RefPtr before a slot runs and asks StillOurs where it must go on
 * afterwards. ReleaseOne clears those pointers when a control leaves.
 */
#include "Vexo/ui/controlmanager.h"

#include <climits>

#include <algorithm>

#include "Vexo/display/framedigest.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/widgetfactory.h"

namespace {

// Transparent, unbevelled (the factory's screen panel), disabled and hidden:
// the desktop and the cursor.
RefPtr<Control> MakeQuietPanel(int width, int height)
{
    RefPtr<Control> panel = WidgetFactory::CreateScreenPanel();
    panel->Width = width;
    panel->Height = height;
    return panel;
}

// These keys act like a mouse press on the focused control: KeyDown arms it and KeyUp clicks it.
bool IsClickKey(int key) { return key == kKeyReturn || key == kKeySpace; }

// The top-level control being painted on this thread (DrawAll).
thread_local const Control* t_painting = nullptr;

}  // namespace

ControlManager::ControlManager()
{
    hintStyle_.face = "Arial";
    hintStyle_.size = 10;
    hintStyle_.textColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    hintStyle_.shadowColor = Color(0.0f, 0.0f, 0.0f, 1.0f);

    // This size serves only until a display exists; DrawAll then sets the desktop to the viewport
    // each frame.
    int width = 800;
    int height = 600;
    if (ShapeDisplay* display = ShapeDisplay::Current()) {
        width = display->GetViewport().Width();
        height = display->GetViewport().Height();
    }
    desktop_ = MakeQuietPanel(width, height);
    cursor_ = MakeQuietPanel(32, 32);
    AddControl(desktop_.Get());
    AddControl(cursor_.Get());
    for (Control* panel : {desktop_.Get(), cursor_.Get()}) {
        panel->SetEnabled(false);
        panel->Hide();
    }
}

ControlManager::~ControlManager()
{
    // Listed controls belong to their owners; they only lose their manager.
    // The desktop and the cursor are ours and go with the references.
    std::vector<Control*> listed;
    {
        // The list is emptied under the lock, but AssignManager runs after the guard is gone, on
        // the local copy.
        CS_Lock::Guard guard(lock_);
        listed.swap(controls_);
    }
    for (Control* control : listed)
        control->AssignManager(nullptr);
    hovered_ = focused_ = pressed_ = capture_ = nullptr;
    desktop_.Reset();
    cursor_.Reset();
}

Control* ControlManager::GetDesktop() const { return desktop_.Get(); }

Control* ControlManager::GetCursor() const { return cursor_.Get(); }

std::vector<Control*> ControlManager::GetControls() const
{
    CS_Lock::Guard guard(lock_);
    return controls_;
}

// The caller must hold exactly one reference of its own. A count of 1 then means no owner is left,
// while 2 or more means somebody else still keeps the control.
bool ControlManager::StillOurs(const Control* control) const
{
    // Only our own reference left: the owner released it meanwhile.
    return control->manager_ == this && control->RefCount() > 1;
}

void ControlManager::AddControl(Control* control)
{
    if (!control)
        return;
    RefPtr<Control> keep(control);
    if (control->manager_)
        control->manager_->RemoveControl(control);
    control->AssignManager(this);
    // The size is read again on each turn because OnAttach may change the children. They are
    // attached before the control itself, whose OnAttach comes last.
    for (size_t i = 0; i < control->children_.size(); ++i) {
        RefPtr<Control> child = control->children_[i];
        child->OnAttach();
    }
    {
        CS_Lock::Guard guard(lock_);
        // Remove a stale entry (re-added from one of its own slots).
        controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
        // Inserting at the front before a stable sort puts the newcomer ahead of its equals. With
        // z indexes 0, 0, 5 and a new 5, the list becomes 0, 0, new 5, old 5.
        controls_.insert(controls_.begin(), control);
        std::stable_sort(controls_.begin(), controls_.end(),
                         [](const Control* a, const Control* b) { return a->zIndex_ < b->zIndex_; });
    }
    // Adding a control ends a running drag without a drop target. The flag is cleared before the
    // slot runs, so an AddControl made from OnEndDrag does not end the drag again.
    if (hovered_ && hovered_->dragging_) {
        RefPtr<Control> dragged(hovered_);
        dragged->dragging_ = false;
        dragged->OnEndDrag(nullptr);
    }
    // The slots called above may have moved the control to another manager or removed it.
    if (control->manager_ == this)
        control->OnAttach();
}

bool ControlManager::RemoveControl(Control* control)
{
    if (!control)
        return false;
    RefPtr<Control> keep(control);
    // The drag ends before Detach, so OnEndDrag still finds the control attached to its manager.
    if (control->dragging_) {
        control->dragging_ = false;
        control->OnEndDrag(nullptr);
    }
    // Detach calls slots, so the lock is taken only afterwards, and the list is searched afresh
    // because a slot may have changed it. A child that is not listed itself is detached too, but
    // the result is false.
    Detach(control, false);
    CS_Lock::Guard guard(lock_);
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end())
        return false;
    controls_.erase(it);
    return true;
}

void ControlManager::Detach(Control* control, bool dying)
{
    if (dying) {
        // From the destructor: no slot of the control may run any more.
        ReleaseOne(control, true);
        CS_Lock::Guard guard(lock_);
        controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
        return;
    }
    ReleaseOne(control, false);
    // Every descendant, not only the direct children: the hover may rest on
    // any of them, and none may keep pointing at this manager.
    for (size_t i = 0; i < control->children_.size(); ++i) {
        RefPtr<Control> child = control->children_[i];
        Detach(child.Get(), false);
    }
}

void ControlManager::ReleaseOne(Control* control, bool dying)
{
    // This must come first: the control still has its manager and its pressed state when the slot
    // runs.
    if (!dying)
        control->OnReleasePress();
    control->manager_ = nullptr;
    control->underPointer_ = false;
    control->pressed_ = false;
    control->dragging_ = false;
    control->hovered_ = false;
    control->focused_ = false;
    if (hovered_ == control) {
        hovered_ = nullptr;
        hintTimer_.Stop();
    }
    if (pressed_ == control)
        pressed_ = nullptr;
    if (capture_ == control)
        capture_ = nullptr;
    if (focused_ != control)
        return;
    // SetFocus reports the loss and also calls OnExit on the control. A dying control may not run
    // slots, so for it only the callback is told.
    if (!dying) {
        SetFocus(nullptr);
        return;
    }
    focused_ = nullptr;
    if (focusChanged_) {
        // Calling a copy lets the callback replace focusChanged_ without destroying the function
        // that is running.
        FocusChangedFn call = focusChanged_;
        call(nullptr);
    }
}

void ControlManager::ChangeZOrder(Control* control, Control* reference, bool after)
{
    CS_Lock::Guard guard(lock_);
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end())
        return;
    // The control is taken out before the reference is looked up, so a control given as its own
    // reference is not found and goes to the front or back.
    controls_.erase(it);
    auto ref = reference ? std::find(controls_.begin(), controls_.end(), reference) : controls_.end();
    if (ref != controls_.end()) {
        // Later entries move up by one to keep the list sorted. With A, B, C at 1, 2, 3, placing D
        // after B gives D 3 and C 4; placing it before B gives D 2, B 3 and C 4.
        control->zIndex_ = (*ref)->zIndex_ + (after ? 1 : 0);
        auto at = controls_.insert(after ? ref + 1 : ref, control);
        for (auto behind = at + 1; behind != controls_.end(); ++behind)
            ++(*behind)->zIndex_;
        return;
    }
    if (controls_.empty()) {
        controls_.push_back(control);
        return;
    }
    if (after) {
        control->zIndex_ = controls_.back()->zIndex_ + 1;
        controls_.push_back(control);
        return;
    }
    // The control takes over the lowest index and the rest make room: 0, 0, 5 becomes 0 for the
    // control, then 1, 1, 6.
    control->zIndex_ = controls_.front()->zIndex_;
    controls_.insert(controls_.begin(), control);
    for (auto behind = controls_.begin() + 1; behind != controls_.end(); ++behind)
        ++(*behind)->zIndex_;
}

bool ControlManager::OwnsControl(const Control* control) const
{
    if (!control)
        return false;
    CS_Lock::Guard guard(lock_);
    for (const Control* listed : controls_) {
        if (listed->IsOrContains(control))
            return true;
    }
    return false;
}

Control* ControlManager::ControlAtPoint(int x, int y)
{
    CS_Lock::Guard guard(lock_);
    // By index: a hit test that changes the list must not break the walk.
    for (size_t i = 0; i < controls_.size(); ++i) {
        Control* control = controls_[i];
        // A listed control that is hidden or not pickable also keeps its descendants from being
        // hit. Enabled is not asked here; the input methods check it on the result.
        if (!control->Visible || !control->Pickable)
            continue;
        if (Control* hit = control->HitTest(x, y))
            return hit;
    }
    return nullptr;
}

void ControlManager::UpdateHover()
{
    RefPtr<Control> old(hovered_);
    hovered_ = nullptr;
    {
        CS_Lock::Guard guard(lock_);
        for (Control* control : controls_)
            control->underPointer_ = false;
    }
    // The loop reaches listed controls only, while the old hover may be a descendant.
    if (old)
        old->underPointer_ = false;
    // A dragged control keeps the hover even when the pointer runs ahead of it, so the drag and
    // its release still reach it.
    if (old && old->dragging_ && old->manager_ == this)
        hovered_ = old.Get();
    else
        hovered_ = ControlAtPoint(pointerX_, pointerY_);
    RefPtr<Control> now(hovered_);
    if (now)
        now->underPointer_ = true;
    if (now == old)
        return;
    hintTimer_.Stop();
    // If OnExit causes another hover change, the counter goes from, say, 5 to 6, and this call,
    // holding 5, sends no second enter.
    const uint32_t serial = ++hoverChanges_;
    if (old) {
        // A press that leaves the control is lost.
        old->pressed_ = false;
        old->dragging_ = false;
        old->hovered_ = false;
        old->OnExit();
    }
    // The exit may have moved the hover (a nested update sent its own
    // enter) or dropped the new control.
    if (!now || hoverChanges_ != serial || hovered_ != now.Get() || !StillOurs(now.Get()))
        return;
    now->hovered_ = true;
    now->OnEnter();
    // OnEnter may have moved the hover, and the hint timer must not start for a control that lost
    // it.
    if (hovered_ != now.Get() || !now->ShowHint || now->Hint.empty())
        return;
    hintTimer_.SetInterval(hintDelay_);
    hintTimer_.Start();
}

Control* ControlManager::PointerTarget()
{
    // A captured or pressed control receives events even when the pointer is outside it. The hover
    // is set directly, without exit or enter; the next UpdateHover sorts that out.
    Control* target = capture_ ? capture_ : pressed_;
    if (target) {
        hovered_ = target;
        return target;
    }
    UpdateHover();
    return hovered_;
}

void ControlManager::PointerDown(int button, int x, int y)
{
    pointerX_ = x;
    pointerY_ = y;
    // A second button pressed during a drag is ignored, so it cannot disturb the drag.
    if (hovered_ && hovered_->dragging_)
        return;
    capture_ = nullptr;
    UpdateHover();
    RefPtr<Control> target(hovered_);
    if (!target || !target->Enabled || target->dragging_)
        return;
    // Only the left button arms a press, and it does so before OnMouseDown, so the slot already
    // sees the pressed state.
    if (button == 0) {
        target->pressed_ = true;
        pressed_ = target.Get();
    }
    target->OnMouseDown(button, x - target->Left, y - target->Top);
}

void ControlManager::PointerMove(int x, int y)
{
    int oldX = pointerX_;
    int oldY = pointerY_;
    pointerX_ = x;
    pointerY_ = y;
    RefPtr<Control> target(PointerTarget());
    if (!target || !target->Enabled)
        return;
    if (target->Draggable && target->pressed_) {
        int dx = x - oldX;
        int dy = y - oldY;
        // The distance is taken from the previous pointer position. A move from (10, 10) to (13,
        // 10) gives dx 3 and starts a drag; one to (12, 10) gives 2 and does not.
        if (!target->dragging_ && (dx < -2 || dx > 2 || dy < -2 || dy > 2)) {
            target->dragging_ = true;
            // The slot gets the position before this move, the point where the control was
            // grabbed.
            target->OnStartDrag(oldX - target->Left, oldY - target->Top);
            if (!StillOurs(target.Get()))
                return;
        }
        // The flag is tested again because OnStartDrag may have ended the drag. The move that
        // starts a drag also shifts the control.
        if (target->dragging_) {
            target->Left += dx;
            target->Top += dy;
            target->OnDrag(dx, dy);
            if (!StillOurs(target.Get()))
                return;
        }
    }
    target->OnMouseMove(x - target->Left, y - target->Top);
}

void ControlManager::PointerUp(int button, int x, int y)
{
    pointerX_ = x;
    pointerY_ = y;
    // The target must be found before pressed_ is cleared, or a release outside the control would
    // miss it.
    RefPtr<Control> target(PointerTarget());
    if (button == 0)
        pressed_ = nullptr;
    if (!target || !target->Enabled)
        return;
    Control* oldFocus = focused_;
    if (target->dragging_) {
        // Clearing the flag makes the later pressed test fail, so a drop with the left button is
        // not also a click.
        if (button == 0)
            target->pressed_ = false;
        target->dragging_ = false;
        // The drop target is whatever lies under the dragged control.
        bool visible = target->Visible;
        // Hidden for the moment, the dragged control does not answer the hit test itself.
        target->Visible = false;
        Control* drop = ControlAtPoint(x, y);
        target->Visible = visible;
        RefPtr<Control> keepDrop(drop);
        target->OnEndDrag(drop);
        if (!StillOurs(target.Get()))
            return;
    }
    if (button == 1) {
        target->OnMouseUp(1, x - target->Left, y - target->Top, false);
        return;
    }
    if (button != 0 || !target->pressed_)
        return;
    target->OnMouseUp(0, x - target->Left, y - target->Top, false);
    target->pressed_ = false;
    // A click needs the release to hit this same control; releasing elsewhere, or over one of its
    // children, gives only OnMouseUp.
    if (!StillOurs(target.Get()) || ControlAtPoint(x, y) != target.Get())
        return;
    // If a slot has moved the focus since the release began, that choice stands. Otherwise the
    // control takes the focus before its click runs.
    if (focused_ == oldFocus) {
        target->SetFocus();
        if (!StillOurs(target.Get()))
            return;
    }
    target->OnClick();
}

void ControlManager::DoubleClick(int button, int x, int y)
{
    pointerX_ = x;
    pointerY_ = y;
    bool fromPress = !capture_ && pressed_;
    RefPtr<Control> target(PointerTarget());
    if (button == 0 && fromPress)
        pressed_ = nullptr;
    if (!target || !target->Enabled || !target->Visible || !target->Pickable)
        return;
    // The target may come from the capture or a press, so the pointer need not be over it.
    if (!target->HitTest(x, y))
        return;
    target->OnDoubleClick(button, x - target->Left, y - target->Top);
}

void ControlManager::ReleaseCapture()
{
    RefPtr<Control> old(hovered_);
    hovered_ = nullptr;
    pressed_ = nullptr;
    // The manager's pointers are already cleared when OnMouseUp runs, but the control's own
    // pressed flag lasts until the slot returns. The final argument true marks the release as
    // cancelled.
    if (!old || !old->pressed_)
        return;
    old->OnMouseUp(0, pointerX_ - old->Left, pointerY_ - old->Top, true);
    old->pressed_ = false;
}

void ControlManager::GetPointerPos(int& x, int& y) const
{
    x = pointerX_;
    y = pointerY_;
}

void ControlManager::KeyDown(int key)
{
    RefPtr<Control> target(focused_);
    if (!target || !target->Enabled || !target->Visible)
        return;
    // Only the control's flag is set, not the manager's pressed_, so pointer events are not drawn
    // to this control.
    if (IsClickKey(key))
        target->pressed_ = true;
    target->OnKeyDown(key);
}

void ControlManager::KeyUp(int key)
{
    RefPtr<Control> target(focused_);
    if (!target || !target->Enabled)
        return;
    if (target->pressed_ && IsClickKey(key)) {
        target->pressed_ = false;
        target->OnClick();
    }
    // The click may have moved the focus, so the key release goes to whichever control holds it
    // now.
    RefPtr<Control> now(focused_);
    if (now)
        now->OnKeyUp(key);
}

void ControlManager::Char(const std::string& text)
{
    RefPtr<Control> target(focused_);
    if (target && target->Enabled)
        target->OnChar(text);
}

void ControlManager::Wheel(int delta)
{
    // The wheel goes to the last known hover, not to the focus, and does not refresh the hover
    // first.
    RefPtr<Control> target(hovered_);
    if (target && target->Enabled)
        target->OnScroll(delta);
}

void ControlManager::SetFocus(Control* control)
{
    if (control == focused_)
        return;
    RefPtr<Control> previous(focused_);
    // A control that fails one of these tests is treated like null: the old focus is dropped, not
    // kept.
    bool accepted = control && control->Enabled && control->Visible && control->focusable_ &&
                    control->manager_ == this;
    RefPtr<Control> next(accepted ? control : nullptr);
    // The new focus is in place before the callback runs, so the callback can read it or call
    // SetFocus itself.
    focused_ = next.Get();
    if (next) {
        next->focused_ = true;
        if (focusChanged_) {
            FocusChangedFn call = focusChanged_;
            call(next.Get());
        }
    } else if (previous && focusChanged_) {
        FocusChangedFn call = focusChanged_;
        call(nullptr);
    }
    // The callback may have given the focus back to the previous control.
    if (!previous || focused_ == previous.Get())
        return;
    previous->focused_ = false;
    previous->OnExit();
}

void ControlManager::NotifyCaretMoved(Control* control, int caret)
{
    if (!caretMoved_)
        return;
    CaretMovedFn call = caretMoved_;
    call(control, caret);
}

void ControlManager::PlaySound(const std::string& sound)
{
    if (!playSound_ || sound.empty())
        return;
    PlaySoundFn call = playSound_;
    call(sound);
}

const Control* ControlManager::Painting() { return t_painting; }

void ControlManager::DrawAll()
{
    ShapeDisplay* display = ShapeDisplay::Current();
    if (display) {
        desktop_->Width = display->GetViewport().Width();
        desktop_->Height = display->GetViewport().Height();
    }
    // References, not pointers: a slot may release any control meanwhile.
    std::vector<RefPtr<Control>> copy;
    // Last frame's storage, so that a frame allocates nothing here (a
    // nested call finds it taken and makes its own).
    copy.swap(drawList_);
    {
        CS_Lock::Guard guard(lock_);
        copy.reserve(controls_.size());
        for (Control* control : controls_)
            copy.emplace_back(control);
    }
    Control* cursor = cursor_.Get();
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        Control* control = it->Get();
        // A wall of controls is larger than the caches: the next control's
        // first lines (see Control) load while this one is updated.
        if (it + 1 != copy.rend()) {
            if (const Control* next = (it + 1)->Get()) {
                __builtin_prefetch(next);
                __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
                __builtin_prefetch(&next->canvas_);
            }
        }
        // The list copy holds one reference, as StillOurs expects. Controls removed or released by
        // a slot earlier in this frame are skipped.
        if (!control || !StillOurs(control))
            continue;
        // A frame drawn again after its fingerprint pass has updated its controls.
        if (!FrameDigest::RepeatPass())
            control->Update();
        // Update may have hidden, removed or released the control, so this is asked again. The
        // cursor is left for last, to lie above the rest.
        if (!control->Visible || control == cursor || !StillOurs(control))
            continue;
        // One pixel more than the size, held in range for absurd layout sizes.
        auto edge = [](int size) { return size < INT_MAX ? size + 1 : size; };
        ShapeRect clip(0, 0, edge(control->Width), edge(control->Height));
        control->canvas_.SetClipRect(&clip);
        t_painting = control;
        control->Paint();
        control->Fire(control->handlers.onPaint);
        t_painting = nullptr;
    }
    // The display may have gone with a slot's doing; ask again.
    if ((display = ShapeDisplay::Current()))
        display->SetClipRect(nullptr);
    // The position is set even while the cursor is hidden, because DrawHint places the hint by it.
    cursor->Left = pointerX_;
    cursor->Top = pointerY_;
    if (cursor->Visible)
        cursor->Paint();
    DrawHint();
    // Clearing drops the references at once but keeps the capacity. The swap keeps the larger
    // storage if a nested call has already handed back its own.
    copy.clear();
    if (copy.capacity() > drawList_.capacity())
        drawList_.swap(copy);
}

void ControlManager::DrawHint()
{
    RefPtr<Control> hovered(hovered_);
    if (!hovered)
        return;
    hintTimer_.Update();
    if (!hintTimer_.IsShown() || hovered->Hint.empty())
        return;
    Canvas& canvas = desktop_->GetCanvas();
    // The style is set before measuring, so the extent is that of the hint's font.
    canvas.SetTextStyle(hintStyle_);
    const std::string text = hovered->Hint;
    int w = 0;
    int h = 0;
    canvas.TextExtent(text, w, h);
    if (hintMeasure_) {
        HintMeasureFn call = hintMeasure_;
        call(hovered.Get(), text, w, h);
    }
    const Control& cursor = *cursor_;
    const Control& desktop = *desktop_;
    // Above the pointer, kept inside the right edge; below it at the top.
    int x = cursor.Left + w >= desktop.Width ? desktop.Width - w : cursor.Left;
    int y = cursor.Top - h;
    // With h 14 and a cursor 32 high, Top 20 gives y 6, but Top 10 gives -4 and so y 42.
    if (y <= 0)
        y = cursor.Top + cursor.Height;
    // The callback replaces the whole box and gets the cursor's position, not the adjusted x and
    // y.
    if (hintDraw_) {
        HintDrawFn call = hintDraw_;
        call(cursor.Left, cursor.Top);
        return;
    }
    canvas.SetPenColor(hintColor_);
    canvas.MoveTo(x, y);
    canvas.FillRect(w, h);
    canvas.TextOut(text);
    canvas.SetPenColor(Color(0.0f, 0.0f, 0.0f, 0.8f));
    // The frame starts one pixel up and left of the filled box, so it runs around the text area.
    canvas.MoveTo(x - 1, y - 1);
    canvas.Rectangle(w + 1, h + 1);
}
