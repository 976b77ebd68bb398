#include "Vexo/base/timeutil.h"

#include "Vexo/base/clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

namespace {

constexpr int kTaiwanOffsetSeconds = 8 * 3600;
constexpr int kSecondsPerDay = 86400;

int ClampToInt(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

void CopyFields(const tm& from, tm& to)
{
    to.tm_sec = from.tm_sec;
    to.tm_min = from.tm_min;
    to.tm_hour = from.tm_hour;
    to.tm_mday = from.tm_mday;
    to.tm_mon = from.tm_mon;
    to.tm_year = from.tm_year;
    to.tm_wday = from.tm_wday;
    to.tm_yday = from.tm_yday;
    to.tm_isdst = from.tm_isdst;
}

// Seconds of a wall-clock record read as UTC; normalises the record. False when
// the date cannot be represented.
bool WallSeconds(tm& t, time_t& seconds)
{
    t.tm_isdst = 0;
    errno = 0;
    seconds = timegm(&t);
    return !(seconds == static_cast<time_t>(-1) && errno == EOVERFLOW);
}

time_t WallSeconds(const tm& t)
{
    tm copy = t;
    time_t seconds = 0;
    WallSeconds(copy, seconds);
    return seconds;
}

tm MakeDate(long long year, long long month, int day)
{
    tm t{};
    t.tm_year = ClampToInt(year - 1900);
    t.tm_mon = ClampToInt(month - 1);
    t.tm_mday = day;
    return t;
}

long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The leading decimal number of a date text, false when there is none.
bool LeadingNumber(const std::string& text, long long& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = v;
    return true;
}

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

void TimeUtil::NowTaiwan(tm& out)
{
    // Taiwan keeps no summer time, so its wall clock is UTC shifted by eight
    // hours; going through the machine's zone would be wrong wherever that
    // zone has summer time.
    const time_t shifted = static_cast<time_t>(Clock::UtcSeconds() + kTaiwanOffsetSeconds);
    tm result{};
    if (!gmtime_r(&shifted, &result)) return;
    CopyFields(result, out);
}

void TimeUtil::Now(tm& out)
{
    const time_t now = static_cast<time_t>(Clock::UtcSeconds());
    tm result{};
    if (!localtime_r(&now, &result)) return;
    CopyFields(result, out);
}

void TimeUtil::AddSeconds(tm& t, int seconds)
{
    time_t base = 0;
    if (!WallSeconds(t, base)) return;
    const time_t sum = base + seconds;
    tm result{};
    if (!gmtime_r(&sum, &result)) return;
    CopyFields(result, t);
}

void TimeUtil::AddDays(tm& t, int days)
{
    // Large steps go in pieces so days * 86400 never overflows an int.
    long long remaining = static_cast<long long>(days) * kSecondsPerDay;
    while (remaining != 0) {
        const long long step = std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, remaining));
        AddSeconds(t, static_cast<int>(step));
        remaining -= step;
    }
}

double TimeUtil::DiffSeconds(const tm& a, const tm& b)
{
    return static_cast<double>(WallSeconds(a)) - static_cast<double>(WallSeconds(b));
}

bool TimeUtil::IsBetween(const tm& t, const tm& from, const tm& to)
{
    return DiffSeconds(t, from) >= 0 && DiffSeconds(t, to) <= 0;
}

bool TimeUtil::SameDay(const tm& a, const tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

bool TimeUtil::IsBefore(const tm& t, int hour, int minute, int second)
{
    if (t.tm_hour != hour) return t.tm_hour < hour;
    if (t.tm_min != minute) return t.tm_min < minute;
    return t.tm_sec < second;
}

bool TimeUtil::SameWeek(const std::string& a, const std::string& b)
{
    long long first = 0, second = 0;
    if (!LeadingNumber(a, first) || !LeadingNumber(b, second)) return false;
    if (first > second) std::swap(first, second);

    const long long y1 = first / 10000, m1 = first / 100 % 100, d1 = first % 100;
    const long long y2 = second / 10000, m2 = second / 100 % 100, d2 = second % 100;
    // Dates far apart need no calendar arithmetic.
    if (y1 == y2) {
        if (m1 < m2 - 1) return false;
    } else if (y2 == y1 + 1) {
        if (m1 != 12 || m2 != 1) return false;
    } else {
        return false;
    }

    tm t1 = MakeDate(y1, m1, static_cast<int>(d1));
    tm t2 = MakeDate(y2, m2, static_cast<int>(d2));
    tm reference = MakeDate(2006, 1, 1);  // a Sunday
    time_t s1 = 0, s2 = 0, sr = 0;
    if (!WallSeconds(t1, s1) || !WallSeconds(t2, s2) || !WallSeconds(reference, sr)) return false;
    // Floor division, so dates before the reference Sunday fall into the
    // right weeks as well.
    const long long week1 = FloorDiv(FloorDiv(s1 - sr, kSecondsPerDay), 7);
    const long long week2 = FloorDiv(FloorDiv(s2 - sr, kSecondsPerDay), 7);
    return week1 == week2;
}

int TimeUtil::WeekOfYear(int year, int month, int day)
{
    tm t = MakeDate(year, month, day);
    time_t ignored = 0;
    WallSeconds(t, ignored);
    const int sinceMonday = t.tm_wday == 0 ? 6 : t.tm_wday - 1;
    return (t.tm_yday - sinceMonday + 7) / 7;
}

int TimeUtil::FirstWeekdayOfMonth(int year, int month)
{
    // 1 January of year 1 was a Monday; count the days since then.
    const long long years = std::max(0LL, static_cast<long long>(year) - 1);
    long long days = 1 + years * 365 + years / 4 - years / 100 + years / 400;
    // Months clamp to 1..13 before counting, so no month value overflows.
    const int months = std::min(std::max(month, 1), 13) - 1;
    for (int m = 1; m <= months; ++m)
        days += DaysInMonth(year, m);
    return static_cast<int>(days % 7);
}

int TimeUtil::DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return kMonthDays[month - 1];
}

bool TimeUtil::IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::istream& TimeUtil::ReadDateTime(std::istream& in, tm& out)
{
    out = tm{};
    // Once a read fails the stream reads nothing more, so the remaining
    // fields keep their presets.
    auto field = [&in](int preset) {
        int value = 0;
        if (in && in >> value) return value;
        return preset;
    };
    auto skipSeparator = [&in]() {
        if (in) in.get();
    };
    out.tm_year = ClampToInt(static_cast<long long>(field(1900)) - 1900);
    skipSeparator();
    out.tm_mon = ClampToInt(static_cast<long long>(field(1)) - 1);
    skipSeparator();
    out.tm_mday = field(1);
    skipSeparator();
    out.tm_hour = field(0);
    skipSeparator();
    out.tm_min = field(0);
    skipSeparator();
    out.tm_sec = field(0);
    return in;
}

std::ostream& TimeUtil::WriteDateTime(std::ostream& out, const tm& t)
{
    char text[96];
    std::snprintf(text, sizeof text, "%lld/%02lld/%02d %02d:%02d:%02d", static_cast<long long>(t.tm_year) + 1900,
                  static_cast<long long>(t.tm_mon) + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return out << text;
}
