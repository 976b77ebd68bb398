/*
 * Reads and writes chunked binary files through a memory image. Load fetches the whole file and
 * hands it to ReadFromStream, which checks the root id and version before the derived ReadBody
 * runs; Save lets WriteToStream build the image first and then writes it out in one piece. The
 * current stream is set only during those calls, so the typed helpers fail outside them. While
 * reading, limits_ stacks the ends of the entered chunks and the innermost one bounds the stream.
 * While writing, chunk sizes are filled in afterwards by EndChunk.
 */
#include "engine/device/dcserializer.h"

#include <cstring>
#include <limits>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "chunk files are moved as raw little-endian bytes");
// Vector arrays are copied as one block of 12 or 16 bytes per element, so padding in either type
// would shift every element after the first.
static_assert(sizeof(Vec3) == 12 && sizeof(Vec4) == 16, "vectors are packed floats");

namespace {

// The u16 id plus the u32 size.
constexpr size_t kChunkHeaderSize = 6;
// Larger files are not engine files; refusing them keeps a bad size from
// asking for an absurd buffer.
constexpr long kMaxFileSize = 1L << 30;

}  // namespace

// ---- Streams -------------------------------------------------------------------

bool DcSerializer::InputStream::Read(void* out, size_t n)
{
    if (!good_)
        return false;
    const size_t end = Limit();
    // The position is compared first because a limit may lie before it, and end - position_ would
    // then wrap to a huge value. A failed read blocks later ones until a Seek.
    if (position_ > end || n > end - position_) {
        good_ = false;
        return false;
    }
    if (n > 0)
        std::memcpy(out, data_ + position_, n);
    position_ += n;
    return true;
}

bool DcSerializer::InputStream::Seek(size_t position)
{
    // A failed seek leaves the stream usable at its old position.
    good_ = true;
    // Checked against the data's end, not the chunk limit; the position just past the last byte is
    // allowed.
    if (position > size_)
        return false;
    position_ = position;
    return true;
}

bool DcSerializer::OutputStream::Write(const void* data, size_t n)
{
    if (!good_)
        return false;
    // Grows only by what does not fit: with 10 bytes held and the position at 8, writing 4
    // overwrites two and appends two.
    if (position_ + n > bytes_.size())
        bytes_.resize(position_ + n);
    if (n > 0)
        std::memcpy(bytes_.data() + position_, data, n);
    position_ += n;
    return true;
}

bool DcSerializer::OutputStream::Seek(size_t position)
{
    if (position > bytes_.size())
        return false;
    position_ = position;
    return true;
}

// ---- Whole files ---------------------------------------------------------------

bool DcSerializer::Load(const std::string& path)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> buffer;
    bool complete = false;
    if (fs->Seek(file, 0, 2) == 0) {
        const long size = fs->Tell(file);
        // Empty files are refused here, as is a failed Tell that answers a negative size.
        if (size >= 1 && size <= kMaxFileSize && fs->Seek(file, 0, 0) == 0) {
            buffer.resize(static_cast<size_t>(size));
            complete = fs->Read(buffer.data(), 1, buffer.size(), file) == buffer.size();
        }
    }
    fs->Close(file);
    if (!complete)
        return false;
    return ReadFromMemory(buffer.data(), buffer.size());
}

bool DcSerializer::Save(const std::string& path)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "wb");
    if (!file)
        return false;
    OutputStream image;
    const bool built = WriteToStream(image);
    const std::vector<uint8_t>& bytes = image.Bytes();
    // The length is the stream's position, not the size of its bytes, so a body writer that seeks
    // back must return to the end before it finishes.
    const size_t length = image.Tell();
    const bool written = length == 0 || fs->Write(bytes.data(), 1, length, file) == length;
    const bool closed = fs->Close(file) == 0;
    // What the body writer answered is the caller's business too: a file
    // whose body failed is not a saved file.
    return built && written && closed;
}

bool DcSerializer::ReadFromMemory(const void* data, size_t size)
{
    InputStream stream(data, size);
    return ReadFromStream(stream);
}

bool DcSerializer::ReadFromStream(InputStream& stream)
{
    input_ = &stream;
    limits_.clear();
    uint16_t id = 0;
    uint32_t size = 0;
    std::string version;
    bool result = false;
    // The root's size is ignored: it covers only the version text.
    if (ReadRaw(&id, 2, 1) && ReadRaw(&size, 4, 1) && ReadString(version)) {
        // The version must match exactly; ReadBody never sees a file of another type or version.
        if (id == FileTypeId() && version == VersionString())
            result = ReadBody();
    }
    input_ = nullptr;
    limits_.clear();
    return result;
}

bool DcSerializer::WriteToStream(OutputStream& stream)
{
    output_ = &stream;
    const std::string version = VersionString();
    bool result = version.size() <= 0xFFFF && WriteChunkHeader(FileTypeId(), static_cast<uint32_t>(version.size() + 1)) &&
                  WriteString(version);
    if (result)
        result = WriteBody();
    output_ = nullptr;
    return result;
}

// ---- Chunks --------------------------------------------------------------------

bool DcSerializer::ReadChunkHeader(uint16_t& id, uint32_t& size)
{
    // Read into locals so that the caller's id and size change only when the whole header is
    // accepted.
    uint16_t i = 0;
    uint32_t s = 0;
    if (!ReadRaw(&i, 2, 1) || !ReadRaw(&s, 4, 1))
        return false;
    // A size that runs past its parent or past the data cannot be honoured;
    // its reader would only read the neighbours' bytes as its own.
    const size_t here = input_->Tell();
    const size_t end = input_->Limit();
    if (here > end || s > end - here)
        return false;
    id = i;
    size = s;
    return true;
}

uint16_t DcSerializer::PeekChunkId()
{
    // Seeking back also clears the failed state that a read with fewer than two bytes left would
    // cause.
    if (!input_ || !input_->Good())
        return 0;
    const size_t at = input_->Tell();
    uint16_t id = 0;
    if (!input_->Read(&id, 2))
        id = 0;
    input_->Seek(at);
    return id;
}

bool DcSerializer::WriteChunkHeader(uint16_t id, uint32_t size)
{
    return WriteRaw(&id, 2, 1) && WriteRaw(&size, 4, 1);
}

bool DcSerializer::EndChunk(int start)
{
    if (!output_ || start < 0)
        return false;
    const size_t end = output_->Tell();
    const size_t from = static_cast<size_t>(start);
    // For a chunk started at 100 whose content ends at 126, the size is 126 - 100 - 6 = 20, and it
    // goes to offset 102, just after the id.
    if (end < from + kChunkHeaderSize || end - from - kChunkHeaderSize > std::numeric_limits<uint32_t>::max())
        return false;
    const uint32_t size = static_cast<uint32_t>(end - from - kChunkHeaderSize);
    if (!output_->Seek(from + 2))
        return false;
    const bool ok = output_->Write(&size, 4);
    // Back to the end, so that the next chunk follows this one instead of overwriting its content.
    output_->Seek(end);
    return ok && output_->Good();
}

int DcSerializer::EnterChunk(uint32_t size)
{
    if (!input_)
        return -1;
    // Must be called right after the header, since the end is counted from the current position.
    // The end is cut to the enclosing limit, and on -1 nothing is pushed, which LeaveChunk matches
    // by refusing negative ends.
    const size_t here = input_->Tell();
    size_t end = here + size;
    if (end > input_->Limit())
        end = input_->Limit();
    if (end > static_cast<size_t>(std::numeric_limits<int>::max()))
        return -1;
    limits_.push_back(end);
    input_->SetLimit(end);
    return static_cast<int>(end);
}

bool DcSerializer::LeaveChunk(int end)
{
    if (!input_ || end < 0)
        return false;
    // Leave every chunk nested in this one too (a reader that bailed out
    // early), but not the parent when the last child ends where it does.
    const size_t to = static_cast<size_t>(end);
    // With limits 200, 100, 60 and end 100, first 60 and then 100 is dropped, and 200 bounds the
    // reads again. With limits 100, 100 only the child's goes.
    while (!limits_.empty() && limits_.back() < to)
        limits_.pop_back();
    if (!limits_.empty() && limits_.back() == to)
        limits_.pop_back();
    input_->SetLimit(limits_.empty() ? SIZE_MAX : limits_.back());
    // The seek skips unread content and also revives a stream whose read failed inside the chunk,
    // so a parent can go on with the next one.
    return input_->Seek(static_cast<size_t>(end));
}

int DcSerializer::Tell() const
{
    size_t at;
    if (input_)
        at = input_->Tell();
    else if (output_)
        at = output_->Tell();
    else
        return -1;
    // A position that does not fit an int answers -1, which EndChunk refuses as a start.
    return at > static_cast<size_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(at);
}

bool DcSerializer::Seek(long offset, int origin)
{
    if (origin < 0 || origin > 2 || (!input_ && !output_))
        return false;
    // From the end the offset is normally negative: -4 in 100 bytes leads to 96. The sum is signed
    // so that a target before the start is caught.
    const long long base = origin == 0 ? 0 : origin == 1 ? static_cast<long long>(input_ ? input_->Tell() : output_->Tell())
                                                        : static_cast<long long>(input_ ? input_->Size() : output_->Bytes().size());
    const long long target = base + offset;
    if (target < 0)
        return false;
    return input_ ? input_->Seek(static_cast<size_t>(target)) : output_->Seek(static_cast<size_t>(target));
}

// ---- Typed values --------------------------------------------------------------

bool DcSerializer::ReadRaw(void* out, size_t elementSize, int n)
{
    if (!input_ || n < 0 || (n > 0 && !out))
        return false;
    const size_t count = static_cast<size_t>(n);
    // Guards the product below against wrapping to a small byte count.
    if (count > SIZE_MAX / elementSize)
        return false;
    return input_->Read(out, count * elementSize) && input_->Good();
}

bool DcSerializer::WriteRaw(const void* data, size_t elementSize, int n)
{
    if (!output_ || n < 0 || (n > 0 && !data))
        return false;
    return output_->Write(data, static_cast<size_t>(n) * elementSize) && output_->Good();
}

// In this group n counts elements, not bytes: ReadVec3Array with n = 10 takes 120 bytes, and
// either all of them are read or none.
bool DcSerializer::ReadBytes(void* values, int n) { return ReadRaw(values, 1, n); }
bool DcSerializer::ReadU16Array(uint16_t* values, int n) { return ReadRaw(values, 2, n); }
bool DcSerializer::ReadU32Array(uint32_t* values, int n) { return ReadRaw(values, 4, n); }
bool DcSerializer::ReadFloatArray(float* values, int n) { return ReadRaw(values, 4, n); }
bool DcSerializer::ReadVec2Array(float* values, int n) { return ReadRaw(values, 8, n); }
bool DcSerializer::ReadVec3Array(Vec3* values, int n) { return ReadRaw(values, 12, n); }
bool DcSerializer::ReadVec4Array(Vec4* values, int n) { return ReadRaw(values, 16, n); }

bool DcSerializer::ReadString(std::string& text)
{
    if (!input_)
        return false;
    uint16_t length = 0;
    if (!ReadRaw(&length, 2, 1))
        return false;
    if (length == 0) {
        text.clear();
        return true;
    }
    std::string bytes(length, '\0');
    if (!ReadRaw(&bytes[0], 1, length))
        return false;
    // The stream has already moved past the full stored length, so cutting the text does not
    // disturb what follows: a length of 5 holding ab, a zero and cd gives ab.
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    text = std::move(bytes);
    return true;
}

bool DcSerializer::WriteBytes(const void* values, int n) { return WriteRaw(values, 1, n); }
bool DcSerializer::WriteU16Array(const uint16_t* values, int n) { return WriteRaw(values, 2, n); }
bool DcSerializer::WriteU32Array(const uint32_t* values, int n) { return WriteRaw(values, 4, n); }
bool DcSerializer::WriteFloatArray(const float* values, int n) { return WriteRaw(values, 4, n); }
bool DcSerializer::WriteVec2Array(const float* values, int n) { return WriteRaw(values, 8, n); }
bool DcSerializer::WriteVec3Array(const Vec3* values, int n) { return WriteRaw(values, 12, n); }
bool DcSerializer::WriteVec4Array(const Vec4* values, int n) { return WriteRaw(values, 16, n); }

bool DcSerializer::WriteString(const std::string& text)
{
    // The length is stored as a u16, so a longer text is refused before anything is written. No
    // terminating zero is stored.
    if (!output_ || text.size() > 0xFFFF)
        return false;
    const uint16_t length = static_cast<uint16_t>(text.size());
    return WriteRaw(&length, 2, 1) && WriteRaw(text.data(), 1, length);
}
