#pragma once
#include "Vexo/base/point.h"
#include "source/frame/ui_ctrl.h"

// Moves a screen along a straight line. The speed starts at the start speed
// and eases toward the end speed with the square of the distance covered; a
// step never exceeds 0.05 s, so a long frame cannot overshoot. With hide when
// done the screen is hidden one frame after it arrives.
class UI_SlideCtrl : public UI_Ctrl {
public:
    explicit UI_SlideCtrl(UI* owner);

    void SetSpeeds(float startSpeed, float endSpeed);
    void SetPath(Point start, Point end);
    void SetHideWhenDone(bool hide) { hideWhenDone_ = hide; }
    // Distance from the start over the path length, 0..1; 0 for an empty path.
    float GetProgress() const;
    Point GetDelta() const { return Point(end_.x - start_.x, end_.y - start_.y); }
    // Paths from the owner's current position.
    void SlideTo(Point end);
    void SlideToX(int x);
    void SlideToY(int y);
    void SlideX(int fromX, int toX);
    void SlideY(int fromY, int toY);
    void Update(float dt) override;

    // 0 while idle.
    float GetRunningSpeed() const { return running_; }
    bool IsFinished() const { return finished_; }
    Point GetStart() const { return start_; }
    Point GetEnd() const { return end_; }

private:
    Point OwnerPosition() const;
    void Finish();

    Point start_;
    Point end_;
    float currentX_ = 0.0f;
    float currentY_ = 0.0f;
    float startSpeed_ = 0.0f;
    float endSpeed_ = 0.0f;
    float running_ = 0.0f;
    bool hideWhenDone_ = false;
    bool firstFrame_ = false;
    bool finished_ = false;
};
