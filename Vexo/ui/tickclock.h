#pragma once
#include <cstdint>

// Measures the wall-clock time between two calls with the program's
// millisecond ticker (Clock::TickMs), correct across its 32-bit wrap.
// The base of Timer; not used on its own.
class TickClock {
public:
    TickClock();
    virtual ~TickClock() = default;

    // One measurement: dt = milliseconds since the previous one / 1000.
    void Tick();
    // Seconds of the last measured step (0 before the first).
    float GetDt() const { return dt_; }
    uint32_t GetLastTick() const { return lastTick_; }

private:
    uint32_t lastTick_ = 0;
    float dt_ = 0.0f;
};
