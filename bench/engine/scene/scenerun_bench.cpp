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
        std::vector<Entity*> walkers;
        for (int i = 0; i < 200; ++i) {
            const std::string name = "w" + std::to_string(i);
            auto* e = static_cast<Entity*>(scene.CreateChildFromTemplate("walker", &name));
            if (!e)
                break;
            e->SetPosition(Vec3(5.0f + static_cast<float>(i % 20) * 2.5f, 0, 5.0f + static_cast<float>(i / 20) * 2.5f));
            walkers.push_back(e);
        }
        if (walkers.size() != 200) {
            state.SkipWithError("walkers not made");
            return;
        }
        scene.MainCamera->Eye = Vec3(25, 30, -20);
        scene.MainCamera->Target = Vec3(25, 0, 25);
        scene.MainCamera->ZFar = 2000;
        scene.MainCamera->UpdateView();
        scene.DrawBackground = true;
        const uint8_t none[4] = {0, 0, 0, 255};
        float t = 0;
        for (auto _ : state) {
            t += 1.0f / 60;
            for (size_t i = 0; i < walkers.size(); ++i) {
                Vec3 p = walkers[i]->GetPosition();
                // Each walker wanders on its own heading; the mesh keeps it on the ground.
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
        // How far the walkers got: the mesh kept them on it.
        float spread = 0;
        for (Entity* w : walkers)
            spread = std::max(spread, std::max(w->GetPosition().x, w->GetPosition().z));
        state.counters["farthest"] = spread;
        if (DcCamera* active = DcCamera::Active())
            active->Apply(false);
        scene.RemoveAll();
    }
    ClumpBatch::Get().Clear();
    ClearPrototypes();
}
BENCHMARK(BM_DemoScene200WalkersPerFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
