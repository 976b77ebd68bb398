/*
 * Keeps a flat list of atomics and a box tree over them, and answers segment, ground-plane and box
 * queries. Add and RemoveOwner edit the list and set Dirty; each query first calls Rebuild, which
 * renews the tree only when Dirty is set. The query then fills a walk record on the stack and
 * hands it to a tree walk, whose node callback rejects atomics by bounding sphere before the
 * costlier mesh test. Results come back through the record, which also remembers the atomics
 * already tried.
 */
#include "engine/scene/meshpartition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/device/boundingsphere.h"
#include "engine/scene/dcclump.h"

namespace {

constexpr int kLeafLimit = 10;
// The root counts as level 10 and a node splits only from level 2 up, so the tree has at most ten
// levels. The last level may hold more than kLeafLimit items.
constexpr int kDepthLimit = 10;

void AtomicBox(void* item, BoundingBox* box) { static_cast<DcAtomic*>(item)->GetWorldBoundingBox(*box); }

BoundingSphere WorldSphere(const DcAtomic* atomic)
{
    BoundingSphere sphere;
    atomic->GetWorldBoundingSphere(sphere);
    return sphere;
}

// An atomic overlapping several leaves is visited once per query.
struct Walk {
    // Searched linearly, so the cost of a query grows with the number of atomics it meets.
    std::vector<const DcAtomic*> seen;
    bool First(const DcAtomic* atomic)
    {
        if (std::find(seen.begin(), seen.end(), atomic) != seen.end())
            return false;
        seen.push_back(atomic);
        return true;
    }
};

struct SegmentWalk : Walk {
    Vec3 start, end;
    Vec3* triangle;
    float best = FLT_MAX;
};

// Answers true even after a hit: leaves come in tree order, not by distance, so a nearer face may
// still lie in a later one.
bool SegmentNode(PartitionNode* node, void* user)
{
    SegmentWalk& w = *static_cast<SegmentWalk*>(user);
    for (void* item : node->Items) {
        const DcAtomic* atomic = static_cast<const DcAtomic*>(item);
        if (!atomic || !w.First(atomic))
            continue;
        const BoundingSphere sphere = WorldSphere(atomic);
        if (sphere.IsEmpty() || !sphere.IntersectSegment(w.start, w.end, nullptr))
            continue;
        Vec3 corners[3];
        const float d = atomic->IntersectRay(w.start, w.end, corners);
        // Hits at 7, 3 and 5 leave best at 3 with the corners of that face. The corners are copied
        // only on an improvement, so the caller's triangle stays untouched when nothing is hit.
        if (d < w.best) {
            w.best = d;
            if (w.triangle)
                std::copy(corners, corners + 3, w.triangle);
        }
    }
    return true;
}

// Height is ignored: from (0, 9, 0) to the point (3, 4) is 5.
float DistanceXZ(const PointXZ& p, const Vec3& from) { return std::hypot(p.x - from.x, p.z - from.z); }

struct TraceWalk : Walk {
    Vec3 start, end;
    std::vector<PointXZ>* crossings;
    float minimum = FLT_MAX;
    bool done = false;
};

bool TraceNode(PartitionNode* node, void* user)
{
    TraceWalk& w = *static_cast<TraceWalk*>(user);
    for (void* item : node->Items) {
        // False ends the walk only below the current node, so the flag makes leaves in other
        // branches give up at their first item.
        if (w.done)
            return false;
        DcAtomic* atomic = static_cast<DcAtomic*>(item);
        if (!atomic || !w.First(atomic))
            continue;
        const BoundingSphere sphere = WorldSphere(atomic);
        if (sphere.IsEmpty() || !sphere.IntersectsSegmentXZ(w.start, w.end))
            continue;
        const int flags = atomic->IntersectSegmentXZ(w.start, w.end);
        if (flags == 0)
            continue;
        // Without a list one touched mesh settles the answer; a minimum of 0 is what makes
        // TraceSegmentXZ report true.
        if (!w.crossings) {
            w.minimum = 0;
            w.done = true;
            return false;
        }
        std::vector<PointXZ> own;
        // An end of the segment inside the mesh stands in for the missing edge crossing. A segment
        // that starts inside and leaves through one edge thus gives the pair (start, crossing).
        if (flags & DcAtomic::kStartInside)
            own.push_back({w.start.x, w.start.z});
        atomic->CollectEdgeCrossings(w.start, w.end, own);
        if (flags & DcAtomic::kEndInside)
            own.push_back({w.end.x, w.end.z});
        if (own.empty())
            continue;
        w.minimum = std::min(w.minimum, DistanceXZ(own[0], w.start));
        std::vector<PointXZ>& out = *w.crossings;
        for (size_t i = 0; i < own.size(); i += 2) {
            const size_t n = std::min<size_t>(2, own.size() - i);
            const float d = DistanceXZ(own[i], w.start);
            size_t at = 0;
            // With pairs at distances 2 and 8 in the list, a new pair at 5 goes in at index 2.
            // Equal distances keep the earlier pair first.
            while (at < out.size() && DistanceXZ(out[at], w.start) <= d)
                at += 2;
            // Steps of two can pass the end of a list of odd length: with three points the index
            // reaches 4 and is brought back to 3.
            at = std::min(at, out.size());
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), own.begin() + static_cast<std::ptrdiff_t>(i),
                       own.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
    }
    return true;
}

struct BoxWalk : Walk {
    Vec3 min, max;
    DcAtomic::TriangleCallback callback;
    void* user;
};

bool BoxNode(PartitionNode* node, void* user)
{
    BoxWalk& w = *static_cast<BoxWalk*>(user);
    const BoundingBox box(w.min, w.max);
    for (void* item : node->Items) {
        const DcAtomic* atomic = static_cast<const DcAtomic*>(item);
        if (!atomic || !w.First(atomic))
            continue;
        const BoundingSphere sphere = WorldSphere(atomic);
        if (!sphere.IsEmpty() && box.IntersectsSphere(sphere.Centre(), sphere.Radius()))
            atomic->ForEachTriangleInBox(w.min, w.max, w.callback, w.user);
    }
    return true;
}

}  // namespace

bool MeshPartition::Add(DcClump* clump)
{
    if (!clump || clump->GetAtomicCount() == 0)
        return false;
    DcAtomic* first = clump->GetAtomic(0);
    // One atomic stands for the whole clump, because Add lists all of a clump's atomics in one go.
    if (std::find(atomics_.begin(), atomics_.end(), first) != atomics_.end() && first->GetClump() == clump)
        return false;
    for (int i = 0; i < clump->GetAtomicCount(); ++i)
        atomics_.push_back(clump->GetAtomic(static_cast<uint32_t>(i)));
    Dirty = true;
    return true;
}

// Asks every listed atomic for its clump, so it must run while the atomics still exist and still
// belong to the clump.
bool MeshPartition::RemoveOwner(const DcClump* clump)
{
    bool removed = false;
    for (auto it = atomics_.begin(); it != atomics_.end();) {
        if ((*it)->GetClump() == clump) {
            // Comes before the erase, which makes the iterator's element invalid.
            RemoveItem(*it);
            it = atomics_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        Dirty = true;
    return removed;
}

// World boxes are read here and not again until the next build. An atomic that moves afterwards
// keeps its old place in the tree until Dirty is set.
void MeshPartition::Rebuild()
{
    if (!Dirty)
        return;
    Dirty = false;
    if (atomics_.empty()) {
        Clear();
        return;
    }
    // The root must cover every atomic with a box, since Build leaves out items that don't overlap
    // it.
    BoundingBox root;
    for (DcAtomic* atomic : atomics_) {
        BoundingBox b;
        atomic->GetWorldBoundingBox(b);
        if (!b.IsEmpty())
            root.Merge(b);
    }
    // Build sets the entries it places to null, so it gets a copy and atomics_ stays whole.
    std::vector<void*> items(atomics_.begin(), atomics_.end());
    Build(items.data(), static_cast<int>(items.size()), kLeafLimit, root, AtomicBox, kDepthLimit);
}

float MeshPartition::IntersectSegment(const Vec3& start, const Vec3& end, Vec3* triangle)
{
    // Meshes added since the last build are found too.
    Rebuild();
    SegmentWalk w;
    w.start = start;
    w.end = end;
    w.triangle = triangle;
    VisitSegment(start, end, SegmentNode, &w);
    return w.best;
}

// The list is not emptied first, so points already in it take part in the ordering.
bool MeshPartition::TraceSegmentXZ(const Vec3& start, const Vec3& end, std::vector<PointXZ>* crossings)
{
    Rebuild();
    TraceWalk w;
    w.start = start;
    w.end = end;
    w.crossings = crossings;
    VisitSegmentXZ(start, end, TraceNode, &w);
    return w.minimum < FLT_MAX;
}

void MeshPartition::ForEachTriangleInBox(const Vec3& min, const Vec3& max, DcAtomic::TriangleCallback callback,
                                         void* user)
{
    Rebuild();
    BoxWalk w;
    w.min = min;
    w.max = max;
    w.callback = callback;
    w.user = user;
    VisitBox(min, max, BoxNode, &w);
}
