/*
 * Holds the device's recorded state and makes the current device reachable through one atomic
 * pointer. The stage setters store values and raise the stage's changed flag; they send nothing to
 * the graphics API themselves. The public stage methods check the index first and return false
 * without touching anything when it is out of range. Getters skip null outputs, so a caller can
 * ask for just the values it wants.
 */
#include "engine/device/dxdevice.h"

#include <atomic>

namespace {

std::atomic<DxDevice*> g_device{nullptr};

// A stage's colour or alpha combiner: an operation and its two arguments.
struct Combiner {
    // Pointers to members let one store and one load function serve both the colour and the alpha
    // fields of a stage.
    int DxDevice::Stage::*op;
    int DxDevice::Stage::*arg1;
    int DxDevice::Stage::*arg2;
};
constexpr Combiner kColorCombiner{&DxDevice::Stage::colorOp, &DxDevice::Stage::colorArg1,
                                  &DxDevice::Stage::colorArg2};
constexpr Combiner kAlphaCombiner{&DxDevice::Stage::alphaOp, &DxDevice::Stage::alphaArg1,
                                  &DxDevice::Stage::alphaArg2};

void StoreCombiner(DxDevice::Stage& s, const Combiner& c, int op, int arg1, int arg2)
{
    s.*c.op = op;
    s.*c.arg1 = arg1;
    s.*c.arg2 = arg2;
    // Raised even when the new values equal the old ones.
    s.changed = true;
}

// Null outputs are skipped.
void LoadCombiner(const DxDevice::Stage& s, const Combiner& c, int* op, int* arg1, int* arg2)
{
    if (op)
        *op = s.*c.op;
    if (arg1)
        *arg1 = s.*c.arg1;
    if (arg2)
        *arg2 = s.*c.arg2;
}

}  // namespace

DxDevice::DxDevice()
{
    // The newest device wins: constructing a second one makes Get return it instead of the first.
    g_device.store(this);
}

DxDevice::~DxDevice()
{
    // References are dropped before the global pointer is cleared, so code that runs when a
    // resource dies can still reach the device through Get.
    for (Stage& s : stages_)
        s.texture.Reset();
    stream_.Reset();
    indices_.Reset();
    renderTarget_.Reset();
    depthSurface_.Reset();
    Register(false);
    DxDevice* self = this;
    // Clears the pointer only if it still names this device. If A is built, then B, destroying A
    // leaves B current.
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
    // An unknown type leaves the output as the caller set it.
    default: break;
    }
}

bool DxDevice::SetTextureColorOp(int stage, int op, int arg1, int arg2)
{
    if (!ValidStage(stage))
        return false;
    StoreCombiner(stages_[stage], kColorCombiner, op, arg1, arg2);
    return true;
}

bool DxDevice::GetTextureColorOp(int stage, int* op, int* arg1, int* arg2) const
{
    if (!ValidStage(stage))
        return false;
    LoadCombiner(stages_[stage], kColorCombiner, op, arg1, arg2);
    return true;
}

bool DxDevice::SetTextureAlphaOp(int stage, int op, int arg1, int arg2)
{
    if (!ValidStage(stage))
        return false;
    StoreCombiner(stages_[stage], kAlphaCombiner, op, arg1, arg2);
    return true;
}

bool DxDevice::GetTextureAlphaOp(int stage, int* op, int* arg1, int* arg2) const
{
    if (!ValidStage(stage))
        return false;
    LoadCombiner(stages_[stage], kAlphaCombiner, op, arg1, arg2);
    return true;
}

bool DxDevice::SetTextureFactor(int stage, const float color[4])
{
    // A null colour is refused before the stage is touched, so the old factor stays whole.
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
    // Setting the same texture again skips the reference counting but still marks the stage as
    // changed.
    if (s.texture.Get() != texture)
        s.texture = texture;
    s.changed = true;
    return true;
}

void DxDevice::SetSize(int width, int height)
{
    // Negative sizes are stored as 0.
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
    // A size of zero or less would divide by zero or mirror the picture, so the transforms stay as
    // they were.
    if (width <= 0 || height <= 0)
        return;
    // Maps pixels with the origin at the top left to the range -1 to 1, with y turned over and the
    // translation in the last four values. At 800 by 600, x = 400 gives 400 * 2 / 800 - 1 = 0, and
    // y = 600 gives -2 + 1 = -1. Depth is flattened to 0.
    const Matrix world(2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 0, 0, -1, 1, 0, 1);
    SetTransform(kTsWorld, &world);
    SetTransform(kTsView, nullptr);
    SetTransform(kTsProjection, nullptr);
}

bool DxDevice::GetRenderState(int state) const
{
    // The range check runs before the array is read; an unknown state reads as off.
    return ValidState(state) && renderStates_[state] != 0;
}

void DxDevice::ResetStage(int stage)
{
    // The index is not checked here, so the caller must pass a valid stage. The assignment also
    // gives up the reference to the stage's old texture.
    stages_[stage] = Stage();
}
