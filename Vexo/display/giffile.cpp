#include "Vexo/display/giffile.h"

#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char kTruncated[] = "GIF: file is truncated.";
constexpr int kTableSize = 4096;

uint32_t U16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Codes of a variable width, least significant bit first, from the image's
// sub-blocks. The empty sub-block ends the data.
class GifCodeReader {
public:
    explicit GifCodeReader(ByteSource& source) : source_(source) {}

    // The next code of the given width, or -1 when the data has ended.
    int Read(int width)
    {
        while (bitCount_ < width) {
            if (blockPos_ == blockSize_ && !NextBlock())
                return -1;
            bits_ |= uint32_t(block_[blockPos_++]) << bitCount_;
            bitCount_ += 8;
        }
        int code = int(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        bitCount_ -= width;
        return code;
    }

private:
    bool NextBlock()
    {
        int size = source_.GetByte();
        if (size <= 0)
            return false;
        blockSize_ = source_.Read(block_, size_t(size));
        blockPos_ = 0;
        return blockSize_ > 0;
    }

    ByteSource& source_;
    uint8_t block_[255] = {};
    size_t blockSize_ = 0;
    size_t blockPos_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
};

// The string table: each entry is its prefix entry plus one index byte.
struct LzwTable {
    uint16_t prefix[kTableSize];
    uint8_t suffix[kTableSize];
    uint8_t first[kTableSize];
    uint16_t length[kTableSize];
};

// Writes the string of a code at out[pos], as far as the buffer reaches.
// A string that fits is written straight in, back to front along its
// prefix chain; one that does not goes through a stack first.
size_t Emit(const LzwTable& table, int code, uint8_t* out, size_t pos, size_t size)
{
    const size_t length = table.length[code];
    if (pos + length <= size) {
        for (size_t i = length; i-- > 0;) {
            out[pos + i] = table.suffix[code];
            code = table.prefix[code];
        }
        return pos + length;
    }
    uint8_t stack[kTableSize];
    for (size_t i = length; i-- > 0;) {
        stack[i] = table.suffix[code];
        code = table.prefix[code];
    }
    std::memcpy(out + pos, stack, size - pos);
    return size;
}

// Picture row (from the top) of each decoded row.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int r = 0; r < height; ++r)
            order.push_back(r);
        return order;
    }
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int r = kStart[pass]; r < height; r += kStep[pass])
            order.push_back(r);
    }
    return order;
}

bool SkipSubBlocks(ByteSource& source)
{
    for (;;) {
        int size = source.GetByte();
        if (size <= 0)
            return size == 0;
        if (!source.Skip(uint64_t(size)))
            return false;
    }
}

} // namespace

int GifLzwDecode(ByteSource& source, uint8_t* indices, size_t size)
{
    const int codeSize = source.GetByte();
    if (codeSize < 0)
        return -1;
    if (codeSize < 2 || codeSize > 9)
        return -20;
    const int clear = 1 << codeSize;
    const int end = clear + 1;
    auto table = std::make_unique<LzwTable>();
    for (int i = 0; i < clear; ++i) {
        table->prefix[i] = 0;
        table->suffix[i] = uint8_t(i);
        table->first[i] = uint8_t(i);
        table->length[i] = 1;
    }
    GifCodeReader reader(source);
    int width = codeSize + 1;
    int next = clear + 2;
    int previous = -1;
    size_t pos = 0;
    while (pos < size) {
        int code = reader.Read(width);
        if (code < 0 || code == end)
            return 0;
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear stands for itself.
            if (code >= next)
                code = 0;
            pos = Emit(*table, code, indices, pos, size);
            previous = code;
            continue;
        }
        if (code > next)
            return -21;
        // code == next is the string being defined: the previous one plus
        // its own first byte.
        const uint8_t firstByte = code < next ? table->first[code] : table->first[previous];
        if (next < kTableSize) {
            table->prefix[next] = uint16_t(previous);
            table->suffix[next] = firstByte;
            table->first[next] = table->first[previous];
            table->length[next] = uint16_t(table->length[previous] + 1);
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        pos = Emit(*table, code, indices, pos, size);
        previous = code;
    }
    return 0;
}

bool DecodeGif(ByteSource& source, DecodedPicture& picture, bool headerOnly)
{
    uint8_t signature[6];
    if (!source.ReadExact(signature, 6)
        || (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0))
        return picture.Fail("GIF: invalid header.");
    uint8_t screen[7];
    if (!source.ReadExact(screen, sizeof screen))
        return picture.Fail(kTruncated);
    // Colours the tables do not set stay black.
    uint8_t palette[256 * 3] = {};
    if ((screen[4] & 0x80) && !source.ReadExact(palette, 3u << ((screen[4] & 7) + 1)))
        return picture.Fail(kTruncated);

    for (;;) {
        int introducer = source.GetByte();
        if (introducer < 0 || introducer == ';')
            return true; // no image: the picture stays empty
        if (introducer == '!') {
            if (source.GetByte() < 0 || !SkipSubBlocks(source))
                return true;
            continue;
        }
        if (introducer == ',')
            break;
    }

    uint8_t descriptor[9];
    if (!source.ReadExact(descriptor, sizeof descriptor))
        return picture.Fail(kTruncated);
    if (!picture.SetSize(int(U16(descriptor + 4)), int(U16(descriptor + 6)), 3))
        return picture.Fail("GIF: invalid image size.");
    if (headerOnly)
        return true;
    const uint8_t flags = descriptor[8];
    if ((flags & 0x80) && !source.ReadExact(palette, 3u << ((flags & 7) + 1)))
        return picture.Fail(kTruncated);

    // Every LZW code takes at least 3 bits and stands for at most kTableSize
    // pixels: a few bytes of data cannot make a picture of millions of
    // pixels, so such a size is refused before anything is allocated.
    const uint64_t left = source.Remaining();
    if (left != UINT64_MAX && uint64_t(picture.width) * uint64_t(picture.height) > (left * 8 / 3 + 1) * kTableSize)
        return picture.Fail(kTruncated);
    std::vector<uint8_t> indices(size_t(picture.width) * size_t(picture.height), 0);
    if (GifLzwDecode(source, indices.data(), indices.size()) < 0)
        return picture.Fail("GIF: LZW decode failed.");

    picture.AllocatePixels();
    const std::vector<int> order = RowOrder(picture.height, flags & 0x40);
    const uint8_t* in = indices.data();
    for (int k = 0; k < picture.height; ++k) {
        uint8_t* out = picture.TopRow(order[size_t(k)], true);
        for (int x = 0; x < picture.width; ++x, out += 3)
            std::memcpy(out, palette + size_t(*in++) * 3, 3);
    }
    return true;
}
