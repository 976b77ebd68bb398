#pragma once
// A page fixture with a headless GL context and the fixed-metrics font:
// the page alone is drawn (its page frame stays hidden) and read back.
#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/ui.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"
#include "support/screenpixelsfixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
namespace pagepixels {
constexpr uint32_t kRed = 0xFF273EFFu;    // (1, 0.243, 0.153), #ff3e27
constexpr uint32_t kGreen = 0xFF31A931u;  // (0.192, 0.663, 0.192), #31a931
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrid = 0xFF4C4C4Cu;   // (0.3, 0.3, 0.3)

inline int Distance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}
inline bool Near(uint32_t a, uint32_t b) { return Distance(a, b) <= 3; }
}  // namespace pagepixels

template <class Base>
class PagePixels : public GlScreenTest<Base, 1440, 900> {
protected:
    using GlScreenTest<Base, 1440, 900>::gl;
    using GlScreenTest<Base, 1440, 900>::glDisplay;

    void Draw(UI* page)
    {
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        this->frame->SetVisible(false);
        page->SetVisible(true);
        this->manager->Draw();
        glDisplay.End2D();
    }
    // How many pixels of a column or row (in the control's own pixels) show
    // the colour; a column takes in its neighbours, as a line at x may land
    // on the pixel left of it.
    int ColumnCount(const Control* c, int x, uint32_t colour) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(c->Left + x - 1, c->Top, 3, c->Height);
        return static_cast<int>(
            std::count_if(pixels.begin(), pixels.end(), [colour](uint32_t p) { return pagepixels::Near(p, colour); }));
    }
    int RowCount(const Control* c, int y, uint32_t colour) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(c->Left, c->Top + y - 1, c->Width, 3);
        return static_cast<int>(
            std::count_if(pixels.begin(), pixels.end(), [colour](uint32_t p) { return pagepixels::Near(p, colour); }));
    }
    // The rows of a column (in the control's own pixels) that show anything
    // but the colours given.
    std::vector<int> RowsOtherThan(const Control* c, int x, const std::vector<uint32_t>& colours) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(c->Left + x, c->Top, 1, c->Height);
        std::vector<int> rows;
        for (size_t y = 0; y < pixels.size(); ++y)
            if (std::none_of(colours.begin(), colours.end(),
                             [&](uint32_t k) { return pagepixels::Near(pixels[y], k); }))
                rows.push_back(static_cast<int>(y));
        return rows;
    }
    int RectCount(int x, int y, int w, int h, uint32_t colour) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(x, y, w, h);
        return static_cast<int>(
            std::count_if(pixels.begin(), pixels.end(), [colour](uint32_t p) { return pagepixels::Near(p, colour); }));
    }
};
