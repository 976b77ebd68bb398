/*
 * Checks and stores a picture's size, allocates its pixels from that, and opens a file for a
 * decoder to read.
 */
#include "Vexo/display/decodedpicture.h"

#include "Vexo/display/bytesource.h"

bool DecodedPicture::SetSize(int w, int h, int c)
{
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return false;
    // 16384 x 4096 is exactly 2^26 pixels and passes; one more row is refused. A refused size
    // leaves the stored one as it was.
    if (int64_t(w) * int64_t(h) > kMaxPixels)
        return false;
    if (c != 3 && c != 4)
        return false;
    width = w;
    height = h;
    channels = c;
    return true;
}

void DecodedPicture::AllocatePixels()
{
    pixels.assign(ByteCount(), 0);
}

bool DecodePictureFile(const std::string& path, DecodedPicture& picture, bool headerOnly, bool flip,
                       bool (*decode)(ByteSource&, DecodedPicture&, bool headerOnly, bool flip))
{
    ByteSource source(path);
    if (!source.IsOpen())
        return picture.Fail("File not found.");
    return decode(source, picture, headerOnly, flip);
}
