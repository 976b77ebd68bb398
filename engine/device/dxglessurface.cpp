#include "engine/device/dxglessurface.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include "engine/device/dxglestexture.h"
#include "engine/device/glerrors.h"
#include "engine/device/glextensions.h"

DxGlesSurface::~DxGlesSurface()
{
    ReleaseGl();
}

void DxGlesSurface::ReleaseGl()
{
    const GlExtensions& x = GetGlExtensions();
    if (renderbuffer_ != 0 && x.deleteRenderbuffers) {
        GLuint name = renderbuffer_;
        x.deleteRenderbuffers(1, &name);
    }
    renderbuffer_ = 0;
    texture_ = 0;
    level_ = 0;
}

bool DxGlesSurface::Create(int width, int height, int format)
{
    static const GLenum kFormats[4] = {GL_RGB8_OES, GL_RGBA8_OES, GL_ALPHA, GL_LUMINANCE};
    const GlExtensions& x = GetGlExtensions();
    if (!x.HasFramebuffer() || format < 0 || format > 3 || width <= 0 || height <= 0)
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

bool DxGlesSurface::CreateFromTexture(DxTexture* texture, int level)
{
    ReleaseGl();
    if (!texture || level < 0 || level >= texture->GetLevelCount() || texture->GetFormat() > 3 ||
        texture->GetFormat() < 0)
        return false;
    format_ = texture->GetFormat();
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
