#pragma once
// With MORV_CHAIN_TRACE set, a line on standard output for each step from
// the sign-in to the first live figures ("chain <monotonic seconds> <step>"),
// for timing that chain from outside the program. Any thread may call it.
#include <cstdio>
#include <cstdlib>
#include <ctime>

inline bool ChainTraceOn()
{
    static const bool on = std::getenv("MORV_CHAIN_TRACE") != nullptr;
    return on;
}

inline void ChainTrace(const char* step, const char* detail = "")
{
    if (!ChainTraceOn())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("chain %ld.%06ld %s%s%s\n", static_cast<long>(now.tv_sec), static_cast<long>(now.tv_nsec / 1000), step,
                *detail ? " " : "", detail);
    std::fflush(stdout);
}
