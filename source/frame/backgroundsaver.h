#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// Writes files whole (AtomicFile) on a thread of its own, so that the main
// thread never waits for a disk's sync. Saves go out in the order they were
// asked; a newer save of a file replaces an older one still waiting. The
// saver's end (for the shared one, the process's normal exit) writes every
// save still waiting before it returns; a process killed meanwhile leaves each
// file as it was or as saved, never half written.
class BackgroundSaver {
public:
    BackgroundSaver() = default;
    ~BackgroundSaver();
    BackgroundSaver(const BackgroundSaver&) = delete;
    BackgroundSaver& operator=(const BackgroundSaver&) = delete;

    // The process's saver.
    static BackgroundSaver& Shared();

    // Queues the bytes to be written to path (mode as AtomicFile::Write takes it).
    void Save(const std::string& path, std::string bytes, unsigned mode = 0);
    // Returns once every save queued before the call is written (or failed).
    void Wait();
    // Saves written and failed so far.
    int Written() const;
    int Failed() const;

private:
    struct Job {
        std::string path;
        std::string bytes;
        unsigned mode = 0;
    };
    void Work();

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::thread worker_;
    bool writing_ = false;
    bool stopping_ = false;
    int written_ = 0;
    int failed_ = 0;
};
