#pragma once
// Mesa's software rasteriser (swrast_dri.so) loses two small blocks when a
// context that drew on an X11 window surface goes away, and EGL unloads the
// driver at eglTerminate, so LeakSanitizer can no longer name it. Tests that
// draw in windows keep the driver loaded and suppress its leaks by name; our
// own leaks are still reported.
void KeepGlDriverLoaded();
