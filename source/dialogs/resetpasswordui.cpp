/*
 * Sends the typed account to the service to start a password reset and waits for the answer in
 * OnEvent. The outcome is shown in a message box tagged kResetTag, and only the result of a box
 * with that tag sets kResultOk and goes back. Cancel goes back with kResultCancel, so the opener
 * can tell the two apart.
 */
#include "source/dialogs/resetpasswordui.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/edit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"

namespace {

const char kResetTag[] = "reset";

} // namespace

ResetPasswordUI::ResetPasswordUI() : CustomUI("ResetPasswordUI") {}

ResetPasswordUI::~ResetPasswordUI() = default;

std::unique_ptr<UI> ResetPasswordUI::CreateInstance() const { return std::make_unique<ResetPasswordUI>(); }

void ResetPasswordUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    nameEdit_ = Bind<Edit>("NameEdit");
    okButton_ = Bind("OkButton");
    cancelButton_ = Bind("CancelButton");
    BindClick(okButton_, this, &ResetPasswordUI::OnOkButton);
    BindClick(cancelButton_, this, &ResetPasswordUI::OnCancelButton);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void ResetPasswordUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // An account typed at an earlier showing does not come back.
    if (nameEdit_)
        nameEdit_->SetText(std::string());
    BgUI::SendTitle(*this, StringPreset::GetString(StringId::kResetPasswordTitle));
}

void ResetPasswordUI::OnOkButton(Control*)
{
    // A missing edit is treated like an empty one, so no request goes out without an account.
    if (!nameEdit_ || nameEdit_->GetText().empty()) {
        ShowStringBox(*this, StringId::kNoAccount, "");
        return;
    }
    if (GameCenter* center = GameCenter::Get())
        center->RequestPasswordReset(nameEdit_->GetText());
}

void ResetPasswordUI::OnCancelButton(Control*)
{
    SetResult(kResultCancel);
    GoBack();
}

void ResetPasswordUI::OnEvent(const UIEvent& event, bool* handled)
{
    // An answer that arrives after the user has left is dropped, and no box appears for it.
    if (!IsVisible())
        return;
    switch (event.id) {
    // Goes back without setting a result, unlike the cancel button.
    case RTContext::kEventBack:
        GoBack();
        break;
    case GameCenter::kMsgPasswordReset:
        ShowOutcome(*this, event.value, StringId::kResetStarted, kResetTag);
        break;
    default:
        CustomUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
}

void ResetPasswordUI::OnMessageBoxResult(const MessageBoxRequest& request, int result)
{
    CustomUI::OnMessageBoxResult(request, result);
    // Results of other boxes, such as the one for an empty account, leave the screen open.
    if (request.tag != kResetTag)
        return;
    SetResult(kResultOk);
    GoBack();
}
