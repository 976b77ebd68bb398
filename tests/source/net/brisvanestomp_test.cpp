// The Brisvane feed clients without the network: how messages and the data
// service's hand-overs are routed into their objects and announced, and
// hand-overs from worker threads applied on the ticking thread.
#include <gtest/gtest.h>

#include "Vexo/markup/jsondocument.h"
#include "Vexo/ui/uievent.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockminutekbarstomp.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/subscribedfuture.h"
#include "support/stringtable.h"
#include "support/taiwantime.h"

#include "Vexo/base/clock.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Owns its text as a std::string, so a recorded event stays valid after the sink call that
// delivered it. Equality covers id, text and data, which lets whole vectors of events be compared
// in one expectation.
struct Event {
    int id;
    std::string text;
    intptr_t data;
    bool operator==(const Event& o) const { return id == o.id && text == o.text && data == o.data; }
};

// gtest finds this by argument lookup, so it must stay in the same namespace as Event. Without it
// a failed vector comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << "{" << e.id << ", " << e.text << ", " << e.data << "}";
}

// Records what is broadcast while it is alive. The sink lambda captures this, so the destructor
// has to take the sink out before the lock and the vector are gone, and two recorders alive at
// once would replace each other's sink.
class Events {
public:
    Events()
    {
        FeedBroadcast::SetSink([this](const UIEvent& event) {
            std::lock_guard<std::mutex> hold(lock_);
            events_.push_back({event.id, event.text, event.data});
        });
    }
    ~Events() { FeedBroadcast::SetSink(nullptr); }
    // Swapping under the lock empties the record as it is read, so each call yields only the
    // events broadcast since the previous one.
    std::vector<Event> Take()
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<Event> taken;
        taken.swap(events_);
        return taken;
    }

private:
    std::mutex lock_;
    std::vector<Event> events_;
};

// Builds the outer JSON object whose content member is itself JSON held as a string: {"a":1}
// becomes {"content":"{\"a\":1}"}. The inner text must be escaped or its quotes would end the
// outer string early.
std::string Envelope(const std::string& inner) { return "{\"content\":\"" + JsonEscape(inner) + "\"}"; }

class BrisvaneStompTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The function-local static makes the string table load once per process, even if the
        // suite is set up again.
        static bool loaded = LoadMediaStrings();
        ASSERT_TRUE(loaded);
    }
    // A fixture member, so it is built before a test body runs and destroyed after the clients
    // local to that body. Whatever a client broadcasts while it is being destroyed still finds the
    // sink in place.
    Events events;
};

// Its trading session of 1 comes back as the data of event 46 in the expectations below.
const std::string kLiveQuote =
    Envelope(R"({"bullBearRefPx":"110,90,100","tradingSession":1,"match":"100,5,6,101,20240115091500,99,101,1"})");

TEST_F(BrisvaneStompTest, StockRoutesEachKindToItsFieldAndEvent)
{
    // The destinations come from the string table: check the words this
    // routing relies on before using them.
    ASSERT_EQ(StringPreset::GetString(4101), "/topic/stock.");
    // The K-bar cases append an interval to this ten-character text, for example "15" or "60", to
    // form their destinations.
    ASSERT_EQ(StringPreset::GetString(3201).size(), 10u);

    // id, destination and body go in. symbol is the key the object must be found under afterwards,
    // event is the single broadcast expected, and stored looks into the object. The symbol may
    // differ from the id: a match list arriving as sub-9999 whose body names 2317 must land in
    // 2317 and be announced as sub-2317.
    struct Case {
        const char* name;
        std::string id;
        std::string destination;
        std::string body;
        std::string symbol;
        Event event;
        std::function<bool(BrisvaneStock&)> stored;
    };
    const std::string kb = StringPreset::GetString(3201);
    // The last rows are the edges. The id "su" is shorter than the "sub-" prefix and gives an
    // empty symbol, as does a match list that names no stock. A symbol with no closing quote runs
    // to the end of the body, giving 2454. An interval of 2 is still announced as event 51, but
    // its text is kept neither under 2 nor under 1.
    const Case cases[] = {
        {"live quote", "sub-2330", "/topic/stock.2330", kLiveQuote, "2330", {46, "sub-2330", 1},
         [](BrisvaneStock& s) { return s.Match() == "100,5,6,101,20240115091500,99,101,1" && s.TradingSession() == 1; }},
        {"match list names its stock", "sub-9999", StringPreset::GetString(4103),
         R"({"exchange":"TWSE","symbol":"2317","match":["1,2,3,4,20240115091500,5,6,7"])", "2317",
         {47, "sub-2317", 0}, [](BrisvaneStock& s) { return !s.IsRawEmpty() && s.MergeCount() == 0; }},
        {"average volume", "sub-2330", StringPreset::GetString(4104), "4321.5", "2330", {46, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.AuxText() == "4321.5"; }},
        {"minute K-bars", "sub-2330", "/topic/mk", R"({"kbars":[]})", "2330", {50, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.MinuteKBarsText() == R"({"kbars":[]})"; }},
        {"sell/buy names its stock", "sub-2330", StringPreset::GetString(4111),
         R"({"symbol":"2317","sell":"5","buy":"7","total":"12"})", "2317", {48, "sub-2317", 0},
         [](BrisvaneStock& s) { return s.Buy() == "7" && s.Sell() == "5" && s.Total() == "12"; }},
        {"sell/buy as a JSON writer spaces it", "sub-2330", StringPreset::GetString(4111),
         "{\"symbol\": \"2317\", \"sell\": \"5\", \"buy\": \"7\", \"total\": \"12\"}", "2317",
         {48, "sub-2317", 0}, [](BrisvaneStock& s) { return s.Buy() == "7" && s.Total() == "12"; }},
        {"flow minutes", "sub-2330", StringPreset::GetString(3211), "[flow]", "2330", {52, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.GetExtraMinuteText() == "[flow]"; }},
        {"15-minute K-bars", "sub-2330", kb + "15", "k15", "2330", {51, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.GetKBarsText(15) == "k15"; }},
        {"60-minute K-bars", "sub-2330", kb + "60", "k60", "2330", {51, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.GetKBarsText(60) == "k60" && s.GetKBarsText(15).empty(); }},
        {"an interval nobody keeps", "sub-2330", kb + "2", "k2", "2330", {51, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.GetKBarsText(2).empty() && s.GetKBarsText(1).empty(); }},
        {"day candles", "sub-2330", StringPreset::GetString(3202), "c1", "2330", {53, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.CandleText(1) == "c1"; }},
        {"week candles", "sub-2330", StringPreset::GetString(3203), "c2", "2330", {54, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.CandleText(2) == "c2"; }},
        {"month candles", "sub-2330", StringPreset::GetString(3204), "c3", "2330", {55, "sub-2330", 0},
         [](BrisvaneStock& s) { return s.CandleText(3) == "c3"; }},
        {"short id", "su", "/topic/stock.x", kLiveQuote, "", {46, "sub-", 1},
         [](BrisvaneStock& s) { return !s.IsEmpty(); }},
        {"match list without a symbol", "sub-2330", StringPreset::GetString(4103), R"({"match":[]})", "",
         {47, "sub-", 0}, [](BrisvaneStock& s) { return !s.IsRawEmpty(); }},
        {"symbol without its closing quote", "sub-2330", StringPreset::GetString(4111), "{\"symbol\":\"2454",
         "2454", {48, "sub-2454", 0}, [](BrisvaneStock& s) { return s.Buy().empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client for each case, so an object left by an earlier row can't satisfy a later
        // lookup.
        BrisvaneStockStomp client;
        client.Tick(0);
        client.OnMessage(c.id, c.destination, c.body);
        // A message waits until a tick applies it, so the checks have to come after this call.
        client.Tick(0);
        // Comparing with a one-element vector fails on an extra event as well as on a missing one.
        EXPECT_EQ(events.Take(), std::vector<Event>{c.event});
        auto* stock = static_cast<BrisvaneStock*>(client.FindSubscription(c.symbol));
        // ASSERT leaves the whole test, not just this round of the loop, because the lines below
        // dereference the pointer.
        ASSERT_NE(stock, nullptr);
        // Lookup uses the bare symbol while the object's key carries the prefix: 2330 against
        // sub-2330.
        EXPECT_EQ(stock->Key(), "sub-" + c.symbol);
        EXPECT_TRUE(c.stored(*stock));
    }
}

TEST_F(BrisvaneStompTest, HandOversWaitForTheNextTick)
{
    BrisvaneStockStomp client;
    EXPECT_EQ(BrisvaneStockStomp::Instance(), &client);
    client.OnMessage("sub-2330", "/topic/stock.2330", kLiveQuote);
    client.OnMessage("sub-2330", StringPreset::GetString(4104), "12");
    // Before the tick there is neither an object nor an event; OnMessage has only queued the two
    // messages.
    EXPECT_EQ(client.FindSubscription("2330"), nullptr);
    EXPECT_TRUE(events.Take().empty());
    client.Tick(0);
    // Applied in arrival order, one object for both.
    EXPECT_EQ(events.Take(), (std::vector<Event>{{46, "sub-2330", 1}, {46, "sub-2330", 0}}));
    auto* stock = static_cast<BrisvaneStock*>(client.FindSubscription("2330"));
    ASSERT_NE(stock, nullptr);
    EXPECT_FALSE(stock->IsEmpty());
    EXPECT_EQ(stock->AuxText(), "12");
    // Losing the subscriptions deletes the object; the next hand-over makes a new one.
    client.ClearSubscriptions();
    client.Tick(0);
    EXPECT_EQ(client.FindSubscription("2330"), nullptr);
    client.OnMessage("sub-2330", StringPreset::GetString(4104), "13");
    client.Tick(0);
    // Looked up again, since the earlier pointer refers to the object that was deleted.
    stock = static_cast<BrisvaneStock*>(client.FindSubscription("2330"));
    ASSERT_NE(stock, nullptr);
    // An average volume alone leaves the object empty. The old object held a live quote and was
    // not empty, so this also shows that nothing was carried over.
    EXPECT_TRUE(stock->IsEmpty());
    EXPECT_EQ(stock->AuxText(), "13");
}

// Here an object is found by its destination, while its key and the event text are the message id.
// The destination from string 3012 announces event 44, the MXF one event 43.
TEST_F(BrisvaneStompTest, FuturesRouteByDestination)
{
    BrisvaneFutureStomp client;
    const std::string main = StringPreset::GetString(3012);
    ASSERT_FALSE(main.empty());
    const std::string other = "/topic/futures.current.MXF";
    client.OnMessage(main, main, Envelope(R"({"match":"17000,3,4,17001,20240115091500,16999,17001","spread":"12"})"));
    client.OnMessage("sub-x", other, Envelope(R"([{"date":"20240115","hhmm":"0901","close":5}])"));
    // The same minute on the next day. Both bars must be in the object at the end, so the second
    // message adds to the first instead of replacing it.
    client.OnMessage("sub-x", other, Envelope(R"([{"date":"20240116","hhmm":"0901","close":6}])"));
    client.Tick(0);
    EXPECT_EQ(events.Take(), (std::vector<Event>{{44, main, 0}, {43, "sub-x", 0}, {43, "sub-x", 0}}));
    auto* future = static_cast<SubscribedFuture*>(client.FindSubscription(main));
    ASSERT_NE(future, nullptr);
    // Starts at 0, so the 12 checked below can only have come from the message.
    float spread = 0;
    EXPECT_TRUE(future->GetSpread(spread));
    EXPECT_FLOAT_EQ(spread, 12);
    auto* mxf = static_cast<SubscribedFuture*>(client.FindSubscription(other));
    ASSERT_NE(mxf, nullptr);
    EXPECT_EQ(mxf->Key(), "sub-x");
    ASSERT_EQ(mxf->KBars().size(), 2u);
}

TEST_F(BrisvaneStompTest, MinuteKBarsAreKeptPerSubscription)
{
    BrisvaneStockMinuteKBarStomp client;
    std::string id;
    // An empty second argument is refused, and the tick below then finds nothing to connect for.
    EXPECT_FALSE(client.Subscribe("5", "", id));
    // Nothing subscribed: no connection is even attempted.
    client.Tick(0);
    EXPECT_EQ(client.GetState(), KezStompClient::kIdle);
    EXPECT_EQ(client.SocketCount(), 0u);

    const std::string bars = Envelope(R"({"kbars":[{"date":"20240115","hhmm":"0905","close":1}]})");
    client.OnMessage("sub-mk.5.2330", "/topic/mk5.2330", bars);
    // The same bar again. It is announced a second time and counted again in Bars(), so this
    // client does not drop duplicates.
    client.OnMessage("sub-mk.5.2330", "/topic/mk5.2330", bars);
    client.OnMessage("sub-se-in-mk.1.001", "/topic/securitiesIndex.mk1.001", bars);
    client.OnMessage("nodots", "", bars);
    // No tick comes between the messages and this check, because this client announces at once.
    // The event data is the number between the dots of the id: 5 from sub-mk.5.2330, 1 from
    // sub-se-in-mk.1.001, and 0 when there are no dots.
    EXPECT_EQ(events.Take(), (std::vector<Event>{{50, "sub-mk.5.2330", 5},
                                                 {50, "sub-mk.5.2330", 5},
                                                 {50, "sub-se-in-mk.1.001", 1},
                                                 {50, "nodots", 0}}));
    // Found by the full id, unlike the stock client, which looks up the bare symbol.
    auto* kbars = static_cast<BrisvaneKBars*>(client.FindSubscription("sub-mk.5.2330"));
    ASSERT_NE(kbars, nullptr);
    EXPECT_EQ(kbars->Bars().size(), 2u);
    EXPECT_EQ(kbars->Key(), "sub-mk.5.2330");
}

TEST_F(BrisvaneStompTest, HandOversFromWorkersAreAppliedOnTheTickingThread)
{
    BrisvaneStockStomp stocks;
    BrisvaneFutureStomp futures;
    constexpr int kWorkers = 4;
    constexpr int kEach = 150;
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    const std::string matchList = StringPreset::GetString(4103);
    const std::string sellBuy = StringPreset::GetString(4111);
    for (int w = 0; w < kWorkers; ++w) {
        // w is captured by value because the loop changes it while the workers run. Everything
        // else is shared by reference and has to outlive the joins below.
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                std::string symbol = std::to_string(2330 + (i % 3));
                // Shifting by w gives each symbol all three kinds, each from different workers.
                // 2330 comes up when i % 3 is 0, so workers 0 and 3 send it quotes, worker 1 match
                // lists and worker 2 sell/buy figures.
                switch ((w + i) % 3) {
                case 0:
                    stocks.OnMessage("sub-" + symbol, "/topic/stock." + symbol, kLiveQuote);
                    break;
                case 1:
                    stocks.OnMessage("sub-" + symbol, matchList,
                                     R"({"symbol":")" + symbol + R"(","match":["100,1,1,1,20240115091500,1,1,)" +
                                         std::to_string(i) + "\"]");
                    break;
                default:
                    stocks.OnMessage("sub-" + symbol, sellBuy, R"({"symbol":")" + symbol + R"(","buy":"1","sell":"2"})");
                }
                futures.OnMessage("f", "/topic/futures.current.TXF",
                                  Envelope(R"({"match":"1,2,3,4,20240115091500,5,6","spread":"1"})"));
            }
            // Counted after the worker's last message, so once the ticking loop sees all four,
            // everything has been handed over, though not necessarily applied.
            done++;
        });
    }
    // The main thread ticks and reads the objects meanwhile, as screens do.
    size_t seen = 0;
    double bull = 0, bear = 0, reference = 0;
    int buy = 0, sell = 0;
    // Runs between ticks on the ticking thread and looks each object up afresh. A lookup gives
    // null until the first message for that symbol has been applied.
    auto readAll = [&] {
        for (const char* symbol : {"2330", "2331", "2332"}) {
            if (auto* stock = static_cast<BrisvaneStock*>(stocks.FindSubscription(symbol))) {
                stock->GetBullBearRef(bull, bear, reference);
                stock->GetBuySell(buy, sell);
                stock->MergeMatches();
                seen += stock->GetRows().size();
            }
        }
        if (auto* future = static_cast<SubscribedFuture*>(futures.FindSubscription("/topic/futures.current.TXF"))) {
            float spread = 0;
            future->GetSpread(spread);
        }
    };
    while (done.load() < kWorkers) {
        stocks.Tick(0);
        futures.Tick(0);
        readAll();
    }
    for (auto& worker : workers)
        worker.join();
    // Messages that arrived after the loop's last tick are still waiting, so one more tick is
    // needed before counting.
    stocks.Tick(0);
    futures.Tick(0);
    readAll();
    std::vector<Event> all = events.Take();
    // Each of the 4 x 150 rounds hands over one stock and one futures message, so 1200 events. The
    // exact count shows that none is lost, doubled or merged with another.
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * kWorkers * kEach));
    int stockEvents = 0;
    // 46, 47 and 48 are the events of the three kinds the workers send to the stock client, 600 in
    // all.
    for (const Event& e : all)
        stockEvents += e.id == 46 || e.id == 47 || e.id == 48;
    EXPECT_EQ(stockEvents, kWorkers * kEach);
    auto* stock = static_cast<BrisvaneStock*>(stocks.FindSubscription("2330"));
    ASSERT_NE(stock, nullptr);
    EXPECT_TRUE(stock->GetBuySell(buy, sell));
    EXPECT_EQ(buy, 1);
}

// A watch list subscribes the stock of every row; only the stocks a screen
// shows keep their trades. The others' rows stay empty however long the feed
// runs, a stock no longer shown gives its rows back, and an object made after
// the follow (a reconnect) keeps trades from its first quote.
TEST_F(BrisvaneStompTest, OnlyFollowedStocksKeepTheirTrades)
{
    // Holds the time at 10:00 in Taiwan on the day the quotes carry. Declared before the client,
    // it is destroyed after it, and the destructor gives back the real clock even if the test ends
    // early.
    struct ManualClock {
        ManualClock()
        {
            Clock::SetManual(true);
            Clock::SetUtcSeconds(TaiwanSeconds(2024, 1, 15, 10, 0));
        }
        ~ManualClock() { Clock::SetManual(false); }
    } clock;
    BrisvaneStockStomp client;
    // Runs on across calls to feed, so each round has a later time and a new last field: round 1
    // is 09:00:01, round 600 is 09:10:00, and the final round, 1350, is 09:22:30.
    int serial = 0;
    auto feed = [&](std::vector<std::string> symbols, int count) {
        for (int i = 0; i < count; ++i) {
            ++serial;
            char match[80];
            std::snprintf(match, sizeof match, "100,1,1,101,20240115%02d%02d%02d,99,101,%d", 9 + serial / 3600,
                          (serial / 60) % 60, serial % 60, serial);
            for (const std::string& symbol : symbols)
                client.OnMessage("sub-" + symbol, "/topic/stock." + symbol,
                                 Envelope(std::string(R"({"tradingSession":0,"match":")") + match + "\"}"));
            client.Tick(0);
        }
    };
    auto rows = [&](const std::string& symbol) {
        auto* stock = static_cast<BrisvaneStock*>(client.FindSubscription(symbol));
        // A missing object gives the largest size_t, so it can't be mistaken for an object with no
        // rows.
        return stock ? stock->GetRows().size() : size_t(-1);
    };
    auto room = [&](const std::string& symbol) {
        auto* stock = static_cast<BrisvaneStock*>(client.FindSubscription(symbol));
        // Capacity rather than size, because a cleared vector keeps its memory. Zero here means
        // the rows were never stored or their memory was given back.
        return stock ? stock->GetRows().capacity() : size_t(-1);
    };

    FollowedTrades page;
    // Followed before any quote has arrived, so the stock has no object yet.
    page.Set("2330");
    feed({"2330", "2317"}, 600);
    EXPECT_EQ(rows("2330"), 600u);
    EXPECT_EQ(room("2317"), 0u);
    // Another stock and back before the next tick: the trades stay.
    page.Set("2317");
    page.Set("2330");
    client.Tick(0);
    EXPECT_EQ(rows("2330"), 600u);
    {
        FollowedTrades window;
        // A second follower of the same stock. The count is static and covers all followers, and
        // Set moves this one from its old stock to the new one, so 2330 goes from 2 to 1 while the
        // page still holds it.
        window.Set("2330");
        EXPECT_EQ(BrisvaneStockStomp::Followers("2330"), 2);
        window.Set("2317");
        EXPECT_EQ(BrisvaneStockStomp::Followers("2330"), 1);
        EXPECT_EQ(BrisvaneStockStomp::Followers("2317"), 1);
        feed({"2330", "2317"}, 100);
        // Only the quotes since the follow. The 600 fed to 2317 earlier were not kept and do not
        // come back, while 2330 goes on from 600 to 700.
        EXPECT_EQ(rows("2317"), 100u);
        EXPECT_EQ(rows("2330"), 700u);
    }
    // Leaving the block destroyed the window, which ended its follow.
    EXPECT_EQ(BrisvaneStockStomp::Followers("2317"), 0);
    // Rows are checked for being given back only after a tick, here and below.
    client.Tick(0);
    EXPECT_EQ(room("2317"), 0u);
    feed({"2330", "2317"}, 600);
    EXPECT_EQ(room("2317"), 0u);
    // 700 plus the 600 just fed: the window closing did not disturb the stock the page follows.
    EXPECT_EQ(rows("2330"), 1300u);

    // An empty symbol follows nothing and releases the stock held before.
    page.Set(std::string());
    EXPECT_EQ(BrisvaneStockStomp::Followers("2330"), 0);
    client.Tick(0);
    EXPECT_EQ(room("2330"), 0u);

    // The connection's objects go; the next quotes make new ones.
    page.Set("2454");
    client.ClearSubscriptions();
    client.Tick(0);
    feed({"2454", "2330"}, 50);
    EXPECT_EQ(rows("2454"), 50u);
    // The object for 2330 exists again, or this would be the largest size_t, but nobody follows
    // it, so it has stored nothing.
    EXPECT_EQ(room("2330"), 0u);
}

}  // namespace
