// The broker page in the signed-in window at the window sizes that matter, on
// the program's layouts: with a stock chosen, the row of analysis page
// buttons beside the broker grid reads in full and no button covers another,
// and the pages shown in its narrower page area keep their cells readable.
#include "support/windowtexts.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "source/lists/brokerpageframeui.h"

#include <algorithm>
#include <set>

namespace {

class BrokerPageFitTest : public WindowTextsTest {
protected:
    BrokerPageframeUI* ShowBroker() { return ShowMenuPage<BrokerPageframeUI>(4, "BrokerPageframeUI"); }
    static std::vector<std::string> ButtonNames()
    {
        std::vector<std::string> names{"PlusButton", "AddButton", "SearchButton", "FavoriteButton"};
        for (int i = 0; i < 6; ++i)
            names.push_back("FuncButton" + std::to_string(i));
        for (int i = 0; i < 18; ++i)
            names.push_back("PageButton" + std::to_string(i));
        return names;
    }
};

TEST_F(BrokerPageFitTest, PageButtonsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        BrokerPageframeUI* page = ShowBroker();
        ASSERT_NE(page, nullptr);
        page->SelectStock("2330");
        Frames(2);

        std::set<std::string> mine;
        int shown = 0;
        for (const std::string& name : ButtonNames()) {
            const YRObject* object = page->GetProject().FindObject(name);
            ASSERT_NE(object, nullptr) << name;
            auto* button = dynamic_cast<Button*>(object->GetControl());
            ASSERT_NE(button, nullptr) << name;
            mine.insert(button->Caption);
            shown += name.rfind("PageButton", 0) == 0 && button->Visible;
        }
        // A listed stock without a convertible bond: every page but that one.
        EXPECT_EQ(shown, 17);
        const int pageTop = page->GetPosition().y;
        // A screen at rest is not drawn again unless a frame is asked for.
        context->RequestFrame();
        std::vector<ShapeDisplay::DrawnText> texts;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts())
            if (t.box.bottom > pageTop)
                texts.push_back(t);
        for (const std::string& fault : TextFaults(texts, [&mine](const std::string& s) { return mine.count(s) > 0; }))
            ADD_FAILURE() << fault;
        for (const std::string& fault : OverlappingControls(*page, ButtonNames()))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

// The financial report's dividend events in the narrower page area beside
// the broker grid: every cell, dates included, reads in full.
TEST_F(BrokerPageFitTest, DividendDatesReadInFullAtEachSize)
{
    const std::vector<std::string> cells = {"4Q23", "2026/12/08", "739.45", "702.68", "未填息", "2026/12/28"};
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        BrokerPageframeUI* page = ShowBroker();
        ASSERT_NE(page, nullptr);
        page->SelectStock("2330");
        Frames(2);
        Control* reportButton = nullptr;
        for (int i = 0; i < page->GetPageButtonCount(); ++i)
            if (auto* b = dynamic_cast<Button*>(page->GetPageButton(i)); b && b->Caption == "財報")
                reportButton = b;
        ASSERT_NE(reportButton, nullptr);
        ASSERT_TRUE(reportButton->handlers.onMouseUp || reportButton->handlers.onClick);
        if (reportButton->handlers.onClick)
            reportButton->handlers.onClick(reportButton);
        else
            reportButton->handlers.onMouseUp(reportButton, 0, 1, 1);
        Frames(2);
        CustomUI* report = page->GetActivePage();
        ASSERT_NE(report, nullptr);
        ASSERT_STREQ(report->GetClassName(), "AnalyseReportUI");
        Click(report->GetWidget("FuncButton1"));
        Frames(2);
        auto* events = dynamic_cast<ListBox*>(report->GetWidget("SeasonDividListBox"));
        ASSERT_NE(events, nullptr);
        ASSERT_TRUE(events->Visible);
        events->SetItems(cells);
        Frames(2);
        context->RequestFrame();
        std::vector<ShapeDisplay::DrawnText> texts;
        int seen = 0;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
            const int x = (t.box.left + t.box.right) / 2;
            const int y = (t.box.top + t.box.bottom) / 2;
            if (x >= events->Left && x < events->Left + events->Width && y >= events->Top &&
                y < events->Top + events->Height && std::find(cells.begin(), cells.end(), t.text) != cells.end()) {
                texts.push_back(t);
                ++seen;
            }
        }
        EXPECT_EQ(seen, static_cast<int>(cells.size()));
        for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

}  // namespace
