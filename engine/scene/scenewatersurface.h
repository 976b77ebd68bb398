#pragma once
#include "engine/scene/dummy.h"

class Area;

// The water surface as the scene sees it: the scene holds one, updates it
// with its other objects and draws it right after the opaque world. The
// water itself lives in a layer above the scene.
class SceneWaterSurface : public Dummy {
public:
    // The water surface kind; a scene keeps only objects of this kind as
    // its water surface.
    static constexpr PxTypeId kTypeId{40, 16};

    // Draws the scene mirrored into the water's reflection, then the water.
    virtual void RenderWithReflection(Area* scene) = 0;
};
