/*
 * Keeps one process-wide record of the GL extension string and the entry points fetched for it.
 * LoadGlExtensions clears the record, reads the string from the current context, asks the lookup
 * for the functions of the listed extensions the string names, and copies some of them into typed
 * fields. The query functions read that same record afterwards. The lookup stored by
 * SetGlProcLookup is separate: a load uses its argument, and a reset keeps the stored one.
 */
#include "engine/device/glextensions.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// The map holds what the lookup returned, by function name; the typed fields are filled from it
// and cover only part of it.
struct Loaded {
    GlExtensions extensions;
    std::string extensionString;
    std::map<std::string, void*> entryPoints;
};

Loaded& TheLoaded()
{
    // Created on first use and not deleted, so references to it stay valid even for destructors
    // that run at process exit.
    static Loaded* loaded = new Loaded;
    return *loaded;
}

GlProcLookup g_lookup = nullptr;

struct ExtensionEntries {
    const char* extension;
    // Unused slots are null and end the list. The longest list, framebuffer objects, has 15 names.
    const char* names[16];
};

const ExtensionEntries kExtensions[] = {
    {"GL_OES_matrix_palette",
     {"glCurrentPaletteMatrixOES", "glLoadPaletteFromModelViewMatrixOES", "glMatrixIndexPointerOES",
      "glWeightPointerOES"}},
    {"GL_OES_framebuffer_object",
     {"glIsRenderbufferOES", "glBindRenderbufferOES", "glDeleteRenderbuffersOES", "glGenRenderbuffersOES",
      "glRenderbufferStorageOES", "glGetRenderbufferParameterivOES", "glIsFramebufferOES", "glBindFramebufferOES",
      "glDeleteFramebuffersOES", "glGenFramebuffersOES", "glCheckFramebufferStatusOES",
      "glFramebufferTexture2DOES", "glFramebufferRenderbufferOES", "glGetFramebufferAttachmentParameterivOES",
      "glGenerateMipmapOES"}},
    {"GL_OES_draw_texture",
     {"glDrawTexiOES", "glDrawTexivOES", "glDrawTexsOES", "glDrawTexsvOES", "glDrawTexxOES", "glDrawTexxvOES",
      "glDrawTexfOES", "glDrawTexfvOES"}},
    {"GL_OES_mapbuffer", {"glMapBufferOES", "glUnmapBufferOES", "glGetBufferPointervOES"}},
    {"GL_IMG_user_clip_plane", {"glClipPlanexIMG", "glClipPlanefIMG"}},
    {"GL_EXT_multi_draw_arrays", {"glMultiDrawElementsEXT", "glMultiDrawArraysEXT"}},
    {"GL_OES_query_matrix", {"glQueryMatrixxOES"}},
    {"GL_OES_blend_subtract", {"glBlendEquationOES"}},
    {"GL_OES_blend_equation_separate", {"glBlendEquationSeparateOES"}},
    {"GL_EXT_discard_framebuffer", {"glDiscardFramebufferEXT"}},
};

// A bare find would accept prefixes: "GL_EXT_texture" is found inside
// "GL_EXT_texture_filter_anisotropic", but the character after its 14 letters is '_', so the
// search goes on from there.
bool HasWord(const std::string& list, const char* word)
{
    const size_t len = std::strlen(word);
    // An empty word would be found at the same place again and again, and the loop would not
    // advance.
    if (len == 0)
        return false;
    for (size_t at = list.find(word); at != std::string::npos; at = list.find(word, at + len)) {
        const bool startOk = at == 0 || list[at - 1] == ' ';
        const bool endOk = at + len == list.size() || list[at + len] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// F is deduced from the field, which gives the cast its function type. A missing name writes null,
// so no old pointer survives.
template <class F>
void Fetch(F& out, const std::map<std::string, void*>& entries, const char* name)
{
    auto it = entries.find(name);
    out = it == entries.end() ? nullptr : reinterpret_cast<F>(it->second);
}

}  // namespace

bool GlExtensions::HasPalette() const
{
    return matrixPalette && currentPaletteMatrix && loadPaletteFromModelView && matrixIndexPointer && weightPointer;
}

// Covers what it takes to create, attach and check buffers. The two is-queries, the two parameter
// getters and generateMipmap are not part of the test, so check those pointers before calling
// them.
bool GlExtensions::HasFramebuffer() const
{
    return framebufferObject && bindRenderbuffer && deleteRenderbuffers && genRenderbuffers && renderbufferStorage &&
           bindFramebuffer && deleteFramebuffers && genFramebuffers && checkFramebufferStatus &&
           framebufferTexture2D && framebufferRenderbuffer;
}

void SetGlProcLookup(GlProcLookup lookup)
{
    g_lookup = lookup;
}

GlProcLookup GetGlProcLookup()
{
    return g_lookup;
}

void ResetGlExtensions()
{
    Loaded& l = TheLoaded();
    // Assigned in place: a reference obtained from an earlier load stays valid and now shows null
    // pointers.
    l.extensions = GlExtensions();
    l.extensionString.clear();
    l.entryPoints.clear();
}

const GlExtensions& LoadGlExtensions(GlProcLookup lookup)
{
    ResetGlExtensions();
    Loaded& l = TheLoaded();
    // Without a current context glGetString answers null; the string is then empty and no
    // extension matches.
    const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    l.extensionString = text ? text : "";
    for (const ExtensionEntries& e : kExtensions) {
        // With a null lookup the four flags are still set from the string, but the pointers stay
        // null, so HasPalette and HasFramebuffer are false.
        if (!lookup || !HasWord(l.extensionString, e.extension))
            continue;
        for (const char* name : e.names) {
            if (!name)
                break;
            if (void* p = lookup(name))
                l.entryPoints[name] = p;
        }
    }
    GlExtensions& x = l.extensions;
    x.matrixPalette = HasWord(l.extensionString, "GL_OES_matrix_palette");
    x.framebufferObject = HasWord(l.extensionString, "GL_OES_framebuffer_object");
    // This extension and the next bring no functions, so a flag is all there is to record.
    x.elementIndexUint = HasWord(l.extensionString, "GL_OES_element_index_uint");
    x.limitedNpot = HasWord(l.extensionString, "GL_APPLE_texture_2D_limited_npot");
    const auto& m = l.entryPoints;
    Fetch(x.currentPaletteMatrix, m, "glCurrentPaletteMatrixOES");
    Fetch(x.loadPaletteFromModelView, m, "glLoadPaletteFromModelViewMatrixOES");
    Fetch(x.matrixIndexPointer, m, "glMatrixIndexPointerOES");
    Fetch(x.weightPointer, m, "glWeightPointerOES");
    Fetch(x.isRenderbuffer, m, "glIsRenderbufferOES");
    Fetch(x.bindRenderbuffer, m, "glBindRenderbufferOES");
    Fetch(x.deleteRenderbuffers, m, "glDeleteRenderbuffersOES");
    Fetch(x.genRenderbuffers, m, "glGenRenderbuffersOES");
    Fetch(x.renderbufferStorage, m, "glRenderbufferStorageOES");
    Fetch(x.getRenderbufferParameteriv, m, "glGetRenderbufferParameterivOES");
    Fetch(x.isFramebuffer, m, "glIsFramebufferOES");
    Fetch(x.bindFramebuffer, m, "glBindFramebufferOES");
    Fetch(x.deleteFramebuffers, m, "glDeleteFramebuffersOES");
    Fetch(x.genFramebuffers, m, "glGenFramebuffersOES");
    Fetch(x.checkFramebufferStatus, m, "glCheckFramebufferStatusOES");
    Fetch(x.framebufferTexture2D, m, "glFramebufferTexture2DOES");
    Fetch(x.framebufferRenderbuffer, m, "glFramebufferRenderbufferOES");
    Fetch(x.getFramebufferAttachmentParameteriv, m, "glGetFramebufferAttachmentParameterivOES");
    Fetch(x.generateMipmap, m, "glGenerateMipmapOES");
    return x;
}

const GlExtensions& GetGlExtensions()
{
    return TheLoaded().extensions;
}

void* GetGlEntryPoint(const char* name)
{
    if (!name)
        return nullptr;
    const auto& m = TheLoaded().entryPoints;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

bool HasGlExtension(const char* name)
{
    return name && HasWord(TheLoaded().extensionString, name);
}
