#pragma once

// A GL entry point by name (eglGetProcAddress), for layers that may not
// include EGL headers: the window code hands it to the 3-D engine at
// start-up. It answers with a stub even for extensions the driver lacks, so
// callers judge extensions by the GL_EXTENSIONS string.
void* GlProcAddress(const char* name);
