#pragma once
// What the overview boards' frame benchmarks share: stock quotes handed to a
// feed client that connects nowhere, at a steady rate per frame.
#include <benchmark/benchmark.h>

#include "frametiming.h"
#include "source/frame/rtcontext.h"
#include "source/net/brisvanestockstomp.h"

#include <GLES/gl.h>

#include <cstdio>
#include <string>
#include <vector>

constexpr float kQuoteFrame = 1.0f / 60.0f;

// One quote message of the stock feed: a trade at price, the serial as its
// volume count.
inline std::string QuoteBody(double price, int serial)
{
    char body[320];
    std::snprintf(body, sizeof body,
                  "{\"content\":\"{\\\"bullBearRefPx\\\":\\\"110.00,90.00,100.00\\\","
                  "\\\"match\\\":\\\"%.2f,5,%d,%.2f,20261211100000,%.2f,%.2f,%d\\\"}\"}",
                  price, 100 + serial, price, price - 0.05, price + 0.05, serial);
    return body;
}

// Hands the feed one quote of price for each symbol, as serial 1.
inline void QuoteEach(BrisvaneStockStomp& feed, const std::vector<std::string>& symbols, double price)
{
    for (const std::string& symbol : symbols)
        feed.OnMessage("sub-" + symbol, "/topic/stock." + symbol, QuoteBody(price, 1));
}

// Runs the benchmark's frames with range(0) quotes a second for each symbol
// spread over them (prices stepping by 0.1 from low, steps of them), the
// feed's tick and the window's, including llvmpipe's work (glFinish); counter
// cpu_ms: this thread's CPU time per frame, the quotes' handling included.
inline void PumpQuoteFrames(benchmark::State& state, BrisvaneStockStomp& feed, RTContext& context,
                            const std::vector<std::string>& symbols, double low, int steps)
{
    const double perFrame = symbols.size() * static_cast<double>(state.range(0)) * kQuoteFrame;
    double owed = 0;
    size_t next = 0;
    int serial = 2;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        for (owed += perFrame; owed >= 1.0 && !symbols.empty(); owed -= 1.0) {
            const std::string& symbol = symbols[next++ % symbols.size()];
            feed.OnMessage("sub-" + symbol, "/topic/stock." + symbol, QuoteBody(low + (serial % steps) / 10.0, serial));
            ++serial;
        }
        feed.Tick(kQuoteFrame);
        context.Tick();
        cpu += ThreadCpuMs() - start;
        glFinish();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
