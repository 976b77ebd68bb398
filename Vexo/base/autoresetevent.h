#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A wake-up signal that lets exactly one waiter through and then resets
// itself. Signals given while it is already set merge into one.
class AutoResetEvent {
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> g(mutex_);
            signalled_ = true;
        }
        cond_.notify_one();
    }

    // Waits until set or until timeoutMs passes (negative: no limit).
    // True when the event was set; it is reset again on the way out.
    bool Wait(int64_t timeoutMs = -1)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (timeoutMs < 0) {
            cond_.wait(lock, [this] { return signalled_; });
        } else if (!cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return signalled_; })) {
            return false;
        }
        signalled_ = false;
        return true;
    }

    void Reset()
    {
        std::lock_guard<std::mutex> g(mutex_);
        signalled_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool signalled_ = false;
};
