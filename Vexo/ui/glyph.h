#pragma once
#include <cstdint>

#include "Vexo/base/color.h"

class Image;

// An image reference as widgets draw it: the part of the image to show, the
// tint, and how to lay it over the control. A plain value; the image belongs
// to the texture cache and is never owned or freed here.
struct Glyph {
    // Option bits of the text and binary forms.
    enum { kStretchBit = 2, kBrightnessBit = 4 };

    // Brightness -> 4, Stretch -> 2.
    int32_t Options() const { return (Brightness ? kBrightnessBit : 0) + (Stretch ? kStretchBit : 0); }
    void SetOptions(int32_t options)
    {
        Stretch = (options & kStretchBit) != 0;
        Brightness = (options & kBrightnessBit) != 0;
    }
    // Same fields, the image compared by identity.
    bool operator==(const Glyph& o) const;
    bool operator!=(const Glyph& o) const { return !(*this == o); }

    // Source rectangle as fractions of the image's width and height.
    float x = 0;
    float y = 0;
    float width = 1;
    float height = 1;
    Image* image = nullptr;
    // Fill the control instead of drawing at the natural size.
    bool Stretch = false;
    // Additive blending.
    bool Brightness = false;
    // Its alpha is the glyph's opacity.
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    // 0 none, 1 mirrored left to right, 2 mirrored top to bottom.
    int32_t flip = 0;
    // Degrees about the glyph's centre.
    float rotation = 0;
};
