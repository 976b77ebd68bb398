/*
 * Measures what the device spends on drawing 1,000 small textured quads, one draw call each. A
 * single scene, built on first use, holds the context, device, texture and vertices, and both
 * benchmarks draw the same frame through Run. They differ only in whether GlCallCounter forwards
 * the calls, which separates the device's own time from the drawing. The counters also show how
 * many stage calls are repeated while the stage stays unchanged.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "glcallcounter.h"
#include "platform/headlessgl.h"

namespace {

struct Vertex {
    float x, y, z;
    uint8_t rgba[4];
    float u, v;
};

// The entries carry no offsets, so they have to follow the order of the fields in Vertex.
const VertexElement kDecl[] = {{kUsagePosition, kTypeFloat3}, {kUsageColor, kTypeColor},
                               {kUsageTexCoord, kTypeFloat2}, {255, 0}};

constexpr int kQuads = 1000;

// One context and device for the program; a scene with one textured stage.
struct Scene {
    HeadlessGL gl;
    DxGlesDevice device;
    RefPtr<DxTexture> texture;
    std::vector<Vertex> quads;
    bool ok = false;

    Scene()
    {
        // Any early return leaves ok false, and Run then skips the benchmark.
        if (!gl.Create(256, 256, 0))
            return;
        // Set once the context exists and before Init, so the lookup is in place when the device
        // starts up.
        SetGlProcLookup(&HeadlessGL::ProcAddress);
        if (!device.Init(nullptr))
            return;
        device.SetSize(256, 256);
        device.SetViewport(nullptr);
        device.SetRenderState(kRsCullFace, false);
        texture = RefPtr<DxTexture>::Adopt(device.CreateTexture());
        const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        texture->Create(2, 2, 1, kFmtRGBA8, 0);
        // The 8 is the row pitch: 2 texels of 4 bytes.
        texture->UpdateLevel(0, 2, 2, kFmtRGBA8, 8, px);
        for (int i = 0; i < kQuads; ++i) {
            // Positions stay at or below 239, so a 16-pixel quad ends at 255 at most, inside the
            // 256-pixel target. Quad 100 lies at x = 700 % 240 = 220, y = 1300 % 240 = 100.
            const float x = static_cast<float>((i * 7) % 240), y = static_cast<float>((i * 13) % 240);
            const uint8_t c[4] = {255, 255, 255, 255};
            // Strip order: the two triangles share the edge between the second and third vertices.
            const Vertex v[4] = {{x, y, 0, {c[0], c[1], c[2], c[3]}, 0, 0},
                                 {x + 16, y, 0, {c[0], c[1], c[2], c[3]}, 1, 0},
                                 {x, y + 16, 0, {c[0], c[1], c[2], c[3]}, 0, 1},
                                 {x + 16, y + 16, 0, {c[0], c[1], c[2], c[3]}, 1, 1}};
            quads.insert(quads.end(), v, v + 4);
        }
        ok = true;
    }

    // One frame: begin, set the stage once, 1,000 quads, end. repeatStageCalls
    // receives the stage calls of draws 2 to 1,000 (the stage is unchanged).
    bool Frame(uint64_t* repeatStageCalls)
    {
        device.BeginScene();
        device.SetScreenSpaceTransforms(256, 256);
        device.SetTexture(0, texture.Get());
        device.SetTextureColorOp(0, kTopModulate, kTaTexture, kTaDiffuse);
        // Drawn apart from the rest because the first draw may still have to apply the texture and
        // colour operation set above. The count taken after it covers the other 999 draws.
        bool all = device.DrawPrimitiveUP(kPtTriangleStrip, &quads[0], kDecl, 0, 2);
        const uint64_t before = GlCallCounter::StageCalls();
        for (int i = 1; i < kQuads; ++i)
            all &= device.DrawPrimitiveUP(kPtTriangleStrip, &quads[4 * i], kDecl, 0, 2);
        *repeatStageCalls += GlCallCounter::StageCalls() - before;
        device.EndScene();
        return all;
    }
};

Scene& TheScene()
{
    // Never deleted, so no GL teardown runs at program exit.
    static Scene* scene = new Scene;
    return *scene;
}

void Run(benchmark::State& state, bool forward)
{
    Scene& scene = TheScene();
    if (!scene.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    // The warm-up frame must really reach GL, whichever mode is measured afterwards.
    GlCallCounter::SetForwarding(true);
    uint64_t repeat = 0;
    scene.Frame(&repeat);  // warm up
    // Frame adds to this value, so the warm-up's share is removed here.
    repeat = 0;
    // Waits for the warm-up drawing, which would otherwise run on into the timed loop.
    glFinish();
    GlCallCounter::SetForwarding(forward);
    uint64_t total = 0, stage = 0, frames = 0;
    for (auto _ : state) {
        GlCallCounter::Reset();
        if (!scene.Frame(&repeat))
            state.SkipWithError("a draw failed");
        total += GlCallCounter::Total();
        stage += GlCallCounter::StageCalls();
        ++frames;
    }
    if (forward)
        glFinish();
    // Put back on so that later GL calls take effect again.
    GlCallCounter::SetForwarding(true);
    const double draws = static_cast<double>(frames) * kQuads;
    // An inverted rate is seconds per draw: 10,000 draws in 0.02 s show as 2 microseconds.
    state.counters["draws"] = benchmark::Counter(draws, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["gl_calls_per_draw"] = static_cast<double>(total) / draws;
    state.counters["stage_calls_per_frame"] = static_cast<double>(stage) / static_cast<double>(frames);
    // A sum over all timed frames, not an average; zero means no draw after the first made a stage
    // call.
    state.counters["stage_calls_repeat_draws"] = static_cast<double>(repeat);
    state.SetItemsProcessed(static_cast<int64_t>(draws));
}

// With llvmpipe doing the drawing.
void BM_TexturedQuadsFromUserMemory(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_TexturedQuadsFromUserMemory)->Unit(benchmark::kMillisecond);

// GL calls counted but not made: the device's own processor time per draw
// ("draws" shows seconds per draw).
void BM_TexturedQuadsDeviceOnly(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_TexturedQuadsDeviceOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
