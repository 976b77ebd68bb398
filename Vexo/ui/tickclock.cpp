#include "Vexo/ui/tickclock.h"

#include "Vexo/base/clock.h"

TickClock::TickClock() : lastTick_(Clock::TickMs()) {}

void TickClock::Tick()
{
    uint32_t now = Clock::TickMs();
    // Unsigned difference: right across the ticker's wrap.
    uint32_t elapsed = now - lastTick_;
    lastTick_ = now;
    dt_ = static_cast<float>(elapsed) / 1000.0f;
}
