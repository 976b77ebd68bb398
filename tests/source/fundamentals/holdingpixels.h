#pragma once
// A holding page fixture drawn on an off-screen GL context at the window's
// size, with the fixed-metrics font (every glyph a filled cell in the text
// colour) and the layout's pictures loaded through a texture cache.
#include "../frame/windowpixelsfixture.h"

#include "Vexo/ui/control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

// The pixel (as read back) is within tolerance of "#rrggbb" in every channel.
inline bool NearColour(uint32_t pixel, uint32_t rgb, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((rgb >> (16 - shift)) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

template <class Base>
class HoldingPixels : public WindowPicturePixels<Base> {
protected:
    // The control updated and painted, with its paint hook, on a cleared frame.
    void Paint(Control* control)
    {
        this->glDisplay.Begin2D();
        this->glDisplay.Clear(0xFF000000u);
        ShapeDisplay::SetCurrent(&this->glDisplay);
        control->Update();
        control->Paint();
        if (control->handlers.onPaint)
            control->handlers.onPaint(control);
        this->glDisplay.End2D();
        ShapeDisplay::SetCurrent(&this->display);
    }
};
