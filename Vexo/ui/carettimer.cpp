/*
 * Each elapsed interval flips the caret state; Start and Stop first reset it.
 */
#include "Vexo/ui/carettimer.h"

void CaretTimer::Start()
{
    state_ = onValue_;
    Timer::Start();
}

void CaretTimer::Stop()
{
    state_ = onValue_;
    Timer::Stop();
}

bool CaretTimer::OnTimer()
{
    state_ = state_ == offValue_ ? onValue_ : offValue_;
    return true;
}
