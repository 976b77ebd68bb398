// The watch over the X server's connection, on a socket pair standing in for
// the connection: the test holds the server's end.
#include <gtest/gtest.h>

#include "platform/serverwatch.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

class Connection {
public:
    Connection() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_); }
    ~Connection()
    {
        for (int fd : fds_) {
            if (fd >= 0)
                close(fd);
        }
    }
    int ClientFd() const { return fds_[0]; }
    void ServerSends(const char* bytes, size_t count) { ASSERT_EQ(write(fds_[1], bytes, count), ssize_t(count)); }
    void ServerEnds()
    {
        close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// The server's end is seen whether or not the main thread still has bytes to
// read (events it has not taken), and the watch reads none of them: it calls
// back once, and only after the main loop had its grace.
TEST(ServerWatchTest, CallsBackOnceAfterTheGraceWhenTheServerEnds)
{
    constexpr int kGraceMs = 300;
    for (bool unread : {false, true}) {
        SCOPED_TRACE(unread ? "events unread" : "nothing unread");
        Connection connection;
        if (unread)
            connection.ServerSends("event", 5);
        std::promise<Clock::time_point> called;
        std::atomic<int> calls{0};
        ServerWatch watch;
        ASSERT_TRUE(watch.Start(connection.ClientFd(), kGraceMs, [&]() {
            if (calls++ == 0)
                called.set_value(Clock::now());
        }));
        const Clock::time_point ended = Clock::now();
        connection.ServerEnds();
        std::future<Clock::time_point> when = called.get_future();
        ASSERT_EQ(when.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_GE(when.get() - ended, std::chrono::milliseconds(kGraceMs));
        watch.Stop();
        EXPECT_EQ(calls.load(), 1);
        char bytes[8];
        EXPECT_EQ(recv(connection.ClientFd(), bytes, sizeof bytes, MSG_DONTWAIT), unread ? 5 : 0);
    }
}

// Stopped while the server is there, or within the grace after its end (the
// main loop noticed the loss itself): never a call.
TEST(ServerWatchTest, AWatchStoppedInTimeNeverCallsBack)
{
    std::atomic<int> calls{0};
    for (bool serverEndsFirst : {false, true}) {
        SCOPED_TRACE(serverEndsFirst ? "within the grace" : "server still there");
        Connection connection;
        ServerWatch watch;
        ASSERT_TRUE(watch.Start(connection.ClientFd(), 60000, [&]() { ++calls; }));
        EXPECT_FALSE(watch.Start(connection.ClientFd(), 0, [&]() { ++calls; })) << "already watching";
        if (serverEndsFirst)
            connection.ServerEnds();
        watch.Stop();
    }
    EXPECT_EQ(calls.load(), 0);
    ServerWatch none;
    EXPECT_FALSE(none.Start(-1, 0, [&]() { ++calls; }));
}

// The watch sleeps without a time-out, while the server is there and through
// a long grace after its end; Stop wakes it, so the program's end does not
// wait on it. A watch that Stop failed to wake would never end: the test
// gives it half a minute and then reports it.
TEST(ServerWatchTest, StopWakesAWatchThatSleepsWithoutEnd)
{
    for (bool serverEndsFirst : {false, true}) {
        SCOPED_TRACE(serverEndsFirst ? "within a long grace" : "server still there");
        Connection connection;
        std::atomic<int> calls{0};
        auto watch = std::make_unique<ServerWatch>();
        ASSERT_TRUE(watch->Start(connection.ClientFd(), 3600 * 1000, [&]() { ++calls; }));
        if (serverEndsFirst)
            connection.ServerEnds();
        // Shared with the stopping thread, which may outlive a failed test.
        auto stopped = std::make_shared<std::promise<void>>();
        std::future<void> done = stopped->get_future();
        ServerWatch* stopping = watch.get();
        std::thread stopper([stopping, stopped]() {
            stopping->Stop();
            stopped->set_value();
        });
        if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "Stop did not wake the watch";
            stopper.detach();
            watch.release();  // its thread still runs; leave it be
            return;
        }
        stopper.join();
        EXPECT_EQ(calls.load(), 0);
        // A stopped watch starts again.
        EXPECT_TRUE(watch->Start(connection.ClientFd(), 3600 * 1000, [&]() { ++calls; }));
        watch->Stop();
    }
}

}  // namespace
