#pragma once
#include <atomic>
#include <cstdint>
#include <utility>

// Base of every object shared between owners or threads. The creator holds the
// first reference; the last Release deletes the object on whichever thread it
// happens.
class RefCountable {
public:
    RefCountable() = default;
    RefCountable(const RefCountable&) : count_(1) {}
    RefCountable& operator=(const RefCountable&) { return *this; }
    virtual ~RefCountable() = default;

    // Takes a reference only while the object is alive: never from 0, so an
    // object already being deleted cannot be revived by another thread.
    bool TryAddRef()
    {
        int32_t c = count_.load(std::memory_order_relaxed);
        while (c > 0) {
            if (count_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel,
                                             std::memory_order_relaxed))
                return true;
        }
        return false;
    }
    void AddRef() { TryAddRef(); }

    void Release()
    {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> count_{1};
};

// Holder of one reference to a RefCountable.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) { Take(p); }
    RefPtr(const RefPtr& o) { Take(o.p_); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) { Take(o.Get()); }
    ~RefPtr() { Reset(); }

    // Takes over a reference the caller already owns (the creator's, say)
    // instead of adding one.
    static RefPtr Adopt(T* p)
    {
        RefPtr r;
        r.p_ = p;
        return r;
    }

    RefPtr& operator=(const RefPtr& o) { return Assign(o.p_); }
    RefPtr& operator=(T* p) { return Assign(p); }
    RefPtr& operator=(RefPtr&& o) noexcept
    {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    void Reset()
    {
        T* old = p_;
        p_ = nullptr;
        if (old)
            old->Release();
    }

    // Gives up the reference without releasing it.
    T* Detach()
    {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator!=(const RefPtr& o) const { return p_ != o.p_; }
    bool operator==(const T* p) const { return p_ == p; }
    bool operator!=(const T* p) const { return p_ != p; }

private:
    RefPtr& Assign(T* p)
    {
        if (p == p_)
            return *this;
        Reset();
        Take(p);
        return *this;
    }
    void Take(T* p)
    {
        if (p && static_cast<RefCountable*>(p)->TryAddRef())
            p_ = p;
    }

    T* p_ = nullptr;
};
