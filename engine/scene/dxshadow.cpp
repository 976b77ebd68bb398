/*
 * Casts one model's shadow onto the triangles of the world. UpdateLight aims lightMatrix_ at the
 * model and marks the receivers stale; BeginMap, DrawCaster and EndMap then draw the silhouette
 * into shadowMap_, and Blur softens it by way of blurMap_. Draw gathers the triangles that catch
 * the shadow, if stale, and darkens them with the map. EndMap may follow only a BeginMap that
 * returned true, because it restores the states saved there. BeginMap and Blur both use the one
 * saved camera and scene flag, so they must not be nested.
 */
#include "engine/scene/dxshadow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/device/dxrendertarget.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dclight.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/meshpartition.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/worldbase.h"

using namespace fxvec;

namespace {

constexpr float kFar = FLT_MAX;
// Receivers draw a hair in front of the ground they lie on.
constexpr float kReceiverDepthBias = -1.52587890625e-05f;

bool PowerOfTwoInRange(int size)
{
    // A power of two has a single bit set, which size - 1 clears: 64 & 63 is 0, but 96 & 95 is 64.
    return size >= 4 && size <= 512 && (size & (size - 1)) == 0;
}

// A value on the 0..255 scale as a byte; below 0 (a light from under the
// horizon) or NaN is 0, above 255 is 255.
uint8_t ToByte(float v)
{
    if (!(v > 0))
        return 0;
    // Converting a float beyond the byte's range is undefined in C++, so the limit is tested
    // before the cast; 200.7 becomes 200.
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

}  // namespace

DxShadow::~DxShadow()
{
    Release();
}

void DxShadow::CopyFrom(const DxShadow& other)
{
    // Release below would drop the very maps that are to be copied.
    if (&other == this)
        return;
    Release();
    // The maps are shared with the other shadow, not duplicated, so whatever one of them renders
    // shows in both.
    shadowMap_ = other.shadowMap_;
    blurMap_ = other.blurMap_;
    Opacity = other.Opacity;
    FadeSpeed = other.FadeSpeed;
    Color = other.Color;
    BlurPass = other.BlurPass;
    KeepFresh = other.KeepFresh;
    light_ = other.light_;
    center_ = other.center_;
    extent_ = other.extent_;
    size_ = other.size_;
    fade_ = other.fade_;
    lightMatrix_ = Matrix();
    receiversDirty_ = false;
    lastDirection_ = Vec3(0, 0, 0);
    // No entity stands at kFar, so the next UpdateLight that reaches its comparison sees a change
    // and rebuilds the matrix. Until then there are no receivers and Draw returns false.
    lastLightPosition_ = Vec3(kFar, kFar, kFar);
    lastEntityPosition_ = Vec3(kFar, kFar, kFar);
}

void DxShadow::Release()
{
    shadowMap_ = nullptr;
    blurMap_ = nullptr;
    receivers_.clear();
    // clear() keeps the capacity, which GetRenderStats counts; this asks for the memory back.
    receivers_.shrink_to_fit();
    receiverCount_ = 0;
    receiversDirty_ = false;
}

// Builds both maps in locals and stores them only once both exist, so a failure leaves the shadow
// without maps instead of with half a pair. The old maps are gone in any case, even when the size
// is refused.
bool DxShadow::Create(int size)
{
    Release();
    lastDirection_ = Vec3(0, 0, 0);
    lastLightPosition_ = Vec3(kFar, kFar, kFar);
    lastEntityPosition_ = Vec3(kFar, kFar, kFar);
    if (!PowerOfTwoInRange(size))
        return false;
    RefPtr<DxRenderTarget> map = RefPtr<DxRenderTarget>::Adopt(new DxRenderTarget());
    if (!map->Create(size, size, kSurfRGBA8, -1)) {
        DebugOutput::Write("DxShadow: Failed to create shadow map.\n");
        return false;
    }
    RefPtr<DxRenderTarget> blur = RefPtr<DxRenderTarget>::Adopt(new DxRenderTarget());
    if (!blur->Create(size, size, kSurfRGBA8, -1)) {
        DebugOutput::Write("DxShadow: Failed to create blur map.\n");
        return false;
    }
    shadowMap_ = map;
    blurMap_ = blur;
    size_ = size;
    return true;
}

// Makes both maps anew at the size last created and keeps opacity, colour and the other settings.
// The contents have to be drawn again. After a failure shadowMap_ is null, so further calls return
// false until Create succeeds.
bool DxShadow::Recreate()
{
    if (!shadowMap_ || size_ <= 0)
        return false;
    return Create(size_);
}

bool DxShadow::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        if (!shadowMap_)
            return false;
        scenexml::Write(node, "Size", size_);
        scenexml::Write(node, "BlurPass", static_cast<int>(BlurPass));
        scenexml::Write(node, "Opacity", Opacity);
        scenexml::Write(node, "FadeSpeed", FadeSpeed);
        scenexml::Write(node, "Color", Color);
        scenexml::Write(node, "KeepFresh", KeepFresh);
        return true;
    }
    // The old maps go before Size is read, so a node without a usable size leaves the shadow
    // empty.
    Release();
    int size = 0;
    if (!scenexml::Read(node, "Size", &size))
        return false;
    if (!Create(size))
        return false;
    int blur = BlurPass;
    if (scenexml::Read(node, "BlurPass", &blur))
        BlurPass = static_cast<uint8_t>(static_cast<unsigned>(blur) & 0xFF);
    scenexml::Read(node, "Opacity", &Opacity);
    scenexml::Read(node, "FadeSpeed", &FadeSpeed);
    scenexml::Read(node, "Color", &Color);
    scenexml::Read(node, "KeepFresh", &KeepFresh);
    return shadowMap_ && shadowMap_->GetTexture();
}

// Finds the direction the light falls in and, if that, the light's position or the model's
// position has changed, rebuilds the light matrix, extent and fade. True is returned only after
// such a rebuild; on false the earlier values stay in place.
bool DxShadow::UpdateLight(EntityModel* model, bool followPosition)
{
    if (!shadowMap_ || !model)
        return false;
    const Vec3 e = model->GetPosition();
    // Without KeepFresh or a light the shadow falls straight down.
    Vec3 direction(0, -1, 0);
    // Starting from the last value keeps lights without a position from counting as moved in the
    // comparison below.
    Vec3 lightPosition = lastLightPosition_;
    if (KeepFresh && light_) {
        const int type = light_->GetType();
        if (type == DcLight::kPoint || type == DcLight::kSpot) {
            lightPosition = light_->GetPosition();
            const Vec3 toEntity = Sub(e, lightPosition);
            direction = Normalize(toEntity);
            if (type == DcLight::kPoint && light_->GetRadius() > Length(toEntity))
                return false;
            float cone = 0;
            // The cone angle is in degrees, measured from the light's axis: at 60 the model is
            // outside once the dot product drops below 0.5.
            if (type == DcLight::kSpot && light_->GetConeAngle(&cone) &&
                std::cos(cone * 3.14159265f / 180.0f) > Dot(direction, light_->GetDirection()))
                return false;
        } else {
            direction = light_->GetDirection();
        }
    }
    // The comparison is exact and covers these three values only: a model that turns or animates
    // on the spot does not count as changed.
    if (direction == lastDirection_ && lightPosition == lastLightPosition_ && e == lastEntityPosition_)
        return false;

    Vec3 centre;
    float radius = 0;
    model->GetWorldBoundingSphere(&centre, &radius);
    center_ = followPosition ? e : centre;
    // The extent is the diameter of the bounding sphere, and the matrix below sits that far back
    // from the centre. With radius 3 the extent is 6, and a sphere around center_ lies at depths 3
    // to 9.
    extent_ = 2 * std::max(radius, 0.0f);

    const Vec3& d = direction;
    Vec3 x = Normalize(Vec3(d.z, 0, -d.x));
    // The vector is level and at right angles to d, but a vertical light makes it zero, so a fixed
    // axis stands in.
    if (Length(x) == 0)
        x = Vec3(1, 0, 0);
    lightMatrix_ = Matrix();
    SetRow(lightMatrix_, 0, x);
    SetRow(lightMatrix_, 1, Cross(d, x));
    SetRow(lightMatrix_, 2, d);
    SetRow(lightMatrix_, 3, Sub(center_, Mul(d, extent_)));

    fade_ = model->Opacity;
    // Low light fades the shadow out: at d.y = -0.2 it has full strength, at -0.1 half, at 0 none.
    // Light from below gives a negative fade, which ToByte turns into 0.
    if (d.y > -0.2f)
        fade_ = d.y * -5.0f * model->Opacity;

    lastDirection_ = direction;
    lastLightPosition_ = lightPosition;
    lastEntityPosition_ = e;
    receiversDirty_ = true;
    return true;
}

// The map passes open scenes of their own, so the caller's scene is closed first and noted for
// ReturnToScene. The device must exist; BeginMap and Blur check that before they call.
void DxShadow::LeaveScene()
{
    DxDevice* device = DxDevice::Get();
    savedCamera_ = DcCamera::Active();
    wasInScene_ = device->InScene();
    if (wasInScene_)
        device->EndScene();
}

void DxShadow::ReturnToScene()
{
    DxDevice* device = DxDevice::Get();
    if (savedCamera_)
        savedCamera_->Apply(true);
    // Only a scene that LeaveScene closed is opened again.
    if (wasInScene_)
        device->BeginScene();
    savedCamera_ = nullptr;
    wasInScene_ = false;
}

// Makes the map the render target and looks along the light with a parallel projection. If a step
// fails, those before it are undone and the caller's scene is back, so EndMap must not be called.
bool DxShadow::BeginMap()
{
    DxDevice* device = DxDevice::Get();
    if (!shadowMap_ || !device)
        return false;
    LeaveScene();
    if (!shadowMap_->Begin(nullptr)) {
        ReturnToScene();
        return false;
    }
    if (!device->BeginScene()) {
        shadowMap_->End();
        ReturnToScene();
        return false;
    }
    // The ground colour is white and casters come out black; EndMap turns the two round.
    const uint8_t white[4] = {255, 255, 255, 255};
    device->Clear(kClearTarget | kClearDepth, white, 1.0f, 0);
    savedDepthTest_ = device->GetRenderState(kRsDepthTest);
    savedBlend_ = device->GetRenderState(kRsAlphaBlend);
    device->GetBlendFunc(&savedBlendSrc_, &savedBlendDst_);
    // Put back at the end even when no camera is there to apply again.
    device->GetTransform(kTsView, &savedView_);
    device->GetTransform(kTsProjection, &savedProjection_);
    const float e = extent_ > 0 ? extent_ : 1.0f;
    Matrix projection;
    // The view is 2 * e wide and high, the same area that projector_ in Draw maps to 0..1, so
    // silhouette and receivers line up.
    projection.Ortho(2 * e, 2 * e, 0.001f * e, 10 * e);
    device->SetTransform(kTsProjection, &projection);
    Matrix view;
    MatrixInverse(lightMatrix_, view);
    // A matrix without a usable inverse falls back to the identity, so no NaN reaches the device.
    if (!view.IsFinite())
        view = Matrix();
    device->SetTransform(kTsView, &view);
    return true;
}

void DxShadow::DrawCaster(EntityModel* model)
{
    DxDevice* device = DxDevice::Get();
    if (!device || !model || !model->GetClump())
        return;
    // With both factors zero the blended result is black whatever the model's colours, which
    // leaves just its outline.
    device->SetBlendFunc(kBlendZero, kBlendZero);
    device->SetRenderState(kRsAlphaBlend, true);
    model->GetClump()->Render();
}

// Corners are in pixels of the current target, and t shifts both texture coordinates, which run
// from t to t + 1. The vertices go top left, top right, bottom left, bottom right, the order a
// strip needs to form two triangles.
void DxShadow::DrawScreenQuad(float x0, float y0, float x1, float y1, float t)
{
    DxDevice* device = DxDevice::Get();
    SpriteVertex v[4];
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    const float us[4] = {t, t + 1, t, t + 1};
    const float vs[4] = {t, t, t + 1, t + 1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = 0;
        v[i].color = 0xFFFFFFFFu;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    device->SetRenderState(kRsLighting, false);
    // Screen space turns y over, and with it the winding: never cull.
    const bool cull = device->GetRenderState(kRsCullFace);
    device->SetRenderState(kRsCullFace, false);
    device->DrawPrimitiveUP(kPtTriangleStrip, v, SpriteVertex::Declaration(), 0, 2);
    device->SetRenderState(kRsCullFace, cull);
}

void DxShadow::EndMap()
{
    DxDevice* device = DxDevice::Get();
    if (!device || !shadowMap_)
        return;
    device->EndScene();
    if (device->BeginScene()) {
        // A scene starts with an identity world: the pixel mapping comes after.
        device->SetScreenSpaceTransforms(size_, size_);
        device->SetTexture(0, nullptr);
        device->SetTextureColorOp(1, kTopDisable, kTaTexture, kTaDiffuse);
        device->SetTextureAlphaOp(1, kTopDisable, kTaTexture, kTaDiffuse);
        // The white quad is multiplied by one minus what is there and the old value is dropped:
        // white ground becomes 0, the black caster becomes 1. Blur and Draw rely on 0 meaning no
        // shadow.
        device->SetBlendFunc(kBlendInvDestColor, kBlendZero);
        device->SetRenderState(kRsAlphaBlend, true);
        device->SetRenderState(kRsDepthTest, true);
        DrawScreenQuad(0, 0, static_cast<float>(size_), static_cast<float>(size_), 0);
        device->EndScene();
    }
    // These run even if the second scene did not open, so the caller's states come back either
    // way.
    device->SetRenderState(kRsDepthTest, savedDepthTest_);
    device->SetRenderState(kRsAlphaBlend, savedBlend_);
    device->SetBlendFunc(savedBlendSrc_, savedBlendDst_);
    device->SetTransform(kTsView, &savedView_);
    device->SetTransform(kTsProjection, &savedProjection_);
    shadowMap_->End();
    ReturnToScene();
}

void DxShadow::Blur()
{
    DxDevice* device = DxDevice::Get();
    if (!device || !shadowMap_ || !blurMap_)
        return;
    LeaveScene();
    const bool depthTest = device->GetRenderState(kRsDepthTest);
    const bool blend = device->GetRenderState(kRsAlphaBlend);
    const bool depthWrite = device->GetRenderState(kRsDepthWrite);
    const bool fog = device->GetRenderState(kRsFog);
    device->SetRenderState(kRsDepthTest, false);
    device->SetRenderState(kRsAlphaBlend, false);
    device->SetRenderState(kRsDepthWrite, false);
    device->SetRenderState(kRsFog, false);
    device->SetRenderState(kRsAlphaTest, false);
    // Every scene starts with the stages off: each pass sets them anew.
    auto copyFrom = [device, this](DxRenderTarget* source) {
        device->SetScreenSpaceTransforms(size_, size_);
        device->SetAddressMode(0, kAddressClamp, kAddressClamp);
        device->SetSamplerFilter(0, kFilterLinear);
        device->SetTextureTransform(0, nullptr);
        device->SetTextureColorOp(0, kTopModulate, kTaTexture, kTaDiffuse);
        device->SetTextureAlphaOp(0, kTopModulate, kTaTexture, kTaDiffuse);
        device->SetTexCoordIndex(0, 0);
        device->SetTextureColorOp(1, kTopDisable, kTaTexture, kTaDiffuse);
        device->SetTextureAlphaOp(1, kTopDisable, kTaTexture, kTaDiffuse);
        device->SetTexture(0, source->GetTexture());
    };
    Matrix view, projection;
    device->GetTransform(kTsView, &view);
    device->GetTransform(kTsProjection, &projection);
    const float side = static_cast<float>(size_);
    // Every pass goes to blurMap_ and back, so the result ends in shadowMap_, where Draw reads it;
    // with BlurPass 0 the map stays as it was.
    for (int pass = 0; pass < BlurPass; ++pass) {
        if (blurMap_->Begin(nullptr)) {
            if (device->BeginScene()) {
                // Later passes need no clear, as they redraw all but a border one pixel wide,
                // which stays black. Copied back, it makes clamped sampling beyond the map's edge
                // read as no shadow.
                if (pass == 0) {
                    const uint8_t clear[4] = {0, 0, 0, 0};
                    device->Clear(kClearTarget | kClearDepth, clear, 1.0f, 0);
                }
                copyFrom(shadowMap_.Get());
                // Half a texel's shift each way averages neighbours through the filter.
                DrawScreenQuad(1, 1, side - 1, side - 1, 1.0f / side);
                device->EndScene();
            }
            blurMap_->End();
        }
        if (shadowMap_->Begin(nullptr)) {
            if (device->BeginScene()) {
                copyFrom(blurMap_.Get());
                DrawScreenQuad(0, 0, side, side, 0);
                device->EndScene();
            }
            shadowMap_->End();
        }
    }
    device->SetTexture(0, nullptr);
    device->SetTransform(kTsView, &view);
    device->SetTransform(kTsProjection, &projection);
    device->SetRenderState(kRsDepthTest, depthTest);
    device->SetRenderState(kRsAlphaBlend, blend);
    device->SetRenderState(kRsDepthWrite, depthWrite);
    device->SetRenderState(kRsFog, fog);
    ReturnToScene();
}

// Takes one world triangle with its normal and appends it to the receivers if the shadow can fall
// on it; user is the shadow itself. Draw must have set projector_ and receiverCount_ first.
bool DxShadow::CollectReceiver(const Vec3* p, const Vec3& n, void* user)
{
    DxShadow& self = *static_cast<DxShadow*>(user);
    // Drops ceilings and walls steeper than about 84 degrees, and triangles that face away from
    // the light.
    if (n.y < 0.1f || Dot(n, self.lastDirection_) > 0)
        return false;
    Vec3 t[3];
    for (int i = 0; i < 3; ++i)
        self.projector_.TransformCoord(t[i], p[i]);
    auto all = [&](auto test) { return test(t[0]) && test(t[1]) && test(t[2]); };
    // A triangle goes only if all three corners lie beyond the same side. One with corners at x =
    // -1, 0.5 and 2 is kept, since it may cross the map.
    if (all([](const Vec3& q) { return q.z < 0; }) || all([](const Vec3& q) { return q.x < 0; }) ||
        all([](const Vec3& q) { return q.y < 0; }) || all([](const Vec3& q) { return q.x > 1; }) ||
        all([](const Vec3& q) { return q.y > 1; }))
        return false;
    // receiverCount_, not the vector's size, tells how many vertices are valid; the rest is spare
    // room, added 100 at a time.
    if (static_cast<int>(self.receivers_.size()) - self.receiverCount_ < 3)
        self.receivers_.resize(self.receivers_.size() + 100);
    const float strength = self.fade_ * self.Opacity * 255.0f;
    for (int i = 0; i < 3; ++i) {
        // Depth is in units of twice the extent, so the shadow's centre lies at z = 0.5. With
        // FadeSpeed 1 the strength is half there and 0 from z = 1 on.
        const float alpha = std::max(0.0f, 1.0f - t[i].z * self.FadeSpeed) * strength;
        SpriteVertex& v = self.receivers_[static_cast<size_t>(self.receiverCount_ + i)];
        v.x = p[i].x;
        v.y = p[i].y + 1.0f;
        v.z = p[i].z;
        // Colours are stored inverted because Draw removes the source from the ground: a Color.x
        // of 0 takes away the most, and 1 leaves that channel untouched. The x channel sits in the
        // low byte, alpha in the top one.
        v.color = static_cast<uint32_t>(ToByte((1 - self.Color.x) * alpha)) |
                  static_cast<uint32_t>(ToByte((1 - self.Color.y) * alpha)) << 8 |
                  static_cast<uint32_t>(ToByte((1 - self.Color.z) * alpha)) << 16 |
                  static_cast<uint32_t>(ToByte(alpha)) << 24;
        v.u = t[i].x;
        v.v = t[i].y;
    }
    self.receiverCount_ += 3;
    return false;
}

bool DxShadow::Draw(WorldBase* world)
{
    DxDevice* device = DxDevice::Get();
    if (!shadowMap_ || !world || !device)
        return false;
    if (receiversDirty_) {
        const Vec3& d = lastDirection_;
        const float e = extent_;
        Vec3 mn = Sub(center_, Vec3(e, e, e));
        Vec3 mx = Add(center_, Vec3(e, e, e));
        const float reach[3] = {d.x, d.y, d.z};
        float* lo[3] = {&mn.x, &mn.y, &mn.z};
        float* hi[3] = {&mx.x, &mx.y, &mx.z};
        // The box is stretched along the light to reach the ground behind the model: with extent
        // 6, centre height 0 and light straight down, heights -6 to 6 become -18 to 6.
        for (int i = 0; i < 3; ++i) {
            if (reach[i] > 0)
                *hi[i] += 2 * e * reach[i];
            else if (reach[i] < 0)
                *lo[i] += 2 * e * reach[i];
        }
        MatrixInverse(lightMatrix_, projector_);
        const float k = e > 0 ? 0.5f / e : 0.0f;
        // Scales -e..e to -0.5..0.5, which the shift below moves to 0..1. The sign of y is turned
        // because texture rows count downwards.
        projector_.PostScale(Vec3(k, -k, k));
        projector_.PostTranslate(Vec3(0.5f, 0.5f, 0));
        receiverCount_ = 0;
        if (projector_.IsFinite()) {
            world->ForEachTriangleInBox(mn, mx, &DxShadow::CollectReceiver, this);
            if (world->CollisionMeshes)
                world->CollisionMeshes->ForEachTriangleInBox(mn, mx, &DxShadow::CollectReceiver, this);
        }
        if (receiverCount_ > 0) {
            receiverBox_.SetEmpty();
            for (int i = 0; i < receiverCount_; ++i) {
                const SpriteVertex& v = receivers_[static_cast<size_t>(i)];
                receiverBox_.Merge(Vec3(v.x, v.y, v.z));
            }
            // If nothing was found the flag stays set, and the next Draw searches again.
            receiversDirty_ = false;
        }
    }
    if (receiverCount_ == 0)
        return false;
    // Without an active camera the test is skipped and the shadow is drawn.
    if (const DcCamera* camera = DcCamera::Active())
        if (!camera->IsBoxVisible(receiverBox_.Min(), receiverBox_.Max()))
            return false;

    const bool blend = device->GetRenderState(kRsAlphaBlend);
    const bool depthWrite = device->GetRenderState(kRsDepthWrite);
    const bool fog = device->GetRenderState(kRsFog);
    const bool alphaTest = device->GetRenderState(kRsAlphaTest);
    int alphaFunc = 0;
    float alphaRef = 0;
    device->GetAlphaFunc(&alphaFunc, &alphaRef);
    int src = 0, dst = 0;
    device->GetBlendFunc(&src, &dst);

    device->SetTexture(0, shadowMap_->GetTexture());
    device->SetAddressMode(0, kAddressClamp, kAddressClamp);
    device->SetSamplerFilter(0, kFilterLinear);
    device->SetTextureColorOp(0, kTopModulate, kTaTexture, kTaDiffuse);
    device->SetTexCoordIndex(0, 0);
    device->SetTextureTransform(0, nullptr);
    device->SetTextureColorOp(1, kTopDisable, kTaTexture, kTaDiffuse);
    device->SetTextureAlphaOp(1, kTopDisable, kTaTexture, kTaDiffuse);
    device->SetRenderState(kRsAlphaBlend, true);
    device->SetRenderState(kRsDepthWrite, false);
    device->SetRenderState(kRsFog, false);
    device->SetRenderState(kRsAlphaTest, true);
    // Fragments with an alpha of 10/255 or less are dropped.
    device->SetAlphaFunc(kCmpGreater, 0.039215688f);
    // The ground is multiplied by one minus the source: 0 leaves it as it is, 0.6 leaves 40
    // percent.
    device->SetBlendFunc(kBlendZero, kBlendInvSrcColor);
    device->SetDepthBias(0, kReceiverDepthBias);
    // The receivers are already in world coordinates.
    device->SetTransform(kTsWorld, nullptr);
    device->DrawPrimitiveUP(kPtTriangleList, receivers_.data(), SpriteVertex::Declaration(), 0, receiverCount_ / 3);

    device->SetRenderState(kRsAlphaBlend, blend);
    device->SetRenderState(kRsDepthWrite, depthWrite);
    device->SetRenderState(kRsFog, fog);
    device->SetRenderState(kRsAlphaTest, alphaTest);
    device->SetAlphaFunc(alphaFunc, alphaRef);
    device->SetBlendFunc(src, dst);
    device->SetDepthBias(0, 0);
    return true;
}

void DxShadow::GetRenderStats(int32_t counters[4]) const
{
    // Adds to the caller's counter and takes the capacity, spare room included; the two maps are
    // not counted.
    counters[3] += static_cast<int32_t>(receivers_.capacity() * sizeof(SpriteVertex) + sizeof(DxShadow));
}
