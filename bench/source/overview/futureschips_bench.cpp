// Drawn frames of the futures screens at 1920 x 1080, llvmpipe's work
// included (glFinish). The benchmarks drive the program's clock a frame at a
// time (FrameClock), so the screens' countdowns fall on the same frames in
// every run. Counters cpu_ms: this thread's CPU time per frame; draw_calls:
// GL draw calls per frame (none fails the benchmark); drawn_share: the share
// of the window's pixels drawn per frame.
//   FuturesListFrame/N the futures quote list over the main frame, 250
//                      quoted rows sorted by volume: N 0 each frame drawn
//                      whole; 1 one price changed before each frame, the top
//                      row's, whose volume grows so that it stays on top (no
//                      row moves); -1 one quote before each frame that lifts
//                      the lowest row in view to the top, so the rows above
//                      it move down one (a re-sort); 10 ten rows in view
//                      quoted before each frame, each lifted to the top.
//   FuturesChipsFrame/N the futures and chips page with a 60-day ratio
//                      chart, four bar charts of seven days, 20 futures
//                      rows and both boards full: N 0 the whole frame, 1
//                      one future's price changed before each frame.
//   FuturesSubscribeAll the futures feed subscribing 250 contracts'
//                      destinations from scratch over in-memory connections
//                      that answer at once: the time until every one is
//                      active (connections open on a scheduler worker, 30
//                      destinations each). Counter connections: sockets used.
#include <benchmark/benchmark.h>

#include "frametiming.h"
#include "screenbench.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "platform/headlessgl.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/pagejumps.h"
#include "source/frame/rtcontext.h"
#include "source/lists/futuresui.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/schoolstomp.h"
#include "source/overview/market2ui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"
#include "tests/support/futuresquotebody.h"
#include "tests/support/memorysocket.h"

#include <GLES/gl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kContracts = 250;

// The main frame in a 1920 x 1080 pbuffer with the reference tables, a data
// service and a futures feed that connect nowhere; setUp opens the screen
// under test, may run frames (settle: that many frames, the feed's ticks
// with them) and returns the per-frame work besides ticking.
using Settle = std::function<void(int frames)>;
void RunFrames(benchmark::State& state,
               const std::function<std::function<void()>(BrisvaneFutureStomp&, const Settle&)>& setUp)
{
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd) || chdir(MORV_SOURCE_DIR "/media") != 0) {
        state.SkipWithError("no media folder");
        return;
    }
    setenv("MORVANTESKA_HOST", "127.0.0.1:9", 1);
    LoadStringPresets();
    LoadStockPresets();
    LoadFuturePresets();
    MainUI::SetReadyCheck([] { return true; });
    {
        FrameClock clock;
        HeadlessGL gl;
        if (!gl.Create(1920, 1080)) {
            state.SkipWithError(gl.Error().c_str());
        } else {
            RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
            context->MakeCurrent();
            context->Init(1920, 1080, nullptr);
            // The pbuffer keeps its pixels: a frame draws only what changed.
            context->SetKeepsPixels(true);
            GameCenter center(nullptr);
            GameCenter::SetMain(&center);
            BrisvaneFutureStomp feed;
            const Settle settle = [&feed, &context](int frames) {
                for (int i = 0; i < frames; ++i) {
                    FrameClock::Step();
                    feed.Tick(kFrame);
                    context->Tick();
                }
            };
            auto* frame = new MainFrameUI;
            frame->Open(true);
            frame->SetVisible(true);
            context->GetUIManager()->PostMessage(SchoolStomp::kMsgBattery, 0, 0, nullptr);
            settle(3);
            std::function<void()> perFrame = setUp(feed, settle);
            settle(5);
            CaptureFrameIfAsked(*context, "MORV_BENCH_CAPTURE");
            // No change per frame: each frame drawn whole.
            std::function<void()> change;
            if (perFrame)
                change = [&] {
                    perFrame();
                    feed.Tick(kFrame);
                };
            MeasureDrawnFrames(state, *context, change);
            CaptureFrameIfAsked(*context, "MORV_BENCH_CAPTURE_AFTER");
            context->Shutdown();
            context.Reset();
            GameCenter::SetMain(nullptr);
            MainThreadQueue::DrainAll();
        }
    }
    MainUI::SetReadyCheck(nullptr);
    FuturePreset::Table().Clear();
    StockPreset::Table().Clear();
    StringPreset::Table().Clear();
    unsetenv("MORVANTESKA_HOST");
    (void)chdir(cwd);
}

void BM_FuturesListFrame(benchmark::State& state)
{
    std::vector<std::string> topics;
    int serial = 0;
    RunFrames(state, [&](BrisvaneFutureStomp& feed, const Settle& settle) -> std::function<void()> {
        // The table's stock futures and more, up to 250 contracts.
        PresetDB& table = FuturePreset::Table();
        int count = 0;
        table.ForEach([&count](BasePreset* record) {
            auto* future = dynamic_cast<FuturePreset*>(record);
            count += future && !future->StockNo.empty();
            return true;
        });
        for (int i = count; i < kContracts; ++i) {
            auto* future = new FuturePreset;
            future->Code = "Z" + std::to_string(100 + i);
            future->StockNo = std::to_string(9000 + i);
            future->Name = "Bench" + std::to_string(i);
            if (!table.Add(future))
                future->Release();
        }
        auto* dialog = new FuturesUI;
        dialog->Open(true);
        dialog->SetVisible(true);
        // Volumes 10 and up, each its own: the list's order is settled.
        for (const auto& row : dialog->GetRows()) {
            topics.push_back(row->topic);
            feed.OnMessage(row->topic, row->topic, FuturesQuoteBody(95.0 + (topics.size() % 10), 10 + serial++));
        }
        settle(2);
        state.counters["rows"] = static_cast<double>(dialog->GetRows().size());
        const int mode = static_cast<int>(state.range(0));
        if (mode == 0)
            return nullptr;
        // Volumes above every one so far lift a row to the top.
        auto quote = [&feed, &serial](const std::string& topic, int volume) {
            feed.OnMessage(topic, topic, FuturesQuoteBody(90.0 + (serial % 200) / 10.0, volume));
            ++serial;
        };
        if (mode == 1)
            return [dialog, quote]() {
                const auto& rows = dialog->GetRows();
                if (!rows.empty())
                    quote(rows.front()->topic, rows.front()->volume + 1);
            };
        if (mode < 0)
            return [dialog, quote]() {
                const auto& rows = dialog->GetRows();
                const FuturesUI::QuoteRow* lowest = nullptr;
                for (const auto& row : rows)
                    if (row->inView && row->hasTexts)
                        lowest = row.get();
                if (lowest && lowest != rows.front().get())
                    quote(lowest->topic, rows.front()->volume + 1);
            };
        // The rows in view, once the settling frames have laid the list out:
        // a quote of a row scrolled away changes no picture.
        return [&topics, &serial, quote, mode, dialog, shown = std::vector<std::string>()]() mutable {
            if (shown.empty())
                for (const auto& row : dialog->GetRows())
                    if (row->inView)
                        shown.push_back(row->topic);
            const std::vector<std::string>& quoted = shown.empty() ? topics : shown;
            for (int k = 0; k < mode && !quoted.empty(); ++k)
                quote(quoted[static_cast<size_t>(serial) % quoted.size()], serial);
        };
    });
}
BENCHMARK(BM_FuturesListFrame)->Arg(0)->Arg(1)->Arg(-1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_FuturesChipsFrame(benchmark::State& state)
{
    RunFrames(state, [&state](BrisvaneFutureStomp& feed, const Settle& settle) -> std::function<void()> {
        GameCenter& center = *GameCenter::Get();
        // 60 trading days back from 11 December, skipping weekends loosely.
        for (int d = 0; d < 60; ++d) {
            const int month = 12 - d / 20, day = 28 - d % 20;
            char date[16];
            std::snprintf(date, sizeof date, "2026%02d%02d", month, day);
            auto* chips = new GameCenter::TXFChipsData;
            chips->key = date;
            chips->value13 = static_cast<float>((d * 37) % 21 - 10) / 4.0f;
            chips->value5 = 1000 + d;
            chips->value6 = -500 + d;
            chips->value15 = 30000;
            chips->value16 = -12000;
            center.TXFChipsList().Append(chips);
            auto* candle = new GameCenter::CandleChartData;
            candle->key = date;
            candle->close = 17000.0f + static_cast<float>((d * 53) % 400);
            center.CandleList(GameCenter::kCandleDay).Append(candle);
        }
        std::vector<std::string> stocks;
        StockPreset::Table().ForEach([&stocks](BasePreset* record) {
            if (auto* stock = dynamic_cast<StockPreset*>(record))
                stocks.push_back(stock->StockNo);
            return stocks.size() < 40;
        });
        for (size_t i = 0; i < stocks.size(); ++i) {
            auto* flow = new GameCenter::WarrantMoneyFlow;
            flow->key = stocks[i];
            flow->value2131 = i % 2 ? 9000.0f : 100.0f * static_cast<float>(i);
            flow->value2132 = i % 2 ? 100.0f * static_cast<float>(i) : 0.0f;
            center.WarrantMoneyFlowList().Append(flow);
            auto* strategy = new GameCenter::NetSellBuyInShares;
            strategy->key = "20261211";
            strategy->text0 = stocks[i];
            strategy->value5 = static_cast<float>(i) - 20.0f;
            strategy->value4 = 100 * static_cast<int>(i);
            center.Strategy10025List(i % 2 == 0).Append(strategy);
        }
        PresetDB& futures = FuturePreset::Table();
        int added = 0;
        futures.ForEach([&center, &added](BasePreset* record) {
            auto* future = dynamic_cast<FuturePreset*>(record);
            if (!future || future->StockNo.empty())
                return true;
            auto* ranking = new GameCenter::FutureVolumeRanking;
            ranking->symbol = future->Code + "1";
            ranking->volume = 1000 - added;
            center.FuturesVolumeList().Append(ranking);
            return ++added < 20;
        });
        auto* page = new Market2UI;
        page->Open(true);
        page->SetVisible(true);
        // Where the main frame puts its pages: below its strip.
        if (PageJumps* jumps = PageJumps::Current()) {
            const ShapeRect area = jumps->GetContentRect();
            page->ResizeTo(area.Width(), area.Height());
            page->MoveToAndRemember(area.left, area.top);
        } else {
            page->OnSize(1920, 1080);
        }
        for (int i = 0; i < Market2UI::kCharts; ++i)
            for (int d = 0; d < 7; ++d) {
                auto* history = new GameCenter::MarketCorporateData;
                history->key = Market2UI::kInvestorSymbols[0][i];
                history->text0 = "202612" + std::to_string(11 - d);
                history->value5 = (d % 2 ? -1 : 1) * 100.0 * (d + 1) * (i + 1);
                center.MarketCorporateHistoryList().Append(history);
            }
        UIEvent event;
        bool handled = false;
        for (int id : std::initializer_list<int>{GameCenter::kMsgFuturesVolumeRanking, GameCenter::kMsgTXFChips, GameCenter::kMsgCandles,
                       GameCenter::kMsgMarketCorporateHistory, GameCenter::kMsgWarrantMoneyFlow, GameCenter::kMsgStrategy10025}) {
            event.id = id;
            page->OnEvent(event, &handled);
        }
        // Quotes once the list's contracts have subscribed (a frame), the list
        // filled and sorted after them (a tenth of a second each).
        settle(1);
        for (const FutureQuote& quote : page->GetFutureQuotes())
            feed.OnMessage(quote.topic, quote.topic, FuturesQuoteBody(101.0, 50));
        settle(10);
        state.counters["ratio_points"] = static_cast<double>(page->GetRatioChart().points.size());
        if (state.range(0) == 0)
            return nullptr;
        // One future's price moves before each frame: the list's first row,
        // which is always in view (a row scrolled out of the list changes no
        // picture), its volume growing so that it stays first.
        return [&feed, page, serial = 51]() mutable {
            const auto& quotes = page->GetFutureQuotes();
            if (quotes.empty())
                return;
            const std::string& topic = quotes.front().topic;
            feed.OnMessage(topic, topic, FuturesQuoteBody(95.0 + (serial % 100) / 10.0, serial));
            ++serial;
        };
    });
}
BENCHMARK(BM_FuturesChipsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FuturesSubscribeAll(benchmark::State& state)
{
    setenv("MORVANTESKA_HOST", "127.0.0.1:9", 1);
    TaskScheduler scheduler;
    if (!scheduler.Start(1)) {
        state.SkipWithError("no scheduler");
        return;
    }
    std::vector<std::string> destinations;
    for (int i = 0; i < kContracts; ++i)
        destinations.push_back("/topic/futures.current.Z" + std::to_string(100 + i));
    const std::string connected = std::string("\x81\x27" "CONNECTED\nversion:1.1\nheart-beat:0,0\n\n", 40) + '\0';
    size_t connections = 0;
    bool complete = true;
    for (auto _ : state) {
        auto feed = std::make_unique<BrisvaneFutureStomp>();
        feed->SetSocketFactory([&connected](bool) {
            auto shared = std::make_shared<MemorySocket::Shared>();
            shared->answerUpgrade = true;
            shared->incoming.push_back(connected);
            return std::make_unique<MemorySocket>(shared);
        });
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::seconds(20);
        std::vector<std::string> ids(destinations.size());
        size_t active = 0;
        while (active < destinations.size() && std::chrono::steady_clock::now() < deadline) {
            active = 0;
            for (size_t i = 0; i < destinations.size(); ++i)
                active += feed->Subscribe(destinations[i], ids[i]);
            feed->Tick(0.0f);
            if (active < destinations.size())
                std::this_thread::yield();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        complete = complete && active == destinations.size();
        connections = feed->SocketCount();
        feed.reset();
    }
    scheduler.Stop();
    unsetenv("MORVANTESKA_HOST");
    if (!complete)
        state.SkipWithError("not every destination became active");
    state.counters["destinations"] = static_cast<double>(destinations.size());
    state.counters["connections"] = static_cast<double>(connections);
}
BENCHMARK(BM_FuturesSubscribeAll)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
