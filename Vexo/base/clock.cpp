/*
 * Answers time queries from the machine's clocks or, while the manual flag is set, from stored
 * atomic values. Both readers check the flag on each call, so a switch takes effect at the next
 * read. The wall offset is added to real time only, but a switch to manual carries it into the
 * starting value.
 */
#include "Vexo/base/clock.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<bool> g_manual{false};
std::atomic<uint32_t> g_tick{0};
std::atomic<int64_t> g_utc_ms{0};
std::atomic<int64_t> g_wall_offset{0};
}  // namespace

uint32_t Clock::TickMs()
{
    if (g_manual.load(std::memory_order_acquire))
        return g_tick.load(std::memory_order_acquire);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

int64_t Clock::UtcSeconds()
{
    if (g_manual.load(std::memory_order_acquire)) {
        int64_t ms = g_utc_ms.load(std::memory_order_acquire);
        // Rounds down before 1970 too: -1500 ms gives -(2499 / 1000) = -2, where plain division
        // would give -1.
        return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch()).count() +
           g_wall_offset.load(std::memory_order_acquire);
}

void Clock::SetWallOffset(int64_t seconds) { g_wall_offset.store(seconds, std::memory_order_release); }

void Clock::SetManual(bool manual)
{
    if (manual && !g_manual.load()) {
        // Start the manual clocks where the real ones are, so switching is seamless.
        g_tick.store(TickMs());
        g_utc_ms.store(UtcSeconds() * 1000);
    }
    // Stored last, so a reader that sees manual time also finds the starting values.
    g_manual.store(manual, std::memory_order_release);
}

bool Clock::IsManual() { return g_manual.load(std::memory_order_acquire); }

void Clock::SetTickMs(uint32_t ms) { g_tick.store(ms, std::memory_order_release); }

void Clock::SetUtcSeconds(int64_t seconds) { g_utc_ms.store(seconds * 1000, std::memory_order_release); }

void Clock::Advance(uint32_t ms)
{
    g_tick.fetch_add(ms, std::memory_order_acq_rel);
    g_utc_ms.fetch_add(ms, std::memory_order_acq_rel);
}
