#pragma once
#include <cstdint>
#include <ctime>
#include <string>

class MarkupNode;

// One candlestick bar as the feeds, the stock quote texts and the data
// service's K-line replies deliver it (an object of a "kbars" array). Chart
// screens copy these bars and build their own from them. Plain value.
//
// Times are Taiwan wall-clock times whatever the machine's zone: timeT is
// the seconds since 1970 of date and hhmm read as Taiwan time.
struct KBar {
    std::string time;  // "%d/%02d/%02d %02d:%02d:%02d" of the bar's minute
    std::string date;  // "date", normally YYYYMMDD
    std::string hhmm;  // "hhmm", normally HHMM
    int64_t timeT = 0;
    float open = 0;
    float high = 0;
    float low = 0;
    float close = 0;
    int volume = 0;
    double price = 0;
    float avgPrice = 0;

    // Fills the bar from one JSON object; a missing member, or a number that
    // cannot be read, leaves its field as it was. A non-zero shift (seconds)
    // moves the bar back by that much and rewrites date and hhmm, except for
    // the 13:30 closing bar, which keeps its own time.
    void FromJson(MarkupNode& node, int shift);

    // Taiwan wall clock (UTC + 8 h, no summer time) to seconds since 1970 and
    // back. TaiwanSeconds normalises the record (a month 0 or a day 0 roll
    // back, as mktime would); TaiwanTime answers false for a time that cannot
    // be represented, leaving out unchanged.
    static int64_t TaiwanSeconds(tm& t);
    static bool TaiwanTime(int64_t seconds, tm& out);
};
