/*
 * Precomputes the geometry of one walkable triangle, then answers 3-D plane tests for segments and
 * ground-plane edge tests for walking. Setup fills what the other methods read and clears the
 * neighbour links, so links have to be set after it. CrossEdge finds where a movement leaves;
 * ClampInside runs it from the centroid, and SlideAlongEdge combines that with PushOffEdge to turn
 * a blocked movement along a wall.
 */
#include "engine/world/navtriangle.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/fxvec.h"

using namespace fxvec;

void NavTriangle::Setup(const Vec3& a, const Vec3& b, const Vec3& c)
{
    vertices_[0] = a;
    vertices_[1] = b;
    vertices_[2] = c;
    // Not normalised, so plane values are scaled distances: their sign and ratios are usable,
    // their size is not.
    normal_ = Cross(Sub(a, b), Sub(a, c));
    d_ = -Dot(normal_, a);
    for (int k = 0; k < 3; ++k) {
        const Vec3& p = vertices_[k];
        const Vec3& q = vertices_[(k + 1) % 3];
        // Points out of the triangle, which is why inner points have negative edge plane values.
        edgeNormals_[k] = Cross(normal_, Sub(p, q));
        edgeD_[k] = -Dot(edgeNormals_[k], p);
        edges_[k] = NavEdge2D::FromPoints(p.x, p.z, q.x, q.z);
        midpoints_[k] = Mul(Add(p, q), 0.5f);
        neighbours_[k] = nullptr;
    }
    centroid_ = Mul(Add(Add(a, b), c), 1.0f / 3.0f);
    for (int k = 0; k < 3; ++k)
        midDistances_[k] = Length(Sub(midpoints_[k], midpoints_[(k + 1) % 3]));
    SearchId = 0xFFFFFFFFu;
    HeapIndex = -1;
}

float NavTriangle::PlaneValue(const Vec3& p) const
{
    return Dot(normal_, p) + d_;
}

float NavTriangle::EdgePlaneValue(int k, const Vec3& p) const
{
    return Dot(edgeNormals_[k], p) + edgeD_[k];
}

bool NavTriangle::Contains(float x, float z) const
{
    if (!(normal_.y > 0))
        return false;
    for (const NavEdge2D& e : edges_)
        if (e.Classify(x, z, 0) == 1)
            return false;
    return true;
}

void NavTriangle::ProjectToPlane(Vec3& p) const
{
    if (normal_.y == 0)
        return;
    p.y = -(normal_.x * p.x + normal_.z * p.z + d_) / normal_.y;
}

bool NavTriangle::IntersectSegment(const Vec3& from, const Vec3& to, Vec3* hit) const
{
    const Vec3 dir = Sub(to, from);
    const float m = Dot(normal_, dir);
    if (m == 0)
        return false;
    // Both terms carry the same normal scale, which cancels. Falling from y = 5 to -5 onto a flat
    // triangle at y = 0 with normal (0, 1, 0) gives -5 / -10 = 0.5.
    const float t = -PlaneValue(from) / m;
    if (!(t >= 0 && t <= 1))
        return false;
    const Vec3 p = Add(from, Mul(dir, t));
    for (int k = 0; k < 3; ++k)
        if (!(EdgePlaneValue(k, p) < 0))
            return false;
    if (hit)
        *hit = p;
    return true;
}

// Classify yields 2 on the inner side of an edge, 1 on the outer side and 0 on its line. The
// outputs are written only when 2 is returned, and each may be null.
int NavTriangle::CrossEdge(const PointXZ& s, const PointXZ& v, NavTriangle** neighbour, int* edge,
                           PointXZ* point) const
{
    const float ex = s.x + v.x, ez = s.z + v.z;
    int counted = 0;
    for (int k = 0; k < 3; ++k) {
        const int a = edges_[k].Classify(ex, ez, 0);
        if (a == 2) {
            ++counted;
            continue;
        }
        const int b = edges_[k].Classify(s.x, s.z, 0);
        // A movement that starts beyond this edge can't leave through it; an end exactly on the
        // line still counts as inside.
        if (b == 1) {
            if (a == 0)
                ++counted;
            continue;
        }
        // Running along the edge's line is no exit, but it isn't counted either, so the result is
        // 0 unless another edge is crossed.
        if (a == 0 && b == 0)
            continue;
        PointXZ x;
        const int r = edges_[k].Intersect(s.x, s.z, v.x, v.z, &x.x, &x.z);
        if (r == 2 || r == 3) {
            if (neighbour)
                *neighbour = neighbours_[k];
            if (edge)
                *edge = k;
            if (point)
                *point = x;
            return 2;
        }
    }
    return counted == 3 ? 1 : 0;
}

bool NavTriangle::ClampInside(PointXZ& q) const
{
    const PointXZ c{centroid_.x, centroid_.z};
    PointXZ x;
    const int r = CrossEdge(c, PointXZ{q.x - c.x, q.z - c.z}, nullptr, nullptr, &x);
    if (r == 1)
        return false;
    // The margin keeps the point off the edge: with the centroid at x = 0 and the exit at x = 10,
    // q lands at x = 9. Without a clear exit q falls back to the centroid.
    if (r == 2)
        q = PointXZ{c.x + 0.9f * (x.x - c.x), c.z + 0.9f * (x.z - c.z)};
    else
        q = c;
    return true;
}

bool NavTriangle::PushOffEdge(int k, PointXZ& q) const
{
    const NavEdge2D& e = edges_[k];
    const float d = e.SignedDistance(q.x, q.z);
    if (d > 0.001f)
        return false;
    const float length = std::sqrt(e.dx * e.dx + e.dz * e.dz);
    if (!(length > 0))
        return false;
    // From outside, the push covers the distance to the edge plus the margin: d = -0.25 moves
    // 0.251 and ends 0.001 inside. A point already within the margin moves 0.001 further in.
    const float by = d <= 0 ? std::max(0.001f, std::fabs(d - 0.001f)) : std::max(0.001f, d);
    q.x += e.dz / length * by;
    q.z += -e.dx / length * by;
    return true;
}

bool NavTriangle::SlideAlongEdge(int k, PointXZ& p, PointXZ& v) const
{
    const NavEdge2D& e = edges_[k];
    const float length = std::sqrt(e.dx * e.dx + e.dz * e.dz);
    const float ux = length > 0 ? e.dx / length : 0, uz = length > 0 ? e.dz / length : 0;
    // The part of v parallel to the wall: along an edge in the x direction, v = (3, 4) keeps 3 and
    // loses the 4. A zero-length edge has no direction and stops the movement.
    const float along = ux * v.x + uz * v.z;
    PointXZ q{p.x + ux * along, p.z + uz * along};
    PointXZ clamped = p;
    ClampInside(clamped);
    PushOffEdge(k, q);
    v = PointXZ{q.x - p.x, q.z - p.z};
    // Assigned last because q and v are both measured from the old p.
    p = clamped;
    return true;
}

int NavTriangle::MatchEdge(int k, const NavTriangle& other, float tolerance) const
{
    const Vec3& p = vertices_[k];
    const Vec3& q = vertices_[(k + 1) % 3];
    auto near = [tolerance](const Vec3& a, const Vec3& b) { return Length(Sub(a, b)) < tolerance; };
    for (int j = 0; j < 3; ++j) {
        const Vec3& r = other.vertices_[j];
        const Vec3& s = other.vertices_[(j + 1) % 3];
        // Two triangles with the same winding run through a shared edge in opposite directions, so
        // the second pairing is the usual match. The comparison is strict: a tolerance of 0
        // matches nothing.
        if ((near(p, r) && near(q, s)) || (near(p, s) && near(q, r)))
            return j;
    }
    return -1;
}

// Passing null finds the first wall edge.
int NavTriangle::IndexOfNeighbour(const NavTriangle* t) const
{
    for (int k = 0; k < 3; ++k)
        if (neighbours_[k] == t)
            return k;
    return -1;
}
