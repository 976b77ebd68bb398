// The screens shown in the program's window and the clickable labels on them,
// as a user would find them.
#pragma once

#include "Vexo/ui/control.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"

#include <functional>
#include <string>
#include <vector>

// The shown screens, each before its children, in the manager's order;
// screens that are closing are left out.
inline std::vector<UI*> VisibleScreensOf(UIManager& manager)
{
    std::vector<UI*> screens;
    std::function<void(UI*)> add = [&](UI* ui) {
        if (!ui || !ui->IsVisible() || ui->IsClosing())
            return;
        screens.push_back(ui);
        for (UI* child : ui->GetChildren().Snapshot())
            add(child);
    };
    for (UI* ui : manager.Snapshot())
        add(ui);
    return screens;
}

// The visible clickable label captioned caption on the last of screens
// (the topmost) that has one, or null.
inline Control* CaptionedLabel(const std::vector<UI*>& screens, const std::string& caption)
{
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        const YRProject& project = (*it)->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            const YRObject* object = project.GetObject(i);
            auto* label = object ? dynamic_cast<Label*>(object->GetControl()) : nullptr;
            if (label && label->Visible && label->handlers.onClick && label->Caption == caption)
                return label;
        }
    }
    return nullptr;
}
