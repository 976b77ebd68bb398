#pragma once
#include <cstdint>

#include "Vexo/display/shapetexture.h"

// An OpenGL ES texture. Rows are stored bottom-up (as uploaded) in the last
// rows of a storage that is at least the picture's size: a power of two in
// each direction unless the driver takes other sizes, and never above the
// driver's limit (a larger picture is box-filtered down to fit).
class glesTexture : public ShapeTexture {
public:
    // A texture of the display, made by glesDisplay::CreateTexture.
    explicit glesTexture(ShapeDisplay* display);
    // Wraps a GL texture made elsewhere (alpha blending, no display). It is
    // not deleted with this object.
    glesTexture(uint32_t name, int w, int h);
    ~glesTexture() override;

    uint32_t GetName() const { return name_; }
    int GetAllocatedWidth() const { return allocWidth_; }
    int GetAllocatedHeight() const { return allocHeight_; }

    // Smallest power of two >= v; 0 for v <= 0.
    static int NextPowerOfTwo(int v);
    // Clamp-to-edge wrapping, nearest filtering, no mipmaps, on the texture
    // bound to GL_TEXTURE_2D of the active unit.
    static void SetDefaultParameters();

    // Overridable operations.
    // Reuses the storage when the new picture fits and has the same format.
    bool Upload(const uint8_t* pixels, int w, int h, bool hasAlpha) override;
    void Release() override;

private:
    uint32_t name_ = 0;
    int allocWidth_ = 0;
    int allocHeight_ = 0;
};
