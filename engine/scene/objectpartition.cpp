/*
 * Builds a binary tree of boxes over untyped item pointers and walks the parts of it that meet a
 * region. BuildNode splits from the root down, then fits the boxes again from the leaves up, so a
 * node's final box encloses the boxes of the items below it. The Visit methods for boxes, segments
 * and spheres share one recursive walk and differ only in the box test they pass in. Items sit in
 * leaves only, and the tree holds plain pointers that it neither owns nor reads itself.
 */
#include "engine/scene/objectpartition.h"

#include <algorithm>

namespace {

// Deep enough for any tree worth building, and a bound on the recursion.
constexpr int kDepthCap = 32;

// Claims from items whatever overlaps the node's region and nulls those entries, so what is left
// over remains for the sibling. On entry the node's Box is the region to fill; on return it is the
// fitted box.
int BuildNode(PartitionNode* node, void** items, int count, int leafLimit, ObjectPartition::BoxOf boxOf, int depth)
{
    node->Left.reset();
    node->Right.reset();
    node->Items.clear();
    if (count <= 0 || leafLimit <= 0)
        return 0;
    std::vector<void*> taken;
    for (int i = 0; i < count; ++i) {
        if (!items[i])
            continue;
        BoundingBox box;
        boxOf(items[i], &box);
        if (box.IntersectsBox(node->Box.Min(), node->Box.Max())) {
            taken.push_back(items[i]);
            items[i] = nullptr;
        }
    }
    int built = 1;
    if (static_cast<int>(taken.size()) > leafLimit && depth >= 2) {
        auto left = std::make_unique<PartitionNode>();
        auto right = std::make_unique<PartitionNode>();
        Vec3 lmax = node->Box.Max();
        Vec3 rmin = node->Box.Min();
        // A z range of 0 to 10 has its middle at 5, so the left half ends at 5.1 and the right
        // half begins at 4.9.
        if (node->Axis == 0) {
            const float mid = (node->Box.Min().z + node->Box.Max().z) / 2;
            lmax.z = mid + 0.1f;
            rmin.z = mid - 0.1f;
        } else {
            const float mid = (node->Box.Min().x + node->Box.Max().x) / 2;
            lmax.x = mid + 0.1f;
            rmin.x = mid - 0.1f;
        }
        left->Box.Set(node->Box.Min(), lmax);
        right->Box.Set(rmin, node->Box.Max());
        left->Axis = right->Axis = node->Axis == 0 ? 2 : 0;
        const int n = static_cast<int>(taken.size());
        // The left half goes first and nulls what it takes from the shared array. An item across
        // the middle therefore lands in the left subtree only.
        built += BuildNode(left.get(), taken.data(), n, leafLimit, boxOf, depth - 1);
        built += BuildNode(right.get(), taken.data(), n, leafLimit, boxOf, depth - 1);
        auto empty = [](const std::unique_ptr<PartitionNode>& c) {
            return c->Items.empty() && !c->Left && !c->Right;
        };
        // The region is replaced by the union of the children's fitted boxes. Without this, an
        // item reaching beyond its half would be missed by queries that touch only the part
        // outside.
        BoundingBox box;
        if (!empty(left)) {
            box.Merge(left->Box);
            node->Left = std::move(left);
        }
        if (!empty(right)) {
            box.Merge(right->Box);
            node->Right = std::move(right);
        }
        node->Box = box;
        return built;
    }
    // A leaf's box is the union of its items' whole boxes and can be larger or smaller than the
    // region it was given.
    BoundingBox box;
    for (void* item : taken) {
        BoundingBox b;
        boxOf(item, &b);
        box.Merge(b);
    }
    node->Box = box;
    node->Items = std::move(taken);
    return built;
}

// Searches the whole tree rather than following boxes, so it works even when the item has moved
// since the build. Boxes and nodes stay as they are; a leaf left without items is passed over by
// Walk.
bool RemoveFrom(PartitionNode* node, const void* item)
{
    if (!node)
        return false;
    bool found = false;
    auto it = std::remove(node->Items.begin(), node->Items.end(), item);
    if (it != node->Items.end()) {
        node->Items.erase(it, node->Items.end());
        found = true;
    }
    found |= RemoveFrom(node->Left.get(), item);
    found |= RemoveFrom(node->Right.get(), item);
    return found;
}

template <class Test>
bool Walk(PartitionNode* node, const Test& test, PartitionNode::Callback callback, void* user)
{
    if (!node || !test(node->Box))
        return false;
    bool any = false;
    if (!node->Items.empty()) {
        // A false answer skips the children of this node, but the callers above go on to their
        // other branches. A callback that wants to end the entire query has to keep its own flag.
        const bool more = callback(node, user);
        any = more;
        if (!more)
            return any;
    }
    // The |= operator doesn't short-circuit, so the right subtree is walked whatever the left one
    // answered.
    any |= Walk(node->Left.get(), test, callback, user);
    any |= Walk(node->Right.get(), test, callback, user);
    return any;
}

}  // namespace

// Unlike the region walks, this calls back for nodes without items too, and tests no box.
void PartitionNode::Visit(PartitionNode* node, Callback callback, void* user)
{
    if (!node || !callback(node, user))
        return;
    Visit(node->Left.get(), callback, user);
    Visit(node->Right.get(), callback, user);
}

int ObjectPartition::Build(void** items, int count, int leafLimit, const BoundingBox& rootBox, BoxOf boxOf,
                           int depthLimit)
{
    // The old tree goes before the arguments are checked, so a refused build leaves an empty
    // partition.
    Clear();
    if (!items || !boxOf)
        return 0;
    root_ = std::make_unique<PartitionNode>();
    root_->Axis = 0;
    root_->Box = rootBox;
    return BuildNode(root_.get(), items, count, leafLimit, boxOf, std::min(depthLimit, kDepthCap));
}

bool ObjectPartition::RemoveItem(const void* item)
{
    return RemoveFrom(root_.get(), item);
}

bool ObjectPartition::VisitBox(const Vec3& min, const Vec3& max, PartitionNode::Callback callback, void* user) const
{
    return Walk(root_.get(), [&](const BoundingBox& b) { return b.IntersectsBox(min, max); }, callback, user);
}

bool ObjectPartition::VisitSegmentXZ(const Vec3& start, const Vec3& end, PartitionNode::Callback callback,
                                     void* user) const
{
    // Tests x and z only, so height doesn't keep a node out, whereas VisitSegment tests the full
    // box.
    return Walk(root_.get(), [&](const BoundingBox& b) { return b.IntersectsSegmentXZ(start, end); }, callback,
                user);
}

bool ObjectPartition::VisitSegment(const Vec3& start, const Vec3& end, PartitionNode::Callback callback,
                                   void* user) const
{
    return Walk(root_.get(), [&](const BoundingBox& b) { return b.IntersectsSegment(start, end); }, callback, user);
}

bool ObjectPartition::VisitSphere(const Vec3& centre, float radius, PartitionNode::Callback callback,
                                  void* user) const
{
    return Walk(root_.get(), [&](const BoundingBox& b) { return b.IntersectsSphere(centre, radius); }, callback,
                user);
}
