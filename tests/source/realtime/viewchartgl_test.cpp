// The compact chart cells as drawn, read back from a headless GL context on
// the program's layout: the white frame, the grey reference and hour lines,
// the line red above and green below the reference, split where it crosses,
// and the shade that is clear at the reference line.
#include "viewchartcellfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/control.h"
#include "pagepixels.h"
#include "platform/headlessgl.h"
#include "source/market/klinebar.h"
#include "source/market/stockinfo.h"
#include "source/realtime/viewchartui.h"
#include "source/realtime/viewexpchartui.h"
#include "source/realtime/viewunitui.h"
#include "support/fixedmetricsfont.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Colour distance without alpha: the shade's blending also writes the
// destination's alpha.
int Distance(uint32_t a, uint32_t b) { return pagepixels::Distance(a | 0xFF000000u, b | 0xFF000000u); }

class ChartCellPixelsTest : public GlScreenTest<ChartCellTest, 800, 560> {
protected:
    void TearDown() override
    {
        manager.reset();
        ShapeDisplay::SetCurrent(nullptr);
        GlScreenTest::TearDown();
    }

    // Opens the cell twice its design size at the top-left corner.
    void Place(CustomUI* cell)
    {
        ASSERT_TRUE(cell->Open(false));
        cell->ResizeTo(720, 480);
        cell->MoveTo(0, 0);
        cell->SetVisible(true);
    }
    // A unit of the stock at 720 x 540 in the top-left corner, showing the
    // bars from the first; null when it did not open.
    ViewUnitUI* OpenUnit(StockInfo& stock, const std::vector<KLineBar>& bars)
    {
        auto* unit = new ViewUnitUI;
        unit->SetStock(&stock);
        if (!unit->Open(false))
            return nullptr;
        unit->ResizeTo(720, 540);
        unit->MoveTo(0, 0);
        unit->SetVisible(true);
        unit->Bars() = bars;
        unit->Zoom(0);
        return unit;
    }
    // Whether some pixel within d of (x, y) passes the test.
    bool Around(int x, int y, int d, const std::function<bool(uint32_t)>& test)
    {
        for (int dy = -d; dy <= d; ++dy)
            for (int dx = -d; dx <= d; ++dx)
                if (test(gl.ReadPixel(x + dx, y + dy)))
                    return true;
        return false;
    }
    static int R(uint32_t p) { return p & 0xFF; }
    static int G(uint32_t p) { return (p >> 8) & 0xFF; }
};

TEST_F(ChartCellPixelsTest, TheLineChangesColourWhereItCrossesTheReference)
{
    auto* cell = new ViewExpChartUI;
    cell->SetIndex(3001);
    Place(cell);
    // High and low equally far from the previous close keep the range 105..95.
    SubscribedExponent* index = Index(cell->GetQuoteTopic(), 105, 95, 100);
    IndexRow(index, 105, 100, 9, 0, 0);
    IndexRow(index, 95, 100, 11, 15, 0);
    IndexRow(index, 100, 100, 13, 30, 0);
    cell->RebuildChart();
    ASSERT_EQ(cell->GetBars().size(), 3u);
    ASSERT_FLOAT_EQ(cell->GetPriceTop(), 105.0f);
    Draw();
    Control* panel = Named(cell, "ChartPanel");
    ASSERT_NE(panel, nullptr);
    const int L = panel->Left, T = panel->Top, W = panel->Width, H = panel->Height, mid = H / 2;
    auto white = [](uint32_t p) { return Distance(p, pagepixels::kWhite) <= 3; };
    auto grey = [](uint32_t p) { return Distance(p, pagepixels::kGrid) <= 6; };
    auto red = [](uint32_t p) { return Distance(p, pagepixels::kRed) <= 6; };
    auto green = [](uint32_t p) { return Distance(p, pagepixels::kGreen) <= 6; };

    EXPECT_TRUE(Around(L + W / 3, T, 1, white)) << "the frame's top";
    EXPECT_TRUE(Around(L + W / 3, T + H, 1, white)) << "the frame's bottom";
    EXPECT_TRUE(Around(L + W / 8, T + mid, 1, grey)) << "the reference line under a clear shade";
    // 10:00 is W / 4.5 from the left; above the line nothing covers it.
    EXPECT_TRUE(Around(L + static_cast<int>(W / 4.5f), T + 10, 1, grey)) << "an hour line";
    // The first half falls from the top-left corner to the middle of the
    // chart at a quarter of the width, the second on to the bottom.
    const float xc = W / 4.0f;
    const int x1 = static_cast<int>(xc / 3), y1 = static_cast<int>(static_cast<float>(mid) / 3);
    EXPECT_TRUE(Around(L + x1, T + y1, 2, red)) << "red above the reference";
    const int x2 = static_cast<int>(xc * 5 / 3), y2 = static_cast<int>(mid + mid * 2.0f / 3);
    EXPECT_TRUE(Around(L + x2, T + y2, 2, green)) << "green below it";
    // The shade: reddish above, greenish below, and clear at the crossing.
    const uint32_t above = gl.ReadPixel(L + x1, T + (y1 + mid) / 2);
    EXPECT_GT(R(above), G(above) + 8) << std::hex << above;
    const uint32_t below = gl.ReadPixel(L + x2, T + (y2 + mid) / 2);
    EXPECT_GT(G(below), R(below) + 8) << std::hex << below;
    // Right next to the crossing the shade is as good as clear.
    const uint32_t background = gl.ReadPixel(L + W - 4, T + 4);
    const uint32_t crossing = gl.ReadPixel(L + static_cast<int>(xc), T + mid - 4);
    EXPECT_LE(Distance(crossing, background), 4) << std::hex << crossing << " " << background;
}

TEST_F(ChartCellPixelsTest, HourLinesFollowTheStocksSession)
{
    struct Case {
        int seconds;
        bool afternoon;
    };
    for (const Case c : {Case{16200, false}, Case{21600, true}}) {
        SCOPED_TRACE(c.seconds);
        StockInfo stock(kListed);
        stock.tradingSeconds = c.seconds;
        auto* cell = new ViewChartUI;
        cell->SetStock(&stock);
        Place(cell);
        Draw();
        Control* panel = Named(cell, "ChartPanel");
        const int L = panel->Left, T = panel->Top, W = panel->Width;
        auto grey = [](uint32_t p) { return Distance(p, pagepixels::kGrid) <= 6; };
        // Without bars: the frame, the hour lines and the reference still show.
        const int x13 = static_cast<int>(4.0f * W * 3600 / c.seconds);
        EXPECT_TRUE(Around(L + x13, T + 20, 1, grey)) << "13:00";
        const int x14 = static_cast<int>(5.0f * W * 3600 / c.seconds);
        if (c.afternoon) {
            EXPECT_TRUE(Around(L + x14, T + 20, 1, grey)) << "14:00";
        }
        EXPECT_TRUE(Around(L + W / 3, T + panel->Height / 2, 1, grey)) << "the reference";
        cell->Close();
        manager->Update(0.0f);
    }
}

// A unit's candles: a rising bar's body red, a falling one's green, and
// their volumes under them in the colour of the change from the bar before.
TEST_F(ChartCellPixelsTest, UnitCandlesAndVolumesTakeTheirChangesColours)
{
    StockInfo stock(kListed);
    std::vector<KLineBar> bars;
    for (int i = 0; i < 10; ++i) {
        KLineBar bar;
        const bool rise = i % 2 == 0;
        bar.open = rise ? 100.0f : 104.0f;
        bar.close = rise ? 104.0f : 100.0f;
        bar.high = 105.0f;
        bar.low = 99.0f;
        bar.volume = 10;
        bars.push_back(bar);
    }
    ViewUnitUI* unit = OpenUnit(stock, bars);
    ASSERT_NE(unit, nullptr);
    Draw();
    Control* chart = Named(unit, "ChartPanel");
    Control* volume = Named(unit, "VolumePanel");
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(volume, nullptr);
    const float w = unit->GetBarWidth();
    ASSERT_GT(w, 4.0f);
    const float range = unit->GetPriceTop() - unit->GetPriceBottom();
    ASSERT_GT(range, 0.0f);
    // The middle of the bodies (102) away from the wick at the centre.
    const int bodyY = chart->Top + static_cast<int>((unit->GetPriceTop() - 102.0f) * chart->Height / range);
    auto red = [](uint32_t p) { return Distance(p, pagepixels::kRed) <= 6; };
    auto green = [](uint32_t p) { return Distance(p, pagepixels::kGreen) <= 6; };
    for (int i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int x = chart->Left + static_cast<int>((i + 0.5f) * w + 0.25f * w);
        const uint32_t body = gl.ReadPixel(x, bodyY);
        EXPECT_TRUE(i % 2 == 0 ? red(body) : green(body)) << std::hex << body;
        const uint32_t bar = gl.ReadPixel(x, volume->Top + volume->Height - 2);
        EXPECT_TRUE(i % 2 == 0 ? red(bar) : green(bar)) << std::hex << bar;
    }
}

}  // namespace

// The grid rows of a unit's price and volume charts: one pixel high, of
// their exact colours, across the panel where no bar covers them, with the
// rows beside them left as the background. Four bars give no averages, so
// the gaps between the bars show the rows alone.
TEST_F(ChartCellPixelsTest, UnitGridRowsAreOnePixelOfTheirColour)
{
    StockInfo stock(kListed);
    std::vector<KLineBar> bars;
    for (int i = 0; i < 4; ++i) {
        KLineBar bar;
        bar.open = 100.0f + static_cast<float>(i);
        bar.close = 101.0f + static_cast<float>(i);
        bar.high = 102.0f + static_cast<float>(i);
        bar.low = 99.0f + static_cast<float>(i);
        bar.volume = 3 + i;
        bars.push_back(bar);
    }
    ViewUnitUI* unit = OpenUnit(stock, bars);
    ASSERT_NE(unit, nullptr);
    unit->ComputeScales();
    Draw();
    Control* chart = Named(unit, "ChartPanel");
    Control* volume = Named(unit, "VolumePanel");
    Control* background = Named(unit, "BgPanel");
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(background, nullptr);
    const uint32_t priceGrid = 0xFF4C4C4Cu;  // 76 / 255
    const uint32_t back = gl.ReadPixel(background->Left + 2, chart->Top + 2);
    ASSERT_NE(back, priceGrid);
    const float w = unit->GetBarWidth();
    ASSERT_GT(w, 8.0f);
    // Between the bodies of bars i - 1 and i.
    std::vector<int> gaps;
    for (int i = 1; i < 4; ++i)
        gaps.push_back(chart->Left + static_cast<int>(static_cast<float>(i) * w));
    gaps.push_back(chart->Left + 1);
    ASSERT_EQ(unit->GetAxisLabels().size(), 4u);
    struct Row {
        const Control* panel;
        int y;
        uint32_t colour;
    };
    std::vector<Row> rows;
    for (const ViewUnitUI::AxisLabel& label : unit->GetAxisLabels())
        if (label.y > 0 && label.y < chart->Height - 1)
            rows.push_back({chart, label.y, priceGrid});
    rows.push_back({volume, 0, pagepixels::kGrid});
    rows.push_back({volume, volume->Height / 2, pagepixels::kGrid});
    ASSERT_GE(rows.size(), 4u);
    for (const Row& row : rows) {
        for (int x : gaps) {
            SCOPED_TRACE(testing::Message() << "row " << row.y << " of " << (row.panel == chart ? "prices" : "volumes")
                                            << ", x " << x);
            const int y = row.panel->Top + row.y;
            EXPECT_EQ(gl.ReadPixel(x, y), row.colour);
            EXPECT_NE(gl.ReadPixel(x, y - 1), row.colour);
            EXPECT_NE(gl.ReadPixel(x, y + 1), row.colour);
        }
    }
}

// A unit partly out of the window draws its part inside as it would be drawn
// with the whole unit in view: the strip of the unit left inside, read back,
// matches the same strip of the unit drawn whole.
TEST_F(ChartCellPixelsTest, UnitPartlyOutOfTheWindowDrawsItsPartInside)
{
    StockInfo stock(kListed);
    auto* unit = new ViewUnitUI;
    unit->SetStock(&stock);
    ASSERT_TRUE(unit->Open(false));
    unit->ResizeTo(720, 540);
    unit->SetVisible(true);
    std::vector<KLineBar>& bars = unit->Bars();
    bars.clear();
    for (int i = 0; i < 30; ++i) {
        KLineBar bar;
        const float base = 100.0f + static_cast<float>(i % 7);
        bar.open = base;
        bar.close = base + (i % 2 ? 1.5f : -1.5f);
        bar.high = base + 2.0f;
        bar.low = base - 2.0f;
        bar.volume = 5 + i % 4;
        bar.texts[2] = i % 10 == 0 ? "10" : "";
        bars.push_back(bar);
    }
    ComputeIndicators(bars);
    unit->Zoom(0);
    const Point size = unit->GetClientSize();
    ASSERT_EQ(size.x, 720);
    const struct {
        const char* name;
        int x, y;  // where the unit goes
        int left, top, width, height;  // the strip inside the window, in the unit's pixels
    } cases[] = {
        {"only its right edge in", 60 - size.x, 0, size.x - 60, 0, 60, 540},
        {"only its left edge in", kW - 40, 0, 0, 0, 40, 540},
        // The volumes, above the row of date stamps.
        {"only its volumes in", 0, -360, 0, 360, 720, 100},
    };
    // Away from the window's edges, where stamps reaching past the unit
    // would be cut.
    const int inX = 40, inY = 10;
    unit->MoveTo(inX, inY);
    Draw();
    std::vector<std::vector<uint32_t>> whole;
    for (const auto& c : cases)
        whole.push_back(gl.ReadRect(inX + c.left, inY + c.top, c.width, c.height));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        unit->MoveTo(c.x, c.y);
        Draw();
        const std::vector<uint32_t> part = gl.ReadRect(c.x + c.left, c.y + c.top, c.width, c.height);
        EXPECT_EQ(part, whole[i]);
        // The charts' own colours: candles, volumes or axis stamps.
        const auto drawn = std::count_if(part.begin(), part.end(), [](uint32_t p) {
            return p == pagepixels::kRed || p == pagepixels::kGreen || p == pagepixels::kWhite;
        });
        EXPECT_GT(drawn, 0);
    }
}
