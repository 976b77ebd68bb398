// The candlestick screen's main chart as drawn: a fixed five-bar row read
// back from a headless GL context, on the program's layout at its design size.
#include "analysekuiglfixture.h"

#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/scrollbar.h"

#include <string>

namespace {

TEST_F(AnalyseKPixelsTest, BodiesTakeTheirDirectionsColour)
{
    Show({Bar(100, 105, 99, 104), Bar(104, 105, 100, 101), Bar(101, 103, 100, 101), Bar(101, 107, 100, 106),
          Bar(106, 107, 101, 102)});
    ASSERT_EQ(screen->GetBars().size(), 5u);
    struct Case {
        int bar;
        uint32_t colour;
    };
    const Case cases[] = {{0, kRise}, {1, kFall}, {3, kRise}, {4, kFall}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const KLineBar& bar = screen->GetBars()[static_cast<size_t>(c.bar)];
        // Off the wick, inside the body.
        const int x = BarX(c.bar) + static_cast<int>(screen->GetItemWidth() * 0.2f);
        const int y = static_cast<int>(PriceY((bar.open + bar.close) / 2));
        EXPECT_TRUE(Near(Pixel(x, y), c.colour)) << std::hex << Pixel(x, y);
    }
    // The doji: a white body one pixel high at its price.
    const int x = BarX(2) + static_cast<int>(screen->GetItemWidth() * 0.2f);
    EXPECT_TRUE(Around(x, static_cast<int>(PriceY(101)), kWhite));
    EXPECT_FALSE(Near(Pixel(x, static_cast<int>(PriceY(101)) + 4), kWhite));
}

TEST_F(AnalyseKPixelsTest, GridLinesAtTheLevelOffsets)
{
    Show({Bar(100, 105, 99, 104), Bar(104, 105, 100, 101), Bar(101, 103, 100, 101)});
    const auto& levels = screen->GetPriceLevels();
    ASSERT_FALSE(levels.empty());
    const float ch = static_cast<float>(chart->Height - screen->GetHeaderHeight(0));
    for (const auto& level : levels) {
        SCOPED_TRACE(level.text);
        const int y = static_cast<int>(ChartTop()) + static_cast<int>(ch * level.position);
        EXPECT_TRUE(Around(chart->Left + 5, y, kGrid));
    }
}

TEST_F(AnalyseKPixelsTest, CursorLinesAreWhite)
{
    Show({Bar(100, 105, 99, 104), Bar(104, 105, 100, 101), Bar(101, 107, 100, 106)});
    screen->OnMouseDoubleClick(screen->GetWidget("MousePanel"), 0, static_cast<int>(screen->BarX(0)), 50);
    ASSERT_TRUE(screen->IsCursorShown());
    ASSERT_EQ(screen->GetCursorBar(), 0);
    Draw();
    // Vertical through bar 0 above its high; horizontal at its close, left of every body.
    EXPECT_TRUE(Around(BarX(0), static_cast<int>(PriceY(106)), kWhite));
    EXPECT_TRUE(Around(chart->Left + 3, static_cast<int>(PriceY(104)), kWhite));
}

TEST_F(AnalyseKPixelsTest, OneVisibleBarShowsItsHighInARedBoxAndNoLow)
{
    Show({Bar(100, 105, 95, 104)});
    ASSERT_EQ(screen->GetHighestBar(), 0);
    Control* mark = screen->GetWidget("MarkLabel");
    ASSERT_NE(mark, nullptr);
    const int half = mark->Width / 2;
    const float x = screen->BarX(0);
    const float pw = static_cast<float>(chart->Width);
    const int lx = x < half ? half : static_cast<int>(std::min(pw - half, x));
    const int left = chart->Left + lx - half;
    const int top = static_cast<int>(PriceY(105) - static_cast<float>(mark->Height));
    bool red = false;
    for (int dx = -1; dx <= 1 && !red; ++dx)
        red = Near(Pixel(left + dx, top + mark->Height / 2), kRed);
    EXPECT_TRUE(red);
    const int lowTop = static_cast<int>(PriceY(95));
    for (int dx = -1; dx <= 1; ++dx)
        EXPECT_FALSE(Near(Pixel(left + dx, lowTop + mark->Height / 2), kGreen));
}

// With any one overlay ticked, the highest and lowest price boxes still mark
// the bars with the highest high and the lowest low, though the overlay's
// lines reach past both from the first bar on.
TEST_F(AnalyseKPixelsTest, HighAndLowBoxesStayOnTheirBarsWithEachOverlay)
{
    constexpr int kHighBar = 20;
    constexpr int kLowBar = 25;
    std::vector<KLineBar> bars;
    for (int i = 0; i < 30; ++i) {
        const float base = 100.0f + static_cast<float>(i % 5);
        KLineBar bar = Bar(base, base + 2, base - 2, base + 1);
        if (i == kHighBar)
            bar.high = 120.0f;
        if (i == kLowBar)
            bar.low = 85.0f;
        // Single lines alternate above and below every bar; bands hold both.
        const float line = i % 2 == 0 ? 130.0f : 70.0f;
        for (float& ma : bar.ma)
            ma = line;
        bar.smoothClose = line;
        bar.bollUpper1 = bar.bollUpper2 = bar.chan1Upper = bar.chan2Upper = 130.0f;
        bar.bollLower1 = bar.bollLower2 = bar.chan1Lower = bar.chan2Lower = 70.0f;
        bar.chan1Mid = bar.chan2Mid = 100.0f;
        bar.sar = line;
        bar.instValue = bar.costLine1 = bar.costLine2 = bar.costLine3 = line;
        bars.push_back(bar);
    }
    Control* mark = screen->GetWidget("MarkLabel");
    ASSERT_NE(mark, nullptr);
    const int half = mark->Width / 2;
    const float pw = static_cast<float>(chart->Width);
    // Whether the box's left edge, in its colour, stands where the bar's box goes.
    auto boxAt = [&](int bar, float top, uint32_t colour) {
        const float x = screen->BarX(bar);
        const int lx = x < half ? half : static_cast<int>(std::min(pw - half, x));
        const int left = chart->Left + lx - half;
        for (int dx = -1; dx <= 1; ++dx)
            if (Near(Pixel(left + dx, static_cast<int>(top) + mark->Height / 2), colour))
                return true;
        return false;
    };
    for (int k = 0; k < AnalyseKUI::kOverlays; ++k) {
        SCOPED_TRACE("overlay " + std::to_string(k));
        for (int j = 0; j < AnalyseKUI::kOverlays; ++j)
            screen->GetOverlayBox(j)->Checked = j == k;
        Show(bars);
        EXPECT_EQ(screen->GetHighestBar(), kHighBar);
        EXPECT_EQ(screen->GetLowestBar(), kLowBar);
        EXPECT_TRUE(boxAt(kHighBar, PriceY(120) - static_cast<float>(mark->Height), kRed));
        EXPECT_TRUE(boxAt(kLowBar, PriceY(85), kGreen));
    }
}

TEST_F(AnalyseKPixelsTest, DeductionTriangleUnderTheFifthBarFromTheEnd)
{
    InitPalette();
    std::vector<KLineBar> bars;
    for (int i = 0; i < 10; ++i) {
        KLineBar bar = Bar(100, 105, 99, 104);
        bar.ma[0] = i >= 4 ? 102.0f : 0.0f;
        bars.push_back(bar);
    }
    screen->GetOverlayBox(0)->Checked = true;
    Show(bars);
    const Color palette = GetPaletteColor(0);
    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(palette.b * 255 + 0.5f) << 16 |
                            static_cast<uint32_t>(palette.g * 255 + 0.5f) << 8 | static_cast<uint32_t>(palette.r * 255 + 0.5f);
    const int bottom = chart->Top + chart->Height - 3;
    auto* triangle = dynamic_cast<BitPanel*>(screen->GetWidget("TrianglePanel"));
    ASSERT_NE(triangle, nullptr);
    ASSERT_NE(triangle->Glyph.image, nullptr);
    EXPECT_TRUE(Around(BarX(5), bottom, colour)) << std::hex << Pixel(BarX(5), bottom);
    for (int i : {4, 6})
        EXPECT_FALSE(Around(BarX(i), bottom, colour)) << i;
    // Unchecked: no marker.
    screen->GetOverlayBox(0)->Checked = false;
    Show(bars);
    EXPECT_FALSE(Around(BarX(5), bottom, colour));
}

TEST_F(AnalyseKPixelsTest, EventTagStackJoinsItsBar)
{
    EventTagPreset* tag = EventTagPreset::FindByText("除息");
    ASSERT_NE(tag, nullptr);
    std::vector<KLineBar> bars = {Bar(100, 104, 99, 103), Bar(103, 105, 100, 101), Bar(101, 104, 100, 102)};
    bars[1].eventTags.push_back(tag);
    screen->GetOverlayBox(12)->Checked = true;
    Show(bars);
    // Its high is near the top: the stack goes below the low, joined by a
    // one-pixel mark in the tag's colour.
    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(tag->TextColor.b * 255 + 0.5f) << 16 |
                            static_cast<uint32_t>(tag->TextColor.g * 255 + 0.5f) << 8 |
                            static_cast<uint32_t>(tag->TextColor.r * 255 + 0.5f);
    const int x = chart->Left + static_cast<int>(screen->BarX(1) - 0.5f);
    EXPECT_TRUE(Around(x, static_cast<int>(PriceY(100)) + 4, colour)) << std::hex << Pixel(x, PriceY(100) + 4);
    screen->GetOverlayBox(12)->Checked = false;
    Show(bars);
    EXPECT_FALSE(Around(x, static_cast<int>(PriceY(100)) + 4, colour));
}

// Tag stacks drawn kind by kind still look as drawn tag by tag: each tag's
// translucent box in its colour with its outline, the label on top of its
// box, for every tag of the stack, above or below the bar.
TEST_F(AnalyseKPixelsTest, EventTagBoxesCarryTheirLabelsOnTop)
{
    EventTagPreset* dividend = EventTagPreset::FindByText("除息");
    EventTagPreset* rights = EventTagPreset::FindByText("除權");
    ASSERT_NE(dividend, nullptr);
    ASSERT_NE(rights, nullptr);
    // The chart's background under the stacks, and a tag colour blended
    // over it at an alpha (read-back alpha ignored).
    uint32_t background = 0;
    auto packed = [&background](const Color& c, float alpha) {
        auto byte = [&](float v, int shift) {
            const float under = static_cast<float>((background >> shift) & 0xFF);
            return static_cast<uint32_t>(v * 255 * alpha + under * (1 - alpha) + 0.5f) << shift;
        };
        return 0xFF000000u | byte(c.b, 16) | byte(c.g, 8) | byte(c.r, 0);
    };
    struct Case {
        const char* name;
        std::vector<EventTagPreset*> tags;
        bool below;  // the bar's high near the top: the stack goes under its low
    };
    const Case cases[] = {
        {"one tag below", {dividend}, true},
        {"two tags below", {dividend, rights}, true},
        {"two tags above", {rights, dividend}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KLineBar> bars = {Bar(100, 104, 99, 103), Bar(103, 105, 100, 101), Bar(101, 104, 100, 102)};
        if (!c.below)
            bars = {Bar(101, 104, 60, 102), Bar(103, 105, 100, 101), Bar(100, 140, 99, 103)};
        bars[1].eventTags = c.tags;
        screen->GetOverlayBox(12)->Checked = true;
        Show(bars);
        const int x0 = BarX(1) - 60;
        const int y0 = c.below ? static_cast<int>(PriceY(100)) : static_cast<int>(PriceY(105)) - 80;
        {
            // The commonest colour of the area.
            std::map<uint32_t, int> seen;
            for (int y = y0; y < y0 + 80; y += 2)
                for (int x = x0; x < x0 + 120; x += 2)
                    ++seen[Pixel(x, y) | 0xFF000000u];
            background = std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
                             return a.second < b.second;
                         })->first;
        }
        auto count = [&](uint32_t colour) {
            int n = 0;
            for (int y = y0; y < y0 + 80; ++y)
                for (int x = x0; x < x0 + 120; ++x)
                    n += Near(Pixel(x, y) | 0xFF000000u, colour) ? 1 : 0;
            return n;
        };
        for (EventTagPreset* tag : c.tags) {
            EXPECT_GT(count(packed(tag->TextColor, 0.75f)), 20) << tag->Text << ": its box";
            EXPECT_GT(count(packed(tag->TextColor, 1.0f)), 10) << tag->Text << ": its outline";
        }
        // The fixed font paints each byte's cell white: the labels over the boxes.
        EXPECT_GT(count(kWhite), 30 * static_cast<int>(c.tags.size()));
        screen->GetOverlayBox(12)->Checked = false;
        Show(bars);
        for (EventTagPreset* tag : c.tags)
            EXPECT_EQ(count(packed(tag->TextColor, 0.75f)), 0) << tag->Text;
    }
}

// The side of a stack alternates over every bar, tagged or not: a bar near the
// top of the panel turns the next stack below, one near the bottom turns it
// above, and a stack turns the next one to the other side.
TEST_F(AnalyseKPixelsTest, EventTagStacksAlternateOverEveryBar)
{
    EventTagPreset* tag = EventTagPreset::FindByText("除息");
    ASSERT_NE(tag, nullptr);
    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(tag->TextColor.b * 255 + 0.5f) << 16 |
                            static_cast<uint32_t>(tag->TextColor.g * 255 + 0.5f) << 8 |
                            static_cast<uint32_t>(tag->TextColor.r * 255 + 0.5f);
    const KLineBar top = Bar(100, 140, 99, 103), bottom = Bar(101, 104, 60, 102), middle = Bar(103, 105, 100, 101);
    struct Case {
        const char* name;
        std::vector<KLineBar> bars;
        std::vector<int> tagged;
        int last;  // the tagged bar whose side is checked
        bool above;
    };
    const Case cases[] = {
        {"the first stack starts above", {middle, top, bottom}, {0}, 0, true},
        {"an untagged bar at the top turns it below", {top, middle, bottom}, {1}, 1, false},
        {"a stack turns the next below", {middle, middle, top, bottom}, {0, 1}, 1, false},
        {"an untagged bar at the bottom turns it back above", {middle, bottom, middle, top}, {0, 2}, 2, true},
        {"an untagged bar in the middle keeps the side", {top, middle, middle, bottom}, {2}, 2, false},
    };
    screen->GetOverlayBox(12)->Checked = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KLineBar> bars = c.bars;
        for (int i : c.tagged)
            bars[static_cast<size_t>(i)].eventTags.push_back(tag);
        Show(bars);
        const KLineBar& bar = bars[static_cast<size_t>(c.last)];
        const int x = chart->Left + static_cast<int>(screen->BarX(c.last) - 0.5f);
        // The joining mark: over the high when above, under the low when below.
        const int aboveY = static_cast<int>(PriceY(bar.high)) - 4, belowY = static_cast<int>(PriceY(bar.low)) + 4;
        EXPECT_EQ(Around(x, aboveY, colour), c.above) << std::hex << Pixel(x, aboveY);
        EXPECT_EQ(Around(x, belowY, colour), !c.above) << std::hex << Pixel(x, belowY);
    }
}

TEST_F(AnalyseKPixelsTest, VolumeBarsColouredAgainstThePreviousClose)
{
    std::vector<KLineBar> bars = {Bar(100, 105, 99, 104), Bar(104, 105, 100, 106), Bar(106, 107, 100, 101),
                                  Bar(101, 103, 100, 101)};
    for (KLineBar& bar : bars)
        bar.volume = 1000;
    AnalyseKUI::SetSelectedIndicator(0);
    Show(bars);
    Control* panel = screen->GetWidget("VolumePanel");
    ASSERT_NE(panel, nullptr);
    const int y = panel->Top + panel->Height - 3;
    const uint32_t expected[] = {kWhite, kRise, kFall, kWhite};
    for (int i = 0; i < 4; ++i) {
        const int x = BarX(i) + static_cast<int>(screen->GetItemWidth() * 0.2f);
        EXPECT_TRUE(Near(Pixel(x, y), expected[i])) << i << " " << std::hex << Pixel(x, y);
    }
    // No volume at all: no bars, only the grid.
    for (KLineBar& bar : bars)
        bar.volume = 0;
    Show(bars);
    for (int i = 0; i < 4; ++i) {
        const int x = BarX(i) + static_cast<int>(screen->GetItemWidth() * 0.2f);
        EXPECT_FALSE(Near(Pixel(x, y), expected[i]) && expected[i] != kWhite) << i;
    }
}

TEST_F(AnalyseKPixelsTest, HistogramOfZerosShowsOnlyItsOuterGrid)
{
    AnalyseKUI::SetSelectedIndicator(8);
    Show({Bar(100, 105, 99, 104), Bar(104, 105, 100, 101)});
    Control* panel = screen->GetWidget("VolumePanel");
    ASSERT_NE(panel, nullptr);
    const int top = panel->Top + screen->GetHeaderHeight(1);
    const int ch = panel->Height - screen->GetHeaderHeight(1);
    const uint32_t grey = 0xFF4C4C4Cu;
    EXPECT_TRUE(Around(panel->Left + 5, top, grey));
    EXPECT_TRUE(Around(panel->Left + 5, top + ch, grey));
    EXPECT_FALSE(Around(panel->Left + 5, top + ch / 2, grey));
}

// The trend panel's steps take their bar's trend colour: red up, green down,
// white level.
TEST_F(AnalyseKPixelsTest, TrendStepsTakeTheirTrendsColour)
{
    std::vector<KLineBar> bars = {Bar(100, 101, 99, 100), Bar(100, 111, 99, 110), Bar(110, 111, 99, 100),
                                  Bar(100, 111, 99, 110)};
    const int trends[] = {0, 1, -1, 0};
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].trend = trends[i];
    AnalyseKUI::SetSelectedIndicator(11);
    Show(bars);
    Control* panel = screen->GetWidget("VolumePanel");
    ASSERT_NE(panel, nullptr);
    const float top = static_cast<float>(panel->Top + screen->GetHeaderHeight(1));
    const float ch = static_cast<float>(panel->Height - screen->GetHeaderHeight(1));
    const float span = screen->GetPriceTop() - screen->GetPriceBottom();
    ASSERT_GT(span, 0.0f);
    auto y = [&](float v) { return top + (screen->GetPriceTop() - v) * ch / span; };
    const uint32_t expected[] = {0, kRise, kFall, kWhite};
    for (int i = 1; i < 4; ++i) {
        const float mid = (y(bars[static_cast<size_t>(i) - 1].close) + y(bars[static_cast<size_t>(i)].close)) / 2;
        const int x = chart->Left + static_cast<int>(screen->BarX(i));
        EXPECT_TRUE(Around(x, static_cast<int>(mid), expected[i])) << i << " " << std::hex << Pixel(x, static_cast<int>(mid));
    }
}

TEST_F(AnalyseKPixelsTest, TrendOfOneBarDrawsOnlyItsGrid)
{
    AnalyseKUI::SetSelectedIndicator(11);
    KLineBar bar = Bar(100, 105, 99, 104);
    bar.trend = 1;
    Show({bar});
    Control* panel = screen->GetWidget("VolumePanel");
    const int top = panel->Top + screen->GetHeaderHeight(1);
    const int ch = panel->Height - screen->GetHeaderHeight(1);
    const uint32_t grey = 0xFF4C4C4Cu;
    EXPECT_TRUE(Around(panel->Left + 5, top + ch / 2, grey));
    for (int y = top + 2; y < top + ch - 2; y += 4)
        EXPECT_FALSE(Near(Pixel(BarX(0), y), kRise)) << y;
}

TEST_F(AnalyseKPixelsTest, TheOverlayRowHoldsItsCaptionsInAFlatWindow)
{
    // Captions follow the width, panels the height: a screen much flatter
    // than its layout must still give the row of overlay boxes the captions'
    // height, with the volume panel starting below it.
    const struct {
        int width;
        int height;
    } sizes[] = {{kW, kH}, {1140, 420}, {900, 330}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        screen->ResizeTo(size.width, size.height);
        // As the host does after sizing its page.
        screen->Relayout();
        auto* box = dynamic_cast<CheckBox*>(screen->GetWidget("CheckBox0"));
        Control* row = screen->GetWidget("CheckPanel");
        Control* volume = screen->GetWidget("VolumePanel");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(volume, nullptr);
        box->Update();
        ASSERT_GT(box->GetCaptionHeight(), 0);
        EXPECT_GE(row->Height, box->GetCaptionHeight());
        EXPECT_GE(volume->Top, row->Top + row->Height);
        EXPECT_GE(row->Top, chart->Top + chart->Height);
    }
}

}  // namespace

// Overlay lines keep their exact palette colour and their order against the
// band fills: an average under a band shows through the band's translucent
// fill, the band's own lines lie on top of it, and lines never take a
// neighbouring shade of their colour.
TEST_F(AnalyseKPixelsTest, OverlayLinesKeepTheirColourAndOrderOverBands)
{
    InitPalette();
    std::vector<KLineBar> bars;
    for (int i = 0; i < 30; ++i) {
        KLineBar bar = Bar(104, 104.5f, 103.5f, 104);
        bar.ma[0] = 107.0f;  // off the band's middle line at 105
        if (i >= 15) {
            bar.bollUpper1 = 110.0f;
            bar.bollLower1 = 100.0f;
        }
        bars.push_back(bar);
    }
    screen->GetOverlayBox(0)->Checked = true;
    screen->GetOverlayBox(3)->Checked = true;
    Show(bars);
    auto exact = [](const Color& c) {
        auto byte = [](float v) { return static_cast<uint32_t>(std::nearbyint(v * 255.0f)); };
        return 0xFF000000u | byte(c.b) << 16 | byte(c.g) << 8 | byte(c.r);
    };
    // Whether the column at x holds the colour exactly within a pixel of y.
    auto exactlyAround = [this](int x, float y, uint32_t colour) {
        for (int dy = -1; dy <= 1; ++dy)
            if (Pixel(x, static_cast<int>(y) + dy) == colour)
                return true;
        return false;
    };
    const float half = (screen->BarX(1) - screen->BarX(0)) / 2;
    auto between = [&](int i) { return BarX(i) + static_cast<int>(half); };
    const uint32_t average = exact(GetPaletteColor(0));
    const uint32_t upper = exact(GetPaletteColor(8));
    const uint32_t lower = exact(GetPaletteColor(10));
    for (int i : {3, 9}) {
        EXPECT_TRUE(exactlyAround(between(i), PriceY(107), average)) << i << std::hex << " " << Pixel(between(i), static_cast<int>(PriceY(107)));
        EXPECT_FALSE(exactlyAround(between(i), PriceY(110), upper)) << i << " no band there";
    }
    // The average under the band's fill at 32 / 255.
    const Color band = GetPaletteColor(6), line = GetPaletteColor(0);
    const float a = 32.0f / 255.0f;
    const uint32_t blended = exact(Color(band.r * a + line.r * (1 - a), band.g * a + line.g * (1 - a),
                                         band.b * a + line.b * (1 - a), 1.0f));
    // The fill leaves its alpha behind: colours only, within rounding.
    auto rgbAround = [this](int x, float y, uint32_t colour) {
        for (int dy = -1; dy <= 1; ++dy)
            if (Near(Pixel(x, static_cast<int>(y) + dy) | 0xFF000000u, colour))
                return true;
        return false;
    };
    for (int i : {18, 24}) {
        EXPECT_TRUE(exactlyAround(between(i), PriceY(110), upper)) << i << std::hex << " " << Pixel(between(i), static_cast<int>(PriceY(110)));
        EXPECT_TRUE(exactlyAround(between(i), PriceY(100), lower)) << i;
        EXPECT_FALSE(exactlyAround(between(i), PriceY(107), average)) << i << " the band's fill lies over the average";
        EXPECT_TRUE(rgbAround(between(i), PriceY(107), blended)) << i << " yet it shows through";
    }
    screen->GetOverlayBox(0)->Checked = false;
    screen->GetOverlayBox(3)->Checked = false;
}

// The marks tied to a bar stand on that bar wherever the chart is scrolled:
// each checked average's deduction triangle under the bar its window drops
// next, and each event tag stack's joining mark over or under its own bar;
// along a row of bars much longer than the view, at its left end, its
// newest bars and places between.
TEST_F(AnalyseKPixelsTest, MarksOfABarStandOnItsBarAtEveryScroll)
{
    InitPalette();
    EventTagPreset* tag = EventTagPreset::FindByText("除息");
    ASSERT_NE(tag, nullptr);
    auto packed = [](const Color& c) {
        return 0xFF000000u | static_cast<uint32_t>(c.b * 255 + 0.5f) << 16 |
               static_cast<uint32_t>(c.g * 255 + 0.5f) << 8 | static_cast<uint32_t>(c.r * 255 + 0.5f);
    };
    constexpr int kCount = 200;
    // Tags on bars spread unevenly, so that no scroll carries one tagged bar
    // onto the place of another.
    const std::vector<int> tagged = {3, 37, 101, 158, 183, 197};
    std::vector<KLineBar> bars;
    for (int i = 0; i < kCount; ++i) {
        KLineBar bar = Bar(100, 105, 99, 104);
        for (int k = 0; k < 3; ++k)
            bar.ma[k] = i >= 30 ? 102.0f : 0.0f;
        bars.push_back(bar);
    }
    for (int i : tagged)
        bars[static_cast<size_t>(i)].eventTags.push_back(tag);
    screen->GetOverlayBox(0)->Checked = true;
    screen->GetOverlayBox(12)->Checked = true;
    Show(bars);
    ScrollBar* move = screen->GetMoveBar();
    ASSERT_NE(move, nullptr);
    ASSERT_GT(move->Max, 0) << "more bars than the chart shows at once";
    const float width = static_cast<float>(chart->Width);
    const int bottom = chart->Top + chart->Height - 3;
    auto inView = [&](int i) {
        const float x = screen->BarX(i);
        return x > screen->GetItemWidth() && x < width - screen->GetItemWidth();
    };
    int triangles = 0, stacks = 0;
    for (const int position : {0, move->Max / 5, move->Max / 3 + 7, move->Max / 2, 3 * move->Max / 4 + 3,
                               move->Max - 11, move->Max}) {
        SCOPED_TRACE("scrolled to " + std::to_string(position));
        move->Position = position;
        screen->OnMoveScroll(move);
        Draw();
        for (int k = 0; k < 3; ++k) {
            const int i = kCount - KLineBar::kMaPeriods[k];
            if (!inView(i))
                continue;
            ++triangles;
            const uint32_t colour = packed(GetPaletteColor(k));
            EXPECT_TRUE(Around(BarX(i), bottom, colour)) << "average " << k << " under bar " << i << ": "
                                                         << std::hex << Pixel(BarX(i), bottom);
        }
        for (int i : tagged) {
            if (!inView(i))
                continue;
            ++stacks;
            const int x = chart->Left + static_cast<int>(screen->BarX(i) - 0.5f);
            const bool above = Around(x, static_cast<int>(PriceY(105)) - 4, packed(tag->TextColor));
            const bool below = Around(x, static_cast<int>(PriceY(99)) + 4, packed(tag->TextColor));
            EXPECT_TRUE(above || below) << "the stack of bar " << i;
        }
    }
    EXPECT_GT(triangles, 3);
    EXPECT_GT(stacks, 3);
}
