/*
 * Looks up GL functions through EGL; a null name gives null.
 */
#include "platform/glprocaddress.h"

#include <EGL/egl.h>

void* GlProcAddress(const char* name)
{
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}
