// A stock's quote object: match texts, the live-match hours, merging the
// day's match list, per-minute bars and volumes, and the handed-over texts;
// and the K-bar subscription that reads "kbars" texts.
#include <gtest/gtest.h>

#include "support/taiwantime.h"

#include "Vexo/base/clock.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"

#include <algorithm>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Match(double price, int volume, const std::string& time, int serial, double quote1 = 0,
                  double quote2 = 0, int secondVolume = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, "%g,%d,%d,%g,%s,%g,%g,%d", price, volume, secondVolume, price + 1, time.c_str(),
                  quote1, quote2, serial);
    return text;
}

std::string Quote(const std::string& match, int session = 0)
{
    return R"({"bullBearRefPx":"110,90,100","dayHighLow":"105,95","tradingSession":)" + std::to_string(session) +
           R"(,"exchange":"TWSE","match":")" + match + "\"}";
}

std::string MatchList(const std::vector<std::string>& matches, bool closed = true)
{
    std::string body = R"({"exchange":"TWSE","symbol":"2330","match":[)";
    for (size_t i = 0; i < matches.size(); ++i)
        body += (i ? ",\"" : "\"") + matches[i] + "\"";
    body += "]";
    if (closed)
        body += "}";
    return body;
}

// "20240115" + hhmmss.
std::string On15(const std::string& hhmmss) { return "20240115" + hhmmss; }

// The Taiwan clock frozen at a wall-clock time for the test's life.
class TaiwanClock {
public:
    TaiwanClock(int year, int month, int day, int hour, int minute)
    {
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(year, month, day, hour, minute));
    }
    ~TaiwanClock() { Clock::SetManual(false); }
};

TEST(MatchRowTest, ReadsMatchTexts)
{
    struct Case {
        const char* text;
        bool read;
        const char* time;
        double price;
        int volume;
        int secondVolume;
        double price3;  // the day's open
        double quote1;
        double quote2;
        int serial;
        bool opening;
    };
    const Case cases[] = {
        {"100.5,3,900,101,20240115091503,100,101,42", true, "2024/01/15 09:15:03", 100.5, 3, 900, 101, 100, 101, 42, false},
        {"100.5,3,900,101,20240115091503,100,101", true, "2024/01/15 09:15:03", 100.5, 3, 900, 101, 100, 101, 0, false},
        {"99,1,2,3,20240115090000,1,2,7", true, "2024/01/15 09:00:00", 99, 1, 2, 3, 1, 2, 7, true},
        {"99,1,2,3,20240115090059,1,2,7", true, "2024/01/15 09:00:59", 99, 1, 2, 3, 1, 2, 7, true},
        {"99,1,2,3,20240115100000,1,2,-3", true, "2024/01/15 10:00:00", 99, 1, 2, 3, 1, 2, -3, false},
        // Twelve characters: the seconds are what exists.
        {"99,1,2,3,202401151000,1,2", true, "2024/01/15 10:00:", 99, 1, 2, 3, 1, 2, 0, false},
        // Empty pieces are not values.
        {"99,,1,2,3,20240115100000,1,2", true, "2024/01/15 10:00:00", 99, 1, 2, 3, 1, 2, 0, false},
        // Each value in its own field, whatever pieces are left empty or
        // signed around them.
        {"101.5,7,3400,99.5,20240115101500,101,102,55", true, "2024/01/15 10:15:00", 101.5, 7, 3400, 99.5, 101, 102, 55,
         false},
        {"12.35,1,20,12.05,20240115090000,12.3,12.4", true, "2024/01/15 09:00:00", 12.35, 1, 20, 12.05, 12.3, 12.4, 0,
         true},
        {",101.5,,7,3400,,99.5,20240115101500,101,102", true, "2024/01/15 10:15:00", 101.5, 7, 3400, 99.5, 101, 102, 0,
         false},
        {"+8.5, 2,\t9,8.25,20240115131500,8.4,8.6,+3", true, "2024/01/15 13:15:00", 8.5, 2, 9, 8.25, 8.4, 8.6, 3, false},
        // Too short to be a trade: the row keeps what it held.
        {"99,1,2,3,20240115100,1,2", false, "", 0, 0, 0, 0, 0, 0, 0, false},
        {"99,1,2,3,20240115100000,1", false, "", 0, 0, 0, 0, 0, 0, 0, false},
        {"99,1,2,3,20240115100000,,,", false, "", 0, 0, 0, 0, 0, 0, 0, false},
        {"", false, "", 0, 0, 0, 0, 0, 0, 0, false},
        {",,,,,,,,", false, "", 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MatchRow row;
        EXPECT_EQ(row.FromCsv(c.text), c.read);
        EXPECT_EQ(row.time, c.time);
        EXPECT_DOUBLE_EQ(row.price, c.price);
        EXPECT_EQ(row.volume, c.volume);
        EXPECT_EQ(row.secondVolume, c.secondVolume);
        EXPECT_DOUBLE_EQ(row.price3, c.price3);
        EXPECT_DOUBLE_EQ(row.quote1, c.quote1);
        EXPECT_DOUBLE_EQ(row.quote2, c.quote2);
        EXPECT_EQ(row.serial, c.serial);
        EXPECT_EQ(row.isOpening, c.opening);
    }
    // Unreadable numbers read as 0, and a later failed read keeps the row.
    MatchRow row;
    ASSERT_TRUE(row.FromCsv("x,y,z,w,20240115100000,a,b,c"));
    EXPECT_DOUBLE_EQ(row.price, 0);
    EXPECT_EQ(row.serial, 0);
    EXPECT_EQ(row.time, "2024/01/15 10:00:00");
    EXPECT_FALSE(row.FromCsv("1,2"));
    EXPECT_EQ(row.time, "2024/01/15 10:00:00");
}

TEST(MatchRowTest, OuterSideRule)
{
    struct Case {
        double price, quote1, quote2, x;
        bool opening, useOpening, outer;
    };
    const Case cases[] = {
        {101, 0, 0, 100, false, false, true},    // no quotes: above x
        {100, 0, 0, 100, false, false, false},   // no quotes: at x is inner
        {99, 0, 0, 100, false, false, false},
        {105, 104, 0, 100, false, false, false},  // only the first quote: inner
        {105, 0, 106, 100, false, false, true},   // only the second quote: outer
        {105, 104, 105, 100, false, false, false},  // at the second quote: inner
        {104, 104, 105, 100, false, false, true},   // at the first quote: outer
        // Between the quotes the nearer one decides; halfway is inner.
        {104.2, 104, 105, 100, false, false, true},
        {104.8, 104, 105, 100, false, false, false},
        {104.5, 104, 105, 100, false, false, false},
        // The opening trade compares with x first, when asked.
        {101, 0, 106, 100, true, true, false},
        {99, 104, 0, 100, true, true, true},
        {100, 104, 0, 100, true, true, false},     // equal: the quotes decide
        {101, 0, 106, 100, true, false, true},     // not asked: the quotes decide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " " << c.quote1 << " " << c.quote2 << " x " << c.x);
        MatchRow row;
        row.price = c.price;
        row.quote1 = c.quote1;
        row.quote2 = c.quote2;
        row.isOpening = c.opening;
        EXPECT_EQ(row.IsOuterSide(c.x, c.useOpening), c.outer);
    }
}

TEST(BrisvaneStockTest, LiveMatchesByTimeOfDay)
{
    TaiwanClock clock(2024, 1, 15, 10, 0);
    struct Case {
        const char* time;
        bool appended, preOpen, closingAuction, today;
    };
    const Case cases[] = {
        {"20240115082900", false, false, false, false},
        {"20240115084500", false, true, false, true},
        {"20240115091500", true, false, false, true},
        {"20240115125959", true, false, false, true},
        {"20240115132500", true, false, false, true},
        {"20240115132501", false, false, true, true},
        {"20240115132700", false, false, true, true},
        {"20240115132959", false, false, true, true},
        {"20240115133010", true, false, false, true},
        {"20240115133100", false, false, false, true},
        {"20240115140000", false, false, false, true},
        {"20240115070000", false, false, false, false},
        {"20240114091500", false, false, false, false},
        {"20240116091500", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        BrisvaneStock stock;
        ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 5, c.time, 1))));
        EXPECT_EQ(stock.Appended(), c.appended);
        EXPECT_EQ(stock.PreOpen(), c.preOpen);
        EXPECT_EQ(stock.ClosingAuction(), c.closingAuction);
        EXPECT_EQ(stock.Today(), c.today);
        EXPECT_EQ(stock.GetRows().size(), c.appended ? 1u : 0u);
        EXPECT_EQ(stock.SumVolume(), c.appended ? 5 : 0);
    }
}

TEST(BrisvaneStockTest, LiveMatchesThatAreNoTradeAddNothing)
{
    TaiwanClock clock(2024, 1, 15, 10, 0);
    BrisvaneStock stock;
    EXPECT_TRUE(stock.IsEmpty());
    EXPECT_EQ(stock.TradingSession(), -1);
    EXPECT_TRUE(stock.Today());
    // A negative serial: flags cleared, nothing kept.
    ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 5, On15("091500"), -1))));
    EXPECT_FALSE(stock.Today());
    EXPECT_TRUE(stock.GetRows().empty());
    // Fewer than seven values, and a time too short to read.
    ASSERT_TRUE(stock.ParseBody(Quote("100,5,6,7,20240115091500,1")));
    ASSERT_TRUE(stock.ParseBody(Quote("100,5,6,7,2024011509,1,2,3")));
    EXPECT_TRUE(stock.GetRows().empty());
    double price = 9, p3 = 9, q1 = 9, q2 = 9;
    int volume = 9, second = 9;
    std::string time = "x";
    ASSERT_TRUE(stock.GetLastMatch(price, volume, second, p3, time, q1, q2));
    EXPECT_EQ(price, 0);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(time, "");
    // Not JSON: nothing changes.
    EXPECT_FALSE(stock.ParseBody("{broken"));
    EXPECT_EQ(stock.Match(), "100,5,6,7,2024011509,1,2,3");

    // Outside the regular session the match is kept but no row is added and
    // the flags stay as they were.
    BrisvaneStock closed;
    ASSERT_TRUE(closed.ParseBody(Quote(Match(100, 5, On15("084500"), 1))));
    ASSERT_TRUE(closed.PreOpen());
    ASSERT_TRUE(closed.ParseBody(Quote(Match(101, 6, On15("091500"), 2), 1)));
    EXPECT_EQ(closed.TradingSession(), 1);
    EXPECT_EQ(closed.Match(), Match(101, 6, On15("091500"), 2));
    EXPECT_TRUE(closed.PreOpen());
    EXPECT_TRUE(closed.GetRows().empty());
}

// Every stock of a watch list gets live matches: their rows hold what came,
// not a day's room each.
TEST(BrisvaneStockTest, LiveRowsTakeRoomAsTheyCome)
{
    TaiwanClock clock(2024, 1, 15, 10, 0);
    for (int count : {1, 10, 3000}) {
        BrisvaneStock stock;
        for (int i = 0; i < count; ++i) {
            char time[16];
            std::snprintf(time, sizeof time, "09%02d%02d", (i / 60) % 60, i % 60);
            ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 1, On15(time), i + 1))));
        }
        ASSERT_EQ(stock.GetRows().size(), static_cast<size_t>(count));
        EXPECT_LE(stock.GetRows().capacity(), 2u * count) << count << " live matches";
    }
}

// A stock no screen shows keeps no trades: however many come, its rows and
// minute sums take no room, while its quote still follows the feed. Kept
// again, rows start from the next trade; stopped, held rows give their room back.
TEST(BrisvaneStockTest, TradesNotKeptTakeNoRoom)
{
    TaiwanClock clock(2024, 1, 15, 10, 0);
    auto feed = [](BrisvaneStock& stock, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            char time[16];
            std::snprintf(time, sizeof time, "09%02d%02d", (i / 60) % 60, i % 60);
            ASSERT_TRUE(stock.ParseBody(Quote(Match(100 + i % 7, 2, On15(time), i + 1))));
        }
    };
    for (int count : {10, 3000}) {
        SCOPED_TRACE(count);
        BrisvaneStock stock;
        ASSERT_TRUE(stock.KeepsTrades());
        stock.KeepTrades(false);
        feed(stock, 0, count);
        EXPECT_EQ(stock.GetRows().size(), 0u);
        EXPECT_EQ(stock.GetRows().capacity(), 0u);
        EXPECT_EQ(stock.SumVolume(), 0);
        EXPECT_EQ(stock.SumMinuteVolume(On15("090000")), 0);
        EXPECT_FALSE(stock.Appended());
        double price = 0, p3 = 0, q1 = 0, q2 = 0;
        int volume = 0, second = 0;
        std::string time;
        ASSERT_TRUE(stock.GetLastMatch(price, volume, second, p3, time, q1, q2));
        EXPECT_EQ(price, 100 + (count - 1) % 7);

        stock.KeepTrades(true);
        feed(stock, count, 5);
        EXPECT_EQ(stock.GetRows().size(), 5u);
        EXPECT_EQ(stock.SumVolume(), 10);
        EXPECT_TRUE(stock.Appended());

        // Held rows go with their room.
        feed(stock, count + 5, count);
        ASSERT_EQ(stock.GetRows().size(), 5u + count);
        stock.KeepTrades(false);
        EXPECT_EQ(stock.GetRows().capacity(), 0u);
        EXPECT_EQ(stock.SumVolume(), 0);
        feed(stock, 2 * count + 5, count);
        EXPECT_EQ(stock.GetRows().capacity(), 0u);
    }
}

TEST(BrisvaneStockTest, MergesTheDaysMatchList)
{
    TaiwanClock clock(2024, 1, 15, 10, 0);
    BrisvaneStock stock;
    ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 1, On15("100000"), 900))));
    ASSERT_EQ(stock.GetRows().size(), 1u);

    // 150 trades in shuffled order, three without a serial, one of another
    // day and one with a negative serial.
    std::vector<std::string> matches;
    for (int i = 1; i <= 147; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "091%d%02d", (i / 60) % 10, i % 60);
        matches.push_back(Match(100 + i % 7, i, On15(time), i));
    }
    matches.push_back(Match(99, 1, On15("093000"), 0));
    matches.push_back(Match(99, 2, On15("092000"), 0));
    matches.push_back(Match(99, 3, "20240112092000", 148));
    std::shuffle(matches.begin(), matches.end(), std::mt19937(7));
    matches.push_back(Match(99, 4, On15("092500"), -5));
    stock.SetMatchPayload(MatchList(matches));
    EXPECT_EQ(stock.MergeCount(), 0);
    stock.MergeMatches();

    EXPECT_EQ(stock.MergeCount(), -1);
    EXPECT_TRUE(stock.Merged());
    EXPECT_FALSE(stock.Appended());
    EXPECT_TRUE(stock.IsRawEmpty());
    const std::vector<MatchRow>& rows = stock.GetRows();
    // The live row went: the list replaces it.
    ASSERT_EQ(rows.size(), 149u);
    // The list is complete: the room made for further pages went back.
    EXPECT_LE(rows.capacity(), rows.size() + rows.size() / 4 + BrisvaneStock::kRowSlack);
    for (size_t i = 0; i < 147; ++i)
        ASSERT_EQ(rows[i].serial, static_cast<int>(i) + 1);
    EXPECT_EQ(rows[147].time, "2024/01/15 09:20:00");
    EXPECT_EQ(rows[148].time, "2024/01/15 09:30:00");

    // A later live match of the session is appended after the merged rows.
    ASSERT_TRUE(stock.ParseBody(Quote(Match(101, 2, On15("100100"), 901))));
    EXPECT_EQ(stock.GetRows().size(), 150u);
}

// The day's list and the live feed overlap: a trade the list holds can
// still come live after it (or come again), and is listed and counted once.
TEST(BrisvaneStockTest, ALiveTradeTheListHoldsIsNotAddedAgain)
{
    struct Case {
        const char* name;
        int serial;
        const char* time;
        bool added;
    } cases[] = {
        {"the list's newest again", 5, "100005", false},
        {"an older trade arriving late", 3, "100003", false},
        {"the next trade", 6, "100006", true},
        {"a trade without a serial", 0, "100007", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaiwanClock clock(2024, 1, 15, 10, 1);
        BrisvaneStock stock;
        ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 1, On15("100005"), 5))));
        std::vector<std::string> matches;
        for (int i = 1; i <= 5; ++i)
            matches.push_back(Match(100, i, On15("10000" + std::to_string(i)), i));
        stock.SetMatchPayload(MatchList(matches));
        stock.MergeMatches();
        ASSERT_EQ(stock.GetRows().size(), 5u);
        const int before = stock.SumMinuteVolume("2024/01/15 10:00:00");

        ASSERT_TRUE(stock.ParseBody(Quote(Match(101, 7, On15(c.time), c.serial))));
        EXPECT_EQ(stock.GetRows().size(), c.added ? 6u : 5u);
        EXPECT_EQ(stock.Appended(), c.added);
        EXPECT_EQ(stock.SumMinuteVolume("2024/01/15 10:00:00"), before + (c.added ? 7 : 0));
        EXPECT_TRUE(stock.Today());
        // The quote itself is the feed's latest either way.
        MatchRow latest;
        ASSERT_TRUE(stock.GetMatchRow(latest));
        EXPECT_EQ(latest.serial, c.serial);
    }
}

TEST(BrisvaneStockTest, FullPagesWaitForTheNextOne)
{
    TaiwanClock clock(2024, 1, 15, 12, 0);
    BrisvaneStock stock;
    ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 1, On15("110000"), 99999))));
    // Exactly one full page, in descending serial order.
    std::vector<std::string> page;
    for (int i = BrisvaneStock::kMatchPage; i >= 1; --i)
        page.push_back(Match(100, 1, On15("100000"), i + 10));
    stock.SetMatchPayload(MatchList(page));
    stock.MergeMatches();
    EXPECT_EQ(stock.MergeCount(), BrisvaneStock::kMatchPage);
    ASSERT_EQ(stock.GetRows().size(), 8000u);
    EXPECT_EQ(stock.GetRows().front().serial, 8010);  // left unsorted
    // Room for the pages still to come.
    EXPECT_GE(stock.GetRows().capacity(), BrisvaneStock::kRowReserve);

    // A new list handed over starts again from empty, and the closing brace
    // the data service may leave off is forgiven.
    std::vector<std::string> rest;
    for (int i = 10; i >= 1; --i)
        rest.push_back(Match(100, 1, On15("100000"), i));
    stock.SetMatchPayload(MatchList(rest, false));
    EXPECT_EQ(stock.MergeCount(), 0);
    stock.MergeMatches();
    EXPECT_EQ(stock.MergeCount(), -1);
    ASSERT_EQ(stock.GetRows().size(), 10u);
    EXPECT_EQ(stock.GetRows().front().serial, 1);
}

TEST(BrisvaneStockTest, SecondPageAppendsAndSorts)
{
    TaiwanClock clock(2024, 1, 15, 12, 0);
    BrisvaneStock stock;
    ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 1, On15("110000"), 99999))));
    std::vector<std::string> page;
    for (int i = BrisvaneStock::kMatchPage; i >= 1; --i)
        page.push_back(Match(100, 1, On15("100000"), i + 10));
    stock.SetMatchPayload(MatchList(page));
    stock.MergeMatches();
    ASSERT_EQ(stock.MergeCount(), 8000);
    // The next page arrives as raw text while the count is kept.
    std::vector<std::string> rest;
    for (int i = 10; i >= 1; --i)
        rest.push_back(Match(100, 2, On15("100000"), i));
    stock.SetRaw(MatchList(rest, false));
    stock.MergeMatches();
    EXPECT_EQ(stock.MergeCount(), -1);
    const auto& rows = stock.GetRows();
    ASSERT_EQ(rows.size(), 8010u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const MatchRow& a, const MatchRow& b) { return a.serial < b.serial; }));
    EXPECT_EQ(stock.SumMinuteVolume("2024/01/15 10:00:00"), 8000 + 20);
}

TEST(BrisvaneStockTest, MergeFailuresLoseNothing)
{
    TaiwanClock clock(2024, 1, 15, 10, 0);
    BrisvaneStock stock;
    // No latest match: the list waits.
    stock.SetMatchPayload(MatchList({Match(100, 1, On15("090100"), 1)}));
    stock.MergeMatches();
    EXPECT_FALSE(stock.IsRawEmpty());
    EXPECT_FALSE(stock.Merged());

    ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 1, On15("093000"), 5))));
    stock.MergeMatches();
    ASSERT_EQ(stock.GetRows().size(), 1u);
    EXPECT_EQ(stock.GetRows()[0].serial, 1);

    // A list that is not JSON is dropped and the rows stay.
    BrisvaneStock broken;
    ASSERT_TRUE(broken.ParseBody(Quote(Match(100, 1, On15("093000"), 5))));
    broken.SetRaw("[[[not json");
    broken.MergeMatches();
    EXPECT_TRUE(broken.IsRawEmpty());
    EXPECT_TRUE(broken.Merged());
    EXPECT_EQ(broken.GetRows().size(), 1u);
    // Rows with short times or too few values are skipped.
    broken.SetMatchPayload(MatchList({"1,2,3", "1,2,3,4,2024011509,5,6,7", Match(100, 3, On15("090200"), 2)}));
    broken.MergeMatches();
    ASSERT_EQ(broken.GetRows().size(), 1u);
    EXPECT_EQ(broken.GetRows()[0].volume, 3);
}

TEST(BrisvaneStockTest, MinuteBarsAndRows)
{
    TaiwanClock clock(2024, 1, 15, 10, 0);
    BrisvaneStock stock;
    std::vector<KBar> bars;
    std::vector<MinuteRow> minutes;
    EXPECT_FALSE(stock.BuildMinuteBars(bars));
    EXPECT_FALSE(stock.BuildMinuteRows(minutes));

    const std::string trades[] = {
        Match(100, 10, On15("090000"), 1, 0, 0),      // opening, at the reference: inner
        Match(102, 20, On15("090130"), 2, 101, 102),  // at the second quote: inner
        Match(98, 30, On15("090145"), 3, 98, 99),     // at the first quote: outer
        Match(101, 40, On15("090159"), 4, 0, 0),      // above the reference: outer
        Match(103, 5, On15("090200"), 5, 0, 104),     // only an offer: outer
    };
    for (const std::string& trade : trades)
        ASSERT_TRUE(stock.ParseBody(Quote(trade)));
    ASSERT_EQ(stock.GetRows().size(), 5u);

    ASSERT_TRUE(stock.BuildMinuteBars(bars));
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].time, "2024/01/15 09:00:00");
    EXPECT_EQ(bars[1].time, "2024/01/15 09:01:00");
    EXPECT_EQ(bars[1].date, "2024/01/15");
    EXPECT_EQ(bars[1].hhmm, " 09:01");
    EXPECT_EQ(bars[1].timeT, 1705276800 + 3600 + 60);
    EXPECT_FLOAT_EQ(bars[1].open, 102);
    EXPECT_FLOAT_EQ(bars[1].close, 101);
    EXPECT_FLOAT_EQ(bars[1].high, 102);
    EXPECT_FLOAT_EQ(bars[1].low, 98);
    EXPECT_DOUBLE_EQ(bars[1].price, 101);
    EXPECT_EQ(bars[1].volume, 90);
    EXPECT_FLOAT_EQ(bars[2].open, 103);
    EXPECT_EQ(bars[2].volume, 5);

    ASSERT_TRUE(stock.BuildMinuteRows(minutes));
    ASSERT_EQ(minutes.size(), 3u);
    EXPECT_EQ(minutes[0].minute, "2024/01/15 09:00:00");
    EXPECT_TRUE(minutes[0].isOpening);
    EXPECT_EQ(minutes[0].innerVolume, 10);
    EXPECT_EQ(minutes[1].minute, "2024/01/15 09:01:00");
    EXPECT_EQ(minutes[1].outerVolume, 70);
    EXPECT_EQ(minutes[1].outerCount, 2);
    EXPECT_EQ(minutes[1].innerVolume, 20);
    EXPECT_EQ(minutes[1].innerCount, 1);
    EXPECT_EQ(minutes[2].outerCount, 1);

    EXPECT_EQ(stock.SumMinuteVolume("2024/01/15 09:01:45"), 90);
    EXPECT_EQ(stock.SumMinuteVolume("2024/01/15 09:03"), 0);
    EXPECT_EQ(stock.SumMinuteVolume("2024/01/15 09"), 105);
    EXPECT_EQ(stock.SumVolume(), 105);

    // Without the reference price neither is built.
    BrisvaneStock noReference;
    ASSERT_TRUE(noReference.ParseBody(R"({"tradingSession":0,"bullBearRefPx":"1,2","match":")" + trades[1] + "\"}"));
    ASSERT_EQ(noReference.GetRows().size(), 1u);
    EXPECT_FALSE(noReference.BuildMinuteBars(bars));
    EXPECT_TRUE(bars.empty());
    EXPECT_FALSE(noReference.BuildMinuteRows(minutes));
}

TEST(BrisvaneStockTest, RunningMinuteSumsMatchAScan)
{
    TaiwanClock clock(2024, 1, 15, 13, 0);
    BrisvaneStock stock;
    std::mt19937 random(11);
    ASSERT_TRUE(stock.ParseBody(Quote(Match(100, 1, On15("120000"), 99999))));
    std::vector<std::string> list;
    for (int i = 1; i <= 3000; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d", 9 + static_cast<int>(random() % 4),
                      static_cast<int>(random() % 60), static_cast<int>(random() % 60));
        list.push_back(Match(100, static_cast<int>(random() % 1000), On15(time), i));
    }
    stock.SetMatchPayload(MatchList(list));
    stock.MergeMatches();
    for (int i = 0; i < 200; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "12%02d%02d", static_cast<int>(random() % 60), static_cast<int>(random() % 60));
        ASSERT_TRUE(stock.ParseBody(Quote(Match(100, static_cast<int>(random() % 1000), On15(time), 4000 + i))));
    }
    for (int hour = 9; hour <= 12; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            char key[32];
            std::snprintf(key, sizeof key, "2024/01/15 %02d:%02d:07", hour, minute);
            int scanned = 0;
            for (const MatchRow& row : stock.GetRows())
                if (row.time.compare(0, 16, key, 16) == 0)
                    scanned += row.volume;
            ASSERT_EQ(stock.SumMinuteVolume(key), scanned) << key;
        }
    }
}

TEST(BrisvaneStockTest, HandedOverTexts)
{
    BrisvaneStock stock;
    for (int interval : {1, 3, 5, 15, 30, 60})
        stock.SetKBarsText(interval, "kbars " + std::to_string(interval));
    stock.SetKBarsText(2, "nowhere");
    for (int interval : {1, 3, 5, 15, 30, 60})
        EXPECT_EQ(stock.GetKBarsText(interval), "kbars " + std::to_string(interval));
    for (int interval : {0, 2, 4, 10, 61, -1})
        EXPECT_EQ(stock.GetKBarsText(interval), "");

    int buy = -1, sell = -1;
    double buyAmount = -1, sellAmount = -1;
    EXPECT_FALSE(stock.GetBuySell(buy, sell));
    stock.SetSellBuy("not json");
    EXPECT_FALSE(stock.GetBuySell(buy, sell));
    stock.SetSellBuy(R"({"symbol":"2330","sell":"120","buy":80,"total":"200"})");
    ASSERT_TRUE(stock.GetBuySell(buy, sell));
    EXPECT_EQ(buy, 80);
    EXPECT_EQ(sell, 120);
    EXPECT_EQ(stock.Total(), "200");
    ASSERT_TRUE(stock.ParseBody(Quote(Match(50.5, 1, On15("100000"), 1), 1)));
    ASSERT_TRUE(stock.GetBuySellAmount(buyAmount, sellAmount));
    EXPECT_DOUBLE_EQ(buyAmount, 80 * 50.5 * 1000);
    EXPECT_DOUBLE_EQ(sellAmount, 120 * 50.5 * 1000);

    float aux = 7;
    stock.GetAuxQuote(aux);
    EXPECT_FLOAT_EQ(aux, 7);
    stock.SetAuxText("1234.5");
    stock.GetAuxQuote(aux);
    EXPECT_FLOAT_EQ(aux, 1234.5f);

    double bull = 0, bear = 0, reference = 0, high = 0, low = 0;
    ASSERT_TRUE(stock.GetBullBearRef(bull, bear, reference));
    EXPECT_DOUBLE_EQ(reference, 100);
    ASSERT_TRUE(stock.GetDayHighLow(high, low));
    EXPECT_DOUBLE_EQ(low, 95);
    std::string exchange;
    EXPECT_TRUE(stock.GetExchange(exchange));
    EXPECT_EQ(exchange, "TWSE");

    // Reset drops the live quote; ClearHistory the history texts only.
    stock.SetCandleText(2, "candle");
    stock.SetExtraMinuteText("flow");
    stock.ClearHistory();
    EXPECT_EQ(stock.CandleText(2), "");
    EXPECT_EQ(stock.GetKBarsText(5), "");
    EXPECT_EQ(stock.GetKBarsText(3), "kbars 3");
    EXPECT_EQ(stock.GetExtraMinuteText(), "flow");
    EXPECT_FALSE(stock.IsEmpty());
    stock.Reset();
    EXPECT_TRUE(stock.IsEmpty());
    EXPECT_FALSE(stock.GetBullBearRef(bull, bear, reference));
    EXPECT_EQ(stock.AuxText(), "");
}

TEST(BrisvaneKBarsTest, ParsesKBarTexts)
{
    struct Case {
        const char* name;
        std::string text;
        bool result;
        size_t bars;
    };
    const Case cases[] = {
        {"object", R"({"kbars":[{"date":"20240115","hhmm":"0905","open":1,"high":2,"low":0.5,"close":1.5,"volume":3},
                                {"date":"20240115","hhmm":"0906","open":"1","close":"2"}]})", true, 2},
        {"bare array", R"([{"date":"20240115","hhmm":"0905"}])", true, 1},
        {"not JSON", "{kbars", true, 0},
        {"no kbars", R"({"bars":[{"date":"20240115"}]})", true, 0},
        {"empty text", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrisvaneKBars kbars;
        EXPECT_EQ(kbars.Parse(c.text), c.result);
        EXPECT_EQ(kbars.Bars().size(), c.bars);
        EXPECT_EQ(kbars.IsEmpty(), c.bars == 0);
    }
    // Messages append; the envelope of the feed reaches the same parser.
    BrisvaneKBars kbars;
    kbars.ParseContent(R"({"content":"{\"kbars\":[{\"date\":\"20240115\",\"hhmm\":\"0905\",\"close\":3}]}"})");
    kbars.ParseContent(R"({"content":"[{\"date\":\"20240115\",\"hhmm\":\"0906\",\"close\":4}]"})");
    ASSERT_EQ(kbars.Bars().size(), 2u);
    EXPECT_EQ(kbars.Bars()[0].time, "2024/01/15 09:05:00");
    EXPECT_FLOAT_EQ(kbars.Bars()[1].close, 4);
    EXPECT_TRUE(kbars.Parsed());

    // A screen's own object with a shift.
    BrisvaneKBars shifted(300);
    ASSERT_TRUE(shifted.Parse(R"([{"date":"20240115","hhmm":"0905"},{"date":"20240115","hhmm":"1330"}])"));
    ASSERT_EQ(shifted.Bars().size(), 2u);
    EXPECT_EQ(shifted.Bars()[0].hhmm, "0900");
    EXPECT_EQ(shifted.Bars()[1].hhmm, "1330");
}

}  // namespace
