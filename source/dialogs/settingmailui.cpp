/*
 * Empties the text of the mail form when the message box tagged kSucceedTag is answered, whatever
 * the answer, after the base class has handled it.
 */
#include "source/dialogs/settingmailui.h"

#include "Vexo/widgets/richedit.h"

SettingMailUI::SettingMailUI() { SetName("SettingMailUI"); }

SettingMailUI::~SettingMailUI() = default;

std::unique_ptr<UI> SettingMailUI::CreateInstance() const { return std::make_unique<SettingMailUI>(); }

void SettingMailUI::OnMessageBoxResult(const MessageBoxRequest& request, int result)
{
    UI::OnMessageBoxResult(request, result);
    if (request.tag == kSucceedTag && GetContentEdit())
        GetContentEdit()->Clear();
}
