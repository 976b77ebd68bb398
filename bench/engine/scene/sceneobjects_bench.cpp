#include <benchmark/benchmark.h>

#include <string>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/dummy.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/track.h"
#include "support/recordingdxdevice.h"

namespace {

// A looping three-track clip: position (vec3, spline), scale (float,
// linear), rotation (quaternion, linear), eight keys each.
std::string ClipXml()
{
    std::string xml = "<Tracks><Duration>4</Duration><Loopable>1</Loopable>";
    xml += "<Track><Name>Position</Name><Type>3</Type><Lerp>2</Lerp>";
    for (int k = 0; k <= 8; ++k)
        xml += "<Key>" + std::to_string(k * 0.5) + " " + std::to_string(k) + " " + std::to_string(k % 3) + " 1</Key>";
    xml += "</Track><Track><Name>Scale</Name><Type>1</Type><Lerp>1</Lerp>";
    for (int k = 0; k <= 8; ++k)
        xml += "<Key>" + std::to_string(k * 0.5) + " " + std::to_string(1 + k % 2) + "</Key>";
    xml += "</Track><Track><Name>Rotation</Name><Type>4</Type><Lerp>1</Lerp>";
    for (int k = 0; k <= 8; ++k)
        xml += "<Key>" + std::to_string(k * 0.5) + (k % 2 ? " 0 0.7071 0 0.7071" : " 0 0 0 1") + "</Key>";
    xml += "</Track></Tracks>";
    return xml;
}

// One frame of a group of 1,000 animated Dummies: Update and Render, on the
// recording device. Goal: under 2 ms of our CPU per frame.
void BM_GroupOf1000AnimatedDummiesFrame(benchmark::State& state)
{
    RecordingDxDevice device;
    device.Init(nullptr);
    MarkupNode clip;
    clip.ParseXml(ClipXml());
    PxObjectList group;
    for (int i = 0; i < 1000; ++i) {
        Dummy* dummy = static_cast<Dummy*>(group.AdoptChild(new Dummy()));
        dummy->Anim().Serialize(clip, false);
        dummy->Anim().AdvanceTime(static_cast<float>(i % 40) * 0.1f);
    }
    for (auto _ : state) {
        group.Update(1.0f / 60);
        group.Render();
    }
    state.counters["dummies"] = 1000;
}
BENCHMARK(BM_GroupOf1000AnimatedDummiesFrame)->Unit(benchmark::kMillisecond);

// Track::Evaluate at steadily increasing times over a track of n keys: the
// cost per call must not grow with n.
void BM_TrackEvaluateIncreasing(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    Track track("Position", Track::kVec3, TrackKeys::kLinear);
    for (int k = 0; k < keys; ++k)
        track.Keys()->SetKey(static_cast<float>(k), std::to_string(k) + " 1 2");
    const float end = static_cast<float>(keys - 1);
    const float step = 0.37f;
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.Evaluate(t));
        t += step;
        if (t > end)
            t = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackEvaluateIncreasing)->Arg(8)->Arg(256)->Arg(8192)->Arg(262144);

// The same without the text form, to show what the formatting costs.
void BM_KeySetEvaluateValueIncreasing(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    Vec3Keys set;
    for (int k = 0; k < keys; ++k)
        set.SetKey(static_cast<float>(k), std::to_string(k) + " 1 2");
    const float end = static_cast<float>(keys - 1);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.EvaluateValue(t));
        t += 0.37f;
        if (t > end)
            t = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeySetEvaluateValueIncreasing)->Arg(8)->Arg(256)->Arg(8192)->Arg(262144);

}  // namespace
