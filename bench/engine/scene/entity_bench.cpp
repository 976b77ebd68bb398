// Entities on the GL device of the software renderer: a frame of 50
// skinned, animated entities of 5,000 vertices (software skinning) at
// 1920 x 1080, updated and drawn; and one shadow kept fresh (size 256,
// four blur passes) rendered and drawn over the ground each frame.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dxshadow.h"
#include "engine/scene/entity.h"
#include "engine/scene/worldbase.h"
#include "glscene.h"
#include "platform/headlessgl.h"

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// Returns null if parsing or loading fails or the entity does not report itself loaded. Adopt
// takes over the reference from new, so the early return frees the entity too.
RefPtr<Entity> ReadEntity(const std::string& xml)
{
    MarkupNode node;
    RefPtr<Entity> e = RefPtr<Entity>::Adopt(new Entity());
    if (!node.ParseXml(xml) || !e->Load(node) || !e->IsLoaded())
        return nullptr;
    return e;
}

void BM_FiftySkinnedEntitiesPerFrame(benchmark::State& state)
{
    // Declared before the scene so that it outlives it and also covers the scene's teardown.
    DebugOutput::Capture quiet;
    GlScene scene;
    if (!scene.Create(1920, 1080)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    std::vector<RefPtr<Entity>> entities;
    for (int i = 0; i < 50; ++i) {
        // Lays the entities out in five rows of ten, 3 units apart: i = 37 gives column 7 and row
        // 3, so the position is "6 0 9".
        const std::string position =
            std::to_string((i % 10) * 3 - 15) + " 0 " + std::to_string((i / 10) * 3);
        // The animation names itself as its successor, which keeps the entities animated however
        // many frames are run.
        RefPtr<Entity> e = ReadEntity(
            "<Entity><P2M>" + Fixture("model_strip_5000.mdl") +
            "</P2M><AnimationSet><Animation><Name>bend</Name><NextAnim>bend</NextAnim><ANM>" +
            Fixture("anim_strip_bend.ska") + "</ANM></Animation><CurrentAnim>bend</CurrentAnim></AnimationSet>"
            "<Position>" + position + "</Position></Entity>");
        if (!e) {
            state.SkipWithError("model not loaded");
            return;
        }
        entities.push_back(e);
    }
    const uint8_t clear[4] = {40, 40, 40, 255};
    for (auto _ : state) {
        scene.device->Clear(kClearTarget | kClearDepth, clear, 1.0f, 0);
        scene.device->BeginScene();
        for (auto& e : entities) {
            // A fixed step makes the sequence of poses independent of how long a frame takes.
            e->Update(1.0f / 60);
            e->Render();
        }
        scene.device->EndScene();
        // Waits for the drawing to complete; otherwise the iteration could end with work still
        // queued.
        glFinish();
    }
    // One item is one frame of 50 entities, so items per second reads as frames per second.
    state.SetItemsProcessed(state.iterations());
}
// Wall time is used because the main thread's CPU time would leave out any waiting in glFinish.
BENCHMARK(BM_FiftySkinnedEntitiesPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A ground square of two triangles under the entity.
class Ground : public WorldBase {
public:
    bool Create(const Vec3&, const Vec3&) override { return true; }
    bool Load(const std::string&) override { return false; }
    void Clear() override {}
    bool Save(const std::string&) override { return false; }
    void Render() override {}
    bool RenderPass(int) override { return true; }
    // A distance close to the largest float stands for no hit; the output vector is left
    // untouched.
    float IntersectRay(const Vec3&, const Vec3&, Vec3*) override { return 3.4e38f; }
    void ForEachTriangleOnRay(const Vec3&, const Vec3&, TriangleCallback, void*) override {}
    // Ignores the box and reports both triangles each time, without looking at the callback's
    // result. Their corners are wound to agree with the upward normal passed along.
    void ForEachTriangleInBox(const Vec3&, const Vec3&, TriangleCallback callback, void* user) override
    {
        static const Vec3 a[3] = {Vec3(-20, 0, -20), Vec3(-20, 0, 20), Vec3(20, 0, 20)};
        static const Vec3 b[3] = {Vec3(-20, 0, -20), Vec3(20, 0, 20), Vec3(20, 0, -20)};
        callback(a, Vec3(0, 1, 0), user);
        callback(b, Vec3(0, 1, 0), user);
    }
    void ForEachTriangleInSphere(const Vec3&, float, TriangleCallback, void*) override {}
    void GetBounds(Vec3* mn, Vec3* mx) const override
    {
        *mn = Vec3(-20, -20, -20);
        *mx = Vec3(20, 20, 20);
    }
    int GetMaterialCount() const override { return 0; }
    MeshMaterial* GetMaterial(int) override { return nullptr; }
    void GetRenderStats(int32_t c[4]) const override
    {
        for (int i = 0; i < 4; ++i)
            c[i] = 0;
    }
};

void BM_FreshShadowPerFrame(benchmark::State& state)
{
    DebugOutput::Capture quiet;
    GlScene scene;
    if (!scene.Create(640, 360)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    RefPtr<Entity> e = ReadEntity("<Entity><P2M>" + Fixture("model_cube.mdl") +
                                  "</P2M><Shadow><Size>256</Size><BlurPass>4</BlurPass><KeepFresh>1</KeepFresh>"
                                  "</Shadow><Position>0 2 0</Position></Entity>");
    // An entity can load without a shadow, so both are checked before the loop dereferences
    // GetShadow.
    if (!e || !e->GetShadow()) {
        state.SkipWithError("no shadow");
        return;
    }
    Ground ground;
    e->SetWorld(&ground);
    const uint8_t clear[4] = {255, 255, 255, 255};
    float x = 0;
    for (auto _ : state) {
        // Moving, so that the receivers are gathered again as well.
        x = x > 1 ? 0 : x + 0.01f;
        // x climbs by 0.01 per frame and drops back to 0 after passing 1, so the cube stays well
        // inside the ground square.
        e->SetPosition(Vec3(x, 2, 0));
        scene.device->Clear(kClearTarget | kClearDepth, clear, 1.0f, 0);
        scene.device->BeginScene();
        // The map has to be rendered before Draw projects it, or the ground would show the
        // previous frame's shadow.
        e->RenderShadowMap();
        e->GetShadow()->Draw(&ground);
        scene.device->EndScene();
        glFinish();
    }
    // The ground is declared after the entity and so destroyed first; detaching it keeps the
    // entity from holding a pointer to a dead object.
    e->SetWorld(nullptr);
}
BENCHMARK(BM_FreshShadowPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
