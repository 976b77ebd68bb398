#pragma once
// A byte socket in memory for WebSocket tests and benchmarks: reads come from
// scripted chunks (one chunk per Read at most, so a test decides how bytes
// are cut into segments), writes are recorded, and either side can be made
// to block, close or fail.
#include "platform/basesocket.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

class MemorySocket : public BaseSocket {
public:
    struct Shared {
        std::deque<std::string> incoming;   // chunks still to read
        std::string written;                // every byte written
        bool connectOk = true;
        bool connected = false;
        bool closed = false;
        bool peerClosed = false;            // Read answers 0 once incoming is empty
        bool readFails = false;             // Read answers -1, not would-block (a reset)
        int writeFails = 0;                 // 1: Write answers -1; 2: Write answers 0
        size_t writeRoom = SIZE_MAX;        // bytes Write takes before it would block
        std::string host;
        int port = 0;
        bool nonBlocking = false;
    };

    explicit MemorySocket(std::shared_ptr<Shared> shared) : s_(std::move(shared)) {}

    bool Connect(const std::string& host, int port) override
    {
        s_->host = host;
        s_->port = port;
        s_->connected = s_->connectOk;
        return s_->connected;
    }
    void Close() override { s_->closed = true; }
    int SetNonBlocking() override
    {
        s_->nonBlocking = true;
        return 0;
    }
    int Write(const void* bytes, int count) override
    {
        wouldBlock_ = false;
        if (s_->closed || s_->writeFails == 1)
            return -1;
        if (s_->writeFails == 2)
            return 0;
        size_t n = std::min(static_cast<size_t>(count), s_->writeRoom);
        if (n == 0) {
            wouldBlock_ = true;
            return -1;
        }
        if (s_->writeRoom != SIZE_MAX)
            s_->writeRoom -= n;
        s_->written.append(static_cast<const char*>(bytes), n);
        return static_cast<int>(n);
    }
    int Read(void* buffer, int capacity) override
    {
        wouldBlock_ = false;
        if (s_->closed)
            return -1;
        if (s_->incoming.empty()) {
            if (s_->readFails)
                return -1;
            if (s_->peerClosed)
                return 0;
            wouldBlock_ = true;
            return -1;
        }
        std::string& chunk = s_->incoming.front();
        size_t n = std::min(static_cast<size_t>(capacity), chunk.size());
        std::memcpy(buffer, chunk.data(), n);
        chunk.erase(0, n);
        if (chunk.empty())
            s_->incoming.pop_front();
        return static_cast<int>(n);
    }
    bool WouldBlock() const override { return wouldBlock_; }

private:
    std::shared_ptr<Shared> s_;
    bool wouldBlock_ = false;
};
