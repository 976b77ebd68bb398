/*
 * Manages one GL buffer object together with a system-memory copy of its bytes. Lock gives out a
 * pointer into the copy and Unlock uploads the locked range from it, so the GL buffer itself is
 * not mapped. Lost forgets the GL side but keeps size_ and copy_, from which Restore refills a new
 * name.
 */
#include "engine/device/glbufferstore.h"

#include <GLES/gl.h>

#include <cstddef>

#include "engine/device/devicetypes.h"
#include "engine/device/glerrors.h"

unsigned GlBufferStore::Usage() const
{
    return dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

void GlBufferStore::Release()
{
    if (name_ != 0) {
        GLuint name = name_;
        glDeleteBuffers(1, &name);
    }
    name_ = 0;
    size_ = 0;
    storage_ = false;
    copy_.clear();
    copy_.shrink_to_fit();
    locked_ = false;
}

bool GlBufferStore::Create(const void* data, int size, bool dynamic)
{
    Release();
    if (size <= 0)
        return false;
    dynamic_ = dynamic;
    DrainGlErrors();
    GLuint name = 0;
    glGenBuffers(1, &name);
    name_ = name;
    glBindBuffer(target_, name);
    if (data)
        glBufferData(target_, size, data, Usage());
    if (name == 0 || !GlCallsSucceeded()) {
        Release();
        return false;
    }
    size_ = size;
    storage_ = data != nullptr;
    if (data) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        copy_.assign(bytes, bytes + size);
    }
    return true;
}

bool GlBufferStore::Lock(void** data, int offset, int size, int flags)
{
    // Comparing with size_ - offset avoids overflow in offset + size: in a 100-byte buffer, offset
    // 60 with size 41 fails since 41 > 40.
    if (!data || name_ == 0 || locked_ || offset < 0 || size < 0 || offset >= size_ || size > size_ - offset)
        return false;
    if (copy_.empty()) {
        if (storage_ && flags == kLockReadOnly)
            return false;
        copy_.assign(static_cast<size_t>(size_), 0);
    }
    // Unlock uses glBufferSubData, which needs existing storage, so the whole buffer is allocated
    // here first.
    if (!storage_) {
        DrainGlErrors();
        glBindBuffer(target_, name_);
        glBufferData(target_, size_, copy_.data(), Usage());
        if (!GlCallsSucceeded()) {
            // Without this, the next lock would find a copy although the upload failed.
            copy_.clear();
            return false;
        }
        storage_ = true;
    }
    lockOffset_ = offset;
    lockSize_ = size == 0 ? size_ - offset : size;
    lockFlags_ = flags;
    locked_ = true;
    *data = copy_.data() + offset;
    return true;
}

bool GlBufferStore::Unlock()
{
    if (name_ == 0 || !locked_)
        return false;
    locked_ = false;
    bool ok = true;
    if (lockFlags_ != kLockReadOnly) {
        DrainGlErrors();
        glBindBuffer(target_, name_);
        glBufferSubData(target_, lockOffset_, lockSize_, copy_.data() + lockOffset_);
        ok = GlCallsSucceeded();
    }
    // A discard lock gives up the system copy, so a later Restore has nothing to upload and leaves
    // storage_ false.
    if (lockFlags_ == kLockDiscard) {
        copy_.clear();
        copy_.shrink_to_fit();
    }
    return ok;
}

void GlBufferStore::Lost()
{
    if (name_ != 0) {
        GLuint name = name_;
        glDeleteBuffers(1, &name);
    }
    name_ = 0;
    storage_ = false;
}

bool GlBufferStore::Restore()
{
    if (size_ <= 0)
        return true;  // never created
    DrainGlErrors();
    GLuint name = 0;
    glGenBuffers(1, &name);
    name_ = name;
    glBindBuffer(target_, name);
    if (!copy_.empty())
        glBufferData(target_, size_, copy_.data(), Usage());
    // False without a copy, so the next Lock allocates the storage.
    storage_ = !copy_.empty();
    return name != 0 && GlCallsSucceeded();
}
