#pragma once
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"

#include <memory>
#include <string>

class BgUI;
class Control;
class CustomUI;
class EULA_UI;
class Edit;
class MailUI;
class RegisterUI;
class ResetPasswordUI;

// The sign-in screen, shown after the update check and after every sign-out:
// an account (a phone number) and a password, check boxes to remember them,
// and the ways to registration (agreement first), password reset and the
// service mail form. A sign-in goes through the data service's management
// login and member information; once its login state is 2 the screen closes
// and the main frame takes the window.
//
// The password is kept in the user profile only while "remember the
// password" is on.
class LoginUI : public CustomUI {
public:

    LoginUI();
    ~LoginUI() override;

    const char* GetClassName() const override { return "LoginUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "loginui.xml"; }

    // The confirm action.
    void Login();
    // A message shown once, in a message box, the first time a sign-in screen
    // is shown (the start-up's word that settings cannot be kept). Main thread.
    static void SetStartupNotice(const std::string& text);

    Edit* GetAccountEdit() const { return accountEdit_; }
    Edit* GetPasswordEdit() const { return passwordEdit_; }
    BgUI* GetBackground() const { return background_; }
    EULA_UI* GetAgreement() const;

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void OnAccountKey(Control* sender, int key);
    void OnPasswordKey(Control* sender, int key);
    void OnSaveAccount(Control* sender);
    void OnSavePassword(Control* sender);
    void OnClear(Control* sender);
    void OnEye(Control* sender);
    void OnService(Control* sender);
    void OnReset(Control* sender);
    void OnRegister(Control* sender);
    // Hides this screen and shows the dialog, when it is available.
    void OpenDialog(CustomUI* dialog);
    static void FocusAtEnd(Edit* edit);

    Control* bgPanel_ = nullptr;
    Edit* accountEdit_ = nullptr;
    Edit* passwordEdit_ = nullptr;
    Control* saveAccountBox_ = nullptr;
    Control* savePasswordBox_ = nullptr;
    Control* serviceButton_ = nullptr;
    Control* confirmButton_ = nullptr;
    Control* clearAccountButton_ = nullptr;
    Control* clearPasswordButton_ = nullptr;
    Control* eyeButton_ = nullptr;
    Control* registerButton_ = nullptr;
    Control* resetButton_ = nullptr;
    ChildUISlot<RegisterUI> registerDialog_;
    ChildUISlot<MailUI> mailDialog_;
    ChildUISlot<ResetPasswordUI> resetDialog_;
    ChildUISlot<EULA_UI> agreementDialog_;
    BgUI* background_ = nullptr;
    bool signedIn_ = false;
};
