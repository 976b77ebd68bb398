#pragma once
#include <string>

// Keeps one copy of the program running per user. The running copy holds an
// exclusive lock (flock) on "Morvanteska.lock" in the per-user folder; the
// lock goes with the process, so the file left behind by a copy that crashed
// blocks nobody. Without a per-user folder (another user holds its name in a
// shared TEMP) the lock is kept in $XDG_RUNTIME_DIR, which is private to the
// user by its own rules; both are checked as PrivateFolder checks them and
// the lock file is never opened through a link. A second copy finds the
// first one's window by its class "Morvanteska", raises it and ends.
class SingleInstance {
public:
    enum class Claim {
        First,         // this copy holds the lock
        OtherRunning,  // another copy holds it
        Failed,        // no private folder for a lock file: the caller must not run on silently
    };
    static constexpr const char* kName = "Morvanteska";

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Locks in folder, or in the runtime folder when folder is "" or refused.
    Claim Acquire(const std::string& folder);
    void Release();
    bool IsHeld() const;
    // The lock file of the last Acquire that found a private folder; "" before.
    const std::string& LockPath() const { return lockPath_; }

    // The start-up check: Acquire, and when another copy runs, raise its window
    // (when it has one yet) so the user sees it; raised (optional) tells
    // whether it was.
    Claim Start(const std::string& folder, bool* raised = nullptr);
    // Raises and activates the running copy's window on $DISPLAY; false when
    // there is no display or no such window.
    static bool ActivateRunning();

private:
    Claim LockIn(const std::string& folder);

    int fd_ = -1;
    std::string lockPath_;
};
