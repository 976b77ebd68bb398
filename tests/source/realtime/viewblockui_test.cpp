// The chart wall on its layout with a data service that keeps its requests:
// the cells of a group (the three fixed ones first, codes the stock table
// does not know skipped), the grid and its bars, keys and the wheel, the
// column count, the group picks, and the group edits and what they send.
#include "../dialogs/watchlistfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uilist.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/rowpickui.h"
#include "source/dialogs/viewnewui.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/realtime/viewblockui.h"
#include "source/realtime/viewchartui.h"
#include "source/realtime/viewunitui.h"

#include <string>
#include <vector>

namespace {

// Runs the wall on the group data of WatchListFixture. Requests are kept in center.sent and
// nothing answers them until a test calls Complete, so what was sent and what the reply changes
// can be checked apart.
class ViewBlockUITest : public WatchListFixture {
protected:
    void TearDown() override
    {
        // The manager is released before the base takes down the profile and center that the walls
        // work with.
        manager.reset();
        WatchListFixture::TearDown();
    }

    // The column count goes in through the profile, so it must be set before the wall is opened.
    // Each call makes another wall and leaves earlier ones open; a test that needs only one at a
    // time closes the old one itself.
    ViewBlockUI* OpenWall(int columns = 4)
    {
        profile->ShowBrowseNum = columns;
        auto* made = new ViewBlockUI;
        EXPECT_TRUE(made->Open(false));
        made->ResizeTo(kWidth, 1024);
        made->SetVisible(true);
        return made;
    }

    // Describes the cells in order as class names, with a colon and the code for a chart that has
    // a stock. A chart without one gives its class name alone, so one list comparison checks kind,
    // order and stock together.
    static std::vector<std::string> CellClasses(ViewBlockUI* wall)
    {
        std::vector<std::string> names;
        // The condition declares the cell and ends the loop at the first null, so the number of
        // cells need not be known.
        for (int i = 0; UI* cell = wall->GetCells().Get(i); ++i) {
            auto* chart = dynamic_cast<ViewChartUI*>(cell);
            names.push_back(std::string(cell->GetClassName()) +
                            (chart && chart->GetStock() ? ":" + chart->GetStock()->code : ""));
        }
        return names;
    }
    static ScrollBar* Bar(ViewBlockUI* wall, const char* name) { return dynamic_cast<ScrollBar*>(Named(wall, name)); }
    // Hands the key straight to the wall and returns the handled flag, which starts as false, so
    // true means the wall itself consumed the key.
    static bool Key(ViewBlockUI* wall, int key)
    {
        bool handled = false;
        wall->OnEvent(UIEvent(RTContext::kEventKeyDown, key, 0, nullptr), &handled);
        return handled;
    }
    // Makes n different codes counting up from 9000; 49 of them run from 9000 to 9048.
    static std::vector<std::string> Codes(int n)
    {
        std::vector<std::string> codes;
        for (int i = 0; i < n; ++i)
            codes.push_back(std::to_string(9000 + i));
        return codes;
    }
};

TEST_F(ViewBlockUITest, TheLayoutHoldsEveryBoundWidget)
{
    ViewBlockUI* wall = OpenWall();
    EXPECT_EQ(wall->GetLayoutFile(), "viewblockui.xml");
    // The casts check the type along with the name: a widget of another class under the right name
    // gives null as well.
    for (const char* name : {"GroupButton", "GroupOpenButton", "EditButton", "SelectButton", "SelectOpenButton",
                             "NewButton", "ColumnButton"})
        EXPECT_NE(dynamic_cast<Button*>(Named(wall, name)), nullptr) << name;
    for (const char* name : {"GroupListBox", "SelectListBox"})
        EXPECT_NE(dynamic_cast<ListBox*>(Named(wall, name)), nullptr) << name;
    for (const char* name : {"ModeCheckBox0", "ModeCheckBox1"})
        EXPECT_NE(dynamic_cast<CheckBox*>(Named(wall, name)), nullptr) << name;
    for (const char* name : {"HScrollBar", "VScrollBar"})
        EXPECT_NE(Bar(wall, name), nullptr) << name;
    for (const char* name : {"BgPanel", "StockListPanel", "HBarPanel", "VBarPanel"})
        EXPECT_NE(Named(wall, name), nullptr) << name;
    auto* intervals = dynamic_cast<ListBox*>(Named(wall, "SelectListBox"));
    ASSERT_NE(intervals, nullptr);
    EXPECT_EQ(intervals->Items.size(), 8u);
}

TEST_F(ViewBlockUITest, TheFixedCellsComeFirstThenTheGroupsKnownStocks)
{
    // The code 0000 is in the group but not in the stock table, so three members give only two
    // chart cells and two stock models.
    AddGroup("g1", "Mine", 0, {kListed, "0000", kEtf});
    AddGroup("g2", "Other", 1, {kWithBond});
    ViewBlockUI* wall = OpenWall();
    EXPECT_EQ(wall->GetCurrentGroupId(), "g1") << "no remembered group: the first";
    EXPECT_EQ(CellClasses(wall), (std::vector<std::string>{"ViewExpChartUI", "ViewExpChartUI", "ViewTxfChartUI",
                                                           std::string("ViewChartUI:") + kListed,
                                                           std::string("ViewChartUI:") + kEtf}));
    EXPECT_EQ(wall->GetStockModels().size(), 2u);
    EXPECT_EQ(dynamic_cast<Button*>(Named(wall, "GroupButton"))->Caption, "Mine");
    auto* list = dynamic_cast<ListBox*>(Named(wall, "GroupListBox"));
    EXPECT_EQ(list->Items, (std::vector<std::string>{"Mine", "Other"}));

    wall->PickGroup(1);
    EXPECT_EQ(wall->GetCurrentGroupId(), "g2");
    EXPECT_EQ(CellClasses(wall).back(), std::string("ViewChartUI:") + kWithBond);
    EXPECT_FALSE(list->Visible);
    // With two groups the valid rows are 0 and 1, so row 7 must leave the current group alone.
    wall->PickGroup(7);
    EXPECT_EQ(wall->GetCurrentGroupId(), "g2") << "a press outside the rows keeps the group";

    // A reload keeps the group shown while it still exists.
    wall->ReloadGroups();
    EXPECT_EQ(wall->GetCurrentGroupId(), "g2");
    // The groups are emptied behind the wall's back and the message then makes it reload. The
    // handled pointer is null here, so the wall has to take the message without writing to it.
    GameCenter::StockGroups().Clear();
    wall->OnEvent(UIEvent(GameCenter::kMsgStockGroups, 0, 0, nullptr), nullptr);
    EXPECT_EQ(CellClasses(wall).size(), 3u) << "no groups: the fixed cells only";
    EXPECT_TRUE(wall->GetCurrentGroupId().empty());
    wall->ChooseMode(1);
    EXPECT_EQ(CellClasses(wall).size(), 3u) << "a mode switch without groups rebuilds the fixed cells";
    EXPECT_TRUE(dynamic_cast<CheckBox*>(Named(wall, "ModeCheckBox1"))->Checked);
    EXPECT_FALSE(dynamic_cast<CheckBox*>(Named(wall, "ModeCheckBox0"))->Checked);
}

TEST_F(ViewBlockUITest, CellsFillRowsOfTheColumnCountAndTheBarsShowOnlyWhenNeeded)
{
    // Three fixed cells and four stocks make seven, which at four columns fill one row of four and
    // one of three.
    AddGroup("g1", "Mine", 0, {kListed, kEtf, kWithBond, "2303"});
    ViewBlockUI* wall = OpenWall(4);
    Control* panel = Named(wall, "StockListPanel");
    std::vector<Point> at;
    for (int i = 0; UI* cell = wall->GetCells().Get(i); ++i)
        at.push_back(cell->GetPosition());
    ASSERT_EQ(at.size(), 7u);
    const int w = wall->GetCells().Get(0)->GetClientSize().x;
    const int h = wall->GetCells().Get(0)->GetClientSize().y;
    EXPECT_EQ(w, panel->Width / 4);
    EXPECT_GT(h, 0);
    // The column is i % 4 and the row i / 4: cell 5 stands in column 1 of row 1, one width to the
    // right and one height down from the panel's corner.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(at[i].x, panel->Left + w * (i % 4)) << i;
        EXPECT_EQ(at[i].y, panel->Top + h * (i / 4)) << i;
    }
    // Two rows fit: no bars.
    EXPECT_FALSE(Bar(wall, "HScrollBar")->Visible);
    EXPECT_FALSE(Named(wall, "HBarPanel")->Visible);
    EXPECT_EQ(Bar(wall, "HScrollBar")->Position, 0);
    EXPECT_FALSE(Bar(wall, "VScrollBar")->Visible);

    // One column: seven rows do not fit, so the vertical bar shows.
    wall->SetColumnCount(1, true);
    EXPECT_EQ(profile->ShowBrowseNum, 1);
    EXPECT_TRUE(Bar(wall, "VScrollBar")->Visible);
    EXPECT_GT(Bar(wall, "VScrollBar")->Max, 0);
    EXPECT_FALSE(Bar(wall, "HScrollBar")->Visible);
}

TEST_F(ViewBlockUITest, AColumnCountBelowOneIsOneColumn)
{
    AddGroup("g1", "Mine", 0, {kListed});
    // The wall holds the count to at least 1 for itself, while the profile keeps the raw 0 or -1.
    // With false as the second argument the profile must not be written, not even with the
    // corrected value.
    for (int columns : {0, -1}) {
        ViewBlockUI* wall = OpenWall(columns);
        EXPECT_EQ(wall->GetColumnCount(), 1) << columns;
        wall->SetColumnCount(columns, false);
        EXPECT_EQ(wall->GetColumnCount(), 1) << columns;
        EXPECT_EQ(profile->ShowBrowseNum, columns) << "not saved unless asked";
        wall->Close();
    }
}

TEST_F(ViewBlockUITest, KeysScrollAPageClampedOnOneSideAndEveryKeyIsConsumed)
{
    // Six stocks and the three fixed cells make nine, in five rows at two columns.
    AddGroup("g1", "Mine", 0, {kListed, kEtf, kWithBond, "2303", "1101", "2454"});
    ViewBlockUI* wall = OpenWall(2);
    ScrollBar* v = Bar(wall, "VScrollBar");
    const int page = v->PageSize, max = v->Max;
    // Five rows of two: more than two pages, less than three.
    ASSERT_GT(max, 2 * page);
    ASSERT_LT(max, 3 * page);
    const int y0 = wall->GetCells().Get(0)->GetPosition().y;
    // The keys are 38 up, 40 down, 37 left and 39 right. With a page of 100 and a Max of 250, for
    // instance, down gives 100, 200, 250 and 250 again, and up then gives 150, 50 and 0. Going up
    // starts from Max, so the stops on the way back differ from those on the way down. Left and
    // right must leave the vertical bar alone.
    struct Step {
        int key;
        int position;
    };
    // Down stops at Max, up at 0; a letter moves nothing but is taken.
    const Step steps[] = {{38, 0},         {40, page},           {40, 2 * page},       {40, max},
                          {40, max},       {38, max - page},     {38, max - 2 * page}, {38, 0},
                          {'A', 0},        {39, 0},              {37, 0}};
    for (const Step& s : steps) {
        EXPECT_TRUE(Key(wall, s.key)) << s.key;
        EXPECT_EQ(v->Position, s.position) << s.key;
    }
    Key(wall, 40);
    EXPECT_EQ(wall->GetCells().Get(0)->GetPosition().y, y0 - v->Position) << "the cells follow the bar";
    wall->SetVisible(false);
    EXPECT_FALSE(Key(wall, 'A')) << "a hidden wall takes no key";
    // The main frame hides a page it leaves with the page's HideAllChildren:
    // the wall's cells, which are not in its child list, go with it.
    wall->HideAllChildren();
    for (int i = 0; UI* cell = wall->GetCells().Get(i); ++i)
        EXPECT_FALSE(cell->IsVisible()) << "cell " << i << " of a hidden wall";
    wall->SetVisible(true);
    // Without this check the loop below would pass on a wall that had lost all its cells.
    ASSERT_NE(wall->GetCells().Get(0), nullptr);
    for (int i = 0; UI* cell = wall->GetCells().Get(i); ++i)
        EXPECT_TRUE(cell->IsVisible()) << "cell " << i << " of the wall shown again";
}

TEST_F(ViewBlockUITest, TheWheelMovesAPageOverABarAndPassesElsewhere)
{
    AddGroup("g1", "Mine", 0, {kListed, kEtf, kWithBond, "2303", "1101", "2454"});
    ViewBlockUI* wall = OpenWall(1);
    manager->Update(0.0f);
    ScrollBar* v = Bar(wall, "VScrollBar");
    const int page = v->PageSize;
    // The pointer's place is packed into the event's first value and the wheel amount goes into
    // the second. The place decides whether the wall takes the event at all.
    auto wheel = [&](int x, int y, int amount) {
        bool handled = false;
        wall->OnEvent(UIEvent(RTContext::kEventWheel, RTContext::PackPoint(x, y), amount, nullptr), &handled);
        return handled;
    };
    // The middle of the bar, so the event counts as over it.
    const int x = v->Left + v->Width / 2, y = v->Top + v->Height / 2;
    EXPECT_TRUE(wheel(x, y, -100));
    EXPECT_EQ(v->Position, page) << "one notch towards the user is a page down";
    // The bar stands one page down, so three notches back would lead to two pages above the top;
    // the position stops at 0.
    EXPECT_TRUE(wheel(x, y, 300));
    EXPECT_EQ(v->Position, 0) << "held at 0";
    EXPECT_FALSE(wheel(600, 400, -100)) << "over a cell the wheel is not the wall's";
    EXPECT_EQ(v->Position, 0);
}

TEST_F(ViewBlockUITest, GroupEditsSendEveryGroupRenumbered)
{
    // The unknown code is kept in the group although it has no cell. It has to turn up in each
    // save, because a save built from the cells alone would drop it from the member's group.
    AddGroup("g1", "Mine", 0, {kListed, kEtf, "0000"});
    AddGroup("g2", "Other", 1, {kWithBond});
    ViewBlockUI* wall = OpenWall();
    center.sent.clear();

    struct Case {
        const char* name;
        bool add;
        std::string code;
        ViewBlockUI::EditResult result;
        std::vector<std::string> mine;
    };
    // Stocks are written as code:sort. No reply is delivered between the cases, so each starts
    // from the same three stocks: the removal in the first does not show in the second. Removing a
    // code that is not there, and adding one that is there without a cell, both send the groups as
    // they stand, with no entry doubled.
    const Case cases[] = {
        {"a remove", false, kEtf, ViewBlockUI::kEditSent, {std::string(kListed) + ":0", "0000:1"}},
        {"a code not in the group", false, "9999", ViewBlockUI::kEditSent,
         {std::string(kListed) + ":0", std::string(kEtf) + ":1", "0000:2"}},
        {"an add goes to the front", true, "2303", ViewBlockUI::kEditSent,
         {"2303:0", std::string(kListed) + ":1", std::string(kEtf) + ":2", "0000:3"}},
        {"a code in the group without a cell", true, "0000", ViewBlockUI::kEditSent,
         {std::string(kListed) + ":0", std::string(kEtf) + ":1", "0000:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        center.sent.clear();
        EXPECT_EQ(c.add ? wall->TryAddStock(c.code) : wall->RemoveStock(c.code), c.result);
        ASSERT_EQ(center.sent.size(), 1u);
        // Both groups are sent even though only the first one was edited, and the second must come
        // through unchanged.
        const std::vector<SentGroup> sent = Sent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (SentGroup{"g1", "Mine", "0", c.mine}));
        EXPECT_EQ(sent[1], (SentGroup{"g2", "Other", "1", {std::string(kWithBond) + ":0"}}));
    }

    // The reply reloads: the removed stock's cell goes.
    center.sent.clear();
    wall->RemoveStock(kEtf);
    // Answers the one request sent since the list was cleared. The wall had five cells; without
    // the removed stock three fixed ones and one chart remain, as 0000 still has none.
    Complete(wall, 0);
    EXPECT_EQ(CellClasses(wall).size(), 4u);
    EXPECT_EQ(wall->GetCurrentGroupId(), "g1");
}

TEST_F(ViewBlockUITest, ADuplicateOrAFiftyFirstStockIsRefusedAndNothingIsSent)
{
    // 49 made-up codes and kListed fill the group to exactly its limit of fifty.
    std::vector<std::string> fifty = Codes(49);
    fifty.push_back(kListed);
    AddGroup("g1", "Full", 0, fifty);
    ViewBlockUI* wall = OpenWall();
    center.sent.clear();

    // The group is already full at this point, so the answer also shows that the duplicate check
    // comes before the limit.
    EXPECT_EQ(wall->TryAddStock(kListed), ViewBlockUI::kEditDuplicate);
    const MessageBoxRequest* box = LastBox(wall);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag, "err");
    EXPECT_EQ(box->text, StringPreset::GetString(89));

    EXPECT_EQ(wall->TryAddStock(kEtf), ViewBlockUI::kEditGroupFull);
    box = LastBox(wall);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag, "err_msg");
    // The limit of 50 is passed into the preset text as its argument.
    EXPECT_EQ(box->text, StringPreset::GetString(84, 50));
    EXPECT_TRUE(center.sent.empty());
    // A refused add must not leave the new stock behind in the shared group list.
    EXPECT_EQ(GameCenter::StockGroups().Get(0)->stockList.Count(), 50) << "the member's group is untouched";

    // A code already in the full group is no 51st stock.
    EXPECT_EQ(wall->TryAddStock("9000"), ViewBlockUI::kEditSent);
}

TEST_F(ViewBlockUITest, WithoutGroupsEditsSendNothing)
{
    // No group was added, so there is nothing an edit could apply to; add and remove both report
    // it by their result.
    ViewBlockUI* wall = OpenWall();
    center.sent.clear();
    EXPECT_EQ(wall->TryAddStock(kListed), ViewBlockUI::kEditNoGroups);
    EXPECT_EQ(wall->RemoveStock(kListed), ViewBlockUI::kEditNoGroups);
    EXPECT_TRUE(center.sent.empty());
}

TEST_F(ViewBlockUITest, FiveHundredGroupsLoadAndTheListStaysInsideTheWall)
{
    for (int i = 0; i < 500; ++i)
        AddGroup("g" + std::to_string(i), "Group " + std::to_string(i), i, {kListed});
    ViewBlockUI* wall = OpenWall();
    EXPECT_EQ(wall->GetEntries().size(), 500u);
    auto* list = dynamic_cast<ListBox*>(Named(wall, "GroupListBox"));
    Control* bg = Named(wall, "BgPanel");
    // The list cannot grow with its 500 rows: its lower edge has to stay within the background
    // panel.
    EXPECT_LE(list->Top + list->Height, bg->Top + bg->Height);
    // The last row must still be reachable by its index, whatever part of the list is in view.
    wall->PickGroup(499);
    EXPECT_EQ(wall->GetCurrentGroupId(), "g499");
}

TEST_F(ViewBlockUITest, ThePickersChoiceSetsTheColumnsAndIsSaved)
{
    AddGroup("g1", "Mine", 0, {kListed, kEtf});
    ViewBlockUI* wall = OpenWall(4);
    bool handled = false;
    // Goes through the event and not through OpenColumnPicker, so the wall's handling of it is
    // covered too.
    wall->OnEvent(UIEvent(kEventPickColumns, 0, 0, nullptr), &handled);
    EXPECT_TRUE(handled);
    RowPickUI* picker = wall->GetColumnPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->IsVisible());
    // The boxes count from 0, so box 1 stands for two columns. The choice takes effect with the OK
    // button.
    picker->OnCheckBox(picker->GetBox(1));
    picker->OnOkButton(nullptr);
    EXPECT_EQ(wall->GetColumnCount(), 2);
    EXPECT_EQ(profile->ShowBrowseNum, 2);
    // At two columns the third cell, index 2, is the first of row 1, one cell height below cell 0.
    EXPECT_EQ(wall->GetCells().Get(2)->GetPosition().y, wall->GetCells().Get(0)->GetPosition().y +
                                                             wall->GetCells().Get(0)->GetClientSize().y)
        << "the third cell starts the second row";

    // A cancelled pick changes nothing.
    wall->OpenColumnPicker();
    picker->OnCheckBox(picker->GetBox(3));
    picker->OnCancelButton(nullptr);
    EXPECT_EQ(wall->GetColumnCount(), 2);
    EXPECT_EQ(profile->ShowBrowseNum, 2);
}

TEST_F(ViewBlockUITest, TheNewCellDialogAddsThroughTheWall)
{
    AddGroup("g1", "Mine", 0, {kListed});
    ViewBlockUI* wall = OpenWall();
    center.sent.clear();
    wall->OpenNewCellDialog();
    // The dialog is looked up among the open screens by class name, since OpenNewCellDialog is
    // called without a result.
    ViewNewUI* dialog = nullptr;
    for (UI* ui : ScreensNamed("ViewNewUI"))
        dialog = dynamic_cast<ViewNewUI*>(ui);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->GetEdit(), nullptr);
    // The edit holds the code followed by a name, and only the part before the space may reach the
    // group.
    dialog->GetEdit()->SetText(std::string(kEtf) + " name");
    dialog->OnOkButton(nullptr);
    ASSERT_EQ(center.sent.size(), 1u);
    EXPECT_EQ(Sent()[0].stocks, (std::vector<std::string>{std::string(kEtf) + ":0", std::string(kListed) + ":1"}));
    // The dialog is still there after the first OK and is used a second time. The count of sent
    // requests staying at 1 shows that the duplicate never reached the center.
    dialog->GetEdit()->SetText(kListed);
    dialog->OnOkButton(nullptr);
    EXPECT_EQ(center.sent.size(), 1u) << "a code already shown is refused";
    ASSERT_NE(LastBox(wall), nullptr);
    EXPECT_EQ(LastBox(wall)->tag, "err");
    // The wall's box closes over the dialog still open: the dialog stays the
    // active modal one (Esc goes to it) and the wall stays disabled under it.
    auto* box = dynamic_cast<MessageBoxUI*>(wall->GetMessageBoxUI());
    ASSERT_TRUE(box && box->IsVisible());
    box->SetVisible(false);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(dialog->IsActive());
    EXPECT_FALSE(wall->IsEnabled());
}

TEST_F(ViewBlockUITest, UnitModeSharesOneIntervalAndTheRowsFollowTheUnits)
{
    AddGroup("g1", "Mine", 0, {kListed, kEtf});
    ViewBlockUI* wall = OpenWall(4);
    wall->ChooseMode(1);
    std::vector<std::string> classes = CellClasses(wall);
    // Unit mode uses one class for the fixed cells and the stocks alike: 3 + 2 = 5 units.
    EXPECT_EQ(classes, std::vector<std::string>(5, "ViewUnitUI"));
    EXPECT_TRUE(Named(wall, "SelectButton")->Visible);
    // One call has to reach each unit, the fixed ones included, and also closes the interval list.
    wall->SetUnitsType(6);
    for (int i = 0; UI* ui = wall->GetCells().Get(i); ++i)
        EXPECT_EQ(dynamic_cast<ViewUnitUI*>(ui)->GetType(), 6) << i;
    EXPECT_FALSE(Named(wall, "SelectListBox")->Visible);
    // The units keep their aspect: the second row starts under the first
    // unit, whatever height the panel would give a cell.
    UI* first = wall->GetCells().Get(0);
    // At four columns index 4 is the first cell of the second row, straight below index 0.
    UI* fifth = wall->GetCells().Get(4);
    EXPECT_EQ(fifth->GetPosition().y, first->GetPosition().y + first->GetClientSize().y);
    const Point size = first->GetClientSize();
    // The ratio is 480 to 360, so a unit 400 wide is 300 high. The product comes before the
    // division, as in integers 360 / 480 alone would be 0.
    EXPECT_EQ(size.y, size.x * 360 / 480);
    wall->ChooseMode(0);
    EXPECT_FALSE(Named(wall, "SelectButton")->Visible);
    EXPECT_EQ(CellClasses(wall)[0], "ViewExpChartUI");
}

TEST_F(ViewBlockUITest, BackClosesTheCells)
{
    AddGroup("g1", "Mine", 0, {kListed});
    ViewBlockUI* wall = OpenWall();
    bool handled = false;
    // The wall consumes the back event and lets go of its contents: both the cells and the stock
    // models are gone afterwards.
    wall->OnEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr), &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(wall->GetCells().Get(0), nullptr);
    EXPECT_TRUE(wall->GetStockModels().empty());
}

// The grid follows the wall: resized while on show, to a smaller size and
// back up, each cell of either mode stands and measures as in a wall opened
// at that size; and at every size each cell moves with both bars, by keys
// and by the wheel, to its place in the grid less the bars' positions.
TEST_F(ViewBlockUITest, TheGridFollowsEveryNewSizeAndBothBarsInEachMode)
{
    // Nine cells, so the three column counts below give nine rows, three rows and a single row.
    AddGroup("g1", "Mine", 0, {kListed, kEtf, kWithBond, "2303", "1101", "2454"});
    // A cell's position and size together. Comparing two vectors of these needs the operator, and
    // the text lambda writes them out for the failure message.
    struct Place {
        Point at, size;
        bool operator==(const Place& o) const
        {
            return at.x == o.at.x && at.y == o.at.y && size.x == o.size.x && size.y == o.size.y;
        }
    };
    auto places = [](ViewBlockUI* wall) {
        std::vector<Place> out;
        for (int i = 0; UI* cell = wall->GetCells().Get(i); ++i)
            out.push_back({cell->GetPosition(), cell->GetClientSize()});
        return out;
    };
    auto text = [](const std::vector<Place>& list) {
        std::string out;
        for (const Place& p : list)
            out += "(" + std::to_string(p.at.x) + "," + std::to_string(p.at.y) + " " + std::to_string(p.size.x) +
                   "x" + std::to_string(p.size.y) + ")";
        return out;
    };
    // Starts at the size the wall is opened with, shrinks, returns to the first size and then
    // grows beyond it, so a wall that fails to recover from a smaller size is caught.
    const Point sizes[] = {{kWidth, 1024}, {kWidth * 2 / 3, 700}, {kWidth, 1024}, {kWidth * 5 / 4, 1200}};
    for (const int mode : {0, 1}) {
        for (const int columns : {1, 3, 9}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(columns) + " columns");
            ViewBlockUI* wall = OpenWall(columns);
            wall->ChooseMode(mode);
            manager->Update(0.0f);
            for (const Point& size : sizes) {
                SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
                wall->ResizeTo(size.x, size.y);
                manager->Update(0.0f);
                // A second wall made at the same column count serves as the reference. It is
                // resized, hidden and shown again, so its grid is laid out for this size without
                // the earlier sizes the first wall went through.
                ViewBlockUI* fresh = OpenWall(columns);
                fresh->ChooseMode(mode);
                fresh->ResizeTo(size.x, size.y);
                fresh->SetVisible(false);
                fresh->SetVisible(true);
                const std::vector<Place> home = places(wall);
                ASSERT_EQ(home.size(), 9u);
                EXPECT_EQ(home, places(fresh)) << text(home) << " against " << text(places(fresh));
                fresh->Close();
                manager->Update(0.0f);

                ScrollBar* h = Bar(wall, "HScrollBar");
                ScrollBar* v = Bar(wall, "VScrollBar");
                // The places in home were taken before any scrolling, so they serve as the origin
                // for check only while both bars stand at 0.
                ASSERT_EQ(h->Position, 0);
                ASSERT_EQ(v->Position, 0);
                // Expects each cell at its home place less the bars' present positions. It reads
                // the bars anew on each call, so it holds after any key or wheel step, also when a
                // bar is at its end and did not move.
                auto check = [&](const std::string& step) {
                    for (size_t i = 0; i < home.size(); ++i) {
                        const Point at = wall->GetCells().Get(static_cast<int>(i))->GetPosition();
                        EXPECT_EQ(at.x, home[i].at.x - h->Position) << step << ": cell " << i;
                        EXPECT_EQ(at.y, home[i].at.y - v->Position) << step << ": cell " << i;
                    }
                };
                auto wheel = [&](ScrollBar* bar, int amount) {
                    bool handled = false;
                    wall->OnEvent(UIEvent(RTContext::kEventWheel,
                                          RTContext::PackPoint(bar->Left + bar->Width / 2, bar->Top + bar->Height / 2),
                                          amount, nullptr),
                                  &handled);
                    return handled;
                };
                // Right, down, both again, then back by the wheel and the keys.
                for (const int key : {39, 40, 39, 40}) {
                    Key(wall, key);
                    check("key " + std::to_string(key));
                }
                for (ScrollBar* bar : {h, v}) {
                    // A hidden bar offers no place to turn the wheel over, so only the bars on
                    // show are tried.
                    if (!bar->Visible)
                        continue;
                    EXPECT_TRUE(wheel(bar, 100));
                    check(bar == h ? "wheel on the horizontal bar" : "wheel on the vertical bar");
                }
                // Two pages forward are undone by two pages back, left and up, even if the wheel
                // has already taken one of them; the bars must end at 0, as the next size relies
                // on it.
                for (const int key : {37, 38, 37, 38}) {
                    Key(wall, key);
                    check("key " + std::to_string(key));
                }
                EXPECT_EQ(h->Position, 0);
                EXPECT_EQ(v->Position, 0);
            }
            wall->Close();
            manager->Update(0.0f);
        }
    }
}

// Each group of the list, picked by its row (the first one too), shows its
// own stocks after the fixed cells, whichever group was shown before.
TEST_F(ViewBlockUITest, EveryRowOfTheGroupListShowsItsOwnGroup)
{
    AddGroup("g1", "First", 0, {kListed});
    AddGroup("g2", "Second", 1, {kEtf, kWithBond});
    AddGroup("g3", "Third", 2, {"2303"});
    ViewBlockUI* wall = OpenWall();
    const std::vector<std::string> expected[] = {{std::string("ViewChartUI:") + kListed},
                                                 {std::string("ViewChartUI:") + kEtf,
                                                  std::string("ViewChartUI:") + kWithBond},
                                                 {"ViewChartUI:2303"}};
    const char* const ids[] = {"g1", "g2", "g3"};
    auto* button = dynamic_cast<Button*>(Named(wall, "GroupButton"));
    ASSERT_NE(button, nullptr);
    // The first group is already on show, so the round starts with the last one. Row 0 is picked
    // twice, once coming from row 2 and once from row 1, so a group that stays on from before
    // would be noticed.
    for (const int row : {2, 0, 1, 0, 2, 1}) {
        SCOPED_TRACE("row " + std::to_string(row));
        wall->PickGroup(row);
        EXPECT_EQ(wall->GetCurrentGroupId(), ids[row]);
        EXPECT_EQ(button->Caption, wall->GetEntries()[static_cast<size_t>(row)]->name);
        std::vector<std::string> stocks = CellClasses(wall);
        // Guards the erase that follows, which drops the three fixed cells and would run past the
        // end of a shorter list.
        ASSERT_GE(stocks.size(), 3u);
        stocks.erase(stocks.begin(), stocks.begin() + 3);
        EXPECT_EQ(stocks, expected[row]);
    }
}

}  // namespace
