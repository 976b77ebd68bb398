/*
 * Redirects drawing into a texture and puts the device back afterwards. Begin saves the device's
 * colour surface, depth surface and viewport and binds its own; End restores them. Create builds
 * the texture, a surface on its level 0 and the optional depth surface, and OnRestore repeats it
 * from the stored size and formats. OnLost drops the objects but leaves those numbers in place,
 * which is what makes the rebuild possible.
 */
#include "engine/device/dxrendertarget.h"

#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"

DxRenderTarget::DxRenderTarget(DxSurface* color, DxDepthSurface* depth)
{
    if (!color)
        return;
    color_ = color;
    width_ = color->GetWidth();
    height_ = color->GetHeight();
    colorFormat_ = color->GetFormat();
    TakeDepth(depth);
    Register(true);
}

DxRenderTarget::DxRenderTarget(DxTexture* texture, DxDepthSurface* depth)
{
    if (!texture)
        return;
    texture_ = texture;
    // GetSurface hands its reference to the caller, so Adopt takes it over without adding another.
    color_ = RefPtr<DxSurface>::Adopt(texture->GetSurface(0));
    if (color_) {
        width_ = color_->GetWidth();
        height_ = color_->GetHeight();
        colorFormat_ = color_->GetFormat();
    }
    TakeDepth(depth);
    Register(true);
}

DxRenderTarget::~DxRenderTarget()
{
    // End comes before Drop so that the device is switched back while this target still holds its
    // surfaces.
    End();
    Drop();
    Register(false);
}

void DxRenderTarget::TakeDepth(DxDepthSurface* depth)
{
    // Colour and depth attachments must agree in size here; a depth surface that does not match is
    // ignored, and depthFormat_ stays -1.
    if (depth && color_ && depth->GetWidth() == color_->GetWidth() && depth->GetHeight() == color_->GetHeight()) {
        depth_ = depth;
        depthFormat_ = depth->GetFormat();
    }
}

void DxRenderTarget::Drop()
{
    color_.Reset();
    depth_.Reset();
    texture_.Reset();
}

bool DxRenderTarget::Create(int width, int height, int colorFormat, int depthFormat)
{
    DxDevice* device = DxDevice::Get();
    if (width <= 0 || height <= 0 || colorFormat == -1 || !device)
        return false;
    // Unbinds and drops the old objects before new ones are made. Size and formats survive, so a
    // failed rebuild leaves OnRestore able to try again.
    OnLost();
    auto texture = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    if (!texture || !texture->Create(width, height, 1, colorFormat, kUsageRenderTarget)) {
        DebugOutput::Write("DxRenderTarget: Failed to create render texture!\n");
        return false;
    }
    auto surface = RefPtr<DxSurface>::Adopt(texture->GetSurface(0));
    if (!surface) {
        DebugOutput::Write("DxRenderTarget: Failed to create render texture!\n");
        return false;
    }
    // New objects stay in locals until they have all been made, so an early return frees them and
    // leaves the members empty.
    RefPtr<DxDepthSurface> depth;
    if (depthFormat != -1) {
        depth = RefPtr<DxDepthSurface>::Adopt(device->CreateDepthSurface());
        if (!depth || !depth->Create(width, height, depthFormat)) {
            DebugOutput::Write("DxRenderTarget: Failed to create depth surface!\n");
            return false;
        }
    }
    texture_ = texture;
    color_ = surface;
    depth_ = depth;
    width_ = surface->GetWidth();
    height_ = surface->GetHeight();
    colorFormat_ = surface->GetFormat();
    depthFormat_ = depthFormat;
    Register(true);
    return true;
}

bool DxRenderTarget::CreateDefault(int width, int height)
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    int color = -1, depth = -1;
    device->GetRenderTargetFormats(&color, &depth);
    return Create(width, height, color, depth);
}

bool DxRenderTarget::Begin(const DxViewport* viewport)
{
    DxDevice* device = DxDevice::Get();
    if (bound_ || !device || device->InScene() || !color_)
        return false;
    previousColor_ = device->GetRenderTarget();
    previousDepth_ = device->GetDepthSurface();
    // If either bind fails, both old surfaces are set again, so the device is not left with half
    // of this target.
    if (!device->SetRenderTarget(color_.Get()) || !device->SetDepthSurface(depth_.Get())) {
        device->SetRenderTarget(previousColor_.Get());
        device->SetDepthSurface(previousDepth_.Get());
        previousColor_.Reset();
        previousDepth_.Reset();
        return false;
    }
    // Read after the surfaces are switched and before the viewport is changed.
    previousViewport_ = device->GetViewport();
    const DxViewport whole{0, 0, width_, height_};
    device->SetViewport(viewport ? viewport : &whole);
    bound_ = true;
    return true;
}

void DxRenderTarget::End()
{
    if (!bound_)
        return;
    // Cleared first, so a second End, such as the one in the destructor, does nothing.
    bound_ = false;
    DxDevice* device = DxDevice::Get();
    if (device) {
        device->SetRenderTarget(previousColor_.Get());
        device->SetDepthSurface(previousDepth_.Get());
        device->SetViewport(&previousViewport_);
    }
    previousColor_.Reset();
    previousDepth_.Reset();
}

void DxRenderTarget::OnLost()
{
    End();
    Drop();
}

void DxRenderTarget::OnRestore()
{
    // The defaults of 0 and -1 skip a target that was not given a size and format.
    if (width_ > 0 && height_ > 0 && colorFormat_ != -1)
        Create(width_, height_, colorFormat_, depthFormat_);
}

void DxRenderTarget::GetSize(int* width, int* height) const
{
    if (width)
        *width = width_;
    if (height)
        *height = height_;
}

void DxRenderTarget::GetFormats(int* colorFormat, int* depthFormat) const
{
    if (colorFormat)
        *colorFormat = colorFormat_;
    if (depthFormat)
        *depthFormat = depthFormat_;
}

int DxRenderTarget::GetMemorySize() const
{
    // Counts 4 bytes per pixel for each surface whatever its format. The sum is 64-bit and then
    // clamped: 16384x16384 with depth gives 2147483648, returned as 2147483647.
    long long bytes = 0;
    if (color_ && colorFormat_ != -1)
        bytes += 4LL * width_ * height_;
    if (depth_ && depthFormat_ != -1)
        bytes += 4LL * width_ * height_;
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
}
