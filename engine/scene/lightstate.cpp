/*
 * Keeps a copy of the light records and on/off flags last sent to the device, and sends a slot
 * only where the wanted state differs. SetLights compares and then updates cache and device
 * together, ReapplyLights replays the cache, and ResetLightState clears it without telling the
 * device.
 */
#include "engine/scene/lightstate.h"

#include <cstring>

#include "engine/device/dxdevice.h"
#include "engine/scene/dclight.h"

namespace {

struct LightState {
    // Zeros, not the record's defaults: the first light sent always differs.
    LightState()
    {
        for (LightRecord& r : slots)
            std::memset(static_cast<void*>(&r), 0, sizeof r);
    }
    LightRecord slots[kMaxLights];
    unsigned char enabled[kMaxLights] = {};
    int count = 0;
};

LightState g_lights;

LightRecord BlackLight()
{
    LightRecord r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    // Everything else is zero; this keeps the direction from being a zero-length vector.
    r.direction[1] = 1;
    return r;
}

}  // namespace

int SetLights(DcLight* const* lights, int n, bool checkOnly)
{
    DxDevice* device = checkOnly ? nullptr : DxDevice::Get();
    int count = 0, changed = 0;
    for (int i = 0; i < n && i < kMaxLights; ++i) {
        const DcLight* light = lights ? lights[i] : nullptr;
        bool slotChanged = false;
        if (light) {
            // Compares bytes, so 0.0 against -0.0 counts as a change; that costs one extra send.
            if (std::memcmp(&light->Record, &g_lights.slots[i], sizeof(LightRecord)) != 0) {
                if (!checkOnly) {
                    g_lights.slots[i] = light->Record;
                    if (device)
                        device->SetLight(i, &g_lights.slots[i]);
                }
                slotChanged = true;
            }
            if (!g_lights.enabled[i]) {
                if (!checkOnly) {
                    g_lights.enabled[i] = 1;
                    if (device)
                        device->LightEnable(i, true);
                }
                slotChanged = true;
            }
        } else if (g_lights.enabled[i]) {
            if (!checkOnly) {
                // The record stays in the slot, so turning the same light back on needs just
                // LightEnable, unless the black light has overwritten slot 0.
                g_lights.enabled[i] = 0;
                if (device)
                    device->LightEnable(i, false);
            }
            slotChanged = true;
        }
        if (slotChanged)
            ++changed;
        // With checkOnly the flag still shows the old state, which is why count is used only when
        // sending.
        if (g_lights.enabled[i])
            ++count;
    }
    if (!checkOnly) {
        g_lights.count = count;
        if (count == 0) {
            // The black light goes through the cache as well, so the next SetLights compares
            // against it.
            g_lights.slots[0] = BlackLight();
            g_lights.enabled[0] = 1;
            if (device) {
                device->SetLight(0, &g_lights.slots[0]);
                device->LightEnable(0, true);
            }
            ++changed;
        }
    }
    return changed;
}

void ReapplyLights()
{
    DxDevice* device = DxDevice::Get();
    int count = 0;
    for (int i = 0; i < kMaxLights; ++i) {
        if (g_lights.enabled[i]) {
            if (device) {
                device->SetLight(i, &g_lights.slots[i]);
                device->LightEnable(i, true);
            }
            ++count;
        } else if (device) {
            device->LightEnable(i, false);
        }
    }
    g_lights.count = count;
}

const LightRecord* GetEnabledLight(int i)
{
    if (i < 0 || i >= kMaxLights || !g_lights.enabled[i])
        return nullptr;
    // Points into the cache: a later SetLights can overwrite what it shows.
    return &g_lights.slots[i];
}

void ResetLightState()
{
    g_lights = LightState();
}
