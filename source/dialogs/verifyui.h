#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class Edit;

// The phone verification of a registration, modal over RegisterUI: a mobile
// number, a button that has the service send a one-time code to it by SMS,
// and the code. OK submits the registration with the parent's account and
// password; the parent learns the outcome. Cancel closes it with result 2.
class VerifyUI : public CustomUI {
public:
    // The SMS code type of a registration.
    static constexpr int kSmsTypeRegistration = 1;

    VerifyUI();
    ~VerifyUI() override;

    const char* GetClassName() const override { return "VerifyUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "verifyui.xml"; }

    std::string GetCode() const;
    std::string GetPhone() const;

    // Submits the registration (ZRT_O_04).
    void OnOkButton(Control* sender);
    // Asks for a code (ZRT_O_05).
    void OnResendButton(Control* sender);
    void OnCancelButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnVisibleChanged(bool visible) override;

private:
    Control* background_ = nullptr;
    Edit* codeEdit_ = nullptr;
    Edit* phoneEdit_ = nullptr;
    Control* okButton_ = nullptr;
    Control* cancelButton_ = nullptr;
    Control* resendButton_ = nullptr;
    Control* verifyLabel_ = nullptr;
    // Codes sent since the screen was shown: the first is "sent", later ones "sent again".
    int codesSent_ = 0;
};
