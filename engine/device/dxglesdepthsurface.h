/*
 * Declares a depth surface that owns its GL renderbuffer and reports the size and format of the
 * last Create that succeeded.
 */
#pragma once
#include "engine/device/dxdepthsurface.h"
#include "engine/device/glrenderbuffer.h"

// A depth (and maybe stencil) renderbuffer.
class DxGlesDepthSurface : public DxDepthSurface {
public:
    DxGlesDepthSurface() = default;
    ~DxGlesDepthSurface() override;

    bool Create(int width, int height, int format) override;

    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    int GetFormat() const override { return format_; }
    unsigned GetRenderbuffer() const override { return renderbuffer_.Name(); }

private:
    void ReleaseGl();

    // Zero until Create succeeds; a Create that fails leaves the old values.
    int width_ = 0;
    int height_ = 0;
    int format_ = 0;
    GlRenderbuffer renderbuffer_;
};
