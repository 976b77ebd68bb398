#pragma once
#include <string>
#include <vector>

#include "engine/scene/scenewatersurface.h"
#include "engine/world/waterreflectionmap.h"

class Area;
class Water;

// A scene object holding water sheets that share one reflection map: the
// scene is drawn mirrored into the map, then every sheet is drawn with it.
// On a device without shader programs no sheet can be built, so a surface
// read there keeps none.
class PxWaterSurface : public SceneWaterSurface {
public:
    static constexpr PxTypeId kTypeId = SceneWaterSurface::kTypeId;

    PxWaterSurface() = default;
    ~PxWaterSurface() override;

    // "WaterLevel", "MapSize", "Bump", then one "Water" element per sheet;
    // false when the reflection map cannot be set up. Sheets that do not
    // read are dropped.
    bool SerializeProperties(MarkupNode& node, bool write) override;
    void Update(float dt) override { frameTime_ = dt; }
    bool IsVisible() const override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "WaterSurface"; }
    PxObject* Clone() const override;

    void RenderWithReflection(Area* scene) override;
    bool UpdateReflection(Area* scene);
    const std::vector<Water*>& GetWaters() const { return waters_; }
    WaterReflectionMap& GetReflectionMap() { return map_; }

    std::string Bump;

private:
    void DestroyWaters();

    WaterReflectionMap map_;
    float frameTime_ = 0;
    std::vector<Water*> waters_;  // one reference each
};
