// The K-bar record read from "kbars" objects: texts, numbers, the Taiwan-time
// seconds and the shift rule, under more than one machine zone.
#include <gtest/gtest.h>

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/net/kbar.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs the body under the machine zone and restores the previous one.
class ZoneScope {
public:
    // TZ belongs to the whole process, so the zone holds for all code that runs until the
    // destructor, not just for the block that owns the scope.
    explicit ZoneScope(const char* zone)
    {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        // The text is copied because the pointer from getenv may no longer be valid once setenv
        // replaces the variable.
        if (old)
            previous_ = old;
        setenv("TZ", zone, 1);
        // The C library may keep using the zone it read earlier; tzset makes it read TZ again.
        tzset();
    }
    ~ZoneScope()
    {
        // An unset TZ means the system's default zone while an empty one does not, so a variable
        // that was absent is removed instead of being set to an empty text.
        if (hadZone_)
            setenv("TZ", previous_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadZone_ = false;
    std::string previous_;
};

// One zone level with UTC, Taiwan's own, and one behind UTC with summer time: a conversion that
// leaned on the machine's local time would go wrong in at least one of them.
const char* const kZones[] = {"UTC", "Asia/Taipei", "America/New_York"};

// Works on a copy of start, so the caller's bar stays as it was. A parse failure is recorded but
// does not stop the test.
KBar Read(const std::string& object, int shift, const KBar& start = KBar())
{
    MarkupNode root;
    EXPECT_TRUE(JsonDocument(&root).Parse(object)) << object;
    KBar bar = start;
    bar.FromJson(root, shift);
    return bar;
}

// Seconds since 1970 of a Taiwan wall-clock minute, worked out by hand
// (2024-01-15 00:00 UTC is 1705276800).
constexpr int64_t kJan15Utc = 1705276800;
// Subtracted to get from a Taiwan wall clock to UTC: 09:05 on 15 January is 1705276800 + 32700 -
// 28800 = 1705280700.
constexpr int64_t kTaiwan = 8 * 3600;

TEST(KBarTest, TimesAreTaiwanTimeWhateverTheMachineZone)
{
    struct Case {
        const char* name;
        const char* date;
        const char* hhmm;
        // In seconds, taken off the bar's time: 300 turns 09:05 into 09:00.
        int shift;
        const char* time;
        const char* outDate;
        const char* outHhmm;
        int64_t timeT;
    };
    // The 13:25 row shows that 13:30 alone is exempt from the shift, not the minutes just before
    // it. The midnight and new year rows check that date, hhmm and timeT all cross the day
    // together.
    const Case cases[] = {
        {"plain minute", "20240115", "0905", 0, "2024/01/15 09:05:00", "20240115", "0905", kJan15Utc + 9 * 3600 + 300 - kTaiwan},
        {"shift 300 moves back five minutes", "20240115", "0905", 300, "2024/01/15 09:00:00", "20240115", "0900",
         kJan15Utc + 9 * 3600 - kTaiwan},
        {"shift 60", "20240115", "1001", 60, "2024/01/15 10:00:00", "20240115", "1000", kJan15Utc + 10 * 3600 - kTaiwan},
        {"13:30 keeps its time with shift 300", "20240115", "1330", 300, "2024/01/15 13:30:00", "20240115", "1330",
         kJan15Utc + 13 * 3600 + 1800 - kTaiwan},
        {"13:30 keeps its time with shift 60", "20240115", "1330", 60, "2024/01/15 13:30:00", "20240115", "1330",
         kJan15Utc + 13 * 3600 + 1800 - kTaiwan},
        {"13:25 with shift 300 is moved", "20240115", "1325", 300, "2024/01/15 13:20:00", "20240115", "1320",
         kJan15Utc + 13 * 3600 + 1200 - kTaiwan},
        {"midnight crosses into the previous day", "20240115", "0000", 60, "2024/01/14 23:59:00", "20240114", "2359",
         kJan15Utc - 60 - kTaiwan},
        {"new year crossed backwards", "20240101", "0002", 180, "2023/12/31 23:59:00", "20231231", "2359",
         1704067200 + 120 - 180 - kTaiwan},
        {"leap day", "20240229", "0800", 0, "2024/02/29 08:00:00", "20240229", "0800", 1709164800 + 8 * 3600 - kTaiwan},
        // Taiwan keeps no summer time: a July minute is still UTC + 8.
        {"summer", "20240715", "1200", 0, "2024/07/15 12:00:00", "20240715", "1200", 1721001600 + 12 * 3600 - kTaiwan},
    };
    for (const char* zone : kZones) {
        // Built before any bar is read and destroyed at the end of each pass, so the next zone
        // starts from the original TZ.
        ZoneScope scope(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.name);
            std::string object = std::string("{\"date\":\"") + c.date + "\",\"hhmm\":\"" + c.hhmm + "\"}";
            KBar bar = Read(object, c.shift);
            EXPECT_EQ(bar.time, c.time);
            EXPECT_EQ(bar.date, c.outDate);
            EXPECT_EQ(bar.hhmm, c.outHhmm);
            EXPECT_EQ(bar.timeT, c.timeT);
        }
    }
}

TEST(KBarTest, NumbersArriveAsNumbersOrQuotedTexts)
{
    // Both objects hold the same values, once bare and once quoted, so one set of expectations
    // serves for both.
    const char* objects[] = {
        R"({"date":"20240115","hhmm":"0905","open":101.5,"high":103,"low":100.25,"close":102,"volume":1234,
            "price":102.125,"avgPrice":101.75})",
        R"({"date":"20240115","hhmm":"0905","open":"101.5","high":"103","low":"100.25","close":"102","volume":"1234",
            "price":"102.125","avgPrice":"101.75"})",
    };
    for (const char* object : objects) {
        SCOPED_TRACE(object);
        KBar bar = Read(object, 0);
        EXPECT_FLOAT_EQ(bar.open, 101.5f);
        EXPECT_FLOAT_EQ(bar.high, 103.0f);
        EXPECT_FLOAT_EQ(bar.low, 100.25f);
        EXPECT_FLOAT_EQ(bar.close, 102.0f);
        EXPECT_EQ(bar.volume, 1234);
        EXPECT_DOUBLE_EQ(bar.price, 102.125);
        EXPECT_FLOAT_EQ(bar.avgPrice, 101.75f);
    }
}

TEST(KBarTest, MissingOrUnreadableMembersKeepWhatTheBarHeld)
{
    KBar start;
    start.open = 5;
    start.high = 6;
    start.volume = 7;
    start.price = 8;
    start.date = "20240115";
    start.hhmm = "0930";
    // No numbers at all, one that is not a number, and no date or hhmm members.
    KBar bar = Read(R"({"high":"n/a","close":9})", 0, start);
    EXPECT_FLOAT_EQ(bar.open, 5);
    EXPECT_FLOAT_EQ(bar.high, 6);
    EXPECT_FLOAT_EQ(bar.close, 9);
    EXPECT_EQ(bar.volume, 7);
    EXPECT_DOUBLE_EQ(bar.price, 8);
    EXPECT_EQ(bar.date, "20240115");
    EXPECT_EQ(bar.time, "2024/01/15 09:30:00");

    // A new bar is all empty and zero.
    KBar empty;
    EXPECT_TRUE(empty.time.empty() && empty.date.empty() && empty.hhmm.empty());
    EXPECT_EQ(empty.timeT, 0);
    EXPECT_EQ(empty.volume, 0);
}

TEST(KBarTest, ShortOrStrangeDateTextsNeverFail)
{
    struct Case {
        const char* object;
        const char* time;
    };
    // Traced for "99999999" and "9999": month 99 of year 9999 is March 10007, day 99 counted from
    // there is 7 June, and 99 hours 99 minutes add 4 days 04:39, giving 11 June. In the first row
    // month 0 is the December before and day 0 the last day of November.
    const Case cases[] = {
        // Unreadable parts count as 0 and the date rolls back as a calendar would.
        {R"({"date":"","hhmm":""})", "-1/11/30 00:00:00"},
        {R"({"date":"2024","hhmm":"9"})", "2023/11/30 09:00:00"},
        {R"({"date":"20241301","hhmm":"2500"})", "2025/01/02 01:00:00"},
        {R"({"date":"99999999","hhmm":"9999"})", "10007/06/11 04:39:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        KBar bar = Read(c.object, 0);
        EXPECT_EQ(bar.time, c.time);
        // A shift over such a time still writes a consistent date and hhmm.
        KBar shifted = Read(c.object, 60);
        // The full 60 seconds can be expected because none of these rows is at 13:30. The hhmm
        // must keep its leading zeros: 01:00 moved back a minute is "0059".
        EXPECT_EQ(shifted.timeT, bar.timeT - 60);
        EXPECT_EQ(shifted.hhmm.size(), 4u);
    }
}

}  // namespace
