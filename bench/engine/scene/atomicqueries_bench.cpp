// Triangle queries on a 20,000-face atomic walked face by face: time per
// nearest-hit ray, per box query and per ground-plane walk test; the same
// ray and box through the atomic's collision tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/device/dcgeometry.h"
#include "engine/device/dcmorphtarget.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcframe.h"
#include "support/recordingdxdevice.h"

namespace {

// Fixture for the queries below: a bumpy 100 x 100 sheet in the xz plane. Each benchmark builds
// its own, so a collision tree made in one does not reach another.
struct GridAtomic {
    GridAtomic()
    {
        device.Init(nullptr);
        const int w = 101, h = 101;  // 100 x 100 cells, 20,000 faces
        auto* g = new DcGeometry();
        g->Create(w * h, (w - 1) * (h - 1) * 2, 0);
        g->AddMaterials(1);
        // The geometry stays locked while faces and positions are filled in; the morph target has
        // its own lock inside that one.
        g->Lock(DcGeometry::kLockAll);
        int f = 0;
        for (int z = 0; z + 1 < h; ++z)
            for (int x = 0; x + 1 < w; ++x) {
                // Cell x = 0, z = 0 has corners 0, 1, 101 and 102, giving faces 0, 101, 1 and 1,
                // 101, 102.
                const uint32_t a = z * w + x, b = a + 1, c = a + w, d = c + 1;
                g->SetFace(f++, a, c, b);
                g->SetFace(f++, b, c, d);
            }
        DcMorphTarget* t = g->GetMorphTarget(0);
        t->Lock(false);
        float* p = t->GetPositions();
        // The fixed seed gives the plain and the tree versions identical terrain to search.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> height(-0.3f, 0.3f);
        for (int v = 0; v < w * h; ++v) {
            p[v * 3] = static_cast<float>(v % w);
            p[v * 3 + 1] = height(random);
            p[v * 3 + 2] = static_cast<float>(v / w);
        }
        t->ComputeBoundingBox();
        t->ComputeBoundingSphere();
        t->Unlock();
        g->Unlock();
        atomic.SetGeometry(g);
        // Drops the creator's reference; from here the atomic keeps the geometry alive.
        g->Release();
        frame.World(3, 0) = 5;
        atomic.SetFrame(&frame);
    }
    // Members are destroyed in reverse order, so the atomic goes before the frame it was given,
    // and the device goes last.
    RecordingDxDevice device;
    DcFrame frame;
    DcAtomic atomic;
};

// Tallies reported triangles; user must point to an int.
bool Count(const Vec3*, const Vec3&, void* user)
{
    ++*static_cast<int*>(user);
    return false;
}

void BM_IntersectRayPlainMesh(benchmark::State& state)
{
    GridAtomic grid;
    float x = 10;
    for (auto _ : state) {
        // Moves the ray by 0.37 per iteration and returns to 10 once x has passed 90, so
        // successive queries differ. The two points have y = 5 and y = -5, on either side of the
        // sheet's heights.
        x = x > 90 ? 10 : x + 0.37f;
        benchmark::DoNotOptimize(grid.atomic.IntersectRay(Vec3(x, 5, 40.3f), Vec3(x + 3, -5, 42.1f), nullptr));
    }
}
BENCHMARK(BM_IntersectRayPlainMesh)->Unit(benchmark::kMicrosecond);

void BM_IntersectRayCollisionTree(benchmark::State& state)
{
    GridAtomic grid;
    // Built before the loop, so the build is not timed. On failure the benchmark is skipped rather
    // than reporting a plain walk as a tree result.
    if (!grid.atomic.BuildCollisionTree()) {
        state.SkipWithError("no collision tree");
        return;
    }
    float x = 10;
    for (auto _ : state) {
        x = x > 90 ? 10 : x + 0.37f;
        benchmark::DoNotOptimize(grid.atomic.IntersectRay(Vec3(x, 5, 40.3f), Vec3(x + 3, -5, 42.1f), nullptr));
    }
}
BENCHMARK(BM_IntersectRayCollisionTree)->Unit(benchmark::kMicrosecond);

void BM_ForEachTriangleInBox(benchmark::State& state)
{
    GridAtomic grid;
    // Accumulates over all iterations, so it is a total and not the count of one query.
    int found = 0;
    for (auto _ : state)
        grid.atomic.ForEachTriangleInBox(Vec3(40, -1, 40), Vec3(42, 1, 42), Count, &found);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ForEachTriangleInBox)->Unit(benchmark::kMicrosecond);

void BM_ForEachTriangleInBoxCollisionTree(benchmark::State& state)
{
    GridAtomic grid;
    if (!grid.atomic.BuildCollisionTree()) {
        state.SkipWithError("no collision tree");
        return;
    }
    int found = 0;
    for (auto _ : state)
        grid.atomic.ForEachTriangleInBox(Vec3(40, -1, 40), Vec3(42, 1, 42), Count, &found);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ForEachTriangleInBoxCollisionTree)->Unit(benchmark::kMicrosecond);

void BM_IntersectSegmentXZ(benchmark::State& state)
{
    GridAtomic grid;
    // The segment stays between x = -20 and x = -10, beside the grid, so this times a test that
    // meets no face.
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.atomic.IntersectSegmentXZ(Vec3(-20, 0, -3), Vec3(-10, 0, 150)));
}
BENCHMARK(BM_IntersectSegmentXZ)->Unit(benchmark::kMicrosecond);

}  // namespace
