// A small program that the platform tests start as a second process:
//   platformprobe second <folder>     start-up check of a second copy: 0 when
//                                     another copy runs (its window raised),
//                                     3 when this one got the lock
//   platformprobe hold-lock <folder>  takes the instance lock and dies of SIGKILL
//   platformprobe crash <folder>      installs the crash report and faults
//   platformprobe abort <folder>      installs the crash report and aborts
//   (crash and abort run at MORV_PROBE_UTC_SECONDS when that is set)
#include "Vexo/base/clock.h"
#include "platform/crashreport.h"
#include "platform/singleinstance.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Fault()
{
    // An address no mapping covers; not null, so no sanitiser steps in first.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const char* mode = argv[1];
    std::string folder = argv[2];
    if (std::strcmp(mode, "second") == 0) {
        SingleInstance instance;
        SingleInstance::Claim claim = instance.Start(folder);
        return claim == SingleInstance::Claim::OtherRunning ? 0 : 3;
    }
    if (std::strcmp(mode, "hold-lock") == 0) {
        SingleInstance instance;
        if (instance.Acquire(folder) != SingleInstance::Claim::First)
            return 3;
        raise(SIGKILL);
        return 4;
    }
    if (std::strcmp(mode, "crash") == 0 || std::strcmp(mode, "abort") == 0) {
        // Tests start the crash at a moment of their choosing.
        if (const char* at = std::getenv("MORV_PROBE_UTC_SECONDS")) {
            Clock::SetManual(true);
            Clock::SetUtcSeconds(std::strtoll(at, nullptr, 10));
        }
        if (!CrashReport::Install(folder, "version probe"))
            return 3;
        if (std::strcmp(mode, "crash") == 0)
            Fault();
        else
            std::abort();
        return 4;
    }
    return 2;
}
