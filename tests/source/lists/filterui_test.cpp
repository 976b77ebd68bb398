// The screening dialog on its layout (media/filterui.xml): the grid, the
// matcher as a table of conditions against quotes and School records, the
// click rules, and what OK, Cancel and the back key commit.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/childuislot.h"
#include "source/lists/filterui.h"

#include <functional>

namespace {

using Record = SchoolStomp::StockBatteryWatchAllInOne;

// Gives each test a new dialog, obtained through a slot on an opened page frame, with records
// going straight into the School list. A test drives the dialog by clicks and OK, then asks
// Matches about a stock built by hand, so no feed or window is needed.
class FilterTest : public ListFixture {
protected:
    // The order matters: the base fixture comes first, then the opener must be open before the
    // slot is asked for the dialog. A fatal failure here keeps the test body from running, so the
    // tests use filter without checking it.
    void SetUp() override
    {
        ListFixture::SetUp();
        opener = new ViewPageframeUI;
        ASSERT_TRUE(opener->Open(false));
        filter = slot.Get(*opener);
        ASSERT_NE(filter, nullptr);
    }

    // A record for code in the School battery list, set up by fill.
    Record* AddRecord(const std::string& code, const std::function<void(Record&)>& fill = nullptr)
    {
        // The record is filled before it joins the list, so the list receives it complete. Without
        // fill it keeps its default values, which still differs from having no record at all.
        auto* record = new Record;
        record->stockNo = code;
        if (fill)
            fill(*record);
        school->allInOneList.Append(record);
        return record;
    }

    // Opens the dialog on a side, clicks the options (condition, option)
    // and confirms them.
    void Choose(bool shortSide, const std::vector<std::pair<int, int>>& options)
    {
        // The side is chosen first because opening copies that side's committed choices into the
        // editing table. Clicks toggle from there, so options left from an earlier call on the
        // same side are still selected and a repeated one is switched off. Callers reset the side
        // between cases.
        filter->ShowSide(shortSide);
        filter->SetVisible(true);
        for (const auto& option : options)
            filter->ClickCell(FilterUI::ItemOf(option.first, option.second));
        filter->Accept();
        // Puts the edited side in force for the Matches calls that follow.
        filter->ShowSide(shortSide);
    }

    // Which options of a condition are selected in the editing table, with
    // the header as option 0.
    std::vector<int> Selected(int condition)
    {
        // The scan runs from the header through OptionCount inclusive, since options count from 1.
        // The result is therefore in ascending order whatever the order of the clicks, and
        // expected lists must be written that way.
        std::vector<int> chosen;
        for (int k = 0; k <= FilterUI::OptionCount(condition); ++k)
            if (filter->GetEditingTable()[static_cast<size_t>(FilterUI::ItemOf(condition, k))].selected)
                chosen.push_back(k);
        return chosen;
    }

    // Builds a stock outside any list, carrying just the values the conditions read from a quote.
    // The caller owns it; in a call such as Matches(Stock(...).get()) it lives until the full
    // expression ends.
    static std::unique_ptr<StockInfo> Stock(const std::string& code, double price, float change = 0, int volume = 0)
    {
        auto stock = std::make_unique<StockInfo>(code);
        stock->preset = StockPreset::Find(code);
        stock->lastPrice = price;
        stock->changePercent = change;
        stock->totalVolume = volume;
        return stock;
    }

    ViewPageframeUI* opener = nullptr;
    ChildUISlot<FilterUI> slot;
    // Borrowed from the slot, not owned. One dialog serves a whole test, so choices committed in
    // one step still hold in the next.
    FilterUI* filter = nullptr;
};

TEST_F(FilterTest, TheGridPlacesEveryConditionOnItsRows)
{
    // Option k of condition c sits at firstRow x 5 + k + k / 5.
    EXPECT_EQ(FilterUI::ItemOf(0, 0), 0);
    EXPECT_EQ(FilterUI::ItemOf(6, 4), 34);
    // Condition 6 starts on row 6, so option 4 fills the last column at 34. Option 5 gives 30 + 5
    // + 1 = 36: the k / 5 term skips cell 35, keeping the header column empty on a continuation
    // row.
    EXPECT_EQ(FilterUI::ItemOf(6, 5), 36);
    EXPECT_EQ(FilterUI::ItemOf(6, 7), 38);
    // Condition 11 starts on row 12, because condition 6 took an extra row: 60 + 8 + 1 = 69.
    EXPECT_EQ(FilterUI::ItemOf(11, 8), 69);
    EXPECT_EQ(FilterUI::ItemOf(13, 2), 77);
    // An option past the condition's last, or a condition outside 0 to 13, gives -1 instead of a
    // neighbour's cell.
    EXPECT_EQ(FilterUI::ItemOf(13, 3), -1);
    EXPECT_EQ(FilterUI::ItemOf(14, 0), -1);
    EXPECT_EQ(FilterUI::ItemOf(-1, 0), -1);

    for (bool shortSide : {false, true}) {
        const FilterUI::Table& table = filter->GetTable(shortSide);
        // Sixteen rows of five columns. The size is asserted because the cells are indexed below.
        ASSERT_EQ(table.size(), 80u);
        int inUse = 0;
        for (const FilterUI::FilterCell& cell : table)
            inUse += cell.inUse;
        // One header for each of the 14 conditions plus 56 options; the other 10 of the 80 cells
        // stay unused.
        EXPECT_EQ(inUse, 14 + 56);
        // Both lists come from the layout with the full grid.
        ListBox* list = filter->GetList(shortSide);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Items.size(), 80u);
        EXPECT_EQ(list->GetColumnCount(), 5);
    }
    // The template labels of the level and battery conditions per side.
    auto text = [this](bool shortSide, int c, int k) {
        // The condition and option must exist: a -1 from ItemOf would become a huge index in the
        // cast.
        return filter->GetTable(shortSide)[static_cast<size_t>(FilterUI::ItemOf(c, k))].text;
    };
    // Joining the labels of options 1 and 4 checks both ends of a condition in one comparison.
    EXPECT_EQ(text(false, 7, 1) + text(false, 7, 4), "36");
    EXPECT_EQ(text(true, 7, 1) + text(true, 7, 4), "30");
    EXPECT_EQ(text(false, 8, 1) + text(false, 8, 4), "47");
    EXPECT_EQ(text(true, 8, 1) + text(true, 8, 4), "41");
    EXPECT_EQ(text(false, 11, 8), "24");
    EXPECT_EQ(text(false, 13, 2), "警");
    // No side has been chosen yet, so this is the state right after opening: the long side, with
    // just its own list showing.
    EXPECT_FALSE(filter->IsShortSide());
    EXPECT_TRUE(filter->GetList(false)->Visible);
    EXPECT_FALSE(filter->GetList(true)->Visible);
}

TEST_F(FilterTest, AFreshDialogPassesEveryRowOnBothSides)
{
    // Turnover 0 would fail every turnover option and battery -9 the long side's option 4, so
    // passing shows that an unrestricted condition does not look at the record's values.
    AddRecord(kListed, [](Record& r) { r.turnover = 0; r.battery = -9; });
    for (bool shortSide : {false, true}) {
        filter->ShowSide(shortSide);
        EXPECT_TRUE(filter->Matches(Stock(kListed, 600).get()));
        EXPECT_TRUE(filter->Matches(Stock(kEtf, 0).get()));  // no School record
        EXPECT_TRUE(filter->Matches(Stock("9999", -1).get()));  // not in the stock table
        // A null stock is refused even when nothing is restricted.
        EXPECT_FALSE(filter->Matches(nullptr));
    }
}

TEST_F(FilterTest, MatchesAppliesEachSidesPredicates)
{
    struct Case {
        const char* what;
        bool shortSide;
        // Pairs of condition and option, clicked in this order by Choose.
        std::vector<std::pair<int, int>> options;
        std::function<void(Record&)> record;  // null: the stock has no record
        double price;
        float change;
        int volume;
        bool passes;
    };
    // Turns a lambda into the field's function type, so a table entry holds either a fill or
    // nullptr for no record.
    auto with = [](std::function<void(Record&)> fill) { return fill; };
    // Many cases sit on a boundary. Price 50 belongs to band 2 and not band 1, and turnover 3
    // passes where 2.9 fails. With a previous volume of 100 the limit is 500: 499 passes option 1,
    // 500 does not. Options of most conditions widen the choice, but those of the volume condition
    // must all hold.
    const Case cases[] = {
        {"listed market", false, {{0, 1}}, nullptr, 10, 0, 0, true},
        {"OTC market", false, {{0, 2}}, nullptr, 10, 0, 0, false},
        {"either market (any)", false, {{0, 1}, {0, 2}}, nullptr, 10, 0, 0, true},
        {"day trading allowed", false, {{1, 1}}, nullptr, 10, 0, 0, true},
        {"price 50 is the second band", false, {{2, 2}}, nullptr, 50, 0, 0, true},
        {"price 50 is not the first", false, {{2, 1}}, nullptr, 50, 0, 0, false},
        {"price 250 is the top band", false, {{2, 4}}, nullptr, 250, 0, 0, true},
        {"long change 3 is band 2", false, {{3, 2}}, nullptr, 10, 3.0f, 0, true},
        {"short change -2 is band 2", true, {{3, 2}}, nullptr, 10, -2.0f, 0, true},
        {"short change -2 is not band 1", true, {{3, 1}}, nullptr, 10, -2.0f, 0, false},
        {"short change -7 is band 4", true, {{3, 4}}, nullptr, 10, -7.0f, 0, true},
        {"turnover 2.9 fails every option", false, {{5, 1}, {5, 2}, {5, 3}},
         with([](Record& r) { r.turnover = 2.9f; }), 10, 0, 0, false},
        {"turnover 3 is option 1", false, {{5, 1}}, with([](Record& r) { r.turnover = 3; }), 10, 0, 0, true},
        {"turnover without a record", false, {{5, 3}}, nullptr, 10, 0, 0, false},
        {"volume within five times", false, {{4, 1}}, with([](Record& r) { r.beforeVolume = 100; }), 10, 0, 499, true},
        {"volume past five times is not 1", false, {{4, 1}}, with([](Record& r) { r.beforeVolume = 100; }), 10, 0,
         500, false},
        {"every volume option must pass", false, {{4, 2}, {4, 3}},
         with([](Record& r) { r.beforeVolume = 100; r.volume5 = 900; }), 10, 0, 800, false},
        {"long level option 4 takes code table 5", false, {{7, 4}}, with([](Record& r) { r.codeTable = 5; }), 10, 0,
         0, true},
        {"long level option 3 refuses 5", false, {{7, 3}}, with([](Record& r) { r.codeTable = 5; }), 10, 0, 0,
         false},
        {"short level option 4 refuses 5", true, {{7, 4}}, with([](Record& r) { r.codeTable = 5; }), 10, 0, 0,
         false},
        {"short level option 4 takes -5", true, {{7, 4}}, with([](Record& r) { r.codeTable = -5; }), 10, 0, 0, true},
        {"long battery 4 takes 7", false, {{8, 4}}, with([](Record& r) { r.battery = 7; }), 10, 0, 0, true},
        {"long battery 4 takes 8", false, {{8, 4}}, with([](Record& r) { r.battery = 8; }), 10, 0, 0, true},
        {"long battery 4 takes 9", false, {{8, 4}}, with([](Record& r) { r.battery = 9; }), 10, 0, 0, true},
        {"long battery 4 refuses 6", false, {{8, 4}}, with([](Record& r) { r.battery = 6; }), 10, 0, 0, false},
        {"long battery 1 takes 4", false, {{8, 1}}, with([](Record& r) { r.battery = 4; }), 10, 0, 0, true},
        {"short battery 4 takes 1", true, {{8, 4}}, with([](Record& r) { r.battery = 1; }), 10, 0, 0, true},
        {"short battery 4 takes 0", true, {{8, 4}}, with([](Record& r) { r.battery = 0; }), 10, 0, 0, true},
        {"short battery 4 takes -3", true, {{8, 4}}, with([](Record& r) { r.battery = -3; }), 10, 0, 0, true},
        {"short battery 4 refuses 2", true, {{8, 4}}, with([](Record& r) { r.battery = 2; }), 10, 0, 0, false},
        {"short battery 1 takes 4", true, {{8, 1}}, with([](Record& r) { r.battery = 4; }), 10, 0, 0, true},
        {"long major buying", false, {{9, 1}}, with([](Record& r) { r.major = 5; }), 10, 0, 0, true},
        {"short major buying", true, {{9, 1}}, with([](Record& r) { r.major = 5; }), 10, 0, 0, false},
        {"long above the average", false, {{10, 1}}, with([](Record& r) { r.average = 9.5f; }), 10, 0, 0, true},
        {"short above the average", true, {{10, 1}}, with([](Record& r) { r.average = 9.5f; }), 10, 0, 0, false},
        {"long above H2", false, {{10, 4}}, with([](Record& r) { r.H2Val = 9; r.L2Val = 11; }), 10, 0, 0, true},
        {"short below L2", true, {{10, 4}}, with([](Record& r) { r.H2Val = 9; r.L2Val = 11; }), 10, 0, 0, true},
        {"cross from the record", false, {{11, 5}},
         with([](Record& r) { r.deathCrossKeyMKVal = 1; r.MA3 = 2; r.MA5 = 1; }), 10, 0, 0, true},
        {"cross the other way", false, {{11, 6}},
         with([](Record& r) { r.deathCrossKeyMKVal = 1; r.MA3 = 2; r.MA5 = 1; }), 10, 0, 0, false},
        {"upper band 2", false, {{12, 3}}, with([](Record& r) { r.bollingerUp2 = 9; }), 10, 0, 0, true},
        {"lower band 2", true, {{12, 3}}, with([](Record& r) { r.bollingerDown2 = 9; }), 10, 0, 0, false},
        {"not in the bollinger pool", false, {{12, 1}}, with([](Record&) {}), 10, 0, 0, false},
        {"averages: avg5 above its history", false, {{6, 1}},
         with([](Record& r) { r.mv5 = 40; r.mv5Count = 4; r.mvHistory5 = 9.9f; }), 10, 0, 0, true},
        {"averages: a count of -1 gives no average", false, {{6, 1}},
         with([](Record& r) { r.mv5 = 40; r.mv5Count = -1; r.mvHistory5 = 1; }), 10, 0, 0, false},
        {"short averages: avg60 above price", true, {{6, 4}},
         with([](Record& r) { r.mv60 = 1200; r.mv60Count = 59; }), 10, 0, 0, true},
        {"one-minute price", false, {{13, 1}}, with([](Record& r) { r.k1mPrice = 9; }), 10, 0, 0, true},
        {"one-minute price without a record", false, {{13, 1}}, nullptr, 10, 0, 0, false},
        {"warnings: in no list", false, {{13, 2}}, nullptr, 10, 0, 0, true},
        {"short warnings: in no list", true, {{13, 2}}, nullptr, 10, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every record here uses the same code, so one left from the previous case would answer
        // for this one, and the cases without a record would not test that.
        school->allInOneList.Clear();
        if (c.record)
            AddRecord(kListed, c.record);
        Choose(c.shortSide, c.options);
        EXPECT_EQ(filter->Matches(Stock(kListed, c.price, c.change, c.volume).get()), c.passes);
        // The other side stays unrestricted.
        filter->ShowSide(!c.shortSide);
        EXPECT_TRUE(filter->Matches(Stock(kListed, c.price, c.change, c.volume).get()));
        // Back to unrestricted for the next case.
        filter->ShowSide(c.shortSide);
        filter->SetVisible(true);
        // SelectAll changes only the editing table, so Accept must follow. Without this reset the
        // second of two "long battery 4" cases would click option 4 off again, bring back the
        // header and let every stock pass.
        filter->SelectAll();
        filter->Accept();
    }
}

TEST_F(FilterTest, AStockWithoutARecordFailsEveryRestrictedSchoolCondition)
{
    for (bool shortSide : {false, true}) {
        // Conditions 0 to 3 are left out because they judge the stock itself and can pass without
        // a record, as the table of cases above shows.
        for (int c = 4; c <= 13; ++c) {
            for (int k = 1; k <= FilterUI::OptionCount(c); ++k) {
                if (c == 13 && k == 2)
                    continue;  // the warning lists need no record
                SCOPED_TRACE(testing::Message() << "side " << shortSide << " condition " << c << " option " << k);
                Choose(shortSide, {{c, k}});
                // Price, change and volume are all positive, so the refusal comes from the absent
                // record and not from an empty quote.
                EXPECT_FALSE(filter->Matches(Stock(kListed, 100, 1, 1000).get()));
                filter->SetVisible(true);
                filter->SelectAll();
                filter->Accept();
            }
        }
    }
    // The School topics of conditions 11 and 12 are only asked for with a record.
    EXPECT_EQ(school->GetDeathCross(kListed), nullptr);
}

TEST_F(FilterTest, WarningCountsCompareTheWarningAndTurnLists)
{
    // The number of entries is the length of data; their text plays no part. The kind picks which
    // of the warning lists receives the item.
    auto warn = [this](int kind, int entries) {
        auto* item = new SchoolStomp::WarningItem;
        item->stockNo = kListed;
        item->data.assign(static_cast<size_t>(entries), "x");
        school->warningLists[kind].Append(item);
    };
    warn(0, 2);
    warn(2, 1);
    // List 0 holds two entries for the code against one in list 2, and the long side refuses the
    // stock. No School record is added, as this option works without one.
    Choose(false, {{13, 2}});
    EXPECT_FALSE(filter->Matches(Stock(kListed, 10).get()));
    warn(2, 0);  // a second item of the same code is not counted
    EXPECT_FALSE(filter->Matches(Stock(kListed, 10).get()));
    Choose(true, {{13, 2}});
    // The entries in lists 0 and 2 do not count against the short side. One entry in list 1 then
    // makes it refuse the stock.
    EXPECT_TRUE(filter->Matches(Stock(kListed, 10).get()));
    warn(1, 1);
    EXPECT_FALSE(filter->Matches(Stock(kListed, 10).get()));
}

TEST_F(FilterTest, ClicksFollowEachConditionsRule)
{
    struct Case {
        const char* what;
        int condition;
        std::vector<int> clicks;  // options, 0 = the header
        std::vector<int> selected;
    };
    // In the case {3, 3} the first click selects option 3 and clears the header; the second
    // removes it, and as no option is left the header returns. Volume options 1 and 2 replace each
    // other, while 3 and 4 add to either. In condition 11 each click replaces the last, so {1, 5,
    // 8} ends as {8}.
    const Case cases[] = {
        {"one option clears the header", 2, {1}, {1}},
        {"options of an any-condition add up", 2, {1, 3}, {1, 3}},
        {"a second click restores the header", 2, {3, 3}, {0}},
        {"the header clears the options", 2, {1, 3, 0}, {0}},
        {"the header stays selected on a click", 2, {0}, {0}},
        {"volume option 1 after 2", 4, {2, 1}, {1}},
        {"volume option 2 after 1", 4, {1, 2}, {2}},
        {"volume options 3 and 4 combine with 1", 4, {1, 3, 4}, {1, 3, 4}},
        {"the cross is a single choice", 11, {2, 7}, {7}},
        {"the cross keeps the last of many", 11, {1, 5, 8}, {8}},
        {"the last option of a two-row condition", 6, {7}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filter->SetVisible(true);
        for (int option : c.clicks)
            filter->ClickCell(FilterUI::ItemOf(c.condition, option));
        EXPECT_EQ(Selected(c.condition), c.selected);
        filter->SelectAll();
        EXPECT_EQ(Selected(c.condition), std::vector<int>{0});
        // Closing without Accept drops the edits, so the next case opens on the unrestricted
        // choices again.
        filter->SetVisible(false);
    }
}

TEST_F(FilterTest, ClicksOutsideTheGridOrOnEmptyCellsChangeNothing)
{
    filter->SetVisible(true);
    // A copy, not a reference, since the clicks below act on the live table.
    const FilterUI::Table before = filter->GetEditingTable();
    // Cell 35 is the empty header column on condition 6's second row; 39 and 79 lie past the last
    // options of conditions 6 and 13, which end at 38 and 77. The rest fall outside the 80 cells.
    for (int item : {-1, 35, 39, 79, 80, 200, 1 << 30})
        filter->ClickCell(item);
    ListBox* list = filter->GetList(false);
    // A point below the rows and a release through the list's own handler.
    list->handlers.onMouseUp(list, 0, 5, list->Height + 100);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(filter->GetEditingTable()[i].selected, before[i].selected) << i;

    // A release on a cell clicks it.
    ShapeRect rect;
    ASSERT_TRUE(list->ItemRect(FilterUI::ItemOf(2, 1), rect));
    // The middle of the cell keeps the point clear of its borders, where rounding could pick a
    // neighbour.
    list->handlers.onMouseUp(list, 0, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    EXPECT_EQ(Selected(2), std::vector<int>{1});
}

TEST_F(FilterTest, OnlyOkCommitsAndOnlyToTheSideInForce)
{
    // At 600 this listed stock fails price band 1 and the OTC option but passes an unrestricted
    // side, so Matches reveals which choices are committed.
    const auto stock = Stock(kListed, 600);  // fails price band 1
    // Select-all then Cancel: nothing changes.
    Choose(false, {{2, 1}});
    ASSERT_FALSE(filter->Matches(stock.get()));
    filter->SetVisible(true);
    filter->SelectAll();
    // Clears any earlier result, so the cancel result checked below must come from the back key.
    filter->SetResult(0);
    UIEvent back;
    back.id = 1;
    bool handled = false;
    filter->OnEvent(back, &handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(filter->IsVisible());
    EXPECT_EQ(filter->GetResult(), UI::kResultCancel);
    // Select-all was made only in the editing table; had it been committed, the stock would pass
    // here.
    EXPECT_FALSE(filter->Matches(stock.get()));
    // The next opening starts from the committed choices.
    filter->SetVisible(true);
    EXPECT_EQ(Selected(2), std::vector<int>{1});

    // Editing the short side leaves the long side's choices.
    filter->SetVisible(false);
    Choose(true, {{0, 2}});
    EXPECT_FALSE(filter->Matches(stock.get()));  // listed, not OTC
    filter->ShowSide(false);
    EXPECT_FALSE(filter->Matches(stock.get()));
    // The refusal just above would also occur if the short side's OTC choice had leaked into the
    // long side. The market header still being selected here rules that out.
    EXPECT_EQ(filter->GetTable(false)[static_cast<size_t>(FilterUI::ItemOf(0, 0))].selected, 1);

    // Select-all then OK makes the side unrestricted.
    filter->SetVisible(true);
    filter->SelectAll();
    filter->Accept();
    EXPECT_EQ(filter->GetResult(), UI::kResultOk);
    EXPECT_TRUE(filter->Matches(stock.get()));
    filter->ShowSide(true);
    // The short side still holds its OTC choice, so OK on the long side did not reset both.
    EXPECT_FALSE(filter->Matches(stock.get()));
}

TEST_F(FilterTest, TheSlotOpensTheDialogOnceHiddenAmongItsOwnersChildren)
{
    // SetUp has already called Get, so the dialog exists and is loaded, but stays hidden until a
    // caller shows it.
    EXPECT_FALSE(filter->IsVisible());
    EXPECT_TRUE(filter->IsLoaded());
    EXPECT_EQ(filter->GetParent(), opener);
    // A second Get returns the same object instead of opening another, which is what lets
    // committed choices outlast a closing.
    EXPECT_EQ(slot.Get(*opener), filter);
    EXPECT_EQ(slot.Peek(*opener), filter);
}

} // namespace
