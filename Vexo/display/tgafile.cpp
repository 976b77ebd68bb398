/*
 * Decodes true-colour TGA pictures, raw (type 2) or run-length packed (type 10). The header is
 * checked and the size set first, which is all a header-only call needs. Otherwise the pixels are
 * read in file order into a work buffer, then copied into the picture with rows and columns placed
 * as the descriptor byte says and blue and red exchanged. The source is read strictly forwards, so
 * the skips must stay in file order.
 */
#include "Vexo/display/tgafile.h"

#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char kTruncated[] = "TGA: file is truncated.";

uint32_t U16(const uint8_t* p)
{
    // Low byte first: the bytes 0x40, 0x01 give 0x0140, or 320.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Run-length packets: a count byte, then one pixel repeated (bit 7 set) or
// (count & 0x7F) + 1 literal pixels. A packet that passes the last pixel is
// cut there.
bool ReadPackets(ByteSource& source, std::vector<uint8_t>& work, size_t pixelBytes)
{
    const size_t total = work.size() / pixelBytes;
    size_t filled = 0;
    while (filled < total) {
        int count = source.GetByte();
        if (count < 0)
            return false;
        // With 10 pixels in total and 8 filled, a count byte of 0x84 asks for 5 but yields 2, so
        // writes stay inside the buffer.
        size_t n = std::min(size_t(count & 0x7F) + 1, total - filled);
        uint8_t* out = work.data() + filled * pixelBytes;
        if (count & 0x80) {
            if (!source.ReadExact(out, pixelBytes))
                return false;
            for (size_t i = 1; i < n; ++i)
                std::memcpy(out + i * pixelBytes, out, pixelBytes);
        } else if (!source.ReadExact(out, n * pixelBytes)) {
            return false;
        }
        filled += n;
    }
    return true;
}

} // namespace

bool DecodeTga(ByteSource& source, DecodedPicture& picture, bool headerOnly)
{
    uint8_t header[18];
    if (!source.ReadExact(header, sizeof header))
        return picture.Fail(kTruncated);
    const int type = header[2];
    if (type != 2 && type != 10)
        return picture.Fail("TGA: unsupported compression method.");
    if (!source.Skip(header[0]))
        return picture.Fail(kTruncated);
    const int bits = header[16];
    if (bits != 24 && bits != 32)
        return picture.Fail("only support 24-bit RGB or 32-bit RGBA TGA file.");
    if (!picture.SetSize(int(U16(header + 12)), int(U16(header + 14)), bits / 8))
        return picture.Fail("TGA: invalid image size.");
    if (headerOnly)
        return true;

    // A colour map that a true-colour file carries anyway precedes the pixels.
    if (header[1] == 1) {
        // Entry sizes are rounded up to whole bytes: 256 entries of 15 bits take 2 bytes each, 512
        // in all.
        uint64_t mapBytes = uint64_t(U16(header + 5)) * ((header[7] + 7u) / 8u);
        if (!source.Skip(mapBytes))
            return picture.Fail(kTruncated);
    }
    const size_t pixelBytes = size_t(picture.channels);
    const uint64_t pixelCount = uint64_t(picture.width) * uint64_t(picture.height);
    // The least data that can describe every pixel: all of them raw, or one
    // run packet per 128 pixels.
    const uint64_t leastData = type == 2 ? pixelCount * pixelBytes : (pixelCount + 127) / 128 * (1 + pixelBytes);
    // For 300 pixels of 4 bytes this is 1200 bytes raw, or 3 packets of 5 bytes, 15 in all.
    // Testing before the work buffer is allocated rejects a short file that declares a huge
    // picture.
    if (source.Remaining() < leastData)
        return picture.Fail(kTruncated);

    std::vector<uint8_t> work(size_t(pixelCount) * pixelBytes);
    bool read = type == 2 ? source.ReadExact(work.data(), work.size()) : ReadPackets(source, work, pixelBytes);
    if (!read)
        return picture.Fail(kTruncated);

    const uint8_t descriptor = header[17];
    const bool topFirst = descriptor & 0x20;
    const bool rightToLeft = descriptor & 0x10;
    picture.AllocatePixels();
    const uint8_t* in = work.data();
    for (int r = 0; r < picture.height; ++r) {
        // Without the top-first bit the file starts at the bottom: in a picture 4 rows high, file
        // row 0 goes to row 3 from the top.
        uint8_t* row = picture.TopRow(topFirst ? r : picture.height - 1 - r, true);
        for (int x = 0; x < picture.width; ++x, in += pixelBytes) {
            uint8_t* out = row + size_t(rightToLeft ? picture.width - 1 - x : x) * pixelBytes;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (pixelBytes == 4)
                out[3] = in[3];
        }
    }
    return true;
}
