/*
 * Starting and stopping both hide the hint; a tick shows it.
 */
#include "Vexo/ui/hinttimer.h"

void HintTimer::Start()
{
    shown_ = offValue_;
    Timer::Start();
}

void HintTimer::Stop()
{
    shown_ = offValue_;
    Timer::Stop();
}

bool HintTimer::OnTimer()
{
    shown_ = onValue_;
    return false;
}
