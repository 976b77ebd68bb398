// The Brisvane feed clients against the stand-in's feeds over wss: what they
// subscribe, and the simulated market's stock, futures and minute K-bar
// messages read back through the objects screens use.
#include <gtest/gtest.h>

#include "Vexo/base/asynctask.h"
#include "feedtesting.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockminutekbarstomp.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/subscribedfuture.h"
#include "support/sharedstandin.h"

#include <string>

namespace {

// Runs the feed clients against a local test server and checks what arrives in their subscription
// objects. Control goes two ways: feed posts commands to the server and reads back its
// connections, while the clients receive over their own sockets. Clients are ticked while a test
// waits, so most steps are a TickUntil loop around a condition. The quote test confirms its
// subscription on the server before sending to it. One server and one scheduler serve the whole
// suite, with a reset before and after each test.
const std::string kRealtime = "/kez2-realtime/portfolio/websocket";
const std::string kTaifex = "/kez2-taifex/portfolio/websocket";

std::string Quoted(const std::string& text) { return "\"" + JsonEscape(text) + "\""; }

class BrisvaneFeedTest : public SharedStandin<::testing::Test> {
protected:
    // Hides the base's function of the same name, so the base must be called here. The string
    // table is loaded because a later test takes its futures symbol from it.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadStringTable());
        SharedStandin::SetUpTestSuite();
        scheduler = new TaskScheduler;
        ASSERT_TRUE(scheduler->Start(2));
    }
    static void TearDownTestSuite()
    {
        scheduler->Stop();
        delete scheduler;
        scheduler = nullptr;
        SharedStandin::TearDownTestSuite();
    }
    void SetUp() override
    {
        ASSERT_TRUE(services->Clear());
        ASSERT_TRUE(feed.Post("reset", "{}"));
    }
    void TearDown() override { feed.Post("reset", "{}"); }

    bool ServerHas(KezStompClient& client, const std::string& path, const std::string& id,
                   const std::string& destination)
    {
        // Asks the server, not the client: a subscription already sent may not be registered yet,
        // and a message posted before then would have no receiver.
        return TickUntil(client, [&] {
            for (const auto& c : feed.State(path, 0, 0, 0, true))
                for (const auto& s : c.subscriptions)
                    if (s.first == id && s.second == destination)
                        return true;
            return false;
        });
    }

    static inline TaskScheduler* scheduler = nullptr;
    FeedControl feed{services};
    EventLog events;
};

TEST_F(BrisvaneFeedTest, StockQuotesArriveUnderTheSymbol)
{
    BrisvaneStockStomp client;
    std::string id;
    EXPECT_FALSE(client.Subscribe("", id));
    // Subscribe may fail at first, so it is retried between ticks until it succeeds.
    ASSERT_TRUE(TickUntil(client, [&] { return client.Subscribe("2330", id); }));
    EXPECT_EQ(id, "sub-2330");
    ASSERT_TRUE(ServerHas(client, kRealtime, "sub-2330", "/topic/stock.2330"));

    std::string inner = R"({"bullBearRefPx":"110,90,100","tradingSession":1,"match":"101,2,3,101,20240115091500,100,101,9"})";
    // Quoted escapes the enveloped quote, since the command carries the body as a JSON string and
    // bare quotation marks would end it early.
    ASSERT_TRUE(feed.Post("send", "{\"path\":" + Quoted(kRealtime) +
                                      ",\"message\":{\"destination\":\"/topic/stock.2330\",\"body\":" +
                                      Quoted(Envelope(inner)) + "}}"));
    ASSERT_TRUE(TickUntil(client, [&] { return events.Count(46) > 0; }));
    EXPECT_EQ(events.Events()[0], std::make_pair(46, std::string("sub-2330")));
    auto* stock = static_cast<BrisvaneStock*>(client.FindSubscription("2330"));
    ASSERT_NE(stock, nullptr);
    double price = 0, q1 = 0, q2 = 0, p3 = 0;
    int volume = 0, second = 0;
    std::string time;
    ASSERT_TRUE(stock->GetLastMatch(price, volume, second, p3, time, q1, q2));
    EXPECT_DOUBLE_EQ(price, 101);
    EXPECT_EQ(time, "2024/01/15 09:15:00");
}

TEST_F(BrisvaneFeedTest, TheSimulatedMarketFeedsAllThree)
{
    BrisvaneStockStomp stocks;
    BrisvaneFutureStomp futures;
    BrisvaneStockMinuteKBarStomp minutes;
    // Nothing subscribed through the minute client: it stays away.
    TickFor(minutes, 0.2);
    EXPECT_EQ(minutes.GetState(), KezStompClient::kIdle);
    ASSERT_TRUE(feed.Post("market", R"({"enabled":true,"rate":20})"));

    std::string stockId, futureId, minuteId;
    const std::string main = StringPreset::GetString(3012);
    auto subscribeAll = [&] {
        // Each result goes into its own variable first: chaining the calls with && would skip the
        // later clients whenever an earlier one failed.
        bool a = stocks.Subscribe("2330", stockId);
        bool b = futures.Subscribe(main, futureId);
        bool c = minutes.Subscribe("1", "2330", minuteId);
        return a && b && c;
    };
    // TickUntil is given only the minute client, so the condition has to tick the other two
    // itself.
    auto tickAll = [&] {
        stocks.Tick(0);
        futures.Tick(0);
        return subscribeAll();
    };
    ASSERT_TRUE(TickUntil(minutes, tickAll));
    EXPECT_EQ(futureId, main);
    EXPECT_EQ(minuteId, "sub-mk.1.2330");
    ASSERT_TRUE(ServerHas(minutes, kRealtime, "sub-mk.1.2330", "/topic/mk1.2330"));
    ASSERT_TRUE(ServerHas(futures, kTaifex, main, main));

    // Quotes with all their parts, and futures bars among the futures quotes.
    auto ready = [&] {
        stocks.Tick(0);
        futures.Tick(0);
        auto* stock = static_cast<BrisvaneStock*>(stocks.FindSubscription("2330"));
        auto* future = static_cast<SubscribedFuture*>(futures.FindSubscription(main));
        auto* bars = static_cast<BrisvaneKBars*>(minutes.FindSubscription("sub-mk.1.2330"));
        double a = 0, b = 0, c = 0;
        // The pointers are tested before use, since a subscription may have no object yet. Here a,
        // b and c only receive values that are not checked.
        return stock && stock->GetBullBearRef(a, b, c) && stock->GetDayHighLow(a, b) && !stock->IsEmpty() &&
               future && future->GetBullBearRef(a, b, c) && !future->KBars().empty() && bars &&
               bars->Bars().size() >= 2;
    };
    ASSERT_TRUE(TickUntil(minutes, ready, 20.0));
    EXPECT_GT(events.Count(46), 0);
    EXPECT_GT(events.Count(44), 0);
    EXPECT_GT(events.Count(50), 0);
    auto* bars = static_cast<BrisvaneKBars*>(minutes.FindSubscription("sub-mk.1.2330"));
    ASSERT_NE(bars, nullptr);
    // The date stays in the short form, like 20240115, while the time is a full text such as
    // 2024/01/15 09:05:00, 19 characters.
    EXPECT_EQ(bars->Bars()[0].date.size(), 8u);
    EXPECT_EQ(bars->Bars()[0].time.size(), 19u);
    MatchRow row;
    auto* stock = static_cast<BrisvaneStock*>(stocks.FindSubscription("2330"));
    ASSERT_TRUE(stock->GetMatchRow(row));
    // A match text without an eighth value leaves serial at 0, so a positive one shows it was sent
    // and read.
    EXPECT_GT(row.serial, 0);
    EXPECT_GT(row.price, 0);
}

}  // namespace
