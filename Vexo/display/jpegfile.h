#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ByteSource;
class ByteSink;
class DecodedPicture;
struct jpeg_decompress_struct;

// JPEG reading and writing through libjpeg. Pictures come out as 8-bit RGB
// with the file's EXIF orientation in picture.orientation (0 for none);
// flip stores the bottom row first. A file that ends early still decodes
// (libjpeg fills the rest); an empty one fails. Library errors answer false
// with libjpeg's message in picture.error and never end the process.

bool DecodeJpeg(ByteSource& source, DecodedPicture& picture, bool headerOnly, bool flip);
// DecodeJpeg with flip set, in the form the BMP, TGA and GIF readers share.
bool DecodeJpegBottomFirst(ByteSource& source, DecodedPicture& picture, bool headerOnly);
// Reads the path from the current file system.
bool ReadJpegFile(const std::string& path, DecodedPicture& picture, bool headerOnly, bool flip);

// channels 3, or 4 to drop each pixel's fourth byte; quality 0-100. Row i of
// the buffer starts i * stride bytes in; flip takes the first row as the
// bottom row.
bool EncodeJpeg(int width, int height, int channels, size_t stride, const uint8_t* pixels, int quality,
                bool flip, ByteSink& out);
bool WriteJpegFile(const std::string& path, int width, int height, int channels, size_t stride,
                   const uint8_t* pixels, int quality, bool flip);

// The orientation (1-8) of the last "Exif" APP1 marker kept by a
// decompressor after its header was read, or 0.
int JpegExifOrientation(jpeg_decompress_struct* decompressor);
// The orientation held by the data of one APP1 marker ("Exif\0\0" and a TIFF
// block), or 0 when it has none or is malformed.
int ExifOrientation(const uint8_t* data, size_t size);
