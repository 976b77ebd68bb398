// Brisvane stock feed texts: byte 0 picks the reader (a match text, a live
// quote then a match list merged into the rows, a K-bar text, or a message
// routed through the stock client with byte 1 picking the destination); the
// rest is the text. Checks the rows' order and the running volume sums.
#include "Vexo/base/clock.h"
#include "Vexo/ui/uievent.h"
#include "fuzzcheck.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Destinations the stock client routes by, as the string table names them.
const char* const kDestinations[] = {
    "/topic/stock.2330",     "/inject/matchDetails", "/inject/lastAverageVolume", "/topic/mk",
    "/inject/sellBuy",       "/inject/sellBuyMinutes", "/inject/kb15",            "/inject/kb",
    "/inject/day",           "/inject/week",         "/inject/month",
};

void CheckRows(const BrisvaneStock& stock)
{
    const std::vector<MatchRow>& rows = stock.GetRows();
    long long total = 0;
    for (const MatchRow& row : rows) {
        Check(row.serial >= 0);
        Check(row.time.size() >= 17 && row.time.size() <= 19);
        total += row.volume;
    }
    if (total >= INT32_MIN && total <= INT32_MAX)
        Check(stock.SumVolume() == static_cast<int>(total));
    for (size_t i = 0; i < rows.size() && i < 40; ++i) {
        long long minute = 0;
        for (const MatchRow& other : rows)
            if (other.time.compare(0, 16, rows[i].time, 0, 16) == 0)
                minute += other.volume;
        if (minute >= INT32_MIN && minute <= INT32_MAX)
            Check(stock.SumMinuteVolume(rows[i].time) == static_cast<int>(minute));
    }
    if (stock.MergeCount() == -1) {
        for (size_t i = 1; i < rows.size(); ++i) {
            const MatchRow& a = rows[i - 1];
            const MatchRow& b = rows[i];
            if (a.serial > 0 && b.serial > 0)
                Check(a.serial <= b.serial);
            else if (a.serial == 0)
                Check(b.serial == 0 && a.time <= b.time);
        }
    }
    std::vector<KBar> bars;
    std::vector<MinuteRow> minutes;
    if (stock.BuildMinuteBars(bars)) {
        Check(!bars.empty() && bars.size() <= rows.size());
        Check(stock.BuildMinuteRows(minutes));
        Check(minutes.size() == bars.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 300000)
        return 0;
    static BrisvaneStockStomp* client = [] {
        FeedBroadcast::SetSink([](const UIEvent&) {});
        // Taiwan noon of the seeds' day, so live matches reach the rows.
        Clock::SetManual(true);
        Clock::SetUtcSeconds(1705276800 + 4 * 3600);
        return new BrisvaneStockStomp;
    }();
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    switch (data[0] % 4) {
    case 0: {
        MatchRow row;
        if (row.FromCsv(text)) {
            Check(row.time.size() >= 17 && row.time.size() <= 19);
            row.IsOuterSide(100, true);
        } else {
            Check(row.time.empty());
        }
        break;
    }
    case 1: {
        // A quote, then the same text as a match list; a full page is
        // continued by the same text again.
        // One object for every input: its room for a day's trades is made
        // once, as in the program, and each list starts the rows afresh.
        static BrisvaneStock stock;
        stock.ParseBody(text);
        stock.ParseBody(R"({"tradingSession":0,"bullBearRefPx":"1,2,3","match":"1,2,3,4,20240115091500,5,6,7"})");
        stock.SetMatchPayload(text);
        stock.MergeMatches();
        Check(stock.IsRawEmpty());
        if (stock.MergeCount() > 0) {
            stock.SetRaw(text);
            stock.MergeMatches();
        }
        CheckRows(stock);
        // Everything the input made goes again (the room stays), so the
        // fuzzer sees no growth between inputs.
        stock.ClearHistory();
        stock.Reset();
        break;
    }
    case 2: {
        BrisvaneKBars bars(data[1] % 2 ? 300 : 0);
        bars.Parse(text);
        for (const KBar& bar : bars.Bars())
            Check(!bar.time.empty());
        break;
    }
    default: {
        const std::string destination = kDestinations[data[1] % (sizeof kDestinations / sizeof kDestinations[0])];
        client->OnMessage("sub-2330", destination, text);
        client->Tick(0);
        if (auto* stock = static_cast<BrisvaneStock*>(client->FindSubscription("2330"))) {
            if (!stock->IsRawEmpty())
                stock->MergeMatches();
            CheckRows(*stock);
        }
        client->ClearSubscriptions();
        client->Tick(0);
    }
    }
    return 0;
}
