#include "source/frame/keptcolumn.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/frame/customui.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/rtcontext.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>

void KeepColumnAtWindowScale(CustomUI& screen, Control* column)
{
    YRProject& project = screen.GetProject();
    const YRObject* object = column ? project.FindObjectByControl(column) : nullptr;
    int32_t designWidth = 0;
    if (!object || !object->GetValue("Width", designWidth) || designWidth <= 0 || column->Width <= 0)
        return;
    RTContext* context = RTContext::Current();
    const float windowScale = context ? context->GetScaleX() : 1.0f;
    if (!(windowScale > 0.0f) || !std::isfinite(windowScale))
        return;
    // Its width at the window's scale, as a page of full width fits it.
    const int wanted = ClampToInt(std::floor(static_cast<double>(designWidth) * windowScale));
    const int extra = wanted - column->Width;
    const Control* ground = screen.GetBackgroundControl();
    const int origin = ground ? ground->Left : screen.GetPosition().x;
    const int boundary = column->Left;
    const int room = boundary - origin;
    // Within a twentieth is rounding, or a full-width page.
    if (extra * 20 <= wanted || room <= 0 || extra * 2 > room)
        return;
    const int columnRight = column->Left + column->Width;
    const double k = static_cast<double>(room - extra) / room;
    auto squeezed = [origin, k](int x) { return origin + ClampToInt(std::lround((x - origin) * k)); };
    for (int i = 0; i < project.ObjectCount(); ++i) {
        Control* control = project.GetObject(i)->GetControl();
        if (!control || control == ground)
            continue;
        const int right = control->Left + control->Width;
        if (control == column) {
            control->Left -= extra;
            control->Width += extra;
        } else if (control->Left >= boundary - 1) {
            // In the column: it moves with it, and what spans the column
            // (a section above the book) widens with it.
            control->Left -= extra;
            if (std::abs(control->Left + extra - boundary) <= 1 && std::abs(right - columnRight) <= 1)
                control->Width += extra;
        } else if (right <= boundary + 1) {
            control->Left = squeezed(control->Left);
            control->Width = std::max(control->Width > 0 ? 1 : 0, squeezed(right) - control->Left);
        } else {
            // Across the boundary (a panel under chart and column): its right edge stays.
            control->Left = squeezed(control->Left);
            control->Width = right - control->Left;
        }
    }
}
