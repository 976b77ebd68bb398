// What the lists paint, on the recording display: a dragged group row
// follows the pointer while the rows it passes make room, and a drop-down of
// 30,000 matches paints only the rows in view.
#include "watchlistfixture.h"

#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/searchui.h"

namespace {

class WatchListPaintTest : public WatchListFixture {};

TEST_F(WatchListPaintTest, ADraggedGroupFollowsThePointerAndTheRowsItPassesMakeRoom)
{
    for (const char* name : {"A", "B", "C", "D"})
        AddGroup(name, name, 0, {});
    auto* batch = new AddStockBatchUI;
    ASSERT_TRUE(batch->Open(false));
    batch->SetStocks({"2330"});
    batch->ShowModal(true);
    Control* list = Named(batch, "GroupListPanel");
    Control* base = Named(batch, "GroupBasePanel");
    Control* handle = Named(batch, "GroupMovePanel");
    const int h = batch->GetGroupRows()[0]->height;
    ASSERT_GT(h, 0);
    const int x = handle->Left - list->Left + handle->Width / 2;
    const int grab = handle->Top - list->Top + handle->Height / 2;
    batch->OnGroupMouseDown(list, 0, x, grab);
    // The dragged row's top ends 5 pixels below the third row's top.
    batch->OnGroupMouseMove(list, x + 7, grab + 2 * h + 5);
    display.ClearCalls();
    batch->OnGroupListPaint(list);
    std::vector<int> tops;
    std::vector<int> lefts;
    for (const auto& call : display.CallsOf("FillRect")) {
        if (call.ints.size() >= 4 && call.ints[2] == base->Width && call.ints[3] == base->Height) {
            lefts.push_back(call.ints[0] - base->Left);
            tops.push_back(call.ints[1] - list->Top);
        }
    }
    // B and C move up into the dragged row's slot; D stays; A is last, at the pointer.
    EXPECT_EQ(tops, (std::vector<int>{0, h, 3 * h, 2 * h + 5}));
    EXPECT_EQ(lefts, (std::vector<int>{0, 0, 0, 7}));
    // The stamps are back where they were.
    EXPECT_EQ(base->Top, list->Top);
    batch->OnGroupMouseUp(list, 0, x + 7, grab + 2 * h + 5);
    EXPECT_EQ(batch->GetGroupRows()[2]->name, "A");
}

TEST_F(WatchListPaintTest, ThirtyThousandMatchesPaintOnlyTheRowsInView)
{
    for (int i = 0; i < 30000; ++i) {
        auto* stock = new StockPreset;
        stock->SetId(1000 + i);
        stock->StockNo = "9" + std::to_string(100000 + i);
        stock->Name = "大量" + std::to_string(i);
        stock->IsListed = 1;
        ASSERT_TRUE(StockPreset::Table().Add(stock));
    }
    auto* search = new SearchUI;
    ASSERT_TRUE(search->Open(false));
    search->ShowModal(true);
    search->GetEdit()->SetText("9");
    ListBox* list = search->GetSuggestions();
    ASSERT_EQ(list->Items.size(), 30000u);
    list->Update();
    display.ClearCalls();
    list->Paint();
    const int rowsInView = list->Height / list->ItemHeight + 2;
    int rows = 0;
    for (const auto& call : display.CallsOf("TextOut"))
        rows += call.text.rfind("9", 0) == 0;
    EXPECT_GT(rows, 0);
    EXPECT_LE(rows, rowsInView);
}

TEST_F(WatchListPaintTest, EveryStockRowShowsItsRemoveMark)
{
    // The remove button of a stock row is a mark a person recognises, not a
    // bare coloured square.
    auto* batch = new AddStockBatchUI;
    ASSERT_TRUE(batch->Open(false));
    batch->SetStocks({"2330", "2317"});
    batch->ShowModal(true);
    Control* list = Named(batch, "StockListPanel");
    Control* remove = Named(batch, "StockDelPanel");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(remove, nullptr);
    display.ClearCalls();
    batch->OnStockListPaint(list);
    int marks = 0;
    for (const auto& call : display.CallsOf("TextOut"))
        marks += call.text == "✕" ? 1 : 0;
    EXPECT_EQ(marks, 2);
}

TEST_F(WatchListPaintTest, TheSearchsClearAndAddButtonsShowTheirMarks)
{
    // The search box's clear button and each history row's add button carry
    // a mark, not a bare coloured square.
    profile->SearchHistory = {"2317", "2330"};
    auto* search = new SearchUI;
    ASSERT_TRUE(search->Open(false));
    search->ShowModal(true);
    ASSERT_EQ(search->GetHistoryRows().size(), 2u);
    Control* clear = Named(search, "DeletePanel");
    Control* list = Named(search, "StockListPanel");
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(list, nullptr);
    display.ClearCalls();
    clear->Update();
    clear->Paint();
    search->OnHistoryPaint(list);
    int crosses = 0, pluses = 0;
    for (const auto& call : display.CallsOf("TextOut")) {
        crosses += call.text == "✕" ? 1 : 0;
        pluses += call.text == "+" ? 1 : 0;
    }
    EXPECT_EQ(crosses, 1);
    EXPECT_EQ(pluses, 2);
}

} // namespace
