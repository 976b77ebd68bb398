#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/dragbar.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/scrollbar.h"
#include "glwidgetfixture.h"
#include "widgetfixture.h"

namespace {

int Brightness(uint32_t pixel)
{
    return static_cast<int>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF));
}

using WidgetPixels = GlWidgetTest;

TEST_F(WidgetPixels, PanelFillsItsRectangle)
{
    auto panel = MakeWidget<Panel>(10, 12, 20, 8);
    panel->Color = Color(1, 0, 0, 1);
    panel->BevelStyle = Panel::BEVEL_NONE;
    panel->Paint();
    EXPECT_EQ(Pixel(10, 12), kPixelRed);
    EXPECT_EQ(Pixel(29, 19), kPixelRed);
    EXPECT_EQ(Pixel(30, 15), kPixelBlack);
    EXPECT_EQ(Pixel(15, 20), kPixelBlack);
    EXPECT_EQ(Pixel(9, 12), kPixelBlack);

    // Transparent: nothing at all.
    auto clear = MakeWidget<Panel>(40, 40, 10, 10);
    clear->Color = Color(0, 1, 0, 0);
    clear->Paint();
    EXPECT_EQ(Pixel(45, 45), kPixelBlack);
    EXPECT_EQ(Pixel(40, 40), kPixelBlack);
}

TEST_F(WidgetPixels, LabelTextLandsInItsBox)
{
    // "A" centred in a 40 x 30 label at (10, 10): the 8 x 16 cell at (26, 17).
    auto label = MakeWidget<Label>(10, 10, 40, 30);
    label->Caption = "A";
    label->Font.hAlign = TextStyle::AlignCenter;
    label->Font.textColor = Color(0, 1, 0, 1);
    label->Paint();
    EXPECT_EQ(Pixel(27, 18), kPixelGreen);
    EXPECT_EQ(Pixel(32, 31), kPixelGreen);
    EXPECT_EQ(Pixel(26, 17), kPixelBlack) << "the cell's border";
    EXPECT_EQ(Pixel(34, 24), kPixelBlack);
    EXPECT_EQ(Pixel(24, 24), kPixelBlack);
    int green = 0;
    for (uint32_t p : gl.ReadPixels())
        green += p == kPixelGreen;
    EXPECT_EQ(green, 6 * 14);
}

TEST_F(WidgetPixels, ButtonBevelShowsItsState)
{
    // A raised button is lit on its top and left edges, a pressed one dark.
    auto button = MakeWidget<Button>(4, 4, 24, 16);
    button->Color = Color(0.5f, 0.5f, 0.5f, 1);
    button->Paint();
    const uint32_t raisedEdge = Pixel(4, 12);
    const uint32_t raisedFace = Pixel(16, 12);
    const uint32_t raisedBottom = Pixel(16, 20);
    button->Down = true;
    button->Paint();
    const uint32_t downEdge = Pixel(4, 12);
    const uint32_t downBottom = Pixel(16, 20);
    EXPECT_GT(Brightness(raisedEdge), Brightness(raisedFace));
    EXPECT_LT(Brightness(downEdge), Brightness(raisedFace));
    EXPECT_LT(Brightness(raisedBottom), Brightness(downBottom));
}

// A bevel of no height or width (a scroll bar's part squeezed flat) leaves
// out its lines of no length; the pixels are those of all eight lines drawn
// one by one, as they were before.
TEST_F(WidgetPixels, FlatBevelCoversWhatItsEightLinesDid)
{
    const struct {
        int w, h;
    } cases[] = {{16, 0}, {0, 10}, {0, 0}, {12, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        display.Clear(0xFF808080u);
        auto panel = MakeWidget<Panel>(8, 8, c.w, c.h);
        panel->Color = Color(0.25f, 0.5f, 0.75f, 0.8f);
        panel->BevelStyle = Panel::BEVEL_RAISED;
        panel->Paint();
        // The same panel 28 pixels lower, every line through the display.
        const Color& k = panel->Color;
        const Color light(k.r + 0.5f, k.g + 0.5f, k.b + 0.5f, k.a * 0.5f);
        const Color dark(k.r - 0.5f, k.g - 0.5f, k.b - 0.5f, k.a * 0.5f);
        const Color lightInner(light.r, light.g, light.b, light.a * 0.75f);
        const Color darkInner(dark.r, dark.g, dark.b, dark.a * 0.75f);
        const int x = 8, y = 36, w = c.w, h = c.h;
        const struct {
            Color colour;
            int x0, y0, x1, y1;
        } lines[] = {
            {light, 0, h, 0, 0},           {light, 0, 0, w, 0},
            {lightInner, 1, h - 1, 1, 1},  {lightInner, 1, 1, w - 1, 1},
            {dark, w, 0, w, h},            {dark, w, h, 0, h},
            {darkInner, w - 1, 1, w - 1, h - 1}, {darkInner, w - 1, h - 1, 1, h - 1},
        };
        display.SetColor(k.ToRGBA32());
        display.FillRect(x, y, w, h);
        for (const auto& l : lines) {
            display.SetColor(l.colour.ToRGBA32());
            display.DrawLine(x + l.x0, y + l.y0, x + l.x1, y + l.y1);
        }
        display.Flush();
        const std::vector<uint32_t> drawn = gl.ReadRect(4, 4, 24, 20);
        const std::vector<uint32_t> before = gl.ReadRect(4, 32, 24, 20);
        EXPECT_EQ(drawn, before);
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0xFF808080u), static_cast<long>(drawn.size()))
            << "the bevel shows";
    }
}

TEST_F(WidgetPixels, ScrollThumbSitsAtThePosition)
{
    auto bar = MakeWidget<ScrollBar>(0, 40, 64, 16);
    bar->Color = Color(0, 0, 1, 1);
    bar->BevelStyle = Panel::BEVEL_NONE;
    bar->AutoDragSize = true;
    bar->Max = 10;
    bar->Position = 10;
    DragBar* thumb = bar->GetDragBar();
    thumb->Color = Color(1, 0, 0, 1);
    thumb->BevelStyle = Panel::BEVEL_NONE;
    bar->Update();
    ASSERT_EQ(thumb->Width, 16);
    ASSERT_EQ(thumb->Left, 32);
    bar->Paint();
    EXPECT_EQ(Pixel(40, 48), kPixelRed);
    EXPECT_EQ(Pixel(47, 55), kPixelRed);
    EXPECT_EQ(Pixel(24, 48), kPixelBlue) << "the track";
    EXPECT_NE(Pixel(8, 48), kPixelBlue) << "the minus arrow's face";

    bar->Position = 0;
    bar->Update();
    bar->Paint();
    EXPECT_EQ(Pixel(20, 48), kPixelRed);
    EXPECT_EQ(Pixel(40, 48), kPixelBlue);
}

TEST_F(WidgetPixels, CheckBoxCaptionIsDrawnBesideTheClippedBox)
{
    auto box = MakeWidget<CheckBox>(4, 4, 10, 16);
    box->Caption = "B";
    box->CaptionPadding = 2;
    box->Font.textColor = Color(0, 1, 0, 1);
    box->Update();
    const ShapeRect boxClip(4, 4, 15, 21);
    display.SetClipRect(&boxClip);
    box->Paint();
    display.SetClipRect(nullptr);
    EXPECT_EQ(Pixel(18, 10), kPixelGreen);
}

}  // namespace
