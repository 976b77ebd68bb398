/*
 * Parses a date key into numeric parts, then picks an axis label by comparing them with the
 * previous period's parts, where zeros mean no previous period.
 */
#include "source/flow/flowdatekey.h"

#include <cstdio>

namespace {

// The digits at [at, at + n) of a text known to be long enough; -1 when any
// is not a digit.
int Digits(const std::string& text, size_t at, size_t n)
{
    int value = 0;
    for (size_t i = at; i < at + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

bool FlowDateKey::Split(const std::string& key)
{
    year_ = month_ = day_ = 0;
    // Digits does no bounds check, so this must come first; characters past the eighth are
    // ignored.
    if (key.size() < 8)
        return false;
    const int year = Digits(key, 0, 4);
    const int month = Digits(key, 4, 2);
    const int day = Digits(key, 6, 2);
    if (year < 0 || month < 0 || day < 0)
        return false;
    // Stored only once all three parts parse, so a bad day cannot leave a year behind.
    year_ = year;
    month_ = month;
    day_ = day;
    return true;
}

std::string FlowDateKey::YearText() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d", year_);
    return text;
}

std::string FlowDateKey::MonthText() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", month_);
    return text;
}

std::string FlowDateKey::AxisText(const FlowDateKey& previous, bool byYear) const
{
    if (byYear)
        return year_ != previous.year_ ? YearText() : std::string();
    std::string text;
    if (month_ != previous.month_)
        text = MonthText();
    // Tested last so the year replaces the month: 202612 to 202701 gives "2027", not "01".
    if (previous.year_ > 0 && previous.year_ != year_)
        text = YearText();
    return text;
}
