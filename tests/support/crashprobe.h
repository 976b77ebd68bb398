#pragma once
// A run that crashed: the platform probe faults with its crash report
// installed in a folder, as the program would in the per-user folder.
#include <gtest/gtest.h>

#include "platform/childprocess.h"
#include "platform/crashreport.h"

#include <csignal>
#include <string>
#include <vector>

// The path of the report the faulting probe left in folder; "" (and a test
// failure) when it did not fault or left no single report.
inline std::string CrashAProbe(const std::string& folder)
{
    ChildProcess crashing;
    bool ended = crashing.Start({PLATFORM_PROBE, "crash", folder}) && crashing.Wait(30000);
    EXPECT_TRUE(ended && crashing.Signalled() && crashing.Signal() == SIGSEGV) << "the probe did not fault";
    std::vector<std::string> pending = CrashReport::FindPending(folder);
    EXPECT_EQ(pending.size(), 1u);
    return pending.size() == 1 ? pending[0] : std::string();
}
