// A list screen of 500 stocks refreshing every row from the stock feed.
#include "source/market/stockinfo.h"

#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestockstomp.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fills the string and stock tables, hands one quote for each stock to a feed object, ticks it
// once, then times Refresh over one StockInfo per row. All setup stays outside the timed loop. The
// tables are reached by reference and outlive the call, so they are cleared on entry and again at
// the end.
void BM_StockInfoRefresh(benchmark::State& state)
{
    const int rows = int(state.range(0));
    PresetDB& strings = StringPreset::Table();
    strings.Clear();
    strings.RegisterPrototype(new StringPreset);
    strings.LoadFromFile(MEDIA_STRINGS, true);
    StockPresetDB& stocks = StockPreset::Table();
    stocks.Clear();
    stocks.RegisterPrototype(new StockPreset);
    // Counting from zero, column 2 of the header below is StockNo, the same code each StockInfo is
    // built with.
    stocks.SetKeyColumn(2);
    std::string table = "id\ttype\tStockNo\tName\tIsListed\n";
    for (int i = 0; i < rows; ++i)
        table += std::to_string(i + 1) + "\t2\t" + std::to_string(1000 + i) + "\tStock\t" + (i % 3 ? "1" : "2") + "\n";
    stocks.LoadFromText(table, true);

    BrisvaneStockStomp feed;
    std::vector<std::unique_ptr<StockInfo>> infos;
    for (int i = 0; i < rows; ++i) {
        std::string code = std::to_string(1000 + i);
        double last = 50 + i * 0.05;
        char quote[512];
        // The content value is JSON held in a JSON string, hence the doubled escapes. For i = 10
        // the match field reads 50.50,3,1010,50.50,20261211100000,50.45,50.55.
        std::snprintf(quote, sizeof quote,
                      "{\"content\":\"{\\\"bullBearRefPx\\\":\\\"%.2f,%.2f,50\\\",\\\"match\\\":\\\"%.2f,3,%d,%.2f,"
                      "20261211100000,%.2f,%.2f\\\",\\\"dayHighLow\\\":\\\"%.2f,49\\\",\\\"tradingSession\\\":0}\"}",
                      55.0, 45.0, last, 1000 + i, last, last - 0.05, last + 0.05, last);
        feed.OnMessage("sub-" + code, "/topic/quote", quote);
        infos.push_back(std::make_unique<StockInfo>(code));
    }
    feed.Tick(0);
    for (auto _ : state) {
        for (auto& info : infos)
            info->Refresh();
        benchmark::DoNotOptimize(infos.back()->changePercent);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    stocks.Clear();
    strings.Clear();
}
BENCHMARK(BM_StockInfoRefresh)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
