// The batch dialog on its layout (media/addstockbatchui.xml): groups in
// their sort order, what OK sends, new groups and their ids, renaming,
// dragging rows by their handles, removing stocks, and the limits.
#include "watchlistfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "support/taiwantime.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Drives the batch dialog through its mouse and button handlers and checks two results: the rows
// it exposes and the groups that reach the service in center.sent. A test seeds groups with
// AddGroup, calls Show, gestures on a list and then reads GroupNames, StockCodes or Sent. Groups
// have to be added before Show, because the group rows are built from the member's groups on
// showing. Two coordinate systems meet here: the handlers take list coordinates, while a row's y
// counts from the top of the scrolled content. On returns the second kind, so on a scrolled list
// the test has to subtract the bar's position itself.
class BatchTest : public WatchListFixture {
protected:
    void SetUp() override
    {
        WatchListFixture::SetUp();
        opener = Open({LayoutObject("BasePanel", 0, 0, 1920, 1024)}, "opener.xml");
        dialog = new AddStockBatchUI;
        // A fatal failure in SetUp keeps the test body from running, so the tests use the dialog
        // without checking that it opened.
        ASSERT_TRUE(dialog->Open(false));
        // The dialog is opened first and then placed under the opener. The fixture keeps only a
        // bare pointer and does not delete it.
        opener->GetChildren().Add(dialog);
    }

    void Show(const std::vector<std::string>& codes)
    {
        // The codes are set before the dialog is shown, so the stock rows are there when a test
        // looks at them.
        dialog->SetStocks(codes);
        dialog->ShowModal(true);
    }

    std::vector<std::string> GroupNames() const
    {
        std::vector<std::string> names;
        for (const auto& row : dialog->GetGroupRows())
            names.push_back(row->name);
        return names;
    }
    std::vector<std::string> StockCodes() const
    {
        std::vector<std::string> codes;
        // A removed stock keeps its row and is only flagged, so indexes into GetStockRows do not
        // shift after a removal. The codes returned here can therefore be fewer than the rows.
        for (const auto& row : dialog->GetStockRows())
            if (!row->removed)
                codes.push_back(row->code);
        return codes;
    }

    // A press at (x, y0), a move and a release at (x, y1), on a list.
    void Gesture(bool groups, int x, int y0, int y1)
    {
        // The handlers are called directly with list coordinates, and x stays the same throughout.
        // With y0 equal to y1 the three calls make a click; with y1 far enough away they make a
        // drag or a scroll, depending on the part pressed.
        Control* list = Named(dialog, groups ? "GroupListPanel" : "StockListPanel");
        if (groups) {
            dialog->OnGroupMouseDown(list, 0, x, y0);
            dialog->OnGroupMouseMove(list, x, y1);
            dialog->OnGroupMouseUp(list, 0, x, y1);
        } else {
            dialog->OnStockMouseDown(list, 0, x, y0);
            dialog->OnStockMouseMove(list, x, y1);
            dialog->OnStockMouseUp(list, 0, x, y1);
        }
    }
    // The centre of a template placed on row i, in list coordinates.
    Point On(const char* list, const char* part, const AddStockBatchUI::Row& row)
    {
        Control* l = Named(dialog, list);
        Control* p = Named(dialog, part);
        // The part's offset inside the list, plus the row's y, plus half the part's size. With the
        // list's Top at 200, the part's Top at 210 and Height 20, and row.y at 60, y is 210 - 200
        // + 60 + 10 = 80. The scroll is not taken off.
        return Point(p->Left - l->Left + p->Width / 2, p->Top - l->Top + row.y + p->Height / 2);
    }
    void DragGroup(size_t from, int toY)
    {
        // The press point is used as On returns it, so this helper fits an unscrolled list only.
        // toY is a list coordinate.
        const Point handle = On("GroupListPanel", "GroupMovePanel", *dialog->GetGroupRows()[from]);
        Gesture(true, handle.x, handle.y, toY);
    }
    void ClickGroup(size_t i, const char* part)
    {
        // Press and release share one point, which makes a click. Like DragGroup it takes no
        // scroll into account.
        const Point at = On("GroupListPanel", part, *dialog->GetGroupRows()[i]);
        Gesture(true, at.x, at.y, at.y);
    }

    TestScreen* opener = nullptr;
    AddStockBatchUI* dialog = nullptr;
};

TEST_F(BatchTest, GroupsShowAndSaveInTheirSortOrderWithTheBatchAtTheFrontOfCheckedOnes)
{
    // Added in the order 3, 1, 2, so the expected One, Two, Three can only come from the sort
    // numbers.
    AddGroup("g3", "Three", 3, {"2317"});
    AddGroup("g1", "One", 1, {"2303", "0050"});
    AddGroup("g2", "Two", 2, {});
    // Unknown codes are dropped; a duplicate shows twice and is added once.
    Show({"2330", "9999", "0050", "2454", "2330"});
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(StockCodes(), (std::vector<std::string>{"2330", "0050", "2454", "2330"}));
    for (const auto& row : dialog->GetGroupRows())
        EXPECT_FALSE(row->checked);
    // The first click lands on the row's base panel and the second on its detail button; both tick
    // the row.
    ClickGroup(0, "GroupBasePanel");
    ClickGroup(1, "DetailButton");
    Click(Named(dialog, "OkButton"));
    ASSERT_EQ(center.sent.size(), 1u);
    // The number after each colon is the stock's place in its group. One already holds 0050, which
    // keeps its place behind 2303, so only 2330 and 2454 go in front. Two is empty and takes the
    // batch without the repeated 2330. Three is unchecked but is still sent, unchanged.
    EXPECT_EQ(Sent(), (std::vector<SentGroup>{
                          {"g1", "One", "1", {"2330:0", "2454:1", "2303:2", "0050:3"}},
                          {"g2", "Two", "2", {"2330:0", "0050:1", "2454:2"}},
                          {"g3", "Three", "3", {"2317:0"}},
                      }));
    // Every showing starts again from the member's groups, all unchecked.
    dialog->OnCancelButton(nullptr);
    Show({"2330"});
    for (const auto& row : dialog->GetGroupRows())
        EXPECT_FALSE(row->checked);
}

TEST_F(BatchTest, TheBatchGoesInFrontInBatchOrderAroundWhatTheGroupHolds)
{
    // Unknown codes are dropped from a batch, so the three batch codes have to be registered
    // before Show.
    AddStock(30, "3001", "甲", 1);
    AddStock(31, "3002", "乙", 1);
    AddStock(32, "3003", "丙", 1);
    AddStock(33, "3009", "丁", 1);
    AddGroup("g", "G", 1, {"3002", "3009"});
    Show({"3001", "3002", "3003"});
    ClickGroup(0, "GroupBasePanel");
    Click(Named(dialog, "OkButton"));
    // 3002 is in the batch and in the group, so it stays where it was, ahead of 3009. The two new
    // codes, 3001 and 3003, go in front in batch order.
    EXPECT_EQ(Sent(), (std::vector<SentGroup>{{"g", "G", "1", {"3001:0", "3003:1", "3002:2", "3009:3"}}}));
}

TEST_F(BatchTest, ARemovedStockIsAddedNowhereAndTheListGoesBackToItsTop)
{
    AddGroup("g", "G", 1, {});
    std::vector<std::string> codes;
    // Twelve rows, 4100 to 4111, are more than the list can show; the check on bar->Max below
    // makes sure of it, since the test needs a scroll.
    for (int i = 0; i < 12; ++i) {
        codes.push_back("4" + std::to_string(100 + i));
        AddStock(300 + i, codes.back(), "股" + std::to_string(i), 1);
    }
    Show(codes);
    auto* bar = dynamic_cast<ScrollBar*>(Named(dialog, "ScrollBar1"));
    ASSERT_GT(bar->Max, 0);
    bar->Position = 40;
    // On gives a place in the content, so the scroll of 40 is subtracted below to get the point in
    // the list where row 1's delete panel is drawn.
    const Point del = On("StockListPanel", "StockDelPanel", *dialog->GetStockRows()[1]);
    Gesture(false, del.x, del.y - 40, del.y - 40);
    EXPECT_TRUE(dialog->GetStockRows()[1]->removed);
    // The removal also puts the scroll back to 0, which is why the next gesture uses its point
    // without a correction.
    EXPECT_EQ(bar->Position, 0);
    // Elsewhere on a row removes nothing.
    const Point name = On("StockListPanel", "StockNameLabel", *dialog->GetStockRows()[0]);
    Gesture(false, name.x, name.y, name.y);
    EXPECT_FALSE(dialog->GetStockRows()[0]->removed);
    ClickGroup(0, "GroupBasePanel");
    Click(Named(dialog, "OkButton"));
    ASSERT_EQ(Sent().size(), 1u);
    const std::vector<std::string> sent = Sent()[0].stocks;
    // Twelve codes less one leave eleven. codes[1] is gone, so codes[2] moves up to place 1 and
    // the places stay without a gap.
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[0], codes[0] + ":0");
    EXPECT_EQ(sent[1], codes[2] + ":1");
}

TEST_F(BatchTest, DraggingAGroupByItsHandleDropsItBehindTheRowReleasedOn)
{
    // A row dragged down lands behind the target and one dragged up lands in front of it. A
    // dragged to row 2 gives B, C, A, D, and D dragged to row 0 gives D, A, B, C. A release on its
    // own row or outside the list changes nothing.
    struct Case {
        size_t from;
        int toRow;  // the row released in; -1 outside the list
        std::vector<std::string> order;
    } cases[] = {
        {0, 2, {"B", "C", "A", "D"}},
        {0, 1, {"B", "A", "C", "D"}},
        {0, 0, {"A", "B", "C", "D"}},
        {3, 0, {"D", "A", "B", "C"}},
        {1, -1, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        GameCenter::StockGroups().Clear();
        // All four groups have sort 0, so they show in the order they were added.
        for (const char* name : {"A", "B", "C", "D"})
            AddGroup(std::string("id") + name, name, 0, {});
        Show({"2330"});
        const int height = dialog->GetGroupRows()[0]->height;
        // The release is aimed at the middle of the target row: for row 2 and a height of 60 that
        // is 2 * 60 + 30 = 150. The outside case releases 30 below the list's bottom edge.
        const int y = c.toRow < 0 ? Named(dialog, "GroupListPanel")->Height + 30 : c.toRow * height + height / 2;
        DragGroup(c.from, y);
        EXPECT_EQ(GroupNames(), c.order);
        for (size_t i = 0; i < dialog->GetGroupRows().size(); ++i) {
            // Although the groups came in with sort 0, the rows are numbered from 1 and stacked
            // without gaps, also in the cases where the order stays the same.
            EXPECT_EQ(dialog->GetGroupRows()[i]->sort, int(i) + 1);
            EXPECT_EQ(dialog->GetGroupRows()[i]->y, int(i) * height);
            EXPECT_FALSE(dialog->GetGroupRows()[i]->checked) << "a drag toggles nothing";
        }
        // Closing the dialog lets the next case's Show build its rows from the newly seeded
        // groups.
        dialog->OnCancelButton(nullptr);
    }
}

TEST_F(BatchTest, AStockRowDragsTooAndAScrollClicksNothing)
{
    Show({"2330", "2317", "2303"});
    const int height = dialog->GetStockRows()[0]->height;
    const Point handle = On("StockListPanel", "StockMovePanel", *dialog->GetStockRows()[0]);
    // Released in the middle of the third row, the first stock moves behind it and the other two
    // close up.
    Gesture(false, handle.x, handle.y, 2 * height + height / 2);
    EXPECT_EQ(StockCodes(), (std::vector<std::string>{"2317", "2303", "2330"}));

    AddGroup("g", "G", 1, {});
    // The group was added while the dialog was open, so it gets its row only from a new showing.
    dialog->OnCancelButton(nullptr);
    Show({"2330"});
    const int threshold = RTContext::DragThresholdY();
    const Point base = On("GroupListPanel", "GroupBasePanel", *dialog->GetGroupRows()[0]);
    dialog->OnGroupMouseDown(Named(dialog, "GroupListPanel"), 0, base.x, base.y);
    // The pointer goes past the drag threshold and then returns to where it was pressed. The
    // release alone would look like a click; the row stays unticked only because the earlier move
    // already made this a scroll.
    dialog->OnGroupMouseMove(Named(dialog, "GroupListPanel"), base.x, base.y + threshold + 3);
    dialog->OnGroupMouseMove(Named(dialog, "GroupListPanel"), base.x, base.y);
    dialog->OnGroupMouseUp(Named(dialog, "GroupListPanel"), 0, base.x, base.y);
    EXPECT_FALSE(dialog->GetGroupRows()[0]->checked);
    // No name has been clicked in this test, so the rename dialog does not exist yet.
    EXPECT_EQ(dialog->GetRenameDialog(), nullptr);
}

TEST_F(BatchTest, AutoScrollWhileDraggingStaysWithinTheContent)
{
    for (int i = 0; i < 20; ++i)
        AddGroup("g" + std::to_string(i), "G" + std::to_string(i), i, {});
    Show({"2330"});
    auto* bar = dynamic_cast<ScrollBar*>(Named(dialog, "ScrollBar"));
    Control* list = Named(dialog, "GroupListPanel");
    ASSERT_GT(bar->Max, 0);
    const Point handle = On("GroupListPanel", "GroupMovePanel", *dialog->GetGroupRows()[0]);
    dialog->OnGroupMouseDown(list, 0, handle.x, handle.y);
    // The pointer rests 2 pixels above the list's bottom edge with the row in hand. No further
    // move follows, so the scrolling below comes from Update alone.
    dialog->OnGroupMouseMove(list, handle.x, list->Height - 2);
    dialog->Update(1.0f / 60.0f);
    // One update moves the bar by exactly one step.
    EXPECT_EQ(bar->Position, AddStockBatchUI::kAutoScrollStep);
    // Far more frames than the list needs, so the bar must stop at Max instead of running past it;
    // the same holds at 0 on the way back up.
    for (int i = 0; i < 500; ++i)
        dialog->Update(1.0f / 60.0f);
    EXPECT_EQ(bar->Position, bar->Max);
    dialog->OnGroupMouseMove(list, handle.x, 3);
    for (int i = 0; i < 500; ++i)
        dialog->Update(1.0f / 60.0f);
    EXPECT_EQ(bar->Position, 0);
    dialog->OnGroupMouseUp(list, 0, handle.x, 3);
}

// On a scrolled list a dragged group lands where it is released on screen:
// behind the row drawn there when dragged down, in front of it when dragged
// up, whatever the scroll.
TEST_F(BatchTest, ADragOnAScrolledListDropsAtTheRowDrawnUnderThePointer)
{
    // Each case gives the scroll and the rows to drag from and to. {3, 1, 4, 7} scrolls by three
    // rows and a third, so the rows drawn do not line up with the list's top edge.
    struct Case {
        int scrolledRows;  // the scroll in rows, in thirds of a row
        int thirds;
        size_t from, to;
    } const cases[] = {
        {5, 0, 6, 8}, {5, 0, 9, 6}, {3, 1, 4, 7}, {3, 1, 8, 5}, {0, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " at " + std::to_string(c.scrolledRows));
        GameCenter::StockGroups().Clear();
        std::vector<std::string> order;
        for (int i = 0; i < 20; ++i) {
            AddGroup("g" + std::to_string(i), "G" + std::to_string(i), i, {});
            order.push_back("G" + std::to_string(i));
        }
        Show({"2330"});
        // The names have to match their indexes here, because the expected order is worked out
        // from the indexes alone.
        ASSERT_EQ(GroupNames(), order);
        auto* bar = dynamic_cast<ScrollBar*>(Named(dialog, "ScrollBar"));
        ASSERT_NE(bar, nullptr);
        const int height = dialog->GetGroupRows()[0]->height;
        // With a height of 60, the case {3, 1} gives 3 * 60 + 1 * 60 / 3 = 200. The check below
        // keeps the scroll within the bar's range.
        const int position = c.scrolledRows * height + c.thirds * height / 3;
        ASSERT_LE(position, bar->Max);
        bar->Position = position;
        const Point handle = On("GroupListPanel", "GroupMovePanel", *dialog->GetGroupRows()[c.from]);
        // The middle of the target row as drawn: for row 7 at a height of 60 and a scroll of 200
        // it is 420 + 30 - 200 = 250. Press and release have to lie inside the list, since a
        // release outside it leaves the order as it is.
        const int target = dialog->GetGroupRows()[c.to]->y + height / 2 - position;
        ASSERT_GT(target, 0);
        ASSERT_LT(target, Named(dialog, "GroupListPanel")->Height);
        ASSERT_GT(handle.y - position, 0);
        Gesture(true, handle.x, handle.y - position, target);
        const std::string moved = order[c.from];
        // The expected order takes the group out and puts it back at index to. From 6 to 8, G7 and
        // G8 move up to 6 and 7 and G6 takes 8; from 9 to 6, G9 takes 6 and G6 moves down to 7.
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(c.from));
        // Down: behind the row released on, whose slot moved up by one; up:
        // in front of it. Either way the group takes that row's slot.
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(c.to), moved);
        EXPECT_EQ(GroupNames(), order);
        dialog->OnCancelButton(nullptr);
    }
}

TEST_F(BatchTest, AClickOnANameRenamesThatRowOnly)
{
    AddGroup("g1", "One", 1, {});
    AddGroup("g2", "Two", 2, {});
    Show({"2330"});
    // The second row is used, so a rename that always took the first row would show up.
    ClickGroup(1, "GroupNameLabel");
    EditGroupUI* rename = dialog->GetRenameDialog();
    ASSERT_NE(rename, nullptr);
    EXPECT_TRUE(rename->IsVisible());
    EXPECT_EQ(rename->GetName(), "Two");
    EXPECT_EQ(dynamic_cast<Label*>(Named(rename, "MainLabel"))->Caption,
              StringPreset::GetString(StringId::kRenameGroupTitle));
    EXPECT_FALSE(dialog->GetGroupRows()[1]->checked) << "the name renames, it does not toggle";
    rename->GetEdit()->SetText("Renamed");
    Click(Named(rename, "CancelButton"));
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"One", "Two"}));
    // The pointer from the first click is used again below, so this relies on the dialog showing
    // the same rename window each time.
    ClickGroup(1, "GroupNameLabel");
    rename->GetEdit()->SetText("Chips");
    Click(Named(rename, "OkButton"));
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"One", "Chips"}));
    Click(Named(dialog, "OkButton"));
    // A new name reaches the service only with the batch dialog's own OK. The id stays g2, and
    // since neither group was ticked the batch goes into neither.
    EXPECT_EQ(Sent(), (std::vector<SentGroup>{{"g1", "One", "1", {}}, {"g2", "Chips", "2", {}}}));
}

// Scrolled or not, a click on a group's name renames the row drawn under
// the pointer and a click elsewhere on a row ticks that row alone: every
// row in view, at a scroll of whole rows and of a row and a third.
TEST_F(BatchTest, OnAScrolledGroupListAClickActsOnTheRowDrawnUnderThePointer)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        AddGroup("g" + std::to_string(i), "G" + std::to_string(i), i, {});
        names.push_back("G" + std::to_string(i));
    }
    Show({"2330"});
    ASSERT_EQ(GroupNames(), names);
    auto* bar = dynamic_cast<ScrollBar*>(Named(dialog, "ScrollBar"));
    ASSERT_NE(bar, nullptr);
    Control* list = Named(dialog, "GroupListPanel");
    const int height = dialog->GetGroupRows()[0]->height;
    // Takes a copy of all the ticks, so a click can be checked against every row and not just the
    // one it was aimed at.
    auto checked = [this] {
        std::vector<bool> out;
        for (const auto& row : dialog->GetGroupRows())
            out.push_back(row->checked);
        return out;
    };
    for (const int position : {0, 5 * height, 4 * height + height / 3, bar->Max}) {
        SCOPED_TRACE("scrolled " + std::to_string(position));
        ASSERT_LE(position, bar->Max);
        int inView = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            // Set again for each row, so that whatever the clicks on the row before did to the bar
            // has no effect here.
            bar->Position = position;
            const Point name = On("GroupListPanel", "GroupNameLabel", *dialog->GetGroupRows()[i]);
            const Point base = On("GroupListPanel", "GroupBasePanel", *dialog->GetGroupRows()[i]);
            const int top = dialog->GetGroupRows()[i]->y - position;
            // Rows cut off at either edge are skipped, because the parts to click might lie
            // outside the list.
            if (top < 0 || top + height > list->Height)
                continue;
            SCOPED_TRACE(names[i]);
            ++inView;
            Gesture(true, name.x, name.y - position, name.y - position);
            EditGroupUI* rename = dialog->GetRenameDialog();
            ASSERT_NE(rename, nullptr);
            EXPECT_TRUE(rename->IsVisible());
            EXPECT_EQ(rename->GetName(), names[i]);
            // The rename window is closed before the tick, so finding it hidden afterwards shows
            // that the tick did not open it.
            Click(Named(rename, "CancelButton"));
            // Ticks pile up from row to row and from one scroll to the next, so the expected state
            // is the current one with only entry i flipped.
            std::vector<bool> expected = checked();
            expected[i] = !expected[i];
            Gesture(true, base.x, base.y - position, base.y - position);
            EXPECT_EQ(checked(), expected);
            EXPECT_FALSE(rename->IsVisible()) << "a tick renames nothing";
        }
        // Without this the loop could skip every row and still pass.
        EXPECT_GE(inView, 3);
    }
}

TEST_F(BatchTest, ANewGroupGetsAUniqueTaiwanTimeIdAndReceivesTheBatch)
{
    // With the clock held still, both groups below are made in the same second and would get the
    // same id.
    Clock::SetManual(true);
    Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 12, 23, 59, 59));
    Show({"2330"});
    auto* edit = dynamic_cast<Edit*>(Named(dialog, "NameEdit"));
    // The space makes the name invalid: a box explains the refusal and no row is added.
    edit->SetText("bad name");
    Click(Named(dialog, "AddButton"));
    ASSERT_NE(LastBox(dialog), nullptr);
    EXPECT_EQ(LastBox(dialog)->tag, "err");
    EXPECT_EQ(LastBox(dialog)->text, StringPreset::GetString(StringId::kGroupNameBadCharacter));
    EXPECT_TRUE(dialog->GetGroupRows().empty());
    edit->SetText("新群組");
    Click(Named(dialog, "AddButton"));
    edit->SetText("Second");
    Click(Named(dialog, "AddButton"));
    ASSERT_EQ(dialog->GetGroupRows().size(), 2u);
    // Made in one second: the second id steps on past midnight.
    EXPECT_EQ(dialog->GetGroupRows()[0]->id, "20261212235959");
    // The step is one second of time, not one in the number: 23:59:59 on the 12th carries over to
    // 00:00:00 on the 13th.
    EXPECT_EQ(dialog->GetGroupRows()[1]->id, "20261213000000");
    // A new group starts ticked, so it receives the batch without a click.
    EXPECT_TRUE(dialog->GetGroupRows()[1]->checked);
    EXPECT_EQ(edit->GetText(), "");
    Click(Named(dialog, "OkButton"));
    EXPECT_EQ(Sent(), (std::vector<SentGroup>{{"20261212235959", "新群組", "1", {"2330:0"}},
                                              {"20261213000000", "Second", "2", {"2330:0"}}}));
    // The clock's mode is global and outlives the fixture, so it is switched back for the tests
    // that follow.
    Clock::SetManual(false);
}

TEST_F(BatchTest, TheLimitsRefuseWithTheirNumbers)
{
    for (int i = 0; i < AddStockBatchUI::kMaxGroups; ++i)
        AddGroup("g" + std::to_string(i), "G" + std::to_string(i), i, {});
    Show({"2330"});
    Click(Named(dialog, "AddButton"));  // even with an empty edit
    ASSERT_NE(LastBox(dialog), nullptr);
    EXPECT_EQ(LastBox(dialog)->tag, "err");
    EXPECT_EQ(LastBox(dialog)->text, StringPreset::GetString(StringId::kTooManyGroups, 20));
    EXPECT_EQ(dialog->GetGroupRows().size(), 20u);

    dialog->OnCancelButton(nullptr);
    GameCenter::StockGroups().Clear();
    std::vector<std::string> held;
    // 49 held stocks and two new ones make 51, one over the limit of 50. One of the two would
    // still fit, but the save is refused as a whole and the member's group keeps its 49.
    for (int i = 0; i < 49; ++i)
        held.push_back("H" + std::to_string(i));
    AddGroup("full", "Full", 1, held);
    Show({"2330", "2317"});
    ClickGroup(0, "GroupBasePanel");
    Click(Named(dialog, "OkButton"));
    EXPECT_TRUE(center.sent.empty());
    ASSERT_NE(LastBox(dialog), nullptr);
    EXPECT_EQ(LastBox(dialog)->tag, "err_msg");
    EXPECT_EQ(LastBox(dialog)->text, StringPreset::GetString(StringId::kGroupFull, 50));
    EXPECT_EQ(GameCenter::StockGroups().Get(0)->stockList.Count(), 49);
}

TEST_F(BatchTest, ASuccessfulSaveClosesWithResultOneAndAFailureKeepsTheChanges)
{
    AddGroup("g", "G", 1, {});
    Show({"2330"});
    ClickGroup(0, "GroupBasePanel");
    Click(Named(dialog, "OkButton"));
    // A code other than 0 is a failed save: the dialog stays open with its ticks, so OK can simply
    // be pressed again.
    Complete(dialog, 9038);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(dialog->GetGroupRows()[0]->checked);
    Click(Named(dialog, "OkButton"));
    Complete(dialog, 0);
    const MessageBoxRequest* box = LastBox(dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag, "add_command_ok");
    // The request is copied, so the answer does not depend on what LastBox points to while the
    // dialog closes.
    MessageBoxRequest answer = *box;
    dialog->OnMessageBoxResult(answer, UI::kResultOk);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetResult(), UI::kResultOk);
    // By now the saved stocks are in the member's own groups.
    EXPECT_EQ(GameCenter::StockGroups().Get(0)->GetSymbols(), std::vector<std::string>{"2330"});
}

} // namespace
