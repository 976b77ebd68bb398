/*
 * Exercises the analysis report page through a fixture: a test picks a stock with Select, shows
 * the page, steps time with Frames and answers requests with Send, while services.calls records
 * the requests in order. The page asks for candles, performance, dividends, revenue and capital
 * expenditure in turn, each after the completion of the one before. Builders turn the lists held
 * by the GameCenter into numbered row tables, and the tab and quarter buttons choose which of
 * these are shown. Data must be in the lists before a tab is selected or a builder called, so
 * tests that add data later select the tab again.
 */
#include "analysereportfixture.h"

#include "Vexo/widgets/checkbox.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/fundamentals/fundamentalspages.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/shell/gamecenterpagedata.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Formats expected figures through the preset string table, so the cell tests follow its number
// format instead of repeating literals.
std::string Number(double value) { return StringPreset::GetString(9, value); }

}  // namespace

// ---- layout ----

TEST_F(AnalyseReportFixture, TheLayoutHoldsEveryBoundObjectWithTheHeadersOfItsTable)
{
    EXPECT_EQ(screen->GetLayoutFile(), "analysereportui.xml");
    enum class Kind { Panel, Label, Button, Scroll, Check, List };
    std::vector<std::pair<std::string, Kind>> names = {
        {"BgPanel", Kind::Panel},         {"LeftBasePanel", Kind::Panel}, {"RightBasePanel", Kind::Panel},
        {"LeftTitleLabel", Kind::Label},  {"RightTitleLabel", Kind::Label}, {"TopPanel", Kind::Panel},
        {"LNumLabel", Kind::Label},       {"LTitleLabel", Kind::Label},   {"RTitleLabel", Kind::Label},
        {"DateLabel", Kind::Label},       {"RNumLabel", Kind::Label},     {"XPanel", Kind::Panel},
        {"XLabel", Kind::Label},          {"YPanel", Kind::Panel},        {"YLabel", Kind::Label},
        {"Description", Kind::Panel},
    };
    // Adds the names prefix0 to prefix(count - 1): family("Title1Label", 2) requires Title1Label0
    // and Title1Label1.
    auto family = [&](const char* prefix, int count, Kind kind) {
        for (int i = 0; i < count; ++i)
            names.push_back({prefix + std::to_string(i), kind});
    };
    for (const char* chart : {"ChartPanel", "ChartLPanel", "RChartPanel", "RChartLPanel"})
        family(chart, 2, Kind::Panel);
    family("ButtonPanel", 3, Kind::Panel);
    family("SeperatePanel", 4, Kind::Panel);
    family("Title0Label", 4, Kind::Label);
    family("Data0Label", 3, Kind::Label);
    for (const char* row : {"Title1Label", "Data1Label", "Title2Label", "Data2Label"})
        family(row, 2, Kind::Label);
    family("SeasonLButton", 2, Kind::Button);
    family("SeasonRButton", 2, Kind::Button);
    family("ScrollBar", 2, Kind::Scroll);
    family("FuncButton", 7, Kind::Button);
    family("BitCheckBox", 5, Kind::Check);
    family("RCheckBox", 5, Kind::Check);
    family("BtnLabel", 3, Kind::Label);
    for (const auto& name : names) {
        Control* control = Named(screen, name.first.c_str());
        // A missing name ends the test here and is named in the message, so the casts below judge
        // only the type of a control that exists.
        ASSERT_NE(control, nullptr) << name.first;
        switch (name.second) {
        case Kind::Label: EXPECT_NE(dynamic_cast<Label*>(control), nullptr) << name.first; break;
        case Kind::Button: EXPECT_NE(dynamic_cast<Button*>(control), nullptr) << name.first; break;
        case Kind::Scroll: EXPECT_NE(dynamic_cast<ScrollBar*>(control), nullptr) << name.first; break;
        case Kind::Check: EXPECT_NE(dynamic_cast<CheckBox*>(control), nullptr) << name.first; break;
        case Kind::List: EXPECT_NE(dynamic_cast<ListBox*>(control), nullptr) << name.first; break;
        // A panel only has to exist; its class is not checked, unlike that of the other kinds.
        case Kind::Panel: break;
        }
    }
    // The position in this array is the list box id: entry 0 must be what GetListBox(0) returns,
    // and so on. Adding, removing or reordering ids means changing this table too, since the loop
    // runs to kListBoxes and indexes it without a bounds check.
    const std::pair<const char*, size_t> headers[] = {
        {"IncomeListBox", 5}, {"EpsListBox", 5},     {"YearDividListBox", 6}, {"SeasonDividListBox", 6},
        {"LossListBox", 6},   {"ProfitListBox", 7},  {"FinanceListBox", 4},   {"ContractListBox", 4},
        {"ExpendListBox", 4}, {"ManageListBox", 6},  {"AssetsListBox", 6},    {"CashListBox", 5},
        {"DebtsListBox", 4},  {"NetvalueListBox", 3},
    };
    for (int id = 0; id < AnalyseReportUI::kListBoxes; ++id) {
        auto* list = Widget<ListBox>(headers[id].first);
        ASSERT_NE(list, nullptr) << headers[id].first;
        // The lookup by name and the lookup by id must give the same object, which ties the names
        // in the layout to the ids used in the code.
        EXPECT_EQ(list, screen->GetListBox(id)) << headers[id].first;
        EXPECT_EQ(list->Headers.size(), headers[id].second) << headers[id].first;
    }
}

TEST_F(AnalyseReportFixture, TheStockFrameMakesTheReportPageInPlaceOfItsPlaceholder)
{
    // The registration has to come before the factory is asked, as both calls below look the page
    // up by its name.
    RegisterFundamentalsPages();
    EXPECT_TRUE(PageFactory::IsRegistered("AnalyseReportUI"));
    CustomUI* page = PageFactory::Create("AnalyseReportUI", PageFactory::Args{frame, 0});
    auto* report = dynamic_cast<AnalyseReportUI*>(page);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetHost(), frame);
    // The page was made by this test through the factory, so the test deletes it itself.
    delete page;
}

// ---- the request chain ----

TEST_F(AnalyseReportFixture, ShowingAsksForEachListAfterThePreviousCompletion)
{
    Select(kListed);
    Show();
    // One frame of 0.05 s is short of the 0.1 s wait; the next one brings the total to 0.11 s and
    // releases the request.
    Frames(1, 0.05f);
    EXPECT_TRUE(services.calls.empty()) << "the candles wait 0.1 s";
    Frames(1, 0.06f);
    ASSERT_EQ(services.calls, std::vector<std::string>{"candles 2330"});
    // Twenty frames make a full second, ten times the first delay, so a chain driven by time alone
    // would have gone on by now.
    Frames(20, 0.05f);
    EXPECT_EQ(services.calls.size(), 1u) << "nothing more until the candles arrive";

    // Each row pairs a completion event with the request it must release. The test sends events
    // only and leaves the lists empty, because a step whose list is already held passes on without
    // asking.
    const struct {
        int event;
        const char* next;
    } steps[] = {
        {GameCenter::kMsgCandles, "performance 2330"},
        {GameCenter::kMsgPerformanceData, "dividends 2330"},
        {GameCenter::kMsgSeasonDividends, "revenue 2330"},
        {GameCenter::kMsgMonthlyRevenue, "capex 2330"},
    };
    for (const auto& step : steps) {
        services.calls.clear();
        // The second argument is the result code, 0 for success; the third carries the candle
        // period and matters for the candle event, so the other steps pass 0.
        EXPECT_TRUE(Send(step.event, 0, step.event == GameCenter::kMsgCandles ? GameCenter::kCandleDay : 0));
        // 0.005 s is under the 0.01 s step delay, and the 0.006 s that follow make 0.011 s, just
        // over it.
        Frames(1, 0.005f);
        EXPECT_TRUE(services.calls.empty()) << step.next << " waits 0.01 s";
        Frames(1, 0.006f);
        EXPECT_EQ(services.calls, std::vector<std::string>{step.next});
    }
    services.calls.clear();
    EXPECT_TRUE(Send(GameCenter::kMsgCapitalExpenditure, 0));
    Frames(10, 0.05f);
    EXPECT_TRUE(services.calls.empty()) << "the chain ends with the capital expenditure";
}

TEST_F(AnalyseReportFixture, AnEtfAsksForItsDistributionsAndShowsTheDividendTabOnly)
{
    Select(kEtf);
    Show();
    // An ETF opens on tab 1 without a click, since its other tab buttons are hidden.
    EXPECT_EQ(screen->GetCurrentTab(), 1);
    for (int i = 0; i < AnalyseReportUI::kTabs; ++i)
        EXPECT_EQ(Widget("FuncButton" + std::to_string(i))->Visible, i == 1) << i;
    // The one button left moves into the place of the first, so no gap stays where FuncButton0
    // was.
    EXPECT_EQ(Widget("FuncButton1")->Left, Widget("FuncButton0")->Left);
    Frames(1, 0.11f);
    Send(GameCenter::kMsgCandles, 0, GameCenter::kCandleDay);
    Frames(1, 0.011f);
    Send(GameCenter::kMsgPerformanceData, 0);
    Frames(1, 0.011f);
    ASSERT_FALSE(services.calls.empty());
    // The candle and performance requests are still in the list, so only the last entry is
    // compared. The third step is where the chain differs between an ETF and a plain stock.
    EXPECT_EQ(services.calls.back(), "etfdividends 0050");

    // A plain stock puts the buttons back.
    Select(kListed);
    screen->SelectTab(Widget("FuncButton0"));
    for (int i = 0; i < AnalyseReportUI::kTabs; ++i)
        EXPECT_TRUE(Widget("FuncButton" + std::to_string(i))->Visible) << i;
    // Side by side again: the second button starts where the first one ends, so the move made for
    // the ETF does not outlast it.
    EXPECT_EQ(Widget("FuncButton1")->Left, Widget("FuncButton0")->Left + Widget("FuncButton0")->Width);
}

TEST_F(AnalyseReportFixture, WithoutASymbolOrWithHeldListsNothingIsSent)
{
    Show();
    Frames(1, 0.11f);
    EXPECT_TRUE(services.calls.empty()) << "no symbol: all five steps pass in one frame";
    // The last step's countdown is no longer running either, so the empty call list does not come
    // from a chain that is still waiting.
    EXPECT_LE(screen->CapexDelay, 0.0f);

    Select(kListed);
    AddSeries(5, 10);
    auto* revenue = new GameCenter::MonthlyRevenue;
    revenue->key = "202312";
    center->MonthlyRevenueList().Append(revenue);
    auto* dividends = new GameCenter::SeasonDividendData;
    dividends->key = "2023";
    center->SeasonDividendList().Append(dividends);
    auto* capex = new GameCenter::CapitalExpenditure;
    capex->key = "2023";
    center->CapitalExpenditureList().Append(capex);
    // Starts the chain at its second step, as if the candles had just arrived. No candles were
    // added here, so starting at the first step would send a request for them.
    screen->PerformanceDelay = 0.01f;
    Frames(1, 0.02f);
    EXPECT_TRUE(services.calls.empty()) << "held lists pass on in the same frame";
}

TEST_F(AnalyseReportFixture, CompletionFailuresAskForATokenOrStopTheChain)
{
    Select(kListed);
    Show();
    Frames(1, 0.11f);
    services.calls.clear();

    // 401: a token, no box; the token restarts from the candles.
    EXPECT_TRUE(Send(GameCenter::kMsgPerformanceData, 401));
    // Comparing the whole list shows that the failed step itself was not repeated: the token is
    // the only request.
    EXPECT_EQ(services.calls, std::vector<std::string>{"token"});
    // A token that arrives does not continue at the failed step but arms the first delay again,
    // hence the 0.11 s frame and the candle request after it.
    Send(GameCenter::kMsgToken, 0);
    Frames(1, 0.11f);
    EXPECT_EQ(services.calls.back(), "candles 2330");

    // A service that answers 401 for ever: three tokens in a row (the first
    // above), then the chain rests until the next showing.
    services.calls.clear();
    // Six refusals are more than the retry limit allows. The token that succeeded above did not
    // give its retry back, so only kMaxTokenRetries - 1 further requests may appear.
    for (int i = 0; i < 6; ++i)
        Send(GameCenter::kMsgCandles, 401, GameCenter::kCandleDay);
    EXPECT_EQ(services.calls.size(), static_cast<size_t>(AnalyseReportUI::kMaxTokenRetries - 1));
    screen->SetVisible(false);
    Show();
    // Hiding and showing the page renews the retries, so this refusal asks for a token again
    // although the limit had been reached.
    Send(GameCenter::kMsgCandles, 401, GameCenter::kCandleDay);
    EXPECT_EQ(services.calls, std::vector<std::string>{"token"});

    // 500: the chain stops at that step.
    screen->SetVisible(false);
    Show();
    Frames(1, 0.11f);
    services.calls.clear();
    EXPECT_TRUE(Send(GameCenter::kMsgCandles, 500, GameCenter::kCandleDay));
    // A full second passes with neither a token request nor a next step: any retry after a 500 has
    // to come from outside the chain.
    Frames(20, 0.05f);
    EXPECT_TRUE(services.calls.empty());

    // A hidden page ignores every event.
    screen->SetVisible(false);
    // Send returns whether the page took the event. While hidden it takes neither the success nor
    // the 401, so no step is armed and no token requested.
    EXPECT_FALSE(Send(GameCenter::kMsgCandles, 0, GameCenter::kCandleDay));
    EXPECT_FALSE(Send(GameCenter::kMsgCandles, 401, GameCenter::kCandleDay));
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(AnalyseReportFixture, ADailyResetClearsTheTabAreaAfterItsDelay)
{
    Select(kListed);
    Show();
    AddSeries(5, 10);
    screen->SelectTab(Widget("FuncButton0"));
    // The table must be visible beforehand, or its disappearance after the reset would prove
    // nothing.
    ASSERT_TRUE(Widget("EpsListBox")->Visible);
    Send(kEventDailyReset, 0);
    Frames(1, 0.05f);
    EXPECT_TRUE(Widget("EpsListBox")->Visible) << "0.1 s first";
    Frames(1, 0.06f);
    EXPECT_FALSE(Widget("EpsListBox")->Visible);
    EXPECT_TRUE(screen->GetRows(1).empty());
    // The chain is armed from the candles again, and the exact match with kStartDelay means that
    // the frame which cleared the page has not yet counted any of the new delay down.
    EXPECT_FLOAT_EQ(screen->CandleDelay, AnalyseReportUI::kStartDelay);
}

// ---- tabs and columns ----

TEST_F(AnalyseReportFixture, ChartColumnsFollowTheRowCount)
{
    Select(kListed);
    Show();
    // Up to ten columns fit and the scroll range is what is left over: 7 rows show 7 with a range
    // of 0, 25 rows show 10 with a range of 25 - 10 = 15.
    const struct {
        int rows;
        int visible;
        int max;
    } cases[] = {{7, 7, 0}, {25, 10, 15}, {0, 0, 0}};
    for (const auto& c : cases) {
        // Without the clear the rows of the previous case would add to this one.
        center->PerformanceList().Clear();
        AddSeries(c.rows, 29);
        screen->SelectTab(Widget("FuncButton6"));
        auto* bar = Widget<ScrollBar>("ScrollBar0");
        EXPECT_EQ(screen->LeftVisible, c.visible) << c.rows;
        EXPECT_EQ(bar->Max, c.max) << c.rows;
        // The bar starts at its far end, where the newest columns are.
        EXPECT_EQ(bar->Position, c.max) << c.rows;
        const float width = static_cast<float>(Widget("RChartLPanel0")->Width);
        // The step divides the chart's width by the visible columns; with no rows it must be 0
        // rather than a division by zero.
        EXPECT_FLOAT_EQ(screen->LeftStep, c.visible ? width / static_cast<float>(c.visible) : 0.0f) << c.rows;
    }
}

TEST_F(AnalyseReportFixture, TabsShowTheirControlsAndQuarterButtonsChooseTheVariant)
{
    Select(kListed);
    Show();
    screen->SelectTab(Widget("FuncButton1"));
    // Tab 1 has no right chart, so the second scroll bar goes away with it.
    EXPECT_FALSE(Widget("ScrollBar1")->Visible);
    EXPECT_TRUE(Widget("YearDividListBox")->Visible);
    EXPECT_FALSE(Widget("EpsListBox")->Visible);
    screen->SelectTab(Widget("FuncButton2"));
    EXPECT_TRUE(Widget("ScrollBar1")->Visible);
    EXPECT_TRUE(Widget<Button>("SeasonLButton0")->Down);
    EXPECT_TRUE(Widget<Button>("SeasonRButton0")->Down);

    // Six quarters: six quarter rows, three four-quarter rows.
    AddSeries(6, 14);
    // The series was added after the tab had been laid out, so the tab is selected once more to
    // build its rows.
    screen->SelectTab(Widget("FuncButton2"));
    // Table 6 is the copy the left chart shows, and its length changes with the variant. A
    // four-quarter row needs three older quarters behind it, so six quarters give 6 - 3 = 3 of
    // them. A list box holds one flat list of cells, rows times columns.
    EXPECT_EQ(screen->GetRows(6).size(), 6u);
    EXPECT_EQ(Items(AnalyseReportUI::kLoss).size(), 6u * 6);
    Click(Widget("SeasonLButton1"));
    EXPECT_FALSE(Widget<Button>("SeasonLButton0")->Down);
    EXPECT_TRUE(Widget<Button>("SeasonLButton1")->Down);
    EXPECT_EQ(screen->GetRows(6).size(), 3u) << "the left chart shows the second variant";
    EXPECT_EQ(Items(AnalyseReportUI::kLoss).size(), 3u * 6) << "the loss table follows it";
    // Choosing the tab anew drops the variant picked before and puts the first button of both
    // pairs down again.
    screen->SelectTab(Widget("FuncButton2"));
    EXPECT_TRUE(Widget<Button>("SeasonLButton0")->Down);
    EXPECT_TRUE(Widget<Button>("SeasonRButton0")->Down);
    EXPECT_EQ(screen->GetRows(6).size(), 6u);

    // Tab 5: the cash table follows the right quarter buttons.
    screen->SelectTab(Widget("FuncButton5"));
    EXPECT_EQ(screen->GetRows(10).size(), 6u);
    EXPECT_EQ(Items(AnalyseReportUI::kCash).size(), 6u * 5);
    // Here the right pair is the one that matters: table 10 changes from the quarter rows to the
    // four-quarter rows, and the cash table is filled again from it.
    Click(Widget("SeasonRButton1"));
    EXPECT_EQ(screen->GetRows(10).size(), 3u);
    EXPECT_EQ(Items(AnalyseReportUI::kCash).size(), 3u * 5);

    // The unit caption of tabs 4 and 5 is not left over the dividend summary.
    EXPECT_EQ(Widget<Label>("LTitleLabel")->Caption, StringPreset::GetString(317));
    screen->SelectTab(Widget("FuncButton1"));
    // The label is shared between tabs and stays visible here, so the tab has to empty the caption
    // itself; hiding the label would not do.
    EXPECT_TRUE(Widget("LTitleLabel")->Visible);
    EXPECT_EQ(Widget<Label>("LTitleLabel")->Caption, "");
}

TEST_F(AnalyseReportFixture, TheLegendTakesTheTabsEntriesAndPaletteColours)
{
    Select(kListed);
    Show();
    screen->SelectTab(Widget("FuncButton2"));
    auto* first = Widget<CheckBox>("BitCheckBox0");
    auto* second = Widget<CheckBox>("BitCheckBox1");
    EXPECT_TRUE(first->Visible);
    EXPECT_TRUE(first->Checked);
    // The preset text has one leading character that is not part of the caption, so the comparison
    // starts at its second character and runs for the caption's length.
    EXPECT_EQ(first->Caption, StringPreset::GetString(322 + 12).substr(1, first->Caption.size()));
    EXPECT_GT(second->Left, first->Left);
    // An empty colour list ends the test before the element access below.
    ASSERT_FALSE(screen->LeftColors.empty());
    EXPECT_FLOAT_EQ(screen->LeftColors[0].r, 1.0f);
}

// ---- builders ----

TEST_F(AnalyseReportFixture, PerformanceBuildersMakeOneRowPerQuarter)
{
    Select(kListed);
    Show();
    // The second figure is the number of four-quarter rows, n - 3 but not below 0: 5 quarters give
    // 2, while 3 quarters and none give 0.
    const struct {
        int n;
        size_t fourQuarter;
    } cases[] = {{5, 2}, {3, 0}, {0, 0}};
    for (const auto& c : cases) {
        center->PerformanceList().Clear();
        AddSeries(c.n, 10);
        // The builders are called directly, without selecting a tab. On the later, shorter cases
        // they must also drop the rows of the case before.
        screen->BuildEpsRows();
        screen->BuildAssetsRows();
        screen->BuildCashRows();
        screen->BuildDebtsRows();
        screen->BuildContractRows();
        // These are the tables with one row per quarter, one for each builder called above; table
        // 12 below holds the cash builder's four-quarter sums.
        for (int table : {1, 9, 11, 16, 21})
            EXPECT_EQ(screen->GetRows(table).size(), static_cast<size_t>(c.n)) << "n " << c.n << " table " << table;
        EXPECT_EQ(screen->GetRows(12).size(), c.fourQuarter) << c.n;
    }
}

TEST_F(AnalyseReportFixture, EpsCellsSplitTheKeyAndMarkSignChanges)
{
    Select(kListed);
    Show();
    // c10 now and a year before: positive after negative, negative after
    // positive, negative after negative.
    AddSeries(8, 10, {1.5, -0.2, -0.4, 0.3, -1.0, 0.7, -0.1, 0.2});
    screen->BuildEpsRows();
    const std::vector<std::string> cells = Items(AnalyseReportUI::kEps);
    ASSERT_EQ(cells.size(), 8u * 5);
    EXPECT_EQ(cells[0], "2023");
    EXPECT_EQ(cells[1], "04");
    EXPECT_EQ(cells[4], StringPreset::GetString(2301));
    EXPECT_EQ(cells[9], StringPreset::GetString(2302));
    EXPECT_EQ(cells[14], StringPreset::GetString(2303));
    EXPECT_EQ(cells[19], Number(0) + "%") << "positive after positive shows growth";
    EXPECT_EQ(cells[39], Number(0) + "%") << "no year before";
    const std::vector<ReportRow>& rows = screen->GetRows(1);
    // The second value is the sum of this quarter and the three before it, here 1.2. The match at
    // double precision means these sums are not kept in single precision, unlike those of the cash
    // rows.
    EXPECT_DOUBLE_EQ(rows[0].Values[1], 1.5 - 0.2 - 0.4 + 0.3);
    EXPECT_DOUBLE_EQ(rows[5].Values[1], 0.0) << "fewer than four quarters";
    // The label takes the quarter from the key's end and the last two digits of the year: 202304
    // becomes 4Q23.
    EXPECT_EQ(AnalyseReportUI::QuarterLabel("202304"), "4Q23");
    EXPECT_EQ(AnalyseReportUI::QuarterLabel("2023"), "-") << "a short key is not read past its end";

    // An emptied list keeps the cells.
    center->PerformanceList().Clear();
    screen->BuildEpsRows();
    EXPECT_EQ(Items(AnalyseReportUI::kEps).size(), 8u * 5);
    // The rows are cleared although the cells stay, so after an emptied list the table and the
    // chart data no longer agree.
    EXPECT_TRUE(screen->GetRows(1).empty());
}

TEST_F(AnalyseReportFixture, ContractGrowthIsMissingWithoutAYearBeforeOrWithAZeroOne)
{
    Select(kListed);
    Show();
    std::vector<AnalyseReportFixture::Quarter> quarters;
    // Newest first, so the year before row 0 is the fifth value. The sixth is 0 on purpose: it is
    // the year before row 1 and cannot serve as a divisor.
    const double c8[] = {300000, 250000, 200000, 100000, 150000, 0, 100000, 50000};
    for (int i = 0; i < 8; ++i)
        quarters.push_back({KeyOf(i), {{8, c8[i]}, {33, 1000000}}, {}});
    // Marks c33 of the third quarter as empty while its number stays 1000000, so it is the mark
    // and not the value that has to decide.
    quarters[2].empty = {33};
    AddQuarters(quarters);
    screen->BuildContractRows();
    const std::vector<std::string> cells = Items(AnalyseReportUI::kContract);
    ASSERT_EQ(cells.size(), 8u * 4);
    EXPECT_EQ(cells[0], "4Q23");
    // 300000 against 150000 a year before is a growth of 100 %, and 300000 of a c33 of 1000000 is
    // a share of 30 %.
    EXPECT_EQ(cells[2], Number(100.0));
    EXPECT_EQ(cells[3], Number(30.0));
    EXPECT_EQ(cells[6], "- -") << "a previous c8 of 0";
    EXPECT_EQ(cells[9], Number(2.0)) << "an empty c33 still shows its own c8";
    // Both c8 values are there, 200000 and 100000, so the growth could be worked out; the empty
    // c33 alone blanks it together with the share.
    EXPECT_EQ(cells[10], "- -");
    EXPECT_EQ(cells[11], "- -");
    for (int row = 4; row < 8; ++row)
        EXPECT_EQ(cells[row * 4 + 2], "- -") << "oldest four rows, row " << row;
    EXPECT_EQ(screen->GetRows(21)[2].Empty[0], 1);
}

TEST_F(AnalyseReportFixture, FourQuarterSumsAreKeptInSinglePrecision)
{
    Select(kListed);
    Show();
    std::vector<AnalyseReportFixture::Quarter> quarters;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. Values of this size make
    // rounding visible in the sum.
    for (int i = 0; i < 4; ++i)
        quarters.push_back({KeyOf(i), {{21, 16777217.0 + i}, {18, 0.1}}, {}});
    // Marks two columns empty in the oldest of the four quarters, so that both the cash rows and
    // the loss rows meet an empty cell.
    quarters[3].empty = {19, 15};
    AddQuarters(quarters);
    screen->BuildCashRows();
    ASSERT_EQ(screen->GetRows(12).size(), 1u);
    const ReportRow& row = screen->GetRows(12)[0];
    // Repeats the calculation in float, rounding after each addition: the sum comes to 67108872,
    // where doubles give 67108874. The division by 100000 is done in float as well, and only its
    // result is widened.
    float sum = 0;
    for (int i = 0; i < 4; ++i)
        sum = sum + static_cast<float>(16777217.0 + i);
    EXPECT_DOUBLE_EQ(row.Values[0], static_cast<double>(sum / 100000.0f));
    EXPECT_NE(row.Values[0], (4 * 16777217.0 + 6) / 100000.0) << "a double sum differs";
    EXPECT_EQ(row.Empty[2], 1) << "one empty quarter marks the four-quarter row";
    // A four-quarter row carries the label of its newest quarter.
    EXPECT_EQ(row.Period, "4Q23");
    // The loss rows sum the same way but leave their four-quarter marks 0.
    screen->BuildLossRows();
    ASSERT_EQ(screen->GetRows(7).size(), 4u);
    ASSERT_EQ(screen->GetRows(8).size(), 1u);
    EXPECT_EQ(screen->GetRows(7)[3].Empty[1], 1);
    EXPECT_EQ(screen->GetRows(8)[0].Empty[1], 0);
    EXPECT_EQ(screen->GetRows(8)[0].Period, "4Q23");
}

// ---- summaries ----

TEST_F(AnalyseReportFixture, EpsGrowthLabel)
{
    Select(kListed);
    Show();
    screen->SelectTab(Widget("FuncButton0"));
    // The label compares row 0 with row 4: 1.2 against 0.8 is (1.2 - 0.8) / 0.8 = 50 %. Where a
    // sign is negative one of three texts replaces the percentage; with only four rows, or with
    // zeros on both sides, it is a dash.
    const struct {
        std::vector<double> values;
        std::string expected;
    } cases[] = {
        {{1.2, 0, 0, 0, 0.8}, "50.00%"},
        {{-0.3, 0, 0, 0, 0.5}, StringPreset::GetString(2302)},
        {{0.5, 0, 0, 0, -0.3}, StringPreset::GetString(2301)},
        {{-0.5, 0, 0, 0, -0.3}, StringPreset::GetString(2303)},
        {{1.2, 0, 0, 0}, "-"},
        {{0, 0, 0, 0, 0}, "-"},
    };
    for (const auto& c : cases) {
        // Writes the row table directly, past the builder, so the case depends on the summary's
        // arithmetic alone.
        screen->ReportRows[1].clear();
        for (double value : c.values) {
            ReportRow row;
            row.Values[0] = value;
            screen->ReportRows[1].push_back(row);
        }
        screen->UpdateEpsSummary();
        EXPECT_EQ(Widget<Label>("Data1Label1")->Caption, c.expected) << c.values.size();
    }
}

TEST_F(AnalyseReportFixture, SignColoursOfTheSummaryLabels)
{
    const Color rise = AnalyseReportUI::SignColor(1);
    const Color fall = AnalyseReportUI::SignColor(-1);
    const Color zero = AnalyseReportUI::SignColor(0);
    // Channels are stored from 0 to 1; adding a half before the cast rounds to the nearest step of
    // 255, so a tiny float error cannot turn 62 into 61.
    EXPECT_EQ(static_cast<int>(rise.g * 255 + 0.5f), 62);
    EXPECT_EQ(static_cast<int>(rise.b * 255 + 0.5f), 39);
    EXPECT_EQ(static_cast<int>(fall.g * 255 + 0.5f), 169);
    EXPECT_FLOAT_EQ(zero.r, 1.0f);
    EXPECT_FLOAT_EQ(zero.g, 1.0f);
    EXPECT_FLOAT_EQ(zero.b, 1.0f);
}

// Of the lists the page reads, the service tags only the candles with their
// stock; the others count as held when not empty. That is safe because the
// frame empties every one of them when another stock is chosen, so the page
// asks for each list again and never shows the previous stock's rows.
TEST_F(AnalyseReportFixture, AnotherStockFindsNoListOfThePreviousOneHeld)
{
    GameCenterPageData pageData;
    ViewPageframeUI::DataService* const previous = ViewPageframeUI::GetDataService();
    // Puts a real page data service in place while the stock changes. It is a local object, so the
    // previous service must be back before the test returns; only EXPECT checks stand between,
    // because a failing ASSERT would leave at once and skip the restore.
    ViewPageframeUI::SetDataService(&pageData);
    struct List {
        const char* name;
        std::function<void()> fill;
        std::function<int()> count;
    };
    const List lists[] = {
        {"day candles", [&] { AddCandles(kListed, 3); },
         [&] { return center->CandleList(GameCenter::kCandleDay).Count(); }},
        {"performance", [&] { AddSeries(5, 10); }, [&] { return center->PerformanceList().Count(); }},
        {"season dividends", [&] { center->SeasonDividendList().Append(new GameCenter::SeasonDividendData); },
         [&] { return center->SeasonDividendList().Count(); }},
        {"ETF dividends", [&] { center->ETFDividendList().Append(new GameCenter::ETF_DividendData); },
         [&] { return center->ETFDividendList().Count(); }},
        {"monthly revenue", [&] { center->MonthlyRevenueList().Append(new GameCenter::MonthlyRevenue); },
         [&] { return center->MonthlyRevenueList().Count(); }},
        {"capital expenditure", [&] { center->CapitalExpenditureList().Append(new GameCenter::CapitalExpenditure); },
         [&] { return center->CapitalExpenditureList().Count(); }},
    };
    Select(kListed);
    for (const List& list : lists) {
        list.fill();
        // Shows that each list was really filled, or the zero counts after the change of stock
        // would hold for nothing.
        EXPECT_GT(list.count(), 0) << list.name;
    }
    Select(kEtf);
    ViewPageframeUI::SetDataService(previous);
    for (const List& list : lists)
        EXPECT_EQ(list.count(), 0) << list.name << " of the previous stock";

    // So the page asks for every one of them for the new stock.
    Show();
    Frames(1, 0.11f);
    // The ETF's chain in full: the third request is for its distributions, and it is their own
    // completion event that releases the revenue request.
    const struct {
        int event;
        const char* next;
    } steps[] = {
        {GameCenter::kMsgCandles, "performance 0050"},
        {GameCenter::kMsgPerformanceData, "etfdividends 0050"},
        {GameCenter::kMsgETFDividends, "revenue 0050"},
        {GameCenter::kMsgMonthlyRevenue, "capex 0050"},
    };
    ASSERT_EQ(services.calls, std::vector<std::string>{"candles 0050"});
    for (const auto& step : steps) {
        services.calls.clear();
        Send(step.event, 0, step.event == GameCenter::kMsgCandles ? GameCenter::kCandleDay : 0);
        Frames(1, 0.011f);
        EXPECT_EQ(services.calls, std::vector<std::string>{step.next});
    }
}

// What the profit-and-loss tab's left chart shows: the shown table (6)
// holds the quarter rows (table 7) at first, the four-quarter rows (table 8)
// after "SeasonLButton1", the quarter rows again when the tab is chosen anew.
TEST_F(AnalyseReportFixture, TheSecondLeftQuarterButtonPutsTheLeftChartOnTableEight)
{
    // Compares the periods and all value slots, but not the empty marks. Unequal sizes are turned
    // away first, which keeps the index into the second table in range.
    auto same = [](const std::vector<ReportRow>& a, const std::vector<ReportRow>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].Period != b[i].Period)
                return false;
            for (int k = 0; k < ReportRow::kSlots; ++k)
                if (a[i].Values[k] != b[i].Values[k])
                    return false;
        }
        return true;
    };
    Select(kListed);
    Show();
    AddSeries(6, 14);
    screen->SelectTab(Widget("FuncButton2"));
    const std::vector<ReportRow>* left = screen->GetShownRows(0);
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(screen->GetRows(7).size(), 6u);
    ASSERT_EQ(screen->GetRows(8).size(), 3u);
    EXPECT_TRUE(same(*left, screen->GetRows(7)));
    Click(Widget("SeasonLButton1"));
    // The shown rows are asked for again after the click instead of relying on the earlier
    // pointer.
    left = screen->GetShownRows(0);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(same(*left, screen->GetRows(8))) << "the four-quarter rows";
    EXPECT_TRUE(same(*screen->GetShownRows(1), screen->GetRows(14))) << "the right chart keeps its quarter rows";
    screen->SelectTab(Widget("FuncButton2"));
    EXPECT_TRUE(same(*screen->GetShownRows(0), screen->GetRows(7)));
}

namespace {

// Gives the first position below the control, so a bottom equal to another control's Top means
// that the two touch without gap or overlap.
int ReportBottomOf(const Control* control) { return control->Top + control->Height; }

}  // namespace

// A resize puts the scroll bars on the page's bottom edge, stretches the two
// halves down to them (the season dividends, without a right chart, down to
// the page's edge) and lays the shown tab out again.
TEST_F(AnalyseReportFixture, AResizeSetsTheScrollBarsOnTheBottomAndTheTablesDownToThem)
{
    Select(kListed);
    Show();
    AddSeries(12, 29);
    screen->SelectTab(Widget("FuncButton6"));
    // The sizes go large, small and in between, so the layout is tried both shrinking and growing,
    // and an offset carried over from one resize to the next would show.
    for (const auto& size : {std::pair<int, int>{1920, 1080}, {1280, 800}, {1536, 864}}) {
        SCOPED_TRACE(size.first);
        screen->OnSize(size.first, size.second);
        const Control* bg = Widget("BgPanel");
        const Control* bar0 = Widget("ScrollBar0");
        const Control* bar1 = Widget("ScrollBar1");
        EXPECT_EQ(ReportBottomOf(bar0), ReportBottomOf(bg));
        EXPECT_EQ(bar1->Top, bar0->Top);
        EXPECT_EQ(ReportBottomOf(Widget("LeftBasePanel")), bar0->Top);
        EXPECT_EQ(ReportBottomOf(Widget("RightBasePanel")), bar1->Top);
        // The list boxes of the hidden tabs are checked too: the resize has to stretch them all,
        // not just the two on view.
        for (const char* left : {"IncomeListBox", "YearDividListBox", "LossListBox", "FinanceListBox",
                                 "ExpendListBox", "AssetsListBox", "DebtsListBox"})
            EXPECT_EQ(ReportBottomOf(Widget(left)), ReportBottomOf(Widget("LeftBasePanel"))) << left;
        for (const char* right : {"EpsListBox", "ProfitListBox", "ContractListBox", "ManageListBox", "CashListBox",
                                  "NetvalueListBox"})
            EXPECT_EQ(ReportBottomOf(Widget(right)), ReportBottomOf(Widget("RightBasePanel"))) << right;
        EXPECT_EQ(ReportBottomOf(Widget("SeasonDividListBox")), ReportBottomOf(bg));
        // The shown tab is selected again: its tables and the newest columns.
        EXPECT_EQ(screen->CurrentTab, 6);
        EXPECT_TRUE(Widget("DebtsListBox")->Visible);
        // Twelve quarters with ten columns visible leave a range of 2, and the bar stands at its
        // end again after the resize. The column step follows the new panel width.
        EXPECT_EQ(Widget<ScrollBar>("ScrollBar0")->Position, 2);
        EXPECT_FLOAT_EQ(screen->LeftStep, static_cast<float>(Widget("RChartLPanel0")->Width) / 10.0f);
    }
}
