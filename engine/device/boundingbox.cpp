/*
 * Builds axis-aligned boxes from points or other boxes and tests them against boxes, spheres,
 * segments and triangles. Building goes through Merge, which only widens the range on each axis,
 * while the tests just read min_ and max_. Axis lets the tests loop over components by index, and
 * both segment tests share SegmentHits, differing only in the axes they list.
 */
#include "engine/device/boundingbox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

float Axis(const Vec3& v, int a)
{
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

// The segment test over the listed axes: start inside, else the first face
// entered from outside whose crossing point lies inside the other ranges.
bool SegmentHits(const Vec3& mn, const Vec3& mx, const Vec3& s, const Vec3& e, const int* axes, int n)
{
    // Bounds are inclusive, so a start lying on a face is already a hit.
    bool inside = true;
    for (int i = 0; i < n; ++i) {
        const int a = axes[i];
        if (Axis(s, a) < Axis(mn, a) || Axis(s, a) > Axis(mx, a))
            inside = false;
    }
    if (inside)
        return true;
    for (int i = 0; i < n; ++i) {
        const int a = axes[i];
        const float sa = Axis(s, a), ea = Axis(e, a);
        float plane;
        // Both comparisons are strict, so ea differs from sa and the division below never has a
        // zero divisor.
        if (sa < Axis(mn, a) && Axis(mn, a) < ea)
            plane = Axis(mn, a);
        else if (sa > Axis(mx, a) && Axis(mx, a) > ea)
            plane = Axis(mx, a);
        else
            continue;
        // Fraction of the way to the plane: from -1 to 3 against a minimum of 0, t = 1 / 4 = 0.25.
        // The other axes are then checked at that point.
        const float t = (plane - sa) / (ea - sa);
        bool within = true;
        for (int j = 0; j < n && within; ++j) {
            const int b = axes[j];
            if (b == a)
                continue;
            const float p = Axis(s, b) + t * (Axis(e, b) - Axis(s, b));
            within = p >= Axis(mn, b) && p <= Axis(mx, b);
        }
        if (within)
            return true;
    }
    return false;
}

}  // namespace

void BoundingBox::Set(const Vec3& min, const Vec3& max)
{
    min_ = min;
    max_ = max;
}

void BoundingBox::SetEmpty()
{
    min_ = Vec3(FLT_MAX, FLT_MAX, FLT_MAX);
    max_ = Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

bool BoundingBox::IsEmpty() const
{
    return min_ == Vec3(FLT_MAX, FLT_MAX, FLT_MAX) && max_ == Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void BoundingBox::Merge(const BoundingBox& other)
{
    min_ = Vec3(std::min(min_.x, other.min_.x), std::min(min_.y, other.min_.y), std::min(min_.z, other.min_.z));
    max_ = Vec3(std::max(max_.x, other.max_.x), std::max(max_.y, other.max_.y), std::max(max_.z, other.max_.z));
}

void BoundingBox::Merge(const Vec3& point)
{
    Merge(BoundingBox(point, point));
}

void BoundingBox::FromPoints(const void* points, size_t count, size_t stride)
{
    SetEmpty();
    if (!points || count == 0)
        return;
    const auto* bytes = static_cast<const unsigned char*>(points);
    // Copied bytewise because an arbitrary stride may leave the points unaligned for Vec3.
    Vec3 p;
    std::memcpy(&p, bytes, sizeof p);
    min_ = max_ = p;
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&p, bytes + i * stride, sizeof p);
        Merge(p);
    }
}

bool BoundingBox::IntersectsBox(const Vec3& min, const Vec3& max) const
{
    for (int a = 0; a < 3; ++a) {
        // Ranges overlap when their summed lengths reach the span covering both: 0..2 and 1..4
        // give 5 against 4, a hit, while 0..1 and 3..4 give 2 against 4. The negated test also
        // rejects a NaN extent.
        const float extent = (Axis(max_, a) - Axis(min_, a)) + (Axis(max, a) - Axis(min, a));
        const float span = std::max(Axis(max_, a), Axis(max, a)) - std::min(Axis(min_, a), Axis(min, a));
        if (!(extent >= span))
            return false;
    }
    return true;
}

bool BoundingBox::IntersectsSphere(const Vec3& centre, float radius) const
{
    // Compares the range centre - radius to centre + radius on each axis, so the sphere is treated
    // as its enclosing cube.
    for (int a = 0; a < 3; ++a) {
        if (Axis(centre, a) - radius > Axis(max_, a) || Axis(min_, a) > Axis(centre, a) + radius)
            return false;
    }
    return true;
}

bool BoundingBox::IntersectsSegment(const Vec3& start, const Vec3& end) const
{
    static const int kAxes[3] = {0, 1, 2};
    return SegmentHits(min_, max_, start, end, kAxes, 3);
}

bool BoundingBox::IntersectsSegmentXZ(const Vec3& start, const Vec3& end) const
{
    // Leaving out y makes the box an endless vertical column.
    static const int kAxes[2] = {0, 2};
    return SegmentHits(min_, max_, start, end, kAxes, 2);
}

bool BoundingBox::IntersectsTriangle(const Vec3* triangle) const
{
    if (!triangle)
        return false;
    // With the box centre as origin, the box projects onto an axis as the symmetric range -r to r,
    // so one radius per axis is enough.
    const Vec3 c((min_.x + max_.x) / 2, (min_.y + max_.y) / 2, (min_.z + max_.z) / 2);
    const Vec3 h((max_.x - min_.x) / 2, (max_.y - min_.y) / 2, (max_.z - min_.z) / 2);
    const Vec3 v[3] = {Sub(triangle[0], c), Sub(triangle[1], c), Sub(triangle[2], c)};
    const Vec3 edges[3] = {Sub(v[1], v[0]), Sub(v[2], v[1]), Sub(v[0], v[2])};
    static const Vec3 kBoxAxes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};

    for (const Vec3& e : edges) {
        for (const Vec3& a : kBoxAxes) {
            // An edge parallel to the box axis gives a zero vector; lo, hi and r are then all 0
            // and nothing is separated.
            const Vec3 axis = Cross(e, a);
            const float p0 = Dot(v[0], axis), p1 = Dot(v[1], axis), p2 = Dot(v[2], axis);
            const float lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
            const float r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
            if (lo > r || hi < -r)
                return false;
        }
    }
    for (int a = 0; a < 3; ++a) {
        const float lo = std::min({Axis(v[0], a), Axis(v[1], a), Axis(v[2], a)});
        const float hi = std::max({Axis(v[0], a), Axis(v[1], a), Axis(v[2], a)});
        if (lo > Axis(h, a) || hi < -Axis(h, a))
            return false;
    }
    // Last axis, the triangle's normal; only signs matter, so it stays unnormalised. pmin is the
    // box corner furthest against the normal and pmax the opposite one: the plane meets the box
    // when pmin is not in front and pmax not behind.
    const Vec3 n = Cross(edges[0], edges[1]);
    const Vec3 pmin(n.x > 0 ? -h.x : h.x, n.y > 0 ? -h.y : h.y, n.z > 0 ? -h.z : h.z);
    const Vec3 pmax(-pmin.x, -pmin.y, -pmin.z);
    if (Dot(n, Sub(pmin, v[0])) > 0)
        return false;
    return Dot(n, Sub(pmax, v[0])) >= 0;
}
