#pragma once
#include <memory>
#include <vector>

#include "Vexo/base/vec3.h"

class NavTriangle;

// A node of the navigation mesh's lookup tree. Its children halve its box:
// along z when Axis is 0, along x when it is 1 (Left the lower half, Right
// the upper); the children take the other axis. Boxes are half-open in x
// and z. The triangles are not owned and may include nulls from a file.
class NavTreeNode {
public:
    // Deeper trees are refused on reading.
    static constexpr int kMaxDepth = 40;
    // Built trees stop splitting here: 128 x 128 leaves at most, however
    // small the leaf limit.
    static constexpr int kMaxBuildDepth = 14;

    NavTreeNode(int axis, const Vec3& min, const Vec3& max) : Axis(axis), Min(min), Max(max) {}

    // A new child for the lower (upper = false) or upper half of this box.
    std::unique_ptr<NavTreeNode> Split(bool upper) const;
    // The first containing triangle of this node, then of Left, then Right.
    NavTriangle* FindTriangle(float x, float z) const;
    // Every triangle of the nodes the segment touches, nearest hit first
    // to win: best holds the distance to beat and shrinks with each hit.
    void IntersectSegment(const Vec3& from, const Vec3& to, float* best, Vec3* hit, NavTriangle** found) const;
    // An end point inside the half-open box or a crossing of a face.
    bool SegmentHitsBox(const Vec3& from, const Vec3& to) const;
    // One of the triangle's edges touches the box, or a box edge hits it.
    bool Overlaps(const NavTriangle& t) const;
    // Lists the triangles overlapping the box; splits while more than limit
    // remain and depth allows. The number of nodes built.
    int Build(const std::vector<NavTriangle*>& triangles, int limit, int depth);
    int CountNodes() const;

    int Axis = 0;
    Vec3 Min;
    Vec3 Max;
    std::vector<NavTriangle*> Triangles;
    std::unique_ptr<NavTreeNode> Left;
    std::unique_ptr<NavTreeNode> Right;
};
