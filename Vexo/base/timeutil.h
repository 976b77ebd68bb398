#pragma once
#include <ctime>
#include <iosfwd>
#include <string>

// Date-time helpers on the standard broken-down record. The market runs on
// Taiwan time (UTC + 8 h, no summer time), whatever the machine's zone.
//
// Apart from Now, nothing here depends on the machine's zone: a record is a
// wall-clock reading, and stepping or comparing records is done as if it were
// UTC, so results are the same on every machine. Functions that take a record
// by reference and step it also normalise it (weekday and day of year filled
// in, daylight flag 0). The current time comes from Clock, so tests can set it.
class TimeUtil {
public:
    // Current Taiwan wall-clock time; the record is unchanged on failure.
    static void NowTaiwan(tm& out);
    // Current wall-clock time of the machine's own zone.
    static void Now(tm& out);

    static void AddSeconds(tm& t, int seconds);
    static void AddDays(tm& t, int days);
    // a - b in seconds.
    static double DiffSeconds(const tm& a, const tm& b);
    // from <= t <= to, both ends included.
    static bool IsBetween(const tm& t, const tm& from, const tm& to);
    static bool SameDay(const tm& a, const tm& b);
    // True when t's time of day is strictly earlier than hour:minute:second.
    static bool IsBefore(const tm& t, int hour, int minute, int second);

    // Dates as "yyyymmdd" texts; true when both fall in one Sunday-to-Saturday
    // week. False when either text does not start with a number.
    static bool SameWeek(const std::string& a, const std::string& b);
    // Weeks start on Monday; days before the year's first Monday are week 0.
    static int WeekOfYear(int year, int month, int day);
    // Weekday (0 = Sunday) of the first day of the month (1 to 12).
    static int FirstWeekdayOfMonth(int year, int month);
    // 28 to 31; 0 for a month outside 1 to 12.
    static int DaysInMonth(int year, int month);
    static bool IsLeapYear(int year);

    // Reads "year/month/day hour:minute:second" with any single-character
    // separators; fields that cannot be read keep their presets (1900-01-01
    // 00:00:00).
    static std::istream& ReadDateTime(std::istream& in, tm& out);
    // Writes "%d/%02d/%02d %02d:%02d:%02d".
    static std::ostream& WriteDateTime(std::ostream& out, const tm& t);
};
