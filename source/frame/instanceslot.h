#pragma once
#include <atomic>

// Where callbacks with no context of their own find the live object of a
// class: the newest one constructed, until it goes. An older object that
// goes after a newer one came leaves the newer one in place.
template <class T>
class InstanceSlot {
public:
    void Set(T* self) { slot_.store(self); }
    void Clear(T* self) { slot_.compare_exchange_strong(self, nullptr); }
    T* Get() const { return slot_.load(); }

private:
    std::atomic<T*> slot_{nullptr};
};
