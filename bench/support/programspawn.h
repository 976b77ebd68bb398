#pragma once
// What the benchmarks that start the program hand posix_spawn: the program's
// environment on a given X display with its per-user folders in a scratch
// folder, and the NULL-ended pointer lists over a list of texts.
#include <string>
#include <unistd.h>  // environ
#include <vector>

// This process's environment with DISPLAY, TEMP, HOME and XDG_CONFIG_HOME
// set for the program and EGL_PLATFORM left out (the off-screen benchmarks'
// choice, not the user's).
inline std::vector<std::string> ProgramEnvironment(const std::string& display, const std::string& scratch)
{
    std::vector<std::string> env = {"DISPLAY=" + display, "TEMP=" + scratch, "HOME=" + scratch,
                                    "XDG_CONFIG_HOME=" + scratch + "/config"};
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const char* name : {"DISPLAY=", "TEMP=", "HOME=", "XDG_CONFIG_HOME=", "EGL_PLATFORM="})
            replaced = replaced || entry.rfind(name, 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    return env;
}

// Pointers into the texts (which must outlive them), then a null.
inline std::vector<char*> SpawnList(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& t : texts)
        list.push_back(&t[0]);
    list.push_back(nullptr);
    return list;
}
