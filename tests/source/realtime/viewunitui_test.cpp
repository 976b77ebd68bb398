// The chart wall's unit on its layout, with the stock feed's objects filled
// by hand: the set-ups, intervals and the daily-only stock, the bars of each
// interval with their tick labels and the funds flow, the live quote's
// merge, the scales, zooming, the resize geometry and the events.
#include "source/frame/appevents.h"
#include "source/market/gamecenter.h"
#include "viewchartcellfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/rtcontext.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/realtime/viewunitui.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The tests put JSON texts and matches straight into the feed object of a stock, then call SetType
// and RebuildBars themselves and read the bars back. No service and no frame is involved, so what
// a unit shows depends on the texts set before the rebuild and on the test clock.
class ViewUnitUITest : public ChartCellTest {
protected:
    // The stock is set before Open because opening already depends on it: a stock of market type 3
    // comes out of here as a daily-only unit on interval 5. The size is the unit's smallest, 480 x
    // 360. The tests do not delete the returned unit.
    ViewUnitUI* OpenUnit(StockInfo* stock)
    {
        auto* unit = new ViewUnitUI;
        unit->SetStock(stock);
        EXPECT_TRUE(unit->Open(false));
        unit->ResizeTo(480, 360);
        unit->SetVisible(true);
        return unit;
    }
    // The stock's feed object with a live match of the test day.
    BrisvaneStock* Feed(const std::string& code, double price = 101)
    {
        // The match has a volume of 7 at 10:00:00, and that 7 is the volume the live-merge test
        // expects in the day's bar.
        return Trades(code, 100, {Match(price, 7, MatchTime(10, 0, 0), price, price, 1)});
    }
    // The number of dates decides the number of rows; a row without a time gets "0000", so candles
    // can pass an empty list. Row i opens at base + i, with the high 2 above, the low 2 below, the
    // close 1 above and a volume of 10 + i. With the default base, row 1 is open 101, high 103,
    // low 99, close 102, volume 11, which the expectations below rely on.
    static std::string KBars(const std::vector<std::string>& dates, const std::vector<std::string>& times,
                             float base = 100)
    {
        std::string text = "{\"kbars\":[";
        for (size_t i = 0; i < dates.size(); ++i) {
            char row[256];
            // The comma goes in front of each row but the first, so the array stays valid JSON for
            // one row and for none.
            std::snprintf(row, sizeof row,
                          "%s{\"date\":\"%s\",\"hhmm\":\"%s\",\"open\":%.2f,\"high\":%.2f,\"low\":%.2f,\"close\":%.2f,"
                          "\"volume\":%d}",
                          i ? "," : "", dates[i].c_str(), i < times.size() ? times[i].c_str() : "0000",
                          base + i, base + i + 2, base + i - 2, base + i + 1, static_cast<int>(10 + i));
            text += row;
        }
        return text + "]}";
    }
    // A bar keeps its label under the axis in texts[2]; an empty string means the bar has no tick.
    static std::vector<std::string> Ticks(const ViewUnitUI* unit)
    {
        std::vector<std::string> ticks;
        for (const KLineBar& bar : unit->GetBars())
            ticks.push_back(bar.texts[2]);
        return ticks;
    }
};

// The casts check presence and type together: a widget that is missing from the layout and one of
// another class both give a null pointer.
TEST_F(ViewUnitUITest, TheLayoutHoldsEveryBoundWidget)
{
    StockInfo stock(kListed);
    ViewUnitUI* unit = OpenUnit(&stock);
    EXPECT_EQ(unit->GetLayoutFile(), "viewunitui.xml");
    for (const char* name : {"DeleteButton", "SearchButton", "DateTimeButton", "DateTimeArrawButton", "TypeButton",
                             "TypeArrawButton"})
        EXPECT_NE(dynamic_cast<Button*>(Named(unit, name)), nullptr) << name;
    // These viewers carry coloured text, which the read-out test at the end looks up in their
    // documents.
    for (const char* name : {"NameViewer", "RealTimeViewer", "PriceViewer", "FundsViewer", "VolumeViewer"})
        EXPECT_NE(dynamic_cast<HTMLViewer*>(Named(unit, name)), nullptr) << name;
    for (const char* name : {"BgPanel", "MinPanel", "TrianglePanel", "MainPanel0", "MainPanel1", "MainPanel2",
                             "MainPanel3", "MainPanel4", "MainPanel5", "MainPanel6", "ChartPanel", "FundsPanel",
                             "VolumePanel", "NumLabel", "DateLabel"})
        EXPECT_NE(Named(unit, name), nullptr) << name;
    EXPECT_NE(dynamic_cast<ScrollBar*>(Named(unit, "ScrollBar")), nullptr);
    auto* intervals = dynamic_cast<ListBox*>(Named(unit, "DateListBox"));
    ASSERT_NE(intervals, nullptr);
    EXPECT_EQ(intervals->Items.size(), 8u);
    EXPECT_NE(dynamic_cast<ListBox*>(Named(unit, "TypeListBox")), nullptr);
}

// A set-up alone fixes three names: the subscription id, the id of the index feed and the key of
// the quote. For the future, the feed id and the quote key are the same string and carry no "sub-"
// prefix.
TEST_F(ViewUnitUITest, SetUpsNameTheFeedsAndIds)
{
    struct Case {
        const char* name;
        int kind;  // 0 main index, 1 OTC index, 2 future
        std::string subscription, indexFeed, quoteKey;
    };
    const Case cases[] = {
        {"main index", 0, "sub-" + StringPreset::GetString(3002), "sub-1", StringPreset::GetString(3003)},
        {"OTC index", 1, "sub-" + StringPreset::GetString(3005), "sub-101", StringPreset::GetString(3006)},
        {"future", 2, "sub-" + StringPreset::GetString(3008), StringPreset::GetString(3009),
         StringPreset::GetString(3009)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is neither opened nor given a frame, so the ids and countdowns checked here can
        // only come from the constructor and the set-up call.
        ViewUnitUI unit;
        if (c.kind == 2)
            unit.SetFutures();
        else
            unit.SetIndex(c.kind == 1);
        EXPECT_EQ(unit.GetSubscriptionId(), c.subscription);
        EXPECT_EQ(unit.GetIndexFeedId(), c.indexFeed);
        EXPECT_EQ(unit.GetQuoteKey(), c.quoteKey);
        // The set-up leaves a short countdown for each interval, not just for the one on show.
        for (int i = 0; i < ViewUnitUI::kIntervals; ++i)
            EXPECT_FLOAT_EQ(unit.GetCountdown(i), 0.1f);
    }
}

// The interval is an index, not a number of minutes: type 0 reads the 1-minute text, type 1 the
// 5-minute text and type 2 the 15-minute text.
TEST_F(ViewUnitUITest, MinuteBarsCarryTickLabelsAndTheFundsFlow)
{
    StockInfo stock(kListed);
    BrisvaneStock* feed = Feed(kListed);
    feed->SetKBarsText(5, KBars({"20261211", "20261211", "20261211"}, {"0905", "0955", "1000"}));
    feed->SetKBarsText(15, KBars({"20261210", "20261210", "20261211"}, {"1300", "1315", "0915"}));
    feed->SetKBarsText(1, KBars({"20261211", "20261211"}, {"0901", "0902"}));
    // The flow's members are named by strings 68 and 69.
    const std::string flow = StringPreset::GetString(68);
    // A flow record is stamped one minute before the bar it belongs to: the 37 stamped 0900 lands
    // on the 09:01 bar and the -12 stamped 0901 on the 09:02 bar. The amounts are quoted strings,
    // so they have to be read as numbers from text.
    feed->SetExtraMinuteText("[{\"date\":\"20261211\",\"hhmm\":\"0900\",\"" + flow + "\":\"37\"}," +
                             "{\"date\":\"20261211\",\"hhmm\":\"0901\",\"" + flow + "\":\"-12\"}]");
    ViewUnitUI* unit = OpenUnit(&stock);

    unit->SetType(1);
    unit->RebuildBars();
    // The first bar shows its date, 09:55 stays in the same hour and gets nothing, and 10:00
    // begins a new hour and shows "10".
    EXPECT_EQ(Ticks(unit), (std::vector<std::string>{"12/11", "", "10"}));
    EXPECT_EQ(unit->GetBars()[0].texts[1], "09:05");
    EXPECT_EQ(unit->GetBars()[0].texts[4], "2026/12/11 09:05");

    unit->SetType(2);
    unit->RebuildBars();
    // The date wins over the hour: 13:00 is a full hour but the first bar, so it reads "12/10",
    // and the first bar of the next day reads "12/11" although it stands at 09:15.
    EXPECT_EQ(Ticks(unit), (std::vector<std::string>{"12/10", "", "12/11"}));

    unit->SetType(0);
    unit->RebuildBars();
    ASSERT_EQ(unit->GetBars().size(), 2u);
    // Whatever key the funds records use, a bar takes only its own.
    const std::string key = unit->GetBars()[0].texts[0];
    EXPECT_EQ(key, "202612110901");
    // The flow records are keyed by the minute they end.
    EXPECT_FLOAT_EQ(unit->GetBars()[0].aux1, 37.0f);
    EXPECT_FLOAT_EQ(unit->GetBars()[1].aux1, -12.0f);
    // The scale follows the largest amount regardless of sign, rounded up to the next ten: 37
    // gives 40.
    EXPECT_FLOAT_EQ(unit->GetFundsScale(), 40.0f);

    // Funds text that does not parse: bars without funds.
    feed->SetExtraMinuteText("[{\"date\":");
    // The bars were holding 37 and -12 until now, so the zeros below also show that a rebuild does
    // not carry old amounts over.
    unit->RebuildBars();
    ASSERT_EQ(unit->GetBars().size(), 2u);
    for (const KLineBar& bar : unit->GetBars())
        EXPECT_EQ(bar.aux1, 0.0f);
}

// Daily bars are marked where the month changes, with the year instead of the month at a new year;
// weekly bars at the months that open a quarter; monthly bars where the year changes. The first
// bar is labelled by the unit of its interval: "12" for a daily one of December 2025, "2025" for a
// monthly one.
TEST_F(ViewUnitUITest, CandleTicksMarkMonthsQuartersAndYears)
{
    StockInfo stock(kListed);
    BrisvaneStock* feed = Feed(kListed);
    // Candle texts 1, 2 and 3 are days, weeks and months, and serve intervals 5, 6 and 7.
    feed->SetCandleText(1, KBars({"20251230", "20260102", "20260105", "20260202"}, {}));
    feed->SetCandleText(2, KBars({"20260102", "20260206", "20260306", "20260403", "20260508", "20260605",
                                  "20260703"},
                                 {}));
    feed->SetCandleText(3, KBars({"20250131", "20250228", "20260130"}, {}));
    SetClock(8, 0, 0);  // before the session: no live merge
    ViewUnitUI* unit = OpenUnit(&stock);
    struct Case {
        int interval;
        std::vector<std::string> ticks;
    };
    // In the daily case 2026-01-02 follows a December bar and reads "2026", while 2026-02-02 reads
    // "02". In the weekly case February and March stay blank between "01" and "04".
    const Case cases[] = {
        {5, {"12", "2026", "", "02"}},
        {6, {"01", "", "", "04", "", "", "07"}},
        {7, {"2025", "", "2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        unit->SetType(c.interval);
        unit->RebuildBars();
        EXPECT_EQ(Ticks(unit), c.ticks);
    }
    // A date shorter than eight digits is skipped.
    feed->SetCandleText(1, KBars({"2026010", "20260105"}, {}));
    unit->SetType(5);
    unit->RebuildBars();
    // The date of seven digits is dropped without ending the parse, so the valid row after it
    // still becomes a bar.
    EXPECT_EQ(unit->GetBars().size(), 1u);
}

// With a live match, the day's candle is overwritten by the quote, the current week keeps its
// candle and is stretched to the day's range, and a period that has no candle yet gets a new bar.
TEST_F(ViewUnitUITest, TheLiveQuoteReplacesTheDayAndWidensTheWeek)
{
    StockInfo stock(kListed);
    BrisvaneStock* feed = Feed(kListed, 120);
    // The text gives the day's high first and its low second.
    ASSERT_TRUE(feed->ParseBody(R"({"dayHighLow":"125,95"})"));
    feed->SetCandleText(1, KBars({"20261210", "20261211"}, {}));   // today: high 103, low 99
    feed->SetCandleText(2, KBars({"20261204", "20261209"}, {}));   // this week: high 103, low 99
    feed->SetCandleText(3, KBars({"20261101"}, {}));
    ViewUnitUI* unit = OpenUnit(&stock);
    // The merge needs a match of today outside the pre-open and the closing auction; without one
    // the expectations below would not apply, so the test is skipped, not failed.
    if (!feed->Today() || feed->PreOpen() || feed->ClosingAuction())
        GTEST_SKIP() << "the feed object does not hold a live match of today";

    unit->SetType(5);
    unit->RebuildBars();
    ASSERT_EQ(unit->GetBars().size(), 2u);
    const KLineBar& day = unit->GetBars().back();
    EXPECT_FLOAT_EQ(day.close, 120.0f);
    EXPECT_FLOAT_EQ(day.high, 125.0f);
    EXPECT_FLOAT_EQ(day.low, 95.0f) << "replaced, not widened";
    // The candle's own volume was 11; the 7 of the live match takes its place and is not added to
    // it.
    EXPECT_EQ(day.volume, 7);

    unit->SetType(6);
    unit->RebuildBars();
    // The test day, 2026-12-11, is a Friday, so the candle of Wednesday the 9th belongs to its
    // week and no third bar is added; the one of the 4th is the week before.
    ASSERT_EQ(unit->GetBars().size(), 2u) << "the same week";
    const KLineBar& week = unit->GetBars().back();
    EXPECT_FLOAT_EQ(week.high, 125.0f);
    EXPECT_FLOAT_EQ(week.low, 95.0f);
    EXPECT_EQ(week.volume, 11) << "its own volume stays";
    EXPECT_EQ(week.totalVolume, 11 + 7) << "the day's adds to the second volume";

    unit->SetType(7);
    unit->RebuildBars();
    // The only monthly candle is of November, so the December quote adds a second bar.
    EXPECT_EQ(unit->GetBars().size(), 2u) << "a new month";

    // Up to 09:00 the day is not touched.
    SetClock(9, 0, 0);
    unit->SetType(5);
    unit->RebuildBars();
    // 102 is the close in the candle text, 100 + 1 + 1. The rebuild starts again from that text,
    // so the 120 merged earlier is gone once the clock rules the merge out.
    EXPECT_FLOAT_EQ(unit->GetBars().back().close, 102.0f);
}

// A match carries two volumes, the trade's own in its second field and the day's running total in
// its third. They differ here, 3 against 2400, so a mix-up of the two would show.
TEST_F(ViewUnitUITest, TheLiveDayTakesTheDaysVolumeNotTheLastTrades)
{
    // The last match: 3 lots traded, 2400 so far today.
    StockInfo stock(kListed);
    BrisvaneStock* feed = Trades(kListed, 100, {"120.00,3,2400,119.00," + MatchTime(10, 0, 0) + ",119.50,120.50,1"});
    ASSERT_TRUE(feed->ParseBody(R"({"dayHighLow":"125,95"})"));
    feed->SetCandleText(1, KBars({"20261210", "20261211"}, {}));
    feed->SetCandleText(2, KBars({"20261204", "20261209"}, {}));
    ViewUnitUI* unit = OpenUnit(&stock);
    if (!feed->Today() || feed->PreOpen() || feed->ClosingAuction())
        GTEST_SKIP() << "the feed object does not hold a live match of today";
    unit->SetType(5);
    unit->RebuildBars();
    ASSERT_EQ(unit->GetBars().size(), 2u);
    EXPECT_EQ(unit->GetBars().back().volume, 2400);
    EXPECT_EQ(unit->GetBars().back().totalVolume, 2400);
    unit->SetType(6);
    unit->RebuildBars();
    ASSERT_EQ(unit->GetBars().size(), 2u);
    EXPECT_EQ(unit->GetBars().back().totalVolume, 11 + 2400) << "the week adds the day's volume";
}

// The live day's volume is in lots: an emerging stock (market type 3),
// whose feed counts shares, reads its day's shares as thousands; a listed
// stock's lots stand as they are.
TEST_F(ViewUnitUITest, TheLiveDayOfAStockCountedInSharesTakesItsVolumeInLots)
{
    struct Case {
        const char* code;
        int market;
        int dayVolume;
        int lots;
    };
    // 2400000 shares of the emerging stock are 2400 lots of a thousand, the same figure the listed
    // stock reports directly.
    for (const Case& c : {Case{kListed, 1, 2400, 2400}, Case{kEmerging, 3, 2400000, 2400}}) {
        SCOPED_TRACE(c.code);
        StockPreset* preset = StockPreset::Find(c.code);
        ASSERT_NE(preset, nullptr);
        ASSERT_EQ(preset->IsListed == 3, c.market == 3);
        StockInfo stock(c.code);
        // The preset carries the market type, which tells shares from lots, so it is attached
        // before the feed is filled and the unit opened.
        stock.preset = preset;
        BrisvaneStock* feed = Trades(
            c.code, 100, {"120.00,3," + std::to_string(c.dayVolume) + ",119.00," + MatchTime(10, 0, 0) + ",119.50,120.50,1"});
        ASSERT_TRUE(feed->ParseBody(R"({"dayHighLow":"125,95"})"));
        feed->SetCandleText(1, KBars({"20261210", "20261211"}, {}));
        ViewUnitUI* unit = OpenUnit(&stock);
        if (!feed->Today() || feed->PreOpen() || feed->ClosingAuction())
            GTEST_SKIP() << "the feed object does not hold a live match of today";
        unit->SetType(5);
        unit->RebuildBars();
        ASSERT_EQ(unit->GetBars().size(), 2u);
        EXPECT_EQ(unit->GetBars().back().volume, c.lots);
        EXPECT_EQ(unit->GetBars().back().totalVolume, c.lots);
    }
}

// The volume scale is the next even number above the largest volume: 7 gives 8, but 8 gives 10 and
// 0 gives 2. The funds scale rounds the largest amount up to a ten and stops at 100, so 250 gives
// 100; with no amounts it is 100 as well.
TEST_F(ViewUnitUITest, ScalesOfVolumesAndFunds)
{
    StockInfo stock(kListed);
    ViewUnitUI* unit = OpenUnit(&stock);
    struct Case {
        std::vector<int> volumes;
        std::vector<float> funds;
        int volumeScale;
        float fundsScale;
    };
    const Case cases[] = {
        {{3, 7}, {37, -12}, 8, 40},  {{8, 1}, {-37, 12}, 10, 40}, {{0}, {250, -3}, 2, 100},
        {{5}, {}, 6, 100},           {{1}, {-100}, 2, 100},
        // The largest volumes keep a scale within the int range.
        {{INT_MAX, -5}, {}, INT_MAX, 100}, {{INT_MAX - 1}, {}, INT_MAX, 100},
    };
    for (const Case& c : cases) {
        // The bars are written directly into the unit and ComputeScales is called on its own,
        // because a rebuild would replace them with what the feed holds.
        std::vector<KLineBar>& bars = unit->Bars();
        bars.clear();
        // The shorter of the two lists is padded with zeros, so a case without funds still has
        // bars, with an amount of 0.
        for (size_t i = 0; i < std::max(c.volumes.size(), c.funds.size()); ++i) {
            KLineBar bar;
            bar.open = bar.close = bar.high = bar.low = 100;
            bar.volume = i < c.volumes.size() ? c.volumes[i] : 0;
            bar.aux1 = i < c.funds.size() ? c.funds[i] : 0;
            bars.push_back(bar);
        }
        unit->ComputeScales();
        EXPECT_EQ(unit->GetVolumeScale(), c.volumeScale);
        EXPECT_FLOAT_EQ(unit->GetFundsScale(), c.fundsScale);
        ASSERT_EQ(unit->GetAxisLabels().size(), 4u);
        // Open, high, low and close are all 100, a range of zero; the axis still needs some height
        // around it, or prices could not be mapped to positions.
        EXPECT_LT(unit->GetPriceBottom(), 100.0f);
        EXPECT_GT(unit->GetPriceTop(), 100.0f) << "a flat series sits inside the axis";
        EXPECT_NEAR((unit->GetPriceTop() + unit->GetPriceBottom()) / 2, 100.0f, 0.01f) << "in its middle";
    }
}

// Positive steps show fewer bars and negative ones more. The count stays between 10 and the number
// of bars; with fewer than 10 bars all of them are shown.
TEST_F(ViewUnitUITest, ZoomKeepsTheRightEdgeAndNeverShowsMoreBarsThanThereAre)
{
    StockInfo stock(kListed);
    ViewUnitUI* unit = OpenUnit(&stock);
    auto fill = [&](int n) {
        unit->Bars().assign(static_cast<size_t>(n), KLineBar());
        for (KLineBar& bar : unit->Bars())
            bar.open = bar.close = bar.high = bar.low = 50;
    };
    struct Case {
        int bars, steps, visible, first;
    };
    // From 60 visible at the newest bars (or all of fewer).
    const Case cases[] = {
        {100, 1, 59, 41}, {100, -1, 61, 39}, {100, 55, 10, 90}, {30, -1, 30, 0}, {30, 5, 25, 5},
        {6, 1, 6, 0},     {6, 5, 6, 0},      {100, -500, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bars) + " bars, " + std::to_string(c.steps) + " steps");
        unit->SetType(1);
        fill(c.bars);
        unit->Zoom(0);  // the window as a rebuild leaves it: at most 60, at the right
        auto* bar = dynamic_cast<ScrollBar*>(Named(unit, "ScrollBar"));
        // The expected first bar is the total less the visible count, which holds only when the
        // window starts at the right end; the loop reuses one unit, so the previous case may have
        // left the bar elsewhere.
        bar->Position = bar->Max;
        unit->Zoom(c.steps);
        EXPECT_EQ(unit->GetVisibleCount(), c.visible);
        EXPECT_EQ(unit->GetFirstVisible(), c.first);
        EXPECT_LE(unit->GetFirstVisible() + unit->GetVisibleCount(), c.bars);
    }
}

// Visibility of the funds panel is settled by SetType, so a resize hides it even on interval 0,
// and choosing that interval again brings it back.
TEST_F(ViewUnitUITest, TheFundsPanelShowsOnlyForOneMinuteAndADailyOnlyStockStaysDaily)
{
    StockInfo stock(kListed);
    ViewUnitUI* unit = OpenUnit(&stock);
    Control* funds = Named(unit, "FundsPanel");
    unit->SetType(0);
    EXPECT_TRUE(funds->Visible);
    unit->ResizeTo(960, 720);
    EXPECT_FALSE(funds->Visible) << "hidden after a resize";
    unit->SetType(3);
    EXPECT_FALSE(funds->Visible);
    unit->SetType(0);
    EXPECT_TRUE(funds->Visible);
    // An interval outside the list is ignored and the current one kept; it is not moved to the
    // nearest valid one.
    unit->SetType(42);
    EXPECT_EQ(unit->GetType(), 0) << "outside the list";

    // A stock of market type 3 trades daily only.
    StockPreset* preset = StockPreset::Find(kEmerging);
    ASSERT_NE(preset, nullptr);
    StockInfo oes(kEmerging);
    oes.preset = preset;
    const int market = preset->IsListed;
    // The market type is changed only while the unit opens and put back straight after, as the
    // preset comes from a lookup that other tests use too. The checks below therefore also show
    // that the unit keeps its daily-only state once opened.
    preset->IsListed = 3;
    ViewUnitUI* daily = OpenUnit(&oes);
    preset->IsListed = market;
    EXPECT_TRUE(daily->IsDailyOnly());
    EXPECT_EQ(daily->GetType(), 5);
    daily->SetType(1);
    // The request for a minute interval is refused, which matches the interval button being
    // unpickable and its arrow hidden.
    EXPECT_EQ(daily->GetType(), 5);
    EXPECT_FALSE(Named(daily, "DateTimeButton")->Pickable);
    EXPECT_FALSE(Named(daily, "DateTimeArrawButton")->Visible);
}

// The width decides and the height follows at 4:3, whatever height was asked for: 960 x 100
// becomes 960 x 720. A width below 480 is raised to 480, so 240 x 100 becomes 480 x 360.
TEST_F(ViewUnitUITest, TheUnitKeepsItsDesignAspect)
{
    StockInfo stock(kListed);
    ViewUnitUI* unit = OpenUnit(&stock);
    struct Case {
        int w, h, wantW, wantH;
    };
    const Case cases[] = {{240, 100, 480, 360}, {960, 100, 960, 720}, {480, 900, 480, 360}};
    for (const Case& c : cases) {
        unit->ResizeTo(c.w, c.h);
        EXPECT_EQ(unit->GetClientSize().x, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(unit->GetClientSize().y, c.wantH) << c.w << "x" << c.h;
    }
    // The charts stack inside the unit.
    Control* chart = Named(unit, "ChartPanel");
    Control* volume = Named(unit, "VolumePanel");
    Control* scroll = Named(unit, "ScrollBar");
    Control* bg = Named(unit, "BgPanel");
    // With whole pixels this allows the chart to end exactly where the volume panel begins, but
    // not to overlap it.
    EXPECT_LT(chart->Top + chart->Height, volume->Top + 1);
    EXPECT_LE(scroll->Top + scroll->Height, bg->Top + bg->Height);
    EXPECT_EQ(chart->Height / 2, volume->Height) << "two thirds and one third";
}

// For the service messages the event's value is the result, 0 for success and an error code such
// as 500 otherwise; for feed events the text names the subscription they are meant for.
TEST_F(ViewUnitUITest, EventsOfItsFeedAndErrors)
{
    StockInfo stock(kListed);
    ViewUnitUI* unit = OpenUnit(&stock);
    ViewUnitUI index;
    // The flag starts as false, so the returned value tells whether the unit itself took the
    // event.
    auto send = [](ViewUnitUI* target, int id, int value, const std::string& text) {
        UIEvent event(id, value, 0, nullptr);
        event.text = text;
        bool handled = false;
        target->OnEvent(event, &handled);
        return handled;
    };
    // An error of a service request is taken by the first unit, one box.
    EXPECT_TRUE(send(unit, GameCenter::kMsgCandles, 500, ""));
    EXPECT_TRUE(send(unit, GameCenter::kMsgSellBuyMinutes, 0, ""));
    EXPECT_FALSE(send(unit, GameCenter::kMsgToken, 0, ""));
    EXPECT_FALSE(send(unit, kEventKBars, 0, "sub-other")) << "not its subscription";
    EXPECT_TRUE(send(unit, kEventStockError, 0, ""));

    // A failing minute history backs off, never past a few seconds, and
    // shows one box for the run.
    const size_t boxes = unit->GetMessageBoxQueue().size();
    // The pause grows by a second with each failure in a row and stops at 3 seconds. The box count
    // is taken before the run, since the errors sent above may already have queued one.
    const float waits[] = {1.0f, 2.0f, 3.0f, 3.0f, 3.0f};
    for (float wait : waits) {
        EXPECT_TRUE(send(unit, GameCenter::kMsgKLineHistory, 500, ""));
        EXPECT_FLOAT_EQ(unit->GetCountdown(0), wait);
    }
    EXPECT_LE(unit->GetMessageBoxQueue().size(), boxes + 1);
    // A success in between ends the run, so the next failure waits the base delay again instead of
    // 3 seconds.
    EXPECT_TRUE(send(unit, GameCenter::kMsgKLineHistory, 0, ""));
    EXPECT_TRUE(send(unit, GameCenter::kMsgKLineHistory, 500, ""));
    EXPECT_FLOAT_EQ(unit->GetCountdown(0), ViewUnitUI::kRetryDelay) << "a success starts the back-off over";
}

// A stock unit forgets its subscription id when the feed resets or fails, and the empty id is what
// the test takes as ready to subscribe anew. An index unit has its id from SetIndex and must keep
// it through the same events.
TEST_F(ViewUnitUITest, AStockUnitSubscribesAgainAfterTheFeedDrops)
{
    StockInfo stock(kListed);
    ViewUnitUI* unit = OpenUnit(&stock);
    auto* index = new ViewUnitUI;
    index->SetIndex(false);
    ASSERT_TRUE(index->Open(false));
    index->SetVisible(true);
    const std::string fixed = index->GetSubscriptionId();
    for (int id : std::initializer_list<int>{kEventDailyReset, kEventStockError}) {
        SCOPED_TRACE(id);
        for (ViewUnitUI* target : {unit, index}) {
            UIEvent event(id, 0, 0, nullptr);
            // The handled flag is optional: a null pointer is passed here, and the unit must not
            // write through it.
            target->OnEvent(event, nullptr);
        }
        EXPECT_TRUE(unit->GetSubscriptionId().empty());
        EXPECT_EQ(index->GetSubscriptionId(), fixed);
    }
}

// Each read-out of a unit takes the colour of its own change: the volume
// of the newest bar by its close against its open, the live quote by the
// price against the reference; a level one stays white.
TEST_F(ViewUnitUITest, EachReadOutTakesTheColourOfItsOwnChange)
{
    StockInfo stock(kListed);
    BrisvaneStock* feed = Feed(kListed);
    ViewUnitUI* unit = OpenUnit(&stock);
    // A viewer that is missing or of another class yields an empty text, so the colour search
    // fails with a message instead of dereferencing null.
    auto text = [](CustomUI* screen, const char* name) {
        auto* viewer = dynamic_cast<HTMLViewer*>(Named(screen, name));
        std::string out;
        for (int i = 0; viewer && i < viewer->Document.Count(); ++i)
            out += viewer->Document[i];
        return out;
    };
    struct Case {
        const char* name;
        float open, close;  // the newest bar's
        double price;       // the live price against a reference of 100
        const char* volumeColour;
        const char* quoteColour;
    };
    // The two mixed cases matter most: a bar from 100 to 102 beside a price of 99 needs a rise
    // colour and a fall colour at once, which one shared colour could not give.
    const Case cases[] = {
        {"both up", 100, 103, 104, kRiseColorText, kRiseColorText},
        {"both down", 103, 100, 96, kFallColorText, kFallColorText},
        {"the bar up, the day down", 100, 102, 99, kRiseColorText, kFallColorText},
        {"the bar down, the day up", 102, 100, 101, kFallColorText, kRiseColorText},
        {"both level", 101, 101, 100, kUnchangedColorText, kUnchangedColorText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char bars[512];
        // Only the second bar varies. The first always rises, from 100 to 101, so a read-out taken
        // from it instead of the newest bar would show the wrong colour in the falling and level
        // cases.
        std::snprintf(bars, sizeof bars,
                      R"({"kbars":[{"date":"20261211","hhmm":"0905","open":100,"high":104,"low":96,"close":101,)"
                      R"("volume":5},{"date":"20261211","hhmm":"0910","open":%.2f,"high":104,"low":96,)"
                      R"("close":%.2f,"volume":9}]})",
                      c.open, c.close);
        feed->SetKBarsText(5, bars);
        // Reference and price are set on the stock itself; the feed's match at 101 is not the
        // price these cases compare.
        stock.referencePrice = 100;
        stock.lastPrice = c.price;
        unit->SetType(1);
        // No frame runs before the viewers are read, so their texts must be up to date when this
        // call returns.
        unit->RebuildBars();
        ASSERT_EQ(unit->GetBars().size(), 2u);
        const std::string volume = text(unit, "VolumeViewer");
        EXPECT_NE(volume.find(c.volumeColour), std::string::npos) << volume;
        const std::string quote = text(unit, "RealTimeViewer");
        EXPECT_NE(quote.find(c.quoteColour), std::string::npos) << quote;
    }
}

}  // namespace
