/*
 * Answers which lights may reach a sphere. New point and spot lights wait in the pending list and
 * set the dirty flag; Rebuild moves them into the tree, and until then CollectLights still returns
 * them, without a range test. Add refuses a light that one of the three lists already holds.
 * Directional lights have no range to test, so they bypass the tree and adding one does not make
 * it dirty.
 */
#include "engine/scene/lightpartition.h"

#include <algorithm>

#include "engine/device/boundingsphere.h"
#include "engine/scene/dclight.h"
#include "engine/scene/worldbase.h"

namespace {

constexpr int kLeafLimit = 8;
constexpr int kDepthLimit = 10;

void LightBox(void* item, BoundingBox* box)
{
    const DcLight* light = static_cast<const DcLight*>(item);
    const Vec3 p = light->GetPosition();
    const float r = light->GetRadius();
    // A cube around the range: position (10, 0, 0) with radius 5 spans (5, -5, -5) to (15, 5, 5).
    box->Set(Vec3(p.x - r, p.y - r, p.z - r), Vec3(p.x + r, p.y + r, p.z + r));
}

bool Erase(std::vector<DcLight*>& list, DcLight* light)
{
    auto it = std::find(list.begin(), list.end(), light);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

bool Has(const std::vector<DcLight*>& list, const DcLight* light)
{
    return std::find(list.begin(), list.end(), light) != list.end();
}

}  // namespace

LightPartition::~LightPartition()
{
    // A light that has since moved to another world names that one as its owner, and its pointer
    // is left as it is.
    for (DcLight* light : joined_)
        if (light->Owner == World)
            light->Owner = nullptr;
}

void LightPartition::NoteJoined(DcLight* light)
{
    if (std::find(joined_.begin(), joined_.end(), light) == joined_.end())
        joined_.push_back(light);
}

bool LightPartition::Contains(const DcLight* light) const
{
    return Has(Pending, light) || Has(Partitioned, light) || Has(Directional, light);
}

bool LightPartition::Add(DcLight* light)
{
    if (!light || Contains(light))
        return false;
    if (light->GetType() == DcLight::kDirectional) {
        Directional.push_back(light);
        return true;
    }
    Pending.push_back(light);
    Dirty = true;
    return true;
}

bool LightPartition::Remove(DcLight* light)
{
    // Tries every list rather than going by the light's type, which may have changed since Add.
    const bool directional = Erase(Directional, light);
    const bool pending = Erase(Pending, light);
    const bool partitioned = Erase(Partitioned, light);
    Erase(joined_, light);
    if (pending || partitioned)
        Dirty = true;
    // The tree holds raw pointers, so the item goes out now; waiting for Rebuild would leave
    // queries reading a light that may be gone.
    if (partitioned)
        RemoveItem(light);
    return directional || pending || partitioned;
}

void LightPartition::Rebuild()
{
    if (!Dirty)
        return;
    // The tree is built whole, so the lights already in it are gathered again with the new ones.
    Pending.insert(Pending.end(), Partitioned.begin(), Partitioned.end());
    Partitioned.clear();
    if (Pending.empty()) {
        Clear();
        Dirty = false;
        return;
    }
    Partitioned = Pending;
    Pending.clear();
    BoundingBox root;
    if (World) {
        Vec3 mn, mx;
        World->GetBounds(&mn, &mx);
        root.Set(mn, mx);
    } else {
        for (DcLight* light : Partitioned) {
            BoundingBox b;
            LightBox(light, &b);
            root.Merge(b);
        }
    }
    std::vector<void*> items(Partitioned.begin(), Partitioned.end());
    Build(items.data(), static_cast<int>(items.size()), kLeafLimit, root, LightBox, kDepthLimit);
    Dirty = false;
}

int LightPartition::CollectLights(const Vec3& centre, float radius, DcLight** out, int n) const
{
    if (!out || n <= 0)
        return 0;
    int count = 0;
    for (DcLight* light : Directional) {
        if (count >= n)
            return count;
        if (light->IsEnabled())
            out[count++] = light;
    }
    if (count >= n)
        return count;
    // Continues writing at out[count], so two directional lights with n = 8 leave room for six
    // more; returning null rejects a light.
    count = CollectInSphere(centre, radius, out, n, count, [&](void* item) -> DcLight* {
        DcLight* light = static_cast<DcLight*>(item);
        const BoundingSphere reach(light->GetPosition(), light->GetRadius());
        return light->IsEnabled() && reach.IntersectsSphere(centre, radius) ? light : nullptr;
    });
    for (DcLight* light : Pending) {
        if (count >= n)
            break;
        if (light->IsEnabled())
            out[count++] = light;
    }
    return count;
}
