// Candle, quote-detail and warrant replies: the body through the data-centre
// reply check, then every row into every record that reads such rows, and
// the candles written back as the feed's K-bar body and read again. Input:
// byte 0 picks the symbol the candle readers are chosen by, then the body.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "fuzzreply.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <cstdint>
#include <string>

namespace {

template <class T>
void LoadAll(MarkupNode& reply, const char* name)
{
    GCArray<T> list;
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(reply, name, false, allocator);
    for (uint32_t i = 0;; ++i) {
        RefPtr<T> item = list.Get(i);
        if (!item)
            break;
        Check(item->Key().size() < (size_t(1) << 30));
    }
}

void StringsOnce()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    PresetDB& strings = StringPreset::Table();
    strings.RegisterPrototype(new StringPreset);
    strings.LoadFromText("id\ttype\tText\tTextTC\tTextSC\n11\t104\t%04d\t%04d\t%04d\n"
                         "68\t104\tr\tr\tr\n69\t104\ta\ta\ta\n161\t104\tg1\tg1\tg1\n"
                         "162\t104\tg2\tg2\tg2\n163\t104\tg3\tg3\tg3\n167\t104\tg5\tg5\tg5\n"
                         "168\t104\tg4\tg4\tg4\n2131\t104\tin\tin\tin\n2132\t104\tout\tout\tout\n",
                         true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    StringsOnce();
    static const char* const kSymbols[] = {"2330", "TXF", "TXFF", ""};
    const std::string symbol = kSymbols[data[0] & 3];
    const int period = 1 + (data[0] >> 2) % 3;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

    static GameCenter* center = new GameCenter(nullptr);
    RefPtr<HTTPRequest> request = FinishedRequest("https://h/kez2-api/api/x", body);
    MarkupNode reply;
    int code = -12345;
    bool ok = center->CheckDataReply(request.Get(), reply, code);
    Check(ok == (code == 0));
    if (!ok)
        return 0;

    // Candles: a reader per row, then the hand-over body and back.
    GCArray<GameCenter::CandleChartData> candles;
    int rows = 0;
    for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
        auto* record = new GameCenter::CandleChartData;
        record->FromJsonFor(symbol, period, *row);
        GameCenter::CandleChartData other;
        other.FromJsonDaily(*row);
        other.FromJsonWeekly(*row);
        other.FromJsonMonthly(*row);
        other.FromJsonTxf(*row);
        other.FromJsonTxfWeekly(*row);
        other.FromJsonTxff(*row);
        GameCenter::WarrantCandle warrant;
        warrant.FromJson(*row);
        candles.Append(record);
        ++rows;
    }
    MarkupNode root;
    candles.ToJson(root, "kbars");
    std::string text;
    JsonDocument(&root).Write(text);
    // The hand-over reads back row for row, whatever bytes the rows' texts
    // hold (a reply's own, which the writer escapes).
    if (rows > 0) {
        MarkupNode back;
        Check(JsonDocument(&back).Parse(text));
        int count = 0;
        for (MarkupNode* bar = back.FindChild("kbars"); bar; bar = back.FindNextChild())
            ++count;
        Check(count == rows);
    }

    // Named rows.
    LoadAll<GameCenter::StockMatch>(reply, "data");
    LoadAll<GameCenter::StockSellBuy>(reply, "data");
    LoadAll<GameCenter::DisposalReport>(reply, "data");
    LoadAll<GameCenter::FundsNetFlowData>(reply, "data");
    LoadAll<GameCenter::WarrantItem>(reply, "data");
    LoadAll<GameCenter::WarrantMoneyFlow>(reply, "data");
    for (MarkupNode* row = reply.FindChild("g1"); row; row = reply.FindNextChild()) {
        GameCenter::LargeTradingData minute;
        minute.SetGroup(*row, 0);
        minute.AddGroup(*row, 0);
        Check(minute.time.size() >= 4);
    }
    return 0;
}
