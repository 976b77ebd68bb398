#pragma once
#include "Vexo/base/vec3.h"
#include "engine/device/navedge2d.h"

// Triangle tests shared by the mesh, collision-tree and walk queries.
namespace TriangleQueries {

// Unit normal of (P1 - P0) x (P2 - P0); zero for a degenerate triangle.
Vec3 Normal(const Vec3* triangle);

// Segment against triangle: the plane crossing must lie on the segment
// (0 <= t <= 1, ends included) and strictly inside all three edges. hit
// (optional) receives the crossing point. Either winding works.
bool SegmentHitsTriangle(const Vec3* triangle, const Vec3& start, const Vec3& end, Vec3* hit);

// The ground-plane segment touches the triangle given by its three edges
// (P0->P1, P1->P2, P2->P0): an edge crossed from its negative side, or a
// start on the non-negative side of every edge.
bool SegmentCrossesTriangleXZ(const NavEdge2D* triangleEdges, const NavEdge2D& segment);

// (x, z) strictly inside the triangle's ground-plane outline, by barycentric
// coordinates, whatever the winding.
bool PointInTriangleXZ(const Vec3* triangle, float x, float z);

}  // namespace TriangleQueries
