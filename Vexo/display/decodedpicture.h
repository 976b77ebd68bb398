#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteSource;

// What a picture reader hands back: the size, 3 (RGB) or 4 (RGBA) bytes per
// pixel, rows without padding, and on failure the reason.
class DecodedPicture {
public:
    // Sizes beyond these are refused before anything is allocated, so a
    // header cannot ask for more memory than a picture of this program uses.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    // Stores the size when it is positive and within the limits.
    bool SetSize(int width, int height, int channels);
    // Zero-filled pixels for the stored size.
    void AllocatePixels();
    size_t RowBytes() const { return size_t(width) * size_t(channels); }
    size_t ByteCount() const { return RowBytes() * size_t(height); }
    // Row k of the picture counted from the top, placed so that the buffer
    // holds the bottom row first when bottomFirst is set.
    uint8_t* TopRow(int k, bool bottomFirst)
    {
        size_t row = bottomFirst ? size_t(height - 1 - k) : size_t(k);
        return pixels.data() + row * RowBytes();
    }
    // Records the message and answers false, for "return Fail(...)".
    bool Fail(const std::string& message)
    {
        error = message;
        return false;
    }

    int width = 0;
    int height = 0;
    int channels = 0;
    // The EXIF orientation of a JPEG (1-8), 0 when it has none.
    int orientation = 0;
    std::vector<uint8_t> pixels;
    std::string error;
};

// Decodes the file at path (from the current file system) with a format's
// decoder, as DecodeJpeg or DecodePng; "File not found." when it cannot be
// opened.
bool DecodePictureFile(const std::string& path, DecodedPicture& picture, bool headerOnly, bool flip,
                       bool (*decode)(ByteSource&, DecodedPicture&, bool headerOnly, bool flip));
