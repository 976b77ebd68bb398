#include "platform/shellopen.h"

#include "platform/userdirs.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

bool HasControlCharacters(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::mutex g_launcherMutex;
ShellOpen::Launcher g_launcher;

// How long the caller (the main loop) may wait for xdg-open's answer.
constexpr auto kAnswerWait = std::chrono::milliseconds(1000);

bool SpawnXdgOpen(const std::string& target)
{
    char program[] = "xdg-open";
    std::string argument = target;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // xdg-open hands the target over and ends; its status says whether a
    // handler took it. Without a desktop it may run the browser itself and
    // wait for it, so after a short while the child is left to a thread that
    // reaps it and the target counts as handed over.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    for (;;) {
        int status = 0;
        pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare for the reaper: the child still runs and is
        // reaped when this process ends.
    }
    return true;
}

} // namespace

void ShellOpen::SetLauncher(Launcher launcher)
{
    std::lock_guard<std::mutex> guard(g_launcherMutex);
    g_launcher = std::move(launcher);
}

bool ShellOpen::IsAllowed(const std::string& target, const std::string& perUserFolder)
{
    if (target.empty() || HasControlCharacters(target) || target[0] == '-')
        return false;
    if (StartsWith(target, "https://") || StartsWith(target, "http://"))
        return true;
    std::string folder = RealPath(perUserFolder);
    std::string real = RealPath(target);
    if (folder.empty() || real.empty())
        return false;
    return real == folder || (real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 &&
                              real[folder.size()] == '/');
}

bool ShellOpen::Open(const std::string& target)
{
    if (!IsAllowed(target, UserDirs::PerUserFolder()))
        return false;
    Launcher launcher;
    {
        std::lock_guard<std::mutex> guard(g_launcherMutex);
        launcher = g_launcher;
    }
    return launcher ? launcher(target) : SpawnXdgOpen(target);
}
