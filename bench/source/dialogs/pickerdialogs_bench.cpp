// The date-range picker:
//   BuildCalendar10000   one month laid out against 10,000 daily bars (the
//                        day lookups included); the goal is under 1 ms
//   TimePickFrame        one frame of the picker over 10,000 bars at
//                        1920 x 1080, glFinish included; the goal is a
//                        frame within 16.7 ms with at most 2 ms of this
//                        thread's CPU
#include "screenbench.h"

#include "Vexo/base/timeutil.h"
#include "source/dialogs/timepickui.h"
#include "source/market/klinebar.h"

#include <GLES/gl.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Daily bars, oldest first, ending on 2024-06-28.
std::vector<KLineBar> DailyBars(int count)
{
    std::vector<KLineBar> bars(static_cast<size_t>(count));
    tm day{};
    day.tm_year = 124;
    day.tm_mon = 5;
    day.tm_mday = 28;
    for (int i = count - 1; i >= 0; --i) {
        char key[32];
        std::snprintf(key, sizeof key, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
        bars[size_t(i)].texts[0] = key;
        std::snprintf(key, sizeof key, "%04d/%02d/%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
        bars[size_t(i)].texts[4] = key;
        TimeUtil::AddDays(day, -1);
    }
    return bars;
}

void BM_BuildCalendar10000(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    TimePickUI picker;
    picker.SetDateRange(DailyBars(10000));
    for (auto _ : state) {
        picker.BuildCalendar(TimePickUI::kStart);
        benchmark::DoNotOptimize(picker.GetCells(TimePickUI::kStart).data());
    }
    state.counters["cells"] = double(picker.GetCells(TimePickUI::kStart).size());
}
BENCHMARK(BM_BuildCalendar10000)->Unit(benchmark::kMicrosecond);

void BM_TimePickFrame(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    const std::vector<KLineBar> bars = DailyBars(10000);
    InWindow(state, [&](RTContext& context) {
        auto* picker = new TimePickUI;
        picker->Open(false);
        picker->SetDateRange(bars);
        picker->ShowModal(true);
        for (int i = 0; i < 3; ++i)
            context.Tick();
        // Each frame asked for whole: a window at rest draws nothing.
        MeasureFrames(state, context);
    });
}
BENCHMARK(BM_TimePickFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_TimePickFrame)->Name("BM_TimePickFrame/ThreadCPU")->Unit(benchmark::kMillisecond);

} // namespace
