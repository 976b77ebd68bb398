#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/ui_ctrl.h"

class ScrollBar;

// Touch-style scrolling of a scroll bar's Position: pointer drags move it,
// a release leaves it flinging with friction, and past either end it gives
// elastically (up to the bounce range) and springs back. The bar's Min and
// Max are widened only while the position is past an end.
//
//     UI_ScrollCtrl* s = screen->GetDragScroller();
//     s->Attach(list->GetVScrollBar(), false, true);
//     s->Press(x, y); s->Drag(x, y + 30); s->Release(x, y + 30);
//     ... s->Update(dt) every frame ...
//
// Velocity is in pixels per second; a positive velocity moves the content
// toward its start (lower positions). The bar's Orientation picks the axis:
// 0 vertical (pointer y), anything else horizontal (pointer x).
class UI_ScrollCtrl : public UI_Ctrl {
public:
    explicit UI_ScrollCtrl(UI* owner);
    ~UI_ScrollCtrl() override;

    // Binds to a bar (null unbinds); reset clears the motion.
    void Attach(ScrollBar* bar, bool autoHide, bool resetMotion);
    void Press(float x, float y);
    void Drag(float x, float y);
    void Release(float x, float y);
    // Animates Position to target (held to [Min, Max]) at speed pixels per
    // second; a speed of 0 or less starts nothing.
    void ScrollTo(int target, float speed);
    // Moves the position by delta with the resistance and limits past the ends.
    void MoveBy(float delta);
    void Stop();
    bool IsDragging() const;
    void Update(float dt) override;

    void SetFriction(float friction) { friction_ = friction; }
    float GetFriction() const { return friction_; }
    void SetBounceRange(int range) { bounceRange_ = range < 0 ? 0 : range; }
    int GetBounceRange() const { return bounceRange_; }
    void SetLocked(bool locked) { locked_ = locked; }
    bool IsLocked() const { return locked_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    void SetVelocity(float velocity) { velocity_ = velocity; }
    float GetVelocity() const { return velocity_; }
    float GetPosition() const { return position_; }
    ScrollBar* GetBar() const { return bar_.Get(); }
    bool IsPressed() const { return pressed_; }
    bool IsOverScrolled() const { return overScrolled_; }
    bool IsPulledFar() const { return pulledFar_; }
    int GetTravelled() const { return travelled_; }
    // Whether the last press travelled no further than the drag threshold:
    // its release is a tap rather than the end of a drag.
    bool IsTap() const;
    int GetAnimationTarget() const { return animTarget_; }
    float GetAnimationSpeed() const { return animSpeed_; }
    int GetNormalMin() const { return normalMin_; }
    int GetNormalMax() const { return normalMax_; }

private:
    // The pointer coordinate along the bar's axis.
    float Axis(float x, float y) const;
    void RestoreRange();
    // Spring back toward [normalMin_, normalMax_] when outside it.
    bool SpringBack(float dt);

    RefPtr<ScrollBar> bar_;
    float position_ = 0.0f;
    int normalMin_ = 0;
    int normalMax_ = 0;
    int bounceRange_ = 0;
    float currentX_ = 0.0f;
    float currentY_ = 0.0f;
    float previousX_ = 0.0f;
    float previousY_ = 0.0f;
    bool pressed_ = false;
    bool autoHide_ = false;
    bool overScrolled_ = false;
    // Whether a drag past an end widened the bar's range: only then is there
    // a range of ours to put back, and never over one its owner set since.
    bool widened_ = false;
    bool pulledFar_ = false;
    bool wrap_ = false;
    bool locked_ = false;
    float velocity_ = 0.0f;
    float friction_ = 1.0f;
    int travelled_ = 0;
    int animFrom_ = 0;
    int animTarget_ = 0;
    float animSpeed_ = 0.0f;
};
