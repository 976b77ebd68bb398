// The quote model of one stock, filled through the stock feed with the
// Taiwan clock set by the test.
#include "source/market/stockinfo.h"

#include "Vexo/base/clock.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenterstate.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"

#include <gtest/gtest.h>

#include "support/taiwantime.h"

#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Drives the quote model of a stock the way the program does: JSON messages go into a feed, a tick
// follows, and a StockInfo built from nothing but a stock code picks up the result. The fixture
// sets up the process-wide state the model reads, namely the string, stock and futures tables, the
// trading-day flag and a manual clock standing at 10:00 Taiwan time, and undoes it after each
// test. Construction takes data from the stock table, Refresh copies the quote, and LoadKBars
// picks bars by the match time that Refresh stored, so Refresh comes before it. Times are the most
// delicate input, since many results hinge on one second of the clock.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A JSON string literal of the text (quotes and backslashes escaped).
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // Both characters need a backslash, or the text would end the literal early. The text
        // {"a":1} becomes "{\"a\":1}". Control characters pass through as they are, so the input
        // must have none.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The flag is shared by the whole process and guarded by its lock; TearDown sets it back to false
// so that it does not leak into other tests.
void SetTradingDay(bool flag)
{
    GameCenterShared& shared = GameCenterShared::Get();
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.tradingDay = flag;
}

class StockInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes manual before the time is set and stays so until TearDown, so no result
        // depends on when the test runs.
        Clock::SetManual(true);
        SetClock(10, 0, 0);
        SetTradingDay(true);

        PresetDB& strings = StringPreset::Table();
        // The tables outlive a test, so each is emptied before its prototype, key column and rows
        // are put in.
        strings.Clear();
        strings.RegisterPrototype(new StringPreset);
        // The real string table is used because the expected texts below are built with GetString,
        // and so is the topic in SellBuy.
        strings.LoadFromText(ReadFile(std::string(MORV_SOURCE_DIR) + "/media/string.txt"), true);

        StockPresetDB& stocks = StockPreset::Table();
        stocks.Clear();
        stocks.RegisterPrototype(new StockPreset);
        // Columns count from 0: id is 0, type is 1 and StockNo is 2.
        stocks.SetKeyColumn(2);
        // Each row stands for one branch of the model: 2330 is an ordinary stock with a future,
        // 6666 has IsListed 3, with longer hours and volumes in thousands, and 0050 is a fund,
        // shown with two decimals.
        stocks.LoadFromText("id\ttype\tStockNo\tName\tClassifyCode\tClassification\tNumberOfShares\tIsListed\tIsETF\n"
                            "1\t2\t2330\tChips\t24\tSemis\t25930\t1\t0\n"
                            "2\t2\t6666\tEmerging\t31\tOther\t100\t3\t0\n"
                            "3\t2\t0050\tFund\t00\tETF\t10\t1\t1\n",
                            true);
        PresetDB& futures = FuturePreset::Table();
        futures.Clear();
        futures.RegisterPrototype(new FuturePreset);
        // Here column 2 is Code, not the stock number. The only row points at 2330, which makes it
        // the one stock with hasFutures set.
        futures.SetKeyColumn(2);
        futures.LoadFromText("id\ttype\tCode\tStockNo\tStockName\tName\n1\t4\tCDF\t2330\tChips\tChips future\n", true);

        // A new feed for each test: MissingQuoteChangesNothing depends on starting without any
        // quote.
        feed_ = std::make_unique<BrisvaneStockStomp>();
    }

    void TearDown() override
    {
        // The feed goes first, while the tables it was created after are still filled.
        feed_.reset();
        StockPreset::Table().Clear();
        FuturePreset::Table().Clear();
        StringPreset::Table().Clear();
        SetTradingDay(false);
        Clock::SetManual(false);
    }

    static void SetClock(int hour, int minute, int second, int day = 14)
    {
        // The clock runs on UTC while the tests think in Taiwan time, eight hours ahead: 10:00
        // here is stored as 02:00 UTC. The default day, 14, is the day in most of the match times
        // below.
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, day, hour, minute, second));
    }

    // A live quote of the stock as the feed delivers it.
    void Quote(const std::string& code, const std::string& quoteJson)
    {
        // The quote travels as a JSON string inside a JSON object, hence the escaping by Quoted.
        // The tick after the message comes before any test reads the model.
        feed_->OnMessage("sub-" + code, "/topic/quote/" + code, "{\"content\":" + Quoted(quoteJson) + "}");
        feed_->Tick(0);
    }
    void SellBuy(const std::string& code, int sell, int buy)
    {
        // The topic is string 4111, so the string table must be loaded by now. The figures are
        // sent as strings, and total is their sum: 300 and 100 give "400".
        feed_->OnMessage("sub-" + code, StringPreset::GetString(4111),
                         "{\"symbol\":\"" + code + "\",\"sell\":\"" + std::to_string(sell) + "\",\"buy\":\"" +
                             std::to_string(buy) + "\",\"total\":\"" + std::to_string(sell + buy) + "\"}");
        feed_->Tick(0);
    }
    void MinuteBars(const std::string& code, const std::string& kbarsArray)
    {
        // Unlike the content of a quote, the bars are put in as a plain array and must not be
        // escaped.
        feed_->OnMessage("sub-" + code, "/topic/mk", "{\"kbars\":" + kbarsArray + "}");
        feed_->Tick(0);
    }
    // bullBearRefPx, match and dayHighLow of an ordinary traded quote.
    static std::string QuoteJson(const std::string& limits, const std::string& match, int session = 0)
    {
        // The limits are limit-up, limit-down and reference price. The match begins with price,
        // volume, total volume, an extra price and a time as yyyymmddhhmmss. The day's high and
        // low are fixed at 101 and 97 whatever the match says. Session 0 is ordinary trading and 1
        // the trial phase.
        return "{\"bullBearRefPx\":\"" + limits + "\",\"match\":\"" + match +
               "\",\"dayHighLow\":\"101,97\",\"exchange\":\"TWSE\",\"tradingSession\":" + std::to_string(session) +
               "}";
    }

    std::unique_ptr<BrisvaneStockStomp> feed_;
};

TEST_F(StockInfoTest, ConstructionFromTheStockTable)
{
    struct Case {
        const char* code;
        const char* name;
        int shares;
        int hasFutures;
        // What the total volume is divided by for display: 1000 for market type 3, otherwise 1.
        int divisor;
        // Length of the trading day: 09:00 to 13:30 is 4.5 hours or 16200 seconds, and 09:00 to
        // 15:00 for market type 3 is 21600.
        int seconds;
    };
    const Case cases[] = {
        {"2330", "Chips", 25930, 1, 1, 16200},
        {"6666", "Emerging", 100, 0, 1000, 21600},
        {"9999", "", 0, 0, 1, 16200},  // not in the table: defaults
    };
    for (const Case& c : cases) {
        StockInfo info(c.code);
        EXPECT_EQ(info.code, c.code);
        EXPECT_EQ(info.name, c.name) << c.code;
        EXPECT_EQ(info.shares, c.shares) << c.code;
        EXPECT_EQ(info.hasFutures, c.hasFutures) << c.code;
        EXPECT_EQ(info.volumeDivisor, c.divisor) << c.code;
        EXPECT_EQ(info.tradingSeconds, c.seconds) << c.code;
        // The preset is set only for a code found in the table; the empty name in the last row
        // marks the one that is not.
        EXPECT_EQ(bool(info.preset), std::string(c.name) != "") << c.code;
        // Half and half is the neutral value while no sell and buy volumes are known.
        EXPECT_EQ(info.sellPercent, 50.0f);
        EXPECT_EQ(info.color, StockInfo::kClearColor);
        EXPECT_FLOAT_EQ(info.priceStep1, 0.1f);
    }
    StockInfo chips("2330");
    EXPECT_EQ(chips.classification, "Semis");
    EXPECT_EQ(chips.classifyCode, "24");
}

TEST_F(StockInfoTest, MissingQuoteChangesNothing)
{
    StockInfo info("2330");
    // A marker that only an untouched model still holds. The three bars below serve the same
    // purpose: without a quote LoadKBars must not even empty them, which it does do once a quote
    // exists.
    info.priceText = "kept";
    info.Refresh();
    EXPECT_EQ(info.priceText, "kept");
    EXPECT_FALSE(info.refreshed);
    info.bars.resize(3);
    info.LoadKBars();
    EXPECT_EQ(info.bars.size(), 3u);
    EXPECT_FALSE(info.barsLoaded);
}

TEST_F(StockInfoTest, RefreshCopiesTheQuote)
{
    Quote("2330", QuoteJson("110,90,100", "105.5,3,1200,105,20261214100000,105,106"));
    SellBuy("2330", 300, 100);
    StockInfo info("2330");
    info.Refresh();
    EXPECT_TRUE(info.refreshed);
    EXPECT_DOUBLE_EQ(info.lastPrice, 105.5);
    EXPECT_DOUBLE_EQ(info.limitUpPrice, 110);
    EXPECT_DOUBLE_EQ(info.limitDownPrice, 90);
    EXPECT_DOUBLE_EQ(info.referencePrice, 100);
    EXPECT_EQ(info.tradeVolume, 3);
    EXPECT_EQ(info.totalVolume, 1200);
    EXPECT_DOUBLE_EQ(info.matchExtra, 105);
    // The compact 20261214100000 of the match is stored with separators; LoadKBars later reads the
    // day out of this text.
    EXPECT_EQ(info.matchTime, "2026/12/14 10:00:00");
    EXPECT_DOUBLE_EQ(info.dayHigh, 101);
    EXPECT_DOUBLE_EQ(info.dayLow, 97);
    EXPECT_EQ(info.exchange, "TWSE");
    // From the reference price: (105.5 - 100) / 100 is 5.5 percent.
    EXPECT_FLOAT_EQ(info.changePercent, 5.5f);
    EXPECT_EQ(info.volumeText, "1200" + StringPreset::GetString(50));
    EXPECT_NE(info.changeText.find("105.5"), std::string::npos) << info.changeText;
    EXPECT_NE(info.changeText.find("#ff3e27"), std::string::npos) << info.changeText;
    EXPECT_EQ(info.color & 0xFFu, 0xFFu);        // red in the low byte
    EXPECT_EQ(info.color >> 24, 0xFFu);          // opaque once coloured
    // Sell 300 of 400; amounts are volume x price x 1000.
    EXPECT_FLOAT_EQ(info.sellPercent, 75.0f);
    EXPECT_DOUBLE_EQ(info.buyAmount, 100 * 105.5 * 1000);
    EXPECT_DOUBLE_EQ(info.sellAmount, 300 * 105.5 * 1000);
    // With 300 sold against 100 bought the net is negative. The minus belongs to the caption, and
    // netText must not repeat it.
    EXPECT_EQ(info.netCaption, StringPreset::GetString(60) + "-");
    EXPECT_FALSE(info.netText.empty());
    EXPECT_FALSE(info.netText[0] == '-');
}

TEST_F(StockInfoTest, ChangeTextForms)
{
    struct Case {
        const char* name;
        const char* code;
        const char* limits;
        const char* match;
        bool limitForm;      // wrapped in string 97 without the colour tag
        const char* volume;  // volumeText before the unit
        bool levelDecimals = true;  // false for funds and warrants: always two decimals
    };
    // All rows have a reference price of 100. The limit-down match, 90.00005, is 0.00005 away from
    // 90 and still counts as the limit, while the volume of 6666 shows the divisor at work:
    // 1234567 / 1000 is 1234.567.
    const Case cases[] = {
        {"limit up", "2330", "110,90,100", "110,1,5000,110,20261214100000,110,0", true, "5000"},
        {"limit down within 0.0001", "2330", "110,90,100", "90.00005,1,5000,90,20261214100000,0,90", true, "5000"},
        {"ordinary", "2330", "110,90,100", "99,1,5000,99,20261214100000,99,100", false, "5000"},
        {"market type 3 in thousands", "6666", "110,90,100", "99,1,1234567,99,20261214100000,99,100", false,
         "1234.567"},
        {"fund in two decimals", "0050", "110,90,100", "101,1,5000,101,20261214100000,101,0", false, "5000", false},
    };
    for (const Case& c : cases) {
        // One feed serves all the rows, so a new quote for 2330 replaces the one of the row before
        // it; the model is built afresh each time.
        Quote(c.code, QuoteJson(c.limits, c.match));
        StockInfo info(c.code);
        info.Refresh();
        float last = float(info.lastPrice);
        // Both forms use the same formatter and differ in its fifth argument, the colour tag; at a
        // limit the plain result becomes the argument of string 97.
        std::string expected = c.limitForm
                                   ? StringPreset::GetString(97, FormatPriceChange(100, last, true, true, false,
                                                                                    c.levelDecimals))
                                   : FormatPriceChange(100, last, true, true, true, c.levelDecimals);
        EXPECT_EQ(info.priceText, FormatPriceChange(100, last, false, false, false, c.levelDecimals)) << c.name;
        EXPECT_EQ(info.changeText, expected) << c.name;
        EXPECT_EQ(info.volumeText, c.volume + StringPreset::GetString(50)) << c.name;
    }
}

TEST_F(StockInfoTest, ZeroReferenceGivesNoPercentage)
{
    Quote("2330", QuoteJson("0,0,0", "12,1,10,12,20261214100000,12,0"));
    StockInfo info("2330");
    info.Refresh();
    EXPECT_DOUBLE_EQ(info.lastPrice, 12);
    // A change against a reference of 0 would divide by zero; the percentage stays 0 and no "inf"
    // reaches the text.
    EXPECT_EQ(info.changePercent, 0.0f);
    EXPECT_EQ(info.changeText.find("inf"), std::string::npos) << info.changeText;
}

TEST_F(StockInfoTest, NoBuyOrSellKeepsThePercentage)
{
    Quote("2330", QuoteJson("110,90,100", "101,1,10,101,20261214100000,101,0"));
    SellBuy("2330", 0, 0);
    StockInfo info("2330");
    info.Refresh();
    // The share of 0 in a total of 0 is undefined, so the neutral 50 remains, and the caption
    // carries no sign since the net is zero.
    EXPECT_EQ(info.sellPercent, 50.0f);
    EXPECT_EQ(info.netCaption, StringPreset::GetString(60));
}

TEST_F(StockInfoTest, TrialPhaseClearsByTheClock)
{
    struct Case {
        const char* name;
        int hour, minute, second;
        bool tradingDay;
        const char* earlierMatch;   // the match of a trading quote delivered before, which sets the quote's flags
        const char* expectedPrice;  // priceText after the refresh
        double expectedLast;
    };
    const char* todays = "101,1,10,101,20261214100000,101,0";
    // A quote in the trial phase (session value 1) with a match price.
    const Case cases[] = {
        {"during the session after yesterday's match", 10, 0, 0, true, "101,1,10,101,20261211100000,101,0", "- -", 0},
        {"during the session after a pre-open trial", 10, 0, 0, true, "101,1,10,101,20261214084500,101,0", "- -", 0},
        {"during the session after a closing trial", 10, 0, 0, true, "101,1,10,101,20261214132700,101,0", "- -", 0},
        {"during the session after today's match", 10, 0, 30, true, todays, "101.0", 101},
        {"08:25 pre-open", 8, 25, 0, true, todays, "- -", 0},
        {"08:29:59 pre-open", 8, 29, 59, true, todays, "- -", 0},
        {"08:30 shows the trial price", 8, 30, 0, true, todays, "101.0", 101},
        {"not a trading day", 10, 0, 0, false, todays, "101.0", 101},
    };
    for (const Case& c : cases) {
        SetClock(c.hour, c.minute, c.second);
        SetTradingDay(c.tradingDay);
        // The trading quote must go first: the first four rows send the same trial quote and
        // differ in outcome only through this earlier match.
        Quote("2330", QuoteJson("110,90,100", c.earlierMatch, 0));
        Quote("2330", QuoteJson("110,90,100", todays, 1));
        StockInfo info("2330");
        info.Refresh();
        EXPECT_EQ(info.priceText, c.expectedPrice) << c.name;
        EXPECT_DOUBLE_EQ(info.lastPrice, c.expectedLast) << c.name;
        EXPECT_DOUBLE_EQ(info.referencePrice, 100) << c.name;  // a clear keeps the reference
        EXPECT_TRUE(info.refreshed) << c.name;
    }
}

TEST_F(StockInfoTest, TrialPhaseWithoutPriceShowsTheReference)
{
    // 08:40 is past the 08:30 boundary, so the model is not cleared and has to find a price for a
    // match of 0. It takes the reference, 100, and the texts then read as no change.
    SetClock(8, 40, 0);
    Quote("2330", QuoteJson("110,90,100", "0,0,0,0,20261214084000,0,0", 1));
    StockInfo info("2330");
    info.Refresh();
    EXPECT_DOUBLE_EQ(info.lastPrice, 100);
    EXPECT_EQ(info.priceText, FormatPriceChange(100, 100, false, false, false, true));
    EXPECT_EQ(info.changeText, FormatPriceChange(100, 100, true, true, true, true));
    EXPECT_NE(info.changeText.find("100.0"), std::string::npos);
}

TEST_F(StockInfoTest, TradingTimeEnds)
{
    struct Case {
        const char* code;
        int hour, minute, second;
        // False asks for continuous trading, which ends at 13:25 for 2330; true includes the
        // closing phase up to 13:30. For 6666 the day runs to 15:00.
        bool toClose;
        bool expected;
    };
    // The rows sit on either side of each boundary: the start belongs to the session, so 09:00:00
    // counts, and the end does not, so 13:30:00 is already outside.
    const Case cases[] = {
        {"2330", 8, 59, 59, true, false},  {"2330", 9, 0, 0, false, true},
        {"2330", 13, 24, 59, false, true}, {"2330", 13, 25, 0, false, false},
        {"2330", 13, 29, 59, true, true},  {"2330", 13, 30, 0, true, false},
        {"6666", 14, 54, 59, false, true}, {"6666", 14, 59, 59, true, true},
        {"6666", 15, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SetClock(c.hour, c.minute, c.second);
        StockInfo info(c.code);
        EXPECT_EQ(info.IsTradingTime(c.toClose), c.expected)
            << c.code << " " << c.hour << ":" << c.minute << ":" << c.second << " toClose " << c.toClose;
    }
    // The flag outranks the clock: 10:00 is inside the session, yet the answer is false.
    SetTradingDay(false);
    SetClock(10, 0, 0);
    EXPECT_FALSE(StockInfo("2330").IsTradingTime(true));
}

TEST_F(StockInfoTest, LoadKBarsKeepsTheSessionOfTheMatchDay)
{
    Quote("2330", QuoteJson("110,90,100", "101,1,10,101,20261214100000,101,0"));
    MinuteBars("2330", "["
                       "{\"date\":\"20261213\",\"hhmm\":\"0905\",\"open\":1,\"high\":1,\"low\":1,\"close\":1,\"volume\":1},"
                       "{\"date\":\"20261214\",\"hhmm\":\"0900\",\"open\":2,\"high\":2,\"low\":2,\"close\":2,\"volume\":2},"
                       "{\"date\":\"20261214\",\"hhmm\":\"0901\",\"open\":3,\"high\":4,\"low\":2.5,\"close\":3.5,"
                       "\"volume\":30,\"avgPrice\":3.2},"
                       "{\"date\":\"20261214\",\"hhmm\":\"0903\",\"open\":5,\"high\":5,\"low\":5,\"close\":5,\"volume\":50},"
                       "{\"date\":\"20261214\",\"hhmm\":\"0902\",\"open\":6,\"high\":6,\"low\":6,\"close\":6,\"volume\":60}"
                       "]");
    StockInfo info("2330");
    // Refresh has to run first, as it stores the match time whose day decides which bars are kept.
    info.Refresh();
    info.LoadKBars();
    EXPECT_TRUE(info.barsLoaded);
    // The other day's bar, the 09:00 bar and the one out of order are dropped.
    ASSERT_EQ(info.bars.size(), 2u);
    // Seconds since 09:00, so 0901 is 60 and 0903 is 180. The 0902 bar would be 120 but arrives
    // after 180, and times must rise; the 0900 bar would be 0 and is left out.
    EXPECT_EQ(info.bars[0].time, 60);
    EXPECT_EQ(info.bars[0].open, 3.0f);
    EXPECT_EQ(info.bars[0].high, 4.0f);
    EXPECT_EQ(info.bars[0].low, 2.5f);
    EXPECT_EQ(info.bars[0].close, 3.5f);
    EXPECT_EQ(info.bars[0].volume, 30);
    EXPECT_FLOAT_EQ(info.bars[0].avgPrice, 3.2f);
    EXPECT_EQ(info.bars[1].time, 180);

    // Pre-open: the bars are dropped and none are read.
    SetClock(8, 40, 0);
    // The model is not refreshed again and still has the match time of 10:00, so it is LoadKBars
    // itself that notices the trial phase and drops the two bars.
    Quote("2330", QuoteJson("110,90,100", "101,1,10,101,20261214084000,101,0", 1));
    info.LoadKBars();
    EXPECT_TRUE(info.bars.empty());
}

TEST_F(StockInfoTest, LoadKBarsNeedsAMatchTime)
{
    Quote("2330", QuoteJson("110,90,100", "101,1,10,101,20261214100000,101,0"));
    MinuteBars("2330", "[{\"date\":\"20261214\",\"hhmm\":\"0901\",\"close\":1,\"volume\":1}]");
    StockInfo info("2330");
    // Set by hand, with Refresh left out. The feed does hold a bar, so the empty result comes from
    // the missing day alone.
    info.matchTime = "2026/12";  // too short to name a day
    info.bars.resize(2);
    info.LoadKBars();
    // The old bars go before the match time is examined, so a failed load leaves none rather than
    // stale ones, and barsLoaded stays false.
    EXPECT_TRUE(info.bars.empty());
    EXPECT_FALSE(info.barsLoaded);
}

TEST_F(StockInfoTest, ClearForms)
{
    Quote("2330", QuoteJson("110,90,100", "105,1,10,105,20261214100000,105,0"));
    // One sold against three bought makes sellPercent 25, so the return to 50 after the clear is a
    // visible change.
    SellBuy("2330", 1, 3);
    StockInfo info("2330");
    info.Refresh();
    info.bars.resize(4);
    // This form is for a stock still on screen: the price turns into a placeholder, while the
    // reference price, match time, exchange and refreshed flag survive.
    info.Clear(true);
    EXPECT_EQ(info.priceText, "- -");
    EXPECT_EQ(info.lastPrice, 0);
    EXPECT_DOUBLE_EQ(info.referencePrice, 100);
    EXPECT_EQ(info.matchTime, "2026/12/14 10:00:00");
    EXPECT_TRUE(info.bars.empty());
    EXPECT_EQ(info.sellPercent, 50.0f);
    EXPECT_EQ(info.color, StockInfo::kClearColor);
    EXPECT_TRUE(info.refreshed);
    EXPECT_EQ(info.exchange, "TWSE");

    // Run on the model already cleared above, so these checks show what the full form removes in
    // addition.
    info.Clear(false);
    EXPECT_TRUE(info.priceText.empty());
    EXPECT_FALSE(info.refreshed);
    EXPECT_TRUE(info.exchange.empty());
    // Still (105 - 100) / 100, that is 5 percent. Code that reads changePercent after a clear sees
    // the old figure.
    EXPECT_FLOAT_EQ(info.changePercent, 5.0f);  // kept by both forms
}

// Every figure a quote fills and a screen shows is emptied by both forms of
// Clear: a figure left over would show the previous quote's value beside the
// next one's (a day high above the new stock's limit-up price).
TEST_F(StockInfoTest, BothClearFormsEmptyEveryQuotedFigure)
{
    struct Figure {
        const char* name;
        // Every figure is read as a double, with strings and bars represented by their size, so
        // one table can cover them all. The lambdas capture nothing, which lets them convert to a
        // plain function pointer. A new quoted figure needs a row here to be covered.
        double (*read)(const StockInfo&);
        double empty;
    };
    const Figure figures[] = {
        {"lastPrice", [](const StockInfo& i) { return i.lastPrice; }, 0},
        {"limitUpPrice", [](const StockInfo& i) { return i.limitUpPrice; }, 0},
        {"limitDownPrice", [](const StockInfo& i) { return i.limitDownPrice; }, 0},
        {"totalVolume", [](const StockInfo& i) { return double(i.totalVolume); }, 0},
        {"dayHigh", [](const StockInfo& i) { return i.dayHigh; }, 0},
        {"dayLow", [](const StockInfo& i) { return i.dayLow; }, 0},
        {"matchExtra", [](const StockInfo& i) { return i.matchExtra; }, 0},
        {"buyAmount", [](const StockInfo& i) { return i.buyAmount; }, 0},
        {"sellAmount", [](const StockInfo& i) { return i.sellAmount; }, 0},
        {"netAmount", [](const StockInfo& i) { return double(i.netAmount); }, 0},
        {"sellPercent", [](const StockInfo& i) { return double(i.sellPercent); }, 50},
        {"bars", [](const StockInfo& i) { return double(i.bars.size()); }, 0},
        {"volumeText", [](const StockInfo& i) { return double(i.volumeText.size()); }, 0},
        {"changeText", [](const StockInfo& i) { return double(i.changeText.size()); }, 0},
        {"netText", [](const StockInfo& i) { return double(i.netText.size()); }, 0},
        {"netCaption", [](const StockInfo& i) { return double(i.netCaption.size()); }, 0},
        {"color", [](const StockInfo& i) { return double(i.color); }, double(StockInfo::kClearColor)},
    };
    Quote("2330", QuoteJson("110,90,100", "105,1,10,105,20261214100000,105,0"));
    // Unequal volumes are needed: with equal ones sellPercent would be 50, its empty value, and
    // the check before the clear would fail.
    SellBuy("2330", 1, 3);
    for (bool keepTexts : {true, false}) {
        StockInfo info("2330");
        info.Refresh();
        // No minute bars were sent, so the bars are filled by hand to give the clear something to
        // remove.
        info.bars.resize(2);
        for (const Figure& f : figures)
            ASSERT_NE(f.read(info), f.empty) << f.name << ": the quote must fill it for the check to mean anything";
        info.Clear(keepTexts);
        for (const Figure& f : figures)
            EXPECT_EQ(f.read(info), f.empty) << f.name << (keepTexts ? " (texts kept)" : " (all)");
    }
}

TEST_F(StockInfoTest, LimitPriceTests)
{
    StockInfo info("2330");
    info.limitUpPrice = 110;
    info.limitDownPrice = 90;
    // The tolerance is 0.0001: 110.00009 is 0.00009 above the limit and matches, while 110.0002 is
    // 0.0002 above and does not.
    EXPECT_TRUE(info.IsLimitUpPrice(110.00009));
    EXPECT_FALSE(info.IsLimitUpPrice(110.0002));
    EXPECT_TRUE(info.IsLimitDownPrice(90));
    // A cleared model has limits of 0, and a price of 0 would equal them; without the rule that a
    // price is positive, an empty quote would look like limit-down.
    info.limitDownPrice = 0;
    EXPECT_FALSE(info.IsLimitDownPrice(0));  // a price must be positive
}

} // namespace
