#pragma once
// Widgets painting on a real GL display (glfixture.h), current for the test,
// with text from the fixed-metrics font: 8 x 16 cells, each filled except a
// one-pixel border, so a text's pixels are easy to find.
#include <cstdint>
#include <memory>

#include "Vexo/display/shapedisplay.h"
#include "glfixture.h"
#include "support/fixedmetricsfont.h"

// Pixels as Pixel() reads them back.
inline constexpr uint32_t kPixelBlack = 0xFF000000u;
inline constexpr uint32_t kPixelRed = 0xFF0000FFu;
inline constexpr uint32_t kPixelGreen = 0xFF00FF00u;
inline constexpr uint32_t kPixelBlue = 0xFFFF0000u;

class GlWidgetTest : public GlDisplayTest {
protected:
    using GlDisplayTest::GlDisplayTest;
    void SetUp() override
    {
        GlDisplayTest::SetUp();
        if (IsSkipped()) return;
        display.ReleaseFonts();
        display.ClearListeners();
        display.AddListener(std::make_unique<FixedMetricsFont>());
        display.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&display);
    }
    void TearDown() override
    {
        ShapeDisplay::SetCurrent(nullptr);
        GlDisplayTest::TearDown();
    }
};
