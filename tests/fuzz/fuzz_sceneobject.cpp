// Scene-object documents over arbitrary bytes (XML text, or the binary node
// form after FF FF): loading a group of any objects must stay bounded in
// depth and memory, and whatever loads must update, draw, save and load its
// own output again without harm.
#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/light.h"
#include "engine/scene/worldbase.h"
#include "fuzzcheck.h"

namespace {

// A world with no geometry, materials or statistics, so a loaded scene can update and draw against
// a world that reports no triangles.
class EmptyWorld : public WorldBase {
public:
    bool Create(const Vec3&, const Vec3&) override { return true; }
    bool Load(const std::string&) override { return false; }
    void Clear() override {}
    bool Save(const std::string&) override { return false; }
    void Render() override {}
    bool RenderPass(int) override { return true; }
    // The output point stays unwritten; the distance returned is the largest a float can hold.
    float IntersectRay(const Vec3&, const Vec3&, Vec3*) override { return FLT_MAX; }
    void ForEachTriangleOnRay(const Vec3&, const Vec3&, TriangleCallback, void*) override {}
    void ForEachTriangleInBox(const Vec3&, const Vec3&, TriangleCallback, void*) override {}
    void ForEachTriangleInSphere(const Vec3&, float, TriangleCallback, void*) override {}
    void GetBounds(Vec3* mn, Vec3* mx) const override
    {
        *mn = Vec3(-1e4f, -1e4f, -1e4f);
        *mx = Vec3(1e4f, 1e4f, 1e4f);
    }
    int GetMaterialCount() const override { return 0; }
    MeshMaterial* GetMaterial(int) override { return nullptr; }
    void GetRenderStats(int32_t c[4]) const override
    {
        for (int i = 0; i < 4; ++i)
            c[i] = 0;
    }
};

bool Parse(std::string_view bytes, MarkupNode& node)
{
    // The size test comes first so neither index reads past a short input. Bytes FF FF cannot
    // begin UTF-8 text, so the marker takes no such XML away.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFF')
        return node.ParseBinary(bytes.substr(2));
    return node.ParseXml(bytes);
}

// Registered for each input and released after it, so nothing outlives a run.
void Register()
{
    RegisterPrototype(new PxObjectList());
    RegisterPrototype(new Light());
    RegisterPrototype(new Camera());
    RegisterPrototype(new Dummy());
}

// Walks a list's own children and an object's attached list, as one object may have both. The
// depth is checked on entry, before going any deeper.
int CountObjects(const PxObject* object, int depth)
{
    // One level of nesting can cost two steps, from object to attached list and from list to
    // child. The scene is depth 0 and the group 1.
    Check(depth <= 2 * PxObjectList::kMaxNesting + 2);
    int n = 1;
    if (const auto* list = dynamic_cast<const PxObjectList*>(object))
        for (const PxObject* child : list->Children)
            n += CountObjects(child, depth + 1);
    if (const PxObjectList* attached = object->GetChildList())
        n += CountObjects(attached, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Register();
    MarkupNode node;
    // The result is ignored: after a failed parse the group loads whatever the node holds, and
    // that load must still succeed.
    Parse(std::string_view(reinterpret_cast<const char*>(data), size), node);

    // Declared outside the block so that it outlives the scene, which is given its address.
    EmptyWorld world;
    {
        Area scene;
        scene.SetSceneWorld(&world);
        PxObject* group = scene.AdoptChild(new PxObjectList());
        Check(group != nullptr);
        Check(group->Load(node));
        CountObjects(&scene, 0);
        for (int i = 0; i < 3; ++i) {
            scene.Update(0.25f);
            scene.Render();
        }
        world.Lights->Rebuild();
        DcLight* lights[8];
        // The limit passed matches the array, so a larger count would mean writes past its end.
        Check(world.Lights->CollectLights(Vec3(0, 0, 0), 100, lights, 8) <= 8);

        MarkupNode saved("Group");
        Check(group->Save(saved));
        PxObjectList again;
        Check(again.Load(saved));
        scene.SetShow(false);
        scene.SetShow(true);
        scene.RemoveAll();
    }
    // Runs once the scene's block has closed, and before the next input registers its own
    // prototypes.
    ClearPrototypes();
    return 0;
}
