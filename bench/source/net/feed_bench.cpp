// The feed clients' per-frame cost, over in-memory sockets so that only the
// client is measured: WebSocket framing, STOMP parsing, the content envelope,
// the five-level objects and the events.
//
//   BM_FeedTick          5,000 MESSAGE frames a second over 30 subscriptions
//                        into 3 clients at 60 ticks a second; counters p50_us
//                        and p99_us are the per-tick times (all 3 clients).
//   BM_FeedSustainedRate one client on one core, batches of messages per
//                        tick; items_per_second is the message rate.
//   BM_FeedContentSize   one message body of 1 KB to 1 MB handed to a book
//                        (the envelope, the content, the book's fields);
//                        bytes_per_second should not fall with the size.
#include <benchmark/benchmark.h>

#include "feedbench.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/ui/uievent.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/subscribedfiveprice.h"
#include "tests/support/memorysocket.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {


// Builds stock messages in three layers (escaped JSON content, STOMP frame, WebSocket frame) and
// measures how fast clients consume them. Two benchmarks push such bytes into the queue that a
// client's in-memory socket shares with the benchmark, then call Tick to process them. Clients
// have to be opened first, which repeats subscribing and ticking until each code is accepted. The
// content size benchmark skips sockets and framing and hands a body straight to a book object.
std::string ServerFrame(const std::string& payload)
{
    // 0x81 marks a final text frame, so each payload is one unfragmented message. Frames from a
    // server are unmasked, so the payload follows the length directly.
    std::string out(1, '\x81');
    size_t n = payload.size();
    if (n <= 125) {
        out += static_cast<char>(n);
    } else {
        // The marker 126 says that a 16-bit length follows, high byte first. A payload of 300
        // bytes gives 126, 1, 44.
        out += static_cast<char>(126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xff);
    }
    return out + payload;
}

// The number n varies the best bid and its volume, so successive messages differ: n = 10 gives
// 603.5 and 110.
std::string Message(const std::string& code, int n)
{
    std::string inner = "{\"depthBuy\":\"" + std::to_string(600 + n % 7) + ".5," + std::to_string(100 + n % 50) +
                        ",600,20,599.5,31,599,12,598.5,8\",\"depthSell\":\"601,5,601.5,9,602,14,602.5,3,603,40\"}";
    std::string body = "{\"content\":\"" + JsonEscape(inner) + "\"}";
    std::string frame = "MESSAGE\nsubscription:sub-" + code + "\ndestination:/topic/fivePrice." + code +
                        "\nmessage-id:" + std::to_string(n) + "\ncontent-type:application/json\ncontent-length:" +
                        std::to_string(body.size()) + "\n\n" + body;
    // STOMP ends a frame with a NUL. It is added after content-length was worked out, which counts
    // the escaped body alone.
    frame += '\0';
    return ServerFrame(frame);
}

// A stock feed client on an in-memory connection, subscribed to its codes.
struct BenchClient {
    // Held both here and by every socket the factory makes, so frames can be queued without
    // reaching into the client.
    std::shared_ptr<MemorySocket::Shared> shared = std::make_shared<MemorySocket::Shared>();
    std::unique_ptr<KezStockStompClient> client = std::make_unique<KezStockStompClient>();
    std::vector<std::string> codes;

    bool Open(const std::vector<std::string>& wanted)
    {
        codes = wanted;
        shared->answerUpgrade = true;
        // Queued before the client connects. The explicit 38 is the length of the text up to the
        // blank line; the NUL that closes the frame is added separately. A heart-beat of 0,0 means
        // neither side expects heartbeats.
        shared->incoming.push_back(ServerFrame(std::string("CONNECTED\nversion:1.1\nheart-beat:0,0\n\n", 38) + '\0'));
        auto s = shared;
        client->SetSocketFactory([s](bool) { return std::make_unique<MemorySocket>(s); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            bool all = true;
            std::string id;
            // The call stands left of && so that one refused code does not keep the later ones
            // from being tried in the same pass.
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

// Client c takes codes from 2300 + c * 100 upwards, so with ten each the second client has 2400 to
// 2409. Ranges stay apart for up to 100 codes per client.
struct Feeds : FeedBenchSession {
    std::vector<std::unique_ptr<BenchClient>> clients;

    bool Open(int clientCount, int codesEach)
    {
        if (!StartFeedBench())
            return false;
        for (int c = 0; c < clientCount; ++c) {
            std::vector<std::string> codes;
            for (int i = 0; i < codesEach; ++i)
                codes.push_back(std::to_string(2300 + c * 100 + i));
            clients.push_back(std::make_unique<BenchClient>());
            if (!clients.back()->Open(codes))
                return false;
        }
        return true;
    }
};

void BM_FeedTick(benchmark::State& state)
{
    Feeds feeds;
    if (!feeds.Open(3, 10)) {
        state.SkipWithError("clients did not connect");
        return;
    }
    // 5,000 messages a second at 60 ticks a second: 83 or 84 a tick, spread
    // over the 30 subscriptions of the 3 clients.
    const double perTick = 5000.0 / 60.0;
    // Carries the fraction of a message left over from each tick. Cutting 83.33 down to 83 every
    // time would send only 4,980 a second.
    double owed = 0;
    int n = 0;
    std::vector<double> ticks;
    for (auto _ : state) {
        owed += perTick;
        int count = static_cast<int>(owed);
        owed -= count;
        std::vector<std::string> segment(3);
        for (int i = 0; i < count; ++i, ++n) {
            // Messages rotate over clients first, then over codes. For n = 34 that is client 1 and
            // its code at index 1, since 34 / 3 is 11 and 11 % 10 is 1.
            BenchClient& c = *feeds.clients[n % 3];
            segment[n % 3] += Message(c.codes[(n / 3) % c.codes.size()], n);
        }
        for (int c = 0; c < 3; ++c)
            feeds.clients[c]->shared->incoming.push_back(std::move(segment[c]));
        // The clock starts after the messages are built and queued, so only the three Tick calls
        // are measured.
        auto start = std::chrono::steady_clock::now();
        for (auto& c : feeds.clients)
            c->client->Tick(1.0f / 60.0f);
        ticks.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        // Manual time is given in seconds, while ticks holds microseconds.
        state.SetIterationTime(ticks.back() / 1e6);
        state.SetItemsProcessed(state.items_processed() + count);
    }
    std::sort(ticks.begin(), ticks.end());
    if (!ticks.empty()) {
        // With the 3,000 iterations registered below, the sorted indexes are 1500 here and 2970
        // for p99.
        state.counters["p50_us"] = ticks[ticks.size() / 2];
        state.counters["p99_us"] = ticks[std::min(ticks.size() - 1, ticks.size() * 99 / 100)];
    }
    state.counters["events"] = feeds.events.load();
}
BENCHMARK(BM_FeedTick)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_FeedSustainedRate(benchmark::State& state)
{
    Feeds feeds;
    if (!feeds.Open(1, 30)) {
        state.SkipWithError("client did not connect");
        return;
    }
    const int batch = static_cast<int>(state.range(0));
    BenchClient& c = *feeds.clients[0];
    // Frames are built once and repeated to fill a batch, so message building costs nothing in the
    // loop. A batch of 1,000 goes through the 256 frames three times and then takes the first 232
    // again.
    std::vector<std::string> frames;
    for (int i = 0; i < 256; ++i)
        frames.push_back(Message(c.codes[i % c.codes.size()], i));
    std::string segment;
    for (int i = 0; i < batch; ++i)
        segment += frames[i % frames.size()];
    for (auto _ : state) {
        // The queue gets a copy because the same segment is sent on each iteration; that copy is
        // part of the measured time.
        c.shared->incoming.push_back(segment);
        c.client->Tick(0.001f);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_FeedSustainedRate)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FeedContentSize(benchmark::State& state)
{
    const std::string body = "{\"content\":\"" + JsonEscape(LargeBook(static_cast<size_t>(state.range(0)))) + "\"}";
    SubscribedFivePrice book;
    for (auto _ : state) {
        book.ParseContent(body);
        benchmark::DoNotOptimize(book.DepthBuy().data());
    }
    if (!book.Parsed() || book.DepthBuy().empty())
        state.SkipWithError("the book did not parse");
    // Counts the whole body, including the envelope and the escaping, so it exceeds the size
    // passed as argument.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_FeedContentSize)->Arg(1 << 10)->Arg(64 << 10)->Arg(512 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
