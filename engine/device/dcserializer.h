#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/base/vec3.h"
#include "Vexo/base/vec4.h"

// The frame of every binary file of the engine: a tree of chunks, each a u16
// id and a u32 size (the bytes after the header, nested chunks included),
// little-endian, without padding. A file starts with a root chunk whose id
// names the file type; its size is the version text's length + 1 and is never
// patched; the version string (u16 length + bytes) follows and then the body.
//
// A derived serializer names the root id and version and reads or writes the
// body with the helpers below, only from inside ReadBody / WriteBody:
//
//   write: start = Tell(); WriteChunkHeader(id, 0); ...content...; EndChunk(start);
//   read:  ReadChunkHeader(id, size); end = EnterChunk(size); ...content...; LeaveChunk(end);
//
// EnterChunk bounds every read to the chunk, so a reader never runs into the
// next chunk or past the data; LeaveChunk skips what the reader did not use.
class DcSerializer {
public:
    // A read-only view of a file image.
    class InputStream {
    public:
        InputStream(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
        // Fails (and reads nothing) when fewer than n bytes are left before the limit.
        bool Read(void* out, size_t n);
        // Fails for positions past the end of the data; clears a failed state.
        bool Seek(size_t position);
        size_t Tell() const { return position_; }
        size_t Size() const { return size_; }
        bool Good() const { return good_; }
        // Reads stop at limit (never past the data's end).
        size_t Limit() const { return limit_ < size_ ? limit_ : size_; }
        void SetLimit(size_t limit) { limit_ = limit; }

    private:
        const uint8_t* data_;
        size_t size_;
        size_t position_ = 0;
        size_t limit_ = SIZE_MAX;
        bool good_ = true;
    };

    // A growing file image; writes at the position overwrite, past the end append.
    class OutputStream {
    public:
        bool Write(const void* data, size_t n);
        bool Seek(size_t position);
        size_t Tell() const { return position_; }
        bool Good() const { return good_; }
        const std::vector<uint8_t>& Bytes() const { return bytes_; }

    private:
        std::vector<uint8_t> bytes_;
        size_t position_ = 0;
        bool good_ = true;
    };

    DcSerializer() = default;
    virtual ~DcSerializer() = default;
    DcSerializer(const DcSerializer&) = delete;
    DcSerializer& operator=(const DcSerializer&) = delete;

    // Whole files through the current file system.
    virtual bool Load(const std::string& path);
    virtual bool Save(const std::string& path);
    virtual uint16_t FileTypeId() const = 0;
    virtual std::string VersionString() const = 0;
    virtual bool ReadBody() = 0;
    virtual bool WriteBody() = 0;

    // The same over a file image in memory.
    bool ReadFromStream(InputStream& stream);
    bool WriteToStream(OutputStream& stream);
    bool ReadFromMemory(const void* data, size_t size);

    // Chunk framing.
    // False at the end of the data, or when the size runs past the data or
    // past the chunk being read.
    bool ReadChunkHeader(uint16_t& id, uint32_t& size);
    // The next u16 without consuming it; 0 when there is none.
    uint16_t PeekChunkId();
    bool WriteChunkHeader(uint16_t id, uint32_t size);
    // Patches the size of the chunk whose header was written at start.
    bool EndChunk(int start);
    // After ReadChunkHeader: bounds reads to the chunk's size and answers its end.
    int EnterChunk(uint32_t size);
    // Drops the bound of the chunk ending at end and moves there.
    bool LeaveChunk(int end);

    // Position of the input stream when set, else of the output stream, else -1.
    int Tell() const;
    // origin 0 from the start, 1 from the current position, 2 from the end.
    bool Seek(long offset, int origin);

    bool ReadBytes(void* values, int n);
    bool ReadU16Array(uint16_t* values, int n);
    bool ReadU32Array(uint32_t* values, int n);
    bool ReadU32Array(int32_t* values, int n) { return ReadU32Array(reinterpret_cast<uint32_t*>(values), n); }
    bool ReadFloatArray(float* values, int n);
    bool ReadVec2Array(float* values, int n);
    bool ReadVec3Array(Vec3* values, int n);
    bool ReadVec4Array(Vec4* values, int n);
    // An empty text for length 0; the text is cut at its first zero byte.
    // False when the string does not fit in the data.
    bool ReadString(std::string& text);

    bool WriteBytes(const void* values, int n);
    bool WriteU16Array(const uint16_t* values, int n);
    bool WriteU32Array(const uint32_t* values, int n);
    bool WriteU32Array(const int32_t* values, int n)
    {
        return WriteU32Array(reinterpret_cast<const uint32_t*>(values), n);
    }
    bool WriteFloatArray(const float* values, int n);
    bool WriteVec2Array(const float* values, int n);
    bool WriteVec3Array(const Vec3* values, int n);
    bool WriteVec4Array(const Vec4* values, int n);
    // Texts longer than 65,535 bytes are refused.
    bool WriteString(const std::string& text);

protected:
    InputStream* Input() const { return input_; }
    OutputStream* Output() const { return output_; }

private:
    bool ReadRaw(void* out, size_t elementSize, int n);
    bool WriteRaw(const void* data, size_t elementSize, int n);

    InputStream* input_ = nullptr;
    OutputStream* output_ = nullptr;
    // Ends of the chunks entered, innermost last.
    std::vector<size_t> limits_;
};
