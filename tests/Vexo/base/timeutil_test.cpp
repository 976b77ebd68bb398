/*
 * Checks TimeUtil's calendar arithmetic, comparisons and text form, and that they do not lean on
 * the process's time zone. The fixture switches TZ and puts Clock in manual mode around each test,
 * so the current time is what the test sets, and TearDown undoes both. Inputs come from Make, and
 * many results are compared as the text that Text gets from TimeUtil's own writer, which is pinned
 * against literal strings near the end. Fields the text leaves out, such as the weekday, are
 * compared separately.
 */
#include "Vexo/base/timeutil.h"

#include "Vexo/base/clock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>

// Every test runs under TZ=UTC, TZ=Asia/Taipei and TZ=America/New_York (a zone
// with summer time); apart from Now every expectation is the same in all.

namespace {

// Stores calendar numbers in tm's own offsets: Make(2024, 3, 5) gives tm_year 124 and tm_mon 2.
// Nothing is normalised, so 90 minutes stay 90, and tm_wday, tm_yday and tm_isdst stay 0 whatever
// the date.
tm Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::string Text(const tm& t)
{
    std::ostringstream out;
    TimeUtil::WriteDateTime(out, t);
    return out.str();
}

class TimeUtilInZone : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The old value is copied before setenv runs, because the pointer from getenv may stop
        // being valid once the environment changes. hadZone_ keeps an unset TZ apart from an empty
        // one, so TearDown can restore either.
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (old) oldZone_ = old;
        setenv("TZ", GetParam(), 1);
        // localtime_r is not required to look at TZ again by itself, so tzset must follow each
        // change of the variable.
        tzset();
        Clock::SetManual(true);
    }
    void TearDown() override
    {
        Clock::SetManual(false);
        if (hadZone_)
            setenv("TZ", oldZone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadZone_ = false;
    std::string oldZone_;
};

// Expected values are UTC plus 28800 seconds: 1704038399 is 15:59:59 UTC and becomes the last
// second of 2023 in Taiwan. Days of the year count from 0, so 6 March 2024 is 31 + 29 + 5 = 65.
TEST_P(TimeUtilInZone, NowTaiwanIsUtcPlusEightHours)
{
    struct Case {
        int64_t utc;
        const char* taiwan;
        int wday;
        int yday;
    } cases[] = {
        {1709656200, "2024/03/06 00:30:00", 3, 65},  // 2024-03-05 16:30 UTC
        {1710054000, "2024/03/10 15:00:00", 0, 69},  // New York changes its clocks at this moment
        {1719835200, "2024/07/01 20:00:00", 1, 182},  // summer time in the northern zones
        {1704038399, "2023/12/31 23:59:59", 0, 364},
        {0, "1970/01/01 08:00:00", 4, 0},
    };
    for (const Case& c : cases) {
        Clock::SetUtcSeconds(c.utc);
        tm t = Make(2000, 1, 1);
        TimeUtil::NowTaiwan(t);
        EXPECT_EQ(c.taiwan, Text(t)) << c.utc;
        EXPECT_EQ(c.wday, t.tm_wday) << c.utc;
        EXPECT_EQ(c.yday, t.tm_yday) << c.utc;
        EXPECT_EQ(0, t.tm_isdst) << c.utc;
    }
}

TEST_P(TimeUtilInZone, NowFollowsTheMachineZone)
{
    Clock::SetUtcSeconds(1709656200);
    const time_t now = 1709656200;
    tm expected{};
    ASSERT_TRUE(localtime_r(&now, &expected));
    tm t{};
    TimeUtil::Now(t);
    EXPECT_EQ(Text(expected), Text(t));
    EXPECT_EQ(expected.tm_isdst, t.tm_isdst);

    // The zone-independence checks above only mean something when the zones
    // are really in effect (time-zone data installed).
    if (std::string(GetParam()) == "America/New_York") {
        // This moment is 12:00 UTC, which is 08:00 in New York under summer time. A fallback to
        // UTC would show hour 12 and tm_isdst 0.
        const time_t july = 1719835200;
        tm summer{};
        ASSERT_TRUE(localtime_r(&july, &summer));
        EXPECT_EQ(1, summer.tm_isdst);
        EXPECT_EQ(8, summer.tm_hour);
    }
}

TEST_P(TimeUtilInZone, AddSecondsAndDaysIgnoreTheMachineZone)
{
    struct Case {
        tm start;
        int seconds;
        const char* result;
    } cases[] = {
        {Make(2024, 2, 28, 23, 59, 59), 1, "2024/02/29 00:00:00"},
        {Make(2023, 12, 31, 23, 0, 0), 3600, "2024/01/01 00:00:00"},
        {Make(2024, 3, 10, 0, 30, 0), 86400, "2024/03/11 00:30:00"},  // across New York's spring change
        {Make(2024, 11, 3, 1, 30, 0), 3600, "2024/11/03 02:30:00"},    // across its autumn change
        {Make(2024, 1, 1, 0, 0, 0), -1, "2023/12/31 23:59:59"},
        {Make(2024, 1, 1, 0, 90, 0), 0, "2024/01/01 01:30:00"},        // fields are normalised
    };
    for (const Case& c : cases) {
        tm t = c.start;
        TimeUtil::AddSeconds(t, c.seconds);
        EXPECT_EQ(c.result, Text(t));
        EXPECT_EQ(0, t.tm_isdst);
    }

    // Going back from 1 March must land on the leap day, number 31 + 28 = 59 counted from 0. From
    // there 366 days lead to 1 March 2025, as 2025 has no 29 February.
    tm t = Make(2024, 3, 1, 12);
    TimeUtil::AddDays(t, -1);
    EXPECT_EQ("2024/02/29 12:00:00", Text(t));
    EXPECT_EQ(4, t.tm_wday);
    EXPECT_EQ(59, t.tm_yday);
    TimeUtil::AddDays(t, 366);
    EXPECT_EQ("2025/03/01 12:00:00", Text(t));
    tm far = Make(2024, 1, 1);
    TimeUtil::AddDays(far, 100000);  // more seconds than an int holds
    EXPECT_EQ("2297/10/16 00:00:00", Text(far));
}

TEST_P(TimeUtilInZone, DifferencesAndRanges)
{
    // In New York 10 March 2024 has 23 hours and 3 November has 25, so differences taken through
    // local time would be 82800 and 90000.
    EXPECT_EQ(86400.0, TimeUtil::DiffSeconds(Make(2024, 3, 11), Make(2024, 3, 10)));
    EXPECT_EQ(86400.0, TimeUtil::DiffSeconds(Make(2024, 11, 4), Make(2024, 11, 3)));
    EXPECT_EQ(-61.0, TimeUtil::DiffSeconds(Make(2024, 1, 1, 9, 0, 0), Make(2024, 1, 1, 9, 1, 1)));
    const tm a = Make(2024, 3, 5, 9, 7, 0);
    EXPECT_EQ(0.0, TimeUtil::DiffSeconds(a, a));

    const tm from = Make(2024, 3, 5, 9, 0, 0), to = Make(2024, 3, 5, 13, 30, 0);
    EXPECT_TRUE(TimeUtil::IsBetween(from, from, to));
    EXPECT_TRUE(TimeUtil::IsBetween(to, from, to));
    EXPECT_TRUE(TimeUtil::IsBetween(Make(2024, 3, 5, 12), from, to));
    EXPECT_FALSE(TimeUtil::IsBetween(Make(2024, 3, 5, 8, 59, 59), from, to));
    EXPECT_FALSE(TimeUtil::IsBetween(Make(2024, 3, 5, 13, 30, 1), from, to));

    EXPECT_TRUE(TimeUtil::SameDay(Make(2024, 3, 5, 1), Make(2024, 3, 5, 23)));
    EXPECT_FALSE(TimeUtil::SameDay(Make(2024, 3, 5), Make(2024, 4, 5)));
    EXPECT_FALSE(TimeUtil::SameDay(Make(2024, 3, 5), Make(2023, 3, 5)));

    // IsBefore is true when the tm's time of day is strictly earlier than h:m:s. The 8:59:59 row
    // catches a comparison that looks at minutes without settling the hour first.
    struct Before {
        int h, m, s;
        bool before;
    } befores[] = {{9, 0, 0, false}, {9, 0, 1, true}, {8, 59, 59, false}, {10, 0, 0, true}, {9, 1, 0, true}};
    const tm nine = Make(2024, 3, 5, 9, 0, 0);
    for (const Before& b : befores)
        EXPECT_EQ(b.before, TimeUtil::IsBefore(nine, b.h, b.m, b.s)) << b.h << ":" << b.m << ":" << b.s;
}

TEST_P(TimeUtilInZone, SameWeekRunsSundayToSaturday)
{
    // Dates are yyyymmdd numbers in text. Counted in days from Sunday 2006-01-01, the Saturday
    // before is -1, and division rounding toward zero would put both in week 0; the row with
    // 20051231 and 20060101 catches that. Text without a number, or with one too large for an int,
    // gives false.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"20240106", "20240107", false},  // Saturday, then Sunday
        {"20240107", "20240113", true},
        {"20240113", "20240107", true},   // order does not matter
        {"20231231", "20240101", true},   // across the new year
        {"20240105", "20240305", false},
        {"20240131", "20240203", true},   // across a month end
        {"20240310", "20240316", true},   // the week New York changes its clocks
        {"20051225", "20051231", true},   // before the reference Sunday
        {"20051231", "20060101", false},
        {"20240101", "20240101", true},
        {"20230101", "20240101", false},
        {"abc", "20240101", false},
        {"", "", false},
        {"20240107x", "20240108", true},  // only the leading number counts
        {"99999999999", "20240101", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, TimeUtil::SameWeek(c.a, c.b)) << c.a << " " << c.b;
}

// WeekOfYear starts its weeks on Monday, unlike SameWeek, and days before the first Monday are in
// week 0. Tuesday 31 December 2024 has day number 365, so its week is (365 + 7 - 1) / 7 = 53.
TEST_P(TimeUtilInZone, WeeksWeekdaysAndMonthLengths)
{
    EXPECT_EQ(1, TimeUtil::WeekOfYear(2024, 1, 1));   // a Monday
    EXPECT_EQ(0, TimeUtil::WeekOfYear(2023, 1, 1));   // a Sunday
    EXPECT_EQ(1, TimeUtil::WeekOfYear(2023, 1, 2));
    EXPECT_EQ(53, TimeUtil::WeekOfYear(2024, 12, 31));
    EXPECT_EQ(10, TimeUtil::WeekOfYear(2024, 3, 10));

    EXPECT_EQ(1, TimeUtil::FirstWeekdayOfMonth(2024, 1));
    EXPECT_EQ(5, TimeUtil::FirstWeekdayOfMonth(2024, 3));
    // Out-of-range months count as January or a whole year, at any extreme.
    EXPECT_EQ(TimeUtil::FirstWeekdayOfMonth(2024, 1), TimeUtil::FirstWeekdayOfMonth(2024, INT_MIN));
    EXPECT_EQ(TimeUtil::FirstWeekdayOfMonth(2025, 1), TimeUtil::FirstWeekdayOfMonth(2024, INT_MAX));
    TimeUtil::FirstWeekdayOfMonth(INT_MIN, INT_MIN);
    TimeUtil::FirstWeekdayOfMonth(INT_MAX, INT_MAX);
    // Agrees with the system calendar over four centuries.
    for (int year = 1900; year <= 2300; year += 7) {
        for (int month = 1; month <= 12; ++month) {
            tm t = Make(year, month, 1);
            // timegm reads the fields as UTC and fills in tm_wday, so the machine zone cannot
            // shift the reference weekday.
            timegm(&t);
            ASSERT_EQ(t.tm_wday, TimeUtil::FirstWeekdayOfMonth(year, month)) << year << "-" << month;
        }
    }

    struct Days {
        int year, month, days;
    } days[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2024, 1, 31},
                {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0}, {2024, 13, 0}};
    for (const Days& d : days)
        EXPECT_EQ(d.days, TimeUtil::DaysInMonth(d.year, d.month)) << d.year << "-" << d.month;
    EXPECT_TRUE(TimeUtil::IsLeapYear(2024));
    EXPECT_TRUE(TimeUtil::IsLeapYear(2000));
    EXPECT_FALSE(TimeUtil::IsLeapYear(1900));
    EXPECT_FALSE(TimeUtil::IsLeapYear(2023));
}

TEST_P(TimeUtilInZone, ReadsAnySingleSeparatorsWithPresets)
{
    // Fields that cannot be read take the presets 1900, 1, 1 and 0:0:0. In the last row the year
    // would overflow when 1900 is taken off, so it is held at INT_MIN, and writing adds 1900 to
    // give -2147481748. The month likewise ends as INT_MIN + 1.
    struct Case {
        const char* text;
        const char* read;
    } cases[] = {
        {"2024/03/05 09:07:00", "2024/03/05 09:07:00"},
        {"2024-03-05T09:07:00", "2024/03/05 09:07:00"},
        {"  2024/3/5 9:7:1", "2024/03/05 09:07:01"},
        {"2024/03/05", "2024/03/05 00:00:00"},
        {"2024", "2024/01/01 00:00:00"},
        {"", "1900/01/01 00:00:00"},
        {"abc", "1900/01/01 00:00:00"},
        {"2024//05", "2024/01/01 00:00:00"},          // a second separator stops the reading
        {"99999999999/02/03", "1900/01/01 00:00:00"},  // out of range: the preset stays
        {"-2147483648/-2147483648/1", "-2147481748/-2147483647/01 00:00:00"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        tm t = Make(2000, 6, 6, 6, 6, 6);
        t.tm_wday = 3;
        TimeUtil::ReadDateTime(in, t);
        EXPECT_EQ(c.read, Text(t)) << c.text;
        EXPECT_EQ(0, t.tm_wday) << c.text;
    }
}

TEST_P(TimeUtilInZone, WritesTheOneTextFormAndReadsItBack)
{
    EXPECT_EQ("2024/03/05 09:07:00", Text(Make(2024, 3, 5, 9, 7, 0)));
    EXPECT_EQ("999/12/31 23:59:59", Text(Make(999, 12, 31, 23, 59, 59)));
    tm extreme{};
    // The writer adds 1900 to the year and 1 to the month, so the sums need a type wider than int:
    // 2147483647 + 1900 = 2147485547.
    extreme.tm_year = INT_MAX;
    extreme.tm_mon = INT_MAX;
    EXPECT_EQ("2147485547/2147483648/00 00:00:00", Text(extreme));

    const tm t = Make(2031, 10, 9, 23, 5, 59);
    std::istringstream in(Text(t));
    tm back{};
    TimeUtil::ReadDateTime(in, back);
    EXPECT_EQ(Text(t), Text(back));
    EXPECT_EQ(0.0, TimeUtil::DiffSeconds(t, back));
}

// GoogleTest allows only letters, digits and underscores in these names, so "Asia/Taipei" becomes
// "AsiaTaipei". The cast is needed because isalnum is undefined for negative char values.
std::string ZoneName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (const char* p = info.param; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeUtilInZone, ::testing::Values("UTC", "Asia/Taipei", "America/New_York"), ZoneName);

}  // namespace
