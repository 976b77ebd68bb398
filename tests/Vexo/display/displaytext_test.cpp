#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "Vexo/base/clock.h"
#include "Vexo/display/glestextatlas.h"
#include "Vexo/display/shapefontwin32ex.h"
#include "support/glfixture.h"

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
    // Strips of 256 pixels, as far as the surface reaches (x = -300 .. 128):
    // two of the three a text of 513..768 needs.
    EXPECT_EQ(font->renders, 2);
    // The part beyond 256 (x = -44 .. ) reaches the surface, continuous with the rest.
    const InkBox ink = Ink();
    EXPECT_EQ(ink.left, 0);
    EXPECT_GE(ink.right, std::min(kTextSize, w - 300) - 4);
}

// A text far wider than the view (a long title in a list cell) is
// rasterised only as far as it can show where it is drawn; drawn again there
// it is a cache hit, and drawn further along its hidden columns are made then
// and show as a text made there at once would.
struct ReachCase {
    const char* name;
    bool clipped;
    ShapeRect clip;
    int x;
    float scale;
    int renders;  // for the first draw; -1: every piece of the text
};

std::ostream& operator<<(std::ostream& out, const ReachCase& c) { return out << c.name; }

class DisplayTextReach : public DisplayText, public ::testing::WithParamInterface<ReachCase> {
protected:
    static std::string WideText()
    {
        std::string text;
        for (int i = 0; i < 400; ++i)
            text += "title " + std::to_string(i) + " ";
        return text;
    }

    // The pixels of the text drawn at x with no clip, from a display that
    // never drew it before.
    std::vector<uint32_t> FreshPixels(const std::string& text, int x)
    {
        display.ReleaseIdleTexts(0);
        display.Clear(0xFF000000u);
        display.TextOut(text, x, 0);
        return gl.ReadPixels();
    }
};

TEST_P(DisplayTextReach, WideTextIsMadeAsFarAsItShows)
{
    const ReachCase& c = GetParam();
    const std::string text = WideText();
    int w = 0, h = 0;
    ASSERT_TRUE(display.TextExtent(text, w, h));
    ASSERT_GT(w, 20 * 256);
    const int allPieces = (std::min(w, 16384) + 255) / 256;

    display.SetScale(c.scale, c.scale);
    display.SetClipRect(c.clipped ? &c.clip : nullptr);
    display.TextOut(text, c.x, 0);
    EXPECT_EQ(font->renders, c.renders < 0 ? allPieces : c.renders);
    // Drawn again in the same place: nothing is made again.
    const int renders = font->renders;
    display.BeginTextFrame();
    display.TextOut(text, c.x, 0);
    EXPECT_EQ(font->renders, renders);
    EXPECT_EQ(display.GetFrameTextMisses(), 0);
    EXPECT_EQ(display.GetTextCacheSize(), 1u);

    // Scrolled 2,000 pixels along with no clip: the columns now in view
    // show as those of a text made there at once.
    display.SetScale(1, 1);
    display.SetClipRect(nullptr);
    display.Clear(0xFF000000u);
    display.TextOut(text, -2000, 0);
    EXPECT_EQ(display.GetTextCacheSize(), 1u);
    const std::vector<uint32_t> scrolled = gl.ReadPixels();
    EXPECT_GT(Ink().pixels, 50);
    EXPECT_EQ(scrolled, FreshPixels(text, -2000));
}

INSTANTIATE_TEST_SUITE_P(
    Views, DisplayTextReach,
    ::testing::Values(ReachCase{"AtTheLeftEdge", false, {}, 0, 1.0f, 1},
                      ReachCase{"ScrolledPastOnePiece", false, {}, -300, 1.0f, 2},
                      ReachCase{"ClippedNarrow", true, ShapeRect(0, 0, 40, 40), 0, 1.0f, 1},
                      ReachCase{"ClipEndsInTheThirdPiece", true, ShapeRect(0, 0, 100, 40), -500, 1.0f, 3},
                      ReachCase{"PastTheRightEdge", false, {}, 200, 1.0f, 1},
                      ReachCase{"ScaledDisplayMakesEveryPiece", false, {}, 0, 2.0f, -1}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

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

namespace {

// Cached texts packed into shared atlas pages draw exactly what texts with
// textures of their own draw, and share draw calls with the fills between them.
class DisplayTextAtlas : public DisplayText {
protected:
    // Empties the text cache and makes later texts use pages of that side and
    // limit (0 pages: textures of their own).
    void Restart(int pageSide, int maxPages, int capacity = 500, int firstRows = -1)
    {
        display.SetTextAtlasLimits(pageSide, maxPages, firstRows);
        display.InitFonts(256, 256, capacity);
        ASSERT_TRUE(display.SetFont("", 12, 0));
        display.SetTextColors(0xFFFFFFFFu, 0xFF000000u);
        display.SetColor(0xFFFFFFFFu);
        display.SetRotation(0, 0, 0);
        display.SetScale(1, 1);
        display.SetClipRect(nullptr);
        display.Clear(0xFF000000u);
    }

    // What draw makes with and without the atlas, in that order.
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> BothWays(void (*draw)(glesDisplay&),
                                                                      int pageSide = -1, int maxPages = -1,
                                                                      int firstRows = -1)
    {
        Restart(pageSide, maxPages, 500, firstRows);
        draw(display);
        std::vector<uint32_t> packed = gl.ReadPixels();
        Restart(0, 0);
        draw(display);
        std::vector<uint32_t> own = gl.ReadPixels();
        Restart(-1, -1);
        return {packed, own};
    }

    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }

    size_t Pictures() const { return display.GetTextAtlas() ? display.GetTextAtlas()->GetPictureCount() : 0; }
    size_t Pages() const { return display.GetTextAtlas() ? display.GetTextAtlas()->GetPageCount() : 0; }
};

struct AtlasPixelCase {
    const char* name;
    void (*draw)(glesDisplay& display);
    int pageSide = -1;
    int maxPages = -1;
    int firstRows = -1;
};

// Texts drawn, then many more that make the first page grow (some while
// the first ones and fills joined to them still wait in the queue), then the
// first ones again from the cache beside fills: every one as it was.
void GrowUnderTexts(glesDisplay& d)
{
    const char* first[] = {"Ag測", "12.50", "量7"};
    for (int i = 0; i < 3; ++i) {
        d.SetColor(0xFF203040u);
        d.FillRect(i * 40, 0, 38, 16);
        d.TextOut(first[i], i * 40 + 1, 1);
    }
    for (int i = 0; i < 40; ++i) {
        d.SetFont("", 10 + i % 9, i % 3 ? 0 : ShapeDisplay::FontShadow);
        d.SetColor(0xFF102010u + static_cast<uint32_t>(i));
        d.FillRect((i % 4) * 32, 20 + (i / 4) * 10, 30, 9);
        d.TextOut("g" + std::to_string(i * 113), (i % 4) * 32, 20 + (i / 4) * 10);
    }
    d.SetFont("", 12, 0);
    for (int i = 0; i < 3; ++i) {
        d.SetColor(0x80FFFFFFu);
        d.FillRect(i * 40, 110, 38, 16);
        d.TextOut(first[i], i * 40 + 1, 111);
    }
}

void Cells(glesDisplay& d)
{
    // A table's row: a cell's face, its text, a divider, the next cell.
    for (int row = 0; row < 6; ++row) {
        const int y = row * 20;
        d.SetColor(row % 2 ? 0xFF302010u : 0xFF102030u);
        d.FillRect(0, y, 128, 20);
        d.SetTextColors(row % 3 ? 0xFF40C0FFu : 0xFF00FF00u, 0xFF000000u);
        d.TextOut("12.5" + std::to_string(row), 2, y + 2);
        d.SetColor(0x80FFFFFFu);
        d.DrawLine(60, y, 60, y + 19);
        d.SetColor(0xFF808080u);
        d.DrawLine(0, y + 19, 127, y + 19);
        d.TextOut("量" + std::to_string(row * 7), 64, y + 2);
    }
}

const AtlasPixelCase kAtlasPixelCases[] = {
    {"plain", [](glesDisplay& d) { d.TextOut("Ag測 42", 3, 5); }},
    {"table cells", &Cells},
    {"translucent text over fills",
     [](glesDisplay& d) {
         d.SetColor(0xFF2060A0u);
         d.FillRect(0, 0, 100, 40);
         d.SetTextColors(0x80FFFFFFu, 0xFF000000u);
         d.TextOut("half", 4, 4);
         d.SetColor(0x60FF0000u);
         d.FillRect(10, 10, 30, 30);
         d.TextOut("over", 20, 20);
     }},
    {"outlined and shadowed",
     [](glesDisplay& d) {
         d.SetFont("", 24, ShapeDisplay::FontOutline);
         d.SetTextColors(0xFF0000FFu, 0xFF00FF00u);
         d.TextOut("Hx", 4, 4);
         d.SetFont("", 20, ShapeDisplay::FontShadow);
         d.SetTextColors(0xFFFFFF00u, 0xFF0000FFu);
         d.TextOut("漲", 60, 40);
     }},
    {"clipped per cell",
     [](glesDisplay& d) {
         for (int i = 0; i < 4; ++i) {
             const ShapeRect clip(i * 30, 0, i * 30 + 22, 128);
             d.SetClipRect(&clip);
             d.SetColor(0xFF202020u + static_cast<uint32_t>(i) * 0x10);
             d.FillRect(i * 30, 0, 40, 20);
             d.TextOut("clipped" + std::to_string(i), i * 30 + 1, 3);
         }
         d.SetClipRect(nullptr);
     }},
    {"wide text in pieces",
     [](glesDisplay& d) {
         std::string text;
         for (int i = 0; i < 60; ++i)
             text += "MW";
         d.TextOut(text, -300, 30);
     }},
    {"rotated display",
     [](glesDisplay& d) {
         d.SetRotation(30.0f, 64.0f, 64.0f);
         d.SetColor(0xFF404040u);
         d.FillRect(20, 50, 90, 30);
         d.SetFont("", 20, 0);
         d.TextOut("Turn 測", 24, 54);
         d.SetRotation(0, 0, 0);
     }},
    {"rotated and clipped",
     [](glesDisplay& d) {
         const ShapeRect clip(30, 30, 90, 90);
         d.SetClipRect(&clip);
         d.SetRotation(-45.0f, 64.0f, 64.0f);
         d.SetFont("", 16, ShapeDisplay::FontShadow);
         d.TextOut("edge", 40, 56);
         d.SetRotation(0, 0, 0);
         d.SetClipRect(nullptr);
     }},
    {"scaled display",
     [](glesDisplay& d) {
         d.SetScale(2.0f, 2.0f);
         d.SetColor(0xFF003000u);
         d.FillRect(0, 0, 30, 10);
         d.TextOut("x2", 1, 1);
         d.SetScale(1.0f, 1.0f);
     }},
    {"small pages, some texts on their own",
     [](glesDisplay& d) {
         for (int i = 0; i < 30; ++i)
             d.TextOut("t" + std::to_string(i * 37), (i % 5) * 25, (i / 5) * 20);
         d.SetFont("", 36, 0);
         d.TextOut("Wide", 0, 90);
     },
     48, 2},
    {"a short first page grows under queued texts", &GrowUnderTexts, 128, 2, 8},
    {"pages below the default first rows start whole", &GrowUnderTexts, 64, 4},
    {"a first page as tall as its first text", [](glesDisplay& d) {
         d.SetFont("", 40, 0);
         d.TextOut("Tall", 0, 0);
         d.SetFont("", 12, 0);
         d.TextOut("then small", 0, 60);
     }, 256, 1, 8},
};

void PrintTo(const AtlasPixelCase& c, std::ostream* os)
{
    *os << c.name;
}

class DisplayTextAtlasPixels : public DisplayTextAtlas, public ::testing::WithParamInterface<AtlasPixelCase> {};

TEST_P(DisplayTextAtlasPixels, MatchTextsWithTexturesOfTheirOwn)
{
    const auto [packed, own] =
        BothWays(GetParam().draw, GetParam().pageSide, GetParam().maxPages, GetParam().firstRows);
    EXPECT_EQ(Differing(packed, own), 0);
    EXPECT_NE(own, std::vector<uint32_t>(own.size(), 0xFF000000u)) << "something drawn";
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayTextAtlasPixels, ::testing::ValuesIn(kAtlasPixelCases));

// A screenful of changing figures: many number texts in several sizes,
// styles and colours come out of the window's one rasteriser, whose surface
// each text reuses, exactly as each would from a rasteriser of its own.
void Figures(glesDisplay& d, const std::function<void()>& beforeText)
{
    struct Style {
        int size;
        int flags;
        uint32_t text;
        uint32_t shadow;
    };
    const Style styles[] = {
        {12, 0, 0xFF40C0FFu, 0xFF000000u},
        {24, ShapeDisplay::FontBold, 0xFF00FF00u, 0xFF000000u},
        {9, 0, 0xFFFFFFFFu, 0xFF000000u},
        {16, ShapeDisplay::FontShadow, 0xFFFFFF00u, 0xFF0000FFu},
        {10, ShapeDisplay::FontOutline, 0xFF0000FFu, 0xFFFFFFFFu},
        {14, ShapeDisplay::FontUnderline, 0xC0FF8080u, 0xFF000000u},
        {11, ShapeDisplay::FontShadow, 0xFF00FFFFu, 0xFF202020u},
    };
    for (int i = 0; i < 42; ++i) {
        const Style& s = styles[static_cast<size_t>(i) % (sizeof styles / sizeof styles[0])];
        d.SetFont("", s.size, s.flags);
        d.SetTextColors(s.text, s.shadow);
        std::string text = std::to_string(17000 + i * 37 % 500) + "." + std::to_string(i % 10) + "5";
        if (i % 3 == 1)
            text = (i % 2 ? "-" : "+") + std::to_string(i * 13 % 100) + "%";
        if (i % 7 == 3)
            text = "量" + std::to_string(i * 101);
        beforeText();
        d.TextOut(text, (i % 3) * 42, (i / 3) * 9);
    }
}

TEST_F(DisplayTextAtlas, FiguresFromOneRasteriserMatchFiguresFromFreshOnes)
{
    Restart(-1, -1);
    Figures(display, [] {});
    const std::vector<uint32_t> shared = gl.ReadPixels();
    EXPECT_GT(font->renders, 20);

    Restart(-1, -1);
    Figures(display, [this] {
        // A new rasteriser (and an empty cache) for every text.
        const std::string face = display.GetFontFace();
        const int size = display.GetFontSize(), flags = display.GetFontFlags();
        display.ClearListeners();
        font = nullptr;
        display.AddListener(new ShapeFontWin32Ex);
        display.InitFonts(256, 256, 500);
        ASSERT_TRUE(display.SetFont(face, size, flags));
    });
    const std::vector<uint32_t> fresh = gl.ReadPixels();
    EXPECT_EQ(Differing(shared, fresh), 0);
    EXPECT_NE(shared, std::vector<uint32_t>(shared.size(), 0xFF000000u)) << "something drawn";
}

// Fills, straight lines and texts in any order go out in one draw call when
// the texts share a page; each text costs a call of its own without it.
TEST_F(DisplayTextAtlas, FillsAndTextsInterleavedGoOutInOneDrawCall)
{
    struct Run {
        const char* name;
        int maxPages;
        bool oneCall;
    };
    for (const Run& run : {Run{"packed", -1, true}, Run{"own textures", 0, false}}) {
        SCOPED_TRACE(run.name);
        Restart(-1, run.maxPages);
        Cells(display);  // rasterises the texts: the second pass draws from the cache
        glesDisplay::FlushPending();
        display.Clear(0xFF000000u);
        const uint64_t calls = display.GetQuadDrawCalls();
        Cells(display);
        glesDisplay::FlushPending();
        const uint64_t used = display.GetQuadDrawCalls() - calls;
        if (run.oneCall) {
            EXPECT_EQ(used, 1u);
        } else {
            EXPECT_GE(used, 12u);
        }
    }
    // A run that starts with a text takes the fills after it, too.
    Restart(-1, -1);
    display.TextOut("first", 0, 0);
    glesDisplay::FlushPending();
    const uint64_t calls = display.GetQuadDrawCalls();
    display.TextOut("first", 0, 0);
    display.SetColor(0x40FFFFFFu);
    display.FillRect(0, 0, 20, 20);
    display.SetColor(0xFF0000FFu);
    display.FillRect(30, 0, 4, 4);
    display.TextOut("first", 0, 30);
    glesDisplay::FlushPending();
    EXPECT_EQ(display.GetQuadDrawCalls() - calls, 1u);
    EXPECT_EQ(Pixel(31, 1), 0xFF0000FFu);
}

// Fills that the page cannot take exactly (additive, colour-keyed) keep
// their own call and their own look.
TEST_F(DisplayTextAtlas, TexturesOfOtherStatesStillSplitTheRun)
{
    display.TextOut("a", 0, 0);
    glesDisplay::FlushPending();
    auto additive = display.CreateTexture();
    const uint32_t px[4] = {0xFF202020u, 0xFF202020u, 0xFF202020u, 0xFF202020u};
    ASSERT_TRUE(additive->Upload(reinterpret_cast<const uint8_t*>(px), 2, 2, true));
    additive->SetBlendMode(ShapeTexture::BlendAdditive);
    const uint64_t calls = display.GetQuadDrawCalls();
    display.TextOut("a", 0, 0);
    display.SetColor(0xFFFFFFFFu);
    display.DrawTextureAt(additive.get(), 40, 40);
    display.TextOut("a", 0, 20);
    glesDisplay::FlushPending();
    EXPECT_EQ(display.GetQuadDrawCalls() - calls, 3u);
    EXPECT_EQ(Pixel(40, 40), 0xFF202020u);
}

// A text that left the cache and is drawn again looks as it did; its place
// in the page serves later texts, so the pages do not grow with churn.
TEST_F(DisplayTextAtlas, EvictedTextsComeBackTheSameAndTheirPlacesAreReused)
{
    Restart(-1, -1, 4);
    display.TextOut("again 測", 5, 5);
    const std::vector<uint32_t> first = gl.ReadPixels();
    const int renders = font->renders;
    for (int round = 0; round < 50; ++round) {
        display.Clear(0xFF000000u);
        for (int i = 0; i < 6; ++i)
            display.TextOut("churn " + std::to_string(round * 6 + i), 0, i * 16);
        glesDisplay::FlushPending();
    }
    EXPECT_LE(Pictures(), 6u);
    EXPECT_EQ(Pages(), 1u);
    display.Clear(0xFF000000u);
    display.TextOut("again 測", 5, 5);
    EXPECT_GT(font->renders, renders + 1) << "rasterised again";
    EXPECT_EQ(Differing(gl.ReadPixels(), first), 0);
}

// Places freed while quads from them still wait are not written over before
// the quads are drawn: texts evicted within one run keep their pixels.
TEST_F(DisplayTextAtlas, PlacesFreedWhileQueuedAreNotOverwritten)
{
    auto draw = [](glesDisplay& d) {
        for (int i = 0; i < 12; ++i)
            d.TextOut("q" + std::to_string(i * 1111), (i % 3) * 40, (i / 3) * 20);
    };
    Restart(-1, -1, 1);
    draw(display);
    EXPECT_GT(display.GetQueuedQuads(), 0u) << "still queued when the texts left the cache";
    const std::vector<uint32_t> packed = gl.ReadPixels();
    Restart(0, 0, 1);
    draw(display);
    EXPECT_EQ(Differing(packed, gl.ReadPixels()), 0);
}

// With the page limit reached, further texts get textures of their own; a
// text larger than a page always does. Both draw as usual.
TEST_F(DisplayTextAtlas, FullPagesAndTextsLargerThanAPageFallBackToTexturesOfTheirOwn)
{
    struct Case {
        const char* name;
        int pageSide, maxPages;
        int texts;
        size_t pagesAfter;
        bool allPacked;
    };
    const Case cases[] = {
        {"room for all", 256, 2, 20, 1, true},
        {"pages fill up", 64, 3, 60, 3, false},
        {"larger than a page", 16, 2, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&c](glesDisplay& d) {
            d.SetFont("", 14, 0);
            for (int i = 0; i < c.texts; ++i)
                d.TextOut("W" + std::to_string(i + 10), (i % 4) * 30, (i / 4) * 12);
        };
        Restart(c.pageSide, c.maxPages);
        draw(display);
        const std::vector<uint32_t> packed = gl.ReadPixels();
        EXPECT_EQ(Pages(), c.pagesAfter);
        EXPECT_EQ(Pictures() == static_cast<size_t>(c.texts), c.allPacked);
        Restart(0, 0);
        draw(display);
        EXPECT_EQ(Differing(packed, gl.ReadPixels()), 0);
    }
    Restart(-1, -1);
}

// Shutting the display down (its context may go) drops the pages; texts
// drawn after it starts again are rasterised into new ones and look the same.
TEST_F(DisplayTextAtlas, PagesAreRemadeAfterAShutdown)
{
    display.TextOut("restart", 4, 4);
    const std::vector<uint32_t> before = gl.ReadPixels();
    EXPECT_EQ(Pages(), 1u);
    display.Shutdown();
    EXPECT_EQ(Pages(), 0u);
    display.Init(nullptr, kTextSize, kTextSize);
    display.ReleaseFonts();
    display.ClearListeners();
    font = new CountingFont;
    display.AddListener(font);
    display.InitFonts(256, 256, 500);
    ASSERT_EQ(display.Begin2D(), 0);
    ASSERT_TRUE(display.SetFont("", 12, 0));
    display.SetTextColors(0xFFFFFFFFu, 0xFF000000u);
    display.Clear(0xFF000000u);
    display.TextOut("restart", 4, 4);
    EXPECT_EQ(Pages(), 1u);
    EXPECT_EQ(Differing(before, gl.ReadPixels()), 0);
}

// Texts not drawn for a while leave the cache, and the pages they alone
// filled go; texts drawn meanwhile stay, and a text that left comes back
// drawn the same.
TEST_F(DisplayTextAtlas, IdleTextsLeaveAndTheirEmptyPagesGo)
{
    Clock::SetManual(true);
    Restart(128, 8);
    display.BeginTextFrame();
    display.TextOut("kept", 2, 2);
    const std::vector<uint32_t> keptPixels = gl.ReadPixels();
    display.Clear(0xFF000000u);
    display.TextOut("again 測", 5, 5);
    glesDisplay::FlushPending();
    const std::vector<uint32_t> againPixels = gl.ReadPixels();
    // A page full of texts shown once: several pages of 128 x 128.
    for (int i = 0; i < 150; ++i)
        display.TextOut("t" + std::to_string(i), 0, (i % 8) * 16);
    glesDisplay::FlushPending();
    ASSERT_GE(Pages(), 3u);
    const size_t cached = display.GetTextCacheSize();

    // A minute on, only "kept" is drawn still.
    Clock::Advance(61000);
    display.BeginTextFrame();
    display.Clear(0xFF000000u);
    display.TextOut("kept", 2, 2);
    glesDisplay::FlushPending();
    EXPECT_EQ(display.ReleaseIdleTexts(60000), cached - 1);
    EXPECT_EQ(display.GetTextCacheSize(), 1u);
    EXPECT_EQ(Pages(), 1u) << "the first page holds \"kept\"; the rest went";
    EXPECT_EQ(Pictures(), 1u);

    const int renders = font->renders;
    display.Clear(0xFF000000u);
    display.TextOut("kept", 2, 2);
    glesDisplay::FlushPending();
    EXPECT_EQ(font->renders, renders) << "still cached";
    EXPECT_EQ(Differing(gl.ReadPixels(), keptPixels), 0);
    display.Clear(0xFF000000u);
    display.TextOut("again 測", 5, 5);
    glesDisplay::FlushPending();
    EXPECT_GT(font->renders, renders) << "rasterised again";
    EXPECT_EQ(Differing(gl.ReadPixels(), againPixels), 0);
    // Nothing idle: nothing goes.
    EXPECT_EQ(display.ReleaseIdleTexts(60000), 0u);
    Clock::SetManual(false);
}

// The packer on its own: rooms freed come back only once settled, a page
// that empties starts over, and pictures never overlap.
TEST_F(DisplayTextAtlas, PackerReusesRoomOnlyOnceSettled)
{
    glesTextAtlas atlas(64, 1);
    std::vector<uint8_t> px(static_cast<size_t>(20) * 10 * 4, 0x7F);
    glesTextAtlas::Slot a, b, c;
    ASSERT_TRUE(atlas.Place(px.data(), 20, 10, a));
    ASSERT_TRUE(atlas.Place(px.data(), 20, 10, b));
    EXPECT_TRUE(a.y != b.y || a.x + a.w + 2 <= b.x) << "side by side with their borders";
    atlas.Free(a);
    ASSERT_TRUE(atlas.Place(px.data(), 20, 10, c));
    EXPECT_FALSE(c.page == a.page && c.x == a.x && c.y == a.y) << "not before Settle";
    atlas.Settle();
    glesTextAtlas::Slot d;
    ASSERT_TRUE(atlas.Place(px.data(), 20, 10, d));
    EXPECT_EQ(d.x, a.x);
    EXPECT_EQ(d.y, a.y);
    // The one page fills up; a picture beyond its side never fits.
    std::vector<glesTextAtlas::Slot> more;
    glesTextAtlas::Slot s;
    while (atlas.Place(px.data(), 20, 10, s))
        more.push_back(s);
    EXPECT_EQ(atlas.GetPageCount(), 1u);
    EXPECT_EQ(atlas.GetPictureCount(), more.size() + 3);
    std::vector<uint8_t> big(static_cast<size_t>(63) * 4 * 4, 0);
    EXPECT_FALSE(atlas.Place(big.data(), 63, 4, s));
    // Emptied and settled, the page takes a picture as wide as it allows.
    for (const auto& slot : more)
        atlas.Free(slot);
    for (const auto& slot : {b, c, d})
        atlas.Free(slot);
    atlas.Settle();
    EXPECT_EQ(atlas.GetPictureCount(), 0u);
    EXPECT_TRUE(atlas.Place(big.data(), 62, 4, s));
    // Released, old slots are stale and freeing them changes nothing.
    atlas.Release();
    atlas.Free(s);
    EXPECT_FALSE(atlas.IsCurrent(s));
    EXPECT_EQ(atlas.GetPageCount(), 0u);
}

// A first page made short grows, keeping its texture and every picture's
// place, until it is square; only then is a second page made. Released, the
// atlas starts short again.
TEST_F(DisplayTextAtlas, FirstPageGrowsSquareBeforeASecondPage)
{
    struct Case {
        const char* name;
        int side, maxPages, firstRows;
        int w, h, count;  // pictures placed
        int rowsAfter;
        size_t pagesAfter;
    };
    const Case cases[] = {
        {"fits the first rows", 64, 2, 16, 10, 4, 3, 16, 1},
        {"one growth", 64, 2, 16, 20, 10, 4, 32, 1},
        {"grown to square", 64, 2, 8, 20, 10, 10, 64, 1},
        {"square, then a second page", 64, 2, 8, 20, 10, 20, 64, 2},
        {"first picture taller than the first rows", 64, 2, 8, 10, 30, 1, 64, 1},
        {"no first rows: square at once", 64, 2, 0, 10, 4, 1, 64, 1},
        {"one page only, full", 32, 1, 8, 28, 6, 5, 32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glesTextAtlas atlas(c.side, c.maxPages, c.firstRows);
        std::vector<uint8_t> px(static_cast<size_t>(c.w) * c.h * 4, 0x7F);
        std::vector<glesTextAtlas::Slot> slots;
        uint32_t firstName = 0;
        for (int i = 0; i < c.count; ++i) {
            glesTextAtlas::Slot slot;
            if (!atlas.Place(px.data(), c.w, c.h, slot))
                break;
            if (i == 0)
                firstName = atlas.PageName(0);
            slots.push_back(slot);
        }
        EXPECT_EQ(atlas.GetPageHeight(), c.rowsAfter);
        EXPECT_EQ(atlas.GetPageWidth(), c.side);
        EXPECT_EQ(atlas.GetPageCount(), c.pagesAfter);
        EXPECT_EQ(atlas.PageName(0), firstName) << "grown in place";
        const bool oneOnly = c.maxPages == 1;
        EXPECT_EQ(slots.size() < static_cast<size_t>(c.count), oneOnly);
        for (size_t i = 0; i < slots.size(); ++i) {
            EXPECT_TRUE(atlas.IsCurrent(slots[i]));
            EXPECT_LE(slots[i].y + slots[i].h + 1, atlas.GetPageHeight());
            for (size_t j = 0; j < i; ++j) {
                const auto& a = slots[i];
                const auto& b = slots[j];
                const bool apart = a.page != b.page || a.x + a.w + 1 <= b.x - 1 || b.x + b.w + 1 <= a.x - 1 ||
                                   a.y + a.h + 1 <= b.y - 1 || b.y + b.h + 1 <= a.y - 1;
                EXPECT_TRUE(apart) << "pictures " << j << " and " << i << " overlap";
            }
        }
        // The grown first page stays when the later pages go.
        for (const auto& slot : slots)
            atlas.Free(slot);
        atlas.ReleaseEmptyPages();
        EXPECT_EQ(atlas.GetPageCount(), 1u);
        EXPECT_EQ(atlas.GetPageHeight(), c.rowsAfter);
        atlas.Release();
        const int first = c.firstRows > 0 ? c.firstRows : c.side;
        EXPECT_EQ(atlas.GetPageHeight(), first) << "starts short again";
    }
}

}  // namespace
