#pragma once
// Points every service address at a closed loopback port while it lives, so
// the requests a page sends by itself fail at once instead of waiting on a
// name look-up; the previous value comes back at the end.
#include <cstdlib>
#include <string>

class LoopbackHostGuard {
public:
    LoopbackHostGuard()
    {
        const char* value = std::getenv("MORVANTESKA_HOST");
        had_ = value != nullptr;
        saved_ = value ? value : "";
        setenv("MORVANTESKA_HOST", "127.0.0.1:1", 1);
    }
    ~LoopbackHostGuard()
    {
        if (had_)
            setenv("MORVANTESKA_HOST", saved_.c_str(), 1);
        else
            unsetenv("MORVANTESKA_HOST");
    }
    LoopbackHostGuard(const LoopbackHostGuard&) = delete;
    LoopbackHostGuard& operator=(const LoopbackHostGuard&) = delete;

private:
    bool had_ = false;
    std::string saved_;
};
