/*
 * Reads BMP pictures into a DecodedPicture and writes pixel arrays out as 24-bit BMP files.
 * Decoding runs strictly forward through the source: file header, information header with its
 * masks, palette, then the rows, each converted from the file's blue-green-red order to
 * red-green-blue. Size and remaining length are checked before pixel memory is requested. A
 * failure is reported through the picture's Fail, and the encoder signals bad arguments by
 * returning false before it appends anything.
 */
#include "Vexo/display/bmpfile.h"

#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

uint32_t U16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Building the value from single bytes works at any alignment and host byte order: 78 56 34 12
// gives 0x12345678.
uint32_t U32(const uint8_t* p)
{
    return U16(p) | U16(p + 2) << 16;
}

int32_t S32(const uint8_t* p)
{
    return int32_t(U32(p));
}

const char kTruncated[] = "BMP: file is truncated.";

// The sizes are 64 bits wide so that a height of -2147483648 can be negated without overflow; the
// result then fails the INT_MAX test.
struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    size_t paletteEntryBytes = 4;
    // Red, green, blue channel masks of BI_BITFIELDS pictures.
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
};

constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// One channel picked out by a mask and scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // For 0x0000FF00 shift becomes 8 and bits 8. A zero mask must leave early, as the first loop
    // would find no set bit to stop at. Only the lowest unbroken run of bits counts, so 0xF0F0
    // gives shift 4 and bits 4.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    uint8_t From(uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        // A shift by 32 is undefined, so a full 32-bit channel gets its all-ones mask from 0 - 1
        // in unsigned arithmetic.
        const uint32_t value = (pixel & mask) >> shift & ((bits >= 32 ? 0 : (1u << bits)) - 1);
        if (bits >= 8)
            return uint8_t(value >> (bits - 8));
        // Narrow channels are stretched so that their top value reaches 255: with 5 bits, 31 gives
        // 255 and 16 gives 131. Wider ones above just drop their low bits.
        return uint8_t(value * 255 / ((1u << bits) - 1));
    }
};

// The information header after its size field. Every form keeps width,
// height, planes and bit count in that order, 2-byte fields in the 12-byte
// core header and 4-byte ones in the others.
bool ReadInfoHeader(ByteSource& source, uint32_t size, BmpHeader& header, DecodedPicture& picture)
{
    switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: return picture.Fail("Unsupport BMP info header.");
    }
    uint8_t fields[124] = {};
    // The caller has already read the four size bytes, so offsets in fields are four less than in
    // the header.
    if (!source.ReadExact(fields, size - 4))
        return picture.Fail(kTruncated);
    if (size == 12) {
        header.width = U16(fields);
        header.height = U16(fields + 2);
        header.bitCount = U16(fields + 6);
        header.paletteEntryBytes = 3;
        return true;
    }
    header.width = S32(fields);
    header.height = S32(fields + 4);
    header.bitCount = U16(fields + 10);
    // The 16-byte form ends after the bit count; compression and coloursUsed keep their zero
    // defaults.
    if (size > 16)
        header.compression = U32(fields + 12);
    if (size >= 36)
        header.coloursUsed = U32(fields + 28);
    const bool bitFields = header.compression == kBitFields || header.compression == kAlphaBitFields;
    if (bitFields && size >= 52) {
        for (int c = 0; c < 3; ++c)
            header.masks[c] = U32(fields + 36 + 4 * c);
    } else if (bitFields && size == 40) {
        // The short header keeps its masks right after it.
        uint8_t masks[16];
        // The fourth mask is read only to move the source past it; its value is not used.
        const size_t count = header.compression == kAlphaBitFields ? 16 : 12;
        if (!source.ReadExact(masks, count))
            return picture.Fail(kTruncated);
        for (int c = 0; c < 3; ++c)
            header.masks[c] = U32(masks + 4 * c);
    }
    return true;
}

void ConvertMaskedRow(const uint8_t* in, uint8_t* out, int width, const uint32_t masks[3])
{
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        const uint32_t pixel = U32(in);
        out[0] = red.From(pixel);
        out[1] = green.From(pixel);
        out[2] = blue.From(pixel);
        out[3] = 255;
    }
}

void ConvertRow(const uint8_t* in, uint8_t* out, int width, uint32_t bits, const uint8_t* palette)
{
    if (bits == 24) {
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    }
    if (bits == 32) {
        // The fourth byte is rarely alpha in practice; the picture is opaque.
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;
        }
        return;
    }
    // The leftmost pixel sits in the highest bits. At 1 bit per pixel, x = 10 reads byte 1 with
    // shift 8 - 3 = 5; at 4 bits, x = 1 reads the low half of byte 0.
    const int perByte = int(8 / bits);
    const unsigned mask = (1u << bits) - 1;
    for (int x = 0; x < width; ++x, out += 3) {
        unsigned byte = in[x / perByte];
        unsigned shift = 8 - bits * unsigned(x % perByte + 1);
        const uint8_t* entry = palette + ((byte >> shift) & mask) * 3;
        std::memcpy(out, entry, 3);
    }
}

} // namespace

// With headerOnly the picture gets its size but no pixels, and missing row data goes unnoticed.
// The palette is still read, so a file cut off inside it fails either way.
bool DecodeBmp(ByteSource& source, DecodedPicture& picture, bool headerOnly)
{
    uint8_t fileHeader[14];
    if (!source.ReadExact(fileHeader, sizeof fileHeader) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return picture.Fail("Not a BMP format.");
    uint8_t sizeField[4];
    if (!source.ReadExact(sizeField, 4))
        return picture.Fail(kTruncated);
    BmpHeader header;
    if (!ReadInfoHeader(source, U32(sizeField), header, picture))
        return false;
    const uint32_t bits = header.bitCount;
    // Channel masks are read for 32-bit pictures; any other compression is refused.
    const bool masked = (header.compression == kBitFields || header.compression == kAlphaBitFields) && bits == 32;
    if (header.compression != 0 && !masked)
        return picture.Fail("Compressed file format is not supported yet.");
    const bool indexed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    if (!indexed && bits != 24 && bits != 32)
        return picture.Fail("Only support 32 or 24-bit bitmap.");

    // Unused entries stay black, so any index a row holds has a colour.
    uint8_t palette[256 * 3] = {};
    if (indexed) {
        uint32_t entries = 1u << bits;
        // Zero means a full palette, and larger counts are cut to it, which also keeps the read
        // within raw. An 8-bit picture with 16 colours reads 16 * 4 = 64 bytes after a 40-byte
        // header.
        if (header.coloursUsed > 0 && header.coloursUsed < entries)
            entries = header.coloursUsed;
        uint8_t raw[256 * 4];
        if (!source.ReadExact(raw, entries * header.paletteEntryBytes))
            return picture.Fail(kTruncated);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* bgr = raw + i * header.paletteEntryBytes;
            palette[i * 3 + 0] = bgr[2];
            palette[i * 3 + 1] = bgr[1];
            palette[i * 3 + 2] = bgr[0];
        }
    }

    const bool topDown = header.height < 0;
    const int64_t height = topDown ? -header.height : header.height;
    // The limits are tested in 64 bits, before the casts to int could change the values.
    if (header.width > INT_MAX || height > INT_MAX
        || !picture.SetSize(int(header.width), int(height), bits == 32 ? 4 : 3))
        return picture.Fail("BMP: invalid image size.");
    if (headerOnly)
        return true;

    // The rows start where the file header says when that lies ahead (a gap
    // or a shorter palette); otherwise they follow directly.
    uint64_t dataOffset = U32(fileHeader + 10);
    // An offset at or behind the current position is ignored, because the source is only moved
    // forward.
    if (dataOffset > source.Position() && !source.Skip(dataOffset - source.Position()))
        return picture.Fail(kTruncated);
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    const uint64_t rowBytes = (uint64_t(bits) * uint64_t(picture.width) + 31) / 32 * 4;
    // Checked before allocating, so a short file that claims huge dimensions fails without taking
    // the memory.
    if (source.Remaining() < rowBytes * uint64_t(picture.height))
        return picture.Fail(kTruncated);

    picture.AllocatePixels();
    std::vector<uint8_t> row(rowBytes);
    for (int r = 0; r < picture.height; ++r) {
        if (!source.ReadExact(row.data(), row.size()))
            return picture.Fail(kTruncated);
        // File row r counts from the bottom, or from the top when top-down.
        uint8_t* out = picture.TopRow(topDown ? r : picture.height - 1 - r, true);
        if (masked)
            ConvertMaskedRow(row.data(), out, picture.width, header.masks);
        else
            ConvertRow(row.data(), out, picture.width, bits, palette);
    }
    return true;
}

// Accepts tightly packed pixels, red first, and drops a fourth channel. Rows are written in the
// order they lie in memory, and since the height is stored as positive, BMP readers take the first
// one as the bottom row.
bool EncodeBmp(int width, int height, int channels, const uint8_t* pixels, ByteSink& out)
{
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4))
        return false;
    const uint64_t rowBytes = (uint64_t(width) * 3 + 3) / 4 * 4;
    const uint64_t imageBytes = rowBytes * uint64_t(height);
    // The file size field has 32 bits, so a picture whose rows and 54 header bytes exceed it is
    // refused.
    if (imageBytes + 54 > UINT32_MAX)
        return false;
    out.Append("BM", 2);
    // The 14-byte file header and the 40-byte information header make up the 54 bytes; without a
    // palette the rows start right there.
    out.AppendU32(uint32_t(54 + imageBytes));
    out.AppendU32(0);
    out.AppendU32(54);
    out.AppendU32(40);
    out.AppendU32(uint32_t(width));
    out.AppendU32(uint32_t(height));
    out.AppendU16(1);
    out.AppendU16(24);
    out.AppendU32(0);
    out.AppendU32(uint32_t(imageBytes));
    out.AppendU32(4724);
    out.AppendU32(4724);
    out.AppendU32(0);
    out.AppendU32(0);
    // The padding bytes at the end stay zero, since the loop below writes only the first width * 3
    // bytes.
    std::vector<uint8_t> row(rowBytes, 0);
    const size_t stride = size_t(width) * size_t(channels);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x, in += channels) {
            row[size_t(x) * 3 + 0] = in[2];
            row[size_t(x) * 3 + 1] = in[1];
            row[size_t(x) * 3 + 2] = in[0];
        }
        out.Append(row.data(), row.size());
    }
    return true;
}
