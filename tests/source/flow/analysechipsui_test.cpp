// The chips page on the program's layout, inside a page frame that shows
// 2330: the layout, functions and periods, the broker tables from the top-15
// lists, the summary and the date window, the day bars and their scales,
// the chosen broker's days, the cursor, the completions and the industry
// frame's narrow variant.
#include "analysechipsfixture.h"

#include "Vexo/base/valuetext.h"
#include "source/dialogs/warningui.h"
#include "source/flow/flowpages.h"
#include "source/frame/pagefactory.h"
#include "source/market/klinebar.h"
#include "source/market/stringpreset.h"

#include <cmath>
#include <vector>

namespace {

// The leading space belongs to the cell text: a net of 5000 bought less 1000 sold is 4 lots and
// reads "4 張".
const std::string kLots = " 張";

// Each name the page binds has to exist in the layout and be of the class its name points to. A
// dynamic_cast to the wrong class gives null, so a widget replaced by another kind fails here
// under its own name.
TEST_F(AnalyseChipsTest, TheLayoutHoldsEveryBoundWidgetWhereThePageExpectsIt)
{
    AnalyseChipsUI* page = OpenChips();
    for (const std::string& name : AnalyseChipsUI::BoundNames()) {
        SCOPED_TRACE(name);
        Control* control = page->GetWidget(name.c_str());
        ASSERT_NE(control, nullptr);
        // The three viewers are matched by full name because ChipsViewer, tested in the next
        // branch, is a list box in spite of its ending.
        if (name == "TitleViewer" || name == "PriceViewer" || name == "StateViewer") {
            EXPECT_NE(dynamic_cast<HTMLViewer*>(control), nullptr);
        } else if (name.find("ListBox") != std::string::npos || name == "ChipsViewer") {
            EXPECT_NE(dynamic_cast<ListBox*>(control), nullptr);
        } else if (name.find("Button") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Button*>(control), nullptr);
        } else if (name.find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        }
    }
    // The page reads a period's day count from the button's caption, so these texts are data, not
    // decoration. Later tests lean on the positions too: button 1 is 2 days, button 4 is 5 and
    // button 8 is 100.
    const char* captions[] = {"1", "2", "3", "4", "5", "10", "20", "60", "100"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Widget<Button>(page, ("DateTimeButton" + std::to_string(i)).c_str())->Caption, captions[i]) << i;
    // Panels k and 4 + k form a pair with the same place and size, so one can stand in for the
    // other without anything moving. Panel 3 has to match the others in size alone; its position
    // is left open.
    Control* neutral = page->GetWidget("CirclePanel3");
    for (int k = 0; k < 3; ++k) {
        Control* up = page->GetWidget(("CirclePanel" + std::to_string(k)).c_str());
        Control* down = page->GetWidget(("CirclePanel" + std::to_string(4 + k)).c_str());
        EXPECT_EQ(std::make_pair(up->Left, up->Top), std::make_pair(down->Left, down->Top)) << k;
        EXPECT_EQ(std::make_pair(up->Width, up->Height), std::make_pair(down->Width, down->Height)) << k;
        EXPECT_EQ(std::make_pair(neutral->Width, neutral->Height), std::make_pair(up->Width, up->Height)) << k;
    }
    // The column labels stand level with the branch list's top.
    Control* branch = page->GetWidget("BranchListPanel");
    for (const char* name : {"NameLabel", "BuyAvgLabel", "SellAvgLabel", "NetLabel"})
        EXPECT_EQ(page->GetWidget(name)->Top, branch->Top) << name;
    // The line lies directly under the name label. The click tests build on this: they take one
    // row's height as the line's height plus the name label's.
    EXPECT_EQ(page->GetWidget("LinePanel")->Top, branch->Top + page->GetWidget("NameLabel")->Height);
    // A list box keeps its cells in one flat vector, so cell c of row r is at r * columns + c. A
    // column count that differs from the number of cells the page writes per row would shift the
    // rows that follow.
    struct Columns {
        const char* list;
        int columns;
    } const tables[] = {{"Top15BuyListBox", 4}, {"Top15SellListBox", 4}, {"DetailListBox", 4},
                        {"PkBuyListBox", 3},    {"PkSellListBox", 3},    {"BranchListBox", 4}};
    for (const Columns& t : tables)
        EXPECT_EQ(Widget<ListBox>(page, t.list)->GetColumnCount(), t.columns) << t.list;
    // The button's hint carries the number of a preset string rather than the notice text itself.
    // The id starts at 0 so that it has a value whatever the parse does.
    int id = 0;
    ParseValue<int>(page->GetWidget("InfoButton")->Hint, &id);
    EXPECT_FALSE(StringPreset::GetString(id).empty()) << "the notice is a string id";
    const std::string& format = page->GetWidget("UpdateLabel")->Hint;
    EXPECT_NE(format.find("%s"), std::string::npos);
    // With "%s" found above, the first and the last percent sign being the same one proves it is
    // the sole conversion in the format.
    EXPECT_EQ(format.find('%'), format.rfind('%')) << "one argument";
}

// A period is held when both its buyers and its sellers are there. Whether a request has been
// armed is read from the top 15's countdown, which is above 0 while one waits to go out.
TEST_F(AnalyseChipsTest, ShowingSelectsTheFirstFunctionAndAsksForTop15OnlyWhenNotHeld)
{
    FillChips(40);
    AnalyseChipsUI* page = OpenChips();
    EXPECT_TRUE(IsDown(page, "FuncButton0"));
    EXPECT_TRUE(IsDown(page, "DateTimeButton0"));
    EXPECT_EQ(page->GetDays(), 1);
    EXPECT_FALSE(page->GetWidget("DetailListBox")->Visible);
    EXPECT_TRUE(page->GetWidget("Top15BuyListBox")->Visible);
    // These function buttons stay hidden on the ordinary frame; the industry frame's test finds
    // FuncButton5 shown instead.
    for (const char* hidden : {"FuncButton2", "FuncButton3", "FuncButton4", "FuncButton5"})
        EXPECT_FALSE(page->GetWidget(hidden)->Visible) << hidden;

    // The held lists are stored under 5 days, the same period the listed captions choose. In days,
    // a caption that does not parse is expected to come out as 0.
    struct Case {
        const char* what;
        const char* caption;
        bool buysHeld, sellsHeld;
        int days;
        bool asks;
    } const cases[] = {
        {"a listed period not held", "5", false, false, 5, true},
        {"a listed period held", "5", true, true, 5, false},
        {"a caption outside the list", "7", false, false, 7, false},
        {"a caption that is no number", "x", false, false, 0, false},
        // One side missing is not held either.
        {"a listed period with buyers only", "5", true, false, 5, true},
        {"a listed period with sellers only", "5", false, true, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists of the case before are for 5 days as well, so without this they would still
        // count as held.
        center->ClearBuySellTop15();
        if (c.buysHeld || c.sellsHeld) {
            std::vector<Row> buys, sells;
            if (c.buysHeld)
                buys.push_back(MakeRow("A", "A", 2000, 0));
            if (c.sellsHeld)
                sells.push_back(MakeRow("B", "B", 0, 2000));
            SetTop15(5, buys, sells);
        }
        // The first case starts a countdown and the second expects none. Selecting no button and
        // letting a tenth of a second pass clears what is left over, so the countdown read below
        // belongs to this case.
        page->SelectPeriod(nullptr);
        Run(0.1f);
        Button* button = Widget<Button>(page, "DateTimeButton4");
        // The caption is swapped on the real button and put back at the end of the case, which
        // lets one button play periods the layout does not have.
        const std::string saved = button->Caption;
        button->Caption = c.caption;
        page->SelectPeriod(button);
        EXPECT_EQ(page->GetDays(), c.days);
        // "7" is a good number but none of the nine periods, so the page takes 7 as its day count
        // and still asks for nothing.
        EXPECT_EQ(page->GetTop15Countdown() > 0, c.asks);
        // The button goes down for each of the captions, the unusable ones included.
        EXPECT_TRUE(button->Down);
        button->Caption = saved;
    }
}

// Row i of the tables joins buyer i with seller i. The longer side sets the number of rows, and
// the shorter one is filled up with blank entries.
TEST_F(AnalyseChipsTest, TheTablesPairTheBuyersWithTheSellers)
{
    FillChips(40);
    // The numbers after the name are the shares bought, the shares sold, the average buying price
    // and the average selling price. Two buyers against three sellers give three rows, the last
    // without a buyer.
    SetTop15(1, {MakeRow("A", "A 1", 5000, 1000, 10.5f, 11), MakeRow("B", "B", 3000, 1000, 12, 13)},
             {MakeRow("C", "C", 0, 6000, 20, 21.25f), MakeRow("D", "D", 1000, 3000), MakeRow("E", "E", 0, 1000)});
    AnalyseChipsUI* page = OpenChips();
    ASSERT_EQ(page->GetBranchItems().size(), 3u);
    // Totals are in lots of 1000 shares and taken as sizes. The buyers net 4 + 2 = 6, the sellers
    // 6 + 2 + 1 = 9, and the buyers' part of both is 6 / 15 = 0.4.
    EXPECT_EQ(page->GetBuyTotal(), 6);
    EXPECT_EQ(page->GetSellTotal(), 9);
    EXPECT_FLOAT_EQ(page->GetStrengthRatio(), 0.4f);
    const std::vector<std::string>& buys = Widget<ListBox>(page, "Top15BuyListBox")->Items;
    const std::vector<std::string>& sells = Widget<ListBox>(page, "Top15SellListBox")->Items;
    const std::vector<std::string>& buyShares = Widget<ListBox>(page, "PkBuyListBox")->Items;
    const std::vector<std::string>& sellShares = Widget<ListBox>(page, "PkSellListBox")->Items;
    // The third column is the row's net against the first row's: 4 / 4 = 1.00, then 2 / 4 = 0.50.
    // The blank in "A 1" is dropped for display, and the missing third buyer still takes four
    // cells, which keeps the rows level with the sellers'.
    EXPECT_EQ(buys, (std::vector<std::string>{"A1", "4" + kLots, "1.00", "10.50", "B", "2" + kLots, "0.50", "12.00",
                                              "", "0" + kLots, "0.00", "0.00"}));
    // Sellers keep their minus sign, but the ratio of two negatives is positive: -2 / -6 = 0.33.
    // Their last column is the average selling price, where the buyers show the buying one.
    EXPECT_EQ(std::vector<std::string>(sells.begin(), sells.begin() + 8),
              (std::vector<std::string>{"C", "-6" + kLots, "1.00", "21.25", "D", "-2" + kLots, "0.33", "11.00"}));
    // The first buyer's share is 4 of 6 lots and the first seller's 6 of 9, so both come to 66.67
    // percent; the sellers' side carries a minus.
    EXPECT_EQ(std::vector<std::string>(buyShares.begin(), buyShares.begin() + 3),
              (std::vector<std::string>{"66.67", "66.67", "A1"}));
    EXPECT_EQ(std::vector<std::string>(sellShares.begin(), sellShares.begin() + 3),
              (std::vector<std::string>{"-66.67", "-66.67", "C"}));
    const AnalyseChipsUI::BranchItem& first = *page->GetBranchItems()[0];
    EXPECT_EQ(first.buy.bought, 5);
    EXPECT_EQ(first.buy.sold, 1);
    // The fraction is of the broker's own trade, 5 bought out of 5 + 1, not of the table's total.
    EXPECT_FLOAT_EQ(first.buy.boughtFraction, 5.0f / 6.0f);
    // The filled-up buyer can be read like any other and is known by its empty broker id.
    EXPECT_EQ(page->GetBranchItems()[2]->buy.brokerId, "");
    // The first buyer becomes the chosen broker, named on its label by its
    // name, not its code.
    EXPECT_EQ(page->GetChosenBroker(), "A");
    // Two empty strings would also be equal, so the name has to hold something before the label is
    // compared with it.
    ASSERT_FALSE(first.buy.name.empty());
    EXPECT_EQ(Widget<Label>(page, "DetailNameLabel")->Caption, first.buy.name);
    EXPECT_GT(page->GetBrokerDailyCountdown(), 0);
}

// Two divisors can be 0 here: the first row's net, under the ratios, and the side's total, under
// the shares. The two are guarded apart, so one column can show a dash while the other still shows
// numbers.
TEST_F(AnalyseChipsTest, RatiosWithoutAFiniteValueShowADash)
{
    FillChips(40);
    // With nets 0 and 2 both ratios divide by 0, yet the shares are 0 / 2 and 2 / 2, hence 0.00
    // and 100.00. With both nets 0 the total is 0 as well, and the shares turn into dashes too.
    struct Case {
        const char* what;
        std::vector<GameCenter::BrokerTradeRow> buys;
        std::vector<std::string> ratios;  // column 2 of each row
        std::vector<std::string> shares;  // column 0 of each share row
    } const cases[] = {
        {"a first net of 0", {MakeRow("X", "X", 1000, 1000), MakeRow("Y", "Y", 2000, 0)}, {"-", "-"}, {"0.00", "100.00"}},
        {"all nets 0", {MakeRow("X", "X", 1000, 1000), MakeRow("Y", "Y", 0, 0)}, {"-", "-"}, {"-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTop15(1, c.buys, {});
        AnalyseChipsUI* page = OpenChips();
        const std::vector<std::string>& items = Widget<ListBox>(page, "Top15BuyListBox")->Items;
        const std::vector<std::string>& shares = Widget<ListBox>(page, "PkBuyListBox")->Items;
        // Two buyers and no seller make two rows: 2 * 4 cells in the net table and 2 * 3 in the
        // share table. The sizes are asserted because the loop below indexes straight into them.
        ASSERT_EQ(items.size(), 8u);
        ASSERT_EQ(shares.size(), 6u);
        for (size_t r = 0; r < 2; ++r) {
            EXPECT_EQ(items[r * 4 + 2], c.ratios[r]) << r;
            EXPECT_EQ(shares[r * 3], c.shares[r]) << r;
        }
        // Both totals 0 split the strength bar half and half.
        if (page->GetBuyTotal() == 0) {
            EXPECT_FLOAT_EQ(page->GetStrengthRatio(), 0.5f);
        }
        page->Close();
    }
}

// Fifteen brokers on a side are more than the list shows: scrolled to its
// top, by whole rows, by part of a row and to its end, a click on the middle
// of every row in view chooses the broker drawn in that row.
TEST_F(AnalyseChipsTest, AClickOnAScrolledBranchListChoosesTheRowDrawnThere)
{
    FillChips(40);
    std::vector<GameCenter::BrokerTradeRow> buys;
    // The nets fall from 20 lots to 6 and no two ids are alike, so a click that lands one row off
    // yields a different broker.
    for (int i = 0; i < 15; ++i)
        buys.push_back(MakeRow("B" + std::to_string(i), "b", 1000u * (20 - i), 0));
    SetTop15(1, buys, {MakeRow("S0", "s", 0, 3000)});
    AnalyseChipsUI* page = OpenChips();
    page->SelectFunction(page->GetWidget("FuncButton1"));
    page->SelectSide(page->GetWidget("TopButton0"));
    Control* panel = page->GetWidget("BranchListPanel");
    // One row is a line plus a label high, the spacing that the layout test checks.
    const int row = page->GetWidget("LinePanel")->Height + page->GetWidget("NameLabel")->Height;
    ASSERT_GT(row, 0);
    auto* scroll = Widget<ScrollBar>(page, "ScrollBar");
    ASSERT_EQ(page->GetBranchItems().size(), 15u);
    // The positions below go two whole rows down, which needs a scroll range longer than that.
    ASSERT_GT(scroll->Max, 2 * row) << "the list must scroll for this test";
    for (const int position : {0, 2 * row, 2 * row + row / 2, scroll->Max}) {
        SCOPED_TRACE("scrolled to " + std::to_string(position));
        scroll->Position = position;
        int clicked = 0;
        for (size_t i = 0; i < page->GetBranchItems().size(); ++i) {
            // Row i starts at i * row minus the scrolled distance. With rows of 30 and a position
            // of 75, row 2 starts at -15 and is passed over, while row 3 starts at 15 and is
            // clicked at 30. Rows cut by either edge of the panel are left out.
            const int top = static_cast<int>(i) * row - position;
            if (top < 0 || top + row > panel->Height)
                continue;
            page->OnBranchListMouseDown(panel, 1, 10, top + row / 2);
            EXPECT_EQ(page->GetChosenBroker(), page->GetBranchItems()[i]->buy.brokerId) << "row " << i;
            ++clicked;
        }
        // Without this, a position at which every row was passed over would count as a success.
        EXPECT_GT(clicked, 1);
    }
}

// The blank filling works the other way round here: 15 buyers against 3 sellers. After that comes
// a period with no rows at all, where the tables have to be emptied rather than left showing the
// period before.
TEST_F(AnalyseChipsTest, AnEmptyPeriodEmptiesTheTablesAndFifteenBuyersTakeThreeSellers)
{
    FillChips(40);
    std::vector<GameCenter::BrokerTradeRow> buys;
    for (int i = 0; i < 15; ++i)
        buys.push_back(MakeRow("B" + std::to_string(i), "b", 1000u * (20 - i), 0));
    SetTop15(1, buys, {MakeRow("S0", "s", 0, 3000), MakeRow("S1", "s", 0, 2000), MakeRow("S2", "s", 0, 1000)});
    AnalyseChipsUI* page = OpenChips();
    ASSERT_EQ(page->GetBranchItems().size(), 15u);
    EXPECT_EQ(page->GetBranchItems()[2]->sell.brokerId, "S2");
    // S2 at index 2 is the last real seller; from index 3 on the seller side of the pair is blank.
    EXPECT_EQ(page->GetBranchItems()[3]->sell.brokerId, "");
    // The sellers' list is as long as the buyers', 15 rows of 4 cells, although three of the rows
    // have a seller.
    EXPECT_EQ(Widget<ListBox>(page, "Top15SellListBox")->Items.size(), 60u);

    page->SelectPeriod(page->GetWidget("DateTimeButton1"));  // 2 days: nothing held
    // No top 15 message arrives for the 2 days in this test, so the rebuild is called by hand.
    page->BuildBrokerTables();
    EXPECT_TRUE(page->GetBranchItems().empty());
    for (const char* list : {"Top15BuyListBox", "Top15SellListBox", "PkBuyListBox", "PkSellListBox"})
        EXPECT_TRUE(Widget<ListBox>(page, list)->Items.empty()) << list;
    // With nothing on either side both totals are 0, and the bar rests in the middle.
    EXPECT_FLOAT_EQ(page->GetStrengthRatio(), 0.5f);
}

// The sums run over as many days as the period has: one day gives 1500 for ForeignLabel, two give
// 3000.
TEST_F(AnalyseChipsTest, TheSummarySumsTheInstitutionsOverThePeriod)
{
    FillChips(40);
    SetTop15(1, {MakeRow("A", "A", 5000, 0)}, {MakeRow("C", "C", 0, 5000)});
    // The same rows are stored for 2 days as well, so that the change of period further down finds
    // its lists held.
    SetTop15(2, {MakeRow("A", "A", 5000, 0)}, {MakeRow("C", "C", 0, 5000)});
    AnalyseChipsUI* page = OpenChips();
    EXPECT_DOUBLE_EQ(page->GetForeignSum(), 1500);
    EXPECT_DOUBLE_EQ(page->GetCreditSum(), -250);
    EXPECT_DOUBLE_EQ(page->GetSelfSum(), 0);
    // The caption is the label's hint with the month and day of the data put in, 1210 for the 10th
    // of December.
    EXPECT_EQ(Widget<Label>(page, "UpdateLabel")->Caption, "資料日期 1210");
    // The labels show sizes without a sign, and the colour tells the direction: -250 reads "250"
    // with little red in it. A sum of 0 takes the same full red component as a gain.
    struct Figure {
        const char* label;
        const char* caption;
        float red;
    } const figures[] = {{"ForeignLabel", "1500", 1.0f}, {"CreditLabel", "250", 0.1922f}, {"SelfLabel", "0", 1.0f}};
    for (const Figure& f : figures) {
        EXPECT_EQ(Widget<Label>(page, f.label)->Caption, f.caption) << f.label;
        EXPECT_NEAR(Widget<Label>(page, f.label)->Font.textColor.r, f.red, 1e-3) << f.label;
    }
    EXPECT_EQ(Widget<ListBox>(page, "ChipsViewer")->Items,
              (std::vector<std::string>{"-9" + kLots, "2.50%", "-1000" + kLots, "7 張", "80.00"}));
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(page->GetRestOutline(k).empty()) << k;
    // Outline 1 belongs to the foreign sum and outline 2 to the dealers' sum, which is 0 here, so
    // its slice may not have more points than the foreign one.
    EXPECT_TRUE(page->GetSliceOutline(2).size() <= page->GetSliceOutline(1).size());

    // Two days, and a ratio without a denominator.
    GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
    // value37 is cleared on every day, so no day of the longer period can supply a divisor for the
    // last line.
    for (int i = 0; i < flows.Count(); ++i)
        flows.Get(static_cast<uint32_t>(i))->value37 = 0;
    page->SelectPeriod(page->GetWidget("DateTimeButton1"));
    // The tables and the summary are built by hand again, since changing the period does not bring
    // a top 15 message here.
    page->BuildBrokerTables();
    EXPECT_DOUBLE_EQ(page->GetForeignSum(), 3000);
    const std::vector<std::string>& lines = Widget<ListBox>(page, "ChipsViewer")->Items;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "70 張");
    // Dividing by the cleared value gives no finite number, and the line shows a dash like the
    // ratios in the tables.
    EXPECT_EQ(lines[4], "-");
}

// The three donuts share one circle's worth of the institutions' sums: each
// slice is its sum's size against all three sizes together, from 180
// degrees on where the one before ended, and the rest of its circle follows.
TEST_F(AnalyseChipsTest, DonutSlicesShareTheCircleByAllThreeSums)
{
    // The three figures go into value8, value15 and value22. Between them the cases cover mixed
    // signs, three equal parts, one part alone and one part of 0.
    struct Case {
        const char* what;
        float foreign, credit, self;  // per day
    } const cases[] = {{"dealers sold", 1.5f, -0.25f, -0.75f},
                       {"all bought alike", 1.0f, 1.0f, 1.0f},
                       {"dealers alone", 0.0f, 0.0f, 2.0f},
                       {"dealers nothing", 1.5f, -0.25f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillChips(40);
        GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
        // Every day gets the same figures, so it does not matter which day the period picks.
        for (int i = 0; i < flows.Count(); ++i) {
            RefPtr<GameCenter::CorporateData> f = flows.Get(static_cast<uint32_t>(i));
            f->value8 = c.foreign;
            f->value15 = c.credit;
            f->value22 = c.self;
        }
        SetTop15(1, {MakeRow("A", "A", 5000, 0)}, {MakeRow("C", "C", 0, 5000)});
        AnalyseChipsUI* page = OpenChips();
        // The donuts run in the order credit, foreign, dealers, which is not the order of the
        // fields in the case. Each slice starts where the one before ended, so another order here
        // would shift the expected angles.
        const double sums[3] = {page->GetCreditSum(), page->GetForeignSum(), page->GetSelfSum()};
        // Confirms that value22 is what feeds the dealers' sum, and that a 0 there stays exactly
        // 0.
        EXPECT_EQ(sums[2] != 0, c.self != 0.0f);
        const double total = std::fabs(sums[0]) + std::fabs(sums[1]) + std::fabs(sums[2]);
        // A total of 0 would make the sweeps below a division by zero.
        ASSERT_GT(total, 0);
        float start = 180.0f;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // Sizes in the proportion 0.25 : 1.5 : 0.75 add up to 2.5 and give sweeps of 36, 216
            // and 108 degrees. The slices then run from 180 to 216, from 216 to 432 and from 72 to
            // 180.
            const float sweep = static_cast<float>(std::fabs(sums[k]) / total) * 360.0f;
            std::vector<float> slice, rest;
            BuildPieSlicePolygon(start, start + sweep, slice);
            float end = start + sweep;
            // Subtracting once is enough, because the start and the sweep are each at most 360.
            // The slice above is built with the unwrapped end, 432 in the example; the rest and
            // the next slice go on from 72.
            if (end > 360.0f)
                end -= 360.0f;
            // The rest covers what the slice leaves, so a slice of 0 degrees is followed by a rest
            // of the full circle.
            BuildPieSlicePolygon(end, end + 360.0f - sweep, rest);
            // The sizes are asserted before the points, since the loop reads both outlines by the
            // same index.
            ASSERT_EQ(page->GetSliceOutline(k).size(), slice.size());
            for (size_t i = 0; i < slice.size(); ++i)
                EXPECT_NEAR(page->GetSliceOutline(k)[i], slice[i], 1e-4f) << i;
            ASSERT_EQ(page->GetRestOutline(k).size(), rest.size());
            for (size_t i = 0; i < rest.size(); ++i)
                EXPECT_NEAR(page->GetRestOutline(k)[i], rest[i], 1e-4f) << i;
            start = end;
        }
        page->Close();
    }
}

// A window of n days ends on the newest candle and starts n - 1 candles before it: 5 days go from
// DayKey(4) to DayKey(0). When there are fewer candles than days, the window falls back to the
// newest day alone instead of taking all there are.
TEST_F(AnalyseChipsTest, TheDateWindowFollowsThePeriodAndTheNewestCandle)
{
    FillChips(40);
    AnalyseChipsUI* page = OpenChips();
    struct Case {
        int button;
        std::string start;
        std::string caption;
    } const cases[] = {
        {0, DayKey(0), "1210 - 1210"},
        {4, DayKey(4), "1206 - 1210"},
        {8, DayKey(0), "1210 - 1210"},  // 100 days of 40 candles: the newest only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        page->SelectPeriod(page->GetWidget(("DateTimeButton" + std::to_string(c.button)).c_str()));
        EXPECT_EQ(page->GetStartDate(), c.start);
        EXPECT_EQ(page->GetEndDate(), DayKey(0));
        EXPECT_EQ(Widget<Label>(page, "FromToLabel")->Caption, c.caption);
        // The marked bars are the window as the chart sees it, so their number has to agree with
        // the dates.
        int marked = 0;
        for (const KLineBar& bar : page->GetBars())
            marked += bar.mark;
        EXPECT_EQ(marked, c.button == 4 ? 5 : 1);
    }
}

// While the market trades, the newest candle is a day whose branch figures
// are not out yet: the window and its read-outs end on the newest day the
// figures are of, not on the candle's.
TEST_F(AnalyseChipsTest, TheDateWindowEndsOnTheNewestDayWithFigures)
{
    FillChips(40);
    // Each date is that of the rows handed to the page. The window ends on the newest dated row as
    // long as a candle exists for it, and goes back to the newest candle when there is no date or
    // when the date lies past the last candle.
    struct Case {
        const char* what;
        std::string top15Date;  // the period's rows' date, "" for none
        std::string dailyDate;  // the chosen broker's newest row, "" for none
        int days;
        std::string start, end, caption;
    } const cases[] = {
        {"figures of the newest candle's day", DayKey(0), "", 1, DayKey(0), DayKey(0), "1210 - 1210"},
        {"figures of the day before", DayKey(1), "", 1, DayKey(1), DayKey(1), "1209 - 1209"},
        {"five days of figures up to the day before", DayKey(1), "", 5, DayKey(5), DayKey(1), "1205 - 1209"},
        {"rows without a date: the newest candle", "", "", 1, DayKey(0), DayKey(0), "1210 - 1210"},
        {"only the daily rows are dated", "", DayKey(2), 1, DayKey(2), DayKey(2), "1208 - 1208"},
        {"figures newer than every candle", "20261231", "", 1, DayKey(0), DayKey(0), "1210 - 1210"},
    };
    // One entry for each case above, in the same order. The third case is the 5-day one and needs
    // button 4; the others use the 1-day button. A case added above needs its button here.
    const int buttons[] = {0, 0, 4, 0, 0, 0};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The date goes on both sides' rows. They are stored under the case's own period, which is
        // the one chosen further down.
        SetTop15(c.days, {MakeRow("A", "A", 5000, 0, 10, 11, c.top15Date)},
                 {MakeRow("C", "C", 0, 5000, 10, 11, c.top15Date)});
        // Broker A is the first buyer and so the chosen one; rows stored for another broker would
        // not be taken. Without a date the list stays empty.
        SetDaily("A", c.dailyDate.empty() ? std::vector<Row>{}
                                          : std::vector<Row>{MakeRow("A", "A", 3000, 1000, 10, 11, c.dailyDate)});
        AnalyseChipsUI* page = OpenChips();
        page->SelectFunction(page->GetWidget("FuncButton1"));
        // The message makes the page take the daily rows. The period is selected after it, so the
        // window is worked out with both kinds of date known.
        Send(page, GameCenter::kMsgBrokerDaily);
        page->SelectPeriod(page->GetWidget(("DateTimeButton" + std::to_string(buttons[k++])).c_str()));
        EXPECT_EQ(page->GetStartDate(), c.start);
        EXPECT_EQ(page->GetEndDate(), c.end);
        EXPECT_EQ(Widget<Label>(page, "FromToLabel")->Caption, c.caption);
        int marked = 0;
        for (const KLineBar& bar : page->GetBars())
            marked += bar.mark;
        // All these windows fit inside the 40 candles, so one bar is marked for each day of the
        // period.
        EXPECT_EQ(marked, c.days);
        // Without a cursor both read-outs are of the window's last day.
        const std::string monthDay = c.end.substr(4, 2) + "/" + c.end.substr(6, 2);
        for (const char* viewer : {"PriceViewer", "StateViewer"}) {
            const std::string text = Widget<HTMLViewer>(page, viewer)->Document.GetText(false);
            EXPECT_NE(text.find(monthDay), std::string::npos) << viewer << ": " << text;
        }
        page->Close();
    }
}

// The bars share the panel's width evenly, with at most 100 of them. The top of the volume scale
// lies above the largest volume, so even the tallest bar stays clear of the edge.
TEST_F(AnalyseChipsTest, BarsFillTheChartWidthAndTheVolumeScaleStepsAbove)
{
    // The scale goes to the next step of the leading digit: 300 gives 400 and 999 gives 1000. A
    // volume already on a step moves on to the next one, so 1000 gives 2000. With no volume at all
    // the scale is 100, which keeps it usable as a divisor.
    struct Case {
        int candles;
        int volume;  // every candle's, or -1 for the fixture's
        size_t bars;
        int volumeMax;
    } const cases[] = {
        {60, -1, 60, 4000}, {150, -1, 100, 7000}, {40, 300, 40, 400},
        {40, 999, 40, 1000}, {40, 1000, 40, 2000}, {40, 0, 40, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.candles << " candles, volume " << c.volume);
        FillChips(c.candles);
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        // The volumes are changed before the page opens, because the scale is worked out when the
        // bars are built.
        if (c.volume >= 0)
            for (int i = 0; i < candles.Count(); ++i)
                candles.Get(static_cast<uint32_t>(i))->volume = c.volume;
        AnalyseChipsUI* page = OpenChips();
        ASSERT_EQ(page->GetBars().size(), c.bars);
        const float width = static_cast<float>(page->GetWidget("RightChartPanel")->Width);
        EXPECT_EQ(page->GetVisibleCount(), static_cast<int>(c.bars));
        EXPECT_FLOAT_EQ(page->GetBarWidth() * static_cast<float>(c.bars), width);
        // All bars fit the panel at this width, so there is nothing to scroll.
        EXPECT_NEAR(page->GetScrollX(), 0.0f, 1e-3);
        EXPECT_EQ(page->GetVolumeMax(), c.volumeMax);
        // Bars run from the oldest to the newest, so the newest day is at the back.
        EXPECT_EQ(page->GetBars().back().texts[AnalyseChipsUI::kDateKey], DayKey(0));
        EXPECT_EQ(page->GetBars().back().texts[AnalyseChipsUI::kPickDate], "2026/12/10");
        EXPECT_EQ(page->GetBars().front().texts[AnalyseChipsUI::kAxisLabel].size(), 2u);
        // Averages start at their span; the 60-day one only with 60 bars.
        const KLineBar& newest = page->GetBars().back();
        EXPECT_GT(newest.ma[0], 0);
        EXPECT_EQ(newest.ma[3] > 0, c.bars >= 60);
        // The fourth bar has too few bars before it for even the shortest average and holds 0.
        // That is so with 150 candles too, although older ones exist: the averages count from the
        // first bar kept.
        EXPECT_EQ(page->GetBars()[3].ma[0], 0);
        page->Close();
    }
}

// The bar width comes from dividing the panel by the number of bars, and a click is placed by that
// width. With no candles the count is 0, so each of these paths has to stop before it divides.
TEST_F(AnalyseChipsTest, WithoutCandlesNothingIsBuiltAndNothingDividesByZero)
{
    FillChips(40);
    center->CandleList(GameCenter::kCandleDay).Clear();
    AnalyseChipsUI* page = OpenChips();
    page->RebuildBars();
    EXPECT_TRUE(page->GetBars().empty());
    EXPECT_EQ(page->GetVisibleCount(), 0);
    EXPECT_EQ(page->GetBarWidth(), 0);
    page->OnSize(1480, 914);
    EXPECT_TRUE(std::isfinite(page->GetBarWidth()));
    // The width is 0 here, so the click has no bar to land on; the cursor index has to stay at -1.
    page->OnChartDoubleClick(page->GetWidget("RightChartPanel"), 1, 10, 10);
    page->RefreshDayTexts();
    EXPECT_EQ(page->GetCursorIndex(), -1);
}

// The daily rows are taken when both their broker and their stock are the page's own. They are
// then spread over the bars by date, with one entry for each bar whether or not the broker traded
// that day.
TEST_F(AnalyseChipsTest, TheChosenBrokersDaysFillTheBarsAndTheDetailList)
{
    FillChips(40);
    SetTop15(1, {MakeRow("A", "A", 5000, 0)}, {MakeRow("C", "C", 0, 5000)});
    // The third row's date is cut short. It matches no bar and gets no line in the detail list,
    // which is why the cells below number 8 and not 12.
    const std::vector<GameCenter::BrokerTradeRow> rows = {
        MakeRow("A", "A", 7000, 2000, 10, 11, DayKey(0)), MakeRow("A", "A", 1000, 4000, 12, 13, DayKey(1)),
        MakeRow("A", "A", 1000, 0, 12, 13, "2026")};
    // newestNet is in shares and netMax in lots, so a net of 5000 appears once as 5000 and once as
    // 5.
    struct Case {
        const char* what;
        std::string broker;
        std::string symbol;
        bool taken;
        int newestNet;
        size_t cells;
        int netMax;
    } const cases[] = {
        {"the chosen broker's rows", "A", "2330", true, 5000, 8, 5},
        {"another broker's rows", "Z", "2330", false, 0, 0, 0},
        {"another stock's rows", "A", "2317", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalyseChipsUI* page = OpenChips();
        ASSERT_EQ(page->GetChosenBroker(), "A");
        SetDaily(c.broker, rows, c.symbol);
        bool handled = false;
        Send(page, GameCenter::kMsgBrokerDaily, 0, &handled);
        // The message counts as handled even when its rows belong to another broker or stock;
        // whether they were used is told by TakeBrokerDaily alone.
        EXPECT_TRUE(handled);
        EXPECT_EQ(page->TakeBrokerDaily(), c.taken);
        // Days and bars are read by the same index, so the sizes have to agree even when no row
        // was taken.
        ASSERT_EQ(page->GetBrokerDays().size(), page->GetBars().size());
        EXPECT_EQ(page->GetBrokerDays().back().net, c.newestNet);
        EXPECT_EQ(Widget<ListBox>(page, "DetailListBox")->Items.size(), c.cells);
        // The nets are +5 and -3 lots and the scale follows the larger size.
        EXPECT_EQ(page->GetNetMax(), c.netMax);
        page->Close();
    }
    AnalyseChipsUI* page = OpenChips();
    SetDaily("A", rows);
    Send(page, GameCenter::kMsgBrokerDaily);
    const std::vector<std::string>& cells = Widget<ListBox>(page, "DetailListBox")->Items;
    // Each row is the day, the lots bought and sold with their average prices in brackets, and the
    // net. The newest day comes first.
    EXPECT_EQ(cells, (std::vector<std::string>{"2026/12/10", "7(10.00)", "2(11.00)", "5", "2026/12/09", "1(12.00)",
                                               "4(13.00)", "-3"}));
    // One place before the newest bar is the day before: 1000 bought less 4000 sold.
    EXPECT_EQ(page->GetBrokerDays()[page->GetBars().size() - 2].net, -3000);
    // The window of 1 day sums the newest day's net, +5 lots, in the rise colour.
    const std::string state = Widget<HTMLViewer>(page, "StateViewer")->Document.GetText(false);
    EXPECT_NE(state.find("<font color=\"#ff3e27\">5</font>"), std::string::npos) << state;
    page->SelectPeriod(page->GetWidget("DateTimeButton1"));  // two days: +5 - 3
    const std::string two = Widget<HTMLViewer>(page, "StateViewer")->Document.GetText(false);
    // The sum follows the window: 5 for the newest day and -3 for the day before leave 2, still in
    // the rise colour.
    EXPECT_NE(two.find("<font color=\"#ff3e27\">2</font>"), std::string::npos) << two;
    // The broker-branch page's answer for its own broker changes nothing here.
    SetDaily("Z", {MakeRow("Z", "Z", 0, 9000, 1, 1, DayKey(0))});
    Send(page, GameCenter::kMsgBrokerDaily);
    // Changing the period works the window out anew from the days the page holds. Broker Z's net
    // of -9000 would show here if its rows had replaced them.
    page->SelectPeriod(page->GetWidget("DateTimeButton0"));
    EXPECT_EQ(page->GetBrokerDays().back().net, 5000);
    EXPECT_EQ(Widget<ListBox>(page, "DetailListBox")->Items.size(), 8u);
}

// The first double click turns the cursor on and the mouse then carries it from bar to bar.
// Without a cursor the read-outs show the newest day.
TEST_F(AnalyseChipsTest, ADoubleClickPicksADayAndASecondShowsTheNewestAgain)
{
    FillChips(60);
    AnalyseChipsUI* page = OpenChips();
    Control* chart = page->GetWidget("RightChartPanel");
    const float w = page->GetBarWidth();
    // Half a bar is added to hit the middle of bar 5, well away from its edges.
    page->OnChartDoubleClick(chart, 1, static_cast<int>(5 * w + w / 2), 10);
    EXPECT_TRUE(page->IsCursorOn());
    EXPECT_EQ(page->GetCursorIndex(), 5);
    // The width is seldom a whole number and the cast drops the fraction. The extra pixel keeps
    // the point from falling back into bar 8.
    page->OnChartMouseMove(chart, static_cast<int>(9 * w + 1), 10);
    EXPECT_EQ(page->GetCursorIndex(), 9);
    // The read-outs are checked after the page has had time to run a frame with the moved cursor.
    Run(0.05f);
    auto* price = Widget<HTMLViewer>(page, "PriceViewer");
    auto* state = Widget<HTMLViewer>(page, "StateViewer");
    auto dayOf = [](const HTMLViewer* v) { return v->Document.GetText(false); };
    const std::string& picked = page->GetBars()[9].texts[AnalyseChipsUI::kMonthDay];
    EXPECT_NE(dayOf(price).find(picked), std::string::npos) << dayOf(price);
    EXPECT_NE(dayOf(state).find(picked), std::string::npos) << dayOf(state);
    // This click is over bar 0, yet it turns the cursor off instead of moving it there.
    page->OnChartDoubleClick(chart, 1, 0, 10);
    EXPECT_FALSE(page->IsCursorOn());
    EXPECT_EQ(page->GetCursorIndex(), -1);
    const std::string& newest = page->GetBars().back().texts[AnalyseChipsUI::kMonthDay];
    EXPECT_NE(dayOf(price).find(newest), std::string::npos) << dayOf(price);
    // No broker days: the window's sum is 0, in white.
    EXPECT_NE(dayOf(state).find("#FFFFFF"), std::string::npos) << dayOf(state);
}

// A message with a code other than 0 is still handled, but the step that would follow is not
// started.
TEST_F(AnalyseChipsTest, CompletionsDriveTheChainOnlyWhileShown)
{
    FillChips(40);
    AnalyseChipsUI* page = OpenChips();
    // The one case that arms the countdown has to come last. Nothing stops the countdown between
    // the cases, so any case after it would find it running.
    struct Case {
        int id;
        int code;
        bool handled;
        // Whether it asks for the chosen broker's days.
        bool armsBrokerDaily;
    } const cases[] = {
        {kMsgBrokerList, 0, true, false}, {GameCenter::kMsgBuySellTop15, 401, true, false},
        {GameCenter::kMsgCandles, 9049, true, false}, {GameCenter::kMsgBuySellTop15, 0, true, true},
    };
    for (const Case& c : cases) {
        bool handled = false;
        Send(page, c.id, c.code, &handled);
        EXPECT_EQ(handled, c.handled) << c.id << "/" << c.code;
        EXPECT_EQ(page->GetBrokerDailyCountdown() > 0, c.armsBrokerDaily) << c.id << "/" << c.code;
    }
    // A token that arrived starts the chain from its first step, the top 15.
    Send(page, GameCenter::kMsgToken, 0);
    EXPECT_GT(page->GetTop15Countdown(), 0);
    page->SetVisible(false);
    // Set to true beforehand, so that the false below has to come from the hidden page.
    bool handled = true;
    Send(page, GameCenter::kMsgBuySellTop15, 0, &handled);
    EXPECT_FALSE(handled);
}

// A new stock starts from nothing: the previous stock's day bars and their
// read-outs go at once, not when (or if) the new stock's candles arrive. A
// reset keeps them until the rebuild replaces them.
TEST_F(AnalyseChipsTest, AStockChangeEmptiesTheDayBarsAndTheirReadOuts)
{
    // Both events reach the page with its candle list already empty, so what differs is the page's
    // answer alone.
    for (int id : {kEventDailyReset, kEventStockSelected}) {
        SCOPED_TRACE(id);
        FillChips(40);
        AnalyseChipsUI* page = OpenChips();
        ASSERT_EQ(page->GetBars().size(), 40u);
        auto* price = Widget<HTMLViewer>(page, "PriceViewer");
        // There has to be text first, or its going away would prove nothing.
        ASSERT_NE(price->Document.GetText(false), "");
        // The frame empties the data service's lists before it tells its pages.
        center->CandleList(GameCenter::kCandleDay).Clear();
        Send(page, id);
        const bool kept = id == kEventDailyReset;
        EXPECT_EQ(page->GetBars().size(), kept ? 40u : 0u);
        EXPECT_EQ(price->Document.GetText(false).empty(), !kept);
        EXPECT_EQ(Widget<HTMLViewer>(page, "StateViewer")->Document.GetText(false).empty(), !kept);
        page->Close();
        // Gives the manager a pass after the close without letting time go on, before the next
        // page is opened.
        manager->Update(0.0f);
    }
}

// Dates chosen by hand belong to none of the nine periods, so all their buttons come up. The day
// window moves to the chosen dates without a new top 15 request.
TEST_F(AnalyseChipsTest, AConfirmedPickerReleasesThePeriodsAndRequestsNothing)
{
    FillChips(40);
    AnalyseChipsUI* page = OpenChips();
    page->SelectFunction(page->GetWidget("FuncButton1"));
    EXPECT_TRUE(page->GetWidget("TimerButton")->Visible);
    EXPECT_TRUE(IsDown(page, "TopButton0"));
    page->PickDateRange(page->GetWidget("TimerButton"));
    TimePickUI* picker = page->GetTimePicker();
    ASSERT_NE(picker, nullptr);
    Run(0.2f);
    // Read after the frames have run and directly before the confirmation, so a difference can
    // come from the confirmation alone.
    const float before = page->GetTop15Countdown();
    // Calls the page's handler directly with result 1, which stands for a confirmed picker.
    page->OnChildClosed(picker, 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(IsDown(page, ("DateTimeButton" + std::to_string(i)).c_str())) << i;
    EXPECT_EQ(page->GetTop15Countdown(), before);
    // Both ends belong to the window. The keys are year, month and day in eight digits, so
    // comparing them as text gives the order of the days.
    for (const KLineBar& bar : page->GetBars())
        EXPECT_EQ(bar.mark, page->GetStartDate() <= bar.texts[0] && bar.texts[0] <= page->GetEndDate());
}

// At every page size, taller, shorter and back again, the halves, the tables,
// the lines between them, the branch list with its scroll bar and the detail
// list reach down to the page's bottom edge, as the layout sets them at its
// design size.
TEST_F(AnalyseChipsTest, EveryColumnReachesThePagesBottomAfterEachResize)
{
    FillChips(40);
    AnalyseChipsUI* page = OpenChips();
    Control* bg = page->GetWidget("BgPanel");
    ASSERT_NE(bg, nullptr);
    // Widgets from both halves of the page. A control that should follow the page's height is
    // covered by adding its name here.
    const char* const reaching[] = {"LeftBasePanel",   "RightBasePanel",  "Top15BuyListBox",
                                    "Top15SellListBox", "PkBuyListBox",   "PkSellListBox",
                                    "BranchListPanel", "ScrollBar",       "DetailListBox",
                                    "LeftSeperatePanel1", "RightSeperatePanel1", "PkSeperatePanel"};
    // The design size comes first and again last, so an error that builds up from one resize to
    // the next shows at the end.
    const struct {
        int width, height;
    } sizes[] = {{1480, 914}, {1480, 1200}, {1280, 760}, {1920, 1080}, {1480, 914}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        page->ResizeTo(size.width, size.height);
        Run(0.1f);
        // The bottom edges are compared without converting them, which takes for granted that the
        // controls and the background panel count from the same origin.
        const int bottom = bg->Top + bg->Height;
        for (const char* name : reaching) {
            Control* control = page->GetWidget(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->Top + control->Height, bottom) << name;
        }
    }
}

// Here the page is its left half alone. It starts on function 2 instead of 0, the first two
// functions are hidden, and the background panel shrinks to the left half's width.
TEST_F(AnalyseChipsTest, OnTheIndustryFrameThePageRunsNarrow)
{
    FillChips(40);
    auto* industry = new IndustryFrameStub;
    ASSERT_TRUE(industry->Open(false));
    industry->SelectStock(kListed);
    AnalyseChipsUI* page = OpenChips(industry);
    EXPECT_TRUE(page->IsIndustryHost());
    EXPECT_TRUE(IsDown(page, "FuncButton2"));
    EXPECT_EQ(page->GetFunctionIndex(), 2);
    EXPECT_FALSE(page->GetWidget("FuncButton0")->Visible);
    EXPECT_FALSE(page->GetWidget("FuncButton1")->Visible);
    EXPECT_TRUE(page->GetWidget("FuncButton5")->Visible);
    EXPECT_EQ(page->GetDesignSize().x, 740) << "LeftBasePanel's width in the layout";
    ASSERT_NE(page->GetExpander(0), nullptr);
    ASSERT_NE(page->GetExpander(1), nullptr);
    // Of the two expanders the first starts open and the second closed.
    EXPECT_TRUE(page->GetExpander(0)->IsExpanded());
    EXPECT_FALSE(page->GetExpander(1)->IsExpanded());
    EXPECT_EQ(page->GetWidget("BgPanel")->Width, page->GetWidget("LeftBasePanel")->Width);
}

// A click on a row of a table opens the detail function, switches to the side the table belongs to
// and makes the row's broker the chosen one.
TEST_F(AnalyseChipsTest, AClickOnABrokerChoosesItForTheDetail)
{
    FillChips(40);
    SetTop15(1, {MakeRow("A", "A", 5000, 1000), MakeRow("B", "B", 3000, 1000)},
             {MakeRow("C", "C", 0, 6000), MakeRow("D", "D", 1000, 3000)});
    // A side of null means that no side button is checked. The click below the last row has to
    // leave everything as it was: function 0 and the first buyer, A.
    struct Case {
        const char* what;
        const char* list;
        int row;  // -2: the header
        int function;
        const char* side;
        const char* broker;
    } const cases[] = {
        {"a seller in the net table", "Top15SellListBox", 1, 1, "TopButton1", "D"},
        {"a buyer in the share table", "PkBuyListBox", 1, 1, "TopButton0", "B"},
        {"below the last row", "Top15BuyListBox", 6, 0, nullptr, "A"},
        {"the header after row 1", "Top15SellListBox", -2, 1, "TopButton1", "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalyseChipsUI* page = OpenChips();
        ASSERT_EQ(page->GetChosenBroker(), "A");
        manager->Draw();  // the lists lay their header out as they draw
        auto* list = Widget<ListBox>(page, c.list);
        // Rows begin under the header, which takes up room only while it is shown.
        const int header = list->ShowHeader ? list->HeaderHeight : 0;
        if (c.row == -2) {
            // First row 1 is clicked, which chooses D, then the page goes back to function 0. The
            // click on the header that follows opens the detail again for the row still selected.
            list->OnMouseDown(1, 10, header + list->ItemHeight + list->ItemHeight / 2);
            page->SelectFunction(page->GetWidget("FuncButton0"));
            list->OnMouseDown(1, 10, header / 2);
        } else {
            // Aims at the middle of the row. Row 6 lies beyond the two rows the lists hold.
            list->OnMouseDown(1, 10, header + c.row * list->ItemHeight + list->ItemHeight / 2);
        }
        EXPECT_EQ(page->GetFunctionIndex(), c.function);
        if (c.side) {
            EXPECT_TRUE(IsDown(page, c.side));
        }
        EXPECT_EQ(page->GetChosenBroker(), c.broker);
        page->Close();
    }
}

// The same place in the branch list means a buyer or a seller, depending on which side button is
// down.
TEST_F(AnalyseChipsTest, ABranchListClickChoosesTheShownSidesBroker)
{
    FillChips(40);
    SetTop15(1, {MakeRow("A", "A", 5000, 1000), MakeRow("B", "B", 3000, 1000)},
             {MakeRow("C", "C", 0, 6000), MakeRow("D", "D", 1000, 3000)});
    AnalyseChipsUI* page = OpenChips();
    page->SelectFunction(page->GetWidget("FuncButton1"));
    Control* panel = page->GetWidget("BranchListPanel");
    const int row = page->GetWidget("LinePanel")->Height + page->GetWidget("NameLabel")->Height;
    auto* scroll = Widget<ScrollBar>(page, "ScrollBar");
    EXPECT_EQ(scroll->Max, 0) << "two rows fit the panel";
    // The cases build on each other: the last click falls five rows down, below both brokers, and
    // has to leave C from the case before.
    struct Case {
        const char* side;
        int y;
        const char* broker;
    } const cases[] = {{"TopButton0", row + row / 2, "B"}, {"TopButton1", row / 2, "C"}, {"TopButton1", 5 * row, "C"}};
    for (const Case& c : cases) {
        page->SelectSide(page->GetWidget(c.side));
        page->OnBranchListMouseDown(panel, 1, 10, c.y);
        EXPECT_EQ(page->GetChosenBroker(), c.broker) << c.side << " " << c.y;
    }
    // With no button given both sides are released, so neither is left down by mistake.
    page->SelectSide(nullptr);
    EXPECT_FALSE(IsDown(page, "TopButton0"));
    EXPECT_FALSE(IsDown(page, "TopButton1"));
}

// The hint comes from the layout and serves as a format, so whatever it holds must give a caption
// of at most 63 bytes that ends on a whole character.
TEST_F(AnalyseChipsTest, TheDataDateCaptionIsFormattedSafelyAndCutOnACharacter)
{
    FillChips(40);
    SetTop15(1, {MakeRow("A", "A", 5000, 0)}, {MakeRow("C", "C", 0, 5000)});
    AnalyseChipsUI* page = OpenChips();
    // Each of these characters takes three bytes in UTF-8, so 30 of them make 90 and run past the
    // limit before the date is reached.
    std::string longHint;
    for (int i = 0; i < 30; ++i)
        longHint += "資";
    // In a printf format "%n" writes through a pointer argument and "%*d" takes two arguments, so
    // the third hint cannot be handed over as it stands with a single date.
    struct Case {
        const char* what;
        std::string hint;
    } const cases[] = {
        {"a date after the text", "資料日期 %s"},
        {"a hint longer than the caption", longHint + "%s"},
        {"conversions that do not fit", "%d %n %*d %s %s"},
        {"no conversion", "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* label = Widget<Label>(page, "UpdateLabel");
        label->Hint = c.hint;
        page->BuildSummary(1);
        const std::string& caption = label->Caption;
        EXPECT_LE(caption.size(), 63u);
        ASSERT_FALSE(caption.empty());
        // Never ends inside a character: the last lead byte's sequence is whole.
        size_t lead = caption.size() - 1;
        // Bytes of the form 10xxxxxx continue a character, so this walks back from the end to the
        // byte that begins the last one.
        while (lead > 0 && (static_cast<unsigned char>(caption[lead]) & 0xC0) == 0x80)
            --lead;
        const unsigned char first = static_cast<unsigned char>(caption[lead]);
        // The first byte tells the length: below 0x80 it is one byte, from 0xF0 on four, from 0xE0
        // on three, and otherwise two. A character cut in half would have fewer bytes left than
        // its first byte announces.
        const size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
        EXPECT_EQ(caption.size() - lead, length);
    }
    // The last hint has no place for the date, so it is shown unchanged.
    EXPECT_EQ(Widget<Label>(page, "UpdateLabel")->Caption, "data");
}

TEST_F(AnalyseChipsTest, CandlesWithShortOrGarbledDatesAreSkipped)
{
    FillChips(40);
    GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
    // The first three are too short. The last two are eight characters long, as a good key is, but
    // not all digits, so checking the length would not be enough.
    for (const char* bad : {"", "2026", "2026121", "2026-2-1", "abcdefgh"}) {
        auto* c = new GameCenter::CandleChartData;
        c->key = bad;
        list.Append(c);
    }
    AnalyseChipsUI* page = OpenChips();
    page->RebuildBars();
    // The five bad candles add no bars, and the 40 good ones all stay.
    ASSERT_EQ(page->GetBars().size(), 40u);
    for (const KLineBar& bar : page->GetBars())
        EXPECT_EQ(bar.texts[AnalyseChipsUI::kDateKey].size(), 8u);
    page->RefreshDayTexts();
}

// The warning window does not exist until the notice is first asked for.
TEST_F(AnalyseChipsTest, TheNoticeShowsTheInfoButtonsText)
{
    AnalyseChipsUI* page = OpenChips();
    ASSERT_EQ(page->GetWarning(), nullptr);
    page->ShowNotice(page->GetWidget("InfoButton"));
    ASSERT_NE(page->GetWarning(), nullptr);
    EXPECT_TRUE(page->GetWarning()->IsVisible());
}

// The page is made through the factory by the frame itself, not opened by the test as elsewhere.
TEST_F(AnalyseChipsTest, TheFrameMakesThePageAsItsSeventh)
{
    RegisterFlowPages();
    auto* second = new ViewPageframeUI;
    const bool opened = second->Open(false);
    // The factory's entries outlast this test, so the three names are set back to null at once.
    // The assertion on opening waits until after that, because a failed one leaves the test and
    // would skip the clearing.
    for (const char* name : {"AnalyseLegalUI", "AnalyseMarginUI", "AnalyseChipsUI"})
        PageFactory::Register(name, nullptr);
    ASSERT_TRUE(opened);
    // Pages are counted from 0, so the seventh is index 6.
    auto* page = dynamic_cast<AnalyseChipsUI*>(second->GetPage(6));
    ASSERT_NE(page, nullptr);
    // The stock is given to the frame and has to reach the page from there.
    second->SelectStock(kListed);
    EXPECT_EQ(page->GetSymbol(), kListed);
    EXPECT_FALSE(page->IsIndustryHost());
}

}  // namespace
