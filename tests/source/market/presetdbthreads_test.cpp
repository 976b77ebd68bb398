// A refresh on a worker clears and refills a table while the main thread
// looks records up and reads them: under the table's lock a reader never
// meets a record that has been released.
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

std::string StockRows(int generation)
{
    std::string text = "id\ttype\tStockNo\tName\tIsListed\n";
    for (int i = 1; i <= 200; ++i)
        text += std::to_string(i) + "\t2\t" + std::to_string(1000 + i) + "\tg" + std::to_string(generation) +
                "\t1\n";
    return text;
}

TEST(PresetDBThreads, ReadersNeverSeeAReleasedRecord)
{
    StockPresetDB table;
    table.RegisterPrototype(new StockPreset);
    table.SetKeyColumn(2);
    table.LoadFromText(StockRows(0), true);

    std::atomic<bool> stop{false};
    std::thread refresh([&] {
        for (int generation = 1; generation <= 200; ++generation) {
            CS_Lock::Guard guard(table.Lock()); // clear and refill as one change
            table.Clear();
            table.LoadFromText(StockRows(generation), true);
        }
        stop = true;
    });

    int reads = 0;
    while (!stop) {
        CS_Lock::Guard guard(table.Lock());
        auto* stock = static_cast<StockPreset*>(table.FindByKey("1150"));
        ASSERT_NE(stock, nullptr); // the refill is never seen half done
        EXPECT_EQ(stock->StockNo, "1150");
        EXPECT_EQ(stock->Name[0], 'g');
        EXPECT_EQ(table.Count(), 200);
        ++reads;
    }
    refresh.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(static_cast<StockPreset*>(table.FindByKey("1150"))->Name, "g200");
}

TEST(PresetDBThreads, LookupsFromManyThreads)
{
    StockPresetDB table;
    table.RegisterPrototype(new StockPreset);
    table.SetKeyColumn(2);
    table.LoadFromText(StockRows(1), true);
    std::atomic<int> found{0};
    std::thread workers[4];
    for (std::thread& worker : workers) {
        worker = std::thread([&] {
            for (int i = 1; i <= 200; ++i)
                if (table.FindByKey(std::to_string(1000 + i)) && table.FindById(i))
                    ++found;
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(found, 800);
}

} // namespace
