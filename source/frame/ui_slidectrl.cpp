/*
 * Moves the owner screen in a straight line from start_ to end_, one step per Update. The Slide
 * methods work out two points and hand them to SetPath, which resets the motion; Finish puts the
 * owner exactly on the end and sets finished_, which the next Update consumes. SetSpeeds has to
 * come before the path is set, because SetPath copies the start speed into running_.
 */
#include "source/frame/ui_slidectrl.h"

#include "Vexo/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace {

// The longest step one frame may take: a long frame cannot overshoot.
constexpr float kMaxStep = 0.05f;

} // namespace

UI_SlideCtrl::UI_SlideCtrl(UI* owner) : UI_Ctrl(owner) {}

void UI_SlideCtrl::SetSpeeds(float startSpeed, float endSpeed)
{
    startSpeed_ = startSpeed;
    endSpeed_ = endSpeed;
}

void UI_SlideCtrl::SetPath(Point start, Point end)
{
    start_ = start;
    end_ = end;
    currentX_ = static_cast<float>(start.x);
    currentY_ = static_cast<float>(start.y);
    // running_ also serves as the idle flag, so with a start speed of 0 the owner never sets off.
    running_ = startSpeed_;
    firstFrame_ = true;
    finished_ = false;
}

float UI_SlideCtrl::GetProgress() const
{
    const double dx = static_cast<double>(end_.x) - start_.x;
    const double dy = static_cast<double>(end_.y) - start_.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // An empty path would divide by zero below.
    if (length <= 0.0)
        return 0.0f;
    const double cx = currentX_ - start_.x;
    const double cy = currentY_ - start_.y;
    const double covered = std::sqrt(cx * cx + cy * cy) / length;
    return static_cast<float>(std::max(0.0, std::min(1.0, covered)));
}

Point UI_SlideCtrl::OwnerPosition() const
{
    return owner_ ? owner_->GetPosition() : Point();
}

void UI_SlideCtrl::SlideTo(Point end)
{
    SetPath(OwnerPosition(), end);
}

void UI_SlideCtrl::SlideToX(int x)
{
    const Point from = OwnerPosition();
    SetPath(from, Point(x, from.y));
}

void UI_SlideCtrl::SlideToY(int y)
{
    const Point from = OwnerPosition();
    SetPath(from, Point(from.x, y));
}

void UI_SlideCtrl::SlideX(int fromX, int toX)
{
    const int y = OwnerPosition().y;
    SetPath(Point(fromX, y), Point(toX, y));
}

void UI_SlideCtrl::SlideY(int fromY, int toY)
{
    const int x = OwnerPosition().x;
    SetPath(Point(x, fromY), Point(x, toY));
}

void UI_SlideCtrl::Update(float dt)
{
    float step = 0.0f;
    // The first frame takes no step, so time spent before the slide does not count and the owner
    // is first placed at the start.
    if (firstFrame_)
        firstFrame_ = false;
    else if (dt > 0.0f)
        step = std::min(dt, kMaxStep);

    if (running_ == 0.0f) {
        // Handled one frame after arrival, so finished_ lasts from Finish to this Update, whether
        // or not the owner is hidden.
        if (finished_) {
            finished_ = false;
            if (hideWhenDone_ && owner_)
                owner_->SetVisible(false);
        }
        return;
    }

    const float dx = static_cast<float>(end_.x - start_.x);
    const float dy = static_cast<float>(end_.y - start_.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) {
        Finish();
        return;
    }
    // For a path of (30, 40), length 50, at speed 100 a step of 0.05 s adds 3 to x and 4 to y.
    currentX_ += dx * running_ * step / length;
    currentY_ += dy * running_ * step / length;
    const float cx = currentX_ - static_cast<float>(start_.x);
    const float cy = currentY_ - static_cast<float>(start_.y);
    const float covered = std::sqrt(cx * cx + cy * cy);
    if (covered >= length) {
        Finish();
        return;
    }
    const float t = covered / length;
    // Sets the speed for the next frame: from 100 to 20, halfway along gives 100 - 80 * 0.25 = 80.
    running_ = startSpeed_ + (endSpeed_ - startSpeed_) * t * t;
    if (owner_)
        owner_->MoveTo(static_cast<int>(currentX_), static_cast<int>(currentY_));
}

void UI_SlideCtrl::Finish()
{
    running_ = 0.0f;
    firstFrame_ = false;
    currentX_ = static_cast<float>(end_.x);
    currentY_ = static_cast<float>(end_.y);
    if (owner_)
        owner_->MoveTo(end_.x, end_.y);
    finished_ = true;
}
