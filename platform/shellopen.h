#pragma once
#include <functional>
#include <string>

// Opens a web address or one of the program's own files with the desktop's
// default handler (xdg-open, started without a shell). Only http and https
// addresses and existing files or folders inside the per-user folder are
// accepted: anything else, a text with control characters, or a handler that
// cannot be started answers false.
class ShellOpen {
public:
    ShellOpen() = delete;

    static bool Open(const std::string& target);
    // The acceptance rule alone, for a per-user folder given explicitly.
    static bool IsAllowed(const std::string& target, const std::string& perUserFolder);

    // What starts the handler for an accepted target, in place of xdg-open
    // (tests record the targets); an empty function puts xdg-open back.
    using Launcher = std::function<bool(const std::string& target)>;
    static void SetLauncher(Launcher launcher);
};
