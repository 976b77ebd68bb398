// Throughput of the task scheduler and the accuracy of its timer.
#include "Vexo/base/asynctask.h"

#include "Vexo/base/clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

class CountTask : public AsyncTask {
public:
    explicit CountTask(std::atomic<int>* done) : done_(done) {}
    bool Run() override
    {
        done_->fetch_add(1, std::memory_order_relaxed);
        return false;
    }

private:
    std::atomic<int>* done_;
};

// Empty tasks through 10 workers, queued from one thread.
void BM_EmptyTasksTenWorkers(benchmark::State& state)
{
    TaskScheduler sched;
    sched.Start(10);
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::atomic<int> done{0};
        for (int i = 0; i < n; ++i) {
            auto* t = new CountTask(&done);
            t->SetReleaseWhenDone(true);
            if (!sched.Add(t))
                t->Release();
        }
        while (done.load(std::memory_order_relaxed) < n)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * n);
    sched.Stop();
}
BENCHMARK(BM_EmptyTasksTenWorkers)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

class TimedTask : public AsyncTask {
public:
    TimedTask(uint32_t due, std::vector<int32_t>* errors, size_t slot, std::atomic<int>* done)
        : due_(due), errors_(errors), slot_(slot), done_(done) {}
    bool Run() override
    {
        (*errors_)[slot_] = int32_t(Clock::TickMs() - due_);
        done_->fetch_add(1);
        return false;
    }

private:
    uint32_t due_;
    std::vector<int32_t>* errors_;
    size_t slot_;
    std::atomic<int>* done_;
};

// 1,000 tasks with delays spread over 0..1 s: how late each runs.
void BM_TimedTaskDelayError(benchmark::State& state)
{
    TaskScheduler sched;
    sched.Start(10);
    const int n = 1000;
    std::vector<int32_t> errors(n);
    for (auto _ : state) {
        std::atomic<int> done{0};
        uint32_t now = Clock::TickMs();
        for (int i = 0; i < n; ++i) {
            int delayMs = (i * 997) % 1000 + 1;
            auto* t = new TimedTask(now + uint32_t(delayMs), &errors, size_t(i), &done);
            t->SetDelay(float(delayMs) / 1000.0f);
            t->SetReleaseWhenDone(true);
            if (!sched.Add(t))
                t->Release();
        }
        while (done.load() < n)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<int32_t> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (int32_t e : sorted)
        sum += std::abs(e);
    state.counters["mean_abs_ms"] = sum / n;
    state.counters["p50_ms"] = sorted[n / 2];
    state.counters["p99_ms"] = sorted[n * 99 / 100];
    state.counters["max_ms"] = sorted.back();
    sched.Stop();
}
BENCHMARK(BM_TimedTaskDelayError)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
