#pragma once
// A holding page fixture drawn on an off-screen GL context at the window's
// size, with the fixed-metrics font (every glyph a filled cell in the text
// colour) and the layout's pictures loaded through a texture cache.
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/texturecache.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"
#include "Vexo/ui/control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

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
class HoldingPixels : public Base {
protected:
    void SetUp() override
    {
        TextureCache::SetCurrent(&textures);
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        if (!gl.Create(Base::kWidth, Base::kHeight))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, Base::kWidth, Base::kHeight);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
    }
    void TearDown() override
    {
        ShapeDisplay::SetCurrent(&this->display);
        Base::TearDown();
        TextureCache::SetCurrent(nullptr);
    }
    // The control updated and painted, with its paint hook, on a cleared frame.
    void Paint(Control* control)
    {
        glDisplay.Begin2D();
        glDisplay.Clear(0xFF000000u);
        ShapeDisplay::SetCurrent(&glDisplay);
        control->Update();
        control->Paint();
        if (control->handlers.onPaint)
            control->handlers.onPaint(control);
        glDisplay.End2D();
        ShapeDisplay::SetCurrent(&this->display);
    }

    TextureCache textures;
    HeadlessGL gl;
    glesDisplay glDisplay;
};
