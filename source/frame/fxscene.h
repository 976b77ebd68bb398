#pragma once
#include <memory>
#include <string>

#include "Vexo/base/vec3.h"

class Area;
class DcCamera;
class EventDispatcher;
class PrtSystem;
class PxObject;

// A small 3-D scene drawn over a 2-D screen for a short while: its own root
// group and a nearly orthographic camera (about 87 units high at z = 0,
// whatever the screen size), a duration and a clock. Effects are instances
// of the global scene's templates. Main thread only.
class FxScene {
public:
    FxScene();
    FxScene(const FxScene&) = delete;
    FxScene& operator=(const FxScene&) = delete;
    virtual ~FxScene();

    // Builds the root group and camera on the first call; fits the camera to
    // the 2-D display's size on every call (the owner calls it on resizes).
    virtual void Init();
    // Destroys the effects, the root group and the camera.
    virtual void Release();
    // Runs the effects for duration seconds (negative: endless), or stays
    // off when the user switched effects off.
    void Start(float duration);
    void Stop() { Duration = 0; }
    bool IsActive() const { return Duration < 0 || Duration > Elapsed; }
    float GetElapsed() const { return Elapsed; }
    float GetDuration() const { return Duration; }
    // Effects step only while active; the clock runs on after the end
    // (until the next Start), an endless scene's does not.
    virtual void Update(float dt);
    // Draws the effects over the colour buffer (depth cleared only) between
    // leaving and re-entering the 2-D display's 2-D mode. False when the
    // scene is not active (nothing is drawn).
    virtual bool Render();

    // An instance of the global scene's template added to the root group
    // (which holds it), or null.
    PxObject* LoadEffect(const std::string& templateName);
    // The point of the plane z = 0 under the pixel, moved to z = -1;
    // (0, 0, 0) without a camera or when the ray misses the plane.
    Vec3 ScreenToGround(int x, int y) const;

    EventDispatcher* GetRoot() const { return Root; }
    DcCamera* GetCamera() const { return Camera.get(); }

    // The scene whose templates and objects effects use (not owned; set by
    // the engine's start-up, cleared at its shut-down).
    static void SetGlobalScene(Area* scene);
    static Area* GetGlobalScene();

    // Makes the particle system's box the segment from a to b on the plane
    // and its rate per unit of length the one the template set.
    static void PlaceEmitter(PrtSystem* effect, const Vec3& a, const Vec3& b, float ratePerUnit);
    // What the template's rate is per unit of its box's length (its rate as
    // it stands when the box is empty).
    static float RatePerUnit(const PrtSystem* effect);
    // A screen coordinate as a pixel, huge and non-finite values held to a
    // range the camera can take.
    static int Pixel(float v);

protected:
    EventDispatcher* Root = nullptr;  // one reference
    std::unique_ptr<DcCamera> Camera;
    float Duration = 0;
    float Elapsed = 0;
};
