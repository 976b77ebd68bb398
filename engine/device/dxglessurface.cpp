/*
 * Sets up a colour surface in one of two ways: with a renderbuffer of its own, or as a view that
 * records a texture's GL name and level. Both Create and CreateFromTexture call ReleaseGl before
 * they store anything, so a surface that is set up again does not keep the other kind's name.
 */
#include "engine/device/dxglessurface.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include "engine/device/dxglestexture.h"
#include "engine/device/glextensions.h"

DxGlesSurface::~DxGlesSurface()
{
    ReleaseGl();
}

void DxGlesSurface::ReleaseGl()
{
    renderbuffer_.Release();
    texture_ = 0;
    level_ = 0;
}

bool DxGlesSurface::Create(int width, int height, int format)
{
    static const GLenum kFormats[4] = {GL_RGB8_OES, GL_RGBA8_OES, GL_ALPHA, GL_LUMINANCE};
    if (!GetGlExtensions().HasFramebuffer() || format < 0 || format > 3 || width <= 0 || height <= 0)
        return false;
    ReleaseGl();
    if (!renderbuffer_.Create(kFormats[format], width, height))
        return false;
    width_ = width;
    height_ = height;
    format_ = format;
    return true;
}

bool DxGlesSurface::CreateFromTexture(DxTexture* texture, int level)
{
    ReleaseGl();
    if (!texture || level < 0 || level >= texture->GetLevelCount() || texture->GetFormat() > 3 ||
        texture->GetFormat() < 0)
        return false;
    format_ = texture->GetFormat();
    // The shift can reach 0 on the shorter side, hence the clamps below: a 64x16 texture at level
    // 5 gives 2x0, stored as 2x1.
    width_ = texture->GetWidth() >> level;
    height_ = texture->GetHeight() >> level;
    if (width_ < 1)
        width_ = 1;
    if (height_ < 1)
        height_ = 1;
    texture_ = texture->GetName();
    level_ = level;
    return true;
}
