#pragma once
#include <cstdint>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/base/vec3.h"
#include "engine/device/boundingbox.h"
#include "engine/device/dxrendertarget.h"
#include "engine/device/matrix.h"
#include "engine/scene/spritequad.h"

class DcCamera;
class DcLight;
class EntityModel;
class MarkupNode;
class WorldBase;

// A soft shadow of one entity: the model drawn black into a small square
// map seen from the light, inverted and blurred through a second map, and
// the world triangles under it that face the light drawn with the map so
// that they darken where the silhouette falls.
class DxShadow {
public:
    DxShadow() = default;
    // Shares other's two maps; receivers and the light frame start afresh.
    DxShadow(const DxShadow& other) { CopyFrom(other); }
    DxShadow& operator=(const DxShadow&) = delete;
    ~DxShadow();

    void CopyFrom(const DxShadow& other);
    // Both maps of size x size; size a power of two from 4 to 512.
    bool Create(int size);
    // New maps of the same size; false when there were none.
    bool Recreate();
    void Release();
    // Reading needs "Size"; true when the maps exist afterwards.
    bool Serialize(MarkupNode& node, bool write);

    // The light frame from the light (followed only with KeepFresh) or
    // straight down; true when it changed.
    bool UpdateLight(EntityModel* model, bool followPosition);
    bool BeginMap();
    void DrawCaster(EntityModel* model);
    void EndMap();
    void Blur();
    // Collects the receivers after a change and draws them.
    bool Draw(WorldBase* world);
    void GetRenderStats(int32_t counters[4]) const;

    bool HasMap() const { return shadowMap_ != nullptr; }
    int GetSize() const { return size_; }
    DxRenderTarget* GetShadowMap() const { return shadowMap_.Get(); }
    DxRenderTarget* GetBlurMap() const { return blurMap_.Get(); }
    DcLight* GetLight() const { return light_; }
    void SetLight(DcLight* light) { light_ = light; }
    const Matrix& GetLightMatrix() const { return lightMatrix_; }
    const Vec3& GetCenter() const { return center_; }
    float GetExtent() const { return extent_; }
    float GetFade() const { return fade_; }
    int GetReceiverCount() const { return receiverCount_; }
    const SpriteVertex* GetReceivers() const { return receivers_.data(); }

    float Opacity = 1.0f;
    float FadeSpeed = 0.75f;
    Vec3 Color{0, 0, 0};
    uint8_t BlurPass = 4;
    bool KeepFresh = false;

private:
    static bool CollectReceiver(const Vec3* points, const Vec3& normal, void* user);
    void DrawScreenQuad(float x0, float y0, float x1, float y1, float t);
    // Ends the scene when inside one; remembers the camera and the scene.
    void LeaveScene();
    void ReturnToScene();

    DcLight* light_ = nullptr;
    RefPtr<DxRenderTarget> shadowMap_;
    RefPtr<DxRenderTarget> blurMap_;
    Vec3 center_{0, 0, 0};
    float extent_ = 0;
    Matrix lightMatrix_;
    Matrix projector_;
    std::vector<SpriteVertex> receivers_;
    int receiverCount_ = 0;
    float fade_ = 1.0f;
    bool receiversDirty_ = false;
    Vec3 lastDirection_{0, 0, 0};
    Vec3 lastLightPosition_;
    Vec3 lastEntityPosition_;
    BoundingBox receiverBox_;
    int size_ = 0;
    // Saved while a map is drawn.
    DcCamera* savedCamera_ = nullptr;
    bool wasInScene_ = false;
    bool savedDepthTest_ = false;
    bool savedBlend_ = false;
    int savedBlendSrc_ = 0;
    int savedBlendDst_ = 0;
    Matrix savedView_;
    Matrix savedProjection_;
};
