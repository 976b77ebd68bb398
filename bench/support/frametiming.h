#pragma once
// One frame of a render context per benchmark iteration, glFinish included
// in the wall time, with counter cpu_ms: this thread's CPU time per frame
// (the main thread's own cost, the driver's rasterising threads left out).
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdint>
#include <ctime>

#include "Vexo/display/glesdisplay.h"

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double ThreadCpuMs() { return ThreadCpuSeconds() * 1000.0; }

// Counter quad_calls: the display's batched draw calls per frame since the
// count taken before the frames.
inline void CountQuadCalls(benchmark::State& state, const glesDisplay* display, uint64_t before)
{
    if (display)
        state.counters["quad_calls"] = benchmark::Counter(static_cast<double>(display->GetQuadDrawCalls() - before),
                                                          benchmark::Counter::kAvgIterations);
}

// Ticks the context once per iteration.
template <class Context>
void MeasureFrames(benchmark::State& state, Context& context)
{
    double cpu = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        context.Tick();
        cpu += ThreadCpuSeconds() - start;
        glFinish();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
}

// Ticks the context a few times so that the measured frames start settled.
template <class Context>
void SettleFrames(Context& context)
{
    for (int i = 0; i < 5; ++i)
        context.Tick();
    glFinish();
}

// Settles the context, then ticks it once per iteration.
template <class Context>
void TimeFrames(benchmark::State& state, Context& context)
{
    SettleFrames(context);
    MeasureFrames(state, context);
}
