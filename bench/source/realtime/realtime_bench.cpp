// The real-time views' costs:
//   RebuildDetails/N          the order book's trade list of N trades built
//                             afresh (a new stock, then this one again).
//   RebuildDetailsSame/N      the same list rebuilt with no new trade (the
//                             host's refresh events): the listed rows stay.
//   OrderBookFrame            one frame of a 1920 x 1080 window showing the
//                             order book (five levels a side, 20,000 trades)
//                             on llvmpipe, glFinish included; counter
//                             cpu_ms: this thread's CPU time per frame.
//   SchoolPanelFrame          the same with the School panel beside it.
//   IntradayLoadData          the intraday chart's LoadData over 270 minute
//                             bars with 2,000 School pool-history items.
//   WarrantChartFrame         one frame of the warrant intraday chart at
//                             1920 x 1080 with its order book of 20,000
//                             trades; counter cpu_ms as above.
//   AnalysisLoadData          the analysis intraday page's LoadData: the
//                             same day with 270 large-trade minutes.
//   AnalysisChartFrame        one frame of the analysis intraday page at
//                             1920 x 1080 with its School panel, its bands
//                             and its order book of 20,000 trades; cpu_ms.
//   FightingLoadData          the fighting page's LoadData over 360 minute
//                             bars, 20,000 trades of both sides and the
//                             stored 3- and 5-minute histories.
//   FightingChartFrame        one frame of the fighting page at 1920 x 1080
//                             with its three series, levels, both wind
//                             panels, the School panel and the order book;
//                             cpu_ms as above.
//   IndexStripStockEvent      the index strip's work on one stock-feed event:
//                             eight pool items refreshed, each through a
//                             temporary quote model of its stock.
//   IndexStripFrame           one frame of a 1920 x 1080 window showing the
//                             strip with both boards full; cpu_ms as above.
//   BatteryRebuild            the battery page's rebuild that every School
//                             message runs: 54 five-minute bars against a
//                             battery list of 2,000 items.
//   BatteryFrame              one frame of the battery page at 1920 x 1080
//                             with a whole day of bars and figures; cpu_ms.
//   ReachReloadItems          the pool-history page's list and bars rebuilt
//                             from 5,000 pool items (a tenth of them the
//                             stock's) over 270 minute bars.
//   ReachFrame                one frame of the pool-history page at
//                             1920 x 1080: 270 minute bars, the list of the
//                             stock's 500 events; cpu_ms.
#include <benchmark/benchmark.h>

#include "Vexo/base/clock.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uilist.h"
#include "Vexo/widgets/listbox.h"
#include "platform/headlessgl.h"
#include "screenbench.h"
#include "source/frame/appevents.h"
#include "source/frame/customuimanager.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecentermarket.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httpconnection.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/schoolstomp.h"
#include "source/net/subscribedfiveprice.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/batteryviewui.h"
#include "source/realtime/fightingviewui.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/reachviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"
#include "source/realtime/viewblockui.h"
#include "source/realtime/viewchartui.h"
#include "source/realtime/viewexpchartui.h"
#include "source/realtime/viewexponentui.h"
#include "source/realtime/viewunitui.h"
#include "source/realtime/warrantrealtimechartui.h"
#include "tests/support/largetradeservice.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

const char* const kCode = "2330";

// The day's trades of the stock as the data service hands them over.
std::string MatchList(int count)
{
    std::string list = "{\"exchange\":\"TWSE\",\"symbol\":\"2330\",\"match\":[";
    char row[160];
    for (int i = 0; i < count; ++i) {
        const int second = i % 16200;
        const double price = 100.0 + (i % 13) * 0.5;
        std::snprintf(row, sizeof row, "%s\"%.2f,%d,%d,%.2f,20261211%02d%02d%02d,%.2f,%.2f,%d\"", i ? "," : "", price,
                      1 + i % 37, 1 + i % 37, price, 9 + second / 3600, second / 60 % 60, second % 60,
                      price - (i % 2) * 0.5, price + 0.5, i + 1);
        list += row;
    }
    return list + "]}";
}

// The program's layouts and tables, the feed clients with one stock's book
// and trades, and the data service's chip data, from the media folder.
struct Market {
    explicit Market(int trades)
    {
        if (!folder.Entered())
            return;
        FeedBroadcast::SetSink([](const UIEvent&) {});
        Clock::SetManual(true);
        Clock::SetUtcSeconds(1796954400);  // 2026-12-11 10:00 in Taiwan
        LoadStringPresets();
        StockPreset::Table().Clear();
        LoadStockPresetFile("stock.txt");
        auto made = std::make_unique<SubscribedFivePrice>();
        made->ParseBody(R"({"depthBuy":"100.5,120,100,300,99.5,40,99,55,98.5,12","depthSell":"101,80,101.5,200,102,51,102.5,70,103,9"})");
        books.AddSubscription(kCode, std::move(made));
        auto stock = std::make_unique<BrisvaneStock>();
        stock->SetKey(std::string("sub-") + kCode);
        stock->ParseBody(R"({"exchange":"TWSE","tradingSession":2,"bullBearRefPx":"110,90,100","match":"101,5,5,101,20261211095959,100.5,101,999999"})");
        stock->SetMatchPayload(MatchList(trades));
        stock->MergeMatches();
        stock->SetAuxText("2.3");
        stock->SetSellBuy(R"({"sell":"600","buy":"1000","total":"1600"})");
        stocks.AddSubscription(kCode, std::move(stock));
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        school = std::make_unique<SchoolStomp>(connection.get());
        auto* chip = new GameCenter::StockChipData;
        chip->key = kCode;
        chip->value5 = 12;
        chip->value11 = -3;
        chip->valueB10 = 1500;
        center->StockChipList().Append(chip);
        ready = true;
    }
    ~Market()
    {
        school.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        StringPreset::Table().Clear();
        StockPreset::Table().Clear();
        Clock::SetManual(false);
    }

    MediaFolder folder;  // left last
    bool ready = false;
    KezStockStompClient books;
    BrisvaneStockStomp stocks;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
};

void RebuildBench(benchmark::State& state, bool fresh)
{
    Market market(static_cast<int>(state.range(0)));
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    auto* view = new FivePriceViewUI;
    view->Open(false);
    view->SetVisible(true);
    view->SetStock(kCode);
    for (auto _ : state) {
        if (fresh)
            view->SetStock("");
        view->SetStock(kCode);
    }
    state.counters["rows"] = static_cast<double>(view->GetDetailList()->Items.size() / FivePriceViewUI::kColumns);
    manager.reset();
    UIManager::SetCurrent(nullptr);
}

void BM_RebuildDetails(benchmark::State& state) { RebuildBench(state, true); }
BENCHMARK(BM_RebuildDetails)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
void BM_RebuildDetailsSame(benchmark::State& state) { RebuildBench(state, false); }
BENCHMARK(BM_RebuildDetailsSame)->Arg(20000)->Unit(benchmark::kMicrosecond);

void FrameBench(benchmark::State& state, bool withPanel)
{
    Market market(20000);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    InWindow(state, [&](RTContext& context) {
        auto* view = new FivePriceViewUI;
        view->Open(false);
        view->ResizeTo(480, 960);
        view->SetVisible(true);
        view->SetStock(kCode);
        if (withPanel) {
            auto* panel = new SchoolRealtimePanelUI;
            panel->Open(false);
            panel->ResizeTo(480, 420);
            panel->MoveTo(500, 0);
            panel->SetVisible(true);
            panel->SetStock(kCode);
        }
        TimeFrames(state, context);
    });
}

void BM_OrderBookFrame(benchmark::State& state) { FrameBench(state, false); }
BENCHMARK(BM_OrderBookFrame)->Unit(benchmark::kMillisecond);
void BM_SchoolPanelFrame(benchmark::State& state) { FrameBench(state, true); }
BENCHMARK(BM_SchoolPanelFrame)->Unit(benchmark::kMillisecond);

// The day's minute bars as the minute-bar feed names them (one minute late).
std::string MinuteBars(int count)
{
    std::string text = "{\"kbars\":[";
    char row[256];
    for (int i = 0; i < count; ++i) {
        const int late = 9 * 60 + i + 1;
        const double close = 100.0 + (i % 17) * 0.5;
        std::snprintf(row, sizeof row,
                      "%s{\"date\":\"20261211\",\"hhmm\":\"%02d%02d\",\"open\":%.2f,\"high\":%.2f,"
                      "\"low\":%.2f,\"close\":%.2f,\"volume\":%d,\"avgPrice\":%.2f}",
                      i ? "," : "", late / 60, late % 60, close, close + 0.5, close - 0.5, close, 10 + i % 50, close);
        text += row;
    }
    return text + "]}";
}

// The data service of the page frame: no requests, a whole day of
// large-trade minutes with flows of both signs in every category.
class DayOfLargeTrades : public LargeTradeService {
public:
    DayOfLargeTrades()
    {
        for (int i = 0; i < 270; ++i) {
            const int late = 9 * 60 + i + 1;
            char time[16];
            std::snprintf(time, sizeof time, "%02d%02d", late / 60, late % 60);
            ViewPageframeUI::LargeTradeRow row;
            row.date = "20261211";
            row.time = time;
            for (int k = 0; k < 4; ++k)
                row.net[k] = (i * (k + 3)) % 41 - 20;
            rows.push_back(row);
        }
        ViewPageframeUI::SetDataService(this);
    }
    ~DayOfLargeTrades() override { ViewPageframeUI::SetDataService(nullptr); }
};

// A page frame holding the stock with a whole day of minute bars and
// large-trade minutes, and the School lists holding pool items of it and of
// other stocks.
ViewPageframeUI* OpenDay(Market& market, int poolItems, int minutes = 270)
{
    auto* frame = new ViewPageframeUI;
    frame->Open(false);
    frame->SelectStock(kCode);
    if (auto* stock = dynamic_cast<BrisvaneStock*>(market.stocks.FindSubscription(kCode)))
        stock->SetMinuteKBarsText(MinuteBars(minutes));
    frame->LoadKBars();
    frame->BuildLargeTradingSeries();
    for (int i = 0; i < poolItems; ++i) {
        auto* item = new SchoolStomp::PoolItem;
        item->stockNo = i % 4 == 0 ? kCode : std::to_string(1100 + i % 500);
        item->time.tm_year = 126;
        item->time.tm_mon = 11;
        item->time.tm_mday = 11;
        item->time.tm_hour = 9 + (i % 270) / 60;
        item->time.tm_min = (i % 270) % 60;
        item->spreadType = i % 2 ? "1" : "0";
        market.school->poolHistoryLists[i % 2].Append(item);
    }
    return frame;
}

template <class Chart>
void LoadDataBench(benchmark::State& state)
{
    Market market(2000);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    DayOfLargeTrades service;
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    ViewPageframeUI* frame = OpenDay(market, 2000);
    auto* chart = new Chart(frame);
    chart->Open(false);
    chart->ResizeTo(1920, 1080);
    chart->SetVisible(true);
    for (auto _ : state)
        chart->LoadData();
    state.counters["records"] = static_cast<double>(chart->GetRecords().size());
    manager.reset();
    UIManager::SetCurrent(nullptr);
}

void BM_IntradayLoadData(benchmark::State& state) { LoadDataBench<WarrantRealtimeChartUI>(state); }
BENCHMARK(BM_IntradayLoadData)->Unit(benchmark::kMicrosecond);
void BM_AnalysisLoadData(benchmark::State& state) { LoadDataBench<AnalyseRealtimeChartUI>(state); }
BENCHMARK(BM_AnalysisLoadData)->Unit(benchmark::kMicrosecond);

void StoreHistories(GameCenter& center, int minutes);

template <class Chart>
void ChartFrameBench(benchmark::State& state, bool histories = false)
{
    Market market(20000);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    DayOfLargeTrades service;
    if (histories)
        StoreHistories(*market.center, 270);
    InWindow(state, [&](RTContext& context) {
        ViewPageframeUI* frame = OpenDay(market, 2000);
        auto* chart = new Chart(frame);
        chart->Open(false);
        chart->ResizeTo(1920, 1080);
        chart->SetVisible(true);
        TimeFrames(state, context);
        state.counters["records"] = static_cast<double>(chart->GetRecords().size());
    });
}
// The stored 3- and 5-minute histories: the previous day and the day so far.
void StoreHistories(GameCenter& center, int minutes)
{
    for (int interval : {3, 5}) {
        std::string text = "[";
        char row[160];
        int n = 0;
        for (const char* date : {"20261210", "20261211"}) {
            const int count = (std::string(date) == "20261211" ? minutes : 270) / interval;
            for (int k = 0; k < count; ++k) {
                const int end = 9 * 60 + (k + 1) * interval;
                std::snprintf(row, sizeof row, "%s{\"date\":\"%s\",\"hhmm\":\"%02d%02d\",\"close\":\"%.2f\"}",
                              n++ ? "," : "", date, end / 60, end % 60, 100.0 + (k % 9) * 0.5);
                text += row;
            }
        }
        center.SetKLineHistory(interval, kCode, text + "]");
    }
    for (int i = 0; i < 130; ++i) {
        auto* candle = new GameCenter::CandleChartData;
        candle->key = std::to_string(20260601 + i);
        candle->close = 95.0f + static_cast<float>((i * 7) % 21) * 0.5f;
        center.CandleList(GameCenter::kCandleDay).Append(candle);
    }
}

void BM_FightingLoadData(benchmark::State& state)
{
    Market market(20000);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    DayOfLargeTrades service;
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    StoreHistories(*market.center, 360);
    ViewPageframeUI* frame = OpenDay(market, 0, 360);
    auto* chart = new FightingViewUI(frame);
    chart->Open(false);
    chart->ResizeTo(1920, 1080);
    chart->SetVisible(true);
    for (auto _ : state)
        chart->LoadData();
    state.counters["records"] = static_cast<double>(chart->GetRecords().size());
    manager.reset();
    UIManager::SetCurrent(nullptr);
}
BENCHMARK(BM_FightingLoadData)->Unit(benchmark::kMicrosecond);

void BM_WarrantChartFrame(benchmark::State& state) { ChartFrameBench<WarrantRealtimeChartUI>(state); }
BENCHMARK(BM_WarrantChartFrame)->Unit(benchmark::kMillisecond);
void BM_AnalysisChartFrame(benchmark::State& state) { ChartFrameBench<AnalyseRealtimeChartUI>(state); }
BENCHMARK(BM_AnalysisChartFrame)->Unit(benchmark::kMillisecond);
void BM_FightingChartFrame(benchmark::State& state) { ChartFrameBench<FightingViewUI>(state, true); }
BENCHMARK(BM_FightingChartFrame)->Unit(benchmark::kMillisecond);

// Requests the pages send by themselves go to a closed loopback port.
struct NoServices {
    NoServices() { setenv("MORVANTESKA_HOST", "127.0.0.1:1", 1); }
    ~NoServices() { unsetenv("MORVANTESKA_HOST"); }
};

// The day in 5-minute bars (09:05 to 13:30) and a battery list of the stock
// whose figures change every third bar, padded with items of no bar.
void FillBatteryDay(Market& market, int items)
{
    std::string text = "{\"kbars\":[";
    char row[256];
    for (int i = 0; i < 54; ++i) {
        const int minutes = 9 * 60 + 5 * (i + 1);
        const double close = 100.0 + (i % 11) * 0.5;
        std::snprintf(row, sizeof row,
                      "%s{\"date\":\"20261211\",\"hhmm\":\"%02d%02d\",\"open\":%.2f,\"high\":%.2f,"
                      "\"low\":%.2f,\"close\":%.2f,\"volume\":%d}",
                      i ? "," : "", minutes / 60, minutes % 60, close - 0.5, close + 0.5, close - 1.0, close, 100 + i);
        text += row;
    }
    if (auto* stock = dynamic_cast<BrisvaneStock*>(market.stocks.FindSubscription(kCode)))
        stock->SetKBarsText(5, text + "]}");
    std::string body = "[";
    for (int i = 0; i < items; ++i) {
        const int minutes = 9 * 60 + 5 * (i % 54 + 1);
        std::snprintf(row, sizeof row, "%s{\"time\":\"202612%02d%02d%02d\",\"battery\":\"%d\",\"codeTable\":\"%d\"}",
                      i ? "," : "", i < 54 ? 11 : 1 + i % 10, minutes / 60, minutes % 60, i / 3 % 9, i / 6 % 4);
        body += row;
    }
    const std::string topic = std::string("/topic/batteryCodeTable.") + kCode;
    market.school->OnMessage(topic, topic, body + "]");
}

// The stock's minute history and pool items of it and of other stocks in
// robot 1's lists.
void FillPoolDay(Market& market, int items)
{
    market.center->SetKLineHistory(1, kCode, MinuteBars(270));
    for (int i = 0; i < items; ++i) {
        auto* item = new SchoolStomp::PoolItem;
        item->stockNo = i % 10 == 0 ? kCode : std::to_string(1100 + i % 500);
        item->time.tm_year = 126;
        item->time.tm_mon = 11;
        item->time.tm_mday = 1 + i % 11;
        item->time.tm_hour = 9 + (i % 270) / 60;
        item->time.tm_min = (i % 270) % 60;
        item->time.tm_sec = i % 60;
        item->spreadType = i % 2 ? "1" : "0";
        item->price = 100.0f + static_cast<float>(i % 17);
        item->pxSpreadRate = static_cast<float>(i % 7) - 3.0f;
        market.school->poolHistoryLists[i % 2].Append(item);
    }
}

// A page of the day on the test stock filled with items, over a page frame,
// at 1920 x 1080.
template <class Page>
Page* OpenFilledPage(Market& market, void (*fill)(Market&, int), int items)
{
    auto* frame = new ViewPageframeUI;
    frame->Open(false);
    frame->SelectStock(kCode);
    fill(market, items);
    auto* page = new Page(frame);
    page->Open(false);
    page->ResizeTo(1920, 1080);
    page->SetVisible(true);
    return page;
}

template <class Page>
void PageStepBench(benchmark::State& state, void (*fill)(Market&, int), int items, void (*step)(Page*))
{
    NoServices offline;
    Market market(2000);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    auto* page = OpenFilledPage<Page>(market, fill, items);
    for (auto _ : state)
        step(page);
    state.counters["bars"] = static_cast<double>(page->GetBars().size());
    manager.reset();
    UIManager::SetCurrent(nullptr);
}

void BM_BatteryRebuild(benchmark::State& state)
{
    PageStepBench<BatteryViewUI>(state, FillBatteryDay, 2000, [](BatteryViewUI* page) { page->Rebuild(); });
}
BENCHMARK(BM_BatteryRebuild)->Unit(benchmark::kMicrosecond);
void BM_ReachReloadItems(benchmark::State& state)
{
    PageStepBench<ReachViewUI>(state, FillPoolDay, 5000, [](ReachViewUI* page) { page->ReloadItems(); });
}
BENCHMARK(BM_ReachReloadItems)->Unit(benchmark::kMicrosecond);

template <class Page>
void PageFrameBench(benchmark::State& state, void (*fill)(Market&, int), int items)
{
    NoServices offline;
    Market market(2000);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    InWindow(state, [&](RTContext& context) {
        auto* page = OpenFilledPage<Page>(market, fill, items);
        TimeFrames(state, context);
        state.counters["bars"] = static_cast<double>(page->GetBars().size());
    });
}
void BM_BatteryFrame(benchmark::State& state) { PageFrameBench<BatteryViewUI>(state, FillBatteryDay, 2000); }
BENCHMARK(BM_BatteryFrame)->Unit(benchmark::kMillisecond);
void BM_ReachFrame(benchmark::State& state) { PageFrameBench<ReachViewUI>(state, FillPoolDay, 5000); }
BENCHMARK(BM_ReachFrame)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Eight pool stocks of the stock table, four a side, each with a live quote,
// and four sectors a side in the rankings.
void FillBoards(Market& market)
{
    const char* const codes[8] = {"00108", "00126", "00127", "00128", "00140", "00141", "00143", "00144"};
    for (int side = 0; side < 2; ++side) {
        std::string body = "{\"stocks\":[";
        for (int i = 0; i < 4; ++i) {
            const char* code = codes[side * 4 + i];
            char item[200];
            std::snprintf(item, sizeof item,
                          "%s{\"stockNo\":\"%s\",\"stockName\":\"S%d\",\"pxSpreadRate\":\"1.5\","
                          "\"time\":\"2026/12/11 09:%02d:00\"}",
                          i ? "," : "", code, side * 4 + i, 10 + i);
            body += item;
            auto stock = std::make_unique<BrisvaneStock>();
            stock->SetKey(std::string("sub-") + code);
            stock->ParseBody(std::string(R"({"exchange":"TWSE","tradingSession":2,"bullBearRefPx":"110,90,100","match":")") +
                             (side ? "97" : "103") + R"(,5,5,101,20261211095959,100.5,101,9"})");
            market.stocks.AddSubscription(code, std::move(stock));
        }
        body += "]}";
        const std::string topic = side ? "/topic/shortPoolV5.1" : "/topic/poolV5.1";
        market.school->OnMessage(topic, topic, body);
    }
    for (int side = 0; side < 2; ++side) {
        GCArray<GameCenter::Industry>* list =
            side ? market.center->SectorShortRankingList(1) : market.center->SectorLongRankingList(1);
        for (int i = 0; i < 6; ++i) {
            auto* record = new GameCenter::Industry;
            record->key = record->name = "Sector" + std::to_string(side * 10 + i);
            record->stat60 = static_cast<float>(i);
            record->stat160 = side ? -1.0f - i : 1.0f + i;
            list->Append(record);
        }
    }
}

}  // namespace

void BM_IndexStripStockEvent(benchmark::State& state)
{
    Market market(10);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    FillBoards(market);
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    context->MakeCurrent();
    context->Init(1920, 1080, nullptr);
    auto* strip = new ViewExponentUI;
    strip->Open(false);
    strip->ResizeTo(1920, 136);
    strip->SetVisible(true);
    if (strip->GetPoolItems().size() != 8) {
        state.SkipWithError("the pool board is not full");
    } else {
        UIEvent event;
        event.id = kEventStockQuote;
        for (auto _ : state)
            strip->OnEvent(event, nullptr);
    }
    context->Shutdown();
    context.Reset();
    MainThreadQueue::DrainAll();
}
BENCHMARK(BM_IndexStripStockEvent)->Unit(benchmark::kMicrosecond);

void BM_IndexStripFrame(benchmark::State& state)
{
    Market market(10);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    FillBoards(market);
    InWindow(state, [&](RTContext& context) {
        auto* strip = new ViewExponentUI;
        strip->Open(false);
        strip->ResizeTo(1920, 136);
        // At the window's top, as the main frame places it under its top
        // bar: left where it opened, the strip lies above the window.
        strip->MoveTo(0, 0);
        strip->SetVisible(true);
        CaptureFrameIfAsked(context, "INDEX_STRIP_BENCH_PNG");
        TimeFrames(state, context);
    });
}
BENCHMARK(BM_IndexStripFrame)->Unit(benchmark::kMillisecond);

// The chart wall ---------------------------------------------------------------
//
//   ChartWallFrame   one frame of the chart wall at 1920 x 1080 in compact
//                    mode: the three fixed cells and a group of fifty stocks,
//                    each with a day of 270 minute bars in the stock feed.
//   ChartWallUnitsFrame  the same wall in unit mode: 53 one-minute units.
//   UpsertBar        merging the next minute of a day of 3,240 index rows
//                    (a row every five seconds) into their bars.

namespace {

// A day of minute K-bars around 100 as the stock feed keeps them.
std::string MinuteDay(int seed)
{
    std::string text = "{\"kbars\":[";
    char row[200];
    for (int i = 0; i < 270; ++i) {
        const int minutes = 9 * 60 + i;
        const double close = 100.0 + 3.0 * std::sin((i + seed) * 0.05);
        std::snprintf(row, sizeof row,
                      "%s{\"date\":\"20261211\",\"hhmm\":\"%02d%02d\",\"open\":%.2f,\"high\":%.2f,\"low\":%.2f,"
                      "\"close\":%.2f,\"volume\":%d}",
                      i ? "," : "", minutes / 60, minutes % 60, close, close + 0.5, close - 0.5, close, 10 + i % 7);
        text += row;
    }
    return text + "]}";
}

void ChartWallFrame(benchmark::State& state, int mode)
{
    NoServices offline;
    Market market(10);
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    std::vector<std::string> codes;
    StockPreset::Table().ForEach([&codes](BasePreset* record) {
        auto* stock = dynamic_cast<StockPreset*>(record);
        if (stock && stock->IsTradable() && stock->StockNo != kCode)
            codes.push_back(stock->StockNo);
        return codes.size() < 50;
    });
    auto* group = new GameCenter::StockGroup;
    group->id = "bench";
    group->name = "Bench";
    for (size_t i = 0; i < codes.size(); ++i) {
        auto* entry = new GameCenter::Stock;
        entry->stock_no = codes[i];
        group->stockList.Append(entry);
        auto quote = std::make_unique<BrisvaneStock>();
        quote->SetKey("sub-" + codes[i]);
        quote->ParseBody(R"({"exchange":"TWSE","tradingSession":2,"bullBearRefPx":"110,90,100",)"
                         R"("match":"101,5,5,101,20261211095959,100.5,101,1"})");
        quote->SetMinuteKBarsText(MinuteDay(static_cast<int>(i) * 7));
        quote->SetKBarsText(1, MinuteDay(static_cast<int>(i) * 7));
        market.stocks.AddSubscription(codes[i], std::move(quote));
    }
    group->Renumber();
    GameCenter::StockGroups().Clear();
    GameCenter::StockGroups().Append(group);
    HeadlessGL gl;
    if (!gl.Create(1920, 1080)) {
        state.SkipWithError(gl.Error().c_str());
        return;
    }
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    context->MakeCurrent();
    context->Init(1920, 1080, nullptr);
    auto* wall = new ViewBlockUI;
    wall->Open(false);
    wall->ResizeTo(1920, 1024);
    wall->SetVisible(true);
    wall->SetColumnCount(8, false);
    wall->ChooseMode(mode);
    int bars = 0;
    for (int i = 0; UI* ui = wall->GetCells().Get(i); ++i) {
        if (auto* cell = dynamic_cast<ViewChartUI*>(ui)) {
            cell->RebuildChart();
            bars += static_cast<int>(cell->GetBars().size());
        } else if (auto* unit = dynamic_cast<ViewUnitUI*>(ui)) {
            unit->RebuildBars();
            bars += static_cast<int>(unit->GetBars().size());
        }
    }
    for (int i = 0; i < 5; ++i)
        context->Tick();
    glFinish();
    const uint64_t quadCalls = context->GetDisplay()->GetQuadDrawCalls();
    MeasureDrawnFrames(state, *context, nullptr);
    // Draw calls of the display's quad queue per frame.
    state.counters["quad_calls"] = benchmark::Counter(
        static_cast<double>(context->GetDisplay()->GetQuadDrawCalls() - quadCalls), benchmark::Counter::kAvgIterations);
    state.counters["bars"] = bars;
    context->Shutdown();
    context.Reset();
    MainThreadQueue::DrainAll();
    GameCenter::StockGroups().Clear();
}
void BM_ChartWallFrame(benchmark::State& state) { ChartWallFrame(state, 0); }
BENCHMARK(BM_ChartWallFrame)->Unit(benchmark::kMillisecond);
void BM_ChartWallUnitsFrame(benchmark::State& state) { ChartWallFrame(state, 1); }
BENCHMARK(BM_ChartWallUnitsFrame)->Unit(benchmark::kMillisecond);

void BM_UpsertBar(benchmark::State& state)
{
    std::vector<KLineBar> day;
    for (int i = 0; i < 3240; ++i) {
        KLineBar bar;
        bar.time = i * 5;
        bar.close = 100.0f + static_cast<float>(i % 17);
        day.push_back(bar);
    }
    KLineBar next;
    next.time = 3239 * 5;
    next.close = 101.0f;
    for (auto _ : state) {
        ViewExpChartUI::UpsertBar(day, next);
        benchmark::DoNotOptimize(day.back().close);
    }
}
BENCHMARK(BM_UpsertBar)->Unit(benchmark::kNanosecond);

}  // namespace
