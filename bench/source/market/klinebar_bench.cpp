// The chart bar's indicator passes: the whole pass after a rebuild of 1,000
// daily bars, and the last-bar pass a live quote runs.
#include "source/market/klinebar.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Makes a random walk of linked bars: each opens at the previous close and moves by up to 3
// percent. The fixed seed repeats the same series on every run of a build.
std::vector<KLineBar> MakeBars(size_t count)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> step(-0.03f, 0.03f);
    std::vector<KLineBar> bars(count);
    float price = 100.0f;
    for (KLineBar& bar : bars) {
        bar.open = price;
        price *= 1.0f + step(rng);
        bar.close = price;
        // High and low lie 1 percent outside the body, so they always enclose open and close. Open
        // 100 and close 102 give high 103.02 and low 99.
        bar.high = std::max(bar.open, bar.close) * 1.01f;
        bar.low = std::min(bar.open, bar.close) * 0.99f;
        bar.volume = int(rng() % 50000);
        // The cast makes the product a double; 49,999 x 100 x 1000 would not fit in an int.
        bar.amount = bar.volume * double(price) * 1000;
        bar.costWeight1 = bar.costWeight2 = bar.costWeight3 = int(rng() % 1000);
    }
    return bars;
}

void BM_ComputeIndicators(benchmark::State& state)
{
    std::vector<KLineBar> bars = MakeBars(size_t(state.range(0)));
    for (auto _ : state) {
        ComputeIndicators(bars);
        benchmark::DoNotOptimize(bars.back().adx);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComputeIndicators)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ComputeLastBarIndicators(benchmark::State& state)
{
    std::vector<KLineBar> bars = MakeBars(size_t(state.range(0)));
    // The full pass fills in the earlier bars first, since the last-bar pass is meant to run on a
    // series already computed.
    ComputeIndicators(bars);
    float close = bars.back().close;
    int tick = 0;
    for (auto _ : state) {
        // Offsets go 0.01 to 0.06, then 0, always from the saved close, so the price changes on
        // every pass without drifting away.
        bars.back().close = close + float(++tick % 7) * 0.01f;
        ComputeLastBarIndicators(bars);
        benchmark::DoNotOptimize(bars.back().sar);
    }
}
BENCHMARK(BM_ComputeLastBarIndicators)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
