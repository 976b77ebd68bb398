// The School feed without the network: the routing of destinations to data
// classes, what each class reads from a message body, the events, the
// notifications, the pools, the records, and a worker delivering a day
// history while the client disconnects.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "source/net/feedbroadcast.h"
#include "source/net/schoolstomp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Records the broadcasts made while it lives. The sink is one shared slot, so two of these at once
// would take it from each other. The lock is there because a broadcast can come from a worker
// thread while the test thread reads.
class Events {
public:
    Events()
    {
        FeedBroadcast::SetSink([this](const UIEvent& event) {
            std::lock_guard<std::mutex> hold(lock_);
            events_.emplace_back(event.id, event.text);
        });
    }
    // The sink holds a pointer to this object, so it must be removed before the members are gone.
    ~Events() { FeedBroadcast::SetSink(nullptr); }
    // Hands over the events gathered so far and leaves the list empty, so a second call sees just
    // what came after the first.
    std::vector<std::pair<int, std::string>> Take()
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<std::pair<int, std::string>> out;
        out.swap(events_);
        return out;
    }

private:
    std::mutex lock_;
    std::vector<std::pair<int, std::string>> events_;
};

void ClearNotifications()
{
    // The list is static and outlives a client. Without clearing, ids left by one test would be
    // dropped as duplicates in the next.
    SchoolStomp::Notifications().Clear();
}

class SchoolStompTest : public ::testing::Test {
protected:
    void SetUp() override { ClearNotifications(); }
    void TearDown() override { ClearNotifications(); }
    // Feeds a message straight into the client, with the destination also standing in for the key
    // of the subscription. No socket is involved.
    void Send(const std::string& destination, const std::string& body)
    {
        client.OnMessage(destination, destination, body);
    }
    // Declared before the client, so the sink is in place when the client is built and is removed
    // after the client is destroyed.
    Events events;
    SchoolStomp client{nullptr};
};

} // namespace

// Row 0 means no match. Names that share a beginning make the order and the exact patterns matter:
// poolHistoryDaily must give 3 although poolHistory gives 4, and batteryCodeTable, batteryUp and
// battery with a stock number land in three different rows. A name without its number, such as
// macd, or with one outside the set, such as raise.3, matches nothing.
TEST_F(SchoolStompTest, RoutingTableRowsInOrder)
{
    struct Case {
        const char* destination;
        int row;
    } cases[] = {
        {"/topic/codeTable.2330", 1},
        {"/topic/battery.2330", 1},
        {"/topic/amountOfYesterday.2330", 1},
        {"/topic/averagePrice.2330", 2},
        {"/topic/fivekHigh.2330", 2},
        {"/topic/macd5.2330", 2},
        {"/topic/poolHistoryDaily.20261201", 3},
        {"/topic/poolEmptyHistoryDaily.20261201", 3},
        {"poolHistoryDailyV5.7", 3},
        {"poolEmptyHistoryDailyV5.7", 3},
        {"/topic/pool.1", 4},
        {"/topic/shortPoolV5.5", 4},
        {"/topic/poolHistory", 4},
        {"/topic/gapHigh", 4},
        {"/topic/raise.1", 4},
        {"/topic/bollingerEmpty.3", 4},
        {"/topic/warning", 5},
        {"/topic/turnShortWarning", 5},
        {"/topic/batteryCodeTable.2330", 6},
        {"/topic/poolFilter", 7},
        {"/topic/poolEmptyFilter", 7},
        {"/topic/batteryUp", 8},
        {"/topic/batteryDown", 8},
        {"/topic/macdUp", 9},
        {"/topic/macdDown", 10},
        {"/topic/rebotLog.2", 11},
        {"/topic/OHLC.2330", 12},
        {"/topic/stockMatch5.2330", 13},
        {"/topic/deathCross.2330", 14},
        {"/topic/PCPusher.M1", 15},
        {"/topic/unknown", 0},
        {"/topic/macd", 0},
        {"/topic/raise.3", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SchoolStomp::RouteOf(c.destination), c.row) << c.destination;
}

TEST_F(SchoolStompTest, FirstMessageCreatesTheObjectAndLaterOnesReuseIt)
{
    // Asking for data does not create it; the getter returns null until a message has arrived.
    EXPECT_EQ(client.GetOHLC("2330"), nullptr);
    Send("/topic/OHLC.2330", R"({"mv3":"1.5","mv5Count":"7","result":"0"})");
    SchoolStomp::SubOHLC* ohlc = client.GetOHLC("2330");
    ASSERT_NE(ohlc, nullptr);
    EXPECT_FLOAT_EQ(ohlc->mv3, 1.5f);
    EXPECT_EQ(ohlc->mv5Count, 7);
    Send("/topic/OHLC.2330", "not json");  // kept, still broadcast
    // The pointer must stay the same across messages, as callers may hold on to it between
    // updates.
    EXPECT_EQ(client.GetOHLC("2330"), ohlc);
    EXPECT_FLOAT_EQ(ohlc->mv3, 1.5f);
    Send("/topic/OHLC.2330", R"({"mv3":"2"})");
    EXPECT_FLOAT_EQ(ohlc->mv3, 2.0f);
    // The last body has no mv5Count, so the 7 from the first message stays: a message updates the
    // members it names and resets nothing else.
    EXPECT_EQ(ohlc->mv5Count, 7);
    auto seen = events.Take();
    // Three messages give three events, the unreadable one included.
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& e : seen)
        EXPECT_EQ(e, std::make_pair(int(SchoolStomp::kDataEvent), std::string("/topic/OHLC.2330")));
}

TEST_F(SchoolStompTest, UnmatchedTopicPrintsALineAndSendsNothing)
{
    // Capturing has to start before the messages are sent. Two equal messages are expected to
    // print two lines, so a repeated topic is not silenced.
    testing::internal::CaptureStdout();
    Send("/topic/nothing.1", "{}");
    Send("/topic/nothing.1", "{}");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Invalid subscription, topic=/topic/nothing.1\nInvalid subscription, topic=/topic/nothing.1\n");
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(client.FindSubscription("/topic/nothing.1"), nullptr);
}

TEST_F(SchoolStompTest, MacdNumberAndMacdBoardAreDifferentClasses)
{
    Send("/topic/macd5.2330", "3.25");
    Send("/topic/macdUp", R"({"result":"0","macdUp":[{"stockNo":"1101","battery":"9"}]})");
    // The period is part of the topic name and the stock number is its ending: macd5.2330 is found
    // with "2330" and 5.
    ASSERT_NE(client.GetMacd("2330", 5), nullptr);
    EXPECT_FLOAT_EQ(client.GetMacd("2330", 5)->value, 3.25f);
    SchoolStomp::SubPoolBatteryWatch* board = client.GetSignalBoard(2);
    ASSERT_NE(board, nullptr);
    // Board 2 answers for macdUp, and the list is read from the member of that same name.
    EXPECT_EQ(board->listKey, "macdUp");
    ASSERT_EQ(board->items.Count(), 1);
    EXPECT_EQ(board->items.Get(0)->battery, 9);
    // Numbers: an unreadable body keeps the value.
    Send("/topic/codeTable.2330", " 42");
    Send("/topic/codeTable.2330", "x");
    EXPECT_EQ(client.GetCodeTable("2330")->value, 42);
}

TEST_F(SchoolStompTest, PusherSendsItsOwnEventAndNotificationsAreDeduplicated)
{
    Send("/topic/PCPusher.M1", R"([{"id":"a","type":"1","content":"one"},{"id":"b","content":"two"}])");
    // The id a is already known, so this entry is dropped and the content "one" remains; c is new.
    // The lists of 2 and 2 entries therefore leave 3.
    Send("/topic/PCPusher.M1", R"([{"id":"a","content":"again"},{"id":"c"}])");
    Send("/topic/pool.1", R"({"result":"0","stocks":[]})");
    auto seen = events.Take();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, SchoolStomp::kNotificationEvent);
    // The second message is announced as well, although half of it was a repeat.
    EXPECT_EQ(seen[1].first, SchoolStomp::kNotificationEvent);
    EXPECT_EQ(seen[2].first, SchoolStomp::kDataEvent);
    ASSERT_EQ(SchoolStomp::Notifications().Count(), 3);
    EXPECT_EQ(SchoolStomp::Notifications().FindByKey("a")->content, "one");

    // With false the notification is returned but stays unread, so the next call gives the same
    // one. With true it is marked as read and the following call moves on, in order of arrival,
    // until null says that none is left.
    SchoolStomp::Notification* first = SchoolStomp::TakeUnreadNotification(false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SchoolStomp::TakeUnreadNotification(false), first);
    EXPECT_EQ(SchoolStomp::TakeUnreadNotification(true)->id, "a");
    EXPECT_EQ(SchoolStomp::TakeUnreadNotification(true)->id, "b");
    EXPECT_EQ(SchoolStomp::TakeUnreadNotification(true)->id, "c");
    EXPECT_EQ(SchoolStomp::TakeUnreadNotification(true), nullptr);
}

TEST_F(SchoolStompTest, AccumulatingListsAreCapped)
{
    // Sends 50 more than the cap, so the oldest entries have to give way.
    for (int i = 0; i < SchoolStomp::kMaxNotifications + 50; ++i)
        Send("/topic/PCPusher.M1", "[{\"id\":\"n" + std::to_string(i) + "\"}]");
    EXPECT_EQ(SchoolStomp::Notifications().Count(), SchoolStomp::kMaxNotifications);
    EXPECT_FALSE(SchoolStomp::Notifications().FindByKey("n0"));
    // The name n549 is the newest id when the cap is 500, since 500 + 50 - 1 = 549. Another cap
    // needs another number here.
    EXPECT_TRUE(SchoolStomp::Notifications().FindByKey("n549"));

    Send("/topic/batteryCodeTable.2330", R"([{"time":"09:00","battery":"1"},{"time":"09:01","battery":"2"}])");
    Send("/topic/batteryCodeTable.2330", R"([{"time":"09:02"},{"time":"09:03"}])");
    SchoolStomp::SubBatteryWatch* watch = client.GetBatteryCodeTable("2330");
    ASSERT_NE(watch, nullptr);
    // These lists grow from message to message: 2 entries and 2 more give 4.
    EXPECT_EQ(watch->items.Count(), 4);
    // One message fills the whole cap. Together with the 4 earlier entries it exceeds the cap by
    // 4, so exactly those are pushed out and t0 becomes the first.
    std::string many = "[";
    for (int i = 0; i < SchoolStomp::kMaxBatteryWatchItems; ++i)
        many += std::string(i ? "," : "") + "{\"time\":\"t" + std::to_string(i) + "\"}";
    Send("/topic/batteryCodeTable.2330", many + "]");
    EXPECT_EQ(watch->items.Count(), SchoolStomp::kMaxBatteryWatchItems);
    EXPECT_EQ(watch->items.Get(0)->time, "t0");
}

TEST_F(SchoolStompTest, MatchFivePairsTakePricesFromMemberNames)
{
    // The member names are data here: the name is the price and the value is the volume, so
    // "35.5":"120" reads as 120 at 35.5.
    Send("/topic/stockMatch5.2330", R"([{"35.5":"120","36":"80"}])");
    SchoolStomp::SubStockMatchFive* match = client.GetStockMatch5("2330");
    ASSERT_NE(match, nullptr);
    ASSERT_EQ(match->pairs.size(), 2u);
    EXPECT_FLOAT_EQ(match->pairs[0].price, 35.5f);
    EXPECT_EQ(match->pairs[0].volume, 120);
    EXPECT_FLOAT_EQ(match->pairs[1].price, 36.0f);
    EXPECT_EQ(match->pairs[1].volume, 80);
    // This list is replaced by a message, not extended, so an empty array clears it.
    Send("/topic/stockMatch5.2330", "[]");
    EXPECT_TRUE(match->pairs.empty());
}

TEST_F(SchoolStompTest, PoolsSortingAndFindPoolItemSkipsPoolFour)
{
    Send("/topic/poolHistoryDaily.20261201",
         R"({"result":"3","stocks":[{"stockNo":"A","time":"2026/12/01 09:00:00"},
                                     {"stockNo":"B","time":"2026/12/01 13:00:00"},
                                     {"stockNo":"C","time":"2026/11/30 10:00:00"}]})");
    SchoolStomp::SubPool* daily = client.GetPoolHistoryDaily("20261201", false);
    ASSERT_NE(daily, nullptr);
    EXPECT_TRUE(daily->sorted);
    EXPECT_EQ(daily->result, 3);
    ASSERT_EQ(daily->items.Count(), 3);
    // The daily history is sorted by time with the newest first: B at 13:00, A at 09:00, then C
    // from the day before.
    EXPECT_EQ(daily->items.Get(0)->stockNo, "B");
    EXPECT_EQ(daily->items.Get(2)->stockNo, "C");
    // The time follows the C tm convention: years count from 1900, so 2026 is 126, and months from
    // 0, so December is 11.
    EXPECT_EQ(daily->items.Get(0)->time.tm_year, 126);
    EXPECT_EQ(daily->items.Get(0)->time.tm_mon, 11);
    EXPECT_EQ(daily->items.Get(0)->time.tm_hour, 13);
    Send("/topic/poolHistory", R"({"stocks":[{"stockNo":"A","time":"2026/12/01 09:00:00"},
                                              {"stockNo":"B","time":"2026/12/01 13:00:00"}]})");
    // The plain history keeps the order of arrival, which leaves the older A in front.
    EXPECT_FALSE(client.GetPoolHistory(false)->sorted);
    EXPECT_EQ(client.GetPoolHistory(false)->items.Get(0)->stockNo, "A");

    // Pool numbers outside the range are refused with false.
    EXPECT_FALSE(client.SubscribePool(0, false));
    EXPECT_FALSE(client.SubscribePool(5, false));
    EXPECT_FALSE(client.SubscribePoolV5(6, true));
    // The message for pool 4 is accepted, but the search below must not find X4.
    Send("/topic/pool.4", R"({"stocks":[{"stockNo":"X4","time":"2026/12/01 09:00:00"}]})");
    Send("/topic/pool.2", R"({"stocks":[{"stockNo":"X2","time":"2026/12/01 10:00:00"}]})");
    Send("/topic/pool.3", R"({"stocks":[{"stockNo":"X2","time":"2026/12/01 11:00:00"},
                                         {"stockNo":"X3","time":"2026/12/02 11:00:00"}]})");
    EXPECT_EQ(client.FindPoolItem("X4", false), nullptr);
    ASSERT_NE(client.FindPoolItem("X2", false), nullptr);
    // X2 is in two pools, and the first pool searched wins even though the entry in pool 3 is an
    // hour newer.
    EXPECT_EQ(client.FindPoolItem("X2", false)->time.tm_hour, 10);  // pool 2 before pool 3
    // The flag selects the other family of pools, which has received nothing.
    EXPECT_EQ(client.FindPoolItem("X2", true), nullptr);
    // These references keep the collected items alive when the next message for pool 2 empties its
    // list.
    std::vector<RefPtr<SchoolStomp::PoolItem>> items;
    client.CollectPoolItems(items, false);
    ASSERT_EQ(items.size(), 3u);
    // X3 has the latest time, 2 December, and is expected in front.
    EXPECT_EQ(items[0]->stockNo, "X3");
    // A pool message with an empty list leaves the object empty.
    Send("/topic/pool.2", R"({"result":"5","stocks":[]})");
    EXPECT_EQ(client.GetPool(2, false)->items.Count(), 0);
    EXPECT_EQ(client.GetPool(2, false)->result, 5);
    Send("/topic/poolV5.5", R"({"stocks":[{"stockNo":"V5"}]})");
    EXPECT_NE(client.FindPoolV5Item("V5", false), nullptr);
}

// A message for one topic of a pair must fill that side alone: where the test also asks with the
// opposite flag, it expects null.
TEST_F(SchoolStompTest, FlagsPickTheSecondTopicOfEachPair)
{
    Send("/topic/gapHigh", R"({"stocks":[]})");
    Send("/topic/raise.1", R"({"stocks":[]})");
    Send("/topic/amountOfYesterday.2330", "5");
    // Covers both ways to name a stock: the first entry has just an id, which becomes the stock
    // number; in the second, stockNo wins over id.
    Send("/topic/rebotEmptyLog.2", R"([{"id":"2330","name":"X"},{"stockNo":"1101","id":"9","stockName":"Y"}])");
    Send("/topic/shortWarning", R"({"pool1":[{"stockNo":"1","data":["a","b"]}],"pool3":[{"stockNo":"3"}]})");
    EXPECT_NE(client.GetGap(true), nullptr);
    EXPECT_EQ(client.GetGap(false), nullptr);
    EXPECT_NE(client.GetRaise(true), nullptr);
    EXPECT_EQ(client.GetRaise(false), nullptr);
    EXPECT_EQ(client.GetBattery("2330", true)->value, 5);
    EXPECT_EQ(client.GetBattery("2330", false), nullptr);
    SchoolStomp::SubStockItem* log = client.GetRebotLog(true, 2);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->items.Count(), 2);
    EXPECT_EQ(log->items.Get(0)->stockNo, "2330");
    EXPECT_EQ(log->items.Get(0)->stockName, "X");
    EXPECT_EQ(log->items.Get(1)->stockNo, "1101");
    SchoolStomp::SubPoolWarning* warning = client.GetWarning(1);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->pools[0].Get(0)->data, (std::vector<std::string>{"a", "b"}));
    // The members pool1 to pool3 map to indexes 0 to 2. The body has no pool2, so that list is
    // empty and pool3 still lands at index 2 instead of moving up.
    EXPECT_EQ(warning->pools[1].Count(), 0);
    EXPECT_EQ(warning->pools[2].Count(), 1);
    // An index without a warning topic gives null.
    EXPECT_EQ(client.GetWarning(7), nullptr);
}

TEST_F(SchoolStompTest, SocketErrorPrintsOneLineAndOneEvent)
{
    testing::internal::CaptureStdout();
    WsClient::Error error;
    error.code = 7;
    error.message = "reset by peer";
    // A static call with no socket. Code and message go to the printed line, which ends without a
    // line feed, while the event carries an empty text.
    SchoolStomp::OnError(nullptr, error);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SchoolStomp Error 7(reset by peer)");
    EXPECT_EQ(events.Take(), (std::vector<std::pair<int, std::string>>{{SchoolStomp::kErrorEvent, ""}}));
}

TEST(SchoolStompRecords, ReadersTakeTheirKeysAndAlternatives)
{
    auto parse = [](const std::string& json) {
        MarkupNode node;
        EXPECT_TRUE(JsonDocument(&node).Parse(json));
        return node;
    };
    SchoolStomp::StockItem item;
    MarkupNode a = parse(R"({"id":"2330","name":"X"})");
    item.FromJson(a);
    EXPECT_EQ(item.stockNo, "2330");
    EXPECT_EQ(item.stockName, "X");
    // Read into the same object, so the new stockNo must replace the 2330 taken from id before.
    MarkupNode b = parse(R"({"id":"1","stockNo":"2"})");
    item.FromJson(b);
    EXPECT_EQ(item.stockNo, "2");

    SchoolStomp::WarningItem warning;
    MarkupNode c = parse(R"({"stockNo":"2330","data":["a","b"]})");
    warning.FromJson(c);
    EXPECT_EQ(warning.data, (std::vector<std::string>{"a", "b"}));
    // A second read replaces the data list; appending would give a, b, z.
    MarkupNode d = parse(R"({"stockNo":"2330","data":["z"]})");
    warning.FromJson(d);
    EXPECT_EQ(warning.data, (std::vector<std::string>{"z"}));

    SchoolStomp::StockBatteryWatchAllInOne all;
    MarkupNode e = parse(R"({"stockNo":"2330","MA5":"12.5"})");
    all.FromJson(e);
    EXPECT_FLOAT_EQ(all.MA5, 12.5f);
    // Members missing from the body are 0 on a fresh object, not undefined.
    EXPECT_EQ(all.battery, 0);
    EXPECT_FLOAT_EQ(all.k1mPrice, 0.0f);

    SchoolStomp::MarketUpDownData market;
    MarkupNode f = parse(R"({"UpCount":"5","LCount":"2"})");
    market.FromJson(f);
    EXPECT_EQ(market.UpCount, 5);
    EXPECT_EQ(market.DownCount, 0);
    EXPECT_EQ(market.LCount, 2);
}

// Day histories arrive on HTTP workers; a disconnect on the main thread must
// never leave a worker parsing into an object handed over for deletion, and
// one key never gets two objects.
TEST(SchoolStompThreads, WorkerDeliveriesRaceDisconnect)
{
    // Must outlive the client and the workers, since deliveries from the workers end up in its
    // sink.
    Events events;
    SchoolStomp client(nullptr);
    // Long bodies keep the workers parsing while the main thread disconnects.
    std::string body = R"({"result":"0","stocks":[)";
    for (int i = 0; i < 300; ++i)
        body += std::string(i ? "," : "") + R"({"stockNo":"S)" + std::to_string(i) +
                R"(","time":"2026/12/01 09:00:00","price":"12.5"})";
    body += "]}";
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        // The number w is copied because the loop variable changes while the threads start. The
        // rest is captured by reference, so the threads must be joined before these locals go
        // away.
        workers.emplace_back([&, w] {
            for (int i = 0; !stop.load(); ++i) {
                // Switches between two keys. Workers 0 and 2 begin with the same one, so two
                // threads may try to create the same object at the same moment.
                std::string key = "poolHistoryDailyV5." + std::to_string((i + w) % 2);
                client.OnMessage(key, key, body);
                ++delivered;
            }
        });
    }
    // Runs at least 3000 rounds and goes on until 50 deliveries are counted, so a machine that
    // starts its threads slowly still gets a real overlap.
    for (int i = 0; i < 3000 || delivered.load() < 50; ++i) {
        client.Disconnect();
        client.Tick(0.0f);  // frees what the disconnect handed over
        // Disconnect and Tick run on this same thread, so the object cannot be freed between the
        // lookup and the count. Either there is no object or it holds its 300 items; a half-filled
        // one must not be visible.
        if (SchoolStomp::SubPool* pool = client.GetPoolHistoryDailyV5("1", false)) {
            EXPECT_EQ(pool->items.Count(), 300);
        }
    }
    // Set before joining, or the workers would never leave their loops. A worker finishes the
    // message it is on before it sees the flag.
    stop = true;
    for (std::thread& t : workers)
        t.join();
    // Empties the collected events without checking them, as their number depends on timing.
    events.Take();
}
