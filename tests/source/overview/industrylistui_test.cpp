// The sector ranking page on its layout: the six lists from the rankings or
// a summary, their order and bar scale, the cells' bars, the timers the
// replies move, the error boxes, and the row and back navigation.
#include "../shell/mainframefixture.h"

#include "Vexo/ui/messageboxui.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/rtcontext.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/overview/industrylistui.h"
#include "support/recordingdisplay.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Each test gets a fresh game center, made the main one, and an open page sized to the fixture's
// window. Tests put records into the center's ranking or summary lists, then either call Rebuild
// directly or send the page an event through Fire, and read back rows, list items, timers and the
// active page. Nothing comes from a network reply: the tests supply both the data and the message
// that announces it.
class IndustryListTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the page is built on a half-made fixture.
        if (HasFatalFailure())
            return;
        // The center is made and set as main before the page is constructed, so the page finds it
        // from its first call on.
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        page = new IndustryListUI;
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(kWidth, kHeight);
    }
    void TearDown() override
    {
        // The order matters: the manager goes while the center still exists and is still the main
        // one, and the main pointer is cleared before the center is destroyed, so it never
        // dangles.
        manager.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        MainFrameFixture::TearDown();
    }

    // The first value feeds the spread lists, the second the ratio lists and the fourth the dif
    // lists, while the third becomes the text in a row's last cell. Note that fourth comes before
    // third in the parameters: Add(Long(), "L1", 8, 1, 0.5f) sets stat160 to 0.5 and leaves
    // stat152 at 0.
    static void Add(GCArray<GameCenter::Industry>* list, const std::string& name, float first, float second = 0,
                    float fourth = 0, float third = 0)
    {
        auto* record = new GameCenter::Industry;
        record->key = name;
        record->name = name;
        record->stat60 = first;
        record->stat68 = second;
        record->stat152 = third;
        record->stat160 = fourth;
        list->Append(record);
    }
    GCArray<GameCenter::Industry>* Long() { return center->SectorLongRankingList(0); }
    GCArray<GameCenter::Industry>* Short() { return center->SectorShortRankingList(0); }
    GCArray<GameCenter::Industry>* Summary(int days) { return center->SectorSummaryList(0, days); }

    // The result is the page's own answer: handled starts false, so true means that the page
    // claimed the event.
    bool Fire(int id, int value = 0)
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        bool handled = false;
        page->OnEvent(event, &handled);
        return handled;
    }
    static std::vector<std::string> Names(const std::vector<IndustryListUI::Row>& rows)
    {
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row.name);
        return out;
    }
    // A page without a message box counts as one that shows none.
    bool BoxShown() const
    {
        UI* box = page->GetMessageBoxUI();
        return box && box->IsVisible();
    }

    std::unique_ptr<GameCenter> center;
    IndustryListUI* page = nullptr;
};

TEST_F(IndustryListTest, TheLayoutHoldsEveryWidgetThePageBinds)
{
    for (const char* name : {"BgPanel", "ExpPanel", "LeftPanel", "CenterPanel", "RightPanel", "SeperatePanel0",
                             "SeperatePanel1", "SeperatePanel2", "MainLabel"})
        EXPECT_NE(Named(page, name), nullptr) << name;
    // Three headers per list match the three items that each row adds to Items.
    for (int i = 0; i < IndustryListUI::kLists; ++i) {
        ListBox* list = page->GetList(static_cast<IndustryListUI::List>(i));
        ASSERT_NE(list, nullptr) << i;
        EXPECT_EQ(list->Headers.size(), 3u) << i;
    }
    for (int i = 0; i < IndustryListUI::kDates; ++i)
        EXPECT_NE(dynamic_cast<Button*>(Named(page, ("DateButton" + std::to_string(i)).c_str())), nullptr) << i;
    EXPECT_NE(dynamic_cast<Button*>(Named(page, "BackButton")), nullptr);
    EXPECT_FALSE(Named(page, "MainLabel")->Visible);
}

TEST_F(IndustryListTest, TheDateChoosesTheSourceAndTheListsSortBothWays)
{
    Add(Long(), "L1", 8, 1, 0.5f);
    Add(Long(), "L2", -2, 3, -1.5f);
    Add(Short(), "S1", 4, -2, 2.5f);
    Add(Summary(3), "D3", 1);
    Add(Summary(20), "D20a", 5);
    Add(Summary(20), "D20b", -5);
    // Live rows come from both rankings and are then sorted as one set. By the first value, L1 =
    // 8, S1 = 4 and L2 = -2 give L1, S1, L2 from the top and the reverse from the bottom; by the
    // fourth, S1 = 2.5 comes before L1 = 0.5 and L2 = -1.5.
    const struct {
        const char* name;
        int date;
        std::vector<std::string> spreadTop, spreadBottom, difTop;
    } cases[] = {
        {"live: long then short ranking", 0, {"L1", "S1", "L2"}, {"L2", "S1", "L1"}, {"S1", "L1", "L2"}},
        {"3 days", 1, {"D3"}, {"D3"}, {"D3"}},
        {"5 days: an empty summary", 2, {}, {}, {}},
        {"20 days", 4, {"D20a", "D20b"}, {"D20b", "D20a"}, {"D20a", "D20b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->SelectDate(Named(page, ("DateButton" + std::to_string(c.date)).c_str()));
        EXPECT_EQ(page->GetDateIndex(), c.date);
        page->Rebuild();
        EXPECT_EQ(Names(page->GetRows(IndustryListUI::kSpreadTop)), c.spreadTop);
        EXPECT_EQ(Names(page->GetRows(IndustryListUI::kSpreadBottom)), c.spreadBottom);
        EXPECT_EQ(Names(page->GetRows(IndustryListUI::kDifTop)), c.difTop);
        // Items is flat, three cells to a row, so three live rows make nine items in each of the
        // six lists.
        for (int i = 0; i < IndustryListUI::kLists; ++i)
            EXPECT_EQ(page->GetList(static_cast<IndustryListUI::List>(i))->Items.size(), c.spreadTop.size() * 3);
    }
    // Only the date buttons choose.
    page->SelectDate(Named(page, "BackButton"));
    // The index is still 4 from the last case, so a control that is no date button leaves the
    // choice alone.
    EXPECT_EQ(page->GetDateIndex(), 4);
}

TEST_F(IndustryListTest, CellsCarryTheBarScaleTheValueAndTheThirdText)
{
    Add(Long(), "A", 8, 3.4f, 0, 12000);
    Add(Long(), "B", 4);
    Add(Long(), "C", -2);
    page->Rebuild();
    // The items run row by row: bar length, value with name, third text. The bar is the value's
    // size over the largest size in the list, sign ignored: with 8, 4 and -2 that gives 1.00, 0.50
    // and 0.25. A third value of 12000 is shown in ten thousands as +1.20 with its unit string,
    // and 3.4 in the ratio list is rounded to +3%.
    const struct {
        IndustryListUI::List list;
        std::vector<std::string> items;
    } cases[] = {
        {IndustryListUI::kSpreadTop,
         {"1.00", "+8 A", "+1.20" + StringPreset::GetString(35), "0.50", "+4 B", "+0", "0.25", "-2 C", "+0"}},
        {IndustryListUI::kSpreadBottom,
         {"0.25", "-2 C", "+0", "0.50", "+4 B", "+0", "1.00", "+8 A", "+1.20" + StringPreset::GetString(35)}},
        {IndustryListUI::kRatioTop,
         {"1.00", "+3% A", "+1.20" + StringPreset::GetString(35), "0.00", "+0% B", "+0", "0.00", "+0% C", "+0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto& items = page->GetList(c.list)->Items;
        ASSERT_EQ(items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (c.list == IndustryListUI::kRatioTop && i >= 3)
                continue;  // equal values: no defined order
            EXPECT_EQ(items[i], c.items[i]) << i;
        }
    }
}

TEST_F(IndustryListTest, ValuesThatGiveNoScaleDrawNoBar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With all values zero or NaN there is no largest size to divide by, and the bar cell must
    // still read 0.00 rather than a NaN.
    for (float value : {0.0f, nan}) {
        SCOPED_TRACE(value);
        Long()->Clear();
        Add(Long(), "Z1", value);
        Add(Long(), "Z2", value);
        page->Rebuild();
        // Items 0 and 3 are the bar cells of the first and second rows.
        for (const std::string& item : {page->GetList(IndustryListUI::kSpreadTop)->Items[0],
                                        page->GetList(IndustryListUI::kSpreadTop)->Items[3]})
            EXPECT_EQ(item, "0.00");
    }
}

TEST_F(IndustryListTest, RepliesMoveTheTimersAndErrorsShowTheirBox)
{
    page->SetVisible(true);
    EXPECT_FLOAT_EQ(page->GetLongTimer(), 0.1f);
    EXPECT_FLOAT_EQ(page->GetShortTimer(), 0.0f);
    EXPECT_TRUE(Named(page, "DateButton0") && static_cast<Button*>(Named(page, "DateButton0"))->Down);
    // A step of 0.2 passes the 0.1 second delay set on showing, so the long timer fires and is set
    // to its 60 second period.
    page->Update(0.2f);
    EXPECT_FLOAT_EQ(page->GetLongTimer(), 60.0f);

    // A long ranking that arrives starts the short timer at 0.1, so the two follow one another. A
    // failed ranking sets its own timer to 5 seconds and shows the box, but code 401 does neither.
    // The daily reset brings the long timer back to 0.1.
    const struct {
        const char* name;
        int id, code;
        float longTimer, shortTimer;
        bool box;
    } cases[] = {
        {"long ranking arrives", 113, 0, 60.0f, 0.1f, false},
        {"long ranking fails", 113, 500, 5.0f, 0.0f, true},
        {"long ranking needs a token", 113, 401, 60.0f, 0.0f, false},
        {"short ranking fails", 114, 500, 60.0f, 5.0f, true},
        {"a summary fails: no retry", 115, 500, 60.0f, 0.0f, true},
        {"a daily reset", 26, 0, 0.1f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hiding and showing again resets both timers, and the update then leaves them at 60 and
        // 0, so no case inherits the timers of the one before. The box is hidden for the same
        // reason.
        page->SetVisible(false);
        page->SetVisible(true);
        page->Update(0.2f);
        if (UI* box = page->GetMessageBoxUI())
            box->SetVisible(false);
        const bool handled = Fire(c.id, c.code);
        // The daily reset is acted on but left unhandled, unlike the replies.
        EXPECT_EQ(handled, c.id != 26);
        EXPECT_FLOAT_EQ(page->GetLongTimer(), c.longTimer);
        EXPECT_FLOAT_EQ(page->GetShortTimer(), c.shortTimer);
        EXPECT_EQ(BoxShown(), c.box);
    }
}

TEST_F(IndustryListTest, HiddenItLeavesRepliesToOthersAndRebuildsWhenShown)
{
    Add(Long(), "L1", 8);
    page->SetVisible(false);
    EXPECT_FALSE(Fire(114, 0));
    EXPECT_FALSE(Fire(113, 1002));
    EXPECT_FALSE(Fire(1, 0)) << "the back key is not a hidden page's";
    // L1 is already in the long ranking, so empty rows show that the hidden page did not rebuild
    // on the reply.
    EXPECT_TRUE(page->GetRows(IndustryListUI::kSpreadTop).empty());
    EXPECT_FALSE(BoxShown());
    page->SetVisible(true);
    EXPECT_TRUE(Fire(114, 0));
    EXPECT_EQ(page->GetRows(IndustryListUI::kSpreadTop).size(), 1u);
}

TEST_F(IndustryListTest, RowsOpenTheirSectorAndBackReturnsToTheMarketTab)
{
    MainFrameUI* frame = OpenFrame(true);
    Add(Long(), "L1", 8);
    Add(Long(), "L2", -2);
    page->Rebuild();
    ListBox* bottom = page->GetList(IndustryListUI::kSpreadBottom);
    // The handler goes by RowIndex, not by the coordinates passed to it, so the row is set by
    // hand. Row 0 of the bottom list is the lowest value, L2 at -2.
    bottom->RowIndex = 0;
    bottom->handlers.onMouseDown(bottom, 0, 0, 0);
    EXPECT_EQ(frame->GetIndustryName(), "L2");
    ASSERT_NE(frame->GetActivePage(), nullptr);
    EXPECT_STREQ(frame->GetActivePage()->GetClassName(), "IndustryPageframeUI");

    // An index of -1 means no row. Another page is shown first, so that opening a sector by
    // mistake would change the active page.
    bottom->RowIndex = -1;
    frame->ShowPageByName("RiseFallUI", true);
    bottom->handlers.onMouseDown(bottom, 0, 0, 0);
    EXPECT_STREQ(frame->GetActivePage()->GetClassName(), "RiseFallUI");

    Click(Named(page, "BackButton"));
    EXPECT_STREQ(frame->GetActivePage()->GetClassName(), "MarketPageframeUI");

    // The back key returns to the main frame's current menu page.
    frame->ShowCurrentPage(true);
    // The name is read from the frame rather than written out, so the test does not depend on
    // which menu page is current.
    const std::string menuPage = frame->GetActivePage()->GetClassName();
    frame->ShowPageByName("RiseFallUI", true);
    page->SetVisible(true);  // the key reaches the list while it is on show
    EXPECT_TRUE(Fire(RTContext::kEventBack));
    EXPECT_EQ(frame->GetActivePage()->GetClassName(), menuPage);
}

TEST_F(IndustryListTest, TheListsReachTheBottomOfThePage)
{
    page->SetVisible(true);
    Control* bg = Named(page, "BgPanel");
    // The bottom edge is taken from the background panel after the page was resized, and panels,
    // lists and separators must meet it exactly, with no gap or overrun.
    const int bottom = bg->Top + bg->Height;
    for (const char* name : {"LeftPanel", "CenterPanel", "RightPanel", "SpreadListBox0", "DifListBox1",
                             "SeperatePanel0", "SeperatePanel2"}) {
        Control* control = Named(page, name);
        EXPECT_EQ(control->Top + control->Height, bottom) << name;
    }
}

} // namespace
