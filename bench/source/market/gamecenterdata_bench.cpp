// A 999 x 48 financial-performance reply (the fundamentals page's largest
// data set) read into its records: parsed, then read by column position into
// a result list; and the read alone, on a tree parsed once.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/market/gamecenter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kRows = 999;
constexpr int kColumns = 48;

// Builds the JSON text on the first call and returns the same string afterwards, so both
// benchmarks read identical input.
const std::string& Reply()
{
    static const std::string text = [] {
        std::string json = "{\"Data\":[";
        for (int r = 0; r < kRows; ++r) {
            json += r ? ",[" : "[";
            // The first column counts down as a plain number, from "202604" in row 0 to "201606"
            // in row 998; it does not follow calendar months.
            json += "\"" + std::to_string(202604 - r) + "\"";
            for (int c = 1; c < kColumns; ++c)
                json += (c % 9 == 0) ? ",\"\"" : ",\"" + std::to_string(r * 0.25 + c * 1.5) + "\"";
            json += "]";
        }
        return json + "]}";
    }();
    return text;
}

void BM_PerformanceReplyIntoRecords(benchmark::State& state)
{
    GCArray<GameCenter::PerformanceData> list;
    GCArray<GameCenter::PerformanceData>::Allocator allocator;
    for (auto _ : state) {
        // A new tree in each pass keeps earlier parses out of it, and its destruction is timed as
        // well.
        MarkupNode reply;
        reply.Reserve(2000);
        JsonDocument(&reply).Parse(Reply());
        list.LoadFromJson(reply, "Data", false, allocator);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Reply().size()));
}
BENCHMARK(BM_PerformanceReplyIntoRecords)->Unit(benchmark::kMillisecond);

void BM_PerformanceRowsRead(benchmark::State& state)
{
    MarkupNode reply;
    // Parsed ahead of the loop, so the timing covers only the reading of records from the finished
    // tree.
    JsonDocument(&reply).Parse(Reply());
    GCArray<GameCenter::PerformanceData> list;
    GCArray<GameCenter::PerformanceData>::Allocator allocator;
    for (auto _ : state) {
        list.LoadFromJson(reply, "Data", false, allocator);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PerformanceRowsRead)->Unit(benchmark::kMillisecond);

} // namespace
