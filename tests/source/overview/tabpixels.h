#pragma once
// The market tab's pages drawn on an off-screen GL context of the window's
// size with the fixed-metrics font (every glyph a filled cell in the text
// colour), over the mini-chart fixture.
#include "marketfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"

#include <functional>
#include <memory>

class TabPixels : public MarketChartsTest {
protected:
    // False (and the test skipped) without a GL context.
    bool StartGL()
    {
        if (!gl.Create(kWidth, kHeight))
            return false;
        glDisplay.Init(nullptr, kWidth, kHeight);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        return true;
    }
    void TearDown() override
    {
        ShapeDisplay::SetCurrent(&display);
        MarketChartsTest::TearDown();
    }
    // A black frame with what draw paints.
    void PaintFrame(const std::function<void()>& draw)
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        draw();
        glDisplay.End2D();
        ShapeDisplay::SetCurrent(&display);
    }
    // A control's own paint and what its owner paints after it.
    static void PaintWithHandlers(Control* control)
    {
        control->Update();
        control->Paint();
        if (control->handlers.onPaint)
            control->handlers.onPaint(control);
    }

    HeadlessGL gl;
    glesDisplay glDisplay;
};
