#include "source/frame/ui_fadectrl.h"

#include "Vexo/display/changemark.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"

#include <algorithm>
#include <cmath>

UI_FadeCtrl::UI_FadeCtrl(UI* owner) : UI_Ctrl(owner) {}

void UI_FadeCtrl::Start(float from, float to)
{
    from_ = from;
    current_ = from;
    to_ = to;
    running_ = from != to ? speed_ : 0.0f;
    firstFrame_ = true;
    if (running_ == 0.0f && hideWhenDone_) {
        if (owner_)
            owner_->SetVisible(false);
        current_ = 1.0f;
        ApplyAlpha();
    }
}

void UI_FadeCtrl::Exclude(Control* control)
{
    if (control && std::find(excluded_.begin(), excluded_.end(), control) == excluded_.end())
        excluded_.push_back(control);
}

void UI_FadeCtrl::Update(float dt)
{
    if (firstFrame_) {
        firstFrame_ = false;
        dt = 0.0f;
    }
    if (running_ == 0.0f)
        return;
    if (!(dt >= 0.0f))
        dt = 0.0f;
    const float direction = to_ >= from_ ? 1.0f : -1.0f;
    current_ += direction * running_ * dt;
    if (std::fabs(current_ - from_) >= std::fabs(to_ - from_)) {
        Finish();
        return;
    }
    ApplyAlpha();
    // A fade in that has shown nothing yet (one that waits below 0 first,
    // or starts at 0) draws the picture the window already shows, and a
    // window at rest builds no frame to see it begin to show: it is woken
    // once the alpha is enough to change a pixel's byte. From then on each
    // frame differs from the last, and the window draws on by itself.
    constexpr float kFirstShown = 2.0f / 255.0f;
    if (direction > 0.0f && current_ < kFirstShown) {
        const float ms = std::ceil((kFirstShown - current_) / running_ * 1000.0f);
        ChangeMark::WakeIn(ms < 60000.0f ? static_cast<uint32_t>(ms) + 1u : 60000u);
    }
}

void UI_FadeCtrl::Finish()
{
    running_ = 0.0f;
    if (hideWhenDone_) {
        if (owner_)
            owner_->SetVisible(false);
        current_ = 1.0f;
    } else {
        current_ = to_;
    }
    ApplyAlpha();
}

void UI_FadeCtrl::ApplyAlpha()
{
    if (!owner_)
        return;
    const float alpha = std::max(0.0f, std::min(1.0f, current_));
    YRProject& project = owner_->GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        Control* control = project.GetObject(i)->GetControl();
        if (!control || std::find(excluded_.begin(), excluded_.end(), control) != excluded_.end())
            continue;
        control->GetCanvas().SetOpacity(alpha);
    }
}
