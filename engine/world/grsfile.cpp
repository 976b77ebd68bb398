#include "engine/world/grsfile.h"

#include <cstring>

#include "engine/world/dibfile.h"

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
    std::vector<uint8_t> bytes;
    const long limit = 4 + static_cast<long>(kMaxBlades) * 64;
    // Longer files hold more blades than any accepted count.
    return DibFile::ReadFileBytes(path, bytes, limit) && Read(bytes.data(), bytes.size());
}
