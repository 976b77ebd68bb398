#pragma once
#include "engine/device/deviceresource.h"

// An index buffer; format 0 = 16-bit indices, any other = 32-bit.
class DxIndexBuffer : public DeviceResource {
public:
    virtual bool Create(const void* data, int size, int format, bool dynamic) =0;
    virtual bool Lock(void** data, int offset, int size, int flags) = 0;
    virtual bool Unlock() = 0;

    virtual int GetSize() const = 0;
    virtual bool Is32Bit() const = 0;
    virtual unsigned GetName() const = 0;
    // The system-memory copy of the indices, or null.
    virtual const void* GetSystemCopy() const = 0;
};
