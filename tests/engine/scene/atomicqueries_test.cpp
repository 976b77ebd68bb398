// Triangle queries on atomics and clumps: nearest hits, box, sphere and
// segment walks in world space, the ground-plane outline and walk tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <random>
#include <vector>

#include "engine/device/dcgeometry.h"
#include "engine/device/dcmorphtarget.h"
#include "engine/device/dcskin.h"
#include "engine/device/trianglequeries.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"
#include "support/recordingdxdevice.h"

namespace {

struct Mesh {
    std::vector<float> xyz;
    std::vector<uint32_t> faces;
};

// The square (0..2, 0, 0..2) as two triangles sharing the diagonal (0,0)-(2,2).
Mesh Square(float y = 0, float offsetX = 0)
{
    return {{offsetX + 0, y, 0, offsetX + 2, y, 0, offsetX + 2, y, 2, offsetX + 0, y, 2}, {0, 1, 2, 0, 2, 3}};
}

Mesh Join(const Mesh& a, const Mesh& b)
{
    Mesh m = a;
    const uint32_t base = static_cast<uint32_t>(a.xyz.size() / 3);
    m.xyz.insert(m.xyz.end(), b.xyz.begin(), b.xyz.end());
    for (uint32_t i : b.faces)
        m.faces.push_back(i + base);
    return m;
}

DcGeometry* MakeGeometry(const Mesh& mesh)
{
    auto* g = new DcGeometry();
    const int vertices = static_cast<int>(mesh.xyz.size() / 3);
    const int faces = static_cast<int>(mesh.faces.size() / 3);
    EXPECT_TRUE(g->Create(vertices, faces, 0));
    g->AddMaterials(1);
    EXPECT_TRUE(g->Lock(DcGeometry::kLockAll));
    for (int f = 0; f < faces; ++f)
        g->SetFace(f, mesh.faces[f * 3], mesh.faces[f * 3 + 1], mesh.faces[f * 3 + 2]);
    DcMorphTarget* t = g->GetMorphTarget(0);
    EXPECT_TRUE(t->Lock(false));
    std::copy(mesh.xyz.begin(), mesh.xyz.end(), t->GetPositions());
    t->ComputeBoundingBox();
    t->ComputeBoundingSphere();
    t->Unlock();
    g->Unlock();
    return g;
}

Matrix Translated(float x, float y, float z)
{
    Matrix m;
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

// An atomic on its own frame, placed by a world matrix.
struct Placed {
    Placed(const Mesh& mesh, const Matrix& world = Matrix())
    {
        frame.World = world;
        DcGeometry* g = MakeGeometry(mesh);
        atomic.SetGeometry(g);
        g->Release();
        atomic.SetFrame(&frame);
    }
    DcFrame frame;
    DcAtomic atomic;
};

struct Collected {
    std::vector<std::vector<Vec3>> triangles;
    std::vector<Vec3> normals;
};

bool Collect(const Vec3* points, const Vec3& normal, void* user)
{
    auto* c = static_cast<Collected*>(user);
    c->triangles.push_back({points[0], points[1], points[2]});
    c->normals.push_back(normal);
    return false;
}

class AtomicQueriesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init(nullptr)); }
    RecordingDxDevice device;
};

}  // namespace

TEST_F(AtomicQueriesTest, MissAnswersMaxFloatAndLeavesTheTriangleAlone)
{
    Placed p(Square());
    Vec3 triangle[3] = {Vec3(7, 7, 7), Vec3(8, 8, 8), Vec3(9, 9, 9)};
    EXPECT_EQ(p.atomic.IntersectRay(Vec3(5, 1, 5), Vec3(5, -1, 5), triangle), 3.4028235e38f);
    EXPECT_EQ(triangle[0], Vec3(7, 7, 7));
    EXPECT_EQ(triangle[2], Vec3(9, 9, 9));
    DcAtomic empty;
    EXPECT_EQ(empty.IntersectRay(Vec3(0, 1, 0), Vec3(0, -1, 0), triangle), FLT_MAX);
    EXPECT_FALSE(empty.ForEachTriangleInBox(Vec3(-9, -9, -9), Vec3(9, 9, 9), Collect, nullptr));
    EXPECT_EQ(empty.IntersectSegmentXZ(Vec3(0, 0, 0), Vec3(1, 0, 1)), 0);
}

TEST_F(AtomicQueriesTest, RayHitsInWorldSpaceWithInclusiveEndsAndStrictEdges)
{
    // The square moved by (10, 0, 0): world x in 10..12.
    Placed p(Square(), Translated(10, 0, 0));
    struct Case {
        Vec3 start, end;
        float distance;  // FLT_MAX = miss
    } cases[] = {
        {{10.5f, 3, 1.5f}, {10.5f, -1, 1.5f}, 3},  // through the second face
        {{11.5f, 1, 0.5f}, {11.5f, 0, 0.5f}, 1},   // ending on the plane counts
        {{11.5f, 0, 0.5f}, {11.5f, -1, 0.5f}, 0},  // starting on it too
        {{11.5f, 2, 0.5f}, {11.5f, 1, 0.5f}, FLT_MAX},  // stops short
        {{11, 1, 1}, {11, -1, 1}, FLT_MAX},         // on the shared diagonal: strict on both
        {{0.5f, 1, 0.5f}, {0.5f, -1, 0.5f}, FLT_MAX},  // where the mesh was before the move
        {{10.5f, 0.5f, 0.5f}, {11.5f, 0.5f, 0.5f}, FLT_MAX},  // parallel to the plane
    };
    for (const Case& c : cases) {
        Vec3 triangle[3];
        const float d = p.atomic.IntersectRay(c.start, c.end, triangle);
        EXPECT_FLOAT_EQ(d, c.distance) << c.start.x << "," << c.start.y << "," << c.start.z;
        if (c.distance != FLT_MAX) {
            EXPECT_GE(triangle[0].x, 10.0f);
        }
    }
}

TEST_F(AtomicQueriesTest, DistancesAreInWorldUnitsOnScaledFrames)
{
    // Scaled by 2: world square (0..4, 0, 0..4).
    Matrix world = Translated(0, 0, 0);
    world(0, 0) = world(1, 1) = world(2, 2) = 2;
    Placed p(Square(), world);
    Vec3 triangle[3];
    EXPECT_FLOAT_EQ(p.atomic.IntersectRay(Vec3(3, 4, 1), Vec3(3, -4, 1), triangle), 4);
    EXPECT_EQ(triangle[1], Vec3(4, 0, 0));
    // Without a skin the deformed test is the plain one.
    EXPECT_FLOAT_EQ(p.atomic.IntersectRayDeformed(nullptr, Vec3(3, 4, 1), Vec3(3, -4, 1), nullptr), 4);
}

TEST_F(AtomicQueriesTest, FacesNamingMissingVerticesAreSkipped)
{
    Placed p(Square());
    // The second face now names vertex 9 of four.
    ASSERT_TRUE(p.atomic.GetGeometry()->GetMesh()->WriteIndices({0, 1, 2, 0, 9, 3}));
    EXPECT_FLOAT_EQ(p.atomic.IntersectRay(Vec3(1.5f, 1, 0.5f), Vec3(1.5f, -1, 0.5f), nullptr), 1);
    EXPECT_EQ(p.atomic.IntersectRay(Vec3(0.5f, 1, 1.5f), Vec3(0.5f, -1, 1.5f), nullptr), FLT_MAX);
    Collected got;
    EXPECT_TRUE(p.atomic.ForEachTriangleInBox(Vec3(-1, -1, -1), Vec3(3, 1, 3), Collect, &got));
    EXPECT_EQ(got.triangles.size(), 1u);
    EXPECT_EQ(p.atomic.IntersectSegmentXZ(Vec3(0.5f, 0, 1.5f), Vec3(0.5f, 0, 1.8f)), 0);
    std::vector<PointXZ> list;
    p.atomic.CollectEdgeCrossings(Vec3(-1, 0, 1.5f), Vec3(3, 0, 1.5f), list);
}

TEST_F(AtomicQueriesTest, DeformedTestUsesTheSkinnedPositions)
{
    Placed p(Square());
    DcGeometry* g = p.atomic.GetGeometry();
    auto* skin = new DcSkin();
    skin->Create(g->GetVertexCount(), 1);
    const uint32_t all[] = {0, 1, 2, 3};
    const float ones[] = {1, 1, 1, 1};
    skin->SetBone(0, "a", 4, all, ones, Matrix());
    g->SetSkin(skin);
    const Matrix lifted = Translated(0, 3, 0);
    const Matrix* bones[1] = {&lifted};
    Vec3 triangle[3];
    EXPECT_FLOAT_EQ(p.atomic.IntersectRayDeformed(bones, Vec3(1.5f, 10, 0.5f), Vec3(1.5f, -10, 0.5f), triangle), 7);
    EXPECT_FLOAT_EQ(triangle[0].y, 3);
    EXPECT_FLOAT_EQ(p.atomic.IntersectRay(Vec3(1.5f, 10, 0.5f), Vec3(1.5f, -10, 0.5f), nullptr), 10);
    EXPECT_EQ(p.atomic.IntersectRayDeformed(bones, Vec3(1.5f, 10, 0.5f), Vec3(1.5f, 4, 0.5f), nullptr), FLT_MAX);
}

// A rotated, moved, scaled grid of uneven heights against a brute-force
// loop over its world triangles.
TEST_F(AtomicQueriesTest, RaysMatchABruteForceLoopInWorldSpace)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> height(-0.5f, 0.5f);
    Mesh grid;
    const int n = 12;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            grid.xyz.insert(grid.xyz.end(), {float(x), height(random), float(z)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            grid.faces.insert(grid.faces.end(), {a, d, b, a, c, d});
        }
    Matrix world;
    const float angle = 0.6f, scale = 1.5f;
    world(0, 0) = scale * std::cos(angle);
    world(0, 2) = -scale * std::sin(angle);
    world(1, 1) = scale;
    world(2, 0) = scale * std::sin(angle);
    world(2, 2) = scale * std::cos(angle);
    world(3, 0) = 4;
    world(3, 1) = -2;
    world(3, 2) = 1;
    Placed p(grid, world);

    std::vector<Vec3> worldXyz;
    for (size_t v = 0; v < grid.xyz.size(); v += 3) {
        Vec3 w;
        world.TransformCoord(w, Vec3(grid.xyz[v], grid.xyz[v + 1], grid.xyz[v + 2]));
        worldXyz.push_back(w);
    }
    std::uniform_real_distribution<float> coordinate(-5, 25);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        const Vec3 start(coordinate(random), coordinate(random) * 0.2f, coordinate(random));
        const Vec3 end(coordinate(random), -coordinate(random) * 0.2f, coordinate(random));
        float expected = FLT_MAX;
        for (size_t f = 0; f < grid.faces.size(); f += 3) {
            const Vec3 t[3] = {worldXyz[grid.faces[f]], worldXyz[grid.faces[f + 1]], worldXyz[grid.faces[f + 2]]};
            Vec3 hit;
            if (TriangleQueries::SegmentHitsTriangle(t, start, end, &hit)) {
                const float dx = hit.x - start.x, dy = hit.y - start.y, dz = hit.z - start.z;
                expected = std::min(expected, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        }
        const float got = p.atomic.IntersectRay(start, end, nullptr);
        if (expected == FLT_MAX) {
            // Rounding between the spaces may only matter at an edge.
            if (got != FLT_MAX) {
                EXPECT_TRUE(p.atomic.ForEachTriangleOnRay(start, end, nullptr, nullptr));
            }
            continue;
        }
        ++hits;
        EXPECT_NEAR(got, expected, 1e-3f * (1 + expected)) << i;
    }
    EXPECT_GT(hits, 100);
}

TEST_F(AtomicQueriesTest, NearestOfStackedFacesAndItsCorners)
{
    Placed p(Join(Square(0), Square(1)));
    Vec3 triangle[3];
    EXPECT_FLOAT_EQ(p.atomic.IntersectRay(Vec3(1.5f, 5, 0.5f), Vec3(1.5f, -5, 0.5f), triangle), 4);
    EXPECT_EQ(triangle[0], Vec3(0, 1, 0));
    EXPECT_EQ(triangle[1], Vec3(2, 1, 0));
    EXPECT_EQ(triangle[2], Vec3(2, 1, 2));
    EXPECT_FLOAT_EQ(p.atomic.IntersectRay(Vec3(1.5f, -5, 0.5f), Vec3(1.5f, 5, 0.5f), triangle), 5);
    EXPECT_EQ(triangle[0].y, 0);
}

TEST_F(AtomicQueriesTest, BoxSphereAndSegmentWalksReportWorldTriangles)
{
    // Scaled by 2 and moved up by 3: world square (0..4, 3, 0..4).
    Matrix world = Translated(0, 3, 0);
    world(0, 0) = world(1, 1) = world(2, 2) = 2;
    Placed p(Square(), world);
    enum Kind { kBox, kSphere, kRay };
    struct Case {
        Kind kind;
        Vec3 a, b;
        float radius;
        size_t count;
    } cases[] = {
        {kBox, {-1, 2, -1}, {5, 4, 5}, 0, 2},
        {kBox, {3, 2, 0.5f}, {3.5f, 4, 1}, 0, 1},  // below the diagonal only
        {kBox, {0, 0, 0}, {4, 2.9f, 4}, 0, 0},     // under the plane
        {kBox, {0, 3, 0}, {0, 3, 0}, 0, 2},        // the shared corner, touching counts
        {kSphere, {3.5f, 3.5f, 0.5f}, {}, 0.6f, 1},
        {kSphere, {3.5f, 3.5f, 0.5f}, {}, 0.4f, 0},  // the local radius is the world one halved
        {kSphere, {2, 3, 2}, {}, 0.1f, 2},
        {kRay, {3, 9, 1}, {3, -9, 1}, 0, 1},
        {kRay, {2, 9, 2}, {2, -9, 2}, 0, 0},  // the diagonal belongs to neither
        {kRay, {1, 2, 1}, {1, 1, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        Collected got;
        bool found = false;
        if (c.kind == kBox)
            found = p.atomic.ForEachTriangleInBox(c.a, c.b, Collect, &got);
        else if (c.kind == kSphere)
            found = p.atomic.ForEachTriangleInSphere(c.a, c.radius, Collect, &got);
        else
            found = p.atomic.ForEachTriangleOnRay(c.a, c.b, Collect, &got);
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_EQ(got.triangles.size(), c.count);
        EXPECT_EQ(found, c.count > 0);
        for (size_t i = 0; i < got.triangles.size(); ++i) {
            for (const Vec3& corner : got.triangles[i])
                EXPECT_FLOAT_EQ(corner.y, 3);
            // (P1 - P0) x (P2 - P0) of these windings points down, unit length.
            EXPECT_FLOAT_EQ(got.normals[i].y, -1);
        }
    }
}

TEST_F(AtomicQueriesTest, WalkFlagsInTheGroundPlane)
{
    // Two squares apart: x 0..2 and x 5..7, at different heights (ignored).
    Placed p(Join(Square(0), Square(4, 5)));
    struct Case {
        Vec3 start, end;
        int flags;
    } cases[] = {
        {{1.5f, 9, 0.5f}, {6.5f, -9, 0.5f}, 1 | 2 | 4},  // inside one to inside the other
        {{1.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, 1 | 2},
        {{3.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 1 | 4},
        {{3, 0, -1}, {4, 0, 5}, 0},    // between the squares
        {{-3, 0, -3}, {-1, 0, 9}, 0},  // beside them
        // Starting on the diagonal (inside neither face) and staying in one:
        // no edge is crossed from its negative side, only the end is inside.
        {{1, 0, 1}, {1, 0, 1.5f}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.atomic.IntersectSegmentXZ(c.start, c.end), c.flags) << c.start.x << "," << c.start.z;
}

TEST_F(AtomicQueriesTest, OutlineCrossingsSortedAndAVertexCountedOnce)
{
    // Moved by (1, 0, 1): world square (1..3, 1..3).
    Placed p(Square(), Translated(1, 0, 1));
    EXPECT_EQ(p.atomic.GetOutline(), nullptr);
    std::vector<PointXZ> list;
    EXPECT_EQ(p.atomic.CollectEdgeCrossings(Vec3(4, 0, 2), Vec3(0, 0, 2), list), 2);
    ASSERT_NE(p.atomic.GetOutline(), nullptr);
    EXPECT_EQ(p.atomic.GetOutline()->size(), 4u);  // the diagonal is shared
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FLOAT_EQ(list[0].x, 3);
    EXPECT_FLOAT_EQ(list[1].x, 1);

    // Added points go between existing ones by distance from the start.
    list = {{4, 2}, {0, 2}};
    EXPECT_EQ(p.atomic.CollectEdgeCrossings(Vec3(4, 0, 2), Vec3(0, 0, 2), list), 2);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_FLOAT_EQ(list[0].x, 4);
    EXPECT_FLOAT_EQ(list[1].x, 3);
    EXPECT_FLOAT_EQ(list[2].x, 1);
    EXPECT_FLOAT_EQ(list[3].x, 0);

    // Through the corner (1, 1) and nothing else: one crossing.
    list.clear();
    EXPECT_EQ(p.atomic.CollectEdgeCrossings(Vec3(0, 0, 2), Vec3(2, 0, 0), list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].x, 1);
    EXPECT_FLOAT_EQ(list[0].z, 1);

    // Missing the square.
    EXPECT_EQ(p.atomic.CollectEdgeCrossings(Vec3(0, 0, 0), Vec3(0, 0, 4), list), 0);
    // The outline is a snapshot: moving the frame does not move it.
    p.frame.World = Translated(50, 0, 50);
    list.clear();
    EXPECT_EQ(p.atomic.CollectEdgeCrossings(Vec3(4, 0, 2), Vec3(0, 0, 2), list), 2);

    // A full list takes no more (instead of growing without bound).
    list.assign(DcAtomic::kMaxCrossings - 1, PointXZ{9, 9});
    EXPECT_EQ(p.atomic.CollectEdgeCrossings(Vec3(4, 0, 2), Vec3(0, 0, 2), list), 1);
    EXPECT_EQ(list.size(), DcAtomic::kMaxCrossings);
    EXPECT_EQ(p.atomic.CollectEdgeCrossings(Vec3(4, 0, 2), Vec3(0, 0, 2), list), 0);
}

TEST_F(AtomicQueriesTest, ClumpQueriesTakeTheNearestAtomic)
{
    auto* clump = new DcClump();
    auto* root = new DcFrame();
    auto* high = new DcFrame();
    root->AddChild(high);
    clump->SetFrameHierarchy(root);
    high->Local = Translated(0, 2, 0);
    DcFrame::UpdateChainWorldMatrices(root, nullptr);
    DcGeometry* g = MakeGeometry(Square());
    for (DcFrame* f : {root, high}) {
        auto* atomic = new DcAtomic();
        atomic->SetGeometry(g);
        atomic->SetFrame(f);
        ASSERT_TRUE(clump->AddAtomic(atomic));
    }
    g->Release();
    std::unique_ptr<DcClump> owner(clump);

    Vec3 triangle[3];
    EXPECT_FLOAT_EQ(clump->IntersectRay(Vec3(1.5f, 10, 0.5f), Vec3(1.5f, -10, 0.5f), triangle), 8);
    EXPECT_FLOAT_EQ(triangle[0].y, 2);
    EXPECT_EQ(clump->IntersectRay(Vec3(9, 10, 9), Vec3(9, -10, 9), nullptr), FLT_MAX);

    Collected got;
    EXPECT_TRUE(clump->ForEachTriangleOnRay(Vec3(1.5f, 10, 0.5f), Vec3(1.5f, -10, 0.5f), Collect, &got));
    EXPECT_EQ(got.triangles.size(), 2u);
    got = {};
    EXPECT_TRUE(clump->ForEachTriangleInBox(Vec3(-1, 1.5f, -1), Vec3(3, 2.5f, 3), Collect, &got));
    EXPECT_EQ(got.triangles.size(), 2u);  // the upper square only
    got = {};
    EXPECT_TRUE(clump->ForEachTriangleInSphere(Vec3(1, 1, 1), 1.01f, Collect, &got));
    EXPECT_EQ(got.triangles.size(), 4u);
    EXPECT_FALSE(clump->ForEachTriangleInSphere(Vec3(1, 30, 1), 1, Collect, &got));
}

TEST(TriangleQueries, GroundPlaneCrossingTable)
{
    // Counter-clockwise seen from above in (x, z) so the inside is positive.
    const Vec3 t[3] = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)};
    NavEdge2D edges[3];
    for (int k = 0; k < 3; ++k)
        edges[k] = NavEdge2D::FromPoints(t[k].x, t[k].z, t[(k + 1) % 3].x, t[(k + 1) % 3].z);
    for (const NavEdge2D& e : edges) {
        EXPECT_EQ(e.Evaluate(e.x0, e.z0), 0);
        EXPECT_EQ(e.Evaluate(e.EndX(), e.EndZ()), 0);
        EXPECT_GT(e.Evaluate(0.2f, 0.2f), 0);
        EXPECT_EQ(e.Classify(0.2f, 0.2f, 0), 2);
    }
    struct Case {
        float x0, z0, x1, z1;
        bool crosses;
        bool startInside, endInside;
    } cases[] = {
        {-1, 0.2f, 2, 0.2f, true, false, false},   // straight through
        {0.2f, 0.2f, 5, 5, true, true, false},     // from inside
        {-1, -1, -2, -2, false, false, false},     // away from it
        {-1, 2, 2, -1, false, false, false},       // along the line of the long edge, outside
        {0, 0, 0.1f, 0.1f, true, false, true},     // from a corner (on every edge)
    };
    for (const Case& c : cases) {
        const NavEdge2D s = NavEdge2D::FromPoints(c.x0, c.z0, c.x1, c.z1);
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_EQ(TriangleQueries::SegmentCrossesTriangleXZ(edges, s), c.crosses);
        EXPECT_EQ(TriangleQueries::PointInTriangleXZ(t, c.x0, c.z0), c.startInside);
        EXPECT_EQ(TriangleQueries::PointInTriangleXZ(t, c.x1, c.z1), c.endInside);
    }
}

// ---- Collision trees -------------------------------------------------------

namespace {

// A bumpy grid of cells x cells squares (two faces each) from a seed, with
// the first `duplicates` faces repeated with their corners turned, so that
// some hits tie at equal distances.
Mesh BumpyGrid(int cells, unsigned seed, int duplicates = 0)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> height(-0.5f, 0.5f);
    Mesh grid;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            grid.xyz.insert(grid.xyz.end(), {float(x), height(random), float(z)});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const uint32_t a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            grid.faces.insert(grid.faces.end(), {a, d, b, a, c, d});
        }
    for (int f = 0; f < duplicates; ++f)
        grid.faces.insert(grid.faces.end(), {grid.faces[f * 3 + 1], grid.faces[f * 3 + 2], grid.faces[f * 3]});
    return grid;
}

// n faces: the first n of a grid big enough.
Mesh Faces(int n)
{
    Mesh m = BumpyGrid(23, 1);
    m.faces.resize(static_cast<size_t>(n) * 3);
    return m;
}

using Triangles = std::vector<std::vector<float>>;

bool CollectSorted(const Vec3* points, const Vec3&, void* user)
{
    auto* all = static_cast<Triangles*>(user);
    all->push_back({points[0].x, points[0].y, points[0].z, points[1].x, points[1].y, points[1].z, points[2].x,
                    points[2].y, points[2].z});
    return true;
}

Triangles Sorted(Triangles t)
{
    std::sort(t.begin(), t.end());
    return t;
}

}  // namespace

TEST_F(AtomicQueriesTest, CollisionTreesOnlyAboveTheFaceLimit)
{
    DcClump clump;
    auto* root = new DcFrame();
    clump.SetFrameHierarchy(root);
    for (int faces : {999, 1000, 1001}) {
        DcGeometry* g = MakeGeometry(Faces(faces));
        auto* atomic = new DcAtomic();
        atomic->SetGeometry(g);
        g->Release();
        atomic->SetFrame(root);
        ASSERT_TRUE(clump.AddAtomic(atomic));
    }
    EXPECT_EQ(clump.BuildCollisionTrees(1000, false), 1);
    EXPECT_EQ(clump.GetAtomic(0)->GetCollisionTree(), nullptr);
    EXPECT_EQ(clump.GetAtomic(1)->GetCollisionTree(), nullptr);
    ASSERT_NE(clump.GetAtomic(2)->GetCollisionTree(), nullptr);
    EXPECT_EQ(clump.BuildCollisionTrees(1000, false), 0) << "a tree is built once";
    EXPECT_EQ(clump.BuildCollisionTrees(1000, true), 1) << "force rebuilds it";
    ASSERT_NE(clump.GetAtomic(2)->GetCollisionTree(), nullptr);
    EXPECT_EQ(clump.BuildCollisionTrees(0, false), 2);
    clump.GetAtomic(2)->Destroy();
    EXPECT_EQ(clump.GetAtomic(2)->GetCollisionTree(), nullptr) << "destroying the atomic drops its tree";
    EXPECT_FALSE(clump.GetAtomic(2)->BuildCollisionTree()) << "no geometry, no tree";
}

TEST_F(AtomicQueriesTest, TreeQueriesEqualMeshQueries)
{
    // 1,800 faces, 200 of them doubled with their corners turned (ties).
    const Mesh grid = BumpyGrid(30, 62, 200);
    Placed plain(grid), treed(grid);
    ASSERT_TRUE(treed.atomic.BuildCollisionTree());
    std::mt19937 random(116);
    std::uniform_real_distribution<float> coordinate(-3, 33);
    std::uniform_real_distribution<float> height(-2, 2);
    std::uniform_real_distribution<float> size(0.05f, 4);
    int hits = 0, ties = 0;
    for (int i = 0; i < 1000; ++i) {
        Vec3 start(coordinate(random), height(random), coordinate(random));
        Vec3 end(coordinate(random), height(random), coordinate(random));
        if (i % 4 == 0) {
            // Straight down onto a vertex's cell, ending on the surface's
            // lowest point or starting on the highest: ends count.
            end = Vec3(start.x, -0.5f, start.z);
            start.y = 0.5f;
        }
        Vec3 a[3] = {}, b[3] = {};
        const float expected = plain.atomic.IntersectRay(start, end, a);
        const float got = treed.atomic.IntersectRay(start, end, b);
        ASSERT_EQ(got, expected) << i;
        if (expected < FLT_MAX) {
            ++hits;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a[k], b[k]) << "the same face wins, ties included: " << i;
        }
        Triangles onRayPlain, onRayTree;
        EXPECT_EQ(plain.atomic.ForEachTriangleOnRay(start, end, CollectSorted, &onRayPlain),
                  treed.atomic.ForEachTriangleOnRay(start, end, CollectSorted, &onRayTree));
        EXPECT_EQ(Sorted(onRayPlain), Sorted(onRayTree)) << i;
        ties += onRayPlain.size() > 1;

        const Vec3 lo(std::min(start.x, end.x), -size(random), std::min(start.z, end.z));
        const float s = size(random);
        const Vec3 hi(lo.x + s, lo.y + s, lo.z + s);
        Triangles inBoxPlain, inBoxTree;
        plain.atomic.ForEachTriangleInBox(lo, hi, CollectSorted, &inBoxPlain);
        treed.atomic.ForEachTriangleInBox(lo, hi, CollectSorted, &inBoxTree);
        EXPECT_EQ(Sorted(inBoxPlain), Sorted(inBoxTree)) << i;

        Triangles inSpherePlain, inSphereTree;
        plain.atomic.ForEachTriangleInSphere(start, s, CollectSorted, &inSpherePlain);
        treed.atomic.ForEachTriangleInSphere(start, s, CollectSorted, &inSphereTree);
        EXPECT_EQ(Sorted(inSpherePlain), Sorted(inSphereTree)) << i;
    }
    EXPECT_GT(hits, 200);
    EXPECT_GT(ties, 20);
}

TEST_F(AtomicQueriesTest, TreeIsAWorldSnapshotAndEndsOnTheFloorCount)
{
    // A flat floor at y = 0 of 1,250 faces, moved by x + 100 when built.
    Mesh floor = BumpyGrid(25, 3);
    for (size_t v = 1; v < floor.xyz.size(); v += 3)
        floor.xyz[v] = 0;
    Placed p(floor, Translated(100, 0, 0));
    ASSERT_TRUE(p.atomic.BuildCollisionTree());
    struct Case {
        Vec3 start, end;
        float distance;
    } cases[] = {
        {{100.3f, 1, 0.6f}, {100.3f, 0, 0.6f}, 1},   // ending on the floor
        {{100.3f, 0, 0.6f}, {100.3f, -1, 0.6f}, 0},  // starting on it
        {{100.3f, 2, 0.6f}, {100.3f, 1, 0.6f}, FLT_MAX},
        {{0.3f, 1, 0.6f}, {0.3f, -1, 0.6f}, FLT_MAX},  // where the mesh is in its own space
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.atomic.IntersectRay(c.start, c.end, nullptr), c.distance) << c.start.x << " " << c.start.y;
    // Moving the frame later leaves the tree where it was built.
    p.frame.World = Matrix();
    EXPECT_EQ(p.atomic.IntersectRay(Vec3(100.3f, 1, 0.6f), Vec3(100.3f, -1, 0.6f), nullptr), 1);
    EXPECT_EQ(p.atomic.IntersectRay(Vec3(0.3f, 1, 0.6f), Vec3(0.3f, -1, 0.6f), nullptr), FLT_MAX);
}
