// The local services killed and restarted again and again while 40
// destinations are subscribed: each time every subscription comes back by
// itself, nothing crashes and memory stays flat.
#include <gtest/gtest.h>

#include "Vexo/base/asynctask.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "feedtesting.h"
#include "platform/httpexchange.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezstockstompclient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <arpa/inet.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef FEED_RESTART_CYCLES
#define FEED_RESTART_CYCLES 100
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The stand-in as its own process, restarted on the same port with its CA
// written to the same file, so the client's settings never change. The port
// stays reserved between runs (bound, never listening): nothing else on the
// machine, not even the client's own attempts while the server is down, can
// be given it as its local port.
class RestartableServer {
public:
    RestartableServer()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morv-feedrestart-XXXXXX").string();
        dir_ = mkdtemp(&pattern[0]);
        reserved_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(reserved_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(reserved_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(reserved_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RestartableServer()
    {
        Kill();
        if (reserved_ >= 0)
            close(reserved_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Starts the server and waits until it listens: false, with its output in
    // Log(), when it ends first or does not listen within a minute (a start
    // takes seconds on a loaded machine).
    bool Start()
    {
        if (port_ <= 0)
            return false;
        std::string portFile = dir_ + "/port";
        unlink(portFile.c_str());
        std::vector<std::string> args = {"/usr/bin/python3", MORV_SOURCE_DIR "/tools/standin/server.py",
                                         "--port", std::to_string(port_), "--port-file", portFile,
                                         "--ca-out", CaFile(), "--watch-parent"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, LogFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = -1;
            return false;
        }
        auto deadline = Clock::now() + std::chrono::seconds(60);
        while (access(portFile.c_str(), R_OK) != 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        int announced = 0;
        std::ifstream in(portFile);
        in >> announced;
        return announced == port_;
    }

    // What the server wrote to its standard error.
    std::string Log() const
    {
        std::ifstream in(LogFile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void Kill()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    int Port() const { return port_; }
    std::string CaFile() const { return dir_ + "/ca.pem"; }

    // Subscriptions the open feed connections hold.
    int Subscriptions()
    {
        HttpExchange::Request request;
        request.url = "https://127.0.0.1:" + std::to_string(port_) + "/_standin/feed/state?open=1";
        HttpExchange::Reply reply;
        if (!HttpExchange::Perform(request, reply) || reply.status != 200)
            return -1;
        MarkupNode root;
        if (!JsonDocument(&root).Parse(std::string(reply.body.begin(), reply.body.end())))
            return -1;
        int count = 0;
        for (MarkupNode& c : root.Children())
            for (MarkupNode& field : c.Children())
                count += field.Name() == "subscriptions";
        return count;
    }

private:
    std::string LogFile() const { return dir_ + "/server.log"; }

    std::string dir_;
    int reserved_ = -1;
    pid_t pid_ = -1;
    int port_ = 0;
};

long ResidentKb()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The restartable server with the client's settings pointed at it, feed
// events counted, and the client ticked with the real time that passes.
class FeedReliabilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadStringTable());
        ASSERT_TRUE(server.Start()) << server.Log();
        setenv("MORVANTESKA_HOST", ("127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
        setenv("MORVANTESKA_CA_FILE", server.CaFile().c_str(), 1);
        FeedBroadcast::SetSink([this](const UIEvent& event) {
            if (event.id == 26)
                ++lost;
        });
        ASSERT_TRUE(scheduler.Start(2));
    }
    void TearDown() override
    {
        scheduler.Stop();
        FeedBroadcast::SetSink(nullptr);
        unsetenv("MORVANTESKA_HOST");
        unsetenv("MORVANTESKA_CA_FILE");
    }

    // Ticks with the real time that passes, until the condition holds.
    bool TickUntil(KezStompClient& client, const std::function<bool()>& condition, double seconds)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (Clock::now() < deadline) {
            auto now = Clock::now();
            client.Tick(std::chrono::duration<float>(now - last_).count());
            last_ = now;
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }

    // Subscribes the books of codes, as far as the client takes them now.
    static bool SubscribeAll(KezStockStompClient& client, const std::vector<std::string>& codes)
    {
        std::string id;
        bool all = true;
        for (const std::string& code : codes)
            all = client.SubscribeFivePrice(code, id) && all;
        return all;
    }

    static bool AllActive(KezStompClient& client, const std::vector<std::string>& codes)
    {
        for (const std::string& code : codes)
            if (!client.IsActive("/topic/fivePrice." + code))
                return false;
        return true;
    }

    RestartableServer server;
    TaskScheduler scheduler;
    std::atomic<int> lost{0};

private:
    Clock::time_point last_ = Clock::now();
};

TEST_F(FeedReliabilityTest, EverySubscriptionComesBackAfterEachRestart)
{
    KezStockStompClient client;
    client.SetReconnectDelays(0.05f, 0.4f);
    client.SetConnectTimeout(3.0f);
    std::vector<std::string> codes;
    for (int i = 0; i < 40; ++i)
        codes.push_back(std::to_string(3000 + i));
    // Asks the server at most every 50 ms: a TLS handshake each time,
    // which on a busy machine the server's start-ups compete with.
    Clock::time_point lastAsked{};
    auto serverHasAll = [&] {
        if (!AllActive(client, codes) || Clock::now() - lastAsked < std::chrono::milliseconds(50))
            return false;
        lastAsked = Clock::now();
        client.Tick(0.0f);
        return server.Subscriptions() == 40;
    };

    ASSERT_TRUE(TickUntil(client, [&] { return SubscribeAll(client, codes); }, 60));
    ASSERT_TRUE(TickUntil(client, serverHasAll, 60));

    long baseline = 0;
    for (int cycle = 1; cycle <= FEED_RESTART_CYCLES; ++cycle) {
        SCOPED_TRACE(cycle);
        int lostBefore = lost.load();
        server.Kill();
        ASSERT_TRUE(TickUntil(client, [&] { return lost.load() > lostBefore; }, 60));
        ASSERT_TRUE(server.Start()) << server.Log();
        // Restored by the client itself: nothing subscribes again here.
        ASSERT_TRUE(TickUntil(client, serverHasAll, 60));
        EXPECT_EQ(client.SocketCount(), 2u);
        if (cycle == 10)
            baseline = ResidentKb();
    }
    if (baseline > 0) {
        EXPECT_LT(ResidentKb() - baseline, 16 * 1024) << "resident memory grew";
    }
    client.Disconnect();
}

TEST_F(FeedReliabilityTest, LiveFiguresAreBackSoonAfterTheServicesAnswerAgain)
{
    // With the client's own pauses: while the services are down it keeps a
    // back-off (pauses that grow, none past 3 s), so the first attempt after
    // they answer again waits 3 s at most, and the subscriptions are back
    // well within 5 s of it.
    KezStockStompClient client;
    const std::vector<std::string> codes = {"2330", "2317", "2454"};
    ASSERT_TRUE(TickUntil(client, [&] { return SubscribeAll(client, codes); }, 60));

    server.Kill();
    ASSERT_TRUE(TickUntil(client, [&] { return lost.load() > 0; }, 60));
    // Down until the pauses have grown to their longest: each one armed
    // after a failed attempt is noted.
    std::vector<float> pauses;
    bool armed = false;
    ASSERT_TRUE(TickUntil(
        client,
        [&] {
            float pause = client.ReconnectCountdown();
            if (pause >= 0.0f && !armed)
                pauses.push_back(pause);
            armed = pause >= 0.0f;
            return pauses.size() >= 7;
        },
        120));
    // Seen a moment after they were armed: a little under what was drawn.
    for (float pause : pauses)
        EXPECT_LE(pause, 3.0f);
    EXPECT_GE(*std::max_element(pauses.begin(), pauses.end()), 1.4f);
    ASSERT_TRUE(server.Start()) << server.Log();
    const auto answering = Clock::now();
    ASSERT_TRUE(TickUntil(client, [&] { return AllActive(client, codes); }, 60));
    const float back = std::chrono::duration<float>(Clock::now() - answering).count();
    std::printf("subscriptions back %.2f s after the services answered again\n", back);
    RecordProperty("seconds_back", std::to_string(back));
    // A generous bound: the figure itself goes in the report above.
    EXPECT_LT(back, 15.0f);
    client.Disconnect();
}

}  // namespace
