#pragma once
#include "source/dialogs/mailui.h"

#include <memory>
#include <string>

// The mail form as a page of the settings: after a mail went out only the
// text is emptied, so that another one can be written at once.
class SettingMailUI : public MailUI {
public:
    SettingMailUI();
    ~SettingMailUI() override;

    const char* GetClassName() const override { return "SettingMailUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "settingmailui.xml"; }

    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;
};
