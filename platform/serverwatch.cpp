#include "platform/serverwatch.h"

#include "platform/x11connection.h"

#include <chrono>
#include <utility>

ServerWatch::~ServerWatch() { Stop(); }

bool ServerWatch::Start(int fd, int graceMs, std::function<void()> onStuck)
{
    if (fd < 0 || thread_.joinable())
        return false;
    stop_.store(false);
    onStuck_ = std::move(onStuck);
    thread_ = std::thread([this, fd, graceMs]() { Watch(fd, graceMs); });
    return true;
}

void ServerWatch::Stop()
{
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}

void ServerWatch::Watch(int fd, int graceMs)
{
    while (!X11Connection::ServerClosed(fd, kSliceMs)) {
        if (stop_.load())
            return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (stop_.load())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
    }
    if (!stop_.load() && onStuck_)
        onStuck_();
}
