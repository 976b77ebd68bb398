#pragma once
// Seconds since 1970 of a Taiwan wall-clock time (UTC + 8 h, no daylight
// saving), worked out without the machine's time zone.
#include <cstdint>
#include <ctime>

inline int64_t TaiwanSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t)) - 8 * 3600;
}
