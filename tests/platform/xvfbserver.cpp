/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start spawns the
 * child, ReadDisplayNumber waits for the number, and Stop ends and reaps the child, both between
 * attempts and at the end. A pid_ of -1 means that no child is held.
 */
#include "platform/xvfbserver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Reads the display number Xvfb writes once it accepts connections, until
// the deadline; "" when it ended or said nothing in time.
std::string ReadDisplayNumber(int fd, std::chrono::steady_clock::time_point deadline)
{
    std::string number;
    for (;;) {
        // Worked out anew each round, so interrupted calls and slow bytes cannot stretch the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::string();
        pollfd waitFor{fd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::string();
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file means the child has closed its end, usually by exiting, so a failed start is
        // noticed before the deadline.
        if (got <= 0)
            return std::string();
        if (c == '\n')
            return number;
        number += c;
    }
}

}  // namespace

bool XvfbServer::Start(std::string& error, const std::string& screen)
{
    // A loaded machine can take many seconds to start a server; one that ends
    // without a display (several starting at once can collide on a number) is
    // started again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    // The attempts share one deadline: a first server that stays silent for 90 s leaves no time
    // for a second.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fds[2];
        if (pipe(fds) != 0) {
            error = "pipe failed";
            return false;
        }
        std::string fdText = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                              "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end, or the read would see no end of file
        // when Xvfb dies.
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            pid_ = -1;
            error = "cannot start Xvfb (is the xvfb package installed?)";
            return false;
        }
        const std::string number = ReadDisplayNumber(fds[0], deadline);
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
            return true;
        }
        // Reaps the failed child before the next spawn overwrites pid_.
        Stop();
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    error = "Xvfb did not report a display";
    return false;
}

void XvfbServer::Stop()
{
    // Makes a second call harmless, such as the destructor's after TearDown. It also keeps -1 from
    // kill, which would signal every process it may.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    display_.clear();
}
