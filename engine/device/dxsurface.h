#pragma once
#include "Vexo/base/refcountable.h"

class DxTexture;

// A colour surface: its own renderbuffer, or a view of one texture level.
class DxSurface : public RefCountable {
public:
    virtual bool Create(int width, int height, int format) = 0;
    virtual bool CreateFromTexture(DxTexture* texture, int level) = 0;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetFormat() const = 0;
    // Renderbuffer name, 0 when it views a texture level.
    virtual unsigned GetRenderbuffer() const = 0;
    virtual unsigned GetTextureName() const = 0;
    virtual int GetLevel() const = 0;
};
