/*
 * Holds the look of a water layer and runs its mirrored reflection pass. BeginReflection creates
 * the render target on first use, redirects drawing into it and swaps the active camera for its
 * mirror image; the caller then draws the scene and calls EndReflection to undo this. The
 * reflecting_ flag ties the pair together, and while it is set a second BeginReflection and
 * BeginRenderMesh are refused.
 */
#include "engine/world/dxwatereffect.h"

#include <algorithm>
#include <vector>

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dccamera.h"
#include "engine/world/worldxml.h"

using worldxml::ReadKey;

namespace {

DcTexture* FetchTexture(const std::string& name)
{
    TextureManager* manager = TextureManager::Get();
    return manager && !name.empty() ? manager->GetTexture(name) : nullptr;
}

}  // namespace

// Besides flipping the heights, the right row is negated so that the result keeps its handedness:
// an unrotated camera gets right (-1, 0, 0), up (0, -1, 0) and forward (0, 0, 1), whose
// determinant is still 1. A camera at height 25 over level 10 moves to 2 * 10 - 25 = -5.
Matrix DxWaterEffect::Mirrored(const Matrix& world, float level)
{
    Matrix m = world;
    for (int c = 0; c < 3; ++c)
        m(0, c) = -world(0, c);
    m(1, 1) = -world(1, 1);
    m(2, 1) = -world(2, 1);
    m(3, 1) = 2 * level - world(3, 1);
    return m;
}

DxWaterEffect::DxWaterEffect() = default;

DxWaterEffect::~DxWaterEffect()
{
    if (reflecting_)
        EndReflection();
}

// Only the texture wrapper is dropped; target_ stays, and OnRestore wraps its texture again.
void DxWaterEffect::OnLost()
{
    reflection_ = nullptr;
}

void DxWaterEffect::OnRestore()
{
    if (!target_ || !target_->GetTexture())
        return;
    reflection_ = RefPtr<DcTexture>::Adopt(new DcTexture());
    reflection_->Attach(target_->GetTexture(), "WaterReflection");
    reflection_->AddressU = 1;
    reflection_->AddressV = 1;
    reflection_->Filter = 1;
}

// Reading only: a write request returns false and leaves the node alone.
bool DxWaterEffect::Serialize(MarkupNode& node, bool write)
{
    if (write)
        return false;
    ReadKey(node, "WaveHeight", &WaveHeight);
    ReadKey(node, "WaveLength", &WaveLength);
    ReadKey(node, "WaveFreq", &WaveFreq);
    worldxml::ReadPair(node, "uvMoveDir", &uvMoveDir[0], &uvMoveDir[1]);
    worldxml::ReadPair(node, "uvDiffuseScale", &uvDiffuseScale[0], &uvDiffuseScale[1]);
    worldxml::ReadPair(node, "uvBumpScale", &uvBumpScale[0], &uvBumpScale[1]);
    ReadKey(node, "Color", &Color);
    ReadKey(node, "Opacity", &Opacity);
    ReadKey(node, "Reflectivity", &Reflectivity);
    ReadKey(node, "Bumpiness", &Bumpiness);
    ReadKey(node, "WaterLevel", &WaterLevel);
    // A missing child keeps the current map, while a child with an empty name clears it, since
    // FetchTexture then returns null.
    if (MarkupNode* child = node.FindChild("DiffuseMap"))
        SetDiffuseMap(FetchTexture(child->Value()));
    if (MarkupNode* child = node.FindChild("BumpMap"))
        SetBumpMap(FetchTexture(child->Value()));
    return true;
}

void DxWaterEffect::SetDiffuseMap(DcTexture* texture)
{
    DiffuseMap = texture;
    if (!texture)
        return;
    // These settings live on the texture itself, so everyone else holding the same texture gets
    // them too.
    texture->AddressU = 0;
    texture->AddressV = 0;
    texture->Filter = 1;
}

void DxWaterEffect::SetBumpMap(DcTexture* texture)
{
    BumpMap = texture;
    if (!texture)
        return;
    texture->ConvertHeightMapFormat(0);
    texture->AddressU = 0;
    texture->AddressV = 0;
    texture->Filter = 1;
}

bool DxWaterEffect::IsReflectionEnabled() const
{
    DxDevice* device = DxDevice::Get();
    return Reflectivity > 0 && device && device->GetCaps().textureUnits >= 3;
}

bool DxWaterEffect::CreateTarget()
{
    DxDevice* device = DxDevice::Get();
    const DxViewport& viewport = device->GetViewport();
    auto target = RefPtr<DxRenderTarget>::Adopt(new DxRenderTarget());
    if (!target->CreateDefault(viewport.right - viewport.left, viewport.bottom - viewport.top)) {
        DebugOutput::Write("DxWaterEffect: Failed to create reflection map.\n");
        return false;
    }
    // OnRestore wraps the texture of target_, so target_ has to be set first. It is set only on
    // success, so after a failure the next BeginReflection tries again.
    target_ = target;
    OnRestore();
    Register(true);
    return true;
}

bool DxWaterEffect::BeginReflection()
{
    DxDevice* device = DxDevice::Get();
    DcCamera* camera = DcCamera::Active();
    if (reflecting_ || !DiffuseMap || !IsReflectionEnabled() || !device || !camera)
        return false;
    if (!target_ && !CreateTarget())
        return false;
    if (!target_->Begin(nullptr))
        return false;
    ClipPlane plane;
    plane.b = 1;
    // The plane lies 10 units below the water: at level 50, d is -40 and the boundary is y = 40.
    // The margin keeps geometry just under the surface in the reflection.
    plane.d = 10 - WaterLevel;
    device->SetClipPlane(0, plane);
    device->EnableClipPlane(0, true);
    // Saved before the swap, because EndReflection restores the camera from this copy.
    savedCamera_ = camera->WorldMatrix;
    camera->SetViewMatrix(Mirrored(savedCamera_, WaterLevel));
    camera->Apply(true);
    const FogRecord& fog = device->GetFog();
    uint8_t color[4];
    // Fog channels are clamped before the cast and rounded to the nearest byte, so 0.5 becomes
    // 128. Where nothing is drawn, the reflection shows the fog colour.
    for (int i = 0; i < 4; ++i)
        color[i] = static_cast<uint8_t>(std::clamp(fog.color[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    device->Clear(kClearTarget | kClearDepth, color, 1.0f, 0);
    // Set last, so after any false return EndReflection has nothing to undo.
    reflecting_ = true;
    return true;
}

void DxWaterEffect::EndReflection()
{
    if (!reflecting_)
        return;
    DxDevice* device = DxDevice::Get();
    device->EnableClipPlane(0, false);
    if (DcCamera* camera = DcCamera::Active()) {
        camera->SetViewMatrix(savedCamera_);
        if (target_)
            target_->End();
        // The camera is applied after the target has ended, so the restored view is set up for the
        // drawing that follows the pass.
        camera->Apply(true);
    } else if (target_) {
        target_->End();
    }
    reflecting_ = false;
}

bool DxWaterEffect::BeginRenderMesh(const Matrix&)
{
    if (begun_ || reflecting_ || !DiffuseMap)
        return false;
    DxDevice* device = DxDevice::Get();
    if (device && device->CreateShaderProgram())
        return false;  // no device of this program draws water programs yet
    // The counter is tested before it grows, so failures 1, 601, 1201 and so on are logged.
    if (shaderRequests_++ % kShaderLineEvery == 0)
        DebugOutput::Write("DxWaterEffect::BeginRenderMesh() CreateShaderProgram failed.\n");
    return false;
}

void DxWaterEffect::EndRenderMesh()
{
    if (!begun_)
        return;
    DxDevice::Get()->SetTexture(2, nullptr);
    begun_ = false;
}

// A texture used as both maps counts once. The sum is kept in 64 bits and capped at INT32_MAX, and
// reflection_ is left out because its texture belongs to target_.
int DxWaterEffect::GetTextureMemory() const
{
    int64_t bytes = target_ ? target_->GetMemorySize() : 0;
    std::vector<const DcTexture*> seen;
    for (const DcTexture* t : {DiffuseMap.Get(), BumpMap.Get()})
        if (t && std::find(seen.begin(), seen.end(), t) == seen.end()) {
            seen.push_back(t);
            bytes += t->GetMemorySize();
        }
    return static_cast<int>(std::min<int64_t>(bytes, INT32_MAX));
}
