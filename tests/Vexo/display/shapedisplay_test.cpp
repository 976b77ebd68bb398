/*
 * Drives a display through its public calls and reads back its state and the draw calls that a
 * RecordingDisplay notes down by name, with their integers, colours and textures. The text cases
 * share a fixture that registers a fixed-metrics rasteriser, initialises the fonts, selects one
 * and then clears the recorded calls. They set the rasteriser's own counters against the recorded
 * draws: a counter that stands still while a text is drawn or measured shows that the cache
 * answered. The last cases cover the order of the listeners and the process-wide current display.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

namespace {

TEST(ShapeDisplayState, StartsWithItsDefaults)
{
    RecordingDisplay display;
    EXPECT_EQ(display.GetColor(), 0xFFFFFFFFu);
    uint32_t text = 0, shadow = 0;
    display.GetTextColors(text, shadow);
    EXPECT_EQ(text, 0xFFFFFFFFu);
    EXPECT_EQ(shadow, 0xFF000000u);
    float sx = 0, sy = 0;
    display.GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    display.GetTextScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(display.GetTextCacheCapacity(), 200);
}

TEST(ShapeDisplayState, SizeViewportAndClip)
{
    RecordingDisplay display(800, 600);
    int w = 0, h = 0;
    display.GetSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(display.GetViewport(), ShapeRect(0, 0, 800, 600));
    // Edges, not sizes: this viewport is 200 x 200, and the clip rectangles below are relative to
    // its corner.
    const ShapeRect part(100, 50, 300, 250);
    display.Resize(&part);
    EXPECT_EQ(display.GetViewport(), part);
    // Each edge is limited to the 200 x 200 viewport: left -5 becomes 0, right 500 becomes 200,
    // while 10 and 150 already lie inside.
    const ShapeRect clip(-5, 10, 500, 150);
    display.SetClipRect(&clip);
    EXPECT_EQ(display.GetClipRect(), ShapeRect(0, 10, 200, 150));
    // Right and bottom may not lie before left and top. Here 10 is raised to 50 and 20 to 80,
    // which leaves an empty rectangle at (50, 80) and not a swapped one.
    const ShapeRect inverted(50, 80, 10, 20);
    display.SetClipRect(&inverted);
    EXPECT_EQ(display.GetClipRect(), ShapeRect(50, 80, 50, 80));
    // Null takes the limit away: the clip becomes the whole viewport, and for Resize below the
    // viewport becomes the whole display.
    display.SetClipRect(nullptr);
    EXPECT_EQ(display.GetClipRect(), ShapeRect(0, 0, 200, 200));
    display.Resize(nullptr);
    EXPECT_EQ(display.GetViewport(), ShapeRect(0, 0, 800, 600));
}

TEST(ShapeDisplayState, RotationKeepsTheRemainderAndItsSign)
{
    RecordingDisplay display;
    // Whole turns are dropped and the sign stays with the input: 370 - 360 is 10, -370 + 360 is
    // -10, and -90 is not turned into 270.
    const std::pair<float, float> cases[] = {{370, 10}, {-370, -10}, {720, 0}, {45.5f, 45.5f}, {-90, -90}};
    for (const auto& c : cases) {
        display.SetRotation(c.first, 3, 4);
        float degrees = 0, cx = 0, cy = 0;
        display.GetRotation(degrees, cx, cy);
        EXPECT_FLOAT_EQ(degrees, c.second) << c.first;
        EXPECT_EQ(cx, 3);
        EXPECT_EQ(cy, 4);
    }
}

TEST(ShapeDisplayState, TransformPointsRotatesCounterClockwiseAndScalesAboutTheCentre)
{
    RecordingDisplay display;
    // Two points about the later centre (10, 10): one 2 to the right of it, one 3 below it. After
    // the quarter turn the second lies 3 to the right, at (13, 10).
    float xy[4] = {12, 10, 10, 13};
    display.TransformPoints(xy, 2);
    EXPECT_EQ(xy[0], 12);  // identity changes nothing
    display.SetRotation(90, 10, 10);
    display.TransformPoints(xy, 2);
    // (12, 10), right of the centre, turns to above it (y down).
    EXPECT_NEAR(xy[0], 10, 1e-5);
    EXPECT_NEAR(xy[1], 8, 1e-5);
    EXPECT_NEAR(xy[2], 13, 1e-5);
    EXPECT_NEAR(xy[3], 10, 1e-5);

    // Scaling works on the distance from the centre: x 12 is 2 to the right and is mirrored to 8,
    // y 11 is 1 below and is doubled to 12. In the same way x 7 goes to 13.
    display.SetRotation(0, 10, 10);
    display.SetScale(-1, 2);
    float p[6] = {12, 11, 0, 0, 7, 10};
    // The last argument is the step in floats from one point to the next. With 4, the points are
    // p[0], p[1] and p[4], p[5], and the pair between them must stay as it was.
    display.TransformPoints(p, 2, 4);  // every other pair
    EXPECT_FLOAT_EQ(p[0], 8);
    EXPECT_FLOAT_EQ(p[1], 12);
    EXPECT_FLOAT_EQ(p[4], 13);
    EXPECT_FLOAT_EQ(p[5], 10);
    EXPECT_EQ(p[2], 0);
}

TEST(ShapeDisplayState, RectangleIsAPolygonThroughItsFourCorners)
{
    RecordingDisplay display(100, 100);
    display.Rectangle(1, 2, 10, 20);
    ASSERT_EQ(display.Count("Polygon"), 1);
    // The arguments are x, y, width and height, so the far corner is (1 + 10, 2 + 20) = (11, 22).
    // The corners run top left, bottom left, bottom right, top right.
    EXPECT_EQ(display.CallsOf("Polygon")[0].ints, (std::vector<int>{1, 2, 1, 22, 11, 22, 11, 2}));
}

// Text through the cache, with a fixed-metrics rasteriser (8 x 16 per byte).
class DisplayTextCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<FixedMetricsFont>();
        // Taken before the move, since the unique_ptr is empty once the display has the
        // rasteriser.
        font = owned.get();
        display.AddListener(std::move(owned));
        // Pieces of 256 x 256 and a text capacity of 500. The tests that need another capacity
        // call InitFonts again.
        ASSERT_TRUE(display.InitFonts(256, 256, 500));
        ASSERT_TRUE(display.SetFont("Face", 12, 0));
        // Whatever setup recorded is dropped, so that the counts in a test begin with its own
        // calls.
        display.ClearCalls();
    }

    int Renders() const { return font->GetCounts().render; }
    // Goes up when a drawn text has to be rasterised and stays the same when the cache has it,
    // which makes it the hit and miss gauge of these tests.
    int Measures() const { return font->GetCounts().measure; }

    RecordingDisplay display{1920, 1080};
    // Not owned: it points into the listener that the display holds, so it must not be used after
    // the listeners are cleared.
    FixedMetricsFont* font = nullptr;
};

TEST_F(DisplayTextCache, PlainTextIsRasterisedOnceForAllColours)
{
    // Only the text colour differs between the two draws. For plain text it is not part of the
    // key, so one entry serves both.
    display.SetTextColors(0xFF0000FFu, 0xFF000000u);
    display.TextOut("hello", 10, 20);
    EXPECT_EQ(Measures(), 1);
    display.SetTextColors(0xFF00FF00u, 0xFF000000u);
    display.TextOut("hello", 10, 20);
    EXPECT_EQ(Measures(), 1);
    EXPECT_EQ(display.GetTextCacheSize(), 1u);
    // Plain coverage is tinted by the text colour at drawing time.
    const auto colours = display.CallsOf("SetColor");
    // The colour is set once for each draw, also for the one that comes from the cache.
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].color, 0xFF0000FFu);
    EXPECT_EQ(colours[1].color, 0xFF00FF00u);
    const auto draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, draws[1].texture);
    // Source rows 0..16 of the piece, destination 40 x 16 at (10, 20).
    EXPECT_EQ(draws[0].ints, (std::vector<int>{0, 0, 40, 16, 10, 20, 50, 36}));
}

TEST_F(DisplayTextCache, OutlinedTextIsCachedPerColour)
{
    // An outline mixes text and shadow colours in the pixels themselves, so one texture cannot
    // serve two text colours and the colour joins the key.
    display.SetFont("Face", 12, ShapeDisplay::FontOutline);
    display.SetTextColors(0x800000FFu, 0xFF000000u);
    display.TextOut("hello", 0, 0);
    display.SetTextColors(0xFF00FF00u, 0xFF000000u);
    display.TextOut("hello", 0, 0);
    EXPECT_EQ(Measures(), 2);
    EXPECT_EQ(display.GetTextCacheSize(), 2u);
    // Baked colours: only the alpha of the text colour tints.
    const auto colours = display.CallsOf("SetColor");
    ASSERT_EQ(colours.size(), 2u);
    // The tint is white with the alpha of the text colour, here 0x80, because tinting with the
    // colour again would change the baked pixels.
    EXPECT_EQ(colours[0].color, 0x80FFFFFFu);
    EXPECT_EQ(colours[1].color, 0xFFFFFFFFu);
    // The same colour again is a hit, whatever the alpha.
    display.SetTextColors(0x400000FFu, 0xFF000000u);
    display.TextOut("hello", 0, 0);
    EXPECT_EQ(Measures(), 2);
}

TEST_F(DisplayTextCache, FourByteCharactersBakeTheirColours)
{
    display.SetTextColors(0xFF0000FFu, 0);
    // The four bytes F0 9F 98 80 are one UTF-8 character. Its presence alone makes the whole text
    // baked, without any font flag, so the two colours give two entries.
    display.TextOut("a\xF0\x9F\x98\x80", 0, 0);
    display.SetTextColors(0xFF00FF00u, 0);
    display.TextOut("a\xF0\x9F\x98\x80", 0, 0);
    EXPECT_EQ(display.GetTextCacheSize(), 2u);
}

TEST_F(DisplayTextCache, KeyIncludesFaceSizeAndFlags)
{
    // The same text four times, each time with just the face, the size or the flags different from
    // the first, must give four entries.
    display.TextOut("x", 0, 0);
    display.SetFont("Other", 12, 0);
    display.TextOut("x", 0, 0);
    display.SetFont("Face", 14, 0);
    display.TextOut("x", 0, 0);
    display.SetFont("Face", 12, ShapeDisplay::FontBold);
    display.TextOut("x", 0, 0);
    EXPECT_EQ(display.GetTextCacheSize(), 4u);
    // Back to the first combination: its entry is still there, so the count stays at 4.
    display.SetFont("Face", 12, 0);
    display.TextOut("x", 0, 0);
    EXPECT_EQ(Measures(), 4);
    // The rasteriser is given the size times the text scale; the key keeps the size.
    display.SetTextScale(1.5f, 1.5f);
    display.TextOut("y", 0, 0);
    // 12 * 1.5 = 18 reaches the rasteriser.
    EXPECT_EQ(font->LastSize(), 18);
    display.TextOut("y", 0, 0);
    EXPECT_EQ(Measures(), 5);
}

TEST_F(DisplayTextCache, HoldsCapacityPlusOneEntriesDroppingTheLeastRecent)
{
    // A capacity of 2 lets three entries stay: the oldest goes only when a new text would make a
    // fourth.
    display.InitFonts(256, 256, 2);
    for (const char* t : {"one", "two", "three", "four"})
        display.TextOut(t, 0, 0);
    EXPECT_EQ(display.GetTextCacheSize(), 3u);
    const int before = Measures();
    int w = 0, h = 0;
    // two, three and four are cached; one is not.
    for (const char* t : {"four", "three", "two"}) {
        // Each hit reorders the list. After four, three, two have been drawn, "two" is the most
        // recent and "four" the least, the reverse of the order in which they were added.
        display.TextOut(t, 0, 0);
        EXPECT_EQ(Measures(), before) << t;
    }
    // This miss needs room and pushes out "four".
    display.TextOut("one", 0, 0);
    EXPECT_EQ(Measures(), before + 1);
    // A use moves an entry to the front: "four" was used longest ago, so it went.
    EXPECT_TRUE(display.TextExtent("two", w, h));
    // The extent of a cached text costs the rasteriser nothing, so a rise of one for "four" shows
    // that its entry is gone. Asking this way does not draw it back into the cache.
    const int extents = font->GetCounts().textExtent;
    EXPECT_TRUE(display.TextExtent("four", w, h));
    EXPECT_EQ(font->GetCounts().textExtent, extents + 1);
}

TEST_F(DisplayTextCache, ZeroCapacityMeansUnbounded)
{
    display.InitFonts(256, 256, 0);
    // 600 is more than the fixture's capacity of 500 would keep, so a leftover limit would show.
    for (int i = 0; i < 600; ++i)
        display.TextOut("t" + std::to_string(i), 0, 0);
    EXPECT_EQ(display.GetTextCacheSize(), 600u);
}

TEST_F(DisplayTextCache, ManyDistinctTextsInOneFrameStayBounded)
{
    // The remainder keeps the top of each line inside the 1080 rows of the display.
    for (int i = 0; i < 1200; ++i)
        display.TextOut("text " + std::to_string(i), 0, i % 1000);
    // Capacity 500 plus one. The texts that were pushed out had been drawn already, so all 1200
    // draws are still recorded.
    EXPECT_EQ(display.GetTextCacheSize(), 501u);
    EXPECT_EQ(display.Count("DrawTexture"), 1200);
}

TEST_F(DisplayTextCache, WideTextIsCutIntoSurfaceWidePieces)
{
    // 75 bytes of 8 pixels make 600, cut into 256 + 256 + 88, hence three pieces.
    const std::string text(75, 'w');  // 600 pixels
    display.TextOut(text, 5, 7);
    const auto draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 3u);
    // Each piece starts 256 to the right of the one before, from x = 5.
    const int lefts[3] = {5, 261, 517};
    for (int i = 0; i < 3; ++i) {
        // The last piece is drawn at the full 256 too, though just its first 88 columns hold text.
        EXPECT_EQ(draws[i].ints, (std::vector<int>{0, 0, 256, 16, lefts[i], 7, lefts[i] + 256, 23})) << i;
        EXPECT_EQ(draws[i].texture->GetWidth(), 256);
        EXPECT_EQ(draws[i].texture->GetHeight(), 16);
    }
    EXPECT_NE(draws[0].texture, draws[1].texture);
    // The last piece's columns past the text are transparent.
    const auto* last = static_cast<const RecordingDisplay::Texture*>(draws[2].texture);
    const auto& px = last->Pixels();
    // Byte offset of row 8, halfway down the text, at four bytes a pixel. The text ends at column
    // 600 - 512 = 88, so column 84 must be opaque and column 92 empty. The + 3 picks the alpha
    // byte.
    const size_t row = 8 * 256 * 4;
    EXPECT_EQ(px[row + (600 - 512 - 4) * 4 + 3], 255);
    EXPECT_EQ(px[row + (600 - 512 + 4) * 4 + 3], 0);
}

// A narrow text uploads its own columns and one more (what filtering reads
// past its edge), not the whole surface width; the same pixels are drawn.
TEST_F(DisplayTextCache, NarrowTextUsesOnePieceOfItsOwnWidth)
{
    display.TextOut("ab", 0, 0);
    const auto draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture->GetWidth(), 16 + 1);
    // Two bytes make 16 pixels. The extra column exists in the texture only and is not part of the
    // source rectangle.
    EXPECT_EQ(draws[0].ints[2], 16);
    EXPECT_EQ(draws[0].texture->GetBlendMode(), ShapeTexture::BlendAlpha);
}

TEST_F(DisplayTextCache, HugeTextDoesNotTurnIntoThousandsOfTextures)
{
    display.TextOut(std::string(100000, 'x'), 0, 0);  // 800,000 pixels
    // The pieces stop at 16384 pixels of width: 16384 / 256 = 64, and one more is allowed. The
    // extent below is not cut and stays 100000 * 8.
    EXPECT_LE(display.TexturesCreated(), 16384 / 256 + 1);
    EXPECT_GT(display.TexturesCreated(), 0);
    int w = 0, h = 0;
    EXPECT_TRUE(display.TextExtent(std::string(100000, 'x'), w, h));
    EXPECT_EQ(w, 800000);
}

TEST_F(DisplayTextCache, ExtentOfADrawnTextComesFromTheCache)
{
    display.TextOut("cached", 0, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(display.TextExtent("cached", w, h));
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 16);
    // The width of 6 * 8 came from the cached entry, without asking the rasteriser. "new" was not
    // drawn and has to be asked for.
    EXPECT_EQ(font->GetCounts().textExtent, 0);
    ASSERT_TRUE(display.TextExtent("new", w, h));
    EXPECT_EQ(font->GetCounts().textExtent, 1);
    EXPECT_EQ(w, 24);
}

// Lists measure a line height on "W" every frame without drawing it: such
// a text is measured once for each font and size, and again when anything
// that could change its extent changes.
TEST_F(DisplayTextCache, ExtentOfAnUndrawnTextIsMeasuredOncePerFont)
{
    struct Step {
        const char* what;
        const char* face;
        int size;
        int flags;
        float scale;
        bool measures;  // the rasteriser is asked
    } const steps[] = {
        {"first time", "Face", 12, 0, 1.0f, true},
        {"again", "Face", 12, 0, 1.0f, false},
        {"another size", "Face", 14, 0, 1.0f, true},
        {"other flags", "Face", 12, 1, 1.0f, true},
        {"another face", "Other", 12, 0, 1.0f, true},
        {"back to the first", "Face", 12, 0, 1.0f, false},
        {"a text scale", "Face", 12, 0, 2.0f, true},
        {"the scale again", "Face", 12, 0, 2.0f, false},
    };
    // The steps build on each other: "back to the first" is a hit only because the first step
    // measured that font and the steps between did not push it out. Reordering them changes which
    // ones measure.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(display.SetFont(s.face, s.size, s.flags));
        display.SetTextScale(s.scale, s.scale);
        const int before = font->GetCounts().textExtent;
        int w = 0, h = 0;
        ASSERT_TRUE(display.TextExtent("W", w, h));
        EXPECT_EQ(w, 8);  // the test font has fixed cells
        EXPECT_EQ(h, 16);
        EXPECT_EQ(font->GetCounts().textExtent, before + (s.measures ? 1 : 0));
    }
    EXPECT_EQ(display.GetTextCacheSize(), 0u) << "measuring draws nothing";
    // Released fonts are measured anew.
    display.ReleaseFonts();
    const int before = font->GetCounts().textExtent;
    int w = 0, h = 0;
    ASSERT_TRUE(display.TextExtent("W", w, h));
    EXPECT_EQ(font->GetCounts().textExtent, before + 1);
}

TEST_F(DisplayTextCache, NothingIsDrawnOrCachedForEmptyText)
{
    display.TextOut("", 0, 0);
    EXPECT_EQ(display.GetTextCacheSize(), 0u);
    EXPECT_EQ(display.Count("DrawTexture"), 0);
}

TEST_F(DisplayTextCache, WithoutARasteriserNothingIsDrawn)
{
    // This also removes the font that setup selected, so drawing and measuring have nothing to
    // work with: TextOut does nothing and TextExtent reports false.
    display.ClearListeners();
    EXPECT_EQ(display.GetCurrentFont(), nullptr);
    EXPECT_FALSE(display.SetFont("Face", 12, 0));
    display.TextOut("abc", 0, 0);
    int w = 0, h = 0;
    EXPECT_FALSE(display.TextExtent("abc", w, h));
    EXPECT_EQ(display.Count("DrawTexture"), 0);
}

TEST_F(DisplayTextCache, RasteriserThatRefusesTheFontIsNotUsed)
{
    // Setup had selected a font successfully. The refused SetFont must not leave that earlier
    // choice in use, or the text below would be measured.
    font->SetAccepts(false);
    EXPECT_FALSE(display.SetFont("Face", 12, 0));
    display.TextOut("abc", 0, 0);
    EXPECT_EQ(Measures(), 0);
}

TEST_F(DisplayTextCache, ReleaseFontsEmptiesTheCache)
{
    display.TextOut("abc", 0, 0);
    display.ReleaseFonts();
    EXPECT_EQ(display.GetTextCacheSize(), 0u);
    // The rasteriser stays selected, so the text can be drawn without another SetFont. It just has
    // to be rasterised a second time.
    display.TextOut("abc", 0, 0);
    EXPECT_EQ(Measures(), 2);
}

// A rasteriser that counts how often it is told the surface size.
class SurfaceCountingFont : public FixedMetricsFont {
public:
    bool SetSurfaceSize(int w, int h) override
    {
        ++surfaceCalls;
        // Passes the call on, so that apart from the counter it behaves like its base.
        return FixedMetricsFont::SetSurfaceSize(w, h);
    }
    int surfaceCalls = 0;
};

TEST(ShapeDisplayListeners, AddingAListedRasteriserOnlyMovesItToTheFront)
{
    RecordingDisplay display(100, 100);
    auto* first = new SurfaceCountingFont;
    auto* second = new SurfaceCountingFont;
    display.AddListener(first);
    display.AddListener(second);
    // A new listener is told the surface size once, when it is added.
    EXPECT_EQ(first->surfaceCalls, 1);
    display.SetFont("f", 12, 0);
    // The listener added last stands in front and gets the first chance at a font.
    EXPECT_EQ(display.GetCurrentFont(), second);
    // Already listed, so it is neither told the size again nor listed twice. Only its place
    // changes, which the next SetFont shows.
    display.AddListener(first);
    EXPECT_EQ(first->surfaceCalls, 1);
    EXPECT_EQ(display.GetListenerCount(), 2u);
    display.SetFont("f", 12, 0);
    EXPECT_EQ(display.GetCurrentFont(), first);
    // A new size has to reach listeners that were added long before.
    display.InitFonts(64, 32, 10);
    EXPECT_EQ(first->surfaceCalls, 2);
    // The cast picks the pointer overload, since AddListener takes a unique_ptr as well. Null is
    // ignored and not listed.
    display.AddListener(static_cast<ShapeFont*>(nullptr));
    EXPECT_EQ(display.GetListenerCount(), 2u);
}

TEST(ShapeDisplayCurrent, IsProcessWideAndClearedWhenTheDisplayGoes)
{
    {
        RecordingDisplay display;
        ShapeDisplay::SetCurrent(&display);
        EXPECT_EQ(ShapeDisplay::Current(), &display);
    }
    EXPECT_EQ(ShapeDisplay::Current(), nullptr);
}

}  // namespace
