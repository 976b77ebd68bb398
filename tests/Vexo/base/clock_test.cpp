/*
 * Drives the clock in both modes: the live ticker against a real sleep, the manual one by setting
 * and advancing it, and the wall offset against the system clock. Mode and offset are static state
 * shared by the whole process, so each test first picks the mode it needs and ends on the live
 * one.
 */
#include "Vexo/base/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

TEST(Clock, RealTickerMoves)
{
    Clock::SetManual(false);
    uint32_t a = Clock::TickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint32_t d = Clock::TickMs() - a;
    // Five milliseconds under the sleep, so a coarse tick still passes.
    EXPECT_GE(d, 15u);
}

TEST(Clock, ManualClockMovesOnlyWhenAdvanced)
{
    Clock::SetManual(true);
    Clock::SetTickMs(0xFFFFFF00u);
    Clock::SetUtcSeconds(1700000000);
    EXPECT_EQ(Clock::TickMs(), 0xFFFFFF00u);
    Clock::Advance(0x200);
    EXPECT_EQ(Clock::TickMs(), 0x100u) << "the ticker wraps like a 32-bit millisecond timer";
    EXPECT_EQ(uint32_t(Clock::TickMs() - 0xFFFFFF00u), 0x200u);
    EXPECT_EQ(Clock::UtcSeconds(), 1700000000);
    // The 0x200 above is 512 ms, short of a second; 500 more makes 1012 and carries it over.
    Clock::Advance(500);
    EXPECT_EQ(Clock::UtcSeconds(), 1700000001);
    Clock::SetManual(false);
    EXPECT_FALSE(Clock::IsManual());
}

TEST(Clock, WallOffsetShiftsOnlyTheLiveWallClock)
{
    Clock::SetManual(false);
    const auto machine = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const int64_t day = 86400;
    Clock::SetWallOffset(-3 * day);
    const int64_t before = machine();
    const int64_t shifted = Clock::UtcSeconds();
    // Two machine readings bracket the shifted one, so a second turning between them does no harm.
    const int64_t after = machine();
    EXPECT_GE(shifted, before - 3 * day);
    EXPECT_LE(shifted, after - 3 * day);
    // A manual clock is set by the test alone.
    Clock::SetManual(true);
    Clock::SetUtcSeconds(1700000000);
    EXPECT_EQ(Clock::UtcSeconds(), 1700000000);
    Clock::SetManual(false);
    Clock::SetWallOffset(0);
    EXPECT_LE(std::abs(Clock::UtcSeconds() - machine()), 1);
}

}  // namespace
