/*
 * Declares the GL index buffer, which leaves storage, locking and the GL name to one store and
 * itself keeps only the index format.
 */
#pragma once
#include "engine/device/dxindexbuffer.h"
#include "engine/device/glbufferstore.h"

// A GL element-array buffer with a system-memory copy of its indices.
// 32-bit indices need GL_OES_element_index_uint.
class DxGlesIndexBuffer : public DxIndexBuffer {
public:
    DxGlesIndexBuffer();
    ~DxGlesIndexBuffer() override;

    void OnLost() override;
    void OnRestore() override;
    bool Create(const void* data, int size, int format, bool dynamic) override;
    bool Lock(void** data, int offset, int size, int flags) override;
    bool Unlock() override;

    int GetSize() const override { return store_.Size(); }
    bool Is32Bit() const override { return format_ != 0; }
    unsigned GetName() const override { return store_.Name(); }
    const void* GetSystemCopy() const override { return store_.Copy(); }

private:
    GlBufferStore store_;
    // Zero, the default, makes Is32Bit false; any other value counts as 32-bit and makes Create
    // require the extension.
    int format_ = 0;
};
