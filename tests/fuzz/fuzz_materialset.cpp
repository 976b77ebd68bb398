// Material sets from arbitrary XML: read over a model and over a world with
// a plain and a dual-texture material, animated with ordinary and hostile
// frame times, applied, written and read back to the same overrides.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/material.h"
#include "engine/scene/materialset.h"
#include "engine/scene/worldbase.h"
#include "fuzzcheck.h"
#include "recordingdxdevice.h"

namespace {

// Only the material accessors offer anything here: Load and Save answer false, the ray test
// answers FLT_MAX, and the triangle walks never call their callback.
class TwoMaterialWorld : public WorldBase {
public:
    TwoMaterialWorld()
    {
        materials_[0] = new MeshMaterial();
        materials_[1] = new DualTextureMaterial();
    }
    // The world owns both materials, so a pointer got from GetMaterial is dead once the world is
    // gone.
    ~TwoMaterialWorld() override
    {
        delete materials_[0];
        delete materials_[1];
    }
    bool Create(const Vec3&, const Vec3&) override { return true; }
    bool Load(const std::string&) override { return false; }
    void Clear() override {}
    bool Save(const std::string&) override { return false; }
    void Render() override {}
    bool RenderPass(int) override { return true; }
    float IntersectRay(const Vec3&, const Vec3&, Vec3*) override { return FLT_MAX; }
    void ForEachTriangleOnRay(const Vec3&, const Vec3&, TriangleCallback, void*) override {}
    void ForEachTriangleInBox(const Vec3&, const Vec3&, TriangleCallback, void*) override {}
    void ForEachTriangleInSphere(const Vec3&, float, TriangleCallback, void*) override {}
    void GetBounds(Vec3* mn, Vec3* mx) const override
    {
        *mn = Vec3(-1, -1, -1);
        *mx = Vec3(1, 1, 1);
    }
    int GetMaterialCount() const override { return 2; }
    // An index other than 0 or 1 gives null instead of reading past the two-element array.
    MeshMaterial* GetMaterial(int index) override { return index == 0 || index == 1 ? materials_[index] : nullptr; }
    void GetRenderStats(int32_t c[4]) const override
    {
        for (int i = 0; i < 4; ++i)
            c[i] = 0;
    }

private:
    MeshMaterial* materials_[2];
};

// One set takes all the steps in turn, so whatever the NaN step leaves behind is still there for
// the 1e9f step, and Apply runs after each update to meet every such state.
void Run(MaterialSet& set)
{
    const float steps[] = {0.016f, 0.35f, 0.0f, 5.0f, -1.0f, NAN, 1e9f};
    for (float dt : steps) {
        set.Update(dt);
        set.Apply();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the whole process; later inputs share it, which is why
    // the recorded calls are cleared at the end of a run.
    static RecordingDxDevice* device = [] {
        auto* d = new RecordingDxDevice();
        d->Init(nullptr);
        return d;
    }();
    MarkupNode node;
    if (!node.ParseXml(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    DebugOutput::Capture quiet;

    static const Vec3 points[3] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
    static const uint32_t faces[3] = {0, 1, 2};
    static const uint8_t white[3] = {255, 255, 255};
    EntityModel model;
    // The arguments are constants, one triangle from three points, so a failure here doesn't come
    // from the input.
    Check(model.CreateFromTriangles(points, 3, faces, 1, white, false));
    // Declared before the sets that are pointed at it: locals are destroyed in reverse order, so
    // the sets go first and the world's materials outlive them.
    TwoMaterialWorld world;

    MaterialSet set(&model);
    set.Serialize(node, false);
    Run(set);
    // The same set moves from the model to the world without being read again, so the second run
    // starts from what the first one left.
    set.SetWorld(&world);
    Run(set);

    MarkupNode written("MaterialSet");
    // Writes the set as it stands after fourteen updates, seven in each run, not as it was first
    // read.
    set.Serialize(written, true);
    MaterialSet again;
    again.SetWorld(&world);
    again.Serialize(written, false);
    // Equal counts must be settled first, since the loop uses one index for both sets.
    Check(again.GetCount() == set.GetCount());
    for (int i = 0; i < set.GetCount(); ++i) {
        const Material& a = *set.GetAt(i);
        const Material& b = *again.GetAt(i);
        Check(a.RefMaterial == b.RefMaterial);
        // Writing puts the colour, so it always reads back switched on.
        Check((a.Flags | Material::kColor) == b.Flags);
    }
    Run(again);
    MaterialSet copy;
    copy.CopyFrom(again);
    Check(copy.GetCount() == again.GetCount());
    device->ClearCalls();
    return 0;
}
