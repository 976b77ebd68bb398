/*
 * Runs a password change as a request and a later answer. OnOkButton checks both edits and asks
 * GameCenter; the result comes back as kMsgChangePassword in OnEvent, which updates the profile
 * and opens the success box. The box's tag then brings control to OnMessageBoxResult, which hides
 * the dialog.
 */
#include "source/dialogs/changepasswordui.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/edit.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/dialogs/passwordrules.h"
#include "source/frame/stringids.h"
#include "source/frame/userprofile.h"
#include "source/market/gamecenter.h"

namespace {

// Links the success box opened in OnEvent to the check in OnMessageBoxResult; both must use the
// same tag.
const char kSucceedTag[] = "succeed";

} // namespace

ChangePasswordUI::ChangePasswordUI() : CustomUI("ChangePasswordUI") {}

ChangePasswordUI::~ChangePasswordUI() = default;

std::unique_ptr<UI> ChangePasswordUI::CreateInstance() const { return std::make_unique<ChangePasswordUI>(); }

void ChangePasswordUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    topPanel_ = Bind("TopPanel");
    boardPanel_ = Bind("BoardPanel");
    bottomPanel_ = Bind("BottomPanel");
    newCodeEdit_ = Bind<Edit>("NewCodeEdit");
    checkCodeEdit_ = Bind<Edit>("CheckCodeEdit");
    okButton_ = Bind("OkButton");
    BindClick(okButton_, this, &ChangePasswordUI::OnOkButton);
    // The controls are bound by now, so a call without a context only skips naming the anchor and
    // the close control.
    if (!context)
        return;
    context->Anchor = GetProject().FindObject("BgPanel");
    context->Close = GetProject().FindObject("CancelButton");
}

void ChangePasswordUI::ClearEdits()
{
    for (Edit* edit : {newCodeEdit_, checkCodeEdit_})
        if (edit)
            edit->SetText(std::string());
}

void ChangePasswordUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    ClearEdits();
    SetAlign(kAlignCenter, kAlignCenter);
}

void ChangePasswordUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (!topPanel_ || !boardPanel_ || !bottomPanel_)
        return;
    // With the top panel at 0 and 40 high and the bottom panel at 300, the board starts at 40 and
    // is 260 high.
    boardPanel_->Top = topPanel_->Top + topPanel_->Height;
    boardPanel_->Height = bottomPanel_->Top - boardPanel_->Top;
}

void ChangePasswordUI::OnOkButton(Control*)
{
    if (!newCodeEdit_ || !checkCodeEdit_)
        return;
    // A non-zero fault is also the id of the string to show, and nothing is sent to the service.
    if (int fault = PasswordRuleFault(newCodeEdit_->GetText(), checkCodeEdit_->GetText())) {
        ShowStringBox(*this, fault, "");
        return;
    }
    if (GameCenter* center = GameCenter::Get())
        center->ChangePassword(newCodeEdit_->GetText(), checkCodeEdit_->GetText());
}

void ChangePasswordUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id != GameCenter::kMsgChangePassword) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
    // A refusal returns before the profile is touched, so the stored password stays as it was.
    if (event.value != 0) {
        ShowErrorCode(event.value);
        return;
    }
    if (UserProfile* profile = UserProfile::Get()) {
        {
            // The lock covers both the SavePassword test and the write. The inner block ends
            // before Save, so this guard is not held while the profile is saved.
            CS_Lock::Guard guard(profile->lock);
            // Kept only where the user asked for it, as the sign-in keeps it.
            if (profile->SavePassword && newCodeEdit_)
                profile->Password = newCodeEdit_->GetText();
        }
        profile->Save();
    }
    ShowStringBox(*this, StringId::kPasswordChanged, kSucceedTag);
}

void ChangePasswordUI::OnMessageBoxResult(const MessageBoxRequest& request, int result)
{
    CustomUI::OnMessageBoxResult(request, result);
    // Only the tag counts, not the result, so the dialog hides however the success box was
    // answered.
    if (request.tag == kSucceedTag)
        SetVisible(false);
}
