// The stock quote object at the size of an active trading day.
//
//   BM_MergeTwelvePages  a day's match list handed over in 12 full pages of
//                        8,000 trades and a closing empty page (96,000 rows,
//                        sorted at the end), then the minute bars and the
//                        per-minute inner/outer rows the charts draw.
//   BM_QuoteEvent        one live quote on a stock already holding 20,000
//                        trades of the day, and the minute volume the quote
//                        model asks for right after it (each quote adds
//                        its trade, so the stock grows as the run goes on).
//   BM_MinuteVolumeByScan the same minute volume worked out by walking the
//                        20,000 rows, for comparison with the running sums.
#include <benchmark/benchmark.h>

#include "Vexo/base/clock.h"
#include "source/net/brisvanestock.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::string MatchText(int serial)
{
    // Trades from 09:00:00, one every 0.16 s on average, over the session.
    int second = 9 * 3600 + serial * 16 / 100 % (4 * 3600 + 25 * 60);
    char text[96];
    std::snprintf(text, sizeof text, "%.2f,%d,%d,%.2f,20240115%02d%02d%02d,%.2f,%.2f,%d", 600.0 + serial % 40 * 0.5,
                  serial % 17 + 1, serial * 9, 600.0, second / 3600, second / 60 % 60, second % 60, 599.5, 600.5,
                  serial);
    return text;
}

std::string Page(int first, int count)
{
    std::string body = R"({"exchange":"TWSE","symbol":"2330","match":[)";
    for (int i = 0; i < count; ++i) {
        body += i ? ",\"" : "\"";
        body += MatchText(first + i);
        body += '"';
    }
    return body + "]}";
}

std::string LiveQuote(int serial)
{
    return R"({"bullBearRefPx":"660,540,600","dayHighLow":"620,590","tradingSession":0,"match":")" +
           MatchText(serial) + "\"}";
}

void FreezeClock()
{
    Clock::SetManual(true);
    tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 15;
    t.tm_hour = 12;
    Clock::SetUtcSeconds(static_cast<int64_t>(timegm(&t)) - 8 * 3600);
}

void BM_MergeTwelvePages(benchmark::State& state)
{
    FreezeClock();
    std::vector<std::string> pages;
    for (int p = 0; p < 12; ++p)
        pages.push_back(Page(1 + p * BrisvaneStock::kMatchPage, BrisvaneStock::kMatchPage));
    pages.push_back(Page(0, 0));
    std::vector<KBar> bars;
    std::vector<MinuteRow> minutes;
    for (auto _ : state) {
        BrisvaneStock stock;
        stock.ParseBody(LiveQuote(96000));
        stock.SetMatchPayload(pages[0]);
        stock.MergeMatches();
        for (size_t p = 1; p < pages.size(); ++p) {
            stock.SetRaw(pages[p]);
            stock.MergeMatches();
        }
        stock.BuildMinuteBars(bars);
        stock.BuildMinuteRows(minutes);
        benchmark::DoNotOptimize(bars.data());
        if (stock.GetRows().size() != 96000u || stock.MergeCount() != -1)
            state.SkipWithError("the merge lost rows");
    }
    state.counters["rows"] = 96000;
    state.counters["bars"] = static_cast<double>(bars.size());
    state.SetItemsProcessed(state.iterations() * 96000);
    Clock::SetManual(false);
}
BENCHMARK(BM_MergeTwelvePages)->Unit(benchmark::kMillisecond);

void BM_QuoteEvent(benchmark::State& state)
{
    FreezeClock();
    BrisvaneStock stock;
    stock.ParseBody(LiveQuote(20000));
    stock.SetMatchPayload(Page(1, 20000));
    stock.MergeMatches();
    int serial = 20001;
    for (auto _ : state) {
        stock.ParseBody(LiveQuote(serial++));
        MatchRow row;
        stock.GetMatchRow(row);
        benchmark::DoNotOptimize(stock.SumMinuteVolume(row.time));
    }
    state.counters["rows_at_end"] = static_cast<double>(stock.GetRows().size());
    Clock::SetManual(false);
}
BENCHMARK(BM_QuoteEvent)->Unit(benchmark::kMicrosecond);

void BM_MinuteVolumeByScan(benchmark::State& state)
{
    FreezeClock();
    BrisvaneStock stock;
    stock.ParseBody(LiveQuote(20000));
    stock.SetMatchPayload(Page(1, 20000));
    stock.MergeMatches();
    MatchRow row;
    stock.GetMatchRow(row);
    const std::string key = row.time.substr(0, 16);
    for (auto _ : state) {
        int sum = 0;
        for (const MatchRow& each : stock.GetRows())
            if (each.time.compare(0, key.size(), key) == 0)
                sum += each.volume;
        benchmark::DoNotOptimize(sum);
        if (sum != stock.SumMinuteVolume(row.time))
            state.SkipWithError("the running sum differs from the scan");
    }
    state.counters["rows"] = static_cast<double>(stock.GetRows().size());
    Clock::SetManual(false);
}
BENCHMARK(BM_MinuteVolumeByScan)->Unit(benchmark::kMicrosecond);

}  // namespace
