#pragma once
#include <cstdint>
#include <vector>

#include "engine/device/dxtexture.h"

// A GL 2-D texture. Pixels are kept only when asked (usage bit 2) or while
// locked; the owner recreates the texture after a lost context.
class DxGlesTexture : public DxTexture {
public:
    DxGlesTexture() = default;
    ~DxGlesTexture() override;

    bool Create(int width, int height, int levels, int format, int usage) override;
    bool UpdateLevel(int level, int width, int height, int format, int pitch, const void* pixels) override;
    bool UpdateFromTexture(int level, DxTexture* source, int sourceLevel) override;
    bool Lock(int level, int flags, void** pixels, int* pitch) override;
    bool Unlock() override;
    DxSurface* GetSurface(int level) override;

    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    int GetLevelCount() const override { return levels_; }
    int GetFormat() const override { return format_; }
    unsigned GetName() const override { return name_; }
    int GetUsage() const { return usage_; }

    // Defines level 0 at full size with no pixels (render targets, surfaces).
    bool AllocateStorage();

private:
    void ReleaseGl();
    // Uploads tightly described pixels to a level of this (bound) texture.
    bool Upload(int level, int width, int height, int format, const void* pixels);
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;

    int width_ = 0;
    int height_ = 0;
    int levels_ = 0;
    int format_ = 0;
    int usage_ = 0;
    unsigned name_ = 0;
    bool storage_ = false;
    bool locked_ = false;
    int lockFlags_ = 0;
    int lockLevel_ = 0;
    std::vector<uint8_t> pixels_;
    int pixelsPitch_ = 0;
    int pixelsLevel_ = -1;
};
