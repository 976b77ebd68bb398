// A page drawn by the HTML viewer through the real display on a headless GL
// context, with the fixed-metrics font (8 x 16 cells, each filled except a
// one-pixel border).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Vexo/html/htmlviewer.h"
#include "glwidgetfixture.h"
#include "widgetfixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kPurple = 0xFF7F007Fu;

bool Near(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

using HTMLViewerPixels = GlWidgetTest;

TEST_F(HTMLViewerPixels, APageInItsColoursInsideTheMargin)
{
    auto viewer = MakeWidget<HTMLViewer>(0, 0, 64, 64);
    viewer->BevelStyle = Panel::BEVEL_NONE;
    viewer->AutoScroll = false;
    viewer->Document.Add("<font color=#ff0000>AB</font><br />");
    viewer->Document.Add("<font color=blue>C</font><a href=L>D</a>");
    viewer->LoadDocument();
    viewer->Update();
    viewer->Paint();

    // "AB" in the cells at (4, 4) and (12, 4); "C" and the link "D" below.
    EXPECT_EQ(Pixel(6, 10), kPixelRed);
    EXPECT_EQ(Pixel(18, 18), kPixelRed);
    EXPECT_EQ(Pixel(4, 4), kWhite) << "the cell's border";
    EXPECT_EQ(Pixel(6, 26), kPixelBlue);
    EXPECT_TRUE(Near(Pixel(14, 26), kPurple)) << std::hex << Pixel(14, 26) << ": links in ALinkColor";
    EXPECT_EQ(Pixel(2, 2), kWhite) << "the margin";
    EXPECT_EQ(Pixel(40, 50), kWhite);

    // Under the pointer the link turns LinkColor over the hot spot.
    viewer->OnMouseMove(16, 28);
    viewer->Paint();
    EXPECT_EQ(Pixel(14, 26), kPixelBlue);
    // Half-transparent yellow-white over white (the colour, not the
    // surface's alpha).
    EXPECT_TRUE(Near(Pixel(12, 20) | 0xFF000000u, 0xFFBFFFFFu, 3)) << std::hex << Pixel(12, 20);
    EXPECT_EQ(Pixel(6, 26), kPixelBlue);
}

}  // namespace
