#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An off-screen OpenGL ES 1.1 context for tests and benchmarks: Mesa's
// surfaceless EGL platform (no X server, no GPU needed) with a pbuffer of
// the requested size.
//
// Create() prepares the environment first, unless the variables are already
// set: EGL_PLATFORM=surfaceless, and LIBGL_ALWAYS_SOFTWARE=1 so that every
// machine renders with llvmpipe and pixel values match exactly. It then makes
// the context current on the calling thread.
//
//     HeadlessGL gl;
//     if (!gl.Create(64, 64))
//         GTEST_SKIP() << gl.Error();
//     glesDisplay display;
//     display.Init(nullptr, gl.Width(), gl.Height());
//     ... draw ...
//     uint32_t p = gl.ReadPixel(3, 4);   // R | G << 8 | B << 16 | A << 24
//
// Read-back coordinates are the display's: (0, 0) is the TOP-left pixel.
// Contexts are per object; several may exist, one current per thread. The
// EGL display is shared process-wide and stays initialised until exit.
class HeadlessGL {
public:
    HeadlessGL() = default;
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // Builds the context and pbuffer and makes them current. On failure
    // answers false and Error() says why (no surfaceless platform, no
    // config, ...); nothing is left half made. depthBits: the depth buffer
    // asked for (0 like the program's window, 24 for depth tests); the
    // config chosen has at least that many.
    bool Create(int width, int height, int depthBits = 16);
    // The depth bits of the chosen config.
    int DepthBits() const { return depthBits_; }
    // GL entry points by name (eglGetProcAddress), for code that may not
    // include EGL headers.
    static void* ProcAddress(const char* name);
    // Makes this context current on the calling thread.
    bool MakeCurrent();
    // Unbinds (when current) and destroys the context and pbuffer.
    void Destroy();

    bool IsValid() const { return context_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Error() const { return error_; }
    // "llvmpipe (LLVM ...)" and the like; empty without a context.
    std::string Renderer() const;

    // Waits for drawing to finish and reads back. Pixels outside the surface
    // read as 0.
    uint32_t ReadPixel(int x, int y) const;
    // Rows top first, each Width() packed pixels.
    std::vector<uint32_t> ReadPixels() const;
    // Rectangle in top-left coordinates, rows top first, clipped to the surface.
    std::vector<uint32_t> ReadRect(int x, int y, int w, int h) const;

    // Sets the Mesa variables described above (existing values are kept).
    static void PrepareEnvironment();
    // True when a context can be made here; caches the probe. why (optional)
    // receives the reason when not.
    static bool Available(std::string* why = nullptr);

private:
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int depthBits_ = 0;
    std::string error_;
};
