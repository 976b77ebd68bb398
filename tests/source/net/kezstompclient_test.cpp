// The STOMP feed client and the Kez quote feeds against the stand-in's feeds
// over wss on loopback. Time in the client moves only by the dt given to
// Tick: the tests wait for the network with dt 0 and step time explicitly.
#include <gtest/gtest.h>

#include "Vexo/base/asynctask.h"
#include "Vexo/base/loopwake.h"
#include "feedtesting.h"
#include "platform/basesocket.h"
#include "source/frame/stringids.h"
#include "source/net/feedtexts.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/kezwarrantstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfiveprice.h"
#include "support/memorysocket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

const std::string kRealtime = "/kez2-realtime/portfolio/websocket";
const std::string kWarrant = "/warrant-realtime/portfolio/websocket";

// A JSON string (zero bytes as \u0000, which JSON wants escaped).
std::string Quoted(const std::string& text)
{
    std::string escaped;
    for (char c : JsonEscape(text)) {
        if (c == '\0')
            escaped += "\\u0000";
        else
            escaped += c;
    }
    return "\"" + escaped + "\"";
}

class KezFeedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadStringTable());
        server = new StandinServer;
        ASSERT_TRUE(server->Start()) << server->Log();
        scheduler = new TaskScheduler;
        ASSERT_TRUE(scheduler->Start(2));
    }
    static void TearDownTestSuite()
    {
        scheduler->Stop();
        delete scheduler;
        scheduler = nullptr;
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->Clear());
        // The last test's client has gone; on a loaded machine the server
        // may not have seen its connection end yet. Each test starts with
        // none, so that its counts are of its own connection.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!feed.State(std::string(), 0, 0, 0, true).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(feed.State(std::string(), 0, 0, 0, true).empty()) << "a connection of an earlier test is still open";
        ASSERT_TRUE(feed.Post("reset", "{}"));
        KezStompClient::SetBearerTokenSource(nullptr);
    }
    void TearDown() override { KezStompClient::SetBearerTokenSource(nullptr); }

    // Subscribes a book and waits until the server has the SUBSCRIBE.
    template <class Client>
    bool SubscribeBook(Client& client, const std::string& code, const std::string& path = kRealtime)
    {
        std::string id;
        if (!TickUntil(client, [&] { return client.SubscribeFivePrice(code, id); }))
            return false;
        return ServerHas(client, path, "/topic/fivePrice." + code);
    }

    bool ServerHas(KezStompClient& client, const std::string& path, const std::string& destination)
    {
        return TickUntil(client, [&] {
            for (const auto& c : feed.State(path, 0, 0, 0, true))
                for (const auto& s : c.subscriptions)
                    if (s.second == destination)
                        return true;
            return false;
        });
    }

    bool SendMessage(const std::string& destination, const std::string& inner, const std::string& path = kRealtime)
    {
        return feed.Post("send", "{\"path\":" + Quoted(path) + ",\"message\":{\"destination\":" + Quoted(destination) +
                                     ",\"body\":" + Quoted(Envelope(inner)) + "}}");
    }

    static inline StandinServer* server = nullptr;
    static inline TaskScheduler* scheduler = nullptr;
    FeedControl feed{server};
    EventLog events;
};

TEST_F(KezFeedTest, FirstSubscribeConnectsThenSubscribes)
{
    KezStockStompClient client;
    std::string id;
    EXPECT_FALSE(client.SubscribeFivePrice("2330", id));
    EXPECT_EQ(id, "sub-2330");
    EXPECT_EQ(client.GetState(), KezStompClient::kConnecting);
    EXPECT_TRUE(client.IsPending("/topic/fivePrice.2330"));
    // A second call while connecting records the destination once.
    EXPECT_FALSE(client.SubscribeFivePrice("2330", id));

    // CONNECTED subscribes what was pending.
    ASSERT_TRUE(TickUntil(client, [&] { return client.IsActive("/topic/fivePrice.2330"); }));
    EXPECT_EQ(client.GetState(), KezStompClient::kReady);
    auto state = SettledState(feed, client, kRealtime, 1);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_TRUE(state[0].connected);
    ASSERT_EQ(state[0].subscriptions.size(), 1u);
    EXPECT_EQ(state[0].subscriptions[0], std::make_pair(std::string("sub-2330"), std::string("/topic/fivePrice.2330")));
    // Without a token the CONNECT carries accept-version and heart-beat alone.
    auto connects = state[0].FramesOf("CONNECT");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0], (std::vector<std::pair<std::string, std::string>>{{"accept-version", "1.1,1.0"},
                                                                              {"heart-beat", "10000,10000"}}));

    // Again: true at once, nothing more sent.
    EXPECT_TRUE(client.SubscribeFivePrice("2330", id));
    TickFor(client, 0.2);
    state = feed.State(kRealtime);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].FramesOf("SUBSCRIBE").size(), 1u);
    EXPECT_EQ(server->Requests(kRealtime).size(), 1u);
}

TEST_F(KezFeedTest, BearerGoesOutOnlyWithAToken)
{
    KezStompClient::SetBearerTokenSource([] { return std::string("token-123"); });
    KezStockStompClient client;
    ASSERT_TRUE(SubscribeBook(client, "2317"));
    auto state = SettledState(feed, client, kRealtime, 1);
    ASSERT_EQ(state.size(), 1u);
    auto connects = state[0].FramesOf("CONNECT");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0], (std::vector<std::pair<std::string, std::string>>{{"accept-version", "1.1,1.0"},
                                                                              {"heart-beat", "10000,10000"},
                                                                              {"Bearer", "token-123"}}));
}

// Counts the times the heart-beat countdown is armed again: a pong handled.
class RearmCountingClient : public KezStockStompClient {
public:
    void ResetHeartbeat(WsClient::WebSocket* socket) override
    {
        ++rearmed;
        KezStockStompClient::ResetHeartbeat(socket);
    }
    int rearmed = 0;
};

TEST_F(KezFeedTest, HeartBeatsGoAndAreExpectedAtTheAgreedPeriods)
{
    // The client asks for 10000,10000; the broker answers its own sx,sy.
    // Ours go every max(10 s, sy); the broker's are expected every
    // max(10 s, sx), and two of its periods of silence end the connection.
    // A broker that sends none is pinged every 10 s instead and is left after
    // 25 s without an answer. The broker is silent here: a dead peer.
    struct Case {
        const char* offer;
        float send;     // s, 0: no heart-beats of ours
        float receive;  // s, 0: none from the broker (pings then)
    } cases[] = {
        {"10000,10000", 10.0f, 10.0f}, {"15000,20000", 20.0f, 15.0f}, {"5000,5000", 10.0f, 10.0f},
        {"10000,0", 0.0f, 10.0f},      {"0,10000", 10.0f, 0.0f},      {"0,0", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        ASSERT_TRUE(server->Clear());
        ASSERT_TRUE(feed.Post("reset", "{}"));
        ASSERT_TRUE(feed.Post("config", std::string("{\"heart_beat\": \"") + c.offer +
                                            "\", \"send_heartbeats\": false, \"answer_pings\": false}"));
        KezStockStompClient client;
        ASSERT_TRUE(SubscribeBook(client, "2330"));
        const int lostBefore = events.Count(26);
        auto counts = [&] {
            auto state = feed.State(kRealtime, 0, 0, 0, true);
            return state.size() == 1 ? std::make_pair(state[0].pings, state[0].heartbeats) : std::make_pair(-1, -1);
        };
        const float first = c.send > 0.0f ? c.send : 10.0f;
        client.Tick(first - 0.5f);
        TickFor(client, 0.15);
        EXPECT_EQ(counts(), std::make_pair(0, 0));
        client.Tick(0.6f);
        // Once the broker has what went out, however slow the machine.
        std::pair<int, int> expected(c.receive > 0.0f ? 0 : 1, c.send > 0.0f ? 1 : 0);
        EXPECT_TRUE(TickUntil(client, [&] { return counts() == expected; })) << counts().first << " pings, "
                                                                             << counts().second << " heart-beats";
        // Silence from then on: left after two of its periods, or 25 s
        // without a pong, and not before.
        const float dead = c.receive > 0.0f ? 2.0f * c.receive : 25.0f;
        float waited = first + 0.1f;
        while (waited + 0.5f < dead) {
            client.Tick(0.5f);
            waited += 0.5f;
        }
        EXPECT_EQ(events.Count(26), lostBefore) << waited;
        client.Tick(1.0f);
        EXPECT_EQ(events.Count(26), lostBefore + 1) << waited + 1.0f;
        TickFor(client, 0.1);
    }
}

TEST_F(KezFeedTest, ABrokerThatAgreesIsKeptAliveByItsHeartBeatsAlone)
{
    // The broker's heart-beats (every 50 ms here, quicker than agreed) keep
    // the connection well past two periods, with no ping of ours; ours go
    // at the agreed 10 s.
    ASSERT_TRUE(feed.Post("config", R"({"heart_beat": "10000,10000", "server_heartbeat_ms": 50,
                                        "answer_pings": false})"));
    KezStockStompClient client;
    ASSERT_TRUE(SubscribeBook(client, "2330"));
    auto state = feed.State(kRealtime, 0, 0, 0, true);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].beatMs, 10000);
    for (int i = 0; i < 70; ++i) {
        client.Tick(0.5f);
        TickFor(client, 0.06);
    }
    EXPECT_EQ(events.Count(26), 0);
    // The third of ours, sent a few ticks ago, reaches the broker however slow
    // the machine (no time passes for the client meanwhile).
    const auto beats = [&] {
        state = feed.State(kRealtime, 0, 0, 0, true);
        return state.size() == 1 ? state[0].heartbeats : -1;
    };
    EXPECT_TRUE(TickUntil(client, [&] { return beats() >= 3; })) << beats();
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].pings, 0);
    EXPECT_EQ(state[0].heartbeats, 3);
}

TEST_F(KezFeedTest, AQuietFeedIsPingedWhenTheServerSendsNoHeartBeats)
{
    // No heart-beat header, one that refuses, and one that takes ours but
    // sends none: the client pings every 10 s, and a server that answers is kept.
    for (const char* beat : {"0,0", "", "0,10000"}) {
        SCOPED_TRACE(beat);
        ASSERT_TRUE(server->Clear());
        ASSERT_TRUE(feed.Post("reset", "{}"));
        ASSERT_TRUE(feed.Post("config", std::string("{\"heart_beat\": \"") + beat + "\"}"));
        RearmCountingClient client;
        ASSERT_TRUE(SubscribeBook(client, "2330"));
        auto pings = [&] {
            auto state = feed.State(kRealtime, 0, 0, 0, true);
            return state.size() == 1 ? state[0].pings : -1;
        };
        for (int n = 1; n <= 3; ++n) {
            client.Tick(9.0f);
            TickFor(client, 0.1);
            EXPECT_EQ(pings(), n - 1);
            int rearmed = client.rearmed;
            client.Tick(1.01f);
            // The clock moves on once the server has the ping and the client its pong.
            ASSERT_TRUE(TickUntil(client, [&] { return pings() == n && client.rearmed > rearmed; })) << pings();
        }
        EXPECT_EQ(client.SocketCount(), 1u);
        EXPECT_EQ(events.Count(26), 0);
        EXPECT_EQ(server->Requests(kRealtime).size(), 1u);
    }
}

TEST_F(KezFeedTest, ASilentFeedIsLeftWithinTwoOfItsPeriods)
{
    // A server that has stopped answering (a dead or half-open peer), with
    // each heart-beat it may have offered: the client notices within two of
    // its agreed periods (25 s when it sends none), tells every window and
    // connects again.
    struct Case {
        const char* beat;
        float limit;
    } cases[] = {{"0,0", 30.0f}, {"", 30.0f}, {"1999,0", 21.0f}, {"10000,10000", 21.0f}, {"60000,60000", 121.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        ASSERT_TRUE(server->Clear());
        ASSERT_TRUE(feed.Post("reset", "{}"));
        ASSERT_TRUE(feed.Post("config", std::string("{\"heart_beat\": \"") + c.beat +
                                            "\", \"answer_pings\": false, \"send_heartbeats\": false}"));
        KezStockStompClient client;
        ASSERT_TRUE(SubscribeBook(client, "2330"));
        int lostBefore = events.Count(26);
        float waited = 0.0f;
        while (waited < c.limit && events.Count(26) == lostBefore) {
            client.Tick(0.5f);
            waited += 0.5f;
        }
        EXPECT_EQ(events.Count(26), lostBefore + 1) << "still connected after " << waited << " s";
        ASSERT_TRUE(feed.Post("config", R"({"answer_pings": true})"));
        ASSERT_TRUE(TickUntil(client, [&] {
            client.Tick(0.1f);
            return client.IsActive("/topic/fivePrice.2330");
        }));
    }
}

TEST_F(KezFeedTest, ServerThatAnswersNoPingGetsOneThenIsLeft)
{
    ASSERT_TRUE(feed.Post("config", R"({"heart_beat": "0,0", "answer_pings": false})"));
    KezStockStompClient client;
    ASSERT_TRUE(SubscribeBook(client, "2330"));
    client.Tick(10.0f);
    for (int i = 0; i < 14; ++i)
        client.Tick(1.0f);
    // The ping reaches the server however slow the machine (no time passes
    // for the client meanwhile).
    std::vector<FeedConnectionState> state;
    const auto pings = [&] {
        state = feed.State(kRealtime, 0, 0, 0, true);
        return state.size() == 1 ? state[0].pings : -1;
    };
    EXPECT_TRUE(TickUntil(client, [&] { return pings() >= 1; })) << pings();
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].pings, 1);
    EXPECT_EQ(events.Count(26), 0);

    // Silent for four ping periods at most 25 s: the connection is given up and made again.
    client.Tick(2.0f);
    EXPECT_EQ(events.Count(26), 1);
    ASSERT_TRUE(TickUntil(client, [&] {
        client.Tick(0.1f);
        return client.IsActive("/topic/fivePrice.2330");
    }));
    state = SettledState(feed, client, kRealtime, 1);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].subscriptions.size(), 1u);
    EXPECT_EQ(server->Requests(kRealtime).size(), 2u);
}

TEST_F(KezFeedTest, AFrameThatBreaksTheProtocolEndsTheConnection)
{
    // From the broker, raw: the client closes with the code for the fault,
    // tells every window, and connects again with its subscription.
    struct Case {
        const char* name;
        const char* raw;  // base64
        int code;
    } cases[] = {
        {"masked frame", "gYGqqqqqgA==", 1002},   // 81 81 aa aa aa aa 80
        {"RSV1 set", "wQEK", 1002},               // c1 01 0a
        {"text not UTF-8", "gQL/Cg==", 1007},     // 81 02 ff 0a
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->Clear());
        ASSERT_TRUE(feed.Post("reset", "{}"));
        KezStockStompClient client;
        ASSERT_TRUE(SubscribeBook(client, "2330"));
        int lostBefore = events.Count(26);
        auto open = feed.State(kRealtime, 0, 0, 0, true);
        ASSERT_EQ(open.size(), 1u);
        ASSERT_TRUE(feed.Post("send", std::string("{\"raw\": \"") + c.raw + "\"}"));
        ASSERT_TRUE(TickUntil(client, [&] { return events.Count(26) == lostBefore + 1; }));
        ASSERT_TRUE(TickUntil(client, [&] {
            client.Tick(0.1f);
            return client.IsActive("/topic/fivePrice.2330");
        }));
        int code = -2;
        EXPECT_TRUE(TickUntil(client, [&] {
            for (const auto& connection : feed.State(kRealtime))
                if (connection.id == open[0].id)
                    code = connection.closeCode;
            return code == c.code;
        })) << code;
        EXPECT_EQ(server->Requests(kRealtime).size(), 2u);
    }
}

TEST_F(KezFeedTest, AServerThatPingsGetsItsPayloadBack)
{
    // As a standard WebSocket server does it: a ping with a random payload
    // every 50 ms, and a connection whose pongs do not echo it is closed.
    ASSERT_TRUE(feed.Post("config", R"({"server_ping_ms": 50, "server_ping_timeout_ms": 5000})"));
    KezStockStompClient client;
    ASSERT_TRUE(SubscribeBook(client, "2330"));
    std::vector<FeedConnectionState> state;
    ASSERT_TRUE(TickUntil(client, [&] {
        state = feed.State(kRealtime, 0, 0, 0, true);
        return state.size() == 1 && (state[0].pongsEchoed >= 3 || state[0].pongsWrong > 0);
    }));
    EXPECT_EQ(state[0].pongsWrong, 0);
    EXPECT_GE(state[0].pongsEchoed, 3);
    EXPECT_EQ(events.Count(26), 0);
    EXPECT_TRUE(client.IsActive("/topic/fivePrice.2330"));
}

TEST_F(KezFeedTest, NoConnectedInTimeReconnects)
{
    ASSERT_TRUE(feed.Post("config", R"({"answer_connect": false})"));
    KezStockStompClient client;
    constexpr float kTimeout = 60.0f;
    client.SetSessionTimeout(kTimeout);
    std::string id;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.SubscribeFivePrice("2330", id));
    ASSERT_TRUE(TickUntil(client, [&] { return client.GetState() == KezStompClient::kConnectSent; }));
    // The real time the opening took counts towards the deadline; no more
    // than this has passed since the attempt began.
    const float opening = std::chrono::duration<float>(std::chrono::steady_clock::now() - asked).count();
    ASSERT_LT(opening, kTimeout - 2.0f);
    client.Tick(kTimeout - opening - 1.0f);
    EXPECT_EQ(events.Count(26), 0);
    // The server holds the CONNECT it left unanswered; from now on it answers.
    ASSERT_TRUE(TickUntil(client, [&] {
        auto open = feed.State(kRealtime, 0, 0, 0, true);
        return open.size() == 1 && open[0].FramesOf("CONNECT").size() == 1;
    }));
    ASSERT_TRUE(feed.Post("config", R"({"answer_connect": true})"));
    client.Tick(opening + 1.5f);
    EXPECT_EQ(events.Count(26), 1);
    EXPECT_TRUE(client.IsPending("/topic/fivePrice.2330"));

    ASSERT_TRUE(TickUntil(client, [&] {
        client.Tick(0.1f);
        return client.IsActive("/topic/fivePrice.2330");
    }));
    EXPECT_EQ(server->Requests(kRealtime).size(), 2u);
}

TEST_F(KezFeedTest, ADestinationAskedForWhileTheSessionOpensIsSubscribedOnceItIsOpen)
{
    // The server leaves CONNECT unanswered until told: the client waits in
    // the session's opening while a second destination is asked for.
    ASSERT_TRUE(feed.Post("config", R"({"answer_connect": false})"));
    KezStockStompClient client;
    std::string id;
    EXPECT_FALSE(client.SubscribeFivePrice("2330", id));
    ASSERT_TRUE(TickUntil(client, [&] { return client.GetState() == KezStompClient::kConnectSent; }));
    EXPECT_FALSE(client.SubscribeFivePrice("2317", id));
    EXPECT_TRUE(client.IsPending("/topic/fivePrice.2317"));
    ASSERT_TRUE(TickUntil(client, [&] {
        auto open = feed.State(kRealtime, 0, 0, 0, true);
        return open.size() == 1 && open[0].FramesOf("CONNECT").size() == 1;
    }));
    ASSERT_TRUE(feed.Post("send", R"({"frames": ["CONNECTED\nversion:1.1\nheart-beat:10000,10000\n\n"]})"));
    // Both go out on the one connection once it is open.
    ASSERT_TRUE(ServerHas(client, kRealtime, "/topic/fivePrice.2330"));
    ASSERT_TRUE(ServerHas(client, kRealtime, "/topic/fivePrice.2317"));
    EXPECT_TRUE(client.IsActive("/topic/fivePrice.2317"));
    EXPECT_EQ(server->Requests(kRealtime).size(), 1u);
}

// Opened ahead (as the program does once signed in), the session is ready
// before anything is asked for: the first book is subscribed in the call that
// asks for it, on that one connection.
TEST_F(KezFeedTest, ASessionOpenedAheadSubscribesTheFirstBookAtOnce)
{
    KezStockStompClient client;
    client.ConnectAhead();
    EXPECT_EQ(client.GetState(), KezStompClient::kConnecting);
    ASSERT_TRUE(TickUntil(client, [&] { return client.GetState() == KezStompClient::kReady; }));
    auto state = SettledState(feed, client, kRealtime, 0);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_TRUE(state[0].connected);
    EXPECT_TRUE(state[0].subscriptions.empty());
    std::string id;
    EXPECT_TRUE(client.SubscribeFivePrice("2330", id));
    EXPECT_TRUE(client.IsActive("/topic/fivePrice.2330"));
    ASSERT_TRUE(ServerHas(client, kRealtime, "/topic/fivePrice.2330"));
    // Asked ahead again while open: nothing more goes out.
    client.ConnectAhead();
    TickFor(client, 0.2);
    EXPECT_EQ(server->Requests(kRealtime).size(), 1u);
}

// An attempt ahead that fails is not repeated on its own: nothing waits for it.
TEST_F(KezFeedTest, AFailedSessionAheadWaitsForAScreenToAsk)
{
    ASSERT_TRUE(feed.Post("handshake", std::string(R"({"path": ")") + kRealtime +
                                           R"(", "raw": "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n"})"));
    KezStockStompClient client;
    client.ConnectAhead();
    ASSERT_TRUE(TickUntil(client, [&] {
        return client.GetState() == KezStompClient::kIdle && server->Requests(kRealtime).size() == 1;
    }));
    TickFor(client, 0.2);
    EXPECT_EQ(client.ReconnectCountdown(), -1.0f);
    EXPECT_EQ(server->Requests(kRealtime).size(), 1u);
    // A screen's first book connects again.
    ASSERT_TRUE(SubscribeBook(client, "2330"));
}

// A connection whose opening takes its time before the server goes quiet.
class SlowToConnect : public MemorySocket {
public:
    using MemorySocket::MemorySocket;
    bool Connect(const std::string& host, int port) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return MemorySocket::Connect(host, port);
    }
};

TEST_F(KezFeedTest, OpeningAndTheSessionShareOneDeadline)
{
    // 1.5 s or more to open the connection, then no CONNECTED: with 21.5 s
    // for the whole of it, the attempt is given up within the next 20.5 s,
    // which alone would not reach the deadline.
    KezStockStompClient client;
    client.SetSessionTimeout(21.5f);
    auto shared = std::make_shared<MemorySocket::Shared>();
    shared->answerUpgrade = true;
    client.SetSocketFactory([shared](bool) { return std::make_unique<SlowToConnect>(shared); });
    std::string id;
    EXPECT_FALSE(client.SubscribeFivePrice("2330", id));
    ASSERT_TRUE(TickUntil(client, [&] { return client.GetState() == KezStompClient::kConnectSent; }));
    EXPECT_EQ(events.Count(26), 0);
    client.Tick(20.5f);
    EXPECT_EQ(events.Count(26), 1);
    EXPECT_TRUE(client.IsPending("/topic/fivePrice.2330"));
}

TEST_F(KezFeedTest, AnUpgradeWithAWrongAcceptValueIsRefused)
{
    // The first upgrade is answered with the answer to another key; the
    // stand-in answers the next one as RFC 6455 asks.
    ASSERT_TRUE(feed.Post("handshake", "{\"path\":" + Quoted(kRealtime) +
                                           ",\"raw\":\"HTTP/1.1 101 Switching Protocols\\r\\nUpgrade: websocket\\r\\n"
                                           "Connection: Upgrade\\r\\nSec-WebSocket-Accept: "
                                           "HSmrc0sMlYUkAGmm5OPpG2HaGWk=\\r\\n\\r\\n\"}"));
    KezStockStompClient client;
    client.SetReconnectDelays(0.1f, 0.1f);
    std::string id;
    EXPECT_FALSE(client.SubscribeFivePrice("2330", id));
    ASSERT_TRUE(TickUntil(client, [&] {
        client.Tick(0.05f);
        return client.IsActive("/topic/fivePrice.2330");
    }));
    // The first connection never opened (no loss to tell of), and each
    // attempt sent a key of its own.
    EXPECT_EQ(events.Count(26), 0);
    auto requests = server->Requests(kRealtime);
    ASSERT_EQ(requests.size(), 2u);
    std::string first = requests[0].Header("Sec-WebSocket-Key");
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, requests[1].Header("Sec-WebSocket-Key"));
}

TEST_F(KezFeedTest, ReconnectPausesDoubleEachWithItsOwnJitter)
{
    // Two clients whose every attempt fails: each pause lies between half
    // its step and the whole step (0.5, 1, 2, then 3 s at most), and the two
    // clients do not pause alike.
    const float steps[] = {0.5f, 1.0f, 2.0f, 3.0f, 3.0f, 3.0f};
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        KezStockStompClient client;
        std::atomic<int> attempts{0};
        client.SetSocketFactory([&attempts](bool) -> std::unique_ptr<BaseSocket> {
            ++attempts;
            return nullptr;
        });
        std::string id;
        EXPECT_FALSE(client.SubscribeFivePrice("2330", id));
        std::vector<float> pauses;
        for (float step : steps) {
            ASSERT_TRUE(TickUntil(client, [&] { return client.ReconnectCountdown() >= 0.0f; }));
            float pause = client.ReconnectCountdown();
            EXPECT_GE(pause, step / 2) << step;
            EXPECT_LE(pause, step) << step;
            pauses.push_back(pause);
            int before = attempts.load();
            client.Tick(pause);
            EXPECT_EQ(client.ReconnectCountdown(), -1.0f);
            ASSERT_TRUE(TickUntil(client, [&] { return attempts.load() == before + 1; }));
        }
        runs.push_back(pauses);
    }
    EXPECT_NE(runs[0], runs[1]);
}

// After a good session the pauses start again from the first step: a
// connection lost after CONNECTED waits the first pause, not the one that the
// failed attempts before it had reached.
TEST_F(KezFeedTest, AGoodSessionStartsThePausesAfresh)
{
    KezStockStompClient client;
    std::atomic<int> failures{3};
    client.SetSocketFactory([&failures](bool tls) -> std::unique_ptr<BaseSocket> {
        if (failures.load() > 0) {
            --failures;
            return nullptr;
        }
        return BaseSocket::Create(tls);
    });
    std::string id;
    EXPECT_FALSE(client.SubscribeFivePrice("2330", id));
    // Three failed attempts: the pause has grown to between 1 and 2 s.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(TickUntil(client, [&] { return client.ReconnectCountdown() >= 0.0f; }));
        client.Tick(client.ReconnectCountdown());
    }
    ASSERT_TRUE(ServerHas(client, kRealtime, "/topic/fivePrice.2330"));
    ASSERT_TRUE(TickUntil(client, [&] { return client.IsActive("/topic/fivePrice.2330"); }));
    for (int loss = 0; loss < 2; ++loss) {
        SCOPED_TRACE(loss);
        ASSERT_TRUE(feed.Post("send", R"({"close": true})"));
        ASSERT_TRUE(TickUntil(client, [&] { return client.ReconnectCountdown() >= 0.0f; }));
        EXPECT_GE(client.ReconnectCountdown(), 0.25f);
        EXPECT_LE(client.ReconnectCountdown(), 0.5f);
        client.Tick(client.ReconnectCountdown());
        ASSERT_TRUE(TickUntil(client, [&] { return client.IsActive("/topic/fivePrice.2330"); }));
    }
}

TEST_F(KezFeedTest, ThirtyFirstDestinationOpensASecondConnection)
{
    KezStockStompClient client;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(SubscribeBook(client, std::to_string(1000 + i)));
    std::string id;
    EXPECT_FALSE(client.SubscribeFivePrice("2330", id));
    EXPECT_EQ(client.GetState(), KezStompClient::kConnecting);
    ASSERT_TRUE(TickUntil(client, [&] { return client.IsActive("/topic/fivePrice.2330"); }));
    EXPECT_EQ(client.SocketCount(), 2u);
    ASSERT_TRUE(ServerHas(client, kRealtime, "/topic/fivePrice.2330"));
    auto state = SettledState(feed, client, kRealtime, 31, 2);
    ASSERT_EQ(state.size(), 2u);
    EXPECT_EQ(state[0].subscriptions.size(), 30u);
    ASSERT_EQ(state[1].subscriptions.size(), 1u);
    EXPECT_EQ(state[1].subscriptions[0].first, "sub-2330");

    // The first connection keeps delivering.
    ASSERT_TRUE(SendMessage("/topic/fivePrice.1000", R"({"depthBuy":"10,1"})"));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(63) == 1; }));
    EXPECT_NE(client.FindSubscription("1000"), nullptr);
    ASSERT_TRUE(SendMessage("/topic/fivePrice.2330", R"({"depthBuy":"10,1"})"));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(63) == 2; }));
    EXPECT_NE(client.FindSubscription("2330"), nullptr);
}

TEST_F(KezFeedTest, MessagesBecomeObjectsAndEvents)
{
    KezStockStompClient client;
    ASSERT_TRUE(SubscribeBook(client, "2330"));
    ASSERT_TRUE(SendMessage("/topic/fivePrice.2330", R"({"depthBuy":"10,5,9.9,7,9.8","depthSell":"10.1,3"})"));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(63) == 1; }));
    auto list = events.Events();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], std::make_pair(63, std::string("sub-2330")));
    auto* book = static_cast<SubscribedFivePrice*>(client.FindSubscription("2330"));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->Key(), "sub-2330");
    std::vector<SubscribedFivePrice::Level> buy;
    book->GetDepthBuy(buy);
    EXPECT_EQ(buy, (std::vector<SubscribedFivePrice::Level>{{10.f, 5.f}, {9.9f, 7.f}}));

    // A MESSAGE without a subscription header, and frames the client ignores.
    ASSERT_TRUE(feed.Post("send", R"({"frames": ["MESSAGE\ndestination:/x\n\n{}", "RECEIPT\nreceipt-id:1\n\n"]})"));
    TickFor(client, 0.2);
    EXPECT_EQ(events.Count(63), 1);

    // Two frames in one WebSocket message both arrive.
    std::string body = Envelope(R"({"depthSell":"11,1"})");
    std::string frame = "MESSAGE\nsubscription:sub-2330\ndestination:/topic/fivePrice.2330\ncontent-length:" +
                        std::to_string(body.size()) + "\n\n" + body;
    ASSERT_TRUE(feed.Post("send", "{\"frames\": [" + Quoted(frame + std::string(1, '\0') + "\n" + frame) + "]}"));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(63) == 3; }));
}

TEST_F(KezFeedTest, BetweenTicksTheMainLoopRestsUntilTheFeedsSocketHasBytes)
{
    // The main loop rests between ticks; a tick names the sockets it waits
    // on, so a message ends the rest when it comes, not at the rest's cap.
    KezStockStompClient client;
    ASSERT_TRUE(SubscribeBook(client, "2330"));
    TickFor(client, 0.2);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        LoopWake::Reset();
        client.Tick(0.0f);
        ASSERT_TRUE(SendMessage("/topic/fivePrice.2330", R"({"depthBuy":"10,5"})"));
        EXPECT_EQ(LoopWake::Rest(-1, 60000, 0), LoopWake::Reason::Readable);
        ASSERT_TRUE(TickUntil(client, [&] { return events.Count(63) == round + 1; }));
    }
    LoopWake::Reset();
}

TEST_F(KezFeedTest, ServerCloseTellsEveryWindowAndSubscriptionsComeBack)
{
    KezStockStompClient client;
    ASSERT_TRUE(SubscribeBook(client, "2330"));
    ASSERT_TRUE(SubscribeBook(client, "2317"));
    ASSERT_TRUE(SendMessage("/topic/fivePrice.2330", R"({"depthBuy":"10,5"})"));
    ASSERT_TRUE(TickUntil(client, [&] { return client.FindSubscription("2330") != nullptr; }));

    // An ERROR frame ends the session even when the server leaves the
    // connection open.
    for (const char* how : {R"({"close": true})", R"({"reset": true})", R"({"error": "bad things", "close": true})",
                            R"({"error": "bad things"})"}) {
        SCOPED_TRACE(how);
        events.Clear();
        ASSERT_TRUE(server->Clear());
        ASSERT_TRUE(feed.Post("send", how));
        ASSERT_TRUE(TickUntil(client, [&] { return events.Count(26) == 1; }));
        // A lost connection, not a new day: screens keep their last quotes.
        EXPECT_EQ(events.CountWithValue(26, FeedBroadcast::kConnectionLost), 1);
        // The objects went in that tick; the event kept its own texts.
        EXPECT_EQ(client.FindSubscription("2330"), nullptr);
        // Screens can tell objects the connection took from ones never sent.
        EXPECT_TRUE(client.DataLost());
        ASSERT_TRUE(TickUntil(client, [&] {
            client.Tick(0.1f);
            return client.IsActive("/topic/fivePrice.2330") && client.IsActive("/topic/fivePrice.2317");
        }));
        EXPECT_FALSE(client.DataLost());
        auto state = SettledState(feed, client, kRealtime, 2);
        ASSERT_EQ(state.size(), 1u);
        EXPECT_EQ(state[0].subscriptions.size(), 2u);
    }
    // Deliberate disconnects forget everything.
    client.Disconnect();
    EXPECT_EQ(client.GetState(), KezStompClient::kIdle);
    EXPECT_FALSE(client.IsPending("/topic/fivePrice.2330"));
    TickFor(client, 0.3);
    EXPECT_EQ(client.SocketCount(), 0u);
}

TEST_F(KezFeedTest, IndexFeed)
{
    KezExponentStompClient client;
    struct Case {
        const char* topic;
        const char* given;
        const char* id;
    } cases[] = {
        {"/topic/securitiesIndex.17", "x", "sub-17"},
        {"/topic/taiex.securitiesIndex.5", "x", "sub-0"},
        {"/topic/securitiesIndex", "x", "sub-0"},
        {"/topic/taiex", "x", "sub-2"},
        {"/topic/tpex/taiex", "x", "sub-2"},
        {"/topic/tpex", "x", "sub-3"},
        {"/topic/other", "mine", "mine"},
    };
    for (const Case& c : cases) {
        std::string id = c.given;
        client.Subscribe(c.topic, id);
        EXPECT_EQ(id, c.id) << c.topic;
    }
    std::string empty = "kept";
    EXPECT_FALSE(client.Subscribe("", empty));
    EXPECT_EQ(empty, "kept");

    std::string topic = "/topic/securitiesIndex.17";
    std::string id;
    ASSERT_TRUE(TickUntil(client, [&] { return client.Subscribe(topic, id); }));
    ASSERT_TRUE(ServerHas(client, kRealtime, topic));
    // Seven topics under five ids (sub-0 and sub-2 twice); the server keeps one per id.
    auto state = SettledState(feed, client, kRealtime, 5);
    ASSERT_EQ(state.size(), 1u);

    ASSERT_TRUE(SendMessage(topic, R"({"data":"17000,10,1,100,09:00:00,16900"})"));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(61) == 1; }));
    EXPECT_EQ(events.Events()[0], std::make_pair(61, std::string("sub-17")));
    auto* index = static_cast<SubscribedExponent*>(client.FindSubscription(topic));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->Rows().size(), 1u);
    // An index holding data answers true without another SUBSCRIBE.
    EXPECT_TRUE(client.Subscribe(topic, id));

    // The contribution destinations keep their content whole.
    const std::string contributions = FeedTexts::Get(StringId::kMainContributionTopic);
    ASSERT_FALSE(contributions.empty());
    ASSERT_TRUE(SendMessage(contributions, R"({"upList":[["2330","1"]]})"));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(61) == 2; }));
    auto* contribution = static_cast<SubscribedExponent*>(client.FindSubscription(contributions));
    ASSERT_NE(contribution, nullptr);
    EXPECT_EQ(contribution->Content(), R"({"upList":[["2330","1"]]})");
    EXPECT_TRUE(contribution->IsEmpty());
}

TEST_F(KezFeedTest, MarketSimulatorFeedsEverySubscribedKind)
{
    KezExponentStompClient index;
    KezStockStompClient books;
    std::string id;
    ASSERT_TRUE(TickUntil(index, [&] { return index.Subscribe("/topic/securitiesIndex.1", id); }));
    ASSERT_TRUE(ServerHas(index, kRealtime, "/topic/securitiesIndex.1"));
    ASSERT_TRUE(SubscribeBook(books, "2330"));
    // A whole trading day, so that the index's first message holds its rows
    // whatever the hour: just after the open the day has only a row or two.
    ASSERT_TRUE(feed.Post("market", R"({"enabled": true, "rate": 20, "day": "20261216"})"));
    ASSERT_TRUE(TickUntil(index, [&] {
        books.Tick(0.0f);
        return events.Count(61) >= 3 && events.Count(63) >= 3;
    }));
    feed.Post("market", R"({"enabled": false})");
    auto* quote = static_cast<SubscribedExponent*>(index.FindSubscription("/topic/securitiesIndex.1"));
    ASSERT_NE(quote, nullptr);
    // The first message brought the day's rows (compressed), later ones add to them.
    EXPECT_GE(quote->Rows().size(), 5u);
    double price = 0, change = 0, percent = 0, amount = 0;
    int volume = 0;
    std::string time;
    EXPECT_TRUE(quote->GetQuote(price, change, percent, volume, amount, time));
    EXPECT_GT(price, 0);
    auto* book = static_cast<SubscribedFivePrice*>(books.FindSubscription("2330"));
    ASSERT_NE(book, nullptr);
    std::vector<SubscribedFivePrice::Level> sell;
    book->GetDepthSell(sell);
    EXPECT_EQ(sell.size(), 5u);
}

TEST_F(KezFeedTest, BrokerStyleServer)
{
    // Frames ending in a zero byte and LF, LF heart-beats, pings unanswered.
    ASSERT_TRUE(feed.Post("config", R"({"frame_eol": true, "server_heartbeat_ms": 50,
                                        "answer_pings": false, "heart_beat": "2000,2000"})"));
    KezStockStompClient client;
    ASSERT_TRUE(SubscribeBook(client, "2330"));
    ASSERT_TRUE(SendMessage("/topic/fivePrice.2330", R"({"depthBuy":"10,5"})"));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(63) == 1; }));
    // Its heart-beats keep the connection alive; ours go every agreed 10 s.
    for (int i = 0; i < 70; ++i) {
        client.Tick(0.5f);
        TickFor(client, 0.06);
    }
    EXPECT_EQ(events.Count(26), 0);
    auto state = feed.State(kRealtime, 0, 0, 0, true);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_GE(state[0].heartbeats, 3);
}

TEST_F(KezFeedTest, WarrantFeedStaysIdleUntilUsed)
{
    KezWarrantStompClient client;
    EXPECT_EQ(KezWarrantStompClient::Instance(), &client);
    client.ConnectAhead();
    TickFor(client, 0.2);
    EXPECT_EQ(client.GetState(), KezStompClient::kIdle);
    EXPECT_TRUE(server->Requests(kWarrant).empty());
    ASSERT_TRUE(SubscribeBook(client, "03001P", kWarrant));
    ASSERT_TRUE(SendMessage("/topic/fivePrice.03001P", R"({"depthBuy":"1,2"})", kWarrant));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(65) == 1; }));
    EXPECT_NE(client.FindSubscription("03001P"), nullptr);
}

// Both five-level feeds share one message path: each keeps the book under
// the code and announces it with its own events.
TEST(KezFivePriceFeeds, EachAnnouncesItsOwnEvents)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<KezFivePriceStompClient>()> make;
        void (*onError)(WsClient::WebSocket*, const WsClient::Error&);
        int dataEvent;
        int errorEvent;
    };
    const Case cases[] = {
        {"stock", [] { return std::make_unique<KezStockStompClient>(); }, &KezStockStompClient::OnSocketError, 63, 64},
        {"warrant", [] { return std::make_unique<KezWarrantStompClient>(); }, &KezWarrantStompClient::OnSocketError,
         65, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog events;
        auto client = c.make();
        client->OnMessage("sub", "", Envelope(R"({"depthBuy":"1,2"})"));
        EXPECT_TRUE(events.Events().empty()) << "an id without a code is dropped";

        client->OnMessage("sub-2330", "/topic/fivePrice.2330", Envelope(R"({"depthBuy":"1,2"})"));
        client->OnMessage("sub-2330", "/topic/fivePrice.2330", Envelope(R"({"depthBuy":"3,4"})"));
        auto* book = static_cast<SubscribedFivePrice*>(client->FindSubscription("2330"));
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->Key(), "sub-2330");
        const auto seen = events.Events();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], std::make_pair(c.dataEvent, std::string("sub-2330")));

        events.Clear();
        c.onError(nullptr, WsClient::Error{});
        EXPECT_EQ(events.Count(c.errorEvent), 1);
        EXPECT_EQ(events.Events().size(), 1u);
    }
}

TEST_F(KezFeedTest, DestroyedWhileConnecting)
{
    for (int i = 0; i < 5; ++i) {
        auto client = std::make_unique<KezStockStompClient>();
        std::string id;
        client->SubscribeFivePrice("2330", id);
        client.reset();
    }
    EXPECT_EQ(KezStockStompClient::Instance(), nullptr);
}

}  // namespace
