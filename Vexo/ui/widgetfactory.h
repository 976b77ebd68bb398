#pragma once
#include "Vexo/base/refcountable.h"

class Control;

// Creates the widget of a layout type index (YRTypeName). The widget library
// registers its types (RegisterWidgets, Vexo/widgets/registerwidgets.h) and
// the HTML library its viewer (RegisterHtmlWidgets); every program that links
// the UI library runs both before main (Vexo/html/widgetset.cpp). An index
// outside the table, or a type nobody registered, creates nothing.
class WidgetFactory {
public:
    WidgetFactory() = delete;

    // forCopy is set when a design object is copied (a copy of an atomic-span
    // edit is a plain edit).
    using Creator = RefPtr<Control> (*)(bool forCopy);

    // The new widget, or null for an index outside 0..18 or a type with no
    // widget class.
    static RefPtr<Control> Create(int type, bool forCopy = false);
    static bool CanCreate(int type);
    // Installs creator for the type (null removes it) and returns the one it
    // replaces; nothing for an index outside 0..18. Tests use it to register
    // their own widget classes.
    static Creator Register(int type, Creator creator);

    // The control manager's desktop and cursor: a panel with neither fill nor
    // bevel, which a layout's "Desktop" and "Cursor" objects fill in; a plain
    // control while no screen panel is registered.
    using PanelCreator = RefPtr<Control> (*)();
    static RefPtr<Control> CreateScreenPanel();
    // Installs creator (null removes it) and returns the one it replaces.
    static PanelCreator RegisterScreenPanel(PanelCreator creator);
};
