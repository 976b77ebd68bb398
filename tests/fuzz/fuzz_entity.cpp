// Entities from arbitrary XML, read in the engine fixture folder so that
// the generated models, animations and meshes they name load: updated and
// drawn with ordinary and hostile frame times, put into a world and taken
// out, their shadow drawn over a ground triangle, written, read back and
// copied.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "Vexo/files/filesystem.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/scene/dxshadow.h"
#include "engine/scene/entity.h"
#include "engine/scene/joint.h"
#include "engine/scene/meshpartition.h"
#include "engine/scene/worldbase.h"
#include "fuzzcheck.h"
#include "recordingdxdevice.h"

namespace {

// A world with a single ground triangle, handed out by the box query alone; rays and spheres find
// nothing. The mesh lists that Run checks come from WorldBase.
class GroundWorld : public WorldBase {
public:
    bool Create(const Vec3&, const Vec3&) override { return true; }
    bool Load(const std::string&) override { return false; }
    void Clear() override {}
    bool Save(const std::string&) override { return false; }
    void Render() override {}
    bool RenderPass(int) override { return true; }
    // FLT_MAX stands for no hit, and the output vector is left unwritten.
    float IntersectRay(const Vec3&, const Vec3&, Vec3*) override { return FLT_MAX; }
    void ForEachTriangleOnRay(const Vec3&, const Vec3&, TriangleCallback, void*) override {}
    // The box is ignored, so a shadow gets the triangle however far the entity has moved. The
    // corner order agrees with the normal passed: edges (50, 0, 100) and (100, 0, 0) have the
    // cross product (0, 10000, 0), which points up.
    void ForEachTriangleInBox(const Vec3&, const Vec3&, TriangleCallback callback, void* user) override
    {
        static const Vec3 ground[3] = {Vec3(-50, -1, -50), Vec3(0, -1, 50), Vec3(50, -1, -50)};
        callback(ground, Vec3(0, 1, 0), user);
    }
    void ForEachTriangleInSphere(const Vec3&, float, TriangleCallback, void*) override {}
    void GetBounds(Vec3* mn, Vec3* mx) const override
    {
        *mn = Vec3(-50, -50, -50);
        *mx = Vec3(50, 50, 50);
    }
    int GetMaterialCount() const override { return 0; }
    MeshMaterial* GetMaterial(int) override { return nullptr; }
    void GetRenderStats(int32_t c[4]) const override
    {
        for (int i = 0; i < 4; ++i)
            c[i] = 0;
    }
};

// Needs a world whose mesh lists are empty at the start and leaves them empty, so several entities
// can take turns in the same world.
void Run(Entity& e, GroundWorld& world)
{
    e.SetWorld(&world);
    const float steps[] = {0.016f, 0.35f, 0.0f, 5.0f, -1.0f, NAN, 1e9f};
    for (float dt : steps) {
        e.Update(dt);
        e.Render();
        // Not every entity has a shadow, so null is skipped. The light is updated before the draw,
        // after the entity has moved in this frame.
        if (DxShadow* shadow = e.GetShadow()) {
            shadow->UpdateLight(&e, true);
            shadow->Draw(&world);
        }
        // The transforms are read only to run their computation after each frame time, NAN
        // included; no value is checked.
        for (int i = 0; i < e.Joints().GetCount(); ++i)
            (void)e.Joints().GetAt(i)->GetTransform();
    }
    int32_t counters[4] = {0, 0, 0, 0};
    e.GetRenderStats(counters);
    (void)e.GetDirection();
    // Detaching has to come before the checks: they prove that the entity took each of its meshes
    // out of all three lists.
    e.SetWorld(nullptr);
    Check(world.CollisionMeshes->Atomics().empty());
    Check(world.BlockingMeshes->Atomics().empty());
    Check(world.WalkableMeshes->Atomics().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingDxDevice* device = [] {
        auto* d = new RecordingDxDevice();
        d->Init(nullptr);
        return d;
    }();
    MarkupNode node;
    // Returns before PushDirectory, so this early exit leaves no directory to pop.
    if (!node.ParseXml(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    DebugOutput::Capture quiet;
    FileSystem::PushDirectory();
    // Takes the path of a file and enters its folder, so relative names in the input resolve among
    // the fixtures.
    FileSystem::EnterFileDirectory(std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/entity.xml");
    {
        // Declared before the entities and therefore destroyed after them.
        GroundWorld world;
        RefPtr<Entity> e = RefPtr<Entity>::Adopt(new Entity());
        // A refused input is no failure, but an entity that did load must write something that
        // loads again.
        if (e->Load(node)) {
            Run(*e, world);
            MarkupNode written("Entity");
            // Saved after Run, so the state left by the negative, NAN and huge frame times must
            // still be writable.
            Check(e->Save(written));
            RefPtr<Entity> again = RefPtr<Entity>::Adopt(new Entity());
            Check(again->Load(written));
            Check(again->Joints().GetCount() == e->Joints().GetCount());
            Check((again->GetShadow() != nullptr) == (e->GetShadow() != nullptr));
            RefPtr<Entity> copy = RefPtr<Entity>::Adopt(static_cast<Entity*>(e->Clone()));
            Check(copy->Joints().GetCount() == e->Joints().GetCount());
            // The copy runs while the original is still alive, so anything the two share is used
            // after both the original's run and the cloning.
            Run(*copy, world);
        }
    }
    FileSystem::PopDirectory();
    device->ClearCalls();
    return 0;
}
