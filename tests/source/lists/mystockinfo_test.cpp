// The signal list's row: watch, battery and signal cells from the School
// records and subscriptions, pool and warning letters, chip cells against
// the previous day's volume, and the change texts.
#include "listfixture.h"

#include "source/market/gamecentercompany.h"
#include "source/market/markethelpers.h"

#include <cmath>
#include <limits>

namespace {

// The tolerance is about half of one 8-bit colour step (1/255 is roughly 0.0039), so rounding
// passes but neighbouring byte values still differ. Alpha is not compared.
bool SameColor(const Color& a, const Color& b)
{
    return std::fabs(a.r - b.r) < 0.002f && std::fabs(a.g - b.g) < 0.002f && std::fabs(a.b - b.b) < 0.002f;
}

// Expected colours are read from the same string table as the program's, so the tests fix which
// entry is used and not its shade.
Color StringColor(int id) { return ParseHexColor(StringPreset::GetString(id)); }

// The channels are bytes divided by 255: 62 and 39 here, 49 and 169 in the falling colour.
const Color kRise(1.0f, 0.24313726f, 0.15294118f, 1.0f);
const Color kFall(0.19215687f, 0.6627451f, 0.19215687f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Puts School and chip records for stock 2330 into the fixture's sources and builds a row from
// them. Records are appended first and Rebuilt is called afterwards; the tests on a lost feed
// instead rebuild one row repeatedly, because the values to be kept live in that row.
class MyStockInfoTest : public ListFixture {
protected:
    // A School all-in-one record of 2330, appended to the School's list.
    SchoolStomp::StockBatteryWatchAllInOne& AllInOne(const std::string& code = "2330")
    {
        auto* record = new SchoolStomp::StockBatteryWatchAllInOne;
        record->stockNo = code;
        // The list holds this very record, so a test can set its fields through the returned
        // reference after the append. The reference must not be used once the list is cleared.
        school->allInOneList.Append(record);
        return *record;
    }
    // The stock's item of a warning list, holding count entries.
    void Warnings(int kind, int count, const std::string& code = "2330")
    {
        // With a count of zero the stock gets no item at all, rather than an item with no entries.
        if (count == 0)
            return;
        auto* item = new SchoolStomp::WarningItem;
        item->stockNo = code;
        item->data.assign(static_cast<size_t>(count), "entry");
        school->warningLists[kind].Append(item);
    }
    // The flows and the holding are absolute amounts; the row turns them into shares of the
    // previous day's volume, which comes from the all-in-one record. Columns not named here keep
    // their defaults.
    void Chips(int flow0, int flow5, int holding, const std::string& code = "2330")
    {
        auto* record = new GameCenter::StockChipData;
        record->key = code;
        record->value3 = flow0;
        record->value9 = -flow5;  // cell 5 is column 9 negated
        record->valueB10 = holding;
        center->StockChipList().Append(record);
    }
    // Each call replaces the row, so a reference from an earlier call is dangling afterwards and
    // nothing kept by the old row carries over. Collect comes before Rebuild so that the row reads
    // sources gathered after the test's latest changes.
    ViewStockUI::MyStockInfo& Rebuilt()
    {
        row = std::make_unique<ViewStockUI::MyStockInfo>("2330");
        sources.Collect();
        row->Rebuild(sources);
        return *row;
    }

    // The School topics of 2330 answer: watch level, battery, robot trigger
    // and a place in the first pool.
    void Topics(int watch, int battery, int triggerLong)
    {
        // The watch value is the raw level, which the row shows shifted by 3; a place in the first
        // long pool shows as the letter "a".
        auto table = std::make_unique<SchoolStomp::SubInteger>();
        table->value = watch;
        school->AddSubscription("/topic/codeTable.2330", std::move(table));
        auto charge = std::make_unique<SchoolStomp::SubInteger>();
        charge->value = battery;
        school->AddSubscription("/topic/battery.2330", std::move(charge));
        auto cross = std::make_unique<SchoolStomp::SubDeathCross>();
        cross->triggerLong = triggerLong;
        school->AddSubscription("/topic/deathCross.2330", std::move(cross));
        auto pool = std::make_unique<SchoolStomp::SubPool>(false);
        auto* item = new SchoolStomp::PoolItem;
        item->stockNo = "2330";
        pool->items.Append(item);
        school->AddSubscription("/topic/pool.1", std::move(pool));
    }

    std::unique_ptr<ViewStockUI::MyStockInfo> row;
    SignalSources sources;
};

TEST_F(MyStockInfoTest, WithoutSchoolDataTheRowShowsItsDefaults)
{
    ViewStockUI::MyStockInfo& r = Rebuilt();
    using Row = ViewStockUI::MyStockInfo;
    EXPECT_EQ(r.watchText, "");
    EXPECT_EQ(r.batteryText, "");
    EXPECT_EQ(r.signalCells[Row::kH2].text, "H");
    EXPECT_EQ(r.signalCells[Row::kL2].text, "L");
    EXPECT_EQ(r.signalCells[Row::kHL2].text, "");
    // With neither a quote nor a previous volume the ratio is 0.0, which takes the colour of the
    // lowest band.
    EXPECT_EQ(r.signalCells[Row::kV].text, "V0.0");
    EXPECT_TRUE(SameColor(r.signalCells[Row::kV].textColor, StringColor(11014)));
    EXPECT_EQ(r.signalCells[Row::kFork].text, "0.0");
    EXPECT_TRUE(SameColor(r.signalCells[Row::kFork].textColor, StringColor(11017)));
    EXPECT_EQ(r.signalCells[Row::kMA5].text, "5MA 0");
    EXPECT_EQ(r.signalCells[Row::kRobot].text, "0");
    EXPECT_EQ(r.signalCells[Row::kWind].text, "");
    EXPECT_TRUE(SameColor(r.signalCells[Row::kWind].textColor, StringColor(11013)));
    EXPECT_EQ(r.signLetters, "");
    // Captions of the chip cells come from the string table.
    EXPECT_EQ(r.chipCells[0].text, StringPreset::GetString(11021));
    EXPECT_EQ(r.chipCells[7].text, StringPreset::GetString(11028));
}

// The watch digit is the code-table level plus 3, held within 0 to 6: -5 gives 0, 0 gives 3, 5
// gives 6. The battery digit is held within 0 to 8, so 12 shows as 8. The extreme integers check
// that the shift by 3 does not overflow before the limit applies.
TEST_F(MyStockInfoTest, WatchAndBatteryDigitsAreClamped)
{
    struct Case {
        int codeTable;
        int battery;
        const char* watch;
        const char* batteryText;
    } cases[] = {
        {-5, 12, "0", "8"},
        {5, -1, "6", "0"},
        {0, 4, "3", "4"},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), "6", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeTable);
        school->allInOneList.Clear();
        auto& record = AllInOne();
        record.codeTable = c.codeTable;
        record.battery = c.battery;
        ViewStockUI::MyStockInfo& r = Rebuilt();
        EXPECT_EQ(r.watchText, c.watch);
        EXPECT_EQ(r.batteryText, c.batteryText);
        // The level itself stays as received; the limits apply to the text alone.
        EXPECT_EQ(r.watchLevel, c.codeTable);
    }
    // A code-table subscription wins over the record.
    auto topic = std::make_unique<SchoolStomp::SubInteger>();
    // The record left from the last case would show 6, so the 4 (1 plus 3) can come from the topic
    // alone.
    topic->value = 1;
    school->AddSubscription("/topic/codeTable.2330", std::move(topic));
    EXPECT_EQ(Rebuilt().watchText, "4");
}

// A lost feed connection takes the School's topics with it: the row keeps
// what they gave (watch, battery, robot, pool letter) through rebuilds until
// the topics answer again; after the day's reset a rebuild without them
// shows none, as a new row does.
TEST_F(MyStockInfoTest, ALostFeedKeepsTheSchoolValuesUntilTheTopicsAnswerAgain)
{
    using Row = ViewStockUI::MyStockInfo;
    Topics(3, 8, 2);
    Row& r = Rebuilt();
    ASSERT_EQ(r.watchText, "6");
    ASSERT_EQ(r.batteryText, "8");
    ASSERT_EQ(r.signalCells[Row::kRobot].text, "2");
    ASSERT_EQ(r.signLetters, "a");

    // The list tells its rows through their quote part (event 26, value 1).
    StockInfo& quote = r;
    // Marked through the base class, as the list does it, and before the topics vanish. The
    // following rebuild then knows that missing topics mean a lost feed and not empty values.
    quote.MarkFeedLost();
    school->ClearSubscriptions();
    // Rebuilds the same row; Rebuilt would make a new one with nothing to keep.
    r.Rebuild(sources);
    EXPECT_EQ(r.watchText, "6");
    EXPECT_EQ(r.batteryText, "8");
    EXPECT_EQ(r.signalCells[Row::kRobot].text, "2");
    EXPECT_TRUE(SameColor(r.signalCells[Row::kRobot].textColor, kRise));
    EXPECT_EQ(r.signLetters, "a");

    // Back: the topics' values count again.
    Topics(-3, 1, 0);
    // The new values differ from the kept ones in each cell (-3 plus 3 gives watch 0), so a row
    // that still showed the old ones would fail. schoolKept falling back to false shows that the
    // row has left its keeping state.
    r.Rebuild(sources);
    EXPECT_EQ(r.watchText, "0");
    EXPECT_EQ(r.batteryText, "1");
    EXPECT_EQ(r.signalCells[Row::kRobot].text, "0");
    EXPECT_FALSE(r.schoolKept);

    // Lost, then a new day: nothing of yesterday's School values stays.
    quote.MarkFeedLost();
    // The reset comes after the loss mark and has to cancel it: the next rebuild finds no topics
    // and must show the defaults instead of the kept values.
    quote.Clear(false);
    school->ClearSubscriptions();
    r.Rebuild(sources);
    EXPECT_EQ(r.watchText, "");
    EXPECT_EQ(r.batteryText, "");
    EXPECT_EQ(r.signalCells[Row::kRobot].text, "0");
    EXPECT_EQ(r.signLetters, "");
}

// The School feed's connection drops its topics on its own thread; the
// lost-feed event reaches the list's rows a frame or more later, and a row
// rebuilt in between must not take the missing topics for empty ones.
TEST_F(MyStockInfoTest, TopicsDroppedBeforeTheRowHearsOfTheLossKeepTheSchoolValues)
{
    using Row = ViewStockUI::MyStockInfo;
    // Reaches the School's loss flag so the test can play the connection's part by itself, without
    // a second thread. Drop raises the flag before it removes the topics, so the topics are not
    // missing while the flag is still down.
    struct DroppingSchool : SchoolStomp {
        DroppingSchool() : SchoolStomp(nullptr) {}
        void Drop()
        {
            dataLost_ = true;
            ClearSubscriptions();
        }
        void Reconnect() { dataLost_ = false; }
    };
    // The fixture's School is destroyed before its replacement is built, so the two do not exist
    // side by side. school owns the new one; dropping is a second pointer to the same object, for
    // the calls the base class lacks.
    school.reset();
    auto* dropping = new DroppingSchool;
    school.reset(dropping);
    Topics(3, 8, 2);
    Row& r = Rebuilt();
    ASSERT_EQ(r.watchText, "6");
    ASSERT_EQ(r.batteryText, "8");

    dropping->Drop();
    ASSERT_TRUE(school->DataLost());
    // The row has not been told of the loss yet. The School's own flag is the one sign that the
    // missing topics are not real empty values.
    r.Rebuild(sources);
    EXPECT_EQ(r.watchText, "6");
    EXPECT_EQ(r.batteryText, "8");
    EXPECT_EQ(r.signalCells[Row::kRobot].text, "2");
    EXPECT_EQ(r.signLetters, "a");

    // Connected again, the topics not back yet: still the last values.
    static_cast<StockInfo&>(r).MarkFeedLost();
    // By now the row carries its own mark, so lowering the School's flag does not end the keeping;
    // the topics have to answer first.
    dropping->Reconnect();
    r.Rebuild(sources);
    EXPECT_EQ(r.watchText, "6");
    EXPECT_EQ(r.batteryText, "8");

    Topics(-3, 1, 0);
    r.Rebuild(sources);
    EXPECT_EQ(r.watchText, "0");
    EXPECT_EQ(r.batteryText, "1");
    EXPECT_EQ(r.signalCells[Row::kRobot].text, "0");
}

// HL2 is cut toward zero for its text but coloured by the value before the cut: 0.7 prints as "HL2
// 0" and still turns the H cell red, while -2.5 prints -2 and turns the L cell green. The 5MA text
// drops the sign, so -3.5 prints 3 and its colour alone shows the direction. NaN and infinity
// count as zero.
TEST_F(MyStockInfoTest, SignalCellsFollowTheAllInOneRecord)
{
    using Row = ViewStockUI::MyStockInfo;
    struct Case {
        float hl2;
        float ma5;
        const char* hl2Text;
        Color h2;
        Color l2;
        const char* ma5Text;
        Color ma5Color;
    } cases[] = {
        {0.7f, 2.9f, "HL2 0", kRise, kWhite, "5MA 2", kRise},
        {-2.5f, -3.5f, "HL2 -2", kWhite, kFall, "5MA 3", kFall},
        {0.0f, 0.4f, "HL2 0", kWhite, kWhite, "5MA 0", kWhite},
        {std::nanf(""), std::numeric_limits<float>::infinity(), "HL2 0", kWhite, kWhite, "5MA 0", kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hl2Text);
        school->allInOneList.Clear();
        auto& record = AllInOne();
        record.HL2Val = c.hl2;
        record.MA5Val = c.ma5;
        ViewStockUI::MyStockInfo& r = Rebuilt();
        EXPECT_EQ(r.signalCells[Row::kHL2].text, c.hl2Text);
        EXPECT_TRUE(SameColor(r.signalCells[Row::kH2].textColor, c.h2));
        EXPECT_TRUE(SameColor(r.signalCells[Row::kL2].textColor, c.l2));
        EXPECT_EQ(r.signalCells[Row::kMA5].text, c.ma5Text);
        EXPECT_TRUE(SameColor(r.signalCells[Row::kMA5].textColor, c.ma5Color));
    }
}

// The ratio is today's total volume, 1200 from the quote, over the previous day's: 1200 / 600
// gives 2.0 and 1200 / 2000 gives 0.6. Each of the four bands has its own colour entry, and a
// previous volume of zero gives 0.0 instead of a division.
TEST_F(MyStockInfoTest, VolumeRatioColoursByItsLevel)
{
    using Row = ViewStockUI::MyStockInfo;
    Quote("2330", 100, 101, 110, 90);  // total volume 1200
    struct Case {
        float beforeVolume;
        const char* text;
        int colour;
    } cases[] = {
        {600, "V2.0", 11011}, {1000, "V1.2", 11012}, {1200, "V1.0", 11013}, {2000, "V0.6", 11014},
        {0, "V0.0", 11014},  // no previous volume: no ratio
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        school->allInOneList.Clear();
        AllInOne().beforeVolume = c.beforeVolume;
        ViewStockUI::MyStockInfo& r = Rebuilt();
        EXPECT_EQ(r.signalCells[Row::kV].text, c.text);
        EXPECT_TRUE(SameColor(r.signalCells[Row::kV].textColor, StringColor(c.colour)));
    }
}

// Current pools give "a" for the long side or "b" for the short one, pool history "c" or "d";
// where both sides hold the stock, the long one wins. The digits are tested on rows without
// letters, and the last case shows that a row with pool letters carries no digit.
TEST_F(MyStockInfoTest, PoolAndWarningLetters)
{
    struct Case {
        bool longPool;
        bool shortPool;
        bool longHistory;
        bool shortHistory;
        int turns;
        int warnings;
        const char* letters;
    } cases[] = {
        {true, true, false, false, 0, 0, "a"},
        {false, true, false, true, 0, 0, "bd"},
        {false, false, true, true, 0, 0, "c"},
        {false, false, false, false, 2, 3, "8"},
        {false, false, false, false, 0, 5, "0"},
        {false, false, false, false, 7, 0, "5"},
        {true, false, true, false, 1, 1, "ac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        school->ClearSubscriptions();
        for (auto& list : school->poolHistoryLists)
            list.Clear();
        for (auto& list : school->warningLists)
            list.Clear();
        // Makes a new item for each call, because every list is handed a pointer of its own.
        auto item = [] {
            auto* made = new SchoolStomp::PoolItem;
            made->stockNo = "2330";
            return made;
        };
        for (int side = 0; side < 2; ++side) {
            if (side == 0 ? c.longPool : c.shortPool) {
                auto pool = std::make_unique<SchoolStomp::SubPool>(false);
                pool->items.Append(item());
                school->AddSubscription(side == 0 ? "/topic/pool.2" : "/topic/shortPool.2", std::move(pool));
            }
            if (side == 0 ? c.longHistory : c.shortHistory)
                school->poolHistoryLists[side].Append(item());
        }
        // The turns are split over two lists, 7 into 3 and 4, so the expected digit depends on
        // their sum and not on either list alone.
        Warnings(2, c.turns / 2);
        Warnings(3, c.turns - c.turns / 2);
        Warnings(0, c.warnings);
        EXPECT_EQ(Rebuilt().signLetters, c.letters);
    }
}

// With a previous volume of 1000, ten units are one percent. The cases sit on or just beside the
// band edges: a holding of 200 (20 %) still takes 11043, while 199 (19.9 %) drops to 11044. Flows
// of 49 and -50 share the fill 11034 and differ in text colour by their sign.
TEST_F(MyStockInfoTest, ChipCellsAtTheBandEdges)
{
    struct Case {
        int flow;
        int holding;
        int fill0;
        int text0;  // 0: white
        int fill7;
        int text7;
    } cases[] = {
        {200, 800, 11031, 0, 11041, 0},   // +20 %, 80 %
        {-50, 500, 11034, 11039, 11042, 0},  // -5 %
        {49, 199, 11034, 11038, 11044, 11045},
        {-201, 200, 11037, 0, 11043, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        school->allInOneList.Clear();
        center->StockChipList().Clear();
        AllInOne().beforeVolume = 1000;
        Chips(c.flow, 0, c.holding);
        ViewStockUI::MyStockInfo& r = Rebuilt();
        EXPECT_TRUE(SameColor(r.chipCells[0].fillColor, StringColor(c.fill0)));
        EXPECT_TRUE(SameColor(r.chipCells[0].textColor, c.text0 ? StringColor(c.text0) : kWhite));
        EXPECT_TRUE(SameColor(r.chipCells[7].fillColor, StringColor(c.fill7)));
        EXPECT_TRUE(SameColor(r.chipCells[7].textColor, c.text7 ? StringColor(c.text7) : kWhite));
        // A zero flow is black.
        EXPECT_TRUE(SameColor(r.chipCells[1].fillColor, Color(0, 0, 0, 1)));
    }
    // Without a previous volume the cells keep their colours.
    school->allInOneList.Clear();
    // The chip record of the last case, a flow of -201, is still in its list. The black fill
    // therefore comes from the missing volume and not from a missing flow.
    AllInOne().beforeVolume = 0;
    EXPECT_TRUE(SameColor(Rebuilt().chipCells[0].fillColor, Color(0, 0, 0, 1)));
}

// The row is made by hand because the price text must be set before the rebuild, which Rebuilt
// leaves no room for. Cutting the change text at the price's length would start past its end,
// where substr throws; the row has to leave both parts empty instead.
TEST_F(MyStockInfoTest, AChangeTextShorterThanThePriceLeavesNoChangePart)
{
    row = std::make_unique<ViewStockUI::MyStockInfo>("2330");
    row->priceText = "1234567.00 and more";  // no quote: the text stays as it is
    row->Rebuild(sources);
    EXPECT_EQ(row->changePart, "");
    EXPECT_EQ(row->changePart2, "");
}

// changePart2 is the same text with a line break before the first parenthesis, so "1.00(1%)" would
// become "1.00", a new line and "(1%)". Without a parenthesis the two parts are equal.
TEST_F(MyStockInfoTest, ChangeTextIsWhatFollowsThePrice)
{
    Quote("2330", 100, 101, 110, 90);
    ViewStockUI::MyStockInfo& r = Rebuilt();
    ASSERT_FALSE(r.priceText.empty());
    EXPECT_FALSE(r.changePart.empty());
    const size_t paren = r.changePart.find('(');
    if (paren == std::string::npos) {
        EXPECT_EQ(r.changePart2, r.changePart);
    } else {
        EXPECT_EQ(r.changePart2, r.changePart.substr(0, paren) + "\n" + r.changePart.substr(paren));
    }
}

} // namespace
