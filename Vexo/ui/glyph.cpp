/*
 * Two glyphs are equal only when placement, size, image and all drawing settings compared here
 * match.
 */
#include "Vexo/ui/glyph.h"

bool Glyph::operator==(const Glyph& o) const
{
    return x == o.x && y == o.y && width == o.width && height == o.height && image == o.image &&
           Stretch == o.Stretch && Brightness == o.Brightness && tint == o.tint && flip == o.flip &&
           rotation == o.rotation;
}
