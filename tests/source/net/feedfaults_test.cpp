// The WebSocket client against hostile servers on loopback: upgrades that
// never come or trickle in a byte at a time, a TLS handshake that trickles,
// a flood of large frames, and a frame header announcing far too much.
#include <gtest/gtest.h>

#include "platform/basesocket.h"
#include "source/net/websocket.h"
#include "support/memorysocket.h"
#include "support/rawserver.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using WsClient::WebSocket;

// No write of the server's waits more than a second on a client that has
// stopped reading, so every handler ends soon after its client goes.
void LimitSends(int client)
{
    timeval limit{1, 0};
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Sends bytes one at a time, 20 ms apart, until told to stop or the client goes.
void Trickle(int client, const std::string& bytes, const std::atomic<bool>& stop)
{
    for (size_t i = 0; !stop; i = (i + 1) % bytes.size()) {
        if (!RawServer::SendAll(client, bytes.substr(i, 1)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string FrameHeader(int opcode, uint64_t length)
{
    std::string out(1, static_cast<char>(0x80 | opcode));
    if (length <= 125) {
        out += static_cast<char>(length);
    } else if (length <= 65535) {
        out += static_cast<char>(126);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(length & 0xff);
    } else {
        out += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((length >> shift) & 0xff);
    }
    return out;
}

std::string Url(const RawServer& server, bool tls = false)
{
    return std::string(tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(server.Port()) + "/feed";
}

TEST(FeedFaultsTest, AnUpgradeThatNeverCompletesEndsAtItsDeadline)
{
    // Each byte comes well within the one-second time-out of a read; only
    // the deadline of the whole handshake ends these.
    struct Case {
        const char* name;
        bool tls;
        RawServer::Handler serve;
    };
    const Case cases[] = {
        {"no answer to the upgrade", false,
         [](int client, const std::atomic<bool>& stop) {
             RawServer::ReadHead(client);
             char c;
             while (!stop && recv(client, &c, 1, 0) == 1) {
             }
         }},
        {"header lines a byte at a time", false,
         [](int client, const std::atomic<bool>& stop) {
             LimitSends(client);
             RawServer::ReadHead(client);
             if (RawServer::SendAll(client, "HTTP/1.1 101 Switching Protocols\r\n"))
                 Trickle(client, "X-Slow: yes\r\n", stop);
         }},
        {"header lines without end", false,
         [](int client, const std::atomic<bool>& stop) {
             LimitSends(client);
             RawServer::ReadHead(client);
             if (!RawServer::SendAll(client, "HTTP/1.1 101 Switching Protocols\r\n"))
                 return;
             while (!stop && RawServer::SendAll(client, "X-More: yes\r\n"))
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
         }},
        {"a TLS record a byte at a time", true,
         [](int client, const std::atomic<bool>& stop) {
             LimitSends(client);
             // A handshake record header announcing 16 KB, then its body
             // byte by byte.
             if (RawServer::SendAll(client, std::string("\x16\x03\x03\x40\x00", 5)))
                 Trickle(client, std::string(1, '\x02'), stop);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.serve);
        std::unique_ptr<WebSocket> ws = WebSocket::FromUrl(Url(server, c.tls), true, "", 1000);
        EXPECT_EQ(ws, nullptr);
    }
}

// Answers the upgrade as RFC 6455 asks, then runs body with the connection.
RawServer::Handler Upgraded(std::function<void(int, const std::atomic<bool>&)> body)
{
    return [body](int client, const std::atomic<bool>& stop) {
        LimitSends(client);
        std::string head = RawServer::ReadHead(client);
        if (RawServer::SendAll(client, MemorySocket::UpgradeReply(head)))
            body(client, stop);
    };
}

void OnMessage(WebSocket*, const std::string& message, void* user)
{
    auto* sizes = static_cast<std::vector<size_t>*>(user);
    sizes->push_back(message.size());
}

std::atomic<int> socketErrors{0};
void OnError(WebSocket*, const WsClient::Error&)
{
    ++socketErrors;
}

TEST(FeedFaultsTest, AFloodOfLargeFramesIsReadAShareAtATime)
{
    // Twenty 1 MB messages as fast as the socket takes them: no poll reads
    // more than its share, and every message still arrives whole.
    constexpr int kMessages = 20;
    constexpr size_t kSize = size_t(1) << 20;
    RawServer server(Upgraded([](int client, const std::atomic<bool>& stop) {
        const std::string frame = FrameHeader(1, kSize) + std::string(kSize, 'q');
        for (int i = 0; i < kMessages && !stop; ++i)
            if (!RawServer::SendAll(client, frame))
                return;
        char c;
        while (!stop && recv(client, &c, 1, 0) == 1) {
        }
    }));
    std::unique_ptr<WebSocket> ws = WebSocket::FromUrl(Url(server), true, "", 10000);
    ASSERT_NE(ws, nullptr);
    std::vector<size_t> sizes;
    uint64_t largestRead = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sizes.size() < static_cast<size_t>(kMessages) && std::chrono::steady_clock::now() < deadline &&
           ws->GetReadyState() == WebSocket::OPEN) {
        uint64_t before = ws->BytesReceived();
        ws->Poll(OnError);
        largestRead = std::max(largestRead, ws->BytesReceived() - before);
        ws->Dispatch(OnMessage, &sizes);
        if (ws->BytesReceived() == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(sizes.size(), static_cast<size_t>(kMessages));
    for (size_t size : sizes)
        EXPECT_EQ(size, kSize);
    EXPECT_LE(largestRead, WebSocket::kPollBytes);
    EXPECT_EQ(ws->GetReadyState(), WebSocket::OPEN);
}

TEST(FeedFaultsTest, AFrameAnnouncingTooMuchIsRefusedOnItsHeader)
{
    // The header of a 1 TB message, then its "payload" for as long as the
    // client reads: the client reads hardly more than the header and closes.
    for (uint64_t declared : {uint64_t(1) << 40, uint64_t(WebSocket::kMaxMessageBytes) + 1}) {
        SCOPED_TRACE(declared);
        std::atomic<uint64_t> sent{0};
        RawServer server(Upgraded([declared, &sent](int client, const std::atomic<bool>& stop) {
            if (!RawServer::SendAll(client, FrameHeader(2, declared)))
                return;
            const std::string chunk(65536, 'x');
            while (!stop && sent < (uint64_t(256) << 20) && RawServer::SendAll(client, chunk))
                sent += chunk.size();
        }));
        std::unique_ptr<WebSocket> ws = WebSocket::FromUrl(Url(server), true, "", 10000);
        ASSERT_NE(ws, nullptr);
        std::vector<size_t> sizes;
        int errorsBefore = socketErrors.load();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ws->GetReadyState() != WebSocket::CLOSED && std::chrono::steady_clock::now() < deadline) {
            ws->Poll(OnError);
            ws->Dispatch(OnMessage, &sizes);
        }
        EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
        EXPECT_EQ(socketErrors.load(), errorsBefore + 1);
        EXPECT_TRUE(sizes.empty());
        // At most one poll's share was taken in.
        EXPECT_LE(ws->BytesReceived(), WebSocket::kPollBytes);
    }
}

}  // namespace
