#include "source/flow/flowlivetrade.h"

#include "source/lists/viewpageframeui.h"
#include "source/market/markethelpers.h"
#include "source/net/brisvanestock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

bool FlowLiveTrade::Read(ViewPageframeUI* host, bool needDayRange)
{
    if (!host || !IsClockAtOrAfter(9, 0))
        return false;
    BrisvaneStock* stock = host->GetSubscription();
    // Only a continuous trade of today moves the newest period: the quote's
    // last match must be of today and not the opening call's.
    if (!stock || !stock->Today() || stock->PreOpen())
        return false;
    double p = 0, o = 0, quote1 = 0, quote2 = 0, h = 0, l = 0;
    // The match's first count is the last trade's own volume, the second
    // the day's accumulated volume.
    int lastVolume = 0, dayVolume = 0;
    std::string time;
    if (!stock->GetLastMatch(p, lastVolume, dayVolume, o, time, quote1, quote2))
        return false;
    const bool ranged = stock->GetDayHighLow(h, l);
    if (!ranged) {
        if (needDayRange)
            return false;
        // The day's range holds at least its open and the last trade.
        const double first = o > 0 && std::isfinite(o) ? o : p;
        h = std::max(first, p);
        l = std::min(first, p);
    }
    int y = 0, m = 0, d = 0, hour = 0, minute = 0, sec = 0;
    if (std::sscanf(time.c_str(), "%04d/%02d/%02d %02d:%02d:%02d", &y, &m, &d, &hour, &minute, &sec) < 3 &&
        std::sscanf(time.c_str(), "%4d%2d%2d%2d%2d%2d", &y, &m, &d, &hour, &minute, &sec) < 3)
        return false;
    // A trade before the regular session opened is the pre-open match.
    if (hour < 9 || y <= 0 || m < 1 || m > 12 || d < 1 || d > 31 || !std::isfinite(p))
        return false;
    year = y, month = m, day = d;
    price = p, open = o, high = h, low = l;
    dayRange = ranged;
    volume = dayVolume;
    return true;
}
