#pragma once
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

// A byte stream to a server: plain TCP or TLS over TCP. Connected with
// blocking calls (each step bounded by the time-out), then switched to
// non-blocking mode and read and written from one thread.
//
// Read and Write answer a byte count, 0 when the peer has closed the stream,
// or a negative value; after a negative value WouldBlock tells "try again
// later" from a real failure.
class BaseSocket {
public:
    virtual ~BaseSocket() = default;

    // A TLSSocket when tls is set, else a TCPSocket.
    static std::unique_ptr<BaseSocket> Create(bool tls);

    // Blocking; true when connected (at once when already connected).
    virtual bool Connect(const std::string& host, int port) = 0;
    virtual void Close() = 0;
    virtual int SetNonBlocking() = 0;
    virtual int Write(const void* bytes, int count) = 0;
    virtual int Read(void* buffer, int capacity) = 0;
    virtual bool WouldBlock() const = 0;
    // The descriptor to wait on for more bytes (poll(2)); -1 when not connected.
    virtual int Descriptor() const { return -1; }

    // Longest wait of each blocking step (name lookup aside): the TCP
    // connection, the TLS handshake, and every blocking read or write before
    // SetNonBlocking. 0 waits without limit.
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
    int TimeoutMs() const { return timeoutMs_; }

    // One limit for all the blocking steps together (connection, TLS
    // handshake, reads before SetNonBlocking): a peer that answers a byte
    // at a time, each within the time-out, still cannot keep them going past
    // it. Past the deadline a blocking read fails at once.
    void SetDeadline(std::chrono::steady_clock::time_point when)
    {
        deadline_ = when;
        hasDeadline_ = true;
    }
    void ClearDeadline() { hasDeadline_ = false; }
    // The longest a blocking step may wait now: the time-out, cut to what
    // is left before the deadline (0 when it has passed); -1 for no limit.
    int StepLimitMs() const
    {
        int limit = timeoutMs_ > 0 ? timeoutMs_ : -1;
        if (!hasDeadline_)
            return limit;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        int leftMs = left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        return limit < 0 ? leftMs : std::min(limit, leftMs);
    }
    bool DeadlinePassed() const { return hasDeadline_ && std::chrono::steady_clock::now() >= deadline_; }

    // Ends every blocking step in progress in the process (connection, TLS
    // handshake, blocking read) as a time-out would, within a slice of
    // kAbandonSliceMs, and fails new ones at once, until ResumeBlockingSteps.
    // The program's shut-down joins the threads that wait in them, and a
    // server that never answers would otherwise hold it to the time-out.
    // Name lookups are not ended. Any thread.
    static void AbandonBlockingSteps();
    static void ResumeBlockingSteps();
    static bool BlockingStepsAbandoned();
    // Waits up to waitMs (-1: no limit) for events on fd, as poll(2) on one
    // descriptor does, unless the blocking steps are abandoned first: above
    // 0 ready, 0 timed out or abandoned, below 0 failed.
    static int WaitFor(int fd, short events, int waitMs);
    static constexpr int kAbandonSliceMs = 100;

protected:
    int timeoutMs_ = 15000;
    std::chrono::steady_clock::time_point deadline_{};
    bool hasDeadline_ = false;
};
