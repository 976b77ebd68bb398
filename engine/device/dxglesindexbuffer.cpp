/*
 * Passes index-buffer work on to a buffer store made for the element-array target, adding an index
 * format check and registration around it.
 */
#include "engine/device/dxglesindexbuffer.h"

#include <GLES/gl.h>

#include "engine/device/debugoutput.h"
#include "engine/device/glextensions.h"

DxGlesIndexBuffer::DxGlesIndexBuffer() : store_(GL_ELEMENT_ARRAY_BUFFER) {}

DxGlesIndexBuffer::~DxGlesIndexBuffer()
{
    Register(false);
}

void DxGlesIndexBuffer::OnLost()
{
    store_.Lost();
}

void DxGlesIndexBuffer::OnRestore()
{
    // OnRestore returns nothing, so a failure shows up only as debug text.
    if (!store_.Restore())
        DebugOutput::Write("Restore index buffer failed!\n");
}

bool DxGlesIndexBuffer::Create(const void* data, int size, int format, bool dynamic)
{
    // GL ES 1.x draws 32-bit indices only through GL_OES_element_index_uint.
    if (format != 0 && !GetGlExtensions().elementIndexUint) {
        // A refused format also releases the store, not just the new request.
        store_.Release();
        return false;
    }
    if (!store_.Create(data, size, dynamic))
        return false;
    // Set only once the store succeeds, so a failed Create leaves the earlier format_.
    format_ = format;
    Register(true);
    return true;
}

bool DxGlesIndexBuffer::Lock(void** data, int offset, int size, int flags)
{
    return store_.Lock(data, offset, size, flags);
}

bool DxGlesIndexBuffer::Unlock()
{
    return store_.Unlock();
}
