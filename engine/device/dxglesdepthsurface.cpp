/*
 * Backs a depth surface with one GL renderbuffer. Create checks its arguments, allocates the
 * storage and records size and format only after GL has accepted it.
 */
#include "engine/device/dxglesdepthsurface.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include "engine/device/glextensions.h"

DxGlesDepthSurface::~DxGlesDepthSurface()
{
    ReleaseGl();
}

void DxGlesDepthSurface::ReleaseGl()
{
    renderbuffer_.Release();
}

bool DxGlesDepthSurface::Create(int width, int height, int format)
{
    // Indexed by the format number, 0 to 4; 0 and 3 both ask for 24-bit depth without stencil.
    static const GLenum kFormats[5] = {GL_DEPTH_COMPONENT24_OES, GL_DEPTH_STENCIL_OES, GL_DEPTH24_STENCIL8_OES,
                                       GL_DEPTH_COMPONENT24_OES, GL_DEPTH_COMPONENT16_OES};
    if (!GetGlExtensions().HasFramebuffer() || format < 0 || format > 4 || width <= 0 || height <= 0)
        return false;
    if (!renderbuffer_.Create(kFormats[format], width, height))
        return false;
    width_ = width;
    height_ = height;
    format_ = format;
    return true;
}
