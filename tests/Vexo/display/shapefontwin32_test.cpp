/*
 * Runs the font rasteriser on real fonts and compares its metrics and surface pixels with computed
 * values, with its other renders or with a second rasteriser. A text goes through a set order of
 * calls: a surface size, SetFont, PrepareText with flags and colours, MeasureColored, which leaves
 * the text pending, Render, which paints it, and EndRender, which drops it. The helpers copy the
 * surface between Render and EndRender so that images can be compared later. Rows lie bottom first
 * in memory. Further cases cover the private font file, which is shared by all displays of the
 * process, and the glyphs kept between font switches.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Vexo/display/privatefont.h"
#include "Vexo/display/shapefontwin32.h"
#include "Vexo/display/shapefontwin32ex.h"
#include "support/recordingdisplay.h"
#include "tempfolder.h"

namespace {

// The tests of the private font copy this file and are skipped where it is not installed.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A rasteriser with a surface, ready to measure.
class Rasteriser : public ::testing::Test {
protected:
    // Measuring fails without a surface, so each test of this fixture starts with one of 256 x 64.
    void SetUp() override { ASSERT_TRUE(font.SetSurfaceSize(256, 64)); }

    // Pixels of the text rendered at x, as R | G << 8 | B << 16 | A << 24,
    // memory order (bottom row first).
    std::vector<uint32_t> RenderPixels(ShapeFontWin32& f, const std::string& text, int flags, uint32_t colour,
                                       uint32_t shadow, int x = 0)
    {
        // Size 36 gives a height of 36 * 16 / 12 = 48 pixels, which leaves some of the 64 rows
        // free for the effects.
        f.SetFont("Noto Sans CJK TC", 36, flags);
        // Comes before the measurement, with the same text and flags, because it settles whether
        // colours are baked into the pixels.
        f.PrepareText(text, flags, colour, shadow);
        int w = 0, h = 0;
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a vector cannot do.
        EXPECT_TRUE(f.MeasureColored(text, w, h));
        EXPECT_TRUE(f.Render(x));
        int sw = 0, sh = 0;
        f.GetSurfaceSize(sw, sh);
        const auto* bits = reinterpret_cast<const uint32_t*>(f.GetBits());
        // A copy, because the bits belong to the rasteriser and the next text is painted over
        // them.
        std::vector<uint32_t> out(bits, bits + static_cast<size_t>(sw) * sh);
        f.EndRender();
        return out;
    }

    ShapeFontWin32 font;
};

TEST_F(Rasteriser, FaceMustHaveOneToThirtyOneBytes)
{
    EXPECT_FALSE(font.SetFont("", 12, 0));
    EXPECT_TRUE(font.SetFont(std::string(31, 'F'), 12, 0));
    EXPECT_FALSE(font.SetFont(std::string(32, 'F'), 12, 0));
    // A refused face leaves the font as it was.
    EXPECT_EQ(font.GetFontHeight(), -16);
}

TEST_F(Rasteriser, HeightIsSizeTimesMinusSixteenTwelfthsTruncated)
{
    // Division truncates toward zero: 14 * -16 / 12 is -18.67 and gives -18, and 10 gives -13. A
    // negative size turns the sign round, so -3 gives 4.
    const std::pair<int, int> cases[] = {{9, -12}, {14, -18}, {12, -16}, {10, -13}, {24, -32}, {-3, 4}, {1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShapeFont::FontHeight(c.first), c.second) << c.first;
        ASSERT_TRUE(font.SetFont("Noto Sans CJK TC", c.first, 0));
        EXPECT_EQ(font.GetFontHeight(), c.second) << c.first;
    }
    int w = 0, h = 0;
    // Size 0 works out to a height of 0, yet the font must still be usable and its lines must have
    // some height.
    ASSERT_TRUE(font.SetFont("Noto Sans CJK TC", 0, 0));
    EXPECT_TRUE(font.TextExtent("A", w, h));
    EXPECT_GT(h, 0);
}

TEST_F(Rasteriser, BoldIsWeight700AndTheProgramsFaceIsNotoSansCJK)
{
    // The requested face is replaced by the Noto family, while the weight still follows the Bold
    // flag: 700 with it and 400 without.
    ASSERT_TRUE(font.SetFont("微軟正黑體", 12, ShapeFont::Bold));
    EXPECT_EQ(font.GetFontWeight(), 700);
    EXPECT_EQ(font.GetFontFamily(), "Noto Sans CJK TC");
    ASSERT_TRUE(font.SetFont("微軟正黑體", 12, 0));
    EXPECT_EQ(font.GetFontWeight(), 400);
    EXPECT_EQ(font.GetFontFamily(), "Noto Sans CJK TC");
}

TEST(RasteriserEx, ForcesTheProgramsFaceWithItsWeights)
{
    ShapeFontWin32Ex font;
    ASSERT_TRUE(font.SetFont("Times New Roman", 9, ShapeFont::Bold));
    EXPECT_EQ(font.GetFontFamily(), "Noto Sans CJK TC");
    // Bold is 500 and regular 300 in this class, where the base class uses 700 and 400. The height
    // rule is the same: 9 * 16 / 12 = 12.
    EXPECT_EQ(font.GetFontWeight(), 500);
    EXPECT_EQ(font.GetFontHeight(), -12);
    // Even an empty or over-long face: the requested one is ignored.
    ASSERT_TRUE(font.SetFont("", 14, 0));
    EXPECT_EQ(font.GetFontWeight(), 300);
    EXPECT_EQ(font.GetFontHeight(), -18);
    EXPECT_TRUE(font.SetFont(std::string(40, 'x'), 12, 0));
}

TEST_F(Rasteriser, PrepareTextBakesColoursOnlyWhenNeeded)
{
    struct Case {
        const char* text;
        int flags;
        bool baked;
    };
    // Bold needs no second colour and stays plain. An outline, a shadow or a four-byte character
    // bakes the colours, while Chinese characters of three bytes do not. An empty text has nothing
    // to bake.
    const Case cases[] = {{"plain", 0, false},          {"plain", ShapeFont::Bold, false},
                          {"plain", ShapeFont::Outline, true}, {"plain", ShapeFont::Shadow, true},
                          {"中文", 0, false},             {"a\xF0\x9F\x98\x80", 0, true},
                          {"", 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(font.PrepareText(c.text, c.flags, 0xFF0000FF, 0xFF00FF00), c.baked) << c.text << c.flags;
}

TEST_F(Rasteriser, PlainTextIsWhiteCoverage)
{
    // Red and green are passed in, but plain text must ignore both.
    const std::vector<uint32_t> px = RenderPixels(font, "H", 0, 0xFF0000FF, 0xFF00FF00);
    int covered = 0;
    for (uint32_t p : px) {
        // The colour part is white in uncovered pixels too. The coverage is in the alpha byte
        // alone, so that the display can tint the text when it draws it.
        EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
        covered += (p >> 24) == 255;
    }
    EXPECT_GT(covered, 20);
}

TEST_F(Rasteriser, TextSitsOnTheSurfacesBottomRowsAndHeightIsNegative)
{
    font.SetFont("Noto Sans CJK TC", 12, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(font.MeasureColored("Ag測", w, h));
    int ew = 0, eh = 0;
    ASSERT_TRUE(font.TextExtent("Ag測", ew, eh));
    EXPECT_EQ(w, ew);
    // The two calls agree on the size but not on the sign: MeasureColored gives the height as a
    // negative number, TextExtent as a positive one.
    EXPECT_EQ(h, -eh);
    EXPECT_GT(w, 0);
    ASSERT_TRUE(font.Render(0));
    const auto* bits = reinterpret_cast<const uint32_t*>(font.GetBits());
    // Ink only in the first |h| rows of memory.
    int inkRows = 0;
    // Row 0 in memory is the bottom row of the picture, so a text at the bottom has its ink in the
    // rows below -h.
    for (int r = 0; r < 64; ++r) {
        bool ink = false;
        for (int c = 0; c < 256; ++c)
            ink = ink || (bits[r * 256 + c] >> 24) != 0;
        if (ink) {
            EXPECT_LT(r, -h);
            ++inkRows;
        }
    }
    // Without a least number of inked rows, an empty surface would pass the loop above.
    EXPECT_GT(inkRows, 8);
    font.EndRender();
}

TEST_F(Rasteriser, RenderNeedsAPendingMeasure)
{
    font.SetFont("Noto Sans CJK TC", 12, 0);
    // Setting a font is not enough: nothing has been measured yet.
    EXPECT_FALSE(font.Render(0));
    int w = 0, h = 0;
    ASSERT_TRUE(font.MeasureColored("abc", w, h));
    EXPECT_TRUE(font.Render(0));
    // The last column is 255, so a start at 256 has nothing to paint.
    EXPECT_FALSE(font.Render(256));    // past the surface
    // Moved left by its width and one more, the text ends before column 0.
    EXPECT_FALSE(font.Render(-w - 1));  // the text lies left of it
    font.EndRender();
    // EndRender has dropped the measured text, so it must be measured again before another Render.
    EXPECT_FALSE(font.Render(0));
    EXPECT_FALSE(font.MeasureColored("", w, h));
}

TEST(RasteriserSurface, NeedsASurfaceToMeasureAndKeepsItWhenOneSideIsUnchanged)
{
    ShapeFontWin32 font;
    ASSERT_TRUE(font.SetFont("Noto Sans CJK TC", 12, 0));
    int w = 0, h = 0;
    // A font alone does not do: each of these calls needs a surface and reports false without one.
    EXPECT_FALSE(font.MeasureColored("abc", w, h));
    EXPECT_FALSE(font.TextExtent("abc", w, h));
    EXPECT_FALSE(font.GetSurfaceSize(w, h));
    EXPECT_EQ(font.GetBits(), nullptr);
    EXPECT_FALSE(font.SetSurfaceSize(0, 10));
    ASSERT_TRUE(font.SetSurfaceSize(256, 256));
    // Only the height differs from the current 256 x 256, so the call succeeds and keeps the old
    // surface. The size read back is therefore still 256 high, and callers have to ask for it and
    // not assume what they passed.
    EXPECT_TRUE(font.SetSurfaceSize(256, 128));
    ASSERT_TRUE(font.GetSurfaceSize(w, h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    // Both sides differ this time, so the surface is really replaced.
    EXPECT_TRUE(font.SetSurfaceSize(128, 64));
    ASSERT_TRUE(font.GetSurfaceSize(w, h));
    EXPECT_EQ(w, 128);
    // A surface no system would give leaves none.
    EXPECT_FALSE(font.SetSurfaceSize(100000, 100000));
    EXPECT_FALSE(font.GetSurfaceSize(w, h));
}

// Every strip of a long line, with or without the effects that reach a
// pixel past the glyphs, is the matching columns of the line drawn whole.
TEST_F(Rasteriser, StripsContinueEachOther)
{
    ShapeFontWin32 wide;
    // Wide enough to hold the whole line, so it shows what a strip must look like without any cut.
    ASSERT_TRUE(wide.SetSurfaceSize(2048, 64));
    const std::string text = "Strips of a long line of text: 0123456789 abcdefghij jTfy/W\\AV|_";
    for (int flags : {0, int(ShapeFont::Outline), int(ShapeFont::Shadow), int(ShapeFont::Italic)}) {
        const std::vector<uint32_t> whole = RenderPixels(wide, text, flags, 0x0000FF, 0x00FF00);
        // 256 and 768 are whole steps of the strip width. 255, 301 and 900 put the cut at other
        // columns, where an effect or a slanted glyph may cross it.
        for (int offset : {256, 255, 301, 768, 900}) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << " strip at " << offset);
            // A strip is made by starting the text at a negative x: at -301, column 301 of the
            // line falls on column 0 of the surface.
            const std::vector<uint32_t> strip = RenderPixels(font, text, flags, 0x0000FF, 0x00FF00, -offset);
            // The rows match one to one, as both surfaces are 64 high. Only the row length
            // differs, 256 against 2048.
            for (int r = 0; r < 64; ++r)
                for (int c = 0; c < 256; ++c)
                    ASSERT_EQ(strip[r * 256 + c], whole[r * 2048 + offset + c]) << r << "," << c;
        }
    }
}

// The effects against the plain coverage T of the same text (rows top-down).
class RasteriserEffects : public Rasteriser {
public:
    static constexpr uint32_t kText = 0x0000FF;    // red
    static constexpr uint32_t kShadow = 0x00FF00;  // green

    void SetUp() override
    {
        Rasteriser::SetUp();
        // Rendered once without effects. Its alpha is the coverage T from which each expected
        // picture is worked out.
        plain = RenderPixels(font, "Hx", 0, 0, 0);
    }

    // Coverage of the plain text at column c, top-down row r; 0 outside.
    uint32_t T(int c, int r) const
    {
        // The layers ask for neighbours one pixel away, so coordinates just outside the surface do
        // occur. They count as uncovered.
        if (c < 0 || c >= 256 || r < 0 || r >= 64)
            return 0;
        // 63 - r turns a row counted from the top into the memory row counted from the bottom.
        return plain[static_cast<size_t>(63 - r) * 256 + c] >> 24;
    }

    // Rebuilds each pixel from the plain coverage and an effect layer, given as a member function
    // so that outline and shadow share the same formula.
    void ExpectComposed(const std::vector<uint32_t>& px, uint32_t (RasteriserEffects::*layer)(int, int) const)
    {
        int textOnly = 0, outlineOnly = 0;
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 256; ++c) {
                const uint32_t a = T(c, r);
                const uint32_t l = (this->*layer)(c, r);
                const uint32_t p = px[static_cast<size_t>(63 - r) * 256 + c];
                // The alpha is the OR of both coverages, neither their sum nor the larger one:
                // 0x80 and 0x41 give 0xC1.
                uint32_t expected = ((l | a) & 0xFF) << 24;
                for (int s = 0; s < 24; s += 8)
                    expected |= ((((kText >> s) & 0xFF) * a + ((kShadow >> s) & 0xFF) * (255 - a)) / 255) << s;
                ASSERT_EQ(p, expected) << c << "," << r;
                if (a == 255) {
                    EXPECT_EQ(p, 0xFF000000u | kText);
                    ++textOnly;
                }
                if (a == 0 && l > 0) {
                    EXPECT_EQ(p, (l << 24) | kShadow);
                    ++outlineOnly;
                }
            }
        }
        // Both kinds of pixel must really occur, or the comparison could pass on a nearly empty
        // picture.
        EXPECT_GT(textOnly, 10);
        EXPECT_GT(outlineOnly, 10);
    }

    // The text moved one pixel in each of four directions, coverages ORed.
    uint32_t OutlineLayer(int c, int r) const { return T(c - 1, r) | T(c + 1, r) | T(c, r + 1) | T(c, r - 1); }
    // One pixel right and one up.
    uint32_t ShadowLayer(int c, int r) const { return T(c - 1, r + 1); }

    std::vector<uint32_t> plain;
};

TEST_F(RasteriserEffects, OutlineIsTheShadowColourUnderTheText)
{
    ExpectComposed(RenderPixels(font, "Hx", ShapeFont::Outline, kText, kShadow), &RasteriserEffects::OutlineLayer);
}

TEST_F(RasteriserEffects, OutlineWinsOverShadow)
{
    // With both flags set the result must be the outline alone, with no trace of the shadow's
    // offset.
    ExpectComposed(RenderPixels(font, "Hx", ShapeFont::Outline | ShapeFont::Shadow, kText, kShadow),
                   &RasteriserEffects::OutlineLayer);
}

TEST_F(RasteriserEffects, ShadowSitsOnePixelRightAndUp)
{
    ExpectComposed(RenderPixels(font, "Hx", ShapeFont::Shadow, kText, kShadow), &RasteriserEffects::ShadowLayer);
}

TEST_F(Rasteriser, StylesChangeTheInk)
{
    // Sums the alpha of the whole surface, a measure of how much is painted whatever the colours.
    auto ink = [&](int flags) {
        int total = 0;
        for (uint32_t p : RenderPixels(font, "Hello", flags, 0xFFFFFF, 0))
            total += static_cast<int>(p >> 24);
        return total;
    };
    const int regular = ink(0);
    EXPECT_GT(ink(ShapeFont::Bold), regular);
    EXPECT_GT(ink(ShapeFont::Underline), regular);
    // Slanting moves ink without having to add any, so the pixels are compared here and not the
    // sum.
    EXPECT_NE(RenderPixels(font, "Hello", ShapeFont::Italic, 0xFFFFFF, 0),
              RenderPixels(font, "Hello", 0, 0xFFFFFF, 0));
}

TEST_F(Rasteriser, ExtentsAddUpAndControlCharactersTakeNoRoom)
{
    ASSERT_TRUE(font.SetFont("Noto Sans CJK TC", 12, 0));
    int w1 = 0, w2 = 0, h = 0;
    ASSERT_TRUE(font.TextExtent("A", w1, h));
    ASSERT_TRUE(font.TextExtent("AA", w2, h));
    // Twice the same letter is exactly twice as wide, with no rounding between them. The tab and
    // the line feed below add nothing.
    EXPECT_EQ(w2, 2 * w1);
    ASSERT_TRUE(font.TextExtent("A\tA\n", w2, h));
    EXPECT_EQ(w2, 2 * w1);
    ASSERT_TRUE(font.TextExtent("", w2, h));
    // An empty text has no width but still the height of a line, whereas MeasureColored refuses
    // it.
    EXPECT_EQ(w2, 0);
    EXPECT_GT(h, 0);
    // Broken UTF-8 is measured, not refused.
    EXPECT_TRUE(font.TextExtent("\xFF\xFE\xC3", w2, h));
}

TEST_F(Rasteriser, ABlankMeasuresButPaintsNothing)
{
    // RenderPixels itself expects the measurement and the Render to succeed, so a blank is a valid
    // text whose alpha is 0 everywhere.
    for (uint32_t p : RenderPixels(font, " ", 0, 0xFFFFFF, 0))
        ASSERT_EQ(p >> 24, 0u);
}

TEST_F(Rasteriser, AcceptsEveryFont)
{
    EXPECT_TRUE(font.AcceptsFont("anything", 3));
    EXPECT_TRUE(font.SetFont("No Such Family Here", 12, 0));
}

// bsf.dat in the working folder is the private font while fonts are initialised.
class PrivateFontFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip ends SetUp here, with `saved` still empty. TearDown runs all the same and sees
        // from the empty path that there is no folder to return to.
        if (!std::filesystem::exists(kDejaVu))
            GTEST_SKIP() << "needs " << kDejaVu;
        saved = std::filesystem::current_path();
        // The private font is looked up in the working folder, so the test moves to an empty one
        // of its own. The setting is process-wide and must be put back.
        std::filesystem::current_path(folder.Path());
    }
    void TearDown() override
    {
        if (!saved.empty())
            std::filesystem::current_path(saved);
    }
    // Outlives TearDown, so the process has left the folder by the time this member is destroyed.
    TempFolder folder;
    std::filesystem::path saved;
};

TEST_F(PrivateFontFile, IsLoadedFromTheWorkingFolderAndNamedByItsFamily)
{
    std::filesystem::copy_file(kDejaVu, folder / "bsf.dat");
    // Creating the display is what loads the font, so the file has to be in place before this
    // line.
    RecordingDisplay display(100, 100);
    EXPECT_TRUE(ShapeDisplay::PrivateFontLoaded());
    // The name is the family stored in the font and has nothing to do with the file name.
    EXPECT_EQ(PrivateFont::Family(), "DejaVu Sans");
    ShapeFontWin32 font;
    font.SetSurfaceSize(64, 64);
    ASSERT_TRUE(font.SetFont("DejaVu Sans", 12, 0));
    EXPECT_EQ(font.GetFontFile(), folder / "bsf.dat");
    display.ReleaseFonts();
    EXPECT_FALSE(ShapeDisplay::PrivateFontLoaded());
    // Same face and same rasteriser, but after the release the face must be looked up anew and may
    // not come from the private file.
    ASSERT_TRUE(font.SetFont("DejaVu Sans", 12, 0));
    EXPECT_NE(font.GetFontFile(), folder / "bsf.dat");
}

TEST_F(PrivateFontFile, MissingOrBrokenFilesLeaveTheSystemFaces)
{
    RecordingDisplay display(100, 100);
    EXPECT_FALSE(ShapeDisplay::PrivateFontLoaded());
    // The first display found no file. Now there is one that is no font, and InitFonts must still
    // succeed, just without a private font.
    folder.Write("bsf.dat", "not a font");
    EXPECT_TRUE(display.InitFonts(128, 128, 10));
    EXPECT_FALSE(ShapeDisplay::PrivateFontLoaded());
    ShapeFontWin32 font;
    font.SetSurfaceSize(64, 64);
    EXPECT_TRUE(font.SetFont("Noto Sans CJK TC", 12, 0));
}

TEST_F(PrivateFontFile, AFontFileThatVanishesFailsTheFontQuietly)
{
    std::filesystem::copy_file(kDejaVu, folder / "bsf.dat");
    RecordingDisplay display(100, 100);
    ASSERT_TRUE(ShapeDisplay::PrivateFontLoaded());
    // Removed after loading: the family is still registered, but its file can no longer be opened.
    // SetFont reports that, and the calls after it fail as well instead of using a half-made font.
    std::filesystem::remove(folder / "bsf.dat");
    ShapeFontWin32 font;
    font.SetSurfaceSize(64, 64);
    EXPECT_FALSE(font.SetFont("DejaVu Sans", 12, 0));
    int w = 0, h = 0;
    EXPECT_FALSE(font.MeasureColored("abc", w, h));
    EXPECT_FALSE(font.TextExtent("abc", w, h));
}

TEST_F(PrivateFontFile, AddsAreCountedPerDisplay)
{
    std::filesystem::copy_file(kDejaVu, folder / "bsf.dat");
    // Two displays each add the font, so it is held twice.
    RecordingDisplay one(10, 10), two(10, 10);
    one.ReleaseFonts();
    EXPECT_TRUE(ShapeDisplay::PrivateFontLoaded());
    // The second release by the same display must not count, or it would take away the font that
    // the other one still uses.
    one.ReleaseFonts();
    EXPECT_TRUE(ShapeDisplay::PrivateFontLoaded());
    two.ReleaseFonts();
    EXPECT_FALSE(ShapeDisplay::PrivateFontLoaded());
}

}  // namespace

namespace {

// Pixels of a text in a given size, style and colours, from a fresh Render.
std::vector<uint32_t> PixelsAt(ShapeFontWin32& f, const std::string& text, int size, int flags,
                               uint32_t colour = 0xFFFFFF, uint32_t shadow = 0)
{
    f.SetFont("Noto Sans CJK TC", size, flags);
    f.PrepareText(text, flags, colour, shadow);
    int w = 0, h = 0;
    EXPECT_TRUE(f.MeasureColored(text, w, h));
    EXPECT_TRUE(f.Render(0));
    int sw = 0, sh = 0;
    f.GetSurfaceSize(sw, sh);
    const auto* bits = reinterpret_cast<const uint32_t*>(f.GetBits());
    // The whole surface is copied, not just the text, so leftovers beside or above it count as
    // differences too.
    std::vector<uint32_t> out(bits, bits + static_cast<size_t>(sw) * sh);
    f.EndRender();
    return out;
}

// Glyphs are kept across font switches, each under its own size and style:
// a text drawn after other fonts comes out as it did the first time, and
// differs from the same text in the other fonts.
struct FontSwitch {
    const char* name;
    int size;
    int flags;
};

// Two entries differ from the size 12 regular text in size and two only in style, so glyphs kept
// by size alone would be mixed up.
const FontSwitch kSwitches[] = {
    {"larger", 24, 0},
    {"smaller", 9, 0},
    {"bold", 12, ShapeFont::Bold},
    {"italic", 12, ShapeFont::Italic},
};

TEST(RasteriserGlyphs, KeepsGlyphsPerSizeAndStyleAcrossFontSwitches)
{
    ShapeFontWin32 font;
    ASSERT_TRUE(font.SetSurfaceSize(256, 64));
    const std::string text = "2330 台積電 612.5";
    const std::vector<uint32_t> first = PixelsAt(font, text, 12, 0);
    for (const FontSwitch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        const std::vector<uint32_t> other = PixelsAt(font, text, s.size, s.flags);
        // Makes sure that the fonts really look different. Otherwise the equality below would
        // prove nothing about which glyphs were used.
        EXPECT_NE(other, first);
        EXPECT_EQ(PixelsAt(font, text, 12, 0), first);
        // And the other font again, after the first: its own glyphs, not the first's.
        EXPECT_EQ(PixelsAt(font, text, s.size, s.flags), other);
    }
    // A fresh rasteriser paints the same: nothing cached changed the result.
    ShapeFontWin32 fresh;
    ASSERT_TRUE(fresh.SetSurfaceSize(256, 64));
    for (const FontSwitch& s : kSwitches)
        EXPECT_EQ(PixelsAt(fresh, text, s.size, s.flags), PixelsAt(font, text, s.size, s.flags)) << s.name;
}

// Keeping every size seen stays within the glyph budget.
TEST(RasteriserGlyphs, GlyphMemoryStaysBoundedOverManySizes)
{
    ShapeFontWin32 font;
    ASSERT_TRUE(font.SetSurfaceSize(256, 64));
    size_t most = 0;
    // 57 sizes, from 6 in steps of 7 up to 398, each adding its own glyphs.
    for (int size = 6; size <= 400; size += 7) {
        font.SetFont("Noto Sans CJK TC", size, 0);
        int w = 0, h = 0;
        ASSERT_TRUE(font.TextExtent("台積電鴻海聯發科 0123456789", w, h));
        // The highest value is taken after each size, since the amount may drop again when glyphs
        // are thrown out.
        most = std::max(most, font.GetGlyphCacheBytes());
    }
    EXPECT_GT(most, 0u);
    // 16 << 20 is 16 MiB. The lower bound above shows that glyphs were kept at all.
    EXPECT_LE(most, size_t{16} << 20);
}

// Kept glyphs can all be given back; the font paints the same afterwards,
// in the font it had selected.
TEST(RasteriserGlyphs, ReleasedGlyphsArePaintedAgainTheSame)
{
    ShapeFontWin32 font;
    ASSERT_TRUE(font.SetSurfaceSize(256, 64));
    const std::string text = "台積電 1234.5";
    const std::vector<uint32_t> bold = PixelsAt(font, text, 14, ShapeFont::Bold);
    const std::vector<uint32_t> plain = PixelsAt(font, text, 12, 0);
    ASSERT_GT(font.GetGlyphCacheBytes(), 0u);
    // Frees the glyphs but not the selection: the TextExtent below works without a new SetFont and
    // fills the cache again.
    font.ReleaseKept();
    EXPECT_EQ(font.GetGlyphCacheBytes(), 0u);
    int w = 0, h = 0;
    ASSERT_TRUE(font.TextExtent(text, w, h));
    EXPECT_GT(font.GetGlyphCacheBytes(), 0u);
    EXPECT_EQ(PixelsAt(font, text, 12, 0), plain);
    EXPECT_EQ(PixelsAt(font, text, 14, ShapeFont::Bold), bold);
}

}  // namespace

// A text rendered on a surface that many texts of other sizes, styles and
// colours used before is the surface a fresh rasteriser renders for it, rows
// above the text included.
struct SurfaceCase {
    const char* text;
    int size;
    int flags;
    uint32_t colour;
    uint32_t shadow;
};

// The order matters, because each case is painted over what the one before it left: low after
// tall, coloured after plain, and plain after coloured.
const SurfaceCase kSurfaceCases[] = {
    {"17,235.50", 36, 0, 0xFF0000FF, 0},
    {"-0.35%", 9, 0, 0xFF0000FF, 0},  // a lower band after a taller text
    {"12,345", 12, ShapeFont::Bold, 0xFF00FF00, 0},
    {"▲128", 24, ShapeFont::Shadow, 0xFF00FFFF, 0xFF000000},  // coloured after plain
    {"98.7", 12, ShapeFont::Shadow, 0xFF00FFFF, 0xFF000000},  // same blank, lower band
    {"98.7", 12, ShapeFont::Shadow, 0xFF00FFFF, 0xFF202020},  // another shadow colour
    {"量 4567", 16, ShapeFont::Outline, 0xFFFFFFFF, 0xFF0000FF},
    {"0.05", 9, 0, 0xFF0000FF, 0},  // plain again: white blank
    {"Ag測_", 48, ShapeFont::Underline, 0xFF0000FF, 0},
    {"1", 10, ShapeFont::Outline, 0xFF000000, 0xFF000000},  // black on black: a zero blank
    {"3.1416", 14, ShapeFont::Italic, 0xFF123456, 0},
    {"-", 6, ShapeFont::Shadow, 0xFF000000, 0xFF000000},
    {"20261216", 30, ShapeFont::Bold | ShapeFont::Shadow, 0xFFFF8000, 0xFF000000},
    {"7", 8, 0, 0xFF0000FF, 0},
};

std::vector<uint32_t> SurfaceFor(ShapeFontWin32& f, const SurfaceCase& c)
{
    return PixelsAt(f, c.text, c.size, c.flags, c.colour, c.shadow);
}

TEST(RasteriserSurface, ASurfaceUsedBeforeEqualsAFreshOne)
{
    // One rasteriser goes through all the cases, while each case also gets a new one whose surface
    // has held nothing else.
    ShapeFontWin32 used;
    ASSERT_TRUE(used.SetSurfaceSize(256, 256));
    // Twice through: the second round starts from the last case's surface.
    for (int round = 0; round < 2; ++round) {
        for (const SurfaceCase& c : kSurfaceCases) {
            SCOPED_TRACE(std::string(c.text) + " size " + std::to_string(c.size) + " round " + std::to_string(round));
            ShapeFontWin32 fresh;
            ASSERT_TRUE(fresh.SetSurfaceSize(256, 256));
            const std::vector<uint32_t> expected = SurfaceFor(fresh, c);
            const std::vector<uint32_t> got = SurfaceFor(used, c);
            // Must hold before the loop, which indexes both vectors by the size of one.
            ASSERT_EQ(got.size(), expected.size());
            // Differences are counted so that a failure prints one number and not two surfaces of
            // 65,536 pixels.
            size_t differing = 0;
            for (size_t i = 0; i < got.size(); ++i)
                differing += got[i] != expected[i];
            EXPECT_EQ(differing, 0u);
        }
    }
}
