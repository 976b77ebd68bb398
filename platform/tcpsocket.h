#pragma once
#include "platform/basesocket.h"

#include <string>

// A plain stream socket. SIGPIPE never fires for it: writes to a closed
// peer fail with a result instead.
class TCPSocket : public BaseSocket {
public:
    TCPSocket() = default;
    ~TCPSocket() override;
    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    bool Connect(const std::string& host, int port) override;
    void Close() override;
    int SetNonBlocking() override;
    int Write(const void* bytes, int count) override;
    int Read(void* buffer, int capacity) override;
    bool WouldBlock() const override { return wouldBlock_; }
    int Descriptor() const override { return connected_ ? handle_ : -1; }

    // Resolves host and connects to the first of its addresses that accepts
    // within timeoutMs each (0: no limit); the descriptor is blocking, with
    // the same limit on each later read and write. -1 on failure; a failed
    // lookup prints "getaddrinfo: <reason>".
    static int OpenStream(const std::string& host, int port, int timeoutMs);

private:
    bool connected_ = false;
    int handle_ = -1;
    bool wouldBlock_ = false;
    bool nonBlocking_ = false;
};
