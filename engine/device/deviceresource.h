#pragma once
#include "Vexo/base/refcountable.h"

// Base of every object owning GL objects that must be rebuilt after the
// graphics context is lost. Registered objects sit in one global list kept
// in registration order (no references held); RestoreAll walks it.
class DeviceResource : public RefCountable {
public:
    DeviceResource() = default;
    // Leaves the registry.
    ~DeviceResource() override;

    // The context is gone: drop GL names.
    virtual void OnLost() {}
    // A new context: rebuild.
    virtual void OnRestore() {}

    // on: append unless already listed; off: remove. False when nothing
    // changed. During a restore pass registering is refused; a removal is
    // honoured at once (the entry is blanked so the pass skips it) and the
    // list is compacted when the pass ends.
    bool Register(bool on);
    bool IsRegistered() const { return registered_; }

    // Calls OnRestore of every entry in list order with registering switched off.
    static void RestoreAll();
    // Empties the list; objects keep their registered flag.
    static void ClearRegistry();
    static bool InRestorePass();
    // Entries in order, for diagnostics and tests.
    static int RegisteredCount();
    static DeviceResource* RegisteredAt(int index);

protected:
    // The device itself goes first so that it restores before its resources.
    bool RegisterFirst();

private:
    bool registered_ = false;
};
