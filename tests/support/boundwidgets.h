#pragma once
// The kinds of widget a screen binds by name, for the tests that check that
// a layout holds every bound name with the type its screen expects.
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/richedit.h"
#include "Vexo/widgets/scrollbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum class WidgetKind { Any, Label, Edit, Button, BitButton, Panel, BitPanel, CheckBox, Html, RichEdit, ListBox, ScrollBar };

// Whether the control is there and of the kind.
inline bool IsWidgetKind(Control* control, WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::Any: return control != nullptr;
    case WidgetKind::Label: return dynamic_cast<Label*>(control) != nullptr;
    case WidgetKind::Edit: return dynamic_cast<Edit*>(control) != nullptr;
    case WidgetKind::Button: return dynamic_cast<Button*>(control) != nullptr;
    case WidgetKind::BitButton: return dynamic_cast<BitButton*>(control) != nullptr;
    case WidgetKind::Panel: return dynamic_cast<Panel*>(control) != nullptr;
    case WidgetKind::BitPanel: return dynamic_cast<BitPanel*>(control) != nullptr;
    case WidgetKind::CheckBox: return dynamic_cast<CheckBox*>(control) != nullptr;
    case WidgetKind::Html: return dynamic_cast<HTMLViewer*>(control) != nullptr;
    case WidgetKind::RichEdit: return dynamic_cast<RichEdit*>(control) != nullptr;
    case WidgetKind::ListBox: return dynamic_cast<ListBox*>(control) != nullptr;
    case WidgetKind::ScrollBar: return dynamic_cast<ScrollBar*>(control) != nullptr;
    }
    return false;
}

struct BoundWidget {
    std::string name;
    WidgetKind kind;
};

// Every widget is there, found by named(name), and of its kind. Call it
// under ASSERT_NO_FATAL_FAILURE: a missing widget ends the check.
template <class Named>
void ExpectBoundWidgets(const std::vector<BoundWidget>& widgets, Named named)
{
    for (const BoundWidget& widget : widgets) {
        SCOPED_TRACE(widget.name);
        Control* control = named(widget.name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(IsWidgetKind(control, widget.kind));
    }
}

// The widget of that name in the screen's layout, or null.
inline Control* LayoutWidget(const UI* screen, const std::string& name)
{
    const YRObject* object = screen->GetProject().FindObject(name);
    return object ? object->GetControl() : nullptr;
}
