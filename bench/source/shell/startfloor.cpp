// The floor under the program's start: the least a program can do to put
// the same first picture on the screen with the same libraries. It opens an
// X window of the program's first size, brings up EGL with an OpenGL ES 1.x
// context on it, finds the program's face through fontconfig and loads it
// with FreeType, mounts the media archive, draws one line of text and swaps
// once, then ends. shell_bench runs it beside the program.
//   startfloor <media.zip>
#include "Vexo/files/zipfilesystem.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <X11/Xlib.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1137;
constexpr int kHeight = 640;
// OpenGL ES 1.x promises only power-of-two texture sizes, so keep this one. The quad starts at y =
// 100 and ends at 612, inside the 640 pixel window.
constexpr int kTextureSide = 512;
constexpr int kPixelSize = 24;
const char kFace[] = "Noto Sans CJK TC";
const char kText[] = "\xE6\xAA\xA2\xE6\x9F\xA5\xE6\x9B\xB4\xE6\x96\xB0 Morvanteska";

// Returns the exit code, so each check in main can report and leave in one statement.
int Fail(const char* what)
{
    std::fprintf(stderr, "startfloor: %s\n", what);
    return 1;
}

// Returns the closest match fontconfig has, which may be another face when the named one is not
// installed; an empty string means no file, and main tests for it.
std::string FacePath()
{
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFace));
    // Both substitutions must run before FcFontMatch, which needs a completed pattern to match
    // correctly.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    // The string handed back belongs to the match, so it is copied into path before the match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

// UTF-8 to code points; the text above is well formed.
std::vector<unsigned> CodePoints(const char* text)
{
    std::vector<unsigned> out;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        unsigned c = *p;
        // The lead byte gives the number of continuation bytes, and the shifted mask keeps its
        // payload bits. For E2 82 AC, extra is 2 and the mask 0x0F leaves 2; then 2 becomes 0x82
        // and 0x82 becomes 0x20AC.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra ? (0x3Fu >> extra) : 0x7Fu;
        ++p;
        // Testing *p here too keeps a sequence cut short from running past the terminator.
        for (int i = 0; i < extra && *p; ++i, ++p)
            c = (c << 6) | (*p & 0x3Fu);
        out.push_back(c);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail("usage: startfloor <media.zip>");
    if (!ZipFileSystem::Mount(argv[1], "media", "/tmp"))
        return Fail("the media archive did not mount");

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Fail("no X display");
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWEventMask, &attributes);
    XStoreName(display, window, "startfloor");

    EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr))
        return Fail("no EGL");
    // The sizes are minimums, so a depth of 0 also accepts configs that have a depth buffer.
    const EGLint configAttributes[] = {EGL_RED_SIZE,        8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 0,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no config matching, hence the separate test of count.
    if (!eglChooseConfig(egl, configAttributes, &config, 1, &count) || count < 1)
        return Fail("no EGL config");
    EGLSurface surface = eglCreateWindowSurface(egl, config, static_cast<EGLNativeWindowType>(window), nullptr);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, contextAttributes);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !eglMakeCurrent(egl, surface, surface, context))
        return Fail("no GL ES 1 context");
    // The interval applies to the current context's surface, so this has to follow eglMakeCurrent.
    eglSwapInterval(egl, 1);
    XMapWindow(display, window);

    std::string facePath = FacePath();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The order matters: FT_New_Face needs the library that FT_Init_FreeType has just filled in.
    if (facePath.empty() || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, facePath.c_str(), 0, &face) != 0)
        return Fail("the face did not load");
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    // The line into an alpha picture, glyph by glyph.
    std::vector<unsigned char> alpha(kTextureSide * kTextureSide, 0);
    int penX = 4;
    const int baseline = kPixelSize + 4;
    for (unsigned c : CodePoints(kText)) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        // Every load reuses this one slot, so the pixels are copied out before the next character.
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                int x = penX + g->bitmap_left + static_cast<int>(col);
                // bitmap_top counts upwards from the baseline while rows count downwards: with the
                // baseline at 28, a glyph whose top is 20 starts at row 8.
                int y = baseline - g->bitmap_top + static_cast<int>(row);
                // Pixels outside the picture are dropped, so a longer text is cut off instead of
                // writing past the vector.
                if (x >= 0 && x < kTextureSide && y >= 0 && y < kTextureSide)
                    alpha[static_cast<size_t>(y) * kTextureSide + static_cast<size_t>(x)] =
                        g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
            }
        // The advance is in 64ths of a pixel: 1536 moves the pen 24 pixels.
        penX += static_cast<int>(g->advance.x >> 6);
    }

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and the text would not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows are packed without padding. At 512 bytes they also suit the default alignment of 4, but
    // another side might not.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kTextureSide, kTextureSide, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped to put the origin at the top left, one unit per pixel, with y
    // growing downwards like the rows of alpha.
    glOrthof(0, kWidth, kHeight, 0, -1, 1);
    glClearColor(0.15f, 0.2f, 0.29f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // An alpha texture supplies coverage only; the white set below gives the text its colour.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    const float x0 = 100, y0 = 100, side = kTextureSide;
    // Strip order is top left, bottom left, top right, bottom right, and st must follow it. 512
    // texels cover 512 pixels, so nearest filtering copies them one to one.
    const float xy[8] = {x0, y0, x0, y0 + side, x0 + side, y0, x0 + side, y0 + side};
    const float st[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL keeps only the pointers and reads the arrays at glDrawArrays, so xy and st must live
    // until then.
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glTexCoordPointer(2, GL_FLOAT, 0, st);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    eglSwapBuffers(egl, surface);
    // Waits until the X server has handled the requests sent so far.
    XSync(display, False);

    // Needs the context still current, so it comes before the release below.
    glDeleteTextures(1, &texture);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // A context or surface that is still current is not really destroyed until released. The X
    // connection closes last because EGL was opened on it.
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl, context);
    eglDestroySurface(egl, surface);
    eglTerminate(egl);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
