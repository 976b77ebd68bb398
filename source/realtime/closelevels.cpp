/*
 * Finds the daily closes nearest to a price with one backward search and one forward pass over a
 * candle list. Find fixes the last candle before the date, then the price and window the mode asks
 * for, and collects the distances of the closes in two sorted sets, whose two smallest entries
 * become the levels.
 */
#include "source/realtime/closelevels.h"

#include <algorithm>
#include <iterator>
#include <set>

bool CloseLevels::Find(GCArray<GameCenter::CandleChartData>& list, const std::string& dateKey, int mode, double price,
                       double levels[kCount])
{
    int found = -1;
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        RefPtr<GameCenter::CandleChartData> candle = list.Get(static_cast<uint32_t>(i));
        // Comparing as text follows the calendar because the keys have a fixed width with the year
        // first.
        if (candle && candle->Key() < dateKey) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return false;
    double n = price;
    int first = found - (kWindow - 1), last = found;
    if (mode == 2) {
        RefPtr<GameCenter::CandleChartData> candle = list.Get(static_cast<uint32_t>(found));
        n = candle ? candle->close : 0.0;
        first = found - kWindow;
        last = found - 1;
    }
    // A set drops equal distances: closes of 105, 105 and 107 around 100 leave 5 and 7, so H1 is
    // 105 and H2 is 107.
    std::set<double> above, below;
    for (int i = std::max(0, first); i <= last; ++i) {
        RefPtr<GameCenter::CandleChartData> candle = list.Get(static_cast<uint32_t>(i));
        if (!candle)
            continue;
        const double close = candle->close;
        if (close > n)
            above.insert(close - n);
        else if (close < n)
            below.insert(n - close);
    }
    auto nth = [](const std::set<double>& s, size_t k) -> const double* {
        if (s.size() <= k)
            return nullptr;
        auto it = s.begin();
        std::advance(it, static_cast<long>(k));
        return &*it;
    };
    const double* a1 = nth(above, 0);
    const double* a2 = nth(above, 1);
    const double* b1 = nth(below, 0);
    const double* b2 = nth(below, 1);
    levels[kH2] = a2 ? n + *a2 : 0.0;
    levels[kH1] = a1 ? n + *a1 : 0.0;
    levels[kL1] = b1 ? n - *b1 : 0.0;
    levels[kL2] = b2 ? n - *b2 : 0.0;
    return true;
}
