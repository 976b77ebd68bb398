#pragma once
#include <cstdint>
#include <memory>

#include "Vexo/display/glestextatlas.h"
#include "Vexo/display/shapetexture.h"

// An OpenGL ES texture. Rows are stored bottom-up (as uploaded) in the last
// rows of a storage that is at least the picture's size: a power of two in
// each direction unless the driver takes other sizes, and never above the
// driver's limit (a larger picture is box-filtered down to fit).
//
// A texture given an atlas (PackInto) stores RGBA pictures in the atlas's
// shared pages instead where they fit: its name is then the page's, and its
// picture lies at GetPackedX/Y in it. Such textures go through the display's
// quads only (DrawTexture, DrawTextureAt, DrawTexture2).
class glesTexture : public ShapeTexture {
public:
    // A texture of the display, made by glesDisplay::CreateTexture.
    explicit glesTexture(ShapeDisplay* display);
    // Wraps a GL texture made elsewhere (alpha blending, no display). It is
    // not deleted with this object.
    glesTexture(uint32_t name, int w, int h);
    ~glesTexture() override;

    uint32_t GetName() const { return name_; }
    // Changes with every upload and differs between textures: what a
    // frame's fingerprint takes for the texture's pixels.
    uint64_t GetContentSerial() const { return contentSerial_; }
    // A packed picture's storage is its page, which may have grown since the
    // picture was placed.
    int GetAllocatedWidth() const { return packed_ ? atlas_->GetPageWidth() : allocWidth_; }
    int GetAllocatedHeight() const { return packed_ ? atlas_->GetPageHeight() : allocHeight_; }

    // Smallest power of two >= v; 0 for v <= 0.
    static int NextPowerOfTwo(int v);
    // Clamp-to-edge wrapping, nearest filtering, no mipmaps, on the texture
    // bound to GL_TEXTURE_2D of the active unit.
    static void SetDefaultParameters();

    // Later uploads try the atlas first.
    void PackInto(std::shared_ptr<glesTextAtlas> atlas) { atlas_ = std::move(atlas); }
    bool IsPacked() const { return packed_; }
    // The picture's first texel in the page, in GL's row order.
    int GetPackedX() const { return slot_.x; }
    int GetPackedY() const { return slot_.y; }

    // Overridable operations.
    // Reuses the storage when the new picture fits and has the same format.
    bool Upload(const uint8_t* pixels, int w, int h, bool hasAlpha) override;
    void Release() override;

private:
    uint32_t name_ = 0;
    uint64_t contentSerial_ = 0;
    int allocWidth_ = 0;
    int allocHeight_ = 0;
    std::shared_ptr<glesTextAtlas> atlas_;
    glesTextAtlas::Slot slot_;
    bool packed_ = false;
};
