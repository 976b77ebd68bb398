#pragma once
#include <vector>

#include "source/frame/ui_ctrl.h"

class Control;

// Fades every control of a screen's layout between two alpha values at a
// fixed speed (alpha units per second). The alpha applied is held to 0..1,
// so a fade from -1 to 1 shows nothing for its first half. With hide when
// done the screen is hidden at the end and its alpha put back to 1.
class UI_FadeCtrl : public UI_Ctrl {
public:
    explicit UI_FadeCtrl(UI* owner);

    void SetSpeed(float speed) { speed_ = speed; }
    float GetSpeed() const { return speed_; }
    void SetHideWhenDone(bool hide) { hideWhenDone_ = hide; }
    void FadeIn() { Start(0.0f, 1.0f); }
    void FadeOut() { Start(1.0f, 0.0f); }
    void Start(float from, float to);
    // Controls whose alpha the fade leaves alone.
    void Exclude(Control* control);
    void ClearExcluded() { excluded_.clear(); }
    void Update(float dt) override;

    // 0 while idle.
    float GetRunningSpeed() const { return running_; }
    float GetCurrent() const { return current_; }
    float GetTarget() const { return to_; }

private:
    void Finish();
    void ApplyAlpha();

    float from_ = 0.0f;
    float to_ = 0.0f;
    float current_ = 1.0f;
    float speed_ = 2.0f;
    float running_ = 0.0f;
    bool hideWhenDone_ = false;
    bool firstFrame_ = false;
    std::vector<Control*> excluded_;
};
