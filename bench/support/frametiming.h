#pragma once
// One drawn frame of a render context per benchmark iteration, glFinish
// included in the wall time, with counter cpu_ms: this thread's CPU time per
// frame (the main thread's own cost, the driver's rasterising threads left
// out), draw_calls and drawn_share. A benchmark may drive the program's clock
// itself (FrameClock): every frame then moves it on by one frame.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdint>
#include <ctime>
#include <functional>

#include "Vexo/base/clock.h"
#include "Vexo/display/framedigest.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/shaperect.h"

#include <vector>

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double ThreadCpuMs() { return ThreadCpuSeconds() * 1000.0; }

// The program's clock, stopped at a fixed hour of a trading day for as long
// as the object lives, and moved on by one frame (kFrameMs) before each frame
// that MeasureDrawnFrames and SettleFrames run: the countdowns of a screen
// (a re-sort, a refill) then fall on the same frames in every run, however
// fast or slow the machine draws, and a benchmark's frames change the same
// things each time.
class FrameClock {
public:
    static constexpr uint32_t kFrameMs = 16;
    // 11 December 2026, 14:00 in Taiwan: the day's quotes stand, the market closed.
    static constexpr int64_t kAfterClose = 1796968800;

    explicit FrameClock(int64_t utcSeconds = kAfterClose)
    {
        Clock::SetManual(true);
        Clock::SetUtcSeconds(utcSeconds);
        Running() = true;
    }
    ~FrameClock()
    {
        Running() = false;
        Clock::SetManual(false);
    }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // One frame's time, when a frame clock runs.
    static void Step()
    {
        if (Running())
            Clock::Advance(kFrameMs);
    }

private:
    static bool& Running()
    {
        static bool running = false;
        return running;
    }
};

// The share of the window the last frame drew (its boxes' area over the
// window's), for contexts that tell their drawn boxes; -1 for others.
template <class Context>
auto DrawnShare(const Context& context, int) -> decltype(context.GetLastDrawnBoxes(), double())
{
    int width = 0, height = 0;
    if (context.GetDisplay())
        context.GetDisplay()->GetSize(width, height);
    if (width <= 0 || height <= 0)
        return 0.0;
    double area = 0;
    for (const ShapeRect& box : context.GetLastDrawnBoxes())
        area += static_cast<double>(box.Width()) * box.Height();
    return area / (static_cast<double>(width) * height);
}
template <class Context>
double DrawnShare(const Context&, long)
{
    return -1.0;
}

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
// handling included); draw_calls, GL draw calls per frame; drawn_share, the
// share of the window's pixels the frames drew (1 for whole frames; a change
// drawn within the box around the tiles it changed draws less), where the
// context tells it. A running FrameClock moves on one frame before each
// frame. The benchmark fails when its frames drew nothing or a frame drew no
// picture.
template <class Context>
void MeasureDrawnFrames(benchmark::State& state, Context& context, const std::function<void()>& change)
{
    const uint64_t calls = FrameDigest::DrawCalls();
    double cpu = 0;
    double drawn = 0;
    int64_t undrawn = 0;
    for (auto _ : state) {
        FrameClock::Step();
        const double start = ThreadCpuSeconds();
        if (change)
            change();
        else
            context.RequestFrame();
        const bool drew = context.Tick();
        cpu += ThreadCpuSeconds() - start;
        glFinish();
        undrawn += drew ? 0 : 1;
        drawn += drew ? DrawnShare(context, 0) : 0.0;
    }
    const uint64_t drawCalls = FrameDigest::DrawCalls() - calls;
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
    if (drawn >= 0)
        state.counters["drawn_share"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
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
    for (int i = 0; i < 5; ++i) {
        FrameClock::Step();
        context.Tick();
    }
    glFinish();
}

// Settles the context, then ticks it once per iteration.
template <class Context>
void TimeFrames(benchmark::State& state, Context& context)
{
    SettleFrames(context);
    MeasureFrames(state, context);
}
