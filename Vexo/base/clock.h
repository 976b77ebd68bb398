#pragma once
#include <cstdint>

// The program's one source of time. Everything that reads "now" (Taiwan time,
// the millisecond ticker behind timers, caret blinking, hints, animations and
// the scheduler) asks here, so tests can freeze and step time.
//
// By default both clocks follow the machine. A test may switch to manual time:
// the ticker then moves only through Advance, and the wall clock only through
// SetUtcSeconds / Advance.
class Clock {
public:
    // Milliseconds from an arbitrary start, wrapping at 2^32 like a
    // multimedia timer; compare with unsigned differences.
    static uint32_t TickMs();
    // Seconds since 1970, UTC.
    static int64_t UtcSeconds();

    // Test control.
    static void SetManual(bool manual);
    static bool IsManual();
    static void SetTickMs(uint32_t ms);
    static void SetUtcSeconds(int64_t seconds);
    // While not manual: the wall clock runs that many seconds ahead of the
    // machine's (behind when negative); the ticker is untouched. For a run
    // that plays another hour of the day with everything else live.
    static void SetWallOffset(int64_t seconds);
    // Moves both manual clocks forward; the wall clock keeps its sub-second part.
    static void Advance(uint32_t ms);
};
