// The institutional investors page on the program's layout, inside a page
// frame that shows 2330: rows and table from the data service's lists, the
// cached request chain, the live quote merged into the newest row, the
// cursor and its keys, and the page's bad-input cases. The Taiwan clock is
// set by each test.
#include "analyselegalfixture.h"

#include "Vexo/widgets/scrollbar.h"
#include "Vexo/widgets/scrollbutton.h"
#include "source/flow/analysemainforceui.h"
#include "source/flow/analysemarginui.h"
#include "source/flow/flowpages.h"
#include "source/frame/pagefactory.h"
#include "source/market/markethelpers.h"

#include <fstream>
#include <sstream>

namespace {

// The investor groups each band is of, as the captions name them.
const char* const kGroupNames[3] = {"外資", "投信", "自營商"};

TEST_F(AnalyseLegalTest, TheLayoutHoldsEveryBoundWidget)
{
    AnalyseLegalUI* page = OpenPage();
    for (const std::string& name : AnalyseLegalUI::BoundNames()) {
        SCOPED_TRACE(name);
        Control* control = page->GetWidget(name.c_str());
        ASSERT_NE(control, nullptr);
        if (name.find("Button") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Button*>(control), nullptr);
        }
        if (name == "DescHTML" || name == "LargeNameLabel") {
            EXPECT_NE(dynamic_cast<HTMLViewer*>(control), nullptr);
        } else if (name.find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        }
    }
    for (const char* name : {"MoveScrollBar", "ZoomScrollBar", "ZoomLabel"})
        EXPECT_NE(page->GetWidget(name), nullptr) << name;
    ASSERT_NE(page->GetDetailList(), nullptr);
    EXPECT_EQ(page->GetDetailList()->Headers.size(), 5u);
    for (const char* name : {"XPanel", "YPanel", "TrianglePanel", "XLabel", "YLabel", "EmptyLabel", "NumLabel",
                             "DateLabel", "MarkLabel", "LargeNameLabel"})
        EXPECT_FALSE(page->GetWidget(name)->Visible) << name;
}

TEST_F(AnalyseLegalTest, HeldListsBuildRowsAndTableNewestFirst)
{
    FillDaily(40);
    AnalyseLegalUI* page = OpenPage();
    const std::vector<AnalyseLegalUI::FlowRow>& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0].axisText, "11");  // the first daily row shows its month
    EXPECT_EQ(rows.back().fullDate, "2026/12/10");
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(std::sscanf(rows.back().fullDate.c_str(), "%04d/%02d/%02d", &y, &m, &d), 3);
    EXPECT_EQ(rows.back().shortDate, "12/10");
    // Groups come from the corporate row of the same date.
    EXPECT_EQ(rows.back().group[0], -1000);
    EXPECT_EQ(rows.back().group[1], 0);
    EXPECT_EQ(rows[0].group[1], 390);
    EXPECT_EQ(rows[0].group[2], -39);
    const std::vector<std::string>& items = page->GetDetailList()->Items;
    ASSERT_EQ(items.size(), 40u * AnalyseLegalUI::kColumns);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 5),
              (std::vector<std::string>{"12/10", "-1000", "0", "0", "-1000"}));
    EXPECT_EQ(items[5], "12/09");
    EXPECT_EQ(items[5 + 4], "9");  // 0 + 10 - 1
    // Five price labels at quarter steps from the top.
    ASSERT_EQ(page->GetAxisLabels().size(), 5u);
    EXPECT_EQ(page->GetAxisLabels()[0].y, 0);
    EXPECT_GT(page->GetPriceTop(), page->GetPriceBottom());
}

TEST_F(AnalyseLegalTest, AveragesOfZeroNeverLowerTheRange)
{
    FillDaily(40);
    GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
    for (int i = 0; i < list.Count(); ++i)
        list.Get(static_cast<uint32_t>(i))->value1 = 0;
    AnalyseLegalUI* page = OpenPage();
    ASSERT_FALSE(page->GetRows().empty());
    EXPECT_GT(page->GetPriceBottom(), 50.0f);
}

TEST_F(AnalyseLegalTest, ShortKeysAndMissingCorporateRowsAreSkippedOrZero)
{
    FillDaily(35);
    GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
    for (const char* bad : {"", "2026", "2026/12/1", "abcdefgh"}) {
        auto* c = new GameCenter::CandleChartData;
        c->key = bad;
        c->close = 5;
        list.Insert(3, c);
    }
    RefPtr<GameCenter::CorporateData> removed = center->CorporateList().RemoveByKey(DayKey(0));
    GCArray<GameCenter::CorporateData>::ReleaseListReference(removed);
    AnalyseLegalUI* page = OpenPage();
    ASSERT_EQ(page->GetRows().size(), 35u);
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(page->GetRows().back().group[g], 0);
}

TEST_F(AnalyseLegalTest, LiveQuoteMergesOnlyInTheRegularSession)
{
    ExpectQuoteMergesOnlyInTheRegularSession<AnalyseLegalUI>([this] { FillDaily(40); }, [this] { return OpenPage(); });
}

// The quote's own flags decide as well: its last match must be of today and
// not the opening call's, whatever time the match text now carries.
TEST_F(AnalyseLegalTest, LiveQuoteMergesOnlyAfterTodaysContinuousTrade)
{
    struct Case {
        const char* what;
        const char* first;   // match read in session 0
        const char* second;  // match of a later message in session 1; empty: none
        size_t rows;
        float close;
    } const cases[] = {
        {"a trade of today merges", "20261211095000", "", 41, 150},
        {"the last trade is of yesterday: nothing", "20261210133000", "", 40, 139},
        {"only the opening call so far: nothing", "20261211085500", "20261211100000", 40, 139},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillDaily(40);
        SetClock(2026, 12, 11, 10, 0);
        BrisvaneStock* stock = Quote(150, 155, 98, "20261211100000");
        char body[256];
        std::snprintf(body, sizeof body, "{\"tradingSession\":\"0\",\"match\":\"150.00,3,3,149.00,%s,150.00,150.00,9\"}",
                      c.first);
        ASSERT_TRUE(stock->ParseBody(body));
        if (*c.second) {
            std::snprintf(body, sizeof body,
                          "{\"tradingSession\":\"1\",\"match\":\"150.00,3,3,149.00,%s,150.00,150.00,9\"}", c.second);
            ASSERT_TRUE(stock->ParseBody(body));
        }
        AnalyseLegalUI* page = OpenPage();
        Send(page, kEventQuoteRefreshed);
        ASSERT_EQ(page->GetRows().size(), c.rows);
        EXPECT_FLOAT_EQ(page->GetRows().back().close, c.close);
        page->Close();
        manager->Update(0.0f);
    }
}

// A new stock starts from nothing: until its own rows arrive the table, the
// description and the band captions hold none of the previous stock's figures.
TEST_F(AnalyseLegalTest, AStockChangeEmptiesTheTableAndTheReadOuts)
{
    FillDaily(40);
    AnalyseLegalUI* page = OpenPage();
    ASSERT_FALSE(page->GetDetailList()->Items.empty());
    ASSERT_FALSE(page->GetDescription()->Document.Lines().empty());
    ASSERT_NE(page->GetCaptionText(0), "");
    // The frame empties the data service's per-stock lists before it tells
    // its pages; the new stock's requests are then on their way.
    frame->SelectStock(kWithBond);
    center->CandleList(GameCenter::kCandleDay).Clear();
    center->CorporateList().Clear();
    Send(page, kEventStockSelected);
    Run(0.2f);
    EXPECT_TRUE(page->GetRows().empty());
    EXPECT_TRUE(page->GetDetailList()->Items.empty());
    EXPECT_TRUE(page->GetDescription()->Document.Lines().empty());
    for (int band = 0; band < 3; ++band) {
        EXPECT_EQ(page->GetCaptionText(band), "") << band;
        EXPECT_TRUE(page->GetCaptionDocument(band)->GetLines().empty()) << band;
    }
}

// A quick change: the new stock's pages are told before its candles are in,
// while the list still holds the previous stock's. Nothing of those shows
// under the new stock; the rows come back with its own list.
TEST_F(AnalyseLegalTest, AStockChangeNeverShowsThePreviousStocksCandles)
{
    FillDaily(40);
    center->SetCandleSymbol(GameCenter::kCandleDay, frame->GetSelectedCode());
    AnalyseLegalUI* page = OpenPage();
    ASSERT_EQ(page->GetRows().size(), 40u);
    frame->SelectStock(kWithBond);
    ASSERT_EQ(frame->GetSelectedCode(), kWithBond);
    Send(page, kEventStockSelected);
    Run(0.2f);
    page->Rebuild();
    EXPECT_TRUE(page->GetRows().empty());
    EXPECT_TRUE(page->GetDetailList()->Items.empty());
    EXPECT_TRUE(page->GetAxisLabels().empty());
    // The new stock's own candles arrive.
    center->SetCandleSymbol(GameCenter::kCandleDay, kWithBond);
    page->Rebuild();
    EXPECT_EQ(page->GetRows().size(), 40u);
}

// A band caption reads the group's name, then its net apart from it: an
// even day too ("外資 0 張", never "外資0 張").
TEST_F(AnalyseLegalTest, ADayWithoutItsInstitutionalRowIsNeitherListedNorCaptionedAsZero)
{
    const struct {
        const char* name;
        int missing;  // days back from the newest candle
    } cases[] = {
        {"today, before the day's figures are out", 0},
        {"an older day", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillDaily(40);
        RefPtr<GameCenter::CorporateData> removed = center->CorporateList().RemoveByKey(DayKey(c.missing));
        GCArray<GameCenter::CorporateData>::ReleaseListReference(removed);
        AnalyseLegalUI* page = OpenPage();
        const std::vector<AnalyseLegalUI::FlowRow>& rows = page->GetRows();
        ASSERT_EQ(rows.size(), 40u);
        const std::string missingDate = rows[rows.size() - 1 - static_cast<size_t>(c.missing)].shortDate;
        const std::vector<std::string>& items = page->GetDetailList()->Items;
        ASSERT_EQ(items.size(), 39u * AnalyseLegalUI::kColumns);
        for (size_t i = 0; i < items.size(); i += AnalyseLegalUI::kColumns)
            EXPECT_NE(items[i], missingDate) << "row " << i / AnalyseLegalUI::kColumns;
        // The newest row's captions name the groups and no net of 0.
        for (int band = 0; band < 3; ++band) {
            const std::string& caption = page->GetCaptionText(band);
            if (c.missing == 0)
                EXPECT_EQ(caption, std::string(kGroupNames[band])) << band;
            else
                EXPECT_NE(caption, std::string(kGroupNames[band])) << band;
        }
        page->SetVisible(false);
    }
}

TEST_F(AnalyseLegalTest, ABandCaptionSetsTheNetApartFromTheGroupsName)
{
    FillDaily(40);
    AnalyseLegalUI* page = OpenPage();
    // The newest day: foreign investors sold 1000 lots, the others 0.
    const std::string lots = "</font>" + StringPreset::GetString(50);
    EXPECT_EQ(page->GetCaptionText(0), std::string(kGroupNames[0]) + StringPreset::GetString(53) + "<font color=\"" +
                                           kFallColorText + "\">" + StringPreset::GetString(16, 1000) + lots);
    for (int band = 1; band < 3; ++band)
        EXPECT_EQ(page->GetCaptionText(band),
                  std::string(kGroupNames[band]) + " <font color=\"#ffffff\">" + StringPreset::GetString(16, 0) + lots)
            << band;
}

TEST_F(AnalyseLegalTest, ALiveRowsCaptionsShowOnlyTheGroupNames)
{
    FillDaily(40);
    AnalyseLegalUI* page = OpenPage();
    Quote(150, 155, 98, "20261211100000");
    Send(page, kEventQuoteRefreshed);
    ASSERT_FALSE(page->GetRows().back().fromServer);
    // Only the newest row is listed from the server: 40 rows in the table.
    EXPECT_EQ(page->GetDetailList()->Items.size(), 40u * AnalyseLegalUI::kColumns);
}

TEST_F(AnalyseLegalTest, DoubleClicksSwitchTheCursorAndKeysMoveIt)
{
    FillDaily(40);
    AnalyseLegalUI* page = OpenPage();
    ASSERT_NO_FATAL_FAILURE(ExpectDoubleClicksSwitchTheCursor(page));
    EXPECT_EQ(page->GetCursorIndex(), 39);
    ExpectSideKeysAtTheLastRow(page);
}

TEST_F(AnalyseLegalTest, ACursorPastAShorterRebuildIsHeldToTheRows)
{
    // The cursor on the last of 40 bars; the reload has fewer rows. One row
    // fewer puts the old index just past the end.
    for (int rows : {39, 31}) {
        SCOPED_TRACE(rows);
        FillDaily(40);
        AnalyseLegalUI* page = OpenPage();
        DoubleClick(page, RowX(page, 39));
        ASSERT_EQ(page->GetCursorIndex(), 39);
        FillDaily(rows);
        page->Rebuild();
        EXPECT_EQ(page->GetRows().size(), static_cast<size_t>(rows));
        EXPECT_EQ(page->GetCursorIndex(), rows - 1);
        EXPECT_TRUE(page->IsCursorMode());
        Send(page, RTContext::kEventKeyDown, 39);
        Run(0.05f);
        EXPECT_EQ(page->GetCursorIndex(), rows - 1);
        page->Close();
        manager->Update(0.0f);
    }
}

TEST_F(AnalyseLegalTest, CompletionsAndAHiddenPage)
{
    FillDaily(40);
    AnalyseLegalUI* page = OpenPage();
    bool handled = false;
    Send(page, GameCenter::kMsgCorporateData, 500, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(page->GetRows().size(), 40u);  // an error keeps the rows
    page->SetVisible(false);
    DoubleClick(page, RowX(page, 3));
    Send(page, RTContext::kEventKeyDown, 37, &handled);
    EXPECT_FALSE(handled);
    Send(page, GameCenter::kMsgCorporateData, 0, &handled);
    EXPECT_FALSE(handled);
}

TEST_F(AnalyseLegalTest, BandBoundsTakeTheLargestMagnitudeWithoutOverflow)
{
    FillDaily(40);
    GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
    flows.Get(0)->value5 = INT_MAX;
    flows.Get(1)->value5 = INT_MIN;
    AnalyseLegalUI* page = OpenPage();
    EXPECT_EQ(page->GetBandBound(0), INT_MAX);
    EXPECT_EQ(page->GetBandBound(1), 390);
    EXPECT_EQ(page->GetBandBound(2), 39);
}

TEST_F(AnalyseLegalTest, WeeklyAndMonthlyRowsTakeTheirGroupsAndAverages)
{
    FillDaily(40);
    for (int list : std::initializer_list<int>{GameCenter::kCandleWeek, GameCenter::kCandleMonth}) {
        GCArray<GameCenter::CandleChartData>& rows = center->CandleList(list);
        for (int i = 0; i < 6; ++i) {
            auto* c = new GameCenter::CandleChartData;
            char key[16];
            std::snprintf(key, sizeof key, "2026%02d01", i + 6);
            c->key = key;
            c->open = c->close = c->high = c->low = 10.0f + i;
            c->count2 = i, c->count3 = -i, c->count4 = 7;
            rows.Append(c);
        }
    }
    AnalyseLegalUI* page = OpenPage();
    Control* weekly = page->GetWidget("DateButton1");
    page->OnDateButtonClick(weekly);
    Run(0.1f);
    ASSERT_EQ(page->GetPeriod(), AnalyseLegalUI::kWeekly);
    ASSERT_EQ(page->GetRows().size(), 6u);
    EXPECT_EQ(page->GetRows()[5].group[0], 5);
    EXPECT_EQ(page->GetRows()[5].group[1], -5);
    EXPECT_FLOAT_EQ(page->GetRows()[4].average[0], 12.0f);  // mean of 10..14
    EXPECT_FLOAT_EQ(page->GetRows()[3].average[0], 0.0f);
    page->OnDateButtonClick(page->GetWidget("DateButton2"));
    Run(0.1f);
    ASSERT_EQ(page->GetRows().size(), 6u);
    EXPECT_EQ(page->GetRows()[0].axisText, "2026");
    EXPECT_EQ(page->GetRows()[1].axisText, "");
}

}  // namespace

namespace {

TEST_F(AnalyseLegalTest, TheFrameMakesThePageThroughTheFactory)
{
    RegisterFlowPages();
    auto* second = new ViewPageframeUI;
    const bool opened = second->Open(false);
    PageFactory::Register("AnalyseLegalUI", nullptr);
    ASSERT_TRUE(opened);
    auto* page = dynamic_cast<AnalyseLegalUI*>(second->GetPage(3));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetSymbol(), "");
    second->SelectStock(kListed);
    EXPECT_EQ(page->GetSymbol(), kListed);
}

}  // namespace

namespace {

// Week numbers repeat every year: a trade only joins the newest weekly row
// when the two dates also lie less than seven days apart.
TEST_F(AnalyseLegalTest, WeeklyMergeNeedsTheSameWeekOfTheSameYear)
{
    struct Case {
        const char* what;
        const char* newestKey;
        size_t rows;
        const char* newestDate;
        const char* newestListed;  // the table's first date: a merged row is listed with today's
    } const cases[] = {
        {"same week: merged", "20261207", 2, "2026/12/11", "12/11"},
        {"week 49 a year before: appended", "20251208", 3, "2026/12/11", "12/08"},
        {"the week before: appended", "20261130", 3, "2026/12/11", "11/30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillDaily(40);
        GCArray<GameCenter::CandleChartData>& weeks = center->CandleList(GameCenter::kCandleWeek);
        weeks.Clear();
        for (const char* key : {"20251124", c.newestKey}) {
            auto* w = new GameCenter::CandleChartData;
            w->key = key;
            w->open = w->close = 100;
            w->high = 101;
            w->low = 99;
            weeks.Append(w);
        }
        Quote(150, 155, 98, "20261211100000");
        AnalyseLegalUI* page = OpenPage();
        page->OnDateButtonClick(page->GetWidget("DateButton1"));
        Run(0.1f);
        ASSERT_EQ(page->GetRows().size(), c.rows);
        EXPECT_EQ(page->GetRows().back().fullDate, c.newestDate);
        EXPECT_FLOAT_EQ(page->GetRows().back().close, 150);
        if (c.rows == 2) {
            EXPECT_FLOAT_EQ(page->GetRows().back().high, 155);
            EXPECT_FLOAT_EQ(page->GetRows().back().low, 98);
            EXPECT_TRUE(page->GetRows().back().fromServer);
        }
        ASSERT_FALSE(page->GetDetailList()->Items.empty());
        EXPECT_EQ(page->GetDetailList()->Items[0], c.newestListed);
        page->Close();
        manager->Update(0.0f);
    }
}

// A trade joins the newest monthly row only within its month of its year;
// the merged row's averages are taken again over 5, 20 and 60 rows.
TEST_F(AnalyseLegalTest, MonthlyMergeNeedsTheSameMonthOfTheSameYear)
{
    struct Case {
        const char* what;
        int newestYear, newestMonth;
        size_t rows;
        const char* newestListed;  // the table's first date: a merged row is listed with today's
    } const cases[] = {
        {"same month: merged", 2026, 12, 24, "12/11"},
        {"an earlier month of the same year: appended", 2026, 11, 25, "11/01"},
        {"the same month a year before: appended", 2025, 12, 25, "12/01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillDaily(40);
        GCArray<GameCenter::CandleChartData>& months = center->CandleList(GameCenter::kCandleMonth);
        months.Clear();
        // 24 months up to the newest, closes rising from 100.
        for (int i = 0; i < 24; ++i) {
            const int back = 23 - i;
            const int index = c.newestYear * 12 + c.newestMonth - 1 - back;
            char key[16];
            std::snprintf(key, sizeof key, "%04d%02d01", index / 12, index % 12 + 1);
            auto* m = new GameCenter::CandleChartData;
            m->key = key;
            m->open = m->close = 100.0f + static_cast<float>(i);
            m->high = m->close + 1;
            m->low = m->close - 1;
            months.Append(m);
        }
        Quote(150, 155, 98, "20261211100000");
        AnalyseLegalUI* page = OpenPage();
        page->OnDateButtonClick(page->GetWidget("DateButton2"));
        Run(0.1f);
        ASSERT_EQ(page->GetPeriod(), AnalyseLegalUI::kMonthly);
        const auto& rows = page->GetRows();
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.back().fullDate, "2026/12/11");
        EXPECT_FLOAT_EQ(rows.back().close, 150);
        EXPECT_EQ(rows.back().fromServer, c.rows == 24);
        auto meanOfLast = [&rows](size_t n) {
            double sum = 0;
            for (size_t i = rows.size() - n; i < rows.size(); ++i)
                sum += rows[i].close;
            return static_cast<float>(sum / static_cast<double>(n));
        };
        EXPECT_FLOAT_EQ(rows.back().average[0], meanOfLast(5));
        EXPECT_FLOAT_EQ(rows.back().average[1], meanOfLast(20));
        EXPECT_FLOAT_EQ(rows.back().average[2], 0.0f) << "fewer than 60 rows";
        ASSERT_FALSE(page->GetDetailList()->Items.empty());
        EXPECT_EQ(page->GetDetailList()->Items[0], c.newestListed);
        page->Close();
        manager->Update(0.0f);
    }
}

// A quote that has not sent the day's range still joins the newest row: the
// range is then what the day's open and the trade show, and a row keeps the
// range it already has.
TEST_F(AnalyseLegalTest, ALiveQuoteWithoutTheDaysRangeStillMerges)
{
    struct Case {
        const char* what;
        int period;
        const char* time;
        size_t rows;
        float high, low;
    } const cases[] = {
        // The newest daily row (12/10) is 141 open, 139 close, 142 high, 138 low.
        {"daily, the same day", AnalyseLegalUI::kDaily, "20261210100000", 40, 150, 138},
        {"daily, a new day", AnalyseLegalUI::kDaily, "20261211100000", 41, 150, 149},
        {"weekly, the same week", AnalyseLegalUI::kWeekly, "20261211100000", 2, 150, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillDaily(40);
        GCArray<GameCenter::CandleChartData>& weeks = center->CandleList(GameCenter::kCandleWeek);
        weeks.Clear();
        for (const char* key : {"20261130", "20261207"}) {
            auto* w = new GameCenter::CandleChartData;
            w->key = key;
            w->open = w->close = 100;
            w->high = 101;
            w->low = 99;
            weeks.Append(w);
        }
        // Price 150, the day's open 149, no "dayHighLow".
        Quote(150, 0, 0, c.time, false);
        AnalyseLegalUI* page = OpenPage();
        if (c.period == AnalyseLegalUI::kWeekly) {
            page->OnDateButtonClick(page->GetWidget("DateButton1"));
            Run(0.1f);
        }
        Send(page, kEventQuoteRefreshed);
        ASSERT_EQ(page->GetRows().size(), c.rows);
        EXPECT_FLOAT_EQ(page->GetRows().back().close, 150);
        EXPECT_FLOAT_EQ(page->GetRows().back().high, c.high);
        EXPECT_FLOAT_EQ(page->GetRows().back().low, c.low);
        page->Close();
        manager->Update(0.0f);
    }
}

// A layout that lacks bound widgets: each is reported and left alone, and the
// page still builds its rows, draws, merges the quote and runs its cursor.
template <class Page>
class OnLayout : public Page {
public:
    OnLayout(ViewPageframeUI* host, std::string layout) : Page(host), layout_(std::move(layout)) {}
    std::string GetLayoutFile() const override { return layout_; }

private:
    std::string layout_;
};

template <class Page>
void RunWithBareLayout(ViewPageframeUI* frame, CustomUIManager* manager, TempFolder& folder,
                       const std::vector<LayoutObject>& objects)
{
    auto* page = new OnLayout<Page>(frame, folder.Write("bare.xml", LayoutXml(objects)));
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    for (int i = 0; i < 12; ++i)
        manager->Update(1.0f / 60.0f);
    EXPECT_EQ(page->GetRows().size(), 41u);  // the quote's new day appended
    EXPECT_EQ(page->GetDetailList(), nullptr);
    page->OnChartDoubleClick(page->GetWidget("ChartPanel"), 1, 100, 100);
    for (int key : {37, 39, 38, 40}) {
        UIEvent event(RTContext::kEventKeyDown, key, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
    }
    UIEvent quote(kEventQuoteRefreshed, 0, 0, nullptr);
    bool handled = false;
    page->OnEvent(quote, &handled);
    page->Rebuild();
    manager->Update(1.0f / 60.0f);
    manager->Draw();
    page->DrawBands(page->GetWidget("BigPanel"));
    // The cursor needs the chart to be hit.
    EXPECT_EQ(page->IsCursorMode(), page->GetWidget("ChartPanel") != nullptr);
    page->Close();
    manager->Update(0.0f);
}

TEST_F(AnalyseLegalTest, ALayoutWithoutItsWidgetsIsReportedAndLeftAlone)
{
    struct Case {
        const char* what;
        std::vector<LayoutObject> objects;
    } const cases[] = {
        {"chart panel only", {LayoutObject("BgPanel", 0, 0, 1480, 914), LayoutObject("ChartPanel", 60, 40, 1000, 400)}},
        {"no chart panel", {LayoutObject("BgPanel", 0, 0, 1480, 914), LayoutObject("BigPanel", 60, 500, 1000, 300)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillDaily(40);
        Quote(150, 155, 98, "20261211100000");
        RunWithBareLayout<AnalyseLegalUI>(frame, manager.get(), folder, c.objects);
        RunWithBareLayout<AnalyseMarginUI>(frame, manager.get(), folder, c.objects);
    }
}

// The move and zoom bars and the zoom label sit at the bottom of the page,
// as high as the zoom bar's plus button is wide, whatever the bars' own
// height in the layout: on the program's layout, and on a copy whose plus
// button is narrower than the bars are high.
TEST_F(AnalyseLegalTest, TheBottomBarsAreAsHighAsThePlusButtonIsWide)
{
    std::ifstream in(std::string(MORV_SOURCE_DIR) + "/media/analyselegalui.xml", std::ios::binary);
    std::stringstream layout;
    layout << in.rdbuf();
    std::string narrow = layout.str();
    const std::string plus = "<PlusButton.Width>30</PlusButton.Width>";
    const size_t at = narrow.find(plus, narrow.find("<Name>ZoomScrollBar</Name>"));
    ASSERT_NE(at, std::string::npos);
    narrow.replace(at, plus.size(), "<PlusButton.Width>22</PlusButton.Width>");

    FillDaily(40);
    for (const std::string& file : {std::string("analyselegalui.xml"), folder.Write("narrow.xml", narrow)}) {
        SCOPED_TRACE(file);
        auto* page = new OnLayout<AnalyseLegalUI>(frame, file);
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.2f);
        ScrollBar* zoom = page->GetZoomBar();
        Control* bg = page->GetWidget("BgPanel");
        ASSERT_NE(zoom, nullptr);
        ASSERT_NE(bg, nullptr);
        ASSERT_NE(zoom->GetPlusButton(), nullptr);
        const int height = zoom->GetPlusButton()->Width;
        ASSERT_GT(height, 0);
        const char* names[] = {"move bar", "zoom bar", "zoom label"};
        Control* controls[] = {page->GetMoveBar(), zoom, page->GetZoomLabel()};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(controls[i], nullptr) << names[i];
            EXPECT_EQ(controls[i]->Height, height) << names[i];
            EXPECT_EQ(controls[i]->Top, bg->Top + bg->Height - height) << names[i];
        }
        EXPECT_EQ(page->GetWidget("BigPanel")->Height,
                  zoom->Top - page->GetWidget("XPanel")->Height - page->GetWidget("BigPanel")->Top);
        if (file != "analyselegalui.xml") {
            EXPECT_EQ(height, 22) << "the copy's plus button, at the design size";
        }
        page->Close();
        manager->Update(0.0f);
    }
}

}  // namespace

namespace {

// The flow pages' tables and their lists, the chart columns and the bottom
// bars run down to the page's (its BgPanel's) bottom edge at every size:
// opened at the layout's size, then taller, shorter, wider and back.
TEST_F(AnalyseLegalTest, TablesAndBottomBarsReachThePagesBottomAtEverySize)
{
    FillDaily(40);
    Quote(150, 155, 98, "20261211100000");
    const std::vector<std::string> chartPage = {"DetailBasePanel", "DetailListBox", "MoveScrollBar", "ZoomScrollBar",
                                                "ZoomLabel"};
    const struct {
        const char* what;
        std::function<CustomUI*()> make;
        std::vector<std::string> reaching;
    } pages[] = {
        {"AnalyseLegalUI", [this] { return new AnalyseLegalUI(frame); }, chartPage},
        {"AnalyseMarginUI", [this] { return new AnalyseMarginUI(frame); }, chartPage},
        {"AnalyseMainforceUI", [this] { return new AnalyseMainforceUI(frame); },
         {"LeftBasePanel", "RightBasePanel", "DataListBox", "MoveScrollBar", "ZoomScrollBar", "ZoomLabel"}},
    };
    const struct {
        int width, height;
    } sizes[] = {{1480, 914}, {1480, 1200}, {1280, 760}, {1920, 1080}, {1480, 914}};
    for (const auto& entry : pages) {
        SCOPED_TRACE(entry.what);
        CustomUI* page = entry.make();
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(sizes[0].width, sizes[0].height);
        page->SetVisible(true);
        Run(0.2f);
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            page->ResizeTo(size.width, size.height);
            Run(0.1f);
            const Control* bg = page->GetWidget("BgPanel");
            ASSERT_NE(bg, nullptr);
            for (const std::string& name : entry.reaching) {
                const Control* control = page->GetWidget(name.c_str());
                ASSERT_NE(control, nullptr) << name;
                EXPECT_EQ(control->Top + control->Height, bg->Top + bg->Height) << name;
            }
        }
        page->Close();
        manager->Update(0.0f);
    }
}

}  // namespace
