#pragma once
#include <memory>
#include <mutex>

// The one lock type of the program: a re-entrant mutual-exclusion lock.
// Copies share one reference-counted section, so an object that is copied
// keeps guarding its data with the same lock as the original.
class CS_Lock {
public:
    CS_Lock();
    CS_Lock(const CS_Lock&) = default;
    CS_Lock& operator=(const CS_Lock&) = default;
    ~CS_Lock() = default;

    void Lock() const { section_->lock(); }
    void Unlock() const { section_->unlock(); }
    bool TryLock() const { return section_->try_lock(); }
    // Same as Lock; kept for callers that name it so.
    void LockTracked() const { Lock(); }

    // Holds the lock for a scope.
    class Guard {
    public:
        explicit Guard(const CS_Lock& lock) : lock_(lock) { lock_.Lock(); }
        ~Guard() { lock_.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        const CS_Lock& lock_;
    };

    // BasicLockable, so std::unique_lock / std::condition_variable_any work.
    void lock() const { Lock(); }
    void unlock() const { Unlock(); }

    // True when both name the same section.
    bool SharesWith(const CS_Lock& other) const { return section_ == other.section_; }

private:
    std::shared_ptr<std::recursive_mutex> section_;
};
