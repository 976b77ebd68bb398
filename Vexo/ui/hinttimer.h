#pragma once
#include <cstdint>

#include "Vexo/ui/timer.h"

// The widget manager's hover-hint delay: fires once, after which the hint
// is shown until the timer is stopped or started again.
class HintTimer : public Timer {
public:
    explicit HintTimer(float delay = 0.3f) : Timer(ModeOnce, delay) {}

    bool IsShown() const { return shown_ != offValue_; }

    void Start() override;
    void Stop() override;

protected:
    bool OnTimer() override;

private:
    uint8_t shown_ = 0;
    uint8_t offValue_ = 0;
    uint8_t onValue_ = 1;
};
