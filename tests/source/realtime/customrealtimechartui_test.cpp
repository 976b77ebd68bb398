// The intraday chart base: session and ticks, limits, the displayed range
// and price labels, the cursor and its keys, School signals and the data
// events, on the warrant page's layout over a page frame filled by hand.
#include "intradaychartfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/market/stringpreset.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/fightingviewui.h"
#include "source/realtime/viewbrowserealtimeui.h"
#include "source/realtime/warrantrealtimechartui.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

bool SameColour(const Color& a, const Color& b)
{
    return std::fabs(a.r - b.r) < 0.002f && std::fabs(a.g - b.g) < 0.002f && std::fabs(a.b - b.b) < 0.002f &&
           std::fabs(a.a - b.a) < 0.002f;
}

}  // namespace

TEST_F(IntradayChartTest, TheSessionFollowsTheMarketAndStartsUnzoomed)
{
    struct Case {
        const char* code;
        int items;
        std::vector<std::string> ticks;
    };
    const Case cases[] = {
        {kListed, 270, {"09:00", "10:00", "11:00", "12:00", "13:00"}},
        {kEmerging, 360, {"09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OpenFrame(c.code, Quote{}, Walk(20, 600, 0.5f));
        PlainIntradayChart* chart = OpenChart();
        EXPECT_EQ(chart->GetItemCount(), c.items);
        EXPECT_EQ(chart->GetMaxVisible(), c.items);
        EXPECT_EQ(chart->GetVisibleCount(), c.items);
        EXPECT_FLOAT_EQ(chart->GetScrollOffset(), 0.0f);
        ASSERT_EQ(chart->GetHourTicks().size(), c.ticks.size());
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(chart->GetHourTicks()[i].text, c.ticks[i]);
            EXPECT_FLOAT_EQ(chart->GetHourTicks()[i].position, 3600.0f * i / (c.items * 60));
        }
        chart->Close();
        frame->Close();
    }
}

TEST_F(IntradayChartTest, LimitsComeFromTheQuoteOrTenPercentOrNone)
{
    struct Case {
        const char* what;
        double limitUp, limitDown, dayHigh, dayLow;
        double up, down;
    };
    const Case cases[] = {
        {"the quote's own limits", 650, 550, 610, 595, 650, 550},
        {"no real limit: ten percent", 9999, 0.01, 610, 595, 600 * static_cast<double>(1.1f),
         600 * static_cast<double>(0.9f)},
        {"no real limit, the day above it: none", 9999, 0.01, 700, 595, 0, 0},
        {"no real limit, the day below it: none", 9990, 0.01, 610, 500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quote q;
        q.limitUp = c.limitUp;
        q.limitDown = c.limitDown;
        q.dayHigh = c.dayHigh;
        q.dayLow = c.dayLow;
        OpenFrame(kListed, q, Walk(20, 600, 0.5f));
        PlainIntradayChart* chart = OpenChart();
        EXPECT_NEAR(chart->GetLimitUp(), c.up, 1e-6);
        EXPECT_NEAR(chart->GetLimitDown(), c.down, 1e-6);
        // The mode button shows the limit range, unless there are no limits.
        auto* mode = dynamic_cast<Button*>(Named(chart, "ModeButton"));
        ASSERT_NE(mode, nullptr);
        const double autoTop = chart->GetTopPrice();
        mode->Down = true;
        chart->OnModeClick(mode);
        EXPECT_NEAR(chart->GetTopPrice(), c.up > 0 ? c.up : autoTop, 1e-6);
        mode->Down = false;
        chart->OnModeClick(mode);
        EXPECT_NEAR(chart->GetTopPrice(), autoTop, 1e-6);
        chart->Close();
        frame->Close();
    }
}

TEST_F(IntradayChartTest, TheRangeIsSymmetricWideOrFlatAndTightWhenZoomedIn)
{
    // Chart panel height after the bottom panel folds: the mark and sign
    // labels are 20 pixels.
    struct Case {
        const char* what;
        std::vector<Minute> minutes;
        int visible;
        double limitUp, limitDown;
        double top, bottom;  // before the label margins (checked separately)
    };
    const Case cases[] = {
        {"more than 90 minutes: about the close", Walk(30, 600, 0.5f), 270, 660, 540, 614.5, 585.5},
        {"a flat day: about the close", Walk(30, 600, 0.0f), 60, 660, 540, 600, 600},
        {"zoomed in: ten percent over, twenty under", Walk(30, 600, 0.5f), 30, 660, 540, 614.5 + 1.45,
         600 - 0.2 * (614.5 + 1.45 - 600)},
        {"zoomed in, held by the limits", Walk(30, 600, 0.5f), 30, 615, 599, 615, 599},
        {"zoomed in without limits", Walk(30, 600, 0.5f), 30, 0, 0, 614.5 + 1.45, 600 - 0.2 * (614.5 + 1.45 - 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quote q;
        q.limitUp = c.limitUp;
        q.limitDown = c.limitDown;
        OpenFrame(kListed, q, c.minutes);
        PlainIntradayChart* chart = OpenChart();
        chart->SetVisibleCount(c.visible, true);
        chart->Redraw();
        const double h = chart->GetChartPanel()->Height;
        const double span = c.top - c.bottom;
        const double m = 20.0 * span / h;
        if (span > 0) {
            EXPECT_NEAR(chart->GetAutoTop(), c.top + m, 1e-3);
            EXPECT_NEAR(chart->GetAutoBottom(), c.bottom - m, 1e-3);
            EXPECT_NEAR(chart->GetTopPrice(), c.top + m, 1e-3);
        } else {
            // A flat day has no range of its own: the limit range shows.
            EXPECT_NEAR(chart->GetTopPrice(), c.limitUp, 1e-6);
            EXPECT_NEAR(chart->GetBottomPrice(), c.limitDown, 1e-6);
        }
        chart->Close();
        frame->Close();
    }
}

TEST_F(IntradayChartTest, NothingVisibleFallsBackToTheLimitRange)
{
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    PlainIntradayChart* chart = OpenChart();
    chart->SetVisibleCount(30, false);
    // Scrolled to the end of the session: the morning's minutes are left of the view.
    chart->GetMoveBar()->Position = chart->GetMoveBar()->Max;
    chart->OnMoveScroll(chart->GetMoveBar());
    chart->Redraw();
    EXPECT_DOUBLE_EQ(chart->GetAutoTop(), 660);
    EXPECT_DOUBLE_EQ(chart->GetAutoBottom(), 540);
    chart->Close();
}

TEST_F(IntradayChartTest, PriceLabelsMarkTheCloseTheLimitsAndTheOpenAndDropRepeats)
{
    // Symmetric about 600 with a range wide enough to reach the limits.
    std::vector<Minute> minutes = Walk(100, 600, 0.0f);
    minutes[10].high = minutes[10].close = 660;
    minutes[20].low = minutes[20].close = 540;
    Quote q;
    q.dayHigh = 660;
    q.dayLow = 540;
    OpenFrame(kListed, q, minutes);
    PlainIntradayChart* chart = OpenChart();
    auto* mode = dynamic_cast<Button*>(Named(chart, "ModeButton"));
    mode->Down = true;
    chart->OnModeClick(mode);
    const auto& labels = chart->GetPriceLabels();
    ASSERT_EQ(labels.size(), 12u);
    const Color box[] = {{1.0f, 0.243f, 0.153f, 1.0f}, {0.0745f, 0.196f, 0.961f, 1.0f}, {0.192f, 0.663f, 0.192f, 1.0f}};
    EXPECT_DOUBLE_EQ(std::stod(labels[0].text), 660);
    EXPECT_TRUE(SameColour(labels[0].boxColor, box[0]));
    EXPECT_DOUBLE_EQ(std::stod(labels[5].text), 600);
    EXPECT_TRUE(SameColour(labels[5].boxColor, box[1]));
    EXPECT_FLOAT_EQ(labels[5].position, 0.5f);
    EXPECT_DOUBLE_EQ(std::stod(labels[10].text), 540);
    EXPECT_TRUE(SameColour(labels[10].boxColor, box[2]));
    EXPECT_EQ(labels[3].boxColor.a, 0.0f);
    EXPECT_TRUE(SameColour(labels[3].textColor, box[0]));
    EXPECT_TRUE(SameColour(labels[7].textColor, box[2]));
    for (size_t i = 0; i < 11; ++i)
        EXPECT_TRUE(labels[i].gridLine);
    // The day's open, boxed, without a grid line.
    EXPECT_FALSE(labels[11].gridLine);
    EXPECT_TRUE(SameColour(labels[11].boxColor, {0.729f, 0.404f, 0.208f, 1.0f}));

    // A range finer than the format repeats texts: only distinct ones stay.
    OpenFrame(kListed, Quote{600, 600.02, 599.98, 600, 600, 600}, Walk(100, 600, 0.0f));
    chart = OpenChart();
    mode = dynamic_cast<Button*>(Named(chart, "ModeButton"));
    mode->Down = true;
    chart->OnModeClick(mode);
    const auto& fine = chart->GetPriceLabels();
    ASSERT_GE(fine.size(), 2u);
    size_t grid = 0;
    for (size_t i = 0; i < fine.size(); ++i) {
        if (!fine[i].gridLine)
            continue;
        ++grid;
        if (i > 0) {
            EXPECT_NE(fine[i].text, fine[i - 1].text);
        }
    }
    EXPECT_LT(grid, 11u);
}

TEST_F(IntradayChartTest, ARangeOfNoHeightAndNoReferenceDrawNothingAndKeepRunning)
{
    struct Case {
        const char* what;
        Quote quote;
    };
    const Case cases[] = {
        {"no limits on a flat day", Quote{600, 9999, 0.01, 700, 600, 600}},
        {"no previous close", Quote{0, 9999, 0.01, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFrame(kListed, c.quote, Walk(30, 600, 0.0f));
        PlainIntradayChart* chart = OpenChart();
        EXPECT_TRUE(std::isfinite(chart->GetTopPrice()));
        EXPECT_TRUE(std::isfinite(chart->GetBottomPrice()));
        EXPECT_TRUE(chart->GetPriceLabels().empty() || chart->GetTopPrice() > chart->GetBottomPrice());
        // The cursor row stays on the chart's edge rather than at infinity.
        EXPECT_GE(chart->GetCursorPixelY(), 0);
        chart->GetChartPanel()->handlers.onPaint(chart->GetChartPanel());
        chart->Close();
        frame->Close();
    }
}

TEST_F(IntradayChartTest, DoubleClickLocksTheCursorAndArrowsMoveIt)
{
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    PlainIntradayChart* chart = OpenChart();
    Control* panel = chart->GetChartPanel();
    const float w = chart->GetItemWidth();
    struct Case {
        const char* what;
        float pointer;  // chart-panel x
        int index;
    };
    const Case cases[] = {
        {"on minute 10", 10 * w, 10},
        {"a little right of minute 10", 10 * w + w * 0.2f, 10},
        {"between 10 and 11: the earlier", 10 * w + w * 0.5f, 10},
        {"right of the last record", 200 * w, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chart->OnChartDoubleClick(panel, 1, static_cast<int>(c.pointer), 100);
        ASSERT_TRUE(chart->IsLocked());
        EXPECT_EQ(chart->GetCursorIndex(), c.index);
        auto* xLabel = dynamic_cast<Label*>(Named(chart, "XLabel"));
        char minute[8];
        std::snprintf(minute, sizeof minute, "09:%02d", c.index);
        EXPECT_EQ(xLabel->Caption, minute);
        EXPECT_EQ(chart->GetCursorPixelX(), static_cast<int>(c.index * 60 * w / 60));
        chart->OnChartDoubleClick(panel, 1, 0, 0);
        EXPECT_FALSE(chart->IsLocked());
    }

    // Arrow keys while locked: left and right move the index (within the
    // records), up and down the line; every key stops here.
    chart->OnChartDoubleClick(panel, 1, static_cast<int>(w), 100);
    ASSERT_EQ(chart->GetCursorIndex(), 1);
    auto key = [&](int code) {
        bool handled = false;
        chart->OnEvent(UIEvent(RTContext::kEventKeyDown, code, 0, nullptr), &handled);
        return handled;
    };
    EXPECT_TRUE(key(37));
    EXPECT_EQ(chart->GetCursorIndex(), 0);
    EXPECT_TRUE(key(37));
    EXPECT_EQ(chart->GetCursorIndex(), 0);
    EXPECT_TRUE(key(39));
    EXPECT_EQ(chart->GetCursorIndex(), 1);
    const int y = chart->GetCursorPixelY();
    EXPECT_TRUE(key(38));
    EXPECT_EQ(chart->GetCursorPixelY(), y - 1);
    EXPECT_EQ(chart->GetCursorIndex(), 1);
    EXPECT_TRUE(key(40));
    EXPECT_TRUE(key(40));
    EXPECT_EQ(chart->GetCursorPixelY(), y + 1);
    EXPECT_TRUE(key(65));
    for (int i = 0; i < 40; ++i)
        key(39);
    EXPECT_EQ(chart->GetCursorIndex(), 29);
    // Hidden, the page leaves the keys to the page shown in its place;
    // shown again it starts unlocked, and once locked the keys are its own.
    chart->SetVisible(false);
    EXPECT_FALSE(key(37));
    EXPECT_EQ(chart->GetCursorIndex(), 29);
    chart->SetVisible(true);
    chart->Update(0.02f);
    EXPECT_FALSE(chart->IsLocked());
    chart->OnChartDoubleClick(panel, 1, static_cast<int>(w), 100);
    ASSERT_TRUE(chart->IsLocked());
    EXPECT_TRUE(key(37));
    EXPECT_EQ(chart->GetCursorIndex(), 0);
    // Unlocked, keys go on to the zoom handling.
    chart->OnLockClick(nullptr);
    EXPECT_FALSE(chart->IsLocked());
    EXPECT_FALSE(key(37));
}

TEST_F(IntradayChartTest, PoolItemsMarkTheirMinuteWithTheSpreadType)
{
    PoolItem(false, kListed, 9, 15, 42, "1");
    PoolItem(true, kListed, 9, 20, 0, "0");
    PoolItem(false, "2317", 9, 5, 0, "1");      // another stock
    PoolItem(false, kListed, 14, 0, 0, "1");    // no such minute
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    PlainIntradayChart* chart = OpenChart();
    const auto& records = chart->GetRecords();
    ASSERT_EQ(records.size(), 30u);
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].signal, i == 15 ? 1 : i == 20 ? 0 : -1);
    }
    chart->GetChartPanel()->handlers.onPaint(chart->GetChartPanel());
}

TEST_F(IntradayChartTest, RecordsCarryTheBarsAndARunningVolume)
{
    std::vector<Minute> minutes = Walk(5, 600, 1.0f, 7);
    minutes[2].average = 601.5f;
    // A minute out of order is left out rather than breaking the search.
    minutes.push_back({1, 600, 600, 600, 600, 99, 0});
    OpenFrame(kListed, Quote{}, minutes);
    PlainIntradayChart* chart = OpenChart();
    const auto& records = chart->GetRecords();
    ASSERT_EQ(records.size(), 5u);
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].seconds, static_cast<int>(i) * 60);
        EXPECT_EQ(records[i].cumulativeVolume, 7 * static_cast<int>(i + 1));
        EXPECT_FLOAT_EQ(records[i].close, 600.0f + i);
        EXPECT_EQ(records[i].time.substr(11, 5), "09:0" + std::to_string(i));
    }
    EXPECT_FLOAT_EQ(records[2].averagePrice, 601.5f);
    EXPECT_EQ(chart->GetVolumeScale(), 10);
    EXPECT_EQ(chart->GetHighestIndex(), 4);
    EXPECT_EQ(chart->GetLowestIndex(), 0);
    EXPECT_FALSE(chart->IsNoData());
    // The read-out: the minute's line and the day's line.
    auto* description = dynamic_cast<HTMLViewer*>(Named(chart, "Description"));
    ASSERT_NE(description, nullptr);
    ASSERT_EQ(description->Document.Count(), 3);
    EXPECT_NE(description->Document[0].find("09:04"), std::string::npos);
}

TEST_F(IntradayChartTest, DataEventsReloadClearOrRefresh)
{
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
    PlainIntradayChart* chart = OpenChart();
    ASSERT_EQ(chart->GetRecords().size(), 10u);
    auto send = [&](int id) {
        bool handled = false;
        chart->OnEvent(UIEvent(id, 0, 0, nullptr), &handled);
    };
    ASSERT_FALSE(chart->GetPriceLabels().empty());
    send(kEventNoData);
    EXPECT_TRUE(chart->GetRecords().empty());
    EXPECT_EQ(chart->GetVolumeScale(), 0);
    // The labels are painted without records too: the emptied chart shows
    // no price scale of the day it no longer holds.
    EXPECT_TRUE(chart->GetPriceLabels().empty());
    send(kEventQuoteRefreshed);
    EXPECT_TRUE(chart->IsReloadPending());
    EXPECT_TRUE(chart->GetRecords().empty());
    chart->Update(0.02f);
    EXPECT_FALSE(chart->IsReloadPending());
    EXPECT_EQ(chart->GetRecords().size(), 10u);
    send(kEventBarsLoaded);
    EXPECT_TRUE(chart->IsReloadPending());
    chart->Update(0.02f);
    ASSERT_FALSE(chart->GetPriceLabels().empty());
    send(kEventStockSelected);
    EXPECT_TRUE(chart->GetRecords().empty());
    EXPECT_TRUE(chart->GetPriceLabels().empty());
    EXPECT_TRUE(chart->IsReloadPending());
}

TEST_F(IntradayChartTest, WithoutAStockTheChartSaysSo)
{
    frame = new ViewPageframeUI;
    ASSERT_TRUE(frame->Open(false));
    PlainIntradayChart* chart = OpenChart();
    EXPECT_TRUE(chart->IsNoData());
    EXPECT_TRUE(chart->GetRecords().empty());
    auto* label = dynamic_cast<Label*>(Named(chart, "NoDataLabel"));
    EXPECT_EQ(label->Caption, StringPreset::GetString(88));
    chart->GetChartPanel()->handlers.onPaint(chart->GetChartPanel());
    chart->GetVolumePanel()->handlers.onPaint(chart->GetVolumePanel());
}

// The day's high and low tags keep clear of the School signs at their
// minute, also where the high sits at the top of the panel (or the low at
// its bottom) and there is no room over (under) the sign, and stay inside
// the panel.
TEST(IntradayMarkTagTest, TagsKeepClearOfSignsAndInsideThePanel)
{
    const int W = 600, H = 200, w = 64, h = 16;
    struct Case {
        const char* what;
        int x, y;
        bool high;
        std::vector<ShapeRect> signs;
        ShapeRect expected;
    } cases[] = {
        {"high, no sign: over the minute", 300, 100, true, {}, ShapeRect(268, 84, 332, 100)},
        {"low, no sign: under the minute", 300, 100, false, {}, ShapeRect(268, 100, 332, 116)},
        {"high with a sign over it: over the sign", 300, 100, true, {ShapeRect(292, 84, 308, 100)},
         ShapeRect(268, 68, 332, 84)},
        {"low with a sign under it: under the sign", 300, 100, false, {ShapeRect(292, 100, 308, 116)},
         ShapeRect(268, 116, 332, 132)},
        {"high at the top with its sign: beside the sign", 300, 10, true, {ShapeRect(292, -6, 308, 10)},
         ShapeRect(308, 0, 372, 16)},
        {"low at the bottom with its sign: beside the sign", 300, 195, false, {ShapeRect(292, 195, 308, 211)},
         ShapeRect(308, 184, 372, 200)},
        {"high at the top right: left of the sign", 590, 10, true, {ShapeRect(582, -6, 598, 10)},
         ShapeRect(518, 0, 582, 16)},
        {"high at the left edge: inside the panel", 5, 100, true, {}, ShapeRect(0, 84, 64, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShapeRect tag = CustomRealtimeChartUI::PlaceMarkTag(c.x, c.y, w, h, c.high, c.signs, W, H);
        EXPECT_EQ(tag.left, c.expected.left);
        EXPECT_EQ(tag.top, c.expected.top);
        EXPECT_EQ(tag.right, c.expected.right);
        EXPECT_EQ(tag.bottom, c.expected.bottom);
        for (const ShapeRect& s : c.signs) {
            const bool over = tag.left < s.right && s.left < tag.right && tag.top < s.bottom && s.top < tag.bottom;
            EXPECT_FALSE(over) << "the tag covers a sign";
        }
        EXPECT_GE(tag.left, 0);
        EXPECT_GE(tag.top, 0);
        EXPECT_LE(tag.right, W);
        EXPECT_LE(tag.bottom, H);
    }
}

// The boxes of the price column (the reference, the limits, the open and
// the page's level tags) stand in price order, none over another and none
// outside the column, each moved only as far as its neighbours need.
TEST(IntradayPriceColumnTest, BoxesKeepPriceOrderAndClearOfOneAnother)
{
    constexpr int h = 16;
    constexpr int kOut = INT_MIN;  // left out
    struct Case {
        const char* what;
        int height;
        std::vector<int> wanted;  // the tops the boxes want, in the order given
        std::vector<int> expected;
        int takenFrom = 1, takenTo = 0;  // tops the page holds, when from <= to
    };
    const Case cases[] = {
        {"far apart: each keeps its place", 300, {10, 100, 200}, {10, 100, 200}},
        {"two at one price: spread about it", 300, {100, 100}, {92, 108}},
        {"three at one price: the middle one on it", 300, {100, 100, 100}, {84, 100, 116}},
        {"a few pixels apart: the higher price above", 300, {104, 100}, {110, 94}},
        {"given out of price order: laid out in it", 300, {200, 50, 120, 110}, {200, 50, 123, 107}},
        {"at the top of the range: held to the column", 300, {-8, -8, -8}, {-8, 8, 24}},
        {"over the top: pinned to the edge, the next under it", 300, {0, -40}, {8, -8}},
        {"at the bottom of the range: held above the time axis", 300, {284, 284, 284}, {252, 268, 284}},
        {"more than the column holds: the last given left out", 40, {10, 10, 10, 10}, {-8, 8, 24, kOut}},
        {"around the rows the page holds: still in order", 300, {120, 10, 100}, {131, 10, 89}, 90, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CustomRealtimeChartUI::ColumnEntry> entries;
        for (int top : c.wanted) {
            CustomRealtimeChartUI::ColumnEntry e;
            e.top = top;
            e.boxed = true;
            entries.push_back(e);
        }
        const auto taken = [&c](int top) { return top >= c.takenFrom && top <= c.takenTo; };
        CustomRealtimeChartUI::LayOutPriceColumn(entries, c.height, h, taken);
        std::vector<int> got;
        for (const auto& e : entries)
            got.push_back(e.shown ? e.top : kOut);
        EXPECT_EQ(got, c.expected);
        // Whatever the case: read top to bottom, the shown boxes are in the
        // order of the tops they wanted (ties as given), a row apart at least,
        // inside the column and off the page's rows.
        std::vector<size_t> order;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].shown)
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return std::max(c.wanted[a], -h / 2) < std::max(c.wanted[b], -h / 2);
        });
        for (size_t k = 0; k < order.size(); ++k) {
            const int top = entries[order[k]].top;
            EXPECT_GE(top, -h / 2);
            EXPECT_LE(top, c.height - h);
            EXPECT_FALSE(taken(top)) << top;
            if (k > 0)
                EXPECT_GE(top - entries[order[k - 1]].top, h) << "box " << order[k] << " after box " << order[k - 1];
        }
    }
}

// A stock change leaves nothing of the stock before it: neither its minutes,
// scale and extremes nor the cursor, locked on one of its minutes, whose
// lines and boxes would otherwise be drawn over the next stock's chart.
TEST_F(IntradayChartTest, AStockChangeForgetsTheCursorAndEveryFigureOfTheStockBefore)
{
    struct Case {
        const char* what;
        int event;
    };
    const Case cases[] = {
        {"another stock chosen", kEventStockSelected},
        {"the day reset", kEventDailyReset},
        {"no data for the stock", kEventNoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Falling all day: the highest minute is the first, the lowest the last.
        OpenFrame(kListed, Quote{}, Walk(30, 600, -0.5f));
        PlainIntradayChart* chart = OpenChart();
        PointAt(chart, 20);
        ASSERT_TRUE(chart->IsLocked());
        ASSERT_EQ(chart->GetCursorIndex(), 20);
        ASSERT_GE(chart->GetCursorPixelX(), 0);
        ASSERT_GE(chart->GetCursorPixelY(), 0);
        ASSERT_EQ(chart->GetLowestIndex(), 29);
        ASSERT_GT(chart->GetVolumeScale(), 0);

        bool handled = false;
        chart->OnEvent(UIEvent(c.event, 0, 0, nullptr), &handled);
        EXPECT_TRUE(chart->GetRecords().empty());
        EXPECT_TRUE(chart->GetPriceLabels().empty());
        EXPECT_EQ(chart->GetVolumeScale(), 0);
        EXPECT_EQ(chart->GetHighestIndex(), 0);
        EXPECT_EQ(chart->GetLowestIndex(), 0);
        EXPECT_EQ(chart->GetCursorPixelX(), -1) << "no cursor line of the minute before";
        EXPECT_EQ(chart->GetCursorPixelY(), -1) << "no cursor price row of the minute before";
        chart->Close();
        frame->Close();
    }
}

// Every intraday page, at every window size it is laid out for, draws its
// School signs on a square at least the layout's sign label as fitted to
// that size: never a badge shrunk to the minutes' bodies, whichever page
// and however the window came to its size.
template <class Chart>
void ExpectSignsKeepTheLayoutsSquare(Chart* chart)
{
    YRObject* object = chart->GetProject().FindObject("SignLabel");
    auto* sign = object ? dynamic_cast<Label*>(object->GetControl()) : nullptr;
    ASSERT_NE(sign, nullptr);
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1440, 900}, {800, 600}, {1920, 1080}, {1024, 700}, {2560, 1440}};
    int smallest = 0, largest = 0;
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        chart->ResizeTo(s.w, s.h);
        EXPECT_GT(chart->GetSignSize(), 0);
        EXPECT_EQ(sign->Width, sign->Height);
        EXPECT_EQ(chart->GetSignSize(), sign->Width);
        if (s.w == 800)
            smallest = chart->GetSignSize();
        if (s.w == 2560)
            largest = chart->GetSignSize();
    }
    EXPECT_LE(smallest, largest) << "a larger window draws no smaller signs";
}

TEST_F(IntradayChartTest, EveryIntradayPageDrawsItsSignsAtTheLayoutsSizeAfterEveryResize)
{
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    {
        SCOPED_TRACE("intraday base");
        ExpectSignsKeepTheLayoutsSquare(OpenChart<PlainIntradayChart>());
    }
    {
        SCOPED_TRACE("analysis");
        ExpectSignsKeepTheLayoutsSquare(OpenChart<AnalyseRealtimeChartUI>());
    }
    {
        SCOPED_TRACE("fighting");
        ExpectSignsKeepTheLayoutsSquare(OpenChart<FightingViewUI>());
    }
    {
        SCOPED_TRACE("warrant");
        ExpectSignsKeepTheLayoutsSquare(OpenChart<WarrantRealtimeChartUI>());
    }
    {
        SCOPED_TRACE("browse");
        ExpectSignsKeepTheLayoutsSquare(OpenChart<ViewBrowseRealtimeUI>());
    }
}

namespace {

// Zoomed in to 30 minutes and scrolled along the day, the locked cursor
// goes to the minute drawn under the pointer, for every minute in view at
// each scroll; extra checks what else the page picks with it.
template <class Chart>
void ExpectThePointerPicksItsMinuteAtEveryScroll(Chart* chart, int minutes,
                                                 const std::function<void(Chart*, int)>& extra = nullptr)
{
    ASSERT_EQ(chart->SetVisibleCount(30, true), 30);
    ScrollBar* bar = chart->GetMoveBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max, 0);
    Control* panel = chart->GetChartPanel();
    const int W = panel->Width;
    int checked = 0;
    for (const int position : {0, bar->Max / 3 + 5, bar->Max / 2, bar->Max - 7, bar->Max}) {
        SCOPED_TRACE("scrolled to " + std::to_string(position));
        bar->Position = position;
        chart->OnMoveScroll(bar);
        const float w = chart->GetItemWidth();
        const float offset = chart->GetScrollOffset();
        for (int minute = 0; minute < minutes; ++minute) {
            const int x = static_cast<int>(static_cast<float>(minute) * w + offset);
            if (x < 2 || x > W - 2)
                continue;
            if (!chart->IsLocked())
                chart->OnChartDoubleClick(panel, 1, x, 50);
            else
                chart->OnChartMouseMove(panel, x, 50);
            ASSERT_TRUE(chart->IsLocked());
            EXPECT_EQ(chart->GetCursorIndex(), minute) << "at x " << x;
            if (extra)
                extra(chart, minute);
            ++checked;
        }
    }
    EXPECT_GE(checked, 40);
}

}  // namespace

TEST_F(IntradayChartTest, EveryIntradayPagePicksTheMinuteUnderThePointerAtEveryScroll)
{
    OpenFrame(kListed, Quote{}, Walk(120, 600, 0.5f));
    std::vector<LargeTrade> trades;
    for (int minute = 0; minute < 120; ++minute)
        trades.push_back({minute, {minute % 7 - 3, 2, -1, minute % 5 + 1}});
    SetLargeTrades(trades);
    {
        SCOPED_TRACE("intraday base");
        ExpectThePointerPicksItsMinuteAtEveryScroll(OpenChart<PlainIntradayChart>(), 120);
    }
    {
        SCOPED_TRACE("analysis, with its large-trade bands");
        auto* chart = OpenChart<AnalyseRealtimeChartUI>();
        ASSERT_EQ(chart->GetLargeTrades().size(), 120u);
        ExpectThePointerPicksItsMinuteAtEveryScroll<AnalyseRealtimeChartUI>(
            chart, 120, [](AnalyseRealtimeChartUI* page, int minute) {
                EXPECT_EQ(page->GetLargeTradeIndex(), minute) << "the bands' minute";
            });
    }
    {
        SCOPED_TRACE("fighting");
        ExpectThePointerPicksItsMinuteAtEveryScroll(OpenChart<FightingViewUI>(), 120);
    }
    {
        SCOPED_TRACE("warrant");
        ExpectThePointerPicksItsMinuteAtEveryScroll(OpenChart<WarrantRealtimeChartUI>(), 120);
    }
    {
        SCOPED_TRACE("browse");
        ExpectThePointerPicksItsMinuteAtEveryScroll(OpenChart<ViewBrowseRealtimeUI>(), 120);
    }
}
