/*
 * Turns a texture format code into GL upload parameters by indexing a fixed table, and sizes
 * compressed levels.
 */
#include "engine/device/glestextureformat.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

const GlesTextureFormat* GlesTextureFormat::Find(int code)
{
    // The position in the table is the code, so entries must keep their order; the empty ones fill
    // the gaps.
    static const GlesTextureFormat kFormats[13] = {
        {GL_RGB, GL_UNSIGNED_BYTE, 24, false},
        {GL_RGBA, GL_UNSIGNED_BYTE, 32, false},
        {GL_ALPHA, GL_UNSIGNED_BYTE, 8, false},
        {GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false},
        {}, {}, {}, {}, {},
        {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 2, true},
        {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 2, true},
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 4, true},
        {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 4, true},
    };
    if (code < 0 || code > 12 || kFormats[code].glFormat == 0)
        return nullptr;
    return &kFormats[code];
}

long long GlesTextureFormat::CompressedSize(int width, int height, int bitsPerPixel)
{
    // Widened before multiplying to avoid int overflow. 8 x 8 at 2 bits is 128 bits and gives the
    // minimum 32; 16 x 16 at 4 bits gives 128 bytes.
    const long long bits = static_cast<long long>(width) * height * bitsPerPixel;
    return bits < 256 ? 32 : bits / 8;
}
