/*
 * Narrows point and segment queries on the navigation mesh to a few triangles by means of a binary
 * tree of boxes. Building filters a list of triangles against a node's box, hands the result to
 * two half boxes and empties it once a child is kept, so a built tree holds triangles in its
 * leaves only. Queries test the box first and skip the whole subtree on a miss. A triangle that
 * crosses a split plane can be listed under both halves.
 */
#include "engine/world/navtreenode.h"

#include "engine/scene/fxvec.h"
#include "engine/world/navtriangle.h"

using namespace fxvec;

// Height is never divided: both halves keep the full y range, so floors above one another share
// the same boxes.
std::unique_ptr<NavTreeNode> NavTreeNode::Split(bool upper) const
{
    Vec3 mn = Min, mx = Max;
    if (Axis == 0) {
        const float mid = (Min.z + Max.z) * 0.5f;
        (upper ? mn.z : mx.z) = mid;
    } else {
        const float mid = (Min.x + Max.x) * 0.5f;
        (upper ? mn.x : mx.x) = mid;
    }
    return std::make_unique<NavTreeNode>(Axis == 0 ? 1 : 0, mn, mx);
}

NavTriangle* NavTreeNode::FindTriangle(float x, float z) const
{
    // The negated form also rejects NaN. As the upper bound is excluded, a point on a split plane
    // belongs to the upper half: with x halved from 0 to 10, x = 5 goes to Right.
    if (!(Min.x <= x && x < Max.x && Min.z <= z && z < Max.z))
        return nullptr;
    for (NavTriangle* t : Triangles)
        if (t && t->Contains(x, z))
            return t;
    if (Left)
        if (NavTriangle* t = Left->FindTriangle(x, z))
            return t;
    return Right ? Right->FindTriangle(x, z) : nullptr;
}

void NavTreeNode::IntersectSegment(const Vec3& from, const Vec3& to, float* best, Vec3* hit,
                                   NavTriangle** found) const
{
    if (!SegmentHitsBox(from, to))
        return;
    for (NavTriangle* t : Triangles) {
        Vec3 p;
        if (!t || !t->IntersectSegment(from, to, &p))
            continue;
        const float d = Length(Sub(p, from));
        // Strictly nearer only, so meeting the same triangle again in another leaf changes
        // nothing.
        if (d < *best) {
            *best = d;
            *hit = p;
            *found = t;
        }
    }
    if (Left)
        Left->IntersectSegment(from, to, best, hit, found);
    if (Right)
        Right->IntersectSegment(from, to, best, hit, found);
}

bool NavTreeNode::SegmentHitsBox(const Vec3& from, const Vec3& to) const
{
    auto inside = [this](const Vec3& p) {
        return Min.x <= p.x && p.x < Max.x && Min.y <= p.y && p.y < Max.y && Min.z <= p.z && p.z < Max.z;
    };
    if (inside(from) || inside(to))
        return true;
    const float a[3] = {from.x, from.y, from.z};
    const float b[3] = {to.x, to.y, to.z};
    const float lo[3] = {Min.x, Min.y, Min.z};
    const float hi[3] = {Max.x, Max.y, Max.z};
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        if (d == 0)
            continue;
        for (const float plane : {lo[axis], hi[axis]}) {
            // The fraction of the segment at which it reaches the face: x from -5 to 15 against a
            // face at 0 gives 5 / 20 = 0.25.
            const float t = (plane - a[axis]) / d;
            if (!(t >= 0 && t <= 1))
                continue;
            bool within = true;
            for (int o = 0; o < 3 && within; ++o) {
                if (o == axis)
                    continue;
                const float v = a[o] + t * (b[o] - a[o]);
                within = v >= lo[o] && v <= hi[o];
            }
            if (within)
                return true;
        }
    }
    return false;
}

bool NavTreeNode::Overlaps(const NavTriangle& t) const
{
    for (int k = 0; k < 3; ++k)
        if (SegmentHitsBox(t.Vertex(k), t.Vertex((k + 1) % 3)))
            return true;
    const Vec3 c[8] = {Vec3(Min.x, Min.y, Min.z), Vec3(Max.x, Min.y, Min.z), Vec3(Max.x, Min.y, Max.z),
                       Vec3(Min.x, Min.y, Max.z), Vec3(Min.x, Max.y, Min.z), Vec3(Max.x, Max.y, Min.z),
                       Vec3(Max.x, Max.y, Max.z), Vec3(Min.x, Max.y, Max.z)};
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // Catches a triangle so large that its edges all pass outside the box while its surface cuts
    // through it.
    for (const auto& e : kEdges)
        if (t.IntersectSegment(c[e[0]], c[e[1]], nullptr))
            return true;
    return false;
}

int NavTreeNode::Build(const std::vector<NavTriangle*>& triangles, int limit, int depth)
{
    Triangles.clear();
    Left.reset();
    Right.reset();
    for (NavTriangle* t : triangles)
        if (t && Overlaps(*t))
            Triangles.push_back(t);
    int built = 1;
    // The depth cap is needed because splitting may never reach the limit: three triangles sharing
    // a corner all overlap whichever box holds that corner, so a limit of 2 would recurse forever.
    if (static_cast<int>(Triangles.size()) <= limit || depth >= kMaxBuildDepth)
        return built;
    for (const bool upper : {false, true}) {
        std::unique_ptr<NavTreeNode> child = Split(upper);
        const int n = child->Build(Triangles, limit, depth + 1);
        // A child that has split has an empty list of its own, so its children are checked too; a
        // child with nothing at all is dropped and not counted.
        if (!child->Triangles.empty() || child->Left || child->Right) {
            built += n;
            (upper ? Right : Left) = std::move(child);
        }
    }
    // Must wait until both children have filtered this list. When neither was kept, the triangles
    // stay here.
    if (Left || Right)
        Triangles.clear();
    return built;
}

int NavTreeNode::CountNodes() const
{
    return 1 + (Left ? Left->CountNodes() : 0) + (Right ? Right->CountNodes() : 0);
}
