// The browse page in the signed-in window at the window sizes that matter, on
// the program's layouts: its compact intraday chart's read-out, one line with
// the figures of a dear stock, fits its viewer and ends above the price
// panel, whose top price label would otherwise stand under it; the price
// labels and tags stand in the column left of the panel, clear of the day's
// high and low marks drawn inside it.
#include "support/windowtexts.h"

#include "Vexo/html/htmlviewer.h"
#include "source/lists/viewbrowseui.h"
#include "source/market/markethelpers.h"

namespace {

using BrowseFitTest = WindowTextsTest;

TEST_F(BrowseFitTest, ChartReadOutFitsAboveThePricePanelAtEachSize)
{
    const float reference = 975.0f;
    const std::string line =
        StringPreset::GetString(132, "10:31", FormatPriceChange(reference, 991.0f, true, true, true, true),
                                FormatLots(12345, 1000), StringPreset::GetString(10022), "985.50");
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        frame->ShowBrowse("2330", {"2330"});
        Frames(3);
        auto* page = dynamic_cast<ViewBrowseUI*>(frame->GetActivePage());
        ASSERT_NE(page, nullptr);
        CustomUI* chart = page->GetChart();
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(chart->IsVisible());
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

}  // namespace
