#pragma once
#include "Vexo/base/refcountable.h"
#include "engine/device/deviceresource.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxdepthsurface.h"
#include "engine/device/dxsurface.h"
#include "engine/device/dxtexture.h"

// An off-screen target for render-to-texture passes: a one-level colour
// texture with a surface on it, and an optional depth surface. Between Begin
// and End the device draws into the texture; the texture is then sampled
// like any other. Rebuilt after a lost context (its contents are undefined
// until the next pass).
class DxRenderTarget : public DeviceResource {
public:
    DxRenderTarget() = default;
    // Wrap existing objects; a depth surface of another size is not taken.
    DxRenderTarget(DxSurface* color, DxDepthSurface* depth);
    DxRenderTarget(DxTexture* texture, DxDepthSurface* depth);
    ~DxRenderTarget() override;

    // colorFormat: SurfaceFormat; depthFormat: DepthFormat or -1 for none.
    bool Create(int width, int height, int colorFormat, int depthFormat);
    // With the device's preferred formats.
    bool CreateDefault(int width, int height);

    // Binds the target (viewport null = the whole target). Fails when bound
    // already, inside BeginScene...EndScene, or without a colour surface.
    virtual bool Begin(const DxViewport* viewport);
    // Back to the target, depth surface and viewport from before Begin.
    virtual void End();

    void OnLost() override;
    void OnRestore() override;

    DxTexture* GetTexture() const { return texture_.Get(); }
    DxSurface* GetSurface() const { return color_.Get(); }
    DxDepthSurface* GetDepthSurface() const { return depth_.Get(); }
    void GetSize(int* width, int* height) const;
    void GetFormats(int* colorFormat, int* depthFormat) const;
    int GetMemorySize() const;
    bool IsBound() const { return bound_; }

private:
    void Drop();
    void TakeDepth(DxDepthSurface* depth);

    int width_ = 0;
    int height_ = 0;
    int colorFormat_ = -1;
    int depthFormat_ = -1;
    RefPtr<DxTexture> texture_;
    RefPtr<DxSurface> color_;
    RefPtr<DxDepthSurface> depth_;
    // What was current before Begin (held, so End can put it back even if
    // its other owners let go meanwhile).
    RefPtr<DxSurface> previousColor_;
    RefPtr<DxDepthSurface> previousDepth_;
    DxViewport previousViewport_;
    bool bound_ = false;
};
