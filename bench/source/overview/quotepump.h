#pragma once
// What the overview boards' frame benchmarks share: stock quotes handed to a
// feed client that connects nowhere, at a steady rate per frame.
#include <benchmark/benchmark.h>

#include "frametiming.h"
#include "source/frame/rtcontext.h"
#include "source/net/brisvanestockstomp.h"

#include <GLES/gl.h>

#include <cstdint>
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

// Runs the benchmark's drawn frames (MeasureDrawnFrames): range(0) 0 draws
// each frame whole; -1 moves one price before each frame (the next symbol's,
// stepping by 0.1 from low, steps of them); above 0, range(0) quotes a
// second for each symbol spread over the frames, their prices strewn over
// the steps (a stride of 37), so that each frame's quotes reach the ends of
// a board sorted by price as well as its middle: consecutive prices would
// keep some frames' quotes all in a board's hidden middle, frames that
// change no picture. The feed's tick runs with the window's.
inline void PumpQuoteFrames(benchmark::State& state, BrisvaneStockStomp& feed, RTContext& context,
                            const std::vector<std::string>& symbols, double low, int steps)
{
    if (state.range(0) == 0 || symbols.empty()) {
        MeasureDrawnFrames(state, context, nullptr);
        return;
    }
    const double perFrame =
        state.range(0) < 0 ? 1.0 : symbols.size() * static_cast<double>(state.range(0)) * kQuoteFrame;
    double owed = 0;
    size_t next = 0;
    int serial = 2;
    const int stride = state.range(0) < 0 ? 1 : 37;
    MeasureDrawnFrames(state, context, [&] {
        for (owed += perFrame; owed >= 1.0; owed -= 1.0) {
            const std::string& symbol = symbols[next++ % symbols.size()];
            const int step = static_cast<int>((static_cast<int64_t>(serial) * stride) % steps);
            feed.OnMessage("sub-" + symbol, "/topic/stock." + symbol, QuoteBody(low + step / 10.0, serial));
            ++serial;
        }
        feed.Tick(kQuoteFrame);
    });
}
