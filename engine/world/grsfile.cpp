#include "engine/world/grsfile.h"

#include <cstring>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

bool GrsFile::Read(const uint8_t* data, size_t size)
{
    Matrices.clear();
    if (!data || size < 4)
        return false;
    const uint32_t count = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    if (count == 0 || count > kMaxBlades)
        return false;
    // 64-bit arithmetic: count x 64 does not wrap, and every record is whole.
    if (4 + static_cast<uint64_t>(count) * 64 > size)
        return false;
    Matrices.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(Matrices[i].Data(), data + 4 + static_cast<size_t>(i) * 64, 64);
    return true;
}

bool GrsFile::Load(const std::string& path)
{
    Matrices.clear();
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    bool complete = false;
    if (fs->Seek(file, 0, 2) == 0) {
        const long size = fs->Tell(file);
        const long limit = 4 + static_cast<long>(kMaxBlades) * 64;
        if (size > 0 && fs->Seek(file, 0, 0) == 0) {
            bytes.resize(static_cast<size_t>(size < limit ? size : limit));
            complete = fs->Read(bytes.data(), 1, bytes.size(), file) == bytes.size();
        }
    }
    fs->Close(file);
    return complete && Read(bytes.data(), bytes.size());
}
