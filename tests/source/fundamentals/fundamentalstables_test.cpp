// The shareholder page of the stock frame in the signed-in window, with the
// program's layouts and fonts, at the window sizes that matter: its tables'
// headers read against their bands and fit their columns and height, and
// the chart titles fit their viewers.

#include "support/stockframewindow.h"

#include "Vexo/html/htmlviewer.h"
#include "source/fundamentals/analyseshareholderui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FundamentalsTablesTest : public StockFrameWindowTest {};

TEST_F(FundamentalsTablesTest, TheShareholderHeadersAndChartTitlesFitAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        AnalyseShareholderUI* page = ShowPage<AnalyseShareholderUI>(pages);
        ASSERT_NE(page, nullptr);
        ExpectHeadersFit(*page);
        for (const char* name : {"HTMLViewer0", "HTMLViewer1", "HTMLViewer2"}) {
            SCOPED_TRACE(name);
            auto* title = dynamic_cast<HTMLViewer*>(page->GetWidget(name));
            ASSERT_NE(title, nullptr);
            title->Document.Clear();
            title->Document.Add("大股東持股張數與增減");
            title->LoadDocument();
            EXPECT_GT(title->GetContentHeight(), 0);
            EXPECT_LE(title->GetContentHeight(), title->Height);
        }
    });
}

}  // namespace
