#pragma once
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlhandlers.h"
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/frame/appevents.h"
#include "source/frame/customui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"

#include <string>

// Small pieces the account and settings dialogs share.

// Makes the screen the control's listener and its click call the method.
template <class L>
void BindClick(Control* control, L* listener, void (L::*method)(Control*))
{
    if (!control)
        return;
    control->handlers.listener = listener;
    control->handlers.onClick = ControlHandlers::Bind(listener, method);
}

// The dialogs' message box: the string's text, one OK button, user value 0,
// the animated entrance.
inline bool ShowStringBox(UI& ui, int stringId, const std::string& tag)
{
    return ui.ShowMessageBox(StringPreset::GetString(stringId), tag, MessageBoxRequest::kOk, 0, true);
}

// A service completion's answer: for result 0 the success string in a box
// with its tag, else the standard error box (silent for the codes that show
// nothing).
inline void ShowOutcome(CustomUI& ui, int code, int successStringId, const std::string& tag)
{
    if (code == 0)
        ShowStringBox(ui, successStringId, tag);
    else
        ui.ShowErrorCode(code);
}

// The add-stock dialogs' end: the answer to saving the watch-list groups
// (GameCenter::kMsgSaveStockGroups, its value the result code). Saved, every
// screen hears kEventGroupsChanged and a box tagged kGroupsSavedTag says so;
// else the error box. Marks the event handled; false for any other event.
constexpr char kGroupsSavedTag[] = "add_command_ok";
inline bool TakeGroupsSaved(CustomUI& dialog, const UIEvent& event, bool* handled)
{
    if (event.id != GameCenter::kMsgSaveStockGroups)
        return false;
    if (event.value == 0)
        CustomUIManager::BroadcastEvent(kEventGroupsChanged, 0, 0, nullptr);
    ShowOutcome(dialog, event.value, StringId::kGroupsSaved, kGroupsSavedTag);
    if (handled)
        *handled = true;
    return true;
}

// The OK of that box closes the dialog with kResultOk.
inline void CloseOnGroupsSaved(UI& dialog, const MessageBoxRequest& request)
{
    if (request.tag != kGroupsSavedTag)
        return;
    dialog.SetResult(UI::kResultOk);
    dialog.SetVisible(false);
}
