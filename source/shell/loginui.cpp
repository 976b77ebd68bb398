/*
 * Runs the sign-in screen from the first showing to the handover to the main window. OnCreate
 * binds the layout's controls to their handlers, and each time the screen becomes visible its
 * fields are filled again from the user profile. Login passes the account and password to the data
 * service; an event brings back an error, while success is noticed by Update, which polls the
 * login state, saves the profile and opens the main frame. The other dialogs take this screen's
 * place while they are open. The profile is shared, so its fields are read and changed here under
 * its lock.
 */
#include "source/shell/loginui.h"

#include "Vexo/base/chaintrace.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/edit.h"
#include "source/dialogs/bgui.h"
#include "source/dialogs/eula_ui.h"
#include "source/dialogs/mailui.h"
#include "source/dialogs/registerui.h"
#include "source/dialogs/resetpasswordui.h"
#include "source/frame/appevents.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/controlstate.h"
#include "source/frame/stringids.h"
#include "source/frame/userprofile.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/shell/app.h"

#include <cstdio>

namespace {

// Read and taken on the main thread only.
std::string& StartupNotice()
{
    static std::string notice;
    return notice;
}

// Puts the caret past the last character.
constexpr int kCaretAtEnd = 9999;

bool IsChecked(Control* box)
{
    // A null control or one of another type counts as not checked, so a layout without the box
    // needs no test in the callers.
    auto* check = dynamic_cast<CheckBox*>(box);
    return check && check->Checked;
}

void SetChecked(Control* box, bool checked)
{
    if (auto* check = dynamic_cast<CheckBox*>(box))
        check->Checked = checked;
}

bool HasText(const Edit* edit) { return edit && !edit->GetText().empty(); }

} // namespace

LoginUI::LoginUI() : CustomUI("LoginUI") {}

LoginUI::~LoginUI() = default;

std::unique_ptr<UI> LoginUI::CreateInstance() const { return std::make_unique<LoginUI>(); }

EULA_UI* LoginUI::GetAgreement() const { return agreementDialog_.Peek(*this); }

void LoginUI::FocusAtEnd(Edit* edit)
{
    if (!edit)
        return;
    edit->SetFocus();
    edit->SetCaretFromX(kCaretAtEnd);
}

void LoginUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using Self = LoginUI;
    bgPanel_ = Bind("BgPanel");
    accountEdit_ = Bind<Edit>("PhoneEdit");
    passwordEdit_ = Bind<Edit>("CodeEdit");
    if (accountEdit_) {
        accountEdit_->handlers.onKeyDown = ControlHandlers::Bind(this, &Self::OnAccountKey);
        // The button is looked up when the text changes, not when the handler is set:
        // clearAccountButton_ is bound only further down.
        accountEdit_->handlers.onChange = [this](Control*) { SetShown(clearAccountButton_, HasText(accountEdit_)); };
    }
    if (passwordEdit_) {
        passwordEdit_->handlers.onKeyDown = ControlHandlers::Bind(this, &Self::OnPasswordKey);
        passwordEdit_->handlers.onChange = [this](Control*) {
            SetShown(clearPasswordButton_, HasText(passwordEdit_));
        };
    }
    // One line per button: its name, where it is kept and what its click does.
    const struct {
        const char* name;
        // Pointers to members let one loop store each control in its own field and attach its
        // click. A new button needs only a row here.
        Control* Self::*button;
        void (Self::*click)(Control*);
    } clicks[] = {
        {"AccountButton", &Self::saveAccountBox_, &Self::OnSaveAccount},
        {"PswdButton", &Self::savePasswordBox_, &Self::OnSavePassword},
        {"ServiceButton", &Self::serviceButton_, &Self::OnService},
        {"ClearButton0", &Self::clearAccountButton_, &Self::OnClear},
        {"ClearButton1", &Self::clearPasswordButton_, &Self::OnClear},
        {"EyeButton", &Self::eyeButton_, &Self::OnEye},
        {"RegisterButton", &Self::registerButton_, &Self::OnRegister},
        {"ResetButton", &Self::resetButton_, &Self::OnReset},
    };
    // The assignment inside the condition stores the control and tests it at once. A name the
    // layout lacks leaves its field null and gets no handler.
    for (const auto& click : clicks)
        if (Control* button = this->*click.button = Bind(click.name))
            button->handlers.onClick = ControlHandlers::Bind(this, click.click);
    if ((confirmButton_ = Bind("ConfirmButton")))
        confirmButton_->handlers.onClick = [this](Control*) { Login(); };
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");

    background_ = new BgUI;
    if (background_->Open(true)) {
        background_->SetVisible(true);
    } else {
        background_ = nullptr;  // closed itself; its manager deletes it
    }
}

void LoginUI::OnUnload()
{
    // The pointer is reset after closing, as the window must not be used through it any more.
    if (background_) {
        background_->Close();
        background_ = nullptr;
    }
    CustomUI::OnUnload();
}

void LoginUI::SetStartupNotice(const std::string& text) { StartupNotice() = text; }

void LoginUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    if (!StartupNotice().empty()) {
        // The text is taken out by the swap before the box opens, so the notice is shown once and
        // not again when the user returns to this screen.
        std::string notice;
        notice.swap(StartupNotice());
        ShowMessageBox(CMessageBoxUI::EscapeMarkup(notice), "Notice", MessageBoxRequest::kOk, 0, true);
    }
    UserProfile* profile = UserProfile::Get();
    bool saveAccount = false, savePassword = false;
    std::string account, password;
    // The values are copied under the lock, and the controls are touched only after its release,
    // so no control code runs while the profile is locked.
    if (profile) {
        CS_Lock::Guard guard(profile->lock);
        saveAccount = profile->SaveAccount;
        savePassword = profile->SavePassword;
        account = profile->Account;
        password = profile->Password;
    }
    SetChecked(saveAccountBox_, saveAccount);
    SetChecked(savePasswordBox_, savePassword);
    // Both fields start empty with their clear buttons hidden, so nothing typed earlier survives a
    // return to the screen. Remembered values are put in afterwards.
    SetShown(clearAccountButton_, false);
    SetShown(clearPasswordButton_, false);
    if (accountEdit_)
        accountEdit_->SetText(std::string());
    if (passwordEdit_)
        passwordEdit_->SetText(std::string());
    FocusAtEnd(accountEdit_);
    // The caret was placed while the field was empty, so it has to be moved again behind the
    // restored account.
    if (saveAccount && accountEdit_) {
        accountEdit_->SetText(account);
        accountEdit_->SetCaretFromX(kCaretAtEnd);
    }
    if (savePassword && passwordEdit_)
        passwordEdit_->SetText(password);
    if (background_)
        background_->SetTitle(StringPreset::GetString(StringId::kLoginTitle));
}

// Starts the sign-in and returns without its result, which arrives through OnEvent and Update.
// Both fields must hold text; otherwise a message is shown and neither the profile nor the service
// is touched.
void LoginUI::Login()
{
    if (!HasText(accountEdit_) || !HasText(passwordEdit_)) {
        ShowMessageBox(StringPreset::GetString(StringId::kEnterAccount), "", MessageBoxRequest::kOk, 0, true);
        return;
    }
    const std::string account = accountEdit_->GetText();
    const std::string password = passwordEdit_->GetText();
    // The profile is only changed in memory here; Update writes it out once the sign-in has
    // succeeded. The lock is released at the end of this block, before the service is called.
    if (UserProfile* profile = UserProfile::Get()) {
        CS_Lock::Guard guard(profile->lock);
        profile->Account = account;
        // A password the user did not ask to keep is not written anywhere.
        profile->Password = profile->SavePassword ? password : std::string();
    }
    if (GameCenter* center = GameCenter::Get())
        center->Login(account, password);
}

void LoginUI::OnAccountKey(Control*, int key)
{
    if (key == kKeyReturn || key == kKeyTab)
        FocusAtEnd(passwordEdit_);
}

// Return leads to whatever is still lacking: with no account the caret goes there, with no
// password nothing happens, and with both the sign-in starts.
void LoginUI::OnPasswordKey(Control*, int key)
{
    if (key != kKeyReturn)
        return;
    if (!HasText(accountEdit_)) {
        FocusAtEnd(accountEdit_);
        return;
    }
    if (HasText(passwordEdit_))
        Login();
}

void LoginUI::OnSaveAccount(Control* sender)
{
    if (UserProfile* profile = UserProfile::Get()) {
        CS_Lock::Guard guard(profile->lock);
        profile->SaveAccount = IsChecked(sender);
    }
}

// Remembering the password includes remembering the account, so ticking this box ticks the other
// as well, on the screen and in the profile. Unticking it clears the stored password at once but
// leaves the account setting alone.
void LoginUI::OnSavePassword(Control* sender)
{
    bool checked = IsChecked(sender);
    if (checked)
        SetChecked(saveAccountBox_, true);
    if (UserProfile* profile = UserProfile::Get()) {
        CS_Lock::Guard guard(profile->lock);
        profile->SavePassword = checked;
        if (checked)
            profile->SaveAccount = true;
        else
            profile->Password.clear();
    }
}

void LoginUI::OnClear(Control* sender)
{
    // Both clear buttons share this handler, and the sender tells which field is meant.
    Edit* edit = sender == clearAccountButton_ ? accountEdit_ : passwordEdit_;
    SetShown(sender, false);
    if (!edit)
        return;
    edit->SetText(std::string());
    // A field that already has the focus is not given it a second time.
    if (!edit->IsFocused())
        FocusAtEnd(edit);
}

void LoginUI::OnEye(Control* sender)
{
    auto* button = dynamic_cast<Button*>(sender);
    if (!passwordEdit_)
        return;
    // An empty mask shows the password as typed, which happens while the eye button is down;
    // otherwise each character is covered by "*".
    passwordEdit_->PasswordChar = button && button->Down ? std::string() : std::string("*");
    // The shown text follows the new mask.
    std::string text = passwordEdit_->GetText();
    passwordEdit_->SetText(std::string());
    passwordEdit_->SetText(text);
}

// Puts another dialog in place of this screen. A null dialog is tested first, so this screen is
// not hidden with nothing to replace it. While hidden, it passes over events, as OnEvent tests for
// visibility.
void LoginUI::OpenDialog(CustomUI* dialog)
{
    if (!dialog)
        return;
    SetVisible(false);
    dialog->SetVisible(true);
    dialog->SetActive(true);
}

void LoginUI::OnService(Control*) { OpenDialog(mailDialog_.Get(*this)); }

void LoginUI::OnReset(Control*) { OpenDialog(resetDialog_.Get(*this)); }

// Registration starts with the agreement. Only this screen's controls are hidden, not the screen
// itself, and OnChildClosed carries on when the agreement closes.
void LoginUI::OnRegister(Control*)
{
    EULA_UI* agreement = agreementDialog_.Get(*this);
    if (!agreement)
        return;
    ShowControls(false);
    agreement->ShowModal(true);
}

void LoginUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    // Other children need nothing here; only the agreement's result decides whether registration
    // opens.
    if (!child || child != agreementDialog_.Peek(*this))
        return;
    if (result == kResultOk) {
        if (RegisterUI* registration = registerDialog_.Get(*this)) {
            // The controls come back before the screen is hidden, so they are there when it is
            // shown again later.
            ShowControls(true);
            OpenDialog(registration);
            return;
        }
    }
    // Reached when the agreement was declined or no registration dialog could be had: the user is
    // back at the sign-in.
    ShowControls(true);
}

void LoginUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == GameCenter::kMsgLogin) {
        // The text of the code, in the screen's language; the service's own
        // wording is not shown.
        if (event.value != 0)
            ShowErrorCode(event.value);
        // Done for success and failure alike, so a further try is possible after an error. A value
        // of 0 shows nothing; the move to the main window is left to Update.
        if (confirmButton_)
            confirmButton_->SetEnabled(true);
        if (handled)
            *handled = true;
        return;
    }
    if (event.id == kMsgForcedSignOut) {
        ShowMessageBox(event.text, "Kick_out", MessageBoxRequest::kOk, 0, true);
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

// Checks the login state on each call and acts on state 2 once.
void LoginUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (signedIn_ || IsClosing() || GameCenter::GetLoginState() != 2)
        return;
    // Set before the work below, so later calls stop at the test above, even when no main frame
    // could be made.
    signedIn_ = true;
    ChainTrace("login.seen");
    // Signed in: the remembered settings are written now.
    if (UserProfile* profile = UserProfile::Get())
        profile->Save();
    ChainTrace("login.profile-saved");
    std::printf("LoginUI: signed in (login state 2)\n");
    std::fflush(stdout);
    CustomUI* frame = App::CreateMainFrame();
    if (!frame) {
        // Nothing to take the window yet: the sign-in screen stays, quiet.
        SetEnabled(false);
        return;
    }
    // This screen closes before the frame opens. After that only the local frame pointer is used,
    // not this object's fields.
    Close();
    if (frame->Open(true)) {
        frame->SetVisible(true);
        frame->SetStyle(kStyleTopmost, true);
    }
    ChainTrace("login.main-frame-open");
}
