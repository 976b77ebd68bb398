#include "platform/framepacer.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePacer, HoldsTurnsToTheRate)
{
    FramePacer pacer;
    pacer.SetRate(60);
    uint32_t now = 1000;
    EXPECT_EQ(pacer.DelayAfterTurn(now), 0u);  // the first turn sets the schedule
    // Turns that take no time wait out the frame: over one second, 1000 ms in all.
    uint32_t waited = 0;
    for (int turn = 0; turn < 60; ++turn) {
        uint32_t delay = pacer.DelayAfterTurn(now);
        EXPECT_GE(delay, 16u);
        EXPECT_LE(delay, 17u);
        now += delay;
        waited += delay;
    }
    EXPECT_EQ(waited, 1000u);
}

TEST(FramePacer, ASwapThatAlreadyWaitedCostsNothing)
{
    FramePacer pacer;
    pacer.SetRate(50);
    uint32_t now = 0;
    pacer.DelayAfterTurn(now);
    for (int turn = 0; turn < 10; ++turn) {
        now += 20;
        EXPECT_EQ(pacer.DelayAfterTurn(now), 0u);
    }
    // A part of a frame left over is waited out.
    now += 15;
    EXPECT_EQ(pacer.DelayAfterTurn(now), 5u);
}

TEST(FramePacer, ALongStallStartsANewScheduleInsteadOfRacing)
{
    FramePacer pacer;
    pacer.SetRate(100);
    uint32_t now = 0;
    pacer.DelayAfterTurn(now);
    now += 500;  // a slow frame
    EXPECT_EQ(pacer.DelayAfterTurn(now), 0u);
    // The next quick turn waits a whole frame rather than running free.
    EXPECT_EQ(pacer.DelayAfterTurn(now), 10u);
}

TEST(FramePacer, TheTickerWrapsSafely)
{
    FramePacer pacer;
    pacer.SetRate(60);
    uint32_t now = 0xfffffff0u;
    pacer.DelayAfterTurn(now);
    uint32_t delay = pacer.DelayAfterTurn(now + 4);
    EXPECT_EQ(delay, 12u);
}

TEST(FramePacer, TheRateSourceIsAskedOnceWhenTheSecondTurnIsPaced)
{
    FramePacer pacer;
    int asked = 0;
    pacer.SetRateSource([&asked]() {
        ++asked;
        return 100;
    });
    uint32_t now = 5000;
    EXPECT_EQ(pacer.DelayAfterTurn(now), 0u);
    EXPECT_EQ(asked, 0) << "the first turn is never held, so nothing is asked before it";
    // The schedule the first turn started is kept, at the rate the source gave.
    EXPECT_EQ(pacer.DelayAfterTurn(now + 4), 6u);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pacer.Rate(), 100);
    EXPECT_EQ(pacer.DelayAfterTurn(now + 10), 10u);
    EXPECT_EQ(asked, 1);
}

TEST(FramePacer, ARateSetOrASourceOutOfRangeGivesTheKnownRate)
{
    FramePacer set;
    set.SetRateSource([]() { return 30; });
    set.SetRate(50);  // replaces the source
    set.DelayAfterTurn(0);
    EXPECT_EQ(set.DelayAfterTurn(0), 20u);
    EXPECT_EQ(set.Rate(), 50);

    FramePacer wild;
    wild.SetRateSource([]() { return 0; });
    wild.DelayAfterTurn(0);
    wild.DelayAfterTurn(0);
    EXPECT_EQ(wild.Rate(), FramePacer::kDefaultRate);
}

// A new rate starts a new schedule where it is set: the turns paced at the
// rate before count for nothing, whichever way the rate moves.
TEST(FramePacer, ANewRateStartsItsOwnSchedule)
{
    struct Case {
        const char* name;
        int before, after;
        int turnsBefore;
        uint32_t wait;  // after the first turn at the new rate, with no time taken
    } cases[] = {
        {"down from 50 to 10", 50, 10, 3, 100},
        {"down from 100 to 25", 100, 25, 7, 40},
        {"up from 10 to 100", 10, 100, 2, 10},
        {"the same rate again", 50, 50, 5, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        pacer.SetRate(c.before);
        uint32_t now = 1000;
        pacer.DelayAfterTurn(now);
        for (int turn = 0; turn < c.turnsBefore; ++turn) {
            now += static_cast<uint32_t>(1000 / c.before);
            ASSERT_EQ(pacer.DelayAfterTurn(now), 0u);
        }
        pacer.SetRate(c.after);
        EXPECT_EQ(pacer.DelayAfterTurn(now), 0u) << "the first turn is never held";
        EXPECT_EQ(pacer.DelayAfterTurn(now), c.wait);
        EXPECT_EQ(pacer.DelayAfterTurn(now + c.wait), c.wait);
    }
}

// The schedule a new rate starts owes nothing to the ticker's value: where the
// ticker stands within a frame of zero, or just before it wraps, the first turn
// at the new rate goes at once and the next waits one whole frame.
TEST(FramePacer, ANewRateStartsItsScheduleWhereverTheTickerStands)
{
    struct Case {
        const char* name;
        uint32_t at;  // the ticker when the rate changes
        int before, after;
    } cases[] = {
        {"at zero", 0u, 50, 20},
        {"a few ms after zero", 5u, 50, 20},
        {"within a frame of zero", 30u, 25, 30},
        {"just before the wrap", 0xFFFFFFF8u, 60, 50},
        {"a frame before the wrap", 0xFFFFFFFFu - 20u, 100, 50},
        {"far from either", 123456789u, 30, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        pacer.SetRate(c.before);
        const uint32_t frameBefore = static_cast<uint32_t>(1000 / c.before);
        uint32_t now = c.at - 3 * frameBefore;
        pacer.DelayAfterTurn(now);
        for (int turn = 0; turn < 3; ++turn) {
            now += frameBefore;
            pacer.DelayAfterTurn(now);
        }
        ASSERT_EQ(now, c.at);
        pacer.SetRate(c.after);
        EXPECT_EQ(pacer.DelayAfterTurn(now), 0u) << "the first turn is never held";
        EXPECT_EQ(pacer.DelayAfterTurn(now), static_cast<uint32_t>(1000 / c.after));
    }
}

TEST(FramePacer, RatesOutOfRangeTakeTheDefault)
{
    FramePacer pacer;
    for (int rate : {0, -5, 1001, 100000}) {
        pacer.SetRate(rate);
        EXPECT_EQ(pacer.Rate(), FramePacer::kDefaultRate) << rate;
    }
    pacer.SetRate(144);
    EXPECT_EQ(pacer.Rate(), 144);
}

}  // namespace
