/*
 * Loads a bitmap-style map into memory: Load fetches the whole file through ReadFileBytes, then
 * Read checks the header and copies the pixel bytes out.
 */
#include "engine/world/dibfile.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

namespace {

// Little-endian whatever the host. The top byte is widened to unsigned first, since shifting it as
// an int could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Map files larger than this are not terrain maps.
constexpr long kMaxFileSize = 256L << 20;

}  // namespace

// A 3 x 3 map of one bit has 9 bits and needs 2 bytes. The product is taken in 64 bits: the
// largest map Read accepts has 2^35 bits.
uint64_t DibFile::PixelBytes(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0)
        return 0;
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bitsPerPixel;
    return (bits + 7) / 8;
}

bool DibFile::Read(const uint8_t* data, size_t size)
{
    if (!data || size < static_cast<size_t>(kHeaderSize))
        return false;
    if (U16(data) != 19778)  // "BM"
        return false;
    const uint32_t offset = U32(data + 10);
    const uint32_t width = U32(data + 18);
    const uint32_t height = U32(data + 22);
    const int bits = U16(data + 28);
    if (offset < static_cast<uint32_t>(kHeaderSize) || offset > size)
        return false;
    // Read as unsigned, a negative side becomes a huge number and is refused by the same test.
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(kMaxSide) || height > static_cast<uint32_t>(kMaxSide))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const uint64_t needed = PixelBytes(static_cast<int>(width), static_cast<int>(height), bits);
    // The offset was checked against size above, so the subtraction cannot wrap.
    if (needed > size - offset)
        return false;
    // Fields are set only after the last check, so a refused map leaves the old one whole.
    Width = static_cast<int>(width);
    Height = static_cast<int>(height);
    BitsPerPixel = bits;
    Pixels.assign(data + offset, data + offset + needed);
    return true;
}

bool DibFile::ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, long limit)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    bool complete = false;
    // The size is the position at the end of the file; the second seek goes back to the start.
    if (fs->Seek(file, 0, 2) == 0) {
        const long size = fs->Tell(file);
        if (size >= 0 && size <= limit && fs->Seek(file, 0, 0) == 0) {
            bytes.resize(static_cast<size_t>(size));
            // An empty file counts as read; Read then refuses it as shorter than a header.
            complete = size == 0 || fs->Read(bytes.data(), 1, bytes.size(), file) == bytes.size();
        }
    }
    fs->Close(file);
    return complete;
}

bool DibFile::Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    return ReadFileBytes(path, bytes, kMaxFileSize) && Read(bytes.data(), bytes.size());
}
