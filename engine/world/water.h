#pragma once
#include <string>

#include "Vexo/base/refcountable.h"
#include "engine/device/dctexture.h"
#include "engine/scene/dummy.h"
#include "engine/world/dxsurfaceplane.h"

class DxShaderProgram;
class WaterReflectionMap;

// The grid of a water sheet: waves, colour and the reflection come from a
// shader program, so building it fails on a device without programs.
class WaterShaderPlane : public DxSurfacePlane {
public:
    // The grid, then the program; "Failed to create shader!" and false
    // without one.
    bool Create(unsigned columns, unsigned rows, float dimension) override;
    bool SetupShaders() override { return program_ != nullptr; }

    Vec3 Color{0, 0, 0};
    float Opacity = 1;
    float OpacityThreshold = 0;
    float WaveDir[2] = {0.035f, 0.01f};
    float WaveWrap[2] = {1, 1};
    float WaterTextureWrap[2] = {1, 1};
    float WavePeakXY[2] = {3, 0.75f};
    float WavePeakZW[2] = {0.5f, 0.25f};
    WaterReflectionMap* ReflectionMap = nullptr;  // not owned
    RefPtr<DcTexture> WaterTexture;

private:
    DxShaderProgram* program_ = nullptr;
};

// A rectangular sheet of animated water inside the box LowerBound ..
// UpperBound; a child of a water surface, which binds it to its reflection
// map. Reading fails without both bounds or when the sheet cannot be built.
class Water : public Dummy {
public:
    static constexpr PxTypeId kTypeId{66, 16};

    explicit Water(WaterReflectionMap* map = nullptr);
    bool SerializeProperties(MarkupNode& node, bool write) override;
    void Update(float dt) override;
    void Render() override { Plane.Render(); }
    bool IsVisible() const override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Water"; }
    PxObject* Clone() const override;

    WaterShaderPlane Plane;
    float WaveSpeed = 90;
    Vec3 LowerBound{0, 0, 0};
    Vec3 UpperBound{0, 0, 0};
    unsigned GridColumns = 100;
    unsigned GridRows = 100;
    float GridDimension = 100;
    std::string WaterTextureName;

private:
    void ComputeObjectMatrix();
    float time_ = 0;
};
