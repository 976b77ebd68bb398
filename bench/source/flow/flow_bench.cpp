// The flow pages' costs, over 999 daily periods:
//   Rebuild          rows and the five-column table from the held lists.
//   Redraw           value ranges and price labels of 540 visible periods.
//   LegalPageFrame   one frame of a 1920 x 1080 window showing the
//                    institutional page with 540 periods in view (about 16k
//                    vertices) on llvmpipe, glFinish included; counters
//                    cpu_ms: this thread's CPU time per frame, quad_calls:
//                    the display's batched draw calls per frame.
//   MarginRebuild, MarginRedraw, MarginPageFrame
//                    the same for the margin trading page.
//   ValuationDailyRows, ValuationAverages
//                    the valuation page's daily PER and PBR from 999 candles
//                    and 16 quarters; their averages over 240 rows.
//   ValuationPageFrame
//                    one frame of the valuation page with both charts of 730
//                    band rows (two years), as the other page frames.
//   ChipsTables      the chips page's broker tables and summary from two
//                    sides of 15 brokers.
//   ChipsPageFrame   one frame of the chips page: 100 bars in three charts,
//                    four 15-row tables and the donuts.
//   BranchJoin, BranchJoinScan
//                    the broker-branch page's date join of 999 candles with
//                    999 branch rows, through its map and, for comparison,
//                    by scanning the rows for each day.
//   BrokerPageFrame, MainforcePageFrame
//                    one frame of the broker-branch page (candles, average,
//                    volume and net bars, cursor) and of the main-force page
//                    (three charts with lines and bars, the table, cursor)
//                    with 540 of 999 days in view.
#include "tests/support/daykey.h"
#include <benchmark/benchmark.h>

#include "Vexo/base/clock.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "screenbench.h"
#include "source/flow/analysebrokerui.h"
#include "source/flow/analysechipsui.h"
#include "source/flow/analysefluidui.h"
#include "source/flow/analyselegalui.h"
#include "source/flow/analysemainforceui.h"
#include "source/flow/analysemarginui.h"
#include "source/flow/valuationseries.h"
#include "source/frame/customuimanager.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/lists/brokerpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterbroker.h"
#include "source/market/gamecentercompany.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"

#include <GLES/gl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 999;

std::string Key(int daysBack)
{
    return DayKeyBefore20261210(daysBack);
}

// The program's layouts and strings and a data service holding 999 daily
// candles and their institutional rows.
struct Market {
    Market()
    {
        if (!folder.Entered())
            return;
        Clock::SetManual(true);
        Clock::SetUtcSeconds(1796954400);  // 2026-12-11 10:00 in Taiwan
        LoadStringPresets();
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        for (int i = 0; i < kRows; ++i) {
            auto* c = new GameCenter::CandleChartData;
            c->key = Key(kRows - 1 - i);
            c->close = 100.0f + static_cast<float>(i % 50);
            c->open = c->close + static_cast<float>(i % 3 - 1);
            c->high = c->close + 3;
            c->low = c->close - 3;
            c->value1 = c->close - 1, c->value2 = c->close - 2, c->value3 = c->close - 3;
            c->count6 = i % 11 * 40;
            center->CandleList(GameCenter::kCandleDay).Append(c);
            auto* f = new GameCenter::CorporateData;
            f->key = Key(i);
            f->value5 = (i % 7 - 3) * 1000, f->value12 = (i % 5 - 2) * 300, f->value19 = (i % 3 - 1) * 50;
            f->value27 = (i % 9 - 4) * 200, f->value29 = (i % 4 - 2) * 90, f->value30 = i % 13 * 10;
            f->value37 = 20000 + i * 7, f->value32 = 3000 + i % 17 * 5, f->value39 = 900 + i % 23;
            center->CorporateList().Append(f);
        }
        ready = true;
    }
    ~Market()
    {
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        StringPreset::Table().Clear();
        Clock::SetManual(false);
    }

    MediaFolder folder;  // left last
    bool ready = false;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
};

template <class Page>
Page* OpenPage()
{
    auto* page = new Page(nullptr);
    page->Open(false);
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    page->Rebuild();
    page->SetVisibleCount(540, true);
    return page;
}

// The chips page with 15 brokers a side, the indicators and 100 bars, its
// broker function's detail chart filled by the first buyer's days.
template <>
AnalyseChipsUI* OpenPage<AnalyseChipsUI>()
{
    GameCenter* center = GameCenter::Get();
    auto* indicator = new GameCenter::IndicatorData;
    indicator->key = Key(0);
    center->IndicatorList().Append(indicator);
    GameCenter::BuySellTop15Data data;
    for (int i = 0; i < 15; ++i) {
        GameCenter::BrokerTradeRow buy, sell;
        buy.broker_id = "B" + std::to_string(i), buy.broker_name = "buyer " + std::to_string(i);
        buy.buy_volume = 90000u - 5000u * static_cast<unsigned>(i), buy.sell_volume = 1000, buy.total = 89000 - 5000 * i;
        sell.broker_id = "S" + std::to_string(i), sell.broker_name = "seller " + std::to_string(i);
        sell.buy_volume = 1000, sell.sell_volume = 80000u - 4000u * static_cast<unsigned>(i), sell.total = -79000 + 4000 * i;
        data.buys[0].push_back(buy);
        data.sells[0].push_back(sell);
    }
    data.dailyBrokerId = "B0";
    for (int i = 0; i < 100; ++i) {
        GameCenter::BrokerTradeRow day;
        day.date = Key(i), day.broker_id = "B0", day.buy_volume = 3000u * static_cast<unsigned>(i % 7);
        day.sell_volume = 2000u * static_cast<unsigned>(i % 5), day.total = static_cast<int>(day.buy_volume - day.sell_volume);
        data.daily.push_back(day);
    }
    center->SetBuySellTop15(std::move(data));
    auto* page = new AnalyseChipsUI(nullptr);
    page->Open(false);
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    page->RebuildBars();
    page->BuildBrokerTables();
    page->ApplyDateWindow();
    return page;
}

void BM_ChipsTables(benchmark::State& state)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    AnalyseChipsUI* page = OpenPage<AnalyseChipsUI>();
    for (auto _ : state)
        page->BuildBrokerTables();
    state.counters["records"] = static_cast<double>(page->GetBranchItems().size());
    manager.reset();
    UIManager::SetCurrent(nullptr);
}
BENCHMARK(BM_ChipsTables)->Unit(benchmark::kMicrosecond);

template <class Page>
void RowsBench(benchmark::State& state, bool rebuild)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    Page* page = OpenPage<Page>();
    for (auto _ : state) {
        if (rebuild)
            page->Rebuild();
        else
            page->Redraw();
    }
    state.counters["rows"] = static_cast<double>(page->GetRows().size());
    state.counters["visible"] = page->GetVisibleCount();
    manager.reset();
    UIManager::SetCurrent(nullptr);
}

void BM_Rebuild(benchmark::State& state) { RowsBench<AnalyseLegalUI>(state, true); }
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);
void BM_Redraw(benchmark::State& state) { RowsBench<AnalyseLegalUI>(state, false); }
BENCHMARK(BM_Redraw)->Unit(benchmark::kMicrosecond);
void BM_MarginRebuild(benchmark::State& state) { RowsBench<AnalyseMarginUI>(state, true); }
BENCHMARK(BM_MarginRebuild)->Unit(benchmark::kMillisecond);
void BM_MarginRedraw(benchmark::State& state) { RowsBench<AnalyseMarginUI>(state, false); }
BENCHMARK(BM_MarginRedraw)->Unit(benchmark::kMicrosecond);

template <class Page>
void CountVisible(benchmark::State& state, Page* page)
{
    state.counters["visible"] = page->GetVisibleCount();
}
void CountVisible(benchmark::State& state, AnalyseFluidUI* page)
{
    state.counters["rows"] = static_cast<double>(page->GetPerBandRows().size());
}

template <class Page>
void PageFrame(benchmark::State& state, Page* (*open)() = &OpenPage<Page>)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    InWindow(state, [&](RTContext& context) {
        Page* page = open();
        SettleFrames(context);
        MeasureBatchedFrames(state, context);
        CountVisible(state, page);
    });
}
void BM_LegalPageFrame(benchmark::State& state) { PageFrame<AnalyseLegalUI>(state); }
BENCHMARK(BM_LegalPageFrame)->Unit(benchmark::kMillisecond);
void BM_MarginPageFrame(benchmark::State& state) { PageFrame<AnalyseMarginUI>(state); }
BENCHMARK(BM_MarginPageFrame)->Unit(benchmark::kMillisecond);
void BM_ChipsPageFrame(benchmark::State& state) { PageFrame<AnalyseChipsUI>(state); }
BENCHMARK(BM_ChipsPageFrame)->Unit(benchmark::kMillisecond);

// ---- the valuation page ----

// 16 quarters, 2023Q1 .. 2026Q4, newest first, one of them a loss.
std::vector<ValuationSeries::Quarter> Quarters()
{
    std::vector<ValuationSeries::Quarter> out;
    for (int i = 0; i < 16; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "%04d%02d", 2026 - i / 4, 4 - i % 4);
        out.push_back({key, i == 6 ? -1.5 : 2.0 + 0.1 * i, 40.0 + i});
    }
    return out;
}

std::vector<ValuationSeries::Candle> Candles()
{
    std::vector<ValuationSeries::Candle> out;
    for (int i = 0; i < kRows; ++i)
        out.push_back({Key(kRows - 1 - i), 100.0f + static_cast<float>(i % 50)});
    return out;
}

void BM_ValuationDailyRows(benchmark::State& state)
{
    const std::vector<ValuationSeries::Candle> candles = Candles();
    const std::vector<ValuationSeries::Quarter> quarters = Quarters();
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<ValuationRow> daily = ValuationSeries::BuildDailyRows(candles, quarters);
        rows = daily.size();
        benchmark::DoNotOptimize(daily.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ValuationDailyRows)->Unit(benchmark::kMicrosecond);

void BM_ValuationAverages(benchmark::State& state)
{
    std::vector<ValuationRow> daily = ValuationSeries::BuildDailyRows(Candles(), Quarters());
    for (auto _ : state) {
        ValuationSeries::ComputeAverages(daily, 240);
        benchmark::DoNotOptimize(daily.data());
    }
    state.counters["rows"] = static_cast<double>(daily.size());
}
BENCHMARK(BM_ValuationAverages)->Unit(benchmark::kMicrosecond);

// The valuation page on the market's candles with the quarters, the cursor
// on, two years (730 band rows) in view.
AnalyseFluidUI* OpenValuationPage()
{
    GameCenter* center = GameCenter::Get();
    center->PerformanceList().Clear();
    for (const ValuationSeries::Quarter& q : Quarters()) {
        auto* item = new GameCenter::PerformanceData;
        item->key = q.key;
        item->cells[10 - 1].value = q.eps;
        item->cells[12 - 1].value = q.book;
        center->PerformanceList().Append(item);
    }
    auto* page = new AnalyseFluidUI(nullptr);
    page->Open(false);
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    // The held lists are built in the first update; nothing is asked after.
    page->Update(0.02f);
    page->OnDateButtonClick(page->GetWidget("DateButton1"));
    if (Control* per = page->GetWidget("PerPanel"))
        page->OnChartDoubleClick(per, 1, per->Width / 2, 50);
    return page;
}

void BM_ValuationPageFrame(benchmark::State& state) { PageFrame<AnalyseFluidUI>(state, &OpenValuationPage); }
BENCHMARK(BM_ValuationPageFrame)->Unit(benchmark::kMillisecond);

// ---- the broker-branch and main-force pages ----

std::vector<GameCenter::BrokerTradeRow> BranchRows()
{
    std::vector<GameCenter::BrokerTradeRow> out;
    for (int i = 0; i < kRows; ++i) {
        GameCenter::BrokerTradeRow row;
        row.date = Key(i);
        row.broker_id = "9A00";
        row.buy_volume = 1000u * static_cast<unsigned>(i % 37);
        row.sell_volume = 1000u * static_cast<unsigned>(i % 23);
        out.push_back(row);
    }
    return out;
}

void BranchJoin(benchmark::State& state, bool scan)
{
    std::vector<std::string> keys;
    for (int i = 0; i < kRows; ++i)
        keys.push_back(Key(kRows - 1 - i));
    const std::vector<GameCenter::BrokerTradeRow> rows = BranchRows();
    size_t joined = 0;
    for (auto _ : state) {
        std::vector<AnalyseBrokerUI::BranchDay> days;
        if (scan) {
            days.reserve(keys.size());
            for (const std::string& key : keys) {
                AnalyseBrokerUI::BranchDay day(0, 0);
                for (const GameCenter::BrokerTradeRow& r : rows) {
                    if (r.date == key) {
                        day = {static_cast<int32_t>(r.buy_volume / 1000u), static_cast<int32_t>(r.sell_volume / 1000u)};
                        break;
                    }
                }
                days.push_back(day);
            }
        } else {
            days = AnalyseBrokerUI::JoinBranchDays(keys, rows);
        }
        joined = days.size();
        benchmark::DoNotOptimize(days.data());
    }
    state.counters["days"] = static_cast<double>(joined);
}
void BM_BranchJoin(benchmark::State& state) { BranchJoin(state, false); }
BENCHMARK(BM_BranchJoin)->Unit(benchmark::kMicrosecond);
void BM_BranchJoinScan(benchmark::State& state) { BranchJoin(state, true); }
BENCHMARK(BM_BranchJoinScan)->Unit(benchmark::kMicrosecond);

// The broker page on a broker frame whose branch the held rows answer (the
// frame has no stock here, and the rows are tagged for none), the cursor on.
AnalyseBrokerUI* OpenBrokerPage()
{
    auto* host = new BrokerPageframeUI;
    host->Open(false);
    if (auto* top = dynamic_cast<Label*>(host->GetWidget("TopLabel")))
        top->Caption = "9A00 Lanxi";
    GameCenter::BuySellTop15Data data;
    data.daily = BranchRows();
    data.dailyBrokerId = "9A00 Lanxi";
    GameCenter::Get()->SetBuySellTop15(std::move(data));
    for (int i = 0; i < kRows; ++i)
        GameCenter::Get()->CandleList(GameCenter::kCandleDay).Get(static_cast<uint32_t>(i))->volume = 500 + i * 13;
    auto* page = new AnalyseBrokerUI(host);
    page->Open(false);
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    page->BuildRows();
    page->SetVisibleCount(540, true);
    page->Redraw();
    if (Control* chart = page->GetWidget("ChartPanel"))
        page->OnPanelDoubleClick(chart, 1, chart->Width / 2, 50);
    return page;
}

AnalyseMainforceUI* OpenMainforcePage()
{
    GameCenter* center = GameCenter::Get();
    for (int i = 0; i < kRows; ++i) {
        auto* row = new GameCenter::IndicatorData;
        row->key = Key(i);
        row->value5 = (i % 9 - 4) * 120;
        row->value6 = (i % 7 - 3) * 80;
        row->value8 = 10.0f + static_cast<float>(i % 31) * 0.5f;
        row->value10 = -5.0f + static_cast<float>(i % 17) * 0.75f;
        center->IndicatorList().Append(row);
    }
    auto* page = new AnalyseMainforceUI(nullptr);
    page->Open(false);
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    page->BuildRows();
    page->SetVisibleCount(540, true);
    page->Redraw();
    if (Control* chart = page->GetWidget("ForienerPanel"))
        page->OnPanelDoubleClick(chart, 1, chart->Width / 2, 50);
    return page;
}

void BM_BrokerPageFrame(benchmark::State& state) { PageFrame<AnalyseBrokerUI>(state, &OpenBrokerPage); }
BENCHMARK(BM_BrokerPageFrame)->Unit(benchmark::kMillisecond);
void BM_MainforcePageFrame(benchmark::State& state) { PageFrame<AnalyseMainforceUI>(state, &OpenMainforcePage); }
BENCHMARK(BM_MainforcePageFrame)->Unit(benchmark::kMillisecond);

}  // namespace
