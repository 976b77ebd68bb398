#pragma once
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class Edit;
class VerifyUI;

// Registration, reached from the sign-in screen after the agreement: the
// account (an e-mail address) is checked with the service first; once it is
// accepted, the password and its repetition pass the password rules and the
// phone verification opens as a modal child, with this screen's own controls
// off the window until it closes. A registration that succeeds signs the new
// account in and returns to the sign-in screen.
class RegisterUI : public CustomUI {
public:

    RegisterUI();
    ~RegisterUI() override;

    const char* GetClassName() const override { return "RegisterUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "registerui.xml"; }

    // The texts as they stand in the edits now.
    std::string GetAccount() const;
    std::string GetPassword() const;
    // The verification dialog once made, else null.
    VerifyUI* GetVerifyDialog() const;

    // Checks the account with the service (ZRT_O_03).
    void OnConfirmButton(Control* sender);
    // Checks the passwords and opens the verification.
    void OnOkButton(Control* sender);
    void OnCancelButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnVisibleChanged(bool visible) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;
    void OnChildClosed(UI* child, int result) override;

private:
    Control* background_ = nullptr;
    Edit* nameEdit_ = nullptr;
    Edit* passwordEdit_ = nullptr;
    Edit* confirmEdit_ = nullptr;
    Control* verifyLabel_ = nullptr;
    Control* okButton_ = nullptr;
    Control* cancelButton_ = nullptr;
    Control* confirmButton_ = nullptr;
    ChildUISlot<VerifyUI> verifyDialog_;
};
