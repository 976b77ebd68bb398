// Path searches: NavMesh::FindPath corner to corner across a 10,000-triangle
// grid, and NavGraph::FindPath corner to corner over 5,000 waypoints linked
// to their four neighbours.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/world/navgraph.h"
#include "engine/world/navmesh.h"
#include "engine/world/navtesting.h"

namespace {

void BM_NavMeshFindPath10000Triangles(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = navtesting::MeshBytes(navtesting::Grid(100, 50, 10));
    NavMesh mesh;
    // 100 x 50 cells of two triangles must give 10,000; any other count would make the timing
    // meaningless.
    if (!mesh.Parse(bytes.data(), bytes.size()) || mesh.GetTriangleCount() != 10000) {
        state.SkipWithError("mesh not built");
        return;
    }
    const Vec3 from(3, 0, 4), to(996, 0, 497);
    // Both end triangles are looked up once here, so the loop times the search alone.
    NavTriangle* start = mesh.FindTriangle(from);
    NavTriangle* goal = mesh.FindTriangle(to);
    NavPath path;
    for (auto _ : state) {
        const bool found = mesh.FindPath(&path, goal, to, start, from);
        benchmark::DoNotOptimize(found);
    }
    state.counters["points"] = static_cast<double>(path.Points.size());
}
BENCHMARK(BM_NavMeshFindPath10000Triangles)->Unit(benchmark::kMicrosecond);

void BM_NavGraphFindPath5000Waypoints(benchmark::State& state)
{
    const int columns = 100, rows = 50;
    NavGraph graph(false);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            graph.AddNode(NavGraphNode{-2, i * 10.0f, j * 10.0f});
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // Each link is added once, to the right and to the next row: node 0 gives 0-1 and
            // 0-100. That makes 4,950 + 4,900 = 9,850 edges.
            const int n = j * columns + i;
            if (i + 1 < columns)
                graph.AddEdge({n, n + 1, 1});
            if (j + 1 < rows)
                graph.AddEdge({n, n + columns, 1});
        }
    std::vector<int> path;
    for (auto _ : state) {
        const bool found = graph.FindPath(0, columns * rows - 1, &path);
        benchmark::DoNotOptimize(found);
    }
    // A route from corner to corner takes at least 99 + 49 = 148 links, so a found path has 149
    // nodes or more.
    state.counters["nodes"] = static_cast<double>(path.size());
}
BENCHMARK(BM_NavGraphFindPath5000Waypoints)->Unit(benchmark::kMicrosecond);

}  // namespace
