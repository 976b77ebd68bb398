/*
 * Finds and reads fixture files and writes meshes and graphs as bytes, so that tests can shape
 * input no fixture holds. The two Put functions append 4 bytes each, and the mesh and graph
 * writers are built on them. Grid produces triangles with matching links, which MeshBytes turns
 * into a file. No writer checks its values, so a test can store wrong indices.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Vexo/base/vec3.h"

// Navigation files for the tests: the generator's fixtures, and byte
// writers for meshes and graphs the tests shape themselves.
namespace navtesting {

// MORV_SOURCE_DIR has to be defined by the build as a string; the path does not depend on the
// working directory.
inline std::string FixturePath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// A file that cannot be opened gives an empty vector, not an error, so the caller notices only by
// its contents.
inline std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lowest byte first whatever the host's byte order: 3 becomes 03 00 00 00.
inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies the bit pattern instead of converting the value, so -0 and NaN survive as well.
inline void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

// n[k] is the triangle across the edge from vertex k to the next, with n[2] closing c to a. The
// default marks a wall.
struct Tri {
    Vec3 a, b, c;
    uint32_t n[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// A mesh file without tree (no flag byte when flag is false).
inline std::vector<uint8_t> MeshBytes(const std::vector<Tri>& tris, bool flag = true)
{
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(tris.size()));
    // Vertices of all triangles come first and neighbours follow in a second pass; the two are not
    // interleaved.
    for (const Tri& t : tris)
        for (const Vec3& v : {t.a, t.b, t.c}) {
            PutF32(out, v.x);
            PutF32(out, v.y);
            PutF32(out, v.z);
        }
    for (const Tri& t : tris)
        for (uint32_t n : t.n)
            PutU32(out, n);
    if (flag)
        out.push_back(0);
    return out;
}

// A columns x rows grid of size-unit cells on y = 0 from the origin, two
// upward-wound triangles a cell, linked across shared edges.
inline std::vector<Tri> Grid(int columns, int rows, float size)
{
    // A cell off the grid yields the wall value, so border edges need no special case. With 4
    // columns, (1, 0, 1) gives 2 * 1 + 1 = 3.
    auto index = [&](int i, int j, int upper) {
        return i >= 0 && i < columns && j >= 0 && j < rows ? static_cast<uint32_t>(2 * (j * columns + i) + upper)
                                                           : 0xFFFFFFFFu;
    };
    std::vector<Tri> tris;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const float x0 = static_cast<float>(i) * size, z0 = static_cast<float>(j) * size;
            const float x1 = x0 + size, z1 = z0 + size;
            Tri lower{Vec3(x0, 0, z0), Vec3(x0, 0, z1), Vec3(x1, 0, z0)};
            // Edge 0 lies on x0, edge 1 on the diagonal and edge 2 on z0, so the links go left,
            // within the cell, and to the row before.
            lower.n[0] = index(i - 1, j, 1);
            lower.n[1] = index(i, j, 1);
            lower.n[2] = index(i, j - 1, 1);
            Tri upper{Vec3(x1, 0, z0), Vec3(x0, 0, z1), Vec3(x1, 0, z1)};
            upper.n[0] = index(i, j, 0);
            upper.n[1] = index(i, j + 1, 0);
            upper.n[2] = index(i + 1, j, 0);
            // Lower before upper, cell by cell along each row: index() relies on exactly this
            // order.
            tris.push_back(lower);
            tris.push_back(upper);
        }
    return tris;
}

struct GraphEdgeBytes {
    uint32_t from, to;
};

// n and e are written as given and not taken from the vectors, so a test can claim more or fewer
// than follow. A node is its position in the list, then x and z; y is dropped.
inline std::vector<uint8_t> GraphBytes(uint32_t n, uint32_t e, const std::vector<Vec3>& nodes,
                                       const std::vector<GraphEdgeBytes>& edges)
{
    std::vector<uint8_t> out;
    PutU32(out, n);
    PutU32(out, e);
    for (size_t i = 0; i < nodes.size(); ++i) {
        PutU32(out, static_cast<uint32_t>(i));
        PutF32(out, nodes[i].x);
        PutF32(out, nodes[i].z);
    }
    for (const GraphEdgeBytes& edge : edges) {
        PutU32(out, edge.from);
        PutU32(out, edge.to);
    }
    return out;
}

}  // namespace navtesting
