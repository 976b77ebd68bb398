// The shareholder page of the stock frame in the signed-in window, with the
// program's layouts and fonts, at the window sizes that matter: its tables'
// headers read against their bands and fit their columns and height, and
// the chart titles fit their viewers. In the narrower page areas beside the
// broker grid and the industry heat map, the week table's figures read in
// full, none run into the next.

#include "support/stockframewindow.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/listbox.h"
#include "source/fundamentals/analyseshareholderui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

TEST_F(FundamentalsTablesTest, WeekFiguresReadInFullBesideTheBrokerGridAndTheHeatMap)
{
    // Six columns a row: week, two ratios with their changes, the last a
    // ratio; changes of three digits and two decimals with a sign.
    std::vector<std::string> cells;
    for (int week = 0; week < 12; ++week)
        for (const char* cell : {"10/09", "52.72", "-130.07", "100.60", "-130.07", "22.89"})
            cells.push_back(cell);
    const struct {
        int menu;
        const char* name;
    } frames[] = {{4, "BrokerPageframeUI"}, {2, "IndustryPageframeUI"}};
    for (WindowTextsSize size : kWindowTextsSizes) {
        for (const auto& f : frames) {
            SCOPED_TRACE(WindowTextsName(size) + " " + f.name);
            OpenWindow(size);
            if (HasFatalFailure())
                return;
            Click(frame->GetMenuButton(f.menu));
            Frames(2);
            MainFrameUI::PageEntry* entry = frame->FindPage(f.name);
            auto* pages = entry ? dynamic_cast<ViewPageframeUI*>(entry->page) : nullptr;
            ASSERT_NE(pages, nullptr);
            pages->SelectStock(kStock);
            Frames(2);
            AnalyseShareholderUI* page = ShowPage<AnalyseShareholderUI>(*pages);
            ASSERT_NE(page, nullptr);
            auto* list = dynamic_cast<ListBox*>(page->GetWidget("DistribListBox"));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->Visible);
            list->SetItems(cells);
            Frames(2);
            context->RequestFrame();
            std::vector<ShapeDisplay::DrawnText> texts;
            for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
                const int x = (t.box.left + t.box.right) / 2;
                const int y = (t.box.top + t.box.bottom) / 2;
                if (x >= list->Left && x < list->Left + list->Width && y >= list->Top &&
                    y < list->Top + list->Height - list->ItemHeight &&
                    std::find(cells.begin(), cells.end(), t.text) != cells.end())
                    texts.push_back(t);
            }
            EXPECT_GE(texts.size(), 30u);
            for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
                ADD_FAILURE() << fault;
            CloseWindow();
        }
    }
}

}  // namespace
