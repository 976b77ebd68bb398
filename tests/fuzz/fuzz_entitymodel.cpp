// Model files from arbitrary bytes loaded as an entity model from a scratch
// folder: the load answers true or false, never crashes; what it loads
// answers its mesh, bound and ray queries, and builds collision trees over
// all of its faces (the BSP builder, the world writer and reader).
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/device/debugoutput.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/entitymodel.h"
#include "fuzzcheck.h"
#include "support/recordingdxdevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingDxDevice* device = [] {
        auto* d = new RecordingDxDevice();
        d->Init(nullptr);
        return d;
    }();
    static const std::string folder = MakeScratchFolder("fuzz_entitymodel");
    if (folder.empty())
        return 0;
    device->ClearCalls();
    DebugOutput::Capture quiet;  // the reader's lines would only slow the run
    const std::string path = folder + "/model.mdl";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    EntityModel model;
    if (!model.Load(path))
        return 0;
    Check(model.IsLoaded());
    model.EnableViewTest = false;
    model.SetMorphFrame(1.5f);
    Vec3 p;
    const int vertices = model.GetVertexCount();
    for (int i = 0; i < vertices && i < 64; ++i) {
        model.GetVertexPosition(i, &p);
        model.GetVertexNormal(i, &p);
    }
    Check(!model.GetVertexPosition(vertices, &p));
    uint32_t corners[3], material = 0;
    Check(!model.GetFace(model.GetFaceCount(), corners, &material));
    Vec3 lo, hi;
    float radius = 0;
    model.GetWorldBoundingBox(&lo, &hi);
    model.GetWorldBoundingSphere(&p, &radius);
    model.Render();
    EntityModel copy(model);

    // Collision trees over every atomic, whatever its faces; the queries
    // then run through them.
    model.TrianglePickTest = true;
    DcClump* clump = model.GetClump();
    clump->BuildCollisionTrees(0, true);
    Vec3 triangle[3];
    model.IntersectRay(Vec3(-3, 5, -2), Vec3(4, -5, 3), triangle);
    model.IntersectRay(Vec3(0.1f, 0.2f, -9), Vec3(0.1f, 0.2f, 9), triangle);
    for (int i = 0; i < clump->GetAtomicCount(); ++i) {
        const DcAtomic* atomic = clump->GetAtomic(static_cast<uint32_t>(i));
        atomic->ForEachTriangleInSphere(Vec3(0, 0, 0), 2, nullptr, nullptr);
        atomic->ForEachTriangleInBox(Vec3(-1, -1, -1), Vec3(1, 1, 1), nullptr, nullptr);
    }
    return 0;
}
