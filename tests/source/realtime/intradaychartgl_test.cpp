// The intraday chart as drawn: read back from a headless GL context with the
// fixed-metrics font, on the warrant page's layout, the Taiwan clock set by
// the test.
#include "intradaypixelsfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/widgets/label.h"

#include <string>
#include <vector>

TEST_F(IntradayPixelsTest, TheLineIsRedAboveTheCloseAndGreenBelowAndTheShadeFadesToIt)
{
    PlainIntradayChart* chart = RisingDay(10);
    Draw(chart);
    Control* panel = chart->GetChartPanel();
    const float w = chart->GetItemWidth();
    struct Case {
        int minute;
        bool red;
    };
    for (const Case& c : {Case{4, false}, Case{12, false}, Case{28, true}, Case{36, true}}) {
        SCOPED_TRACE(c.minute);
        // The middle of the segment that ends at this minute.
        const int x = static_cast<int>((c.minute - 0.5f) * w);
        EXPECT_EQ(ColumnShows(panel, x, kRed), c.red);
        EXPECT_EQ(ColumnShows(panel, x, kGreen), !c.red);
    }
    // Just above the close's row the shade has faded to nothing; near the
    // line it is clearly red.
    const int refY = static_cast<int>(panel->Height * (chart->GetTopPrice() - 600) /
                                      (chart->GetTopPrice() - chart->GetBottomPrice()));
    const int x = static_cast<int>(36 * w);
    EXPECT_LE(Distance(gl.ReadPixel(panel->Left + x, panel->Top + refY - 2), kChartBg), 4)
        << std::hex << gl.ReadPixel(panel->Left + x, panel->Top + refY - 2);
    const int lineY = static_cast<int>(panel->Height * (chart->GetTopPrice() - 608) /
                                       (chart->GetTopPrice() - chart->GetBottomPrice()));
    const uint32_t shaded = gl.ReadPixel(panel->Left + x, panel->Top + lineY + 3);
    EXPECT_GT(static_cast<int>(shaded & 0xFF), 0x1E + 20) << std::hex << shaded;
}

TEST_F(IntradayPixelsTest, VolumeBarsAreBlueAndADayWithoutVolumeDrawsNoLine)
{
    PlainIntradayChart* chart = RisingDay(10);
    Draw(chart);
    Control* volume = chart->GetVolumePanel();
    const int x = static_cast<int>(10 * chart->GetItemWidth());
    EXPECT_TRUE(Near(gl.ReadPixel(volume->Left + x, volume->Top + volume->Height - 2), kVolume))
        << std::hex << gl.ReadPixel(volume->Left + x, volume->Top + volume->Height - 2);
    chart->Close();
    frame->Close();

    chart = RisingDay(0);
    Draw(chart);
    Control* panel = chart->GetChartPanel();
    const int lineX = static_cast<int>(30.5f * chart->GetItemWidth());
    EXPECT_FALSE(ColumnShows(panel, lineX, kRed));
    EXPECT_FALSE(ColumnShows(chart->GetVolumePanel(), lineX, kVolume));
}

TEST_F(IntradayPixelsTest, TheHaloShowsOnTheLastMinuteOnlyInSession)
{
    struct Case {
        const char* what;
        int hour, minute;
        bool halo;
    };
    const Case cases[] = {
        {"in session", 9, 45, true},
        {"before the open", 8, 30, false},
        {"after the close", 13, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetClock(c.hour, c.minute, 0);
        Quote q;
        q.dayHigh = 620;
        // The day's high comes before the last minute, so its mark stays clear.
        std::vector<Minute> minutes = Walk(41, 600.5f, 0.5f, 10);
        minutes.back().close = minutes.back().high = 615;
        OpenFrame(kListed, q, minutes);
        PlainIntradayChart* chart = OpenChart();
        chart->Update(0.98f);  // the blink near its brightest
        Draw(chart);
        Control* panel = chart->GetChartPanel();
        const auto& last = chart->GetRecords().back();
        const int x = static_cast<int>(chart->RecordX(last));
        const int y = static_cast<int>(panel->Height * (chart->GetTopPrice() - last.close) /
                                       (chart->GetTopPrice() - chart->GetBottomPrice()));
        // Right of the last point, clear of the line, inside the halo.
        const uint32_t p = gl.ReadPixel(panel->Left + x + 6, panel->Top + y - 6);
        EXPECT_EQ(Near(p, kRed), c.halo) << std::hex << p;
        chart->Close();
        frame->Close();
    }
}

TEST_F(IntradayPixelsTest, AWarrantVpOffTheChartShowsItsTagAtTheEdgeButNoLine)
{
    constexpr uint32_t kVp = 0xFF40C0F0u;  // text 10022, #f0c040
    struct Case {
        const char* what;
        float heavyClose;
        bool line;
    };
    const Case cases[] = {
        {"inside the range", 605, true},
        {"above the range", 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Minute> minutes = Walk(30, 600, 0.5f, 10);
        // The heaviest minute's close alone, so the range keeps to the others.
        minutes[10].volume = 90;
        minutes[10].close = c.heavyClose;
        OpenFrame(kListed, Quote{}, minutes);
        auto* chart = new WarrantRealtimeChartUI(frame);
        ASSERT_TRUE(chart->Open(false));
        chart->ResizeTo(kW, kH);
        chart->SetVisible(true);
        chart->Update(0.02f);
        if (!c.line) {
            // Zoomed to the minutes after the heavy one: its close is out of view.
            chart->SetVisibleCount(30, false);
            chart->GetMoveBar()->Position = static_cast<int>(12 * chart->GetItemWidth());
            chart->OnMoveScroll(chart->GetMoveBar());
        }
        ASSERT_FLOAT_EQ(chart->GetVpValue(), c.heavyClose);
        frame->SetVisible(false);
        if (FivePriceViewUI* book = chart->GetFivePrice())
            book->SetVisible(false);
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        manager->Draw();
        glDisplay.End2D();
        Control* panel = chart->GetChartPanel();
        Control* tag = Named(chart, "NumLabel");
        // A row of the chart far right of every point shows the line or not.
        const std::vector<uint32_t> column = gl.ReadRect(panel->Left + panel->Width - 3, panel->Top, 1, panel->Height);
        const bool line = std::any_of(column.begin(), column.end(), [](uint32_t p) { return Near(p, kVp); });
        EXPECT_EQ(line, c.line);
        if (!c.line) {
            // The tag sits on the top edge, in the VP colour.
            const uint32_t p = gl.ReadPixel(tag->Left + 1, panel->Top + 2);
            EXPECT_TRUE(Near(p, kVp)) << std::hex << p;
        }
        chart->Close();
        frame->Close();
    }
}

// The locked cursor's price box beside the chart and its time box under it
// are painted over the price column and the hour times: no figure or time
// may read through them (a figure kept under the box shows its digits
// around the cursor's own).
TEST_F(IntradayPixelsTest, TheLockedCursorsBoxesHideTheFiguresAndTimesUnderThem)
{
    struct Case {
        const char* what;
        int minute;
    };
    const Case cases[] = {
        {"on the hour (10:00) and a price between figures", 60},
        {"at the day's low, at the foot of the column", 0},
        {"at the day's high, at the top of the column", 89},
        {"between hours", 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quote q;
        q.dayHigh = 645;
        q.dayLow = 600;
        OpenFrame(kListed, q, Walk(90, 600, 0.5f, 10));
        auto* chart = new WarrantRealtimeChartUI(frame);
        ASSERT_TRUE(chart->Open(false));
        chart->ResizeTo(kW, kH);
        chart->SetVisible(true);
        chart->Update(0.02f);
        PointAt(chart, c.minute);
        ASSERT_TRUE(chart->IsLocked());
        ASSERT_EQ(chart->GetCursorIndex(), c.minute);
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        Draw(chart);
        ShapeDisplay::SetTextObserver(nullptr);
        const Control* panel = chart->GetChartPanel();
        auto* yLabel = dynamic_cast<Label*>(Named(chart, "YLabel"));
        auto* xLabel = dynamic_cast<Label*>(Named(chart, "XLabel"));
        ASSERT_NE(yLabel, nullptr);
        ASSERT_NE(xLabel, nullptr);
        // Where the cursor's boxes were painted.
        const int cy = chart->GetCursorPixelY();
        const int cx = chart->GetCursorPixelX();
        const ShapeRect priceBox(yLabel->Left, panel->Top + cy - yLabel->Height / 2, yLabel->Left + yLabel->Width,
                                 panel->Top + cy - yLabel->Height / 2 + yLabel->Height);
        const int timeLeft =
            panel->Left + std::min(std::max(cx - xLabel->Width / 2, 0), panel->Width - xLabel->Width);
        const int below = panel->Top + panel->Height;
        const ShapeRect timeBox(timeLeft, below, timeLeft + xLabel->Width, below + 2 * xLabel->Height);
        int ownPrice = 0, ownTime = 0;
        for (const ShapeDisplay::DrawnText& t : texts) {
            if (t.text.find_first_not_of(' ') == std::string::npos)
                continue;
            const auto meets = [&t](const ShapeRect& r, int rows) {
                const int w = std::min(t.box.right, r.right) - std::max(t.box.left, r.left);
                const int h = std::min(t.box.bottom, r.bottom) - std::max(t.box.top, r.top);
                return w > 2 && h > rows;
            };
            const bool inPrice = meets(priceBox, 2);
            const bool inTime = meets(timeBox, 2);
            if (inPrice && t.text == yLabel->Caption) {
                ++ownPrice;
                continue;
            }
            if (inTime && t.text == xLabel->Caption) {
                ++ownTime;
                continue;
            }
            EXPECT_FALSE(inPrice) << "\"" << t.text << "\" under the cursor's price " << yLabel->Caption;
            EXPECT_FALSE(inTime) << "\"" << t.text << "\" under the cursor's time " << xLabel->Caption;
        }
        EXPECT_EQ(ownPrice, 1);
        EXPECT_EQ(ownTime, 1);
        chart->Close();
        frame->Close();
    }
}

// The read-out above the chart is a line or two of figures: however the
// window scales the box against the text, it never grows a scroll bar (a
// bar of its own height, grey arrow buttons beside the chart's buttons).
TEST_F(IntradayPixelsTest, TheReadOutNeverShowsAScrollBar)
{
    const struct {
        int width, height;
    } sizes[] = {{1440, 360}, {1115, 290}, {1440, 220}, {900, 160}};
    OpenFrame(kListed, Quote{}, Walk(40, 600, 0.5f, 10));
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        auto* chart = new WarrantRealtimeChartUI(frame);
        ASSERT_TRUE(chart->Open(false));
        chart->ResizeTo(size.width, size.height);
        chart->SetVisible(true);
        chart->Update(0.02f);
        Draw(chart);
        auto* readOut = dynamic_cast<HTMLViewer*>(Named(chart, "Description"));
        ASSERT_NE(readOut, nullptr);
        ASSERT_GE(readOut->Document.Count(), 1);
        ASSERT_NE(readOut->GetVScrollBar(), nullptr);
        EXPECT_FALSE(readOut->GetVScrollBar()->Visible);
        chart->Close();
    }
}
