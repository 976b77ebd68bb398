/*
 * Checks the packed forms of TextStyle, then draws through the Canvas of a Control and compares
 * the calls recorded by the display with exact screen coordinates and colours. A canvas takes
 * coordinates relative to its owner, and the display receives them with the owner's Left and Top
 * added. Pen colour, text style and opacity belong to each canvas, while the pen position is
 * shared between canvases. Recorded calls pile up, so a test that draws in several rounds clears
 * them or picks out the later ones by index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/glyph.h"
#include "Vexo/ui/textstyle.h"
#include "widgetfixture.h"

namespace {

TEST(TextStyleTest, PackedFlagsRoundTrip)
{
    TextStyle style;
    style.bold = true;
    style.shadow = true;
    style.hAlign = TextStyle::AlignCenter;
    style.vAlign = TextStyle::VAlignCenter;
    // hAlign 2 sits in bits 4 and 5 (0x20) and vAlign 3 in bits 8 and 9 (0x300); bold and shadow
    // supply the remaining 0x41.
    EXPECT_EQ(style.GetFlags(), 0x361u);

    TextStyle back;
    back.SetFlags(0x361);
    EXPECT_EQ(back, style);

    // Every field from its own bit; bits outside the form are ignored.
    TextStyle all;
    all.SetFlags(0xFFFFFFFFu);
    EXPECT_TRUE(all.bold && all.underline && all.italic && all.outline && all.shadow);
    EXPECT_EQ(all.hAlign, 3);
    EXPECT_EQ(all.vAlign, 3);
    // Bit 7 and the bits above bit 9 belong to no field, so all ones come back as 0x37F.
    EXPECT_EQ(all.GetFlags(), 0x37Fu);

    // Out-of-range alignments do not spill into other bits.
    TextStyle wild;
    wild.hAlign = -1;
    wild.vAlign = 7;
    // Each alignment is cut to its low two bits: -1 and 7 both become 3, which gives 0x30 and
    // 0x300.
    EXPECT_EQ(wild.GetFlags(), 0x330u);
}

TEST(TextStyleTest, DisplayFlagsUseTheDisplaysOrder)
{
    TextStyle style;
    style.bold = style.underline = style.italic = style.outline = style.shadow = true;
    EXPECT_EQ(style.DisplayFlags(), 1 | 2 | 4 | 8 | 16);
    // Measuring leaves out the flags 8 and 16, so a text's size does not depend on its outline or
    // shadow.
    EXPECT_EQ(style.MeasureFlags(), 1 | 2 | 4);
    TextStyle italic;
    italic.italic = true;
    EXPECT_EQ(italic.DisplayFlags(), ShapeDisplay::FontItalic);
}

// A 41 x 15 cell, so "W" measures 41 x 15.
class CanvasTest : public WidgetTest {
protected:
    CanvasTest() : WidgetTest(41, 15) {}
    void SetUp() override
    {
        WidgetTest::SetUp();
        owner = RefPtr<Control>::Adopt(new Control);
        // Left and Top differ and neither is zero, so a missing or swapped offset shows up in the
        // recorded coordinates.
        owner->Left = 5;
        owner->Top = 7;
        owner->Width = 50;
        owner->Height = 30;
    }
    Canvas& canvas() { return owner->GetCanvas(); }

    RefPtr<Control> owner;
};

TEST_F(CanvasTest, TextIsAnchoredByItsAlignment)
{
    struct Case {
        int hAlign, vAlign, x, y;
    };
    // Pen at (100, 100) on screen; the text is 41 x 15.
    const Case cases[] = {
        {2, 0, 80, 93},   // centred with no vertical alignment: centred both ways
        {2, 1, 80, 100},  // top
        {2, 2, 80, 85},   // bottom
        {2, 3, 80, 93},   // centre
        {0, 0, 100, 100}, {1, 0, 59, 100}, {1, 2, 59, 85}, {0, 3, 100, 93},
    };
    for (const Case& c : cases) {
        display.ClearCalls();
        canvas().GetTextStyle().hAlign = c.hAlign;
        canvas().GetTextStyle().vAlign = c.vAlign;
        // Owner (95, 93) plus the origin (5, 7) is screen (100, 100). Halves are cut to whole
        // pixels, so centring gives 100 - 20 = 80 and 100 - 7 = 93, while right and bottom take
        // the full size: 100 - 41 = 59 and 100 - 15 = 85. A vAlign of 0 means top unless hAlign is
        // 2.
        canvas().MoveTo(95, 93);
        canvas().TextOut("W");
        const auto outs = TextOuts();
        ASSERT_EQ(outs.size(), 1u);
        EXPECT_EQ(outs[0].first, (std::vector<int>{c.x, c.y})) << c.hAlign << "/" << c.vAlign;
    }
}

// Besides the empty text, only a text of exactly one blank is dropped; two blanks still reach the
// display.
TEST_F(CanvasTest, TextOutSkipsEmptyAndSingleBlankTexts)
{
    canvas().TextOut("");
    canvas().TextOut(" ");
    EXPECT_EQ(display.Count("TextOut"), 0);
    canvas().TextOut("  ");
    EXPECT_EQ(display.Count("TextOut"), 1);
}

TEST_F(CanvasTest, OpacityScalesTextButGatesShapes)
{
    canvas().SetPenColor(Color(1, 0, 0, 1));
    canvas().GetTextStyle().textColor = Color(1, 1, 1, 1);
    canvas().GetTextStyle().shadowColor = Color(0, 0, 0, 1);
    canvas().SetOpacity(0.5f);
    canvas().MoveTo(0, 0);
    canvas().FillRect(4, 4);
    canvas().TextOut("W");
    auto fills = display.CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    // Red sits in the lowest byte and alpha in the highest, so opaque red packs to 0xFF0000FF.
    EXPECT_EQ(fills[0].color, 0xFF0000FFu) << "the pen colour is not scaled";
    uint32_t text = 0, shadow = 0;
    display.GetTextColors(text, shadow);
    // 1.0 * 0.5 * 255 is 127.5, and packing drops the fraction.
    EXPECT_EQ(text >> 24, 127u);
    EXPECT_EQ(shadow >> 24, 127u);

    display.ClearCalls();
    canvas().SetOpacity(0.0f);
    canvas().FillRect(4, 4);
    canvas().Rectangle(4, 4);
    canvas().LineTo(10, 10);
    const Point tri[3] = {{0, 0}, {4, 0}, {0, 4}};
    canvas().FillPolygon(tri, 3);
    canvas().Polygon(tri, 3);
    canvas().DrawBevel(10, 10, false);
    EXPECT_TRUE(display.Calls().empty());
    canvas().TextOut("W");
    EXPECT_EQ(display.Count("TextOut"), 1) << "text is still handed over";
    display.GetTextColors(text, shadow);
    EXPECT_EQ(text >> 24, 0u);
}

// A line skipped for its transparent pen also leaves the pen where it was, so the next visible
// line starts from (1, 2) and not from (30, 30). With the origin added, it runs from (6, 9) to (8,
// 11).
TEST_F(CanvasTest, LineToWithTransparentPenKeepsThePen)
{
    canvas().MoveTo(1, 2);
    canvas().SetPenColor(Color(1, 1, 1, 0));
    canvas().LineTo(30, 30);
    EXPECT_EQ(display.Count("DrawLine"), 0);
    int x = 0, y = 0;
    canvas().GetPenPos(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    canvas().SetPenColor(Color(1, 1, 1, 1));
    canvas().LineTo(3, 4);
    const auto lines = display.CallsOf("DrawLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ints, (std::vector<int>{6, 9, 8, 11}));
}

// Rectangles start at the pen, here (2, 3) + (5, 7) = (7, 10), whereas polygon points ignore the
// pen and are shifted by the origin alone.
TEST_F(CanvasTest, ShapesAreMovedByTheOwnerOrigin)
{
    canvas().SetPenColor(Color(0, 1, 0, 1));
    canvas().MoveTo(2, 3);
    canvas().FillRect(10, 20);
    canvas().Rectangle(10, 20);
    Point pts[3] = {{0, 0}, {10, 0}, {0, 10}};
    canvas().FillPolygon(pts, 3);
    canvas().Polygon(pts, 3);
    // The null array must not be read despite its count of 3, and the zero count must add no
    // outline to the two counted below.
    canvas().FillPolygon(nullptr, 3);
    canvas().Polygon(pts, 0);
    EXPECT_EQ(pts[1].x, 10) << "the caller's points are unchanged";
    EXPECT_EQ(display.CallsOf("FillRect")[0].ints, (std::vector<int>{7, 10, 10, 20}));
    const auto polys = display.CallsOf("Polygon");
    ASSERT_EQ(polys.size(), 2u);  // the rectangle's outline, then the polygon
    // The outline goes down the left edge first, then along the bottom and up the right: 10 + 20 =
    // 30 and 7 + 10 = 17.
    EXPECT_EQ(polys[0].ints, (std::vector<int>{7, 10, 7, 30, 17, 30, 17, 10}));
    EXPECT_EQ(polys[1].ints, (std::vector<int>{5, 7, 15, 7, 5, 17}));
    EXPECT_EQ(display.CallsOf("FillPolygon")[0].ints, (std::vector<int>{5, 7, 15, 7, 5, 17}));
}

// The bevel is two nested frames starting at the owner's corner. The outer one spans (5, 7) to
// (25, 17); the inner one sits one pixel inside it with a lower alpha. The four light lines for
// left and top come first, then the four dark ones for right and bottom, and the order counts
// because lines are compared by index.
TEST_F(CanvasTest, BevelIsLightTopLeftAndDarkBottomRight)
{
    canvas().SetPenColor(Color(0.5f, 0.5f, 0.5f, 1.0f));
    canvas().DrawBevel(20, 10, false);
    const auto lines = display.CallsOf("DrawLine");
    // A fatal check, because the loop below indexes the expected table by the number of recorded
    // lines.
    ASSERT_EQ(lines.size(), 8u);
    const uint32_t light = Color(1, 1, 1, 0.5f).ToRGBA32();
    const uint32_t lightInner = Color(1, 1, 1, 0.375f).ToRGBA32();
    const uint32_t dark = Color(0, 0, 0, 0.5f).ToRGBA32();
    const uint32_t darkInner = Color(0, 0, 0, 0.375f).ToRGBA32();
    const struct {
        std::vector<int> ints;
        uint32_t colour;
    } expected[] = {
        {{5, 17, 5, 7}, light},         {{5, 7, 25, 7}, light},
        {{6, 16, 6, 8}, lightInner},    {{6, 8, 24, 8}, lightInner},
        {{25, 7, 25, 17}, dark},        {{25, 17, 5, 17}, dark},
        {{24, 8, 24, 16}, darkInner},   {{24, 16, 6, 16}, darkInner},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].ints, expected[i].ints) << i;
        EXPECT_EQ(lines[i].color, expected[i].colour) << i;
    }
    EXPECT_EQ(canvas().GetPenColor(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    int x = 0, y = 0;
    canvas().GetPenPos(x, y);
    // Unlike the colour, the pen position is not put back. It rests at the end of the last line,
    // screen (6, 16), which is (1, 9) seen from the owner.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 9);

    display.ClearCalls();
    canvas().DrawBevel(20, 10, true);
    // Lowering swaps the two tones, so the first line, the outer left edge, is now the dark one.
    EXPECT_EQ(display.CallsOf("DrawLine")[0].color, dark);
}

// A bevel with no height or width leaves out the lines of no length (they
// cover no pixel); the others are drawn as before, in the same order.
TEST_F(CanvasTest, FlatBevelLeavesOutItsLinesOfNoLength)
{
    // With no height the inner frame turns inside out: its top is 7 + 1 = 8 and its bottom 7 + 0 -
    // 1 = 6, so its sides still have a length of 2. Only the outer frame loses lines, two when one
    // dimension is zero and all four when both are, which leaves six or four lines.
    const struct {
        int w, h;
        std::vector<std::vector<int>> lines;
    } cases[] = {
        {16, 0,
         {{5, 7, 21, 7}, {6, 6, 6, 8}, {6, 8, 20, 8}, {21, 7, 5, 7}, {20, 8, 20, 6}, {20, 6, 6, 6}}},
        {0, 6, {{5, 13, 5, 7}, {6, 12, 6, 8}, {6, 8, 4, 8}, {5, 7, 5, 13}, {4, 8, 4, 12}, {4, 12, 6, 12}}},
        {0, 0, {{6, 6, 6, 8}, {6, 8, 4, 8}, {4, 8, 4, 6}, {4, 6, 6, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        display.ClearCalls();
        canvas().SetPenColor(Color(0.5f, 0.5f, 0.5f, 1.0f));
        // There is no MoveTo between rounds: the bevel starts at the owner's corner wherever the
        // previous one left the pen.
        canvas().DrawBevel(c.w, c.h, false);
        std::vector<std::vector<int>> lines;
        for (const auto& call : display.CallsOf("DrawLine"))
            lines.push_back(call.ints);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(CanvasTest, GlyphSourceAndDestinationRectangles)
{
    auto image = MakeImage(64, 64);
    Glyph glyph;
    glyph.image = image.get();
    glyph.width = 0.5f;
    glyph.height = 0.5f;
    owner->Left = 0;
    owner->Top = 0;
    canvas().MoveTo(10, 10);
    canvas().DrawGlyph(glyph, false);
    auto draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 1u);
    // The numbers are source left, top, right and bottom, then the same for the destination. Half
    // of 64 texels is 32, and without Stretch the destination takes that size, starting at the
    // pen.
    EXPECT_EQ(draws[0].ints, (std::vector<int>{0, 0, 32, 32, 10, 10, 42, 42}));

    // Stretched over the owner, or over the given size.
    display.ClearCalls();
    glyph.Stretch = true;
    canvas().DrawGlyph(glyph, false);
    canvas().DrawGlyphSized(7, 9, glyph, false);
    draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 2u);
    // The owner's full 50 x 30 is laid out from the pen, not from the owner's corner: 10 + 50 = 60
    // and 10 + 30 = 40.
    EXPECT_EQ(draws[0].ints, (std::vector<int>{0, 0, 32, 32, 10, 10, 60, 40}));
    EXPECT_EQ(draws[1].ints, (std::vector<int>{0, 0, 32, 32, 10, 10, 17, 19}));

    // The far edges round to the nearest texel.
    display.ClearCalls();
    glyph.Stretch = false;
    glyph.x = 0.25f;
    glyph.y = 0.1f;
    glyph.width = 0.3f;
    glyph.height = 0.3f;
    canvas().DrawGlyph(glyph, false);
    // (0.25 + 0.3) * 64 = 35.2 gives 35, and (0.1 + 0.3) * 64 = 25.6 gives 26. The destination
    // comes from the size alone, 0.3 * 64 = 19.2, so it is 19 each way although the source is 20
    // texels high.
    EXPECT_EQ(display.CallsOf("DrawTexture")[0].ints, (std::vector<int>{16, 6, 35, 26, 10, 10, 29, 29}));
}

// Brightness wins over the tint: it gives blend 2 at alpha 1 and at alpha 0.5. Without it, any
// alpha below 1 raises an opaque texture to blend 1. The mode belongs to the texture, so a draw
// that did not put it back would change how later draws of the same image blend.
TEST_F(CanvasTest, GlyphBlendFollowsTintAndBrightnessAndIsRestored)
{
    auto image = MakeImage(8, 8, ShapeTexture::BlendOpaque);
    ShapeTexture* texture = image->GetTexture();
    Glyph glyph;
    glyph.image = image.get();
    struct Case {
        float alpha;
        bool brightness;
        int blend;
    };
    const Case cases[] = {{1.0f, false, 0}, {0.99f, false, 1}, {0.0f, false, 1}, {1.0f, true, 2}, {0.5f, true, 2}};
    for (const Case& c : cases) {
        display.draws.clear();
        glyph.tint.a = c.alpha;
        glyph.Brightness = c.brightness;
        canvas().DrawGlyph(glyph, false);
        ASSERT_EQ(display.draws.size(), 1u) << "alpha 0 is still drawn";
        EXPECT_EQ(display.draws[0].blend, c.blend) << c.alpha << " " << c.brightness;
        EXPECT_EQ(texture->GetBlendMode(), ShapeTexture::BlendOpaque);
    }
}

TEST_F(CanvasTest, GlyphColourIsTintTimesPenWhenModulatedTimesOpacity)
{
    auto image = MakeImage(8, 8);
    Glyph glyph;
    glyph.image = image.get();
    glyph.tint = Color(1.0f, 0.5f, 1.0f, 1.0f);
    canvas().SetPenColor(Color(0.0f, 1.0f, 1.0f, 0.5f));
    canvas().SetOpacity(0.5f);
    canvas().DrawGlyph(glyph, false);
    canvas().DrawGlyph(glyph, true);
    const auto draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 2u);
    // Without modulation the tint is kept and only its alpha meets the opacity, 1.0 * 0.5. With
    // it, each channel is also multiplied by the pen's: green is 0.5 * 1.0 and alpha is 1.0 * 0.5
    // * 0.5 = 0.25.
    EXPECT_EQ(draws[0].color, Color(1.0f, 0.5f, 1.0f, 0.5f).ToRGBA32());
    EXPECT_EQ(draws[1].color, Color(0.0f, 0.5f, 1.0f, 0.25f).ToRGBA32());
}

// A flip or rotation replaces the display's scale and rotation for that draw instead of combining
// with them, so 2, 3 and 10 degrees reach only the plain glyph. Flip 1 mirrors x and flip 2
// mirrors y; flip 3 mirrors neither, yet still replaces the state. After each draw the earlier
// scale and angle must be back.
TEST_F(CanvasTest, FlippedOrRotatedGlyphRestoresScaleAndRotation)
{
    auto image = MakeImage(16, 16);
    Glyph glyph;
    glyph.image = image.get();
    display.SetScale(2.0f, 3.0f);
    display.SetRotation(10.0f, 1.0f, 1.0f);
    owner->Left = 0;
    owner->Top = 0;
    canvas().MoveTo(10, 20);
    struct Case {
        int flip;
        float rotation;
        float sx, sy, degrees;
    };
    const Case cases[] = {
        {0, 0.0f, 2, 3, 10}, {1, 0.0f, -1, 1, 0}, {2, 0.0f, 1, -1, 0}, {3, 0.0f, 1, 1, 0}, {0, 90.0f, 1, 1, 90},
    };
    for (const Case& c : cases) {
        display.draws.clear();
        glyph.flip = c.flip;
        glyph.rotation = c.rotation;
        canvas().DrawGlyph(glyph, false);
        ASSERT_EQ(display.draws.size(), 1u);
        EXPECT_EQ(display.draws[0].sx, c.sx) << c.flip;
        EXPECT_EQ(display.draws[0].sy, c.sy) << c.flip;
        EXPECT_EQ(display.draws[0].degrees, c.degrees) << c.flip;
        if (c.flip != 0 || c.rotation != 0) {
            // The centre is the middle of the 16 x 16 destination: 10 + 8 and 20 + 8.
            EXPECT_EQ(display.draws[0].cx, 18.0f);
            EXPECT_EQ(display.draws[0].cy, 28.0f);
        }
        float sx, sy, deg, cx, cy;
        display.GetScale(sx, sy);
        display.GetRotation(deg, cx, cy);
        EXPECT_EQ(sx, 2.0f);
        EXPECT_EQ(sy, 3.0f);
        EXPECT_EQ(deg, 10.0f);
    }
}

TEST_F(CanvasTest, GlyphWithoutImageOrWithNaNFieldsIsSafe)
{
    Glyph none;
    canvas().DrawGlyph(none, true);
    EXPECT_EQ(display.Count("DrawTexture"), 0);

    auto image = MakeImage(16, 16);
    Glyph bad;
    bad.image = image.get();
    // Converting NaN or an out-of-range float to int is undefined in C++, so such fields have to
    // be caught before the cast.
    bad.x = std::nanf("");
    bad.height = -1e30f;
    bad.rotation = std::nanf("");
    bad.tint.a = std::nanf("");
    canvas().DrawGlyph(bad, false);
    const auto draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].ints[0], 0) << "NaN truncates to 0";
    EXPECT_EQ(draws[0].ints[2], 0);
    EXPECT_EQ(draws[0].ints[3], std::numeric_limits<int>::min()) << "out of range holds to the end";
    float deg, cx, cy;
    display.GetRotation(deg, cx, cy);
    // A NaN angle must not stay behind on the display, where it would carry over into later draws.
    EXPECT_EQ(deg, 0.0f);
}

TEST_F(CanvasTest, DrawAndStretchDrawUseTheWholeTexture)
{
    auto image = MakeImage(12, 6);
    canvas().SetPenColor(Color(1, 1, 1, 0));  // neither tests the pen alpha
    canvas().MoveTo(0, 0);
    canvas().Draw(image.get());
    canvas().StretchDraw(3, 4, image.get());
    canvas().Draw(nullptr);
    const auto draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 2u);
    // Four times -1 as the source stands for the whole texture. Draw keeps the image's own 12 x 6
    // from screen (5, 7), StretchDraw uses the given 3 x 4, and the null image adds no call.
    EXPECT_EQ(draws[0].ints, (std::vector<int>{-1, -1, -1, -1, 5, 7, 17, 13}));
    EXPECT_EQ(draws[1].ints, (std::vector<int>{-1, -1, -1, -1, 5, 7, 8, 11}));
}

// The display holds the clip in screen coordinates. The origin is added on the way in and taken
// off on the way out, so the rectangle reads back as it was given.
TEST_F(CanvasTest, ClipIsOwnerRelative)
{
    const ShapeRect rect(1, 2, 11, 12);
    canvas().SetClipRect(&rect);
    EXPECT_EQ(display.GetClipRect(), ShapeRect(6, 9, 16, 19));
    ShapeRect back;
    canvas().GetClipRect(back);
    EXPECT_EQ(back, rect);
    canvas().SetClipRect(nullptr);
    // With no clip set, the display reports its full 800 x 600 area.
    EXPECT_EQ(display.GetClipRect(), ShapeRect(0, 0, 800, 600));
}

TEST_F(CanvasTest, ClipSaverPutsBackTheClipInForceOrNone)
{
    // Starting with no clip, and with the owner's clip (as a paint pass has).
    const ShapeRect outer(0, 0, 40, 30);
    const ShapeRect* starts[] = {nullptr, &outer};
    for (const ShapeRect* start : starts) {
        canvas().SetClipRect(start);
        // The flag is kept beside the rectangle because the display reports a rectangle even with
        // no clip. Putting that rectangle back as a clip would look right by GetClipRect alone,
        // yet leave clipping switched on.
        const bool clipping = display.IsClipping();
        const ShapeRect before = display.GetClipRect();
        {
            ClipSaver clip(canvas(), ShapeRect(1, 2, 11, 12));
            EXPECT_TRUE(display.IsClipping());
            EXPECT_EQ(display.GetClipRect(), ShapeRect(6, 9, 16, 19));
            {
                // Given no rectangle, the saver sets no clip itself and only remembers the current
                // one, so the scope may change or drop it freely.
                ClipSaver inner(canvas());
                canvas().SetClipRect(nullptr);
                EXPECT_FALSE(display.IsClipping());
            }
            EXPECT_EQ(display.GetClipRect(), ShapeRect(6, 9, 16, 19)) << "the inner scope put back the outer clip";
        }
        EXPECT_EQ(display.IsClipping(), clipping) << (start ? "owner clip" : "no clip");
        EXPECT_EQ(display.GetClipRect(), before);
    }
    canvas().SetClipRect(nullptr);
}

// Each action runs first under a clip that shows it, to learn where the pen ends, then under each
// hidden clip, where it must send no call but leave the pen in the same place. Otherwise the
// second of two LineTo calls would start from a point that depends on the clip. This differs from
// a transparent pen, with which LineTo leaves the pen still.
TEST_F(CanvasTest, ClipLeavingNoPixelDrawsNothingYetMovesThePenAsDrawingWould)
{
    auto image = MakeImage(8, 8);
    Glyph glyph;
    glyph.image = image.get();
    const Point tri[3] = {{0, 0}, {4, 0}, {0, 4}};
    struct Case {
        const char* what;
        // A std::function rather than a plain function pointer, because some of the lambdas
        // capture locals.
        std::function<void(Canvas&)> draw;
    };
    const Case cases[] = {
        {"FillRect", [](Canvas& c) { c.FillRect(4, 4); }},
        {"Rectangle", [](Canvas& c) { c.Rectangle(4, 4); }},
        {"LineTo", [](Canvas& c) { c.LineTo(20, 9); }},
        {"two LineTo", [](Canvas& c) { c.LineTo(20, 9); c.LineTo(3, 30); }},
        {"Polygon", [&tri](Canvas& c) { c.Polygon(tri, 3); }},
        {"FillPolygon", [&tri](Canvas& c) { c.FillPolygon(tri, 3); }},
        {"DrawBevel", [](Canvas& c) { c.DrawBevel(12, 9, false); }},
        {"lowered DrawBevel", [](Canvas& c) { c.DrawBevel(12, 9, true); }},
        {"TextOut", [](Canvas& c) { c.TextOut("W"); }},
        {"DrawGlyph", [&glyph](Canvas& c) { c.DrawGlyph(glyph, true); }},
        {"StretchDraw", [&image](Canvas& c) { c.StretchDraw(3, 4, image.get()); }},
    };
    // Owner-relative clips: beyond the right edge, above the top, and one of
    // no width inside the viewport; then one that shows.
    const ShapeRect hidden[] = {ShapeRect(900, 0, 950, 30), ShapeRect(0, -100, 50, -8), ShapeRect(4, 4, 4, 20)};
    const ShapeRect shown(0, 0, 50, 30);
    for (const Case& c : cases) {
        int shownX = 0, shownY = 0;
        canvas().SetClipRect(&shown);
        canvas().SetPenColor(Color(1, 0, 0, 1));
        canvas().MoveTo(2, 3);
        display.ClearCalls();
        c.draw(canvas());
        EXPECT_GT(display.Calls().size(), 0u) << c.what << " draws inside the clip";
        canvas().GetPenPos(shownX, shownY);
        for (const ShapeRect& clip : hidden) {
            canvas().SetClipRect(&clip);
            // Checks that the clip really hides everything once the origin is added: 900 + 5 lies
            // past the 800-pixel width, and -8 + 7 = -1 ends above the first row.
            ASSERT_TRUE(display.ClipsEverything()) << clip.left << "," << clip.top;
            canvas().SetPenColor(Color(1, 0, 0, 1));
            canvas().MoveTo(2, 3);
            display.ClearCalls();
            c.draw(canvas());
            EXPECT_TRUE(display.Calls().empty()) << c.what << " under " << clip.left << "," << clip.top;
            int x = 0, y = 0;
            canvas().GetPenPos(x, y);
            EXPECT_EQ(x, shownX) << c.what;
            EXPECT_EQ(y, shownY) << c.what;
            // The bevel draws in tones other than the pen's, so the colour has to be right on the
            // path that draws nothing too.
            EXPECT_EQ(canvas().GetPenColor(), Color(1, 0, 0, 1)) << c.what;
        }
    }
    // Without a clip nothing is held back.
    canvas().SetClipRect(nullptr);
    EXPECT_FALSE(display.ClipsEverything());
    EXPECT_NE(Canvas::DrawingDisplay(), nullptr);
}

TEST_F(CanvasTest, ExtentMeasuresWithoutOutlineOrShadow)
{
    canvas().GetTextStyle().bold = true;
    canvas().GetTextStyle().shadow = true;
    canvas().GetTextStyle().outline = true;
    int w = 0, h = 0;
    canvas().TextExtent("WW", w, h);
    // Two cells of 41 make 82; shadow and outline add nothing.
    EXPECT_EQ(w, 82);
    EXPECT_EQ(h, 15);
    // Measuring leaves its own flags on the display, here bold alone.
    EXPECT_EQ(display.GetFontFlags(), ShapeDisplay::FontBold);
    // TextHeight fills in a width as well, here that of a single cell.
    canvas().TextHeight(w, h);
    EXPECT_EQ(w, 41);
}

TEST_F(CanvasTest, AssignmentCopiesPenColourAndStyleOnly)
{
    auto other = RefPtr<Control>::Adopt(new Control);
    Canvas& source = other->GetCanvas();
    source.MoveTo(3, 4);
    source.SetPenColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
    source.GetTextStyle().size = 30;
    source.SetOpacity(0.25f);
    canvas() = source;
    EXPECT_EQ(canvas().GetPenColor(), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(canvas().GetTextStyle().size, 30);
    EXPECT_EQ(canvas().GetOpacity(), 1.0f);
    EXPECT_EQ(canvas().GetOwner(), owner.Get());
    int x = 0, y = 0;
    canvas().GetPenPos(x, y);  // the same screen pen, seen from this owner
    // The other control's origin is (0, 0), so its MoveTo put the pen at screen (3, 4); less this
    // owner's (5, 7), that reads as (-2, -3).
    EXPECT_EQ(x, -2);
    EXPECT_EQ(y, -3);
}

TEST_F(CanvasTest, PackColorClamps)
{
    // Red 2.0 is held to 255 in the lowest byte, green -1.0 to 0, and blue 0.5 * 255 = 127.5 is
    // cut to 0x7F.
    EXPECT_EQ(Canvas::PackColor(Color(2.0f, -1.0f, 0.5f, 1.0f)), 0xFF7F00FFu);
    // A NaN channel packs as 0 and leaves the other channels alone.
    EXPECT_EQ(Canvas::PackColor(Color(std::nanf(""), 0, 0, 1)), 0xFF000000u);
}

// A plain TEST, so that no fixture display is in place. MoveTo still sets the pen, but LineTo
// leaves it alone, unlike under a clip that hides everything.
TEST(CanvasNoDisplay, EverythingIsANoOp)
{
    ShapeDisplay::SetCurrent(nullptr);
    auto owner = RefPtr<Control>::Adopt(new Control);
    Canvas& canvas = owner->GetCanvas();
    canvas.MoveTo(1, 1);
    canvas.LineTo(5, 5);
    canvas.FillRect(3, 3);
    canvas.DrawBevel(4, 4, true);
    canvas.TextOut("x");
    // Odd starting values show that the outputs are not written. A caller that may run without a
    // display has to give them a usable value first.
    int w = -7, h = -8;
    canvas.TextExtent("abc", w, h);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -8);
    ShapeRect clip(1, 2, 3, 4);
    canvas.GetClipRect(clip);
    EXPECT_EQ(clip, ShapeRect(1, 2, 3, 4));
    canvas.SetClipRect(&clip);
    int x = 0, y = 0;
    canvas.GetPenPos(x, y);
    EXPECT_EQ(x, 1) << "the pen stays: nothing was drawn";
}

// Left and the pen's x are both the largest int, and adding them directly would overflow, which is
// undefined for signed values. The sum has to stop at the maximum instead of wrapping to a
// negative position.
TEST_F(CanvasTest, HugeCoordinatesDoNotOverflow)
{
    owner->Left = std::numeric_limits<int>::max();
    canvas().SetPenColor(Color(1, 1, 1, 1));
    canvas().MoveTo(std::numeric_limits<int>::max(), 0);
    canvas().FillRect(1, 1);
    EXPECT_EQ(display.CallsOf("FillRect")[0].ints[0], std::numeric_limits<int>::max());
}

}  // namespace
