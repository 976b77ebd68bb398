#pragma once
#include <GLES/gl.h>
#include <GLES/glext.h>

// Finds a GL entry point by name (eglGetProcAddress on this platform). The
// window layer hands it to the engine at start-up; the engine includes no
// EGL header.
using GlProcLookup = void* (*)(const char* name);

// Extension entry points used by the device, fetched at device start-up.
// Whether an extension exists is judged from the GL_EXTENSIONS string only:
// the lookup answers with a stub even for extensions the driver lacks.
struct GlExtensions {
    bool matrixPalette = false;
    bool framebufferObject = false;
    bool elementIndexUint = false;
    bool limitedNpot = false;

    // GL_OES_matrix_palette
    PFNGLCURRENTPALETTEMATRIXOESPROC currentPaletteMatrix = nullptr;
    PFNGLLOADPALETTEFROMMODELVIEWMATRIXOESPROC loadPaletteFromModelView = nullptr;
    PFNGLMATRIXINDEXPOINTEROESPROC matrixIndexPointer = nullptr;
    PFNGLWEIGHTPOINTEROESPROC weightPointer = nullptr;
    // GL_OES_framebuffer_object
    PFNGLISRENDERBUFFEROESPROC isRenderbuffer = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVOESPROC getRenderbufferParameteriv = nullptr;
    PFNGLISFRAMEBUFFEROESPROC isFramebuffer = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC getFramebufferAttachmentParameteriv = nullptr;
    PFNGLGENERATEMIPMAPOESPROC generateMipmap = nullptr;

    // True when every palette entry point was found.
    bool HasPalette() const;
    // True when every framebuffer-object entry point was found.
    bool HasFramebuffer() const;
};

// The lookup the device uses (set by the window layer before Init).
void SetGlProcLookup(GlProcLookup lookup);
GlProcLookup GetGlProcLookup();

// Reads the current context's extension string and fetches the entry points
// of the extensions it names; others stay null. Answers the loaded set.
const GlExtensions& LoadGlExtensions(GlProcLookup lookup);
// The set of the last load (all null before one).
const GlExtensions& GetGlExtensions();
// An entry point fetched by the last load (also the fetched-only ones:
// draw texture, map buffer, user clip planes, ...), or null.
void* GetGlEntryPoint(const char* name);
// Whole-word test against the extension string of the last load.
bool HasGlExtension(const char* name);
// Forgets the last load (the context is gone).
void ResetGlExtensions();
