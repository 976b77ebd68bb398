// Waypoint graphs from arbitrary bytes: the reader answers true or false,
// never crashes or reads past the end; whatever it kept answers searches,
// and an accepted graph writes bytes that read back to the same bytes.
#include <cstdint>
#include <vector>

#include "engine/world/navgraph.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NavGraph graph(true);
    const bool ok = graph.Parse(data, size);
    const int n = graph.GetNodeCount();
    std::vector<int> path;
    if (n > 0) {
        graph.FindPath(0, n - 1, &path);
        graph.FindPath(n - 1, 0, &path);
        graph.SortNodesByDistance(0, 0, &path);
        Check(static_cast<int>(path.size()) == n);
    }
    if (!ok)
        return 0;
    const std::vector<uint8_t> bytes = graph.ToBytes();
    NavGraph again(true);
    Check(again.Parse(bytes.data(), bytes.size()));
    Check(again.ToBytes() == bytes);
    if (n > 1) {
        graph.RemoveNode(n / 2);
        graph.FindPath(0, n - 1, &path);
    }
    return 0;
}
