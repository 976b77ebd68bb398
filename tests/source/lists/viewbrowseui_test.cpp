// The browse page on its layout (media/viewbrowseui.xml) with a stock table,
// a futures table and the data service's lists filled by hand: the groups
// built on a selection, the warrant groups rebuilt on every reply, header
// clicks and the sort orders, Prev and Next at the ends, the snapshot
// texts, the rows a paint places in view, and a hidden page passing nothing
// on.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/frame/stringids.h"
#include "source/lists/viewbrowseui.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/presetrefresh.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using BrowseRow = ViewBrowseUI::MyStockInfo;

// A page of its own over a table of classmates ("C1", group "G1"), others
// and one future on the selected stock.
class ViewBrowseTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // Codes 2001 to 2012: the first eleven are in class C1 and 2012 is in C2. The odd codes
        // from 2001 to 2011 are in group G1, which makes six members.
        for (int i = 0; i < 12; ++i)
            AddStock(std::to_string(2001 + i), "Mate" + std::to_string(i), i < 11 ? "C1" : "C2",
                     i % 2 == 0 ? "G1" : "");
        AddStock("3001", "Lone", "", "");
        auto* future = new FuturePreset;
        future->Code = "QFF";
        future->Name = "MateFut";
        future->StockNo = "2001";
        ASSERT_TRUE(FuturePreset::Table().Add(future));
        // Stored only once the table has taken the record, since ASSERT_TRUE returns on failure
        // and TearDown removes whatever is kept here.
        future_ = future;
        page = new ViewBrowseUI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
    }
    void TearDown() override
    {
        // The manager goes first, while the preset tables still hold the records that are removed
        // below.
        manager.reset();
        // Removing hands the table's reference back.
        if (future_ && FuturePreset::Table().Remove(future_))
            future_->Release();
        // The bond list is shared between tests, so a bond left in it would turn up in the groups
        // of the next one.
        PresetRefresh::Bonds().Clear();
        ListFixture::TearDown();
    }

    static void AddStock(const std::string& code, const std::string& name, const std::string& classify,
                         const std::string& group)
    {
        auto* preset = new StockPreset;
        preset->StockNo = code;
        preset->Name = name;
        preset->Class = "TWSE";
        preset->IsListed = 1;
        preset->ClassifyCode = classify;
        // The caption of the same-class group shows this text, as in "Class C1"; a stock without a
        // class code gets an empty one.
        preset->Classification = classify.empty() ? "" : "Class " + classify;
        preset->GroupName = group;
        if (!StockPreset::Table().Add(preset))
            preset->Release();
    }
    void AddWarrant(const std::string& code, const std::string& name)
    {
        // This only fills the service's list. The page's groups change when Send delivers the
        // matching event, so a test adds its data first and sends afterwards.
        auto* item = new GameCenter::WarrantItem;
        item->key = code;
        item->tsenm_c = name;
        center->WarrantIssueList().Append(item);
    }
    void AddMatch(const std::string& code, float last, float reference, int volume, float limitUp = 0)
    {
        auto* match = new GameCenter::StockMatch;
        match->key = code;
        match->lastPrice = last;
        match->referencePrice = reference;
        match->totalVolume = volume;
        match->limitUpPrice = limitUp;
        center->MatchList().Append(match);
    }
    // The value carries the outcome of the reply: 0 is a success, and the warrant test passes 500
    // for a failed one.
    void Send(int id, int value = 0)
    {
        bool handled = false;
        page->OnEvent(UIEvent(id, value, 0, nullptr), &handled);
    }
    std::vector<std::string> Codes(int group) const
    {
        std::vector<std::string> codes;
        for (const auto& row : page->GetGroup(group).rows)
            codes.push_back(row->code);
        return codes;
    }
    std::vector<std::string> Names(int group) const
    {
        std::vector<std::string> names;
        for (const auto& row : page->GetGroup(group).rows)
            names.push_back(row->name);
        return names;
    }
    template <class T>
    T* Widget(const char* name) const
    {
        // The result is null both for a missing name and for a widget of another type. Most
        // callers use it at once, so name and type have to match the layout.
        return dynamic_cast<T*>(page->GetWidget(name));
    }
    // A header press at the middle of a column, or at the boundary after it.
    int ColumnMiddle(int group, int column) const
    {
        const auto* box = Widget<ListBox>(("GroupListBox" + std::to_string(group)).c_str());
        // Adds the widths left of the column and half of its own: with widths 10 and 20, column 1
        // gives 10 + 10 = 20.
        int x = 0;
        for (int c = 0; c < column; ++c)
            x += box->ColumnWidths()[static_cast<size_t>(c)];
        return x + box->ColumnWidths()[static_cast<size_t>(column)] / 2;
    }

    ViewBrowseUI* page = nullptr;

private:
    FuturePreset* future_ = nullptr;
};

TEST_F(ViewBrowseTest, LayoutHoldsTheBoundNamesItsStampsAndTheWarrantPrefixes)
{
    for (const std::string& name : ViewBrowseUI::OwnBoundNames())
        EXPECT_NE(page->GetWidget(name.c_str()), nullptr) << name;
    // Rows are stamped at the first group panel's top.
    EXPECT_EQ(Widget<Control>("ItemLabel")->Top, Widget<Control>("GroupListPanel0")->Top);
    EXPECT_FALSE(Widget<Control>("ItemLabel")->Visible);
    EXPECT_FALSE(Widget<Control>("ArrawButton")->Visible);
    EXPECT_FALSE(Widget<Control>("NoDataLabel")->Visible);
    EXPECT_FALSE(Widget<Label>("GroupNameLabel2")->Hint.empty());
    EXPECT_FALSE(Widget<Label>("GroupNameLabel3")->Hint.empty());
    for (int i = 0; i < ViewBrowseUI::kGroups; ++i)
        EXPECT_EQ(Widget<ListBox>(("GroupListBox" + std::to_string(i)).c_str())->ColumnWidths().size(),
                  static_cast<size_t>(ViewBrowseUI::kCells));
    // The page shows its six groups in list boxes of its own, so it makes no list view for the
    // frame.
    EXPECT_EQ(page->CreateListView(), nullptr);
}

TEST_F(ViewBrowseTest, TheNameColumnTakesTheWidestShareAndTheColumnsFillTheListAtEverySize)
{
    // A name and its code ("芮霆科技ETF 00153") do not fit a fifth of the row.
    for (const Point size : {Point(1920, 1024), Point(1536, 609), Point(1184, 520), Point(1228, 560)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        page->ResizeTo(size.x, size.y);
        page->Relayout();
        for (int i = 0; i < ViewBrowseUI::kGroups; ++i) {
            auto* box = Widget<ListBox>(("GroupListBox" + std::to_string(i)).c_str());
            const std::vector<int32_t>& widths = box->ColumnWidths();
            ASSERT_EQ(widths.size(), static_cast<size_t>(ViewBrowseUI::kCells));
            int sum = 0;
            for (int32_t w : widths)
                sum += w;
            // The widths must add up exactly; a rounding remainder that went missing would leave a
            // gap at the right edge of the list.
            EXPECT_EQ(sum, box->Width) << i;
            // The integer form of "at least 1.75 times as wide": if another column is 100 wide,
            // the first must be 175 or more, since 175 * 4 = 100 * 7.
            for (int c = 1; c < ViewBrowseUI::kCells; ++c)
                EXPECT_GE(widths[0] * 4, widths[static_cast<size_t>(c)] * 7) << i << " column " << c;
        }
    }
}

TEST_F(ViewBrowseTest, FactoryMakesThePageAndThePageItsChartByName)
{
    std::unique_ptr<CustomUI> made(PageFactory::Create("ViewBrowseUI"));
    EXPECT_NE(dynamic_cast<ViewBrowseUI*>(made.get()), nullptr);
    // The chart's class is not registered in this program: a placeholder
    // stands in, hidden until the page shows its last page.
    ASSERT_NE(page->GetChart(), nullptr);
    EXPECT_FALSE(page->GetChart()->IsVisible());
    page->ShowLastPage();
    EXPECT_TRUE(page->GetChart()->IsVisible());
    // Only the page is told to hide, and the chart has to go with it.
    page->SetVisible(false);
    EXPECT_FALSE(page->GetChart()->IsVisible());
}

TEST_F(ViewBrowseTest, SelectionBuildsTheTableGroupsAndArmsTheTimers)
{
    page->SelectStock("2001");
    std::vector<std::string> mates;
    // The class group runs from 2001 to 2011 and includes the selected stock itself; 2012 is left
    // out for its class C2.
    for (int i = 0; i < 11; ++i)
        mates.push_back(std::to_string(2001 + i));
    EXPECT_EQ(Codes(ViewBrowseUI::kSameClass), mates);
    EXPECT_EQ(Names(ViewBrowseUI::kSameClass).front(), "Mate0 2001");
    EXPECT_EQ(Codes(ViewBrowseUI::kSameGroup), (std::vector<std::string>{"2001", "2003", "2005", "2007", "2009",
                                                                          "2011"}));
    EXPECT_EQ(Names(ViewBrowseUI::kFutures), (std::vector<std::string>{"MateFut QFF"}));
    EXPECT_EQ(page->GetGroup(ViewBrowseUI::kFutures).rows[0]->futuresDestination, "/topic/futures.current.QFF");
    EXPECT_EQ(Widget<Label>("GroupNameLabel0")->Caption, "Class C1");
    EXPECT_EQ(Widget<Label>("GroupNameLabel1")->Caption, "G1");
    // Selecting sets the full delays, and nothing has been counted down yet because no Update has
    // run since.
    EXPECT_FLOAT_EQ(page->GetWarrantTimer(), ViewBrowseUI::kWarrantDelay);
    EXPECT_FLOAT_EQ(page->GetFlowTimer(), ViewBrowseUI::kFlowDelay);
    EXPECT_FLOAT_EQ(page->GetBondTimer(), ViewBrowseUI::kBondDelay);
    // Build order until a quote arrives.
    for (size_t k = 0; k < page->GetGroup(0).rows.size(); ++k)
        EXPECT_EQ(page->GetGroup(0).rows[k]->listIndex, static_cast<int>(k));

    // Empty keys give empty groups; a code outside the table keeps them all.
    page->SelectStock("3001");
    // The class and group of 3001 are empty, and 2002 has an empty group as well. Empty keys must
    // not match each other, or stocks without a group would appear as mates.
    EXPECT_TRUE(Codes(ViewBrowseUI::kSameClass).empty());
    EXPECT_TRUE(Codes(ViewBrowseUI::kSameGroup).empty());
    page->SelectStock("2003");
    // 9999 has no record to build from, so the groups of 2003 stay, with the eleven stocks of
    // class C1.
    page->SelectStock("9999");
    EXPECT_EQ(Codes(ViewBrowseUI::kSameClass).size(), 11u);
}

TEST_F(ViewBrowseTest, WarrantRepliesRebuildTheirGroupsAndBothMarkersGoToBoth)
{
    page->SelectStock("2001");
    // Taking the markers from the string table keeps the invented warrant names in step with the
    // text in use, whatever it is.
    const std::string call = StringPreset::GetString(StringId::kCallMarker);
    const std::string put = StringPreset::GetString(StringId::kPutMarker);
    AddWarrant("700001", "Mate0AB01" + call + "01");
    AddWarrant("700002", "Mate0AB02" + put + "02");
    AddWarrant("700003", "Mate0" + call + put + "AB03");
    AddWarrant("700004", "Mate0plain");
    Send(GameCenter::kMsgWarrantIssues);
    EXPECT_EQ(Codes(ViewBrowseUI::kCalls), (std::vector<std::string>{"700001", "700003"}));
    EXPECT_EQ(Codes(ViewBrowseUI::kPuts), (std::vector<std::string>{"700002", "700003"}));
    // A second reply during the same selection does not double the rows.
    Send(GameCenter::kMsgWarrantIssues);
    EXPECT_EQ(Codes(ViewBrowseUI::kCalls).size(), 2u);
    EXPECT_EQ(Codes(ViewBrowseUI::kPuts).size(), 2u);
    // A failed reply leaves them.
    center->WarrantIssueList().Clear();
    // The list was emptied first, so a page that rebuilt its groups on this failed reply would
    // lose its rows and the count below would be 0.
    Send(GameCenter::kMsgWarrantIssues, 500);
    EXPECT_EQ(Codes(ViewBrowseUI::kCalls).size(), 2u);

    // The money flow, after the prefixes the layout keeps in the hints.
    auto* flow = new GameCenter::WarrantMoneyFlow;
    flow->key = "2001";
    // The caption shows this figure a thousandfold: 1.5 here has to appear as 1500.0 put through
    // FormatBigNumber.
    flow->value2131 = 1.5f;
    flow->value2132 = 0;
    center->WarrantMoneyFlowList().Append(flow);
    Send(GameCenter::kMsgWarrantMoneyFlow);
    std::string expected;
    FormatBigNumber(1500.0, expected, 2, false);
    EXPECT_EQ(Widget<Label>("GroupNameLabel2")->Caption, Widget<Label>("GroupNameLabel2")->Hint + expected);
    // With a start position of 0, rfind returns 0 only if the caption begins with the hint, so
    // this checks the prefix and leaves the number after it open.
    EXPECT_EQ(Widget<Label>("GroupNameLabel3")->Caption.rfind(Widget<Label>("GroupNameLabel3")->Hint, 0), 0u);
}

TEST_F(ViewBrowseTest, HeaderClicksCycleTheOrderAndBoundariesAndTheLastColumnKeepIt)
{
    page->SelectStock("2001");
    // Volumes rise with the code; the change falls with it.
    for (int i = 0; i < 11; ++i)
        AddMatch(std::to_string(2001 + i), 10.0f + i, 10.0f, 100 * (i + 1));
    // Last prices run from 10 to 20 and volumes from 100 to 1100, both rising with the code, so
    // 2011 leads by either one.
    Send(GameCenter::kMsgQuoteMatch);
    EXPECT_EQ(Codes(0).front(), "2011") << "the initial column 3 puts the largest volume first";

    const auto box = Widget<ListBox>("GroupListBox0");
    const int boundary = box->ColumnWidths()[0];
    struct Case {
        const char* what;
        int x;
        int column;
        int state;
        const char* first;
    };
    // The cases run in order on one page, and each starts from the state the one before left.
    // Clicks on the same column go through states 0, 1 and 2, and a new column starts at 0 again.
    // State 0 puts the lowest code first but the highest price first. A click on no column sets
    // the column to -1 and the state to 0 yet leaves the rows as they stand, so 2011 stays in
    // front.
    const Case cases[] = {
        {"code column", ColumnMiddle(0, 0), 0, 0, "2001"},
        {"code again: reversed", ColumnMiddle(0, 0), 0, 1, "2011"},
        {"code a third time: build order", ColumnMiddle(0, 0), 0, 2, "2001"},
        {"price column", ColumnMiddle(0, 1), 1, 0, "2011"},
        {"on a boundary: no column, order kept", boundary, -1, 0, "2011"},
        {"the last column does nothing", ColumnMiddle(0, 4), -1, 0, "2011"},
        {"beyond the columns", 10000, -1, 0, "2011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->ClickHeader(0, c.x);
        EXPECT_EQ(page->GetGroup(0).sortColumn, c.column);
        EXPECT_EQ(page->GetGroup(0).sortState, c.state);
        EXPECT_EQ(Codes(0).front(), c.first);
    }
}

TEST(ViewBrowseSortTest, RowsWithoutVolumeNeverRiseAboveRowsWithVolumeAndNonFiniteKeysGoLast)
{
    // The last price repeats the percentage, so a NaN reaches the keys of both sort columns tried
    // below, 1 and 2.
    auto row = [](const char* code, float percent, int volume) {
        auto r = std::make_unique<BrowseRow>(code);
        r->changePercent = percent;
        r->totalVolume = volume;
        r->lastPrice = percent;
        return r;
    };
    const auto quiet = row("A", 9.0f, 0);
    const auto busy = row("B", -5.0f, 10);
    const auto nan = row("C", std::numeric_limits<float>::quiet_NaN(), 10);
    // Both directions are tried because reversing may swap only the keys. The row with 9 percent
    // but no volume stays behind the one with -5 percent and volume 10 either way, and so does the
    // NaN row.
    for (int state : {0, 1}) {
        SCOPED_TRACE(state);
        EXPECT_TRUE(ViewBrowseUI::RowBefore(*busy, *quiet, 2, state));
        EXPECT_FALSE(ViewBrowseUI::RowBefore(*quiet, *busy, 2, state));
        EXPECT_TRUE(ViewBrowseUI::RowBefore(*busy, *nan, 2, state));
        EXPECT_FALSE(ViewBrowseUI::RowBefore(*nan, *busy, 2, state));
        EXPECT_TRUE(ViewBrowseUI::RowBefore(*busy, *nan, 1, state));
        // A row must not come before itself, even with a NaN key, because a sort relies on a
        // strict order.
        EXPECT_FALSE(ViewBrowseUI::RowBefore(*nan, *nan, 1, state));
    }
    // Columns: spans exclusive at both ends.
    const std::vector<int32_t> widths = {10, 20};
    // Widths of 10 and 20 put the edges at 0, 10 and 30. A position on an edge, such as 10,
    // belongs to no column, while 9 is in column 0 and 11 in column 1.
    const std::pair<int, int> columns[] = {{0, -1}, {1, 0}, {9, 0}, {10, -1}, {11, 1}, {29, 1}, {30, -1}, {-5, -1}};
    for (const auto& [x, column] : columns)
        EXPECT_EQ(ViewBrowseUI::ColumnAt(widths, x), column) << x;
}

TEST_F(ViewBrowseTest, PrevAndNextStopAtTheEndsAndAListWithoutTheSymbolStartsAtZero)
{
    page->SelectStock("2003");
    page->SetBrowseList({"2001", "2003", "2005"});
    EXPECT_EQ(page->GetBrowseIndex(), 1);
    page->OnNextClick();
    EXPECT_EQ(page->GetSelectedCode(), "2005");
    page->OnNextClick();
    EXPECT_EQ(page->GetSelectedCode(), "2005");
    EXPECT_EQ(page->GetBrowseIndex(), 2);
    // Three steps back from index 2 lead to 1, 0 and 0 again; the last one must not run past the
    // front of the list.
    page->OnPrevClick();
    page->OnPrevClick();
    page->OnPrevClick();
    EXPECT_EQ(page->GetSelectedCode(), "2001");
    EXPECT_EQ(page->GetBrowseIndex(), 0);

    // The selected 2001 is not in this list, so the index restarts at 0. Next then goes to index
    // 1, which is 2009, and passes over 2007.
    page->SetBrowseList({"2007", "2009"});
    EXPECT_EQ(page->GetBrowseIndex(), 0);
    page->OnNextClick();
    EXPECT_EQ(page->GetSelectedCode(), "2009");
    // The page's own list handed back in.
    page->SetBrowseList(page->GetBrowseList());
    // The list came through being set from itself, and the selected 2009 is found in it at index
    // 1.
    EXPECT_EQ(page->GetBrowseIndex(), 1);
    // An empty list: both buttons do nothing.
    page->SetBrowseList({});
    page->OnNextClick();
    page->OnPrevClick();
    EXPECT_EQ(page->GetSelectedCode(), "2009");
}

TEST_F(ViewBrowseTest, SnapshotTextsAsTheFeedFormatsThem)
{
    page->SelectStock("2001");
    AddMatch("2001", 11.0f, 10.0f, 5000, 11.0f);  // at the limit
    AddMatch("2003", 10.5f, 0.0f, 10);            // no reference
    AddMatch("2005", 0.0f, 12.0f, 0);             // no trade yet
    Send(GameCenter::kMsgQuoteMatch);
    auto find = [&](const std::string& code) -> const BrowseRow& {
        for (const auto& row : page->GetGroup(0).rows)
            if (row->code == code)
                return *row;
        // The lambda has to return a reference in every case, so an unknown code gives the first
        // row and the comparisons below show the mismatch.
        return *page->GetGroup(0).rows.front();
    };
    const BrowseRow& limit = find("2001");
    EXPECT_EQ(limit.priceText, FormatPriceChange(10.0f, 11.0f, false, false, false, true));
    EXPECT_EQ(limit.changeText, StringPreset::GetString(StringId::kLimitPriceWrap,
                                                        FormatPriceChange(10.0f, 11.0f, true, true, false, true)));
    // From the reference 10 to the last price 11 the change is (11 - 10) / 10, or 10 percent. As
    // 11 is also the upper limit, the change text above is wrapped.
    EXPECT_FLOAT_EQ(limit.changePercent, 10.0f);
    EXPECT_EQ(limit.volumeText, FormatLots(5000, 1) + StringPreset::GetString(StringId::kVolumeUnit));
    const BrowseRow& noReference = find("2003");
    // The reference is 0, which cannot be divided by; the change has to come out as a finite 0, or
    // the row would sort among the non-finite ones.
    EXPECT_FLOAT_EQ(noReference.changePercent, 0.0f);
    EXPECT_TRUE(std::isfinite(noReference.changePercent));
    const BrowseRow& untraded = find("2005");
    // With no trade yet the last price is 0 in the snapshot, and the row takes the reference of 12
    // in its place.
    EXPECT_DOUBLE_EQ(untraded.lastPrice, 12.0);
    // A row without a stock-table record formats as a plain stock.
    BrowseRow stranger("ZZZZ");
    GameCenter::StockMatch match;
    match.lastPrice = 10.05f;
    match.referencePrice = 10.0f;
    stranger.FillFromMatch(match);
    EXPECT_EQ(stranger.priceText, FormatPriceChange(10.0f, 10.05f, false, false, false, true));
}

TEST_F(ViewBrowseTest, OnlyRowsPaintedInsideTheirPanelAreMarked)
{
    page->SelectStock("2001");
    auto* panel = Widget<Control>("GroupListPanel0");
    const int rowHeight = Widget<Control>("ItemLabel")->Height;
    ASSERT_GT(rowHeight, 0);
    panel->Height = rowHeight * 3;
    page->DrawGroupRows(0);
    const auto& rows = page->GetGroup(0).rows;
    int drawn = 0;
    for (const auto& row : rows)
        drawn += row->drawn ? 1 : 0;
    EXPECT_TRUE(rows[0]->drawn);
    EXPECT_FALSE(rows.back()->drawn);
    // Three whole rows fit the panel; the limit of four leaves room for one that is cut by its
    // edge.
    EXPECT_LE(drawn, 4);
    // Scrolled to the end: the last rows in view, the first not.
    auto* bar = Widget<ScrollBar>("ScrollBar0");
    // The end position is the height of all rows less that of the panel: eleven rows and a panel
    // of three give eight row heights. The first row was marked by the paint before, so the check
    // below also shows that each paint sets the marks anew.
    bar->Position = rowHeight * static_cast<int>(rows.size()) - panel->Height;
    page->DrawGroupRows(0);
    EXPECT_FALSE(rows[0]->drawn);
    EXPECT_TRUE(rows.back()->drawn);
}

TEST_F(ViewBrowseTest, AHiddenPageTakesNoEventAndPassesNoneOn)
{
    page->SelectStock("2001");
    const std::string call = StringPreset::GetString(StringId::kCallMarker);
    AddWarrant("700001", "Mate0AB01" + call + "01");
    page->SetVisible(false);
    bool handled = false;
    page->OnEvent(UIEvent(GameCenter::kMsgWarrantIssues, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(Codes(ViewBrowseUI::kCalls).empty());
    page->SetVisible(true);
    page->OnEvent(UIEvent(GameCenter::kMsgWarrantIssues, 0, 0, nullptr), &handled);
    EXPECT_TRUE(handled);
    // The warrant was in the service's list all the time. The event sent while the page was hidden
    // built nothing, and the one after showing it adds the row.
    EXPECT_EQ(Codes(ViewBrowseUI::kCalls).size(), 1u);
}

}  // namespace

namespace {

TEST_F(ViewBrowseTest, ABrowseListOfUnknownSymbolsKeepsTheGroupsThroughout)
{
    page->SelectStock("2001");
    std::vector<std::string> unknown;
    for (int i = 0; i < 10000; ++i)
        unknown.push_back("X" + std::to_string(i));
    page->SetBrowseList(unknown);
    EXPECT_EQ(page->GetBrowseIndex(), 0);
    // None of these symbols has a record, so Next moves the index on to 20 while the groups stay
    // those of 2001.
    for (int i = 0; i < 20; ++i)
        page->OnNextClick();
    EXPECT_EQ(page->GetBrowseIndex(), 20);
    EXPECT_EQ(Codes(ViewBrowseUI::kSameClass).size(), 11u);
    EXPECT_EQ(page->GetBrowseList().size(), 10000u);
}

TEST_F(ViewBrowseTest, RelayoutStacksThePairsOfGroupsInThirds)
{
    page->Relayout();
    const Control* bg = Widget<Control>("BgPanel");
    const int third = bg->Height / 3;
    for (int i = 0; i < ViewBrowseUI::kGroups; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        // The two groups of a pair share a third and line up with the even one. For i = 3 the
        // partner is 2 and the row is 3 / 2 = 1, so both begin one third below the top of BgPanel.
        const std::string a = std::to_string(i - i % 2);
        const int y = bg->Top + (i / 2) * third;
        const Control* label = Widget<Control>(("GroupLabel" + a).c_str());
        const Control* box = Widget<Control>(("GroupListBox" + a).c_str());
        EXPECT_EQ(Widget<Control>(("GroupPanel" + n).c_str())->Top, y);
        EXPECT_EQ(Widget<Control>(("GroupNameLabel" + n).c_str())->Top, y);
        EXPECT_EQ(Widget<Control>(("GroupListBox" + n).c_str())->Top, label->Top + label->Height);
        const Control* panel = Widget<Control>(("GroupListPanel" + n).c_str());
        EXPECT_EQ(panel->Top, box->Top + box->Height);
        // The panel takes what the label and the header box leave of the third: 300 less a header
        // of 24 and a label of 30 gives 246.
        EXPECT_EQ(panel->Height, third - box->Height - label->Height);
        EXPECT_EQ(Widget<Control>(("ScrollBar" + n).c_str())->Height, panel->Height);
    }
    EXPECT_EQ(Widget<Control>("VSeperatePanel")->Height, bg->Height);
    EXPECT_EQ(Widget<Control>("VLinePanel")->Height, bg->Height);
    // Rows still stamp from the first group panel's top.
    EXPECT_EQ(Widget<Control>("ItemLabel")->Top, Widget<Control>("GroupListPanel0")->Top);
}

}  // namespace

namespace {

TEST_F(ViewBrowseTest, TimersFireOnceExceptTheFlowAndBondsHeldAreBuiltAtOnce)
{
    auto* bond = new PresetRefresh::ConvertibleBond;
    bond->bondCode = "20011";
    bond->underlyingStockNo = "2001";
    bond->text1 = "MateCB";
    bond->receiveDate = "2026/01/05";
    // The bond is held before the selection and no reply event follows it, so in the steps below
    // only the bond timer can bring its row.
    PresetRefresh::Bonds().Append(bond);
    page->SelectStock("2001");
    EXPECT_TRUE(Codes(ViewBrowseUI::kBonds).empty());
    struct Step {
        float dt;
        float warrant, flow, bond;
        size_t bonds;
    };
    // The first step leaves 0.03 of the flow's delay and 0.08 of the bonds'. The second takes the
    // flow below zero, and it restarts at the full period without carrying over the extra 0.01.
    // The third runs out the bond timer and builds the row. The fourth shows that the warrant and
    // bond timers rest at 0 and do not fire again, while the flow goes on counting.
    const Step steps[] = {
        {0.02f, 0.0f, 0.03f, 0.08f, 0u},
        {0.04f, 0.0f, ViewBrowseUI::kFlowPeriod, 0.04f, 0u},
        {0.05f, 0.0f, ViewBrowseUI::kFlowPeriod - 0.05f, 0.0f, 1u},
        {0.05f, 0.0f, ViewBrowseUI::kFlowPeriod - 0.1f, 0.0f, 1u},
    };
    for (const Step& s : steps) {
        page->Update(s.dt);
        EXPECT_NEAR(page->GetWarrantTimer(), s.warrant, 1e-4);
        EXPECT_NEAR(page->GetFlowTimer(), s.flow, 1e-4);
        EXPECT_NEAR(page->GetBondTimer(), s.bond, 1e-4);
        EXPECT_EQ(Codes(ViewBrowseUI::kBonds).size(), s.bonds);
    }
    // The bond row: the bond's code, its name and code.
    EXPECT_EQ(Codes(ViewBrowseUI::kBonds), (std::vector<std::string>{"20011"}));
    EXPECT_EQ(Names(ViewBrowseUI::kBonds), (std::vector<std::string>{"MateCB 20011"}));
    EXPECT_EQ(page->GetGroup(ViewBrowseUI::kBonds).rows[0]->bondCode, "20011");
    // A bonds reply rebuilds the group rather than adding to it.
    Send(PresetRefresh::kMsgBondsDone);
    Send(PresetRefresh::kMsgBondsDone);
    EXPECT_EQ(Codes(ViewBrowseUI::kBonds).size(), 1u);
}

}  // namespace

namespace {

// The minute-bar and match-list asks of the page frame, by stock.
class BrowseDataService : public ViewPageframeUI::DataService {
public:
    void RequestMinuteKBars(const std::string& code) override { calls.push_back("minute-bars " + code); }
    // The empty overrides complete the interface; asks that arrive here are not recorded and do
    // not affect the counts.
    void RequestStockSellBuyDetail(const std::string&) override {}
    void RequestMatchDetails(const std::string& code, const std::string&) override
    {
        calls.push_back("match-details " + code);
    }
    void RequestSellBuyGroup(const std::string&) override {}
    void RequestLastAverageVolume(const std::string&) override {}
    void RequestToken() override {}
    void ResetToken() override {}
    void ClearStockLists() override {}
    std::vector<ViewPageframeUI::LargeTradeRow> GetLargeTrades() override { return {}; }

    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    std::vector<std::string> calls;
};

// The browse page has no description of its stock, yet its quote model
// follows the feed: a stock selected while the feed holds no quote of it
// (the feeds started afresh a moment before, say) is quoted, charted and
// asked about once its first quote comes, and every later quote reaches
// the model too.
TEST_F(ViewBrowseTest, AQuoteThatComesAfterTheSelectionReachesThePagesStock)
{
    BrowseDataService service;
    ViewPageframeUI::SetDataService(&service);
    // The installed service is a local variable, so the pointer to it must be taken back even when
    // an ASSERT leaves the test early. Being declared after the service, this guard is destroyed
    // before it.
    struct Uninstall {
        ~Uninstall() { ViewPageframeUI::SetDataService(nullptr); }
    } uninstall;
    struct Case {
        const char* name;
        bool quotedBefore;  // the feed holds a quote of the stock when it is selected
    };
    const Case cases[] = {{"no quote yet", false}, {"quoted before", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a stock of its own, so a quote from one cannot make the other look quoted
        // before its selection.
        const std::string code = c.quotedBefore ? "2002" : "2001";
        if (c.quotedBefore)
            Quote(code, 50.0, 51.0, 55.0, 45.0);
        page->SelectStock(code);
        // A frame of zero length lets the manager do its work after the selection without running
        // any delay down.
        manager->Update(0.0f);
        ASSERT_NE(page->GetStock(), nullptr);
        ASSERT_EQ(page->GetSubscriptionId(), "sub-" + code);
        EXPECT_EQ(page->GetStock()->refreshed, c.quotedBefore);

        // The stock's quote, then its event.
        Quote(code, 50.0, 52.0, 55.0, 45.0);
        UIEvent quote(kEventStockQuote, 0, 0, nullptr);
        quote.text = "sub-" + code;
        // The event goes through the manager and not straight to the page, so its delivery to the
        // page's stock is tested too. Its text names the subscription the quote belongs to.
        manager->SendEvent(quote);
        EXPECT_TRUE(page->GetStock()->refreshed);
        EXPECT_EQ(page->GetStock()->exchange, "TSE");
        EXPECT_DOUBLE_EQ(page->GetStock()->lastPrice, 52.0);
        EXPECT_DOUBLE_EQ(page->GetStock()->limitUpPrice, 55.0);

        // With the exchange known the day's bars and trades are asked for.
        for (int i = 0; i < 10; ++i)
            manager->Update(0.01f);
        // Ten frames have run by now, and a count of exactly 1 shows that the ask is made and not
        // repeated on each frame.
        EXPECT_EQ(service.Count("minute-bars " + code), 1);
        EXPECT_EQ(service.Count("match-details " + code), 1);
    }
}

}  // namespace
