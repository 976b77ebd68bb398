// The browse page's intraday chart drawn on a headless GL context: the VP
// line in the colour of its string across the chart when its price is in
// view, and off the axis no line but its tag on the nearest edge, in the
// price column beside the chart (not clipped to it).
#include "intradaypixelsfixture.h"

#include "source/realtime/viewbrowserealtimeui.h"

namespace {

TEST_F(IntradayPixelsTest, BrowseVpLineInViewAndTagOnTheNearestEdgeOffIt)
{
    constexpr uint32_t kVp = 0xFF40C0F0u;  // text 10022, #f0c040
    enum Where { kInside, kAbove, kBelow };
    struct Case {
        const char* what;
        float heavyClose;
        Where where;
    };
    const Case cases[] = {
        {"inside the range", 605, kInside},
        {"above the range", 700, kAbove},
        {"below the range", 500, kBelow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Minute> minutes = Walk(30, 600, 0.5f, 10);
        // The heaviest minute's close alone, so the range keeps to the others.
        minutes[10].volume = 90;
        minutes[10].close = c.heavyClose;
        OpenFrame(kListed, Quote{}, minutes);
        auto* chart = new ViewBrowseRealtimeUI(frame);
        ASSERT_TRUE(chart->Open(false));
        chart->ResizeTo(kW, kH);
        chart->SetVisible(true);
        chart->Update(0.02f);
        if (c.where != kInside) {
            // Zoomed to the minutes after the heavy one: its close is out of view.
            chart->SetVisibleCount(30, false);
            chart->GetMoveBar()->Position = static_cast<int>(12 * chart->GetItemWidth());
            chart->OnMoveScroll(chart->GetMoveBar());
        }
        ASSERT_FLOAT_EQ(chart->GetVpPrice(), c.heavyClose);
        if (FivePriceViewUI* ladder = chart->GetLadderView())
            ladder->SetVisible(false);
        Draw(chart);
        Control* panel = chart->GetChartPanel();
        Control* tag = Named(chart, "NumLabel");
        // A column of the chart far right of every point shows the line or not.
        const std::vector<uint32_t> column = gl.ReadRect(panel->Left + panel->Width - 3, panel->Top, 1, panel->Height);
        const bool line = std::any_of(column.begin(), column.end(), [](uint32_t p) { return Near(p, kVp); });
        EXPECT_EQ(line, c.where == kInside);
        if (c.where != kInside) {
            ASSERT_LT(tag->Left + 1, panel->Left) << "the tag's column lies beside the chart";
            const int y = c.where == kAbove ? panel->Top + 2 : panel->Top + panel->Height - 2;
            const uint32_t p = gl.ReadPixel(tag->Left + 1, y);
            EXPECT_TRUE(Near(p, kVp)) << std::hex << p;
        }
        chart->Close();
        frame->Close();
    }
}

} // namespace
