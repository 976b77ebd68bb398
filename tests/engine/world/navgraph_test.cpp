/*
 * Checks the navigation graph from its file format up to its construction from a mesh. Graphs are
 * loaded from fixtures, parsed from bytes in memory or put together node by node, then questioned
 * through path searches and edge counts. Node ids double as indices, and much of what is tested
 * follows from that: removal keeps the slot, and ids out of range are refused. The last test feeds
 * a generated mesh to the builder and searches the resulting graph in both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "engine/world/navgraph.h"
#include "engine/world/navgraphbuilder.h"
#include "engine/world/navmesh.h"
#include "navtesting.h"
#include "support/tempfolder.h"

using namespace navtesting;

namespace {

class NavGraphTest : public ::testing::Test {
protected:
    // FileSystem is shared static state, so it is reset to keep one test's setup out of the next.
    void TearDown() override { FileSystem::Reset(); }

    // Returns whatever the search wrote, even when it failed, because a failed search can still
    // leave a node in the path. Success is reported separately through found.
    static std::vector<int> Path(const NavGraph& graph, int from, int to, bool* found = nullptr)
    {
        std::vector<int> path;
        const bool ok = graph.FindPath(from, to, &path);
        if (found)
            *found = ok;
        return path;
    }
};

TEST_F(NavGraphTest, FilesLoadOneWayEdges)
{
    NavGraph chain;
    ASSERT_TRUE(chain.Load(FixturePath("navgraph_chain.ngr")));
    EXPECT_EQ(chain.GetNodeCount(), 3);
    EXPECT_EQ(chain.CountEdges(), 2);
    EXPECT_NE(chain.GetFilePath().find("tests/engine/fixtures/navgraph_chain.ngr"), std::string::npos);
    ASSERT_NE(chain.GetNode(1), nullptr);
    EXPECT_EQ(chain.GetNode(1)->x, 10);
    EXPECT_EQ(chain.GetEdge(0, 1)->cost, 1.0f);
    bool found = false;
    EXPECT_EQ(Path(chain, 0, 2, &found), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(found);
    // A path that isn't empty is no proof of success: with no way from 2 to 0 the search fails but
    // leaves the goal in it. An id out of range leaves the path empty.
    EXPECT_EQ(Path(chain, 2, 0, &found), (std::vector<int>{0})) << "only the goal";
    EXPECT_FALSE(found);
    EXPECT_EQ(Path(chain, 2, 2, &found), (std::vector<int>{2}));
    EXPECT_TRUE(found);
    EXPECT_EQ(Path(chain, 0, 3, &found), (std::vector<int>{}));
    EXPECT_FALSE(found);
    EXPECT_EQ(Path(chain, -1, 2, &found), (std::vector<int>{}));
    EXPECT_FALSE(found);

    // The same edge twice: two entries, the search unaffected.
    NavGraph twice;
    ASSERT_TRUE(twice.Load(FixturePath("navgraph_twice.ngr")));
    // Loading keeps a repeated edge, while AddEdge drops it, as the editing test shows.
    EXPECT_EQ(twice.EdgesOf(0).size(), 2u);
    EXPECT_EQ(Path(twice, 0, 2), (std::vector<int>{0, 1, 2}));
}

TEST_F(NavGraphTest, BadFilesFail)
{
    // One graph goes through all the failures, so anything left over from an earlier load would
    // show.
    NavGraph graph;
    EXPECT_FALSE(graph.Load(""));
    EXPECT_FALSE(graph.Load(FixturePath("no_such_graph.ngr")));
    // An edge (0, 3) among three nodes stops the reading; what came before stays.
    EXPECT_FALSE(graph.Load(FixturePath("navgraph_bad_edge.ngr")));
    // A failed load doesn't mean an empty graph: three nodes and the edge read before the bad one
    // remain. The next failure leaves no nodes, so loading clears the old contents first.
    EXPECT_EQ(graph.GetNodeCount(), 3);
    EXPECT_EQ(graph.CountEdges(), 1);
    EXPECT_FALSE(graph.Load(FixturePath("navgraph_negative.ngr")));
    EXPECT_EQ(graph.GetNodeCount(), 0);

    struct Case {
        const char* what;
        // Unsigned so that 0x80000000 can be written, which a signed 32-bit reader sees as
        // negative. The bytes hold one node and no edges whatever these counts claim.
        uint32_t n, e;
    } counts[] = {
        {"negative edges", 1, 0x80000000u},
        {"huge nodes", 0x7FFFFFFFu, 0},
        {"nodes past the end", 1000, 0},
        {"edges past the end", 1, 1000},
    };
    for (const Case& c : counts) {
        const std::vector<uint8_t> bytes = GraphBytes(c.n, c.e, {Vec3(1, 0, 2)}, {});
        EXPECT_FALSE(graph.Parse(bytes.data(), bytes.size())) << c.what;
    }
    const std::vector<uint8_t> whole = ReadFixture("navgraph_chain.ngr");
    // Cuts the file at every length from 0 to one byte short; no shorter prefix may pass as a
    // complete graph.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(graph.Parse(whole.data(), cut)) << cut;
    EXPECT_TRUE(graph.Parse(whole.data(), whole.size()));
}

TEST_F(NavGraphTest, PathsFollowDistancesNotCosts)
{
    // 0 -> 1 -> 3 is 1 + 1 long, 0 -> 2 -> 3 is 5 + 5.
    NavGraph graph(true);
    // Puts node 2 at (1, sqrt 24), so its distance to both ends is sqrt(1 + 24) = 5.
    const float up = std::sqrt(24.0f);
    for (const NavGraphNode& n : {NavGraphNode{0, 0, 0}, NavGraphNode{1, 1, 0}, NavGraphNode{2, 1, up},
                                  NavGraphNode{3, 2, 0}})
        graph.AddNode(n);
    graph.AddEdge({0, 2, 1});
    graph.AddEdge({2, 3, 1});
    graph.AddEdge({0, 1, 1});
    graph.AddEdge({1, 3, 1});
    // By cost the short route would be 200 against 2 for the long one. The search must still take
    // it, since it measures the distance between nodes.
    graph.SetEdgeCost(0, 1, 100);
    graph.SetEdgeCost(1, 3, 100);
    EXPECT_EQ(graph.GetEdge(0, 1)->cost, 100);
    EXPECT_EQ(Path(graph, 0, 3), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Path(graph, 3, 0), (std::vector<int>{0})) << "one way";
}

TEST_F(NavGraphTest, APathIsTheShortestOverTheEdges)
{
    // Each graph's found path follows its edges and is as short as the
    // shortest walk over them, measured here by relaxing every edge until
    // nothing shortens.
    struct Graph {
        const char* what;
        std::vector<NavGraphNode> nodes;
        std::vector<std::pair<int, int>> edges;  // one way
        int from, to;
    };
    // In the first graph 0, 2, 3, 4 opens with the shorter step, 7.07 against 10.77, but totals
    // 25.67 against 25.20 for 0, 1, 3, 4. In the second the way through node 4 is 10.77 long,
    // through node 3 15.62. In the third the diagonal is 14.14 against 20 along the sides.
    const Graph graphs[] = {
        // A nearer first step (to node 2, towards the goal) leads the long way.
        {"a tempting first step",
         {{0, 1, 19}, {1, 11, 15}, {2, 8, 18}, {3, 14, 10}, {4, 19, 17}},
         {{0, 1}, {0, 2}, {1, 0}, {1, 3}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 4}, {4, 0}, {4, 2}},
         0, 4},
        {"a detour round a gap",
         {{0, 0, 0}, {1, 5, 0}, {2, 10, 0}, {3, 5, 6}, {4, 5, -2}},
         {{0, 3}, {3, 2}, {0, 4}, {4, 2}, {0, 1}, {1, 4}},
         0, 2},
        {"a square's diagonal",
         {{0, 0, 0}, {1, 10, 0}, {2, 10, 10}, {3, 0, 10}},
         {{0, 1}, {1, 2}, {0, 3}, {3, 2}, {0, 2}},
         0, 2},
    };
    auto distance = [](const NavGraphNode& a, const NavGraphNode& b) {
        return std::hypot(a.x - b.x, a.z - b.z);
    };
    for (const Graph& g : graphs) {
        NavGraph graph(true);
        for (const NavGraphNode& n : g.nodes)
            graph.AddNode(n);
        for (const auto& e : g.edges)
            graph.AddEdge({e.first, e.second, 1});
        // 1e30 stands for not reached yet. A shortest walk over n nodes has at most n - 1 edges,
        // so n rounds over the edge list are enough.
        std::vector<double> best(g.nodes.size(), 1e30);
        best[static_cast<size_t>(g.from)] = 0;
        for (size_t round = 0; round < g.nodes.size(); ++round)
            for (const auto& e : g.edges)
                best[static_cast<size_t>(e.second)] =
                    std::min(best[static_cast<size_t>(e.second)],
                             best[static_cast<size_t>(e.first)] +
                                 distance(g.nodes[static_cast<size_t>(e.first)], g.nodes[static_cast<size_t>(e.second)]));
        bool found = false;
        const std::vector<int> path = Path(graph, g.from, g.to, &found);
        ASSERT_TRUE(found) << g.what;
        // Stops here on an empty path, because front and back need an element.
        ASSERT_FALSE(path.empty()) << g.what;
        EXPECT_EQ(path.front(), g.from) << g.what;
        EXPECT_EQ(path.back(), g.to) << g.what;
        double walked = 0;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            EXPECT_NE(graph.GetEdge(path[i], path[i + 1]), nullptr) << g.what << ": no edge " << path[i];
            walked += distance(g.nodes[static_cast<size_t>(path[i])], g.nodes[static_cast<size_t>(path[i + 1])]);
        }
        // Compares lengths, not node lists, so a different path of equal length would pass too.
        EXPECT_NEAR(walked, best[static_cast<size_t>(g.to)], 1e-3) << g.what;
    }
}

TEST_F(NavGraphTest, EditingOneWayAndTwoWay)
{
    for (bool oneWay : {true, false}) {
        SCOPED_TRACE(oneWay);
        NavGraph graph(oneWay);
        // An id out of range, here -5, appends the node under the next free index. AddNode returns
        // the node count, so replacing node 1 below returns 3 again.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(graph.AddNode(NavGraphNode{-5, static_cast<float>(i), 0}), i + 1);
        EXPECT_EQ(graph.AddNode(NavGraphNode{1, 7, 7}), 3) << "an id in range replaces";
        EXPECT_EQ(graph.GetNode(1)->x, 7);
        graph.AddEdge({0, 1, 1});
        graph.AddEdge({0, 1, 1});
        graph.AddEdge({1, 2, 1});
        graph.AddEdge({0, 9, 1});
        // The repeated edge and the one to node 9 are dropped, leaving two. A two-way graph stores
        // each in both directions, which makes four.
        EXPECT_EQ(graph.CountEdges(), oneWay ? 2 : 4);
        EXPECT_EQ(graph.GetEdge(1, 0) != nullptr, !oneWay);
        EXPECT_TRUE(graph.RemoveNode(1));
        // The slot stays with id -1, so the ids of the other nodes still match their indices.
        EXPECT_EQ(graph.GetNode(1)->id, -1);
        EXPECT_EQ(graph.CountActiveNodes(), 2);
        EXPECT_EQ(graph.CountEdges(), 0) << "edges at a removed node go";
        graph.AddEdge({0, 1, 1});
        EXPECT_EQ(graph.CountEdges(), 0) << "no edges to a removed node";
        graph.AddEdge({0, 2, 1});
        // In the one-way graph this returns true although only 0 -> 2 exists, and that edge stays.
        // In the two-way graph both directions go.
        EXPECT_TRUE(graph.RemoveEdge(2, 0));
        EXPECT_EQ(graph.CountEdges(), oneWay ? 1 : 0);
        EXPECT_FALSE(graph.RemoveEdge(0, 5));
        EXPECT_FALSE(graph.RemoveNode(3));
        graph.ClearEdges();
        EXPECT_EQ(graph.CountEdges(), 0);
    }
}

TEST_F(NavGraphTest, SortByDistanceIsStableAndListsRemovedNodes)
{
    NavGraph graph;
    for (const NavGraphNode& n : {NavGraphNode{0, 3, 0}, NavGraphNode{1, 0, 1}, NavGraphNode{2, -1, 0},
                                  NavGraphNode{3, 0, -1}, NavGraphNode{4, 2, 0}})
        graph.AddNode(n);
    graph.RemoveNode(3);
    std::vector<int> ids;
    graph.SortNodesByDistance(0, 0, &ids);
    // Distances are 3, 1, 1, 1 and 2. Nodes 1, 2 and 3 tie and keep their order, and removed node
    // 3 still takes its place but is listed as -1, which a caller has to skip.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, -1, 4, 0}));
}

TEST_F(NavGraphTest, SaveAndLoadRoundTrip)
{
    TempFolder folder;
    NavGraph graph;
    ASSERT_TRUE(graph.Load(FixturePath("navgraph_demo.ngr")));
    const std::string path = folder / "copy.ngr";
    ASSERT_TRUE(graph.Save(path));
    // Saving also moves the graph's file path to the new file.
    EXPECT_EQ(graph.GetFilePath(), path);
    EXPECT_EQ(TempFolder::Read(path), TempFolder::Read(FixturePath("navgraph_demo.ngr")));
    NavGraph copy;
    ASSERT_TRUE(copy.Load(path));
    EXPECT_EQ(copy.CountEdges(), 8);
    EXPECT_EQ(Path(copy, 0, 2).size(), 3u);
    EXPECT_FALSE(copy.Save(folder / "no/such/folder/x.ngr"));
}

TEST_F(NavGraphTest, BuilderPlacesAndLinksWaypointsPerBlock)
{
    // 640 x 320 with cells of 10: 65 x 33 cells, two whole 32 x 32 blocks.
    const std::vector<uint8_t> bytes = MeshBytes(Grid(2, 1, 320));
    NavMesh mesh;
    ASSERT_TRUE(mesh.Parse(bytes.data(), bytes.size()));
    NavGraphBuilder builder;
    std::unique_ptr<NavGraph> graph = builder.BuildFromNavMesh(mesh, 10);
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->IsOneWay());
    // One waypoint for each of the two blocks and at least one to link them. The leftover column
    // and row of cells make no block.
    ASSERT_GE(graph->GetNodeCount(), 3);
    for (int i = 0; i < graph->GetNodeCount(); ++i) {
        const NavGraphNode* n = graph->GetNode(i);
        EXPECT_EQ(n->id, i);
        EXPECT_NE(mesh.FindTriangle(n->x, n->z), nullptr) << "on the ground";
    }
    // The second block starts at column 32, x = -2 + 32 x 10.
    EXPECT_LT(graph->GetNode(0)->x, 318) << "a waypoint in the first block";
    EXPECT_GE(graph->GetNode(1)->x, 318) << "and one in the second";
    // Block waypoints come first; the link waypoint joins the two blocks.
    bool found = false;
    // Edges here are one way, so reaching both ends shows that the builder linked the blocks in
    // each direction.
    Path(*graph, 0, 1, &found);
    EXPECT_TRUE(found);
    Path(*graph, 1, 0, &found);
    EXPECT_TRUE(found);

    // Smaller than one block: no waypoints.
    const std::vector<uint8_t> small = MeshBytes(Grid(1, 1, 200));
    ASSERT_TRUE(mesh.Parse(small.data(), small.size()));
    // Too little ground gives a graph without nodes, not a null pointer; the same holds for a cell
    // size of 0.
    EXPECT_EQ(builder.BuildFromNavMesh(mesh, 10)->GetNodeCount(), 0);
    EXPECT_EQ(builder.BuildFromNavMesh(mesh, 0)->GetNodeCount(), 0) << "no cell size, no grid";
}

}  // namespace
