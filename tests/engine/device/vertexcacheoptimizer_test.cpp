// The vertex-cache optimiser: triangle order only, ties in input order, and
// a miss rate that an independent cache simulation confirms.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <vector>

#include "engine/device/vertexcacheoptimizer.h"

namespace {

// Misses of a 32-entry LRU cache fed the corners in order.
int SimulatedMisses(const std::vector<int>& indices, size_t size = 32)
{
    std::deque<int> cache;
    int misses = 0;
    for (int v : indices) {
        auto at = std::find(cache.begin(), cache.end(), v);
        if (at != cache.end()) {
            cache.erase(at);
        } else {
            ++misses;
            if (cache.size() == size)
                cache.pop_back();
        }
        cache.push_front(v);
    }
    return misses;
}

std::vector<std::vector<int>> Triangles(const std::vector<int>& indices)
{
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        out.push_back({indices[i], indices[i + 1], indices[i + 2]});
    return out;
}

bool ShareVertex(const std::vector<int>& a, const std::vector<int>& b)
{
    for (int x : a)
        if (std::find(b.begin(), b.end(), x) != b.end())
            return true;
    return false;
}

// A grid of n x n quads, two triangles each.
std::vector<int> Grid(int n)
{
    std::vector<int> indices;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    return indices;
}

}  // namespace

TEST(VertexCacheOptimizer, SmallGroupsAndResults)
{
    struct Case {
        const char* name;
        std::vector<int> input;
        int result;
        std::vector<int> expected;  // empty: the input unchanged
    };
    const Case cases[] = {
        {"one triangle", {4, 2, 7}, 0, {4, 2, 7}},
        // Two pairs of edge neighbours, listed A, B, C, D (A-C and B-D share
        // edges): A wins the tie, then its neighbour C comes before B.
        {"edge neighbour follows", {0, 1, 2, 3, 4, 5, 2, 1, 7, 5, 4, 6}, 0, {0, 1, 2, 2, 1, 7, 3, 4, 5, 5, 4, 6}},
        {"equal scores keep input order", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"empty group", {}, 2, {}},
        {"largest index -1", {-1, -1, -1}, 2, {-1, -1, -1}},
        {"negative index", {0, -2, 1}, 1, {0, -2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> list = c.input;
        VertexCacheOptimizer optimizer;
        EXPECT_EQ(optimizer.Optimize(list), c.result);
        EXPECT_EQ(list, c.expected.empty() ? c.input : c.expected);
    }
}

TEST(VertexCacheOptimizer, KeepsEveryTriangleWithItsCornerOrder)
{
    std::vector<int> list = Grid(12);
    std::mt19937 random(7);
    auto triangles = Triangles(list);
    std::shuffle(triangles.begin(), triangles.end(), random);
    list.clear();
    for (auto& t : triangles)
        list.insert(list.end(), t.begin(), t.end());
    const std::vector<int> before = list;
    VertexCacheOptimizer optimizer;
    ASSERT_EQ(optimizer.Optimize(list), 0);
    auto a = Triangles(before), b = Triangles(list);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);  // a permutation of whole triangles, corners not rotated
}

TEST(VertexCacheOptimizer, StripOrderStaysConnected)
{
    // A strip: triangle i uses vertices i, i+1, i+2.
    std::vector<int> list;
    for (int i = 0; i < 40; ++i)
        list.insert(list.end(), {i, i + 1, i + 2});
    VertexCacheOptimizer optimizer;
    ASSERT_EQ(optimizer.Optimize(list), 0);
    const auto t = Triangles(list);
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_TRUE(ShareVertex(t[i - 1], t[i])) << "triangle " << i;
}

TEST(VertexCacheOptimizer, ShuffledGridMissesFewerThanItsInput)
{
    std::vector<int> list = Grid(100);
    auto triangles = Triangles(list);
    std::mt19937 random(11);
    std::shuffle(triangles.begin(), triangles.end(), random);
    list.clear();
    for (auto& t : triangles)
        list.insert(list.end(), t.begin(), t.end());
    const int before = SimulatedMisses(list);
    VertexCacheOptimizer optimizer;
    ASSERT_EQ(optimizer.Optimize(list), 0);
    const int after = SimulatedMisses(list);
    const double triangleCount = static_cast<double>(triangles.size());
    EXPECT_LT(after, before);
    // A good order comes near one miss per triangle on a grid; a shuffled one near three.
    EXPECT_LT(after / triangleCount, 1.0);
    EXPECT_GT(before / triangleCount, 2.0);
    EXPECT_EQ(optimizer.GetMisses(), after);  // its own cache is the same LRU
}
