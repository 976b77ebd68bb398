// The vertex-cache optimiser and face adjacency on a 100,352-triangle grid
// (224 x 224 quads, triangles shuffled), and software skinning of a
// 5,000-vertex mesh. Counters: the simulated 32-entry cache's misses per
// triangle before and after ordering.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/device/skininfo.h"
#include "engine/device/sysmemmesh.h"
#include "engine/device/vertexcacheoptimizer.h"
#include "support/recordingdxdevice.h"

namespace {

constexpr int kSide = 224;

// Builds the index list that Optimizer and Adjacency share. Whole triangles are shuffled, so each
// keeps its three corners in their winding order while neighbours land far apart in the list.
std::vector<int> ShuffledGrid()
{
    std::vector<std::vector<int>> triangles;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Each row has 225 vertices, one more than its quads. The quad at x = 0, y = 0 gets a
            // = 0, b = 1, c = 225, d = 226, hence triangles 0, 225, 1 and 1, 225, 226.
            const int a = y * (kSide + 1) + x, b = a + 1, c = a + kSide + 1, d = c + 1;
            triangles.push_back({a, c, b});
            triangles.push_back({b, c, d});
        }
    }
    // The fixed seed gives both benchmarks the same order.
    std::mt19937 random(5);
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<int> indices;
    for (const auto& t : triangles)
        indices.insert(indices.end(), t.begin(), t.end());
    return indices;
}

void Optimizer(benchmark::State& state)
{
    const std::vector<int> input = ShuffledGrid();
    const int triangles = static_cast<int>(input.size() / 3);
    int before = 0, after = 0;
    {
        // The input's misses: the identity order through the same cache model.
        std::vector<int> order = input;
        VertexCacheOptimizer probe;
        // One untimed run supplies the miss count for the "after" counter.
        probe.Optimize(order);
        after = probe.GetMisses();
    }
    {
        // Least-recently-used cache with the newest vertex in front: a hit moves the vertex to the
        // front, a miss is counted and may push out the last entry.
        std::vector<int> cache;
        for (int v : input) {
            auto at = std::find(cache.begin(), cache.end(), v);
            if (at != cache.end()) {
                cache.erase(at);
            } else {
                ++before;
                // Evicting before the insert below keeps the cache at 32 entries or fewer.
                if (cache.size() == 32)
                    cache.pop_back();
            }
            cache.insert(cache.begin(), v);
        }
    }
    for (auto _ : state) {
        // A new copy per iteration makes each run start from the shuffled order; the copying is
        // part of the measured time.
        std::vector<int> list = input;
        VertexCacheOptimizer optimizer;
        benchmark::DoNotOptimize(optimizer.Optimize(list));
    }
    // The rate is triangles per second over all iterations; kInvert turns it into time per
    // triangle.
    state.counters["ns_per_triangle"] =
        benchmark::Counter(static_cast<double>(triangles) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["misses_per_tri_before"] = static_cast<double>(before) / triangles;
    state.counters["misses_per_tri_after"] = static_cast<double>(after) / triangles;
}
BENCHMARK(Optimizer)->Unit(benchmark::kMillisecond);

void Adjacency(benchmark::State& state)
{
    RecordingDxDevice device;
    device.Init(nullptr);
    const std::vector<int> input = ShuffledGrid();
    const VertexElement decl[] = {{kUsagePosition, kTypeFloat3}, {255, 0}};
    const int vertices = (kSide + 1) * (kSide + 1);
    SysMemMesh mesh;
    mesh.Create(static_cast<int>(input.size() / 3), vertices, decl);
    {
        // The inner scope ends the lock before the indices are written and adjacency is generated.
        ScopedBufferLock<DxVertexBuffer> lock(mesh.GetVertexBuffer(), kLockWrite);
        for (int v = 0; v < vertices; ++v) {
            // The vertex number is split into column and row, matching ShuffledGrid: vertex 226
            // lies at x = 1, z = 1. The position is the whole vertex, hence the 12-byte stride.
            const float p[3] = {static_cast<float>(v % (kSide + 1)), 0, static_cast<float>(v / (kSide + 1))};
            std::memcpy(lock.Data() + v * 12, p, 12);
        }
    }
    mesh.WriteIndices(std::vector<uint32_t>(input.begin(), input.end()));
    std::vector<int32_t> adjacency;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh.GenerateAdjacency(1.192e-7f, adjacency));
}
BENCHMARK(Adjacency)->Unit(benchmark::kMillisecond);

void SoftwareSkinning(benchmark::State& state)
{
    const int vertices = 5000;
    SkinInfo skin;
    skin.Create(vertices, 20);
    // Each vertex on two neighbouring bones.
    for (int b = 0; b < 20; ++b) {
        std::vector<uint32_t> v;
        std::vector<float> w;
        for (int i = 0; i < vertices; ++i) {
            // Divides the vertices into 20 runs of 250. Vertex 300 has home 1 and is weighted to
            // bones 1 and 2, so bone 1 collects vertices 0 to 499.
            const int home = i * 20 / vertices;
            if (home == b || home + 1 == b) {
                v.push_back(static_cast<uint32_t>(i));
                w.push_back(0.5f);
            }
        }
        skin.SetBoneInfluence(b, static_cast<int>(v.size()), v.data(), w.data());
    }
    const VertexElement decl[] = {{kUsagePosition, kTypeFloat3}, {kUsageNormal, kTypeFloat3},
                                  {kUsageTexCoord, kTypeFloat2}, {255, 0}};
    // Eight floats per vertex match the declaration above: three for position, three for normal,
    // two for the texture coordinate.
    std::vector<float> source(static_cast<size_t>(vertices) * 8, 1.0f), target(source.size());
    std::vector<Matrix> matrices(20);
    for (int b = 0; b < 20; ++b)
        matrices[b].RotationAxis(Vec3(0, 1, 0), b * 3.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(skin.UpdateSkinnedMesh(matrices.data(), source.data(), target.data(), decl));
}
BENCHMARK(SoftwareSkinning)->Unit(benchmark::kMicrosecond);

}  // namespace
