// A large data-centre reply (999 rows of 53 columns) parsed and filled into a
// result list, and how long a reader on the main thread waits for the list's
// lock while a worker reloads it: loaded into a fresh array and swapped in
// (what the list does) against filled row by row under the lock.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/net/gcarray.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRows = 999;
constexpr int kColumns = 53;

// A row read by column position, as the data-centre records are.
struct WideRow : public RefCountable {
    const std::string& Key() const { return text0; }
    void FromJson(MarkupNode& row)
    {
        if (row.ChildCount() < size_t(kColumns))
            return;
        text0 = row.ChildAt(0).Value();
        for (int i = 1; i < kColumns; ++i)
            values[i] = std::strtod(row.ChildAt(size_t(i)).Value().c_str(), nullptr);
    }
    void ToJson(MarkupNode&) const {}
    std::string text0;
    double values[kColumns] = {};
};

const std::string& Reply()
{
    static const std::string text = [] {
        std::string json = "{\"Data\":[";
        for (int r = 0; r < kRows; ++r) {
            json += r ? ",[" : "[";
            json += "\"" + std::to_string(1000 + r) + "\"";
            for (int c = 1; c < kColumns; ++c)
                json += "," + std::to_string(r * 0.25 + c * 1.5);
            json += "]";
        }
        return json + "]}";
    }();
    return text;
}

// The parse alone. Nothing else stays alive between iterations, so malloc
// hands the tree's memory back to the system and faults it in again each
// time; the fill benchmark below keeps records alive and does not pay that.
void BM_ParseReply(benchmark::State& state)
{
    for (auto _ : state) {
        MarkupNode root;
        root.Reserve(2000);
        benchmark::DoNotOptimize(JsonDocument(&root).Parse(Reply()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Reply().size()));
}
BENCHMARK(BM_ParseReply)->Unit(benchmark::kMillisecond);

void BM_ParseAndFill(benchmark::State& state)
{
    GCArray<WideRow> list;
    GCArray<WideRow>::Allocator allocator;
    for (auto _ : state) {
        MarkupNode root;
        root.Reserve(2000);
        JsonDocument(&root).Parse(Reply());
        list.LoadFromJson(root, "Data", false, allocator);
    }
    state.counters["rows"] = list.Count();
}
BENCHMARK(BM_ParseAndFill)->Unit(benchmark::kMillisecond);

// The fill alone, from a parsed tree.
void BM_FillOnly(benchmark::State& state)
{
    MarkupNode root;
    JsonDocument(&root).Parse(Reply());
    GCArray<WideRow> list;
    GCArray<WideRow>::Allocator allocator;
    for (auto _ : state)
        list.LoadFromJson(root, "Data", false, allocator);
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);

// Row by row under the lock: the reader waits for the whole fill.
void FillUnderLock(GCArray<WideRow>& list, MarkupNode& root)
{
    CS_Lock::Guard guard(list.Lock());
    list.Clear();
    for (MarkupNode* row = root.FindChild("Data"); row; row = root.FindNextChild()) {
        auto* record = new WideRow;
        record->FromJson(*row);
        list.Append(record);
    }
}

// range(0): 0 the list's own load (built aside, swapped), 1 filled under the lock.
// Each iteration is one reader's Count + Get on the main thread.
void BM_ReaderWaitWhileReloading(benchmark::State& state)
{
    const bool underLock = state.range(0) == 1;
    MarkupNode root;
    JsonDocument(&root).Parse(Reply());
    GCArray<WideRow> list;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        MarkupNode tree = root;
        GCArray<WideRow>::Allocator allocator;
        while (!stop.load()) {
            if (underLock)
                FillUnderLock(list, tree);
            else
                list.LoadFromJson(tree, "Data", false, allocator);
        }
    });
    double worst = 0;
    double total = 0;
    for (auto _ : state) {
        // Reads spread over time like a screen's, so they meet the loads.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        auto start = std::chrono::steady_clock::now();
        int32_t count = list.Count();
        RefPtr<WideRow> row = list.Get(uint32_t(count / 2));
        benchmark::DoNotOptimize(row.Get());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds * 1e6);
        total += seconds * 1e6;
    }
    stop = true;
    worker.join();
    state.counters["worst_wait_us"] = worst;
    state.counters["mean_wait_us"] = total / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ReaderWaitWhileReloading)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3000)->UseManualTime();

} // namespace
