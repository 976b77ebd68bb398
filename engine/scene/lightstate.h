#pragma once
#include "engine/device/devicetypes.h"

class DcLight;

// The light-state cache: what the device's eight lights were last told, so
// that drawers which set their own lights per object send only what changed.
// Process-wide and main-thread only, like the device.

// Puts lights[0..n) (null = off) into slots 0..n-1, at most eight; slots from
// n on are left alone. checkOnly counts without sending. Returns the number
// of slots that changed (or would). When no slot is left on, a black
// directional light goes into slot 0 so the device always has one.
int SetLights(DcLight* const* lights, int n, bool checkOnly);
// Sends the whole cache again (after start-up or a restored context).
void ReapplyLights();
// Slot i's record when it is on, else null.
const LightRecord* GetEnabledLight(int i);
// Everything off and forgotten, as at start (a new device, tests).
void ResetLightState();
