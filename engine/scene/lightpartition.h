#pragma once
#include <vector>

#include "engine/scene/objectpartition.h"

class DcLight;
class WorldBase;

// The lights of a world: directional lights in a plain list, point and spot
// lights in a box tree of their ranges, and the lights added since the last
// rebuild in a pending list that queries read without a distance test.
class LightPartition : public ObjectPartition {
public:
    explicit LightPartition(WorldBase* world = nullptr) : World(world) {}
    // Lights that joined through DcLight::SetWorld outlive the world: they
    // forget it. (Only those are known to be alive; others are not touched.)
    ~LightPartition() override;

    // False when the light is listed already (or null).
    bool Add(DcLight* light);
    // Out of every list and out of the tree at once.
    bool Remove(DcLight* light);
    void Rebuild();
    // Up to n enabled lights that may light the sphere: directional ones,
    // then from the tree, then pending ones.
    int CollectLights(const Vec3& centre, float radius, DcLight** out, int n) const;
    bool IsDirty() const { return Dirty; }
    bool Contains(const DcLight* light) const;
    // Called by a light that now names this partition's world as its owner;
    // Remove forgets it again.
    void NoteJoined(DcLight* light);

    std::vector<DcLight*> Pending;
    std::vector<DcLight*> Partitioned;
    std::vector<DcLight*> Directional;
    WorldBase* World = nullptr;
    bool Dirty = false;

private:
    std::vector<DcLight*> joined_;
};
