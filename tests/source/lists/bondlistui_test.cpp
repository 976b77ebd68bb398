// Today's convertible bonds on their layout: days to a bond's date as a
// table, the rows built from the data service's list in order of days with
// their colours, and the replies that rebuild or keep them; and the layouts
// of the group pages, the screening dialog and the bond list.
#include "listfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/lists/bondlistui.h"
#include "source/lists/choicestockframeui.h"
#include "source/lists/customstockframeui.h"
#include "source/lists/filterui.h"
#include "source/lists/groupeditui.h"
#include "source/lists/poolpageframeui.h"
#include "source/lists/stocksigninfoui.h"
#include "source/lists/warrantflowrankingui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/stringpreset.h"
#include "support/taiwantime.h"

#include <functional>

namespace {

// Checks the convertible bond screen through its public surface, then the layouts of that screen
// and of the group and screening pages. Each bond test puts records into the service's list, hands
// the screen a reply event and reads back the rows and list cells built from them, so a record
// must be added before the reply that should show it. The clock is frozen at one Taiwan morning
// because the day counts depend on today. The layout test at the end needs no bonds: it opens each
// screen and looks its widgets up by name.
class BondListTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        Clock::SetManual(true);
        // With the clock held at 14 December 2026, 10:30 in Taiwan, the expected day counts below
        // stay true whenever the tests run. A new date in a test has to be counted from this day.
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 14, 10, 30));
        bonds = new BondListUI;
        ASSERT_TRUE(bonds->Open(false));
        // The screen must be visible before any reply is sent, since a hidden one leaves replies
        // unhandled and its rows unbuilt.
        bonds->SetVisible(true);
    }
    void TearDown() override
    {
        // The manual clock is a process-wide setting, so it is switched off here or later tests
        // would run in frozen time.
        Clock::SetManual(false);
        ListFixture::TearDown();
    }

    // Appends a bond with only its code, name and date set. The returned pointer lets a test fill
    // in further values after the append, which works as long as it does so before calling Reply,
    // when the rows are built.
    GameCenter::TodayCB* AddBond(const std::string& code, const std::string& date)
    {
        auto* bond = new GameCenter::TodayCB;
        bond->key = code;
        bond->text1 = "CB" + code;
        bond->text7 = date;
        center->TodayCBList().Append(bond);
        return bond;
    }

    // Calls the screen's event handler directly, with the error code as the event's value and 0
    // meaning success. The result is the handled flag, which starts false, so true means that the
    // screen took the reply.
    bool Reply(int error)
    {
        UIEvent event;
        event.id = GameCenter::kMsgTodayCB;
        event.value = error;
        bool handled = false;
        bonds->OnEvent(event, &handled);
        return handled;
    }

    // Compares the four channels exactly, with no tolerance, so an expected colour must be written
    // with the same values the screen uses.
    static bool Same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    BondListUI* bonds = nullptr;
};

TEST_F(BondListTest, DaysCountWholeDaysToTheDateAndNeverGoBelowZero)
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    // Stops the test if the frozen clock is not in effect, since every count in the table is
    // relative to the 14th.
    ASSERT_EQ(now.tm_mday, 14);
    // The counts are calendar days, not elapsed hours: at 10:30 the next day is under 14 hours off
    // but counts as 1. For 20270101 there are 17 days left in December plus 1, giving 18. The date
    // a century ahead gives 100 * 365 + 24 leap days = 36524, as 2100 is not a leap year. Text
    // after the eighth digit is ignored, while short, dashed or non-numeric dates give 0.
    struct Case {
        const char* date;
        int days;
    } cases[] = {
        {"20261214", 0},   {"20261213", 0},  {"19991231", 0},   {"20261215", 1},     {"20270101", 18},
        {"20270611", 179}, {"20270612", 180}, {"20261215xyz", 1}, {"2026121", 0},   {"202612", 0},
        {"", 0},           {"2026-12-15", 0}, {"abcdefgh", 0},  {"21261214", 36524},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(BondListUI::DaysUntil(c.date, now), c.days);
    }
}

TEST_F(BondListTest, RowsComeInOrderOfDaysWithTheirColours)
{
    // Bonds are added in the reverse of the expected order, the latest first, so rows left in the
    // service's order would fail. The first two lie on either side of the colour change between
    // 179 and 180 days.
    GameCenter::TodayCB* late = AddBond("11111", "20270612");  // 180 days
    late->value4 = 101.5f;
    late->value5 = 0;
    late->value12 = 3;
    late->value18 = 3;
    late->value11 = 2;
    late->value13 = 1;
    GameCenter::TodayCB* soon = AddBond("22222", "20270611");  // 179 days
    soon->value5 = 1;
    soon->value12 = 2;
    soon->value18 = 3;
    soon->value11 = 1;
    soon->value13 = 2;
    AddBond("33333", "20261201");  // past: 0 days
    AddBond("44444", "2027");      // short: 0 days
    ASSERT_TRUE(Reply(0));

    const auto& rows = bonds->GetRows();
    // An assertion rather than an expectation, because the lines below index rows 0 to 3 and must
    // not run on a shorter list.
    ASSERT_EQ(rows.size(), 4u);
    // The past date and the malformed one both count as 0 and so share the top. Only their days
    // are checked here, not which of the two comes first.
    EXPECT_EQ(rows[0]->days, 0);
    EXPECT_EQ(rows[1]->days, 0);
    EXPECT_EQ(rows[2]->texts[0], "22222  CB22222");
    // The expected text comes from the same string table with the number filled in, so rewording
    // that entry does not break the test.
    EXPECT_EQ(rows[2]->texts[1], StringPreset::GetString(8126, 179));
    EXPECT_TRUE(Same(rows[2]->colors[1], Color(1.0f, 0.25f, 0.0f, 1.0f)));
    EXPECT_TRUE(Same(rows[3]->colors[1], Color(1, 1, 1, 1)));
    EXPECT_EQ(rows[3]->texts[2], "101.50");
    EXPECT_TRUE(Same(rows[0]->colors[0], Color(0.482f, 0.847f, 1.0f, 1.0f)));

    const Color rise(1.0f, 0.243f, 0.153f, 1.0f), fall(0.192f, 0.663f, 0.192f, 1.0f), white(1, 1, 1, 1);
    EXPECT_TRUE(Same(rows[3]->colors[2], white));  // value 5 of 0
    EXPECT_TRUE(Same(rows[3]->colors[3], white));  // value 12 equal to value 18
    // The last column is set up with value 11 against value 13: 2 over 1 in this row takes the
    // rise colour, and 1 under 2 in the 179-day row takes the fall colour.
    EXPECT_TRUE(Same(rows[3]->colors[4], rise));
    EXPECT_TRUE(Same(rows[2]->colors[2], rise));
    EXPECT_TRUE(Same(rows[2]->colors[3], fall));
    EXPECT_TRUE(Same(rows[2]->colors[4], fall));
    // The list box holds its cells in one flat sequence, so 4 rows of 5 columns make 20 items.
    EXPECT_EQ(bonds->GetList()->Items.size(), 20u);
    EXPECT_EQ(bonds->GetList()->GetColumnCount(), 5);
}

// The rows go by the number of days, not by the text written for it: 9
// comes before 10 and 100, and bonds of equal days keep the service's order.
TEST_F(BondListTest, RowsAreOrderedByTheNumberOfDays)
{
    struct Bond {
        const char* code;
        const char* date;
        int days;
    };
    // The bond 100 days away is served first and has to move to the end. The two bonds at 10 days
    // are served apart, with others between them, and must end up adjacent with 00010 still ahead
    // of 00011.
    const Bond served[] = {
        {"10000", "20270324", 100}, {"00010", "20261224", 10}, {"00009", "20261223", 9},
        {"00002", "20261216", 2},   {"00000", "20261201", 0},  {"00011", "20261224", 10},
    };
    for (const Bond& b : served)
        AddBond(b.code, b.date);
    ASSERT_TRUE(Reply(0));
    const auto& rows = bonds->GetRows();
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<std::string> order = {"00000", "00002", "00009", "00010", "00011", "10000"};
    const std::vector<int> days = {0, 2, 9, 10, 10, 100};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The first cell is the code, two spaces and the name, so its first five characters are
        // the code.
        EXPECT_EQ(rows[i]->texts[0].substr(0, 5), order[i]);
        EXPECT_EQ(rows[i]->days, days[i]);
    }
}

// Sized by its owner to a window's share, the five columns fill the list's
// width and no more (its bars lie outside it): the list does not scroll
// sideways, even after it was drawn at another size.
TEST_F(BondListTest, TheFiveColumnsFitTheListsWidthAtEverySize)
{
    AddBond("11111", "20270612");
    ASSERT_TRUE(Reply(0));
    ListBox* list = bonds->GetList();
    ASSERT_NE(list, nullptr);
    // One screen goes through all three sizes, largest first, so column widths left over from a
    // bigger size would show up as an overflow. The sizes keep one shape: 1536 by 720 is 0.8 of
    // the first, and 1280 by 600 is two thirds of it.
    for (const auto& size : {std::make_pair(1920, 900), std::make_pair(1536, 720), std::make_pair(1280, 600)}) {
        SCOPED_TRACE(size.first);
        bonds->ResizeTo(size.first, size.second);
        bonds->Relayout();
        list->Update();
        EXPECT_EQ(list->GetColumnCount(), BondListUI::kColumns);
        EXPECT_LE(list->TotalColumnWidth(), list->Width);
        // Allows less than one pixel per column to be lost to rounding. With the check above, a
        // list 1000 wide accepts column totals from 996 to 1000.
        EXPECT_GT(list->TotalColumnWidth() + BondListUI::kColumns, list->Width);
    }
}

TEST_F(BondListTest, OnlyAReplyWithoutErrorRebuilds)
{
    AddBond("11111", "20270101");
    ASSERT_TRUE(Reply(0));
    ASSERT_EQ(bonds->GetRows().size(), 1u);
    // The service's list is emptied first, so a rebuild on the failed reply would leave no rows.
    // The one row still there shows that the old rows were kept.
    center->TodayCBList().Clear();
    EXPECT_TRUE(Reply(9038));  // handled, rows kept
    EXPECT_EQ(bonds->GetRows().size(), 1u);
    EXPECT_TRUE(Reply(0));  // an empty list empties the rows
    EXPECT_TRUE(bonds->GetRows().empty());
    EXPECT_TRUE(bonds->GetList()->Items.empty());

    // Hidden, the screen ignores replies.
    AddBond("11111", "20270101");
    // The service's list holds a bond again while the rows are empty, so a reply wrongly accepted
    // here would show up as one row.
    bonds->SetVisible(false);
    EXPECT_FALSE(Reply(0));
    EXPECT_TRUE(bonds->GetRows().empty());
}

} // namespace

namespace {

// Every widget the group pages, the screening dialog and the bond list bind
// is in their layouts with the type they expect.
class GroupPageLayoutsTest : public ListFixture {};

TEST_F(GroupPageLayoutsTest, EveryBoundWidgetIsThereWithItsType)
{
    enum class Kind { Any, Label, Button, ListBox, Edit, ScrollBar };
    // The casts also accept classes derived from the named widget, and a null control fails for
    // every kind, Any included.
    auto isKind = [](Control* control, Kind kind) {
        switch (kind) {
        case Kind::Any: return control != nullptr;
        case Kind::Label: return dynamic_cast<Label*>(control) != nullptr;
        case Kind::Button: return dynamic_cast<Button*>(control) != nullptr;
        case Kind::ListBox: return dynamic_cast<ListBox*>(control) != nullptr;
        case Kind::Edit: return dynamic_cast<Edit*>(control) != nullptr;
        case Kind::ScrollBar: return dynamic_cast<ScrollBar*>(control) != nullptr;
        }
        return false;
    };
    struct Case {
        const char* layout;
        // A factory instead of a ready object, so each screen is created only when the loop
        // reaches its case.
        std::function<CustomUI*()> make;
        std::vector<std::pair<const char*, Kind>> names;
    };
    // Numbered families of buttons are sampled rather than listed in full, such as 1, 9 and 20 of
    // the page buttons. A widget given as Any only has to exist with a control.
    const Case cases[] = {
        {"filterui.xml", [] { return new FilterUI; },
         {{"BgPanel", Kind::Any},
          {"OkButton", Kind::Button},
          {"SelectAllButton", Kind::Button},
          {"CancelButton", Kind::Button},
          {"LongListBox", Kind::ListBox},
          {"ShortListBox", Kind::ListBox},
          {"WatchLabel", Kind::Label},
          {"BatteryLabel", Kind::Label},
          {"FlashLabel", Kind::Label},
          {"SignLabel", Kind::Label}}},
        {"warrantflowrankingui.xml", [] { return new WarrantFlowRankingUI; },
         {{"TopPanel", Kind::Any},
          {"BackButton", Kind::Button},
          {"GroupPanel", Kind::Any},
          {"GroupButton", Kind::Button},
          {"TypeButton0", Kind::Button},
          {"TypeButton1", Kind::Button},
          {"FilterButton", Kind::Button}}},
        {"bondlistui.xml", [] { return new BondListUI; }, {{"BgPanel", Kind::Any}, {"ListBox", Kind::ListBox}}},
        {"choicestockframeui.xml", [] { return new ChoiceStockFrameUI; },
         {{"BgPanel", Kind::Any}, {"TopPanel", Kind::Any}, {"PageButton1", Kind::Button},
          {"PageButton9", Kind::Button}, {"PageButton20", Kind::Button}}},
        {"poolpageframeui.xml", [] { return new PoolPageFrameUI; },
         {{"BgPanel", Kind::Any}, {"TopPanel", Kind::Any}, {"RobotButton1", Kind::Button},
          {"RobotButton3", Kind::Button}, {"RobotV5Button1", Kind::Button}, {"RobotV5Button5", Kind::Button},
          {"HistoryButton1", Kind::Button}, {"HistoryButton7", Kind::Button}, {"ModeButton1", Kind::Button},
          {"ModeButton3", Kind::Button}, {"LongButton", Kind::Button}, {"ShortButton", Kind::Button},
          {"FilterButton", Kind::Button}}},
        {"customstockframeui.xml", [] { return new CustomStockFrameUI(0); },
         {{"BgPanel", Kind::Any}, {"TopPanel", Kind::Any}, {"GroupButton", Kind::Button},
          {"GroupOpenButton", Kind::Button}, {"EditButton", Kind::Any}, {"GroupListBox", Kind::ListBox},
          {"AddPanel", Kind::Any}, {"AddEdit", Kind::Edit}, {"SearchListBox", Kind::ListBox},
          {"InfoButton", Kind::Any}, {"BrowseButton", Kind::Any}, {"WindowButton", Kind::Any}}},
        {"groupeditui.xml", [] { return new GroupEditUI; },
         {{"BoardPanel", Kind::Any}, {"GroupListPanel", Kind::Any}, {"GroupBoardPanel", Kind::Any},
          {"GroupBasePanel", Kind::Any}, {"DetailButton", Kind::Button}, {"GroupDelPanel", Kind::Any},
          {"GroupNameLabel", Kind::Label}, {"GroupMovePanel", Kind::Any}, {"GroupLinePanel", Kind::Any},
          {"DownLabel0", Kind::Any}, {"DownLabel1", Kind::Any}, {"StockListPanel", Kind::Any},
          {"StockBasePanel", Kind::Any}, {"StockDelPanel", Kind::Any}, {"StockNameLabel", Kind::Label},
          {"StockMovePanel", Kind::Any}, {"StockLinePanel", Kind::Any}, {"NameEdit", Kind::Edit},
          {"AddButton", Kind::Any}, {"StockEdit", Kind::Edit}, {"SearchListBox", Kind::ListBox},
          {"NewButton", Kind::Any}, {"OkButton", Kind::Any}, {"CancelButton", Kind::Any},
          {"ScrollBar", Kind::ScrollBar}, {"ScrollBar1", Kind::ScrollBar}}},
        {"stocksigninfoui.xml", [] { return new StockSignInfoUI; },
         {{"TopPanel", Kind::Any}, {"BoardPanel", Kind::Any}, {"BottomPanel", Kind::Any}, {"OkButton", Kind::Any},
          {"TitleLabel", Kind::Label}, {"ListBox", Kind::ListBox}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        CustomUI* screen = c.make();
        EXPECT_EQ(screen->GetLayoutFile(), c.layout);
        // A screen that fails to open ends the whole test, because the lookups below go through
        // its opened project.
        ASSERT_TRUE(screen->Open(false));
        for (const auto& name : c.names) {
            SCOPED_TRACE(name.first);
            const YRObject* object = screen->GetProject().FindObject(name.first);
            // The object is tested before its control is read, so a missing name is a plain
            // failure and not a crash. As an expectation it lets the loop go on, and one run
            // reports every missing or mistyped widget.
            EXPECT_TRUE(object && isKind(object->GetControl(), name.second));
        }
    }
    // Both screening grids hold the full grid under five headers.
    auto* filter = new FilterUI;
    ASSERT_TRUE(filter->Open(false));
    for (bool shortSide : {false, true}) {
        // 80 cells under 5 headers make 16 rows, and both sides must have them straight after
        // opening, with no data supplied by the test.
        EXPECT_EQ(filter->GetList(shortSide)->Items.size(), 80u);
        EXPECT_EQ(filter->GetList(shortSide)->Headers.size(), 5u);
    }
}

} // namespace
