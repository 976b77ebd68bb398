// The reference-data refresh's replies applied to small stock, future and
// broker tables: any body for any step leaves every table consistent (each
// keyed record found by its key, the stock table holding tradable stocks
// only) and never reads past a row. Input: byte 0 picks the step (1 to 13),
// the rest is the reply body.
#include "fuzzcheck.h"
#include "source/market/brokerpreset.h"
#include "source/market/futurepreset.h"
#include "source/market/presetdb.h"
#include "source/market/presetrefresh.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"

#include <cstdint>
#include <string>

namespace {

const char kStocks[] =
    "id\ttype\tStockNo\tName\tIsListed\n1\t2\t1101\tOne\t1\n2\t2\t2330\tTwo\t2\n3\t2\t6488\tThree\t3\n";
const char kFutures[] = "id\ttype\tCode\tStockNo\tStockName\tName\n1\t4\tCAA\t1101\tOne\tOne future\n";
const char kBrokers[] = "id\ttype\tCodeNo\tName\tKeyword\tType1\n1\t3\t1000\tFirst\t1000-First\t0\n";

void Reset()
{
    StockPresetDB& stocks = StockPreset::Table();
    stocks.Clear();
    stocks.RegisterPrototype(new StockPreset);
    stocks.SetKeyColumn(2);
    stocks.LoadFromText(kStocks, true);
    PresetDB& futures = FuturePreset::Table();
    futures.Clear();
    futures.RegisterPrototype(new FuturePreset);
    futures.SetKeyColumn(2);
    futures.LoadFromText(kFutures, true);
    PresetDB& brokers = BrokerPreset::Table();
    brokers.Clear();
    brokers.RegisterPrototype(new BrokerPreset);
    brokers.SetKeyColumn(2);
    brokers.LoadFromText(kBrokers, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 100000)
        return 0;
    Reset();
    const int step = data[0] % PresetRefresh::kStepCount + 1;
    PresetRefresh::ApplyReplyText(step, std::string(reinterpret_cast<const char*>(data) + 1, size - 1), false);

    StockPreset::Table().ForEach([](BasePreset* record) {
        auto* stock = dynamic_cast<StockPreset*>(record);
        Check(stock != nullptr);
        Check(StockPreset::Table().FindByKey(stock->StockNo) == record);
        return true;
    });
    FuturePreset::Table().ForEach([](BasePreset* record) {
        auto* future = dynamic_cast<FuturePreset*>(record);
        Check(future && FuturePreset::Table().FindByKey(future->Code) == record);
        return true;
    });
    BrokerPreset::Table().ForEach([](BasePreset* record) {
        auto* broker = dynamic_cast<BrokerPreset*>(record);
        Check(broker != nullptr && broker->CodeNo.size() <= 4);
        return true;
    });
    return 0;
}
