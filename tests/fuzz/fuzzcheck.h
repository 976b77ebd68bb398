#pragma once
#include <cstdio>
#include <cstdlib>

// A fuzz target's assertion: a failed one names its line and aborts, so
// libFuzzer keeps the input that broke it.
inline void Check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed at %s:%d\n", file, line);
        std::abort();
    }
}

#include <string>
#include <unistd.h>

// A fresh scratch folder for a target that works through files: in memory
// (/dev/shm) when there is one, so file traffic does not bound the rate.
inline std::string MakeScratchFolder(const char* name)
{
    for (const char* root : {"/dev/shm", "/tmp"}) {
        if (access(root, W_OK) != 0)
            continue;
        std::string pattern = std::string(root) + "/" + name + "-XXXXXX";
        if (mkdtemp(&pattern[0]))
            return pattern;
    }
    return std::string();
}
