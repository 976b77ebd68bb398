// The broker page in the signed-in window at the window sizes that matter, on
// the program's layouts: with a stock chosen, the row of analysis page
// buttons beside the broker grid reads in full and no button covers another,
// and the pages shown in its narrower page area keep their cells readable,
// the intraday chart's two-line read-out among them; a dear stock's price
// and change end inside the list.
#include "support/pageareatexts.h"

#include "Vexo/widgets/checkbox.h"
#include "source/charts/analysekui.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/lists/brokerpageframeui.h"
#include "source/lists/brokerstockui.h"
#include "source/market/markethelpers.h"

#include <algorithm>
#include <set>

namespace {

class BrokerPageFitTest : public PageAreaTextsTest {
protected:
    BrokerPageframeUI* ShowBroker() { return ShowMenuPage<BrokerPageframeUI>(4, "BrokerPageframeUI"); }
    // The broker page with 2330 chosen and its analysis page of the caption
    // clicked: that page, or null when there is no such button.
    CustomUI* ShowBrokerTab(const std::string& caption)
    {
        BrokerPageframeUI* page = ShowBroker();
        if (!page)
            return nullptr;
        page->SelectStock("2330");
        Frames(2);
        Control* button = nullptr;
        for (int i = 0; i < page->GetPageButtonCount(); ++i)
            if (auto* b = dynamic_cast<Button*>(page->GetPageButton(i)); b && b->Caption == caption)
                button = b;
        if (!button)
            return nullptr;
        if (button->handlers.onClick)
            button->handlers.onClick(button);
        else if (button->handlers.onMouseUp)
            button->handlers.onMouseUp(button, 0, 1, 1);
        else
            return nullptr;
        Frames(2);
        return page->GetActivePage();
    }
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
        CustomUI* report = ShowBrokerTab("財報");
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

// The intraday chart beside the broker grid is narrower than on the stock
// page: its read-out, a minute line and a day line with the figures of a
// dear stock, still takes two lines, inside its viewer and left of the
// chart's buttons.
TEST_F(BrokerPageFitTest, IntradayReadOutKeepsToTwoLinesAtEachSize)
{
    const float reference = 975.0f;
    const std::string minuteLine = StringPreset::GetString(
        124, "10:31", FormatPriceChange(reference, 991.0f, true, true, true, false),
        FormatPriceChange(reference, 985.5f, false, false, true, false), FormatLots(12345, 1000));
    const std::string dayLine = StringPreset::GetString(
        123, FormatPriceChange(reference, 975.0f, false, false, true, false),
        FormatPriceChange(reference, 999.0f, false, false, true, false),
        FormatPriceChange(reference, 960.0f, false, false, true, false), FormatLots(123456789, 1000));
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        BrokerPageframeUI* page = ShowBroker();
        ASSERT_NE(page, nullptr);
        page->SelectStock("2330");
        Frames(2);
        CustomUI* chart = page->GetActivePage();
        ASSERT_NE(chart, nullptr);
        ASSERT_STREQ(chart->GetClassName(), "AnalyseRealtimeChartUI");
        auto* description = dynamic_cast<HTMLViewer*>(chart->GetWidget("Description"));
        ASSERT_NE(description, nullptr);
        description->Document.Clear();
        description->Document.Add(minuteLine);
        const int oneLine = (description->LoadDocument(), description->GetContentHeight());
        description->Document.Add("<br>");
        description->Document.Add(dayLine);
        description->LoadDocument();
        EXPECT_LE(description->GetContentHeight(), description->Height) << "the day line below the viewer";
        EXPECT_LT(description->GetContentHeight(), 2 * oneLine + oneLine / 2) << "a line wrapped";
        EXPECT_LE(description->GetContentWidth(), description->Width);
        for (const char* name : {"ModeButton", "LockButton"}) {
            const Control* button = chart->GetWidget(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_LE(description->Left + description->Width, button->Left) << name;
        }
        CloseWindow();
    }
}

// The warrant list in the narrower page area beside the broker grid: its
// column titles, four characters the longest, read in full.
TEST_F(BrokerPageFitTest, WarrantListTitlesReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        CustomUI* warrants = ShowBrokerTab("權證");
        ASSERT_NE(warrants, nullptr);
        ASSERT_STREQ(warrants->GetClassName(), "WarrantListUI");
        std::set<std::string> titles;
        for (int i = 0; i < 10; ++i) {
            auto* label = dynamic_cast<Label*>(warrants->GetWidget(("Label" + std::to_string(i)).c_str()));
            ASSERT_NE(label, nullptr) << i;
            titles.insert(label->Caption);
        }
        context->RequestFrame();
        int seen = 0;
        std::vector<ShapeDisplay::DrawnText> texts;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts())
            if (titles.count(t.text)) {
                texts.push_back(t);
                ++seen;
            }
        EXPECT_GE(seen, 10);
        for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

// A row of a dear stock whose price and change together are wider than the
// room right of the price column: the pair ends at the list's right edge.
TEST_F(BrokerPageFitTest, ADearStocksPriceAndChangeEndInsideTheListAtEachSize)
{
    const std::string priceText = "975.00";
    const std::string change = "+16.00(1.67%)";
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        BrokerPageframeUI* page = ShowBroker();
        ASSERT_NE(page, nullptr);
        page->ShowTopRows({{"2330", 1000}});
        Frames(2);
        auto* list = dynamic_cast<BrokerStockUI*>(page->GetListView());
        ASSERT_NE(list, nullptr);
        auto* row = static_cast<BrokerStockUI::MyStockInfo*>(list->FindRow("2330"));
        ASSERT_NE(row, nullptr);
        row->priceText = priceText;
        row->changePart = change;
        const Control* panel = list->GetListPanel();
        ASSERT_NE(panel, nullptr);
        context->RequestFrame();
        int seen = 0;
        ShapeRect priceBox{}, changeBox{};
        for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
            if (t.text == priceText)
                priceBox = t.box, ++seen;
            if (t.text == change)
                changeBox = t.box, ++seen;
        }
        ASSERT_EQ(seen, 2);
        EXPECT_LE(changeBox.right, panel->Left + panel->Width + 1);
        EXPECT_GE(priceBox.left, panel->Left);
        EXPECT_LE(priceBox.right, changeBox.left + 1) << "the change follows the price";
        CloseWindow();
    }
}

// The financial report's charts beside the broker grid: the period
// captions under the first and last columns read in full inside the chart's
// clip, not cut by its edges.
TEST_F(BrokerPageFitTest, ReportChartCaptionsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        auto* report = dynamic_cast<AnalyseReportUI*>(ShowPageOf(ShowBroker(), "財報"));
        ASSERT_NE(report, nullptr);
        ASSERT_EQ(report->GetCurrentTab(), 0);
        FillReportCharts(*report);
        const Control* date = report->GetWidget("DateLabel");
        ASSERT_NE(date, nullptr);
        for (const char* name : {"ChartPanel0", "ChartPanel1"}) {
            SCOPED_TRACE(name);
            const Control* panel = report->GetWidget(name);
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(panel->Visible);
            ShapeRect area = AreaOf(*panel);
            area.top = area.bottom;
            area.bottom += date->Height;
            const auto texts = TextsIn(area, [](const std::string& s) {
                return !s.empty() && s.find_first_not_of("0123456789-") == std::string::npos;
            });
            EXPECT_GE(texts.size(), 3u);
            for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
                ADD_FAILURE() << fault;
        }
        CloseWindow();
    }
}

// The K-line page's row of overlay check boxes in the page area beside
// the broker grid: every offered box's caption reads in full inside the row, none
// runs past its right end.
TEST_F(BrokerPageFitTest, OverlayCaptionsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        auto* chart = dynamic_cast<AnalyseKUI*>(ShowPageOf(ShowBroker(), "K線"));
        ASSERT_NE(chart, nullptr);
        const Control* row = chart->GetWidget("CheckPanel");
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->Visible);
        std::set<std::string> captions;
        for (int index : chart->GetOfferedOverlays())
            if (const CheckBox* box = chart->GetOverlayBox(index))
                captions.insert(box->Caption);
        ASSERT_EQ(captions.size(), chart->GetOfferedOverlays().size());
        const auto texts = TextsIn(AreaOf(*row), [&captions](const std::string& s) { return captions.count(s) > 0; });
        EXPECT_FALSE(texts.empty());
        for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

// Each analysis page beside the broker grid fills the page area down to the
// window's foot, as it does on the stock page: the area is narrower than the
// pages are laid out for, and a page fitted to that width ended well above
// the foot with the frame's background showing below it.
TEST_F(BrokerPageFitTest, EveryPageReachesTheFootOfItsAreaAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        BrokerPageframeUI* frame = ShowBroker();
        ASSERT_NE(frame, nullptr);
        frame->SelectStock("2330");
        Frames(2);
        const ShapeRect area = frame->GetPageAreaRect();
        ASSERT_GT(area.Height(), 0);
        int pages = 0;
        for (int i = 0; i < frame->GetPageButtonCount(); ++i) {
            auto* button = dynamic_cast<Button*>(frame->GetPageButton(i));
            if (!button || !button->Visible)
                continue;
            SCOPED_TRACE(button->Caption);
            Click(button);
            Frames(2);
            CustomUI* page = frame->GetActivePage();
            ASSERT_NE(page, nullptr);
            // The page's own background: its layout's first panel.
            const Control* bg = page->GetWidget("BgPanel");
            if (!bg)
                bg = page->GetWidget("BasePanel");
            ASSERT_NE(bg, nullptr) << page->GetClassName();
            ++pages;
            const int foot = page->GetPosition().y + page->GetClientSize().y;
            EXPECT_GE(foot, area.bottom - 1) << page->GetClassName() << ": the page is shorter than its area";
            EXPECT_GE(bg->Top + bg->Height, foot - 2)
                << page->GetClassName() << " ends at " << bg->Top + bg->Height << ", its area at " << foot;
        }
        EXPECT_GE(pages, 10);
        CloseWindow();
    }
}

}  // namespace

// The list's sort header: each of 量, 買賣超 and 幅 stands over its own
// column of the rows (the day's volume, the branch's net, the price with its
// change, which the price before it pushes right), and each column's text lies
// under its own header, not under a neighbour's.
TEST_F(BrokerPageFitTest, SortHeadersStandOverTheirColumnsAtEachSize)
{
    struct Column {
        const char* button;
        const char* arrow;
        std::string header;
        std::vector<std::string> texts;  // the row's texts of the column
    };
    const std::vector<Column> columns = {
        {"RankButton1", "ArrowLabel1", "量", {"量 7274 張"}},
        {"RankButton0", "ArrowLabel0", "買賣超", {" 買超 397 張", "買超 397 張"}},
        {"RankButton2", "ArrowLabel2", "幅", {"-12.00(-1.23%)"}},
    };
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        BrokerPageframeUI* page = ShowBroker();
        ASSERT_NE(page, nullptr);
        page->ShowTopRows({{"2330", 397000}});
        Frames(2);
        auto* list = dynamic_cast<BrokerStockUI*>(page->GetListView());
        ASSERT_NE(list, nullptr);
        auto* row = static_cast<BrokerStockUI::MyStockInfo*>(list->FindRow("2330"));
        ASSERT_NE(row, nullptr);
        row->totalVolume = 7274;
        row->priceText = "964.00";
        row->changePart = "-12.00(-1.23%)";
        context->RequestFrame();
        const std::vector<ShapeDisplay::DrawnText> drawn = DrawnTexts();
        for (const Column& column : columns) {
            SCOPED_TRACE(column.header);
            const Control* button = list->GetWidget(column.button);
            const Control* arrow = list->GetWidget(column.arrow);
            ASSERT_NE(button, nullptr);
            ASSERT_NE(arrow, nullptr);
            const int headLeft = std::min(button->Left, arrow->Left);
            const int headRight = std::max(button->Left + button->Width, arrow->Left + arrow->Width);
            int header = -1;
            int left = 1 << 30, right = -(1 << 30);
            for (const ShapeDisplay::DrawnText& t : drawn) {
                if (t.text == column.header && t.box.top < button->Top + button->Height && t.box.bottom > button->Top)
                    header = (t.box.left + t.box.right) / 2;
                if (std::find(column.texts.begin(), column.texts.end(), t.text) != column.texts.end()) {
                    left = std::min(left, t.box.left);
                    right = std::max(right, t.box.right);
                }
            }
            ASSERT_GE(header, 0) << "the header is drawn";
            ASSERT_LT(left, right) << "the column's text is drawn";
            EXPECT_GE(header, left) << "the header stands over its column";
            EXPECT_LE(header, right) << "the header stands over its column";
            EXPECT_GE(left, headLeft - 2) << "the column's text lies under its header";
            EXPECT_LE(right, headRight + 2) << "the column's text lies under its header";
        }
        CloseWindow();
    }
}
