// The industry page in the signed-in window at the window sizes that matter,
// on the program's layouts: its buttons and the analysis page buttons beside
// it read in full without covering one another, and the rows of the sector
// list show name, amount and change side by side, clear of the bar. The
// analysis page buttons lie in two rows, in reading order, and the pages a
// stock lacks leave no gap between the buttons of a row. Long stock names in
// the list beside it keep clear of the marks after them.
#include "source/market/gamecenter.h"
#include "support/pageareatexts.h"

#include "Vexo/widgets/checkbox.h"
#include "source/charts/analysekui.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/stringids.h"
#include "source/flow/analysepriceui.h"
#include "source/fundamentals/analyseshareholderui.h"
#include "source/lists/customstockframeui.h"
#include "source/lists/customviewstockui.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/overview/industrypageframeui.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/schoolrealtimepanelui.h"

#include <iterator>
#include <map>
#include <set>

namespace {

class IndustryPageFitTest : public PageAreaTextsTest {
protected:
    IndustryPageframeUI* ShowIndustry() { return ShowMenuPage<IndustryPageframeUI>(2, "IndustryPageframeUI"); }
    // Sectors of every width the list meets: long names, amounts in 億 and
    // 萬, changes of two digits either way.
    void FillSectors(IndustryPageframeUI& page)
    {
        const struct {
            const char* name;
            float amount;
            float change;
        } sectors[] = {
            {"半導體設備", 9.377e9f, 29.4f}, {"Sector 19", 8.541e9f, -28.6f}, {"綠電儲能", 5.569e5f, -12.0f},
            {"Sector 08", 4.1e9f, 3.0f},     {"高股息", -6.73e8f, -19.0f},    {"電商物流", -9.5e5f, 25.0f},
        };
        center->SectorLongRankingList(page.GetKind())->Clear();
        for (const auto& s : sectors) {
            auto* record = new GameCenter::Industry;
            record->key = s.name;
            record->name = s.name;
            record->stat60 = s.amount;
            record->stat160 = s.change;
            center->SectorLongRankingList(page.GetKind())->Append(record);
        }
        UIEvent event;
        event.id = GameCenter::kMsgSectorShortRanking;
        bool handled = false;
        page.OnEvent(event, &handled);
        Frames(2);
    }
    static std::vector<std::string> ButtonNames()
    {
        std::vector<std::string> names{"AddButton"};
        for (int i = 0; i < IndustryPageframeUI::kClassifications; ++i)
            names.push_back("FuncButton" + std::to_string(i));
        for (int i = 0; i < IndustryPageframeUI::kPeriods; ++i)
            names.push_back("DayButton" + std::to_string(i));
        for (int i = 0; i < IndustryPageframeUI::kSortKinds; ++i)
            names.push_back("SortButton" + std::to_string(i));
        for (int i = 0; i < 18; ++i)
            names.push_back("PageButton" + std::to_string(i));
        return names;
    }
};

TEST_F(IndustryPageFitTest, ButtonsAndRowsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        IndustryPageframeUI* page = ShowIndustry();
        ASSERT_NE(page, nullptr);
        FillSectors(*page);
        ASSERT_FALSE(page->GetRows().empty());

        std::set<std::string> mine;
        for (const std::string& name : ButtonNames()) {
            const YRObject* object = page->GetProject().FindObject(name);
            ASSERT_NE(object, nullptr) << name;
            if (auto* button = dynamic_cast<Button*>(object->GetControl()))
                mine.insert(button->Caption);
        }
        for (const auto& row : page->GetRows()) {
            mine.insert(row->name);
            mine.insert(row->amountText);
            mine.insert(row->changeText);
        }
        // The heat map repeats the names in its cells, which are as small as
        // their sectors: only the list and the buttons are read here.
        const Control* map = page->GetWidget("IndustryRatePanel");
        ASSERT_NE(map, nullptr);
        // The main frame's own strips above the page name sectors too.
        const int pageTop = page->GetPosition().y;
        auto inList = [map, pageTop](const ShapeDisplay::DrawnText& t) {
            if (t.box.bottom <= pageTop)
                return false;
            const bool inMap = t.clipping && std::abs(t.clip.left - map->Left) <= 1 &&
                               std::abs(t.clip.top - map->Top) <= 1 &&
                               std::abs(t.clip.right - (map->Left + map->Width)) <= 1;
            return !inMap;
        };
        std::vector<ShapeDisplay::DrawnText> texts;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts())
            if (inList(t))
                texts.push_back(t);
        for (const std::string& fault : TextFaults(texts, [&mine](const std::string& s) { return mine.count(s) > 0; }))
            ADD_FAILURE() << fault;
        for (const std::string& fault : OverlappingControls(*page, ButtonNames()))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

TEST_F(IndustryPageFitTest, PageButtonsCloseUpWithinTheirRowsInReadingOrder)
{
    OpenWindow({1536, 864});
    if (HasFatalFailure())
        return;
    IndustryPageframeUI* page = ShowIndustry();
    ASSERT_NE(page, nullptr);
    // A listed stock has no convertible-bond page: one button of the lower
    // row is hidden.
    page->SelectStock("2330");
    Frames(2);
    ASSERT_EQ(page->GetPageButtonCount(), 19);
    std::vector<const Control*> shown;
    for (int i = 0; i < page->GetPageButtonCount(); ++i) {
        const Control* button = page->GetPageButton(i);
        ASSERT_NE(button, nullptr);
        if (button->Visible)
            shown.push_back(button);
    }
    EXPECT_EQ(shown.size(), 18u);
    std::set<int> rows;
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
        const Control& a = *shown[i];
        const Control& b = *shown[i + 1];
        rows.insert(a.Top);
        EXPECT_LE(a.Top, b.Top) << i;
        if (a.Top == b.Top) {
            EXPECT_EQ(a.Left + a.Width, b.Left) << i;
        }
    }
    EXPECT_EQ(rows.size(), 2u);
    // Both rows end at the right edge of the page area.
    EXPECT_EQ(shown[9]->Left + shown[9]->Width, shown.back()->Left + shown.back()->Width);
}

// The chart pages in the page area beside the heat map, narrower than the
// pages' own shape: their charts and bars reach down to the area's foot,
// not fitted to its width with a blank band under them.
TEST_F(IndustryPageFitTest, ChartPagesReachTheFootOfThePageArea)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        for (const char* caption : {"走勢", "K線", "多空", "達標", "處置"}) {
            SCOPED_TRACE(caption);
            IndustryPageframeUI* frame = ShowIndustry();
            ASSERT_NE(frame, nullptr);
            CustomUI* page = ShowPageOf(frame, caption);
            ASSERT_NE(page, nullptr);
            const ShapeRect area = frame->GetPageAreaRect();
            ASSERT_GT(area.bottom - area.top, 0);
            // The lowest control the page shows, its background aside.
            int lowest = area.top;
            const YRProject& project = page->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                const YRObject* object = project.GetObject(i);
                const Control* control = object->GetControl();
                if (!control || !control->Visible || control == page->GetBackgroundControl() ||
                    object->GetName() == "BgPanel")
                    continue;
                lowest = std::max(lowest, control->Top + control->Height);
            }
            EXPECT_GE(lowest, area.bottom - (area.bottom - area.top) / 20)
                << "the page ends at " << lowest << " in an area " << area.top << ".." << area.bottom;
        }
        CloseWindow();
    }
}

// A five-character stock name in the sector's stock list beside the page
// is set smaller rather than running into the H/L marks after it.
TEST_F(IndustryPageFitTest, LongStockNamesStayClearOfTheirMarks)
{
    const std::string name = "鈞澄半導體";
    StockPreset* preset = StockPreset::Find("2330");
    ASSERT_NE(preset, nullptr);
    preset->Name = name;
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        IndustryPageframeUI* page = ShowIndustry();
        ASSERT_NE(page, nullptr);
        auto* list = dynamic_cast<CustomViewStockUI*>(page->GetListView());
        ASSERT_NE(list, nullptr);
        list->ClearRows();
        list->SetSymbols({"2330"}, true);
        Frames(2);
        context->RequestFrame();
        std::vector<ShapeDisplay::DrawnText> texts;
        int names = 0;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts())
            if (t.box.right <= list->GetPosition().x + list->GetClientSize().x && (t.text == name || t.text == "H" || t.text == "L")) {
                texts.push_back(t);
                names += t.text == name;
            }
        EXPECT_EQ(names, 1);
        for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

// The financial report's charts in the page area beside the heat map: the
// period captions under the first and last columns read in full inside the
// chart's clip, not cut by its edges.
TEST_F(IndustryPageFitTest, ReportChartCaptionsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        auto* report = dynamic_cast<AnalyseReportUI*>(ShowPageOf(ShowIndustry(), "財報"));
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
            // The captions below the panel, centred on its columns.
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

// The chip grid beside the intraday chart in the page area beside the heat
// map: the net amount of a stock sold far more than bought, tens of
// thousands of millions, reads in full in its cell, as do wide chip figures.
TEST_F(IndustryPageFitTest, ChipGridFiguresReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        IndustryPageframeUI* page = ShowIndustry();
        ASSERT_NE(page, nullptr);
        page->SelectStock("2330");
        Frames(2);
        auto* chart = dynamic_cast<AnalyseRealtimeChartUI*>(page->GetActivePage());
        ASSERT_NE(chart, nullptr);
        SchoolRealtimePanelUI* school = chart->GetSchoolPanel();
        ASSERT_NE(school, nullptr);
        ASSERT_EQ(school->GetStock(), "2330");
        ListBox* grid = school->GetInfoList();
        ASSERT_NE(grid, nullptr);

        center->StockChipList().Clear();
        auto* chip = new GameCenter::StockChipData;
        chip->key = "2330";
        chip->text2 = "2026/12/11 09:30";
        chip->value3 = -123456;
        chip->value4 = 98765;
        chip->value5 = -45678;
        chip->value6 = -23456;
        chip->value8 = 34567;
        chip->value9 = -12345;
        chip->value10 = 56789;
        chip->value11 = -4321;
        chip->valueB10 = 123456;
        center->StockChipList().Append(chip);
        // The feed's stock: 8410 lots bought and 40000 sold at 791, a net
        // amount of -24987.69 millions. The feed is never connected.
        BrisvaneStockStomp feed;
        auto made = std::make_unique<BrisvaneStock>();
        BrisvaneStock* stock = made.get();
        feed.AddSubscription("2330", std::move(made));
        stock->SetKey("sub-2330");
        ASSERT_TRUE(stock->ParseBody(R"({"exchange":"TWSE","tradingSession":2,"bullBearRefPx":"870.10,711.90,791.00",)"
                                     R"("match":"791.00,1,1,791.00,20261211103000,790.00,791.00,1"})"));
        stock->SetSellBuy(R"({"sell":"40000","buy":"8410","total":"48410"})");
        school->UpdateInfoRows();
        const std::string amount = school->GetInfoRow(4).text;
        ASSERT_EQ(amount.rfind("-24987.69", 0), 0u) << amount;

        std::set<std::string> figures;
        for (int i = 0; i < SchoolRealtimePanelUI::kInfoRows; ++i)
            figures.insert(school->GetInfoRow(i).text);
        figures.insert(school->GetLead().text);
        const auto texts = TextsIn(AreaOf(*grid), [&figures](const std::string& s) { return figures.count(s) > 0; });
        EXPECT_GE(texts.size(), static_cast<size_t>(SchoolRealtimePanelUI::kInfoRows));
        for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

// The shareholder page in the page area beside the heat map: its three
// summaries of the newest week, the first of them three lines long with
// holders in tens of thousands, read in full inside their viewers.
TEST_F(IndustryPageFitTest, HolderSummariesReadInFullAtEachSize)
{
    // Ten weeks, oldest first; holders fall by thousands a week and the
    // shares held grow.
    const char* fridays[] = {"20261009", "20261016", "20261023", "20261030", "20261106",
                             "20261113", "20261120", "20261127", "20261204", "20261211"};
    const int weeks = static_cast<int>(sizeof fridays / sizeof fridays[0]);
    auto fill = [&] {
        auto& candles = center->CandleList(GameCenter::kCandleWeek);
        auto& distribution = center->HoldingDistributionList();
        auto& insiders = center->SupervisorList();
        candles.Clear();
        distribution.Clear();
        insiders.Clear();
        for (int w = 0; w < weeks; ++w) {
            auto* candle = new GameCenter::CandleChartData;
            candle->key = fridays[w];
            candle->close = 780.0f + static_cast<float>(w);
            candle->high = candle->close + 8.0f;
            candle->low = candle->close - 8.0f;
            candles.Append(candle);
            auto* insider = new GameCenter::SupervisorData;
            insider->key = fridays[w];
            insider->value2 = 400000 + 1371 * w;
            insider->value3 = 500000 - 9853 * w;
            insider->value4 = 300000 + 17 * w;
            insider->value5 = 25930380;
            insiders.Append(insider);
        }
        center->SetCandleSymbol(GameCenter::kCandleWeek, "2330");
        for (int w = weeks; w-- > 0;) {
            auto* record = new GameCenter::ShareHoldingDistribution;
            record->key = fridays[w];
            record->value3 = 1371234 - 23342 * w;
            record->value4 = 25930380;
            for (int k = 0; k < 15; ++k) {
                record->levels[k][0] = static_cast<float>(5837 + 4668 * (weeks - 1 - w));
                record->levels[k][1] = static_cast<float>(100000 * (k + 1) + 913 * w);
                record->levels[k][2] = static_cast<float>(k + 1) / 1.9f + 0.37f * static_cast<float>(w * (k % 3));
            }
            distribution.Append(record);
        }
    };
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        auto* holders = dynamic_cast<AnalyseShareholderUI*>(ShowPageOf(ShowIndustry(), "股東"));
        ASSERT_NE(holders, nullptr);
        fill();
        holders->BuildWeekRows();
        ASSERT_EQ(holders->GetWeekRows().size(), static_cast<size_t>(weeks));
        for (const char* name : {"Description0", "Description1", "Description2"}) {
            SCOPED_TRACE(name);
            auto* viewer = dynamic_cast<HTMLViewer*>(holders->GetWidget(name));
            ASSERT_NE(viewer, nullptr);
            ASSERT_TRUE(viewer->Visible);
            EXPECT_LE(viewer->GetContentHeight(), viewer->Height);
            const auto texts = TextsIn(AreaOf(*viewer), [](const std::string&) { return true; });
            EXPECT_FALSE(texts.empty());
            for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
                ADD_FAILURE() << fault;
        }
        CloseWindow();
    }
}

// The K-line page's row of overlay check boxes in the page area beside
// the heat map: every offered box's caption reads in full inside the row, none
// runs past its right end.
TEST_F(IndustryPageFitTest, OverlayCaptionsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        auto* chart = dynamic_cast<AnalyseKUI*>(ShowPageOf(ShowIndustry(), "K線"));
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
        // Beside the heat map the row closes up to hold all its boxes.
        std::set<std::string> shown;
        for (const ShapeDisplay::DrawnText& t : texts)
            shown.insert(t.text);
        EXPECT_EQ(shown, captions);
        for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

}  // namespace

// The heat map with fifteen sectors whose weights fall off quickly, so that
// its last cells are narrow or low: every text a cell shows is a whole name,
// half a name on a line of its own, or the change, inside that cell and in
// type no smaller than three quarters of the map's own; a cell too small
// for that shows nothing, and the large cells show name and change.
TEST_F(IndustryPageFitTest, HeatMapCellsShowWholeNamesOrNothing)
{
    const char* names[] = {"紡織",     "鋼鐵",     "水泥", "造紙",     "食品",     "橡膠",     "化學",   "電器電纜",
                           "電機",     "玻璃陶瓷", "塑膠", "生技醫療", "電腦週邊", "其他電子", "通信網路"};
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        IndustryPageframeUI* page = ShowIndustry();
        ASSERT_NE(page, nullptr);
        center->SectorLongRankingList(page->GetKind())->Clear();
        float amount = 9e9f;
        for (size_t i = 0; i < std::size(names); ++i, amount *= 0.7f) {
            auto* record = new GameCenter::Industry;
            record->key = record->name = names[i];
            record->stat60 = i % 2 ? -amount : amount;
            record->stat160 = i % 2 ? -0.72f : 1.31f;
            center->SectorLongRankingList(page->GetKind())->Append(record);
        }
        UIEvent event;
        event.id = GameCenter::kMsgSectorShortRanking;
        bool handled = false;
        page->OnEvent(event, &handled);
        Frames(2);
        const Control* map = page->GetWidget("IndustryRatePanel");
        const auto* label = dynamic_cast<const Label*>(page->GetWidget("HintLabel"));
        ASSERT_NE(map, nullptr);
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(page->GetCells().size(), std::size(names));
        const int smallest = (label->Font.size * 3 + 3) / 4;

        std::vector<std::string> shownIn(page->GetCells().size());
        for (const ShapeDisplay::DrawnText& t : TextsIn(AreaOf(*map), [](const std::string&) { return true; })) {
            const int x = (t.box.left + t.box.right) / 2, y = (t.box.top + t.box.bottom) / 2;
            size_t at = shownIn.size();
            for (size_t c = 0; c < page->GetCells().size(); ++c) {
                const TreemapRect& r = page->GetCells()[c];
                if (x >= map->Left + r.x0 && x < map->Left + r.x1 && y >= map->Top + r.y0 && y < map->Top + r.y1)
                    at = c;
            }
            ASSERT_LT(at, shownIn.size()) << t.text;
            const TreemapRect& r = page->GetCells()[at];
            const auto& row = *page->GetRows()[static_cast<size_t>(r.id)];
            const bool whole = t.text == row.name || t.text == "(" + row.changeText + ")" ||
                               (row.name.find(t.text) != std::string::npos && t.text.size() * 2 >= row.name.size() - 3);
            EXPECT_TRUE(whole) << t.text << " in the cell of " << row.name;
            EXPECT_GE(t.size, smallest) << t.text << " in the cell of " << row.name;
            EXPECT_TRUE(t.box.left >= map->Left + r.x0 - 1 && t.box.right <= map->Left + r.x1 + 1)
                << t.text << " runs out of its cell: " << t.box.left << ".." << t.box.right << " in "
                << map->Left + r.x0 << ".." << map->Left + r.x1;
            if (t.text != "(" + row.changeText + ")")
                shownIn[at] += t.text;
        }
        // A name shown is shown whole: its lines together make it.
        for (size_t c = 0; c < shownIn.size(); ++c) {
            const auto& row = *page->GetRows()[static_cast<size_t>(page->GetCells()[c].id)];
            if (!shownIn[c].empty())
                EXPECT_EQ(shownIn[c], row.name);
        }
        // The largest sectors' cells have room for all of it.
        for (size_t c = 0; c < 3; ++c) {
            const auto& row = *page->GetRows()[static_cast<size_t>(page->GetCells()[c].id)];
            EXPECT_EQ(shownIn[c], row.name);
        }
        CloseWindow();
    }
}

namespace {

// The order book a page shows beside its chart, null when it has none.
CustomUI* BookOf(CustomUI* page)
{
    if (page)
        for (UI* child : page->GetChildren().Snapshot())
            if (std::string(child->GetClassName()) == "FivePriceViewUI")
                return dynamic_cast<CustomUI*>(child);
    return nullptr;
}

ShapeRect ScreenArea(const UI& ui)
{
    return ShapeRect(ui.GetPosition().x, ui.GetPosition().y, ui.GetPosition().x + ui.GetClientSize().x,
                     ui.GetPosition().y + ui.GetClientSize().y);
}

}  // namespace

// The order book beside the price-volume chart, in the narrow page area
// beside the heat map: its type is no smaller than the same book's in the
// watch list's page frame at the same window size (it follows its column's
// width, which the narrow area would halve), and its texts still fit, none
// cut or over another.
TEST_F(IndustryPageFitTest, OrderBooksKeepTheirTypeBesideTheHeatMap)
{
    const char* const captions[] = {"價量"};
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        auto smallestIn = [this](CustomUI* book, std::vector<ShapeDisplay::DrawnText>* texts) {
            *texts = TextsIn(ScreenArea(*book), [](const std::string&) { return true; });
            int smallest = 0;
            for (const ShapeDisplay::DrawnText& t : *texts)
                if (smallest == 0 || t.size < smallest)
                    smallest = t.size;
            return smallest;
        };
        std::map<std::string, int> wide;
        auto* stocks = ShowMenuPage<CustomStockFrameUI>(0, "CustomStockFrameUI");
        ASSERT_NE(stocks, nullptr);
        for (const char* caption : captions) {
            CustomUI* book = BookOf(ShowPageOf(stocks->GetPageFrame(), caption));
            ASSERT_NE(book, nullptr) << caption;
            Frames(2);
            std::vector<ShapeDisplay::DrawnText> texts;
            wide[caption] = smallestIn(book, &texts);
            ASSERT_GT(wide[caption], 0) << caption;
        }
        IndustryPageframeUI* frame = ShowIndustry();
        ASSERT_NE(frame, nullptr);
        for (const char* caption : captions) {
            SCOPED_TRACE(caption);
            CustomUI* book = BookOf(ShowPageOf(frame, caption));
            ASSERT_NE(book, nullptr);
            Frames(2);
            std::vector<ShapeDisplay::DrawnText> texts;
            EXPECT_GE(smallestIn(book, &texts), wide[caption] - 1);
            for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
                ADD_FAILURE() << fault;
        }
        CloseWindow();
    }
}

// The price-volume page beside the heat map: its read-out of a minute, as
// wide as a four-digit price near its limit and a large volume make it, and
// the level line under it read in full on their own two lines, at each size
// and after the window was resized, not wrapped onto a third line that the
// chart below cuts off.
TEST_F(IndustryPageFitTest, PriceReadOutKeepsToItsLinesAtEachSize)
{
    const struct {
        WindowTextsSize open;
        WindowTextsSize resized;  // 0 x 0: not resized
    } cases[] = {
        {{1280, 800}, {0, 0}},
        {{1536, 864}, {0, 0}},
        {{1920, 1080}, {0, 0}},
        {{1280, 800}, {1920, 1080}},
        {{1920, 1080}, {1536, 864}},
    };
    const float reference = 987.0f;
    const std::string minute = StringPreset::GetString(
        StringId::kPriceMinuteLine, "13:25", FormatPriceChange(reference, 1085.0f, true, true, true, false), 98765,
        FormatPriceChange(reference, 1076.5f, false, true, true, false));
    const std::string level = StringPreset::GetString(
        StringId::kPriceLevelLine, FormatPriceChange(reference, 1080.0f, false, false, true, false), 54321, 12.34);
    for (const auto& c : cases) {
        SCOPED_TRACE(WindowTextsName(c.open) + (c.resized.width ? " resized to " + WindowTextsName(c.resized) : ""));
        OpenWindow(c.open);
        if (HasFatalFailure())
            return;
        if (c.resized.width) {
            context->Resize(c.resized.width, c.resized.height, false);
            Frames(3);
        }
        auto* price = dynamic_cast<AnalysePriceUI*>(ShowPageOf(ShowIndustry(), "價量"));
        ASSERT_NE(price, nullptr);
        auto* readOut = dynamic_cast<HTMLViewer*>(price->GetWidget("Description"));
        ASSERT_NE(readOut, nullptr);
        readOut->Document.Clear();
        readOut->Document.Add(minute);
        readOut->Document.Add(level);
        price->LoadReadOut();
        ASSERT_NE(readOut->GetDocument(), nullptr);
        EXPECT_EQ(readOut->GetDocument()->GetLines().size(), 2u) << "the read-out is " << readOut->Width << " wide";
        const auto texts = TextsIn(AreaOf(*readOut), [](const std::string&) { return true; });
        EXPECT_FALSE(texts.empty());
        for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

// The falling column of the sector list ends clear of the list's scroll
// bar, whose top button would otherwise sit on the first row's change figure.
TEST_F(IndustryPageFitTest, ChangeFiguresStayClearOfTheScrollBarAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        IndustryPageframeUI* page = ShowIndustry();
        ASSERT_NE(page, nullptr);
        FillSectors(*page);
        const Control* bar = page->GetWidget("ScrollBar3");
        const Control* list = page->GetWidget("IndustryListPanel");
        ASSERT_TRUE(bar && list);
        std::set<std::string> falling;
        for (const auto& row : page->GetRows())
            if (row->height > 0 && row->x > 0)
                falling.insert(row->changeText);
        ASSERT_FALSE(falling.empty());
        int seen = 0;
        for (const ShapeDisplay::DrawnText& t :
             TextsIn(AreaOf(*list), [&falling](const std::string& s) { return falling.count(s) > 0; })) {
            EXPECT_LE(t.box.right, bar->Left - 2) << t.text << " ends at " << t.box.right << ", the bar starts at "
                                                  << bar->Left;
            ++seen;
        }
        EXPECT_EQ(seen, static_cast<int>(falling.size()));
        CloseWindow();
    }
}
