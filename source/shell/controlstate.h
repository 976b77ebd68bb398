#pragma once
#include "Vexo/ui/control.h"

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
