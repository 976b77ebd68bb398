/*
 * Turns pointer movement, a timed animation or leftover velocity into a scroll bar's Position.
 * Press, Drag and Release record the pointer, and Drag moves the bar at once through MoveBy;
 * Update then does one thing per frame, in this order: animation, velocity sampling while pressed,
 * spring back, fling. position_ keeps the fraction that the bar's whole-number Position loses.
 * normalMin_ and normalMax_ hold the true range while the bar's own is widened past an end.
 */
#include "source/frame/ui_scrollctrl.h"

#include "Vexo/widgets/scrollbar.h"
#include "source/frame/rtcontext.h"

#include <algorithm>
#include <cmath>
#include <climits>

namespace {

// Positions stay well inside the int range, whatever a caller asks for.
constexpr float kPositionLimit = 1.0e9f;

// Holding the value to the limit first keeps the cast defined, since a float outside the int range
// has no valid conversion.
int ToInt(float value)
{
    // Only NaN differs from itself; it becomes 0.
    if (!(value == value))
        return 0;
    return static_cast<int>(std::max(-kPositionLimit, std::min(kPositionLimit, value)));
}

float Finite(float value)
{
    if (!(value == value))
        return 0.0f;
    return std::max(-kPositionLimit, std::min(kPositionLimit, value));
}

int DragThreshold()
{
    return RTContext::DragThresholdY();
}

} // namespace

UI_ScrollCtrl::UI_ScrollCtrl(UI* owner) : UI_Ctrl(owner) {}

UI_ScrollCtrl::~UI_ScrollCtrl() = default;

void UI_ScrollCtrl::Attach(ScrollBar* bar, bool autoHide, bool resetMotion)
{
    if (bar != bar_.Get()) {
        // Must run before bar_ is replaced, because it writes the range back through the old bar.
        RestoreRange();
        overScrolled_ = false;
        pulledFar_ = false;
        pressed_ = false;
    }
    bar_ = RefPtr<ScrollBar>(bar);
    position_ = bar ? static_cast<float>(bar->Position) : 0.0f;
    autoHide_ = autoHide;
    if (resetMotion || !bar) {
        velocity_ = 0.0f;
        travelled_ = 0;
        overScrolled_ = false;
        pulledFar_ = false;
    }
    if (!bar)
        return;
    normalMin_ = bar->Min;
    normalMax_ = bar->Max;
    if (pressed_ && overScrolled_) {
        // A drag still past the end goes on from where it is.
        bar->Max = std::max(bar->Max, bar->Position);
        bar->Min = std::min(bar->Min, bar->Position);
        // Marks the widening as ours, so that Release puts normalMin_ and normalMax_ back.
        widened_ = true;
    }
}

float UI_ScrollCtrl::Axis(float x, float y) const
{
    // Without a bar the y coordinate is used.
    return bar_ && bar_->Orientation != ScrollBar::VERTICAL ? x : y;
}

void UI_ScrollCtrl::RestoreRange()
{
    if (!bar_ || !widened_)
        return;
    bar_->Min = normalMin_;
    bar_->Max = normalMax_;
    widened_ = false;
}

void UI_ScrollCtrl::Press(float x, float y)
{
    if (locked_)
        return;
    pressed_ = true;
    currentX_ = x;
    currentY_ = y;
    if (!bar_)
        return;
    // Both points start equal, so the first velocity sample does not count the jump from the last
    // touch.
    previousX_ = currentX_;
    previousY_ = currentY_;
    position_ = static_cast<float>(bar_->Position);
    // A press that stops a fast fling counts as a drag, not a tap.
    const int twice = 2 * DragThreshold();
    // With a threshold of 8, a fling at 20 is above 16, so travelled_ starts at 16 and IsTap is
    // already false.
    travelled_ = std::fabs(velocity_) > static_cast<float>(twice) ? twice : 0;
    velocity_ = 0.0f;
    animSpeed_ = 0.0f;
    if (autoHide_ && bar_->Max > bar_->Min)
        bar_->Show();
    // While past an end the bar may carry the widened range, which must not be taken for the
    // normal one.
    if (!overScrolled_) {
        normalMin_ = bar_->Min;
        normalMax_ = bar_->Max;
    }
}

void UI_ScrollCtrl::Drag(float x, float y)
{
    if (locked_ || !pressed_)
        return;
    previousX_ = currentX_;
    previousY_ = currentY_;
    currentX_ = x;
    currentY_ = y;
    if (!bar_)
        return;
    const int d = ToInt(Axis(currentX_, currentY_) - Axis(previousX_, previousY_));
    // Negated so the content follows the finger: a pointer 30 lower takes 30 off the position.
    MoveBy(static_cast<float>(-d));
    // Distances add up without sign, so a drag out and back is still no tap. The sum is made in
    // long long to stay clear of int overflow.
    const long long total = static_cast<long long>(travelled_) + std::llabs(static_cast<long long>(d));
    travelled_ = static_cast<int>(std::min<long long>(total, INT_MAX));
}

// Leaves velocity_ and position_ as they are: the next Update springs back from past an end, or
// else flings.
void UI_ScrollCtrl::Release(float x, float y)
{
    if (locked_ || !pressed_)
        return;
    previousX_ = currentX_;
    previousY_ = currentY_;
    currentX_ = x;
    currentY_ = y;
    pressed_ = false;
    RestoreRange();
}

bool UI_ScrollCtrl::IsTap() const { return travelled_ <= DragThreshold(); }

void UI_ScrollCtrl::MoveBy(float delta)
{
    if (!bar_)
        return;
    const float p = position_;
    const float min = static_cast<float>(normalMin_);
    const float max = static_cast<float>(normalMax_);
    const float range = static_cast<float>(bounceRange_);
    float c = Finite(p + Finite(delta));
    overScrolled_ = false;
    widened_ = false;
    pulledFar_ = false;

    if (c > max) {
        if (wrap_) {
            // Wrapping carries the excess over: in 0..100, a position of 110 becomes 10.
            c = c - max + min;
        } else {
            // Resistance applies only under a finger; flings and the spring back move by the full
            // delta. The test for a positive range also avoids dividing by zero. With range 50 and
            // end 100, a drag of 20 from 100 gives f = 0.6, so the position becomes 112 and
            // pulledFar_ is set.
            if (bounceRange_ > 0 && pressed_) {
                // The farther past the end, the less the content follows.
                const float f = 1.0f - (c - max) / range;
                if (f < 0.8f)
                    pulledFar_ = true;
                c = std::max(0.0f, f) * delta + p;
            }
            widened_ = true;
            if (c > max + range) {
                bar_->Max = normalMax_ + bounceRange_;
                c = max + range;
            } else {
                bar_->Max = std::max(normalMax_, ToInt(c));
            }
            overScrolled_ = true;
            // A fling ends here, and the following Update starts the spring back.
            velocity_ = 0.0f;
        }
    } else {
        bar_->Max = normalMax_;
    }

    // Mirrors the upper end, working on the c left by the branch above. Wrapping in 0..100 takes
    // -10 to 90.
    if (c < min) {
        if (wrap_) {
            c = max - (min - c);
        } else {
            if (bounceRange_ > 0 && pressed_) {
                const float f = 1.0f - (min - c) / range;
                if (f < 0.8f)
                    pulledFar_ = true;
                c = std::max(0.0f, f) * delta + p;
            }
            widened_ = true;
            if (c < min - range) {
                bar_->Min = normalMin_ - bounceRange_;
                c = min - range;
            } else {
                bar_->Min = std::min(normalMin_, ToInt(c));
            }
            overScrolled_ = true;
            velocity_ = 0.0f;
        }
    } else {
        bar_->Min = normalMin_;
    }

    // The fraction stays in position_, so moves of less than a pixel per frame still add up.
    position_ = c;
    bar_->Position = ToInt(c);
}

void UI_ScrollCtrl::ScrollTo(int target, float speed)
{
    if (!bar_ || locked_)
        return;
    normalMin_ = bar_->Min;
    normalMax_ = bar_->Max;
    target = std::max(normalMin_, std::min(normalMax_, target));
    if (normalMax_ < normalMin_)
        target = normalMin_;
    position_ = static_cast<float>(bar_->Position);
    animFrom_ = bar_->Position;
    animTarget_ = target;
    // A speed of 0 or less also halts an animation already running.
    animSpeed_ = speed > 0.0f ? speed : 0.0f;
    if (animSpeed_ > 0.0f) {
        velocity_ = 0.0f;
        // Later Drag and Release calls are ignored until a new Press.
        pressed_ = false;
    }
}

// Ends a fling or a drag but leaves animSpeed_ alone, so a ScrollTo under way carries on.
void UI_ScrollCtrl::Stop()
{
    velocity_ = 0.0f;
    pressed_ = false;
}

bool UI_ScrollCtrl::IsDragging() const
{
    return pressed_ && bar_;
}

bool UI_ScrollCtrl::SpringBack(float dt)
{
    const float range = static_cast<float>(bounceRange_);
    if (position_ > static_cast<float>(normalMax_)) {
        // With a bounce range of 100 and the position 50 past the end, t is 0.5 and the pull is
        // 0.25 * 100 * 4 + 100 = 200 pixels per second.
        const float t = bounceRange_ >= 1 ? (position_ - static_cast<float>(normalMax_)) / range : 0.0f;
        // The farther out, the faster the pull back.
        MoveBy(-(t * t * range * 4.0f + range) * dt);
        // A step that crosses the end is put exactly on it; the zero move then restores the bar's
        // range and clears overScrolled_.
        if (position_ < static_cast<float>(normalMax_)) {
            position_ = static_cast<float>(normalMax_);
            MoveBy(0.0f);
        }
        return true;
    }
    if (position_ < static_cast<float>(normalMin_)) {
        const float t = bounceRange_ >= 1 ? (static_cast<float>(normalMin_) - position_) / range : 0.0f;
        MoveBy((t * t * range * 4.0f + range) * dt);
        if (position_ > static_cast<float>(normalMin_)) {
            position_ = static_cast<float>(normalMin_);
            MoveBy(0.0f);
        }
        return true;
    }
    return false;
}

void UI_ScrollCtrl::Update(float dt)
{
    if (!bar_ || locked_)
        return;
    // Written this way round so that NaN is caught along with negative times.
    if (!(dt >= 0.0f))
        dt = 0.0f;

    if (animSpeed_ > 0.0f) {
        const float span = std::fabs(static_cast<float>(animTarget_) - static_cast<float>(animFrom_));
        const float direction = animTarget_ >= animFrom_ ? 1.0f : -1.0f;
        position_ += direction * animSpeed_ * dt;
        // Arrival is judged by the distance from animFrom_, so a step past the target lands on it
        // and an empty span ends at once.
        if (std::fabs(position_ - static_cast<float>(animFrom_)) >= span) {
            velocity_ = 0.0f;
            animSpeed_ = 0.0f;
            position_ = static_cast<float>(animTarget_);
        }
        bar_->Position = ToInt(position_);
        return;
    }

    if (pressed_) {
        if (dt > 0.0f) {
            const float d = Axis(currentX_, currentY_) - Axis(previousX_, previousY_);
            // A finger held still now yields samples of 0, which halve the velocity each frame, so
            // a pause before release weakens the fling.
            previousX_ = currentX_;
            previousY_ = currentY_;
            // Averages the new sample with the old velocity: 8 pixels in 0.016 s is 500, so from
            // rest it becomes 250.
            velocity_ = Finite((d / dt + velocity_) * 0.5f);
        }
        return;
    }

    if (SpringBack(dt))
        return;

    if (velocity_ != 0.0f) {
        const float v = velocity_;
        float next = v - v * friction_ * dt;
        // The product is small when the fling is nearly at rest and negative when a long frame
        // turned the sign; both stop it.
        if (v * next <= 1.0f)
            next = 0.0f;
        velocity_ = next;
        MoveBy(-next * dt);
        return;
    }

    if (autoHide_)
        bar_->Hide();
}
