/*
 * Pairs a GlBufferStore, which owns the bytes and the GL buffer, with a copy of the vertex
 * declaration. Locks and context loss are forwarded to the store; the declaration lives in system
 * memory and needs no rebuilding.
 */
#include "engine/device/dxglesvertexbuffer.h"

#include <GLES/gl.h>

#include "engine/device/debugoutput.h"

DxGlesVertexBuffer::DxGlesVertexBuffer() : store_(GL_ARRAY_BUFFER) {}

DxGlesVertexBuffer::~DxGlesVertexBuffer()
{
    Register(false);
}

void DxGlesVertexBuffer::OnLost()
{
    store_.Lost();
}

void DxGlesVertexBuffer::OnRestore()
{
    if (!store_.Restore())
        DebugOutput::Write("Restore vertex buffer failed!\n");
}

bool DxGlesVertexBuffer::Create(const void* data, int size, const VertexElement* declaration, bool dynamic)
{
    declaration_.clear();
    // The declaration was cleared above, so after a failure GetDeclaration returns null.
    if (!declaration || !store_.Create(data, size, dynamic))
        return false;
    // Elements up to the first usage of 8 or more, then a fresh end marker.
    for (int i = 0; i < VertexDeclaration::kMaxElements && declaration[i].usage < 8; ++i)
        declaration_.push_back(declaration[i]);
    declaration_.push_back(VertexElement{255, 0});
    // Reached on success alone; the destructor makes the matching call with false.
    Register(true);
    return true;
}

bool DxGlesVertexBuffer::Lock(void** data, int offset, int size, int flags)
{
    return store_.Lock(data, offset, size, flags);
}

bool DxGlesVertexBuffer::Unlock()
{
    return store_.Unlock();
}
