// The stock list view base, through the signal list beside a page frame:
// symbol lists, selection through the host, layout of the rows and the
// scroll bar, the arrow keys and the feed events every list handles.
#include "Vexo/ui/keycodes.h"
#include "listfixture.h"
#include "support/pagejumpsstub.h"

#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/net/feedbroadcast.h"

namespace {

class CustomViewStockTest : public ListFixture {};

// A main frame that only counts its feed restarts.
using RestartCounter = PageJumpsStub;

// Clearing a shown list restarts the feeds to drop its rows' subscriptions;
// an empty list (the first page picking its group just after signing in)
// has none, and leaves the feeds' sessions as they are.
TEST_F(CustomViewStockTest, ClearingAShownListRestartsTheFeedsOnlyWhenItHadRows)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsVisible());
    RestartCounter counter;
    MainFrameHost::SetCurrent(&counter);
    list->ClearRows();
    EXPECT_EQ(counter.restarts, 0);
    list->SetSymbols({"2330", "2317"}, true);
    list->ClearRows();
    EXPECT_EQ(counter.restarts, 1);
    list->ClearRows();
    EXPECT_EQ(counter.restarts, 1);
    MainFrameHost::Leave(&counter);
}

TEST_F(CustomViewStockTest, SymbolListsMakeOneRowPerKnownCodeAndKeepRowObjects)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    // A duplicate makes one row whose index is that of its last place; a
    // code outside the stock table gets none.
    list->SetSymbols({"2330", "2317", "9999", "2330"}, true);
    ASSERT_EQ(list->GetRows().size(), 2u);
    EXPECT_EQ(list->FindRow("2330")->listIndex, 3);
    EXPECT_EQ(list->FindRow("2317")->listIndex, 1);
    EXPECT_EQ(list->FindRow("9999"), nullptr);
    // The host was asked for the first row, and answered by selecting it.
    ASSERT_NE(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(list->GetSelectedRow()->code, "2330");

    // A new order keeps every row object and the selection.
    StockInfo* first = list->FindRow("2330");
    StockInfo* second = list->FindRow("2317");
    list->SetSymbols({"2317", "2330"}, true);
    EXPECT_EQ(list->FindRow("2330"), first);
    EXPECT_EQ(list->FindRow("2317"), second);
    EXPECT_EQ(list->GetSelectedRow(), first);
    EXPECT_EQ(first->listIndex, 1);
    EXPECT_EQ(list->GetSymbols(), (std::vector<std::string>{"2330", "2317"}));

    // Dropping the selected code clears the selection (the host selects
    // another row again).
    list->SetSymbols({"2317"}, true);
    ASSERT_EQ(list->GetRows().size(), 1u);
    ASSERT_NE(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(list->GetSelectedRow(), second);

    // An empty list: no row, no selection, the no-data panel, a zero range.
    list->GetScrollBar()->Position = 5;
    list->SetSymbols({}, true);
    EXPECT_TRUE(list->GetRows().empty());
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    EXPECT_TRUE(list->GetNoDataPanel()->Visible);
    EXPECT_TRUE(list->GetNoDataLabel()->Visible);
    EXPECT_EQ(list->GetScrollBar()->Max, 0);
    EXPECT_EQ(list->GetScrollBar()->Position, 0);
    // The remembered symbol stays for a later list.
    list->SetSymbols({"2317", "2330"}, true);
    EXPECT_EQ(list->GetSelectedRow()->code, "2317");
}

TEST_F(CustomViewStockTest, RowsStackAtTheTemplateHeightAndHiddenRowsTakeNoSpace)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> codes = AddStocks(30);
    list->SetSymbols(codes, true);
    const int h = list->RowHeight();
    ASSERT_GT(h, 0);
    EXPECT_EQ(list->FindRow(codes[3])->y, 3 * h);
    const int panel = list->GetListPanel()->Height;
    EXPECT_EQ(list->GetScrollBar()->Max, std::max(30 * h, panel) - panel);
    EXPECT_EQ(list->GetScrollBar()->PageSize, h / 4);

    list->FindRow(codes[1])->shown = 0;
    list->LayoutRows();
    EXPECT_EQ(list->FindRow(codes[3])->y, 2 * h);
    // A list whose every row is hidden shows the no-data panel.
    for (const auto& row : list->GetRows())
        row->shown = 0;
    list->LayoutRows();
    EXPECT_TRUE(list->GetNoDataPanel()->Visible);
    EXPECT_EQ(list->GetScrollBar()->Max, 0);
}

TEST_F(CustomViewStockTest, ArrowKeysMoveTheSelectionAndAreConsumedAtTheEnds)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317", "0050"}, true);
    ASSERT_EQ(list->GetSelectedRow()->code, "2330");
    struct Case {
        int key;
        const char* expected;
    } cases[] = {
        {kKeyUp, "2330"},   // at the top: nothing moves
        {kKeyDown, "2317"},
        {kKeyDown, "0050"},
        {kKeyDown, "0050"},  // at the bottom
        {kKeyUp, "2317"},
    };
    for (const Case& c : cases) {
        bool handled = false;
        list->OnEvent(UIEvent(RTContext::kEventKeyDown, c.key, 0, nullptr), &handled);
        EXPECT_TRUE(handled);
        ASSERT_NE(list->GetSelectedRow(), nullptr);
        EXPECT_EQ(list->GetSelectedRow()->code, c.expected);
    }
    // Other keys go on; an empty list still consumes the arrows.
    bool handled = false;
    list->OnEvent(UIEvent(RTContext::kEventKeyDown, 65, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    list->SetSymbols({}, true);
    list->OnEvent(UIEvent(RTContext::kEventKeyDown, kKeyDown, 0, nullptr), &handled);
    EXPECT_TRUE(handled);
}

TEST_F(CustomViewStockTest, ARowTallerThanThePanelIsBottomAligned)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317"}, true);
    const int h = list->RowHeight();
    list->GetListPanel()->Height = h / 2;
    list->LayoutRows();
    list->OnEvent(UIEvent(RTContext::kEventKeyDown, kKeyDown, 0, nullptr), nullptr);
    ASSERT_EQ(list->GetSelectedRow()->code, "2317");
    EXPECT_EQ(list->GetDragScroller()->GetAnimationTarget(), h + h - h / 2);
}

TEST_F(CustomViewStockTest, FeedEventsResetRowsClearDrawnFlagsAndOnlyWhileVisible)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317"}, true);
    StockInfo* row = list->FindRow("2330");
    row->feedKey = "sub-2330";
    row->sellBuyTimer = 0;
    row->drawn = true;

    // Hidden: the error is not seen.
    list->SetVisible(false);
    bool handled = false;
    list->OnEvent(UIEvent(kEventStockError, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(row->drawn);

    list->SetVisible(true);
    list->OnEvent(UIEvent(kEventStockError, 0, 0, nullptr), &handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(row->drawn);

    // The daily reset empties the feed key and restarts the row timers.
    list->OnEvent(UIEvent(kEventDailyReset, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(row->feedKey.empty());
    EXPECT_FLOAT_EQ(row->sellBuyTimer, StockInfo::kFirstRequestDelay);
    EXPECT_FLOAT_EQ(row->minuteBarTimer, StockInfo::kFirstRequestDelay);
}

TEST_F(CustomViewStockTest, ClearingWithoutAMainFrameDropsEveryRow)
{
    ASSERT_EQ(MainFrameUI::Current(), nullptr);
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317"}, true);
    list->ClearRows();
    EXPECT_TRUE(list->GetRows().empty());
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(list->GetRememberedSymbol(), "2330");
}

} // namespace

namespace {

// A lost feed connection keeps every row's last quote (greyed, subscribed
// again) until the feed brings the next one; the day's reset clears them. A
// row is never shown as a fall to zero because data stopped.
TEST_F(CustomViewStockTest, ALostFeedKeepsTheLastQuotesAndANewDayClearsThem)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330"}, true);
    StockInfo* row = list->FindRow("2330");
    Quote("2330", 600.0, 612.0, 660.0, 540.0);
    row->Refresh();
    row->feedKey = "sub-2330";
    ASSERT_EQ(row->lastPrice, 612.0);
    const std::string price = row->priceText;
    const std::string change = row->changeText;
    const uint32_t liveColor = row->color;
    ASSERT_FALSE(price.empty());

    // The client drops its quote objects and tells every screen.
    feed->ClearSubscriptions();
    list->OnEvent(UIEvent(kEventDailyReset, FeedBroadcast::kConnectionLost, 0, nullptr), nullptr);
    row->Refresh();
    EXPECT_TRUE(row->feedKey.empty()) << "subscribed again";
    EXPECT_EQ(row->lastPrice, 612.0);
    EXPECT_EQ(row->priceText, price);
    EXPECT_EQ(row->changeText, change);
    EXPECT_TRUE(row->stale);
    EXPECT_EQ(row->color, StockInfo::kStaleColor);

    // The feed is back: live values and colours again.
    Quote("2330", 600.0, 615.0, 660.0, 540.0);
    row->Refresh();
    EXPECT_EQ(row->lastPrice, 615.0);
    EXPECT_FALSE(row->stale);
    EXPECT_EQ(row->color, liveColor);

    // A new day starts from nothing.
    list->OnEvent(UIEvent(kEventDailyReset, 0, 0, nullptr), nullptr);
    EXPECT_EQ(row->lastPrice, 0.0);
    EXPECT_TRUE(row->priceText.empty());
    EXPECT_FALSE(row->stale);
}

}  // namespace
