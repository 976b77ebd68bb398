// The price-volume page's costs, for stock 2330 in a page frame:
//   PriceRebuildDistribution  the 1-day levels of a day 1000 ticks wide from
//                             the frame's per-tick volumes, with the scales.
//   PriceBuildPeriodLevels    the 10-day levels: 500 stored sums joined with
//                             50,000 of today's trades, cut into ten bands.
//   PriceDayFrame             one frame of a 1920 x 1080 window showing the
//                             1-day view with 1000 level bars and 270 minutes
//                             on llvmpipe, glFinish included; counter cpu_ms:
//                             this thread's CPU time per frame.
//   Price240Frame             the same for the 240-day view: 240 candles,
//                             bands and the shaded area.
#include <benchmark/benchmark.h>

#include "Vexo/base/clock.h"
#include "screenbench.h"
#include "source/flow/analysepriceui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httpconnection.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char* const kCode = "2330";

// count trades of today at 500 prices from 5.00 up, one tick (a cent) apart.
std::string Trades(int count)
{
    std::string list = "{\"match\":[";
    char row[160];
    for (int i = 0; i < count; ++i) {
        const int second = i % 16200;
        const double price = 5.0 + (i * 7 % 500) * 0.01;
        std::snprintf(row, sizeof row, "%s\"%.2f,%d,%d,%.2f,20261211%02d%02d%02d,%.2f,%.2f,%d\"", i ? "," : "", price,
                      1 + i % 37, 1 + i % 37, price, 9 + second / 3600, second / 60 % 60, second % 60, price,
                      price + 0.01, i + 1);
        list += row;
    }
    return list + "]}";
}

// 270 one-minute bars walking between 5 and 15.
std::string MinuteBars()
{
    std::string text = "{\"kbars\":[";
    char bar[256];
    for (int m = 0; m < 270; ++m) {
        const int minute = 9 * 60 + m + 1;
        const double close = 10.0 + 4.9 * ((m * 37 % 100) / 50.0 - 1.0);
        std::snprintf(bar, sizeof bar,
                      "%s{\"date\":\"20261211\",\"hhmm\":\"%02d%02d\",\"open\":%.2f,\"high\":%.2f,\"low\":%.2f,"
                      "\"close\":%.2f,\"volume\":%d,\"avgPrice\":%.2f}",
                      m ? "," : "", minute / 60, minute % 60, close, close, close, close, 10 + m % 90, 10.0);
        text += bar;
    }
    return text + "]}";
}

// The program's layouts and tables from the media folder, the stock feed
// with 2330's quote and trades, and a data service holding 240 candles and
// the sums of every span.
struct Market {
    Market()
    {
        if (!folder.Entered())
            return;
        FeedBroadcast::SetSink([](const UIEvent&) {});
        Clock::SetManual(true);
        Clock::SetUtcSeconds(1796954400);  // 2026-12-11 10:00 in Taiwan
        LoadStringPresets();
        StockPreset::Table().Clear();
        LoadStockPresetFile("stock.txt");
        auto stock = std::make_unique<BrisvaneStock>();
        stock->SetKey(std::string("sub-") + kCode);
        stock->ParseBody(R"({"exchange":"TWSE","dayHighLow":"14.99,5.00","bullBearRefPx":"11,9,10",)"
                         R"("match":"10,5,5,10,20261211095959,9.99,10,999999"})");
        stock->SetMatchPayload(Trades(50000));
        stock->MergeMatches();
        stock->SetMinuteKBarsText(MinuteBars());
        stocks.AddSubscription(kCode, std::move(stock));
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        for (int span = 0; span < GameCenter::kPriceVolumeSpans; ++span) {
            std::vector<GameCenter::PriceVolume> sums;
            for (int k = 0; k < 500; ++k)
                sums.push_back({5.0f + k * 0.02f, 100 + k * 13 % 900});
            center->SetPriceVolumes(span, sums);
        }
        for (int i = 0; i < 240; ++i) {
            auto* c = new GameCenter::CandleChartData;
            char key[16];
            std::snprintf(key, sizeof key, "2026%02d%02d", 1 + i / 28 % 12, 1 + i % 28);
            c->key = key;
            c->close = 5.0f + (i * 37 % 100) * 0.1f;
            c->volume = 1000 + i * 17 % 5000;
            center->CandleList(GameCenter::kCandleDay).Append(c);
        }
        ready = true;
    }
    ~Market()
    {
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        StringPreset::Table().Clear();
        StockPreset::Table().Clear();
        Clock::SetManual(false);
    }

    MediaFolder folder;  // left last
    bool ready = false;
    BrisvaneStockStomp stocks;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
};

// The frame on 2330 with its bars and per-tick volumes, and the page on it
// in the given period.
AnalysePriceUI* OpenPage(UIManager& manager, int period)
{
    auto* frame = new ViewPageframeUI;
    frame->Open(false);
    frame->SelectStock(kCode);
    frame->SetVisible(true);
    manager.Update(0.02f);
    if (StockInfo* stock = frame->GetStock())
        stock->Refresh();
    frame->LoadKBars();
    for (int k = 0; k < 1000; ++k)
        frame->AddMatchToHistogram(5.0 + k * 0.01, 1 + k * 7 % 300);
    auto* page = new AnalysePriceUI(frame);
    page->Open(false);
    page->ResizeTo(1920, 1080);
    page->SetVisible(true);
    manager.Update(0.02f);
    page->SelectPeriod(page->GetWidget(("DateTimeButton" + std::to_string(period)).c_str()));
    manager.Update(0.02f);
    return page;
}

void BuildBench(benchmark::State& state, int period)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    AnalysePriceUI* page = OpenPage(*manager, period);
    for (auto _ : state) {
        if (period == 0)
            page->RebuildDistribution();
        else
            page->BuildPeriodLevels();
    }
    state.counters["levels"] =
        static_cast<double>(period == 0 ? page->GetDayLevels().size() : page->GetPeriodLevels().size());
    manager.reset();
    UIManager::SetCurrent(nullptr);
}

void BM_PriceRebuildDistribution(benchmark::State& state) { BuildBench(state, 0); }
BENCHMARK(BM_PriceRebuildDistribution)->Unit(benchmark::kMicrosecond);
void BM_PriceBuildPeriodLevels(benchmark::State& state) { BuildBench(state, 3); }
BENCHMARK(BM_PriceBuildPeriodLevels)->Unit(benchmark::kMillisecond);

void FrameBench(benchmark::State& state, int period)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    InWindow(state, [&](RTContext& context) {
        AnalysePriceUI* page = OpenPage(*context.GetUIManager(), period);
        TimeFrames(state, context);
        state.counters["levels"] =
            static_cast<double>(period == 0 ? page->GetDayLevels().size() : page->GetPeriodLevels().size());
        state.counters["points"] = static_cast<double>(page->GetSeries().size());
    });
}

void BM_PriceDayFrame(benchmark::State& state) { FrameBench(state, 0); }
BENCHMARK(BM_PriceDayFrame)->Unit(benchmark::kMillisecond);
void BM_Price240Frame(benchmark::State& state) { FrameBench(state, 7); }
BENCHMARK(BM_Price240Frame)->Unit(benchmark::kMillisecond);

}  // namespace
