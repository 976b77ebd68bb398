// The market minute page on its layout with the feed objects and the data
// service's lists filled by hand: the kinds' sessions, the day's rows into
// minutes, the live quote's merge, the overlay lines from the minute
// histories, the price scale, the request timers and the shared lists a
// showing empties.
#include "marketbigkfixture.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitbutton.h"

#include <cmath>

#include "Vexo/base/clock.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/gzip.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/charts/analysekui.h"
#include "source/charts/marketbigkui.h"
#include "source/frame/appevents.h"
#include "source/market/eventtagpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presettables.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "support/minutebars.h"
#include "support/taiwantime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

TEST_F(MarketBigKTest, TheLayoutHoldsEveryBoundWidget)
{
    MarketBigKUI* page = Show(0);
    EXPECT_EQ(page->GetLayoutFile(), "marketbigkui.xml");
    for (const char* name : {"BgPanel", "LeftBasePanel", "LeftPanel", "RightBasePanel", "RightPanel", "XPanel", "YPanel",
                             "RealTimePanel", "ShinePanel", "ShineCenterPanel", "TrianglePanel",
                             "RealTimeVolumePanel", "MoveScrollBar", "ZoomScrollBar"})
        EXPECT_NE(Named(page, name), nullptr) << name;
    for (const char* name : {"NumLabel", "DateLabel", "NoDataLabel", "MarkLabel", "XLabel", "YLabel", "ZoomLabel"})
        EXPECT_NE(dynamic_cast<Label*>(Named(page, name)), nullptr) << name;
    for (const char* name : {"LockButton", "CheckButton", "HLDayButton"})
        EXPECT_NE(dynamic_cast<Button*>(Named(page, name)), nullptr) << name;
    EXPECT_NE(dynamic_cast<HTMLViewer*>(Named(page, "Description")), nullptr);
    auto* matches = dynamic_cast<ListBox*>(Named(page, "MatchListBox"));
    ASSERT_NE(matches, nullptr);
    EXPECT_EQ(matches->Headers.size(), 4u);
    auto* legend = dynamic_cast<ListBox*>(Named(page, "InfoListBox"));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->GetColumnCount(), 2);
    EXPECT_EQ(legend->Items.size(), 16u);
    // Templates are hidden; the embedded candlestick screen sits on the right panel.
    for (const char* name : {"NumLabel", "ShinePanel", "CheckButton", "LockButton", "NoDataLabel"})
        EXPECT_FALSE(Named(page, name)->Visible) << name;
    ASSERT_NE(page->GetEmbeddedScreen(), nullptr);
    EXPECT_TRUE(page->GetEmbeddedScreen()->IsVisible());
    page->SetVisible(false);
    EXPECT_FALSE(page->GetEmbeddedScreen()->IsVisible());
}

TEST_F(MarketBigKTest, EachKindHasItsInstrumentAndSession)
{
    struct Case {
        int kind;
        int symbolId, topicId, kbarId;
        int items;
        std::vector<std::string> hours;
    } cases[] = {
        {0, 3002, 3003, 0, 270, {"09", "10", "11", "12", "13"}},
        {1, 3005, 3006, 0, 270, {"09", "10", "11", "12", "13"}},
        {2, 3008, 3009, 3012, 300, {"09", "10", "11", "12", "13"}},
        {3, 3014, 3015, 3016, 840, {"15", "18", "21", "00", "03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MarketBigKUI* page = Show(c.kind);
        EXPECT_EQ(page->GetSymbol(), StringPreset::GetString(c.symbolId));
        EXPECT_EQ(page->GetQuoteTopic(), StringPreset::GetString(c.topicId));
        EXPECT_EQ(page->GetKBarTopic(), c.kbarId ? StringPreset::GetString(c.kbarId) : "");
        EXPECT_EQ(page->GetItemCount(), c.items);
        EXPECT_EQ(page->GetMaxVisible(), c.items);
        EXPECT_EQ(page->GetVisibleCount(), c.items);
        std::vector<std::string> hours;
        for (const AxisLabel& label : page->GetHourLabels())
            hours.push_back(label.text);
        EXPECT_EQ(hours, c.hours);
        // The first full hour's place along the session.
        ASSERT_FALSE(page->GetHourLabels().empty());
        EXPECT_FLOAT_EQ(page->GetHourLabels()[0].position, c.kind == 2 ? 900.0f / 18000.0f : 0.0f);
        // The embedded screen shows the same instrument.
        ASSERT_NE(page->GetEmbeddedScreen(), nullptr);
        EXPECT_EQ(page->GetEmbeddedScreen()->GetCode(), page->GetSymbol());
        page->SetVisible(false);
    }
}

TEST_F(MarketBigKTest, IndexRowsBecomeMinutesWithTheClosingRowsFolded)
{
    const std::string topic = StringPreset::GetString(3003);
    struct Row {
        int h, m, s;
        double price, cumulative;
    } rows[] = {
        {9, 0, 5, 17010, 100},   {9, 0, 40, 17020, 150},  {9, 1, 0, 17005, 210},  {9, 2, 30, 16990, 210},
        {13, 30, 0, 17050, 500}, {13, 30, 5, 17060, 520}, {13, 31, 0, 17070, 600}, {14, 0, 0, 17080, 700},
    };
    for (const Row& r : rows)
        IndexRow(topic, r.h, r.m, r.s, r.price, r.cumulative);
    // The latest quote: the time of a row already held, no new volume.
    IndexRow(topic, 13, 30, 5, 17070, 600);
    MarketBigKUI* page = Show(0);
    page->Reload();
    // 14:00 is dropped; 13:31 folds into the last row (13:30:05).
    EXPECT_EQ(Times(page->GetRawRecords()),
              (std::vector<std::string>{"09:00:05", "09:00:40", "09:01:00", "09:02:30", "13:30:00", "13:30:05"}));
    EXPECT_FLOAT_EQ(page->GetRawRecords().back().close, 17070.0f);
    EXPECT_DOUBLE_EQ(page->GetRawRecords().back().cumulative, 600.0);
    // Minutes from 09:00, whole minutes: 09:00:05 and :40 share one.
    EXPECT_EQ(Times(page->GetMinutes()), (std::vector<std::string>{"09:00", "09:01", "09:02", "13:30"}));
    const auto& first = page->GetMinutes()[0];
    EXPECT_EQ(first.seconds, 0);
    EXPECT_EQ(first.count, 2);
    EXPECT_FLOAT_EQ(first.close, 17020.0f);
    EXPECT_FLOAT_EQ(first.high, 17020.0f);
    EXPECT_FLOAT_EQ(first.low, 17010.0f);
    EXPECT_DOUBLE_EQ(first.minuteVolume, 150.0);
    EXPECT_EQ(page->GetMinutes()[3].seconds, 16200);
    EXPECT_EQ(page->GetMinutes()[3].dateTime, "20261211");
    EXPECT_DOUBLE_EQ(page->GetMinutes()[3].minuteVolume, 600.0 - 210.0);
    // The running average over every merged row.
    EXPECT_FLOAT_EQ(page->GetMinutes()[1].average, (17010.0f + 17020.0f + 17005.0f) / 3.0f);
    EXPECT_EQ(page->GetSeries(MarketBigKUI::kSeriesAverage).size(), 4u);
    // The trade list, newest first, skips the row with no new volume.
    const std::vector<std::string>& cells = page->GetMatchList()->Items;
    ASSERT_EQ(cells.size(), 5u * 4u);
    EXPECT_EQ(cells[0], "13:30:05");
    EXPECT_EQ(cells[4], "13:30:00");
    EXPECT_EQ(cells[8], "09:01:00");
    EXPECT_EQ(cells[16], "09:00:05");
    EXPECT_EQ(cells[1], StringPreset::GetString(9, 17070.0));
}

TEST_F(MarketBigKTest, TheLiveQuoteJoinsItsMinuteRoundedUp)
{
    const std::string topic = StringPreset::GetString(3003);
    // Rows at 10:14:00 and at the quote's time; the quote then brings the
    // day's total to the case's cumulative.
    struct Case {
        int second;
        double cumulative;
        std::vector<std::string> times;
        double lastCumulative;
        float lastClose;
    } cases[] = {
        {0, 120, {"10:14:00", "10:15:00"}, 120, 17003},              // 10:15:00 is the minute 10:15
        {1, 120, {"10:14:00", "10:15:01", "10:16:00"}, 120, 17003},  // 10:15:01 starts 10:16
        {1, 100, {"10:14:00", "10:15:01"}, 100, 17001},              // no new volume: no new minute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second << " " << c.cumulative);
        indexes->ClearSubscriptions();
        IndexRow(topic, 10, 14, 0, 17000, 50);
        IndexRow(topic, 10, 15, c.second, 17001, 100);
        IndexRow(topic, 10, 15, c.second, 17003, c.cumulative);
        MarketBigKUI* page = Show(0);
        page->Reload();
        EXPECT_EQ(Times(page->GetRawRecords()), c.times);
        EXPECT_DOUBLE_EQ(page->GetRawRecords().back().cumulative, c.lastCumulative);
        EXPECT_FLOAT_EQ(page->GetRawRecords().back().close, c.lastClose);
        page->SetVisible(false);
    }
}

// Everything a reload builds from the rows, as text, to compare two pages.
std::vector<std::string> Built(MarketBigKUI* page)
{
    std::vector<std::string> out;
    char line[256];
    for (const auto& r : page->GetRawRecords()) {
        std::snprintf(line, sizeof line, "raw %s %s %.2f %.2f %.2f %.2f %d %.0f %lld %d", r.dateTime.c_str(),
                      r.time.c_str(), r.open, r.high, r.low, r.close, r.volume, r.cumulative,
                      static_cast<long long>(r.stamp), r.listed ? 1 : 0);
        out.push_back(line);
    }
    for (const auto& m : page->GetMinutes()) {
        std::snprintf(line, sizeof line, "minute %s %s %d %.2f %.2f %.2f %.2f %d %.0f %.0f %d %.4f", m.dateTime.c_str(),
                      m.time.c_str(), m.seconds, m.open, m.high, m.low, m.close, m.volume, m.cumulative,
                      m.minuteVolume, m.count, m.average);
        out.push_back(line);
    }
    for (const std::string& cell : page->GetMatchList()->Items)
        out.push_back("cell " + cell);
    return out;
}

TEST_F(MarketBigKTest, ReadingOnlyTheNewRowsBuildsWhatReadingTheWholeDayBuilds)
{
    const std::string topic = StringPreset::GetString(3003);
    struct Message {
        int h, m, s;
        double price, cumulative;
    };
    // Each step's messages arrive, then the page that has followed the day
    // reloads, and a page opened afresh reads it all.
    const std::vector<std::vector<Message>> steps = {
        {{9, 0, 0, 17010, 100}, {9, 0, 5, 17020, 150}, {9, 1, 0, 17005, 210}},
        // The quote at a row's own whole minute changes that row.
        {{9, 1, 0, 17007, 260}},
        // A quote past the last row with new volume adds a live minute.
        {{9, 1, 30, 17001, 300}, {9, 1, 30, 17003, 330}},
        // More rows after the live minute; one without new volume.
        {{9, 2, 10, 17000, 340}, {9, 2, 40, 16990, 340}, {9, 3, 0, 16980, 400}},
        {},
        // The closing auction folds into the last row, 14:00 is dropped.
        {{13, 29, 55, 17050, 900}, {13, 30, 5, 17060, 950}},
        {{13, 31, 0, 17070, 990}, {14, 0, 0, 17080, 1000}},
        {{13, 45, 0, 17075, 1010}},
    };
    MarketBigKUI* followed = Show(0);
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << n++);
        for (const Message& m : step)
            IndexRow(topic, m.h, m.m, m.s, m.price, m.cumulative);
        followed->Reload();
        MarketBigKUI* fresh = Show(0);
        fresh->Reload();
        EXPECT_EQ(Built(followed), Built(fresh));
        EXPECT_FALSE(followed->GetMatchList()->Items.empty());
        fresh->SetVisible(false);
    }

    // A new day's details replace every row: the followed page starts over.
    std::string rows = R"([["20261212090000","18000.00","1","1","100","1"],["20261212090100","18010.00","2","1","130","2"]])";
    std::vector<uint8_t> packed;
    GzipCompress(rows.data(), static_cast<uint32_t>(rows.size()), packed);
    ASSERT_TRUE(Index(topic)->ParseBody("{\"details\":\"" +
                                        Base64Encode(packed.data(), static_cast<uint32_t>(packed.size())) +
                                        "\",\"data\":\"18010,10,1,130,20261212090100,18000\"}"));
    followed->Reload();
    MarketBigKUI* fresh = Show(0);
    fresh->Reload();
    EXPECT_EQ(Built(followed), Built(fresh));
    EXPECT_EQ(Times(followed->GetRawRecords()), (std::vector<std::string>{"09:00:00", "09:01:00"}));

    // The feed object going away keeps the chart's records and their cells.
    const size_t held = followed->GetRawRecords().size();
    const std::vector<std::string> cells = followed->GetMatchList()->Items;
    indexes->ClearSubscriptions();
    followed->Reload();
    EXPECT_EQ(followed->GetRawRecords().size(), held);
    EXPECT_EQ(followed->GetMatchList()->Items, cells);
}

TEST_F(MarketBigKTest, FuturesBarsAcrossMidnightAndTheLimits)
{
    const std::string bars = StringPreset::GetString(3016);
    const std::string quote = StringPreset::GetString(3015);
    ASSERT_TRUE(Future(bars)->ParseBody(
        R"([{"date":"20261211","hhmm":"1500","open":1,"high":3,"low":1,"close":2,"volume":5},)"
        R"({"date":"2026121","hhmm":"1501","open":1,"high":3,"low":1,"close":2,"volume":5},)"
        R"({"date":"20261211","hhmm":"151","open":1,"high":3,"low":1,"close":2,"volume":5},)"
        R"({"date":"20261212","hhmm":"0300","open":4,"high":5,"low":3,"close":4,"volume":7}])"));
    FuturesQuote(quote, 17000.0, 17010.0, 12, "20261212030000");
    MarketBigKUI* page = Show(3);
    page->Reload();
    // Short dates and times are no bars.
    EXPECT_EQ(Times(page->GetRawRecords()), (std::vector<std::string>{"15:00:00", "03:00:00"}));
    ASSERT_EQ(page->GetMinutes().size(), 2u);
    EXPECT_EQ(page->GetMinutes()[1].seconds, 12 * 3600);
    EXPECT_DOUBLE_EQ(page->GetMinutes()[1].cumulative, 12.0);
    EXPECT_DOUBLE_EQ(page->GetMinutes()[1].minuteVolume, 7.0);
    // The quote at 03:00:00 with no new volume merged into 03:00.
    EXPECT_FLOAT_EQ(page->GetMinutes()[1].close, 17010.0f);
    EXPECT_DOUBLE_EQ(page->GetReferencePrice(), 17000.0);
    EXPECT_DOUBLE_EQ(page->GetLimitUp(), 17000.0 * 1.100000023841858);
    EXPECT_DOUBLE_EQ(page->GetLimitDown(), 17000.0 * 0.8999999761581421);
}

// The night session at its open: before any quote the page says it has no
// data; a quote without a trade gives the empty chart its scale about the
// reference; a first trade before the session's bars starts the day with
// its minute. A lost connection keeps the day drawn; the day's reset and a
// new showing do not.
TEST_F(MarketBigKTest, TheNightSessionAtItsOpen)
{
    const std::string topic = StringPreset::GetString(3015);
    MarketBigKUI* page = Show(3);
    page->Reload();
    EXPECT_TRUE(page->GetMinutes().empty());
    EXPECT_TRUE(page->GetPriceLabels().empty());
    EXPECT_EQ(page->GetReferencePrice(), 0.0);

    ASSERT_TRUE(Future(topic)->ParseBody(R"({"bullBearRefPx":"18700.00,15300.00,17000.00","tradingSession":0})"));
    page->Reload();
    EXPECT_TRUE(page->GetMinutes().empty());
    EXPECT_TRUE(page->GetLastTrade().empty());
    EXPECT_DOUBLE_EQ(page->GetReferencePrice(), 17000.0);
    bool referenceLabelled = false;
    for (const AxisLabel& label : page->GetPriceLabels())
        referenceLabelled = referenceLabelled || (label.text.find("17000") == 0 && std::fabs(label.position - 0.5f) < 0.01f);
    EXPECT_TRUE(referenceLabelled) << "the reference in the middle of the empty chart's scale";

    FuturesQuote(topic, 17000.0, 17004.0, 8, "20261211150020");
    page->Reload();
    EXPECT_EQ(page->GetLastTrade(), "20261211150020");
    ASSERT_EQ(page->GetMinutes().size(), 1u);
    EXPECT_FLOAT_EQ(page->GetMinutes()[0].close, 17004.0f);
    EXPECT_EQ(page->GetMinutes()[0].seconds, 60);
    EXPECT_DOUBLE_EQ(page->GetMinutes()[0].cumulative, 8.0);
    ASSERT_GE(page->GetMatchList()->Items.size(), 4u);
    EXPECT_EQ(page->GetMatchList()->Items[0], "15:01:00");
    // The next quote of the same minute moves it; the bars that then come replace it.
    FuturesQuote(topic, 17000.0, 17006.0, 9, "20261211150040");
    page->Reload();
    ASSERT_EQ(page->GetMinutes().size(), 1u);
    EXPECT_FLOAT_EQ(page->GetMinutes()[0].close, 17006.0f);
    ASSERT_TRUE(Future(topic)->ParseBody(
        R"([{"date":"20261211","hhmm":"1500","open":17000,"high":17006,"low":16999,"close":17006,"volume":5}])"));
    page->Reload();
    EXPECT_EQ(Times(page->GetRawRecords()), (std::vector<std::string>{"15:00:00", "15:01:00"}));

    // A lost connection: the day stays drawn while the feed comes again.
    bool handled = false;
    const size_t drawn = page->GetMinutes().size();
    page->OnEvent(UIEvent(kEventDailyReset, FeedBroadcast::kConnectionLost, 0, nullptr), &handled);
    EXPECT_EQ(page->GetMinutes().size(), drawn);
    EXPECT_DOUBLE_EQ(page->GetReferencePrice(), 17000.0);
    EXPECT_TRUE(page->GetQuoteId().empty()) << "it subscribes again";
    // The day's reset empties it; so does a new showing with no feed object.
    page->OnEvent(UIEvent(kEventDailyReset, 0, 0, nullptr), &handled);
    EXPECT_TRUE(page->GetMinutes().empty());
    FuturesQuote(topic, 17000.0, 17004.0, 8, "20261211150020");
    page->Reload();
    EXPECT_FALSE(page->GetMinutes().empty());
    futures->ClearSubscriptions();
    page->SetVisible(false);
    page->SetVisible(true);
    EXPECT_TRUE(page->GetMinutes().empty());
    EXPECT_EQ(page->GetReferencePrice(), 0.0);
    EXPECT_TRUE(page->GetPriceLabels().empty());
}

TEST_F(MarketBigKTest, OverlayLinesAverageOnlyWhereEveryCloseIsPositive)
{
    const std::string topic = StringPreset::GetString(3003);
    IndexRow(topic, 9, 0, 5, 17000, 10);
    MarketBigKUI* page = Show(0);
    auto bar = [](int minute, double close) {
        char text[200];
        std::snprintf(text, sizeof text,
                      R"({"date":"20261211","hhmm":"09%02d","open":%.1f,"high":%.1f,"low":%.1f,"close":%.1f,"volume":1})",
                      minute, close, close, close, close);
        return std::string(text);
    };
    center->SetKLineHistory(3, page->GetSymbol(),
                            "[" + bar(3, 100) + "," + bar(6, 102) + "," + bar(9, 0) + "," + bar(12, 104) + "," +
                                bar(15, 106) + "," + bar(18, 108) + "]");
    center->SetKLineHistory(5, page->GetSymbol(), "not json");
    page->Reload();
    const auto& line = page->GetSeries(MarketBigKUI::kSeries3);
    ASSERT_EQ(line.size(), 6u);
    // The shift moves each 3-minute bar to its start.
    EXPECT_EQ(line[0].seconds, 0);
    EXPECT_EQ(line[5].seconds, 15 * 60);
    const float expected[6] = {0, 0, 0, 0, 0, (104.0f + 106.0f + 108.0f) / 3.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(line[i].value, expected[i]) << i;
    EXPECT_FLOAT_EQ(line[5].change, expected[5]);
    EXPECT_TRUE(page->GetSeries(MarketBigKUI::kSeries5).empty());
    // The point at or before a time.
    ASSERT_NE(page->FindSeriesPoint(MarketBigKUI::kSeries3, 16 * 60), nullptr);
    EXPECT_EQ(page->FindSeriesPoint(MarketBigKUI::kSeries3, 16 * 60)->seconds, 15 * 60);
    EXPECT_EQ(page->FindSeriesPoint(MarketBigKUI::kSeries3, -60), nullptr);
    // Another instrument's history (a late reply to the page shown before)
    // draws no line on this chart.
    center->SetKLineHistory(3, "TPEX", "[" + bar(3, 100) + "," + bar(6, 102) + "," + bar(9, 104) + "]");
    page->Reload();
    EXPECT_TRUE(page->GetSeries(MarketBigKUI::kSeries3).empty());
}

// A history served for the whole day (its bars up to 13:30 already there at
// mid-morning) draws its lines only up to the bar under way: nothing for a
// time still to come.
TEST_F(MarketBigKTest, OverlayLinesEndAtTheClock)
{
    // The day's bars of one interval, the last one 13:30.
    auto day = [](int interval) {
        return DayOfMinuteBars("20261211", interval, [](int end) { return 17000 + end; });
    };
    struct Case {
        const char* what;
        int hour, minute;
        int last3, last5;  // the lines' last point, minutes from 09:00; -1: no point
    };
    const Case cases[] = {
        {"mid-morning: the bars under way", 10, 38, 96, 95},
        {"on a bar's start", 10, 36, 96, 95},
        {"the first minute", 9, 0, 0, 0},
        {"before the open", 8, 30, -1, -1},
        {"the last minutes: the closing bar stands for 13:30", 13, 29, 264, 260},
        {"after the close: the whole day", 14, 0, 270, 270},
    };
    const std::string topic = StringPreset::GetString(3003);
    IndexRow(topic, 9, 0, 5, 17000, 10);
    IndexRow(topic, 9, 1, 5, 17001, 20);
    MarketBigKUI* page = Show(0);
    center->SetKLineHistory(3, page->GetSymbol(), day(3));
    center->SetKLineHistory(5, page->GetSymbol(), day(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, c.hour, c.minute, 0));
        page->Reload();
        const int last[2] = {c.last3, c.last5};
        for (int series : {MarketBigKUI::kSeries3, MarketBigKUI::kSeries5}) {
            const auto& line = page->GetSeries(series);
            if (last[series] < 0) {
                EXPECT_TRUE(line.empty()) << series;
                continue;
            }
            ASSERT_FALSE(line.empty()) << series;
            int latest = INT32_MIN;
            for (const auto& point : line)
                latest = std::max(latest, point.seconds);
            EXPECT_EQ(latest, last[series] * 60) << series;
        }
    }
}

TEST_F(MarketBigKTest, ThePriceRangeHugsTheVisibleMinutesOnlyWhenZoomedIn)
{
    const std::string topic = StringPreset::GetString(3003);
    struct Case {
        const char* name;
        std::vector<double> prices;
        int visible;
        double top, bottom;
    } cases[] = {
        // Zoomed out: symmetric about the previous close (17000).
        {"zoomed out", {17050, 17100, 16980}, 270, 17100, 16900},
        // Zoomed in: 10 % above the highest and 20 % of the height below the lowest.
        {"zoomed in", {17050, 17100, 16980}, 60, 17112, 16953.6},
        // One price: symmetric whatever the zoom.
        {"flat", {17040, 17040, 17040}, 60, 17040, 16960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        indexes->ClearSubscriptions();
        for (size_t i = 0; i < c.prices.size(); ++i)
            IndexRow(topic, 9, static_cast<int>(i), 30, c.prices[i], 10.0 * (i + 1));
        MarketBigKUI* page = Show(0);
        page->SetVisibleCount(c.visible, true);
        page->Reload();
        EXPECT_NEAR(page->GetPriceTop(), c.top, 0.01);
        EXPECT_NEAR(page->GetPriceBottom(), c.bottom, 0.01);
        // Labels run top down, none repeated.
        const auto& labels = page->GetPriceLabels();
        ASSERT_GE(labels.size(), 2u);
        for (size_t i = 1; i < labels.size(); ++i)
            EXPECT_NE(labels[i].text, labels[i - 1].text);
        // Unboxed labels are red above the previous close and green below
        // it; the close, the limits and the open have boxes of their own.
        const uint32_t black = Color(0, 0, 0).ToRGBA32();
        const uint32_t rise = Color(255 / 255.0f, 62 / 255.0f, 39 / 255.0f).ToRGBA32();
        const uint32_t fall = Color(49 / 255.0f, 169 / 255.0f, 49 / 255.0f).ToRGBA32();
        int above = 0, below = 0;
        for (const auto& label : labels) {
            if (label.boxColor.ToRGBA32() != black)
                continue;
            const bool higher = std::strtod(label.text.c_str(), nullptr) > 17000;
            (higher ? above : below) += 1;
            EXPECT_EQ(label.textColor.ToRGBA32(), higher ? rise : fall) << label.text;
        }
        EXPECT_GT(above, 0);
        EXPECT_GT(below, 0);
        page->SetVisible(false);
    }
}

TEST_F(MarketBigKTest, NoReferenceAndNoLimitsGiveAFlatScaleWithoutLabels)
{
    const std::string topic = StringPreset::GetString(3003);
    IndexRow(topic, 9, 0, 30, 0.0, 10, 0.0);
    MarketBigKUI* page = Show(0);
    page->Reload();
    ASSERT_EQ(page->GetMinutes().size(), 1u);
    EXPECT_DOUBLE_EQ(page->GetPriceTop(), page->GetPriceBottom());
    EXPECT_TRUE(page->GetPriceLabels().empty());
}

TEST_F(MarketBigKTest, TheTimersAskForCandlesThenBothHistories)
{
    MarketBigKUI* page = Show(0);
    EXPECT_FLOAT_EQ(page->GetCountdown(0), 0.01f);
    // Each frame runs the countdowns in order, so a countdown armed by the
    // one before it in the same frame already loses that frame's time.
    struct Step {
        float dt;
        float three, five;
    } steps[] = {
        {0.02f, 0.08f, 0.0f},   // the candles' turn arms the 3-minute history
        {0.05f, 0.03f, 0.0f},
        {0.06f, 60.0f, 0.04f},  // the 3-minute history, then the 5-minute one armed
        {0.1f, 59.9f, 60.0f},
        {59.9f, 60.0f, 60.0f},  // both again, a minute on
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dt);
        page->Update(s.dt);
        EXPECT_LE(page->GetCountdown(0), 0.0f);
        EXPECT_NEAR(page->GetCountdown(1), s.three, 1e-4);
        EXPECT_NEAR(page->GetCountdown(2), s.five, 1e-4);
    }
    // Hidden, the manager runs no Update: nothing is asked for.
}

TEST_F(MarketBigKTest, ShowingEmptiesTheSharedListsAndEventsMarkItDirty)
{
    auto* candle = new GameCenter::CandleChartData;
    candle->key = "20261210";
    center->CandleList(GameCenter::kCandleDay).Append(candle);
    center->SetKLineHistory(3, "TAIEX", "[]");
    MarketBigKUI* page = Show(0);
    EXPECT_EQ(center->CandleList(GameCenter::kCandleDay).Count(), 0);
    EXPECT_EQ(center->GetKLineHistory(3), "");
    struct Case {
        int id;
        std::string text;
        bool dirty;
    } cases[] = {
        {kEventIndexData, "", false},  // no quote id yet
        {kEventFuturesMainQuote, "", false},
        {GameCenter::kMsgCandles, "", true},
        {GameCenter::kMsgKLineHistory, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        page->Update(0.0f);  // a dirty frame reloads and clears the flag
        ASSERT_FALSE(page->IsDirty());
        UIEvent event;
        event.id = c.id;
        event.text = c.text;
        page->OnEvent(event, nullptr);
        EXPECT_EQ(page->IsDirty(), c.dirty);
    }
    // Hidden, no event counts.
    page->Update(0.0f);
    page->SetVisible(false);
    UIEvent event;
    event.id = GameCenter::kMsgCandles;
    page->OnEvent(event, nullptr);
    EXPECT_FALSE(page->IsDirty());
}

// Bad input: a day of 100,000 rows with short and unreadable ones among
// them, as the feed's compressed details, and a storm of feed errors.
TEST_F(MarketBigKTest, ManyAndBadRowsNeverBreakTheDay)
{
    std::string rows = "[[\"20261211090000\",\"17000\",\"1\",\"1\",\"5\"],"  // five fields
                       "[\"2026121109ab00\",\"17000\",\"1\",\"1\",\"5\",\"1\"],"  // no time
                       "[\"2026121109-100\",\"17000\",\"1\",\"1\",\"5\",\"1\"],"  // a signed minute
                       "[\"2026121-133100\",\"17000\",\"1\",\"1\",\"5\",\"1\"],"  // a signed hour
                       "[\"\",\"\",\"\",\"\",\"\",\"\"]";
    char row[160];
    for (int i = 0; i < 100000; ++i) {
        const int second = static_cast<int>(static_cast<long long>(i) * 16200 / 100000);
        std::snprintf(row, sizeof row, ",[\"20261211%02d%02d%02d\",\"%d\",\"1\",\"1\",\"%d\",\"%d\"]",
                      9 + second / 3600, second / 60 % 60, second % 60, 17000 + i % 50, i + 1, i + 1);
        rows += row;
    }
    rows += "]";
    std::vector<uint8_t> packed;
    ASSERT_TRUE(GzipCompress(rows.data(), static_cast<uint32_t>(rows.size()), packed));
    const std::string topic = StringPreset::GetString(3003);
    ASSERT_TRUE(Index(topic)->ParseBody("{\"details\":\"" +
                                        Base64Encode(packed.data(), static_cast<uint32_t>(packed.size())) +
                                        "\",\"data\":\"17000,1,1,100000,20261211133000,17000\"}"));
    ASSERT_EQ(Index(topic)->Rows().size(), 100005u);
    MarketBigKUI* page = Show(0);
    page->Reload();
    EXPECT_EQ(page->GetRawRecords().size(), 100000u);
    EXPECT_EQ(page->GetMinutes().size(), 270u);
    EXPECT_EQ(page->GetMinutes().front().count, 100000 / 270 + 1);
    for (int i = 0; i < 1000; ++i) {
        UIEvent event;
        event.id = i % 2 ? kEventIndexError : kEventFuturesError;
        page->OnEvent(event, nullptr);
        page->Update(0.016f);
    }
    EXPECT_TRUE(page->GetQuoteId().empty());
}

TEST_F(MarketBigKTest, TheLockedCursorStepsMinuteByMinuteBetweenTheEnds)
{
    FillHour();
    MarketBigKUI* page = Show(0);
    page->Reload();
    ASSERT_EQ(page->GetMinutes().size(), 60u);
    ASSERT_FALSE(page->IsLocked());
    // Double-clicking on 09:02 locks the cursor there.
    page->OnChartDoubleClick(nullptr, 0, static_cast<int>(std::lround(page->MinuteX(2 * 60))), 10);
    ASSERT_TRUE(page->IsLocked());
    EXPECT_EQ(page->GetCursorIndex(), 2);
    struct Step {
        int key;
        int index;
    } steps[] = {{37, 1}, {37, 0}, {37, 0}, {39, 1}, {39, 2}};
    for (const Step& step : steps) {
        UIEvent event(19, step.key, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(page->GetCursorIndex(), step.index) << step.key;
    }
    // The crosshair on the cursor minute's close.
    EXPECT_EQ(page->GetCursorX(), static_cast<int>(page->MinuteX(2 * 60)));
    EXPECT_EQ(page->GetCursorY(), static_cast<int>(page->PriceY(17050)));
    // Right past the last minute stays on it; any other key is swallowed.
    page->OnChartDoubleClick(nullptr, 0, static_cast<int>(std::lround(page->MinuteX(58 * 60))), 10);
    EXPECT_FALSE(page->IsLocked());
    page->OnChartDoubleClick(nullptr, 0, static_cast<int>(std::lround(page->MinuteX(58 * 60))), 10);
    ASSERT_TRUE(page->IsLocked());
    for (int key : {39, 39, 39, 65}) {
        UIEvent event(19, key, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        EXPECT_TRUE(handled);
    }
    EXPECT_EQ(page->GetCursorIndex(), 59);
    // A pointer beyond the last minute takes the last one.
    page->OnChartMouseMove(nullptr, static_cast<int>(page->MinuteX(200 * 60)), 10);
    EXPECT_EQ(page->GetCursorIndex(), 59);
    // The lock button unlocks; unlocked, the arrows reach the base class.
    Control* lock = page->GetProject().FindObject("LockButton")->GetControl();
    lock->handlers.onClick(lock);
    EXPECT_FALSE(page->IsLocked());
    UIEvent left(19, 37, 0, nullptr);
    page->OnEvent(left, nullptr);
    EXPECT_EQ(page->GetCursorIndex(), 59);
}

TEST_F(MarketBigKTest, TheReadOutAndLegendFollowTheCursorMinute)
{
    FillHour();
    MarketBigKUI* page = Show(0);
    // Reloading refreshes the read-out.
    page->Reload();
    // Unlocked: the last minute. Every minute traded ten, so the first is the heaviest.
    const auto* average = page->FindSeriesPoint(MarketBigKUI::kSeriesAverage, 59 * 60);
    ASSERT_NE(average, nullptr);
    const int arrow = average->change > 0 ? 1 : average->change < 0 ? 2 : 3;
    EXPECT_EQ(page->GetLegendText(MarketBigKUI::kSeriesAverage),
              StringPreset::GetString(StringId::kSeriesNameFirst + MarketBigKUI::kSeriesAverage) + ": " +
                  StringPreset::GetString(9, static_cast<double>(average->value)) + StringPreset::GetString(arrow));
    // Each line's row names its line (its icon is a sample of the line, no
    // name), and no two rows read the same name.
    std::set<std::string> names;
    for (int k = 0; k < MarketBigKUI::kSeriesCount; ++k) {
        const std::string name = StringPreset::GetString(StringId::kSeriesNameFirst + k);
        EXPECT_FALSE(name.empty()) << k;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(page->GetLegendText(k).rfind(name + ": ", 0), 0u) << k << ": " << page->GetLegendText(k);
    }
    EXPECT_EQ(page->GetLevelMark(0).label, "VP");
    EXPECT_FLOAT_EQ(page->GetLevelMark(0).price, 17100.0f);
    EXPECT_EQ(page->GetLegendText(3), "VP: " + StringPreset::GetString(9, 17100.0));
    // Levels not yet known stay out of the legend.
    EXPECT_EQ(page->GetLegendText(4), "");
    auto* description = dynamic_cast<HTMLViewer*>(page->GetProject().FindObject("Description")->GetControl());
    ASSERT_NE(description, nullptr);
    ASSERT_EQ(description->Document.Count(), 3);
    EXPECT_NE(description->Document[0].find("09:59"), std::string::npos) << description->Document[0];
}

TEST_F(MarketBigKTest, TheLegendTogglesOnItsCheckCellsOnly)
{
    FillHour();
    MarketBigKUI* page = Show(0);
    page->Reload();
    auto* legend = dynamic_cast<ListBox*>(page->GetProject().FindObject("InfoListBox")->GetControl());
    ASSERT_NE(legend, nullptr);
    ASSERT_GT(legend->ItemHeight, 0);
    // Cells by point: row r's check cell, then its text cell.
    struct Case {
        int row;
        bool checkCell;
        bool toggles;
    } cases[] = {{0, true, true}, {2, false, false}, {5, true, true}, {0, true, true}};
    bool checked[MarketBigKUI::kLegendRows];
    for (int r = 0; r < MarketBigKUI::kLegendRows; ++r)
        checked[r] = page->IsLegendChecked(r);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int item = 2 * c.row + (c.checkCell ? 0 : 1);
        int x = -1, y = -1;
        for (int py = 0; py < legend->Height && x < 0; ++py)
            for (int px = 0; px < legend->Width; px += 2)
                if (legend->ItemAtPoint(px, py) == item) {
                    x = px;
                    y = py;
                    break;
                }
        ASSERT_GE(x, 0) << "cell " << item << " not on the list";
        page->OnLegendMouseUp(legend, 0, x, y);
        if (c.toggles)
            checked[c.row] = !checked[c.row];
        for (int r = 0; r < MarketBigKUI::kLegendRows; ++r)
            EXPECT_EQ(page->IsLegendChecked(r), checked[r]) << r;
    }
}

TEST_F(MarketBigKTest, TheHighLowButtonCyclesItsModesGlyphsAndTexts)
{
    MarketBigKUI* page = Show(0);
    auto* button = dynamic_cast<BitButton*>(page->GetProject().FindObject("HLDayButton")->GetControl());
    ASSERT_NE(button, nullptr);
    // On show: mode 2, up, the previous day's text.
    EXPECT_EQ(page->GetHighLowMode(), 2);
    EXPECT_FALSE(button->Down);
    EXPECT_EQ(button->Caption, StringPreset::GetString(10044));
    const Glyph glyph = button->Glyph;
    const Glyph disabled = button->DisableGlyph;
    struct Step {
        int mode;
        bool down;
        int text;
        const Glyph* downGlyph;
    } steps[] = {{0, true, 10043, &glyph}, {1, true, 10043, &disabled}, {2, false, 10044, nullptr}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mode);
        button->handlers.onClick(button);
        EXPECT_EQ(page->GetHighLowMode(), step.mode);
        EXPECT_EQ(button->Down, step.down);
        EXPECT_EQ(button->Caption, StringPreset::GetString(step.text));
        if (step.downGlyph) {
            EXPECT_EQ(button->DownGlyph.image, step.downGlyph->image);
        }
    }
}

TEST_F(MarketBigKTest, TheHighAndLowLevelsComeFromTheDailyClosesAroundEachModesPrice)
{
    // Daily closes before today, then today's own candle (never counted).
    const struct {
        const char* key;
        float close;
    } candles[] = {{"20261207", 17010}, {"20261208", 17010}, {"20261209", 17030}, {"20261210", 17000},
                   {"20261211", 16000}};
    FillHour();
    MarketBigKUI* page = Show(0);
    for (const auto& c : candles) {
        auto* candle = new GameCenter::CandleChartData;
        candle->key = c.key;
        candle->close = c.close;
        center->CandleList(GameCenter::kCandleDay).Append(candle);
    }
    page->Reload();
    // The cursor locked on 09:01 (17050); the last minute is at 16900.
    page->OnChartDoubleClick(nullptr, 0, static_cast<int>(std::lround(page->MinuteX(60))), 10);
    ASSERT_EQ(page->GetCursorIndex(), 1);
    auto* button = page->GetProject().FindObject("HLDayButton")->GetControl();
    struct Step {
        int clicks;
        int mode;
        float h2, h1, l1, l2;
    } steps[] = {
        // Around yesterday's close over the sessions before it.
        {0, 2, 17030, 17010, 0, 0},
        // Around the cursor minute, yesterday included.
        {1, 0, 0, 0, 17030, 17010},
        // Around the last price.
        {1, 1, 17010, 17000, 0, 0},
        {1, 2, 17030, 17010, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mode);
        for (int i = 0; i < step.clicks; ++i)
            button->handlers.onClick(button);
        if (step.clicks == 0)
            page->UpdateCursorInfo();
        ASSERT_EQ(page->GetHighLowMode(), step.mode);
        const float expected[] = {step.h2, step.h1, step.l1, step.l2};
        const char* labels[] = {"H2", "H1", "L1", "L2"};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(page->GetLevelMark(1 + k).label, labels[k]);
            EXPECT_FLOAT_EQ(page->GetLevelMark(1 + k).price, expected[k]) << labels[k];
            const std::string text = expected[k] == 0 ? "-" : StringPreset::GetString(9, static_cast<double>(expected[k]));
            EXPECT_EQ(page->GetLegendText(4 + k), std::string(labels[k]) + ": " + text);
        }
    }
}

TEST_F(MarketBigKTest, WithoutEarlierDailyCandlesTheLevelsStayUnset)
{
    FillHour();
    MarketBigKUI* page = Show(0);
    auto* candle = new GameCenter::CandleChartData;
    candle->key = "20261211";
    candle->close = 17010;
    center->CandleList(GameCenter::kCandleDay).Append(candle);
    page->Reload();
    page->UpdateCursorInfo();
    for (int k = 1; k < MarketBigKUI::kLevelMarks; ++k) {
        EXPECT_EQ(page->GetLevelMark(k).label, "") << k;
        EXPECT_FLOAT_EQ(page->GetLevelMark(k).price, 0.0f) << k;
    }
}

}  // namespace

namespace {

// The trade list's text size after the page took a window size: every
// column's longest text fits its column, and the size is the largest that
// does (the layout's, where it fits), however the window got there.
struct MatchListFit {
    int32_t font = 0;
    bool fits = true;
    std::string overflow;
};

MatchListFit MeasureMatchList(ListBox& list, int32_t smallest)
{
    MatchListFit out;
    out.font = list.Font.size;
    const std::vector<int32_t>& widths = list.ColumnWidths();
    const size_t perRow = static_cast<size_t>(std::max(1, list.GetColumnCount()));
    Canvas& canvas = list.GetCanvas();
    const TextStyle saved = canvas.GetTextStyle();
    canvas.SetTextStyle(list.Font);
    for (size_t i = 0; i < list.Items.size(); ++i) {
        const size_t c = i % perRow;
        if (c >= widths.size())
            continue;
        int w = 0, h = 0;
        canvas.TextExtent(list.Items[i], w, h);
        if (w + 2 * std::max(0, list.TextPadding) > widths[c] && list.Font.size > smallest) {
            out.fits = false;
            out.overflow = list.Items[i];
        }
    }
    canvas.SetTextStyle(saved);
    return out;
}

}  // namespace

TEST_F(MarketBigKTest, TheTradeListsTextsFitTheirColumnsAfterEveryResize)
{
    // A day of heavy trading: the volume figures are as wide as they come.
    const std::string topic = StringPreset::GetString(3003);
    for (int m = 0; m < 40; ++m)
        IndexRow(topic, 9, m, 0, 17050.55 + m, 987654321.0 * (m + 1));
    MarketBigKUI* page = Show(0);
    page->Reload();
    ListBox* list = page->GetMatchList();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->Items.size(), 4u * 30u);
    struct Size {
        int w, h;
    };
    // Down to narrow windows, then back up: each size is measured afresh.
    const Size sizes[] = {{1920, 1080}, {1280, 800}, {1024, 768}, {800, 600}, {1366, 768}, {1920, 1080}, {2560, 1440}};
    std::vector<int32_t> fonts;
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        page->ResizeTo(s.w, s.h);
        const MatchListFit fit = MeasureMatchList(*list, MarketBigKUI::kSmallestMatchFont);
        EXPECT_TRUE(fit.fits) << "'" << fit.overflow << "' at size " << fit.font;
        fonts.push_back(fit.font);
    }
    // The same window size gives the same text size, whatever came between.
    EXPECT_EQ(fonts[5], fonts[0]);
    // A smaller window never sets its figures larger.
    EXPECT_LE(fonts[3], fonts[2]);
    EXPECT_LE(fonts[2], fonts[0]);
}
