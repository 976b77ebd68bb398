/*
 * Opens one EGL display for the whole process and gives each object its own context and pbuffer on
 * it. Create gets the display from GetDisplay, which probes under a lock the first time and then
 * repeats the outcome. MakeCurrent and Destroy read the display without that lock: a context
 * exists only after a successful probe, and the display is not written again. Reading back takes
 * pixels from the context current on the calling thread, so with several objects MakeCurrent must
 * come before it.
 */
#include "platform/headlessgl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Vexo/display/glesdisplay.h"

namespace {

// The outcome of the one probe. A failure is kept like a success, so later callers get the same
// reason without another attempt.
struct SharedDisplay {
    std::mutex mutex;
    bool tried = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string error;
};

SharedDisplay& Shared()
{
    static SharedDisplay shared;
    return shared;
}

std::string EglError(const char* what)
{
    // eglGetError reports on the thread's latest EGL call, so this has to run before any clean-up
    // that calls EGL again.
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

bool HasWord(const char* list, const char* word)
{
    // The extension query answers null when EGL cannot list extensions without a display.
    if (!list)
        return false;
    const size_t len = std::strlen(word);
    // Only whole words count: EGL_EXT_platform is found inside EGL_EXT_platform_base, but the
    // underscore after it rejects the hit and the search goes on behind it.
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += len) {
        if ((p == list || p[-1] == ' ') && (p[len] == '\0' || p[len] == ' '))
            return true;
    }
    return false;
}

// The surfaceless display, initialised once for the whole process: EGL
// displays are per platform, and terminating one would end every context
// made on it.
EGLDisplay GetDisplay(std::string& error)
{
    SharedDisplay& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.tried) {
        error = shared.error;
        return shared.display;
    }
    // Set before the first step, so each early return below also counts as the finished probe.
    shared.tried = true;
    // Must come before the EGL calls below, since Mesa reads these variables as it starts up.
    HeadlessGL::PrepareEnvironment();
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasWord(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        shared.error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless missing)";
        error = shared.error;
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        shared.error = "eglGetPlatformDisplayEXT is not available";
        error = shared.error;
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        shared.error = EglError("eglInitialize on the surfaceless platform");
        error = shared.error;
        return EGL_NO_DISPLAY;
    }
    shared.display = display;
    return display;
}

}  // namespace

HeadlessGL::~HeadlessGL()
{
    Destroy();
}

void HeadlessGL::PrepareEnvironment()
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

bool HeadlessGL::Available(std::string* why)
{
    std::string error;
    EGLDisplay display = GetDisplay(error);
    if (why)
        *why = error;
    return display != EGL_NO_DISPLAY;
}

bool HeadlessGL::Create(int width, int height, int depthBits)
{
    // The old context goes before the arguments are checked, so even a refused size leaves the
    // object empty.
    Destroy();
    error_.clear();
    if (width <= 0 || height <= 0) {
        error_ = "surface size must be positive";
        return false;
    }
    if (depthBits < 0 || depthBits > 32) {
        error_ = "depth bits must be 0 to 32";
        return false;
    }
    EGLDisplay display = GetDisplay(error_);
    if (display == EGL_NO_DISPLAY)
        return false;

    // Colour and depth sizes are minimums in EGL's matching, not exact values.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_DEPTH_SIZE, depthBits, EGL_SAMPLES, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        error_ = "no RGBA8 pbuffer config for OpenGL ES 1.x";
        return false;
    }
    // The bound API is a per-thread setting and decides what kind of context eglCreateContext
    // makes.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error_ = EglError("eglBindAPI");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error_ = EglError("eglCreateContext (OpenGL ES 1.1)");
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        error_ = EglError("eglCreatePbufferSurface");
        // The members are not filled yet, so Destroy would not find this context; it is released
        // here, after the error text has been taken.
        eglDestroyContext(display, context);
        return false;
    }
    EGLint depth = 0;
    // The config may have more depth than requested, for instance 24 bits for a request of 16, so
    // the real figure is read back.
    eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &depth);
    depthBits_ = depth;
    // Filled before MakeCurrent, which works from the members, as does Destroy if binding fails.
    config_ = config;
    context_ = context;
    surface_ = surface;
    width_ = width;
    height_ = height;
    if (!MakeCurrent()) {
        std::string reason = error_;
        Destroy();
        error_ = reason;
        return false;
    }
    return true;
}

bool HeadlessGL::MakeCurrent()
{
    if (!context_) {
        error_ = "no context";
        return false;
    }
    EGLDisplay display = Shared().display;
    if (!eglMakeCurrent(display, surface_, surface_, context_)) {
        error_ = EglError("eglMakeCurrent");
        return false;
    }
    return true;
}

void HeadlessGL::Destroy()
{
    if (!context_)
        return;
    EGLDisplay display = Shared().display;
    // EGL puts off destroying a context while it is current, so it is unbound first. One current
    // on another thread lasts until that thread lets go.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface_);
    eglDestroyContext(display, context_);
    config_ = nullptr;
    context_ = nullptr;
    surface_ = nullptr;
    width_ = 0;
    height_ = 0;
    depthBits_ = 0;
}

void* HeadlessGL::ProcAddress(const char* name)
{
    // Same as the window's lookup; kept here so tests need no window library.
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

std::string HeadlessGL::Renderer() const
{
    // glGetString describes the current context, so the name is given only while that is this one.
    if (!context_ || eglGetCurrentContext() != context_)
        return {};
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer ? renderer : "";
}

std::vector<uint32_t> HeadlessGL::ReadRect(int x, int y, int w, int h) const
{
    // Clip to the surface.
    if (x < 0) {
        // A rectangle at x = -2 with w = 5 becomes x = 0 with w = 3.
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // With a width of 64, x = 60 and w = 10 leaves 4 columns; x = 70 makes w negative, and the
    // result is empty.
    if (x + w > width_)
        w = width_ - x;
    if (y + h > height_)
        h = height_ - y;
    if (!context_ || w <= 0 || h <= 0)
        return {};
    std::vector<uint32_t> bottomUp(static_cast<size_t>(w) * h);
    // The 2-D display may still hold quads.
    glesDisplay::FlushPending();
    glFinish();
    // Rows follow each other without padding, as the copy below expects; an alignment of 8 would
    // pad odd widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom.
    glReadPixels(x, height_ - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint32_t> topDown(bottomUp.size());
    // For height 64, y = 0 and h = 2, GL delivers its rows 62 and 63; row 0 here copies the second
    // of them, the top of the surface.
    for (int row = 0; row < h; ++row) {
        std::memcpy(&topDown[static_cast<size_t>(row) * w], &bottomUp[static_cast<size_t>(h - 1 - row) * w],
                    static_cast<size_t>(w) * sizeof(uint32_t));
    }
    // Bytes R, G, B, A in memory are already the packed order on little-endian machines.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "packed colours assume little-endian bytes");
    return topDown;
}

std::vector<uint32_t> HeadlessGL::ReadPixels() const
{
    return ReadRect(0, 0, width_, height_);
}

uint32_t HeadlessGL::ReadPixel(int x, int y) const
{
    // Clipping leaves nothing for a point outside the surface, hence the check before the first
    // element is used.
    std::vector<uint32_t> one = ReadRect(x, y, 1, 1);
    return one.empty() ? 0 : one[0];
}
