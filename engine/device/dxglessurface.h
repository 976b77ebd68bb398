/*
 * Keeps the size, format and GL names of a colour surface, which the getters hand out unchanged to
 * whoever attaches it.
 */
#pragma once
#include "engine/device/dxsurface.h"
#include "engine/device/glrenderbuffer.h"

// A colour render surface: its own renderbuffer, or one level of a texture.
class DxGlesSurface : public DxSurface {
public:
    DxGlesSurface() = default;
    ~DxGlesSurface() override;

    bool Create(int width, int height, int format) override;
    bool CreateFromTexture(DxTexture* texture, int level) override;

    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    int GetFormat() const override { return format_; }
    unsigned GetRenderbuffer() const override { return renderbuffer_.Name(); }
    unsigned GetTextureName() const override { return texture_; }
    int GetLevel() const override { return level_; }

private:
    void ReleaseGl();

    int width_ = 0;
    int height_ = 0;
    // Index from 0 to 3 into the format table in Create.
    int format_ = 0;
    GlRenderbuffer renderbuffer_;
    // A plain GL name with no reference held, so the texture has to outlive the use of this
    // surface.
    unsigned texture_ = 0;
    int level_ = 0;
};
