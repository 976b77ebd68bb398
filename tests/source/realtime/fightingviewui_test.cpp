// The long/short fighting page over a page frame filled by hand: its layout,
// the K-bar request timers, the three price series, the wind minutes with
// their outstanding marks and the wind effect, the reference levels and
// their modes, the legend, the read-outs and bad input.
#include "intradaychartfixture.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "support/boundwidgets.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/pagefactory.h"
#include "source/frame/windblowscene.h"
#include "source/lists/viewstockui.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fightingviewui.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

using Fight = FightingViewUI;

void Send(UI* ui, int id, int value = 0)
{
    bool handled = false;
    ui->OnEvent(UIEvent(id, value, 0, nullptr), &handled);
}

}  // namespace

class FightingViewTest : public IntradayChartTest {
protected:
    // The day's trades: minute i of the table trades |v| on the bid side
    // (v > 0) or at the offer (v < 0) in one trade at hh:mm:30; a 0 trades 5
    // on each side. Prices sit on the reference so only the quotes decide.
    static std::vector<std::string> WindMatches(const std::vector<int>& values, int firstMinute = 0)
    {
        std::vector<std::string> rows;
        int serial = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const int minute = firstMinute + static_cast<int>(i);
            const std::string time = MatchTime(9 + minute / 60, minute % 60, 30);
            const int v = values[i];
            if (v >= 0)
                rows.push_back(Match(600, v == 0 ? 5 : v, time, 599.5, 0, ++serial));
            if (v <= 0)
                rows.push_back(Match(600, v == 0 ? 5 : -v, time, 0, 600.5, ++serial));
        }
        return rows;
    }
    // The same wind as |v| trades of 1 each, so that speed equals power.
    static std::vector<std::string> UnitMatches(const std::vector<int>& values)
    {
        std::vector<std::string> rows;
        int serial = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const int minute = static_cast<int>(i);
            const int v = values[i];
            for (int k = 0; k < std::abs(v); ++k)
                rows.push_back(Match(600, 1, MatchTime(9 + minute / 60, minute % 60, k % 60), v > 0 ? 599.5 : 0,
                                     v > 0 ? 0 : 600.5, ++serial));
        }
        return rows;
    }
    // A visible fighting page over minutes 0..n-1 whose wind is the table.
    Fight* OpenFight(const std::vector<int>& values, int minutes = -1)
    {
        const int n = minutes < 0 ? static_cast<int>(values.size()) : minutes;
        OpenFrame(kListed, Quote{}, Walk(n, 600, 0.5f));
        Trades(kListed, 600, WindMatches(values));
        return OpenChart<Fight>();
    }
    // K-bars of an interval as the data service stores them: (date, hhmm, close).
    struct Bar {
        const char* date;
        const char* hhmm;
        float close;
    };
    static std::string BarsText(const std::vector<Bar>& bars)
    {
        std::string text = "[";
        for (size_t i = 0; i < bars.size(); ++i) {
            char row[200];
            std::snprintf(row, sizeof row,
                          "%s{\"date\":\"%s\",\"hhmm\":\"%s\",\"open\":\"%.2f\",\"high\":\"%.2f\",\"low\":\"%.2f\","
                          "\"close\":\"%.2f\",\"volume\":\"10\"}",
                          i ? "," : "", bars[i].date, bars[i].hhmm, bars[i].close, bars[i].close, bars[i].close,
                          bars[i].close);
            text += row;
        }
        return text + "]";
    }
    static std::string Join(const HTMLViewer* viewer)
    {
        std::string out;
        for (int i = 0; viewer && i < viewer->Document.Count(); ++i)
            out += viewer->Document[i];
        return out;
    }
    void TearDown() override
    {
        ViewStockUI::CurrentMode = 0;
        IntradayChartTest::TearDown();
    }
};

TEST_F(FightingViewTest, TheLayoutHoldsEveryBoundWidget)
{
    using Kind = WidgetKind;
    const std::vector<BoundWidget> cases = {
        {"BgPanel", Kind::Any},          {"XPanel", Kind::Any},           {"YPanel", Kind::Any},
        {"RealTimePanel", Kind::Any},    {"ShinePanel", Kind::Any},       {"ShineCenterPanel", Kind::Any},
        {"NumLabel", Kind::Label},       {"DateLabel", Kind::Label},      {"MarkLabel", Kind::Label},
        {"XLabel", Kind::Label},         {"YLabel", Kind::Label},         {"RealTimeVolumePanel", Kind::Any},
        {"FivePricePanel", Kind::Any},   {"NoDataLabel", Kind::Label},    {"Description", Kind::Html},
        {"LockButton", Kind::Button},    {"ModeButton", Kind::Button},    {"ExpandButton", Kind::Button},
        {"TopPanel", Kind::Any},         {"BottomPanel", Kind::Any},      {"SignLabel", Kind::Label},
        {"MoveScrollBar", Kind::ScrollBar}, {"ZoomScrollBar", Kind::ScrollBar}, {"ZoomLabel", Kind::Label},
        {"HLDayButton", Kind::BitButton}, {"InfoListBox", Kind::ListBox}, {"CheckButton", Kind::BitButton},
        {"TrianglePanel", Kind::BitPanel}, {"WindPanel1", Kind::Any},     {"WindPanel2", Kind::Any},
        {"WindDesc1", Kind::Html},       {"WindDesc2", Kind::Html},
    };
    OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
    auto* chart = OpenChart<Fight>();
    ASSERT_NO_FATAL_FAILURE(
        ExpectBoundWidgets(cases, [&](const std::string& name) { return Named(chart, name.c_str()); }));
    ASSERT_NE(chart->GetLegend(), nullptr);
    EXPECT_EQ(chart->GetLegend()->Items.size(), 16u);
    EXPECT_EQ(chart->GetLegend()->GetColumnCount(), 2);
    EXPECT_FALSE(Named(chart, "CheckButton")->Visible);
    EXPECT_FALSE(Named(chart, "TrianglePanel")->Visible);
    auto* hl = dynamic_cast<BitButton*>(Named(chart, "HLDayButton"));
    EXPECT_EQ(hl->Width, hl->Height) << "the high/low button is square";
    EXPECT_EQ(chart->GetClassName(), std::string("FightingViewUI"));
    EXPECT_EQ(chart->GetLayoutFile(), "fightingviewui.xml");
    EXPECT_TRUE(chart->HasFivePrice());
    for (int n = 1; n <= 2; ++n)
        EXPECT_NE(chart->GetEffect(n), nullptr);
}

TEST_F(FightingViewTest, TheFrameMakesTheFightingPageOnceRegistered)
{
    ExpectTheFrameMakesThePageOnceRegistered<Fight>("FightingViewUI");
    PageFactory::Register("AnalyseRealtimeChartUI", PageFactory::Maker());
}

TEST_F(FightingViewTest, KBarTimersFireOneFrameAfterTheBaseAndThenEveryMinute)
{
    struct Step {
        const char* what;
        float dt;
        float timer3, timer5;  // expected after the frame; < 0: expired
    };
    const Step steps[] = {
        {"the next frame asks for the 3-minute bars", 0.02f, 60.0f, 0.01f},
        {"and the frame after for the 5-minute bars", 0.02f, 59.98f, 60.0f},
        {"a minute on, the 3-minute bars again", 59.98f, 60.0f, 0.01f},
        {"then the 5-minute bars", 0.02f, 59.98f, 60.0f},
    };
    OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
    auto* chart = OpenChart<Fight>();
    // OpenChart's frame ran the base's countdown out: the 3-minute timer waits one frame.
    EXPECT_NEAR(chart->GetRequestTimer(3), 0.01f, 1e-4f);
    EXPECT_FLOAT_EQ(chart->GetRequestTimer(5), 0.0f);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        chart->Update(s.dt);
        EXPECT_NEAR(chart->GetRequestTimer(3), s.timer3, 1e-3f);
        EXPECT_NEAR(chart->GetRequestTimer(5), s.timer5, 1e-3f);
    }
}

TEST_F(FightingViewTest, WithoutASymbolTheTimersStayExpired)
{
    frame = new ViewPageframeUI;
    ASSERT_TRUE(frame->Open(false));
    auto* chart = OpenChart<Fight>();
    for (int i = 0; i < 5; ++i)
        chart->Update(0.02f);
    EXPECT_LE(chart->GetRequestTimer(3), 0.0f);
    EXPECT_LE(chart->GetRequestTimer(5), 0.0f);
}

TEST_F(FightingViewTest, SeriesAverageTheStoredBarsAndLeaveOutEarlierDays)
{
    struct Case {
        const char* what;
        int interval;
        std::vector<Bar> bars;
        std::vector<int> seconds;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"3-minute bars of the day: the first two have no average",
         3,
         {{"20261211", "0903", 600}, {"20261211", "0906", 603}, {"20261211", "0909", 606}, {"20261211", "0912", 612}},
         {0, 180, 360, 540},
         {0, 0, 603, 607}},
        {"earlier bars give the first bars an average; the closing bar keeps 13:30",
         3,
         {{"20261210", "1327", 594}, {"20261210", "1330", 597}, {"20261211", "0903", 600}, {"20261211", "0906", 603}},
         {-70560, -70200, 0, 180},
         {0, 0, 597, 600}},
        {"5-minute bars: four without an average",
         5,
         {{"20261211", "0905", 600},
          {"20261211", "0910", 605},
          {"20261211", "0915", 610},
          {"20261211", "0920", 615},
          {"20261211", "0925", 620},
          {"20261211", "0930", 0}},
         {0, 300, 600, 900, 1200, 1500},
         {0, 0, 0, 0, 610, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        center->SetKLineHistory(3, kListed, "");
        center->SetKLineHistory(5, kListed, "");
        center->SetKLineHistory(c.interval, kListed, BarsText(c.bars));
        OpenFrame(kListed, Quote{}, Walk(40, 600, 0.5f));
        auto* chart = OpenChart<Fight>();
        const std::vector<Fight::SeriesBar>& series = chart->GetSeries(c.interval == 3 ? 0 : 1);
        ASSERT_EQ(series.size(), c.seconds.size());
        for (size_t i = 0; i < series.size(); ++i) {
            EXPECT_EQ(series[i].seconds, c.seconds[i]) << i;
            EXPECT_NEAR(series[i].value, c.values[i], 1e-3f) << i;
            EXPECT_NEAR(series[i].change, i ? c.values[i] - c.values[i - 1] : 0.0f, 1e-3f) << i;
        }
        EXPECT_TRUE(chart->GetSeries(c.interval == 3 ? 1 : 0).empty());
        chart->Close();
        frame->Close();
    }
}

TEST_F(FightingViewTest, SeriesTwoIsTheMinuteAverageAndBarsAreFoundAtOrBefore)
{
    std::vector<Minute> minutes = Walk(10, 600, 0.5f);
    for (size_t i = 0; i < minutes.size(); ++i)
        minutes[i].average = 600.0f + static_cast<float>(i);
    center->SetKLineHistory(3, kListed,
                            BarsText({{"20261210", "1330", 590}, {"20261211", "0903", 600}, {"20261211", "0906", 601},
                                      {"20261211", "0909", 602}}));
    OpenFrame(kListed, Quote{}, minutes);
    auto* chart = OpenChart<Fight>();
    const std::vector<Fight::SeriesBar>& average = chart->GetSeries(2);
    ASSERT_EQ(average.size(), 10u);
    EXPECT_EQ(average[4].seconds, 240);
    EXPECT_FLOAT_EQ(average[4].value, 604.0f);
    EXPECT_FLOAT_EQ(average[4].change, 1.0f);
    struct Case {
        int series, seconds;
        int found;  // seconds of the bar found; INT_MIN: none
    };
    const Case cases[] = {
        {0, 180, 180},       {0, 200, 180},  {0, 10000, 360}, {0, 0, 0}, {0, -1, -70200},
        {0, -80000, INT_MIN}, {2, 120, 120}, {2, 150, 120},   {2, -5, INT_MIN}, {1, 60, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.series << " at " << c.seconds);
        const Fight::SeriesBar* bar = chart->FindSeriesBar(c.series, c.seconds);
        if (c.found == INT_MIN) {
            EXPECT_EQ(bar, nullptr);
        } else {
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->seconds, c.found);
        }
    }
}

TEST_F(FightingViewTest, ALateReplyForAnotherStockIsNotThisStocksSeries)
{
    center->SetKLineHistory(3, "1101", BarsText({{"20261211", "0903", 50}, {"20261211", "0906", 51}}));
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
    auto* chart = OpenChart<Fight>();
    EXPECT_TRUE(chart->GetSeries(0).empty());
}

// Power and speed take the colours of their own signs: a minute that buys
// more on the bid in fewer trades is red in power and green in speed, and
// the other way round.
TEST_F(FightingViewTest, PowerAndSpeedEachTakeTheirOwnSignsColour)
{
    OpenFrame(kListed, Quote{}, Walk(3, 600, 0.5f));
    Trades(kListed, 600,
           {Match(600, 7, MatchTime(9, 0, 30), 599.5, 0, 1), Match(600, 30, MatchTime(9, 1, 10), 599.5, 0, 2),
            Match(600, 5, MatchTime(9, 1, 20), 0, 600.5, 3), Match(600, 5, MatchTime(9, 1, 30), 0, 600.5, 4),
            Match(600, 1, MatchTime(9, 2, 10), 599.5, 0, 5), Match(600, 1, MatchTime(9, 2, 20), 599.5, 0, 6),
            Match(600, 10, MatchTime(9, 2, 30), 0, 600.5, 7)});
    auto* chart = OpenChart<Fight>();
    struct Case {
        int power, speed;
        uint32_t powerColour, speedColour;
    };
    const Case cases[] = {
        {30 - 10, 1 - 2, kRisePacked, kFallPacked},
        {2 - 10, 2 - 1, kFallPacked, kRisePacked},
    };
    const std::vector<Fight::WindMinute>& wind = chart->GetWindMinutes();
    ASSERT_EQ(wind.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(wind[i + 1].power, cases[i].power);
        EXPECT_EQ(wind[i + 1].speed, cases[i].speed);
        EXPECT_EQ(wind[i + 1].powerColour, cases[i].powerColour);
        EXPECT_EQ(wind[i + 1].speedColour, cases[i].speedColour);
    }
}

TEST_F(FightingViewTest, WindMinutesTakeBothSidesWithTheOpeningYellowAndZeroGreen)
{
    // Minute 1 buys 30 on the bid side and 10 at the offer in three trades.
    OpenFrame(kListed, Quote{}, Walk(4, 600, 0.5f));
    Trades(kListed, 600,
           {Match(600, 7, MatchTime(9, 0, 30), 599.5, 0, 1), Match(600, 20, MatchTime(9, 1, 10), 599.5, 0, 2),
            Match(600, 10, MatchTime(9, 1, 20), 599.5, 0, 3), Match(600, 10, MatchTime(9, 1, 25), 0, 600.5, 4),
            Match(600, 5, MatchTime(9, 1, 30), 599.5, 0, 5), Match(600, 5, MatchTime(9, 1, 40), 0, 600.5, 6),
            Match(600, 4, MatchTime(9, 2, 30), 0, 600.5, 7), Match(600, 5, MatchTime(9, 3, 30), 599.5, 0, 8),
            Match(600, 5, MatchTime(9, 3, 40), 0, 600.5, 9)});
    auto* chart = OpenChart<Fight>();
    struct Case {
        int power, speed;
        uint32_t powerColour, speedColour;
    };
    const Case cases[] = {
        {7, 1, Fight::kWindOpening, Fight::kWindOpening},
        {5 + 20 + 10 - 5 - 10, 1 + 2 - 1 - 1, kRisePacked, kRisePacked},
        {-4, -1, kFallPacked, kFallPacked},
        {0, 0, kFallPacked, kFallPacked},
    };
    const std::vector<Fight::WindMinute>& wind = chart->GetWindMinutes();
    ASSERT_EQ(wind.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wind[i].power, cases[i].power);
        EXPECT_EQ(wind[i].speed, cases[i].speed);
        EXPECT_EQ(wind[i].powerColour, cases[i].powerColour);
        EXPECT_EQ(wind[i].speedColour, cases[i].speedColour);
    }
    // The packed colours: red in the low byte, alpha 0 until drawn.
    EXPECT_EQ(ColorToHex(kRisePacked), "#ff3e27");
    EXPECT_EQ(ColorToHex(kFallPacked), "#31a931");
}

TEST_F(FightingViewTest, TheClosingAuctionRowAndRowsWithoutAMinuteAreLeftOut)
{
    struct Case {
        const char* what;
        int firstRecord;               // minute of the first record after 09:00
        int records;
        std::vector<int> values;       // rows from 09:00
        std::vector<int> expectPower;  // of the records, in order
    };
    std::vector<int> toClose(267, 1);
    toClose.back() = 9;
    std::vector<int> toClosePower(267, 1);
    toClosePower.back() = 0;
    const Case cases[] = {
        {"a last row at 13:26 is dropped", 0, 267, toClose, toClosePower},
        {"rows after the last record are ignored", 0, 3, {4, 5, 6, 7, 8}, {4, 5, 6}},
        {"rows before the first record are ignored", 2, 3, {4, 5, 6}, {6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Minute> minutes = Walk(c.records, 600, 0.01f);
        for (Minute& m : minutes)
            m.minute += c.firstRecord;
        OpenFrame(kListed, Quote{}, minutes);
        Trades(kListed, 600, WindMatches(c.values));
        auto* chart = OpenChart<Fight>();
        const std::vector<Fight::WindMinute>& wind = chart->GetWindMinutes();
        ASSERT_EQ(wind.size(), c.expectPower.size());
        for (size_t i = 0; i < wind.size(); ++i)
            EXPECT_EQ(wind[i].power, c.expectPower[i]) << i;
        chart->Close();
        frame->Close();
    }
}

TEST_F(FightingViewTest, OutstandingMinutesReachTheUpperQuartileThreshold)
{
    struct Case {
        const char* what;
        std::vector<int> powers;
        std::vector<bool> outstanding;
    };
    const Case cases[] = {
        {"10, 20, 30, 40: threshold 30 + 40 = 70", {10, 20, 30, 40}, {false, false, false, false}},
        {"5, 5, 5, 100: the set {5, 100} gives 105", {5, 5, 5, 100}, {false, false, false, false}},
        {"1, 2, 3, 4, 100: five values give 2 x 4 = 8", {1, 2, 3, 4, 100}, {false, false, false, false, true}},
        {"a flag set for five minutes stays for six",
         {1, 2, 3, 4, 10, 20},
         {false, false, false, false, true, true}},
        {"negative values count by their size", {-1, 2, -3, 4, -100}, {false, false, false, false, true}},
        {"three minutes are too few", {1, 1, 100}, {false, false, false}},
        {"all 0: no threshold above 0", {0, 0, 0, 0, 0}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* chart = OpenFight(c.powers);
        const std::vector<Fight::WindMinute>& wind = chart->GetWindMinutes();
        ASSERT_EQ(wind.size(), c.outstanding.size());
        for (size_t i = 0; i < wind.size(); ++i) {
            EXPECT_EQ(wind[i].power, c.powers[i]) << i;
            EXPECT_EQ(wind[i].outstandingPower, c.outstanding[i]) << i;
        }
        chart->Close();
        frame->Close();
    }
}

// The outstanding marks as the rule states them: for every n >= 4, the
// distinct sizes of the first n minutes give a threshold, and the minutes
// among the first n that reach a positive one are marked.
std::vector<bool> OutstandingByPrefix(const std::vector<int>& values)
{
    std::vector<bool> out(values.size(), false);
    for (size_t n = 4; n <= values.size(); ++n) {
        std::set<int> sizes;
        for (size_t i = 0; i < n; ++i)
            sizes.insert(std::abs(values[i]));
        const std::vector<int> v(sizes.begin(), sizes.end());
        const size_t m = v.size();
        const size_t k = 3 * (m - 1) / 4;
        const long long threshold = (m - 1) % 4 != 0 && k + 1 < m ? 0LL + v[k] + v[k + 1] : 2LL * v[k];
        for (size_t i = 0; i < n; ++i)
            if (threshold > 0 && std::abs(values[i]) >= threshold)
                out[i] = true;
    }
    return out;
}

TEST_F(FightingViewTest, OutstandingMarksMatchTheRuleOverManyDays)
{
    // Days of 60 minutes with sizes from narrow and wide ranges, one page
    // reloading each.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    OpenFrame(kListed, Quote{}, Walk(60, 600, 0.1f));
    auto* chart = OpenChart<Fight>();
    for (int day = 0; day < 30; ++day) {
        const int range = day % 3 == 0 ? 4 : (day % 3 == 1 ? 40 : 400);
        std::vector<int> values;
        for (int i = 0; i < 60; ++i)
            values.push_back(next() % range - range / 3);
        SCOPED_TRACE(testing::Message() << "day " << day);
        Trades(kListed, 600, WindMatches(values));
        chart->LoadData();
        const std::vector<bool> expected = OutstandingByPrefix(values);
        const std::vector<Fight::WindMinute>& wind = chart->GetWindMinutes();
        ASSERT_EQ(wind.size(), expected.size());
        for (size_t i = 0; i < wind.size(); ++i) {
            ASSERT_EQ(wind[i].power, values[i]) << i;
            EXPECT_EQ(wind[i].outstandingPower, expected[i]) << i;
        }
    }
}

TEST_F(FightingViewTest, ANewOutstandingMinuteBlowsOnceWhileYoung)
{
    // Minute 4 (09:04, 240 s) stands out in both power and speed.
    const std::vector<int> day = {1, 2, 3, 4, 100};
    struct Case {
        const char* what;
        int clockSecond;  // seconds after 09:04:00
        bool partial;     // minute 2 has no trade
        bool blows;
    };
    const Case cases[] = {
        {"50 s old", 50, false, true},
        {"59 s old", 59, false, true},
        {"70 s old", 70, false, false},
        {"a partial feed", 50, true, false},
        {"before the quote day's opening", -240 - 3600, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int t = 9 * 3600 + 4 * 60 + c.clockSecond;
        SetClock(t / 3600, t % 3600 / 60, t % 60);
        OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
        std::vector<std::string> rows = UnitMatches(day);
        if (c.partial)
            rows.erase(rows.begin() + 3, rows.begin() + 6);  // minute 2's trades
        Trades(kListed, 600, rows);
        auto* chart = OpenChart<Fight>();
        for (int n = 1; n <= 2; ++n) {
            WindBlowScene* effect = chart->GetEffect(n);
            EXPECT_EQ(effect->IsActive(), c.blows) << n;
            EXPECT_FLOAT_EQ(effect->GetDuration(), c.blows ? 5.0f : 0.0f) << n;
            EXPECT_EQ(chart->GetLastBlow(n), c.blows ? 240 : 0) << n;
        }
        chart->Close();
        frame->Close();
    }
    SetClock(10, 0, 0);
}

TEST_F(FightingViewTest, TheSameMinuteDoesNotBlowAgainUntilTheStockChanges)
{
    SetClock(9, 4, 50);
    OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
    Trades(kListed, 600, UnitMatches({1, 2, 3, 4, 100}));
    auto* chart = OpenChart<Fight>();
    WindBlowScene* power = chart->GetEffect(1);
    ASSERT_TRUE(power->IsActive());
    power->Stop();
    chart->LoadData();
    EXPECT_FALSE(power->IsActive()) << "the next load does not restart it";
    EXPECT_EQ(chart->GetLastBlow(1), 240);

    // Another stock: the last blows are forgotten and the effects stopped.
    chart->GetEffect(2)->Start(5.0f);
    Trades(kEtf, 50, {});
    frame->SelectStock(kEtf);
    chart->Reload();
    EXPECT_EQ(chart->GetLastBlow(1), 0);
    EXPECT_EQ(chart->GetLastBlow(2), 0);
    EXPECT_FALSE(chart->GetEffect(2)->IsActive());
    SetClock(10, 0, 0);
}

TEST_F(FightingViewTest, HighLowModesPickThePriceTheLevelsAreMeasuredFrom)
{
    // Candles (oldest first) and the day: the last minute closes at 604.5,
    // minute 3 at 601.5, the previous day at 600.
    SetDailyCloses({590, 599, 601, 603, 605, 600});
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
    auto* chart = OpenChart<Fight>();
    auto* button = dynamic_cast<BitButton*>(Named(chart, "HLDayButton"));
    ASSERT_NE(button, nullptr);
    const Glyph normal = button->Glyph;
    const Glyph disabled = button->DisableGlyph;
    struct Case {
        const char* what;
        bool lock;        // lock the cursor on minute 3 before
        int mode;         // after the click (or without a click for the first row)
        bool down;
        int captionId;
        float h2, h1, l1, l2;
    };
    const Case cases[] = {
        // Mode 0 unlocked measures from the last minute: N = 604.5.
        {"mode 0, unlocked", false, 0, true, 10043, 0, 605, 603, 601},
        {"mode 1: the last minute", false, 1, true, 10043, 0, 605, 603, 601},
        // Mode 2: N = the newest older candle's close (600) over the 120 before it.
        {"mode 2: the previous close", false, 2, false, 10044, 603, 601, 599, 590},
        {"mode 0 again, locked on minute 3 (601.5)", true, 0, true, 10043, 605, 603, 601, 600},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lock)
            chart->OnChartDoubleClick(chart->GetChartPanel(), 1, static_cast<int>(3 * chart->GetItemWidth()), 50);
        if (!first)
            button->handlers.onClick(button);
        first = false;
        ASSERT_EQ(chart->GetHighLowMode(), c.mode);
        EXPECT_EQ(button->Down, c.down);
        EXPECT_EQ(button->DownGlyph, c.mode == 1 ? disabled : normal);
        EXPECT_EQ(button->Caption, StringPreset::GetString(c.captionId));
        const float expected[4] = {c.h2, c.h1, c.l1, c.l2};
        for (int i = 1; i < Fight::kLevels; ++i) {
            EXPECT_FLOAT_EQ(chart->GetLevel(i).value, expected[i - 1]) << chart->GetLevel(i).tag;
            EXPECT_EQ(chart->GetLevel(i).valueText, expected[i - 1] == 0 ? "-" : chart->PriceText(expected[i - 1]));
            EXPECT_EQ(chart->GetLegendEntry(Fight::kSeries + i).text,
                      chart->GetLevel(i).tag + ": " + chart->GetLevel(i).valueText);
        }
    }
    const char* tags[Fight::kLevels] = {"VP", "H2", "H1", "L1", "L2"};
    for (int i = 0; i < Fight::kLevels; ++i)
        EXPECT_EQ(chart->GetLevel(i).tag, tags[i]);
}

TEST_F(FightingViewTest, LevelSetsKeepDistinctDistancesAndIgnoreCandlesOfTheQuoteDay)
{
    struct Case {
        const char* what;
        std::vector<float> closes;
        bool todayCandle;  // the newest candle is of the quote day
        float h2, h1, l1, l2;
    };
    // The day's last minute closes at 100.
    const Case cases[] = {
        {"a close at N adds nothing; 101, 101, 103 give 101 and 103", {100, 101, 101, 103}, false, 103, 101, 0, 0},
        {"one close below gives L1 and L2 stays 0", {99, 104}, false, 0, 104, 99, 0},
        {"the quote day's candle is not a previous day", {98, 99, 150}, true, 0, 0, 99, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDailyCloses(c.closes);
        if (c.todayCandle) {
            GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
            list.Get(static_cast<uint32_t>(list.Count() - 1))->key = "20261211";
        }
        std::vector<Minute> minutes = Walk(5, 98, 0.5f);
        Quote q;
        q.reference = 100;
        q.limitUp = 110;
        q.limitDown = 90;
        q.dayHigh = 101;
        q.dayLow = 97;
        q.open = 98;
        OpenFrame(kListed, q, minutes);
        auto* chart = OpenChart<Fight>();
        const float expected[4] = {c.h2, c.h1, c.l1, c.l2};
        for (int i = 1; i < Fight::kLevels; ++i)
            EXPECT_FLOAT_EQ(chart->GetLevel(i).value, expected[i - 1]) << chart->GetLevel(i).tag;
        EXPECT_EQ(chart->GetLevel(4).valueText, c.l2 == 0 ? "-" : chart->PriceText(c.l2));
        chart->Close();
        frame->Close();
    }
}

TEST_F(FightingViewTest, WithoutAnOlderCandleTheHighLowLevelsStayAsTheyWere)
{
    SetDailyCloses({605, 595});
    OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
    auto* chart = OpenChart<Fight>();
    ASSERT_FLOAT_EQ(chart->GetLevel(2).value, 605.0f);
    // The candles now hold only the quote day.
    SetDailyCloses({700});
    center->CandleList(GameCenter::kCandleDay).Get(0)->key = "20261211";
    chart->UpdateCursorInfo();
    EXPECT_FLOAT_EQ(chart->GetLevel(2).value, 605.0f);
    EXPECT_FLOAT_EQ(chart->GetLevel(3).value, 595.0f);
}

TEST_F(FightingViewTest, TheLegendTogglesByItsCheckBoxOnlyAndHiddenSeriesStillWidenTheRange)
{
    // 3-minute averages well above the day's prices widen the range.
    center->SetKLineHistory(3, kListed,
                            BarsText({{"20261211", "0903", 640}, {"20261211", "0906", 640}, {"20261211", "0909", 640},
                                      {"20261211", "0912", 640}}));
    center->SetKLineHistory(5, kListed,
                            BarsText({{"20261211", "0905", 620}, {"20261211", "0910", 620}, {"20261211", "0915", 620},
                                      {"20261211", "0920", 620}, {"20261211", "0925", 620}}));
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.1f));
    auto* chart = OpenChart<Fight>();
    chart->SetVisibleCount(30, true);
    chart->Redraw();
    const double top = chart->GetAutoTop();
    ASSERT_GT(top, 640.0);
    ListBox* legend = chart->GetLegend();
    struct Case {
        const char* what;
        int item;
        int entry;
        bool shown;
    };
    const Case cases[] = {
        {"the 3-minute text", 1, 0, true},
        {"the 3-minute check box", 0, 0, false},
        {"the L2 check box", 14, 7, false},
        {"the L2 text", 15, 7, false},
        {"the 3-minute check box again", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeRect rect;
        ASSERT_TRUE(legend->ItemRect(c.item, rect));
        const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
        ASSERT_EQ(legend->ItemAtPoint(x, y), c.item);
        legend->handlers.onMouseUp(legend, 1, x, y);
        EXPECT_EQ(chart->GetLegendEntry(c.entry).shown, c.shown);
        chart->Redraw();
        EXPECT_DOUBLE_EQ(chart->GetAutoTop(), top) << "the range stays";
    }
    // The legend follows the description as laid out.
    auto* description = dynamic_cast<HTMLViewer*>(Named(chart, "Description"));
    EXPECT_EQ(legend->Top, description->Top + description->GetContentHeight());
    // Series texts: the line's name, its value and the change's arrow, in
    // the line's colour; each of the three lines named apart from the others.
    struct Line {
        int entry;
        const char* name;
    } const lines[] = {{0, "3分線"}, {1, "5分線"}, {2, "均價"}};
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        const Fight::LegendEntry& entry = chart->GetLegendEntry(line.entry);
        EXPECT_EQ(entry.text.rfind(std::string(line.name) + ": ", 0), 0u) << entry.text;
        EXPECT_EQ(Color::Pack(entry.colour), Color::Pack(ParseHexColor(StringPreset::GetString(10027 + line.entry))));
    }
    EXPECT_EQ(chart->GetLegendEntry(0).text, "3分線: " + chart->PriceText(640) + StringPreset::GetString(3));
}

TEST_F(FightingViewTest, WindReadOutsSumToTheCursorAndShowTotalsOnlyWhileLocked)
{
    auto* chart = OpenFight({3, -8, 0, 6});
    auto* power = chart->GetWindDesc(1);
    auto* speed = chart->GetWindDesc(2);
    ASSERT_NE(power, nullptr);
    ASSERT_NE(speed, nullptr);
    struct Case {
        const char* what;
        int cursor;  // -1: unlocked
        std::string power, speed;
    };
    const std::string red = "#ff3e27", green = "#31a931", white = "#ffffff";
    auto line = [](const std::string& c1, int v1, const std::string& c2, int v2) {
        return StringPreset::GetString(StringId::kWindLine, c1, v1, c2, v2);
    };
    auto total = [](int volume, const std::string& c, int v) {
        return StringPreset::GetString(StringId::kWindTotal, volume, c, v);
    };
    const Case cases[] = {
        {"unlocked: the last minute and the day", -1, line(red, 6, red, 1), line(red, 1, red, 1)},
        {"locked on minute 1", 1, line(green, -8, green, -5) + total(20, red, 1),
         line(green, -1, white, 0) + total(20, red, 1)},
        {"locked on minute 2", 2, line(white, 0, green, -5) + total(30, red, 1),
         line(white, 0, white, 0) + total(30, red, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cursor >= 0) {
            const int x = static_cast<int>(c.cursor * chart->GetItemWidth());
            if (!chart->IsLocked())
                chart->OnChartDoubleClick(chart->GetChartPanel(), 1, x, 50);
            else
                chart->OnChartMouseMove(chart->GetChartPanel(), x, 50);
            ASSERT_EQ(chart->GetCursorIndex(), c.cursor);
        }
        EXPECT_EQ(Join(power), c.power);
        EXPECT_EQ(Join(speed), c.speed);
    }
}

// The wind panels sit beside the chart panel; the pointer on them works the
// chart's cross-hair at the chart panel's x.
TEST_F(FightingViewTest, TheWindPanelsWorkTheChartsCrossHairAtTheChartsX)
{
    auto* chart = OpenFight({3, -8, 0, 6});
    Control* wind = chart->GetWindPanel(2);
    Control* panel = chart->GetChartPanel();
    ASSERT_NE(wind, nullptr);
    ASSERT_NE(panel, nullptr);
    wind->Left = panel->Left + 37;  // a panel placed beside the chart
    const int shift = wind->Left - panel->Left;
    auto xOf = [&](int minute) { return static_cast<int>((minute + 0.5f) * chart->GetItemWidth()) - shift; };
    ASSERT_FALSE(chart->IsLocked());
    wind->handlers.onDoubleClick(wind, 0, xOf(1), 10);
    ASSERT_TRUE(chart->IsLocked());
    EXPECT_EQ(chart->GetCursorIndex(), 1);
    wind->handlers.onMouseMove(wind, xOf(2), 10);
    EXPECT_EQ(chart->GetCursorIndex(), 2) << "moves carry the locked cross-hair";
    wind->handlers.onDoubleClick(wind, 0, xOf(2), 10);
    EXPECT_FALSE(chart->IsLocked());
}

TEST_F(FightingViewTest, ListModeTwoShowsTheSchoolPanelsSecondSection)
{
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
    auto* chart = OpenChart<Fight>();
    SchoolRealtimePanelUI* school = chart->GetSchoolPanel();
    FivePriceViewUI* book = chart->GetFivePrice();
    ASSERT_NE(school, nullptr);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(school->GetStock(), kListed);
    Control* area = Named(chart, "FivePricePanel");
    Control* bg = Named(chart, "BgPanel");
    for (int mode : {2, 0, 3, 2, 1}) {
        SCOPED_TRACE(mode);
        bool handled = false;
        chart->OnEvent(UIEvent(kEventListMode, mode, 0, nullptr), &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(school->IsFirstSectionShown(), mode != 2);
        const int b = school->GetClientSize().y;
        EXPECT_EQ(book->GetPosition().y, b + bg->Top);
        EXPECT_EQ(book->GetClientSize().y, area->Top + area->Height - b - bg->Top);
    }
}

TEST_F(FightingViewTest, DataEventsScheduleAReloadOnlyWhileShown)
{
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
    auto* chart = OpenChart<Fight>();
    struct Case {
        int id;
        bool visible;
        bool reload;
    };
    const Case cases[] = {
        {GameCenter::kMsgKLineHistory, true, true},  {GameCenter::kMsgCandles, true, true},
        {kEventQuoteRefreshed, true, true}, {kEventBarsLoaded, true, true},
        {GameCenter::kMsgKLineHistory, false, false}, {GameCenter::kMsgCandles, false, false},
        {99, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.visible ? " shown" : " hidden"));
        chart->SetVisible(c.visible);
        chart->Update(0.02f);
        ASSERT_FALSE(chart->IsReloadPending());
        Send(chart, c.id);
        EXPECT_EQ(chart->IsReloadPending(), c.reload);
    }
}

TEST_F(FightingViewTest, TheDescriptionShowsTheMinuteAndTheDay)
{
    OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
    auto* chart = OpenChart<Fight>();
    auto* description = dynamic_cast<HTMLViewer*>(Named(chart, "Description"));
    ASSERT_NE(description, nullptr);
    ASSERT_EQ(description->Document.Count(), 3);
    EXPECT_EQ(description->Document[0].find("09:04"), 0u);
    EXPECT_EQ(description->Document[1], "<br>");
}

// Every text the page shows: its controls' captions, HTML read-outs and
// list items, the legend and level texts it paints, the price scale, and the
// same of the order book and School panel beside it.
static void CollectTexts(UI* ui, std::vector<std::string>& out)
{
    if (!ui)
        return;
    const YRProject& project = ui->GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        const YRObject* object = project.GetObject(i);
        Control* control = object ? object->GetControl() : nullptr;
        if (auto* label = dynamic_cast<Label*>(control))
            out.push_back(label->Caption);
        if (auto* html = dynamic_cast<HTMLViewer*>(control))
            for (int k = 0; k < html->Document.Count(); ++k)
                out.push_back(html->Document[k]);
        if (auto* list = dynamic_cast<ListBox*>(control))
            out.insert(out.end(), list->Items.begin(), list->Items.end());
    }
}

static std::vector<std::string> PageTexts(Fight* chart)
{
    std::vector<std::string> out;
    CollectTexts(chart, out);
    CollectTexts(chart->GetFivePrice(), out);
    CollectTexts(chart->GetSchoolPanel(), out);
    for (int i = 0; i < Fight::kLegendEntries; ++i)
        out.push_back(chart->GetLegendEntry(i).text);
    for (int i = 0; i < Fight::kLevels; ++i)
        out.push_back(chart->GetLevel(i).valueText);
    for (const AxisLabel& label : chart->GetPriceLabels())
        out.push_back(label.text);
    return out;
}

// The figures in the texts: runs of digits, a decimal point between, three
// characters or more (fewer, as a count of 0 or 1, could be any stock's),
// outside HTML tags (their colours).
static std::set<std::string> Figures(const std::vector<std::string>& texts)
{
    std::set<std::string> out;
    for (std::string t : texts) {
        for (size_t open = t.find('<'); open != std::string::npos; open = t.find('<', open)) {
            const size_t close = t.find('>', open);
            t.replace(open, close == std::string::npos ? std::string::npos : close - open + 1, " ");
        }
        size_t i = 0;
        while (i < t.size()) {
            if (!std::isdigit(static_cast<unsigned char>(t[i]))) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) ||
                                    (t[j] == '.' && j + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[j + 1])))))
                ++j;
            if (j - i >= 3)
                out.insert(t.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// A stock with figures of its own everywhere: its prices, levels from
// daily closes, the two averaged series and the wind; the page after it shows
// none of them, whether the data is only cleared or the next stock loaded.
class FightingStockChangeTest : public FightingViewTest {
protected:
    Fight* OpenFirstStock()
    {
        SetDailyCloses({37.45f, 36.95f, 35.15f, 34.65f});
        center->SetKLineHistory(3, kListed,
                                BarsText({{"20261211", "0903", 36.15f}, {"20261211", "0906", 36.45f},
                                          {"20261211", "0909", 36.75f}, {"20261211", "0912", 36.85f}}));
        center->SetKLineHistory(5, kListed,
                                BarsText({{"20261211", "0905", 36.25f}, {"20261211", "0910", 36.55f},
                                          {"20261211", "0915", 36.65f}, {"20261211", "0920", 36.85f},
                                          {"20261211", "0925", 36.90f}}));
        Quote q;
        q.reference = 36.3;
        q.limitUp = 39.9;
        q.limitDown = 32.7;
        q.dayHigh = 36.9;
        q.dayLow = 36.1;
        q.open = 36.35;
        std::vector<Minute> minutes = Walk(12, 36.2f, 0.05f, 37);
        for (size_t i = 0; i < minutes.size(); ++i)
            minutes[i].average = 36.4f;
        minutes[4].volume = 373;
        OpenFrame(kListed, q, minutes);
        Trades(kListed, 36.3, WindMatches({17, -29, 41, 53, -67, 71, 83, -97, 19, 23, 31, 43}));
        return OpenChart<Fight>();
    }
    // The next stock selected; its quote and minutes (no daily closes, no
    // series) arrive when arrive is set.
    void ChangeStock(Fight* chart, bool reload, bool arrive)
    {
        SetDailyCloses({});
        BrisvaneStock* feed = Trades(kEtf, 50, {Match(50, 5, MatchTime(9, 0, 5), 50, 50, 1)}, 55, 45);
        frame->SelectStock(kEtf);
        if (reload)
            chart->Reload();
        else
            chart->ClearData();
        if (!arrive)
            return;
        Quote q;
        q.reference = 50;
        q.limitUp = 55;
        q.limitDown = 45;
        q.dayHigh = 50.4;
        q.dayLow = 50;
        q.open = 50;
        SetQuote(q);
        feed->SetMinuteKBarsText(MinuteText(Walk(5, 50, 0.1f)));
        frame->LoadKBars();
        chart->LoadData();
    }
};

TEST_F(FightingStockChangeTest, TheLegendKeepsNoneOfThePreviousStocksLevels)
{
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "the stock change" : "the data cleared, the next stock's data arriving");
        Fight* chart = OpenFirstStock();
        std::vector<std::string> before;
        for (int i = 0; i < Fight::kLegendEntries; ++i)
            before.push_back(chart->GetLegendEntry(i).text);
        ASSERT_EQ(before[Fight::kSeries + 2], "H1: 36.95");
        ASSERT_EQ(before[Fight::kSeries + 4], "L2: 34.65");
        ChangeStock(chart, reload, true);
        ASSERT_FALSE(chart->GetRecords().empty());
        // The next stock's heaviest minute is its VP; it has no daily closes
        // and so no high or low levels: their entries say nothing.
        EXPECT_EQ(chart->GetLegendEntry(Fight::kSeries).text, "VP: " + chart->PriceText(chart->GetLevel(0).value));
        for (int i = Fight::kSeries + 1; i < Fight::kLegendEntries; ++i) {
            EXPECT_EQ(chart->GetLegendEntry(i).text, "") << i << ", before: " << before[static_cast<size_t>(i)];
            EXPECT_EQ(chart->GetLevel(i - Fight::kSeries).valueText, "");
        }
        chart->Close();
        frame->Close();
    }
}

TEST_F(FightingStockChangeTest, EveryTextOfThePageIsEmptiedOfThePreviousStocksFigures)
{
    // What the page shows of no stock at all is no stock's figure.
    frame = new ViewPageframeUI;
    ASSERT_TRUE(frame->Open(false));
    Fight* empty = OpenChart<Fight>();
    const std::set<std::string> none = Figures(PageTexts(empty));
    empty->Close();
    frame->Close();

    struct Case {
        const char* what;
        bool reload;
        bool arrive;
    } const cases[] = {
        {"the data cleared", false, false},
        {"the stock changed", true, false},
        {"the stock changed and its data in", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fight* chart = OpenFirstStock();
        std::set<std::string> first;
        for (const std::string& f : Figures(PageTexts(chart)))
            if (!none.count(f))
                first.insert(f);
        // The levels, the series, the read-outs and the scale are all there to be left.
        for (const char* f : {"37.45", "36.95", "35.15", "34.65", "36.75", "188"})
            ASSERT_TRUE(first.count(f)) << f << [&] { std::string a; for (const auto& x : PageTexts(chart)) a += "[" + x + "]"; return a; }();
        ChangeStock(chart, c.reload, c.arrive);
        const std::vector<std::string> after = PageTexts(chart);
        for (const std::string& text : after)
            for (const std::string& f : Figures({text}))
                EXPECT_FALSE(first.count(f)) << "\"" << text << "\" still shows " << f;
        chart->Close();
        frame->Close();
    }
}

TEST_F(FightingViewTest, BadInputNeitherCrashesNorBlows)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    std::vector<Minute> shuffled = Walk(30, 600, 0.5f);
    std::swap(shuffled[3], shuffled[12]);
    const Case cases[] = {
        {"no quote",
         [this] {
             frame = new ViewPageframeUI;
             ASSERT_TRUE(frame->Open(false));
         }},
        {"empty and unparsable histories",
         [this] {
             center->SetKLineHistory(3, kListed, "");
             center->SetKLineHistory(5, kListed, "[{\"date\":\"2026");
             OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
         }},
        {"histories of other shapes",
         [this] {
             center->SetKLineHistory(3, kListed, "{\"a\":[1,2,3],\"b\":\"x\"}");
             center->SetKLineHistory(5, kListed, "[{\"date\":\"x\",\"hhmm\":\"99999\",\"close\":\"-5\"}, 7, null]");
             OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
         }},
        {"20,000 match rows",
         [this] {
             OpenFrame(kListed, Quote{}, Walk(270, 600, 0.01f));
             std::vector<int> many(270);
             for (size_t i = 0; i < many.size(); ++i)
                 many[i] = static_cast<int>(i % 7) - 3;
             std::vector<std::string> rows;
             for (int k = 0; k < 74; ++k) {
                 std::vector<std::string> day = WindMatches(many);
                 rows.insert(rows.end(), day.begin(), day.end());
             }
             rows.resize(20000);
             Trades(kListed, 600, rows);
         }},
        {"minute rows out of order",
         [this, &shuffled] {
             OpenFrame(kListed, Quote{}, shuffled);
             std::vector<std::string> rows = WindMatches({3, 1, 4, 1, 5, 9, 2, 6});
             std::swap(rows[1], rows[6]);
             Trades(kListed, 600, rows);
         }},
        {"volumes at the int limit",
         [this] {
             OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
             Trades(kListed, 600, WindMatches({INT_MAX, -INT_MAX, INT_MAX, 1, -INT_MAX}));
         }},
        {"fewer than 120 candles", [this] {
             SetDailyCloses({1, 2});
             OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        auto* chart = OpenChart<Fight>();
        chart->OnChartDoubleClick(chart->GetChartPanel(), 1, 830, 50);
        for (int i = 0; i < 3; ++i)
            Send(chart, RTContext::kEventKeyDown, 39);
        chart->GetChartPanel()->handlers.onPaint(chart->GetChartPanel());
        for (int n = 1; n <= 2; ++n) {
            Control* panel = chart->GetWindPanel(n);
            panel->handlers.onPaint(panel);
            EXPECT_GE(chart->GetPowerScale(), 0);
            EXPECT_FALSE(chart->GetEffect(n)->IsActive());
        }
        chart->Update(0.02f);
        if (!frame->GetStock()) {
            EXPECT_TRUE(chart->IsNoData());
            auto* noData = dynamic_cast<Label*>(Named(chart, "NoDataLabel"));
            EXPECT_EQ(noData->Caption, StringPreset::GetString(88));
        }
        chart->Close();
        frame->Close();
        center->SetKLineHistory(3, kListed, "");
        center->SetKLineHistory(5, kListed, "");
        center->CandleList(GameCenter::kCandleDay).Clear();
    }
}
