// The data-centre rows of the company, broker and market-wide data sets read
// by every record reader: any reply body, rows of any width and shape, never
// reads past a row, and a record from a row shorter than its minimum stays as
// new. Input: the reply body as the data centre sends it.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "fuzzcheck.h"
#include "source/market/gamecenter.h"

#include <cstdint>
#include <string>

namespace {

using G = GameCenter;

template <class T>
void ReadPositional(MarkupNode& row)
{
    T record;
    record.FromJson(row);
    // A short row leaves the record as new: its key stays empty.
    if (row.ChildCount() < T::kMinColumns)
        Check(record.Key().empty());
}

void ReadRow(MarkupNode& row)
{
    ReadPositional<G::BasicData>(row);
    ReadPositional<G::PerformanceData>(row);
    ReadPositional<G::MonthlyRevenue>(row);
    ReadPositional<G::CapitalExpenditure>(row);
    ReadPositional<G::SeasonDividendData>(row);
    ReadPositional<G::ETF_DividendData>(row);
    ReadPositional<G::CorporateData>(row);
    ReadPositional<G::IndicatorData>(row);
    ReadPositional<G::ShareHoldingDistribution>(row);
    ReadPositional<G::SupervisorData>(row);
    ReadPositional<G::SupervisorDetail>(row);
    ReadPositional<G::CalendarData>(row);
    ReadPositional<G::PunishData>(row);
    ReadPositional<G::TXFChipsData>(row);
    ReadPositional<G::NetSellBuyInShares>(row);
    ReadPositional<G::PreOpenRanking>(row);
    ReadPositional<G::TodayCB>(row);
    ReadPositional<G::MarketCorporateData>(row);
    G::MarketCorporateData history;
    history.FromHistoryJson(row);
    G::ShareHolder holder;
    holder.FromJsonB(row);
    holder.FromJsonA(row);
    G::StockChipData chips;
    chips.FromJson(row);
    chips.FromJsonB(row);
    G::NewsItem news;
    news.FromJson(row);
    G::TopLegalData table;
    const bool placed = table.Place(row);
    Check(!placed || row.ChildCount() >= G::TopLegalData::kMinColumns);
    G::Industry industry;
    industry.FromJson(row);
    G::IndustryStock member;
    member.FromJson(row);
    G::StockRankingItem ranking;
    ranking.FromJson(row);
    G::FutureVolumeRanking futures;
    futures.FromJson(row);
    G::BrokerTradeRow trade;
    trade.FromJson(row);
    const std::string key = G::UpDown::BucketKey(row.Value());
    Check(key.empty() || key.rfind("up", 0) == 0 || key.rfind("down", 0) == 0);
    Check(key.size() <= 5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == '[')
        text = "{\"data\":" + text + "}";
    MarkupNode reply;
    if (!JsonDocument(&reply).Parse(text))
        return 0;
    for (size_t i = 0; i < reply.ChildCount(); ++i) {
        MarkupNode& child = reply.ChildAt(i);
        ReadRow(child);
        for (size_t j = 0; j < child.ChildCount() && j < 64; ++j)
            ReadRow(child.ChildAt(j));
    }
    return 0;
}
