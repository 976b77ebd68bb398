#pragma once
#include "source/market/gamecenter.h"

#include <string>

// The support and resistance levels of the intraday charts: around a
// reference price R, the nearest and second nearest distinct daily closes
// above (H1, H2) and below (L1, L2) over a window of 120 sessions. With the
// high/low mode 2 R is the last close before the quote date and the window
// the 120 sessions before it; in modes 0 and 1 R is the given price and the
// window the 120 sessions ending with that close. A missing level is 0.
class CloseLevels {
public:
    static constexpr int kWindow = 120;
    enum { kH2 = 0, kH1 = 1, kL1 = 2, kL2 = 3, kCount = 4 };

    // False (levels untouched) when the list holds no candle dated before
    // dateKey ("YYYYMMDD"). One candle at a time under the list's lock: a
    // worker may replace it.
    static bool Find(GCArray<GameCenter::CandleChartData>& list, const std::string& dateKey, int mode, double price,
                     double levels[kCount]);
};
