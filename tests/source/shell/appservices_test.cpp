// The application core against the local services, with the scheduler's
// workers running: the School client and the seven feed clients made at
// start-up, the quote feeds presenting the data centre's token, the daily
// reset emptying the day's market lists and closing the feeds, the data
// service's periodic check running the reference-data refresh, and none of it
// left behind after shut-down.
#include "support/rtcontextfixture.h"
#include "support/sharedstandin.h"
#include "support/standinserver.h"
#include "support/tempfolder.h"
// The stand-in's feed state, from the feed clients' own tests.
#include "source/net/feedtesting.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/base/timeutil.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/presetrefresh.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanestockminutekbarstomp.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/httpconnection.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/kezwarrantstompclient.h"
#include "source/net/schoolapi.h"
#include "source/net/schoolstomp.h"
#include "source/shell/app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

const std::string kRealtime = "/kez2-realtime/portfolio/websocket";

class AppServicesTest : public SharedStandin<RTContextTest> {
protected:

    void SetUp() override
    {
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        SharedStandin::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services && services->IsRunning());
        ASSERT_TRUE(services->Clear());
        ASSERT_TRUE(feed.Post("reset", "{}"));
        GameCenter::ResetProcessState();
        PresetRefresh::Reset();
        // No first screen: the update check's own traffic stays out of the records.
        App::SetFirstScreenFactory([]() -> CustomUI* { return nullptr; });
        App::Init(kWidth, kHeight, std::string(), userFolder.Path(), nullptr);
    }

    void TearDown() override
    {
        if (App::IsInitialised())
            App::Shutdown();
        App::SetFirstScreenFactory(nullptr);
        GameCenter::ResetProcessState();
        PresetRefresh::Reset();
        SharedStandin::TearDown();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

    // Loop turns of the main window (the core's update and the main thread's
    // queue) until the condition holds or the real time runs out. The morning
    // resets are kept out of the way: the reference is always now.
    static bool PumpUntil(const std::function<bool()>& condition, double seconds = 20.0)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        for (;;) {
            tm now{};
            TimeUtil::NowTaiwan(now);
            App::SetResetReference(now);
            App::Update();
            MainThreadQueue::Drain();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The data centre's token, asked for as the signed-in data service would.
    static std::string FetchToken()
    {
        App::GetGameCenter()->RequestToken(false);
        PumpUntil([] { return !GameCenter::GetToken().empty(); });
        return GameCenter::GetToken();
    }

    template <class T>
    static T* FeedOf()
    {
        for (const auto& client : App::GetFeedClients())
            if (auto* typed = dynamic_cast<T*>(client.get()))
                return typed;
        return nullptr;
    }

    FeedControl feed{services};
    TempFolder userFolder;
    std::string savedDir_;
};

TEST_F(AppServicesTest, TheSchoolClientAndTheSevenFeedsExistFromStartUpToShutDown)
{
    ASSERT_NE(App::GetSchoolApi(), nullptr);
    EXPECT_EQ(SchoolApi::Instance(), App::GetSchoolApi());

    // In the order they are ticked and disconnected.
    const auto& clients = App::GetFeedClients();
    const std::vector<std::string> expected = {
        typeid(BrisvaneFutureStomp).name(),    typeid(BrisvaneStockStomp).name(),
        typeid(BrisvaneStockMinuteKBarStomp).name(), typeid(KezExponentStompClient).name(),
        typeid(KezStockStompClient).name(),    typeid(KezWarrantStompClient).name(),
        typeid(SchoolStomp).name(),
    };
    std::vector<std::string> made;
    for (const auto& client : clients) {
        const auto& made_client = *client;
        made.push_back(typeid(made_client).name());
    }
    EXPECT_EQ(made, expected);
    // None connected yet, and each the one its screens find.
    for (const auto& client : clients)
        EXPECT_EQ(client->GetState(), KezStompClient::kIdle);
    EXPECT_EQ(SchoolStomp::Instance(), FeedOf<SchoolStomp>());
    EXPECT_EQ(KezStockStompClient::Instance(), FeedOf<KezStockStompClient>());
    EXPECT_EQ(BrisvaneFutureStomp::Instance(), FeedOf<BrisvaneFutureStomp>());
    // Turns of the loop tick them without connecting anything.
    PumpUntil([] { return false; }, 0.5);
    EXPECT_TRUE(services->Requests("/kez2-realtime/*").empty());
    for (const auto& client : clients)
        EXPECT_EQ(client->GetState(), KezStompClient::kIdle);
    // Nothing asked of the services yet: the workers are not made yet either.
    ASSERT_NE(App::GetScheduler(), nullptr);
    EXPECT_TRUE(App::GetScheduler()->IsStarted());
    EXPECT_EQ(App::GetScheduler()->WorkerCount(), 0u);
    // The first request makes them and is answered.
    EXPECT_FALSE(FetchToken().empty());
    EXPECT_GT(App::GetScheduler()->WorkerCount(), 0u);

    App::Shutdown();
    EXPECT_EQ(SchoolApi::Instance(), nullptr);
    EXPECT_EQ(SchoolStomp::Instance(), nullptr);
    EXPECT_EQ(KezStockStompClient::Instance(), nullptr);
    EXPECT_EQ(BrisvaneFutureStomp::Instance(), nullptr);
    EXPECT_TRUE(App::GetFeedClients().empty());
}

TEST_F(AppServicesTest, TheQuoteFeedsPresentTheDataCentresTokenAndTheResetClosesThem)
{
    const std::string token = FetchToken();
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(KezStompClient::BearerToken(), token);

    KezStockStompClient* stock = FeedOf<KezStockStompClient>();
    ASSERT_NE(stock, nullptr);
    std::string id;
    // The core's loop turns tick the client until its session is up.
    ASSERT_TRUE(PumpUntil([&] { return stock->SubscribeFivePrice("2330", id); }));
    std::vector<FeedConnectionState> state;
    ASSERT_TRUE(PumpUntil([&] {
        state = feed.State(kRealtime, 0, 0, 0, true);
        return state.size() == 1 && !state[0].subscriptions.empty();
    }));
    EXPECT_EQ(state[0].subscriptions[0].second, "/topic/fivePrice.2330");
    auto connects = state[0].FramesOf("CONNECT");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0], (std::vector<std::pair<std::string, std::string>>{
                               {"accept-version", "1.1,1.0"}, {"heart-beat", "10000,10000"}, {"Bearer", token}}));

    // The morning's reset: a new token is asked for, every feed lets go.
    App::DailyReset();
    EXPECT_TRUE(GameCenter::GetToken().empty());
    EXPECT_EQ(stock->GetState(), KezStompClient::kIdle);
    EXPECT_FALSE(stock->IsActive("/topic/fivePrice.2330"));
    EXPECT_TRUE(PumpUntil([&] { return feed.State(kRealtime, 0, 0, 0, true).empty(); }, 10.0));
    // It stays closed: nothing asks for it again by itself.
    PumpUntil([] { return false; }, 1.0);
    EXPECT_TRUE(feed.State(kRealtime, 0, 0, 0, true).empty());
    EXPECT_EQ(stock->GetState(), KezStompClient::kIdle);

    // Once shut down, the feeds no longer read the data service's token.
    App::Shutdown();
    EXPECT_EQ(KezStompClient::BearerToken(), "");
}

struct MarketListCase {
    const char* path;
    const char* reply;
};

TEST_F(AppServicesTest, TheDailyResetEmptiesTheDaysMarketLists)
{
    ASSERT_FALSE(FetchToken().empty());
    const MarketListCase cases[] = {
        {"/kez2-api/api/data/BU1-10005b",
         R"({"json": {"Data": [["20261214", "Y9999", "x", "1.5", "2.5", "3.5", "4.5"],
                                ["20261214", "X9999", "x", "1.0", "2.0", "3.0", "4.0"]]}})"},
        {"/kez2-api/api/data/D7-14600b/",
         R"({"json": {"Data": [["a", "b", "20261214", "meeting", "c", "2026-12-14"],
                                ["a", "b", "20261215", "dividend", "c", "2026-12-15"]]}})"},
        {"/kez2-api/api/data/BU1-10010a/0050/1",
         R"({"json": {"Data": [["0050", "x", "2330"], ["0050", "x", "2317"], ["0050", "x", "2454"]]}})"},
    };
    for (const MarketListCase& c : cases)
        ASSERT_TRUE(services->ScriptReply(c.path, c.reply)) << c.path;

    GameCenter* center = App::GetGameCenter();
    ASSERT_TRUE(center->RequestMarketCorporateData(false));
    ASSERT_TRUE(center->RequestCalendar("", false));
    ASSERT_TRUE(center->RequestBU1_10010(false));
    ASSERT_TRUE(PumpUntil([&] {
        return center->MarketCorporateList().Count() == 2 && center->MarketCalendarList().Count() == 2 &&
               center->GetConstituents().size() == 3;
    })) << center->MarketCorporateList().Count() << " " << center->MarketCalendarList().Count() << " "
        << center->GetConstituents().size();

    App::DailyReset();
    EXPECT_EQ(center->MarketCorporateList().Count(), 0);
    EXPECT_EQ(center->MarketCalendarList().Count(), 0);
    EXPECT_TRUE(center->GetConstituents().empty());
    // The screens ask again after the reset and get the day's lists.
    ASSERT_FALSE(FetchToken().empty());
    ASSERT_TRUE(center->RequestMarketCorporateData(false));
    EXPECT_TRUE(PumpUntil([&] { return center->MarketCorporateList().Count() == 2; }));
}

TEST_F(AppServicesTest, TheDataServicesPeriodicCheckRunsTheReferenceDataRefresh)
{
    const std::string stockList = std::string("/kez2-api/") + PresetRefresh::PathOfStep(1);
    // Hold the reply back: the chain's first step is all this looks at.
    ASSERT_TRUE(services->ScriptReply(stockList, R"({"action": "no_answer"})"));
    // Without a token the check sends nothing.
    App::GetGameCenter()->RefreshStockPresets();
    PumpUntil([] { return false; }, 0.5);
    EXPECT_TRUE(services->Requests(stockList).empty());

    ASSERT_FALSE(FetchToken().empty());
    App::GetGameCenter()->RefreshStockPresets();
    auto sent = services->Requests(stockList, 30.0, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].Header("Authorization"), "Bearer " + GameCenter::GetToken());

    // After shut-down a data service made elsewhere (with the token still
    // there) runs no chain of the core's.
    App::Shutdown();
    ASSERT_FALSE(GameCenter::GetToken().empty());
    ASSERT_TRUE(services->Clear());
    ASSERT_TRUE(services->ScriptReply(stockList, R"({"action": "no_answer"})"));
    TaskScheduler scheduler;
    ASSERT_TRUE(scheduler.Start(2));
    std::unique_ptr<HTTPConnection> connection(HTTPConnection::Create());
    {
        GameCenter other(connection.get());
        other.RefreshStockPresets();
        EXPECT_EQ(other.RefreshCheckCount(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(services->Requests(stockList).empty());
        connection->CancelAll();
    }
    scheduler.Stop();
}

TEST_F(AppServicesTest, ShutDownDoesNotWaitForARequestTheServerNeverAnswers)
{
    // The transfer would hold its worker until the connection's stall
    // time-out (30 s) had shut-down joined the workers first.
    const std::string path = "/kez2-api/auth";
    ASSERT_TRUE(services->ScriptReply(path, R"({"action": "no_answer"})"));
    ASSERT_TRUE(App::GetGameCenter()->RequestToken(false));
    ASSERT_EQ(services->Requests(path, 30.0, 1).size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    App::Shutdown();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 15.0);
    EXPECT_FALSE(App::IsInitialised());
    EXPECT_TRUE(GameCenter::GetToken().empty());
}

}  // namespace
