// The flow pages' day tables (institutions, margin, main force) in the narrower page areas beside the industry
// heat map and beside the broker grid, in the signed-in window with the
// program's layouts and fonts, at the window sizes that matter: with five-
// and six-digit figures of either sign in every column, each cell in view
// reads in full and no figure runs into its neighbour.

#include "support/daykey.h"
#include "support/windowtexts.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/flow/analysechipsui.h"
#include "source/flow/analyselegalui.h"
#include "source/flow/analysemainforceui.h"
#include "source/flow/analysemarginui.h"
#include "source/lists/brokerpageframeui.h"
#include "source/lists/customstockframeui.h"
#include "source/overview/industrypageframeui.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

class FlowNarrowFramesTest : public WindowTextsTest {
protected:
    ViewPageframeUI* ShowFrame(int menu, const char* name)
    {
        auto* pages = ShowMenuPage<ViewPageframeUI>(menu, name);
        if (pages) {
            pages->SelectStock("2330");
            Frames(2);
        }
        return pages;
    }

    static std::string NarrowDayKey(int daysBack)
    {
        return DayKeyBefore20261210(daysBack);
    }

    // Forty days of candles and institutional rows whose figures are as wide
    // as the service sends them: five digits with a sign, six for the sums.
    void FillDays()
    {
        const int count = 40;
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        candles.Clear();
        for (int i = 0; i < count; ++i) {
            auto* c = new GameCenter::CandleChartData;
            c->key = NarrowDayKey(count - 1 - i);
            c->open = c->close = 100.0f + static_cast<float>(i % 7);
            c->high = c->close + 1;
            c->low = c->close - 1;
            c->value1 = c->value2 = c->value3 = c->close;
            c->count6 = 9999 - i;
            candles.Append(c);
        }
        GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
        flows.Clear();
        for (int i = 0; i < count; ++i) {
            auto* f = new GameCenter::CorporateData;
            f->key = NarrowDayKey(i);
            const int sign = i % 2 ? -1 : 1;
            f->value5 = sign * (99999 - i);
            f->value12 = sign * (88888 - i);
            f->value19 = sign * (77777 - i);
            f->value27 = -sign * (99999 - i);
            f->value29 = sign * (66666 - i);
            f->value30 = 55555 - i;
            f->value32 = f->value37 = f->value39 = 44444;
            flows.Append(f);
        }
        GCArray<GameCenter::IndicatorData>& indicators = center->IndicatorList();
        indicators.Clear();
        for (int i = 0; i < count; ++i) {
            auto* row = new GameCenter::IndicatorData;
            row->key = NarrowDayKey(i);
            const int sign = i % 2 ? -1 : 1;
            row->value5 = sign * (99999 - i);
            row->value6 = -sign * (88888 - i);
            row->value8 = sign * (999.99f - static_cast<float>(i));
            row->value10 = -sign * (888.88f - static_cast<float>(i));
            indicators.Append(row);
        }
    }

    template <class T>
    T* ShowPage(ViewPageframeUI& pages)
    {
        for (int i = 0; i < pages.GetPageButtonCount(); ++i) {
            Control* button = pages.GetPageButton(i);
            if (!button || !button->Visible || !button->handlers.onClick)
                continue;
            button->handlers.onClick(button);
            Frames(2);
            if (auto* page = dynamic_cast<T*>(pages.GetActivePage()); page && page->IsVisible())
                return page;
        }
        return nullptr;
    }

    // The table's cells in view read in full, none over another.
    void CheckTable(CustomUI& page, const char* listName)
    {
        auto* list = dynamic_cast<ListBox*>(page.GetWidget(listName));
        ASSERT_NE(list, nullptr);
        // The page asks for its rows a moment after it shows.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (list->Items.empty() && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(list->Items.empty());
        const std::vector<std::string> items = list->Items;
        context->RequestFrame();
        std::vector<ShapeDisplay::DrawnText> texts;
        int seen = 0;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
            const int y = (t.box.top + t.box.bottom) / 2;
            // The last row in view may be scrolled half out at the bottom; a
            // column beside the list may show a sliver at its edge.
            if (t.box.right <= list->Left || t.box.left >= list->Left + list->Width || y < list->Top ||
                y >= list->Top + list->Height - list->ItemHeight)
                continue;
            if (std::find(items.begin(), items.end(), t.text) == items.end())
                continue;
            texts.push_back(t);
            ++seen;
        }
        EXPECT_GT(seen, 10);
        for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
    }
};

TEST_F(FlowNarrowFramesTest, DayTablesReadInFullBesideTheHeatMapAndTheBrokerGrid)
{
    const struct {
        int menu;
        const char* name;
    } frames[] = {{2, "IndustryPageframeUI"}, {4, "BrokerPageframeUI"}};
    for (WindowTextsSize size : kWindowTextsSizes) {
        for (const auto& f : frames) {
            SCOPED_TRACE(WindowTextsName(size) + " " + f.name);
            OpenWindow(size);
            if (HasFatalFailure())
                return;
            ViewPageframeUI* pages = ShowFrame(f.menu, f.name);
            ASSERT_NE(pages, nullptr);
            FillDays();
            if (auto* page = ShowPage<AnalyseLegalUI>(*pages)) {
                SCOPED_TRACE("institutions");
                CheckTable(*page, "DetailListBox");
            } else {
                ADD_FAILURE() << "no institutions page";
            }
            if (auto* page = ShowPage<AnalyseMarginUI>(*pages)) {
                SCOPED_TRACE("margin");
                CheckTable(*page, "DetailListBox");
            } else {
                ADD_FAILURE() << "no margin page";
            }
            if (auto* page = ShowPage<AnalyseMainforceUI>(*pages)) {
                SCOPED_TRACE("main force");
                CheckTable(*page, "DataListBox");
            } else {
                ADD_FAILURE() << "no main force page";
            }
            CloseWindow();
        }
    }
}

// The institutions table's five columns, date to 合計, all in view at once
// at every window size, on the stock page, beside the heat map and beside
// the broker grid, with smaller type where the layout's does not leave room
// but never below the smallest type the other tables take: none scrolls out
// sideways, where no bar shows that it could be brought back.
TEST_F(FlowNarrowFramesTest, InstitutionsTableShowsAllItsColumnsAtEverySize)
{
    const struct {
        int menu;
        const char* name;
    } frames[] = {{0, "CustomStockFrameUI"}, {2, "IndustryPageframeUI"}, {4, "BrokerPageframeUI"}};
    for (WindowTextsSize size : kWindowTextsSizes) {
        for (const auto& f : frames) {
            SCOPED_TRACE(WindowTextsName(size) + " " + f.name);
            OpenWindow(size);
            if (HasFatalFailure())
                return;
            ViewPageframeUI* pages = nullptr;
            if (f.menu == 0) {
                auto* watch = ShowMenuPage<CustomStockFrameUI>(f.menu, f.name);
                ASSERT_NE(watch, nullptr);
                pages = watch->GetPageFrame();
                ASSERT_NE(pages, nullptr);
                pages->SelectStock("2330");
                Frames(2);
            } else {
                pages = ShowFrame(f.menu, f.name);
            }
            ASSERT_NE(pages, nullptr);
            FillDays();
            auto* page = ShowPage<AnalyseLegalUI>(*pages);
            ASSERT_NE(page, nullptr);
            CheckTable(*page, "DetailListBox");
            auto* list = dynamic_cast<ListBox*>(page->GetWidget("DetailListBox"));
            ASSERT_NE(list, nullptr);
            Frames(1);
            const std::vector<int32_t>& widths = list->ColumnWidths();
            ASSERT_EQ(widths.size(), list->Headers.size());
            int64_t total = 0;
            for (int32_t w : widths)
                total += w;
            EXPECT_LE(total, list->Width) << "the last columns scroll out of view";
            EXPECT_EQ(list->FreezeColumns, 0);
            EXPECT_GE(list->Font.size, 12) << "type too small to read";
            Picture("flownarrow-legal-" + WindowTextsName(size) + "-" + f.name);
            CloseWindow();
        }
    }
}

// The chips page on a stock's frame at every window size: the figures of
// the right-hand charts' axes lie clear of the separator at their left
// (none loses its first digit under it), the day's caption over the chart and
// the range caption under the broker's net chart fit their lines, and the
// right half, the stock's K-line, is not titled with the sellers' table.
TEST_F(FlowNarrowFramesTest, ChipsChartFiguresAndCaptionsReadInFullOnTheStockPage)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        auto* watch = ShowMenuPage<CustomStockFrameUI>(0, "CustomStockFrameUI");
        ASSERT_NE(watch, nullptr);
        ViewPageframeUI* pages = watch->GetPageFrame();
        ASSERT_NE(pages, nullptr);
        pages->SelectStock("2330");
        Frames(2);
        FillDays();
        auto* page = ShowPage<AnalyseChipsUI>(*pages);
        ASSERT_NE(page, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (page->GetBars().empty() && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(page->GetBars().empty());
        const Control* separator = page->GetWidget("RightSeperatePanel1");
        const Control* chart = page->GetWidget("RightChartPanel");
        const Control* volume = page->GetWidget("RightVolumePanel");
        ASSERT_TRUE(separator && chart && volume);
        const struct {
            const char* button;
            const char* rightTitle;  // the function button whose caption titles the right half; none: untitled
            const char* caption;     // the caption viewer under test
        } views[] = {{"FuncButton0", nullptr, "PriceViewer"}, {"FuncButton1", "FuncButton5", "StateViewer"}};
        for (const auto& view : views) {
            SCOPED_TRACE(view.button);
            Click(page->GetWidget(view.button));
            Frames(2);
            context->RequestFrame();
            int figures = 0;
            const std::vector<ShapeDisplay::DrawnText> drawn = DrawnTexts();
            // The axis figures and the dates under the charts run into no
            // other text where they meet at the charts' left edge.
            std::vector<ShapeDisplay::DrawnText> corner;
            for (const ShapeDisplay::DrawnText& t : drawn)
                if (t.box.right > separator->Left && t.box.left < chart->Left + 40 && t.box.bottom > chart->Top &&
                    t.box.top < volume->Top + volume->Height)
                    corner.push_back(t);
            for (const std::string& fault : TextFaults(corner, [](const std::string&) { return true; }))
                ADD_FAILURE() << fault;
            for (const ShapeDisplay::DrawnText& t : drawn) {
                const int y = (t.box.top + t.box.bottom) / 2;
                const bool besideCharts = y >= chart->Top - t.box.Height() && y <= volume->Top + volume->Height + 2;
                // The axis figures: texts between the half's left edge and the charts.
                if (!besideCharts || t.box.right > chart->Left + 1 || t.box.right <= separator->Left - 40 ||
                    t.text.find_first_not_of("0123456789.-") != std::string::npos)
                    continue;
                ++figures;
                EXPECT_GE(t.box.left, separator->Left + separator->Width) << t.text << " runs under the separator";
            }
            EXPECT_GE(figures, 5) << "the price axis's figures";
            auto* viewer = dynamic_cast<HTMLViewer*>(page->GetWidget(view.caption));
            ASSERT_NE(viewer, nullptr);
            viewer->Document.Clear();
            viewer->Document.Add("<b>12/16 開 7.93 高 8.06 低 7.75 收 7.91 量 21370</b>");
            viewer->LoadDocument(false, 0);
            EXPECT_LE(viewer->GetContentHeight(), viewer->Height - 2 * viewer->ClientMargin)
                << view.caption << ": its line is cut at the bottom";
            const auto* title = dynamic_cast<Label*>(page->GetWidget("RightNameLabel"));
            ASSERT_NE(title, nullptr);
            const auto* named = view.rightTitle ? dynamic_cast<Button*>(page->GetWidget(view.rightTitle)) : nullptr;
            EXPECT_EQ(title->Caption, named ? named->Caption : std::string());
        }
        Picture("flownarrow-chips-" + WindowTextsName(size));
        CloseWindow();
    }
}

// The chips page's two top-15 tables, the buyers' and the sellers', each
// read as its own side where a person reads them: the caption over the
// table and the table's net column name that side and not the other, at
// every window size.
TEST_F(FlowNarrowFramesTest, EachTopFifteenTableIsTitledByItsOwnSide)
{
    struct Side {
        const char* table;
        std::vector<std::string> names;  // the caption over it, its net column
        const char* other;               // the other side's word
    };
    const Side sides[] = {{"Top15BuyListBox", {"買超券商", "買超"}, "賣"}, {"Top15SellListBox", {"賣超券商", "賣超"}, "買"}};
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        auto* watch = ShowMenuPage<CustomStockFrameUI>(0, "CustomStockFrameUI");
        ASSERT_NE(watch, nullptr);
        ViewPageframeUI* pages = watch->GetPageFrame();
        ASSERT_NE(pages, nullptr);
        pages->SelectStock("2330");
        Frames(2);
        auto* page = ShowPage<AnalyseChipsUI>(*pages);
        ASSERT_NE(page, nullptr);
        Click(page->GetWidget("FuncButton0"));
        Frames(2);
        context->RequestFrame();
        const std::vector<ShapeDisplay::DrawnText> drawn = DrawnTexts();
        for (const Side& side : sides) {
            SCOPED_TRACE(side.table);
            auto* table = dynamic_cast<ListBox*>(page->GetWidget(side.table));
            ASSERT_NE(table, nullptr);
            ASSERT_TRUE(table->Visible);
            // From the caption line above the table down to its header row.
            const int top = table->Top - 2 * table->HeaderHeight;
            const int bottom = table->Top + table->HeaderHeight;
            std::vector<std::string> over;
            for (const ShapeDisplay::DrawnText& t : drawn) {
                const int x = (t.box.left + t.box.right) / 2;
                const int y = (t.box.top + t.box.bottom) / 2;
                if (x >= table->Left && x < table->Left + table->Width && y >= top && y < bottom)
                    over.push_back(t.text);
            }
            for (const std::string& name : side.names)
                EXPECT_NE(std::find(over.begin(), over.end(), name), over.end()) << name << " is not over the table";
            for (const std::string& text : over)
                EXPECT_EQ(text.find(side.other), std::string::npos) << text << " names the other side";
        }
        CloseWindow();
    }
}

// The chips page beside the industry heat map shows one column: its row of
// function, period, range and notice buttons lies within that column, in
// the window, no button over another and every caption in full, in the
// chips view and in the branch view.
TEST_F(FlowNarrowFramesTest, ChipsButtonsLieWithinTheIndustryColumn)
{
    std::vector<std::string> names = {"FuncButton2", "FuncButton3", "FuncButton4", "FuncButton5", "InfoButton",
                                      "TimerButton"};
    for (int i = 0; i < 9; ++i)
        names.push_back("DateTimeButton" + std::to_string(i));
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        ViewPageframeUI* pages = ShowFrame(2, "IndustryPageframeUI");
        ASSERT_NE(pages, nullptr);
        auto* page = ShowPage<AnalyseChipsUI>(*pages);
        ASSERT_NE(page, nullptr);
        const Control* column = page->GetWidget("LeftBasePanel");
        ASSERT_NE(column, nullptr);
        for (const char* view : {"FuncButton2", "FuncButton4"}) {
            SCOPED_TRACE(view);
            Click(page->GetWidget(view));
            Frames(2);
            std::vector<std::string> captions;
            int shown = 0;
            for (const std::string& name : names) {
                auto* button = dynamic_cast<Button*>(page->GetWidget(name.c_str()));
                ASSERT_NE(button, nullptr) << name;
                if (!button->Visible)
                    continue;
                ++shown;
                captions.push_back(button->Caption);
                EXPECT_GE(button->Left, column->Left) << name;
                EXPECT_LE(button->Left + button->Width, column->Left + column->Width) << name;
                EXPECT_LE(button->Left + button->Width, size.width) << name;
            }
            EXPECT_GE(shown, 14);
            for (const std::string& fault : OverlappingControls(*page, names))
                ADD_FAILURE() << fault;
            context->RequestFrame();
            std::vector<ShapeDisplay::DrawnText> texts;
            const int top = page->GetPosition().y;
            for (const ShapeDisplay::DrawnText& t : DrawnTexts())
                if (t.box.top >= top && t.box.bottom <= column->Top)
                    texts.push_back(t);
            for (const std::string& fault : TextFaults(texts, [&captions](const std::string& text) {
                     return std::find(captions.begin(), captions.end(), text) != captions.end();
                 }))
                ADD_FAILURE() << fault;
        }
        CloseWindow();
    }
}

// The chips page beside the industry heat map, in each of its four views
// (the buyers' and the sellers' chips, the buying and the selling brokers):
// every control it shows lies within its one column and within the window,
// the read-outs of the stock page's right half (the K-line's day line above
// it) included: one that stayed at its stock-page place stood past the
// window's right edge.
TEST_F(FlowNarrowFramesTest, ChipsControlsLieWithinTheIndustryColumn)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        ViewPageframeUI* pages = ShowFrame(2, "IndustryPageframeUI");
        ASSERT_NE(pages, nullptr);
        auto* page = ShowPage<AnalyseChipsUI>(*pages);
        ASSERT_NE(page, nullptr);
        const Control* column = page->GetWidget("LeftBasePanel");
        ASSERT_NE(column, nullptr);
        for (const char* view : {"FuncButton2", "FuncButton3", "FuncButton4", "FuncButton5"}) {
            SCOPED_TRACE(view);
            Click(page->GetWidget(view));
            Frames(2);
            const YRProject& project = page->GetProject();
            int shown = 0;
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const YRObject* object = project.GetObject(i);
                const Control* c = object->GetControl();
                if (!c || !c->Visible || c->Width <= 0 || c->Height <= 0)
                    continue;
                ++shown;
                const std::string& name = object->GetName();
                EXPECT_GE(c->Left, column->Left - 1) << name;
                EXPECT_LE(c->Left + c->Width, column->Left + column->Width + 1) << name;
                EXPECT_GE(c->Top, 0) << name;
                EXPECT_LE(c->Left + c->Width, size.width) << name;
                EXPECT_LE(c->Top + c->Height, size.height) << name;
            }
            EXPECT_GE(shown, 10);
        }
        CloseWindow();
    }
}

}  // namespace
