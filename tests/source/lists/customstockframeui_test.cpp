// The watch-list page, the group editor and the stock-sign legend on the
// program's layouts: which groups a mode reads and asks for, their order and
// the selection across refreshes, the stock search, the window buttons, the
// editor's rules, drags and the saved text, and the legend's rows.
#include "listfixture.h"

#include "Vexo/ui/messageboxui.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/frame/stringids.h"
#include "source/lists/customstockframeui.h"
#include "source/lists/groupeditui.h"
#include "source/lists/stocksearch.h"
#include "source/lists/stocksigninfoui.h"
#include "source/market/presetdb.h"
#include "source/market/stocksignpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/httprequest.h"

#include <algorithm>
#include <functional>

namespace {

// Keeps what the page and the editor send instead of sending it.
class RecordingCenter : public GameCenter {
public:
    // There is no transport behind this center: GameCenter gets a null pointer, which is enough
    // because Send, the call these tests go through, is overridden here.
    RecordingCenter() : GameCenter(nullptr) {}
    // Reads the two parameters the tests look at, then releases the request, since nothing else
    // will take it over. The reading has to come first, as the request may be gone after Release.
    // Returning true tells the caller that the request went out.
    bool Send(HTTPRequest* request, bool) override
    {
        Call call;
        // The flag keeps a request without a memberId apart from one that carries an empty
        // memberId; the string alone would look the same in both cases.
        call.hasMember = FindParamValue(request, "memberId", call.memberId);
        FindParamValue(request, "jsonData", call.jsonData);
        calls.push_back(call);
        request->Release();
        return true;
    }
    struct Call {
        bool hasMember = false;
        std::string memberId;
        std::string jsonData;
    };
    std::vector<Call> calls;
};

// One group in short form. The id and name are plain pointers, so a test that builds its ids at
// run time must keep those strings alive until FillGroups has run.
struct GroupSpec {
    const char* id;
    const char* name;
    int sort;
    std::vector<std::string> codes;
};

// Replaces the whole list with newly made objects, so a pointer to a group from before the call
// must not be used afterwards. Groups are appended in the order of the specs, not by their sort,
// which lets a test hand over an unsorted list.
void FillGroups(GCArray<GameCenter::StockGroup>& list, const std::vector<GroupSpec>& specs)
{
    list.Clear();
    for (const GroupSpec& spec : specs) {
        auto* group = new GameCenter::StockGroup;
        group->id = spec.id;
        group->name = spec.name;
        group->sort = spec.sort;
        // Stock numbers start again at 0 in each group and follow the order of the codes: {"2330",
        // "0050"} gives sort 0 and 1.
        int sort = 0;
        for (const std::string& code : spec.codes) {
            auto* stock = new GameCenter::Stock;
            stock->stock_no = code;
            stock->sort = sort++;
            group->stockList.Append(stock);
        }
        list.Append(group);
    }
}

// RecordOpen is a free function that cannot reach the fixture, so what it returns and what it
// records live in globals. SetUp resets both, which keeps one test's titles out of the next.
RTContext* g_previous = nullptr;
std::vector<std::string> g_titles;
RTContext* RecordOpen(int, int, const std::string& title)
{
    g_titles.push_back(title);
    return g_previous;
}

// The page and the editor reach their data through process-wide state: the main center, the two
// group lists, the sign table and the window opener. This fixture puts a recording center in place
// and takes all of it back after each test.
class WatchListPageTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        recording = std::make_unique<RecordingCenter>();
        GameCenter::SetMain(recording.get());
        g_titles.clear();
        g_previous = nullptr;
    }
    void TearDown() override
    {
        // The opener is process-wide, so one left in place would still catch the windows of later
        // tests.
        CustomStockFrameUI::SetWindowOpener(nullptr);
        GameCenter::StockGroups().Clear();
        GameCenter::DefaultStockGroups().Clear();
        StockSignPreset::Table().Clear();
        ListFixture::TearDown();
        // The base teardown has run by now with the recording center still in place. The pointer
        // is taken out before the center is destroyed, so the main center never points to a dead
        // object.
        GameCenter::SetMain(nullptr);
        recording.reset();
    }

    CustomStockFrameUI* OpenPage(int mode)
    {
        auto* page = new CustomStockFrameUI(mode);
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and this
        // function has to return the page.
        EXPECT_TRUE(page->Open(false));
        page->SetVisible(true);
        return page;
    }
    // The result is also empty when the frame's list is not a CustomViewStockUI, so an expected
    // empty list alone does not prove which list is there.
    static std::vector<std::string> Codes(CustomStockFrameUI* page)
    {
        std::vector<std::string> codes;
        if (auto* list = dynamic_cast<CustomViewStockUI*>(page->GetPageFrame()->GetListView()))
            list->GetSymbols(codes);
        return codes;
    }
    static ListBox* List(const UI* ui, const char* name) { return dynamic_cast<ListBox*>(Named(ui, name)); }
    // Looks at the waiting boxes first and takes the last of them, and only with an empty queue at
    // the box on screen. Several refusals in one test can therefore pile up without being closed,
    // and the newest waiting text is still found. An empty string means that no box is up.
    static std::string LastBox(const UI* ui)
    {
        if (!ui->GetMessageBoxQueue().empty())
            return ui->GetMessageBoxQueue().back().text;
        auto* box = dynamic_cast<MessageBoxUI*>(ui->GetMessageBoxUI());
        return box && box->IsVisible() ? box->GetRequest().text : std::string();
    }

    std::unique_ptr<RecordingCenter> recording;
};

TEST_F(WatchListPageTest, TheModeChoosesTheGroupsTheRequestAndTheEditButton)
{
    FillGroups(GameCenter::StockGroups(), {{"m1", "Mine", 1, {kListed}}});
    FillGroups(GameCenter::DefaultStockGroups(), {{"d1", "Defaults", 1, {kEtf}}});
    struct Case {
        int mode;
        bool editShown;
        const char* memberId;  // null: none sent
        const char* group;
    } cases[] = {{0, true, nullptr, "Mine"}, {1, false, GameCenter::kDefaultGroupsMemberId, "Defaults"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Both modes share one recording center; without the clear, the count of 1 below would
        // include the request of the page opened before.
        recording->calls.clear();
        CustomStockFrameUI* page = OpenPage(c.mode);
        ASSERT_EQ(recording->calls.size(), 1u);
        EXPECT_EQ(recording->calls[0].hasMember, c.memberId != nullptr);
        // A null memberId cannot be compared with a string, so the text is checked only where one
        // is expected.
        if (c.memberId) {
            EXPECT_EQ(recording->calls[0].memberId, c.memberId);
        }
        EXPECT_EQ(Named(page, "EditButton")->Visible, c.editShown);
        EXPECT_EQ(dynamic_cast<Button*>(Named(page, "GroupButton"))->Caption, c.group);
        // The clone has to carry the mode along: a copy that fell back to 0 would show the user's
        // own groups on the defaults page.
        std::unique_ptr<UI> clone = page->CreateInstance();
        EXPECT_EQ(dynamic_cast<CustomStockFrameUI*>(clone.get())->GetMode(), c.mode);
        // The page factory makes the page of the main frame's argument.
        std::unique_ptr<CustomUI> made(PageFactory::Create("CustomStockFrameUI", PageFactory::Args{nullptr, c.mode}));
        ASSERT_NE(dynamic_cast<CustomStockFrameUI*>(made.get()), nullptr);
        EXPECT_EQ(dynamic_cast<CustomStockFrameUI*>(made.get())->GetMode(), c.mode);
    }
}

TEST_F(WatchListPageTest, GroupsListBySortAndTheSelectionFollowsItsId)
{
    // The specs come in the order 3, 1, 2, so a page that simply kept the order of the list would
    // show "Third" first and select it.
    FillGroups(GameCenter::StockGroups(),
               {{"c", "Third", 3, {kWithBond}}, {"a", "First", 1, {kListed}}, {"b", "Second", 2, {kEtf, kListed}}});
    CustomStockFrameUI* page = OpenPage(0);
    ListBox* groups = List(page, "GroupListBox");
    EXPECT_FALSE(groups->Visible);
    EXPECT_EQ(groups->Items, (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(page->GetSelectedGroupId(), "a");
    EXPECT_EQ(Codes(page), std::vector<std::string>{kListed});

    Click(Named(page, "GroupButton"));
    EXPECT_TRUE(groups->Visible);
    EXPECT_TRUE(dynamic_cast<Button*>(Named(page, "GroupOpenButton"))->Down);
    // The handler is called directly, so the picked row is set by hand beforehand. Row 1 is
    // "Second", while the point (1, 1) passed to the handler lies near the top of the list and
    // does not decide the pick.
    groups->RowIndex = 1;
    page->OnGroupListDown(groups, 0, 1, 1);
    EXPECT_FALSE(groups->Visible);
    EXPECT_FALSE(dynamic_cast<Button*>(Named(page, "GroupOpenButton"))->Down);
    EXPECT_EQ(page->GetSelectedGroupId(), "b");
    EXPECT_EQ(Codes(page), (std::vector<std::string>{kEtf, kListed}));

    // A save moved "b" last: still selected. Then it vanished: the first.
    const struct {
        // Each step builds on the selection left by the one before. In the first, the sorts 1, 9
        // and 3 give the order a, c, b, so keeping row 1 instead of the id "b" would land on "c".
        // In the second, "a" wins with sort 2 over "c" with 3, although "c" comes first in the
        // list. With no groups at all, both id and caption are empty.
        std::vector<GroupSpec> groups;
        const char* selected;
        const char* caption;
    } steps[] = {
        {{{"a", "First", 1, {kListed}}, {"b", "Second", 9, {kEtf}}, {"c", "Third", 3, {}}}, "b", "Second"},
        {{{"c", "Third", 3, {kWithBond}}, {"a", "First", 2, {kListed}}}, "a", "First"},
        {{}, "", ""},
    };
    for (const auto& step : steps) {
        FillGroups(GameCenter::StockGroups(), step.groups);
        UIEvent event;
        event.id = kEventGroupsChanged;
        page->OnEvent(event, nullptr);
        EXPECT_EQ(page->GetSelectedGroupId(), step.selected);
        EXPECT_EQ(dynamic_cast<Button*>(Named(page, "GroupButton"))->Caption, step.caption);
    }
    // An out-of-range pick only closes the list.
    groups->RowIndex = 5;
    page->OnGroupListDown(groups, 0, 1, 1);
    // The last step left no groups, so row 5 is past the end and there is nothing to fall back on:
    // the current group stays null.
    EXPECT_EQ(page->GetCurrentGroup(), nullptr);
}

TEST_F(WatchListPageTest, TheGroupListEndsAtTheBottomOfThePage)
{
    // No groups must give a height of 0, three give three full rows, and 200 are meant to need
    // more room than the page has, so that the lower limit takes effect.
    for (int count : {0, 3, 200}) {
        SCOPED_TRACE(count);
        std::vector<GroupSpec> specs;
        // The vector gets its full size before any c_str() pointer is taken. If it grew inside the
        // loop, the strings could move and the pointers already stored in specs would dangle.
        std::vector<std::string> ids(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ids[static_cast<size_t>(i)] = "g" + std::to_string(i);
            specs.push_back({ids[static_cast<size_t>(i)].c_str(), "Group", i, {kListed}});
        }
        FillGroups(GameCenter::StockGroups(), specs);
        CustomStockFrameUI* page = OpenPage(0);
        ListBox* groups = List(page, "GroupListBox");
        Control* bg = Named(page, "BgPanel");
        const int wanted = count * groups->ItemHeight;
        // The room is measured from the list's own top to the bottom edge of the background. With
        // a list at 100 and a background from 60 with height 500, that is 60 + 500 - 100 = 460.
        EXPECT_EQ(groups->Height, std::min(wanted, bg->Top + bg->Height - groups->Top));
        EXPECT_EQ(groups->Items.size(), static_cast<size_t>(count));
        // A refit of the page keeps the height the groups gave it.
        groups->Height = 7;
        page->Relayout();
        EXPECT_EQ(groups->Height, std::min(wanted, bg->Top + bg->Height - groups->Top));
    }
}

TEST_F(WatchListPageTest, SearchMatchesCodePrefixesOrNamesAndOneHitShowsTheStock)
{
    AddStocks(3);  // 1101 .. 1103, "Stock1101" ..
    // The hits are not sorted by code: "23" lists 2330 before 2317. Matching respects case, so
    // "stock" finds nothing where "Stock110" finds three, and a byte that is not valid UTF-8
    // simply finds nothing.
    struct Case {
        const char* text;
        std::vector<std::string> items;
        // The list stays open for several hits and also for none, where it is empty. It is hidden
        // for exactly one hit, because the frame goes straight to that stock, and for an empty
        // text.
        bool listShown;
    } cases[] = {
        {"23", {"2330 晶元電", "2317 鴻精密"}, true},
        {"23301", {}, true},
        {"Stock110", {"1101 Stock1101", "1102 Stock1102", "1103 Stock1103"}, true},
        {"元", {"2330 晶元電", "0050 元台五十"}, true},
        {"2317", {"2317 鴻精密"}, false},
        {"興櫃", {"6488 興櫃科"}, false},
        {"stock", {}, true},
        {"\xff", {}, true},
        {"", {}, false},
    };
    CustomStockFrameUI* page = OpenPage(0);
    auto* edit = dynamic_cast<Edit*>(Named(page, "AddEdit"));
    ListBox* results = List(page, "SearchListBox");
    EXPECT_FALSE(results->Visible);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->SetText(c.text);
        EXPECT_EQ(results->Visible, c.listShown);
        // For an empty text only the hidden list matters; whatever items it still holds are left
        // unchecked.
        if (*c.text) {
            EXPECT_EQ(results->Items, c.items);
        }
        if (c.items.size() == 1) {
            EXPECT_EQ(page->GetPageFrame()->GetSelectedCode(), StockSearch::CodeOf(c.items[0]));
        }
    }
    // A pick shows its stock and keeps the text; a press in the edit empties both.
    edit->SetText("23");
    // Row 1 of the hits for "23" is 2317. The last single hit above was 6488, so finding 2317 in
    // the frame shows that the pick itself changed the stock.
    results->RowIndex = 1;
    page->OnSearchListUp(results, 0, 1, 1);
    EXPECT_EQ(page->GetPageFrame()->GetSelectedCode(), kWithBond);
    EXPECT_FALSE(results->Visible);
    EXPECT_EQ(edit->GetText(), "23");
    page->OnAddEditDown(edit, 0, 1, 1);
    EXPECT_EQ(edit->GetText(), "");
}

// Digits search codes from their start only: digits from inside a code
// (1101's "10", 2330's "33" and "30") find nothing, whatever list they match.
TEST_F(WatchListPageTest, DigitsMatchTheStartOfACodeOnly)
{
    AddStocks(3);  // 1101 .. 1103
    struct Case {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"10", {}},
        {"01", {}},
        {"33", {}},
        {"30", {}},
        {"11", {"1101 Stock1101", "1102 Stock1102", "1103 Stock1103"}},
        {"110", {"1101 Stock1101", "1102 Stock1102", "1103 Stock1103"}},
        {"233", {"2330 晶元電"}},
    };
    CustomStockFrameUI* page = OpenPage(0);
    auto* edit = dynamic_cast<Edit*>(Named(page, "AddEdit"));
    ListBox* results = List(page, "SearchListBox");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The search is checked on its own and again through the edit, so a difference between the
        // two points at the page and not at the matching.
        EXPECT_EQ(StockSearch::Find(c.text), c.items);
        edit->SetText(c.text);
        EXPECT_EQ(results->Items, c.items);
    }
}

TEST_F(WatchListPageTest, WindowButtonsOpenTitledWindowsOnlyWithSomethingToShow)
{
    // With this opener in place the buttons only leave a title behind and no real window is made.
    // It must be set before the first click.
    CustomStockFrameUI::SetWindowOpener(&RecordOpen);
    CustomStockFrameUI* page = OpenPage(0);
    Click(Named(page, "WindowButton"));
    EXPECT_TRUE(g_titles.empty()) << "no stock, no window";
    Click(Named(page, "BrowseButton"));
    EXPECT_EQ(g_titles, std::vector<std::string>{StringPreset::GetString(StringId::kBrowseTitle)});
    // This page has no groups, so nothing is selected until a stock is shown by hand; the window
    // button needs one, the browse button does not.
    page->ShowStock(kListed);
    ASSERT_TRUE(page->GetPageFrame()->HasStock());
    g_titles.clear();
    Click(Named(page, "WindowButton"));
    // The window title puts the name before the code, the reverse of a search row such as "2330
    // 晶元電".
    EXPECT_EQ(g_titles, std::vector<std::string>{"晶元電 2330"});
}

// ---- the legend ----

class LegendTest : public WatchListPageTest {
protected:
    // Text and Desc are kept different, "S1" against the given description, so that a test can
    // tell which of the fields the legend shows. The sign is handed to the table and is not
    // deleted here.
    static void AddSign(int id, const std::string& desc)
    {
        auto* sign = new StockSignPreset;
        sign->SetId(id);
        sign->Text = "S" + std::to_string(id);
        sign->Desc = desc;
        sign->FillColor = Color(0.2f, 0.4f, 0.6f, 1.0f);
        // A fatal failure here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(StockSignPreset::Table().Add(sign));
    }
    // Items is one flat array with two cells to a row, so a column is every second entry starting
    // at 0 or 1. Column 0 holds the sign's id, "1" and not its Text "S1", and column 1 the
    // description.
    static std::vector<std::string> Column(const ListBox* list, size_t column)
    {
        std::vector<std::string> out;
        for (size_t i = column; i < list->Items.size(); i += 2)
            out.push_back(list->Items[i]);
        return out;
    }
};

TEST_F(LegendTest, SignsListInTheirOrderAndLongTextsTakeMoreRows)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> signs;
        // The expected first column, one entry per row. A row that continues the text above has an
        // empty id, so "first\r\nsecond" gives "1", "". In the first case the table is filled from
        // 12 on, yet the legend keeps its own order, and id 7 does not appear.
        std::vector<std::string> ids;
    } cases[] = {
        {"all nine, more ignored",
         {{12, "l"}, {1, "a"}, {7, "x"}, {2, "b"}, {3, "c"}, {11, "d"}, {10, "e"}, {4, "f"}, {5, "g"}, {6, "h"}},
         {"1", "2", "3", "11", "10", "4", "5", "6", "12"}},
        {"two lines", {{1, "first\r\nsecond"}, {2, "b"}}, {"1", "", "2"}},
        {"no text, no row", {{1, ""}, {2, "b"}}, {"2"}},
        {"without 11", {{1, "a"}, {2, "b"}, {3, "c"}, {10, "e"}}, {"1", "2", "3", "10"}},
        {"a long text wraps", {{1, std::string(5000, 'w')}}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases use the same ids again, so signs left from the case before would clash with
        // them or show up as extra rows.
        StockSignPreset::Table().Clear();
        for (const auto& sign : c.signs)
            AddSign(sign.first, sign.second);
        auto* legend = new StockSignInfoUI;
        ASSERT_TRUE(legend->Open(false));
        legend->ShowModal(true);
        ListBox* list = legend->GetList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Headers.size(), 2u);
        // How many rows 5000 letters need depends on the font and the column width, so no fixed
        // list is compared. What must hold is that there is more than one row and that only the
        // first carries the id.
        if (std::string(c.name) == "a long text wraps") {
            const std::vector<std::string> ids = Column(list, 0);
            ASSERT_GT(ids.size(), 1u);
            EXPECT_EQ(ids[0], "1");
            for (size_t i = 1; i < ids.size(); ++i)
                EXPECT_EQ(ids[i], "");
        } else {
            EXPECT_EQ(Column(list, 0), c.ids);
        }
        const int rows = static_cast<int>(list->Items.size() / 2);
        // The height fits the rows exactly, without a spare or a cut row. In the cases without any
        // text this means no rows and a height of 0.
        EXPECT_EQ(list->Height, rows * list->ItemHeight);
        // The bottom bar stays where the layout has it; the list ends above it.
        Control* bottom = Named(legend, "BottomPanel");
        Control* top = Named(legend, "TopPanel");
        // The three parts are stacked against the bottom bar. As the bar does not move, each
        // further row lifts the top panel and the list by one ItemHeight.
        EXPECT_EQ(top->Top + legend->GetListGap() + list->Height, bottom->Top);
        EXPECT_EQ(list->Top, top->Top + legend->GetListGap());
        legend->OnOkClick(nullptr);
        EXPECT_FALSE(legend->IsVisible());
        EXPECT_EQ(legend->GetResult(), UI::kResultOk);
        legend->Close();
    }
}

TEST_F(LegendTest, ANarrowListNeverLoopsWhileWrapping)
{
    AddSign(1, std::string(300, 'w') + "\n" + "tail");
    auto* legend = new StockSignInfoUI;
    ASSERT_TRUE(legend->Open(false));
    ListBox* list = legend->GetList();
    // No letter fits into any of these widths. Wrapping that took only as many letters as fit
    // would take none, get no further in the text and never end, so it has to make progress
    // regardless.
    for (int width : {0, -5, 1}) {
        SCOPED_TRACE(width);
        list->ColumnWidths().assign(2, width);
        // The widths are changed after the legend was opened, so the rows must be built again by
        // hand for them to count.
        legend->FillLegend();
        // The text has two lines of its own, so even without any wrapping there are two rows of
        // two cells, which makes four the least possible number.
        EXPECT_GE(list->Items.size(), 4u);
        EXPECT_EQ(list->Items[0], "1");
    }
}

// ---- the editor ----

class GroupEditTest : public WatchListPageTest {
protected:
    // The editor makes its rows from the stock groups, so FillGroups has to run before this call.
    GroupEditUI* OpenEditor()
    {
        auto* editor = new GroupEditUI;
        EXPECT_TRUE(editor->Open(false));
        editor->ShowModal(true);
        return editor;
    }
    // A deleted row stays in GetRows with its flag set and is skipped here, so an index into this
    // result may not be the index of the same row in GetRows.
    static std::vector<std::string> Names(const GroupEditUI* editor)
    {
        std::vector<std::string> names;
        for (const auto& row : editor->GetRows())
            if (!row->deleted)
                names.push_back(row->name);
        return names;
    }
    // A click (press and release) at a template's centre on a row.
    static void ClickOn(GroupEditUI* editor, const char* templ, int rowTop, bool stock)
    {
        Control* panel = Named(editor, stock ? "StockListPanel" : "GroupListPanel");
        Control* t = Named(editor, templ);
        // The templates stand where the layout puts them for a row at top 0, while the handlers
        // take points relative to the panel. A template at 210 with height 20 in a panel at 200,
        // for a row at 60, gives y = 210 - 200 + 60 + 10 = 80.
        const int x = t->Left - panel->Left + t->Width / 2;
        const int y = t->Top - panel->Top + rowTop + t->Height / 2;
        if (stock) {
            editor->OnStockPress(panel, 0, x, y);
            editor->OnStockRelease(panel, 0, x, y);
        } else {
            editor->OnGroupPress(panel, 0, x, y);
            editor->OnGroupRelease(panel, 0, x, y);
        }
    }
    // Drags a group row by its handle and drops it at y in the panel.
    static void DragGroup(GroupEditUI* editor, size_t index, int dropY)
    {
        Control* panel = Named(editor, "GroupListPanel");
        Control* handle = Named(editor, "GroupMovePanel");
        const int x = handle->Left - panel->Left + handle->Width / 2;
        const int y = handle->Top - panel->Top + editor->GetRows()[index]->top + handle->Height / 2;
        editor->OnGroupPress(panel, 0, x, y);
        // The press on the handle alone must start the drag. If it does not, the helper stops
        // here, before a move and a release that would mean something else.
        ASSERT_NE(editor->GetDraggedRow(), nullptr);
        editor->OnGroupMove(panel, x, dropY);
        editor->OnGroupRelease(panel, 0, x, dropY);
        EXPECT_EQ(editor->GetDraggedRow(), nullptr);
    }
};

TEST_F(GroupEditTest, NewGroupsKeepTheNameRuleAndTheLimit)
{
    FillGroups(GameCenter::StockGroups(), {{"a", "A", 1, {}}});
    GroupEditUI* editor = OpenEditor();
    auto* name = dynamic_cast<Edit*>(Named(editor, "NameEdit"));
    const std::string bad = StringPreset::GetString(257);
    struct Case {
        // A space, a hyphen and an underscore are refused, and so are broken UTF-8 texts such as a
        // character cut off after its first byte. Chinese characters, Latin letters and digits
        // pass. An empty name is ignored without any message.
        const char* text;
        bool added;
        std::string box;
    } cases[] = {
        {"", false, ""},           {"my group", false, bad}, {"a-b", false, bad},     {"a_b", false, bad},
        {"\xff\xfe", false, bad},  {"自選股", true, ""},      {"Tech2026", true, ""}, {"買\xe8", false, bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = editor->GetRows().size();
        name->SetText(c.text);
        editor->AddGroup(nullptr);
        EXPECT_EQ(editor->GetRows().size(), before + (c.added ? 1 : 0));
        if (!c.box.empty()) {
            EXPECT_EQ(LastBox(editor), c.box);
        }
        if (c.added) {
            EXPECT_EQ(Names(editor).back(), c.text);
            EXPECT_EQ(name->GetText(), "");
        }
    }
    // Two groups within one second get distinct ids.
    const auto& rows = editor->GetRows();
    // Row 0 is the loaded group "A", so rows 1 and 2 are the two names accepted above, added right
    // after each other.
    EXPECT_EQ(rows[1]->id.size(), 14u);
    EXPECT_NE(rows[1]->id, rows[2]->id);
    // Deleted rows count toward twenty until the dialog shows again.
    ClickOn(editor, "GroupDelPanel", rows[0]->top, false);
    EXPECT_EQ(Names(editor), (std::vector<std::string>{"自選股", "Tech2026"}));
    // One deleted row, the two accepted names and 17 more make 20, so the next one is refused
    // although only 19 groups are still visible.
    for (int i = 0; i < 17; ++i) {
        name->SetText("G" + std::to_string(i));
        editor->AddGroup(nullptr);
    }
    EXPECT_EQ(editor->GetRows().size(), 20u);
    name->SetText("Extra");
    editor->AddGroup(nullptr);
    EXPECT_EQ(editor->GetRows().size(), 20u);
    EXPECT_EQ(LastBox(editor), StringPreset::GetString(91, 20));
    // The deleted row is found at the very end even after 17 groups were added behind it, since
    // its sort places it after the live ones.
    EXPECT_EQ(editor->GetRows().back()->sort, GroupEditUI::kDeletedSort);
}

TEST_F(GroupEditTest, StocksGoFirstOnceAndUnknownOnesAreKept)
{
    FillGroups(GameCenter::StockGroups(), {{"a", "A", 1, {kListed, "9999"}}, {"b", "B", 2, {}}});
    GroupEditUI* editor = OpenEditor();
    auto* stockEdit = dynamic_cast<Edit*>(Named(editor, "StockEdit"));
    stockEdit->SetText("2317 鴻精密");
    // No group is selected yet, so there is nowhere to put the stock and only a message comes up.
    editor->AddStock(nullptr);
    EXPECT_EQ(LastBox(editor), StringPreset::GetString(83));
    ClickOn(editor, "GroupNameLabel", editor->GetRows()[0]->top, false);
    ASSERT_EQ(editor->GetSelectedRow(), editor->GetRows()[0].get());
    ASSERT_EQ(editor->GetShownStocks().size(), 2u);
    EXPECT_EQ(editor->GetShownStocks()[1]->text, "9999") << "kept, shown by its code";

    // The edit accepts a whole search row as well as a bare code, and the check for duplicates
    // goes by the code: after "2317 鴻精密" was added, "2317" counts as the same stock.
    struct Case {
        const char* text;
        bool added;
        bool twice;
    } cases[] = {{"", false, false}, {"2317 鴻精密", true, false}, {"2317", false, true}, {"2330 晶元電", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = editor->GetShownStocks().size();
        stockEdit->SetText(c.text);
        editor->AddStock(nullptr);
        EXPECT_EQ(editor->GetShownStocks().size(), before + (c.added ? 1 : 0));
        if (c.twice) {
            EXPECT_EQ(LastBox(editor), StringPreset::GetString(89));
        }
    }
    EXPECT_EQ(editor->GetShownStocks()[0]->code, kWithBond);
    // A deleted stock can come back.
    ClickOn(editor, "StockDelPanel", editor->GetShownStocks()[0]->top, true);
    // Deleting only marks the stock and leaves it in the group's data. Adding 2317 again must
    // therefore not be refused because of the entry that is still there.
    EXPECT_TRUE(editor->GetSelectedRow()->stocks[0]->deleted);
    stockEdit->SetText("2317");
    editor->AddStock(nullptr);
    EXPECT_EQ(editor->GetShownStocks()[0]->code, kWithBond);
    EXPECT_FALSE(editor->GetShownStocks()[0]->deleted);

    editor->Save(nullptr);
    ASSERT_EQ(recording->calls.size(), 1u);
    // The deleted and returned 2317 appears once and in first place. Groups are numbered from 1
    // and stocks from 0, both written as strings, and a group without stocks still sends an empty
    // stockList.
    EXPECT_EQ(recording->calls[0].jsonData,
              "[{\"id\":\"a\",\"name\":\"A\",\"sort\":\"1\",\"stockList\":[{\"stock_no\":\"2317\",\"sort\":\"0\"},"
              "{\"stock_no\":\"2330\",\"sort\":\"1\"},{\"stock_no\":\"9999\",\"sort\":\"2\"}]},"
              "{\"id\":\"b\",\"name\":\"B\",\"sort\":\"2\",\"stockList\":[]}]");
}

TEST_F(GroupEditTest, DragsReorderByTheDropPoint)
{
    const std::vector<GroupSpec> start = {{"a", "A", 1, {}}, {"b", "B", 2, {}}, {"c", "C", 3, {}}, {"d", "D", 4, {}}};
    struct Case {
        const char* name;
        size_t dragged;
        // The row height is known only once an editor is open, so each case gives a function that
        // works out the drop point instead of a number.
        std::function<int(GroupEditUI*)> dropY;
        // The dragged row takes the place of the row it is dropped on: with A released 3 pixels
        // into the third row, B and C move up and A lands third, before D. A drop above the panel
        // at -40 changes nothing.
        std::vector<std::string> order;
    } cases[] = {
        {"below the last", 0, [](GroupEditUI* e) { return e->GetGroupRowHeight() * 4 + 5; }, {"B", "C", "D", "A"}},
        {"above the first", 3, [](GroupEditUI*) { return 1; }, {"D", "A", "B", "C"}},
        {"inside the third row", 0, [](GroupEditUI* e) { return e->GetGroupRowHeight() * 2 + 3; }, {"B", "C", "A", "D"}},
        {"outside the panel", 0, [](GroupEditUI*) { return -40; }, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillGroups(GameCenter::StockGroups(), start);
        GroupEditUI* editor = OpenEditor();
        DragGroup(editor, c.dragged, c.dropY(editor));
        EXPECT_EQ(Names(editor), c.order);
        // After a drop the sorts run from 1 without gaps in the new order; in the case without a
        // change they are still the loaded 1 to 4.
        for (size_t i = 0; i < editor->GetRows().size(); ++i)
            EXPECT_EQ(editor->GetRows()[i]->sort, static_cast<int>(i + 1));
        editor->Close();
    }
}

TEST_F(GroupEditTest, DeletingEveryGroupSendsNothing)
{
    FillGroups(GameCenter::StockGroups(), {{"a", "A", 1, {}}, {"b", "B", 2, {}}});
    GroupEditUI* editor = OpenEditor();
    // The click always goes to the row at top 0. After each deletion the next live row moves up
    // there, so the loop ends once no name is left.
    while (!Names(editor).empty())
        ClickOn(editor, "GroupDelPanel", 0, false);
    editor->Save(nullptr);
    EXPECT_TRUE(recording->calls.empty());
    EXPECT_TRUE(editor->IsVisible());
    // A failed save keeps the dialog; a good one closes it with result 1.
    UIEvent failed;
    failed.id = GroupEditUI::kEventSaved;
    // A value other than 0 stands for an error. The second event leaves its value at the default,
    // and that counts as success.
    failed.value = 1002;
    editor->OnEvent(failed, nullptr);
    EXPECT_TRUE(editor->IsVisible());
    UIEvent saved;
    saved.id = GroupEditUI::kEventSaved;
    editor->OnEvent(saved, nullptr);
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_EQ(editor->GetResult(), UI::kResultOk);
}

// The page that opened the editor hears how it closed: Cancel, then a
// successful save after it, each with its own result.
class ResultRecordingPage : public CustomStockFrameUI {
public:
    ResultRecordingPage() : CustomStockFrameUI(0) {}
    // The page may have other children than the editor, so only the editor's results are noted.
    // The call is passed on in every case to keep the page's own handling working.
    void OnChildClosed(UI* child, int result) override
    {
        if (child == GetEditor())
            results.push_back(result);
        CustomStockFrameUI::OnChildClosed(child, result);
    }
    std::vector<int> results;
};

TEST_F(GroupEditTest, TheOwnerHearsCancelAndThenASuccessfulSave)
{
    FillGroups(GameCenter::StockGroups(), {{"a", "A", 1, {}}});
    auto* page = new ResultRecordingPage;
    ASSERT_TRUE(page->Open(false));
    page->SetVisible(true);
    page->OnEditClick(nullptr);
    GroupEditUI* editor = page->GetEditor();
    ASSERT_TRUE(editor && editor->IsVisible());
    editor->OnCancelClick(nullptr);
    // The second opening shows the same editor object again, which is why the pointer taken after
    // the first one is still used below.
    page->OnEditClick(nullptr);
    ASSERT_TRUE(editor->IsVisible());
    UIEvent saved;
    saved.id = GroupEditUI::kEventSaved;
    editor->OnEvent(saved, nullptr);
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_EQ(page->results, (std::vector<int>{UI::kResultCancel, UI::kResultOk}));
}

TEST_F(GroupEditTest, AScrollingPressNeitherSelectsNorDeletesAndDragsScrollNearTheEdges)
{
    std::vector<GroupSpec> specs;
    std::vector<std::string> ids;
    // All ids are stored before the next loop takes pointers to them; in a single loop, push_back
    // could move the strings and leave earlier pointers dangling.
    for (int i = 0; i < 15; ++i)
        ids.push_back("g" + std::to_string(i));
    for (int i = 0; i < 15; ++i)
        specs.push_back({ids[static_cast<size_t>(i)].c_str(), "G", i + 1, {}});
    FillGroups(GameCenter::StockGroups(), specs);
    GroupEditUI* editor = OpenEditor();
    Control* panel = Named(editor, "GroupListPanel");
    auto* scroll = dynamic_cast<ScrollBar*>(Named(editor, "ScrollBar"));
    // The rest of the test depends on a list that can scroll, so fifteen rows have to be more than
    // the panel holds.
    ASSERT_GT(scroll->Max, 0);
    for (const char* templ : {"GroupDelPanel", "GroupNameLabel"}) {
        SCOPED_TRACE(templ);
        Control* t = Named(editor, templ);
        const int x = t->Left - panel->Left + t->Width / 2;
        const int y = t->Top - panel->Top + t->Height / 2;
        editor->OnGroupPress(panel, 0, x, y);
        // The pointer goes 40 pixels down and returns to where it started. Comparing the press
        // with the release would call this a click, so the editor must remember that it moved in
        // between.
        editor->OnGroupMove(panel, x, y + 40);
        editor->OnGroupMove(panel, x, y);
        editor->OnGroupRelease(panel, 0, x, y);
        EXPECT_EQ(Names(editor).size(), 15u);
        EXPECT_EQ(editor->GetSelectedRow(), nullptr);
    }
    // Held near an edge, a dragged row scrolls the list ten pixels a frame.
    Control* handle = Named(editor, "GroupMovePanel");
    const int hx = handle->Left - panel->Left + handle->Width / 2;
    const int hy = handle->Top - panel->Top + handle->Height / 2;
    // Starting away from 0 leaves room for the step upwards; at position 0 the expected -10 would
    // be cut off.
    scroll->Position = 100;
    const int rowTop = editor->GetRows()[2]->top;
    // A row's top counts from the start of the list, not from the visible part, so the scrolled
    // distance is taken off: a row at 120 shows at 120 - 100 = 20 in the panel.
    editor->OnGroupPress(panel, 0, hx, hy + rowTop - 100);
    ASSERT_NE(editor->GetDraggedRow(), nullptr);
    const struct {
        int y;
        int delta;
    } steps[] = {{panel->Height - 5, 10}, {panel->Height / 2, 0}, {3, -10}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.y);
        editor->OnGroupMove(panel, hx, step.y);
        const int before = scroll->Position;
        editor->Update(0.016f);
        EXPECT_EQ(scroll->Position - before, step.delta);
    }
    // The release lies above the panel, and the drag must end there too; otherwise the row would
    // stay attached to the pointer.
    editor->OnGroupRelease(panel, 0, hx, -50);
    EXPECT_EQ(editor->GetDraggedRow(), nullptr);
}

TEST_F(GroupEditTest, StockDragsReorderTheSelectedGroup)
{
    FillGroups(GameCenter::StockGroups(), {{"a", "A", 1, {"2330", "0050", "6488", "2317"}}});
    GroupEditUI* editor = OpenEditor();
    ClickOn(editor, "GroupNameLabel", 0, false);
    ASSERT_NE(editor->GetSelectedRow(), nullptr);
    Control* panel = Named(editor, "StockListPanel");
    Control* handle = Named(editor, "StockMovePanel");
    const int height = Named(editor, "StockBasePanel")->Height;
    const int x = handle->Left - panel->Left + handle->Width / 2;
    const int y = handle->Top - panel->Top + handle->Height / 2;
    editor->OnStockPress(panel, 0, x, y);
    ASSERT_NE(editor->GetDraggedStock(), nullptr);
    // No move comes before this release, so the drop point is taken from the release itself. Four
    // row heights plus 2 lies below the last of the four stocks, which puts 2330 at the end.
    editor->OnStockRelease(panel, 0, x, height * 4 + 2);
    std::vector<std::string> codes;
    for (const auto* stock : editor->GetShownStocks())
        codes.push_back(stock->code);
    EXPECT_EQ(codes, (std::vector<std::string>{"0050", "6488", "2317", "2330"}));
    editor->Save(nullptr);
    ASSERT_EQ(recording->calls.size(), 1u);
    // Stocks count from 0, so the last of four is saved with sort 3.
    EXPECT_NE(recording->calls[0].jsonData.find("{\"stock_no\":\"2330\",\"sort\":\"3\"}"), std::string::npos);
}

TEST_F(GroupEditTest, OddGroupsLoadAndSaveWithoutLoss)
{
    std::vector<std::string> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(std::to_string(100000 + i));
    // A quote, a backslash and a line break all need escaping in JSON, and the last character
    // takes four bytes in UTF-8. Each would damage the saved text if it were written carelessly.
    const std::string odd = "q\"b\\s\nl\xf0\x9f\x98\x80";
    // These groups break the rules for new input: two share an id, one has no name, and one holds
    // the same stock twice. Loaded data must pass through without being refused, merged or cleaned
    // up.
    FillGroups(GameCenter::StockGroups(),
               {{"dup", "First", 2, many}, {"dup", odd.c_str(), 1, {}}, {"x", "", 3, {kListed, kListed}}});
    GroupEditUI* editor = OpenEditor();
    ASSERT_EQ(editor->GetRows().size(), 3u);
    // The odd name has sort 1 and so comes before "First" with sort 2, although both groups have
    // the id "dup".
    EXPECT_EQ(editor->GetRows()[0]->name, odd);
    EXPECT_EQ(editor->GetRows()[1]->stocks.size(), 2000u);
    editor->Save(nullptr);
    ASSERT_EQ(recording->calls.size(), 1u);
    // What went out reads back as the same groups.
    ASSERT_TRUE(GameCenter::ApplySavedGroups(recording->calls[0].jsonData));
    // The list now holds what was read from the sent text and no longer what FillGroups made, so
    // the checks below cover both the writing and the reading.
    GCArray<GameCenter::StockGroup>& saved = GameCenter::StockGroups();
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.Get(0)->name, odd);
    EXPECT_EQ(saved.Get(1)->GetSymbols(), many);
    EXPECT_EQ(saved.Get(2)->GetSymbols(), (std::vector<std::string>{kListed, kListed}));
}

// Keeps the flag of every SetSymbols call.
class FlagRecordingList : public ViewStockUI {
public:
    explicit FlagRecordingList(ViewPageframeUI* host) : ViewStockUI(host) {}
    // Notes the flag and then does the normal work, so the page behaves as it would with the
    // ordinary list.
    void SetSymbols(const std::vector<std::string>& codes, bool ignoreHostStock) override
    {
        flags.push_back(ignoreHostStock);
        ViewStockUI::SetSymbols(codes, ignoreHostStock);
    }
    std::vector<bool> flags;
};

TEST_F(WatchListPageTest, APickIgnoresTheFramesStockAndARefreshDoesNot)
{
    // The frame gets its list from the page factory under this name, so the replacement must be
    // registered before the page is opened.
    PageFactory::Register("ViewStockUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new FlagRecordingList(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    FillGroups(GameCenter::StockGroups(), {{"a", "A", 1, {kListed}}, {"b", "B", 2, {kEtf}}});
    CustomStockFrameUI* page = OpenPage(0);
    auto* list = dynamic_cast<FlagRecordingList*>(page->GetPageFrame()->GetListView());
    ASSERT_NE(list, nullptr);
    // Opening the page has already filled the list, and those calls are not part of what is
    // tested.
    list->flags.clear();
    ListBox* groups = List(page, "GroupListBox");
    groups->RowIndex = 1;
    page->OnGroupListDown(groups, 0, 1, 1);
    UIEvent reply;
    reply.id = CustomStockFrameUI::kEventGroupsReply;
    reply.value = 9038;  // a failed reply refreshes too
    page->OnEvent(reply, nullptr);
    // Comparing the whole vector also proves the count: the pick and the refresh each set the
    // symbols exactly once.
    EXPECT_EQ(list->flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(page->GetSelectedGroupId(), "b");
    // The factory is shared by all tests, so the ordinary list is registered again; otherwise
    // later pages would get the recording one.
    RegisterListPages();
}

// A refresh hands the page its groups as new objects. The group on show keeps
// its rows (their quotes and School figures) while it still holds every one
// of them; a group that lost a stock, or another group, starts on new rows.
TEST_F(WatchListPageTest, ARefreshKeepsTheRowsWhileTheGroupStillHoldsThem)
{
    FillGroups(GameCenter::StockGroups(), {{"a", "A", 1, {kListed, kEtf}}, {"b", "B", 2, {kListed}}});
    CustomStockFrameUI* page = OpenPage(0);
    auto* list = dynamic_cast<ViewStockUI*>(page->GetPageFrame()->GetListView());
    ASSERT_NE(list, nullptr);
    // The steps follow on from each other: the third loses kEtf compared with the second. The
    // fourth has the same groups as the third and then picks "b", which also holds kListed, so its
    // new row comes from the change of group alone.
    const struct {
        const char* name;
        std::vector<GroupSpec> groups;
        const char* pick;  // the group picked after the refresh, or null
        std::vector<std::string> codes;
        bool kept;
    } steps[] = {
        {"the same group again", {{"a", "A", 1, {kListed, kEtf}}, {"b", "B", 2, {kListed}}}, nullptr,
         {kListed, kEtf}, true},
        {"the group gained a stock", {{"a", "A", 1, {kWithBond, kListed, kEtf}}, {"b", "B", 2, {kListed}}}, nullptr,
         {kWithBond, kListed, kEtf}, true},
        {"the group lost a stock", {{"a", "A", 1, {kWithBond, kListed}}, {"b", "B", 2, {kListed}}}, nullptr,
         {kWithBond, kListed}, false},
        {"another group picked", {{"a", "A", 1, {kWithBond, kListed}}, {"b", "B", 2, {kListed}}}, "b", {kListed},
         false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The text serves as a mark on the row objects. A row that is kept still carries it after
        // the refresh, while a newly made one does not.
        for (const auto& row : list->GetRows())
            static_cast<ViewStockUI::MyStockInfo&>(*row).stateText = "before";
        FillGroups(GameCenter::StockGroups(), step.groups);
        UIEvent reply;
        reply.id = CustomStockFrameUI::kEventGroupsReply;
        page->OnEvent(reply, nullptr);
        if (step.pick) {
            ListBox* groups = List(page, "GroupListBox");
            // The ids run "a", "b" in sort order, so the letter gives the row directly: 'b' - 'a'
            // = 1.
            groups->RowIndex = step.pick[0] - 'a';
            page->OnGroupListDown(groups, 0, 1, 1);
        }
        std::vector<std::string> codes;
        list->GetSymbols(codes);
        // Only which stocks are in the list matters here, so both sides are sorted before they are
        // compared.
        std::sort(codes.begin(), codes.end());
        std::vector<std::string> expected = step.codes;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(codes, expected);
        // kListed is in the group on show in every step, so there is always a row to look at.
        auto* row = dynamic_cast<ViewStockUI::MyStockInfo*>(list->FindRow(kListed));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->stateText == "before", step.kept);
    }
}

} // namespace

namespace {

// The page shown again after another menu page: the frame beside the list
// holds the row and the tab it showed when the page was left; a group that
// no longer holds the row, or another group, starts on its first row.
TEST_F(WatchListPageTest, ShownAgainTheFrameKeepsItsStockAndTab)
{
    // The fourth stock stays out of the starting group and joins only in the case where the group
    // gains one.
    const std::vector<std::string> codes = AddStocks(4);
    ASSERT_EQ(codes.size(), 4u);
    const std::vector<std::string> group = {codes[0], codes[1], codes[2]};
    const struct {
        const char* name;
        std::string stock;
        std::vector<GroupSpec> away;  // the groups the page finds on its return
        // With codes[3] put in front, the chosen stock moves from row 1 to row 2, so it has to be
        // found by its code and not by its position. Where it is no longer there, the first row of
        // the new group counts: codes[0] in the shortened "a", and codes[2] in "b".
        std::string expected;
    } cases[] = {
        {"a row of the list", codes[1], {{"a", "A", 1, group}}, codes[1]},
        {"the last row", codes[2], {{"a", "A", 1, group}}, codes[2]},
        {"the group gained a stock", codes[1], {{"a", "A", 1, {codes[3], codes[0], codes[1], codes[2]}}}, codes[1]},
        {"the group lost the row", codes[1], {{"a", "A", 1, {codes[0], codes[2]}}}, codes[0]},
        {"the group is gone", codes[1], {{"b", "B", 2, {codes[2], codes[0]}}}, codes[2]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillGroups(GameCenter::StockGroups(), {{"a", "A", 1, group}});
        CustomStockFrameUI* page = OpenPage(0);
        ViewPageframeUI* frame = page->GetPageFrame();
        auto* list = dynamic_cast<ViewStockUI*>(frame->GetListView());
        ASSERT_NE(list, nullptr);
        Run(0.1f);
        // The page starts on the first row, so the later selection of another one is a real change
        // in each case.
        ASSERT_EQ(frame->GetSelectedCode(), codes[0]);
        StockInfo* row = list->FindRow(c.stock);
        ASSERT_NE(row, nullptr);
        frame->SelectStock(row->code);
        // The warrant tab, away from the first one.
        int warrants = -1;
        // The button is found by its page number, since its position in the row is not fixed here.
        // If no button has that page, the -1 remains and the check below stops the test.
        for (int i = 0; i < frame->GetPageButtonCount(); ++i)
            if (frame->GetPageOfButton(i) == 19)
                warrants = i;
        ASSERT_GE(warrants, 0);
        ASSERT_TRUE(frame->GetPageButton(warrants)->Visible);
        Click(frame->GetPageButton(warrants));
        Run(0.1f);
        ASSERT_EQ(frame->GetSelectedCode(), c.stock);

        page->SetVisible(false);
        Run(0.1f);
        // The groups are exchanged while the page is hidden, so it can learn of the change only
        // when it is shown again.
        FillGroups(GameCenter::StockGroups(), c.away);
        page->SetVisible(true);
        Run(0.1f);
        EXPECT_EQ(frame->GetSelectedCode(), c.expected);
        ASSERT_NE(frame->GetActivePage(), nullptr);
        // The tab must survive in every case, including those where the frame had to change to
        // another stock.
        EXPECT_STREQ(frame->GetActivePage()->GetClassName(), "WarrantListUI");
        StockInfo* marked = list->GetSelectedRow();
        // The list must mark the same stock as the frame. Without a marked row the code is taken
        // as empty, which fails the check instead of crashing on the null pointer.
        EXPECT_EQ(marked ? marked->code : std::string(), c.expected);
        // The page is closed and given a moment before the next case opens its own, so that two
        // pages are not alive side by side on the same groups.
        page->Close();
        Run(0.05f);
    }
}

}  // namespace
