#pragma once
#include "platform/basesocket.h"

#include <memory>
#include <string>

// A TLS client stream over TCP (mbedTLS). The server's certificate is
// verified against the system's trusted certificates plus the extra file
// named by MORVANTESKA_CA_FILE, and must name the host.
class TLSSocket : public BaseSocket {
public:
    TLSSocket();
    ~TLSSocket() override;
    TLSSocket(const TLSSocket&) = delete;
    TLSSocket& operator=(const TLSSocket&) = delete;

    bool Connect(const std::string& host, int port) override;
    // Marks the stream closed; the TCP connection ends with the object.
    void Close() override;
    int SetNonBlocking() override;
    int Write(const void* bytes, int count) override;
    int Read(void* buffer, int capacity) override;
    bool WouldBlock() const override { return wouldBlock_; }
    int Descriptor() const override;

    // Why the last Connect failed, for diagnostics ("" after success).
    const std::string& LastError() const { return lastError_; }

private:
    struct Contexts;

    std::unique_ptr<Contexts> tls_;
    bool connected_ = false;
    bool wouldBlock_ = false;
    // A record that could not go out whole is finished by the next Write,
    // which must offer the same bytes again.
    int pendingWrite_ = 0;
    std::string lastError_;
};
