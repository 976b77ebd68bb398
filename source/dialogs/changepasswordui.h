#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class Edit;

// The settings page's modal password change: a new password and its
// repetition pass the password rules and go to the service (ZRT_O_08). On
// success the profile keeps the new password as it keeps the sign-in one
// (on disk only while "remember the password" is on) and the success box
// closes the dialog; a refusal leaves it open. "CancelButton" is the Close
// control. Every showing starts with empty edits, centred on the window.
class ChangePasswordUI : public CustomUI {
public:

    ChangePasswordUI();
    ~ChangePasswordUI() override;

    const char* GetClassName() const override { return "ChangePasswordUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "changepasswordui.xml"; }

    void ClearEdits();
    void OnOkButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnVisibleChanged(bool visible) override;
    // The board fills the gap between the top and bottom panels.
    void OnSize(int width, int height) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;

private:
    Control* background_ = nullptr;
    Control* topPanel_ = nullptr;
    Control* boardPanel_ = nullptr;
    Control* bottomPanel_ = nullptr;
    Edit* newCodeEdit_ = nullptr;
    Edit* checkCodeEdit_ = nullptr;
    Control* okButton_ = nullptr;
};
