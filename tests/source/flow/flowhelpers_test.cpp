// The helpers the flow pages share: date keys and their axis labels, and
// which period lies under the pointer.
#include "source/flow/flowcursor.h"
#include "source/flow/flowdatekey.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FlowDateKeyTest, SplitsEightDigitKeysAndRefusesTheRest)
{
    struct Case {
        const char* key;
        bool ok;
        int year, month, day;
    } const cases[] = {
        {"20261211", true, 2026, 12, 11},
        {"202612110930", true, 2026, 12, 11},  // longer keys keep their first eight characters
        {"2026121", false, 0, 0, 0},           // short: nothing is read past its end
        {"", false, 0, 0, 0},
        {"2026/12/11", false, 0, 0, 0},        // separators are not digits
        {"2026-1211", false, 0, 0, 0},
        {"abcd1211", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FlowDateKey key;
        EXPECT_EQ(key.Split(c.key), c.ok);
        EXPECT_EQ(key.Year(), c.year);
        EXPECT_EQ(key.Month(), c.month);
        EXPECT_EQ(key.Day(), c.day);
    }
}

TEST(FlowDateKeyTest, AxisTextMarksMonthsOrYearsAsTheyChange)
{
    struct Case {
        const char* previous;  // "" for the first row
        const char* key;
        bool byYear;
        const char* text;
    } const cases[] = {
        {"", "20261211", false, "12"},            // the first daily row shows its month
        {"20261210", "20261211", false, ""},
        {"20261130", "20261201", false, "12"},
        {"20261231", "20270104", false, "2027"},  // a new year shows the year instead
        {"", "20261201", true, "2026"},           // the first monthly row shows its year
        {"20261101", "20261201", true, ""},
        {"20261201", "20270101", true, "2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.previous) + " -> " + c.key);
        FlowDateKey previous;
        previous.Split(c.previous);
        FlowDateKey key;
        ASSERT_TRUE(key.Split(c.key));
        EXPECT_EQ(key.AxisText(previous, c.byYear), c.text);
    }
}

TEST(FlowCursorTest, HitTestTakesTheRowUnderThePointerOrTheOneBeforeAGap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float x;
        int rows;
        float width, offset, panel;
        int hit;
    } const cases[] = {
        {"inside row 0", 5, 10, 10, 0, 100, 0},
        {"inside row 3", 35, 10, 10, 0, 100, 3},
        {"on an edge: the row it starts", 30, 10, 10, 0, 100, 3},
        {"left of the first visible row", 1, 10, 10, 5, 100, 0},
        {"scrolled: row 12 at the left", 3, 20, 10, -120, 100, 12},
        {"right of every row", 95, 5, 10, 0, 100, -1},
        {"no rows", 5, 0, 10, 0, 100, -1},
        {"no width", 5, 10, 0, 0, 100, -1},
        {"offset not a number", 5, 10, 10, nan, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FlowCursor::HitTest(c.x, c.rows, c.width, c.offset, c.panel, 0.5f), c.hit);
    }
}

TEST(FlowCursorTest, ClampHoldsAnIndexToTheRows)
{
    struct Case {
        int index, rows, clamped;
    } const cases[] = {
        {-1, 10, -1}, {4, 10, 4}, {39, 10, 9}, {3, 0, -1},
        // Either side of each edge.
        {0, 10, 0}, {9, 10, 9}, {10, 10, 9}, {11, 10, 9}, {-2, 10, -1},
        {0, 1, 0}, {1, 1, 0}, {0, 0, -1}, {0, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowCursor::Clamp(c.index, c.rows), c.clamped) << c.index << " of " << c.rows;
}

}  // namespace
