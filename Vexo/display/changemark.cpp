/*
 * Keeps a count of changes and a single pending wake. WakeIn records when a change falls due and
 * tells LoopWake; WakeDue, given the current tick, turns a wake whose time has come into a Set.
 */
#include "Vexo/display/changemark.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/loopwake.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<uint64_t> g_changeGeneration{1};
std::mutex g_changeWakeLock;
bool g_changeWakePending = false;
uint32_t g_changeWakeAt = 0;

// Unsigned distance from now, read as signed: right across the clock's wrap.
inline bool WakeBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace

// Relaxed order loses no count but orders no other memory: data that goes with a mark needs its
// own synchronisation.
void ChangeMark::Set() { g_changeGeneration.fetch_add(1, std::memory_order_relaxed); }

uint64_t ChangeMark::Generation() { return g_changeGeneration.load(std::memory_order_relaxed); }

void ChangeMark::WakeIn(uint32_t ms)
{
    const uint32_t at = Clock::TickMs() + ms;
    std::lock_guard<std::mutex> guard(g_changeWakeLock);
    // With a wake pending in 300 ms, a request for 800 ms is dropped, not queued.
    if (!g_changeWakePending || WakeBefore(at, g_changeWakeAt)) {
        g_changeWakeAt = at;
        g_changeWakePending = true;
    }
    // The main loop rests until then at most.
    LoopWake::DueIn(ms);
}

bool ChangeMark::WakeDue(uint32_t now)
{
    {
        std::lock_guard<std::mutex> guard(g_changeWakeLock);
        if (!g_changeWakePending || WakeBefore(now, g_changeWakeAt))
            return false;
        // Cleared under the lock, so only one of several callers answers true for a wake.
        g_changeWakePending = false;
    }
    Set();
    return true;
}

void ChangeMark::ClearWake()
{
    std::lock_guard<std::mutex> guard(g_changeWakeLock);
    g_changeWakePending = false;
}
