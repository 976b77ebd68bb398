#include "Vexo/base/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Clock, RealTickerMoves)
{
    Clock::SetManual(false);
    uint32_t a = Clock::TickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint32_t d = Clock::TickMs() - a;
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
    Clock::Advance(500);
    EXPECT_EQ(Clock::UtcSeconds(), 1700000001);
    Clock::SetManual(false);
    EXPECT_FALSE(Clock::IsManual());
}

}  // namespace
