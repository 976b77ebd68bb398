// The signs a stock collects, in their order, against a settable Taiwan clock.
#include "Vexo/base/clock.h"
#include "source/market/futurepreset.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stocksignpreset.h"

#include <gtest/gtest.h>

#include "support/taiwantime.h"

#include <ctime>
#include <string>
#include <vector>

namespace {

// Fills the shared sign and futures tables from small texts, freezes the clock, and compares the
// ids CollectSigns returns for a hand-built stock with a literal list, so order counts as much as
// presence. SetUp reloads both tables before each test, and TearDown empties them and releases the
// clock, so a test may move the time without affecting the next. The last two tests use the same
// tables for futures lookups and for a sign's colours.
class StockSignsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::SetManual(true);
        // Ten o'clock lies outside the pre-opening window, so sign 7 stays out of the lists unless
        // a test moves the clock.
        SetClock(10, 0, 0);

        PresetDB& signs = StockSignPreset::Table();
        signs.Clear();
        signs.RegisterPrototype(new StockSignPreset);
        std::string text = "id\ttype\tText\tColor\n";
        for (int id = 1; id <= 19; ++id) {
            if (id == 12)
                continue; // a sign the table lacks is skipped
            text += std::to_string(id) + "\t107\tsign" + std::to_string(id) + "\t#FFaa00\n";
        }
        signs.LoadFromText(text, true);

        PresetDB& futures = FuturePreset::Table();
        futures.Clear();
        futures.RegisterPrototype(new FuturePreset);
        futures.SetKeyColumn(2);
        futures.LoadFromText("id\ttype\tCode\tStockNo\tStockName\tName\n"
                             "1\t4\tCAA\t1101\tA\tA future\n"
                             "2\t4\tQAA\t1101\tA\tA mini\n"
                             "3\t4\tCAB\t2202 \tB\tB future\n",
                             true);
    }
    void TearDown() override
    {
        StockSignPreset::Table().Clear();
        FuturePreset::Table().Clear();
        Clock::SetManual(false);
    }

    static void SetClock(int hour, int minute, int second)
    {
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 14, hour, minute, second));
    }

    static std::vector<int> Signs(const StockPreset& stock)
    {
        std::vector<int> ids;
        for (StockSignPreset* sign : stock.CollectSigns())
            ids.push_back(sign->Id());
        return ids;
    }
};

TEST_F(StockSignsTest, OrderOfTheSigns)
{
    // Market 3 gives 11, the barred buy-first gives 8 and a 20-minute split gives 15; 3303 has no
    // futures row, so 3 is absent.
    StockPreset oes;
    oes.StockNo = "3303";
    oes.IsListed = 3;
    oes.AllowBuyFirst = false;
    oes.InSplit = 1;
    oes.SplitMinutes = 20;
    EXPECT_EQ(Signs(oes), (std::vector<int>{11, 8, 15}));

    StockPreset full;
    full.StockNo = "1101"; // has futures
    full.IsListed = 1;
    full.AllowBuyFirst = false;
    full.AllowSellFirst = false;
    full.InAttention = 1;
    full.InSplit = 1;
    full.SplitMinutes = 30; // not one of the split intervals
    full.FullDelivery = 1;
    full.CBCode = "11011"; // sign 12 is missing from the table
    // Sign 3 comes from the futures rows for 1101, and 30 minutes adds none of 13 to 19. The ids
    // are not sorted: 8 and 9 come before 4, 5 and 6.
    EXPECT_EQ(Signs(full), (std::vector<int>{1, 3, 8, 9, 4, 5, 6}));
}

TEST_F(StockSignsTest, DayTradingAndSplitIntervals)
{
    StockPreset stock;
    stock.IsListed = 2;
    stock.DayTradingForbidden = 1;
    stock.AllowBuyFirst = false;
    stock.AllowSellFirst = false;
    // A full ban shows 10 in place of 8 and 9, though both directions are barred too.
    EXPECT_EQ(Signs(stock), (std::vector<int>{2, 10}));
    stock.DayTradingForbidden = -1; // none of 8, 9 and 10
    EXPECT_EQ(Signs(stock), (std::vector<int>{2}));

    stock.DayTradingForbidden = 0;
    stock.AllowBuyFirst = true;
    stock.AllowSellFirst = true;
    stock.InSplit = 1;
    const int minutes[] = {5, 10, 20, 25, 45, 60, 90};
    for (int i = 0; i < 7; ++i) {
        stock.SplitMinutes = minutes[i];
        // Signs 13 to 19 follow the intervals in ascending order: 25 minutes is at index 3 and
        // gives 16.
        EXPECT_EQ(Signs(stock), (std::vector<int>{2, 13 + i})) << minutes[i];
    }
    stock.IsListed = 0; // no market sign
    stock.InSplit = 0;
    EXPECT_TRUE(Signs(stock).empty());
}

TEST_F(StockSignsTest, PreOpeningSignOnlyFrom0830To0859)
{
    StockPreset stock;
    stock.IsListed = 1;
    struct Case {
        int hour, minute, second;
        bool sign7;
    };
    // Both edges are tested to the second: 08:30:00 is inside, 09:00:00 outside. 20:30 has the
    // right minute in the wrong half of the day.
    const Case cases[] = {
        {8, 29, 59, false}, {8, 30, 0, true}, {8, 45, 10, true},
        {8, 59, 59, true},  {9, 0, 0, false}, {20, 30, 0, false},
    };
    for (const Case& c : cases) {
        SetClock(c.hour, c.minute, c.second);
        const std::vector<int> expected = c.sign7 ? std::vector<int>{1, 7} : std::vector<int>{1};
        EXPECT_EQ(Signs(stock), expected) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST_F(StockSignsTest, FutureLookupsCompareWholeNumbers)
{
    EXPECT_EQ(FindFuturesByStockNo("1101").size(), 2u);
    // Two rows carry 1101, and the single lookup returns CAA, the one listed first.
    EXPECT_EQ(FindFutureByStockNo("1101")->Code, "CAA");
    EXPECT_EQ(FindFutureByStockNo("2202"), nullptr); // the table's number has a trailing blank
    EXPECT_NE(FindFutureByStockNo("2202 "), nullptr);
    EXPECT_EQ(FindFutureByStockNo("1101 "), nullptr);
    EXPECT_EQ(FindFutureByStockNo(""), nullptr);
}

TEST_F(StockSignsTest, SignColoursReadEitherCaseAndSaveLowerCase)
{
    auto* sign = static_cast<StockSignPreset*>(StockSignPreset::Table().FindById(1));
    ASSERT_NE(sign, nullptr);
    // The table holds #FFaa00: FF is 255/255, aa is 170/255, and alpha is 1 as the text gives
    // none.
    EXPECT_EQ(sign->TextColor, Color(1.0f, 170 / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(sign->FillColor, Color(0, 0, 0, 1)); // column absent: the default
    MarkupNode node;
    sign->Serialize(node, true);
    ASSERT_NE(node.FindChild("Color"), nullptr);
    EXPECT_EQ(node.FindChild("Color")->Value(), "#ffaa00");
}

} // namespace
