// The candle, quote-detail and warrant records read from data-centre rows:
// columns by position with their minimum counts, members by name, short or
// broken rows.
#include "source/market/gamecenter.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks record readers by feeding them small JSON texts and comparing the fields they fill. Each
// test passes text through Parse, which keeps the tree in root and returns a node by reference; a
// reader then fills a fresh record from that node. Rows read by position come from NumberedRow,
// where a value reveals its own column, while records read by name use literal objects. Some
// member names are looked up by number in the string table, so SetUp loads it before each test and
// TearDown empties it.
class QuoteRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PresetDB& strings = StringPreset::Table();
        // The table outlives a single test, so it is emptied before the prototype is registered
        // and the file loaded. The path starts from MORV_SOURCE_DIR, so the result does not depend
        // on the working directory.
        strings.Clear();
        strings.RegisterPrototype(new StringPreset);
        strings.LoadFromFile(std::string(MORV_SOURCE_DIR) + "/media/string.txt", true);
    }
    void TearDown() override { StringPreset::Table().Clear(); }

    // The first child named name of the parsed text (the text is kept alive in root).
    MarkupNode& Parse(const std::string& text, const char* name = "row")
    {
        // Replacing root drops the previous tree, so a reference returned by an earlier Parse must
        // not be used after the next call.
        root = MarkupNode();
        // EXPECT rather than ASSERT, because the fatal macros need a function returning void. On
        // failure the code goes on, and root itself is returned so that the reference stays valid.
        EXPECT_TRUE(JsonDocument(&root).Parse(text)) << text;
        MarkupNode* node = root.FindChild(name);
        EXPECT_NE(node, nullptr) << text;
        return node ? *node : root;
    }

    // A table of one row (as the data centre nests it) of n columns whose column i holds the text of i (as "i.5" for
    // numbers, so floats and ints read differently).
    static std::string NumberedRow(int n)
    {
        std::string text = "{\"row\":[[";
        for (int i = 0; i < n; ++i) {
            if (i)
                text += ",";
            // NumberedRow(2) gives {"row":[["0.5","1.5"]]}. A float field read from column 7
            // becomes 7.5 and an int field becomes 7, so an expected value names both column and
            // type.
            text += "\"" + std::to_string(i) + ".5\"";
        }
        return text + "]]}";
    }

    MarkupNode root;
};

TEST_F(QuoteRecordsTest, CandleReadersAndTheirMinimumColumns)
{
    using Reader = void (GameCenter::CandleChartData::*)(MarkupNode&);
    struct Case {
        const char* name;
        Reader reader;
        // One column fewer than this must leave the record at its defaults; exactly this many must
        // fill it.
        int minimum;
        const char* key;  // column text of the key
        float open;
        int volume;
        float aux1;
        double amount;
    };
    // Read the expected values as column numbers: the monthly key "1.5" is column 1 and its open
    // 4.5 is column 4, one further along than in daily and weekly rows. The three TXF and TXFF
    // readers leave amount at 0.
    const Case cases[] = {
        {"daily", &GameCenter::CandleChartData::FromJsonDaily, 53, "0.5", 3.5f, 7, 8.5f, 22.5},
        {"weekly", &GameCenter::CandleChartData::FromJsonWeekly, 38, "0.5", 3.5f, 7, 8.5f, 31.5},
        {"monthly", &GameCenter::CandleChartData::FromJsonMonthly, 39, "1.5", 4.5f, 8, 9.5f, 32.5},
        {"TXF", &GameCenter::CandleChartData::FromJsonTxf, 13, "0.5", 4.5f, 10, 8.5f, 0},
        {"TXF week", &GameCenter::CandleChartData::FromJsonTxfWeekly, 14, "0.5", 5.5f, 11, 9.5f, 0},
        {"TXFF", &GameCenter::CandleChartData::FromJsonTxff, 11, "0.5", 3.5f, 10, 7.5f, 0},
    };
    for (const Case& c : cases) {
        GameCenter::CandleChartData shortRecord;
        (shortRecord.*c.reader)(Parse(NumberedRow(c.minimum - 1)));
        EXPECT_TRUE(shortRecord.key.empty()) << c.name;
        EXPECT_EQ(shortRecord.open, 0.0f) << c.name;
        EXPECT_EQ(shortRecord.volume, 0) << c.name;

        GameCenter::CandleChartData record;
        (record.*c.reader)(Parse(NumberedRow(c.minimum)));
        EXPECT_EQ(record.key, c.key) << c.name;
        // Exact comparison works here because every half, such as 3.5, has an exact binary form.
        EXPECT_EQ(record.open, c.open) << c.name;
        EXPECT_EQ(record.volume, c.volume) << c.name;
        EXPECT_EQ(record.aux1, c.aux1) << c.name;
        EXPECT_EQ(record.amount, c.amount) << c.name;
    }

    GameCenter::CandleChartData daily;
    daily.FromJsonDaily(Parse(NumberedRow(53)));
    EXPECT_EQ(daily.value1, 23.5f);
    EXPECT_EQ(daily.value4, 10.5f);
    EXPECT_EQ(daily.value9, 19.5f);
    // An int field, so the text "42.5" of column 42 gives 42.
    EXPECT_EQ(daily.costWeight, 42);
    EXPECT_EQ(daily.value12, 43.5f);
    EXPECT_EQ(daily.count6, 49);
    EXPECT_EQ(daily.count1, 0);  // weekly and monthly rows only

    GameCenter::CandleChartData weekly;
    weekly.FromJsonWeekly(Parse(NumberedRow(38)));
    EXPECT_EQ(weekly.count1, 22);
    EXPECT_EQ(weekly.count5, 26);
    EXPECT_EQ(weekly.value13, 32.5f);
    // The weekly reader leaves this at 0, whereas the daily one fills it from column 42.
    EXPECT_EQ(weekly.costWeight, 0);
}

// FromJsonFor chooses a reader from symbol and period. The choice shows only through the minimum
// column count and the key column, so each row is cut to a telling length.
TEST_F(QuoteRecordsTest, CandleReaderBySymbolAndPeriod)
{
    struct Case {
        const char* symbol;
        int period;
        int columns;      // just enough for the expected reader
        const char* key;  // "" when the row is too short for the reader chosen
    };
    // TXFF fills from 11 columns, too few for either TXF reader. Lower-case txf is not matched as
    // TXF, so 13 columns leave the key empty. For 2330 the key "1.5" points to the monthly reader,
    // the one that takes column 1.
    const Case cases[] = {
        {"TXF", GameCenter::kCandleDay, 13, "0.5"},
        {"TXF", GameCenter::kCandleWeek, 13, ""},   // week reads 14 columns
        {"TXF", GameCenter::kCandleMonth, 14, "0.5"},
        {"TXFF", GameCenter::kCandleMonth, 11, "0.5"},
        {"txf", GameCenter::kCandleDay, 13, ""},    // a stock symbol: 53 columns
        {"2330", GameCenter::kCandleMonth, 39, "1.5"},
    };
    for (const Case& c : cases) {
        GameCenter::CandleChartData record;
        record.FromJsonFor(c.symbol, c.period, Parse(NumberedRow(c.columns)));
        EXPECT_EQ(record.key, c.key) << c.symbol << " period " << c.period;
    }
}

TEST_F(QuoteRecordsTest, CandleWritesItsKBarObject)
{
    GameCenter::CandleChartData record;
    record.key = "20261211";
    record.open = 10.5f;
    record.high = 11;
    record.low = 10;
    record.close = 10.75f;
    record.volume = 1234;
    MarkupNode node;
    record.ToJson(node);
    EXPECT_EQ(node.Name(), "kbars");
    // Fatal on a wrong count, since the loop below indexes six children. Their order is checked
    // too, and whole prices are written without decimals, 11 as "11".
    ASSERT_EQ(node.ChildCount(), 6u);
    const char* names[] = {"date", "open", "high", "low", "close", "volume"};
    const char* values[] = {"20261211", "10.5", "11", "10", "10.75", "1234"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(node.ChildAt(i).Name(), names[i]);
        EXPECT_EQ(node.ChildAt(i).Value(), values[i]) << names[i];
    }
}

TEST_F(QuoteRecordsTest, StockMatchMembers)
{
    struct Case {
        const char* name;
        const char* json;
        float lastPrice;
        int totalVolume;
        const char* matchTime;
        float limitUp;
        float dayLow;
    };
    // The match text needs seven items: with six, price, volume and time all stay at their
    // defaults. Likewise two limit numbers leave limitUp at 0. In "102,,99" the empty piece is not
    // taken for the low, which is still 99.
    const Case cases[] = {
        {"complete", R"({"row":{"symbol":"2330","match":"101.5,3,900,101,20261211100000,101,102",)"
                     R"("bullBearRefPx":"110,90,100","dayHighLow":"102,99","exchange":"TWSE",)"
                     R"("tradingSession":"1","seq":"7"}})",
         101.5f, 900, "20261211100000", 110, 99},
        {"six match items", R"({"row":{"symbol":"2330","match":"101.5,3,900,101,20261211100000,101"}})", 0, 0, "",
         0, 0},
        {"empty piece in the day range", R"({"row":{"symbol":"2330","dayHighLow":"102,,99"}})", 0, 0, "", 0, 99},
        {"two limit numbers", R"({"row":{"symbol":"2330","bullBearRefPx":"110,90"}})", 0, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        GameCenter::StockMatch record;
        record.FromJson(Parse(c.json));
        // The key is filled in every case, so a broken member does not reject the whole record.
        EXPECT_EQ(record.key, "2330") << c.name;
        EXPECT_EQ(record.lastPrice, c.lastPrice) << c.name;
        EXPECT_EQ(record.totalVolume, c.totalVolume) << c.name;
        EXPECT_EQ(record.matchTime, c.matchTime) << c.name;
        EXPECT_EQ(record.limitUpPrice, c.limitUp) << c.name;
        EXPECT_EQ(record.dayLow, c.dayLow) << c.name;
    }
    GameCenter::StockMatch full;
    full.FromJson(Parse(cases[0].json));
    EXPECT_EQ(full.exchange, "TWSE");
    EXPECT_EQ(full.tradingSession, 1);
    EXPECT_EQ(full.seq, 7);
    // The seventh and last item of match, 102; the reference price below is the third number of
    // bullBearRefPx.
    EXPECT_EQ(full.matchExtra3, 102.0f);
    EXPECT_EQ(full.referencePrice, 100.0f);
}

TEST_F(QuoteRecordsTest, DisposalNoticeImagesSkipEmptyOnes)
{
    GameCenter::DisposalReport record;
    record.FromJson(Parse(R"({"row":{"id":"9","stock_code":"2330","stock_name":"A","start_time":"2026/12/11 09:30:00",)"
                          R"("type":"2","subject":"s","content":"c","image1":"one","image2":"","image3":"three"}})"));
    EXPECT_EQ(record.key, "9");
    // The empty image2 leaves no gap, so "three" moves up to index 1. The size check is fatal
    // because both entries are indexed next.
    ASSERT_EQ(record.images.size(), 2u);
    EXPECT_EQ(record.images[0], "one");
    EXPECT_EQ(record.images[1], "three");
    EXPECT_EQ(record.startTime.tm_hour, 9);
    EXPECT_EQ(record.startTime.tm_min, 30);
    EXPECT_EQ(record.type, 2);
}

TEST_F(QuoteRecordsTest, MinuteLabelsAreTheNextMinute)
{
    struct Case {
        int hhmm;
        const char* label;
    };
    // Minute 59 carries into the hour, 959 to "1000", but the day does not roll over: 2359 gives
    // "2400". Labels are padded to four digits, 0 to "0001".
    const Case cases[] = {{930, "0931"},          {959, "1000"}, {1359, "1400"}, {2359, "2400"}, {0, "0001"},
                          {2147483647, "2147483647"}};  // the largest minute does not wrap
    for (const Case& c : cases)
        EXPECT_EQ(GameCenter::NextMinuteLabel(c.hhmm), c.label) << c.hhmm;

    GameCenter::LargeTradingData row;
    row.SetGroup(Parse(R"({"row":{"date":"20261211","hhmm":"1359","buy":"30","sell":"50"}})"), 2);
    // The key is the date followed by the next-minute label, 1359 becoming 1400.
    EXPECT_EQ(row.key, "202612111400");
    EXPECT_EQ(row.net[2], -20);
    // AddGroup adds to what SetGroup stored and works out net again: buy is 30 + 5 = 35, the
    // absent sell adds nothing to 50, and net is 35 - 50 = -15.
    row.AddGroup(Parse(R"({"row":{"date":"20261211","hhmm":"1359","buy":"5"}})"), 2);
    EXPECT_EQ(row.buy[2], 35);
    EXPECT_EQ(row.net[2], -15);
    row.SetGroup(Parse(R"({"row":{"date":"20261211","buy":"5"}})"), 7);  // no such group
    EXPECT_EQ(row.buy[2], 35);

    // Sums and differences of huge figures stay at the int limits.
    GameCenter::LargeTradingData huge;
    huge.SetGroup(Parse(R"({"row":{"date":"20261211","hhmm":"930","buy":"2147483647","sell":"-2147483648"}})"), 1);
    // The true difference, 2147483647 + 2147483648 = 4294967295, does not fit an int, so net stops
    // at the upper limit.
    EXPECT_EQ(huge.net[1], 2147483647);
    huge.AddGroup(Parse(R"({"row":{"date":"20261211","hhmm":"930","buy":"2147483647","sell":"-5"}})"), 1);
    EXPECT_EQ(huge.buy[1], 2147483647);
    // The lowest int is written as a subtraction because 2147483648 alone does not fit an int
    // literal. Adding -5 to it stays at that limit.
    EXPECT_EQ(huge.sell[1], -2147483647 - 1);

    GameCenter::LargeTradingData noMinute;
    noMinute.FromJson(Parse(R"({"row":{"date":"20261211"}})"));
    // A missing hhmm reads as 0, whose next minute is "0001".
    EXPECT_EQ(noMinute.time, "0001");

    GameCenter::FundsNetFlowData flow;
    // The two member names come from the string table, so this text depends on the load in SetUp.
    flow.FromJson(Parse("{\"row\":{\"date\":\"20261211\",\"hhmm\":\"930\",\"" + StringPreset::GetString(68) +
                        "\":\"1.5\",\"" + StringPreset::GetString(69) + "\":\"-250000000\"}}"));
    EXPECT_EQ(flow.key, "202612110931");
    EXPECT_EQ(flow.value68, 1.5f);
    EXPECT_EQ(flow.value69, -250000000.0);
}

TEST_F(QuoteRecordsTest, WarrantRecords)
{
    GameCenter::WarrantCandle shortRow;
    // Nine columns are one too few, since volume is read from column 9, the tenth.
    shortRow.FromJson(Parse(NumberedRow(9)));
    EXPECT_TRUE(shortRow.key.empty());
    GameCenter::WarrantCandle candle;
    candle.FromJson(Parse(NumberedRow(10)));
    EXPECT_EQ(candle.key, "0.5");
    EXPECT_EQ(candle.name, "1.5");
    EXPECT_EQ(candle.close, 6.5f);
    EXPECT_EQ(candle.volume, 9);

    GameCenter::WarrantItem item;
    // Here the members are found by name, so their order in the object does not matter.
    item.FromJson(Parse(R"({"row":{"coid":"712345","tsenm_c":"W1","iss_size":"5000","gearing":"3.5","mat_d":"2027/06/01"}})"));
    EXPECT_EQ(item.key, "712345");
    EXPECT_EQ(item.tsenm_c, "W1");
    EXPECT_EQ(item.iss_size, 5000);
    EXPECT_EQ(item.gearing, 3.5f);
    EXPECT_EQ(item.mat_d, "2027/06/01");

    GameCenter::WarrantMoneyFlow flow;
    flow.FromJson(Parse("{\"row\":{\"symbol\":\"712345\",\"" + StringPreset::GetString(2131) + "\":\"12.5\",\"" +
                        StringPreset::GetString(2132) + "\":\"7\"}}"));
    EXPECT_EQ(flow.key, "712345");
    EXPECT_EQ(flow.value2131, 12.5f);
    EXPECT_EQ(flow.value2132, 7.0f);
}

TEST_F(QuoteRecordsTest, SymbolListBodies)
{
    // The body is compact JSON, without spaces, with the symbols in the order given.
    EXPECT_EQ(GameCenter::SymbolListBody("symbols", {"2330", "2317"}), R"({"symbols":["2330","2317"]})");
    // An empty list still gives the named member, holding an empty array.
    EXPECT_EQ(GameCenter::SymbolListBody("codes", {}), R"({"codes":[]})");
}

} // namespace
