#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class Edit;

// The forgotten-password screen of the sign-in flow: the account, sent as
// typed, asks the service to start a reset (ZRT_O_09). Its success box, the
// cancel button and Escape return to the sign-in screen.
class ResetPasswordUI : public CustomUI {
public:

    ResetPasswordUI();
    ~ResetPasswordUI() override;

    const char* GetClassName() const override { return "ResetPasswordUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "resetpasswordui.xml"; }

    void OnOkButton(Control* sender);
    // Result 2, then back.
    void OnCancelButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnVisibleChanged(bool visible) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;

private:
    Control* background_ = nullptr;
    Edit* nameEdit_ = nullptr;
    Control* okButton_ = nullptr;
    Control* cancelButton_ = nullptr;
};
