#pragma once
#include <vector>

#include "engine/device/navedge2d.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/objectpartition.h"

class DcClump;

// The meshes of entity models in a world (for picking, walking and
// shadows): every atomic of the clumps added, in a box tree of their world
// boxes. The atomics are not owned; their clumps leave through RemoveOwner.
class MeshPartition : public ObjectPartition {
public:
    // False when the clump is listed already or has no atomic.
    bool Add(DcClump* clump);
    // Takes the clump's atomics out of the list and out of the tree at once.
    bool RemoveOwner(const DcClump* clump);
    void Rebuild();

    // Nearest hit of the segment on any mesh, FLT_MAX for none; triangle
    // (optional, three corners) receives the hit face.
    float IntersectSegment(const Vec3& start, const Vec3& end, Vec3* triangle);
    // Whether the ground-plane segment crosses any mesh. With crossings,
    // every crossed mesh adds its (enter, leave) pairs, the pairs ordered by
    // the distance of their first point from start.
    bool TraceSegmentXZ(const Vec3& start, const Vec3& end, std::vector<PointXZ>* crossings);
    void ForEachTriangleInBox(const Vec3& min, const Vec3& max, DcAtomic::TriangleCallback callback, void* user);

    bool IsDirty() const { return Dirty; }
    const std::vector<DcAtomic*>& Atomics() const { return atomics_; }

    bool Dirty = false;

private:
    std::vector<DcAtomic*> atomics_;
};
