#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dccamera.h"
#include "frametiming.h"
#include "platform/headlessgl.h"

// Shared by the engine's frame benchmarks.
// The GL device on a headless surface, with a camera looking at the origin.
struct GlScene {
    bool Create(int w, int h)
    {
        if (!gl.Create(w, h, 24))
            return false;
        SetGlProcLookup(&HeadlessGL::ProcAddress);
        device = std::make_unique<DxGlesDevice>();
        if (!device->Init(nullptr))
            return false;
        width = w;
        height = h;
        device->SetSize(w, h);
        device->SetViewport(nullptr);
        textures = std::make_unique<TextureManager>();
        TextureManager::SetGlobal(textures.get());
        camera.Eye = Vec3(0, 12, -30);
        camera.Target = Vec3(0, 0, 0);
        camera.ZNear = 1;
        camera.ZFar = 200;
        camera.UpdateView();
        camera.Apply(true);
        return true;
    }
    // One frame per iteration: the target cleared to black, draw's calls and a
    // read-back that waits for the frame. Returns this thread's CPU time per
    // frame for the submission, the read-back left out.
    template <class Draw>
    double DrawFrames(benchmark::State& state, Draw draw)
    {
        const uint8_t color[4] = {0, 0, 0, 255};
        double cpu = 0;
        for (auto _ : state) {
            const double start = ThreadCpuMs();
            device->BeginScene();
            device->Clear(kClearTarget | kClearDepth, color, 1.0f, 0);
            draw();
            device->EndScene();
            cpu += ThreadCpuMs() - start;
            gl.ReadPixel(width / 2, height / 2);
        }
        return state.iterations() ? cpu / static_cast<double>(state.iterations()) : 0;
    }

    ~GlScene()
    {
        camera.Apply(false);
        TextureManager::SetGlobal(nullptr);
        textures.reset();
        if (device)
            device->Shutdown();
    }

    HeadlessGL gl;
    std::unique_ptr<DxGlesDevice> device;
    std::unique_ptr<TextureManager> textures;
    DcCamera camera;
    int width = 0;
    int height = 0;
};

