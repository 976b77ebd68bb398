// The date keys (YYYYMMDD) of the trading days the flow and chart data sets
// run back over, counted from 2026-12-10.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

// The key of the day daysBack days before 2026-12-10.
inline std::string DayKeyBefore20261210(int daysBack)
{
    tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 10 - daysBack;
    const time_t s = timegm(&t);
    gmtime_r(&s, &t);
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}
