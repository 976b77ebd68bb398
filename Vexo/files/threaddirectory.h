#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// A current directory that each thread keeps for itself, so that one thread
// entering a file's folder never moves the relative paths of another. A
// thread that has not set one sees the empty text.
class ThreadDirectory {
public:
    ThreadDirectory();
    ThreadDirectory(const ThreadDirectory&) = delete;
    ThreadDirectory& operator=(const ThreadDirectory&) = delete;

    // The calling thread's directory; empty when unset or after ResetAll.
    std::string Get() const;
    void Set(const std::string& directory);
    // Forgets the directory of every thread (each then starts over).
    void ResetAll();

private:
    const uint64_t id_;
    std::atomic<uint64_t> epoch_{0};
};
