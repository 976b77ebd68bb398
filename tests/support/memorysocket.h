#pragma once
// A byte socket in memory for WebSocket tests and benchmarks: reads come from
// scripted chunks (one chunk per Read at most, so a test decides how bytes
// are cut into segments), writes are recorded, and either side can be made
// to block, close or fail.
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/sha1.h"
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
        // Answers the client's upgrade request, once it is written, with a
        // 101 carrying the accept value its key asks for (ahead of anything
        // already in incoming).
        bool answerUpgrade = false;
    };

    // The 101 reply a server that follows RFC 6455 gives to the last
    // upgrade request in these bytes.
    static std::string UpgradeReply(const std::string& request)
    {
        static const std::string kName = "Sec-WebSocket-Key: ";
        size_t at = request.rfind(kName);
        std::string key;
        if (at != std::string::npos) {
            at += kName.size();
            key = request.substr(at, request.find("\r\n", at) - at);
        }
        std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        Sha1 sha;
        sha.Update(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
        sha.Final();
        uint8_t digest[20];
        sha.GetHash(digest);
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " +
               Base64Encode(digest, sizeof digest) + "\r\n\r\n";
    }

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
        // The latest request, whole: the socket may be used again.
        size_t key = s_->written.rfind("Sec-WebSocket-Key: ");
        if (s_->answerUpgrade && key != std::string::npos && s_->written.find("\r\n\r\n", key) != std::string::npos) {
            s_->answerUpgrade = false;
            s_->incoming.push_front(UpgradeReply(s_->written));
        }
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
