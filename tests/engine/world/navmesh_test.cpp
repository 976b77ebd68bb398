/*
 * Checks a navigation mesh of linked triangles, from reading and writing its bytes to point
 * lookup, line tracing, sliding movement and path search. A test fills a mesh from a fixture or
 * from bytes it builds itself, looks up a triangle, and hands that pointer to the walking and
 * searching calls. Results are compared by index, because pointers belong to one mesh; IndexOf
 * turns a null triangle into -1. Grid and floor fixtures come with and without a tree, so the same
 * query can be checked on both routes. Meshes are local to each test, and the file system is reset
 * after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "engine/world/navmesh.h"
#include "navtesting.h"
#include "support/tempfolder.h"

using namespace navtesting;

namespace {

class NavMeshTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops early still leaves the file system
    // reset for the next one.
    void TearDown() override { FileSystem::Reset(); }

    // A failed ASSERT returns from this helper only; the calling test goes on with whatever the
    // mesh held before. The return type has to be void for ASSERT to compile.
    static void LoadFixture(NavMesh& mesh, const std::string& name)
    {
        ASSERT_TRUE(mesh.Load(FixturePath(name))) << name;
    }
};

TEST_F(NavMeshTest, FixturesLoadWithTheirLinksAndTrees)
{
    // The grid has 4 x 4 cells of size 10 with two triangles each, hence 32 triangles and a far
    // corner at (40, 0, 40).
    struct Case {
        const char* file;
        int triangles;
        bool tree;
        Vec3 max;
    } cases[] = {
        {"nav_grid_tree.nav", 32, true, Vec3(40, 0, 40)},
        {"nav_grid.nav", 32, false, Vec3(40, 0, 40)},
        {"nav_floors.nav", 4, false, Vec3(10, 10, 10)},
        {"nav_floors_tree.nav", 4, true, Vec3(10, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NavMesh mesh;
        LoadFixture(mesh, c.file);
        EXPECT_EQ(mesh.GetTriangleCount(), c.triangles);
        EXPECT_EQ(mesh.GetTree() != nullptr, c.tree);
        Vec3 mn, mx;
        mesh.GetBounds(&mn, &mx);
        EXPECT_EQ(mn, Vec3(0, 0, 0));
        EXPECT_EQ(mx, c.max);
        EXPECT_NE(mesh.GetFilePath().find("tests/engine/fixtures/"), std::string::npos);
    }
    NavMesh grid;
    LoadFixture(grid, "nav_grid.nav");
    // 0xFFFFFFFF on the outer edges is a wall; inner edges are linked both ways.
    NavTriangle* first = grid.GetTriangle(0);
    // Slot k is the edge from vertex k to the next one. Triangle 0 has edge 0 on x = 0 and edge 2
    // on z = 0, both borders, and edge 1 on the cell's diagonal, shared with triangle 1.
    EXPECT_EQ(first->Neighbour(0), nullptr);
    EXPECT_EQ(first->Neighbour(2), nullptr);
    EXPECT_EQ(first->Neighbour(1), grid.GetTriangle(1));
    EXPECT_EQ(grid.GetTriangle(1)->Neighbour(0), first);
    // Edge 2 of triangle 1 lies on x = 10, so it leads to the first triangle of the next cell,
    // index 2.
    EXPECT_EQ(grid.GetTriangle(1)->Neighbour(2), grid.GetTriangle(2));
    // 32 is one past the last index; both ends of the range answer null instead of reading outside
    // the array.
    EXPECT_EQ(grid.GetTriangle(32), nullptr);
    EXPECT_EQ(grid.GetTriangle(-1), nullptr);
    EXPECT_EQ(grid.IndexOf(grid.GetTriangle(7)), 7);
}

TEST_F(NavMeshTest, MissingFilesLeaveTheMeshAlone)
{
    NavMesh mesh;
    LoadFixture(mesh, "nav_grid.nav");
    // The mesh is filled first, so that a failed load which cleared it would show up in the count
    // below.
    EXPECT_FALSE(mesh.Load(""));
    EXPECT_FALSE(mesh.Load(FixturePath("no_such_mesh.nav")));
    EXPECT_EQ(mesh.GetTriangleCount(), 32);
}

TEST_F(NavMeshTest, SharedEdgesBelongToTheFirstTriangleInTreeOrMeshOrder)
{
    NavMesh plain, tree;
    LoadFixture(plain, "nav_grid.nav");
    LoadFixture(tree, "nav_grid_tree.nav");
    // The last two fields are the indices expected without and with a tree, -1 meaning no
    // triangle. The far corner belongs to the second triangle of cell (3, 3): 2 * (3 * 4 + 3) + 1
    // = 31.
    struct Case {
        float x, z;
        int plain, tree;
    } cases[] = {
        {5, 5, 0, 1},       // the first cell's diagonal: its leaf lists the upper triangle first
        {10, 5, 1, 1},      // between the first two cells: both list the left one first
        {2, 3, 0, 0},       // inside one triangle
        {40, 40, 31, 31},   // the far corner lies outside the half-open root box: found by the scan
        {-1, 5, -1, -1},    // off the mesh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.z);
        EXPECT_EQ(plain.IndexOf(plain.FindTriangle(c.x, c.z)), c.plain);
        EXPECT_EQ(tree.IndexOf(tree.FindTriangle(c.x, c.z)), c.tree);
    }
}

TEST_F(NavMeshTest, OnlyUpwardTrianglesContainPoints)
{
    // Winding decides which way the normal points: here the edges (0, 0, 1) and (1, 0, 0) give (0,
    // 1, 0). Swapping the last two vertices, as in the next triangle, turns it downward.
    const NavTriangle up(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0));
    const NavTriangle clockwise(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1));
    const NavTriangle point(Vec3(2, 0, 2), Vec3(2, 0, 2), Vec3(2, 0, 2));
    // Stands on the x axis, so its normal has y = 0 and seen from above it is only a line.
    const NavTriangle vertical(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0));
    EXPECT_GT(up.Normal().y, 0);
    for (const Vec3& p : {Vec3(0.25f, 0, 0.25f), Vec3(0, 0, 0), Vec3(0.5f, 0, 0.5f), Vec3(0, 0, 0.5f)})
        EXPECT_TRUE(up.Contains(p)) << "inside or on an edge";
    // The long edge is x + z = 1 and this point has 1.2.
    EXPECT_FALSE(up.Contains(Vec3(0.6f, 0, 0.6f)));
    // These points lie within the clockwise triangle's outline, on the collapsed point and on the
    // vertical triangle's base line, so the refusals come from the orientation or missing area,
    // not from distance.
    for (const Vec3& p : {Vec3(0.25f, 0, 0.25f), Vec3(2, 0, 2), Vec3(0.5f, 0, 0)}) {
        EXPECT_FALSE(clockwise.Contains(p));
        EXPECT_FALSE(point.Contains(p));
        EXPECT_FALSE(vertical.Contains(p));
    }
    // Solving the plane for y would divide by the normal's y, which is 0 here, so the height must
    // come back unchanged.
    Vec3 p(0.2f, 5, 0.2f);
    vertical.ProjectToPlane(p);
    EXPECT_EQ(p.y, 5) << "a vertical plane leaves heights alone";
}

// A segment meets a triangle where it crosses or touches the triangle's plane
// inside it: at either end of the segment too, never beyond them or outside.
TEST_F(NavMeshTest, ASegmentMeetsATriangleFromEndToEnd)
{
    const NavTriangle up(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0));
    // The hit field counts only where meets is true. A segment lying in the plane is expected to
    // miss even though it runs inside the triangle, as it has no single crossing point.
    struct Case {
        const char* name;
        Vec3 from, to;
        bool meets;
        Vec3 hit;
    } cases[] = {
        {"straight through", Vec3(0.25f, 1, 0.25f), Vec3(0.25f, -1, 0.25f), true, Vec3(0.25f, 0, 0.25f)},
        {"ending on the plane", Vec3(0.25f, 1, 0.25f), Vec3(0.25f, 0, 0.25f), true, Vec3(0.25f, 0, 0.25f)},
        {"starting on the plane", Vec3(0.25f, 0, 0.25f), Vec3(0.25f, -1, 0.25f), true, Vec3(0.25f, 0, 0.25f)},
        {"slanted, ending on the plane", Vec3(0, 2, 0), Vec3(0.25f, 0, 0.25f), true, Vec3(0.25f, 0, 0.25f)},
        {"upwards through", Vec3(0.2f, -2, 0.3f), Vec3(0.2f, 2, 0.3f), true, Vec3(0.2f, 0, 0.3f)},
        {"stopping short above", Vec3(0.25f, 2, 0.25f), Vec3(0.25f, 0.5f, 0.25f), false, Vec3()},
        {"wholly below", Vec3(0.25f, -0.5f, 0.25f), Vec3(0.25f, -2, 0.25f), false, Vec3()},
        {"through the plane outside", Vec3(0.8f, 1, 0.8f), Vec3(0.8f, -1, 0.8f), false, Vec3()},
        {"along the plane", Vec3(0.1f, 0, 0.1f), Vec3(0.3f, 0, 0.1f), false, Vec3()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that no case expects as a hit, so that a write on a miss can be told apart.
        Vec3 hit(-7, -7, -7);
        // Fatal on purpose: with the wrong answer, the checks below would compare a hit that was
        // never written or never expected.
        ASSERT_EQ(up.IntersectSegment(c.from, c.to, &hit), c.meets);
        if (!c.meets) {
            EXPECT_EQ(hit, Vec3(-7, -7, -7)) << "a miss writes nothing";
            continue;
        }
        EXPECT_NEAR(hit.x, c.hit.x, 1e-5);
        EXPECT_NEAR(hit.y, c.hit.y, 1e-5);
        EXPECT_NEAR(hit.z, c.hit.z, 1e-5);
    }
}

TEST_F(NavMeshTest, TraceLineFollowsNeighboursAndStopsAtWalls)
{
    NavMesh mesh;
    LoadFixture(mesh, "nav_grid_tree.nav");
    // 5 + 3 is less than 10, so this is triangle 0, clear of the diagonal where two triangles
    // would qualify.
    NavTriangle* start = mesh.FindTriangle(5, 3);
    Vec3 hit(-1, -1, -1);
    EXPECT_TRUE(mesh.TraceLine(start, Vec3(5, 0, 3), Vec3(5, 0, 3), &hit)) << "to itself";
    EXPECT_TRUE(mesh.TraceLine(start, Vec3(5, 0, 3), Vec3(35, 0, 37), &hit)) << "across the grid";
    EXPECT_EQ(hit, Vec3(-1, -1, -1)) << "a free line writes nothing";
    // Across the z = 0 border: stops on it, the height interpolated.
    EXPECT_FALSE(mesh.TraceLine(start, Vec3(5, 0, 3), Vec3(5, 4, -1), &hit));
    // z runs from 3 to -1 and reaches 0 after 3/4 of the way; the height climbs from 0 to 4, so it
    // is 3 there.
    EXPECT_NEAR(hit.x, 5, 1e-4);
    EXPECT_NEAR(hit.z, 0, 1e-4);
    EXPECT_NEAR(hit.y, 3, 1e-4);
    // Straight along z (to.x equal to from.x) and out through a far edge.
    EXPECT_FALSE(mesh.TraceLine(start, Vec3(5, 0, 3), Vec3(5, 10, 43), &hit));
    // z covers 40 units from 3 to 43 and meets the border after 37 of them: 37 / 40 = 0.925, and
    // 0.925 * 10 gives the height 9.25.
    EXPECT_NEAR(hit.z, 40, 1e-3);
    EXPECT_NEAR(hit.y, 9.25f, 1e-3);
    // A null start triangle counts as a blocked line, and the hit pointer may be null when the
    // caller does not need the point.
    EXPECT_FALSE(mesh.TraceLine(nullptr, Vec3(5, 0, 3), Vec3(6, 0, 3), nullptr));
}

TEST_F(NavMeshTest, MoveAlongSlidesInsideWalls)
{
    NavMesh mesh;
    LoadFixture(mesh, "nav_grid.nav");
    NavTriangle* start = mesh.GetTriangle(0);
    // Toward (8, -5): the z = 0 wall is crossed at x = 6.5 with 1.5 of the
    // movement along it still to go.
    Vec3 target(8, 3, -5);
    NavTriangle* reached = nullptr;
    // The target is both input and output: it goes in as the wished position and comes back as the
    // one reached, with its triangle in the last argument.
    mesh.MoveAlong(Vec3(5, 0, 5), start, target, &reached);
    ASSERT_NE(reached, nullptr);
    // The point is set slightly off the wall, by at least 0.001, and not exactly on it.
    EXPECT_GE(target.z, 0.001f) << "inside the wall";
    EXPECT_GT(target.x, 6.5f) << "slid along it";
    // At most 0.9 of the remaining 1.5 is kept, so x may reach 6.5 + 1.35 = 7.85; 1e-4 allows for
    // rounding.
    EXPECT_LE(target.x - 6.5f, 0.9f * 1.5f + 1e-4f);
    EXPECT_TRUE(reached->Contains(target));
    EXPECT_EQ(target.y, 0) << "on the plane of the triangle reached";

    // Into a corner, round and round: the slides are capped and the point
    // stays on the mesh.
    Vec3 corner(-50, 0, -60);
    mesh.MoveAlong(Vec3(5, 0, 5), start, corner, &reached);
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(reached->Contains(corner));

    // A movement of less than 1e-6 returns the start on its plane.
    Vec3 tiny(5 + 1e-7f, 9, 5);
    // The heights 7 and 9 differ by 2, yet this counts as no movement: length is measured in x and
    // z alone. The height returned is the triangle's, neither of the two given.
    mesh.MoveAlong(Vec3(5, 7, 5), start, tiny, &reached);
    EXPECT_FLOAT_EQ(tiny.x, 5);
    EXPECT_FLOAT_EQ(tiny.z, 5);
    EXPECT_EQ(tiny.y, 0);
    EXPECT_EQ(reached, start);

    // Across inner edges onto another triangle.
    Vec3 far(26, 0, 12);
    mesh.MoveAlong(Vec3(5, 0, 5), start, far, &reached);
    // (26, 12) is 6 and 2 into its cell, away from every edge, so the lookup has one possible
    // answer to compare with.
    EXPECT_EQ(reached, mesh.FindTriangle(26, 12));
    EXPECT_NEAR(far.x, 26, 1e-4);
    EXPECT_NEAR(far.z, 12, 1e-4);
}

TEST_F(NavMeshTest, MoveAlongFromOutsideItsTriangleKeepsTheMovement)
{
    // One triangle with its long edge on x + z = 10; the start (6, 6) lies
    // beyond it. The start is pulled in toward the centroid, 0.9 of the way
    // to that edge, to (4.83, 4.83), and the movement (1, 0) still applies.
    const std::vector<uint8_t> bytes = MeshBytes({Tri{Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(10, 0, 0)}});
    NavMesh mesh;
    ASSERT_TRUE(mesh.Parse(bytes.data(), bytes.size()));
    NavTriangle* start = mesh.GetTriangle(0);
    ASSERT_NE(start, nullptr);
    // Guards the setup: 6 + 6 = 12 is beyond the edge x + z = 10, so the start really is outside.
    ASSERT_FALSE(start->Contains(Vec3(6, 0, 6)));
    Vec3 target(7, 4, 6);
    NavTriangle* reached = nullptr;
    mesh.MoveAlong(Vec3(6, 0, 6), start, target, &reached);
    EXPECT_EQ(reached, start);
    // 10/3 is the centroid's x and z, and 5 is where the line from it toward (6, 6) meets the long
    // edge: 3.33 + 0.9 * 1.67 = 4.83.
    const float pulled = 10.0f / 3 + 0.9f * (5 - 10.0f / 3);
    EXPECT_NEAR(target.x, pulled + 1, 1e-4);
    EXPECT_NEAR(target.z, pulled, 1e-4);
    EXPECT_EQ(target.y, 0) << "on the triangle's plane";
}

TEST_F(NavMeshTest, OverlappingFloors)
{
    NavMesh plain, tree;
    LoadFixture(plain, "nav_floors.nav");
    LoadFixture(tree, "nav_floors_tree.nav");
    // Indices 0 and 2 are the triangles under and over the point, at heights 0 and 10. The plain
    // mesh picks by height, while the tree's answer for the first point shows that its list order
    // wins.
    struct Case {
        Vec3 p;
        int plain, tree;
    } cases[] = {
        {Vec3(3, 8, 3), 2, 0},   // nearer the upper floor; the tree lists the lower first
        {Vec3(3, 1, 3), 0, 0},
        {Vec3(3, 5, 3), 0, 0},   // equally far: the first keeps it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plain.IndexOf(plain.FindNearestTriangle(c.p)), c.plain);
        EXPECT_EQ(tree.IndexOf(tree.FindNearestTriangle(c.p)), c.tree);
    }
}

TEST_F(NavMeshTest, NearestTriangleOffTheMeshAndSnapping)
{
    NavMesh mesh;
    LoadFixture(mesh, "nav_grid.nav");
    // No triangle contains this point, so the search has to fall back on distance; triangle 0
    // touches the border at z = 5.
    EXPECT_EQ(mesh.IndexOf(mesh.FindNearestTriangle(Vec3(-5, 0, 5))), 0);
    NavTriangle* t = nullptr;
    const Vec3 snapped = mesh.FindNearestPoint(Vec3(-5, 3, 5), &t);
    ASSERT_EQ(mesh.IndexOf(t), 0);
    // The snapped point must be usable as a start for walking: inside the triangle returned and at
    // its height, not at the 3 passed in.
    EXPECT_TRUE(t->Contains(snapped));
    EXPECT_EQ(snapped.y, 0);
    // A mesh that was never loaded answers null instead of failing.
    NavMesh empty;
    EXPECT_EQ(empty.FindNearestTriangle(Vec3()), nullptr);
    EXPECT_EQ(empty.FindTriangle(0, 0), nullptr);
}

TEST_F(NavMeshTest, SegmentsHitTheNearestTriangle)
{
    NavMesh plain, tree, floors;
    LoadFixture(plain, "nav_grid.nav");
    LoadFixture(tree, "nav_grid_tree.nav");
    LoadFixture(floors, "nav_floors.nav");
    for (NavMesh* mesh : {&plain, &tree}) {
        Vec3 hit;
        // (15, 27) is 5 and 7 into its cell, off the diagonal and the borders, so exactly one
        // triangle is hit with either mesh.
        NavTriangle* t = mesh->IntersectSegment(Vec3(15, 10, 27), Vec3(15, -10, 27), &hit);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->Contains(hit));
        EXPECT_NEAR(hit.y, 0, 1e-5);
        EXPECT_EQ(mesh->IntersectSegment(Vec3(15, 10, 27), Vec3(15, 5, 27), &hit), nullptr) << "short of the floor";
        // Unlike the triangle's own test, which leaves the hit alone on a miss, the mesh
        // overwrites it: the earlier hit is gone.
        EXPECT_EQ(hit, Vec3());
    }
    Vec3 hit;
    // Both floors are crossed, and the one closer to the segment's start wins: y = 10 coming down
    // from 20, y = 0 going up from -5.
    EXPECT_EQ(floors.IndexOf(floors.IntersectSegment(Vec3(3, 20, 3), Vec3(3, -5, 3), &hit)), 2) << "the upper floor first";
    EXPECT_EQ(floors.IndexOf(floors.IntersectSegment(Vec3(3, -5, 3), Vec3(3, 20, 3), &hit)), 0);
}

TEST_F(NavMeshTest, FindPath)
{
    NavMesh mesh;
    LoadFixture(mesh, "nav_grid_tree.nav");
    NavPath path;
    NavTriangle* a = mesh.FindTriangle(2, 3);
    // The goal's triangle and point come before the start's, and the path is returned in that
    // order as well. Within one triangle it is just the two end points.
    ASSERT_TRUE(mesh.FindPath(&path, a, Vec3(3, 0, 2), a, Vec3(2, 0, 3)));
    ASSERT_EQ(path.Points.size(), 2u);
    EXPECT_EQ(path.Points[0], Vec3(3, 0, 2)) << "goal first";
    EXPECT_EQ(path.Points[1], Vec3(2, 0, 3));

    NavTriangle* goal = mesh.FindTriangle(37, 38);
    ASSERT_TRUE(mesh.FindPath(&path, goal, Vec3(37, 0, 38), a, Vec3(2, 0, 3)));
    ASSERT_GE(path.Points.size(), 3u);
    EXPECT_EQ(path.Points.front(), Vec3(37, 0, 38));
    EXPECT_EQ(path.Points.back(), Vec3(2, 0, 3));
    for (const Vec3& p : path.Points)
        EXPECT_NE(mesh.FindTriangle(p.x, p.z), nullptr);
    // Each step of the route crosses into a neighbour: at most the cells'
    // Manhattan distance in triangles, plus the two ends.
    EXPECT_LE(path.Points.size(), 2u + 14u);

    // A second search reuses the per-triangle fields.
    ASSERT_TRUE(mesh.FindPath(&path, a, Vec3(2, 0, 3), goal, Vec3(37, 0, 38)));
    // With the ends swapped the goal is now the former start, so values left by the first search
    // would lead to a wrong route.
    EXPECT_EQ(path.Points.front(), Vec3(2, 0, 3));

    NavMesh floors;
    LoadFixture(floors, "nav_floors.nav");
    // Both triangles exist, but no chain of neighbours joins them, so the search must run out and
    // report failure.
    EXPECT_FALSE(floors.FindPath(&path, floors.GetTriangle(2), Vec3(), floors.GetTriangle(0), Vec3()))
        << "the floors are not linked";
}

TEST_F(NavMeshTest, SaveAndLoadRoundTrip)
{
    TempFolder folder;
    for (const char* name : {"nav_grid_tree.nav", "nav_grid.nav", "nav_floors.nav"}) {
        SCOPED_TRACE(name);
        NavMesh mesh;
        LoadFixture(mesh, name);
        const std::string path = folder / "copy.nav";
        ASSERT_TRUE(mesh.Save(path));
        NavMesh copy;
        ASSERT_TRUE(copy.Load(path));
        // Fatal because the loop below uses this mesh's count to index the copy, where a missing
        // triangle would be a null pointer.
        ASSERT_EQ(copy.GetTriangleCount(), mesh.GetTriangleCount());
        for (int i = 0; i < mesh.GetTriangleCount(); ++i)
            for (int k = 0; k < 3; ++k) {
                // Exact equality is right here: coordinates are stored as their float bits, so
                // nothing is rounded on the way.
                EXPECT_EQ(copy.GetTriangle(i)->Vertex(k), mesh.GetTriangle(i)->Vertex(k));
                // Neighbour pointers differ between the two meshes, so indices are compared; a
                // wall is -1 on both sides.
                EXPECT_EQ(copy.IndexOf(copy.GetTriangle(i)->Neighbour(k)),
                          mesh.IndexOf(mesh.GetTriangle(i)->Neighbour(k)));
            }
        EXPECT_EQ(copy.GetTree() != nullptr, mesh.GetTree() != nullptr);
        // Without a tree the file is the count plus 36 bytes of vertices and 12 of neighbours per
        // triangle, with no flag byte: 4 + 48 * 32 = 1540 for the grid.
        if (mesh.GetTree())
            EXPECT_EQ(copy.GetTree()->CountNodes(), mesh.GetTree()->CountNodes());
        else
            EXPECT_EQ(TempFolder::Read(path).size(), 4u + 48u * static_cast<size_t>(mesh.GetTriangleCount()))
                << "a mesh without tree ends after its neighbours";
        if (std::string(name) == "nav_grid_tree.nav") {
            const std::vector<uint8_t> fixture = ReadFixture(name);
            EXPECT_EQ(TempFolder::Read(path), std::string(fixture.begin(), fixture.end())) << "written as read";
        }
    }
    NavMesh mesh;
    EXPECT_FALSE(mesh.Save(folder / "no/such/folder/x.nav"));
}

TEST_F(NavMeshTest, CutFilesAreRefusedAndChangeNothing)
{
    const std::vector<uint8_t> whole = ReadFixture("nav_grid_tree.nav");
    // 1540 bytes: the one proper prefix that is a complete mesh, since the flag byte may be left
    // out.
    const size_t afterNeighbours = 4 + 48 * 32;
    NavMesh mesh;
    // The mesh starts with 4 triangles and the cut file has 32, so the count shows at once whether
    // a refused parse replaced anything.
    LoadFixture(mesh, "nav_floors.nav");
    // Tries every prefix, from no bytes at all to all but the last one.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const bool ok = mesh.Parse(whole.data(), cut);
        // Ending after the neighbours is a mesh without tree.
        EXPECT_EQ(ok, cut == afterNeighbours) << cut;
        if (!ok) {
            ASSERT_EQ(mesh.GetTriangleCount(), 4) << cut;
        } else {
            // The accepted cut has replaced the mesh, so the floors are put back for the checks of
            // the cuts that follow.
            const std::vector<uint8_t> floors = ReadFixture("nav_floors.nav");
            ASSERT_TRUE(mesh.Parse(floors.data(), floors.size()));
        }
    }
    EXPECT_TRUE(mesh.Parse(whole.data(), whole.size()));
    EXPECT_EQ(mesh.GetTriangleCount(), 32);
}

TEST_F(NavMeshTest, HostileCountsIndicesAndTrees)
{
    // n = 2^31 and n = 2^32 - 1 with hardly any bytes behind.
    for (uint32_t n : {0x80000000u, 0xFFFFFFFFu, 2u}) {
        std::vector<uint8_t> bytes;
        PutU32(bytes, n);
        // 60 bytes follow the count, while even n = 2 needs 96. For n = 2^31 the size 48 * n is a
        // multiple of 2^32, so computed in 32 bits it would wrap to 0 and seem to fit.
        bytes.resize(64, 0);
        NavMesh mesh;
        EXPECT_FALSE(mesh.Parse(bytes.data(), bytes.size())) << n;
    }
    // Neighbour and tree indices out of range load as walls and null entries.
    Tri t{Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)};
    // With a single triangle only index 0 is valid: 1 is just past the end, and 0x7FFFFFFF is far
    // beyond it.
    t.n[0] = 1;
    t.n[1] = 0x7FFFFFFF;
    t.n[2] = 0;
    // The flag byte is left out so that a tree can be appended by hand: flag 1, a root with three
    // entries 0, 5 and 0xFFFFFFFF, then two zero bytes for no children.
    std::vector<uint8_t> bytes = MeshBytes({t}, false);
    bytes.push_back(1);
    PutU32(bytes, 3);
    PutU32(bytes, 0);
    PutU32(bytes, 5);
    PutU32(bytes, 0xFFFFFFFF);
    bytes.push_back(0);
    bytes.push_back(0);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Parse(bytes.data(), bytes.size()));
    NavTriangle* only = mesh.GetTriangle(0);
    EXPECT_EQ(only->Neighbour(0), nullptr);
    EXPECT_EQ(only->Neighbour(1), nullptr);
    EXPECT_EQ(only->Neighbour(2), only) << "itself, as the file says";
    ASSERT_NE(mesh.GetTree(), nullptr);
    // Bad entries stay in the list as nulls, so its length still matches the file and lookups have
    // to skip them.
    EXPECT_EQ(mesh.GetTree()->Triangles, (std::vector<NavTriangle*>{only, nullptr, nullptr}));
    EXPECT_EQ(mesh.FindTriangle(0.2f, 0.2f), only);
    // A self-link does not trap a walk or a search.
    EXPECT_FALSE(mesh.TraceLine(only, Vec3(0.2f, 0, 0.2f), Vec3(-3, 0, 0.2f), nullptr));
    NavPath path;
    EXPECT_TRUE(mesh.FindPath(&path, only, Vec3(), only, Vec3()));

    // A tree 100,000 levels deep is refused without exhausting the stack.
    std::vector<uint8_t> deep = MeshBytes({Tri{Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)}}, false);
    // Each level is a node with no triangles and a flag announcing a child, 5 bytes in all, so a
    // small file asks for extreme depth.
    deep.push_back(1);
    for (int i = 0; i < 100000; ++i) {
        PutU32(deep, 0);
        deep.push_back(1);
    }
    EXPECT_FALSE(mesh.Parse(deep.data(), deep.size()));
    // Three entries are those of the tree parsed earlier in this test, so the refused file has not
    // touched it.
    EXPECT_EQ(mesh.GetTree()->Triangles.size(), 3u) << "the mesh before stays";
}

TEST_F(NavMeshTest, DegenerateTrianglesAreHarmless)
{
    std::vector<Tri> tris(3);
    // Three ways to have no area: all vertices in one point, vertices along a line, and a vertical
    // sliver with two equal corners.
    tris[0] = Tri{Vec3(1, 0, 1), Vec3(1, 0, 1), Vec3(1, 0, 1)};
    tris[1] = Tri{Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(2, 0, 2)};
    tris[2] = Tri{Vec3(0, 0, 0), Vec3(0, 5, 0), Vec3(0, 0, 0)};
    // The first two are linked to each other, so a walk can step from one degenerate triangle into
    // the next.
    tris[0].n[0] = 1;
    tris[1].n[1] = 0;
    const std::vector<uint8_t> bytes = MeshBytes(tris);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Parse(bytes.data(), bytes.size()));
    // (1, 1) coincides with the first triangle and lies on the second, but without area neither
    // contains it.
    EXPECT_EQ(mesh.FindTriangle(1, 1), nullptr);
    Vec3 target(5, 0, 5);
    NavTriangle* reached = nullptr;
    mesh.MoveAlong(Vec3(1, 0, 1), mesh.GetTriangle(0), target, &reached);
    // An edge of length 0 has no direction; dividing by that length would turn the target into
    // NaN.
    EXPECT_TRUE(std::isfinite(target.x) && std::isfinite(target.z));
    EXPECT_FALSE(mesh.TraceLine(mesh.GetTriangle(1), Vec3(0, 0, 0), Vec3(2, 0, 2), nullptr));
    EXPECT_FALSE(mesh.IsNewTriangle(*mesh.GetTriangle(0), 0.01f)) << "no area";
    // Splitting cannot get these overlapping triangles down to one per node, so this also checks
    // that building comes to an end.
    EXPECT_GE(mesh.BuildTree(1), 1);
}

TEST_F(NavMeshTest, BuiltTreesAndLinksAgreeWithTheFile)
{
    // The grid without links: BuildNeighbours restores the file's.
    NavMesh linked;
    LoadFixture(linked, "nav_grid.nav");
    // The same geometry and order as the fixture, which is what allows comparing neighbours index
    // by index below.
    std::vector<Tri> bare = Grid(4, 4, 10);
    // Turns every edge into a wall, so any link found later was made by BuildNeighbours.
    for (Tri& t : bare)
        t.n[0] = t.n[1] = t.n[2] = 0xFFFFFFFFu;
    const std::vector<uint8_t> bytes = MeshBytes(bare);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Parse(bytes.data(), bytes.size()));
    mesh.BuildNeighbours(0.01f);
    for (int i = 0; i < 32; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(mesh.IndexOf(mesh.GetTriangle(i)->Neighbour(k)),
                      linked.IndexOf(linked.GetTriangle(i)->Neighbour(k)))
                << i << " " << k;

    // 4 is below the 32 triangles, so the root has to be split and the count must exceed 1.
    const int nodes = mesh.BuildTree(4);
    ASSERT_NE(mesh.GetTree(), nullptr);
    EXPECT_EQ(nodes, mesh.GetTree()->CountNodes());
    EXPECT_GT(nodes, 1);
    // The uneven steps spread points over the whole grid. Only containment is checked, not an
    // index, since a point on a shared edge may belong to either triangle.
    for (float x = 0.5f; x < 40; x += 3.7f)
        for (float z = 0.5f; z < 40; z += 3.1f) {
            NavTriangle* found = mesh.FindTriangle(x, z);
            ASSERT_NE(found, nullptr);
            EXPECT_TRUE(found->Contains(x, z));
        }
    // Limit 0: split to the depth cap, never beyond.
    EXPECT_GT(mesh.BuildTree(0), 1);

    // Has the corners of the grid's triangle 0, so it is already known; the next one lies 60 units
    // past the far corner in x and z.
    const NavTriangle again(Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(10, 0, 0));
    const NavTriangle fresh(Vec3(100, 0, 100), Vec3(100, 0, 110), Vec3(110, 0, 100));
    EXPECT_FALSE(mesh.IsNewTriangle(again, 0.01f));
    EXPECT_TRUE(mesh.IsNewTriangle(fresh, 0.01f));
}

}  // namespace
