#pragma once
#include <string>

#include "Vexo/base/refcountable.h"
#include "engine/scene/texeffect.h"
#include "engine/world/dxgrassvertextank.h"

// Ground covered with small textured blades placed by a GRS file. The GL ES
// 1.x device has no shader programs, so the blades are drawn static,
// textured and alpha-tested (no sway, no lighting). The scene switches grass
// drawing off while it renders its water surface.
class Grass : public TexEffect {
public:
    static constexpr PxTypeId kTypeId{65, 32};

    Grass();
    ~Grass() override;

    // TexEffect keys, then "Type", "GRS", "BladeWidth", "BladeHeight",
    // "AlphaTest", "Offset", "IsLit".
    bool SerializeProperties(MarkupNode& node, bool write) override;
    // TexEffect keys, then "WaveDir" and "WaveFreq".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void Render() override;
    // Loads the blades and stands them on the scene's terrain; no world
    // empties the tank.
    void SetWorld(WorldBase* world) override;
    // Drawn in the scene's first pass, not the back-to-front one.
    bool IsTransparent() const override { return false; }
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Grass"; }
    PxObject* Clone() const override;
    void GetRenderStats(int32_t counters[4]) const override;

    // False for a missing or too short name and for a file that is not a
    // whole GRS file; the tank is empty then.
    bool LoadGRS(const std::string& name);
    DxGrassVertexTank* GetTank() const { return tank_.Get(); }

    // The process-wide grass switch (on at start).
    static void SetDrawingEnabled(bool on);
    static bool IsDrawingEnabled();

    float AlphaTest = 0.5f;
    std::string GRS;

private:
    RefPtr<DxGrassVertexTank> tank_;
};
