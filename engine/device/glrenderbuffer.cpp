/*
 * Creates and deletes one renderbuffer through the loaded extension pointers; name_ is the only
 * state, and 0 means none.
 */
#include "engine/device/glrenderbuffer.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include "engine/device/glerrors.h"
#include "engine/device/glextensions.h"

bool GlRenderbuffer::Create(unsigned internalFormat, int width, int height)
{
    const GlExtensions& x = GetGlExtensions();
    Release();
    if (!x.HasFramebuffer())
        return false;
    DrainGlErrors();
    GLuint name = 0;
    x.genRenderbuffers(1, &name);
    // Stored before the error check so that Release can delete the name when the storage call
    // fails.
    name_ = name;
    x.bindRenderbuffer(GL_RENDERBUFFER_OES, name);
    x.renderbufferStorage(GL_RENDERBUFFER_OES, internalFormat, width, height);
    if (name == 0 || !GlCallsSucceeded()) {
        Release();
        return false;
    }
    return true;
}

void GlRenderbuffer::Release()
{
    const GlExtensions& x = GetGlExtensions();
    // After ResetGlExtensions the pointer is null and the name is dropped without a GL call.
    if (name_ != 0 && x.deleteRenderbuffers) {
        GLuint name = name_;
        x.deleteRenderbuffers(1, &name);
    }
    name_ = 0;
}
