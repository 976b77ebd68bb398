#pragma once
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

    // Longest wait of each blocking step (name lookup aside): the TCP
    // connection, the TLS handshake, and every blocking read or write before
    // SetNonBlocking. 0 waits without limit.
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
    int TimeoutMs() const { return timeoutMs_; }

protected:
    int timeoutMs_ = 15000;
};
