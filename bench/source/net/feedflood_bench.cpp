// A feed client against a server on loopback TCP that sends as fast as the
// socket takes it: the whole receive path (socket reads, WebSocket framing,
// STOMP parsing, the content envelope, the objects and events) on the
// client's one thread.
//
//   BM_FeedDecodeRate  200,000 five-level MESSAGE frames over 30
//                      subscriptions; msgs_per_cpu_s is the count over the
//                      client thread's CPU time (goal: at least 150,000).
//                      With argument 1 every message's book is also read
//                      back (GetDepthBuy and GetDepthSell), as the book
//                      screen does (goal: at least 300,000).
//   BM_FeedFlood       MESSAGE frames with a 1 MB JSON book as content
//                      without pause for 10 s of ticks:
//                      max_tick_ms and p99_tick_ms are the client's tick
//                      times (goal: under 50 ms; max_tick_cpu_ms is the
//                      longest in the thread's own CPU time, which a busy
//                      machine's preemptions do not swell), peak_rss_mb
//                      the process's peak memory (goal: under 300 MB).
#include <benchmark/benchmark.h>

#include "feedbench.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/ui/uievent.h"
#include "platform/tcpsocket.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/subscribedfiveprice.h"
#include "tests/support/memorysocket.h"
#include "tests/support/rawserver.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string ServerFrame(const std::string& payload)
{
    std::string out(1, '\x81');
    uint64_t n = payload.size();
    if (n <= 125) {
        out += static_cast<char>(n);
    } else if (n <= 65535) {
        out += static_cast<char>(126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xff);
    } else {
        out += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((n >> shift) & 0xff);
    }
    return out + payload;
}

std::string Message(const std::string& code, int n, const std::string& inner)
{
    std::string body = "{\"content\":\"" + JsonEscape(inner) + "\"}";
    std::string frame = "MESSAGE\nsubscription:sub-" + code + "\ndestination:/topic/fivePrice." + code +
                        "\nmessage-id:" + std::to_string(n) + "\ncontent-type:application/json\ncontent-length:" +
                        std::to_string(body.size()) + "\n\n" + body;
    frame += '\0';
    return ServerFrame(frame);
}

std::string Book(int n)
{
    return "{\"depthBuy\":\"" + std::to_string(600 + n % 7) + ".5," + std::to_string(100 + n % 50) +
           ",600,20,599.5,31,599,12,598.5,8\",\"depthSell\":\"601,5,601.5,9,602,14,602.5,3,603,40\"}";
}

// Whatever address the client asks for, the loopback server.
class LoopbackSocket : public TCPSocket {
public:
    explicit LoopbackSocket(int port) : port_(port) {}
    bool Connect(const std::string&, int) override { return TCPSocket::Connect("127.0.0.1", port_); }

private:
    int port_;
};

// Takes the whole client frames (short, masked) off the front of raw and
// answers their payloads, unmasked.
std::string ClientPayloads(std::string& raw)
{
    std::string out;
    size_t at = 0;
    for (;;) {
        if (raw.size() < at + 2)
            break;
        auto byte = [&](size_t i) { return static_cast<uint8_t>(raw[at + i]); };
        uint64_t length = byte(1) & 0x7f;
        size_t p = 2;
        if (length == 126) {
            if (raw.size() < at + 4)
                break;
            length = (uint64_t(byte(2)) << 8) | byte(3);
            p = 4;
        } else if (length == 127) {
            break;  // never from this client here
        }
        bool masked = (byte(1) & 0x80) != 0;
        size_t keyAt = p;
        if (masked)
            p += 4;
        if (raw.size() < at + p + length)
            break;
        for (uint64_t i = 0; i < length; ++i)
            out += static_cast<char>(byte(p + i) ^ (masked ? byte(keyAt + (i & 3)) : 0));
        at += p + static_cast<size_t>(length);
    }
    raw.erase(0, at);
    return out;
}

// Answers the upgrade and the CONNECT, waits for the subscriptions, then
// sends frames (frame(i) for i from 0 until it answers "") as fast as the
// client reads them.
RawServer::Handler Feed(int subscriptions, std::function<const std::string*(int)> frame)
{
    return [subscriptions, frame](int client, const std::atomic<bool>& stop) {
        timeval limit{1, 0};
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string head = RawServer::ReadHead(client);
        if (!RawServer::SendAll(client, MemorySocket::UpgradeReply(head)))
            return;
        std::string raw;
        std::string seen;  // the client's payloads, unmasked
        char buffer[4096];
        bool connected = false;
        auto count = [&](const std::string& word) {
            int n = 0;
            for (size_t at = seen.find(word); at != std::string::npos; at = seen.find(word, at + 1))
                ++n;
            return n;
        };
        while (!stop && count("SUBSCRIBE") < subscriptions) {
            ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got == 0)
                return;
            if (got > 0)
                raw.append(buffer, static_cast<size_t>(got));
            seen += ClientPayloads(raw);
            if (!connected && count("CONNECT") > 0) {
                connected = true;
                std::string reply("CONNECTED\nversion:1.1\nheart-beat:0,0\n\n");
                reply += '\0';
                if (!RawServer::SendAll(client, ServerFrame(reply)))
                    return;
            }
        }
        for (int i = 0; !stop; ++i) {
            const std::string* next = frame(i);
            if (!next)
                break;
            while (!stop && !RawServer::SendAll(client, *next)) {
                // A full socket times out the send: keep offering it.
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    return;
            }
        }
        while (!stop && recv(client, buffer, sizeof buffer, 0) != 0) {
        }
    };
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double PeakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

struct Session : FeedBenchSession {
    std::unique_ptr<KezStockStompClient> client;
    std::vector<std::string> codes;

    bool Open(int port, int count)
    {
        if (!StartFeedBench())
            return false;
        client = std::make_unique<KezStockStompClient>();
        client->SetSocketFactory([port](bool) { return std::make_unique<LoopbackSocket>(port); });
        for (int i = 0; i < count; ++i)
            codes.push_back(std::to_string(2300 + i));
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            bool all = true;
            std::string id;
            for (const std::string& code : codes)
                all = client->SubscribeFivePrice(code, id) && all;
            client->Tick(0.0f);
            if (all)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

void BM_FeedDecodeRate(benchmark::State& state)
{
    constexpr int kMessages = 200000;
    constexpr int kCodes = 30;
    std::vector<std::string> frames;
    for (int i = 0; i < 256; ++i)
        frames.push_back(Message(std::to_string(2300 + i % kCodes), i, Book(i)));
    for (auto _ : state) {
        RawServer server(Feed(kCodes, [&frames](int i) -> const std::string* {
            return i < kMessages ? &frames[static_cast<size_t>(i) % frames.size()] : nullptr;
        }));
        Session session;
        if (!session.Open(server.Port(), kCodes)) {
            state.SkipWithError("the client did not subscribe");
            return;
        }
        const bool readBack = state.range(0) != 0;
        std::vector<SubscribedFivePrice::Level> buy, sell;
        int before = session.events.load();
        int read = before;
        double cpu = ThreadCpuSeconds();
        auto deadline = Clock::now() + std::chrono::seconds(120);
        // Ticks with the real time that passes, as the main loop does.
        auto last = Clock::now();
        while (session.events.load() - before < kMessages && Clock::now() < deadline) {
            auto now = Clock::now();
            session.client->Tick(std::chrono::duration<float>(now - last).count());
            last = now;
            // One book read back for each message that came in this tick.
            for (const int got = session.events.load(); readBack && read < got; ++read) {
                auto* book = static_cast<SubscribedFivePrice*>(
                    session.client->FindSubscription(session.codes[static_cast<size_t>(read) % kCodes]));
                if (!book)
                    continue;
                book->GetDepthBuy(buy);
                book->GetDepthSell(sell);
                benchmark::DoNotOptimize(buy.data());
                benchmark::DoNotOptimize(sell.data());
            }
        }
        cpu = ThreadCpuSeconds() - cpu;
        int decoded = session.events.load() - before;
        state.SetIterationTime(cpu);
        state.counters["messages"] = decoded;
        state.counters["msgs_per_cpu_s"] = decoded / cpu;
    }
}
BENCHMARK(BM_FeedDecodeRate)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FeedFlood(benchmark::State& state)
{
    constexpr size_t kBody = size_t(1) << 20;
    const std::string frame = Message("2300", 1, LargeBook(kBody));
    for (auto _ : state) {
        RawServer server(Feed(1, [&frame](int) -> const std::string* { return &frame; }));
        Session session;
        if (!session.Open(server.Port(), 1)) {
            state.SkipWithError("the client did not subscribe");
            return;
        }
        std::vector<double> ticks;
        auto end = Clock::now() + std::chrono::seconds(10);
        double longestCpuMs = 0.0;
        auto last = Clock::now();
        while (Clock::now() < end) {
            auto start = Clock::now();
            double cpu = ThreadCpuSeconds();
            session.client->Tick(std::chrono::duration<float>(start - last).count());
            last = start;
            longestCpuMs = std::max(longestCpuMs, (ThreadCpuSeconds() - cpu) * 1000.0);
            ticks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(ticks.begin(), ticks.end());
        state.SetIterationTime(10.0);
        state.counters["ticks"] = static_cast<double>(ticks.size());
        state.counters["messages"] = session.events.load();
        state.counters["max_tick_ms"] = ticks.empty() ? 0.0 : ticks.back();
        size_t p99 = ticks.empty() ? 0 : std::min(ticks.size() - 1, ticks.size() * 99 / 100);
        state.counters["p99_tick_ms"] = ticks.empty() ? 0.0 : ticks[p99];
        state.counters["max_tick_cpu_ms"] = longestCpuMs;
        state.counters["ticks_over_20ms"] =
            static_cast<double>(ticks.end() - std::upper_bound(ticks.begin(), ticks.end(), 20.0));
        state.counters["peak_rss_mb"] = PeakRssMb();
        state.counters["connections"] = server.Connections();
    }
}
BENCHMARK(BM_FeedFlood)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
