#include "platform/framepacer.h"

#include "Vexo/base/clock.h"

#include <chrono>
#include <thread>
#include <utility>

void FramePacer::SetRate(int hertz)
{
    rateSource_ = nullptr;
    rate_ = hertz >= 1 && hertz <= 1000 ? hertz : kDefaultRate;
    Reset();
}

int FramePacer::Rate() const { return rate_; }

void FramePacer::SetRateSource(std::function<int()> source) { rateSource_ = std::move(source); }

uint32_t FramePacer::DelayAfterTurn(uint32_t now)
{
    if (!started_) {
        started_ = true;
        start_ = now;
        turns_ = 0;
        return 0;
    }
    if (rateSource_) {
        // Asked once; the schedule started by the first turn stands.
        const int hertz = rateSource_();
        rateSource_ = nullptr;
        rate_ = hertz >= 1 && hertz <= 1000 ? hertz : kDefaultRate;
    }
    ++turns_;
    // Turn k starts at start + k * 1000 / rate, so the average rate is exact
    // even where one frame is not a whole number of milliseconds.
    uint32_t due = start_ + static_cast<uint32_t>(static_cast<uint64_t>(turns_) * 1000 / static_cast<uint32_t>(rate_));
    int32_t ahead = static_cast<int32_t>(due - now);
    if (turns_ >= static_cast<uint32_t>(rate_)) {
        start_ += 1000;
        turns_ -= static_cast<uint32_t>(rate_);
    }
    if (ahead > 0)
        return static_cast<uint32_t>(ahead);
    if (-ahead > 1000 / rate_) {
        start_ = now;
        turns_ = 0;
    }
    return 0;
}

void FramePacer::Pace()
{
    uint32_t delay = DelayAfterTurn(Clock::TickMs());
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

void FramePacer::Reset()
{
    started_ = false;
    start_ = 0;
    turns_ = 0;
}
