#include "source/frame/loadingui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/display/changemark.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/tabletexts.h"
#include "source/frame/ui_fadectrl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415925f;
constexpr float kTurn = 6.283185f;
// Radians per second of both dots.
constexpr float kDotSpeed = 10.0f;
constexpr float kFadeInSpeed = 1.0f;
constexpr float kFadeOutSpeed = 4.0f;

} // namespace

LoadingUI::LoadingUI() = default;

LoadingUI::~LoadingUI() = default;

std::unique_ptr<UI> LoadingUI::CreateInstance() const
{
    return std::make_unique<LoadingUI>();
}

void LoadingUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    // The dots are painted by the background panel only.
    dot1_ = HiddenWidget("DotPanel");
    dot2_ = HiddenWidget("DotPanel2");
    message_ = HiddenWidget("MsgLabel");
    if (background_)
        background_->handlers.onPaint = [this](Control* sender) { PaintDots(sender); };
}

void LoadingUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (event.id != kMsgBusy || !handled)
        return;
    *handled = true;
    switch (event.value) {
    case 1:
        Begin(event.data);
        return;
    case 0:
        End(event.data);
        return;
    case -1:
        count_ = 0;
        ids_.clear();
        SetVisible(false);
        return;
    default:
        return;
    }
}

void LoadingUI::Begin(intptr_t id)
{
    if (count_ < INT32_MAX)
        ++count_;
    if (id) {
        ids_.push_back(id);
        shownWithoutId_ = false;
        SetVisible(true);
        return;
    }
    shownWithoutId_ = true;
    // Restarts the animation and the time-out even when already showing.
    OnVisibleChanged(true);
    SetVisible(true);
}

void LoadingUI::End(intptr_t id)
{
    if (id) {
        auto it = std::find(ids_.begin(), ids_.end(), id);
        if (it == ids_.end())
            return;
        ids_.erase(it);
    }
    if (count_ > 0)
        --count_;
    if (count_ != 0)
        return;
    UI_FadeCtrl* fade = GetFadeCtrl();
    const float from = fade->GetCurrent();
    fade->SetSpeed(kFadeOutSpeed);
    fade->SetHideWhenDone(true);
    fade->Start(from, 0.0f);
}

void LoadingUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    angle1_ = 0.0f;
    angle2_ = kPi;
    remaining_ = timeOut_;
    UI_FadeCtrl* fade = GetFadeCtrl();
    fade->SetSpeed(kFadeInSpeed);
    fade->SetHideWhenDone(false);
    fade->Start(shownWithoutId_ ? 0.0f : -1.0f, 1.0f);
    fade->Update(0.0f);
}

void LoadingUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!(dt >= 0.0f) || !std::isfinite(dt))
        dt = 0.0f;
    if (remaining_ > 0.0f) {
        remaining_ -= dt;
        if (remaining_ > 0.0f)
            LoopWake::DueInSeconds(remaining_);
        if (remaining_ <= 0.0f) {
            remaining_ = 0.0f;
            ShowMessageBox(TableTexts::LoadingTimeOutText(), "MsgTimeOut",
                           MessageBoxRequest::kOkCancel, 0, true);
        }
    }
    const float was1 = angle1_, was2 = angle2_;
    angle1_ += kDotSpeed * dt;
    angle2_ += kDotSpeed * dt;
    angle1_ = std::fmod(angle1_, kTurn);
    angle2_ = std::fmod(angle2_, kTurn);
    // Dots on show turn by themselves, which nothing else tells the window:
    // each step is a change to draw, and the window looks again a moment
    // later. Without it, a frame in which they happened not to move a pixel
    // (no time passed, or too little) let the window rest and the dots
    // stood still on the screen while they went on turning. Dots not yet
    // shown (a request's first second) leave a window at rest alone: the
    // fade wakes it when they begin to show.
    if (GetFadeCtrl()->GetCurrent() > 0.0f) {
        if (angle1_ != was1 || angle2_ != was2)
            ChangeMark::Set();
        ChangeMark::WakeIn(1);
    }
}

void LoadingUI::OnMessageBoxResult(const MessageBoxRequest& request, int result)
{
    if (request.tag != "MsgTimeOut")
        return;
    if (result == kResultYes) {
        remaining_ = timeOut_;
        return;
    }
    count_ = 0;
    SetVisible(false);
}

void LoadingUI::PaintDots(Control* panel)
{
    if (!panel)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    const float r = static_cast<float>(panel->Width / 2);
    const float cx = static_cast<float>(panel->Left + panel->Width / 2);
    const float cy = static_cast<float>(panel->Top + panel->Height / 2);
    const float angles[2] = {angle1_, angle2_};
    Control* dots[2] = {dot1_, dot2_};
    for (int i = 0; i < 2; ++i) {
        if (!dots[i])
            continue;
        dots[i]->Left = ClampToInt(std::cos(angles[i]) * r + cx);
        dots[i]->Top = ClampToInt(std::sin(angles[i]) * r + cy);
        // The dots share the panel's fade.
        dots[i]->GetCanvas().SetOpacity(panel->GetCanvas().GetOpacity());
        dots[i]->Paint();
    }
}
