// The atomic's triangle queries: box, sphere and segment walks over the
// mesh, the nearest hit, and the ground-plane outline and walk tests.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/device/boundingbox.h"
#include "engine/device/boundingsphere.h"
#include "engine/device/sysmemmesh.h"
#include "engine/device/trianglequeries.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcframe.h"
#include "engine/world/bspbuilder.h"
#include "engine/world/dcworld.h"
#include "engine/world/dcworldserializer.h"

namespace {

// Both buffers of a mesh locked read-only for one query. Faces naming a
// vertex past the end are refused rather than read.
class MeshView {
public:
    // A null mesh gives null buffers and zero counts, so Ok fails and no face is walked. The locks
    // last as long as the view, so it should live no longer than the query.
    explicit MeshView(const SysMemMesh* mesh)
        : vertices_(mesh ? mesh->GetVertexBuffer() : nullptr, kLockReadOnly),
          indices_(mesh ? mesh->GetIndexBuffer() : nullptr, kLockReadOnly)
    {
        if (mesh) {
            vertexCount_ = static_cast<uint32_t>(mesh->GetVertexCount());
            faceCount_ = mesh->GetFaceCount();
            stride_ = mesh->GetStride();
            wide_ = mesh->Is32Bit();
        }
    }
    // Twelve bytes is the three-float position that Position reads from the start of each vertex;
    // a smaller stride would run into the next one.
    bool Ok() const { return vertices_.Data() && indices_.Data() && stride_ >= 12; }
    int FaceCount() const { return faceCount_; }
    // Widens 16-bit indices so callers see one format. Corner 1 of face 2 is index 7, at byte 14
    // in a 16-bit buffer and byte 28 in a 32-bit one. On false, out may be partly filled and must
    // not be used. f itself is not checked against the face count.
    bool Face(int f, uint32_t out[3]) const
    {
        for (int k = 0; k < 3; ++k) {
            const size_t i = static_cast<size_t>(f) * 3 + k;
            if (wide_) {
                std::memcpy(&out[k], indices_.Data() + i * 4, 4);
            } else {
                uint16_t v;
                std::memcpy(&v, indices_.Data() + i * 2, 2);
                out[k] = v;
            }
            if (out[k] >= vertexCount_)
                return false;
        }
        return true;
    }
    Vec3 Position(uint32_t v) const
    {
        Vec3 p;
        // Copied bytewise because the stride need not keep floats aligned.
        std::memcpy(&p, vertices_.Data() + static_cast<size_t>(v) * stride_, 12);
        return p;
    }
    // Corners of face f, through m when given.
    bool Triangle(int f, const Matrix* m, Vec3 out[3]) const
    {
        uint32_t idx[3];
        if (!Face(f, idx))
            return false;
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = Position(idx[k]);
            if (m)
                m->TransformCoord(out[k], p);
            else
                out[k] = p;
        }
        return true;
    }

private:
    ScopedBufferLock<DxVertexBuffer> vertices_;
    ScopedBufferLock<DxIndexBuffer> indices_;
    uint32_t vertexCount_ = 0;
    int faceCount_ = 0;
    int stride_ = 0;
    bool wide_ = false;
};

float Distance(const Vec3& a, const Vec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// A cheap rejection before the full overlap test: most faces stop here. The
// slack keeps it from refusing a touch that the full test, which works
// around the box centre, rounds into an overlap.
bool BoundsMeet(const Vec3* t, const Vec3& min, const Vec3& max)
{
    auto meets = [](float a, float b, float c, float lo, float hi) {
        // The slack grows with the coordinates, as float rounding does: for a range of -100 to 100
        // it is 1e-5 * 201, about 0.002.
        const float slack = 1e-5f * (1 + std::fabs(lo) + std::fabs(hi));
        return std::max({a, b, c}) >= lo - slack && std::min({a, b, c}) <= hi + slack;
    };
    return meets(t[0].x, t[1].x, t[2].x, min.x, max.x) && meets(t[0].y, t[1].y, t[2].y, min.y, max.y) &&
           meets(t[0].z, t[1].z, t[2].z, min.z, max.z);
}

// Goes through a temporary so that TransformCoord never reads a corner it has already overwritten.
void ToWorld(const Matrix& world, Vec3 t[3])
{
    for (int k = 0; k < 3; ++k) {
        Vec3 p;
        world.TransformCoord(p, t[k]);
        t[k] = p;
    }
}

}  // namespace

// Bakes the mesh into world space, has the builder split it into sectors, and turns the result
// into a live DcWorld by writing it to memory and reading it back. The old tree goes first and the
// new one is stored last, so a failure at any step leaves none and the queries fall back to
// walking faces.
bool DcAtomic::BuildCollisionTree()
{
    collision_ = nullptr;
    if (!geometry_ || !frame_ || !geometry_->GetMesh())
        return false;
    MeshView view(geometry_->GetMesh());
    if (!view.Ok())
        return false;
    const SysMemMesh* source = geometry_->GetMesh();
    auto mesh = std::make_unique<BspBuildMesh>();
    if (!mesh->Init(static_cast<uint32_t>(source->GetVertexCount()), static_cast<uint32_t>(view.FaceCount()), 0))
        return false;
    // Positions are baked through World here, which is why the queries can hand the tree their
    // world-space arguments unchanged.
    for (uint32_t v = 0; v < mesh->VertexCount; ++v)
        frame_->World.TransformCoord(mesh->Positions[v], view.Position(v));
    for (int f = 0; f < view.FaceCount(); ++f) {
        uint32_t corners[3];
        // A face naming a missing vertex keeps an out-of-range corner, which
        // the builder leaves out.
        if (!view.Face(f, corners))
            corners[0] = corners[1] = corners[2] = mesh->VertexCount;
        std::copy(corners, corners + 3, &mesh->FaceIndices[static_cast<size_t>(f) * 3]);
    }
    mesh->Materials.emplace_back();
    BspBuilder builder(0);
    builder.AddMesh(std::move(mesh));
    builder.Build(100);
    DcSerializer::OutputStream bytes;
    if (!builder.WriteToStream(bytes))
        return false;
    // Adopt takes over the initial reference, so a failed read below frees the world on return.
    auto world = RefPtr<DcWorld>::Adopt(new DcWorld());
    world->Create(Vec3(0, 0, 0), Vec3(0, 0, 0));
    DcWorldSerializer reader(world.Get());
    if (!reader.ReadFromMemory(bytes.Bytes().data(), bytes.Bytes().size()))
        return false;
    collision_ = world;
    return true;
}

// With a tree the whole query is passed on to its root. Otherwise each face is brought into world
// space, since the box is aligned to the world axes and would be tilted in the space of a rotated
// mesh. A null fn turns the call into a plain overlap test, though it still visits each face.
bool DcAtomic::ForEachTriangleInBox(const Vec3& min, const Vec3& max, TriangleCallback fn, void* user) const
{
    if (collision_ && collision_->GetRoot())
        return collision_->GetRoot()->ForEachTriangleInBox(min, max, fn, user);
    if (!geometry_ || !frame_ || !geometry_->GetMesh())
        return false;
    MeshView mesh(geometry_->GetMesh());
    if (!mesh.Ok())
        return false;
    const BoundingBox box(min, max);
    bool found = false;
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        Vec3 t[3];
        if (!mesh.Triangle(f, &frame_->World, t) || !BoundsMeet(t, min, max) || !box.IntersectsTriangle(t))
            continue;
        found = true;
        if (fn)
            fn(t, TriangleQueries::Normal(t), user);
    }
    return found;
}

// Works the other way round from the box query: the segment is taken into mesh space once, and
// only faces that are hit are transformed back. A segment stays a segment under any affine matrix,
// so the answer is the same and far fewer vertices are transformed.
bool DcAtomic::ForEachTriangleOnRay(const Vec3& start, const Vec3& end, TriangleCallback fn, void* user) const
{
    if (collision_ && collision_->GetRoot())
        return collision_->GetRoot()->ForEachTriangleOnRay(start, end, fn, user);
    if (!geometry_ || !frame_ || !geometry_->GetMesh())
        return false;
    MeshView mesh(geometry_->GetMesh());
    if (!mesh.Ok())
        return false;
    Matrix inverse;
    MatrixInverse(frame_->World, inverse);
    Vec3 s, e;
    inverse.TransformCoord(s, start);
    inverse.TransformCoord(e, end);
    bool found = false;
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        Vec3 t[3];
        if (!mesh.Triangle(f, nullptr, t) || !TriangleQueries::SegmentHitsTriangle(t, s, e, nullptr))
            continue;
        found = true;
        // Must precede the callback: both the corners and the normal worked out from them are
        // promised in world space.
        ToWorld(frame_->World, t);
        if (fn)
            fn(t, TriangleQueries::Normal(t), user);
    }
    return found;
}

// Tests in mesh space, like the ray query, with the sphere's centre and radius both carried over.
// This needs a uniformly scaled World matrix, as only then does a sphere remain a sphere.
bool DcAtomic::ForEachTriangleInSphere(const Vec3& centre, float radius, TriangleCallback fn, void* user) const
{
    if (collision_ && collision_->GetRoot())
        return collision_->GetRoot()->ForEachTriangleInSphere(centre, radius, fn, user);
    if (!geometry_ || !frame_ || !geometry_->GetMesh())
        return false;
    MeshView mesh(geometry_->GetMesh());
    if (!mesh.Ok())
        return false;
    const Matrix& world = frame_->World;
    Matrix inverse;
    MatrixInverse(world, inverse);
    Vec3 c;
    inverse.TransformCoord(c, centre);
    // The length of the first row stands for the scale on all axes. With a scale of 2, a world
    // radius of 10 is tested as 5 in mesh space.
    const float scale = std::sqrt(world(0, 0) * world(0, 0) + world(0, 1) * world(0, 1) + world(0, 2) * world(0, 2));
    // Written as a negated comparison so that NaN is turned away along with zero, before the
    // division.
    if (!(scale > 0))
        return false;
    const BoundingSphere sphere(c, radius / scale);
    bool found = false;
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        Vec3 t[3];
        if (!mesh.Triangle(f, nullptr, t) || !sphere.IntersectsTriangle(t))
            continue;
        found = true;
        ToWorld(world, t);
        if (fn)
            fn(t, TriangleQueries::Normal(t), user);
    }
    return found;
}

// Tests in mesh space but ranks hits by their distance in world space. Only the best face's index
// is kept during the walk, and its corners are fetched once at the end. When nothing is hit,
// triangle is left as it was.
float DcAtomic::IntersectRay(const Vec3& start, const Vec3& end, Vec3* triangle) const
{
    if (collision_ && collision_->GetRoot())
        return collision_->GetRoot()->IntersectRay(start, end, triangle);
    if (!geometry_ || !frame_ || !geometry_->GetMesh())
        return FLT_MAX;
    MeshView mesh(geometry_->GetMesh());
    if (!mesh.Ok())
        return FLT_MAX;
    Matrix inverse;
    MatrixInverse(frame_->World, inverse);
    Vec3 s, e;
    inverse.TransformCoord(s, start);
    inverse.TransformCoord(e, end);
    float best = FLT_MAX;
    int bestFace = -1;
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        Vec3 t[3], hit;
        if (!mesh.Triangle(f, nullptr, t) || !TriangleQueries::SegmentHitsTriangle(t, s, e, &hit))
            continue;
        // Measured in world units, so that scaled models compare with the
        // world and with each other.
        Vec3 worldHit;
        frame_->World.TransformCoord(worldHit, hit);
        const float d = Distance(start, worldHit);
        // Strictly less, so of two faces hit at the same distance the one earlier in the mesh
        // wins.
        if (d < best) {
            best = d;
            bestFace = f;
        }
    }
    if (bestFace >= 0 && triangle)
        mesh.Triangle(bestFace, &frame_->World, triangle);
    return best;
}

// Skins a private copy of the mesh, leaving the geometry that other atomics may share untouched,
// and then searches it as IntersectRay does. The collision tree is not consulted for a skinned
// mesh, since it holds the undeformed shape. Each call clones and skins the whole mesh, so its
// cost grows with the vertex count even on a miss.
float DcAtomic::IntersectRayDeformed(const Matrix* const* bones, const Vec3& start, const Vec3& end,
                                     Vec3* triangle) const
{
    if (!geometry_ || !geometry_->GetSkin())
        return IntersectRay(start, end, triangle);
    const SysMemMesh* source = geometry_->GetMesh();
    if (!source || !bones)
        return FLT_MAX;
    // Skinned vertices are already in world space.
    auto copy = RefPtr<SysMemMesh>::Adopt(new SysMemMesh());
    if (!source->CloneMesh(*copy) || !geometry_->SkinToMesh(bones, *copy))
        return FLT_MAX;
    MeshView mesh(copy.Get());
    if (!mesh.Ok())
        return FLT_MAX;
    float best = FLT_MAX;
    int bestFace = -1;
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        Vec3 t[3], hit;
        if (!mesh.Triangle(f, nullptr, t) || !TriangleQueries::SegmentHitsTriangle(t, start, end, &hit))
            continue;
        const float d = Distance(start, hit);
        if (d < best) {
            best = d;
            bestFace = f;
        }
    }
    if (bestFace >= 0 && triangle)
        mesh.Triangle(bestFace, nullptr, triangle);
    return best;
}

// Collects the edges that no second face shares and flattens them to x and z. The list is
// allocated before any check, so after a failure it exists but is empty. CollectEdgeCrossings then
// finds no edges and does not retry; a further call to BuildOutline is what rebuilds it.
bool DcAtomic::BuildOutline()
{
    if (!outline_)
        outline_.reset(new std::vector<NavEdge2D>());
    outline_->clear();
    if (!geometry_ || !frame_ || !geometry_->GetMesh())
        return false;
    const SysMemMesh* source = geometry_->GetMesh();
    std::vector<int32_t> adjacency;
    if (!source->GenerateAdjacency(FLT_EPSILON, adjacency))
        return false;
    MeshView mesh(source);
    // The loop below reads three adjacency entries per face, so a shorter table is refused up
    // front.
    if (!mesh.Ok() || adjacency.size() < static_cast<size_t>(mesh.FaceCount()) * 3)
        return false;
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        Vec3 t[3];
        if (!mesh.Triangle(f, &frame_->World, t))
            continue;
        for (int k = 0; k < 3; ++k) {
            // Entry k belongs to the edge from corner k to the next corner, wrapping from 2 to 0;
            // -1 means no neighbouring face across it.
            if (adjacency[static_cast<size_t>(f) * 3 + k] != -1)
                continue;
            const Vec3& a = t[k];
            const Vec3& b = t[(k + 1) % 3];
            outline_->push_back(NavEdge2D::FromPoints(a.x, a.z, b.x, b.z));
        }
    }
    return true;
}

// Solves edge start + m * edge = start + u * segment for each outline edge, with both m and u
// required to lie within 0 to 1. For a segment from (0,0) to (4,0) and an edge from (2,-1) to
// (2,3), g is -16, m is -4 / -16 = 0.25 and u is -8 / -16 = 0.5, which puts the crossing at (2,0).
int DcAtomic::CollectEdgeCrossings(const Vec3& start, const Vec3& end, std::vector<PointXZ>& list)
{
    if (!outline_)
        BuildOutline();
    const float sx = end.x - start.x, sz = end.z - start.z;
    int added = 0;
    for (const NavEdge2D& e : *outline_) {
        if (list.size() >= kMaxCrossings)
            break;
        const float g = e.dx * sz - e.dz * sx;
        // Zero means the two are parallel or one has no length. There is no single crossing then,
        // and the divisions by g would fail.
        if (g == 0)
            continue;
        float m = sx * (e.z0 - start.z) - sz * (e.x0 - start.x);
        // A crossing exactly at an edge's start is the previous edge's end:
        // counted there only.
        if (m == 0)
            continue;
        m /= g;
        // The negated form also drops NaN, which would otherwise upset the ordering of the list.
        if (!(m >= 0 && m <= 1))
            continue;
        const float u = (e.dx * (e.z0 - start.z) - e.dz * (e.x0 - start.x)) / g;
        if (!(u >= 0 && u <= 1))
            continue;
        const PointXZ p{e.x0 + e.dx * m, e.z0 + e.dz * m};
        const float d = std::hypot(p.x - start.x, p.z - start.z);
        auto at = list.begin();
        // Entries at an equal distance are passed over, so ties stay in the order they were found.
        // The list may already hold crossings from other atomics, but they must be sorted from
        // this same start.
        while (at != list.end() && std::hypot(at->x - start.x, at->z - start.z) <= d)
            ++at;
        list.insert(at, p);
        ++added;
    }
    return added;
}

// Gathers the flags over all faces seen from above, reading the current World matrix rather than
// the outline snapshot. Each test is skipped once its flag is set, and the walk ends early when
// all three are. A segment wholly inside one triangle can thus report both ends inside, whatever
// the edge test says.
int DcAtomic::IntersectSegmentXZ(const Vec3& start, const Vec3& end) const
{
    if (!geometry_ || !frame_ || !geometry_->GetMesh())
        return 0;
    MeshView mesh(geometry_->GetMesh());
    if (!mesh.Ok())
        return 0;
    const NavEdge2D segment = NavEdge2D::FromPoints(start.x, start.z, end.x, end.z);
    int flags = 0;
    for (int f = 0; f < mesh.FaceCount() && flags != (kSegmentTouches | kStartInside | kEndInside); ++f) {
        Vec3 t[3];
        if (!mesh.Triangle(f, &frame_->World, t))
            continue;
        if (!(flags & kSegmentTouches)) {
            const NavEdge2D edges[3] = {NavEdge2D::FromPoints(t[0].x, t[0].z, t[1].x, t[1].z),
                                        NavEdge2D::FromPoints(t[1].x, t[1].z, t[2].x, t[2].z),
                                        NavEdge2D::FromPoints(t[2].x, t[2].z, t[0].x, t[0].z)};
            if (TriangleQueries::SegmentCrossesTriangleXZ(edges, segment))
                flags |= kSegmentTouches;
        }
        if (!(flags & kStartInside) && TriangleQueries::PointInTriangleXZ(t, start.x, start.z))
            flags |= kStartInside;
        if (!(flags & kEndInside) && TriangleQueries::PointInTriangleXZ(t, end.x, end.z))
            flags |= kEndInside;
    }
    return flags;
}
