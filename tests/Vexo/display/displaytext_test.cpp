#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/glfixture.h"
#include "Vexo/display/shapefontwin32ex.h"

namespace {

// The window's rasteriser, counting its work.
class CountingFont : public ShapeFontWin32Ex {
public:
    bool MeasureColored(const std::string& text, int& w, int& h) override
    {
        ++measures;
        return ShapeFontWin32Ex::MeasureColored(text, w, h);
    }
    bool Render(int x) override
    {
        ++renders;
        return ShapeFontWin32Ex::Render(x);
    }
    bool TextExtent(const std::string& text, int& w, int& h) override
    {
        ++extents;
        return ShapeFontWin32Ex::TextExtent(text, w, h);
    }
    int measures = 0;
    int renders = 0;
    int extents = 0;
};

struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int pixels = 0;
};

// Text on a real display with the window's font set-up: 256 x 256 surfaces,
// 500 cached texts.
class DisplayText : public GlDisplayTest {
protected:
    static constexpr int kTextSize = 128;

    DisplayText() : GlDisplayTest(kTextSize) {}

    void SetUp() override
    {
        GlDisplayTest::SetUp();
        if (IsSkipped())
            return;
        // As the window's runtime context rebuilds its fonts.
        display.ReleaseFonts();
        display.ClearListeners();
        font = new CountingFont;
        display.AddListener(font);
        display.SetTextScale(1, 1);
        display.InitFonts(256, 256, 500);
        ASSERT_TRUE(display.SetFont("", 12, 0));
    }

    // Bounding box of every pixel that is not the black background.
    InkBox Ink() const
    {
        InkBox box;
        const std::vector<uint32_t> px = gl.ReadPixels();
        for (int y = 0; y < kTextSize; ++y) {
            for (int x = 0; x < kTextSize; ++x) {
                if ((px[static_cast<size_t>(y) * kTextSize + x] & 0xFFFFFF) == 0)
                    continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
                ++box.pixels;
            }
        }
        return box;
    }

    CountingFont* font = nullptr;
};

class DisplayTextSizes : public DisplayText, public ::testing::WithParamInterface<int> {};

TEST_P(DisplayTextSizes, InkFillsTheBoxThatTextExtentReports)
{
    const int size = GetParam();
    ASSERT_TRUE(display.SetFont("", size, 0));
    int w = 0, h = 0;
    ASSERT_TRUE(display.TextExtent("Ag測", w, h));
    ASSERT_GT(w, 0);
    ASSERT_LE(w + 2, kTextSize);
    display.TextOut("Ag測", 2, 3);
    const InkBox ink = Ink();
    ASSERT_GT(ink.pixels, 0);
    // Inside the box...
    EXPECT_GE(ink.left, 2);
    EXPECT_GE(ink.top, 3);
    EXPECT_LE(ink.right, 2 + w);
    EXPECT_LE(ink.bottom, 3 + h);
    // ...and spanning most of it: "A" starts it, "測" ends it, "g" hangs down.
    EXPECT_LE(ink.left, 2 + w / 10);
    EXPECT_GE(ink.right, 2 + w - w / 10);
    EXPECT_GE(ink.bottom - ink.top, h * 2 / 3);
    // The measured extent is the cached one now.
    int cw = 0, ch = 0;
    const int extents = font->extents;
    ASSERT_TRUE(display.TextExtent("Ag測", cw, ch));
    EXPECT_EQ(font->extents, extents);
    EXPECT_EQ(cw, w);
    EXPECT_EQ(ch, h);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DisplayTextSizes, ::testing::Values(12, 24));

TEST_F(DisplayText, SecondDrawOfTheSameTextHitsTheCache)
{
    display.TextOut("Ag測", 0, 0);
    EXPECT_EQ(font->measures, 1);
    EXPECT_EQ(font->renders, 1);
    const std::vector<uint32_t> first = gl.ReadPixels();
    display.Clear(0xFF000000u);
    display.SetTextColors(0xFFFFFFFFu, 0xFF000000u);
    display.TextOut("Ag測", 0, 0);
    EXPECT_EQ(font->measures, 1);
    EXPECT_EQ(font->renders, 1);
    EXPECT_EQ(gl.ReadPixels(), first);
    EXPECT_EQ(display.GetTextCacheSize(), 1u);
}

TEST_F(DisplayText, PlainTextIsTintedByTheTextColour)
{
    display.SetFont("", 24, 0);
    display.SetTextColors(0xFF00FF00u, 0xFF000000u);
    display.TextOut("I", 10, 10);
    int green = 0;
    for (uint32_t p : gl.ReadPixels()) {
        EXPECT_EQ(p & 0xFF00FF, 0u);
        green += (p & 0xFFFFFF) == 0x00FF00;
    }
    EXPECT_GT(green, 5);
}

TEST_F(DisplayText, WideTextIsDrawnInSurfaceWidePieces)
{
    std::string text;
    int w = 0, h = 0;
    while (display.TextExtent(text, w, h) && w <= 520)
        text += "MW";
    ASSERT_LE(w, 768);
    display.TextOut(text, -300, 0);
    // Three strips of 256 pixels for a text of 513..768.
    EXPECT_EQ(font->renders, 3);
    // The part beyond 256 (x = -44 .. ) reaches the surface, continuous with the rest.
    const InkBox ink = Ink();
    EXPECT_EQ(ink.left, 0);
    EXPECT_GE(ink.right, std::min(kTextSize, w - 300) - 4);
}

TEST_F(DisplayText, OutlinedTextIsTextColourOverShadowColour)
{
    display.SetFont("", 36, ShapeDisplay::FontOutline);
    display.SetTextColors(0xFF0000FFu, 0xFF00FF00u);
    display.TextOut("H", 8, 4);
    int text = 0, outline = 0;
    for (uint32_t p : gl.ReadPixels()) {
        const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
        EXPECT_EQ(b, 0u);
        if (r == 255) {
            EXPECT_EQ(g, 0u);  // fully covered: the text colour
            ++text;
        }
        if (r == 0 && g > 0)
            ++outline;  // outline only: the shadow colour, faded by its coverage
    }
    EXPECT_GT(text, 20);
    EXPECT_GT(outline, 20);
}

TEST_F(DisplayText, TextColourAlphaFadesColouredText)
{
    display.SetFont("", 36, ShapeDisplay::FontShadow);
    display.SetTextColors(0x800000FFu, 0xFF000000u);
    display.TextOut("H", 8, 4);
    uint32_t brightest = 0;
    for (uint32_t p : gl.ReadPixels())
        brightest = std::max(brightest, p & 0xFF);
    EXPECT_GE(brightest, 0x7Fu);
    EXPECT_LE(brightest, 0x81u);
}

TEST_F(DisplayText, TextScaleSizesTheFontButNotTheKey)
{
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(display.TextExtent("scale", w1, h1));
    display.SetTextScale(2, 2);
    ASSERT_TRUE(display.TextExtent("scale", w2, h2));
    EXPECT_NEAR(h2, 2 * h1, 2);
    EXPECT_NEAR(w2, 2 * w1, 4);
}

TEST_F(DisplayText, BlankAndEmptyTextsDrawNothing)
{
    display.TextOut("", 0, 0);
    display.TextOut(" ", 0, 0);
    display.TextOut("   ", 10, 10);
    EXPECT_EQ(Ink().pixels, 0);
}

TEST_F(DisplayText, HugeAndNumerousTextsNeitherCrashNorHang)
{
    std::string huge;
    for (int i = 0; i < 2000; ++i)
        huge += "wide ";
    int w = 0, h = 0;
    ASSERT_TRUE(display.TextExtent(huge, w, h));
    EXPECT_GT(w, 10000);
    display.TextOut(huge, 0, 0);
    EXPECT_GT(Ink().pixels, 0);
    for (int i = 0; i < 700; ++i)
        display.TextOut("label " + std::to_string(i), i % 50, i % 60);
    EXPECT_EQ(display.GetTextCacheSize(), 501u);
    EXPECT_EQ(display.End2D(), 0);
}

}  // namespace
