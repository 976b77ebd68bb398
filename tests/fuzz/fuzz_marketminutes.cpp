// The market minute page's day built from any feed content: byte 0 picks the
// kind (0 to 3); the rest is split at 0x1F into the index feed's data texts
// (one per line: each a quote and a row of the day), a futures K-bar array,
// a futures quote body, and the 3- and 5-minute histories. Rows of any
// length, unreadable times, odd figures and texts that are no JSON must
// neither crash nor read past a text; every minute keeps its own seconds
// and the overlay lines their points' changes. The market tab's mini charts
// read the same feed objects (and the data texts as rows of the day): their
// points keep distinct seconds and their axes five rows or none.
#include "fuzzcheck.h"

#include "source/charts/marketbigkui.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "source/overview/marketui.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The instrument codes, topics, the price format and the mark colours.
const char kStrings[] =
    "id\ttype\tText\tTextTC\tTextSC\n"
    "9\t104\t%.2f\t%.2f\t%.2f\n"
    "3002\t104\tTAIEX\tTAIEX\tTAIEX\n"
    "3003\t104\t/topic/securitiesIndex.1\t/topic/securitiesIndex.1\t/topic/securitiesIndex.1\n"
    "3005\t104\tTPEX\tTPEX\tTPEX\n"
    "3006\t104\t/topic/securitiesIndex.101\t/topic/securitiesIndex.101\t/topic/securitiesIndex.101\n"
    "3008\t104\tTXF\tTXF\tTXF\n"
    "3009\t104\t/topic/futures.current.TXF\t/topic/futures.current.TXF\t/topic/futures.current.TXF\n"
    "3012\t104\t/topic/futures.current.TXF\t/topic/futures.current.TXF\t/topic/futures.current.TXF\n"
    "3014\t104\tTXFF\tTXFF\tTXFF\n"
    "3015\t104\t/topic/futures.current.TXFF\t/topic/futures.current.TXFF\t/topic/futures.current.TXFF\n"
    "3016\t104\t/topic/futures.current.TXFF\t/topic/futures.current.TXFF\t/topic/futures.current.TXFF\n"
    "10022\t104\t#f0c040\t#f0c040\t#f0c040\n";

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p = text.find(separator); p != std::string::npos; p = text.find(separator, start)) {
        parts.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 100000)
        return 0;
    static bool loaded = [] {
        PresetDB& strings = StringPreset::Table();
        strings.RegisterPrototype(new StringPreset);
        strings.LoadFromText(kStrings, true);
        return true;
    }();
    (void)loaded;
    static GameCenter center(nullptr);
    GameCenter::SetMain(&center);
    const int kind = data[0] % 4;
    std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), '\x1f');
    parts.resize(5);

    KezExponentStompClient indexes;
    BrisvaneFutureStomp futures;
    MarketBigKUI page(kind);
    page.SetKind(kind);
    if (kind < 2) {
        auto index = std::make_unique<SubscribedExponent>();
        for (const std::string& line : Split(parts[0], '\n'))
            index->ParseBody("{\"data\":\"" + line + "\"}");
        indexes.AddSubscription(page.GetQuoteTopic(), std::move(index));
    } else {
        auto future = std::make_unique<SubscribedFuture>();
        future->ParseBody(parts[1]);
        future->ParseBody(parts[2]);
        futures.AddSubscription(page.GetQuoteTopic(), std::move(future));
    }
    center.SetKLineHistory(3, page.GetSymbol(), parts[3]);
    center.SetKLineHistory(5, page.GetSymbol(), parts[4]);
    page.Reload();

    Check(page.GetMinutes().size() <= page.GetRawRecords().size());
    std::set<int> seconds;
    for (const auto& minute : page.GetMinutes()) {
        Check(seconds.insert(minute.seconds).second);
        Check(minute.count >= 1);
        Check(minute.time.size() == 5);
    }
    Check(page.GetSeries(MarketBigKUI::kSeriesAverage).size() == page.GetMinutes().size());
    for (int s = 0; s < MarketBigKUI::kSeriesCount; ++s) {
        const auto& points = page.GetSeries(s);
        for (size_t i = 1; i < points.size(); ++i) {
            const float change = points[i].value - points[i - 1].value;
            Check(points[i].change == change || (std::isnan(change) && std::isnan(points[i].change)));
        }
    }
    for (const AxisLabel& label : page.GetPriceLabels())
        Check(!label.text.empty());

    MarketUI charts(2);
    charts.BuildIndexAxis(MarketUI::kTSE);
    charts.BuildIndexAxis(MarketUI::kTWO);
    charts.BuildFutureSeries();
    std::vector<MarketUI::ChartPoint> rows;
    MarketUI::SeriesFromRows(Split(parts[0], '\n'), rows);
    const std::vector<MarketUI::ChartPoint>* checked[] = {&charts.GetSeries(MarketUI::kTSE),
                                                          &charts.GetSeries(MarketUI::kTWO), &rows};
    for (const auto* series : checked) {
        std::set<int> distinct;
        for (const auto& point : *series)
            Check(distinct.insert(point.seconds).second);
    }
    for (const auto& point : charts.GetSeries(MarketUI::kTXF))
        Check(point.label.empty() || point.label.size() == 2);
    for (int c = 0; c < MarketUI::kCharts; ++c) {
        const size_t n = charts.GetAxisRows(static_cast<MarketUI::Chart>(c)).size();
        Check(n == 0 || n == MarketUI::kAxisRows);
    }
    return 0;
}
