// The valuation band page on the program's layout, inside a page frame that
// shows 2330: the request countdowns and completions, quarterly windows
// and their gaps, moving averages, band rows, chart scales, the cursor and
// its keys, the buttons and the information notice.
#include "analysefluidfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/panel.h"
#include "source/dialogs/warningui.h"
#include "source/flow/flowpages.h"
#include "source/frame/pagefactory.h"

#include <cmath>
#include <functional>

namespace {

// Multiples of the average that give the five band lines, lowest first, so index 2 is the average
// itself. An average PER of 10 gives 6.18, 8, 10, 12 and 13.82. The expected lines below are
// worked out from these figures.
constexpr float kFactors[5] = {0.618f, 0.8f, 1.0f, 1.2f, 1.382f};

// Gives false for a missing widget or one that is no Button as well as for a button that is up, so
// an expected false does not prove that the button exists.
bool Down(AnalyseFluidUI* page, const std::string& name)
{
    auto* button = dynamic_cast<Button*>(page->GetWidget(name.c_str()));
    return button && button->Down;
}

// True only while all four viewers show: a false result means that at least one is hidden, not
// that each is. The names are looked up without a null check, so they must exist in the layout.
bool ReadoutsVisible(AnalyseFluidUI* page)
{
    bool all = true;
    for (const char* name : {"LHTMLViewer0", "RHTMLViewer0", "LHTMLViewer1", "RHTMLViewer1"})
        all = all && page->GetWidget(name)->Visible;
    return all;
}

// Returns a pointer into the caller's vector, or nullptr when no row has the date. Callers
// subtract data() from it to get an index, so it must not be kept across a click or update that
// rebuilds the rows.
const ValuationRow* RowDated(const std::vector<ValuationRow>& rows, const std::string& date)
{
    for (const ValuationRow& r : rows)
        if (r.label == date)
            return &r;
    return nullptr;
}

// Checks the bound names against the layout by widget type, then the state the page opens in:
// cursor parts hidden, first period and first window pressed.
TEST_F(AnalyseFluidTest, TheLayoutHoldsEveryBoundWidgetAndTheControlsArePlaced)
{
    AnalyseFluidUI* page = OpenFluid();
    // The expected type is read from the name, and a name that fits none of the branches is only
    // required to exist.
    for (const std::string& name : AnalyseFluidUI::BoundNames()) {
        SCOPED_TRACE(name);
        Control* control = page->GetWidget(name.c_str());
        ASSERT_NE(control, nullptr);
        if (name.find("HTMLViewer") != std::string::npos) {
            EXPECT_NE(dynamic_cast<HTMLViewer*>(control), nullptr);
        } else if (name.find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        } else if (name.find("DateButton") == 0 || name.find("FilterButton") == 0) {
            EXPECT_NE(dynamic_cast<Button*>(control), nullptr);
        }
    }
    for (const char* name : {"XPanel", "YPanel", "XLabel", "YLabel", "NumLabel", "DateLabel"})
        EXPECT_FALSE(page->GetWidget(name)->Visible) << name;
    EXPECT_FALSE(page->GetScaleLayout());
    EXPECT_EQ(page->GetPerColors().size(), 5u);
    EXPECT_EQ(page->GetPbrColors().size(), 5u);
    Control* info = page->GetWidget("InfoButton");
    EXPECT_EQ(info->Width, info->Height);
    // The four controls beside each chart divide its height into five equal gaps.
    for (const char* chart : {"Per", "Pbr"}) {
        SCOPED_TRACE(chart);
        Control* panel = Widget(page, std::string(chart) + "Panel");
        Control* b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = Widget(page, std::string(chart) + "Button" + std::to_string(i));
        // Five gaps surround four buttons: one above, three between, one below. The integer
        // division drops a remainder, so a panel of 303 with buttons of 20 gets gaps of 44, and
        // the 3 pixels left over end up below the last button.
        const int gap = (panel->Height - 4 * b[0]->Height) / 5;
        EXPECT_EQ(b[0]->Top, panel->Top + gap);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(b[i]->Top, b[i - 1]->Top + b[i - 1]->Height + gap) << i;
    }
    EXPECT_TRUE(Down(page, "DateButton0"));
    EXPECT_TRUE(Down(page, "FilterButton0"));
    EXPECT_EQ(page->GetWindow(), 60);
}

// The registration has to run before the factory is asked for the page by its class name. The
// pointer that comes back is held by the unique_ptr, so the page is destroyed when the test ends.
TEST_F(AnalyseFluidTest, TheFlowAreaRegistersThePage)
{
    RegisterFlowPages();
    PageFactory::Args args;
    args.host = frame;
    std::unique_ptr<CustomUI> made(PageFactory::Create("AnalyseFluidUI", args));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "AnalyseFluidUI");
}

// Showing the page again empties the rows and starts a short delay. An update of 0.005 does not
// reach its end, a further 0.006 does, and only then are the held lists turned into rows. IsBuilt
// stays false throughout, because rows made from held lists do not set it.
TEST_F(AnalyseFluidTest, HeldListsBuildTheRowsInTheFirstUpdateAfterTheDelay)
{
    FillSixteenQuarters();
    // The function receives the day's index counted from the oldest, and the date given is that of
    // the newest day.
    FillDays(100, 2025, 12, 1, [](int i) { return 50.0f + static_cast<float>(i % 7); });
    AnalyseFluidUI* page = OpenFluid();
    EXPECT_EQ(page->GetDailyRows().size(), 100u);
    EXPECT_FALSE(page->IsBuilt());

    page->SetVisible(false);
    page->SetVisible(true);
    EXPECT_TRUE(page->GetDailyRows().empty());
    page->Update(0.005f);
    EXPECT_TRUE(page->GetDailyRows().empty());
    page->Update(0.006f);
    EXPECT_EQ(page->GetDailyRows().size(), 100u);
    EXPECT_FALSE(page->IsBuilt());
    EXPECT_FALSE(ReadoutsVisible(page));
}

// Each row sends one event to a page that opened with empty lists. The flags tell apart three
// results: whether the event was consumed, whether rows followed, and whether the page counts as
// built, which here only a successful performance reply brings about. A new token moves the page
// on but is left unconsumed.
TEST_F(AnalyseFluidTest, CompletionsStartTheNextStepOrAreConsumed)
{
    struct Case {
        const char* what;
        int id, value;
        // For the candle event this tells which candle list arrived: 1 lets the page go on, while
        // 2 is consumed without building anything.
        intptr_t data;
        bool handled, rows, built;
    } const cases[] = {
        {"daily candles arrived", 127, 0, 1, true, true, false},
        {"another candle list", 127, 0, 2, true, false, false},
        {"candles refused", 127, 500, 1, true, false, false},
        {"candles without a token", 127, 401, 1, true, false, false},
        {"performance arrived", 173, 0, 0, true, true, true},
        {"performance refused", 173, 500, 0, true, false, false},
        {"performance without a token", 173, 401, 0, true, false, false},
        {"a new token", 159, 0, 0, false, true, false},
        {"no token", 159, 7, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists must be empty before the page opens. Rows left from the previous case would
        // let it build on its own, and the event would prove nothing.
        center->CandleList(GameCenter::kCandleDay).Clear();
        center->PerformanceList().Clear();
        AnalyseFluidUI* page = OpenFluid();
        ASSERT_TRUE(page->GetDailyRows().empty());
        // The lists arrive behind the page's back; only the event moves it on.
        FillSixteenQuarters();
        FillDays(30, 2025, 12, 1, [](int) { return 60.0f; });
        EXPECT_EQ(Send(page, c.id, c.value, c.data), c.handled);
        // Long enough to pass the delay after which the page builds its rows, so a step that the
        // event started has finished before the checks.
        page->Update(0.02f);
        EXPECT_EQ(!page->GetDailyRows().empty(), c.rows);
        EXPECT_EQ(page->IsBuilt(), c.built);
        // The page is closed and the frame run for a moment before the next case opens its own, so
        // that the cases do not share a page.
        page->Close();
        Run(0.05f);
    }
}

// The reported quarter changes on set days: 31 March still reports the third quarter of the year
// before and 1 April the fourth, 15 May and 16 May part the fourth from the first, 14 and 15
// November the second from the third. The date pairs in the table sit on both sides of these
// changes.
TEST_F(AnalyseFluidTest, ADayTakesTheWindowThatBeginsWithItsReportedQuarter)
{
    FillSixteenQuarters();
    // 2022Q1 .. 2025Q4 earn 1 .. 16; window w sums to 4w + 10 and its book
    // value is that of its fourth quarter, 10 (w + 4).
    struct Case {
        const char* date;
        // Worked for 20240331: it reports 23Q3, the seventh quarter, so w is 6. The sum is 7 + 8 +
        // 9 + 10 = 34, the book value that of the tenth quarter, 100, and a close of 100 gives a
        // PER of 100 / 34 and a PBR of 1.
        float eps4, book;
        // The quarter label stands only on the row where the reported quarter changes, the first
        // row included. 20240515 still reports what 20240401 did, so its marker is empty.
        const char* marker;
    } const cases[] = {
        {"20240331", 34, 100, "23Q3"}, {"20240401", 38, 110, "23Q4"}, {"20240515", 38, 110, ""},
        {"20240516", 42, 120, "24Q1"}, {"20241114", 46, 130, "24Q2"}, {"20241115", 50, 140, "24Q3"},
        // Past the data: the last window.
        // Still the third quarter as the day before: no marker.
        {"20261201", 58, 160, ""},
    };
    std::vector<Candle> candles = {{"20220101", 100}};  // reports 2021Q3: before the data
    for (const Case& c : cases)
        candles.push_back({c.date, 100});
    FillCandles(candles);
    AnalyseFluidUI* page = OpenFluid();
    const std::vector<ValuationRow>& rows = page->GetDailyRows();
    // There is one candle more than there are cases: the day before the data has no window and
    // yields no row, so the rows line up with the cases by index.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.date);
        EXPECT_EQ(rows[i].label, c.date);
        // In a daily row value[0] is the PER, [1] the four-quarter earnings, [2] the close, [3]
        // the PBR and [4] the book value. The other tests read the rows by the same indexes.
        EXPECT_FLOAT_EQ(rows[i].value[1], c.eps4);
        EXPECT_FLOAT_EQ(rows[i].value[0], 100 / c.eps4);
        EXPECT_FLOAT_EQ(rows[i].value[2], 100);
        EXPECT_FLOAT_EQ(rows[i].value[4], c.book);
        EXPECT_FLOAT_EQ(rows[i].value[3], 100 / c.book);
        EXPECT_EQ(rows[i].marker, c.marker);
    }
}

// Missing quarters count as empty ones, so that a window always spans four consecutive quarters,
// and records whose key is no quarter leave no trace in the sums.
TEST_F(AnalyseFluidTest, QuarterGapsAndBadRecords)
{
    const std::vector<Quarter> four = {{"202304", 4, 40}, {"202303", 3, 30}, {"202302", 2, 20}, {"202301", 1, 10}};
    // Traced for the long gap: the quarters from 2022Q2 on earn 4, 2, 1, then five times 0, then
    // 100. 20220901 reports 2022Q2 and gets 4 + 2 + 1 + 0 = 7, the next days get 3, 1 and 0.
    // 20240601 reports 2024Q1, past the start of the last window, and so takes that one: 0 + 0 + 0
    // + 100.
    struct Case {
        const char* what;
        std::vector<Quarter> quarters;
        // A candle that reports a quarter before the data gives no row, so this list can be longer
        // than the expected one. With exactly four quarters, 20230101 is dropped while 20230601
        // and 20260101 both take the single window, 1 + 2 + 3 + 4 = 10.
        std::vector<Candle> candles;
        // The four-quarter earnings each candle gets, in order; empty: no rows.
        std::vector<float> eps4;
    } const cases[] = {
        // Q4 2022 then Q2 2024: the four quarters of 2023 and Q1 2024 come
        // between, empty, in order.
        {"a gap of more than a year",
         {{"202402", 100, 50}, {"202204", 1, 50}, {"202203", 2, 50}, {"202202", 4, 50}},
         {{"20220901", 10}, {"20221201", 10}, {"20230401", 10}, {"20230601", 10}, {"20240601", 10}},
         {7, 3, 1, 0, 100}},
        {"exactly four quarters", four, {{"20230101", 10}, {"20230601", 10}, {"20260101", 10}}, {10, 10}},
        {"keys that are no quarter are skipped",
         {{"", 99, 9}, {"2024Q1", 99, 9}, four[0], {"202305", 99, 9}, four[1], {"abc", 99, 9}, four[2],
          {"000001", 99, 9}, four[3]},
         {{"20230601", 10}},
         {10}},
        {"fewer than four quarters", {four[0], four[1], four[2]}, {{"20230601", 10}}, {}},
        {"no performance data", {}, {{"20230601", 10}}, {}},
        {"no candles", four, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillQuarters(c.quarters);
        FillCandles(c.candles);
        AnalyseFluidUI* page = OpenFluid();
        const std::vector<ValuationRow>& rows = page->GetDailyRows();
        // The sizes must match before the loop, which indexes the expected list by row.
        ASSERT_EQ(rows.size(), c.eps4.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_FLOAT_EQ(rows[i].value[1], c.eps4[i]) << i;
            // A window sum of 0 or below gives PER 0.
            EXPECT_EQ(rows[i].value[0] == 0, c.eps4[i] <= 0) << i;
        }
        page->Close();
        Run(0.05f);
    }
}

// For a repeated quarter the record nearest the old end of the list wins: 202301 counts as 1, not
// 90. The later 202302 with 50 comes after 202304 and is dropped too, which leaves 1 + 2 + 0 + 4 =
// 7 and the book value of 202304, 40.
TEST_F(AnalyseFluidTest, RepeatedAndOlderQuartersAreSkipped)
{
    // Oldest first: 202301, 202301 again, 202302, 202304, then 202302 again.
    // Kept: 202301, 202302, the missing 202303 and 202304, one window of 7.
    FillQuarters({{"202302", 50, 20}, {"202304", 4, 40}, {"202302", 2, 20}, {"202301", 90, 10}, {"202301", 1, 10}});
    FillDays(50, 2024, 6, 1, [](int) { return 28.0f; });
    AnalyseFluidUI* page = OpenFluid();
    ASSERT_EQ(page->GetDailyRows().size(), 50u);
    for (const ValuationRow& r : page->GetDailyRows()) {
        EXPECT_FLOAT_EQ(r.value[1], 7.0f) << r.label;
        EXPECT_FLOAT_EQ(r.value[4], 40.0f) << r.label;
    }
    // Keys that jump back and forth by thousands of years insert each gap
    // once at most.
    std::vector<Quarter> jumps;
    // The list is newest first, so the oldest entry, at i = 199, is 100001 and the next 999904.
    // The years 1000 to 9999 hold 36000 quarters, of which 35998 are filled in as empty. Repeating
    // that for each of the hundred jumps would make the list grow without need.
    for (int i = 0; i < 200; ++i)
        jumps.push_back({i % 2 ? "100001" : "999904", 1, 1});
    FillQuarters(jumps);
    // Hiding and showing the page makes it read the replaced list, since no completion event is
    // sent here. The update then passes the delay.
    page->SetVisible(false);
    page->SetVisible(true);
    page->Update(0.02f);
    // The days fall among the empty quarters between the two.
    ASSERT_EQ(page->GetDailyRows().size(), 50u);
    EXPECT_EQ(page->GetDailyRows()[0].value[1], 0.0f);
}

// 2022Q1 .. 2025Q4 as FillSixteenQuarters, but 2025Q1 lost 40: windows 9 and
// 10 sum to -7 and -3, so the days that take them have PER 0.
class AnalyseFluidAveragesTest : public AnalyseFluidTest {
protected:
    // A fatal assertion in the base only leaves the base's own function, so the failure has to be
    // checked here before the lists are filled.
    void SetUp() override
    {
        AnalyseFluidTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<Quarter> quarters;
        // Runs from the newest quarter to the oldest, the order FillQuarters expects. j = 12 is
        // 2025Q1. Window 11 comes to 12 - 40 + 14 + 15 = 1 and window 12 to 5, so PER turns
        // positive again there, while the book values keep rising by 10.
        for (int j = 15; j >= 0; --j)
            quarters.push_back({QuarterKey(2022 + j / 4, j % 4 + 1), j == 12 ? -40.0 : j + 1.0, 10.0 * (j + 1)});
        FillQuarters(quarters);
        FillDays(300, 2025, 12, 1, [](int i) { return 50.0f + static_cast<float>(i % 37); });
    }
};

// Works the averages out anew from the daily rows and compares them with the page's. The 300 days
// begin on 20250205, and those up to 31 March take window 10 with its loss, so the first 55 rows
// have PER 0. The first 60-day average, at index 59, therefore divides by 5 and not by 60.
TEST_F(AnalyseFluidAveragesTest, EachWindowAveragesOnlyPositiveMultiples)
{
    AnalyseFluidUI* page = OpenFluid();
    // The longest period covers all 300 days, so the number of band rows depends on the window
    // alone.
    page->OnDateButtonClick(page->GetWidget("DateButton2"));
    int zeros = 0;
    for (const ValuationRow& r : page->GetDailyRows())
        zeros += r.value[0] == 0;
    // Without a row of PER 0 the test could not tell an average over the positive multiples from
    // one over the whole window.
    ASSERT_GT(zeros, 0);
    for (int k = 0; k < 3; ++k) {
        const int window = AnalyseFluidUI::kWindows[k];
        SCOPED_TRACE(window);
        page->OnFilterButtonClick(page->GetWidget(("FilterButton" + std::to_string(k)).c_str()));
        EXPECT_EQ(page->GetWindow(), window);
        const std::vector<ValuationRow>& rows = page->GetDailyRows();
        ASSERT_EQ(rows.size(), 300u);
        for (size_t i = 0; i < rows.size(); ++i) {
            // PER and PBR are counted apart, because a day with a loss drops out of the first
            // average but still counts in the second.
            double per = 0, pbr = 0;
            int perCount = 0, pbrCount = 0;
            // The first full window ends at index window - 1: for 60 days i = 59 and j runs from 0
            // to 59. Earlier rows keep a count of 0 and are expected to have an average of 0.
            if (i + 1 >= static_cast<size_t>(window)) {
                for (size_t j = i + 1 - static_cast<size_t>(window); j <= i; ++j) {
                    if (rows[j].value[0] > 0)
                        per += rows[j].value[0], ++perCount;
                    if (rows[j].value[3] > 0)
                        pbr += rows[j].value[3], ++pbrCount;
                }
            }
            // The sums here are added up in double and the page's figures may be rounded
            // differently, hence a tolerance in place of an exact match.
            ASSERT_NEAR(rows[i].avgPer, perCount ? per / perCount : 0.0, 1e-4) << i;
            ASSERT_NEAR(rows[i].avgPbr, pbrCount ? pbr / pbrCount : 0.0, 1e-4) << i;
        }
        // Rows before a full window have no averages and no band rows.
        EXPECT_EQ(page->GetPerBandRows().size(), 300u - static_cast<size_t>(window) + 1);
        // For a window of 60 there are 300 - 60 + 1 = 241 band rows, and the first carries the
        // date of daily row 59.
        EXPECT_EQ(page->GetPerBandRows().front().label, rows[static_cast<size_t>(window) - 1].label);
    }
}

// A PER line is the average PER times a factor times the day's four-quarter earnings, a PBR line
// the same with the average PBR and the book value. With an average of 10, earnings of 5 and
// factor 1.2 the line lies at 60.
TEST_F(AnalyseFluidAveragesTest, BandLinesAreTheAverageMultipleTimesTheDaysFigures)
{
    AnalyseFluidUI* page = OpenFluid();
    page->OnDateButtonClick(page->GetWidget("DateButton2"));
    const std::vector<ValuationRow>& days = page->GetDailyRows();
    const std::vector<ValuationRow>& per = page->GetPerBandRows();
    const std::vector<ValuationRow>& pbr = page->GetPbrBandRows();
    ASSERT_EQ(per.size(), pbr.size());
    ASSERT_FALSE(per.empty());
    for (size_t i = 0; i < per.size(); ++i) {
        // Band rows begin later than daily rows, so the two are matched by date and not by index.
        const ValuationRow* d = RowDated(days, per[i].label);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(pbr[i].label, per[i].label);
        EXPECT_FLOAT_EQ(per[i].price, d->value[2]);
        EXPECT_FLOAT_EQ(pbr[i].price, d->value[2]);
        EXPECT_EQ(per[i].marker, d->marker);
        for (int k = 0; k < 5; ++k) {
            EXPECT_FLOAT_EQ(per[i].multiple[k], d->avgPer * kFactors[k]);
            EXPECT_FLOAT_EQ(per[i].value[k], per[i].multiple[k] * d->value[1]);
            EXPECT_FLOAT_EQ(pbr[i].multiple[k], d->avgPbr * kFactors[k]);
            EXPECT_FLOAT_EQ(pbr[i].value[k], pbr[i].multiple[k] * d->value[4]);
        }
        // The days whose four quarters lost money have a line of 0 (below
        // three times the close) but their average still carries them.
        const bool perValid = d->avgPer > 0 && per[i].value[2] < 3 * per[i].price;
        // The five lines of a chart are valid or invalid together, decided by the middle one. An
        // average of 60 from days with earnings of 1 puts that line at 300 once earnings are 5,
        // which is more than three times a close of 86 and so invalid. The PBR lines stay near the
        // price and remain valid.
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(per[i].valid[k], perValid) << per[i].label;
            EXPECT_TRUE(pbr[i].valid[k]) << pbr[i].label;
        }
    }
}

// The start is the last day's date moved back by one, two or three years, and that date itself is
// left out: from 20260315, one year keeps the days from 20250316 on. The data begins on
// 2023-01-01, so the first full 60-day window ends on 2023-03-01, before the earliest start, and
// the period alone decides the first row.
TEST_F(AnalyseFluidTest, APeriodKeepsTheDaysAfterTheSameDateYearsBefore)
{
    FillSixteenQuarters();
    // 2023-01-01 .. 2026-03-15, one close a day.
    FillDays(1170, 2026, 3, 15, [](int i) { return 40.0f + static_cast<float>(i % 11); });
    AnalyseFluidUI* page = OpenFluid();
    ASSERT_EQ(page->GetDailyRows().back().label, "20260315");
    struct Case {
        int button;
        const char* after;
    } const cases[] = {{0, "20250315"}, {1, "20240315"}, {2, "20230315"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        page->OnDateButtonClick(page->GetWidget(("DateButton" + std::to_string(c.button)).c_str()));
        EXPECT_EQ(page->GetPeriodIndex(), c.button);
        const std::vector<ValuationRow>& rows = page->GetPerBandRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_GT(rows.front().label, std::string(c.after));
        // The first day after that date is there (its average is above 0).
        const ValuationRow* next = RowDated(page->GetDailyRows(), rows.front().label);
        ASSERT_NE(next, nullptr);
        // The daily row just before the first band row must be the excluded date itself, which
        // shows that no day in between was lost.
        EXPECT_EQ(next - page->GetDailyRows().data() - 1,
                  RowDated(page->GetDailyRows(), c.after) - page->GetDailyRows().data());
    }
    // A control that is no DateButton leaves none down: the last day only is
    // after the start, so no day is kept.
    page->OnDateButtonClick(nullptr);
    EXPECT_TRUE(page->GetPerBandRows().empty());
}

// With one close of 1 among 60s, the day's own 60-day average puts the middle line at (59 * 60 +
// 1) / 60, about 59. That is more than three times the close of 1, so the lines of that day are
// invalid in both charts.
TEST_F(AnalyseFluidTest, ACloseFarBelowTheMiddleLineInvalidatesThatChartsLinesButKeepsThePrice)
{
    FillSixteenQuarters();
    FillDays(120, 2025, 12, 1, [](int i) { return i == 100 ? 1.0f : 60.0f; });
    AnalyseFluidUI* page = OpenFluid();
    const std::vector<ValuationRow>& per = page->GetPerBandRows();
    const std::vector<ValuationRow>& pbr = page->GetPbrBandRows();
    const std::string spike = page->GetDailyRows()[100].label;
    const ValuationRow* p = RowDated(per, spike);
    const ValuationRow* b = RowDated(pbr, spike);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(p->price, 1.0f);
    EXPECT_FLOAT_EQ(b->price, 1.0f);
    for (int k = 0; k < 5; ++k) {
        EXPECT_FALSE(p->valid[k]) << k;
        EXPECT_FALSE(b->valid[k]) << k;
        // The day before the spike must keep its lines. It exists because the spike is daily row
        // 100 and band rows begin at daily row 59, which makes it band row 41.
        EXPECT_TRUE(per[static_cast<size_t>(p - per.data() - 1)].valid[k]) << k;
    }
}

// The bottom is the step at or below the lowest value, while the top lies above the highest even
// when that falls on a step: 7 alone gives 8 and 7, and a highest value of 3 gives 4.
TEST(AnalyseFluidScaleTest, WholeStepsFromBelowTheLowestToAboveTheHighest)
{
    struct Case {
        const char* what;
        // A lowest value above the highest, as in the last case, stands for an empty range: it
        // gives no labels, and top and bottom are both 0.
        float lo, hi;
        float top, bottom;
        std::vector<std::string> texts;
    } const cases[] = {
        {"a range under 5 steps by 1", 1.2f, 4.9f, 5, 1, {"5", "4", "3", "2", "1"}},
        {"a lowest value below 0 goes one step lower", -0.5f, 3.0f, 4, -1, {"4", "3", "2", "1", "0", "-1"}},
        {"a wider range", 12, 87, 100, 0, {"100", "80", "60", "40", "20", "0"}},
        {"one value", 7, 7, 8, 7, {"8", "7"}},
        {"no value at all", 999999, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ValuationSeries::AxisScale scale = ValuationSeries::MakeAxisScale(c.lo, c.hi, 300);
        EXPECT_EQ(scale.top, c.top);
        EXPECT_EQ(scale.bottom, c.bottom);
        std::vector<std::string> texts;
        for (const ValuationSeries::AxisLabel& label : scale.labels)
            texts.push_back(label.text);
        EXPECT_EQ(texts, c.texts);
        // With no labels, front() and back() below would be undefined.
        if (scale.labels.empty())
            continue;
        // Labels run from the top down in pixels: the first sits at 0 and the last at the chart
        // height passed in, 300.
        EXPECT_EQ(scale.labels.front().y, 0);
        EXPECT_EQ(scale.labels.back().y, 300);
    }
}

TEST_F(AnalyseFluidTest, AChartWithNoValidLineAndNoPriceGetsNoScale)
{
    FillSixteenQuarters();
    // A year of closes, then, over a year later, five days without a close:
    // the one-year period holds only those, all lines invalid.
    std::vector<Candle> candles;
    // Added oldest first: i = 0 lies 199 days before 20240630. These closes give the later days
    // without a close an average above 0, which is why those days still become band rows.
    for (int i = 0; i < 200; ++i)
        candles.push_back({DateKey(2024, 6, 30, 199 - i), 50.0f});
    for (int i = 0; i < 5; ++i)
        candles.push_back({DateKey(2025, 12, 5, 4 - i), 0.0f});
    FillCandles(candles);
    AnalyseFluidUI* page = OpenFluid();
    ASSERT_EQ(page->GetPerBandRows().size(), 5u);
    EXPECT_TRUE(page->GetPerAxisLabels().empty());
    EXPECT_TRUE(page->GetPbrAxisLabels().empty());
    // Equal top and bottom mean that there is no scale. The y of a price is found by dividing by
    // their difference, so the cursor gets -1 here and no computed position.
    EXPECT_EQ(page->GetPerAxisTop(), page->GetPerAxisBottom());
    // The cursor still steps over the rows, with no line to place.
    DoubleClick(page, RowX(page, 2));
    EXPECT_TRUE(page->IsCursorActive());
    EXPECT_EQ(page->GetCursorYPer(), -1);
    EXPECT_TRUE(Send(page, 19, 40));
}

// Opens the page with 200 days, which fit into the one-year period. With a window of 60 that
// leaves 200 - 60 + 1 = 141 band rows, so the cursor index runs from 0 to 140 in these tests.
class AnalyseFluidCursorTest : public AnalyseFluidTest {
protected:
    void SetUp() override
    {
        AnalyseFluidTest::SetUp();
        if (HasFatalFailure())
            return;
        FillSixteenQuarters();
        FillDays(200, 2025, 12, 1, [](int i) { return 50.0f + static_cast<float>(i % 9); });
        page = OpenFluid();
        ASSERT_EQ(page->GetPerBandRows().size(), 141u);
    }
    AnalyseFluidUI* page = nullptr;
};

TEST_F(AnalyseFluidCursorTest, ADoubleClickPlacesTheCursorAndFillsTheReadouts)
{
    DoubleClick(page, RowX(page, 3));
    ASSERT_TRUE(page->IsCursorActive());
    EXPECT_EQ(page->GetCursorIndex(), 3);
    EXPECT_TRUE(ReadoutsVisible(page));
    const ValuationRow& p = page->GetPerBandRows()[3];
    const ValuationRow& b = page->GetPbrBandRows()[3];
    // The cursor snaps to the row's own x. Its y in each chart follows the price and no band line:
    // on a scale from 100 to 0 over 300 pixels, a price of 55 lies at 135, cut to a whole pixel.
    EXPECT_EQ(page->GetCursorX(), RowX(page, 3));
    Control* per = page->GetWidget("PerPanel");
    EXPECT_EQ(page->GetCursorYPer(),
              static_cast<int>((page->GetPerAxisTop() - p.price) * per->Height /
                               (page->GetPerAxisTop() - page->GetPerAxisBottom())));
    EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, p.label);
    // Placing the cursor only marks the read-outs as pending; the next update writes their text,
    // even with no time passed.
    page->Update(0.0f);
    // Viewers ending in 0 belong to the PER chart, those ending in 1 to the PBR chart. The left
    // ones show price, window length and average multiple, the right ones the values of the five
    // lines.
    struct Case {
        const char* viewer;
        std::string text;
    } const cases[] = {
        {"LHTMLViewer0", StringPreset::GetString(2381, static_cast<double>(p.price), 60,
                                                 static_cast<double>(p.multiple[2]))},
        {"LHTMLViewer1", StringPreset::GetString(2382, static_cast<double>(b.price), 60,
                                                 static_cast<double>(b.multiple[2]))},
        {"RHTMLViewer0", StringPreset::GetString(2384, static_cast<double>(p.value[0]), static_cast<double>(p.value[1]),
                                                 static_cast<double>(p.value[2]), static_cast<double>(p.value[3]),
                                                 static_cast<double>(p.value[4]))},
        {"RHTMLViewer1", StringPreset::GetString(2384, static_cast<double>(b.value[0]), static_cast<double>(b.value[1]),
                                                 static_cast<double>(b.value[2]), static_cast<double>(b.value[3]),
                                                 static_cast<double>(b.value[4]))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        auto* viewer = dynamic_cast<HTMLViewer*>(page->GetWidget(c.viewer));
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->Document.Lines(), (std::vector<std::string>{"<b>", c.text, "</b>"}));
    }
    // A second double click ends it and hides the read-outs.
    DoubleClick(page, RowX(page, 3));
    EXPECT_FALSE(page->IsCursorActive());
    EXPECT_FALSE(ReadoutsVisible(page));
}

// Every colour swatch beside a chart is named: the label beside it reads the
// band whose colour the swatch shows, sits on the swatch's middle just right
// of it and inside the page, clear of the other names, at every size; the
// names give way to the read-outs that take their column.
TEST_F(AnalyseFluidCursorTest, EachSwatchIsNamedByTheBandOfItsColour)
{
    // Name k covers the band between factors k and k + 1, so the five lines have four names.
    const char* const bandNames[4] = {"0.618~0.8倍", "0.8~1.0倍", "1.0~1.2倍", "1.2~1.382倍"};
    auto near = [](const Color& a, const Color& b) {
        return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
    };
    struct Size {
        const char* name;
        int width, height;  // 0: as opened
    } const sizes[] = {{"as opened", 0, 0}, {"small", 980, 610}, {"large", 1620, 900}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        if (size.width > 0)
            page->ResizeTo(size.width, size.height);
        for (const char* chart : {"Per", "Pbr"}) {
            const std::vector<Color>& colours = std::string(chart) == "Per" ? page->GetPerColors() : page->GetPbrColors();
            ASSERT_GE(colours.size(), 4u);
            std::vector<const Label*> names;
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(std::string(chart) + " swatch " + std::to_string(i));
                auto* swatch = dynamic_cast<Panel*>(Widget(page, std::string(chart) + "Button" + std::to_string(i)));
                ASSERT_NE(swatch, nullptr);
                // The band is found by the swatch's colour, so the test holds whichever order the
                // swatches are stacked in. It stays -1 when no colour fits.
                int band = -1;
                for (int k = 0; k < 4; ++k)
                    if (near(swatch->Color, colours[static_cast<size_t>(k)]))
                        band = k;
                ASSERT_GE(band, 0) << "the swatch shows no band's colour";
                auto* name = dynamic_cast<Label*>(page->GetWidget((std::string(chart) + "BandLabel" + std::to_string(i)).c_str()));
                ASSERT_NE(name, nullptr);
                EXPECT_TRUE(name->Visible);
                EXPECT_EQ(name->Caption, bandNames[band]);
                const int middle = swatch->Top + swatch->Height / 2;
                EXPECT_LE(name->Top, middle);
                EXPECT_GE(name->Top + name->Height, middle);
                EXPECT_GE(name->Left, swatch->Left + swatch->Width);
                EXPECT_LE(name->Left, swatch->Left + 2 * swatch->Width + 4);
                EXPECT_LE(name->Left + name->Width, page->GetWidget("BgPanel")->Left + page->GetWidget("BgPanel")->Width);
                // Two names are clear of each other when one starts at or below the end of the
                // other. The list starts anew for each chart, so only names of the same chart are
                // compared.
                for (const Label* other : names)
                    EXPECT_TRUE(name->Top >= other->Top + other->Height || other->Top >= name->Top + name->Height);
                names.push_back(name);
            }
        }
    }
    // Counts over both charts, so 8 means that every name shows and 0 that none does; a partly
    // hidden set would fail both checks.
    auto namesShown = [this] {
        int shown = 0;
        for (const char* chart : {"Per", "Pbr"})
            for (int i = 0; i < 4; ++i)
                shown += page->GetWidget((std::string(chart) + "BandLabel" + std::to_string(i)).c_str())->Visible ? 1 : 0;
        return shown;
    };
    DoubleClick(page, RowX(page, 3));
    ASSERT_TRUE(ReadoutsVisible(page));
    EXPECT_EQ(namesShown(), 0);
    DoubleClick(page, RowX(page, 3));
    ASSERT_FALSE(ReadoutsVisible(page));
    EXPECT_EQ(namesShown(), 8);
}

TEST_F(AnalyseFluidCursorTest, KeysMoveTheCursorWithinTheRowsAndAreAllTaken)
{
    // Off: keys go on to the screen base.
    EXPECT_FALSE(Send(page, 19, 39));
    DoubleClick(page, RowX(page, 0));
    page->Update(0.0f);
    auto* left = dynamic_cast<HTMLViewer*>(page->GetWidget("LHTMLViewer0"));
    // A copy of the text at the first row, taken after the update that wrote it. The cases below
    // stay on that row, so the text must not change.
    const std::vector<std::string> shown = left->Document.Lines();
    const int yPer = page->GetCursorYPer(), yPbr = page->GetCursorYPbr();
    const int last = static_cast<int>(page->GetPerBandRows().size()) - 1;
    // The cases build on one another, and dy is counted from the starting y, not from the step
    // before: two downs and one up leave 1. Key codes 37 to 40 are left, up, right and down.
    struct Case {
        const char* what;
        int key;
        int index, dy;
        bool pending;
    } const cases[] = {
        {"left at the first row stays", 37, 0, 0, true},
        {"down moves both lines", 40, 0, 1, false},
        {"down again", 40, 0, 2, false},
        {"up", 38, 0, 1, false},
        {"another key", 65, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Send(page, 19, c.key));
        EXPECT_EQ(page->GetCursorIndex(), c.index);
        EXPECT_EQ(page->GetCursorYPer(), yPer + c.dy);
        EXPECT_EQ(page->GetCursorYPbr(), yPbr + c.dy);
        Control* per = page->GetWidget("PerPanel");
        const float top = page->GetPerAxisTop(), bottom = page->GetPerAxisBottom();
        // Once moved, the line no longer stands for the price, and its value is read back from the
        // pixel: at y = 136 of 300 on a scale from 100 to 0 it is about 54.67.
        if (c.dy != 0) {
            EXPECT_FLOAT_EQ(page->GetCursorValuePer(), top - (top - bottom) * (yPer + c.dy) / per->Height);
        }
        // Up and down leave the read-outs as they were.
        EXPECT_EQ(page->IsReadoutPending(), c.pending);
        // Clears the pending mark that the left key sets even when the row stays the same, so the
        // next case starts without one.
        page->Update(0.0f);
        EXPECT_EQ(left->Document.Lines(), shown);
    }
    EXPECT_TRUE(Send(page, 19, 39));
    EXPECT_EQ(page->GetCursorIndex(), 1);
    EXPECT_TRUE(page->IsReadoutPending());
    // More presses than there are rows left, so the index has to stop at the last row; each
    // surplus key still counts as handled.
    for (int i = 0; i < last + 5; ++i)
        EXPECT_TRUE(Send(page, 19, 39));
    EXPECT_EQ(page->GetCursorIndex(), last);
    EXPECT_EQ(page->GetCursorX(), RowX(page, last));
}

TEST_F(AnalyseFluidCursorTest, PointerHitsAndMisses)
{
    Control* per = page->GetWidget("PerPanel");
    // A double click on no row shows the read-outs without a cursor.
    DoubleClick(page, -50);
    EXPECT_FALSE(page->IsCursorActive());
    EXPECT_TRUE(ReadoutsVisible(page));
    // A double click switches the read-outs on and off, so a second miss takes them away again
    // before the next hit is tried.
    DoubleClick(page, -50);
    // Beyond the right edge: the last row.
    DoubleClick(page, per->Width + 30);
    EXPECT_TRUE(page->IsCursorActive());
    EXPECT_EQ(page->GetCursorIndex(), 140);
    page->OnChartMouseMove(per, RowX(page, 7), 10);
    EXPECT_EQ(page->GetCursorIndex(), 7);
    // A move that meets no row leaves the cursor where it was, unlike a double click there, which
    // places none.
    page->OnChartMouseMove(per, -50, 10);
    EXPECT_EQ(page->GetCursorIndex(), 7);
}

// The cursor's index refers to the band rows, so an action that rebuilds them ends the cursor.
// Only a new period and a stock change take the read-outs away as well.
TEST_F(AnalyseFluidCursorTest, RebuildsEndTheCursorAndOnlySomeHideTheReadouts)
{
    struct Case {
        const char* what;
        std::function<void()> rebuild;
        bool readouts;
    } const cases[] = {
        {"a window", [this] { page->OnFilterButtonClick(page->GetWidget("FilterButton1")); }, true},
        {"a resize", [this] { page->ResizeTo(1400, 900); }, true},
        {"new performance data", [this] { Send(page, 173, 0); }, true},
        {"a period", [this] { page->OnDateButtonClick(page->GetWidget("DateButton1")); }, false},
        {"a stock change", [this] { Send(page, 35, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DoubleClick(page, RowX(page, 2));
        ASSERT_TRUE(page->IsCursorActive());
        c.rebuild();
        // Some of the actions rebuild at once and others after the delay; this update is long
        // enough for both.
        page->Update(0.02f);
        EXPECT_FALSE(page->IsCursorActive());
        EXPECT_EQ(page->GetCursorX(), -1);
        EXPECT_EQ(ReadoutsVisible(page), c.readouts);
        // The cases that keep the read-outs would otherwise leave them shown, and the double click
        // of the next case would meet a different state.
        page->ShowReadouts(false);
    }
}

// Showing the page again treats the two choices differently: the period and its pressed button
// stay, while the window goes back to 60 and its first button. The buttons must agree with the
// values in both cases.
TEST_F(AnalyseFluidCursorTest, ASecondShowingKeepsThePeriodAndReturnsToWindowSixty)
{
    page->OnDateButtonClick(page->GetWidget("DateButton2"));
    page->OnFilterButtonClick(page->GetWidget("FilterButton2"));
    EXPECT_EQ(page->GetWindow(), 240);
    // A control that is no FilterButton changes nothing.
    page->OnFilterButtonClick(page->GetWidget("DateButton0"));
    EXPECT_EQ(page->GetWindow(), 240);
    EXPECT_TRUE(Down(page, "FilterButton2"));
    page->SetVisible(false);
    page->SetVisible(true);
    EXPECT_EQ(page->GetPeriodIndex(), 2);
    EXPECT_TRUE(Down(page, "DateButton2"));
    EXPECT_FALSE(Down(page, "DateButton0"));
    EXPECT_EQ(page->GetWindow(), 60);
    EXPECT_TRUE(Down(page, "FilterButton0"));
    EXPECT_FALSE(Down(page, "FilterButton2"));
}

// While hidden the page handles neither keys nor replies. The index still being 2 also shows that
// hiding alone does not reset the cursor.
TEST_F(AnalyseFluidCursorTest, AHiddenPageIgnoresEveryEvent)
{
    DoubleClick(page, RowX(page, 2));
    page->SetVisible(false);
    EXPECT_FALSE(Send(page, 19, 39));
    EXPECT_FALSE(Send(page, 173, 0));
    EXPECT_EQ(page->GetCursorIndex(), 2);
}

TEST_F(AnalyseFluidCursorTest, TheInfoButtonShowsThreeStringsInOrder)
{
    Control* info = page->GetWidget("InfoButton");
    // The button's hint holds the number of the first string, and the other two follow it
    // directly. A hint that is no number makes stoi throw and fails the test.
    const int id = std::stoi(info->Hint);
    Click(info);
    WarningUI* warning = page->GetWarning();
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->IsVisible());
    const std::string text = warning->GetViewer()->Document.GetText(false);
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        const std::string line = StringPreset::GetString(id + k);
        // An empty string is found at any position, so without this check a missing text would
        // pass as present.
        ASSERT_FALSE(line.empty()) << id + k;
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << id + k;
        // The next search starts behind the match, so the three strings must appear in order and
        // without overlap.
        at = found + line.size();
    }
    // The same notice is used again.
    warning->SetVisible(false);
    Click(info);
    EXPECT_EQ(page->GetWarning(), warning);
}

}  // namespace
