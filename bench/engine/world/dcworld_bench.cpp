/*
 * Times rendering a tree of sectors and shooting rays through it. The tree is a chain: each of
 * five parents has a leaf as child 0 and, but for the last, the next parent as child 1, and each
 * leaf holds the face tanks of two neighbouring patches. Both benchmarks share one scene built on
 * first use and skip when its context could not be made.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "bench/engine/scene/glscene.h"
#include "engine/world/dcworld.h"

namespace {

// Must stay at most twice the number of parents in the constructor: tank 9 uses parents[4], the
// last one.
constexpr int kTanks = 10;
constexpr int kGrid = 50;  // 50 x 50 quads = 5,000 triangles per tank

// Ten terrain-like patches of 5,000 triangles, one leaf sector each under a
// root, all in front of a camera on a 1920 x 1080 context.
struct WorldScene : GlScene {
    DcWorld world;
    bool ok = false;

    WorldScene()
    {
        if (!Create(1920, 1080))
            return;
        world.Create(Vec3(-1000, -50, 0), Vec3(1000, 50, 7000));
        world.AddMaterials(1);
        world.SetVertexTankCount(kTanks, kWorldColor);
        DcWorldSector* root = world.GetRoot();
        DcWorldSector* parents[5];
        for (int p = 0; p < 5; ++p) {
            // Each parent spans the whole world, so only the leaf boxes set further down can
            // narrow a search.
            parents[p] = p == 0 ? root : parents[p - 1]->MakeChild(1);
            parents[p]->Box.Set(Vec3(-1000, -50, 0), Vec3(1000, 50, 7000));
        }
        for (int t = 0; t < kTanks; ++t) {
            DcWorldVertexTank* tank = world.GetVertexTank(t);
            const int side = kGrid + 1;
            tank->Create(side * side, 0);
            const float x0 = -1000.0f + 200.0f * t;
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    // A patch is 50 x 4 = 200 wide, the same as the step between patches, so
                    // neighbours meet at their edges. Rows are 120 apart, z 200 to 6200, inside
                    // the sector boxes.
                    tank->GetPositions()[j * side + i] =
                        Vec3(x0 + 4.0f * i, 10.0f * std::sin(0.3f * (i + j)), 200.0f + 4.0f * j * 30);
                    tank->GetColors()[j * side + i] = 0xFF000000u | static_cast<uint32_t>(i * 5 + t * 20);
                }
            tank->Lock();
            tank->Unlock();
            // An even tank makes the leaf and the odd one after it finds that leaf again, so the
            // tanks must be handled in rising order.
            DcWorldSector* leaf =
                t % 2 ? parents[t / 2]->Children[0].get() : parents[t / 2]->MakeChild(0);
            // Each leaf covers its own pair of patches, so rays prune to one.
            const float left = -1000.0f + 200.0f * static_cast<float>(t & ~1);
            // Clearing the low bit gives both tanks of a pair the same box: t 4 and t 5 both give
            // left -200 and right 200.
            leaf->Box.Set(Vec3(left, -50, 0), Vec3(left + 400.0f, 50, 7000));
            const size_t at = leaf->FaceTanks.size();
            // The leaf's earlier face tanks are moved out before the count is set and moved back
            // after, so the first patch keeps its faces when the second is added.
            std::vector<std::unique_ptr<DcWorldFaceTank>> keep;
            for (auto& f : leaf->FaceTanks)
                keep.push_back(std::move(f));
            leaf->SetFaceTankCount(static_cast<int>(at + 1));
            for (size_t k = 0; k < at; ++k)
                leaf->FaceTanks[k] = std::move(keep[k]);
            DcWorldFaceTank* faces = leaf->FaceTanks[at].get();
            faces->Create(kGrid * kGrid * 2, t);
            uint16_t* idx = faces->Indices.data();
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    // For j 1, i 0 the corners are 51, 52, 102 and 103. The highest index is 2600,
                    // well within 16 bits.
                    const uint16_t a = static_cast<uint16_t>(j * side + i), b = static_cast<uint16_t>(a + 1),
                                   c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
                    *idx++ = a, *idx++ = c, *idx++ = b;
                    *idx++ = b, *idx++ = c, *idx++ = d;
                }
        }
        camera.Eye = Vec3(0, 400, -600);
        camera.Target = Vec3(0, 0, 1000);
        camera.ZNear = 10;
        camera.ZFar = 20000;
        camera.UpdateView();
        camera.Apply(true);
        ok = true;
    }
};

WorldScene& Scene()
{
    static WorldScene* scene = new WorldScene();
    return *scene;
}

void BM_WorldFrame(benchmark::State& state)
{
    WorldScene& s = Scene();
    if (!s.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    s.DrawFrames(state, [&] { s.world.Render(); });
    // Each tank's 30,000 indices go out in batches of 6,144.
    int draws = 0;
    // Worked out here, not counted while drawing. A tank's 2,500 quads have 15,000 indices;
    // divided by 6,144 and rounded up that is 3 draws, 30 for ten tanks.
    for (int t = 0; t < kTanks; ++t)
        draws += (kGrid * kGrid * 6 + DcWorldIndexBatch::kCapacity - 1) / DcWorldIndexBatch::kCapacity;
    state.counters["triangles"] = s.world.TrianglesDrawn;
    state.counters["draw_calls"] = draws;
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMillisecond);

void BM_IntersectRay(benchmark::State& state)
{
    WorldScene& s = Scene();
    if (!s.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // x runs from -990 to 989 and z from 210 to 6009, inside the patches, and the ray drops
        // from 100 to -100 through heights of at most 10 either way, so it always crosses a patch.
        const float x = -990.0f + static_cast<float>((i * 37) % 1980);
        const float z = 210.0f + static_cast<float>((i * 53) % 5800);
        Vec3 hit[3];
        benchmark::DoNotOptimize(s.world.IntersectRay(Vec3(x, 100, z), Vec3(x + 3, -100, z + 5), hit));
        ++i;
    }
}
BENCHMARK(BM_IntersectRay)->Unit(benchmark::kMicrosecond);

}  // namespace
