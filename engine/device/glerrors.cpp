#include "engine/device/glerrors.h"

#include <GLES/gl.h>

void DrainGlErrors()
{
    // Each call clears one flag; bounded for a lost context that keeps answering.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool GlCallsSucceeded()
{
    const bool ok = glGetError() == GL_NO_ERROR;
    if (!ok)
        DrainGlErrors();
    return ok;
}
