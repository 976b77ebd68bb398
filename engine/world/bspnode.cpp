/*
 * Sorts faces into a tree of boxes and packs each leaf's faces by vertex tank. On the way down a
 * node claims faces from its parent's list and halves its box; on the way up it refits the box to
 * what it really holds. Faces are handed over rather than shared, so a face that crosses a cut
 * still ends in one leaf.
 */
#include "engine/world/bspnode.h"

#include <algorithm>

namespace {

float& AxisOf(Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

int BspNode::Split(std::vector<BspBuildFace>& list, int limit, int depth)
{
    Faces.clear();
    FaceTanks.clear();
    Children[0].reset();
    Children[1].reset();
    // Faces that stay in list are shifted forward in order, so the next sibling sees just what
    // this node did not take.
    auto keep = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (Box.IntersectsTriangle(it->Corners))
            Faces.push_back(*it);
        else
            *keep++ = *it;
    }
    list.erase(keep, list.end());

    int count = 1;
    // A negative limit counts as 0; cast directly it would become a huge number and prevent any
    // cut.
    if (Faces.size() > static_cast<size_t>(std::max(limit, 0)) && depth < kMaxDepth) {
        // SplitAxis is the cut that made this node, so the next cut takes the other axis: z under
        // the builder's root, then x, and so on. y is never cut.
        const int axis = SplitAxis == 0 ? 2 : 0;
        const uint32_t code = SplitAxis == 0 ? 2 : 0;
        Vec3 lo = Box.Min(), hi = Box.Max();
        const float middle = (AxisOf(lo, axis) + AxisOf(hi, axis)) / 2;
        bool kept = false;
        for (int slot = 0; slot < 2; ++slot) {
            auto child = std::make_unique<BspNode>();
            child->SplitAxis = code;
            Vec3 min = lo, max = hi;
            // The halves overlap by 0.2 around the middle: 0 to 10 gives 0 to 5.1 and 4.9 to 10. A
            // face touching both goes to slot 0, which is asked first.
            if (slot == 0)
                AxisOf(max, axis) = middle + 0.1f;
            else
                AxisOf(min, axis) = middle - 0.1f;
            child->Box.Set(min, max);
            const int below = child->Split(Faces, limit, depth + 1);
            if (child->IsEmpty())
                continue;
            count += below;
            Children[slot] = std::move(child);
            kept = true;
        }
        if (kept)
            Faces.clear();
    }

    // The box is replaced only now, because the children's boxes were cut from the loose one.
    if (!Faces.empty()) {
        Box.FromPoints(Faces.front().Corners, 3, sizeof(Vec3));
        for (const BspBuildFace& face : Faces)
            for (const Vec3& corner : face.Corners)
                Box.Merge(corner);
        MakeFaceTanks();
    } else if (Children[0] || Children[1]) {
        BoundingBox around;
        for (const auto& child : Children) {
            if (!child)
                continue;
            around.Merge(child->Box.Min());
            around.Merge(child->Box.Max());
        }
        Box = around;
    }
    return count;
}

void BspNode::MakeFaceTanks()
{
    // Groups in the order of their first face; a group too big for one
    // face tank's u16 count continues in another.
    std::vector<uint16_t> order;
    for (const BspBuildFace& face : Faces)
        if (std::find(order.begin(), order.end(), face.Tank) == order.end())
            order.push_back(face.Tank);
    for (uint16_t tank : order) {
        BspBuildFaceTank* current = nullptr;
        for (const BspBuildFace& face : Faces) {
            if (face.Tank != tank)
                continue;
            if (!current || current->FaceCount() == kMaxFacesPerTank) {
                FaceTanks.emplace_back();
                // The pointer is renewed after each emplace_back, which may move the older
                // entries.
                current = &FaceTanks.back();
                current->Tank = tank;
            }
            current->Indices.insert(current->Indices.end(), face.Indices, face.Indices + 3);
        }
    }
}
