#pragma once
#include "Vexo/base/refcountable.h"

class Control;

// Creates the widget of a layout type index (YRTypeName). Each widget type is
// registered in one table line; an index outside the table creates nothing.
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
};
