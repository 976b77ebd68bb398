// The School feed against the stand-in over wss, and the feed host's GET
// data sets with their completion messages, on a window and its UI manager.
#include "rtcontextfixture.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/markup/jsondocument.h"
#include "feedtesting.h"
#include "httptesting.h"
#include "loopbackport.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
#include "support/fakeinternet.h"
#include "support/sharedstandin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

const std::string kSchoolFeed = "/schoolWebSocket/chat/websocket";

class SchoolFeedTest : public SharedStandin<RTContextTest> {
protected:
    void SetUp() override
    {
        RTContextTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be looked up here. Without this check the rest would run on a window that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services->Clear());
        ASSERT_TRUE(feed.Post("reset", "{}"));
        std::string reply;
        ASSERT_EQ(services->Control("POST", "school/reset", "{}", reply), 200);
        // This is static state pointing at a member of the fixture, so TearDown has to set it back
        // to null before the fixture is destroyed.
        SchoolStomp::SetInternetState(&internet);
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        client = std::make_unique<SchoolStomp>(connection.get());
        recorder = OpenScreen("Recorder");
        // The completion messages arrive through the window's UI manager, so the recording screen
        // is made active before a request goes out.
        context->GetUIManager()->SetActiveUI(recorder, true);
    }

    // GoogleTest runs this even when SetUp stopped early, hence the check on the client. The
    // client disconnects while the connection and the scheduler still exist. The internet state,
    // the token source and the notifications are static and would otherwise carry over into the
    // next test.
    void TearDown() override
    {
        if (client)
            client->Disconnect();
        connection.reset();
        client.reset();
        scheduler.reset();
        SchoolStomp::SetInternetState(nullptr);
        KezStompClient::SetBearerTokenSource(nullptr);
        SchoolStomp::Notifications().Clear();
        RTContextTest::TearDown();
    }

    void QueueHttp(const std::string& json)
    {
        std::string reply;
        EXPECT_EQ(services->Control("POST", "school/feedhttp", json, reply), 200) << reply;
    }

    FakeInternet internet;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<SchoolStomp> client;
    TestUI* recorder = nullptr;
    FeedControl feed{services};
    EventLog events;
};

} // namespace

TEST_F(SchoolFeedTest, ConnectsWithoutBearerAndTopicsFillFromTheFeed)
{
    // A token is on offer here, so its absence from the CONNECT frame shows that the client leaves
    // it out, not that it had none.
    KezStompClient::SetBearerTokenSource([] { return std::string("never-sent"); });
    // Subscribing returns false while the topic is not active yet, but the wish is kept: the topic
    // becomes active during the ticks below. Once the feed is up, the next two calls return true.
    EXPECT_FALSE(client->SubscribeOHLC("6A01"));
    EXPECT_FALSE(client->SubscribeTopic("/topic/macd5.6A01"));
    ASSERT_TRUE(TickUntil(*client, [&] { return client->IsActive("/topic/macd5.6A01"); }));
    EXPECT_TRUE(client->SubscribeStockMatch5("6A01"));
    EXPECT_TRUE(client->SubscribePCPusher("M1"));
    // Four subscriptions are expected, two asked for before the connection stood and two after it.
    // The single state shows that they share one connection.
    auto state = SettledState(feed, *client, kSchoolFeed, 4);
    ASSERT_EQ(state.size(), 1u);
    auto connects = state[0].FramesOf("CONNECT");
    ASSERT_EQ(connects.size(), 1u);
    for (const auto& header : connects[0])
        EXPECT_NE(header.first, "Bearer");
    // Subscription id and destination are the topic.
    for (const auto& s : state[0].subscriptions)
        EXPECT_EQ(s.first, s.second);

    // A subscription alone creates no data object. The getter gives null until the feed has sent
    // something for the stock.
    EXPECT_EQ(client->GetOHLC("6A01"), nullptr);
    ASSERT_TRUE(feed.Post("market", R"({"enabled":true,"rate":20})"));
    // The member's notifications come while the market trades, whatever
    // the hour the test runs at: the School pushes one now.
    std::string pusher;
    // The full pusher topic is taken from what the client really subscribed to. Searching
    // backwards from position 0 can match only at the start of the text, so this is a prefix test.
    for (const auto& s : state[0].subscriptions)
        if (s.second.rfind("/topic/PCPusher.", 0) == 0)
            pusher = s.second;
    ASSERT_FALSE(pusher.empty());
    // The body is itself JSON carried as text inside a JSON message, so its quotes are escaped
    // once. After the outer message is parsed, the body reads as an array with one notification.
    ASSERT_TRUE(feed.Post("send", std::string(R"({"path": ")") + kSchoolFeed + R"(", "message": {"destination": ")" +
                                      pusher + R"(", "body": "[{\"id\": \"N1\", \"type\": \"1\", \"content\": \"2330 進入多方訊號池（10:30）\", \"time\": \"10:30:00\"}]"}})"));
    // The three data objects and the notification come in separate messages and may arrive in
    // different ticks, so the wait ends only when all four are there.
    ASSERT_TRUE(TickUntil(*client, [&] {
        return client->GetOHLC("6A01") && client->GetMacd("6A01", 5) && client->GetStockMatch5("6A01") &&
               SchoolStomp::Notifications().Count() > 0;
    }));
    ASSERT_TRUE(feed.Post("market", R"({"enabled":false})"));
    EXPECT_EQ(client->GetStockMatch5("6A01")->pairs.size(), 5u);
    EXPECT_GT(client->GetMacd("6A01", 5)->value, 0.0f);
    EXPECT_GT(events.Count(SchoolStomp::kDataEvent), 0);
    EXPECT_GT(events.Count(SchoolStomp::kNotificationEvent), 0);
    // A disconnect takes the data objects; the notifications stay.
    client->Disconnect();
    EXPECT_EQ(client->GetOHLC("6A01"), nullptr);
    EXPECT_GT(SchoolStomp::Notifications().Count(), 0);
}

TEST_F(SchoolFeedTest, DataSetsFillTheirListsAndPostTheirMessages)
{
    ASSERT_TRUE(client->RequestBattery());
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgBattery));
    // The message's value is the result code, with 0 for success. Its data tells which variant was
    // asked for, as with the pool history and HL below.
    EXPECT_EQ(Last(SchoolStomp::kMsgBattery)->value, 0);
    ASSERT_EQ(client->allInOneList.Count(), 6);
    EXPECT_EQ(client->allInOneList.Get(0)->battery, 50);
    EXPECT_EQ(client->allInOneList.Get(0)->mv3Count, 4);

    // The four kinds share one message id but fill separate lists. The wait therefore counts
    // messages: kind 2 is complete when the third has arrived.
    for (int kind = 0; kind < 4; ++kind) {
        ASSERT_TRUE(client->RequestWarningsV5(kind));
        ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgWarnings, kind + 1));
        EXPECT_EQ(client->warningLists[kind].Count(), 4);
    }
    EXPECT_EQ(client->warningLists[2].Get(0)->data.front(), "getTurnV5");

    // The flag selects both the data set and the list: true fills list 1 and posts data 1. List 0
    // must stay empty.
    ASSERT_TRUE(client->RequestPoolHistoryV5(true));
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgPoolHistory));
    EXPECT_EQ(Last(SchoolStomp::kMsgPoolHistory)->data, 1);
    EXPECT_EQ(client->poolHistoryLists[1].Count(), 8);
    EXPECT_EQ(client->poolHistoryLists[0].Count(), 0);

    ASSERT_TRUE(client->RequestHL(3));
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgHL));
    EXPECT_EQ(Last(SchoolStomp::kMsgHL)->data, 3);
    EXPECT_EQ(client->hlList.Count(), 5);

    ASSERT_TRUE(client->RequestMarket());
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgMarket));
    EXPECT_EQ(client->GetMarketUpDown().UpCount, 23);
    EXPECT_EQ(client->GetMarketUpDown().LCount, 9);

    ASSERT_TRUE(client->RequestWind());
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgWind));
    EXPECT_EQ(client->windList.Count(), 7);
    // An empty array is a successful reply: the code is 0 and the list goes from 7 entries to
    // none. A failed request, in contrast, leaves the list as it was.
    QueueHttp(R"({"name":"getWind","body":"[]"})");
    ASSERT_TRUE(client->RequestWind());
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgWind, 2));
    EXPECT_EQ(Last(SchoolStomp::kMsgWind)->value, 0);
    EXPECT_EQ(client->windList.Count(), 0);

    // The day history goes through the topic machinery.
    ASSERT_TRUE(client->RequestPoolHistoryDailyV5("77", false));
    // The object is registered before its broadcast goes out: wait for both.
    ASSERT_TRUE(TickUntil(*client, [&] {
        return client->GetPoolHistoryDailyV5("77", false) != nullptr && events.Count(SchoolStomp::kDataEvent) > 0;
    }));
    EXPECT_EQ(client->GetPoolHistoryDailyV5("77", false)->items.Count(), 6);
    EXPECT_TRUE(client->GetPoolHistoryDailyV5("77", false)->sorted);
}

TEST_F(SchoolFeedTest, FailuresKeepTheListsAndStillPost)
{
    ASSERT_TRUE(client->RequestBattery());
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgBattery, 1));
    // These six entries are the baseline that each failure below has to leave in place.
    ASSERT_EQ(client->allInOneList.Count(), 6);
    // Each case pairs a special reply with the code its message must carry. Status 500 and 401
    // come through as they are, 503 counts as a transport error, a body that is not JSON is
    // unusable, and a result text of "912" becomes the number 912.
    struct Case {
        const char* special;
        int code;
    } cases[] = {
        {R"({"name":"getBattery","status":500})", 500},
        {R"({"name":"getBattery","status":401})", 401},
        {R"({"name":"getBattery","status":503})", SchoolStomp::kErrorTransport},
        {R"({"name":"getBattery","body":"<html>"})", SchoolStomp::kErrorUnusableReply},
        {R"({"name":"getBattery","body":"{\"result\":\"912\"}"})", 912},
    };
    // The successful request has already posted one message, so the first case waits for the
    // second and the fifth case for the sixth. The count runs on into the refused and offline
    // requests, which wait for the seventh and eighth.
    int count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.special);
        QueueHttp(c.special);
        ASSERT_TRUE(client->RequestBattery());
        ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgBattery, ++count));
        EXPECT_EQ(Last(SchoolStomp::kMsgBattery)->value, c.code);
        EXPECT_EQ(client->allInOneList.Count(), 6);
    }
    // A warning reply whose "stocks" text is not JSON keeps the list, code 0.
    ASSERT_TRUE(client->RequestWarningsV5(0));
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgWarnings, 1));
    QueueHttp(R"({"name":"getWarningV5","body":"{\"stocks\":\"[oops\"}"})");
    ASSERT_TRUE(client->RequestWarningsV5(0));
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgWarnings, 2));
    EXPECT_EQ(Last(SchoolStomp::kMsgWarnings)->value, 0);
    EXPECT_EQ(client->warningLists[0].Count(), 4);
    // Pool history failure posts data 0; HL keeps its type.
    QueueHttp(R"({"name":"shortPoolHistoryV5","status":500})");
    ASSERT_TRUE(client->RequestPoolHistoryV5(true));
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgPoolHistory));
    EXPECT_EQ(Last(SchoolStomp::kMsgPoolHistory)->data, 0);
    QueueHttp(R"({"name":"HL","status":500})");
    ASSERT_TRUE(client->RequestHL(4));
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgHL));
    EXPECT_EQ(Last(SchoolStomp::kMsgHL)->data, 4);

    // A refused connection: 9038 online, 9039 offline.
    const char* saved = std::getenv("MORVANTESKA_HOST");
    // The text getenv returns may not survive the setenv below, so it is copied first.
    std::string host = saved ? saved : "";
    // Nothing listens on this port, so connecting is refused at once. The last argument lets
    // setenv replace a value that is already there.
    setenv("MORVANTESKA_HOST", ("127.0.0.1:" + std::to_string(ClosedPort())).c_str(), 1);
    ASSERT_TRUE(client->RequestBattery());
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgBattery, ++count));
    EXPECT_EQ(Last(SchoolStomp::kMsgBattery)->value, SchoolStomp::kErrorTransport);
    // The address is refused just as before and only this flag differs, so the other code must
    // come from the internet state.
    internet.online = false;
    ASSERT_TRUE(client->RequestBattery());
    ASSERT_TRUE(WaitForEvent(SchoolStomp::kMsgBattery, ++count));
    EXPECT_EQ(Last(SchoolStomp::kMsgBattery)->value, SchoolStomp::kErrorOffline);
    // The day history of a failed request creates nothing.
    ASSERT_TRUE(client->RequestPoolHistoryDailyV5("5", true));
    // Something that must not happen cannot be waited for, so the client is ticked for a fixed
    // time before the check.
    TickFor(*client, 0.3);
    EXPECT_EQ(client->GetPoolHistoryDailyV5("5", true), nullptr);
    // The environment belongs to the whole process, and later tests would otherwise still be sent
    // to the closed port.
    setenv("MORVANTESKA_HOST", host.c_str(), 1);
}
