/*
 * Keeps one record per light, with the box it reaches, and finds the lights that touch a sphere.
 * Add and Remove change the record list and set Dirty; Rebuild then makes the tree from that list.
 * CollectLights only searches the tree, so Rebuild has to run before newly added lights can be
 * found. While a World is set, a light's EntityLightOwner points to it until the light or the
 * partition goes.
 */
#include "engine/scene/entitylightpartition.h"

#include <algorithm>

#include "engine/scene/dclight.h"
#include "engine/scene/worldbase.h"

namespace {

constexpr int kLeafLimit = 8;
constexpr int kDepthLimit = 10;

void RecordBox(void* item, BoundingBox* box)
{
    *box = static_cast<const EntityLightPartition::Record*>(item)->Box;
}

}  // namespace

EntityLightPartition::~EntityLightPartition()
{
    // The lights outlive the world: they must not leave it later.
    for (const auto& record : Records)
        if (World && record->Light->EntityLightOwner == World)
            record->Light->EntityLightOwner = nullptr;
}

bool EntityLightPartition::Add(DcLight* light, const BoundingBox& box)
{
    if (!light)
        return false;
    // A light already present is refused and its box is not updated, so a changed box needs Remove
    // and then Add.
    for (const auto& record : Records)
        if (record->Light == light)
            return false;
    // The tree holds raw record pointers; separate allocation keeps them valid when the vector
    // grows.
    auto record = std::make_unique<Record>();
    record->Box = box;
    record->Light = light;
    Records.push_back(std::move(record));
    if (World)
        light->EntityLightOwner = World;
    Dirty = true;
    return true;
}

bool EntityLightPartition::Remove(DcLight* light)
{
    bool removed = false;
    // The index stays put after an erase, because the next record slides into the same place.
    for (size_t i = 0; i < Records.size();) {
        if (Records[i]->Light == light) {
            // Out of the tree now, before the record it points at is freed.
            RemoveItem(Records[i].get());
            Records.erase(Records.begin() + static_cast<long>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed)
        Dirty = true;
    if (removed && light->EntityLightOwner == World)
        light->EntityLightOwner = nullptr;
    return removed;
}

void EntityLightPartition::Rebuild()
{
    if (!Dirty)
        return;
    Dirty = false;
    if (Records.empty()) {
        Clear();
        return;
    }
    BoundingBox root;
    // The root box is the world's bounds, or without a World the union of the records' boxes.
    if (World) {
        Vec3 mn, mx;
        World->GetBounds(&mn, &mx);
        root.Set(mn, mx);
    } else {
        for (const auto& record : Records)
            root.Merge(record->Box);
    }
    std::vector<void*> items;
    items.reserve(Records.size());
    for (const auto& record : Records)
        items.push_back(record.get());
    Build(items.data(), static_cast<int>(items.size()), kLeafLimit, root, RecordBox, kDepthLimit);
}

int EntityLightPartition::CollectLights(const Vec3& centre, float radius, DcLight** out, int n) const
{
    if (!out || n <= 0)
        return 0;
    return CollectInSphere(centre, radius, out, n, 0, [&](void* item) -> DcLight* {
        const auto* record = static_cast<const Record*>(item);
        // The enabled state is checked at query time, so switching a light on or off needs no
        // rebuild.
        return record->Light->IsEnabled() && record->Box.IntersectsSphere(centre, radius) ? record->Light : nullptr;
    });
}
