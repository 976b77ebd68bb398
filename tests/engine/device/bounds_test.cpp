#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Vexo/base/random15.h"
#include "engine/device/boundingbox.h"
#include "engine/device/boundingsphere.h"

namespace {

float Get(const Vec3& v, int a)
{
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

// Reference for box-triangle: clip the triangle by the six planes of the
// box (Sutherland-Hodgman); anything left means they overlap.
bool ClipOverlap(const Vec3& mn, const Vec3& mx, const Vec3* tri)
{
    std::vector<Vec3> poly(tri, tri + 3);
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const float limit = side == 0 ? Get(mn, axis) : Get(mx, axis);
            auto inside = [&](const Vec3& p) { return side == 0 ? Get(p, axis) >= limit : Get(p, axis) <= limit; };
            std::vector<Vec3> out;
            for (size_t i = 0; i < poly.size(); ++i) {
                const Vec3& a = poly[i];
                const Vec3& b = poly[(i + 1) % poly.size()];
                if (inside(a))
                    out.push_back(a);
                if (inside(a) != inside(b)) {
                    const float t = (limit - Get(a, axis)) / (Get(b, axis) - Get(a, axis));
                    out.push_back(Vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
                }
            }
            poly.swap(out);
            if (poly.empty())
                return false;
        }
    }
    return true;
}

float SegmentDistance2(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = Sub(b, a);
    float t = Dot(Sub(p, a), ab) / Dot(ab, ab);
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec3 q(a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t);
    const Vec3 d = Sub(p, q);
    return Dot(d, d);
}

// Reference for sphere-triangle: the plane distance when the projection
// falls inside, else the nearest edge.
float TriangleDistance2(const Vec3& p, const Vec3* t)
{
    const Vec3 n = Cross(Sub(t[1], t[0]), Sub(t[2], t[0]));
    const float nn = Dot(n, n);
    const float d = Dot(Sub(p, t[0]), n) / nn;
    const Vec3 q(p.x - n.x * d, p.y - n.y * d, p.z - n.z * d);
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const Vec3 e = Sub(t[(i + 1) % 3], t[i]);
        if (Dot(Cross(e, Sub(q, t[i])), n) < 0)
            inside = false;
    }
    if (inside)
        return d * d * nn;
    return std::min({SegmentDistance2(p, t[0], t[1]), SegmentDistance2(p, t[1], t[2]), SegmentDistance2(p, t[2], t[0])});
}

// A box for the randomised checks, with the box a little smaller and a little
// larger than it: a case that meets the one and not the other is too close to
// touching for float arithmetic and is not judged.
struct JudgedBox {
    static constexpr float kMargin = 1e-3f;
    Vec3 min{-0.5f, -0.4f, -0.6f};
    Vec3 max{0.7f, 0.5f, 0.4f};
    BoundingBox box{min, max};
    Vec3 shrunkMin{min.x + kMargin, min.y + kMargin, min.z + kMargin};
    Vec3 shrunkMax{max.x - kMargin, max.y - kMargin, max.z - kMargin};
    Vec3 grownMin{min.x - kMargin, min.y - kMargin, min.z - kMargin};
    Vec3 grownMax{max.x + kMargin, max.y + kMargin, max.z + kMargin};
};

// A coordinate in -2..2, around the judged box.
float RandomCoord(Random15& random)
{
    return (random.Next() - 16384) / 8192.0f;
}

const Vec3 kZero(0, 0, 0);
const Vec3 kOne(1, 1, 1);

// Two boxes merge into the box around both: on every axis the lower of the
// two minima and the higher of the two maxima, whichever box holds each.
TEST(BoundingBoxTest, MergeTakesEachAxisExtremesFromEitherBox)
{
    struct Case {
        Vec3 aMin, aMax, bMin, bMax, min, max;
    } cases[] = {
        {Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 3, 4), Vec3(5, 6, 7), Vec3(0, 0, 0), Vec3(5, 6, 7)},
        {Vec3(0, -5, 2), Vec3(9, 1, 3), Vec3(-1, 0, -4), Vec3(2, 8, 2.5f), Vec3(-1, -5, -4), Vec3(9, 8, 3)},
        {Vec3(-3, 2, -1), Vec3(-2, 4, 6), Vec3(-7, -2, 0), Vec3(1, 3, 1), Vec3(-7, -2, -1), Vec3(1, 4, 6)},
    };
    for (const Case& c : cases) {
        for (bool swap : {false, true}) {
            SCOPED_TRACE(swap ? "b merged into a" : "a merged into b");
            BoundingBox merged(swap ? c.aMin : c.bMin, swap ? c.aMax : c.bMax);
            merged.Merge(BoundingBox(swap ? c.bMin : c.aMin, swap ? c.bMax : c.aMax));
            EXPECT_EQ(merged.Min(), c.min);
            EXPECT_EQ(merged.Max(), c.max);
        }
    }
}

TEST(BoundingBoxTest, EmptyAndMerge)
{
    BoundingBox empty;
    EXPECT_TRUE(empty.IsEmpty());
    BoundingBox box(kZero, kOne);
    BoundingBox merged = box;
    merged.Merge(empty);
    EXPECT_EQ(merged.Min(), kZero);
    EXPECT_EQ(merged.Max(), kOne);
    empty.Merge(box);
    EXPECT_EQ(empty.Min(), kZero);
    EXPECT_EQ(empty.Max(), kOne);

    // One point: min = max, and still not empty.
    BoundingBox point;
    point.Merge(Vec3(2, 3, 4));
    EXPECT_FALSE(point.IsEmpty());
    EXPECT_EQ(point.Min(), point.Max());
    point.Reset();
    EXPECT_TRUE(point.IsEmpty());

    const float pts[] = {1, 5, -2, 99, -3, 0, 4, 99};  // stride 16: x y z + padding
    BoundingBox from;
    from.FromPoints(pts, 2, 16);
    EXPECT_EQ(from.Min(), Vec3(-3, 0, -2));
    EXPECT_EQ(from.Max(), Vec3(1, 5, 4));
    from.FromPoints(nullptr, 3, 12);
    EXPECT_TRUE(from.IsEmpty());
    from.FromPoints(pts, 0, 16);
    EXPECT_TRUE(from.IsEmpty());
}

TEST(BoundingBoxTest, OverlapCases)
{
    const BoundingBox unit(kZero, kOne);
    struct Case {
        const char* name;
        Vec3 min, max;
        bool expected;
    };
    const Case boxes[] = {
        {"touching [1,2]", kOne, Vec3(2, 2, 2), true},
        {"apart on x", Vec3(1.01f, 0, 0), Vec3(2, 1, 1), false},
        {"inside", Vec3(0.2f, 0.2f, 0.2f), Vec3(0.3f, 0.3f, 0.3f), true},
        {"around", Vec3(-1, -1, -1), Vec3(2, 2, 2), true},
    };
    for (const Case& c : boxes)
        EXPECT_EQ(unit.IntersectsBox(c.min, c.max), c.expected) << c.name;

    EXPECT_TRUE(unit.IntersectsSphere(Vec3(2, 0.5f, 0.5f), 1)) << "touching";
    EXPECT_FALSE(unit.IntersectsSphere(Vec3(2.01f, 0.5f, 0.5f), 1));
}

TEST(BoundingBoxTest, SegmentCases)
{
    const BoundingBox unit(kZero, kOne);
    struct Case {
        const char* name;
        Vec3 s, e;
        bool expected;
    };
    const Case cases[] = {
        {"through the min x face", Vec3(-1, 0.5f, 0.5f), Vec3(2, 0.5f, 0.5f), true},
        {"through the max x face", Vec3(2, 0.5f, 0.5f), Vec3(-1, 0.5f, 0.5f), true},
        {"ends on the min x plane", Vec3(-1, 0.5f, 0.5f), Vec3(0, 0.5f, 0.5f), false},
        {"ends on the max y plane", Vec3(0.5f, 3, 0.5f), Vec3(0.5f, 1, 0.5f), false},
        {"wholly inside", Vec3(0.2f, 0.2f, 0.2f), Vec3(0.8f, 0.8f, 0.8f), true},
        {"passes beside", Vec3(-1, 2, 0.5f), Vec3(2, 2, 0.5f), false},
        {"through the z faces", Vec3(0.5f, 0.5f, -5), Vec3(0.5f, 0.5f, 5), true},
        {"points away", Vec3(-1, 0.5f, 0.5f), Vec3(-2, 0.5f, 0.5f), false},
        // A face's edges belong to it, at either end of each other axis.
        {"along the min x face's top edge", Vec3(-1, 1, 0.5f), Vec3(2, 1, 0.5f), true},
        {"along the min x face's bottom edge", Vec3(-1, 0, 0.5f), Vec3(2, 0, 0.5f), true},
        {"along the max x face's far z edge", Vec3(2, 0.5f, 1), Vec3(-1, 0.5f, 1), true},
        {"along the min y face's near z edge", Vec3(0.5f, -1, 0), Vec3(0.5f, 2, 0), true},
        {"through a corner", Vec3(-1, 1, 1), Vec3(2, 1, 1), true},
        {"just above the top edge", Vec3(-1, 1.001f, 0.5f), Vec3(2, 1.001f, 0.5f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unit.IntersectsSegment(c.s, c.e), c.expected) << c.name;

    // XZ ignores height.
    EXPECT_TRUE(unit.IntersectsSegmentXZ(Vec3(-1, 50, 0.5f), Vec3(2, 50, 0.5f)));
    EXPECT_FALSE(unit.IntersectsSegmentXZ(Vec3(-1, 0.5f, 3), Vec3(2, 0.5f, 3)));
    EXPECT_TRUE(unit.IntersectsSegmentXZ(Vec3(-1, 50, 1), Vec3(2, 50, 1))) << "along the far z edge";
    EXPECT_TRUE(unit.IntersectsSegmentXZ(Vec3(1, 50, -1), Vec3(1, 50, 2))) << "along the far x edge";
}

// Slanted segments, which the table above (all along one axis) does not
// have: the crossing point on a face is where the segment is on the other
// axes at that moment. Judged against the slab method; cases too close to
// touching for float arithmetic are not judged.
TEST(BoundingBoxTest, SlantedSegmentsAgreeWithTheSlabMethod)
{
    // Whether the segment s..e meets the box, over the axes listed.
    const auto slabs = [](const Vec3& mn, const Vec3& mx, const Vec3& s, const Vec3& e, std::vector<int> axes) {
        const auto at = [](const Vec3& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); };
        float t0 = 0.0f, t1 = 1.0f;
        for (int a : axes) {
            const float d = at(e, a) - at(s, a);
            if (std::fabs(d) < 1e-6f) {
                if (at(s, a) < at(mn, a) || at(s, a) > at(mx, a))
                    return false;
                continue;
            }
            float ta = (at(mn, a) - at(s, a)) / d, tb = (at(mx, a) - at(s, a)) / d;
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1)
                return false;
        }
        return true;
    };
    Random15 random(11);
    auto coord = [&] { return RandomCoord(random); };
    const JudgedBox judged;
    struct Form {
        const char* name;
        std::vector<int> axes;
        bool (BoundingBox::*test)(const Vec3&, const Vec3&) const;
    };
    const Form forms[] = {
        {"3-D", {0, 1, 2}, &BoundingBox::IntersectsSegment},
        {"XZ", {0, 2}, &BoundingBox::IntersectsSegmentXZ},
    };
    for (const Form& form : forms) {
        int hits = 0, misses = 0;
        for (int n = 0; n < 10000; ++n) {
            const Vec3 s(coord(), coord(), coord()), end(coord(), coord(), coord());
            const bool surely = slabs(judged.shrunkMin, judged.shrunkMax, s, end, form.axes);
            if (surely != slabs(judged.grownMin, judged.grownMax, s, end, form.axes))
                continue;
            ASSERT_EQ((judged.box.*form.test)(s, end), surely) << form.name << " case " << n;
            (surely ? hits : misses)++;
        }
        EXPECT_GT(hits, 1000) << form.name;
        EXPECT_GT(misses, 1000) << form.name;
    }
}

TEST(BoundingBoxTest, TriangleAgreesWithClipping)
{
    Random15 random(7);
    auto coord = [&] { return RandomCoord(random); };
    const JudgedBox judged;
    int hits = 0, misses = 0;
    for (int n = 0; n < 10000; ++n) {
        Vec3 tri[3];
        for (Vec3& v : tri)
            v = Vec3(coord(), coord(), coord());
        // Cases too close to touching for float arithmetic are not judged.
        const bool surely = ClipOverlap(judged.shrunkMin, judged.shrunkMax, tri);
        const bool maybe = ClipOverlap(judged.grownMin, judged.grownMax, tri);
        if (surely != maybe)
            continue;
        ASSERT_EQ(judged.box.IntersectsTriangle(tri), surely) << "case " << n;
        (surely ? hits : misses)++;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

TEST(BoundingSphereTest, BasicCases)
{
    BoundingSphere s;
    EXPECT_TRUE(s.IsEmpty());
    const float pts[] = {0, 0, 0, 2, 0, 0};
    s.FromPoints(pts, 2, 12);
    EXPECT_EQ(s.Centre(), Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(s.Radius(), 1);
    s.FromPoints(nullptr, 2, 12);
    EXPECT_TRUE(s.IsEmpty());

    const BoundingSphere unit(kZero, 1);
    EXPECT_FALSE(unit.IntersectsSphere(Vec3(2, 0, 0), 1)) << "radius-1 spheres 2 apart do not meet";
    EXPECT_TRUE(unit.IntersectsSphere(Vec3(1.99f, 0, 0), 1));
}

TEST(BoundingSphereTest, MergeCases)
{
    BoundingSphere a(kZero, 1);
    a.Merge(BoundingSphere());
    EXPECT_EQ(a.Radius(), 1);
    BoundingSphere empty;
    empty.Merge(a);
    EXPECT_EQ(empty.Radius(), 1);
    BoundingSphere same = a;
    same.Merge(a);
    EXPECT_EQ(same.Centre(), kZero);
    EXPECT_EQ(same.Radius(), 1);
    BoundingSphere inner(Vec3(0.1f, 0, 0), 0.2f);
    BoundingSphere big = a;
    big.Merge(inner);
    EXPECT_EQ(big.Radius(), 1);
    inner.Merge(a);
    EXPECT_EQ(inner.Radius(), 1);
    BoundingSphere left(Vec3(-2, 0, 0), 1);
    left.Merge(BoundingSphere(Vec3(2, 0, 0), 1));
    EXPECT_NEAR(left.Centre().x, 0, 1e-6f);
    EXPECT_FLOAT_EQ(left.Radius(), 3);
}

// Two spheres apart, of different sizes: the merge is the smallest sphere
// through both far sides, whichever of the two takes in the other.
TEST(BoundingSphereTest, MergeOfUnequalSpheresReachesBothFarSides)
{
    struct Case {
        Vec3 aCentre;
        float aRadius;
        Vec3 bCentre;
        float bRadius;
        Vec3 centre;
        float radius;
    } cases[] = {
        {Vec3(-2, 0, 0), 1, Vec3(3, 0, 0), 2, Vec3(1, 0, 0), 4},
        {Vec3(0, 0, 0), 3, Vec3(0, 4, 0), 1, Vec3(0, 1, 0), 4},
        {Vec3(1, 1, 1), 0.5f, Vec3(1, 1, -3), 1.5f, Vec3(1, 1, -1.5f), 3},
    };
    for (const Case& c : cases) {
        for (bool swap : {false, true}) {
            SCOPED_TRACE(testing::Message() << "radius " << c.aRadius << " with " << c.bRadius << (swap ? ", swapped" : ""));
            BoundingSphere merged(swap ? c.bCentre : c.aCentre, swap ? c.bRadius : c.aRadius);
            merged.Merge(BoundingSphere(swap ? c.aCentre : c.bCentre, swap ? c.aRadius : c.bRadius));
            EXPECT_NEAR(merged.Centre().x, c.centre.x, 1e-5f);
            EXPECT_NEAR(merged.Centre().y, c.centre.y, 1e-5f);
            EXPECT_NEAR(merged.Centre().z, c.centre.z, 1e-5f);
            EXPECT_NEAR(merged.Radius(), c.radius, 1e-5f);
        }
    }
}

TEST(BoundingSphereTest, SegmentCases)
{
    const BoundingSphere s(kZero, 1);
    float distance = -1;
    EXPECT_TRUE(s.IntersectSegment(Vec3(-3, 0, 0), Vec3(3, 0, 0), &distance));
    EXPECT_NEAR(distance, 2, 1e-5f);
    // Start inside with the centre behind it: distance 0.
    distance = -1;
    EXPECT_TRUE(s.IntersectSegment(Vec3(0.5f, 0, 0), Vec3(3, 0, 0), &distance));
    EXPECT_EQ(distance, 0);
    EXPECT_FALSE(s.IntersectSegment(Vec3(-3, 2, 0), Vec3(3, 2, 0), nullptr));
    EXPECT_FALSE(s.IntersectSegment(Vec3(1, 1, 1), Vec3(1, 1, 1), nullptr)) << "zero length";
    EXPECT_TRUE(s.IntersectsSegmentXZ(Vec3(-3, 40, 0), Vec3(3, 40, 0)));
    EXPECT_FALSE(s.IntersectsSegmentXZ(Vec3(-3, 0, 1), Vec3(3, 0, 1))) << "tangent is not within";
    EXPECT_TRUE(s.IntersectsSegmentXZ(Vec3(0.2f, 0, 0), Vec3(5, 0, 0)));
}

TEST(BoundingSphereTest, TriangleAgreesWithReference)
{
    Random15 random(11);
    auto coord = [&] { return (random.Next() - 16384) / 8192.0f; };
    int hits = 0, misses = 0;
    for (int n = 0; n < 10000; ++n) {
        Vec3 tri[3];
        for (Vec3& v : tri)
            v = Vec3(coord(), coord(), coord());
        const Vec3 n1 = Cross(Sub(tri[1], tri[0]), Sub(tri[2], tri[0]));
        if (Dot(n1, n1) < 1e-4f)
            continue;  // nearly degenerate
        const Vec3 centre(coord() / 2, coord() / 2, coord() / 2);
        const float radius = 0.05f + random.Next() / 32767.0f;
        const float d = std::sqrt(TriangleDistance2(centre, tri));
        if (std::fabs(d - radius) < 1e-3f)
            continue;
        const BoundingSphere s(centre, radius);
        ASSERT_EQ(s.IntersectsTriangle(tri), d < radius) << "case " << n;
        (d < radius ? hits : misses)++;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
    EXPECT_FALSE(BoundingSphere().IntersectsTriangle(nullptr));
}

}  // namespace
