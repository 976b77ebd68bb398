#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The uncompressed DIB form of the terrain's height, alpha and auxiliary
// maps: a 54-byte header, an ignored palette, then rows of width x bits / 8
// bytes without padding, row 0 first. These are not standard pictures (a
// one-bit map's bits run on across rows), so no image reader is used.
class DibFile {
public:
    static constexpr int kHeaderSize = 54;
    // Sides above this are refused, so sizes never overflow.
    static constexpr int kMaxSide = 32768;

    // Reads the header and the pixels. False, leaving this unchanged, when
    // the header is not a DIB's, its sizes are out of range or the file holds
    // fewer pixel bytes than the header describes.
    bool Read(const uint8_t* data, size_t size);
    // Read of a whole file through the current file system.
    bool Load(const std::string& path);
    // The whole file through the current file system; false when it cannot
    // be opened or read, or is longer than limit bytes.
    static bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, long limit);

    // The pixel bytes a map of these sizes needs: whole bits rounded up.
    static uint64_t PixelBytes(int width, int height, int bitsPerPixel);

    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    std::vector<uint8_t> Pixels;  // exactly PixelBytes(Width, Height, BitsPerPixel)
};
