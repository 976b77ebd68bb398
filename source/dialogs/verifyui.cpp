/*
 * Runs the phone step of a registration. It reads a mobile number and a one-time code, asks
 * GameCenter for an SMS code, and on OK hands both to SignUp together with the account and
 * password the parent RegisterUI holds. The SMS reply comes back later through OnEvent as
 * kMsgSmsCode; other events go on to CustomUI. Showing the dialog empties both fields and the
 * counter of sent codes.
 */
#include "source/dialogs/verifyui.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/edit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/dialogs/registerui.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"

namespace {


} // namespace

VerifyUI::VerifyUI() : CustomUI("VerifyUI") {}

VerifyUI::~VerifyUI() = default;

std::unique_ptr<UI> VerifyUI::CreateInstance() const { return std::make_unique<VerifyUI>(); }

std::string VerifyUI::GetCode() const { return codeEdit_ ? codeEdit_->GetText() : std::string(); }

std::string VerifyUI::GetPhone() const { return phoneEdit_ ? phoneEdit_->GetText() : std::string(); }

void VerifyUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    codeEdit_ = Bind<Edit>("OtpCodeEdit");
    phoneEdit_ = Bind<Edit>("PhoneEdit");
    okButton_ = Bind("OkButton");
    cancelButton_ = Bind("CancelButton");
    resendButton_ = Bind("ResendButton");
    verifyLabel_ = Bind("VerifyLabel");
    BindClick(okButton_, this, &VerifyUI::OnOkButton);
    BindClick(resendButton_, this, &VerifyUI::OnResendButton);
    BindClick(cancelButton_, this, &VerifyUI::OnCancelButton);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void VerifyUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    for (Edit* edit : {phoneEdit_, codeEdit_})
        if (edit)
            edit->SetText(std::string());
    if (verifyLabel_)
        verifyLabel_->Hide();
    codesSent_ = 0;
    BgUI::SendTitle(*this, StringPreset::GetString(StringId::kVerifyTitle));
}

void VerifyUI::OnResendButton(Control*)
{
    if (GetPhone().empty()) {
        ShowStringBox(*this, StringId::kNoPhone, "");
        return;
    }
    if (GameCenter* center = GameCenter::Get())
        center->RequestSmsCode(GetPhone(), kSmsTypeRegistration);
}

void VerifyUI::OnOkButton(Control*)
{
    if (GetPhone().empty()) {
        ShowStringBox(*this, StringId::kNoPhone, "");
        return;
    }
    if (GetCode().empty()) {
        ShowStringBox(*this, StringId::kNoCode, "");
        return;
    }
    // Account and password live in the parent RegisterUI. Under another parent there is nothing to
    // submit, so the dialog closes as cancelled.
    auto* registration = dynamic_cast<RegisterUI*>(GetParent());
    if (!registration) {
        OnCancelButton(nullptr);
        return;
    }
    // The password goes twice: the service compares the two it is sent.
    const std::string password = registration->GetPassword();
    if (GameCenter* center = GameCenter::Get())
        center->SignUp(registration->GetAccount(), GetPhone(), password, password, GetCode());
}

void VerifyUI::OnCancelButton(Control*)
{
    SetResult(kResultCancel);
    SetVisible(false);
}

void VerifyUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden dialog drops events, so a late SMS reply is neither counted nor reported.
    if (!IsVisible())
        return;
    if (event.id != GameCenter::kMsgSmsCode) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    // Read before the counter goes up: the first success finds 0 and reports "sent", the second
    // finds 1 and reports "resent". A failed reply leaves the counter alone, so a success after it
    // still counts as the first.
    const bool again = codesSent_ > 0;
    if (event.value == 0)
        ++codesSent_;
    ShowOutcome(*this, event.value, again ? StringId::kCodeResent : StringId::kCodeSent, again ? "resent" : "sent");
    if (handled)
        *handled = true;
}
