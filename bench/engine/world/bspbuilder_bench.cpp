// BspBuilder::Build on a 50,000-triangle mesh (a bumpy grid) at 100 faces
// per sector: time per build, and the sectors made.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/world/bspbuilder.h"

namespace {

std::unique_ptr<BspBuildMesh> Grid()
{
    const int w = 126, h = 201;  // 125 x 200 cells, 50,000 faces
    auto mesh = std::make_unique<BspBuildMesh>();
    // 126 x 201 makes 25,326 vertices, and 125 x 200 cells of two triangles make 50,000 faces.
    mesh->Init(w * h, (w - 1) * (h - 1) * 2, 0);
    // The fixed seed gives the same bumps on each run, so results can be compared.
    std::mt19937 random(103);
    std::uniform_real_distribution<float> height(-0.3f, 0.3f);
    for (int v = 0; v < w * h; ++v)
        mesh->Positions[v] = Vec3(static_cast<float>(v % w), height(random), static_cast<float>(v / w));
    size_t i = 0;
    for (int z = 0; z + 1 < h; ++z)
        for (int x = 0; x + 1 < w; ++x) {
            // For x 0, z 1 the corners are a 126, b 127, c 252 and d 253; the two triangles share
            // the edge b-c.
            const uint32_t a = z * w + x, b = a + 1, c = a + w, d = c + 1;
            for (uint32_t corner : {a, c, b, b, c, d})
                mesh->FaceIndices[i++] = corner;
        }
    mesh->Materials.emplace_back();
    return mesh;
}

void BM_BspBuilderBuild50k(benchmark::State& state)
{
    BspBuilder builder(0);
    // The builder takes the mesh once, and the loop repeats Build on that same builder.
    builder.AddMesh(Grid());
    int sectors = 0;
    for (auto _ : state)
        sectors = builder.Build(100);
    state.counters["sectors"] = sectors;
}
BENCHMARK(BM_BspBuilderBuild50k)->Unit(benchmark::kMillisecond);

}  // namespace
