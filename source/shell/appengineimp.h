#pragma once
#include <functional>
#include <memory>
#include <string>

#include "source/shell/appengine.h"

class Area;
class DxDevice;
class TextureManager;

// The 3-D engine of the application: the render device on the window's
// context, the light cache, the texture manager, the scene prototypes, the
// global scene (an empty world and "MainCamera") that effect scenes take
// their templates from, and the effect templates of "fx/fx.xml".
class AppEngineImp : public AppEngine {
public:
    // The template file read at start-up.
    static constexpr const char* kTemplateFile = "fx/fx.xml";

    AppEngineImp();
    // Whatever start-up made and shut-down did not release goes, in
    // shut-down's order.
    ~AppEngineImp() override;

    void Init(int width, int height, void* window, const std::string& rootFolder) override;
    bool HasDevice() const override { return device_ != nullptr; }
    void Resize(int width, int height) override;
    void Pause() override;
    void Resume() override;
    // The scene, then the prototypes and template libraries (their textures
    // must go while the context still exists).
    void ReleaseScene() override;
    void ReleaseTextureManager() override;
    void ReleaseDevice() override;

    // Tests draw on a device of their own (recording or on a headless
    // context); by default a GL ES device is made.
    void SetDeviceFactory(std::function<DxDevice*()> factory) { deviceFactory_ = std::move(factory); }

    DxDevice* GetDevice() const { return device_; }
    Area* GetScene() const { return scene_; }
    TextureManager* GetTextureManager() const { return textures_.get(); }

private:
    std::function<DxDevice*()> deviceFactory_;
    DxDevice* device_ = nullptr;  // one reference
    std::unique_ptr<TextureManager> textures_;
    Area* scene_ = nullptr;       // one reference
};
