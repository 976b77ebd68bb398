#pragma once
#include <cstdint>

#include "Vexo/base/vec3.h"
#include "engine/device/navedge2d.h"

// One triangle of the navigation mesh, wound so that its normal points up
// (positive y). It keeps its planes, ground-plane edges, centroid and edge
// midpoints precomputed, the neighbours across its edges AB, BC, CA (null
// is a wall), and the fields one path search keeps per triangle.
class NavTriangle {
public:
    NavTriangle(const Vec3& a, const Vec3& b, const Vec3& c) { Setup(a, b, c); }

    // Planes, edges, centroid and midpoints from the corners; no neighbours.
    void Setup(const Vec3& a, const Vec3& b, const Vec3& c);

    // (x, z) on the inner side of every edge or on one. A triangle with no
    // upward-facing area (clockwise or degenerate) contains nothing.
    bool Contains(float x, float z) const;
    bool Contains(const Vec3& p) const { return Contains(p.x, p.z); }
    // y moved onto the plane; nothing for a vertical plane.
    void ProjectToPlane(Vec3& p) const;
    // The segment meets the plane strictly inside the triangle.
    bool IntersectSegment(const Vec3& from, const Vec3& to, Vec3* hit) const;
    // Where the ground segment from s along v leaves the triangle: 2 when it
    // leaves through an edge (neighbour, edge index and point written), 1
    // when its end lies inside, 0 otherwise.
    int CrossEdge(const PointXZ& s, const PointXZ& v, NavTriangle** neighbour, int* edge, PointXZ* point) const;
    // q pulled to 0.9 of the way from the centroid to where it leaves;
    // false when q was inside.
    bool ClampInside(PointXZ& q) const;
    // q pushed at least 0.001 to the inner side of edge k; false when it
    // already was.
    bool PushOffEdge(int k, PointXZ& q) const;
    // The movement v from p turned along wall edge k; p clamped inside.
    bool SlideAlongEdge(int k, PointXZ& p, PointXZ& v) const;
    // Edge k of this triangle and one edge of other share both corners
    // within tolerance: that edge's index, else -1.
    int MatchEdge(int k, const NavTriangle& other, float tolerance) const;

    const Vec3& Vertex(int i) const { return vertices_[i]; }
    const Vec3& Normal() const { return normal_; }
    const Vec3& Centroid() const { return centroid_; }
    const Vec3& EdgeMidpoint(int k) const { return midpoints_[k]; }
    // |mid AB - mid BC|, |mid BC - mid CA|, |mid CA - mid AB| by index.
    float MidpointDistance(int i) const { return midDistances_[i]; }
    const NavEdge2D& Edge(int k) const { return edges_[k]; }
    NavTriangle* Neighbour(int k) const { return neighbours_[k]; }
    void SetNeighbour(int k, NavTriangle* t) { neighbours_[k] = t; }
    // The slot of t among the neighbours, or -1.
    int IndexOfNeighbour(const NavTriangle* t) const;

    // Path-search fields, valid while SearchId is the search's own.
    uint32_t SearchId = 0xFFFFFFFFu;
    float G = 0;
    float H = 0;
    bool Open = false;
    int EntryEdge = 0;
    int HeapIndex = -1;

private:
    // Plane value a x + b y + c z + d.
    float PlaneValue(const Vec3& p) const;
    float EdgePlaneValue(int k, const Vec3& p) const;

    Vec3 vertices_[3];
    Vec3 normal_;
    float d_ = 0;
    Vec3 edgeNormals_[3];
    float edgeD_[3] = {0, 0, 0};
    Vec3 centroid_;
    NavEdge2D edges_[3];
    NavTriangle* neighbours_[3] = {nullptr, nullptr, nullptr};
    Vec3 midpoints_[3];
    float midDistances_[3] = {0, 0, 0};
};
