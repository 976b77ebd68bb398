// The page frames' view of the data service: a new stock empties every list
// the analysis pages show, and the large-trade list is read in order.
#include <gtest/gtest.h>

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/market/gamecenter.h"
#include "source/shell/gamecenterpagedata.h"

#include <functional>

namespace {

// Fills lists in a GameCenter of its own and checks what GameCenterPageData makes of them. The
// fixture registers that service as the main one, and the page data object, built without
// arguments, works on it from there. The first test puts a record into each list in its table and
// clears after each, with the market's calendar as the one that has to survive. The second loads
// two large trades, completes them by hand and reads them back as view rows.
class GameCenterPageDataTest : public ::testing::Test {
protected:
    // Has to be set before a test body runs, since data is given no pointer to center. TearDown
    // takes it back while center still exists, so no dangling main service is left behind.
    void SetUp() override { GameCenter::SetMain(&center); }
    void TearDown() override { GameCenter::SetMain(nullptr); }

    // The assertions leave only this function, not the test that called it, so a failed parse is
    // reported and the test then goes on with a list that was not filled.
    template <class T>
    static void Fill(GCArray<T>& list, const std::string& json)
    {
        MarkupNode root;
        ASSERT_TRUE(JsonDocument(&root).Parse(json));
        typename GCArray<T>::Allocator allocator;
        list.LoadFromJson(root, "rows", false, allocator);
        ASSERT_GT(list.Count(), 0);
    }

    // A default record: what a list holds does not matter to its emptying.
    template <class T>
    static void AddOne(GCArray<T>& list)
    {
        list.Append(new T);
    }

    GameCenter center{nullptr};
    GameCenterPageData data;
};

TEST_F(GameCenterPageDataTest, ANewStockEmptiesThePerStockListsTheCalendarIncluded)
{
    // A single row, so the calendar's count at the end is exactly 1.
    const std::string rows = "{\"rows\":[{\"date\":\"20261211\",\"hhmm\":\"0931\",\"stock_code\":\"2330\"}]}";
    struct Case {
        const char* name;
        std::function<void()> fill;
        std::function<int()> count;
    };
    // The lists hold different record types; the auto parameter and std::function bring them under
    // one Case. The inner lambdas capture the list itself by reference, so count sees what the
    // clearing did and not a copy.
    const auto list = [&](const char* name, auto& records) {
        return Case{name, [&records] { AddOne(records); }, [&records] { return int(records.Count()); }};
    };
    // Every list a stock's pages show, in the order the pages are listed.
    const Case cases[] = {
        list("stock calendar", center.StockCalendarList()),
        list("basic data", center.BasicDataList()),
        list("corporate", center.CorporateList()),
        list("day candles", center.CandleList(GameCenter::kCandleDay)),
        list("week candles", center.CandleList(GameCenter::kCandleWeek)),
        list("month candles", center.CandleList(GameCenter::kCandleMonth)),
        list("capital expenditure", center.CapitalExpenditureList()),
        list("indicators", center.IndicatorList()),
        list("punishments", center.PunishList()),
        list("season dividends", center.SeasonDividendList()),
        list("holding distribution", center.HoldingDistributionList()),
        list("supervisors", center.SupervisorList()),
        list("supervisor details", center.SupervisorDetailList()),
        list("shareholders", center.ShareHolderList()),
        list("monthly revenue", center.MonthlyRevenueList()),
        list("performance", center.PerformanceList()),
        list("ETF dividends", center.ETFDividendList()),
        list("funds net flow", center.FundsNetFlowList()),
        list("chips", center.StockChipList()),
        list("large trades", center.LargeTradingList()),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        // A list that never took its record would pass the check for emptiness without having been
        // cleared.
        ASSERT_GT(c.count(), 0);
        data.ClearStockLists();
        EXPECT_EQ(c.count(), 0);
    }
    // The market's calendar is not a stock's.
    Fill(center.MarketCalendarList(), rows);
    data.ClearStockLists();
    EXPECT_EQ(center.MarketCalendarList().Count(), 1);
}

TEST_F(GameCenterPageDataTest, LargeTradesAreReadInOrderWithTheirNetFlows)
{
    Fill(center.LargeTradingList(),
         "{\"rows\":[{\"date\":\"20261211\",\"hhmm\":\"0930\"},{\"date\":\"20261211\",\"hhmm\":\"0959\"}]}");
    for (int i = 0; i < 2; ++i) {
        RefPtr<GameCenter::LargeTradingData> item = center.LargeTradingList().Get(static_cast<uint32_t>(i));
        ASSERT_TRUE(item);
        // The service names the minute after the trades' (its own label).
        item->time = i ? "1000" : "0931";
        // Gives each value its own number: trade 0 gets 10 to 13, trade 1 gets 20 to 23. A swapped
        // row or column therefore shows, and net[3] of the second row must be 23.
        for (int k = 0; k < 4; ++k)
            item->net[k] = (i + 1) * 10 + k;
    }
    const std::vector<ViewPageframeUI::LargeTradeRow> rows = data.GetLargeTrades();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, "20261211");
    // The label set above, not the "0930" the row was loaded with.
    EXPECT_EQ(rows[0].time, "0931");
    EXPECT_EQ(rows[1].time, "1000");
    EXPECT_EQ(rows[1].net[3], 23);
}

} // namespace
