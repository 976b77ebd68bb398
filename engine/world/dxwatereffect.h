#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/refcountable.h"
#include "Vexo/base/vec3.h"
#include "engine/device/dctexture.h"
#include "engine/device/deviceresource.h"
#include "engine/device/dxrendertarget.h"
#include "engine/device/matrix.h"

class MarkupNode;

// The water layer of a terrain: its look, the reflection pass (the scene
// drawn again, mirrored about the water level, into a render target) and
// the set-up for drawing the water mesh, which needs a shader program. The
// GL ES 1.x device has none, so the mesh set-up always fails there and the
// terrain's river draws its own layers.
class DxWaterEffect : public DeviceResource {
public:
    // The shader-request line is written on the first failure and then once
    // every this many failures, so a frame loop does not flood the log.
    static constexpr int kShaderLineEvery = 600;

    DxWaterEffect();
    ~DxWaterEffect() override;

    void OnLost() override;
    void OnRestore() override;

    // A camera's world matrix (rows right, up, forward, position) mirrored
    // about the plane y = level.
    static Matrix Mirrored(const Matrix& world, float level);

    bool Serialize(MarkupNode& node, bool write);
    bool IsReflectionEnabled() const;
    bool BeginReflection();
    void EndReflection();
    bool BeginRenderMesh(const Matrix& world);
    void EndRenderMesh();
    bool IsReflecting() const { return reflecting_; }
    void SetDiffuseMap(DcTexture* texture);
    void SetBumpMap(DcTexture* texture);
    int GetTextureMemory() const;
    std::string GetDiffuseMapName() const { return DiffuseMap ? DiffuseMap->GetName() : std::string(); }
    std::string GetBumpMapName() const { return BumpMap ? BumpMap->GetName() : std::string(); }
    DxRenderTarget* GetReflectionTarget() const { return target_.Get(); }
    int GetShaderRequests() const { return shaderRequests_; }

    float WaveHeight = 4.5f;
    float WaveLength = 4;
    float WaveFreq = 0.25f;
    float uvMoveDir[2] = {0.035f, 0.01f};
    float uvDiffuseScale[2] = {0.01f, 0.01f};
    float uvBumpScale[2] = {1, 1};
    Vec3 Color{1, 1, 1};
    float Opacity = 0.75f;
    float Reflectivity = 0.5f;
    float Bumpiness = 0.02f;
    float WaterLevel = 0;
    RefPtr<DcTexture> DiffuseMap;
    RefPtr<DcTexture> BumpMap;

private:
    bool CreateTarget();

    RefPtr<DxRenderTarget> target_;
    RefPtr<DcTexture> reflection_;
    Matrix savedCamera_;
    bool reflecting_ = false;
    bool begun_ = false;
    int shaderRequests_ = 0;
};
