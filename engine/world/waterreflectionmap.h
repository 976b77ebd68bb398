#pragma once
#include <string>

#include "Vexo/base/refcountable.h"
#include "engine/device/dctexture.h"
#include "engine/device/dxrendertarget.h"
#include "engine/device/matrix.h"

// The reflection target and bump map a water surface shares with its
// water sheets, and the bracket of the pass that draws the scene mirrored
// about the water level into the target.
class WaterReflectionMap {
public:
    virtual ~WaterReflectionMap();

    // Makes the target and loads the bump map once. An empty bump name, or a
    // device of two texture units or fewer, switches reflections off for the
    // whole process.
    bool Init(const std::string& bumpFile);
    void Release();
    bool BeginReflection();
    void EndReflection();

    bool IsInitialised() const { return initialised_; }
    bool IsReflecting() const { return reflecting_; }
    DxRenderTarget* GetTarget() const { return target_.Get(); }
    DcTexture* GetBumpTexture() const { return bump_.Get(); }

    // The process-wide switches the water sheets read (reflection on and
    // bump maps off at start).
    static void SetReflectionEnabled(bool on);
    static bool IsReflectionEnabled();
    static void SetBumpMapEnabled(bool on);
    static bool IsBumpMapEnabled();

    int MapSize = 512;
    float WaterLevel = 100;

private:
    RefPtr<DcTexture> bump_;
    RefPtr<DxRenderTarget> target_;
    Matrix savedCamera_;
    bool initialised_ = false;
    bool reflecting_ = false;
};
