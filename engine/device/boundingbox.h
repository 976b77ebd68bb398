#pragma once
#include <cstddef>

#include "Vexo/base/vec3.h"

// An axis-aligned box for culling, picking and partitions. The empty box has
// min = +FLT_MAX and max = -FLT_MAX, so merging anything into it gives that.
class BoundingBox {
public:
    BoundingBox() { SetEmpty(); }
    BoundingBox(const Vec3& min, const Vec3& max) : min_(min), max_(max) {}

    void Set(const Vec3& min, const Vec3& max);
    void SetEmpty();
    void Reset() { SetEmpty(); }
    // Only the exact sentinels count as empty.
    bool IsEmpty() const;
    void Merge(const BoundingBox& other);
    void Merge(const Vec3& point);
    // Points read stride bytes apart; null or count 0 gives the empty box.
    void FromPoints(const void* points, size_t count, size_t stride);

    // Touching counts as overlap for boxes, spheres and triangles.
    bool IntersectsBox(const Vec3& min, const Vec3& max) const;
    bool IntersectsSphere(const Vec3& centre, float radius) const;
    // Only faces the segment enters from outside count; a segment ending on a
    // face plane does not cross it. A start inside the box is a hit.
    bool IntersectsSegment(const Vec3& start, const Vec3& end) const;
    bool IntersectsSegmentXZ(const Vec3& start, const Vec3& end) const;
    // Separating-axis test; the corners are three Vec3 in a row.
    bool IntersectsTriangle(const Vec3* triangle) const;

    const Vec3& Min() const { return min_; }
    const Vec3& Max() const { return max_; }

private:
    Vec3 min_;
    Vec3 max_;
};
