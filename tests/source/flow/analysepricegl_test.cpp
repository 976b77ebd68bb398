// The price-volume page as drawn on a headless GL context with the
// fixed-metrics font: level bars and their alphas, thin rows as lines, the
// price line changing colour where it crosses the reference, the longer
// views' band boxes, peak line and shaded area, the volume bars and the
// cross-hair, read back pixel by pixel.
#include "analysepricefixture.h"

#include "../realtime/pagepixels.h"

#include <cmath>

namespace {

using pagepixels::Near;

class AnalysePricePixelsTest : public PagePixels<AnalysePriceTest> {
protected:
    void TearDown() override
    {
        manager.reset();
        ShapeDisplay::SetCurrent(nullptr);
        PagePixels<AnalysePriceTest>::TearDown();
    }
    Page* Open()
    {
        Page* page = OpenPrice(kW, kH);
        Run(0.05f);
        return page;
    }
    // How many pixels of the 3 x 3 block around (x, y) show the colour.
    int Around(int x, int y, uint32_t colour) const { return RectCount(x - 1, y - 1, 3, 3, colour); }
    static uint32_t Opaque(uint32_t packed) { return packed | 0xFF000000u; }
};

TEST_F(AnalysePricePixelsTest, TheHighlightedLevelIsOpaqueAndTheOthersHalfSeeThrough)
{
    DayQuote(605, 600, 602, 602);
    Page* page = Open();
    frame->AddMatchToHistogram(603, 40);
    frame->AddMatchToHistogram(601, 20);
    page->RebuildDistribution();
    Control* chart = page->GetWidget("ChartPanel");
    const auto& levels = page->GetDayLevels();
    ASSERT_EQ(levels.size(), 6u);
    const Page::PriceLevel& top = *levels[2];     // 603, the largest
    const Page::PriceLevel& second = *levels[4];  // 601, half of it
    ASSERT_EQ(page->GetTopLevel(), &top);
    page->OnChartMouseMove(chart, 5, static_cast<int>(top.y + top.thickness / 2));
    ASSERT_EQ(page->GetHighlightedLevel(), &top);
    Draw(page);
    const int W = chart->Width;
    const int topY = static_cast<int>(top.y + top.thickness / 2);
    const int secondY = static_cast<int>(second.y + second.thickness / 2);
    // The largest bar spans the chart in its opaque rank colour.
    EXPECT_GT(RowCount(chart, topY, Opaque(top.colour)), 3 * (W - 10));
    // The second is half as long and only half covers the panel.
    const uint32_t half = gl.ReadPixel(chart->Left + W / 4, chart->Top + secondY);
    EXPECT_FALSE(Near(half, Opaque(second.colour)));
    EXPECT_FALSE(Near(half, gl.ReadPixel(chart->Left + W * 3 / 4, chart->Top + secondY)));
    EXPECT_NEAR(static_cast<int>(half & 0xFF), ((second.colour & 0xFF) + (0x1a)) / 2, 4);
    // A level without volume leaves its row as the panel shows it.
    const int emptyY = static_cast<int>(levels[0]->y + levels[0]->thickness / 2);
    EXPECT_TRUE(Near(gl.ReadPixel(chart->Left + W / 4, chart->Top + emptyY),
                     gl.ReadPixel(chart->Left + W * 3 / 4, chart->Top + secondY)));

    // The pointer over the second bar makes it the opaque one.
    page->OnChartMouseMove(chart, 5, secondY);
    Draw(page);
    EXPECT_TRUE(Near(gl.ReadPixel(chart->Left + W / 4, chart->Top + secondY), Opaque(second.colour)));
    EXPECT_FALSE(Near(gl.ReadPixel(chart->Left + W / 4, chart->Top + topY), Opaque(top.colour)));
}

TEST_F(AnalysePricePixelsTest, RowsOfAPixelOrLessAreDrawnAsLines)
{
    DayQuote(14.99, 5.0, 10, 10);
    Page* page = Open();
    frame->AddMatchToHistogram(10.0, 50);
    page->RebuildDistribution();
    ASSERT_EQ(page->GetDayLevels().size(), 1000u);
    ASSERT_LE(page->GetBarThickness(), 1.0f);
    const Page::PriceLevel* top = page->GetTopLevel();
    ASSERT_NE(top, nullptr);
    page->OnChartMouseMove(page->GetWidget("ChartPanel"), 5, 0);
    Draw(page);
    Control* chart = page->GetWidget("ChartPanel");
    // The line lies on the level's own row, and only there.
    const int y = static_cast<int>(top->y);
    int hits = 0;
    for (int dy = -1; dy <= 1; ++dy)
        hits += RowCount(chart, y + dy, Opaque(top->colour)) > 0 ? 1 : 0;
    EXPECT_GT(hits, 0);
    EXPECT_EQ(RowCount(chart, y + 6, Opaque(top->colour)), 0);
}

TEST_F(AnalysePricePixelsTest, ThePriceLineTurnsColourWhereItCrossesTheReference)
{
    DayQuote(604, 600, 602, 602);
    // 600 at 09:00, 604 at 10:30 (crossing 602 half-way), back to the
    // reference at 12:00: that last part keeps the rising side's colour.
    MinuteBars({{901, 600, 5, 603.5f}, {1031, 604, 5, 603.5f}, {1201, 602, 5, 603.5f}});
    Page* page = Open();
    Draw(page);
    Control* chart = page->GetWidget("ChartPanel");
    const auto& series = page->GetSeries();
    ASSERT_EQ(series.size(), 3u);
    const float H = static_cast<float>(chart->Height);
    auto at = [&](size_t i) {
        return std::make_pair(page->GetChartWidth() * series[i].x, page->PriceToY(series[i].price, H));
    };
    // Points of the segment i -> i + 1 at fraction f, in screen pixels.
    auto probe = [&](size_t i, float f) {
        const auto a = at(i), b = at(i + 1);
        return std::make_pair(chart->Left + static_cast<int>(a.first + (b.first - a.first) * f),
                              chart->Top + static_cast<int>(a.second + (b.second - a.second) * f));
    };
    const float cross = 0.5f;
    struct Case {
        const char* what;
        size_t segment;
        float f;
        uint32_t colour;
    } const cases[] = {
        {"below, before the crossing", 0, cross - 0.15f, pagepixels::kGreen},
        {"just before the crossing", 0, cross - 0.04f, pagepixels::kGreen},
        {"just after the crossing", 0, cross + 0.04f, pagepixels::kRed},
        {"above, after the crossing", 0, cross + 0.3f, pagepixels::kRed},
        {"down onto the reference", 1, 0.7f, pagepixels::kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = probe(c.segment, c.f);
        EXPECT_GT(Around(p.first, p.second, c.colour), 0);
        const uint32_t other = c.colour == pagepixels::kRed ? pagepixels::kGreen : pagepixels::kRed;
        EXPECT_EQ(Around(p.first, p.second, other), 0);
    }
}

TEST_F(AnalysePricePixelsTest, LongerViewsDrawBandsThePeakLineAndAFadingArea)
{
    DayQuote(110, 90, 100, 100);
    MatchRows({{100, 1}});
    std::vector<GameCenter::PriceVolume> sums;
    for (int i = 0; i <= 20; ++i)
        sums.push_back({90.0f + i, i == 13 ? 900 : 10 + i});
    center->SetPriceVolumes(3, sums);
    // The line stays under the peak price, so its area does not cover the peak line.
    center->SetKLineHistory(5, kListed, History(40, 20, 96, -0.1f, 10));
    Page* page = Open();
    ChoosePeriod(page, 3);
    Run(0.05f);
    const int selected = page->GetSelectedBand();
    ASSERT_GE(selected, 0);
    const Page::PriceBand& band = page->GetBand(selected);
    ASSERT_FLOAT_EQ(band.peakPrice, 103.0f);
    Draw(page);
    Control* chart = page->GetWidget("ChartPanel");
    const uint32_t colour = Opaque(band.colour);
    // The peak line: 40 dashes across the panel in the band's colour.
    const int y = static_cast<int>(page->PriceToY(band.peakPrice, static_cast<float>(chart->Height)));
    std::vector<uint32_t> row;
    size_t best = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        std::vector<uint32_t> candidate = gl.ReadRect(chart->Left, chart->Top + y + dy, chart->Width, 1);
        const size_t count = static_cast<size_t>(
            std::count_if(candidate.begin(), candidate.end(), [&](uint32_t p) { return Near(p, colour); }));
        if (count > best) {
            best = count;
            row = std::move(candidate);
        }
    }
    ASSERT_GT(best, 0u);
    int dashes = 0;
    bool in = false;
    for (uint32_t p : row) {
        const bool on = Near(p, colour);
        if (on && !in)
            ++dashes;
        in = on;
    }
    EXPECT_GE(dashes, 38);
    EXPECT_LE(dashes, 42);

    // The selected band's box is opaque, the others half see-through.
    Control* num = page->GetWidget("NumLabel");
    const float U = static_cast<float>(chart->Height - 2 * page->GetAxisMargin());
    auto boxPixel = [&](int i) {
        const float h = chart->Height * 0.9f / 10;
        const int top = static_cast<int>(i * U / 10 + chart->Top + page->GetAxisMargin() + h * 0.05f);
        return gl.ReadPixel(num->Left + 3, top + static_cast<int>(h) - 3);
    };
    EXPECT_TRUE(Near(boxPixel(selected), colour));
    const int other = selected == 0 ? 1 : 0;
    EXPECT_FALSE(Near(boxPixel(other), Opaque(page->GetBand(other).colour)));

    // Under the line the area fades: strong just below it, faint at the bottom.
    const auto& series = page->GetSeries();
    ASSERT_EQ(series.size(), 40u);
    const int x = chart->Left + static_cast<int>(page->GetChartWidth() * series[30].x);
    const int lineY = chart->Top + static_cast<int>(page->PriceToY(series[30].price, static_cast<float>(chart->Height)));
    const uint32_t nearLine = gl.ReadPixel(x + 1, lineY + 4);
    const uint32_t nearBottom = gl.ReadPixel(x + 1, chart->Top + chart->Height - 3);
    // The line and the area take the second rank's colour.
    const uint32_t tint = Page::GetRankColor(1).ToRGBA32();
    EXPECT_LT(pagepixels::Distance(nearLine, tint), pagepixels::Distance(nearBottom, tint));
}

TEST_F(AnalysePricePixelsTest, VolumeBarsAreColouredByTheMoveAndTheCrossHairIsWhite)
{
    DayQuote(604, 600, 602, 600);
    // Up, the same, down: red, white, green.
    MinuteBars({{1001, 601, 100, 601}, {1031, 603, 50, 602}, {1101, 603, 100, 602}, {1131, 601, 25, 602}});
    Page* page = Open();
    Control* volume = page->GetWidget("VolumePanel");
    Control* chart = page->GetWidget("ChartPanel");
    Draw(page);
    const auto& series = page->GetSeries();
    // The drawing hides the frame, which lets its stock go: the first bar
    // then compares with its own price.
    const uint32_t want[] = {pagepixels::kWhite, pagepixels::kRed, pagepixels::kWhite, pagepixels::kGreen};
    const int vmax = page->GetVolumeAxisMax();
    for (size_t i = 0; i < series.size(); ++i) {
        SCOPED_TRACE(i);

        const int x = volume->Left + static_cast<int>(page->GetChartWidth() * series[i].x);
        const int bottom = volume->Top + volume->Height - 2;
        EXPECT_TRUE(Near(gl.ReadPixel(x, bottom), want[i]));
        // The bar's height is its share of the axis.
        const int top = volume->Top + static_cast<int>(static_cast<int64_t>(volume->Height) *
                                                       (vmax - series[i].volume) / vmax);
        EXPECT_TRUE(Near(gl.ReadPixel(x, top + 2), want[i]));
        EXPECT_FALSE(Near(gl.ReadPixel(x, top - 3), want[i]));
    }
    // The cross-hair's vertical line runs through both charts.
    page->OnChartDoubleClick(chart, 1, 0, 10);
    ASSERT_TRUE(page->IsCursorShown());
    Send(page, RTContext::kEventKeyDown, 39);
    ASSERT_EQ(page->GetCursorIndex(), 1);
    Draw(page);
    const int cx = page->GetCursorX();
    EXPECT_GT(ColumnCount(chart, cx, pagepixels::kWhite), chart->Height / 2);
    EXPECT_GT(ColumnCount(volume, cx, pagepixels::kWhite), volume->Height / 3);
}

}  // namespace
