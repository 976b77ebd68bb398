#pragma once
#include <memory>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/boundingbox.h"

// One node of a partition tree. Axis says how its children divide it:
// 0 = they halve its z range, 2 = its x range.
struct PartitionNode {
    using Callback = bool (*)(PartitionNode* node, void* user);

    // callback(node); when it answers true, the left subtree, then the right.
    static void Visit(PartitionNode* node, Callback callback, void* user);
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }

    int32_t Axis = 0;
    BoundingBox Box;
    std::unique_ptr<PartitionNode> Left;
    std::unique_ptr<PartitionNode> Right;
    std::vector<void*> Items;  // not owned
};

// A binary box tree over items (objects, meshes, lights) that answers region
// queries with a few box tests. The root halves z, the next level x, and so
// on; y is never split and siblings overlap by 0.2 around the middle.
class ObjectPartition : public RefCountable {
public:
    // The box of an item; it starts out empty.
    using BoxOf = void (*)(void* item, BoundingBox* box);

    ObjectPartition() = default;
    ~ObjectPartition() override = default;

    // Builds the tree from items[0..count); entries placed in the tree are
    // set to null, items overlapping no node are left out. Returns the
    // number of nodes built.
    int Build(void** items, int count, int leafLimit, const BoundingBox& rootBox, BoxOf boxOf, int depthLimit);
    void Clear() { root_.reset(); }
    // Takes item out of every leaf now, so that queries never hand out an
    // item that left the partition since the last build.
    bool RemoveItem(const void* item);

    // Region walks: a node whose box fails the test is skipped with its
    // subtree; the callback runs for nodes with items, and false stops the
    // walk below that node. True when any callback answered true.
    bool VisitBox(const Vec3& min, const Vec3& max, PartitionNode::Callback callback, void* user) const;
    bool VisitSegmentXZ(const Vec3& start, const Vec3& end, PartitionNode::Callback callback, void* user) const;
    bool VisitSegment(const Vec3& start, const Vec3& end, PartitionNode::Callback callback, void* user) const;
    bool VisitSphere(const Vec3& centre, float radius, PartitionNode::Callback callback, void* user) const;

    // Adds to out, which holds count of its n places, what pick(item) gives
    // (null: nothing) for each item of the nodes the sphere reaches, in walk
    // order, until out is full; answers the new count.
    template <class T, class Pick>
    int CollectInSphere(const Vec3& centre, float radius, T** out, int n, int count, Pick pick) const;

    PartitionNode* Root() const { return root_.get(); }

private:
    std::unique_ptr<PartitionNode> root_;
};

template <class T, class Pick>
int ObjectPartition::CollectInSphere(const Vec3& centre, float radius, T** out, int n, int count, Pick pick) const
{
    struct Collect {
        Pick& pick;
        T** out;
        int n;
        int count;
    };
    Collect c{pick, out, n, count};
    const PartitionNode::Callback collect = [](PartitionNode* node, void* user) {
        Collect& c = *static_cast<Collect*>(user);
        for (void* item : node->Items) {
            if (c.count >= c.n)
                return false;
            if (T* picked = c.pick(item))
                c.out[c.count++] = picked;
        }
        return c.count < c.n;
    };
    VisitSphere(centre, radius, collect, &c);
    return c.count;
}
