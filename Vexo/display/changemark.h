#pragma once
#include <cstdint>

// What tells the windows that their next picture may differ from the last:
// an input, a datum, a timer's firing or an animation marks a change, and a
// window builds a frame only after one. At rest nothing marks, and a window
// neither lays out nor walks its screens.
//
// The mark is a generation that every change moves on; each window keeps the
// generation it last drew and compares. A wake is a change due later (a
// caret's next blink, a hint's delay): the earliest one asked for is kept and
// turns into a mark once its time has come.
//
// Any thread may mark; the wake is kept under a lock.
class ChangeMark {
public:
    ChangeMark() = delete;

    // Something changed that a window may show.
    static void Set();
    static uint64_t Generation();
    // Something will change by itself in ms milliseconds of the tick clock
    // (Clock::TickMs).
    static void WakeIn(uint32_t ms);
    // Marks the change when the earliest wake asked for is due at now;
    // answers whether it was.
    static bool WakeDue(uint32_t now);
    // Forgets a pending wake (for tests).
    static void ClearWake();
};
