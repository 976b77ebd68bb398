/*
 * Builds bounding spheres from points or by merging, and tests them against spheres, segments and
 * triangles. FromPoints starts from the Reset state and keeps it when there is no input; Merge
 * treats an empty sphere as adding nothing. Sphere and segment tests use strict comparisons, so
 * mere touching is a miss, while the triangle test accepts it.
 */
#include "engine/device/boundingsphere.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// d is an offset from a, not a second end point.
Vec3 Lerp(const Vec3& a, const Vec3& d, float t)
{
    return Vec3(a.x + d.x * t, a.y + d.y * t, a.z + d.z * t);
}

// The point of triangle abc nearest to p (by Voronoi regions).
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    // d1 to d6 project p, seen from a, b and c in turn, onto ab and ac; their signs pick the
    // region.
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Vec3 bp = Sub(p, b);
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc, vb and va are unscaled weights of c, b and a; one at or below 0 puts p beyond the
    // opposite edge. On ab, d1 = 1 and d3 = -3 give the point 1/4 along.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return Lerp(a, ab, d1 / (d1 - d3));
    const Vec3 cp = Sub(p, c);
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return Lerp(a, ac, d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return Lerp(b, Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float sum = va + vb + vc;
    if (!(sum != 0))  // degenerate triangle: nearest corner
        return a;
    const float v = vb / sum, w = vc / sum;
    return Vec3(a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w, a.z + ab.z * v + ac.z * w);
}

}  // namespace

void BoundingSphere::Set(const Vec3& centre, float radius)
{
    centre_ = centre;
    radius_ = radius;
}

void BoundingSphere::Reset()
{
    // The radius is -1 because 0 is a real result: FromPoints gives it for a single point.
    centre_ = Vec3();
    radius_ = -1;
}

void BoundingSphere::Merge(const BoundingSphere& other)
{
    if (other.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    const Vec3 diff = Sub(centre_, other.centre_);
    const float d = std::sqrt(Dot(diff, diff));
    if (radius_ > other.radius_ + d)
        return;
    if (other.radius_ > radius_ + d) {
        *this = other;
        return;
    }
    if (!(d > 0))  // same centre and radius
        return;
    // The new sphere just spans both: radius 1 at x = 0 and radius 1 at x = 4 give r = 3, centred
    // at 4 - 4 * (2 / 4) = 2.
    const float r = (d + radius_ + other.radius_) / 2;
    centre_ = Lerp(other.centre_, diff, (r - other.radius_) / d);
    radius_ = r;
}

void BoundingSphere::FromPoints(const void* points, size_t count, size_t stride)
{
    Reset();
    if (!points || count == 0)
        return;
    // Two passes: the mean of the points becomes the centre, then the furthest point from it sets
    // the radius. Points 0, 0 and 3 on a line give centre 1 and radius 2, which encloses them but
    // is not the smallest fit.
    const auto* bytes = static_cast<const unsigned char*>(points);
    Vec3 sum, p;
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&p, bytes + i * stride, sizeof p);
        sum = Vec3(sum.x + p.x, sum.y + p.y, sum.z + p.z);
    }
    const float n = static_cast<float>(count);
    centre_ = Vec3(sum.x / n, sum.y / n, sum.z / n);
    float r2 = 0;
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&p, bytes + i * stride, sizeof p);
        const Vec3 d = Sub(p, centre_);
        r2 = std::max(r2, Dot(d, d));
    }
    radius_ = std::sqrt(r2);
}

bool BoundingSphere::IntersectsSphere(const Vec3& centre, float radius) const
{
    const Vec3 d = Sub(centre, centre_);
    return radius_ + radius > std::sqrt(Dot(d, d));
}

bool BoundingSphere::IntersectSegment(const Vec3& start, const Vec3& end, float* distance) const
{
    const Vec3 dir = Sub(end, start);
    const float l2 = Dot(dir, dir);
    if (!(l2 > 0))
        return false;
    const Vec3 cs = Sub(centre_, start);
    // k / l2 is where the centre projects along the segment. Outside 0..1 the nearest point is an
    // end, so only the ends are tested and a hit reports distance 0.
    const float k = Dot(cs, dir);
    const float r2 = radius_ * radius_;
    if (!(k > 0 && k < l2)) {
        const Vec3 ce = Sub(centre_, end);
        if (Dot(cs, cs) < r2 || Dot(ce, ce) < r2) {
            if (distance)
                *distance = 0;
            return true;
        }
        return false;
    }
    const float disc = k * k - (Dot(cs, cs) - r2) * l2;
    if (!(disc > 0))
        return false;
    // Length from start to the entry point: start 0, end 10, centre 4 and radius 1 give k = 40,
    // disc = 100 and (40 - 10) / 10 = 3. It is left unwritten on a miss.
    if (distance)
        *distance = (k - std::sqrt(disc)) / std::sqrt(l2);
    return true;
}

bool BoundingSphere::IntersectsSegmentXZ(const Vec3& start, const Vec3& end) const
{
    const float dx = end.x - start.x, dz = end.z - start.z;
    const float l2 = dx * dx + dz * dz;
    if (!(l2 > 0))
        return false;
    // The same test with y dropped, so the sphere acts as a vertical cylinder of its full radius.
    const float cx = centre_.x - start.x, cz = centre_.z - start.z;
    const float k = cx * dx + cz * dz;
    const float r2 = radius_ * radius_;
    const float cs2 = cx * cx + cz * cz;
    if (k > 0 && k < l2)
        return k * k - (cs2 - r2) * l2 > 0;
    const float ex = centre_.x - end.x, ez = centre_.z - end.z;
    return r2 > cs2 || r2 > ex * ex + ez * ez;
}

bool BoundingSphere::IntersectsTriangle(const Vec3* triangle) const
{
    // The empty check must come first: a radius of -1 squares to 1 below and would act like a real
    // one.
    if (!triangle || IsEmpty())
        return false;
    const Vec3 q = ClosestOnTriangle(centre_, triangle[0], triangle[1], triangle[2]);
    const Vec3 d = Sub(q, centre_);
    return Dot(d, d) <= radius_ * radius_;
}
