/*
 * Each test seeds the lists of the game center with hand-made records, has the report screen build
 * one of its tables, and compares the result with figures worked out in the test. A built table is
 * read in two ways: as numeric rows through GetRows and as the texts of the list's cells through
 * Items, where a row takes a fixed number of cells, so cell = row * width + column. The summary
 * labels are checked through their captions. A test selects a stock and shows the screen first,
 * then adds records, then builds, because the tables reflect what the lists hold at that moment.
 * The fixture holds the clock at a fixed instant, since some events are judged by whether their
 * day has come.
 */
#include "analysereportfixture.h"

#include "Vexo/base/clock.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"
#include "support/taiwantime.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Expected texts go through the same preset table as the screen's, so a test compares the chosen
// preset and value and does not depend on the wording or number format stored there.
std::string Number(double value) { return StringPreset::GetString(9, value); }
std::string Text(int id) { return StringPreset::GetString(id); }

// One quarter slot of a season dividend record.
struct Slot {
    // Event day as YYYYMMDD; the event list shows it as YYYY/MM/DD.
    const char* d1;
    float cash;
    float price;
    int days;
    // Tells a missing day count from a real 0: with cash paid and the day past, null gives text
    // 8182, while a plain 0 gives 8181.
    bool nullDays;
    // Yield supplied with the slot. The yearly table adds these up when the fourth quarter's price
    // is 0; otherwise it works the yield out from cash and price.
    float yield;
};

}  // namespace

// Adds a fixed clock and short record builders to the report fixture. The builders allocate a
// record with new, append it to a list of the center and leave it there; they build no table, so a
// test must call a Build method or select a tab afterwards.
class AnalyseReportRowsFixture : public AnalyseReportFixture {
protected:
    void SetUp() override
    {
        AnalyseReportFixture::SetUp();
        // 2024-06-01 10:00 in Taiwan, 02:00 UTC: the machine's zone must not
        // move the day.
        Clock::SetManual(true);
        // Against this instant an event on 2023-12-15 is past and one on 2024-07-01 is still to
        // come, which the day-count texts depend on.
        Clock::SetUtcSeconds(TaiwanSeconds(2024, 6, 1, 10));
    }
    void TearDown() override
    {
        // The clock is static and shared by the whole process, so a manual time left on would
        // carry over into the tests that run next.
        Clock::SetManual(false);
        AnalyseReportFixture::TearDown();
    }

    // Appends one record that holds a whole year. The position in slots is the quarter: index 0
    // shows as 1Q, index 3 as 4Q.
    void AddDividendYear(const std::string& year, const std::vector<Slot>& slots)
    {
        auto* record = new GameCenter::SeasonDividendData;
        record->key = year;
        // A record has room for four quarters. Further slots are ignored, and with fewer the
        // remaining quarters stay as the record was constructed, which yields no event rows.
        for (size_t g = 0; g < slots.size() && g < 4; ++g) {
            record->groupText1[g] = slots[g].d1;
            record->groupValue3[g] = slots[g].cash;
            record->groupValue5[g] = slots[g].price;
            record->groupValue6[g] = slots[g].days;
            record->groupNull6[g] = slots[g].nullDays;
            record->groupValue7[g] = slots[g].yield;
        }
        center->SeasonDividendList().Append(record);
    }
    // Unlike the stock's yearly record, an ETF has one record for each distribution, so several
    // share the same year as key and the screen adds them up. The day count is a text here, not a
    // number with a null flag.
    void AddDistribution(const std::string& year, const std::string& d1, float cash, const std::string& days)
    {
        auto* record = new GameCenter::ETF_DividendData;
        record->key = year;
        record->text1 = d1;
        record->value4 = cash;
        record->value6 = 20;
        record->text7 = days;
        center->ETFDividendList().Append(record);
    }
    // Only the day and the close are filled in. The tests append candles oldest first, so the last
    // one appended is the newest day.
    void AddCandle(const std::string& key, float close)
    {
        auto* candle = new GameCenter::CandleChartData;
        candle->key = key;
        candle->close = close;
        center->CandleList(GameCenter::kCandleDay).Append(candle);
    }
    // Gives every listed quarter the same cells, as pairs of column number and value, so a
    // four-quarter sum is simply four times the value: 3.0 in column 23 sums to 12. Keys are
    // YYYYQQ and are passed newest first.
    void AddKeys(const std::vector<std::string>& keys, std::vector<std::pair<int, double>> cells = {})
    {
        std::vector<Quarter> quarters;
        for (const auto& key : keys)
            quarters.push_back({key, cells, {}});
        AddQuarters(quarters);
    }
};

// ---- dividends ----

TEST_F(AnalyseReportRowsFixture, StockDividendEventsCarryTheirDayCountCodes)
{
    Select(kListed);
    Show();
    AddKeys({"202304", "202303", "202302", "202301"});
    AddCandle("20231214", 100);
    AddCandle("20231215", 101);
    // Slots 1 to 4: no cash, "null" days, over 240 days, a future date.
    AddDividendYear("2023", {{"20230615", 0, 50, 10, false, 1},
                             {"20230915", 1, 50, 0, true, 1},
                             {"20231215", 2.5f, 60, 300, false, 1},
                             {"20240701", 3, 0, 5, false, 1}});
    AddDividendYear("2022", {{"20220615", 1, 50, 10, false, 1}});  // no 202204: no row
    screen->BuildDividendRows();

    // Six cells a row: period, first date, cash, price, day-count text, second date. Events run
    // from the newest slot back, so slot 4 of 2023 is row 0.
    const std::vector<std::string> events = Items(AnalyseReportUI::kSeasonDivid);
    ASSERT_EQ(events.size(), 4u * 6);
    const struct {
        const char* period;
        const char* date;
        int code;
    } expected[] = {{"4Q23", "2024/07/01", 8180}, {"3Q23", "2023/12/15", 8181}, {"2Q23", "2023/09/15", 8182},
                    {"1Q23", "2023/06/15", 8179}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(events[row * 6], expected[row].period) << row;
        EXPECT_EQ(events[row * 6 + 1], expected[row].date) << row;
        EXPECT_EQ(events[row * 6 + 4], Text(expected[row].code)) << row;
        EXPECT_EQ(events[row * 6 + 5], "-") << "no second date";
    }
    EXPECT_EQ(events[3], "-") << "a price of 0";
    // Row 1 is the event of 2023-12-15. The candle of that very day closes at 101, so 100 proves
    // that the day before is taken.
    EXPECT_DOUBLE_EQ(screen->GetRows(3)[1].Values[3], 100.0) << "the close of the day before the event";
    EXPECT_DOUBLE_EQ(screen->GetRows(3)[0].Values[3], 0.0) << "no candle on the event day";

    ASSERT_EQ(screen->GetRows(5).size(), 1u) << "a year without its fourth quarter has no row";
    const ReportRow& year = screen->GetRows(5)[0];
    // The cash of the four slots: 0 + 1 + 2.5 + 3.
    EXPECT_FLOAT_EQ(static_cast<float>(year.Values[0]), 6.5f);
    // The fourth slot has a price of 0, so no yield can be worked out from it and the four given
    // yields of 1 are added instead.
    EXPECT_FLOAT_EQ(static_cast<float>(year.Values[3]), 4.0f) << "P4 of 0 yields the sum of W";
    EXPECT_EQ(Items(AnalyseReportUI::kYearDivid)[5], "-") << "c9 of 0: no payout";
    EXPECT_EQ(screen->GetRows(2).size(), 1u);
}

TEST_F(AnalyseReportRowsFixture, ACodeStartingWithZeroShowsEveryYearWithoutPayout)
{
    Select(kEtf);
    Show();
    AddCandle("20231214", 100);
    AddDividendYear("2023", {{"20230615", 1, 50, 0, false, 1}});
    AddDividendYear("2022", {{"20220615", 1, 50, 12, false, 1}});
    screen->BuildDividendRows();
    // No quarters were added at all, yet both years get a row; for a listed stock a year without
    // its fourth quarter is dropped.
    ASSERT_EQ(screen->GetRows(5).size(), 2u);
    const std::vector<std::string> years = Items(AnalyseReportUI::kYearDivid);
    EXPECT_EQ(years[5], "-");
    EXPECT_EQ(years[11], "-");
    const std::vector<std::string> events = Items(AnalyseReportUI::kSeasonDivid);
    ASSERT_EQ(events.size(), 2u * 6);
    // Row 0 is the 2023 slot, whose day count is 0 but not null, hence 8181 and not 8182.
    EXPECT_EQ(events[4], Text(8181)) << "a stock's day count of 0";
}

TEST_F(AnalyseReportRowsFixture, EtfYearsComeNewestFirstDownToTenYearsBeforeTheNewest)
{
    Select(kEtf);
    Show();
    for (int year = 2012; year <= 2023; ++year)
        for (int k = 0; k < 10; ++k)
            AddDistribution(std::to_string(year), std::to_string(year) + "0" + std::to_string(k + 1) + "15", 0.5f,
                            "0");
    // Selecting the tab builds the dividend tables for the ETF, so no Build method is called here.
    screen->SelectTab(Widget("FuncButton1"));
    const std::vector<ReportRow>& years = screen->GetRows(5);
    // Twelve years were added, 2012 to 2023. Ten years before 2023 is 2013, which is still
    // included, so eleven remain and 2012 drops out.
    ASSERT_EQ(years.size(), 11u);
    EXPECT_EQ(years.front().Period, "2023");
    EXPECT_EQ(years.back().Period, "2013");
    // Ten distributions of 0.5 in one year.
    EXPECT_FLOAT_EQ(static_cast<float>(years[0].Values[0]), 5.0f);
    const std::vector<std::string> events = Items(AnalyseReportUI::kSeasonDivid);
    // Eleven years of ten events with six cells each; the events of 2012 are left out along with
    // their year.
    ASSERT_EQ(events.size(), 110u * 6);
    EXPECT_EQ(events[4], Text(8182)) << "day count 0 on the first event row";
    EXPECT_EQ(events[10], Text(8181)) << "and on the later ones";
    EXPECT_EQ(screen->GetRows(2).size(), 11u);
}

TEST_F(AnalyseReportRowsFixture, DividendSummaryAveragesTheNewestElevenPositiveYears)
{
    Select(kListed);
    Show();
    screen->SelectTab(Widget("FuncButton1"));
    // The tab has already built its tables, so the rows are replaced by hand from here on and only
    // the summary is run again. Selecting the tab once more would overwrite them.
    screen->ReportRows[5].clear();
    // Fourteen years, the three oldest left out. The eleven taken pay 1 to
    // 11 in cash with yields of half that, so that ten or twelve years give
    // other averages (6.50 or 13.33 for the cash).
    for (int i = 0; i < 14; ++i) {
        ReportRow row;
        row.Values[0] = i < 3 ? 100.0 : i - 2;
        row.Values[3] = i < 3 ? 100.0 : (i - 2) * 0.5;
        screen->ReportRows[5].push_back(row);
    }
    screen->ReportRows[2] = screen->ReportRows[5];
    ReportRow event;
    event.Values[4] = 30;
    screen->ReportRows[3] = {event, event};
    // The upper limit is exclusive: 240 itself no longer counts as a day count.
    screen->ReportRows[3][1].Values[4] = 240;  // out of range
    screen->UpdateDividendSummary();
    // The rows with 1 to 11 give 66 / 11 = 6.00, and their yields 33 / 11 = 3.00. A single row of
    // 100 among them would show at once.
    EXPECT_EQ(Widget<Label>("Data0Label0")->Caption, "6.00");
    EXPECT_EQ(Widget<Label>("Data0Label1")->Caption, "3.00");
    EXPECT_EQ(Widget<Label>("Data0Label2")->Caption, "-") << "no candle";
    // One of the two events has a day count within range, so the share is 50 per cent, and the
    // average below is taken over that one event: 30, not 135.
    EXPECT_EQ(Widget<Label>("Data2Label0")->Caption, StringPreset::GetString(70, 50.0));
    EXPECT_EQ(Widget<Label>("Data2Label1")->Caption, StringPreset::GetString(8127, 30.0));

    // The latest yield: the newest year's cash over the newest day's close,
    // in per cent.
    AddCandle("20240530", 40);
    AddCandle("20240531", 50);
    screen->ReportRows[2][0].Values[0] = 2.5;
    screen->UpdateDividendSummary();
    // 2.5 / 50 is 5 per cent; the older close of 40 would give 6.25.
    EXPECT_EQ(Widget<Label>("Data0Label2")->Caption, "5.00");
}

// A year's yield is its cash over the price it would have cost, (stock
// dividend / 10 + 1) x the fourth quarter's price + the cash, in per cent;
// its payout is its cash over the fourth quarter's earnings per share, in
// per cent too.
TEST_F(AnalyseReportRowsFixture, DividendYearsShowYieldAndPayoutInPerCent)
{
    Select(kListed);
    Show();
    AddCandle("20231214", 100);
    // Traced by year: 2023 is 5 / (95 + 5) = 5 per cent, 2022 is 4 / (36 + 4) = 10, and 2021 is 2
    // / (2 x 9 + 2) = 10. The payouts are 5 / 10, 4 / 8 and 2 / 1.
    const struct {
        const char* year;
        float cash[4];
        float stock;
        float fourthPrice;
        double eps;
        double yield;
        double payout;
    } cases[] = {
        {"2023", {5, 0, 0, 0}, 0, 95, 10, 5.0, 50.0},
        {"2022", {1, 1, 1, 1}, 0, 36, 8, 10.0, 50.0},
        {"2021", {2, 0, 0, 0}, 10, 9, 1, 10.0, 200.0},  // a stock dividend of 10 doubles the price
    };
    for (const auto& c : cases) {
        // The first three prices and the given yields are decoys. A price of 50 would turn the 5
        // per cent of 2023 into 9.09, and adding up the given yields would show 1.
        std::vector<Slot> slots;
        for (int g = 0; g < 4; ++g)
            slots.push_back({"20200101", c.cash[g], g == 3 ? c.fourthPrice : 50.0f, 10, false, 0.25f});
        AddDividendYear(c.year, slots);
        // AddDividendYear takes no stock dividend, so it is written into the record just appended,
        // the last in the list. This must happen before the tables are built.
        center->SeasonDividendList().Get(center->SeasonDividendList().Count() - 1)->groupValue4[0] = c.stock;
        // The fourth quarter does two jobs: without it the listed stock's year has no row, and its
        // column 9 holds the earnings the payout is divided by.
        AddQuarters({{std::string(c.year) + "04", {{9, c.eps}}, {}}});
    }
    screen->BuildDividendRows();
    const std::vector<std::string> cells = Items(AnalyseReportUI::kYearDivid);
    ASSERT_EQ(cells.size(), std::size(cases) * 6);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.year);
        const ReportRow& row = screen->GetRows(5)[i];
        EXPECT_NEAR(row.Values[3], c.yield, 1e-4);
        EXPECT_NEAR(row.Values[4], c.payout, 1e-4);
        EXPECT_EQ(cells[i * 6 + 4], Number(c.yield));
        EXPECT_EQ(cells[i * 6 + 5], Number(c.payout));
    }
}

// The earnings summary sets the newest quarter against the same quarter a
// year before: a move across 0 is named, a loss after a loss too, and only
// a profit after a profit is a growth in per cent.
TEST_F(AnalyseReportRowsFixture, EpsSummaryNamesAMoveAcrossZero)
{
    Select(kListed);
    Show();
    screen->SelectTab(Widget("FuncButton0"));
    // The 0 cases mark the borders: from 0 any profit or loss counts as a turn, 0 after 0 shows a
    // dash, and a profit falling to 0 is still a change of -100 per cent, not a loss.
    const struct {
        double before;
        double now;
        std::string shown;
    } cases[] = {
        {0, 1.5, Text(StringId::kTurnedProfit)},   {-1, 1.5, Text(StringId::kTurnedProfit)},
        {0, -1, Text(StringId::kTurnedLoss)},      {2, -1, Text(StringId::kTurnedLoss)},
        {-1, -2, Text(StringId::kStillLoss)},      {-2, -1, Text(StringId::kStillLoss)},
        {0, 0, "-"},                               {2, 3, "50.00%"},
        {4, 3, "-25.00%"},                         {2, 0, "-100.00%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.now));
        // Five rows are the least that reach back a year: index 0 is the newest quarter and index
        // 4 the same quarter one year earlier. Assigning afresh also clears the previous case.
        screen->ReportRows[1].assign(5, ReportRow());
        screen->ReportRows[1][0].Values[0] = c.now;
        screen->ReportRows[1][4].Values[0] = c.before;
        screen->UpdateEpsSummary();
        EXPECT_EQ(Widget<Label>("Data1Label0")->Caption, Number(c.now));
        EXPECT_EQ(Widget<Label>("Data1Label1")->Caption, c.shown);
    }
    // Without the quarter a year before there is nothing to compare.
    screen->ReportRows[1].resize(4);
    screen->UpdateEpsSummary();
    EXPECT_EQ(Widget<Label>("Data1Label1")->Caption, "-");
}

// ---- finance ----

TEST_F(AnalyseReportRowsFixture, FinanceQuartersTakeThePriceAfterPublication)
{
    Select(kListed);
    Show();
    // A quarter is priced with the first candle inside its window. The closes of 10 and 1 are
    // decoys, one a day before the window opens and one after the first match. The divisors 4 and
    // 8 match four quarters of 1.0 and of 2.0.
    const struct {
        const char* newest;
        std::vector<std::pair<const char*, float>> candles;
        bool missing;
        double expected;
    } cases[] = {
        // Q1 window opens 05-16; no candle that day, the next one is used.
        {"202301", {{"20230515", 10}, {"20230517", 32}}, false, 32.0 / 4 / 8},
        // Q3 window 11-15 .. 03-31 of the next year.
        {"202303", {{"20231115", 16}, {"20231201", 1}}, false, 16.0 / 4 / 8},
        // Q4 window opens 04-01 of the next year, after the newest candle.
        {"202304", {{"20231115", 16}}, true, 0},
        // Both ends before the oldest candle.
        {"202302", {{"20240101", 16}}, true, 0},
    };
    for (const auto& c : cases) {
        // Both lists must be emptied, or the quarters and candles of the previous case would join
        // in this one.
        center->PerformanceList().Clear();
        center->CandleList(GameCenter::kCandleDay).Clear();
        // Exactly four quarters make one four-quarter row. They are taken by position: in the
        // cases other than 202301 the keys skip quarters and a row is still expected.
        AddKeys({c.newest, "202204", "202203", "202202"}, {{10, 1.0}, {22, 2.0}, {23, 3.0}});
        for (const auto& candle : c.candles)
            AddCandle(candle.first, candle.second);
        screen->BuildFinanceRows();
        ASSERT_EQ(screen->GetRows(19).size(), 1u) << c.newest;
        ASSERT_EQ(screen->GetRows(20).size(), 1u) << c.newest;
        const ReportRow& row = screen->GetRows(19)[0];
        // A missing price is told by the Empty flag and not by the value, which is 0 in that case.
        EXPECT_EQ(row.Empty[2], c.missing ? 1 : 0) << c.newest;
        EXPECT_FLOAT_EQ(static_cast<float>(row.Values[2]), static_cast<float>(c.expected)) << c.newest;
        EXPECT_DOUBLE_EQ(screen->GetRows(20)[0].Values[0], 12.0) << "four-quarter c23";
        EXPECT_EQ(screen->GetRows(18).size(), 1u);
    }
}

// ---- expenditure, management, net value ----

TEST_F(AnalyseReportRowsFixture, ExpenditureAndNetValueMarkWhatCannotBeComputed)
{
    Select(kListed);
    Show();
    // Column 33 is the divisor of the expenditure's share, so 0 makes that share impossible to
    // compute.
    AddKeys({"202304", "202303", "202302", "202301"}, {{33, 0}});
    for (const auto& pair : std::vector<std::pair<const char*, float>>{{"2023", 99999999.0f * 1e5f}, {"2022", 0},
                                                                       {"2021", 100}}) {
        auto* spending = new GameCenter::CapitalExpenditure;
        spending->key = pair.first;
        spending->value1 = pair.second;
        center->CapitalExpenditureList().Append(spending);
    }
    screen->BuildExpendRows();
    const std::vector<std::string> cells = Items(AnalyseReportUI::kExpend);
    // Four cells a row: year, amount, growth, share. Growth is thus cell 2, 6 or 10.
    ASSERT_EQ(cells.size(), 3u * 4);
    EXPECT_EQ(cells[0], "2023" + Text(8100));
    EXPECT_EQ(cells[4], "2022");
    EXPECT_EQ(cells[2], "- -") << "a previous year of 0";
    EXPECT_EQ(cells[3], "- -") << "c33 of 0";
    EXPECT_EQ(cells[10], "- -") << "the oldest year has none before it";
    EXPECT_EQ(cells[6], Number(-100)) << "0 over 100, less one";

    screen->BuildNetvalueRows();
    const std::vector<std::string> values = Items(AnalyseReportUI::kNetvalue);
    ASSERT_EQ(values.size(), 4u * 3);
    // The quarters carry nothing but a 0 in column 33, so the net value cells after the period
    // have no figures to show.
    EXPECT_EQ(values[1], "- -");
    EXPECT_EQ(values[2], "- -");
    // 99999999 is the mark for a missing figure, compared exactly: one less is printed as an
    // ordinary number.
    EXPECT_EQ(AnalyseReportUI::NumberOrMissing(99999999.0), "- -");
    EXPECT_EQ(AnalyseReportUI::NumberOrMissing(99999998.0), Number(99999998.0));
}

// A year's capital expenditure is money paid out: its amount (in hundred
// thousands) and its share of the year's operating cash flow read negative
// for a positive spend, its growth is against the year before.
TEST_F(AnalyseReportRowsFixture, ExpenditureIsAnOutflowWithItsGrowthAndShare)
{
    Select(kListed);
    Show();
    // One quarter a year carries the entire cash flow of 1000000, so a spend of 300000 is a share
    // of 30 per cent, shown as -30.
    AddKeys({"202304", "202204"}, {{33, 1000000}});
    struct Year {
        const char* key;
        float spent;
        const char* amount;  // what the amount column reads
        double growth, share;
    } const years[] = {{"2023", 300000, "-3", 50, -30}, {"2022", 200000, "-2", 100, -20}, {"2021", 100000, "-1", 0, 0}};
    for (const Year& y : years) {
        auto* spending = new GameCenter::CapitalExpenditure;
        spending->key = y.key;
        spending->value1 = y.spent;
        center->CapitalExpenditureList().Append(spending);
    }
    screen->BuildExpendRows();
    const std::vector<std::string> cells = Items(AnalyseReportUI::kExpend);
    ASSERT_EQ(cells.size(), 3u * 4);
    for (size_t i = 0; i < 3; ++i) {
        const Year& y = years[i];
        SCOPED_TRACE(y.key);
        EXPECT_EQ(cells[i * 4 + 1], Number(std::stod(y.amount)));
        // 2021 has neither a year before it nor a quarter with a cash flow, so only its amount is
        // checked. For the others growth is 300000 / 200000 - 1 = 50 per cent and 200000 / 100000
        // - 1 = 100 per cent.
        if (i < 2) {
            EXPECT_EQ(cells[i * 4 + 2], Number(y.growth));
            EXPECT_EQ(cells[i * 4 + 3], Number(y.share));
        }
    }
}

TEST_F(AnalyseReportRowsFixture, ManagementGrowthComparesWithTheQuarterBefore)
{
    Select(kListed);
    Show();
    std::vector<Quarter> quarters = {
        {"202304", {{38, 300000}}, {}},
        {"202303", {{38, 200000}}, {}},
        {"202302", {{38, 0}}, {}},
        {"202301", {{38, 100000}}, {}},
    };
    AddQuarters(quarters);
    screen->BuildManageRows();
    const std::vector<std::string> cells = Items(AnalyseReportUI::kManage);
    ASSERT_EQ(cells.size(), 4u * 6);
    // Growth is the fourth of six cells, so rows 0, 1 and 3 have it at 3, 9 and 21. Row 0 is
    // 300000 / 200000 - 1 = 50 per cent.
    EXPECT_EQ(cells[3], Number(50.0));
    EXPECT_EQ(cells[9], "-") << "the quarter before has nothing";
    // The two gaps read differently: a quarter before of 0 shows a dash, whereas the oldest row,
    // with no quarter before it at all, shows the number 0.
    EXPECT_EQ(cells[21], Number(0)) << "the oldest row";
}

TEST_F(AnalyseReportRowsFixture, IncomeRowsAndTheirSummaryColours)
{
    Select(kListed);
    Show();
    auto* revenue = new GameCenter::MonthlyRevenue;
    revenue->key = "202312";
    revenue->value1 = 2500000;
    revenue->value5 = -3.5f;
    revenue->value3 = 12.25f;
    center->MonthlyRevenueList().Append(revenue);
    screen->SelectTab(Widget("FuncButton0"));
    const std::vector<std::string> cells = Items(AnalyseReportUI::kIncome);
    ASSERT_EQ(cells.size(), 5u);
    // 2500000 counted in hundred thousands.
    EXPECT_EQ(cells[1], Number(25.0));
    EXPECT_EQ(Widget<Label>("Data0Label0")->Caption, "25.00" + Text(36));
    // The labels do not follow the field numbers: Label1 shows value3 and Label2 shows value5.
    EXPECT_EQ(Widget<Label>("Data0Label1")->Caption, "12.25%");
    EXPECT_EQ(Widget<Label>("Data0Label2")->Caption, "-3.50%");
    // The colour follows the sign of the rate; the green channel alone tells the rise (62) from
    // the fall (169).
    EXPECT_NEAR(Widget<Label>("Data0Label1")->Font.textColor.g, 62 / 255.0, 1e-6);
    EXPECT_NEAR(Widget<Label>("Data0Label2")->Font.textColor.g, 169 / 255.0, 1e-6);

    // An emptied list keeps the cells.
    center->MonthlyRevenueList().Clear();
    screen->BuildIncomeRows();
    EXPECT_EQ(Items(AnalyseReportUI::kIncome).size(), 5u);
    // The numeric rows do follow the emptied list, so from here on rows and visible cells
    // disagree.
    EXPECT_TRUE(screen->GetRows(0).empty());
}

TEST_F(AnalyseReportRowsFixture, ProfitAndLossFourQuarterRows)
{
    Select(kListed);
    Show();
    const struct {
        int n;
        size_t four;
    } cases[] = {{5, 2}, {3, 0}};
    // A four-quarter row needs four quarters in a run, so n quarters give n - 3 rows: five give
    // two, three give none.
    for (const auto& c : cases) {
        center->PerformanceList().Clear();
        AddSeries(c.n, 25);
        screen->BuildLossRows();
        screen->BuildProfitRows();
        EXPECT_EQ(screen->GetRows(7).size(), static_cast<size_t>(c.n));
        EXPECT_EQ(screen->GetRows(14).size(), static_cast<size_t>(c.n));
        EXPECT_EQ(screen->GetRows(8).size(), c.four);
        EXPECT_EQ(screen->GetRows(15).size(), c.four);
    }
    // Slot 0 of a profit four-quarter row is the quarter average.
    EXPECT_FLOAT_EQ(static_cast<float>(screen->GetRows(14)[0].Values[0]), 1.0f);
}

// The cash and loss tables give every quarter's figure and every four
// quarters' sum in units of a hundred thousand, slot by slot in the order of
// their columns.
TEST_F(AnalyseReportRowsFixture, QuarterAndFourQuarterRowsCountInHundredThousands)
{
    Select(kListed);
    Show();
    // Each case names the method, its quarter table and its four-quarter table, and the columns in
    // slot order. For cash, column 21 comes before 18 to 20, so the order is not ascending.
    const struct {
        const char* name;
        void (AnalyseReportUI::*build)();
        int quarters, sums;
        std::vector<int> columns;
    } cases[] = {{"cash", &AnalyseReportUI::BuildCashRows, 11, 12, {21, 18, 19, 20}},
                 {"loss", &AnalyseReportUI::BuildLossRows, 7, 8, {14, 15, 16, 17, 47}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        center->PerformanceList().Clear();
        std::vector<std::pair<int, double>> cells;
        // Each slot gets a figure of its own, 2.5, 1.2, -0.1, -1.4 and -2.7 after scaling, so two
        // columns swapped by mistake cannot pass, and negative amounts are covered as well.
        for (size_t slot = 0; slot < c.columns.size(); ++slot)
            cells.push_back({c.columns[slot], 250000.0 - 130000.0 * static_cast<double>(slot)});
        AddKeys({"202304", "202303", "202302", "202301", "202204"}, cells);
        (screen->*c.build)();
        ASSERT_EQ(screen->GetRows(c.quarters).size(), 5u);
        ASSERT_EQ(screen->GetRows(c.sums).size(), 2u);
        for (size_t slot = 0; slot < c.columns.size(); ++slot) {
            SCOPED_TRACE(slot);
            const double figure = cells[slot].second / 100000.0;
            EXPECT_NEAR(screen->GetRows(c.quarters)[0].Values[slot], figure, 1e-6);
            EXPECT_NEAR(screen->GetRows(c.quarters)[4].Values[slot], figure, 1e-6);
            // The second sum spans quarters 1 to 4 of the five; slot 0 gives 4 x 2.5 = 10. The
            // tolerance is wider because four rounded figures are added.
            EXPECT_NEAR(screen->GetRows(c.sums)[1].Values[slot], 4 * figure, 1e-5);
        }
    }
}

TEST_F(AnalyseReportRowsFixture, EventDaysAreJudgedOnTaiwanTimeForStocksAndEtfs)
{
    // 2024-07-01 04:00 in Taiwan is still 2024-06-30 in UTC: an event on
    // 07-01 has come in Taiwan whatever the machine's zone.
    Clock::SetUtcSeconds(TaiwanSeconds(2024, 7, 1, 4));
    Select(kEtf);
    Show();
    AddDistribution("2024", "20240701", 0.5f, "12");
    AddDistribution("2024", "20240702", 0.5f, "12");
    // ETF distributions and stock dividends fill the same event list. The second build below
    // replaces these cells instead of adding to them, so the count is two rows both times.
    screen->BuildEtfDividendRows();
    const std::vector<std::string> events = Items(AnalyseReportUI::kSeasonDivid);
    ASSERT_EQ(events.size(), 2u * 6);
    // A past day with a usable count shows that count, 12, through preset 16.
    EXPECT_EQ(events[4], StringPreset::GetString(16, 12)) << "the day has come";
    EXPECT_EQ(events[10], Text(8180)) << "tomorrow is still to come";

    AddCandle("20240628", 100);
    AddDividendYear("2024", {{"20240701", 1, 50, 12, false, 1}, {"20240702", 1, 50, 12, false, 1}});
    screen->BuildDividendRows();
    const std::vector<std::string> stock = Items(AnalyseReportUI::kSeasonDivid);
    ASSERT_EQ(stock.size(), 2u * 6) << "a code starting with 0 lists every slot";
    // The stock table starts with the later slot, while the ETF rows above keep 07-01 first, so
    // the two expectations change places.
    EXPECT_EQ(stock[4], Text(8180)) << "slot 2 first: 07-02";
    EXPECT_EQ(stock[10], StringPreset::GetString(16, 12));
}
