#include "engine/device/dxdevice.h"

#include <atomic>

namespace {

std::atomic<DxDevice*> g_device{nullptr};

}  // namespace

DxDevice::DxDevice()
{
    g_device.store(this);
}

DxDevice::~DxDevice()
{
    for (Stage& s : stages_)
        s.texture.Reset();
    stream_.Reset();
    indices_.Reset();
    renderTarget_.Reset();
    depthSurface_.Reset();
    Register(false);
    DxDevice* self = this;
    g_device.compare_exchange_strong(self, nullptr);
}

DxDevice* DxDevice::Get()
{
    return g_device.load();
}

void DxDevice::GetAlphaFunc(int* func, float* ref) const
{
    if (func)
        *func = alphaFunc_;
    if (ref)
        *ref = alphaRef_;
}

void DxDevice::GetDepthFunc(int* func) const
{
    if (func)
        *func = depthFunc_;
}

void DxDevice::GetBlendFunc(int* src, int* dst) const
{
    if (src)
        *src = blendSrc_;
    if (dst)
        *dst = blendDst_;
}

void DxDevice::GetTransform(int type, Matrix* out) const
{
    if (!out)
        return;
    switch (type) {
    case kTsWorld: *out = world_; break;
    case kTsView: *out = view_; break;
    case kTsProjection: *out = projection_; break;
    default: break;
    }
}

bool DxDevice::SetTextureColorOp(int stage, int op, int arg1, int arg2)
{
    if (!ValidStage(stage))
        return false;
    Stage& s = stages_[stage];
    s.colorOp = op;
    s.colorArg1 = arg1;
    s.colorArg2 = arg2;
    s.changed = true;
    return true;
}

bool DxDevice::GetTextureColorOp(int stage, int* op, int* arg1, int* arg2) const
{
    if (!ValidStage(stage))
        return false;
    const Stage& s = stages_[stage];
    if (op)
        *op = s.colorOp;
    if (arg1)
        *arg1 = s.colorArg1;
    if (arg2)
        *arg2 = s.colorArg2;
    return true;
}

bool DxDevice::SetTextureAlphaOp(int stage, int op, int arg1, int arg2)
{
    if (!ValidStage(stage))
        return false;
    Stage& s = stages_[stage];
    s.alphaOp = op;
    s.alphaArg1 = arg1;
    s.alphaArg2 = arg2;
    s.changed = true;
    return true;
}

bool DxDevice::GetTextureAlphaOp(int stage, int* op, int* arg1, int* arg2) const
{
    if (!ValidStage(stage))
        return false;
    const Stage& s = stages_[stage];
    if (op)
        *op = s.alphaOp;
    if (arg1)
        *arg1 = s.alphaArg1;
    if (arg2)
        *arg2 = s.alphaArg2;
    return true;
}

bool DxDevice::SetTextureFactor(int stage, const float color[4])
{
    if (!ValidStage(stage) || !color)
        return false;
    Stage& s = stages_[stage];
    for (int i = 0; i < 4; ++i)
        s.factor[i] = color[i];
    s.changed = true;
    return true;
}

bool DxDevice::SetSamplerFilter(int stage, int filter)
{
    if (!ValidStage(stage))
        return false;
    stages_[stage].filter = filter;
    stages_[stage].changed = true;
    return true;
}

bool DxDevice::GetSamplerFilter(int stage, int* filter) const
{
    if (!ValidStage(stage))
        return false;
    if (filter)
        *filter = stages_[stage].filter;
    return true;
}

bool DxDevice::SetAddressMode(int stage, int u, int v)
{
    if (!ValidStage(stage))
        return false;
    stages_[stage].addressU = u;
    stages_[stage].addressV = v;
    stages_[stage].changed = true;
    return true;
}

bool DxDevice::GetAddressMode(int stage, int* u, int* v) const
{
    if (!ValidStage(stage))
        return false;
    if (u)
        *u = stages_[stage].addressU;
    if (v)
        *v = stages_[stage].addressV;
    return true;
}

bool DxDevice::SetTexture(int stage, DxTexture* texture)
{
    if (!ValidStage(stage))
        return false;
    Stage& s = stages_[stage];
    if (s.texture.Get() != texture)
        s.texture = texture;
    s.changed = true;
    return true;
}

void DxDevice::SetSize(int width, int height)
{
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
}

void DxDevice::GetRenderTargetFormats(int* surfaceFormat, int* depthFormat) const
{
    if (surfaceFormat)
        *surfaceFormat = kSurfRGBA8;
    if (depthFormat)
        *depthFormat = kDepth24X;
}

void DxDevice::GetSize(int* width, int* height) const
{
    if (width)
        *width = width_;
    if (height)
        *height = height_;
}

void DxDevice::SetScreenSpaceTransforms(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const Matrix world(2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 0, 0, -1, 1, 0, 1);
    SetTransform(kTsWorld, &world);
    SetTransform(kTsView, nullptr);
    SetTransform(kTsProjection, nullptr);
}

bool DxDevice::GetRenderState(int state) const
{
    return ValidState(state) && renderStates_[state] != 0;
}

void DxDevice::ResetStage(int stage)
{
    stages_[stage] = Stage();
}
