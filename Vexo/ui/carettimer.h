#pragma once
#include <cstdint>

#include "Vexo/ui/timer.h"

// The blink of an edit's caret: a repeating timer whose every elapsed
// interval toggles the caret between shown and hidden. Starting or stopping
// it shows the caret, so the caret stays steady while keys are handled.
class CaretTimer : public Timer {
public:
    explicit CaretTimer(float interval = 0.5f) : Timer(ModeRepeat, interval) {}

    bool IsOn() const { return state_ == onValue_; }

    void Start() override;
    void Stop() override;

protected:
    bool OnTimer() override;

private:
    uint8_t state_ = 1;
    uint8_t onValue_ = 1;
    uint8_t offValue_ = 0;
};
