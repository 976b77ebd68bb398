#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <GLES/gl.h>

#include "Vexo/display/pngfile.h"
#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "engine/device/texturemanager.h"
#include "platform/headlessgl.h"

namespace {

constexpr int kSide = 1024;

// One context, device and manager for the program, and a 1024 x 1024 RGBA
// PNG with some structure (so it does not compress to nothing).
struct Setup {
    HeadlessGL gl;
    std::unique_ptr<DxGlesDevice> device;
    std::unique_ptr<TextureManager> manager;
    std::string folder;
    bool ok = false;

    Setup()
    {
        if (!gl.Create(64, 64, 0))
            return;
        SetGlProcLookup(&HeadlessGL::ProcAddress);
        device = std::make_unique<DxGlesDevice>();
        if (!device->Init(nullptr))
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "morv-bench-XXXXXX").string();
        if (!mkdtemp(&pattern[0]))
            return;
        folder = pattern;
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
                p[0] = uint8_t(x ^ y);
                p[1] = uint8_t(x * 3 + y);
                p[2] = uint8_t((x * y) >> 4);
                p[3] = uint8_t(255 - (x >> 2));
            }
        if (!WritePngFile(folder + "/big.png", kSide, kSide, 4, size_t(kSide) * 4, pixels.data(), false))
            return;
        manager = std::make_unique<TextureManager>();
        manager->SetSearchPath(folder);
        ok = true;
    }
    ~Setup()
    {
        manager.reset();
        device.reset();
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

// Decode, upload and mip chain of a 1024 x 1024 PNG through the manager.
void BM_LoadPng1024(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.manager->Clear();
        state.ResumeTiming();
        DcTexture* t = s.manager->GetTexture("big");
        if (!t) {
            state.SkipWithError("load failed");
            return;
        }
        glFinish();  // the upload and mip chain, not just their queueing
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_LoadPng1024)->Unit(benchmark::kMillisecond);

// A second request for a loaded texture: a cache hit.
void BM_CacheHit(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.ok || !s.manager->GetTexture("big")) {
        state.SkipWithError("no texture");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.manager->GetTexture("big"));
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kNanosecond);

}  // namespace
