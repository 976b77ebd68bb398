#pragma once
#include <cstdint>
#include <functional>

// Holds the main loop to the display's refresh rate. Where the buffer swap
// waits for the display this costs nothing; where it does not (a virtual frame
// buffer, a software renderer) it keeps the loop from spinning a core at 100 %.
class FramePacer {
public:
    static constexpr int kDefaultRate = 60;

    // Turns per second; values outside 1..1000 take the default.
    void SetRate(int hertz);
    int Rate() const;
    // Where the rate comes from when it is first needed: the turn after the
    // first, which is never held back. Asking the display costs a round trip
    // that the first frame need not wait for. A rate set later replaces it.
    void SetRateSource(std::function<int()> source);

    // Milliseconds to wait after a turn that ended at now (Clock::TickMs) so
    // that turns start no faster than the rate. Turns that fell behind by more
    // than a frame start a new schedule instead of racing to catch up.
    uint32_t DelayAfterTurn(uint32_t now);
    // Waits that long.
    void Pace();
    // Forgets the schedule (after a pause, say).
    void Reset();

private:
    int rate_ = kDefaultRate;
    std::function<int()> rateSource_;
    bool started_ = false;
    uint32_t start_ = 0;
    uint32_t turns_ = 0;
};
