// The fighting page as drawn, read back from a headless GL context: the
// price series' steps and straight segments, the reference levels and their
// tags, the wind bars with their markers, and the empty cases.
#include "intradaypixelsfixture.h"
#include "support/axishourtimes.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/fightingviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kMa3 = 0xFFFFB34Fu;      // text 10027, #4fb3ff
constexpr uint32_t kMa5 = 0xFFE06FFFu;      // text 10028, #ff6fe0
constexpr uint32_t kAverage = 0xFFE8E8E8u;  // text 10029, #e8e8e8
constexpr uint32_t kVpLevel = 0xFF40C0F0u;  // text 10022, #f0c040
constexpr uint32_t kH1Level = 0xFF7A9DFFu;  // text 10024, #ff9d7a
constexpr uint32_t kL1Level = 0xFF8FDF7Au;  // text 10025, #7adf8f
constexpr uint32_t kYellow = 0xFF00FFFFu;
constexpr uint32_t kGrey = 0xFF4D4D4Du;     // (0.3, 0.3, 0.3)
constexpr uint32_t kNoDataText = 0xFF9A9A9Au;

class FightingPixelsTest : public IntradayPixelsTest {
protected:
    void SetUp() override
    {
        IntradayPixelsTest::SetUp();
        // The layout's marker glyph loads through it.
        TextureCache::SetCurrent(&textures);
    }
    void TearDown() override
    {
        manager.reset();
        TextureCache::SetCurrent(nullptr);
        IntradayPixelsTest::TearDown();
    }
    void DrawFight(FightingViewUI* chart)
    {
        if (SchoolRealtimePanelUI* school = chart->GetSchoolPanel())
            school->SetVisible(false);
        Draw(chart);
    }
    // Pixels of the colour in a rectangle of the screen.
    int CountIn(int x, int y, int w, int h, uint32_t colour) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(x, y, w, h);
        return static_cast<int>(
            std::count_if(pixels.begin(), pixels.end(), [colour](uint32_t p) { return Near(p, colour); }));
    }
    int RowOf(FightingViewUI* chart, double price) const
    {
        const Control* panel = chart->GetChartPanel();
        return static_cast<int>(panel->Height * (chart->GetTopPrice() - price) /
                                (chart->GetTopPrice() - chart->GetBottomPrice()));
    }
    // Whether the colour shows within a pixel of (x, row) of the chart panel.
    bool ShowsNear(FightingViewUI* chart, int x, int row, uint32_t colour) const
    {
        const Control* panel = chart->GetChartPanel();
        return CountIn(panel->Left + x - 1, panel->Top + row - 1, 3, 3, colour) > 0;
    }
    TextureCache textures;

    static std::string Bars3(const std::vector<float>& closes)
    {
        std::string text = "[";
        for (size_t i = 0; i < closes.size(); ++i) {
            const int late = 9 * 60 + 3 * static_cast<int>(i + 1);
            char row[160];
            std::snprintf(row, sizeof row, "%s{\"date\":\"20261211\",\"hhmm\":\"%02d%02d\",\"close\":\"%.2f\"}",
                          i ? "," : "", late / 60, late % 60, closes[i]);
            text += row;
        }
        return text + "]";
    }
    // The day's wind: one trade per minute of |v| on the bid (v > 0) or at the offer.
    void SetWind(const std::vector<int>& values)
    {
        std::vector<std::string> rows;
        for (size_t i = 0; i < values.size(); ++i) {
            const int m = static_cast<int>(i);
            const int v = values[i];
            rows.push_back(Match(600, v == 0 ? 5 : std::abs(v), MatchTime(9 + m / 60, m % 60, 30),
                                 v >= 0 ? 599.5 : 0, v >= 0 ? 0 : 600.5, 2 * m + 1));
            if (v == 0)
                rows.push_back(Match(600, 5, MatchTime(9 + m / 60, m % 60, 40), 0, 600.5, 2 * m + 2));
        }
        Trades(kListed, 600, rows);
    }
    FightingViewUI* OpenFight(int visible)
    {
        auto* chart = OpenChart<FightingViewUI>(kW, kH);
        chart->SetVisibleCount(visible, true);
        chart->Redraw();
        return chart;
    }
    // Thirty minutes walking up from 596 by half a point, minute 10 (close
    // 601) traded 90 lots, and the given daily closes; the chart opened on
    // all thirty.
    FightingViewUI* OpenWalkWithHeavyMinuteTen(const std::vector<float>& dailyCloses)
    {
        std::vector<Minute> minutes = Walk(30, 596, 0.5f, 10);
        minutes[10].volume = 90;
        SetDailyCloses(dailyCloses);
        OpenFrame(kListed, Quote{}, minutes);
        return OpenFight(30);
    }
};

}  // namespace

TEST_F(FightingPixelsTest, AveragesStepWhileTheMinuteAverageRunsStraightAndHoldsOverGaps)
{
    // 3-minute averages: 610 at bar 2 (09:06), 620 at bar 3 (09:09).
    center->SetKLineHistory(3, kListed, Bars3({610, 610, 610, 640, 640, 640}));
    std::vector<Minute> minutes = Walk(30, 600, 0.0f);
    for (size_t i = 0; i < minutes.size(); ++i)
        minutes[i].average = i < 20 ? 630.0f : (i < 24 ? 0.0f : 636.0f);
    minutes[12].average = 600.0f;  // a dip: straight down from 630 and back up
    OpenFrame(kListed, Quote{}, minutes);
    FightingViewUI* chart = OpenFight(30);
    ASSERT_FLOAT_EQ(chart->GetSeries(0)[2].value, 610.0f);
    ASSERT_FLOAT_EQ(chart->GetSeries(0)[3].value, 620.0f);
    DrawFight(chart);
    const float w = chart->GetItemWidth();
    auto at = [w](float minute) { return static_cast<int>(minute * w); };
    struct Case {
        const char* what;
        float minute;
        double price;
        uint32_t colour;
        bool shown;
    };
    const Case cases[] = {
        // The step from 09:06 to 09:09 stays at 610, then rises at 09:09.
        {"the step's tread holds the earlier value", 7.5f, 610, kMa3, true},
        {"no slope between the bars", 7.5f, 615, kMa3, false},
        {"the riser at the later bar", 9.0f, 615, kMa3, true},
        // The minute average drops from 630 at minute 11 to 600 at 12 in a straight line.
        {"the straight segment halfway down", 11.5f, 615, kAverage, true},
        {"no step at the earlier level", 11.5f, 630, kAverage, false},
        // Minutes 20 to 23 have no average: the line holds 630 over them.
        {"the line holds its level over a gap", 21.5f, 630, kAverage, true},
        {"and never drops toward 0", 21.5f, 601, kAverage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShowsNear(chart, at(c.minute), RowOf(chart, c.price), c.colour), c.shown);
    }
    // A hidden series is not drawn.
    ShapeRect rect;
    ASSERT_TRUE(chart->GetLegend()->ItemRect(0, rect));
    chart->GetLegend()->handlers.onMouseUp(chart->GetLegend(), 1, (rect.left + rect.right) / 2,
                                           (rect.top + rect.bottom) / 2);
    DrawFight(chart);
    EXPECT_FALSE(ShowsNear(chart, at(7.5f), RowOf(chart, 610), kMa3));
    EXPECT_FALSE(ShowsNear(chart, at(7.5f), RowOf(chart, 610), kMa5));
}

// Zoomed in and scrolled along the day, the minute average is drawn where
// its minutes stand after the scroll: 630 over the first hour and 610 after
// it, each level under its own minutes at every scroll.
TEST_F(FightingPixelsTest, TheLinesStandUnderTheirMinutesAtEveryScroll)
{
    std::vector<Minute> minutes = Walk(120, 600, 0.0f);
    for (size_t i = 0; i < minutes.size(); ++i)
        minutes[i].average = i < 60 ? 630.0f : 610.0f;
    OpenFrame(kListed, Quote{}, minutes);
    FightingViewUI* chart = OpenFight(30);
    ScrollBar* bar = chart->GetMoveBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max, 0);
    const int W = chart->GetChartPanel()->Width;
    int checked = 0;
    // Scrolled to put minutes 0, 10, 35, 55 and 85 at the left edge.
    for (const int first : {0, 10, 35, 55, 85}) {
        const int position = std::min(bar->Max, static_cast<int>(static_cast<float>(first) * chart->GetItemWidth()));
        SCOPED_TRACE("scrolled " + std::to_string(position));
        bar->Position = position;
        chart->OnMoveScroll(bar);
        DrawFight(chart);
        const float w = chart->GetItemWidth();
        const float offset = chart->GetScrollOffset();
        ASSERT_FLOAT_EQ(offset, -static_cast<float>(position));
        for (int minute = 2; minute < 120; minute += 4) {
            if (std::abs(minute - 60) < 3)
                continue;
            const int x = static_cast<int>(static_cast<float>(minute) * w + offset);
            if (x < 3 || x > W - 3)
                continue;
            SCOPED_TRACE("minute " + std::to_string(minute));
            const double level = minute < 60 ? 630 : 610;
            const double other = minute < 60 ? 610 : 630;
            EXPECT_TRUE(ShowsNear(chart, x, RowOf(chart, level), kAverage)) << "its own level at x " << x;
            EXPECT_FALSE(ShowsNear(chart, x, RowOf(chart, other), kAverage)) << "the other level at x " << x;
            ++checked;
        }
    }
    EXPECT_GE(checked, 25);
}

// Zoomed in and scrolled along the day, each hour's time on the axis of the
// intraday charts stands under its own minute while the minute is in view
// and is left out once it has scrolled away: the fighting page's and the
// analysis page's, which share the axis.
TEST_F(FightingPixelsTest, HourTimesStandUnderTheirMinutesAtEveryScroll)
{
    OpenFrame(kListed, Quote{}, Walk(120, 600, 0.5f));
    const std::pair<const char*, std::function<CustomRealtimeChartUI*()>> charts[] = {
        {"fighting", [this] { return OpenChart<FightingViewUI>(kW, kH); }},
        {"analysis", [this] { return OpenChart<AnalyseRealtimeChartUI>(kW, kH); }},
    };
    for (const auto& [name, open] : charts) {
        SCOPED_TRACE(name);
        CustomRealtimeChartUI* chart = open();
        chart->SetVisibleCount(60, true);
        chart->Redraw();
        if (auto* fight = dynamic_cast<FightingViewUI*>(chart); fight && fight->GetSchoolPanel())
            fight->GetSchoolPanel()->SetVisible(false);
        if (auto* analysis = dynamic_cast<AnalyseRealtimeChartUI*>(chart); analysis && analysis->GetSchoolPanel())
            analysis->GetSchoolPanel()->SetVisible(false);
        ScrollBar* bar = chart->GetMoveBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_GT(bar->Max, 0);
        const Control* panel = chart->GetChartPanel();
        const float W = static_cast<float>(panel->Width);
        HourTimesSeen seen;
        for (const int position : {0, bar->Max / 4, bar->Max / 2, 3 * bar->Max / 4, bar->Max}) {
            SCOPED_TRACE("scrolled " + std::to_string(position));
            bar->Position = position;
            chart->OnMoveScroll(bar);
            std::vector<ShapeDisplay::DrawnText> texts;
            ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
            Draw(chart);
            ShapeDisplay::SetTextObserver(nullptr);
            CheckHourTimes(
                texts, W, static_cast<float>(panel->Left),
                [chart](int hour) {
                    // An hour is sixty of the chart's minutes after the one before.
                    return static_cast<float>((hour - 9) * 60) * chart->GetItemWidth() + chart->GetScrollOffset();
                },
                [panel](const ShapeDisplay::DrawnText& t, int hour) {
                    return t.text == (hour < 10 ? "0" : "") + std::to_string(hour) + ":00" &&
                           t.box.top >= panel->Top + panel->Height - 2 && t.box.top < panel->Top + panel->Height + 60;
                },
                seen);
        }
        EXPECT_GE(seen.centred, 3);
        EXPECT_GE(seen.hidden, 3);
        chart->SetVisible(false);
    }
}

// Zoomed in, the price scale reaches the series' values of the minutes in
// view, wherever the chart is scrolled: an average far above the day's
// prices over the first half hour stretches the scale while those minutes
// show and no longer once the chart has scrolled past them.
TEST_F(FightingPixelsTest, ThePriceScaleFollowsTheSeriesOfTheMinutesInView)
{
    std::vector<Minute> minutes = Walk(120, 600, 0.0f);
    for (size_t i = 0; i < minutes.size(); ++i)
        minutes[i].average = i < 30 ? 640.0f : 601.0f;
    OpenFrame(kListed, Quote{}, minutes);
    FightingViewUI* chart = OpenFight(30);
    ScrollBar* bar = chart->GetMoveBar();
    ASSERT_NE(bar, nullptr);
    const struct {
        int first;  // the minute at the left edge
        bool stretched;
    } cases[] = {{0, true}, {10, true}, {45, false}, {70, false}, {85, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("from minute " + std::to_string(c.first));
        bar->Position = std::min(bar->Max, static_cast<int>(static_cast<float>(c.first) * chart->GetItemWidth()));
        chart->OnMoveScroll(bar);
        EXPECT_GE(chart->GetTopPrice(), 601.0) << "the average in view";
        if (c.stretched)
            EXPECT_GE(chart->GetTopPrice(), 640.0) << "the high average in view";
        else
            EXPECT_LT(chart->GetTopPrice(), 640.0) << "the high average scrolled away";
    }
}

TEST_F(FightingPixelsTest, LevelsAreDashedInsideAndTheirTagsPinnedToTheEdgeOutside)
{
    // VP: minute 10's close (601); H1 from a candle far above the chart.
    FightingViewUI* chart = OpenWalkWithHeavyMinuteTen({700, 560});
    ASSERT_FLOAT_EQ(chart->GetLevel(0).value, 601.0f);
    ASSERT_FLOAT_EQ(chart->GetLevel(2).value, 700.0f);
    ASSERT_LT(chart->GetTopPrice(), 700.0);
    DrawFight(chart);
    Control* panel = chart->GetChartPanel();
    // VP: a dashed line across the chart, a good share of the row but not all.
    const int vpRow = panel->Top + RowOf(chart, 601);
    int vp = 0;
    for (int dy = 0; dy <= 1; ++dy)
        vp = std::max(vp, CountIn(panel->Left, vpRow + dy, panel->Width, 1, kVpLevel));
    EXPECT_GT(vp, panel->Width / 4);
    EXPECT_LT(vp, panel->Width * 9 / 10);
    // H1 above the top: no line inside the chart, its tag centred on the top edge.
    EXPECT_EQ(CountIn(panel->Left, panel->Top + 2, panel->Width, panel->Height - 4, kH1Level), 0);
    auto* tag = dynamic_cast<Label*>(Named(chart, "NumLabel"));
    ASSERT_NE(tag, nullptr);
    const int above = CountIn(tag->Left, panel->Top - tag->Height / 2, tag->Width, tag->Height / 2, kH1Level);
    const int below = CountIn(tag->Left, panel->Top, tag->Width, tag->Height / 2, kH1Level);
    EXPECT_GT(above, tag->Width * tag->Height / 8);
    EXPECT_GT(below, tag->Width * tag->Height / 8);
}

TEST_F(FightingPixelsTest, TagsOfNearbyLevelsStackClearOfEachOtherBesideTheirLines)
{
    // VP at minute 10's close (601) and L1, the nearest close below the
    // last price, half a point above it or at the very same price: their
    // tags, centred on their lines, would cover each other.
    struct Case {
        const char* what;
        float l1;
    } const cases[] = {{"half a point apart", 601.5f}, {"at one price", 601.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FightingViewUI* chart = OpenWalkWithHeavyMinuteTen({c.l1, 560});
        ASSERT_FLOAT_EQ(chart->GetLevel(0).value, 601.0f);
        ASSERT_FLOAT_EQ(chart->GetLevel(3).value, c.l1);
        auto* tag = dynamic_cast<Label*>(Named(chart, "NumLabel"));
        ASSERT_NE(tag, nullptr);
        Control* panel = chart->GetChartPanel();
        const int vpRow = panel->Top + RowOf(chart, 601);
        const int l1Row = panel->Top + RowOf(chart, c.l1);
        ASSERT_LT(vpRow - l1Row, tag->Height);
        DrawFight(chart);
        // Each tag shows whole: its box's colour over most of a tag's area, in
        // the column of tags around the two lines.
        const int top = l1Row - 2 * tag->Height;
        const int height = 4 * tag->Height;
        const int whole = tag->Width * tag->Height / 2;
        EXPECT_GT(CountIn(tag->Left, top, tag->Width, height, kVpLevel), whole);
        EXPECT_GT(CountIn(tag->Left, top, tag->Width, height, kL1Level), whole);
        // The lines stay at their levels (at one price, one over the other).
        const uint32_t line = c.l1 == 601.0f ? kL1Level : kVpLevel;
        EXPECT_TRUE(ShowsNear(chart, panel->Width / 2, RowOf(chart, 601), line) ||
                    ShowsNear(chart, panel->Width / 2 + 8, RowOf(chart, 601), line));
    }
}

// The tags and the day's open share the price axis's column: an axis label
// under a tag or the open's box is left out rather than drawn under it,
// peeking above or below, while the labels clear of them still show (the
// hour labels below the chart are not of the column).
TEST_F(FightingPixelsTest, AxisLabelsUnderALevelTagAreLeftOut)
{
    FightingViewUI* chart = OpenWalkWithHeavyMinuteTen({601.5f, 560});
    auto* tag = dynamic_cast<Label*>(Named(chart, "NumLabel"));
    ASSERT_NE(tag, nullptr);
    const Control* panel = chart->GetChartPanel();
    std::vector<ShapeDisplay::DrawnText> texts;
    ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
    DrawFight(chart);
    ShapeDisplay::SetTextObserver(nullptr);
    std::vector<ShapeRect> column;
    for (const ShapeDisplay::DrawnText& t : texts)
        if (t.box.right > tag->Left && t.box.left < tag->Left + tag->Width && !t.text.empty() &&
            (t.box.top + t.box.bottom) / 2 <= panel->Top + panel->Height)
            column.push_back(t.box);
    // Two tags and the axis labels they and the lowest tag (held above the
    // hour labels) leave room for.
    EXPECT_GE(column.size(), 7u);
    for (size_t i = 0; i < column.size(); ++i)
        for (size_t j = i + 1; j < column.size(); ++j) {
            const int shared = std::min(column[i].bottom, column[j].bottom) - std::max(column[i].top, column[j].top);
            EXPECT_LE(shared, 2) << column[i].top << "-" << column[i].bottom << " and " << column[j].top << "-" << column[j].bottom;
        }
}

// At the program's window size the price column beside the chart reads as
// prices falling from top to bottom: the level tags and the open, reference
// and limit boxes crowd around a few prices (or share one), yet each stands
// whole in its place in the order, none over another.
TEST_F(FightingPixelsTest, ThePriceColumnReadsAsPricesFallingFromTopToBottom)
{
    constexpr int kWindowW = 1280, kWindowH = 800;
    Quote near;
    Quote limits = near;
    limits.limitUp = 612;
    limits.limitDown = 588;
    limits.dayHigh = 611;
    struct Case {
        const char* what;
        Quote quote;
        std::vector<float> dailyCloses;
        bool limitRange;
    } const cases[] = {
        // The day opens at 596; minute 10 (the VP) closes at 601, the last
        // one at 610.5 (the levels under it are the nearest closes below).
        {"levels crowding the VP and the reference", near, {597, 599, 600}, false},
        {"a level on the open", near, {595, 596}, false},
        {"levels at the limits, the range the limits", limits, {588, 588.5, 611.5, 612}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Minute> minutes = Walk(30, 596, 0.5f, 10);
        minutes[10].volume = 90;
        SetDailyCloses(c.dailyCloses);
        OpenFrame(kListed, c.quote, minutes);
        auto* chart = OpenChart<FightingViewUI>(kWindowW, kWindowH);
        chart->SetVisibleCount(30, true);
        if (c.limitRange) {
            auto* mode = dynamic_cast<Button*>(Named(chart, "ModeButton"));
            ASSERT_NE(mode, nullptr);
            mode->Down = true;
            chart->OnModeClick(mode);
        }
        chart->Redraw();
        ASSERT_FLOAT_EQ(chart->GetLevel(0).value, 601.0f);
        auto* tag = dynamic_cast<Label*>(Named(chart, "NumLabel"));
        ASSERT_NE(tag, nullptr);
        const Control* panel = chart->GetChartPanel();
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        DrawFight(chart);
        ShapeDisplay::SetTextObserver(nullptr);
        std::vector<ShapeDisplay::DrawnText> column;
        for (const ShapeDisplay::DrawnText& t : texts)
            if (t.box.right > tag->Left && t.box.left < tag->Left + tag->Width && !t.text.empty() &&
                (t.box.top + t.box.bottom) / 2 <= panel->Top + panel->Height)
                column.push_back(t);
        std::stable_sort(column.begin(), column.end(),
                         [](const ShapeDisplay::DrawnText& a, const ShapeDisplay::DrawnText& b) {
                             return a.box.top < b.box.top;
                         });
        std::string read;
        for (const ShapeDisplay::DrawnText& t : column)
            read += t.text + " ";
        SCOPED_TRACE("the column reads: " + read);
        // Every box of the scale (the reference, the open at 596, the limits)
        // and every drawn level's tag is there.
        std::vector<std::string> wanted;
        for (const AxisLabel& label : chart->GetPriceLabels())
            if (label.boxColor.a > 0.0f)
                wanted.push_back(label.text);
        ASSERT_GE(wanted.size(), c.limitRange ? 4u : 2u);
        for (int i = 0; i < FightingViewUI::kLevels; ++i)
            if (chart->GetLevel(i).value != 0.0f)
                wanted.push_back(chart->GetLevel(i).valueText);
        ASSERT_GE(wanted.size(), 5u);
        std::vector<std::string> left = wanted;
        for (const ShapeDisplay::DrawnText& t : column) {
            const auto at = std::find(left.begin(), left.end(), t.text);
            if (at != left.end())
                left.erase(at);
        }
        EXPECT_TRUE(left.empty()) << left.size() << " of the tags missing, the first " << (left.empty() ? "" : left[0]);
        for (size_t i = 1; i < column.size(); ++i) {
            const double above = std::strtod(column[i - 1].text.c_str(), nullptr);
            const double below = std::strtod(column[i].text.c_str(), nullptr);
            EXPECT_GE(above, below) << column[i - 1].text << " over " << column[i].text;
            EXPECT_LE(column[i - 1].box.bottom - column[i].box.top, 2)
                << column[i - 1].text << " at " << column[i - 1].box.top << " covers " << column[i].text << " at "
                << column[i].box.top;
        }
        // None leaves the column: the highest no more than half a row over
        // the chart, the lowest not under it.
        EXPECT_GE(column.front().box.top, panel->Top - tag->Height / 2 - 2);
        EXPECT_LE(column.back().box.bottom, panel->Top + panel->Height + 2);
        chart->Close();
        frame->Close();
    }
}

TEST_F(FightingPixelsTest, WindBarsGrowFromTheBottomUnderTheirMarkers)
{
    // Sizes 1..5 with +100 at minute 10 and -100 at 20 (outstanding) and the
    // opening minute 100 (yellow, outstanding but never marked).
    std::vector<int> wind(30);
    for (size_t i = 0; i < wind.size(); ++i)
        wind[i] = static_cast<int>(i % 5) + 1;
    wind[0] = 100;
    wind[10] = 100;
    wind[20] = -100;
    wind[25] = 50;
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    SetWind(wind);
    FightingViewUI* chart = OpenFight(30);
    ASSERT_EQ(chart->GetPowerScale(), 100);
    ASSERT_TRUE(chart->GetWindMinutes()[10].outstandingPower);
    ASSERT_TRUE(chart->GetWindMinutes()[20].outstandingPower);
    ASSERT_FALSE(chart->GetWindMinutes()[25].outstandingPower);
    DrawFight(chart);
    Control* panel = chart->GetWindPanel(1);
    Control* triangle = Named(chart, "TrianglePanel");
    const int t = triangle->Height;
    const int H = panel->Height;
    const float w = chart->GetItemWidth();
    auto column = [&](int minute, int from, int to) {
        const int x = panel->Left + static_cast<int>(chart->RecordX(chart->GetRecords()[static_cast<size_t>(minute)]));
        return gl.ReadRect(x, panel->Top + from, 1, to - from);
    };
    auto all = [](const std::vector<uint32_t>& v, uint32_t c) {
        return std::all_of(v.begin(), v.end(), [c](uint32_t p) { return Near(p, c); });
    };
    auto none = [](const std::vector<uint32_t>& v, uint32_t c) {
        return std::none_of(v.begin(), v.end(), [c](uint32_t p) { return Near(p, c); });
    };
    struct Case {
        const char* what;
        int minute;
        uint32_t colour;
        int fullFrom;  // rows from here to the bottom are the colour
        int emptyTo;   // rows from below the markers to here are not
    };
    const Case cases[] = {
        {"+100: the whole height under the markers", 10, kRed, t + 2, t},
        {"-100: as tall, green", 20, kGreen, t + 2, t},
        {"the opening minute: yellow", 0, kYellow, t + 2, t},
        {"+50: the lower half", 25, kRed, t + (H - t) / 2 + 2, t + (H - t) / 2 - 2},
        {"+1: a sliver at the bottom", 11, kRed, H - 1, H - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(all(column(c.minute, c.fullFrom, H - 1), c.colour));
        EXPECT_TRUE(none(column(c.minute, t + 1, c.emptyTo), c.colour));
    }
    // Markers: upright (narrow on top) over +100, flipped over -100, none over the opening.
    auto markerRow = [&](int minute, int row, uint32_t colour) {
        const int x = panel->Left + static_cast<int>(minute * w) - triangle->Width / 2;
        return CountIn(x, panel->Top + row, triangle->Width, 1, colour);
    };
    EXPECT_LT(markerRow(10, 1, kRed), markerRow(10, t - 2, kRed));
    EXPECT_GT(markerRow(20, 1, kGreen), markerRow(20, t - 2, kGreen));
    EXPECT_GT(markerRow(20, 1, kGreen), 0);
    EXPECT_EQ(CountIn(panel->Left, panel->Top, triangle->Width, t, kYellow), 0);
    EXPECT_EQ(markerRow(25, t / 2, kRed), 0) << "no marker over a minute that does not stand out";
}

TEST_F(FightingPixelsTest, NarrowItemsDrawOnePixelLines)
{
    // Only minute 20 has a power bar; the others are 0 (no height).
    std::vector<int> wind(30, 0);
    wind[20] = 90;
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.1f));
    SetWind(wind);
    struct Case {
        int visible;
        bool thin;
    };
    for (const Case& c : {Case{30, false}, Case{270, true}}) {
        SCOPED_TRACE(c.visible);
        FightingViewUI* chart = OpenFight(c.visible);
        ASSERT_EQ(chart->GetItemWidth() / 2 <= 2.0f, c.thin);
        DrawFight(chart);
        Control* panel = chart->GetWindPanel(1);
        const int x = panel->Left + static_cast<int>(chart->RecordX(chart->GetRecords()[20]));
        const int red = CountIn(x - 8, panel->Top + panel->Height - 4, 17, 1, kRed);
        if (c.thin)
            EXPECT_EQ(red, 1);
        else
            EXPECT_GE(red, static_cast<int>(chart->GetItemWidth() / 2) - 1);
        chart->Close();
    }
}

TEST_F(FightingPixelsTest, AQuietDayDrawsOnlyTheBaselineAndAnEmptyOneTheNoDataLabel)
{
    struct Case {
        const char* what;
        bool records;
    };
    for (const Case& c : {Case{"every minute 0", true}, Case{"no quote", false}}) {
        SCOPED_TRACE(c.what);
        if (c.records) {
            OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
            SetWind(std::vector<int>(30, 0));
        } else {
            frame = new ViewPageframeUI;
            ASSERT_TRUE(frame->Open(false));
        }
        FightingViewUI* chart = OpenFight(30);
        DrawFight(chart);
        for (int n = 1; n <= 2; ++n) {
            Control* panel = chart->GetWindPanel(n);
            EXPECT_EQ(CountIn(panel->Left, panel->Top, panel->Width, panel->Height, kRed), 0);
            EXPECT_EQ(CountIn(panel->Left, panel->Top, panel->Width, panel->Height, kGreen), 0);
            EXPECT_GT(CountIn(panel->Left, panel->Top + panel->Height, panel->Width, 1, kGrey), panel->Width * 9 / 10);
            const int text = CountIn(panel->Left, panel->Top, panel->Width, panel->Height, kNoDataText);
            EXPECT_EQ(text > 0, !c.records);
        }
        chart->Close();
        frame->Close();
    }
}
