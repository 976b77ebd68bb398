/*
 * Keeps one process-wide list of objects that rebuild themselves after a lost context, and calls
 * their OnRestore in list order. A pass holds the lock throughout while callbacks may come back
 * into Register or ClearRegistry, so the lock must let its own thread in again. The restoring flag
 * keeps positions fixed meanwhile: additions are refused and removals only blank their slot.
 */
#include "engine/device/deviceresource.h"

#include <algorithm>
#include <vector>

#include "Vexo/base/cslock.h"

namespace {

struct Registry {
    CS_Lock lock;
    std::vector<DeviceResource*> entries;  // null = removed during a restore pass
    bool restoring = false;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // outlives static destructors of resources
    return *registry;
}

}  // namespace

DeviceResource::~DeviceResource()
{
    // The list holds plain pointers, so an entry left behind would dangle.
    Register(false);
}

bool DeviceResource::Register(bool on)
{
    Registry& r = TheRegistry();
    CS_Lock::Guard guard(r.lock);
    if (on) {
        if (r.restoring || registered_)
            return false;
        if (std::find(r.entries.begin(), r.entries.end(), this) != r.entries.end())
            return false;
        r.entries.push_back(this);
        registered_ = true;
        return true;
    }
    if (!registered_)
        return false;
    auto it = std::find(r.entries.begin(), r.entries.end(), this);
    if (it == r.entries.end())
        return false;
    // The pass walks by index: blank the slot instead of shifting the list
    // under it, so a resource released by another's OnRestore is never called.
    if (r.restoring)
        *it = nullptr;
    else
        r.entries.erase(it);
    registered_ = false;
    return true;
}

bool DeviceResource::RegisterFirst()
{
    Registry& r = TheRegistry();
    CS_Lock::Guard guard(r.lock);
    if (r.restoring || registered_)
        return false;
    if (std::find(r.entries.begin(), r.entries.end(), this) != r.entries.end())
        return false;
    // Shifts every entry up by one, which is why a running pass refuses it: the entry at index 3
    // would move to 4 and be called twice.
    r.entries.insert(r.entries.begin(), this);
    registered_ = true;
    return true;
}

void DeviceResource::RestoreAll()
{
    Registry& r = TheRegistry();
    CS_Lock::Guard guard(r.lock);
    if (r.restoring)
        return;
    r.restoring = true;
    for (size_t i = 0; i < r.entries.size(); ++i) {
        if (DeviceResource* entry = r.entries[i])
            entry->OnRestore();
    }
    // Drops the slots blanked during the pass, while restoring is still set.
    r.entries.erase(std::remove(r.entries.begin(), r.entries.end(), nullptr), r.entries.end());
    r.restoring = false;
}

void DeviceResource::ClearRegistry()
{
    Registry& r = TheRegistry();
    CS_Lock::Guard guard(r.lock);
    if (r.restoring) {
        // Called from inside a pass: blank everything, the pass compacts.
        std::fill(r.entries.begin(), r.entries.end(), nullptr);
        return;
    }
    r.entries.clear();
}

bool DeviceResource::InRestorePass()
{
    Registry& r = TheRegistry();
    CS_Lock::Guard guard(r.lock);
    return r.restoring;
}

int DeviceResource::RegisteredCount()
{
    Registry& r = TheRegistry();
    CS_Lock::Guard guard(r.lock);
    return static_cast<int>(std::count_if(r.entries.begin(), r.entries.end(), [](DeviceResource* e) { return e; }));
}

DeviceResource* DeviceResource::RegisteredAt(int index)
{
    Registry& r = TheRegistry();
    CS_Lock::Guard guard(r.lock);
    for (DeviceResource* e : r.entries) {
        // The index counts down only on live entries: in the list A, null, B, index 1 gives B. A
        // negative or too large index gives null.
        if (e && index-- == 0)
            return e;
    }
    return nullptr;
}
