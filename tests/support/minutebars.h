// A day's minute bars of one interval as the data service's history reply
// writes them: each bar named by its end ("hhmm"), the first at 09:00 plus
// the interval, the last at 13:30.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// price(end) gives a bar's open, high, low and close, end in minutes from 09:00.
inline std::string DayOfMinuteBars(const char* date, int interval, const std::function<int(int end)>& price)
{
    std::string text = "[";
    for (int end = interval; end <= 270; end += interval) {
        const int minutes = 9 * 60 + end;
        const int p = price(end);
        char bar[200];
        std::snprintf(bar, sizeof bar,
                      R"({"date":"%s","hhmm":"%02d%02d","open":%d,"high":%d,"low":%d,"close":%d,"volume":1})", date,
                      minutes / 60, minutes % 60, p, p, p, p);
        text += (end > interval ? "," : "") + std::string(bar);
    }
    return text + "]";
}
