#include "engine/world/waterreflectionmap.h"

#include <algorithm>

#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dccamera.h"
#include "engine/world/dxwatereffect.h"

namespace {

bool& ReflectionSwitch()
{
    static bool on = true;
    return on;
}

bool& BumpSwitch()
{
    static bool on = false;
    return on;
}

}  // namespace

void WaterReflectionMap::SetReflectionEnabled(bool on) { ReflectionSwitch() = on; }
bool WaterReflectionMap::IsReflectionEnabled() { return ReflectionSwitch(); }
void WaterReflectionMap::SetBumpMapEnabled(bool on) { BumpSwitch() = on; }
bool WaterReflectionMap::IsBumpMapEnabled() { return BumpSwitch(); }

WaterReflectionMap::~WaterReflectionMap()
{
    if (reflecting_)
        EndReflection();
}

void WaterReflectionMap::Release()
{
    target_ = nullptr;
    bump_ = nullptr;
    initialised_ = false;
}

bool WaterReflectionMap::Init(const std::string& bumpFile)
{
    if (initialised_)
        return true;
    target_ = nullptr;
    DxDevice* device = DxDevice::Get();
    auto target = RefPtr<DxRenderTarget>::Adopt(new DxRenderTarget());
    if (!device || MapSize <= 0 || !target->CreateDefault(MapSize, MapSize)) {
        DebugOutput::Write("Failed to create depth buffer of reflection map!\n");
        Release();
        return false;
    }
    target_ = target;
    const bool enoughStages = device->GetCaps().textureUnits > 2;
    if (!bumpFile.empty() && enoughStages) {
        TextureManager* manager = TextureManager::Get();
        DcTexture* texture = manager ? manager->GetTexture(bumpFile) : nullptr;
        if (!texture) {
            DebugOutput::Write("Failed to read the file : " + bumpFile + "!\n");
            Release();
            return false;
        }
        texture->ConvertHeightMapFormat(0);
        texture->AddressU = 0;
        texture->AddressV = 0;
        texture->Filter = 1;
        bump_ = texture;
        SetBumpMapEnabled(true);
        initialised_ = true;
        return true;
    }
    if (!enoughStages)
        DebugOutput::Write("Device doesn't support enough texture blending stage!");
    SetReflectionEnabled(false);
    initialised_ = true;
    return true;
}

bool WaterReflectionMap::BeginReflection()
{
    DxDevice* device = DxDevice::Get();
    DcCamera* camera = DcCamera::Active();
    if (reflecting_ || !target_ || !device || !camera)
        return false;
    ClipPlane plane;
    plane.b = 1;
    plane.d = -WaterLevel;
    device->SetClipPlane(0, plane);
    device->EnableClipPlane(0, true);
    savedCamera_ = camera->WorldMatrix;
    const bool inScene = device->InScene();
    if (inScene)
        device->EndScene();
    if (!target_->Begin(nullptr)) {
        device->EnableClipPlane(0, false);
        if (inScene)
            device->BeginScene();
        return false;
    }
    camera->SetViewMatrix(DxWaterEffect::Mirrored(savedCamera_, WaterLevel));
    const FogRecord& fog = device->GetFog();
    uint8_t color[4];
    for (int i = 0; i < 4; ++i)
        color[i] = static_cast<uint8_t>(std::clamp(fog.color[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    device->Clear(kClearTarget | kClearDepth, color, 1.0f, 0);
    camera->Apply(true);
    device->BeginScene();
    reflecting_ = true;
    return true;
}

void WaterReflectionMap::EndReflection()
{
    if (!reflecting_ || !target_)
        return;
    DxDevice* device = DxDevice::Get();
    device->EndScene();
    target_->End();
    device->EnableClipPlane(0, false);
    if (DcCamera* camera = DcCamera::Active()) {
        camera->UpdateView();
        camera->Apply(true);
    }
    device->BeginScene();
    device->SetRenderState(kRsCullFace, true);
    reflecting_ = false;
}
