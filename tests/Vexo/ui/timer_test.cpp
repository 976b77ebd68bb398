#include <gtest/gtest.h>

#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/display/changemark.h"
#include "Vexo/ui/hinttimer.h"
#include "Vexo/ui/timer.h"

namespace {

// Time stands still unless a test moves it.
class ManualClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::SetManual(true);
        Clock::SetTickMs(1000);
    }
    void TearDown() override { Clock::SetManual(false); }

    // Lets ms pass, then updates the timer.
    static void Step(Timer& timer, uint32_t ms)
    {
        Clock::Advance(ms);
        timer.Update();
    }
};

// Counts its firings; answers false on the call numbered stopAt (1-based).
class CountingTimer : public Timer {
public:
    CountingTimer(int mode, float interval, int stopAt = 0) : Timer(mode, interval), stopAt_(stopAt) {}
    int calls = 0;

protected:
    bool OnTimer() override
    {
        ++calls;
        return calls != stopAt_;
    }

private:
    int stopAt_ = 0;
};

using TimerTest = ManualClock;

TEST_F(TimerTest, RepeatingTimerCatchesUpOnePerInterval)
{
    struct Case {
        float interval;
        uint32_t elapsedMs;
        int stopAt;
        int calls;
        float left;
        bool running;
        bool expired;
    };
    const Case cases[] = {
        {0.5f, 1600, 0, 3, 0.1f, true, false},   // three due, 0.1 s kept
        {0.5f, 1600, 2, 2, 0.1f, false, true},   // the second call says stop
        {0.5f, 499, 0, 0, 0.499f, true, false},  // not yet due
        {0.5f, 500, 0, 1, 0.0f, true, false},    // exactly one interval
        {0.25f, 1000, 1, 1, 0.0f, false, true},  // stop at once: no more calls
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " s, " << c.elapsedMs << " ms, stop at " << c.stopAt);
        CountingTimer timer(Timer::ModeRepeat, c.interval, c.stopAt);
        timer.Start();
        Step(timer, c.elapsedMs);
        EXPECT_EQ(timer.calls, c.calls);
        EXPECT_NEAR(timer.GetAccumulator(), c.left, 1e-4);
        EXPECT_EQ(timer.IsRunning(), c.running);
        EXPECT_EQ(timer.IsExpired(), c.expired);
    }
}

TEST_F(TimerTest, OnceTimerFiresOnceUntilStartedAgain)
{
    CountingTimer timer(Timer::ModeOnce, 0.3f);
    timer.Start();
    Step(timer, 299);
    EXPECT_EQ(timer.calls, 0);
    Step(timer, 1);
    EXPECT_EQ(timer.calls, 1);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(timer.IsExpired());

    Step(timer, 5000);
    EXPECT_EQ(timer.calls, 1);

    // Start arms it from zero...
    timer.Start();
    timer.Update();
    EXPECT_EQ(timer.calls, 1);
    Step(timer, 300);
    EXPECT_EQ(timer.calls, 2);

    // ...while Resume keeps the full accumulator, so it fires again at once.
    timer.Resume();
    timer.Update();
    EXPECT_EQ(timer.calls, 3);
}

TEST_F(TimerTest, PausedTimeDoesNotCount)
{
    CountingTimer timer(Timer::ModeRepeat, 1.0f);
    timer.Start();
    Step(timer, 600);
    timer.Pause();
    Step(timer, 5000);  // paused: nothing, not even a measurement
    EXPECT_EQ(timer.calls, 0);
    timer.Resume();
    Step(timer, 300);
    EXPECT_EQ(timer.calls, 0);
    EXPECT_NEAR(timer.GetAccumulator(), 0.9f, 1e-4);
    Step(timer, 100);
    EXPECT_EQ(timer.calls, 1);
}

TEST_F(TimerTest, StoppedTimerMeasuresNothing)
{
    CountingTimer timer(Timer::ModeRepeat, 0.5f);
    timer.Start();
    Step(timer, 200);
    EXPECT_FLOAT_EQ(timer.GetDt(), 0.2f);
    uint32_t lastTick = timer.GetLastTick();
    timer.Stop();
    EXPECT_EQ(timer.GetAccumulator(), 0.0f);
    Step(timer, 700);
    EXPECT_EQ(timer.GetLastTick(), lastTick);
    EXPECT_FLOAT_EQ(timer.GetDt(), 0.2f);
    EXPECT_EQ(timer.calls, 0);
}

TEST_F(TimerTest, SameMillisecondAddsNothing)
{
    CountingTimer timer(Timer::ModeRepeat, 0.5f);
    timer.Start();
    Step(timer, 100);
    timer.Update();
    EXPECT_EQ(timer.GetDt(), 0.0f);
    EXPECT_NEAR(timer.GetAccumulator(), 0.1f, 1e-6);
}

TEST_F(TimerTest, MeasuresAcrossTheTickerWrap)
{
    Clock::SetTickMs(0xFFFFFF00u);
    CountingTimer timer(Timer::ModeRepeat, 0.5f);
    timer.Start();
    Clock::Advance(0x100 + 500);  // wraps to 500
    timer.Update();
    EXPECT_EQ(timer.calls, 1);
    EXPECT_NEAR(timer.GetDt(), 0.756f, 1e-4);
}

TEST_F(TimerTest, IntervalOfZeroOrLessNeverFires)
{
    for (float interval : {0.0f, -1.0f}) {
        CountingTimer timer(Timer::ModeRepeat, interval);
        timer.Start();
        Step(timer, 1000);
        EXPECT_EQ(timer.calls, 0);
        EXPECT_TRUE(timer.IsRunning());
    }
}

TEST_F(TimerTest, TinyIntervalDoesNotOverflowTheCount)
{
    // The count of due intervals does not fit an integer; the timer must
    // neither misbehave (UBSan) nor loop past a stop.
    CountingTimer timer(Timer::ModeRepeat, 1e-30f, 1);
    timer.Start();
    Step(timer, 1000);
    EXPECT_EQ(timer.calls, 1);
    EXPECT_TRUE(timer.IsExpired());
}

// A timer whose OnTimer stops it: no further calls in the same update.
class SelfStoppingTimer : public Timer {
public:
    SelfStoppingTimer() : Timer(ModeRepeat, 0.1f) {}
    int calls = 0;

protected:
    bool OnTimer() override
    {
        ++calls;
        Stop();
        return true;
    }
};

TEST_F(TimerTest, OnTimerThatStopsEndsTheCatchUp)
{
    SelfStoppingTimer timer;
    timer.Start();
    Step(timer, 1000);
    EXPECT_EQ(timer.calls, 1);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(TimerTest, HintTimerShowsAfterItsDelayAndHidesOnStop)
{
    HintTimer hint;
    EXPECT_FALSE(hint.IsShown());
    hint.Start();
    Step(hint, 299);
    EXPECT_FALSE(hint.IsShown());
    Step(hint, 1);
    EXPECT_TRUE(hint.IsShown());
    EXPECT_FALSE(hint.IsRunning());
    hint.Start();
    EXPECT_FALSE(hint.IsShown());
    Step(hint, 400);
    EXPECT_TRUE(hint.IsShown());
    hint.Stop();
    EXPECT_FALSE(hint.IsShown());
}

// A window at rest is woken when the next firing is due, not before it nor
// after: the wake asked for is the time left to the interval's end.
TEST_F(TimerTest, WakesTheWindowWhenTheNextFiringIsDue)
{
    struct Case {
        int mode;
        float interval;
        uint32_t elapsedMs;
        uint32_t leftMs;
    };
    const Case cases[] = {
        {Timer::ModeOnce, 0.5f, 0, 500},     {Timer::ModeOnce, 1.0f, 0, 1000},
        {Timer::ModeRepeat, 0.25f, 100, 150}, {Timer::ModeRepeat, 2.5f, 1000, 1500},
        {Timer::ModeRepeat, 0.5f, 600, 400},  // fired once, 0.1 s into the next interval
        {Timer::ModeOnce, 4.0f, 0, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " s, " << c.elapsedMs << " ms");
        CountingTimer timer(c.mode, c.interval);
        timer.Start();
        Step(timer, c.elapsedMs);
        ChangeMark::ClearWake();
        Step(timer, 0);
        const uint32_t now = Clock::TickMs();
        EXPECT_FALSE(ChangeMark::WakeDue(now + c.leftMs - 2)) << "woken early";
        EXPECT_TRUE(ChangeMark::WakeDue(now + c.leftMs + 1)) << "not woken when due";
        ChangeMark::ClearWake();
    }
}

}  // namespace
