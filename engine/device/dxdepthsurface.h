#pragma once
#include "Vexo/base/refcountable.h"

// A depth (and maybe stencil) renderbuffer.
class DxDepthSurface : public RefCountable {
public:
    virtual bool Create(int width, int height, int format) = 0;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetFormat() const = 0;
    virtual unsigned GetRenderbuffer() const = 0;
    // Formats 1 and 2 carry stencil.
    bool HasStencil() const { return GetFormat() == 1 || GetFormat() == 2; }
};
