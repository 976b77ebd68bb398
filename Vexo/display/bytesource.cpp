/*
 * Serves memory and files through one window of bytes, start_ to end_, that pos_ walks. A memory
 * source has its whole block as the window and never refills; a file source loads the next window
 * through Refill once pos_ has reached end_. Position adds the walked part of the window to
 * consumedBefore_, so code that replaces the window must first count the old one there.
 */
#include "Vexo/display/bytesource.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

#include <algorithm>
#include <cstring>

// A null pointer makes an empty source, whatever size says.
ByteSource::ByteSource(const void* data, size_t size)
    : memory_(true)
    , start_(static_cast<const uint8_t*>(data))
    , pos_(start_)
    , end_(start_ ? start_ + size : start_)
    , total_(start_ ? size : 0)
{
}

ByteSource::ByteSource(const std::string& path)
{
    fs_ = FileSystem::Get();
    if (!fs_ || path.empty())
        return;
    file_ = fs_->Open(path.c_str(), "rb");
    if (!file_)
        return;
    // If the seek or the tell fails, total_ stays UINT64_MAX, which Remaining hands on as unknown.
    if (fs_->Seek(file_, 0, 2) == 0) {
        long size = fs_->Tell(file_);
        if (size >= 0)
            total_ = uint64_t(size);
    }
    fs_->Seek(file_, 0, 0);
}

ByteSource::~ByteSource()
{
    if (file_)
        fs_->Close(file_);
}

// Call it only with pos_ at end_, as the whole old window is counted as consumed. A 100-byte file
// gets a buffer of 101 bytes; the extra one means that even an empty file has a buffer to read
// into.
bool ByteSource::Refill()
{
    if (!file_)
        return false;
    // A file smaller than the buffer gets a buffer of its own size: layouts,
    // icons and state files are read whole without zeroing 64 kB each time.
    if (buffer_.empty())
        buffer_.resize(size_t(std::min<uint64_t>(Remaining(), kBufferSize - 1)) + 1);
    consumedBefore_ += uint64_t(end_ - start_);
    size_t n = fs_->Read(buffer_.data(), 1, buffer_.size(), file_);
    start_ = pos_ = buffer_.data();
    end_ = start_ + n;
    return n > 0;
}

size_t ByteSource::Read(void* buffer, size_t size)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (pos_ == end_) {
            // Large reads from a file go straight into the caller's buffer.
            if (file_ && size - done >= kBufferSize) {
                consumedBefore_ += uint64_t(end_ - start_);
                // Left in place, the old window would be counted a second time by the next Refill.
                start_ = pos_ = end_ = nullptr;
                size_t n = fs_->Read(out + done, 1, size - done, file_);
                consumedBefore_ += n;
                done += n;
                break;
            }
            if (!Refill())
                break;
        }
        size_t n = std::min(size - done, size_t(end_ - pos_));
        std::memcpy(out + done, pos_, n);
        pos_ += n;
        done += n;
    }
    return done;
}

bool ByteSource::Skip(uint64_t count)
{
    while (count > 0) {
        if (pos_ == end_ && !Refill())
            return false;
        size_t n = size_t(std::min<uint64_t>(count, uint64_t(end_ - pos_)));
        pos_ += n;
        count -= n;
    }
    return true;
}

// For a file, data points into buffer_ and holds only until the next refill; for memory it is all
// that is left.
size_t ByteSource::NextChunk(const uint8_t*& data)
{
    if (pos_ == end_ && !Refill())
        return 0;
    data = pos_;
    size_t n = size_t(end_ - pos_);
    pos_ = end_;
    return n;
}

uint64_t ByteSource::Position() const
{
    return consumedBefore_ + uint64_t(pos_ - start_);
}

uint64_t ByteSource::Remaining() const
{
    if (total_ == UINT64_MAX)
        return UINT64_MAX;
    uint64_t at = Position();
    return at < total_ ? total_ - at : 0;
}

// May load the next window to find out, but consumes nothing.
bool ByteSource::AtEnd()
{
    return pos_ == end_ && !Refill();
}
