/*
 * Default answers for optional texture operations: each returns false, though SetColorKey has
 * stored its key by then.
 */
#include "Vexo/display/shapetexture.h"

bool ShapeTexture::CreateFromSource(void*, bool)
{
    return false;
}

bool ShapeTexture::LoadFile(const std::string&)
{
    return false;
}

bool ShapeTexture::SetColorKey(int key)
{
    colorKey_ = key;
    return false;
}

bool ShapeTexture::ReadPixels(uint8_t*, int, int, bool)
{
    return false;
}

bool ShapeTexture::SetFilter(int)
{
    return false;
}
