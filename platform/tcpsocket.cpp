/*
 * Opens TCP connections with a bounded wait and moves bytes over them. OpenStream resolves the
 * host and tries its addresses in turn through ConnectWithin; Connect gives it the current step
 * limit and keeps the descriptor that Write, Read and Close use. The socket starts out blocking,
 * and Read then waits for data before recv; after SetNonBlocking it goes straight to recv. When
 * Read or Write returns -1, wouldBlock_ tells a call worth retrying from a failure.
 */
#include "platform/tcpsocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

bool SetBlocking(int fd, bool blocking)
{
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// A non-blocking connect waited for with poll, so a silent address costs at
// most timeoutMs.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length, int timeoutMs)
{
    if (!SetBlocking(fd, false))
        return false;
    if (connect(fd, address, length) != 0) {
        if (errno != EINPROGRESS)
            return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int wait = -1;
            if (timeoutMs > 0) {
                // Worked out anew on each pass, so signals that interrupt the wait cannot stretch
                // it: 300 ms into a limit of 1000, the next wait gets 700.
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
                if (left <= 0)
                    return false;
                wait = static_cast<int>(left);
            }
            int ready = BaseSocket::WaitFor(fd, POLLOUT, wait);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        // A failed connect makes the descriptor ready too, so only SO_ERROR tells whether the
        // connection was made.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
    }
    return SetBlocking(fd, true);
}

}  // namespace

TCPSocket::~TCPSocket()
{
    if (connected_)
        close(handle_);
}

int TCPSocket::OpenStream(const std::string& host, int port, int timeoutMs)
{
    // The zeroed family is AF_UNSPEC, so both IPv4 and IPv6 addresses may come back.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    char service[16];
    std::snprintf(service, sizeof service, "%d", port);
    int resolved = getaddrinfo(host.c_str(), service, &hints, &found);
    if (resolved != 0) {
        std::printf("getaddrinfo: %s\n", gai_strerror(resolved));
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (ConnectWithin(fd, a->ai_addr, a->ai_addrlen, timeoutMs))
            break;
        close(fd);
        // Without this reset, a failure on the last address would leave a closed descriptor's
        // number to be returned as a success.
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0)
        return -1;
    // Frames are small and go out one by one: no waiting for acknowledgements.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (timeoutMs > 0) {
        // Whole seconds and the rest in microseconds: 2500 ms becomes 2 s and 500000 us.
        timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    return fd;
}

bool TCPSocket::Connect(const std::string& host, int port)
{
    if (connected_)
        return true;
    if (DeadlinePassed() || BlockingStepsAbandoned())
        return false;
    int limit = StepLimitMs();
    // OpenStream takes 0 as no limit, so a negative step limit becomes 0, while a limit of 0 is
    // raised to 1 ms to keep it from meaning an endless wait.
    handle_ = OpenStream(host, port, limit < 0 ? 0 : std::max(limit, 1));
    connected_ = handle_ >= 0;
    return connected_;
}

void TCPSocket::Close()
{
    if (connected_)
        close(handle_);
    connected_ = false;
    handle_ = -1;
}

int TCPSocket::SetNonBlocking()
{
    if (!connected_)
        return -1;
    if (!SetBlocking(handle_, false))
        return -1;
    nonBlocking_ = true;
    return 0;
}

int TCPSocket::Write(const void* bytes, int count)
{
    wouldBlock_ = false;
    if (!connected_)
        return -1;
    ssize_t sent = send(handle_, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
    if (sent < 0)
        wouldBlock_ = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    return static_cast<int>(sent);
}

int TCPSocket::Read(void* buffer, int capacity)
{
    wouldBlock_ = false;
    if (!connected_)
        return -1;
    // Blocking (the handshake): wait no longer than the deadline allows, nor
    // past an abandonment.
    if (!nonBlocking_) {
        int ready = WaitFor(handle_, POLLIN, StepLimitMs());
        if (ready == 0) {
            // wouldBlock_ stays false here, so a time-out reaches the caller as a failure and not
            // as a call to retry.
            errno = ETIMEDOUT;
            return -1;
        }
    }
    ssize_t got = recv(handle_, buffer, static_cast<size_t>(capacity), 0);
    if (got < 0)
        wouldBlock_ = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // A result of 0 for a non-empty buffer means the peer has ended its stream.
    return static_cast<int>(got);
}
