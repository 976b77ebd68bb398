// The futures quote list and the futures and chips page against the local
// stand-in services: the snapshot request and its quotes reaching the rows,
// the order in which a showing asks for its data, the history symbols one
// after another, a refused ranking that asks for a token first, and the
// page over the stand-in's dated data: the chip ratio chart joined to the
// index closes across month ends, the investor history's value texts, and
// money flows on the size bands' edges.
#include "overviewservicefixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/widgets/label.h"
#include "source/lists/futuresui.h"
#include "source/lists/sortarrow.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecentermarket.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/overview/market2ui.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kApi = "/kez2-api/api/";
const std::string kSnapshotPath = kApi + "futures/stockFuturesMatch";
const std::string kChipsPath = kApi + "data/BU1-10012a/TXF/60";
const std::string kRankingPath = kApi + "kestrova/stockFuturesVolumeRanking";
const std::string kMoneyFlowPath = kApi + "realtime/warrantMoneyFlowAll";
const std::string k10024Path = kApi + "strategy/KEZS-10024b";
const std::string k10025Path = kApi + "strategy/KEZS-10025b";

std::string HistoryPath(const char* symbol) { return kApi + "data/BU1-10003a/" + symbol + "/7"; }

class FuturesChipsServiceTest : public OverviewServiceFixture {
protected:
    void SetUp() override
    {
        OverviewServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(LoadFuturePresets());
        futures = std::make_unique<BrisvaneFutureStomp>();
    }
    void TearDownClients() override
    {
        futures.reset();
        OverviewServiceFixture::TearDownClients();
    }
    void TearDown() override
    {
        OverviewServiceFixture::TearDown();
        FuturePreset::Table().Clear();
    }
    // One frame: the feed applies what arrived, then the screens.
    void Step(float dt)
    {
        futures->Tick(dt);
        Frame(dt);
    }
    // The service answers as soon as the requests are in: the limit is only
    // for a loaded machine, where a worker's request can take seconds.
    bool Arrived(const std::string& path, size_t count = 1)
    {
        return services->Requests(path, 30.0, static_cast<int>(count)).size() >= count;
    }

    // The page shown, with every reply it asks for in.
    Market2UI* ShowPage()
    {
        auto* page = new Market2UI;
        if (!page->Open(false))
            return nullptr;
        page->SetVisible(true);
        pumpStep = 0.05f;
        const bool filled = Pump([&] {
            if (page->GetBuySellChart(Market2UI::kCharts - 1).bars.empty() || page->GetFlowRows(0).empty())
                return false;
            const auto& points = page->GetRatioChart().points;
            if (points.size() != Market2UI::kChipCount)
                return false;
            for (const auto& point : points)
                if (!point.hasIndex)
                    return false;
            return true;
        });
        return filled ? page : nullptr;
    }
    Control* Named(UI* ui, const std::string& name)
    {
        YRObject* object = ui->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }

    std::unique_ptr<BrisvaneFutureStomp> futures;
};

TEST_F(FuturesChipsServiceTest, TheListAsksForEveryStockFutureAndItsQuotesFillTheRows)
{
    auto* dialog = new FuturesUI;
    ASSERT_TRUE(dialog->Open(false));
    dialog->ShowModal(true);
    std::string expected = "{\"codes\":[";
    size_t stockFutures = 0;
    FuturePreset::Table().ForEach([&](BasePreset* record) {
        auto* future = dynamic_cast<FuturePreset*>(record);
        if (future && !future->StockNo.empty())
            expected += (stockFutures++ ? ",\"" : "\"") + future->Code + "\"";
        return true;
    });
    expected += "]}";
    ASSERT_GT(stockFutures, 0u);
    ASSERT_TRUE(Arrived(kSnapshotPath));
    const auto requests = services->Requests(kSnapshotPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, expected);
    EXPECT_EQ(dialog->GetRows().size(), stockFutures);
    // The snapshot's quotes reach their rows, which then take room.
    ASSERT_TRUE(Pump([&] {
        futures->Tick(0);
        size_t quoted = 0;
        for (const auto& row : dialog->GetRows())
            quoted += row->hasTexts;
        return quoted == stockFutures;
    }));
    for (const auto& row : dialog->GetRows()) {
        EXPECT_GT(row->referencePrice, 0) << row->code;
        EXPECT_FALSE(row->priceText.empty()) << row->code;
    }
    Step(0.02f);
    const auto& rows = dialog->GetRows();
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i - 1]->volume, rows[i]->volume) << "descending by volume";
    EXPECT_EQ(dialog->GetArrow(FuturesUI::kVolumeColumn)->Caption, SortArrow::kDescending);
}

TEST_F(FuturesChipsServiceTest, AShowingAsksInTheOrderOfItsCountdowns)
{
    auto* page = new Market2UI;
    ASSERT_TRUE(page->Open(false));
    ASSERT_TRUE(services->Clear());
    page->SetVisible(true);
    Step(0.0f);  // a screen's first frame passes no time
    struct Stage {
        float dt;
        std::vector<std::string> sent;
        std::string notYet;
    } stages[] = {
        {0.015f, {kChipsPath, HistoryPath("Y9999")}, kRankingPath},
        {0.01f, {kRankingPath}, kMoneyFlowPath},
        {0.01f, {kMoneyFlowPath}, k10025Path},
        {0.01f, {k10025Path}, k10024Path},
        {0.01f, {k10024Path}, ""},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.sent.front());
        Step(stage.dt);
        for (const std::string& path : stage.sent)
            EXPECT_TRUE(Arrived(path)) << path;
        if (!stage.notYet.empty()) {
            EXPECT_EQ(Sent(stage.notYet), 0u);
        }
    }
    // Each history reply asks for the next symbol of the type, four in all.
    pumpStep = 0.05f;
    for (const char* symbol : {"X9999", "Z9999", "GB999"})
        ASSERT_TRUE(Pump([&] { return Sent(HistoryPath(symbol)) == 1; })) << symbol;
    ASSERT_TRUE(Pump([&] { return page->GetBuySellChart(3).bars.size() == 7; }));
    for (int i = 0; i < 20; ++i)
        Step(0.02f);
    size_t history = 0;
    for (const auto& record : services->Requests())
        history += record.path.find("/BU1-10003a/") != std::string::npos;
    EXPECT_EQ(history, 4u);
    for (int chart = 0; chart < Market2UI::kCharts; ++chart)
        EXPECT_EQ(page->GetBuySellChart(chart).bars.size(), 7u) << chart;
    // The candles follow the chips, and the chips draw their chart.
    EXPECT_TRUE(Arrived(kApi + "data/BU1-10001a/Y9999/60"));
    EXPECT_EQ(page->GetRatioChart().points.size(), 60u);
    // Strategy lists that are filled are not asked for again at the next showing.
    ASSERT_TRUE(Pump([&] { return center->Strategy10025List(true).Count() > 0; }));
    ASSERT_TRUE(services->Clear());
    page->SetVisible(false);
    page->SetVisible(true);
    for (int i = 0; i < 6; ++i)
        Step(0.02f);
    EXPECT_TRUE(Arrived(kChipsPath));
    EXPECT_EQ(Sent(k10025Path), 0u);
}

TEST_F(FuturesChipsServiceTest, ARefusedRankingAsksForATokenAndThenAgain)
{
    auto* page = new Market2UI;
    ASSERT_TRUE(page->Open(false));
    ASSERT_TRUE(services->Clear());
    ASSERT_TRUE(services->ScriptReplies(kRankingPath, R"([{"status": 401, "body": "{}"}])"));
    page->SetVisible(true);
    pumpStep = 0.1f;
    // The refused request goes again as soon as the new token comes, which
    // may be before a pump sees the first one alone.
    ASSERT_TRUE(Pump([&] { return Sent(kRankingPath) >= 1; }));
    ASSERT_TRUE(Pump([&] { return Sent("/kez2-api/auth") >= 1; }));
    ASSERT_TRUE(Pump([&] { return Sent(kRankingPath) >= 2; }));
    EXPECT_LT(page->GetCountdown(Market2UI::kRankingCountdown), 30.01f);
    // The second reply builds the list from the ranking.
    ASSERT_TRUE(Pump([&] { return !page->GetFutureQuotes().empty(); }));
    for (const FutureQuote& quote : page->GetFutureQuotes())
        EXPECT_NE(FuturePreset::Find(quote.code), nullptr) << quote.code;
}

TEST_F(FuturesChipsServiceTest, TheRatioChartJoinsTheIndexClosesAcrossMonthEnds)
{
    Market2UI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    const Market2UI::RatioChart& chart = page->GetRatioChart();
    // Every day of the chips finds the index close of its own date.
    GCArray<GameCenter::TXFChipsData>& chips = center->TXFChipsList();
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    ASSERT_EQ(chips.Count(), Market2UI::kChipCount);
    std::vector<std::string> dates;
    for (int i = 0; i < chips.Count(); ++i) {
        RefPtr<GameCenter::TXFChipsData> day = chips.Get(static_cast<uint32_t>(i));
        ASSERT_TRUE(day);
        dates.push_back(day->key);
        RefPtr<GameCenter::CandleChartData> candle = candles.FindByKey(day->key);
        ASSERT_TRUE(candle) << day->key;
        EXPECT_FLOAT_EQ(chart.points[static_cast<size_t>(i)].index, candle->close) << day->key;
        EXPECT_FLOAT_EQ(chart.points[static_cast<size_t>(i)].ratio, day->value13) << day->key;
        EXPECT_GT(chart.maxIndex, candle->close) << day->key;
        EXPECT_LE(chart.minIndex, candle->close) << day->key;
    }
    // Only the first day of each new month keeps its label; the oldest day none.
    const struct {
        const char* date;
        const char* label;
    } days[] = {
        {"20261211", ""}, {"20261201", "12/01"}, {"20261130", ""}, {"20261101", "11/01"},
        {"20261031", ""}, {"20261013", ""},
    };
    for (const auto& day : days) {
        SCOPED_TRACE(day.date);
        size_t at = 0;
        while (at < dates.size() && dates[at] != day.date)
            ++at;
        ASSERT_LT(at, dates.size());
        EXPECT_EQ(chart.points[at].label, day.label);
    }
    EXPECT_EQ(dates.back(), "20261013");
    EXPECT_GE(chart.marks.size(), 2u);
}

TEST_F(FuturesChipsServiceTest, TheInvestorHistoryShowsItsValueTexts)
{
    Market2UI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    const std::string unit = StringPreset::GetString(36);
    const struct {
        const char* label;
        const char* text;  // followed by the unit
        double value;
    } bars[] = {
        {"12/11", "12", 12.34}, {"12/10", "9.5", 9.5}, {"12/09", "-12", -12.34}, {"12/08", "-9.5", -9.5},
    };
    const Market2UI::BuySellChart& chart = page->GetBuySellChart(0);
    ASSERT_EQ(chart.bars.size(), static_cast<size_t>(Market2UI::kHistoryCount));
    for (size_t i = 0; i < sizeof bars / sizeof bars[0]; ++i) {
        SCOPED_TRACE(bars[i].label);
        EXPECT_EQ(chart.bars[i].label, bars[i].label);
        EXPECT_EQ(chart.bars[i].valueText, bars[i].text + unit);
        EXPECT_NEAR(chart.bars[i].value, bars[i].value, 1e-9);
    }
    // The range is symmetric about 0 and holds every bar.
    EXPECT_EQ(chart.max, -chart.min);
    for (int c = 0; c < Market2UI::kCharts; ++c)
        for (const auto& bar : page->GetBuySellChart(c).bars)
            EXPECT_LE(std::fabs(bar.value), page->GetBuySellChart(c).max) << c << " " << bar.label;
}

TEST_F(FuturesChipsServiceTest, MoneyFlowsOnTheBandEdgesLandInTheirTabs)
{
    Market2UI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    // The stand-in's edge rows: net flow, the tab it belongs to, the column.
    const struct {
        float value;
        int tab;
        int column;
    } edges[] = {
        {999.9f, 0, 0}, {1000.0f, 1, 0}, {1200.0f, 1, 0}, {-1000.0f, 1, 1}, {5000.0f, 2, 0}, {-5000.0f, 2, 1},
    };
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        Control* button = Named(page, "RankFlowButton" + std::to_string(tab + 1));
        ASSERT_NE(button, nullptr);
        page->SelectFlowTab(button);
        ASSERT_EQ(page->GetFlowTab(), tab);
        for (const auto& edge : edges) {
            for (int column = 0; column < 2; ++column) {
                bool found = false;
                for (const auto& row : page->GetFlowRows(column))
                    found = found || std::fabs(row.value - edge.value) < 0.01f;
                EXPECT_EQ(found, tab == edge.tab && column == edge.column) << edge.value << " column " << column;
            }
        }
        // Equal amounts give no row in either column.
        for (int column = 0; column < 2; ++column)
            for (const auto& row : page->GetFlowRows(column))
                EXPECT_NE(row.value, 0.0f) << row.symbol;
    }
}

} // namespace
