// The analysis intraday page as drawn: the reference lines and their legend,
// and the large-trade bands with their cursor, read back from a headless GL
// context.
#include "intradaypixelsfixture.h"

#include "Vexo/widgets/listbox.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/schoolrealtimepanelui.h"

namespace {

constexpr uint32_t kVp = 0xFF40C0F0u;      // text 10022, #f0c040
constexpr uint32_t kYellow = 0xFF00FFFFu;  // the five-day lines
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class AnalysisPixelsTest : public IntradayPixelsTest {
protected:
    AnalyseRealtimeChartUI* OpenAnalysis()
    {
        auto* chart = OpenChart<AnalyseRealtimeChartUI>(kW, kH);
        return chart;
    }
    void DrawAnalysis(AnalyseRealtimeChartUI* chart)
    {
        if (SchoolRealtimePanelUI* school = chart->GetSchoolPanel())
            school->SetVisible(false);
        Draw(chart);
    }
    // How many pixels of a row of the control (y in its own pixels) show the colour.
    int RowCount(const Control* c, int y, uint32_t colour) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(c->Left, c->Top + y, c->Width, 1);
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [colour](uint32_t p) { return Near(p, colour); }));
    }
    int RowOf(AnalyseRealtimeChartUI* chart, double price) const
    {
        const Control* panel = chart->GetChartPanel();
        return static_cast<int>(panel->Height * (chart->GetTopPrice() - price) /
                                (chart->GetTopPrice() - chart->GetBottomPrice()));
    }
};

}  // namespace

TEST_F(AnalysisPixelsTest, ReferenceLinesShowUntilTheLegendHidesThem)
{
    // VP at minute 10 (605); the five-day lines at 604 (dashed) and 606.
    std::vector<Minute> minutes = Walk(30, 600, 0.5f, 10);
    minutes[10].volume = 90;
    SetDailyCloses({600, 602, 604, 606, 608});
    OpenFrame(kListed, Quote{}, minutes);
    frame->GetStock()->lastPrice = 610;
    AnalyseRealtimeChartUI* chart = OpenAnalysis();
    ASSERT_FLOAT_EQ(chart->GetLine(0).value, 605.0f);
    ASSERT_FLOAT_EQ(chart->GetLine(2).value, 604.0f);
    ASSERT_FLOAT_EQ(chart->GetLine(1).value, 606.0f);
    Control* panel = chart->GetChartPanel();
    ListBox* legend = chart->GetLegend();

    struct Case {
        const char* what;
        int toggle;      // legend item pressed before drawing, -1 none
        bool vp, live, past;
    };
    const Case cases[] = {
        {"all three", -1, true, true, true},
        {"VP hidden", 0, false, true, true},
        {"the dashed line hidden too", 4, false, true, false},
        {"VP back", 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.toggle >= 0) {
            ShapeRect rect;
            ASSERT_TRUE(legend->ItemRect(c.toggle, rect));
            legend->handlers.onMouseUp(legend, 1, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        }
        DrawAnalysis(chart);
        // Right of every minute, only the lines cross the rows.
        const int vp = RowCount(panel, RowOf(chart, 605), kVp);
        EXPECT_EQ(vp > panel->Width / 2, c.vp) << vp;
        const int live = RowCount(panel, RowOf(chart, 606), kYellow);
        EXPECT_EQ(live > panel->Width / 2, c.live) << live;
        // The five-day line is dashed: a good share of the row, not all of it.
        const int past = RowCount(panel, RowOf(chart, 604), kYellow);
        if (c.past) {
            EXPECT_GT(past, panel->Width / 4);
            EXPECT_LT(past, panel->Width * 9 / 10);
        } else {
            EXPECT_EQ(past, 0);
        }
    }
}

TEST_F(AnalysisPixelsTest, BandBarsRiseRedAndFallGreenToHalfThePlotWithAWhiteCursor)
{
    OpenFrame(kListed, Quote{}, Walk(60, 600, 0.5f));
    // The first band's running totals: +8 at minute 10, back to 0, -8 at minute 30.
    std::vector<LargeTrade> trades;
    for (int m = 0; m < 60; ++m)
        trades.push_back({m, {m == 10 ? 8 : m == 11 ? -8 : m == 30 ? -8 : m == 31 ? 8 : 0, 0, 0, 0}});
    SetLargeTrades(trades);
    AnalyseRealtimeChartUI* chart = OpenAnalysis();
    // Wide enough bars to read: 60 minutes in view.
    chart->SetVisibleCount(60, true);
    chart->Redraw();
    ASSERT_EQ(chart->GetBandScale(0), 8);
    DrawAnalysis(chart);
    Control* bands = chart->GetBandPanel();
    Control* realtime = chart->GetChartPanel();
    Control* title = Named(chart, "LargeNameLabel");
    const int bandHeight = bands->Height / 4;
    const int plotTop = bands->Top + title->Height;
    const int plot = bandHeight - title->Height;
    const int middle = plotTop + plot / 2;
    auto column = [&](int minute, int from, int to) {
        const int x = realtime->Left + static_cast<int>(chart->GetItemWidth() * minute);
        return gl.ReadRect(x, from, 1, to - from);
    };
    // Minute 10: red from just above the middle line to near the plot top.
    std::vector<uint32_t> up = column(10, plotTop + 2, middle - 1);
    EXPECT_TRUE(std::all_of(up.begin(), up.end(), [](uint32_t p) { return Near(p, kRed); }))
        << std::hex << up.front() << " " << up.back();
    // Minute 30: green below the middle line to near the plot bottom.
    std::vector<uint32_t> down = column(30, middle + 2, plotTop + plot - 2);
    EXPECT_TRUE(std::all_of(down.begin(), down.end(), [](uint32_t p) { return Near(p, kGreen); }))
        << std::hex << down.front() << " " << down.back();
    // Minute 20 (0): neither colour.
    std::vector<uint32_t> flat = column(20, plotTop + 2, plotTop + plot - 2);
    EXPECT_TRUE(std::none_of(flat.begin(), flat.end(), [](uint32_t p) { return Near(p, kRed) || Near(p, kGreen); }));

    // Locked on minute 40: a white line down the whole band panel.
    const int x40 = static_cast<int>(chart->GetItemWidth() * 40);
    chart->OnChartDoubleClick(chart->GetChartPanel(), 1, x40, 50);
    ASSERT_EQ(chart->GetLargeTradeIndex(), 40);
    DrawAnalysis(chart);
    const int lineX = realtime->Left + static_cast<int>(chart->RecordX(chart->GetRecords()[40]));
    int white = 0;
    for (uint32_t p : gl.ReadRect(lineX, bands->Top, 1, bands->Height))
        white += Near(p, kWhite) ? 1 : 0;
    EXPECT_GT(white, bands->Height * 9 / 10);
}

TEST_F(AnalysisPixelsTest, TheAverageLineIsWhiteAndSkipsMinutesWithoutAnAverage)
{
    // Minutes 0-19 average 604; 20-29 have none (0); 30-59 average 604 again.
    std::vector<Minute> minutes = Walk(60, 600, 0.25f);
    for (int i = 0; i < 60; ++i)
        minutes[static_cast<size_t>(i)].average = i >= 20 && i < 30 ? 0.0f : 604.0f;
    OpenFrame(kListed, Quote{}, minutes);
    AnalyseRealtimeChartUI* chart = OpenAnalysis();
    chart->SetVisibleCount(60, true);
    chart->Redraw();
    DrawAnalysis(chart);
    Control* panel = chart->GetChartPanel();
    const int row = RowOf(chart, 604);
    const float w = chart->GetItemWidth();
    struct Case {
        int minute;
        bool line;
    };
    for (const Case& c : {Case{10, true}, Case{25, false}, Case{45, true}}) {
        SCOPED_TRACE(c.minute);
        const int x = static_cast<int>((c.minute + 0.5f) * w);
        bool white = false;
        for (int dy = -1; dy <= 1; ++dy)
            white = white || Near(gl.ReadPixel(panel->Left + x, panel->Top + row + dy), kWhite);
        EXPECT_EQ(white, c.line);
    }
    // Nothing white plunges from the last average before the gap towards a
    // price of 0.
    const int x19 = static_cast<int>(chart->RecordX(chart->GetRecords()[19]));
    const int from = RowOf(chart, 599);
    const std::vector<uint32_t> below = gl.ReadRect(panel->Left + x19 - 1, panel->Top + from, 3, panel->Height - from - 1);
    EXPECT_TRUE(std::none_of(below.begin(), below.end(), [](uint32_t p) { return Near(p, kWhite); }));
}
