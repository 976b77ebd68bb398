#pragma once
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"

#include <memory>
#include <string>

class ChangePasswordUI;
class CheckBox;
class Control;

// The settings page proper: the notification and effects switches, each
// saved to the user profile at once, and the button that opens the modal
// password change.
class SettingUI : public CustomUI {
public:
    SettingUI();
    ~SettingUI() override;

    const char* GetClassName() const override { return "SettingUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "settingui.xml"; }

    // After the click toggled the box: the profile's ShowNotif, saved.
    void OnNotifCheckBox(Control* sender);
    // The same for ShowFX.
    void OnFxCheckBox(Control* sender);
    void OnChangePwdButton(Control* sender);
    // The password dialog once made, else null.
    ChangePasswordUI* GetChangePasswordDialog() const;

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;

private:
    Control* background_ = nullptr;
    CheckBox* notifCheckBox_ = nullptr;
    CheckBox* fxCheckBox_ = nullptr;
    Control* changePwdButton_ = nullptr;
    ChildUISlot<ChangePasswordUI> changePasswordDialog_;
};
