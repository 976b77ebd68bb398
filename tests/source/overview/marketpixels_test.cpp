// The mini charts drawn on an off-screen GL context with the fixed-metrics
// font: the day's line red above the reference and green below it, changing
// at the crossing, the fill following it and clear at the reference line,
// and no line or fill on a chart without a range.
#include "tabpixels.h"

namespace {

int Red(uint32_t p) { return static_cast<int>(p & 0xFF); }
int Green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
bool Reddish(uint32_t p) { return Red(p) > Green(p) + 20; }
bool Greenish(uint32_t p) { return Green(p) > Red(p) + 20; }

class MarketPixels : public TabPixels {
protected:
    void SetUp() override
    {
        TabPixels::SetUp();
        if (HasFatalFailure())
            return;
        page = ShowPage();
        panel = Named(page, "TSEChartPanel");
        ASSERT_NE(panel, nullptr);
        if (!StartGL())
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
    }
    // The TSE chart over the span: values at evenly spaced seconds.
    void SetDay(const std::vector<float>& values, float top, float bottom)
    {
        auto& series = page->EditSeries(MarketUI::kTSE);
        series.clear();
        for (size_t i = 0; i < values.size(); ++i) {
            MarketUI::ChartPoint point;
            point.seconds = static_cast<int>(MarketUI::kIndexSpan * i / (values.size() - 1));
            point.value = values[i];
            series.push_back(point);
        }
        page->SetBounds(MarketUI::kTSE, MarketUI::Bounds{top, bottom});
        MarketUI::Bounds ignored;
        MarketUI::BuildAxis(top, bottom, (top + bottom) / 2, panel->Height, ignored,
                            page->EditAxisRows(MarketUI::kTSE));
    }
    void Paint()
    {
        PaintFrame([this] { panel->handlers.onPaint(panel); });
    }
    // The column's pixels inside the panel, from its top down.
    std::vector<uint32_t> Column(int x) const { return gl.ReadRect(panel->Left + x, panel->Top + 1, 1, panel->Height - 2); }

    MarketUI* page = nullptr;
    Control* panel = nullptr;
};

TEST_F(MarketPixels, TheLineAndFillChangeColourAtTheReferenceCrossing)
{
    // 103 at the open, 97 at mid-day: the line crosses the reference (100,
    // the middle of 104 and 96) a quarter of the way across.
    SetDay({103, 97, 103}, 104, 96);
    Paint();
    const int w = panel->Width, y0 = panel->Height / 2;
    const int crossing = w / 4;
    const struct {
        const char* name;
        int x;
        bool red;
    } columns[] = {
        {"well before the crossing", w / 10, true},
        {"just before the crossing", crossing - 3, true},
        {"just after the crossing", crossing + 3, false},
        {"at mid-day", w / 2, false},
        {"after the second crossing", 3 * w / 4 + 3, true},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.name);
        int red = 0, green = 0;
        for (uint32_t p : Column(c.x)) {
            red += Reddish(p) ? 1 : 0;
            green += Greenish(p) ? 1 : 0;
        }
        EXPECT_GT(c.red ? red : green, 0);
        EXPECT_EQ(c.red ? green : red, 0);
    }
    // Above the reference the colour sits above the line, below it under.
    const std::vector<uint32_t> early = Column(w / 10);
    for (int y = y0 + 2; y < static_cast<int>(early.size()); ++y)
        EXPECT_FALSE(Reddish(early[y]) || Greenish(early[y])) << y;
    const std::vector<uint32_t> noon = Column(w / 2);
    for (int y = 0; y < y0 - 2; ++y)
        EXPECT_FALSE(Reddish(noon[y]) || Greenish(noon[y])) << y;
}

// The scale's figures beside the chart: those above the middle row red, those
// below green, the middle one white, whatever the day's range.
TEST_F(MarketPixels, ScaleFiguresAboveTheMiddleAreRedBelowGreenOnItWhite)
{
    const Control* label = Named(page, "TwseLabel");
    ASSERT_NE(label, nullptr);
    const struct {
        const char* name;
        float top, bottom;
    } days[] = {{"a narrow day", 104, 96}, {"a wide day", 23500, 22100}};
    for (const auto& day : days) {
        SCOPED_TRACE(day.name);
        SetDay({day.top, day.bottom, day.top}, day.top, day.bottom);
        Paint();
        const std::vector<MarketUI::AxisRow>& rows = page->GetAxisRows(MarketUI::kTSE);
        const int n = static_cast<int>(rows.size());
        ASSERT_GE(n, 3);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            int red = 0, green = 0, white = 0;
            const int top = panel->Top + rows[static_cast<size_t>(i)].y - label->Height / 2;
            for (uint32_t p : gl.ReadRect(label->Left, top, label->Width, label->Height)) {
                red += Reddish(p) ? 1 : 0;
                green += Greenish(p) ? 1 : 0;
                white += Red(p) > 200 && Green(p) > 200 && Blue(p) > 200 ? 1 : 0;
            }
            const int expected = i < n / 2 ? 0 : i > n / 2 ? 1 : 2;
            EXPECT_EQ(red > 0, expected == 0) << red;
            EXPECT_EQ(green > 0, expected == 1) << green;
            EXPECT_EQ(white > 0, expected == 2) << white;
        }
    }
}

TEST_F(MarketPixels, TheFillFadesToClearAtTheReferenceLine)
{
    SetDay({104, 104}, 104, 96);
    Paint();
    const std::vector<uint32_t> column = Column(panel->Width / 3);
    const int y0 = panel->Height / 2;
    // Strong near the line at the top, faint next to the reference.
    const uint32_t high = column[2];
    const uint32_t low = column[y0 - 3];
    EXPECT_TRUE(Reddish(high));
    EXPECT_GT(Red(high), 200);
    EXPECT_LT(Red(low), 40);
    EXPECT_LE(Green(low) + Blue(low), Red(low) + 8);
    // Fading all the way (rows clear of the grid lines at quarters).
    const int h = panel->Height;
    const int rows[] = {h / 10, h / 5, h / 3, 9 * h / 20};
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_GT(Red(column[rows[i]]), Red(column[rows[i + 1]])) << rows[i];
}

TEST_F(MarketPixels, AChartWithoutARangeDrawsNoLineAndNoFill)
{
    const struct {
        const char* name;
        float top, bottom;
    } cases[] = {
        {"top equals bottom", 100, 100},
        {"no data yet", 0, 9999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetDay({100, 110, 90}, c.top, c.bottom);
        page->SetBounds(MarketUI::kTSE, MarketUI::Bounds{c.top, c.bottom});
        Paint();
        int coloured = 0;
        for (int x = panel->Width / 10; x < panel->Width; x += panel->Width / 10)
            for (uint32_t p : Column(x))
                coloured += Reddish(p) || Greenish(p) ? 1 : 0;
        EXPECT_EQ(coloured, 0);
    }
}

TEST_F(MarketPixels, AnEmptyChartDrawsItsGridWithZeroLabels)
{
    page->EditSeries(MarketUI::kTSE).clear();
    Paint();
    const int s = panel->Height / 4;
    const uint32_t grid = gl.ReadPixel(panel->Left + panel->Width / 2, panel->Top + s);
    EXPECT_EQ(Red(grid), 76);
    EXPECT_EQ(Green(grid), 76);
    EXPECT_EQ(Blue(grid), 76);
    const uint32_t between = gl.ReadPixel(panel->Left + panel->Width / 2, panel->Top + s + s / 2);
    EXPECT_EQ(Red(between), 0);
}

} // namespace
