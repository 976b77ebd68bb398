#pragma once
#include "Vexo/ui/tickclock.h"

// A ticker a widget embeds to act after, or every, so many seconds while it
// is updated frame by frame (caret blinking, the hover hint, frame
// animations). It measures real time on each Update, so it does not depend
// on a frame time being passed in.
//
// Mode 1 repeats and catches up: an Update that comes late fires once per
// interval that passed, until OnTimer answers false. Any other mode fires
// once and stops; Start arms it again from zero.
//
// Only the owner advances a timer, by calling Update; main thread only.
class Timer : public TickClock {
public:
    enum { ModeOnce = 0, ModeRepeat = 1 };

    Timer(int mode, float interval);

    int GetMode() const { return mode_; }
    float GetInterval() const { return interval_; }
    void SetInterval(float seconds) { interval_ = seconds; }
    // Seconds collected since the last firing or the start.
    float GetAccumulator() const { return accumulator_; }
    bool IsExpired() const { return expired_; }
    bool IsRunning() const { return running_; }

    // Does nothing unless running with an interval above 0.
    virtual void Update();
    // From zero; the time before the start does not count.
    virtual void Start();
    virtual void Stop();
    // Goes on where Pause left it; the paused time does not count.
    virtual void Resume();
    virtual void Pause();

protected:
    // One elapsed interval. In mode 1, false stops the timer (expired).
    virtual bool OnTimer() { return true; }

private:
    // Asks the windows for a frame when the next interval ends.
    void WakeAtNextFiring() const;

    int mode_ = ModeOnce;
    float interval_ = 0.0f;
    float accumulator_ = 0.0f;
    bool expired_ = false;
    bool running_ = false;
};
