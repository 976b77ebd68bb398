#pragma once
// One drawn frame of a render context per benchmark iteration, glFinish
// included in the wall time, with counter cpu_ms: this thread's CPU time per
// frame (the main thread's own cost, the driver's rasterising threads left
// out), and draw_calls.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdint>
#include <ctime>
#include <functional>

#include "Vexo/display/framedigest.h"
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

// One drawn frame per iteration. Without a change each frame is asked for
// whole (RequestFrame): the full frame. With one, change() runs before each
// frame (one price moves, say) and the frame draws what it changed, as a
// window at rest draws a datum. Wall time includes llvmpipe's work
// (glFinish); counters: cpu_ms, this thread's CPU per frame (the change's
// handling included); draw_calls, GL draw calls per frame. The benchmark
// fails when its frames drew nothing or a frame drew no picture.
template <class Context>
void MeasureDrawnFrames(benchmark::State& state, Context& context, const std::function<void()>& change)
{
    const uint64_t calls = FrameDigest::DrawCalls();
    double cpu = 0;
    int64_t undrawn = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        if (change)
            change();
        else
            context.RequestFrame();
        const bool drew = context.Tick();
        cpu += ThreadCpuSeconds() - start;
        glFinish();
        undrawn += drew ? 0 : 1;
    }
    const uint64_t drawCalls = FrameDigest::DrawCalls() - calls;
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
    state.SetLabel(change ? "changed before each frame" : "full frame");
    if (drawCalls == 0)
        state.SkipWithError("the frames drew nothing: no draw calls");
    else if (undrawn > 0)
        state.SkipWithError("a frame drew no picture");
}

// Full frames, one per iteration (MeasureDrawnFrames).
template <class Context>
void MeasureFrames(benchmark::State& state, Context& context)
{
    MeasureDrawnFrames(state, context, nullptr);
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
