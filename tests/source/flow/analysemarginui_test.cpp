// The margin trading page on the program's layout, inside a page frame that
// shows 2330: rows and table from the daily lists, the live quote merged
// into the newest row, the band bounds, the cursor and its keys, the
// completions and a hidden page. The Taiwan clock is set by each test.
#include "analysemarginfixture.h"
#include "scrolleddates.h"

#include "source/flow/flowpages.h"
#include "source/frame/pagefactory.h"

#include "Vexo/widgets/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST_F(AnalyseMarginTest, TheLayoutHoldsEveryBoundWidgetAndNoDateButtons)
{
    AnalyseMarginUI* page = OpenMargin();
    for (const std::string& name : AnalyseMarginUI::BoundNames()) {
        SCOPED_TRACE(name);
        Control* control = page->GetWidget(name.c_str());
        ASSERT_NE(control, nullptr);
        if (name == "DescHTML" || name == "LargeNameLabel") {
            EXPECT_NE(dynamic_cast<HTMLViewer*>(control), nullptr);
        } else if (name.find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        }
    }
    for (const char* name : {"MoveScrollBar", "ZoomScrollBar", "ZoomLabel"})
        EXPECT_NE(page->GetWidget(name), nullptr) << name;
    for (const char* name : {"DateButton0", "DateButton1", "DateButton2"})
        EXPECT_EQ(page->GetWidget(name), nullptr) << name;
    ASSERT_NE(page->GetDetailList(), nullptr);
    EXPECT_EQ(page->GetDetailList()->Headers.size(), 5u);
    for (const char* name : {"XPanel", "YPanel", "TrianglePanel", "XLabel", "YLabel", "EmptyLabel", "NumLabel",
                             "DateLabel", "MarkLabel", "LargeNameLabel"})
        EXPECT_FALSE(page->GetWidget(name)->Visible) << name;
    EXPECT_EQ(page->GetMinVisible(), 30);
    EXPECT_EQ(page->GetMaxVisible(), 540);
}

TEST_F(AnalyseMarginTest, RowsTakeTheMarginColumnsAndTheTableListsEveryRow)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    const std::vector<AnalyseMarginUI::FlowRow>& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0].axisText, "11");
    const AnalyseMarginUI::FlowRow& newest = rows.back();
    EXPECT_EQ(newest.fullDate, "2026/12/10");
    struct Case {
        const char* what;
        int got, want;
    } const cases[] = {
        {"newest A", newest.a, -1000}, {"newest B", newest.b, 0},  {"newest H", newest.h, 0},
        {"newest E", newest.e, 5000},  {"newest F", newest.f, 0},  {"newest X", newest.x, 39},
        {"oldest A", rows[0].a, -1000}, {"oldest B", rows[0].b, 390}, {"oldest H", rows[0].h, 39},
        {"oldest E", rows[0].e, 5039}, {"oldest F", rows[0].f, 3900}, {"oldest X", rows[0].x, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    const std::vector<std::string>& items = page->GetDetailList()->Items;
    ASSERT_EQ(items.size(), 40u * AnalyseMarginUI::kColumns);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 10),
              (std::vector<std::string>{"12/10", "-1000", "39", "0", "0", "12/09", "0", "38", "10", "1"}));
    // Bounds over the visible rows: A and B symmetric, lines from 0.
    EXPECT_EQ(page->GetSignedBound(0), 1000);
    EXPECT_EQ(page->GetSignedBound(1), 390);
    EXPECT_EQ(page->GetHighestH(), 39);
    EXPECT_EQ(page->GetLineBound(0), 5039);
    EXPECT_EQ(page->GetLineBound(1), 3900);
    EXPECT_EQ(page->GetLineBound(2), 0);  // G all 0: no line
    ASSERT_EQ(page->GetAxisLabels().size(), 5u);
}

// Today before its margin figures are published (or an older day the service
// has no row for) is not a day of zeros: no table row, no "0 張" captions.
TEST_F(AnalyseMarginTest, ADayWithoutItsMarginRowIsNeitherListedNorCaptionedAsZero)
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
        FillMargin(35);
        RefPtr<GameCenter::CorporateData> removed = center->CorporateList().RemoveByKey(DayKey(c.missing));
        GCArray<GameCenter::CorporateData>::ReleaseListReference(removed);
        // Candles with unreadable keys are left out.
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        for (const char* bad : {"", "2026", "2026/12/1", "abcdefgh"}) {
            auto* candle = new GameCenter::CandleChartData;
            candle->key = bad;
            list.Insert(3, candle);
        }
        AnalyseMarginUI* page = OpenMargin();
        const std::vector<AnalyseMarginUI::FlowRow>& rows = page->GetRows();
        ASSERT_EQ(rows.size(), 35u);
        const AnalyseMarginUI::FlowRow& missing = rows[rows.size() - 1 - static_cast<size_t>(c.missing)];
        EXPECT_FALSE(missing.figures);
        const std::vector<std::string>& items = page->GetDetailList()->Items;
        ASSERT_EQ(items.size(), 34u * AnalyseMarginUI::kColumns);
        for (size_t i = 0; i < items.size(); i += AnalyseMarginUI::kColumns)
            EXPECT_NE(items[i], missing.shortDate) << "row " << i / AnalyseMarginUI::kColumns;
        for (int band = 0; band < 3; ++band) {
            const std::string& caption = page->GetCaptionText(band);
            if (c.missing == 0)
                EXPECT_EQ(caption, StringPreset::GetString(601 + band)) << band;
            else
                EXPECT_NE(caption, StringPreset::GetString(601 + band)) << band;
        }
        page->SetVisible(false);
    }
}

TEST_F(AnalyseMarginTest, ExtremeMarginValuesBoundWithoutOverflow)
{
    FillMargin(40);
    GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
    flows.Get(0)->value27 = INT_MAX;
    flows.Get(1)->value27 = INT_MIN;
    flows.Get(2)->value29 = INT_MIN;
    flows.Get(0)->value30 = INT_MAX;
    flows.Get(0)->value37 = INT_MAX;
    AnalyseMarginUI* page = OpenMargin();
    EXPECT_EQ(page->GetSignedBound(0), INT_MAX);
    EXPECT_EQ(page->GetSignedBound(1), INT_MAX);
    EXPECT_EQ(page->GetHighestH(), INT_MAX);
    EXPECT_EQ(page->GetLineBound(0), INT_MAX);
    // Drawing the bands with these bounds must stay within 64 bits.
    manager->Draw();
}

TEST_F(AnalyseMarginTest, LiveQuoteMergesOnlyInTheRegularSession)
{
    ExpectQuoteMergesOnlyInTheRegularSession<AnalyseMarginUI>(
        [this] { FillMargin(40); }, [this] { return OpenMargin(); },
        [](AnalyseMarginUI* page, const QuoteMergeCase& c) {
            EXPECT_EQ(page->GetDetailList()->Items.size(), 40u * AnalyseMarginUI::kColumns);
            if (!c.listedNewest) {
                EXPECT_EQ(page->GetRows().back().a, 0);
                EXPECT_GT(page->GetRows().back().average[0], 0.0f);
            }
        });
}

TEST_F(AnalyseMarginTest, CaptionsOfALiveRowShowOnlyTheNames)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    ASSERT_NE(page->GetCaptionDocument(0), nullptr);
    // A listed row: name, balance, lots, then the change.
    const std::string& listed = page->GetCaptionText(0);
    EXPECT_EQ(listed.rfind(StringPreset::GetString(601), 0), 0u) << listed;
    EXPECT_NE(listed.find("5000"), std::string::npos) << listed;
    EXPECT_NE(listed.find("#31a931"), std::string::npos) << listed;  // A = -1000
    EXPECT_NE(page->GetCaptionText(2).find(StringPreset::GetString(652)), std::string::npos);
    Quote(150, 155, 98, "20261211100000");
    Send(page, kEventQuoteRefreshed);
    ASSERT_FALSE(page->GetRows().back().fromServer);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(page->GetCaptionText(k), StringPreset::GetString(601 + k)) << k;
}

TEST_F(AnalyseMarginTest, DoubleClicksSwitchTheCursorAndKeysMoveIt)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    ASSERT_NO_FATAL_FAILURE(ExpectDoubleClicksSwitchTheCursor(page));
    ExpectSideKeysAtTheLastRow(page);
    // A shorter rebuild holds the cursor to the rows.
    DoubleClick(page, RowX(page, 39));
    DoubleClick(page, RowX(page, 39));
    FillMargin(31);
    page->Rebuild();
    EXPECT_LT(page->GetCursorIndex(), 31);
    Send(page, RTContext::kEventKeyDown, 39);
    Run(0.05f);
    EXPECT_LT(page->GetCursorIndex(), 31);
}

TEST_F(AnalyseMarginTest, CompletionsAndAHiddenPage)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    bool handled = false;
    Send(page, GameCenter::kMsgCandles, 0, &handled);
    EXPECT_TRUE(handled);
    Run(0.1f);  // the corporate step finds its list held and rebuilds
    EXPECT_EQ(page->GetRows().size(), 40u);
    Send(page, GameCenter::kMsgCorporateData, 500, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(page->GetRows().size(), 40u);
    page->SetVisible(false);
    Send(page, RTContext::kEventKeyDown, 37, &handled);
    EXPECT_FALSE(handled);
    Send(page, GameCenter::kMsgCorporateData, 0, &handled);
    EXPECT_FALSE(handled);
}

TEST_F(AnalyseMarginTest, WithoutCandlesThePageIsEmpty)
{
    center->CandleList(GameCenter::kCandleDay).Clear();
    AnalyseMarginUI* page = OpenMargin();
    page->Rebuild();
    EXPECT_TRUE(page->GetRows().empty());
    EXPECT_TRUE(page->GetDetailList()->Items.empty());
    manager->Draw();
}

TEST_F(AnalyseMarginTest, TheFrameMakesThePageThroughTheFactory)
{
    RegisterFlowPages();
    auto* second = new ViewPageframeUI;
    const bool opened = second->Open(false);
    PageFactory::Register("AnalyseLegalUI", nullptr);
    PageFactory::Register("AnalyseMarginUI", nullptr);
    ASSERT_TRUE(opened);
    auto* page = dynamic_cast<AnalyseMarginUI*>(second->GetPage(4));
    ASSERT_NE(page, nullptr);
    second->SelectStock(kListed);
    EXPECT_EQ(page->GetSymbol(), kListed);
}

// Each band's scales stand either side of it: the line's (upper bound, half,
// 0) on the left, the bars' (+M, 0, -M; band 3: U, U/2, 0) on the right, at
// the band's three grid lines. The price labels stand left of the chart.
TEST_F(AnalyseMarginTest, BandScalesStandEitherSideAndPriceLabelsLeftOfTheChart)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    const size_t before = display.Calls().size();
    manager->Draw();
    std::vector<RecordingDisplay::Call> texts;
    for (size_t i = before; i < display.Calls().size(); ++i)
        if (display.Calls()[i].op == "TextOut")
            texts.push_back(display.Calls()[i]);
    ASSERT_FALSE(texts.empty());
    Control* bands = page->GetWidget("BigPanel");
    Control* chart = page->GetWidget("ChartPanel");
    const int labelHeight = page->GetWidget("NumLabel")->Height;
    // Whether a text was drawn left of (or right of) left..right near y.
    auto drawn = [&](const std::string& text, bool left, int leftEdge, int rightEdge, int y) {
        for (const RecordingDisplay::Call& call : texts) {
            if (call.text != text || call.ints.size() < 2 || std::abs(call.ints[1] - y) > labelHeight)
                continue;
            if (left ? call.ints[0] < leftEdge : call.ints[0] >= rightEdge)
                return true;
        }
        return false;
    };
    const int hc = page->GetWidget("LargeNameLabel")->Height;
    const int d = (bands->Height - page->GetWidget("DateLabel")->Height) / 3;
    const int c = d - hc;
    struct Case {
        int band;
        const char* left[3];
        const char* right[3];
    } const cases[] = {
        {0, {"5039", "2519", "0"}, {"1000", "0", "-1000"}},
        {1, {"3900", "1950", "0"}, {"390", "0", "-390"}},
        {2, {"0", "0", "0"}, {"39", "19", "0"}},
    };
    for (const Case& k : cases) {
        for (int line = 0; line < 3; ++line) {
            SCOPED_TRACE(std::to_string(k.band) + "/" + std::to_string(line));
            const int y = bands->Top + hc + k.band * d + line * c / 2;
            EXPECT_TRUE(drawn(k.left[line], true, bands->Left, 0, y));
            EXPECT_TRUE(drawn(k.right[line], false, 0, bands->Left + bands->Width, y));
            // Neither scale stands on the other's side ("0" is on both
            // sides of some neighbouring line).
            if (std::string(k.left[line]) != "0" && std::string(k.right[line]) != "0") {
                EXPECT_FALSE(drawn(k.right[line], true, bands->Left, 0, y));
                EXPECT_FALSE(drawn(k.left[line], false, 0, bands->Left + bands->Width, y));
            }
        }
    }
    for (const AnalyseMarginUI::AxisLabel& label : page->GetAxisLabels())
        EXPECT_TRUE(drawn(label.text, true, chart->Left, 0, chart->Top + label.y)) << label.text;
}

// Zoomed in to the fewest rows and scrolled to each end and between, each
// period text written under the price chart stands centred on a row drawn
// that carries it, on both pages that share the chart.
TEST_F(AnalyseMarginTest, AScrolledChartWritesEachPeriodTextUnderItsOwnRow)
{
    FillMargin(120);
    const auto check = [this](auto* page) {
        const auto& rows = page->GetRows();
        ASSERT_EQ(rows.size(), 120u);
        ExpectPeriodTextsUnderTheirRows(page, 120, page->GetWidget("ChartPanel"),
                                        dynamic_cast<Label*>(page->GetWidget("DateLabel")), display, *manager,
                                        [&rows](int i) { return rows[static_cast<size_t>(i)].axisText; });
    };
    {
        SCOPED_TRACE("AnalyseLegalUI");
        AnalyseLegalUI* page = OpenPage();
        check(page);
        page->Close();
        manager->Update(0.0f);
    }
    {
        SCOPED_TRACE("AnalyseMarginUI");
        check(OpenMargin());
    }
}

// Zoomed in to the fewest rows and scrolled to each end and between, each
// band's scale is the largest figure of the rows in view, not of rows
// scrolled out on either side, on both pages that share the chart. The
// figures grow with a row's age, so a scale over rows out of view is larger.
TEST_F(AnalyseMarginTest, AScrolledChartScalesEachBandToTheRowsInView)
{
    FillMargin(120);
    // A page's rows in view (slack: how far past the right edge a row
    // still counts), then every scale it keeps beside what the rows give.
    const auto check = [](auto* page, float slack, const auto& expectScales) {
        ASSERT_EQ(page->GetRows().size(), 120u);
        Control* chart = page->GetWidget("ChartPanel");
        page->SetVisibleCount(page->GetMinVisible(), true);
        ScrollBar* move = page->GetMoveBar();
        ASSERT_NE(move, nullptr);
        ASSERT_LT(page->GetVisibleCount(), 120);
        for (const int position : {move->Min, (move->Min + move->Max) / 2, move->Max}) {
            SCOPED_TRACE("move bar at " + std::to_string(position));
            move->Position = position;
            page->OnMoveScroll(move);
            const float w = page->GetItemWidth();
            std::vector<size_t> inView;
            for (size_t i = 0; i < page->GetRows().size(); ++i) {
                const float centre = (static_cast<float>(i) + 0.5f) * w + page->GetScrollOffset();
                if (centre + w / 2 >= 0 && centre - w / 2 <= static_cast<float>(chart->Width) + slack)
                    inView.push_back(i);
            }
            ASSERT_FALSE(inView.empty());
            ASSERT_LT(inView.size(), 120u);
            expectScales(page, inView);
        }
    };
    const auto largest = [](const std::vector<size_t>& inView, const auto& figure) {
        int64_t most = 0;
        for (size_t i : inView)
            most = std::max<int64_t>(most, std::llabs(static_cast<int64_t>(figure(i))));
        return most;
    };
    {
        SCOPED_TRACE("AnalyseLegalUI");
        AnalyseLegalUI* page = OpenPage();
        check(page, 0.5f, [&](AnalyseLegalUI* p, const std::vector<size_t>& inView) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(p->GetBandBound(k), largest(inView, [&](size_t i) { return p->GetRows()[i].group[k]; }))
                    << "group " << k;
        });
        page->Close();
        manager->Update(0.0f);
    }
    {
        SCOPED_TRACE("AnalyseMarginUI");
        check(OpenMargin(), 0.0f, [&](AnalyseMarginUI* p, const std::vector<size_t>& inView) {
            const auto& rows = p->GetRows();
            EXPECT_EQ(p->GetSignedBound(0), largest(inView, [&](size_t i) { return rows[i].a; }));
            EXPECT_EQ(p->GetSignedBound(1), largest(inView, [&](size_t i) { return rows[i].b; }));
            EXPECT_EQ(p->GetHighestH(), largest(inView, [&](size_t i) { return rows[i].h; }));
            EXPECT_EQ(p->GetLineBound(0), largest(inView, [&](size_t i) { return rows[i].e; }));
            EXPECT_EQ(p->GetLineBound(1), largest(inView, [&](size_t i) { return rows[i].f; }));
        });
    }
}

}  // namespace
