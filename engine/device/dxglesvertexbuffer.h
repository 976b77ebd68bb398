#pragma once
#include <vector>

#include "engine/device/dxvertexbuffer.h"
#include "engine/device/glbufferstore.h"

// A GL array buffer with a system-memory copy of its bytes, so that it can be
// rebuilt after the context is lost.
class DxGlesVertexBuffer : public DxVertexBuffer {
public:
    DxGlesVertexBuffer();
    ~DxGlesVertexBuffer() override;

    void OnLost() override;
    void OnRestore() override;
    bool Create(const void* data, int size, const VertexElement* declaration, bool dynamic) override;
    bool Lock(void** data, int offset, int size, int flags) override;
    bool Unlock() override;

    int GetSize() const override { return store_.Size(); }
    const VertexElement* GetDeclaration() const override { return declaration_.empty() ? nullptr : declaration_.data(); }
    unsigned GetName() const override { return store_.Name(); }
    bool HasSystemCopy() const { return store_.Copy() != nullptr; }

private:
    GlBufferStore store_;
    std::vector<VertexElement> declaration_;
};
