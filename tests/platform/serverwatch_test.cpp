// The watch over the X server's connection, on a socket pair standing in for
// the connection: the test holds the server's end.
#include <gtest/gtest.h>

#include "platform/serverwatch.h"

#include <atomic>
#include <chrono>
#include <future>
#include <sys/socket.h>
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

}  // namespace
