#pragma once
#include <string>

// The 3-D engine as the application core sees it: made at start-up after the
// reference tables (render device on the window, texture manager rooted at
// the file system's current folder, the scene prototypes, the scene with its
// empty world and main camera, the effect templates), resized with the
// window, paused and resumed, and released at shut-down in three steps
// (scene, texture manager, device). The engine supplies the implementation;
// without one the application runs without effects and nothing waits for it.
class AppEngine {
public:
    virtual ~AppEngine() = default;

    // All of the engine's start-up; a failed step is not reported.
    virtual void Init(int width, int height, void* window, const std::string& rootFolder) = 0;
    // True once the render device exists.
    virtual bool HasDevice() const = 0;
    // Device size and a viewport covering it.
    virtual void Resize(int width, int height) = 0;
    // Lights off and device resources let go; and back.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void ReleaseScene() = 0;
    virtual void ReleaseTextureManager() = 0;
    virtual void ReleaseDevice() = 0;
};
