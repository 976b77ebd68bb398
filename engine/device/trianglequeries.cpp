/*
 * Answers geometric questions about single triangles, in space and in the ground plane, without
 * keeping any state. The space test intersects a plane and then checks the three edges; the
 * ground-plane tests use edge side values or barycentric coordinates. They differ in how they
 * treat borders, so they are not interchangeable.
 */
#include "engine/device/trianglequeries.h"

#include <cmath>

namespace TriangleQueries {

Vec3 Normal(const Vec3* t)
{
    Vec3 n = Cross(Sub(t[1], t[0]), Sub(t[2], t[0]));
    const float length = std::sqrt(Dot(n, n));
    // A degenerate triangle has length zero and keeps its zero vector instead of being divided by
    // zero.
    if (length > 0) {
        n.x /= length;
        n.y /= length;
        n.z /= length;
    }
    return n;
}

bool SegmentHitsTriangle(const Vec3* t, const Vec3& start, const Vec3& end, Vec3* hit)
{
    // Plane through the first corner and the three edge planes standing on
    // it; a point in the prism is negative against all three.
    const Vec3 n = Cross(Sub(t[0], t[1]), Sub(t[0], t[2]));
    const float d = -Dot(n, t[0]);
    const Vec3 v = Sub(end, start);
    const float denominator = Dot(n, v);
    // Zero means that the segment runs parallel to the plane or the triangle has no area. The
    // normal needs no unit length, as its scale cancels in the quotient.
    if (denominator == 0 || !std::isfinite(denominator))
        return false;
    const float u = -(Dot(n, start) + d) / denominator;
    // Written as a negated range so that a NaN is refused too.
    if (!(u >= 0 && u <= 1))
        return false;
    const Vec3 p(start.x + v.x * u, start.y + v.y * u, start.z + v.z * u);
    for (int k = 0; k < 3; ++k) {
        const Vec3& a = t[k];
        const Vec3& b = t[(k + 1) % 3];
        // Reversing the winding flips both n and the edge vector, so their product keeps its
        // direction and inside stays negative. A point exactly on an edge gives zero and is
        // refused.
        const Vec3 edgeNormal = Cross(n, Sub(a, b));
        if (!(Dot(edgeNormal, Sub(p, a)) < 0))
            return false;
    }
    if (hit)
        *hit = p;
    return true;
}

bool SegmentCrossesTriangleXZ(const NavEdge2D* edges, const NavEdge2D& s)
{
    const float sx1 = s.EndX(), sz1 = s.EndZ();
    bool startInside = true;
    for (int k = 0; k < 3; ++k) {
        const NavEdge2D& e = edges[k];
        const float atStart = e.Evaluate(s.x0, s.z0);
        const float atEnd = e.Evaluate(sx1, sz1);
        // The segment must pass from the edge's negative to its positive side, and the edge's two
        // ends must lie on opposite sides of the segment's line.
        if (atStart < 0 && atEnd > 0 && s.Evaluate(e.x0, e.z0) * s.Evaluate(e.EndX(), e.EndZ()) < 0)
            return true;
        if (!(atStart >= 0))
            startInside = false;
    }
    return startInside;
}

bool PointInTriangleXZ(const Vec3* t, float x, float z)
{
    const float v0x = t[2].x - t[0].x, v0z = t[2].z - t[0].z;
    const float v1x = t[1].x - t[0].x, v1z = t[1].z - t[0].z;
    const float v2x = x - t[0].x, v2z = z - t[0].z;
    const float d00 = v0x * v0x + v0z * v0z;
    const float d01 = v0x * v1x + v0z * v1z;
    const float d02 = v0x * v2x + v0z * v2z;
    const float d11 = v1x * v1x + v1z * v1z;
    const float d12 = v1x * v2x + v1z * v2z;
    const float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0)
        return false;  // degenerate in the ground plane: nothing is inside
    // u weighs the side to corner 2 and v the side to corner 1. With corners (0,0), (4,0), (0,4),
    // the point (1,1) gives 0.25 and 0.25, inside; (2,2) gives 0.5 and 0.5, whose sum of 1 puts it
    // on the border and so outside.
    const float u = (d11 * d02 - d01 * d12) / denominator;
    const float v = (d00 * d12 - d01 * d02) / denominator;
    return u > 0 && v > 0 && u + v < 1;
}

}  // namespace TriangleQueries
