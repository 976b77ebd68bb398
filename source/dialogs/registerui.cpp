/*
 * Runs a registration in steps: the account goes to the service, an accepted one enables OK, and
 * OK tests the passwords and opens the verification dialog over this screen. The service's answers
 * come back later through OnEvent, where a value of 0 means success. The end of a sign-up is shown
 * in a tagged message box, and closing that box leads back to the previous screen. Peek looks at
 * the dialog as it stands, while Get is used where one has to be there.
 */
#include "source/dialogs/registerui.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/edit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/dialogs/passwordrules.h"
#include "source/dialogs/verifyui.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"

namespace {

// Ties the box shown for a sign-up to OnMessageBoxResult, which leaves the screen on this tag
// alone.
const char kSuccessTag[] = "msg_success";

// Refusals of a registration that leave the code to be typed again.
bool KeepsVerification(int code) { return code == 906 || code == 907 || code == 908; }

} // namespace

RegisterUI::RegisterUI() : CustomUI("RegisterUI") {}

RegisterUI::~RegisterUI() = default;

std::unique_ptr<UI> RegisterUI::CreateInstance() const { return std::make_unique<RegisterUI>(); }

std::string RegisterUI::GetAccount() const { return nameEdit_ ? nameEdit_->GetText() : std::string(); }

std::string RegisterUI::GetPassword() const { return passwordEdit_ ? passwordEdit_->GetText() : std::string(); }

VerifyUI* RegisterUI::GetVerifyDialog() const { return verifyDialog_.Peek(*this); }

void RegisterUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    nameEdit_ = Bind<Edit>("NameEdit");
    passwordEdit_ = Bind<Edit>("PasswordEdit");
    confirmEdit_ = Bind<Edit>("ConfirmEdit");
    verifyLabel_ = Bind("VerifyLabel");
    okButton_ = Bind("OkButton");
    cancelButton_ = Bind("CancelButton");
    confirmButton_ = Bind("ConfirmButton");
    BindClick(confirmButton_, this, &RegisterUI::OnConfirmButton);
    BindClick(okButton_, this, &RegisterUI::OnOkButton);
    BindClick(cancelButton_, this, &RegisterUI::OnCancelButton);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void RegisterUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Each showing starts over: empty texts, OK disabled and the label hidden until the service
    // accepts an account again.
    for (Edit* edit : {nameEdit_, confirmEdit_, passwordEdit_})
        if (edit)
            edit->SetText(std::string());
    if (okButton_)
        okButton_->SetEnabled(false);
    if (verifyLabel_)
        verifyLabel_->Hide();
    BgUI::SendTitle(*this, StringPreset::GetString(StringId::kRegisterTitle));
}

void RegisterUI::OnConfirmButton(Control*)
{
    if (!nameEdit_)
        return;
    std::string account = nameEdit_->GetText();
    if (account.find('@') == std::string::npos) {
        ShowStringBox(*this, StringId::kNoAtSign, "");
        return;
    }
    // Only blanks leave the account; other white space is the service's to judge.
    if (RemoveChar(account, ' '))
        nameEdit_->SetText(account);
    // Reads the edit again, so what is sent is the text the user now sees, without blanks.
    if (GameCenter* center = GameCenter::Get())
        center->CheckAccount(nameEdit_->GetText());
}

void RegisterUI::OnOkButton(Control*)
{
    if (!passwordEdit_ || !confirmEdit_)
        return;
    if (int fault = PasswordRuleFault(passwordEdit_->GetText(), confirmEdit_->GetText())) {
        ShowStringBox(*this, fault, "");
        return;
    }
    // Fetched before the controls go, so that without a dialog the screen stays usable.
    VerifyUI* verify = verifyDialog_.Get(*this);
    if (!verify)
        return;
    // Takes away only the controls, not the screen: OnEvent drops everything while the screen is
    // not visible, and the sign-up answer comes while the dialog is open. OnChildClosed brings
    // them back.
    ShowControls(false);
    verify->ShowModal(true);
}

void RegisterUI::OnCancelButton(Control*) { GoBack(); }

void RegisterUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    switch (event.id) {
    case RTContext::kEventBack:
        GoBack();
        break;
    case GameCenter::kMsgCheckAccount:
        if (event.value == 0) {
            if (okButton_)
                okButton_->SetEnabled(true);
            if (verifyLabel_)
                verifyLabel_->Show();
            break;
        }
        // A refused account is cleared, so another has to be typed.
        ShowErrorCode(event.value);
        if (nameEdit_)
            nameEdit_->SetText(std::string());
        break;
    case GameCenter::kMsgSignUp:
        ShowOutcome(*this, event.value, StringId::kRegistered, kSuccessTag);
        // Codes 906, 907 and 908 keep the dialog open for another try at the code; other refusals
        // close it. Success leaves it to the message box, whose result calls GoBack.
        if (event.value != 0 && !KeepsVerification(event.value))
            if (VerifyUI* verify = verifyDialog_.Peek(*this))
                verify->SetVisible(false);
        break;
    default:
        CustomUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
}

void RegisterUI::OnMessageBoxResult(const MessageBoxRequest& request, int result)
{
    CustomUI::OnMessageBoxResult(request, result);
    if (request.tag == kSuccessTag)
        GoBack();
}

void RegisterUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    if (child && child == verifyDialog_.Peek(*this))
        ShowControls(true);
}
