#pragma once
#include "Vexo/ui/control.h"
#include "Vexo/widgets/button.h"

// Shows or hides a control a screen may lack (a layout without that name
// gives null, which is passed over).
inline void SetShown(Control* control, bool shown)
{
    if (!control)
        return;
    if (shown)
        control->Show();
    else
        control->Hide();
}

// Shows or hides a list that drops down under its open button; the button
// stays down while the list shows. Either may be missing.
inline void ShowDropDown(Control* list, Button* opener, bool shown)
{
    SetShown(list, shown);
    if (opener)
        opener->Down = shown;
}
