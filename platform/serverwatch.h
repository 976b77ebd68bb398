#pragma once
#include <atomic>
#include <functional>
#include <thread>

// Watches the X server's connection from a thread of its own while the main
// loop runs, for the one case where the main thread cannot notice the
// server's end itself: when the connection breaks during a buffer swap,
// Mesa's software path loops for ever inside the driver. Once the server has
// closed its end and the watch is not stopped within the grace the main loop
// has to notice the loss (normally a turn), the watch calls onStuck on its
// own thread. The thread sleeps in poll on the socket and on a wake-up
// descriptor of its own, so Stop ends it at once instead of after a slice of
// waiting: the program's end never waits on the watch.
class ServerWatch {
public:
    ServerWatch() = default;
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Watches the connection's socket fd (X11Connection::SocketFd); false when
    // fd is negative or the watch already runs.
    bool Start(int fd, int graceMs, std::function<void()> onStuck);
    // Ends the watch and joins its thread, before the socket closes; never
    // from onStuck.
    void Stop();

private:
    void Watch(int fd, int graceMs);
    // Sleeps until the socket hangs up (true), Stop wakes the watch or waitMs
    // passes (false); waitMs < 0 waits without end, and a socket of -1 is
    // not watched.
    bool WaitForHangUp(int fd, int waitMs);

    std::function<void()> onStuck_;
    std::atomic<bool> stop_{false};
    int wakeFd_ = -1;  // an eventfd that Stop writes to
    std::thread thread_;
};
