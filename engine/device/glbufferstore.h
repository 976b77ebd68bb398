#pragma once
#include <cstdint>
#include <vector>

// The part vertex and index buffers share: one GL buffer object on a target
// (array or element array), a system-memory copy of its bytes for rebuilding
// after a lost context, and the open lock.
class GlBufferStore {
public:
    explicit GlBufferStore(unsigned target) : target_(target) {}
    ~GlBufferStore() { Release(); }
    GlBufferStore(const GlBufferStore&) = delete;
    GlBufferStore& operator=(const GlBufferStore&) = delete;

    // With data the bytes are uploaded and kept; without, the GL buffer has
    // no storage until the first lock. False (everything released) on a GL
    // error or a size that is not positive.
    bool Create(const void* data, int size, bool dynamic);
    // size 0 = to the end. False without a buffer, while locked, or for a
    // range outside the buffer. Without a system copy the lock hands out
    // zeros; when the GL buffer still holds data (its copy was discarded)
    // a read-only lock is refused, since GL ES cannot read it back, and a
    // write lock uploads only its own range, keeping the rest.
    bool Lock(void** data, int offset, int size, int flags);
    bool Unlock();
    // Drops the GL name (the context is gone).
    void Lost();
    // A new GL name, filled from the copy when there is one; false on a GL error.
    bool Restore();
    void Release();

    int Size() const { return size_; }
    unsigned Name() const { return name_; }
    const uint8_t* Copy() const { return copy_.empty() ? nullptr : copy_.data(); }
    bool IsLocked() const { return locked_; }

private:
    unsigned Usage() const;

    unsigned target_;
    int size_ = 0;
    bool dynamic_ = false;
    unsigned name_ = 0;
    bool storage_ = false;  // the GL buffer has storage (and maybe data)
    std::vector<uint8_t> copy_;
    int lockOffset_ = 0;
    int lockSize_ = 0;
    int lockFlags_ = 0;
    bool locked_ = false;
};
