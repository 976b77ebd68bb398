/*
 * Collects bytes in memory and writes them out in one call; the integer appends split values by
 * shifts, so their byte order does not depend on the machine.
 */
#include "Vexo/display/bytesink.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

void ByteSink::Append(const void* data, size_t size)
{
    // An empty append may come with a null pointer. Otherwise data must not point into bytes_,
    // whose storage the insert may move.
    if (size == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void ByteSink::AppendU16(uint16_t value)
{
    uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    Append(b, 2);
}

void ByteSink::AppendU32(uint32_t value)
{
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    Append(b, 4);
}

bool ByteSink::SaveToFile(const std::string& path) const
{
    IFileSystem* fs = FileSystem::Get();
    if (!fs || path.empty())
        return false;
    FileHandle* file = fs->Open(path.c_str(), "wb");
    if (!file)
        return false;
    // An empty buffer still creates its file and counts as written, 0 bytes of 0.
    size_t written = bytes_.empty() ? 0 : fs->Write(bytes_.data(), 1, bytes_.size(), file);
    // Close's result means nothing across file systems; a short write does.
    fs->Close(file);
    return written == bytes_.size();
}
