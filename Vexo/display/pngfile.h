#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ByteSource;
class ByteSink;
class DecodedPicture;

// PNG reading and writing through libpng. Pictures come out as 8-bit RGB or
// RGBA whatever the file holds (palette, grey, 16-bit, interlaced); flip
// stores the bottom row first. A failure answers false with libpng's reason
// in picture.error; pixels already allocated then stay with the picture.

bool DecodePng(ByteSource& source, DecodedPicture& picture, bool headerOnly, bool flip);
// DecodePng with flip set, in the form the BMP, TGA and GIF readers share.
bool DecodePngBottomFirst(ByteSource& source, DecodedPicture& picture, bool headerOnly);
// Reads the path from the current file system.
bool ReadPngFile(const std::string& path, DecodedPicture& picture, bool headerOnly, bool flip);

// As ReadPngFile; a PNG without alpha whose twin with ".jpg" for ".png" is a
// JPEG of the same size gives RGBA: colour from the JPEG, alpha from the
// PNG's first channel.
bool ReadPngWithJpegColor(const std::string& path, DecodedPicture& picture, bool headerOnly, bool flip);

// The PNG reader that Image and the scene's loaders call.
using PngReadFunction = bool (*)(const std::string& path, DecodedPicture& picture, bool headerOnly,
                                 bool flip);
extern const PngReadFunction PngFileReader;

// type: 1 grey, 3 RGB, 4 RGBA; 8 bits, not interlaced, with an sBIT chunk.
// Row i of the buffer starts i * stride bytes in; flip takes the buffer's
// first row as the picture's bottom row. quick packs with zlib's quickest
// level and one row filter, for a copy of the window written while the
// program waits: about a third of the time (picture_bench), at most a little
// larger.
bool EncodePng(int width, int height, int type, size_t stride, const uint8_t* pixels, bool flip,
               ByteSink& out, bool quick = false);
bool WritePngFile(const std::string& path, int width, int height, int type, size_t stride,
                  const uint8_t* pixels, bool flip, bool quick = false);
