// The demo scene running by itself at 1920 x 1080 on the software
// renderer: 200 walking entities on a 10,000-triangle navigation mesh,
// with its lookup tree, moved a step each frame, then the scene's Update and Render (wall and
// CPU time per frame); argument 0 runs the Update alone.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/clumpbatch.h"
#include "engine/scene/entity.h"
#include "engine/world/navmesh.h"
#include "engine/world/navtesting.h"
#include "glscene.h"

namespace {

// As a game would: a refused move goes back to where the ground allowed.
class WalkingScene : public Area {
public:
    void OnEntityBlocked(Entity* entity) override { entity->RestorePosition(); }
};

// Makes 200 walkers from the scene's "walker" template on a 20 x 10 grid
// of 2.5 from origin; empty when one is not made.
std::vector<Entity*> MakeWalkers(Area& scene, const Vec3& origin)
{
    std::vector<Entity*> walkers;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "w" + std::to_string(i);
        auto* e = static_cast<Entity*>(scene.CreateChildFromTemplate("walker", &name));
        if (!e)
            return {};
        e->SetPosition(Vec3(origin.x + static_cast<float>(i % 20) * 2.5f, origin.y,
                            origin.z + static_cast<float>(i / 20) * 2.5f));
        walkers.push_back(e);
    }
    return walkers;
}

// The frames: each walker steps along its own heading, then the scene's
// Update and (when draw) Render.
void RunFrames(benchmark::State& state, Area& scene, const std::vector<Entity*>& walkers, GlScene& gl, bool draw)
{
    scene.DrawBackground = true;
    const uint8_t none[4] = {0, 0, 0, 255};
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        for (size_t i = 0; i < walkers.size(); ++i) {
            Vec3 p = walkers[i]->GetPosition();
            // Each walker wanders on its own heading; the ground keeps it.
            const float heading = static_cast<float>(i) * 0.7f + t * 0.3f;
            p.x += 0.3f * std::cos(heading);
            p.z += 0.3f * std::sin(heading);
            walkers[i]->SetPosition(p);
        }
        scene.Update(1.0f / 60);
        if (!draw)
            continue;
        gl.device->Clear(kClearDepth, none, 1.0f, 0);
        scene.Render();
        glFinish();
    }
    // How far the walkers got: the ground kept them on it.
    float spread = 0;
    for (Entity* w : walkers)
        spread = std::max(spread, std::max(w->GetPosition().x, w->GetPosition().z));
    state.counters["farthest"] = spread;
    if (DcCamera* active = DcCamera::Active())
        active->Apply(false);
    scene.RemoveAll();
}

void BM_DemoScene200WalkersPerFrame(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    DebugOutput::Capture quiet;
    GlScene gl;
    if (!gl.Create(1920, 1080)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    gl.camera.Apply(false);
    ClearPrototypes();
    RegisterPrototype(new Entity());
    RegisterPrototype(new Camera());
    {
        WalkingScene scene;
        if (!scene.LoadFromFile(navtesting::FixturePath("demo_scene.xml")) || !scene.MainCamera) {
            state.SkipWithError("demo scene not loaded");
            ClearPrototypes();
            return;
        }
        // 100 x 50 cells of 10: 10,000 triangles over 1000 x 500.
        const std::vector<uint8_t> bytes = navtesting::MeshBytes(navtesting::Grid(100, 50, 10));
        for (PxObject* child : scene.Children)
            if (child->IsKindOf(Entity::kTypeId))
                static_cast<Entity*>(child)->StandingTriangle = nullptr;
        scene.NavMesh = std::make_unique<NavMesh>();
        scene.NavMesh->Parse(bytes.data(), bytes.size());
        scene.NavMesh->BuildTree(16);
        const std::vector<Entity*> walkers = MakeWalkers(scene, Vec3(5, 0, 5));
        if (walkers.size() != 200) {
            state.SkipWithError("walkers not made");
            return;
        }
        scene.MainCamera->Eye = Vec3(25, 30, -20);
        scene.MainCamera->Target = Vec3(25, 0, 25);
        scene.MainCamera->ZFar = 2000;
        scene.MainCamera->UpdateView();
        RunFrames(state, scene, walkers, gl, draw);
    }
    ClumpBatch::Get().Clear();
    ClearPrototypes();
}
BENCHMARK(BM_DemoScene200WalkersPerFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same walkers over the demo's terrain scene (32 x 32 samples, two
// layers, a river, no navigation mesh): they stand on the terrain's
// heights and normals, the raised ramp and the bridge.
void BM_TerrainScene200WalkersPerFrame(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    DebugOutput::Capture quiet;
    GlScene gl;
    if (!gl.Create(1920, 1080)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    gl.camera.Apply(false);
    ClearPrototypes();
    RegisterPrototype(new Entity());
    RegisterPrototype(new Camera());
    {
        WalkingScene scene;
        if (!scene.LoadFromFile(navtesting::FixturePath("terrain_scene.xml")) || !scene.MainCamera ||
            !scene.Terrain) {
            state.SkipWithError("terrain scene not loaded");
            ClearPrototypes();
            return;
        }
        const std::vector<Entity*> walkers = MakeWalkers(scene, Vec3(2, 0, 30));
        if (walkers.size() != 200) {
            state.SkipWithError("walkers not made");
            return;
        }
        scene.MainCamera->SetTarget(nullptr);
        scene.MainCamera->Eye = Vec3(32, 200, -40);
        scene.MainCamera->Target = Vec3(32, 100, 32);
        scene.MainCamera->ZFar = 2000;
        scene.MainCamera->UpdateView();
        RunFrames(state, scene, walkers, gl, draw);
    }
    ClumpBatch::Get().Clear();
    ClearPrototypes();
}
BENCHMARK(BM_TerrainScene200WalkersPerFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
