#pragma once
#include <cstdint>

class ByteSource;
class ByteSink;
class DecodedPicture;

// Windows bitmaps: uncompressed 1, 2, 4 and 8-bit palette pictures and 24
// and 32-bit ones, with the 12, 16, 40, 52, 56, 64, 108 and 124-byte
// information headers. Pictures come out bottom row first, RGB, or RGBA with
// alpha 255 for 32 bits. A failure answers false with the reason in
// picture.error.
bool DecodeBmp(ByteSource& source, DecodedPicture& picture, bool headerOnly);

// A 24-bit bitmap of width x height pixels of 3 or 4 bytes (a fourth byte is
// dropped), the buffer's first row the bottom row. False for a size the
// format cannot hold.
bool EncodeBmp(int width, int height, int channels, const uint8_t* pixels, ByteSink& out);
