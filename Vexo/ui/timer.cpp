#include "Vexo/ui/timer.h"

#include "Vexo/display/changemark.h"

#include <cmath>
#include <cstdint>

namespace {
const float kSlack = 0.0005f;
}

Timer::Timer(int mode, float interval) : mode_(mode), interval_(interval) {}

void Timer::Update()
{
    if (!running_ || !(interval_ > 0.0f))
        return;
    Tick();
    accumulator_ += GetDt();
    // Half a tick of slack: sums of float milliseconds fall just short of
    // intervals such as 0.3 s that they have reached.
    const float reached = accumulator_ + kSlack;
    if (reached < interval_) {
        WakeAtNextFiring();
        return;
    }
    // A firing changes what its owner shows (a caret's blink, a hint, an
    // animation's frame): the windows draw again.
    ChangeMark::Set();
    if (mode_ != ModeRepeat) {
        OnTimer();
        expired_ = false;
        running_ = false;
        return;
    }
    // Catch up: one call per interval that passed since the last update.
    // The quotient of a tiny interval may not fit an integer.
    double quotient = static_cast<double>(reached) / interval_;
    int64_t due = quotient < 2147483647.0 ? static_cast<int64_t>(quotient) : 2147483647;
    accumulator_ -= static_cast<float>(static_cast<double>(due) * interval_);
    if (accumulator_ < 0.0f)
        accumulator_ = 0.0f;
    for (int64_t i = 0; i < due; ++i) {
        if (!OnTimer()) {
            expired_ = true;
            running_ = false;
            return;
        }
        // OnTimer may have stopped or paused the timer itself.
        if (!running_)
            return;
    }
    WakeAtNextFiring();
}

void Timer::WakeAtNextFiring() const
{
    // A timer is advanced by its owner's update or drawing, which a window at
    // rest does not run: the window is woken for the next firing.
    const float left = interval_ - accumulator_;
    const float ms = std::ceil(left * 1000.0f);
    ChangeMark::WakeIn(ms > 0.0f ? (ms < 3.6e6f ? static_cast<uint32_t>(ms) : 3600000u) : 0u);
}

void Timer::Start()
{
    accumulator_ = 0.0f;
    expired_ = false;
    running_ = true;
    Tick();
    if (interval_ > 0.0f)
        WakeAtNextFiring();
}

void Timer::Stop()
{
    expired_ = false;
    running_ = false;
    accumulator_ = 0.0f;
}

void Timer::Resume()
{
    running_ = true;
    Tick();
    if (interval_ > 0.0f)
        WakeAtNextFiring();
}

void Timer::Pause() { running_ = false; }
