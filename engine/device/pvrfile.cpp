/*
 * Turns a legacy PVR texture, given as a path or a memory image, into a list of mip levels and a
 * format code. ReadPvrFile loads the whole file and hands it to ParsePvr, which checks the header
 * and then walks the levels, asking PvrLevelSize how far each one reaches. Both clear the caller's
 * list first and fill it only once the complete chain has been read.
 */
#include "engine/device/pvrfile.h"

#include <cstring>
#include <limits>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "engine/device/devicetypes.h"

namespace {

constexpr size_t kHeaderSize = 52;
// A side GL ES could ever take; larger ones are damage.
constexpr uint32_t kMaxSide = 1u << 16;
// The largest file read: an 8192 x 8192 4 bpp chain with room to spare.
constexpr long kMaxFileSize = 64L << 20;

// Builds the value low byte first, so neither the host's byte order nor the alignment of p
// matters.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

long long PvrLevelSize(long long width, long long height, int bitsPerPixel)
{
    if (width < 0 || height < 0 || bitsPerPixel <= 0)
        return -1;
    const long long bytes = width * height * bitsPerPixel / 8;
    if (bytes > std::numeric_limits<int>::max())
        return -1;
    // The floor counts for small levels: 8 x 8 at 2 bits is 16 bytes but takes 32, and so does a
    // level with a side of 0.
    return bytes < 32 ? 32 : bytes;
}

bool ParsePvr(const uint8_t* data, size_t size, int* format, std::vector<PvrLevel>& levels)
{
    levels.clear();
    // The size test also covers the fixed offsets read below, the last of which ends at byte 48,
    // and keeps size - at from wrapping.
    if (!data || size < kHeaderSize)
        return false;
    // The newer container starts with its magic where this one has its header size.
    if (std::memcmp(data, "PVR\x03", 4) == 0 || std::memcmp(data, "\x03RVP", 4) == 0)
        return false;
    if (std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;
    const uint32_t height = U32(data + 4);
    const uint32_t width = U32(data + 8);
    const uint32_t mipCount = U32(data + 12);
    const int pixelType = data[16];
    const uint32_t alphaMask = U32(data + 40);
    int bpp;
    int fmt;
    if (pixelType == 24) {
        bpp = 2;
        fmt = alphaMask ? kFmtPvrtcRGBA2 : kFmtPvrtcRGB2;
    } else if (pixelType == 25) {
        bpp = 4;
        fmt = alphaMask ? kFmtPvrtcRGBA4 : kFmtPvrtcRGB4;
    } else {
        return false;
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    // Each level halves the sides; no file holds more levels than a 32-bit
    // side can halve, and a count of 0 holds no picture at all.
    if (mipCount == 0 || mipCount > 32)
        return false;
    size_t at = kHeaderSize;
    std::vector<PvrLevel> read;
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < mipCount; ++i) {
        const long long bytes = PvrLevelSize(w, h, bpp);
        // at never passes size, because it grows only by counts that passed this test. A 65536 x
        // 65536 level at 4 bits needs 2^31 bytes, one more than an int holds, and comes back as
        // -1.
        if (bytes < 0 || static_cast<unsigned long long>(bytes) > size - at)
            return false;
        PvrLevel level;
        level.width = static_cast<int>(w);
        level.height = static_cast<int>(h);
        level.level = static_cast<int>(i);
        level.pitch = static_cast<int>(h * bpp / 8);
        level.bytes.assign(data + at, data + at + bytes);
        at += static_cast<size_t>(bytes);
        read.push_back(std::move(level));
        w >>= 1;
        h >>= 1;
    }
    levels = std::move(read);
    if (format)
        *format = fmt;
    return true;
}

bool ReadPvrFile(const std::string& path, int* format, std::vector<PvrLevel>& levels)
{
    levels.clear();
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    bool complete = false;
    // Seeking to the end lets Tell give the size. A short read leaves complete false, and the
    // handle is closed either way.
    if (fs->Seek(file, 0, 2) == 0) {
        const long size = fs->Tell(file);
        if (size > 0 && size <= kMaxFileSize && fs->Seek(file, 0, 0) == 0) {
            bytes.resize(static_cast<size_t>(size));
            complete = fs->Read(bytes.data(), 1, bytes.size(), file) == bytes.size();
        }
    }
    fs->Close(file);
    return complete && ParsePvr(bytes.data(), bytes.size(), format, levels);
}
