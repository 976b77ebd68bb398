/*
 * Measures the cost of setting lights that have not changed, and counts both the device calls and
 * the changes reported.
 */
#include <benchmark/benchmark.h>

#include "engine/scene/dclight.h"
#include "engine/scene/lightstate.h"
#include "support/recordingdxdevice.h"

namespace {

// SetLights with the same eight lights, 10,000 calls a round: the device
// (which records every call) must see none.
void BM_SetLightsUnchanged(benchmark::State& state)
{
    RecordingDxDevice device;
    device.Init(nullptr);
    // Clears state left by earlier code, so the first SetLights starts from a known point.
    ResetLightState();
    DcLight lights[8];
    DcLight* pointers[8];
    for (int i = 0; i < 8; ++i) {
        lights[i] = DcLight(i % 3);
        lights[i].SetRadius(10.0f + i);
        pointers[i] = &lights[i];
    }
    // Applies the lights once before timing; ClearCalls then drops what that recorded, leaving
    // only the loop's calls to be counted.
    SetLights(pointers, 8, false);
    device.ClearCalls();
    int changed = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            changed += SetLights(pointers, 8, false);
        benchmark::DoNotOptimize(changed);
    }
    state.counters["device_calls"] = static_cast<double>(device.Calls().size());
    state.counters["changed"] = changed;
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Resets while the local lights and device still exist.
    ResetLightState();
}
BENCHMARK(BM_SetLightsUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
