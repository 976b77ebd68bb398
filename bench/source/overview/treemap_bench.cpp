// The squarified treemap:
//   Treemap15  one layout of the industry heat map's largest case, 15
//              sectors of mixed weights in a 1200 x 600 panel, normalised.
#include <benchmark/benchmark.h>

#include "source/overview/squarifiedtreemap.h"

#include <vector>

static void Treemap15(benchmark::State& state)
{
    std::vector<TreemapItem> items;
    for (int i = 0; i < 15; ++i)
        items.push_back({1.0 + (i * 37 % 11) * 0.75, i});
    for (auto _ : state) {
        SquarifiedTreemap treemap;
        benchmark::DoNotOptimize(treemap.Layout(0, 0, 1200, 600, items, true));
    }
}
BENCHMARK(Treemap15);
