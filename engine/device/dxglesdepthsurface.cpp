#include "engine/device/dxglesdepthsurface.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include "engine/device/glerrors.h"
#include "engine/device/glextensions.h"

DxGlesDepthSurface::~DxGlesDepthSurface()
{
    ReleaseGl();
}

void DxGlesDepthSurface::ReleaseGl()
{
    const GlExtensions& x = GetGlExtensions();
    if (renderbuffer_ != 0 && x.deleteRenderbuffers) {
        GLuint name = renderbuffer_;
        x.deleteRenderbuffers(1, &name);
    }
    renderbuffer_ = 0;
}

bool DxGlesDepthSurface::Create(int width, int height, int format)
{
    static const GLenum kFormats[5] = {GL_DEPTH_COMPONENT24_OES, GL_DEPTH_STENCIL_OES, GL_DEPTH24_STENCIL8_OES,
                                       GL_DEPTH_COMPONENT24_OES, GL_DEPTH_COMPONENT16_OES};
    const GlExtensions& x = GetGlExtensions();
    if (!x.HasFramebuffer() || format < 0 || format > 4 || width <= 0 || height <= 0)
        return false;
    ReleaseGl();
    DrainGlErrors();
    GLuint name = 0;
    x.genRenderbuffers(1, &name);
    renderbuffer_ = name;
    x.bindRenderbuffer(GL_RENDERBUFFER_OES, name);
    x.renderbufferStorage(GL_RENDERBUFFER_OES, kFormats[format], width, height);
    if (name == 0 || !GlCallsSucceeded()) {
        ReleaseGl();
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    return true;
}
