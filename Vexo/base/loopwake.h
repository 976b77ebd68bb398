#pragma once
#include <cstdint>

// What ends the main loop's rest between turns. At rest the loop sleeps until
// something is due, not on a fixed tick: input from the window system, a
// result handed over from another thread (Signal), bytes on a descriptor the
// turn asked to watch (a feed's socket), or the earliest time something asked
// to run (DueIn: a timer's firing, a screen's countdown, a retry). A rest is
// never longer than the loop's own cap, so work that asked for no time still
// runs a few times a second.
//
// Signal and DueIn may be called on any thread; WatchReadable and Rest only on
// the loop's thread.
class LoopWake {
public:
    LoopWake() = delete;

    // Why a rest ended.
    enum class Reason { Input, Signal, Readable, Due, Cap };

    // The next rest ends at once (a result was posted, a frame asked for).
    static void Signal();
    // Something must run in ms milliseconds of the tick clock (Clock::TickMs):
    // the rest ends by then. The earliest asked for is kept until its time
    // has come; asking again each turn for what is still pending is cheap.
    static void DueIn(uint32_t ms);
    // The same in seconds (a countdown's remainder); 0 or less is due now,
    // anything over an hour waits an hour.
    static void DueInSeconds(float seconds);
    // Counts a timer of seconds down by dt (a screen's countdown, advanced
    // by its per-frame update): true when it passes from above 0 to 0 or
    // below. While it still runs the loop is due back when it ends.
    static bool CountDown(float& timer, float dt);
    // Milliseconds until the earliest due time from now (0 when it is past);
    // false when nothing is due.
    static bool NextDue(uint32_t now, uint32_t& ms);
    // Forgets every due time and signal (for tests).
    static void Reset();

    // Readable bytes on fd end the coming rest. Asked anew each turn: the
    // list is emptied by the rest, so a closed descriptor is never waited on.
    static void WatchReadable(int fd);

    // Waits until input is readable on inputFd (-1: none), a signal, a
    // watched descriptor, the earliest due time or maxMs, whichever comes
    // first. A signal, watched bytes or a due time that come less than
    // dataGapMs after the last rest ended (or NoteTurn) hold the loop until
    // then (input still ends the wait at once), so a stream of data turns the
    // loop at most 1000 / dataGapMs times a second.
    static Reason Rest(int inputFd, uint32_t maxMs, uint32_t dataGapMs);
    // The loop went on without a rest (it drew, and waited for the display
    // instead): the data gap of the next rest counts from now.
    static void NoteTurn();

    // Whether the loop's thread is in a rest now (any thread may ask).
    static bool IsResting();
    // Rests taken and those that ended before their cap, by reason (counters
    // for tests and measurements).
    static uint64_t RestCount();
    static uint64_t RestCount(Reason reason);
};
