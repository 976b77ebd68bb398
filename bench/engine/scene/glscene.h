#pragma once
#include <memory>

#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dccamera.h"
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
        device->Init(nullptr);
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
};

