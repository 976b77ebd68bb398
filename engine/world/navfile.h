#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Byte-level helpers shared by the navigation files: whole-file reads and
// writes through the global file system and bounds-checked little-endian
// fields.
namespace navfile {

// The file's bytes and its absolute path; false for an empty name or a
// file that cannot be opened.
bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes, std::string* fullPath);
bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Remaining() const { return size_ - pos_; }
    bool U32(uint32_t* v)
    {
        if (Remaining() < 4)
            return false;
        *v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
             uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool U8(uint8_t* v)
    {
        if (Remaining() < 1)
            return false;
        *v = data_[pos_++];
        return true;
    }
    bool F32(float* v)
    {
        uint32_t bits = 0;
        if (!U32(&bits))
            return false;
        std::memcpy(v, &bits, 4);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

}  // namespace navfile
