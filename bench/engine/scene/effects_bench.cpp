// Particle simulation and quad building on the recording device (no GL):
// one 1/60 s Step of a full system and one Render's quad build, for 100,
// 1,000 and 10,000 live particles.
#include <benchmark/benchmark.h>

#include "Vexo/base/random15.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/prtsystem.h"
#include "support/recordingdxdevice.h"

namespace {

// A system kept full: long lives, a box to be born in, the fire's motion.
struct FullSystem {
    explicit FullSystem(int n) : system(n)
    {
        device.Init(nullptr);
        device.SetSize(640, 360);
        camera.Eye = Vec3(0, 0, 1000);
        camera.Target = Vec3(0, 0, 0);
        camera.Viewport = {0, 0, 640, 360};
        camera.UpdateView();
        camera.Apply(true);
        Random15::SeedGlobal(7);
        system.LifeSpan = 1e9f;
        system.EmitRate = 0;
        system.Speed = 5;
        system.SpeedVar = 0.3f;
        system.SpinEnd = 40;
        system.SpinVar = 180;
        system.GravityStart = Vec3(0, 6, 0);
        system.BBoxMin = Vec3(-50, 0, -1);
        system.BBoxMax = Vec3(50, 0, -1);
        system.Update(0);
        system.InitParticle(n, Vec3(0, 0, 0));
    }
    ~FullSystem() { camera.Apply(false); }

    RecordingDxDevice device;
    DcCamera camera;
    PrtSystem system;
};

void BM_ParticleStep(benchmark::State& state)
{
    FullSystem f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        f.system.Step(1.0f / 60);
    state.counters["live"] = f.system.GetLiveCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ParticleQuadBuild(benchmark::State& state)
{
    FullSystem f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.system.BuildQuads());
    state.counters["quads"] = f.system.GetBuiltQuadCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleQuadBuild)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
