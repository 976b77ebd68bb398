#pragma once
#include "Vexo/base/refcountable.h"

class DxSurface;

// A 2-D texture with its mip levels.
class DxTexture : public RefCountable {
public:
    // levels 0 = the full chain; format: TextureFormat; usage: TextureUsage bits.
    virtual bool Create(int width, int height, int levels, int format, int usage) = 0;
    virtual bool UpdateLevel(int level, int width, int height, int format, int pitch, const void* pixels) = 0;
    virtual bool UpdateFromTexture(int level, DxTexture* source, int sourceLevel) = 0;
    virtual bool Lock(int level, int flags, void** pixels, int* pitch) = 0;
    virtual bool Unlock() = 0;
    // A new surface viewing the level (the caller owns it), or null.
    virtual DxSurface* GetSurface(int level) = 0;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetLevelCount() const = 0;
    virtual int GetFormat() const = 0;
    virtual unsigned GetName() const = 0;
};
