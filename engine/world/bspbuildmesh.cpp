/*
 * Holds a mesh's vertex and face arrays and cuts them into tanks small enough for 16-bit indices.
 * Init sizes the arrays, the caller fills them, WeldVertices can then merge duplicate corners, and
 * EmitMaterial is called once per material to copy out vertex ranges and faces. Because the arrays
 * are public and can be resized, bounds, welding and emitting work with the smaller of the
 * declared count and the real size. EmitMaterial does not change the mesh, so it can be emitted
 * again.
 */
#include "engine/world/bspbuildmesh.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kColors = 0x01;
constexpr uint32_t kNormals = 0x02;
constexpr uint32_t kTex0 = 0x10;
constexpr uint32_t kTex1 = 0x20;

}  // namespace

bool BspBuildMesh::Init(uint32_t vertexCount, uint32_t faceCount, uint32_t formatFlags)
{
    // Refused before anything changes, so a failed Init leaves the mesh as it was.
    if (vertexCount > kMaxCount || faceCount > kMaxCount)
        return false;
    VertexCount = vertexCount;
    FaceCount = faceCount;
    FormatFlags = formatFlags;
    Positions.assign(vertexCount, Vec3(0, 0, 0));
    Normals.assign(formatFlags & kNormals ? vertexCount : 0, Vec3(0, 0, 0));
    Colors.assign(formatFlags & kColors ? vertexCount : 0, 0);
    TexCoords0.assign(formatFlags & kTex0 ? static_cast<size_t>(vertexCount) * 2 : 0, 0.0f);
    TexCoords1.assign(formatFlags & kTex1 ? static_cast<size_t>(vertexCount) * 2 : 0, 0.0f);
    FaceMaterials.assign(faceCount, 0);
    FaceIndices.assign(static_cast<size_t>(faceCount) * 3, 0);
    Box.SetEmpty();
    return true;
}

void BspBuildMesh::ComputeBounds()
{
    const size_t n = std::min<size_t>(VertexCount, Positions.size());
    Box.FromPoints(n ? Positions.data() : nullptr, n, sizeof(Vec3));
}

bool BspBuildMesh::EmitMaterial(uint32_t b, size_t firstTank, uint32_t formatFlags,
                                std::vector<std::unique_ptr<BspBuildTank>>& tanks,
                                std::vector<BspBuildFace>& faces) const
{
    // The faces of material b that a tank can hold.
    std::vector<uint32_t> taken;
    const size_t faceCount = std::min<size_t>({FaceCount, FaceMaterials.size(), FaceIndices.size() / 3});
    const size_t vertices = std::min<size_t>(VertexCount, Positions.size());
    for (size_t f = 0; f < faceCount; ++f) {
        if (FaceMaterials[f] != b)
            continue;
        const uint32_t* c = &FaceIndices[f * 3];
        if (c[0] >= vertices || c[1] >= vertices || c[2] >= vertices)
            continue;
        // Corners 10, 20 and 65544 span 65534 and need 65,535 vertices, which just fits; with a
        // last corner of 65545 the face is left out.
        if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > kMaxTankSpan)
            continue;
        taken.push_back(static_cast<uint32_t>(f));
    }
    bool made = false;
    size_t run = 0;
    // Each pass makes one tank from the taken faces i to j - 1; the face that did not fit starts
    // the next tank.
    for (size_t i = 0; i < taken.size(); ++run) {
        if (firstTank + run > 0xFFFF)
            break;  // tank numbers are u16 in the file
        const uint32_t* c = &FaceIndices[static_cast<size_t>(taken[i]) * 3];
        uint32_t lo = std::min({c[0], c[1], c[2]});
        uint32_t hi = std::max({c[0], c[1], c[2]});
        size_t j = i + 1;
        // Widens the vertex range lo to hi while the faces still fit. With faces on vertices 0-2,
        // 60000-60002 and 70000-70002, the second widens the span to 60002, while the third would
        // make it 70002 and so opens a new tank. The new limits are tried in copies, so a refused
        // face leaves lo and hi alone.
        for (; j < taken.size(); ++j) {
            const uint32_t* d = &FaceIndices[static_cast<size_t>(taken[j]) * 3];
            const uint32_t nlo = std::min({lo, d[0], d[1], d[2]});
            const uint32_t nhi = std::max({hi, d[0], d[1], d[2]});
            if (nhi - nlo > kMaxTankSpan)
                break;
            lo = nlo;
            hi = nhi;
        }
        auto tank = std::make_unique<BspBuildTank>();
        // The whole range is copied, including vertices that no face of this material uses, so
        // that a new index is just the old one minus lo. n is at most 65,535 and fits the u16.
        const uint32_t n = hi - lo + 1;
        tank->VertexCount = static_cast<uint16_t>(n);
        // Only a provisional number, local to this mesh; Build overwrites it with the merged slot.
        tank->MaterialIndex = static_cast<uint16_t>(std::min<uint32_t>(b, 0xFFFF));
        tank->Positions.assign(Positions.begin() + lo, Positions.begin() + lo + n);
        // formatFlags is the caller's argument, not the mesh's own FormatFlags, so a wanted array
        // may be missing or short here. It is then filled with a default for the whole tank, which
        // keeps the tanks' arrays alike.
        if (formatFlags & kNormals) {
            if (Normals.size() >= static_cast<size_t>(lo) + n)
                tank->Normals.assign(Normals.begin() + lo, Normals.begin() + lo + n);
            else
                tank->Normals.assign(n, Vec3(0, 1, 0));
        }
        if (formatFlags & kColors) {
            if (Colors.size() >= static_cast<size_t>(lo) + n)
                tank->Colors.assign(Colors.begin() + lo, Colors.begin() + lo + n);
            else
                tank->Colors.assign(n, 0xFFFFFFFFu);
        }
        auto copyUV = [&](const std::vector<float>& from, std::vector<float>& to) {
            if (from.size() >= (static_cast<size_t>(lo) + n) * 2)
                to.assign(from.begin() + static_cast<size_t>(lo) * 2, from.begin() + (static_cast<size_t>(lo) + n) * 2);
            else
                to.assign(static_cast<size_t>(n) * 2, 0.0f);
        };
        if (formatFlags & (kTex0 | kTex1))
            copyUV(TexCoords0, tank->TexCoords0);
        if (formatFlags & kTex1)
            copyUV(TexCoords1, tank->TexCoords1);
        const uint16_t tankIndex = static_cast<uint16_t>(firstTank + run);
        for (size_t k = i; k < j; ++k) {
            const uint32_t* d = &FaceIndices[static_cast<size_t>(taken[k]) * 3];
            BspBuildFace face;
            for (int corner = 0; corner < 3; ++corner) {
                // With lo 1000, corner 1005 becomes 5. The positions travel along so that the
                // sector tree can test the face without its tank.
                face.Indices[corner] = static_cast<uint16_t>(d[corner] - lo);
                face.Corners[corner] = tank->Positions[face.Indices[corner]];
            }
            face.Tank = tankIndex;
            faces.push_back(face);
        }
        tanks.push_back(std::move(tank));
        made = true;
        i = j;
    }
    return made;
}

// Both a and b must be valid in Positions and in each other array that is not empty.
bool BspBuildMesh::SameVertex(uint32_t a, uint32_t b) const
{
    const Vec3& p = Positions[a];
    const Vec3& q = Positions[b];
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    // Written as a negated <= so that a NaN distance counts as different.
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) <= 1e-6f))
        return false;
    if (!Colors.empty() && Colors[a] != Colors[b])
        return false;
    if (!Normals.empty() && !(Normals[a] == Normals[b]))
        return false;
    auto sameUV = [&](const std::vector<float>& uv) {
        return uv.empty() || (uv[a * 2] == uv[b * 2] && uv[a * 2 + 1] == uv[b * 2 + 1]);
    };
    return sameUV(TexCoords0) && sameUV(TexCoords1);
}

// Only the corner indices change; the vertices stay in their arrays and VertexCount keeps its
// value.
void BspBuildMesh::WeldVertices()
{
    const uint32_t vertices = static_cast<uint32_t>(std::min<size_t>(VertexCount, Positions.size()));
    for (uint32_t& index : FaceIndices) {
        // An index past the vertices is left as it is; EmitMaterial drops such a face.
        if (index == 0 || index >= vertices)
            continue;
        for (uint32_t earlier = 0; earlier + 1 < index; ++earlier) {
            if (SameVertex(earlier, index)) {
                index = earlier;
                break;
            }
        }
    }
}
