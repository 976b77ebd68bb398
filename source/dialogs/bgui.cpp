/*
 * Lets other screens put a line of text on a shared backdrop without holding a pointer to it.
 * SendTitle wraps the text in a kEventTitle event, and the visible background's OnEvent unwraps it
 * and hands it to SetTitle. OnCreate binds the controls first; the later methods accept one that
 * is absent.
 */
#include "source/dialogs/bgui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"

BgUI::BgUI() : CustomUI("BgUI") {}

BgUI::~BgUI() = default;

std::unique_ptr<UI> BgUI::CreateInstance() const { return std::make_unique<BgUI>(); }

void BgUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    title_ = Bind("TitleLabel");
    version_ = Bind("VersionLabel");
    // The cast gives null for a missing control or one that is not a Label, and the caption is
    // then skipped.
    if (auto* label = dynamic_cast<Label*>(version_))
        label->Caption = StringPreset::GetString(StringId::kVersionPrefix) + AppConfig::GetVersion();
    SetStyle(kStyleBottommost, true);
}

void BgUI::SetTitle(const std::string& text)
{
    if (auto* label = dynamic_cast<Label*>(title_))
        label->Caption = text;
}

bool BgUI::SendTitle(UI& sender, const std::string& text)
{
    UIManager* manager = sender.GetManager();
    // A sender outside a manager or not yet loaded sends nothing and gets false.
    if (!manager || !sender.IsLoaded())
        return false;
    UIEvent event(kEventTitle, 0, 1, &sender);
    event.text = text;
    return manager->SendEvent(event);
}

std::string BgUI::GetTitle() const
{
    auto* label = dynamic_cast<Label*>(title_);
    return label ? label->Caption : std::string();
}

std::string BgUI::GetVersionText() const
{
    auto* label = dynamic_cast<Label*>(version_);
    return label ? label->Caption : std::string();
}

void BgUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden background leaves handled untouched, so it does not count as having taken the
    // title.
    if (!IsVisible())
        return;
    if (event.id != kEventTitle) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
    // The title travels as the event's own text; data 0 stands for no title.
    if (event.data != 0)
        SetTitle(event.text);
}

void BgUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (!background_)
        return;
    // The corner is set after the fit, so the picture starts at 0,0 whatever position the fit gave
    // it.
    CoverDisplay(background_);
    background_->Left = 0;
    background_->Top = 0;
}

// Deliberately empty: the CustomUI handling of a visibility change does not run for this screen.
void BgUI::OnVisibleChanged(bool) {}
