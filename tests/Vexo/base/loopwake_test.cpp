// The main loop's rest: it ends with what is due (a signal from another
// thread, a due time, bytes on a watched descriptor, input), never waits on
// a descriptor it was not asked to watch this turn, and the countdown helper
// asks for the time its timer ends.
#include "Vexo/base/clock.h"
#include "Vexo/base/loopwake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

// Far longer than any case needs: a rest that waits it out names the cap.
constexpr uint32_t kLongCapMs = 60000;

class LoopWakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoopWake::Reset();
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(data), 0);
    }
    void TearDown() override
    {
        for (int fd : {input[0], input[1], data[0], data[1]})
            close(fd);
        LoopWake::Reset();
    }
    static void WriteByte(int fd)
    {
        const char byte = 1;
        ASSERT_EQ(write(fd, &byte, 1), 1);
    }

public:
    int input[2] = {-1, -1};
    int data[2] = {-1, -1};
};

TEST_F(LoopWakeTest, ARestEndsWithWhatComesFirst)
{
    struct Case {
        const char* name;
        std::function<void(LoopWakeTest&)> arrange;
        LoopWake::Reason expected;
    } cases[] = {
        {"a signal from another thread",
         [](LoopWakeTest&) { std::thread([] { LoopWake::Signal(); }).join(); }, LoopWake::Reason::Signal},
        {"a time due soon", [](LoopWakeTest&) { LoopWake::DueIn(20); }, LoopWake::Reason::Due},
        {"a time already past", [](LoopWakeTest&) { LoopWake::DueIn(0); }, LoopWake::Reason::Due},
        {"a countdown that runs on",
         [](LoopWakeTest&) {
             float timer = 0.5f;
             EXPECT_FALSE(LoopWake::CountDown(timer, 0.45f));
         },
         LoopWake::Reason::Due},
        {"bytes on a watched descriptor",
         [](LoopWakeTest& t) {
             LoopWake::WatchReadable(t.data[0]);
             WriteByte(t.data[1]);
         },
         LoopWake::Reason::Readable},
        {"input beside a signal", [](LoopWakeTest& t) {
             LoopWake::Signal();
             WriteByte(t.input[1]);
         }, LoopWake::Reason::Input},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopWake::Reset();
        c.arrange(*this);
        const uint64_t before = LoopWake::RestCount(c.expected);
        EXPECT_EQ(LoopWake::Rest(input[0], kLongCapMs, 0), c.expected);
        EXPECT_EQ(LoopWake::RestCount(c.expected), before + 1);
        // Whatever was left readable is taken, so the next case starts clean.
        char sink[8];
        for (int fd : {input[0], data[0]}) {
            pollfd probe{fd, POLLIN, 0};
            if (poll(&probe, 1, 0) > 0)
                ASSERT_GT(read(fd, sink, sizeof sink), 0);
        }
    }
}

TEST_F(LoopWakeTest, ASignalFromAnotherThreadEndsARestInProgress)
{
    // The worker signals only once the loop is resting: the rest must end
    // with it, not with the cap.
    std::thread worker([] {
        while (!LoopWake::IsResting())
            std::this_thread::yield();
        LoopWake::Signal();
    });
    EXPECT_EQ(LoopWake::Rest(-1, kLongCapMs, 0), LoopWake::Reason::Signal);
    worker.join();
}

TEST_F(LoopWakeTest, WhatEndedARestIsGoneFromTheNext)
{
    // A signal is taken by the rest it ended, a passed due time too, and a
    // descriptor is watched for one rest only: the next rest runs to its cap
    // although the old descriptor is still readable.
    LoopWake::Signal();
    EXPECT_EQ(LoopWake::Rest(-1, kLongCapMs, 0), LoopWake::Reason::Signal);
    LoopWake::DueIn(0);
    EXPECT_EQ(LoopWake::Rest(-1, kLongCapMs, 0), LoopWake::Reason::Due);
    LoopWake::WatchReadable(data[0]);
    WriteByte(data[1]);
    EXPECT_EQ(LoopWake::Rest(-1, kLongCapMs, 0), LoopWake::Reason::Readable);
    uint32_t ms = 0;
    EXPECT_FALSE(LoopWake::NextDue(Clock::TickMs(), ms));
    EXPECT_EQ(LoopWake::Rest(-1, 30, 0), LoopWake::Reason::Cap);
}

TEST_F(LoopWakeTest, DataWaitsOutTheGapAndInputDoesNot)
{
    // A signal just after a turn is held until the gap after it is over, so
    // a stream of data cannot turn the loop faster; a key is not held.
    using Steady = std::chrono::steady_clock;
    const auto MsSince = [](Steady::time_point from) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - from).count());
    };
    const uint32_t gapMs = 200;
    LoopWake::NoteTurn();
    const Steady::time_point turned = Steady::now();
    LoopWake::Signal();
    EXPECT_EQ(LoopWake::Rest(input[0], kLongCapMs, gapMs), LoopWake::Reason::Signal);
    EXPECT_GE(MsSince(turned), static_cast<long long>(gapMs));

    LoopWake::NoteTurn();
    LoopWake::Signal();
    WriteByte(input[1]);
    const Steady::time_point pressed = Steady::now();
    EXPECT_EQ(LoopWake::Rest(input[0], kLongCapMs, kLongCapMs), LoopWake::Reason::Input);
    // Half the gap and the cap: a rest that held the key would take all of it.
    EXPECT_LT(MsSince(pressed), static_cast<long long>(kLongCapMs / 2));
}

TEST_F(LoopWakeTest, TheEarliestDueTimeIsKept)
{
    LoopWake::DueIn(5000);
    LoopWake::DueIn(3000);
    LoopWake::DueIn(9000);
    LoopWake::DueInSeconds(7200.0f);  // beyond the hour: an hour
    uint32_t ms = 0;
    const uint32_t now = Clock::TickMs();
    ASSERT_TRUE(LoopWake::NextDue(now, ms));
    EXPECT_LE(ms, 3000u);
    EXPECT_GT(ms, 2000u);
    LoopWake::Reset();
    LoopWake::DueInSeconds(7200.0f);
    ASSERT_TRUE(LoopWake::NextDue(now, ms));
    EXPECT_LE(ms, 3600000u + 1000u);
}

TEST_F(LoopWakeTest, CountDownFiresOnceAndAsksForItsEnd)
{
    struct Case {
        const char* name;
        float timer, dt;
        bool fires;
        float left;       // the timer afterwards
        bool asksForTime; // a due time is asked for
    } cases[] = {
        {"runs on", 1.0f, 0.25f, false, 0.75f, true},
        {"reaches zero", 0.25f, 0.25f, true, 0.0f, false},
        {"passes zero", 0.25f, 1.0f, true, -0.75f, false},
        {"idle at zero", 0.0f, 0.25f, false, 0.0f, false},
        {"idle below zero", -1.0f, 0.25f, false, -1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopWake::Reset();
        float timer = c.timer;
        EXPECT_EQ(LoopWake::CountDown(timer, c.dt), c.fires);
        EXPECT_FLOAT_EQ(timer, c.left);
        uint32_t ms = 0;
        const bool asked = LoopWake::NextDue(Clock::TickMs(), ms);
        EXPECT_EQ(asked, c.asksForTime);
        if (asked) {
            EXPECT_LE(ms, static_cast<uint32_t>(c.left * 1000.0f) + 1);
            EXPECT_GE(ms + 50, static_cast<uint32_t>(c.left * 1000.0f));
        }
    }
}

}  // namespace
