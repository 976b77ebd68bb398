#pragma once
#include <cstddef>

#include "Vexo/base/vec3.h"

// A sphere for culling and picking; a negative radius means empty.
class BoundingSphere {
public:
    BoundingSphere() = default;
    BoundingSphere(const Vec3& centre, float radius) : centre_(centre), radius_(radius) {}

    void Set(const Vec3& centre, float radius);
    void Reset();
    bool IsEmpty() const { return radius_ < 0; }
    // The smallest sphere holding both.
    void Merge(const BoundingSphere& other);
    // Centre = mean of the points, radius = the farthest of them.
    void FromPoints(const void* points, size_t count, size_t stride);

    // Spheres meet only when the radii sum strictly exceeds the centres' distance.
    bool IntersectsSphere(const Vec3& centre, float radius) const;
    // distance (optional) receives how far from start the segment enters;
    // 0 when it starts inside.
    bool IntersectSegment(const Vec3& start, const Vec3& end, float* distance) const;
    bool IntersectsSegmentXZ(const Vec3& start, const Vec3& end) const;
    // True when the triangle's closest point lies within the radius (touching counts).
    bool IntersectsTriangle(const Vec3* triangle) const;

    const Vec3& Centre() const { return centre_; }
    float Radius() const { return radius_; }

private:
    Vec3 centre_;
    float radius_ = -1;
};
