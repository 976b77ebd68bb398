// Navigation meshes from arbitrary bytes: the reader answers true or false,
// never crashes, hangs or reads past the end; a mesh it accepts answers
// every query and writes bytes that read back to the same bytes.
#include <cstdint>
#include <vector>

#include "engine/world/navmesh.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NavMesh mesh;
    if (!mesh.Parse(data, size))
        return 0;
    Vec3 mn, mx;
    mesh.GetBounds(&mn, &mx);
    const Vec3 mid((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2);
    const int count = mesh.GetTriangleCount();
    NavTriangle* first = mesh.GetTriangle(0);
    NavTriangle* last = mesh.GetTriangle(count - 1);
    mesh.FindTriangle(mid.x, mid.z);
    NavTriangle* nearest = mesh.FindNearestTriangle(mid);
    Vec3 hit;
    mesh.IntersectSegment(Vec3(mid.x, mx.y + 1, mid.z), Vec3(mid.x, mn.y - 1, mid.z), &hit);
    if (first) {
        mesh.TraceLine(first, first->Centroid(), mx, &hit);
        Vec3 target = mx;
        NavTriangle* reached = nullptr;
        mesh.MoveAlong(first->Centroid(), first, target, &reached);
        NavPath path;
        mesh.FindPath(&path, last, last->Centroid(), first, first->Centroid());
        if (nearest)
            mesh.FindNearestPoint(mid, &nearest);
    }
    const std::vector<uint8_t> bytes = mesh.ToBytes();
    NavMesh again;
    Check(again.Parse(bytes.data(), bytes.size()));
    Check(again.ToBytes() == bytes);
    if (count <= 16) {
        mesh.BuildNeighbours(0.01f);
        mesh.BuildTree(8);
        mesh.FindTriangle(mid.x, mid.z);
    }
    return 0;
}
