// The candlestick analysis screen's costs, over 999 daily candles:
//   Rebuild   the bars from the held candle list joined by date with the
//             corporate, indicator and punish lists, the calendar tags and
//             every indicator.
//   FrameWithTags     one frame of a 1920 x 1080 window showing the screen
//                     with 540 bars in view, every overlay checked and 200
//                     event tags, on llvmpipe, glFinish included; counter
//                     cpu_ms: this thread's CPU time per frame.
//   FrameWithoutTags  the same with the event-tag overlay unchecked.
#include <benchmark/benchmark.h>

#include "Vexo/base/clock.h"
#include "platform/headlessgl.h"
#include "source/charts/analysekui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/market/eventtagpreset.h"
#include "source/net/httpconnection.h"
#include "source/shell/customuimanager.h"
#include "source/shell/mainthreadqueue.h"
#include "source/shell/rtcontext.h"

#include <GLES/gl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 999;

std::string Key(int daysBack)
{
    tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 10 - daysBack;
    const time_t s = timegm(&t);
    gmtime_r(&s, &t);
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The program's layouts, strings and tags and a data service holding 999
// daily candles with their corporate, indicator, punish and calendar rows.
struct Market {
    Market()
    {
        if (!getcwd(saved, sizeof saved) || chdir(MORV_SOURCE_DIR "/media") != 0)
            return;
        Clock::SetManual(true);
        Clock::SetUtcSeconds(1796954400);  // 2026-12-11 10:00 in Taiwan
        LoadStringPresets();
        LoadEventTagPresets();
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        center->SetCandleSymbol(GameCenter::kCandleDay, "2330");
        for (int i = 0; i < kRows; ++i) {
            auto* c = new GameCenter::CandleChartData;
            c->key = Key(kRows - 1 - i);
            c->close = 100.0f + static_cast<float>(i % 50);
            c->open = c->close + static_cast<float>(i % 3 - 1);
            c->high = c->close + 3;
            c->low = c->close - 3;
            c->volume = 1000 + i;
            center->CandleList(GameCenter::kCandleDay).Append(c);
            auto* f = new GameCenter::CorporateData;
            f->key = Key(i);  // newest first, as the service sends them
            f->value5 = (i % 7 - 3) * 1000;
            f->value28 = c->close - 2;
            center->CorporateList().Append(f);
            auto* v = new GameCenter::IndicatorData;
            v->key = Key(i);
            v->value5 = i % 9;
            center->IndicatorList().Append(v);
            if (i % 50 == 0) {
                auto* p = new GameCenter::PunishData;
                p->key = Key(i);
                p->text3 = "除權";
                center->PunishList().Append(p);
                auto* e = new GameCenter::CalendarData;
                e->text1 = "除息";
                e->text2 = Key(i + 5);
                e->text4 = Key(i);
                center->StockCalendarList().Append(e);
            }
        }
        ready = true;
    }
    ~Market()
    {
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        StringPreset::Table().Clear();
        EventTagPreset::Table().Clear();
        Clock::SetManual(false);
        if (saved[0])
            (void)chdir(saved);
    }

    char saved[4096] = {};
    bool ready = false;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
};

AnalyseKUI* OpenScreen(bool tags = true)
{
    for (int k = 0; k < AnalyseKUI::kOverlays; ++k)
        AnalyseKUI::SetOverlayState(k, tags || k != 12);
    auto* screen = new AnalyseKUI(nullptr, false);
    screen->Open(false);
    screen->ResizeTo(1920, 1080);
    screen->SetVisible(true);
    screen->SetStock("2330");
    screen->Rebuild();
    screen->SetVisibleCount(540, true);
    return screen;
}

void Rebuild(benchmark::State& state)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    AnalyseKUI* screen = OpenScreen();
    for (auto _ : state)
        screen->Rebuild();
    state.counters["bars"] = static_cast<double>(screen->GetBars().size());
    manager.reset();
    UIManager::SetCurrent(nullptr);
}

void Frame(benchmark::State& state, bool tags)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    HeadlessGL gl;
    if (!gl.Create(1920, 1080)) {
        state.SkipWithError(gl.Error().c_str());
        return;
    }
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    context->MakeCurrent();
    context->Init(1920, 1080, nullptr);
    AnalyseKUI* screen = OpenScreen(tags);
    // 200 tags over the bars in view, besides the calendar's and notices'.
    EventTagPreset* tag = EventTagPreset::FindByText("除權");
    auto& bars = screen->GetBars();
    for (size_t i = bars.size() - 540, n = 0; i < bars.size() && n < 200 && tag; i += 2, ++n)
        bars[i].eventTags.push_back(tag);
    for (int i = 0; i < 5; ++i)
        context->Tick();
    glFinish();
    double cpu = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        context->Tick();
        cpu += ThreadCpuSeconds() - start;
        glFinish();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["visible"] = screen->GetVisibleCount();
    context->Shutdown();
    context.Reset();
    MainThreadQueue::DrainAll();
}

}  // namespace

BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond);
void FrameWithTags(benchmark::State& state) { Frame(state, true); }
BENCHMARK(FrameWithTags)->Unit(benchmark::kMillisecond);
void FrameWithoutTags(benchmark::State& state) { Frame(state, false); }
BENCHMARK(FrameWithoutTags)->Unit(benchmark::kMillisecond);
