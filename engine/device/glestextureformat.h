#pragma once

// How a TextureFormat code maps to GL: format, data type, bits per pixel,
// compressed. Codes 4 to 8 and above 12 have no GL format.
struct GlesTextureFormat {
    unsigned glFormat = 0;
    unsigned glType = 0;
    int bitsPerPixel = 0;
    bool compressed = false;

    // Null for codes without a GL format.
    static const GlesTextureFormat* Find(int code);
    // Bytes of a compressed level: w x h x bpp / 8, at least 32.
    static long long CompressedSize(int width, int height, int bitsPerPixel);
};
