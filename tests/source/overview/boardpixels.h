#pragma once
// Boards of a list-fixture screen drawn on an off-screen GL context of the
// window's size with the fixed-metrics font (every glyph a filled cell in
// the text colour), one board at a time over black.
#include "../lists/listfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"

#include <cstdint>
#include <memory>

// An opaque pixel as glReadPixels gives it.
inline uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

class BoardPixels : public ListFixture {
protected:
    // Last in a SetUp: the context begun for 2-D, or the test skipped
    // without one.
    void StartGL()
    {
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, kWidth, kHeight);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        ASSERT_EQ(glDisplay.Begin2D(), 0);
    }
    void TearDown() override
    {
        ShapeDisplay::SetCurrent(&display);
        ListFixture::TearDown();
    }
    void PaintBoard(Control* board)
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        glDisplay.Clear(0xFF000000u);
        board->Paint();
        board->handlers.onPaint(board);
        ShapeDisplay::SetCurrent(&display);
    }
    // Pixels of the colour on one line from x over width.
    int Count(int x, int y, int width, uint32_t colour)
    {
        int n = 0;
        for (uint32_t p : gl.ReadRect(x, y, width, 1))
            n += p == colour ? 1 : 0;
        return n;
    }

    HeadlessGL gl;
    glesDisplay glDisplay;
};
