#include "platform/serverwatch.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

ServerWatch::~ServerWatch() { Stop(); }

bool ServerWatch::Start(int fd, int graceMs, std::function<void()> onStuck)
{
    if (fd < 0 || thread_.joinable())
        return false;
    if (wakeFd_ < 0)
        wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        return false;
    stop_.store(false);
    onStuck_ = std::move(onStuck);
    thread_ = std::thread([this, fd, graceMs]() { Watch(fd, graceMs); });
    return true;
}

void ServerWatch::Stop()
{
    stop_.store(true);
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // A full counter (never here) still wakes the watch: it stays readable.
        [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (wakeFd_ >= 0) {
        close(wakeFd_);
        wakeFd_ = -1;
    }
}

bool ServerWatch::WaitForHangUp(int fd, int waitMs)
{
    // No events asked for on the socket: the hang-up is reported all the
    // same, and nothing the connection has still to read is taken or even
    // looked at.
    pollfd watched[2] = {{wakeFd_, POLLIN, 0}, {fd, 0, 0}};
    const int count = fd >= 0 ? 2 : 1;
    for (;;) {
        const int ready = poll(watched, static_cast<nfds_t>(count), waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || stop_.load())
            return false;
        return (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
}

void ServerWatch::Watch(int fd, int graceMs)
{
    if (!WaitForHangUp(fd, -1))
        return;
    // The main loop's grace: a stop within it ends the watch at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (stop_.load())
            return;
        if (left.count() <= 0)
            break;
        WaitForHangUp(-1, static_cast<int>(left.count()) + 1);
    }
    if (!stop_.load() && onStuck_)
        onStuck_();
}
