// The event calendar page:
//   CalendarFrame       one frame of the page with 500 events and 300 news
//                       rows (2 KB titles) at 1920 x 1080, including
//                       llvmpipe's work (glFinish). Real time is the frame;
//                       CPU time and counter cpu_ms are this thread's share;
//                       quad_calls the display's draw calls.
//   BuildEventsAndNews  BuildEvents over 500 calendar records plus the news
//                       list of 300 rows.
#include <benchmark/benchmark.h>

#include "screenbench.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/fundamentals/analysecalendarui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 500 events over two years around today; every tenth a served one.
void FillEvents(GameCenter& center)
{
    // The served word comes from the string table, so the strings must be loaded before this is
    // called; both benchmarks enter InMedia first.
    const std::string served = StringPreset::GetString(171);
    GCArray<GameCenter::CalendarData>& list = center.StockCalendarList();
    // Clearing first keeps the count at exactly 500, which BM_CalendarFrame checks.
    list.Clear();
    for (int i = 0; i < 500; ++i) {
        auto* record = new GameCenter::CalendarData;
        char day[16];
        // The first 250 events fall in 2026 and the rest in 2027. Days stop at 28, so every date
        // exists, but the list is not in date order: i = 27 gives 20260228 and i = 28 gives
        // 20260201.
        std::snprintf(day, sizeof day, "%04d%02d%02d", 2026 + i / 250, 1 + (i / 21) % 12, 1 + i % 28);
        record->text2 = day;
        record->text3 = "Event " + std::to_string(i) + (i % 10 == 0 ? " " + served : std::string());
        list.Append(record);
    }
}

std::vector<GameCenter::NewsItem> NewsRows()
{
    std::vector<GameCenter::NewsItem> rows(300);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].text1 = "Headline " + std::to_string(i) + " " + std::string(2048, 'x');
        rows[i].text2 = "https://news.quintavelorix.example/articles/" + std::to_string(i);
        // The two forms have different offsets from UTC. At +08:00 the odd rows' 20:00 UTC is
        // already 04:00 on 12 December, while the even rows stay on the 11th.
        rows[i].text4 = i % 2 ? "2026-12-11T20:00:00+00:00" : "2026-12-11T09:30:00+08:00";
    }
    return rows;
}

void BM_CalendarFrame(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    GameCenter center(nullptr);
    // The centre is a local, so its pointer is withdrawn once InWindow has returned, also when the
    // lambda gives up early.
    GameCenter::SetMain(&center);
    FillEvents(center);
    InWindow(state, [&](RTContext& context) {
        auto* page = new AnalyseCalendarUI;
        page->Open(true);
        page->SetVisible(true);
        for (int i = 0; i < 3; ++i)
            context.Tick();
        page->ShowNews(NewsRows());
        // Guards against timing an empty page, which would give a fast but meaningless figure.
        if (page->GetEvents().size() != 500 || page->GetNewsUrls().size() != 300) {
            state.SkipWithError("the page is not showing its lists");
            return;
        }
        CaptureFrameIfAsked(context, "CALENDAR_BENCH_PNG");
        MeasureBatchedFrames(state, context);
    });
    GameCenter::SetMain(nullptr);
}
// UseRealTime bases the iteration count on elapsed time, since this thread's CPU time leaves out
// drawing done on other threads.
BENCHMARK(BM_CalendarFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildEventsAndNews(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    GameCenter center(nullptr);
    GameCenter::SetMain(&center);
    FillEvents(center);
    // Built once outside the loop, so making some 600 KB of titles is not timed.
    const std::vector<GameCenter::NewsItem> rows = NewsRows();
    InWindow(
        state,
        [&](RTContext&) {
            auto* page = new AnalyseCalendarUI;
            page->Open(true);
            page->SetVisible(true);
            // One iteration rebuilds both lists, so the reported time is their sum.
            for (auto _ : state) {
                page->BuildEvents();
                page->ShowNews(rows);
            }
            state.counters["events"] = static_cast<double>(page->GetEvents().size());
        },
        64, 64);
    GameCenter::SetMain(nullptr);
}
BENCHMARK(BM_BuildEventsAndNews)->Unit(benchmark::kMillisecond);

} // namespace
