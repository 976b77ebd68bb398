// The browse page in the signed-in window at the window sizes that matter, on
// the program's layouts: its compact intraday chart's read-out, one line with
// the figures of a dear stock, fits its viewer and ends above the price
// panel, whose top price label would otherwise stand under it; the price
// labels and tags stand in the column left of the panel, clear of the day's
// high and low marks drawn inside it; the order book's ladder fills its part
// of the area to the foot.
#include "support/windowtexts.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/label.h"
#include "source/lists/viewbrowseui.h"
#include "source/market/markethelpers.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/viewbrowserealtimeui.h"

#include <algorithm>
#include <string>

namespace {

class BrowseFitTest : public WindowTextsTest {
protected:
    // The signed-in window at that size with the browse page of 2330 on show:
    // its chart, and the page in `page`; null, with a failure, when the page
    // or its chart is not on show.
    ViewBrowseRealtimeUI* OpenBrowseChart(WindowTextsSize size, ViewBrowseUI*& page)
    {
        page = nullptr;
        OpenWindow(size);
        if (HasFatalFailure())
            return nullptr;
        frame->ShowBrowse("2330", {"2330"});
        Frames(3);
        page = dynamic_cast<ViewBrowseUI*>(frame->GetActivePage());
        auto* chart = page ? dynamic_cast<ViewBrowseRealtimeUI*>(page->GetChart()) : nullptr;
        if (!chart || !chart->IsVisible()) {
            ADD_FAILURE() << "the browse page shows no chart";
            return nullptr;
        }
        return chart;
    }
};

TEST_F(BrowseFitTest, ChartReadOutFitsAboveThePricePanelAtEachSize)
{
    const float reference = 975.0f;
    const std::string line =
        StringPreset::GetString(132, "10:31", FormatPriceChange(reference, 991.0f, true, true, true, true),
                                FormatLots(12345, 1000), StringPreset::GetString(10022), "985.50");
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        ViewBrowseUI* page = nullptr;
        ViewBrowseRealtimeUI* chart = OpenBrowseChart(size, page);
        if (!chart)
            return;
        auto* description = dynamic_cast<HTMLViewer*>(chart->GetWidget("Description"));
        const Control* prices = chart->GetWidget("RealTimePanel");
        ASSERT_NE(description, nullptr);
        ASSERT_NE(prices, nullptr);
        description->Document.Clear();
        description->Document.Add(line);
        description->LoadDocument();
        EXPECT_LE(description->GetContentHeight(), description->Height);
        EXPECT_LE(description->GetContentWidth(), description->Width);
        EXPECT_LE(description->Top + description->GetContentHeight(), prices->Top);
        for (const char* name : {"NumLabel", "YPanel", "YLabel"}) {
            const Control* tag = chart->GetWidget(name);
            ASSERT_NE(tag, nullptr) << name;
            EXPECT_GE(tag->Left, 0) << name;
            EXPECT_LE(tag->Left + tag->Width, prices->Left) << name;
        }
        CloseWindow();
    }
}

// The chart takes the browse page's whole chart area: the price chart and
// its volume across it, and under them the order book and the trade list
// side by side, each half the area wide, in type that reads; the page
// names the stock it browses above them.
TEST_F(BrowseFitTest, TheChartFillsItsAreaWithTheBookAndTheTradesBelowAndThePageNamesItsStock)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        ViewBrowseUI* page = nullptr;
        ViewBrowseRealtimeUI* chart = OpenBrowseChart(size, page);
        if (!chart)
            return;
        const Control* area = page->GetWidget("BgBasePanel");
        const Control* prices = chart->GetWidget("RealTimePanel");
        const Control* volumes = chart->GetWidget("RealTimeVolumePanel");
        ASSERT_NE(area, nullptr);
        ASSERT_NE(prices, nullptr);
        ASSERT_NE(volumes, nullptr);
        EXPECT_GE(prices->Width * 10, area->Width * 8) << "the price chart is narrower than its area";
        FivePriceViewUI* views[] = {chart->GetLadderView(), chart->GetFivePrice()};
        int lowest = volumes->Top + volumes->Height;
        for (FivePriceViewUI* view : views) {
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->IsVisible());
            const Point at = view->GetPosition();
            const Point extent = view->GetClientSize();
            EXPECT_GE(at.y, volumes->Top + volumes->Height) << "a book beside the chart, not under it";
            EXPECT_GE(extent.x * 100, area->Width * 45) << "a thumbnail of a book";
            EXPECT_GE(extent.y * 4, area->Height) << "a thumbnail of a book";
            EXPECT_GE(at.x, area->Left);
            EXPECT_LE(at.x + extent.x, area->Left + area->Width + 1);
            lowest = std::max(lowest, at.y + extent.y);
        }
        EXPECT_NE(views[0]->GetPosition().x, views[1]->GetPosition().x);
        // Nothing of the area is left blank at the foot.
        EXPECT_GE(lowest * 100, (area->Top + area->Height) * 97);
        // The book's rows in type as large as the stock page's.
        auto* price = dynamic_cast<Label*>(views[0]->GetWidget("BuyLabel"));
        if (price)
            EXPECT_GE(price->Font.size, 12);
        // The stock browsed is named.
        auto* name = dynamic_cast<HTMLViewer*>(page->GetWidget("DescriptionViewer"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->Visible);
        const std::string text = name->Document.GetText(false);
        EXPECT_NE(text.find("2330"), std::string::npos) << text;
        EXPECT_NE(text.find("晶元電"), std::string::npos) << text;
        EXPECT_GE(name->Left, page->GetWidget("IndustryButton")->Left + page->GetWidget("IndustryButton")->Width);
        CloseWindow();
    }
}

// The order book's ladder fills its half of the book area to the area's foot,
// beside the trade list, which does too: the ladder's panel and background
// reach the foot and its rows spread over it, the totals' row ending within
// one row of it, with no blank band below.
TEST_F(BrowseFitTest, TheLadderFillsItsHalfOfTheBookAreaToTheFoot)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        ViewBrowseUI* page = nullptr;
        ViewBrowseRealtimeUI* chart = OpenBrowseChart(size, page);
        if (!chart)
            return;
        FivePriceViewUI* ladder = chart->GetLadderView();
        FivePriceViewUI* trades = chart->GetFivePrice();
        ASSERT_NE(ladder, nullptr);
        ASSERT_NE(trades, nullptr);
        const int foot = chart->GetPosition().y + chart->GetClientSize().y;
        EXPECT_EQ(ladder->GetPosition().y + ladder->GetClientSize().y, foot);
        EXPECT_EQ(trades->GetPosition().y + trades->GetClientSize().y, foot);
        const Control* panel = ladder->GetWidget("FivePricePanel");
        const Control* background = ladder->GetWidget("BgPanel");
        const Control* totals = ladder->GetWidget("SellVLabel");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(background, nullptr);
        ASSERT_NE(totals, nullptr);
        EXPECT_EQ(panel->Top, ladder->GetPosition().y);
        EXPECT_EQ(panel->Top + panel->Height, foot) << "a band under the ladder";
        EXPECT_EQ(background->Top + background->Height, foot) << "the ladder's background ends short";
        // Five rows a side and the totals' row under them, one row apart.
        const int step = totals->Height;
        ASSERT_GT(step, 0);
        const int totalsBottom = totals->Top + 5 * step + totals->Height;
        EXPECT_LE(totalsBottom, foot);
        EXPECT_GE(totalsBottom, foot - step) << "the rows end short of the foot";
        CloseWindow();
    }
}

}  // namespace
