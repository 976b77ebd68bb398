// The shareholder page of the stock frame in the signed-in window, with the
// program's layouts and fonts, at the window sizes that matter: its tables'
// headers read against their bands and fit their columns and height, and
// the chart titles fit their viewers; the report page's tables on each of
// its tabs. In the narrower page areas beside the broker grid and the
// industry heat map, the week table's figures read in full, none run into
// the next.

#include "support/stockframewindow.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/fundamentals/analysereportui.h"
#include "source/fundamentals/analyseshareholderui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The frames that show the holders page beside something else: the broker
// grid and the industry heat map.
struct NarrowHoldersFrame {
    int menu;
    const char* name;
};
constexpr NarrowHoldersFrame kNarrowHoldersFrames[] = {{4, "BrokerPageframeUI"}, {2, "IndustryPageframeUI"}};

class FundamentalsTablesTest : public StockFrameWindowTest {
protected:
    // The window opened at that size with the frame's holders page on show
    // for the test stock; null (with the failure) when it could not be.
    AnalyseShareholderUI* ShowHoldersIn(WindowTextsSize size, const NarrowHoldersFrame& f)
    {
        OpenWindow(size);
        if (HasFatalFailure())
            return nullptr;
        Click(frame->GetMenuButton(f.menu));
        Frames(2);
        MainFrameUI::PageEntry* entry = frame->FindPage(f.name);
        auto* pages = entry ? dynamic_cast<ViewPageframeUI*>(entry->page) : nullptr;
        if (!pages) {
            ADD_FAILURE() << "no page frame " << f.name;
            return nullptr;
        }
        pages->SelectStock(kStock);
        Frames(2);
        AnalyseShareholderUI* page = ShowPage<AnalyseShareholderUI>(*pages);
        if (!page)
            ADD_FAILURE() << "no holders page in " << f.name;
        return page;
    }

    // The page's three chart titles, given the longest of them, fit their
    // viewers (an overfull viewer shows a scroll bar over a scale figure).
    static void ExpectChartTitlesFit(AnalyseShareholderUI& page)
    {
        for (const char* name : {"HTMLViewer0", "HTMLViewer1", "HTMLViewer2"}) {
            SCOPED_TRACE(name);
            auto* title = dynamic_cast<HTMLViewer*>(page.GetWidget(name));
            ASSERT_NE(title, nullptr);
            title->Document.Clear();
            title->Document.Add("大股東持股張數與增減");
            title->LoadDocument();
            EXPECT_GT(title->GetContentHeight(), 0);
            EXPECT_LE(title->GetContentHeight(), title->Height);
        }
    }
};

TEST_F(FundamentalsTablesTest, TheShareholderHeadersAndChartTitlesFitAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        AnalyseShareholderUI* page = ShowPage<AnalyseShareholderUI>(pages);
        ASSERT_NE(page, nullptr);
        ExpectHeadersFit(*page);
        ExpectChartTitlesFit(*page);
    });
}

// The holders page's summaries on each of its three pages read in full at
// every window size: none is cut at an edge of its viewer.
TEST_F(FundamentalsTablesTest, TheShareholderSummariesReadInFullAtEachSize)
{
    const std::string summary = "200張以上大股東持股：75.17% <font color=\"#31a931\">▼-0.08</font> "
                                "200張以上扣除董監後：62.22% <font color=\"#31a931\">▼-0.05</font>";
    WindowTextsSize current{};
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        AnalyseShareholderUI* page = ShowPage<AnalyseShareholderUI>(pages);
        ASSERT_NE(page, nullptr);
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        current = {w, h};
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            Click(page->GetWidget(("PageButton" + std::to_string(p)).c_str()));
            Frames(2);
            std::vector<std::string> viewers;
            for (const char* name : {"Description0", "Description1", "Description2", "Top10Viewer"}) {
                auto* viewer = dynamic_cast<HTMLViewer*>(page->GetWidget(name));
                if (!viewer || !viewer->Visible)
                    continue;
                viewer->Document.Clear();
                viewer->Document.Add(summary);
                viewer->LoadDocument();
                viewers.push_back(name);
            }
            context->RequestFrame();
            const std::vector<ShapeDisplay::DrawnText> texts = DrawnTexts();
            for (const std::string& fault : TextFaults(texts, [](const std::string& t) {
                     return t.find("張") != std::string::npos || t.find('%') != std::string::npos;
                 }))
                ADD_FAILURE() << fault;
            Picture("shareholder-summary-" + WindowTextsName(current) + "-page" + std::to_string(p));
        }
    });
}

// The report page's seven tabs each show two tables: their headers read
// against their bands at about the rows' size, on one line, each centred
// above its column (a header aligned otherwise lands over its neighbour's
// figures once the page is narrower than its design).
TEST_F(FundamentalsTablesTest, TheReportTablesAndLegendsReadAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        AnalyseReportUI* page = ShowPage<AnalyseReportUI>(pages);
        ASSERT_NE(page, nullptr);
        for (int tab = 0; tab < 7; ++tab) {
            SCOPED_TRACE("tab " + std::to_string(tab));
            const std::string name = "FuncButton" + std::to_string(tab);
            Click(page->GetWidget(name.c_str()));
            Frames(1);
            ExpectHeadersFit(*page);
            YRProject& project = page->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                auto* list = dynamic_cast<ListBox*>(project.GetObject(i)->GetControl());
                if (!list || !list->Visible)
                    continue;
                SCOPED_TRACE(project.GetObject(i)->GetName());
                EXPECT_GE(list->HeaderFont.size * 10, list->Font.size * 8);
                EXPECT_EQ(list->HeaderFont.hAlign, list->Font.hAlign);
                EXPECT_EQ(list->HeaderFont.vAlign, TextStyle::VAlignCenter);
                for (const std::string& header : list->Headers)
                    EXPECT_EQ(header.find("\\n"), std::string::npos) << header;
            }
            // The unit caption under a chart, the summary labels and the
            // tables keep apart, and each legend ends before its side's
            // quarter buttons.
            std::vector<std::string> names = {"LTitleLabel", "RTitleLabel"};
            for (const char* prefix : {"ChartPanel", "ChartLPanel", "RChartPanel", "RChartLPanel"})
                for (int side = 0; side < 2; ++side)
                    names.push_back(prefix + std::to_string(side));
            for (const char* prefix : {"Title0Label", "Data0Label", "Title1Label", "Data1Label", "Title2Label", "Data2Label"})
                for (int n = 0; n < 3; ++n)
                    names.push_back(prefix + std::to_string(n));
            for (int i = 0; i < project.ObjectCount(); ++i)
                if (dynamic_cast<ListBox*>(project.GetObject(i)->GetControl()))
                    names.push_back(project.GetObject(i)->GetName());
            // An empty label shows nothing to overlap.
            names.erase(std::remove_if(names.begin(), names.end(),
                                       [&](const std::string& name) {
                                           auto* label = dynamic_cast<Label*>(page->GetWidget(name.c_str()));
                                           return label && label->Caption.empty();
                                       }),
                        names.end());
            for (const std::string& overlap : OverlappingControls(*page, names))
                ADD_FAILURE() << overlap;
            // A legend stands only over a chart of its side: the dividend
            // tab's right side has its table alone, no series to name.
            for (int side = 0; side < 2; ++side) {
                bool chart = false;
                for (const char* prefix : {"ChartPanel", "ChartLPanel", "RChartPanel", "RChartLPanel"}) {
                    const std::string panel = prefix + std::to_string(side);
                    const Control* shown = page->GetWidget(panel.c_str());
                    chart = chart || (shown && shown->Visible);
                }
                for (int n = 0; n < 5 && !chart; ++n) {
                    const std::string name = (side == 0 ? "BitCheckBox" : "RCheckBox") + std::to_string(n);
                    const Control* box = page->GetWidget(name.c_str());
                    EXPECT_FALSE(box && box->Visible) << name << " names a series of no chart";
                }
            }
            const struct {
                const char* legend;
                const char* buttons;
            } sides[] = {{"BitCheckBox", "SeasonLButton"}, {"RCheckBox", "SeasonRButton"}};
            for (const auto& side : sides) {
                const std::string button = std::string(side.buttons) + "0";
                const Control* quarter = page->GetWidget(button.c_str());
                if (!quarter || !quarter->Visible)
                    continue;
                for (int n = 0; n < 5; ++n) {
                    const std::string name = side.legend + std::to_string(n);
                    auto* box = dynamic_cast<CheckBox*>(page->GetWidget(name.c_str()));
                    if (box && box->Visible)
                        EXPECT_LE(box->Left + box->GetTotalWidth(), quarter->Left) << name << " " << box->Caption;
                }
            }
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
    for (WindowTextsSize size : kWindowTextsSizes) {
        for (const NarrowHoldersFrame& f : kNarrowHoldersFrames) {
            SCOPED_TRACE(WindowTextsName(size) + " " + f.name);
            AnalyseShareholderUI* page = ShowHoldersIn(size, f);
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

// Beside the broker grid and the industry heat map the page is narrower and
// shorter: the chart titles still fit their viewers (an overfull viewer
// shows a scroll bar over the scale's top figure).
TEST_F(FundamentalsTablesTest, ChartTitlesFitBesideTheBrokerGridAndTheHeatMap)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        for (const NarrowHoldersFrame& f : kNarrowHoldersFrames) {
            SCOPED_TRACE(WindowTextsName(size) + " " + f.name);
            AnalyseShareholderUI* page = ShowHoldersIn(size, f);
            ASSERT_NE(page, nullptr);
            ExpectChartTitlesFit(*page);
            CloseWindow();
        }
    }
}

}  // namespace
