#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A growing byte buffer that the picture writers fill before the whole file
// is written through the current file system, so a writer that fails never
// leaves a file behind.
class ByteSink {
public:
    void Append(const void* data, size_t size);
    void AppendU16(uint16_t value); // little-endian
    void AppendU32(uint32_t value); // little-endian
    void AppendZeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    void Clear() { bytes_.clear(); }
    // Drops what was appended after the first size bytes.
    void Truncate(size_t size)
    {
        if (size < bytes_.size())
            bytes_.resize(size);
    }

    // Creates (or replaces) the file with FileSystem::Get(); false when it
    // cannot be created or not every byte was written.
    bool SaveToFile(const std::string& path) const;

private:
    std::vector<uint8_t> bytes_;
};
