#pragma once
// The pictures of fixtures/pictures (written by fixtures/make_pictures.py)
// and the pixel functions that script draws them with.
#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Rgba = std::array<int, 4>;

inline std::string PicturePath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/Vexo/display/fixtures/pictures/" + name;
}

inline std::vector<uint8_t> PictureBytes(const std::string& name)
{
    std::ifstream in(PicturePath(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// pattern() and alpha() of the script; y counts from the top.
inline Rgba PatternAt(int x, int y)
{
    return {(x * 37 + y * 11) & 255, (y * 53 + 7) & 255, (x * y * 13 + 99) & 255, 255};
}

inline int AlphaAt(int x, int y)
{
    return (255 - x * 17 - y * 5) & 255;
}

inline Rgba PatternWithAlpha(int x, int y)
{
    Rgba c = PatternAt(x, y);
    c[3] = AlphaAt(x, y);
    return c;
}

// The four colours of the palette pictures.
inline Rgba PaletteColour(int index)
{
    static const Rgba kColours[4] = {{200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255}, {250, 250, 0, 255}};
    return kColours[index & 3];
}

// The GIF pictures: 6 x 11, index gif_index(x, y) into eight colours.
constexpr int kGifWidth = 6;
constexpr int kGifHeight = 11;
inline int GifIndex(int x, int y)
{
    return y == 0 ? 3 : (x * 3 + y * 5 + x * y) % 8;
}
inline Rgba GifColour(int index)
{
    static const Rgba kColours[8] = {{0, 0, 0, 255},     {255, 0, 0, 255},   {0, 255, 0, 255},
                                     {0, 0, 255, 255},   {255, 255, 0, 255}, {0, 255, 255, 255},
                                     {255, 0, 255, 255}, {255, 255, 255, 255}};
    return kColours[index & 7];
}

// The JPEG pictures: quadrants red, green over blue, white (with a little
// texture), 64 x 32.
constexpr int kJpegWidth = 64;
constexpr int kJpegHeight = 32;
inline Rgba Quadrant(int x, int y, int width, int height)
{
    static const Rgba kColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    return kColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

// Pixel (x, y), y from the top, of pixels stored bottom row first; alpha 255
// for RGB.
inline Rgba PixelAt(const uint8_t* pixels, int width, int height, int channels, int x, int y)
{
    const uint8_t* p = pixels + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * size_t(channels);
    return {p[0], p[1], p[2], channels == 4 ? p[3] : 255};
}

inline Rgba PixelAt(const DecodedPicture& picture, int x, int y)
{
    return PixelAt(picture.pixels.data(), picture.width, picture.height, picture.channels, x, y);
}

using PictureDecoder = bool (*)(ByteSource& source, DecodedPicture& picture, bool headerOnly);

inline bool DecodeBytes(PictureDecoder decoder, const std::vector<uint8_t>& bytes, DecodedPicture& picture,
                        bool headerOnly = false)
{
    ByteSource source(bytes.data(), bytes.size());
    return decoder(source, picture, headerOnly);
}
