#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IFileSystem;
struct FileHandle;

// Bytes for the picture readers, from memory or from a file of the current
// file system, so the same decoder serves files, downloads and fuzzers.
// Reads past the end deliver fewer bytes; nothing is ever read beyond.
class ByteSource {
public:
    ByteSource(const void* data, size_t size);
    // Opens the path ("rb") through FileSystem::Get(); see IsOpen.
    explicit ByteSource(const std::string& path);
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource();

    bool IsOpen() const { return memory_ || file_ != nullptr; }
    // Number of bytes copied, less than size only at the end.
    size_t Read(void* buffer, size_t size);
    // True when all size bytes were read.
    bool ReadExact(void* buffer, size_t size) { return Read(buffer, size) == size; }
    // Next byte, or -1 at the end.
    int GetByte()
    {
        if (pos_ < end_)
            return *pos_++;
        return Refill() ? *pos_++ : -1;
    }
    // Skips up to count bytes; true when all were there.
    bool Skip(uint64_t count);
    // Points data at the next bytes available without copying and consumes
    // them; 0 at the end.
    size_t NextChunk(const uint8_t*& data);
    // Bytes consumed so far.
    uint64_t Position() const;
    // Bytes left when the size is known (memory, or a file that can seek),
    // else UINT64_MAX. Readers use it to refuse sizes the data cannot hold
    // before allocating for them.
    uint64_t Remaining() const;
    bool AtEnd();

private:
    bool Refill();

    static constexpr size_t kBufferSize = 64 * 1024;

    bool memory_ = false;
    IFileSystem* fs_ = nullptr;
    FileHandle* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    const uint8_t* start_ = nullptr; // of the bytes pos_ walks
    const uint8_t* pos_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t consumedBefore_ = 0; // bytes before start_
    uint64_t total_ = UINT64_MAX;
};
