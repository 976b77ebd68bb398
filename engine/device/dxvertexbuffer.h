#pragma once
#include "engine/device/deviceresource.h"
#include "engine/device/vertexdeclaration.h"

// A vertex buffer with its declaration. Made empty by the device's factory;
// Create gives it contents.
class DxVertexBuffer : public DeviceResource {
public:
    // data may be null (storage comes with the first lock).
    virtual bool Create(const void* data, int size, const VertexElement* declaration, bool dynamic) = 0;
    // size 0 = to the end; flags: LockFlags.
    virtual bool Lock(void** data, int offset, int size, int flags) = 0;
    virtual bool Unlock() = 0;

    virtual int GetSize() const = 0;
    // The declaration (end-marked); never null after Create.
    virtual const VertexElement* GetDeclaration() const = 0;
    // The GL buffer name (0 = none).
    virtual unsigned GetName() const = 0;
};
