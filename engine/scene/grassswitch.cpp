/*
 * The flag starts on and is created at its first use.
 */
#include "engine/scene/grassswitch.h"

namespace {

bool& Switch()
{
    static bool on = true;
    return on;
}

}  // namespace

void GrassSwitch::SetEnabled(bool on)
{
    Switch() = on;
}

bool GrassSwitch::IsEnabled()
{
    return Switch();
}
