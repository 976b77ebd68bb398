#pragma once
#include <memory>
#include <vector>

#include "engine/scene/objectpartition.h"

class DcLight;
class WorldBase;

// Lights attached to entities, each kept with the entity's box.
class EntityLightPartition : public ObjectPartition {
public:
    struct Record {
        BoundingBox Box;
        DcLight* Light = nullptr;
    };

    explicit EntityLightPartition(WorldBase* world = nullptr) : World(world) {}
    // Tells the lights still listed that this world is gone.
    ~EntityLightPartition() override;

    bool Add(DcLight* light, const BoundingBox& box);
    bool Remove(DcLight* light);
    void Rebuild();
    // From the tree only: enabled lights whose record box meets the sphere.
    int CollectLights(const Vec3& centre, float radius, DcLight** out, int n) const;
    int GetRecordCount() const { return static_cast<int>(Records.size()); }

    std::vector<std::unique_ptr<Record>> Records;
    WorldBase* World = nullptr;
    bool Dirty = false;
};
