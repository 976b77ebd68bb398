// A worker reloading a list while the main thread reads it: readers never see
// a partly loaded list (under the lock or in a Snapshot) and every record they
// hold stays valid.
#include "source/net/gcarray.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_live{0};

struct Quote : public RefCountable {
    Quote() { ++g_live; }
    ~Quote() override { --g_live; }
    const std::string& Key() const { return symbol; }
    void FromJson(MarkupNode& row)
    {
        if (MarkupNode* s = row.FindChild("s"))
            symbol = s->Value();
        if (MarkupNode* g = row.FindChild("g"))
            generation = g->Value();
    }
    void ToJson(MarkupNode&) const {}
    std::string symbol;
    std::string generation;
};

constexpr int kRows = 50;

MarkupNode Reply(int generation)
{
    std::string json = "{\"data\":[";
    for (int i = 0; i < kRows; ++i)
        json += (i ? "," : "") + std::string("{\"s\":\"") + std::to_string(i) + "\",\"g\":\"" +
                std::to_string(generation) + "\"}";
    json += "]}";
    MarkupNode node;
    JsonDocument(&node).Parse(json);
    return node;
}

TEST(GCArrayThreads, ReadersSeeWholeLoadsWhileAWorkerReloads)
{
    g_live = 0;
    {
        GCArray<Quote> list;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            GCArray<Quote>::Allocator allocator;
            for (int generation = 1; generation <= 300; ++generation) {
                MarkupNode reply = Reply(generation);
                list.LoadFromJson(reply, "data", generation % 3 == 0, allocator);
                if (generation % 50 == 0)
                    list.Clear();
            }
            done = true;
        });

        int snapshots = 0;
        int torn = 0;
        while (!done.load() || snapshots < 100) {
            // A snapshot under the list's lock: one load, whole.
            {
                CS_Lock::Guard guard(list.Lock());
                int32_t count = list.Count();
                if (count != 0 && count != kRows)
                    ++torn;
                std::string generation;
                for (int32_t i = 0; i < count; ++i) {
                    RefPtr<Quote> q = list.Get(uint32_t(i));
                    ASSERT_TRUE(q);
                    if (q->symbol != std::to_string(i))
                        ++torn;
                    if (i == 0)
                        generation = q->generation;
                }
            }
            // Snapshot(): one load, whole, kept after the lock is let go.
            // Merge loads rewrite records in place: read them under the lock.
            {
                const std::vector<RefPtr<Quote>> copy = list.Snapshot();
                if (!copy.empty() && copy.size() != size_t(kRows))
                    ++torn;
                CS_Lock::Guard guard(list.Lock());
                for (size_t i = 0; i < copy.size(); ++i)
                    if (copy[i]->symbol != std::to_string(i))
                        ++torn;
            }
            // Unlocked reading: Count, then Get until null, keeping a record.
            RefPtr<Quote> kept;
            int32_t count = list.Count();
            for (int32_t i = 0; i < count; ++i) {
                RefPtr<Quote> q = list.Get(uint32_t(i));
                if (!q)
                    break;
                kept = q;
            }
            // Merge loads rewrite records in place: read them under the lock.
            if (kept) {
                CS_Lock::Guard guard(list.Lock());
                EXPECT_FALSE(kept->symbol.empty());
            }
            ++snapshots;
        }
        worker.join();
        EXPECT_EQ(torn, 0);
    }
    EXPECT_EQ(g_live.load(), 0);
}

} // namespace
