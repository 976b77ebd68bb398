// The ground-plane point-in-triangle test against the rule it stands for: a
// point is inside when it lies strictly on the same side of all three edges,
// whatever the winding; the other half of the parallelogram the two edges
// from the first corner span is outside.
#include "engine/device/trianglequeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Which side of the edge a -> b the point lies on (the sign of the cross product).
float Side(const Vec3& a, const Vec3& b, float x, float z)
{
    return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
}

TEST(TriangleQueriesTest, PointInTriangleMeansInsideAllThreeEdges)
{
    const Vec3 right[3] = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 0, 4)};
    struct Case {
        const char* name;
        float x, z;
        bool inside;
    };
    const Case cases[] = {
        {"near the right angle", 1, 1, true},
        {"near the far corner on x", 3.5f, 0.25f, true},
        {"near the far corner on z", 0.25f, 3.5f, true},
        {"just inside the long edge", 1.9f, 1.9f, true},
        {"the parallelogram's other half", 3, 3, false},
        {"just past the long edge", 2.1f, 2.1f, false},
        {"past the long edge near a corner", 3.9f, 0.2f, false},
        {"the parallelogram's fourth corner", 3.99f, 3.99f, false},
        {"on the long edge", 2, 2, false},
        {"on a short edge", 2, 0, false},
        {"a corner", 0, 0, false},
        {"behind the first corner", -1, -1, false},
        {"beside a short edge", -0.5f, 2, false},
    };
    // Every winding and starting corner of the same outline.
    const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    for (const auto& order : orders) {
        const Vec3 t[3] = {right[order[0]], right[order[1]], right[order[2]]};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", corners " + std::to_string(order[0]) + std::to_string(order[1]) +
                         std::to_string(order[2]));
            EXPECT_EQ(TriangleQueries::PointInTriangleXZ(t, c.x, c.z), c.inside);
        }
    }
}

TEST(TriangleQueriesTest, PointInTriangleAgreesWithTheEdgeSidesOverAGrid)
{
    const Vec3 triangles[][3] = {
        {Vec3(-3, 5, 1), Vec3(6, -2, -4), Vec3(2, 0, 7)},
        {Vec3(10, 0, 10), Vec3(-8, 1, 3), Vec3(0, 2, -9)},
        {Vec3(0, 0, 0), Vec3(9, 0, 1), Vec3(8, 0, 2)},  // long and thin
    };
    for (const auto& t : triangles) {
        int inside = 0, outside = 0;
        for (float x = -12; x <= 12; x += 0.37f) {
            for (float z = -12; z <= 12; z += 0.41f) {
                const float s0 = Side(t[0], t[1], x, z), s1 = Side(t[1], t[2], x, z), s2 = Side(t[2], t[0], x, z);
                // Points about on an edge are left to rounding.
                if (std::fabs(s0) < 0.05f || std::fabs(s1) < 0.05f || std::fabs(s2) < 0.05f)
                    continue;
                const bool expected = (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
                (expected ? inside : outside) += 1;
                EXPECT_EQ(TriangleQueries::PointInTriangleXZ(t, x, z), expected) << x << ", " << z;
            }
        }
        EXPECT_GT(inside, 0);
        EXPECT_GT(outside, 0);
    }
}

TEST(TriangleQueriesTest, ADegenerateOutlineHoldsNoPoint)
{
    // In a line on the ground, or a point; the height plays no part.
    const Vec3 line[3] = {Vec3(0, 0, 0), Vec3(2, 5, 2), Vec3(4, -1, 4)};
    const Vec3 point[3] = {Vec3(1, 0, 1), Vec3(1, 3, 1), Vec3(1, 6, 1)};
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f}) {
        EXPECT_FALSE(TriangleQueries::PointInTriangleXZ(line, x, x));
        EXPECT_FALSE(TriangleQueries::PointInTriangleXZ(point, x, x));
    }
}

}  // namespace
