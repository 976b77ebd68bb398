// Candles, K-line history, quote details and warrants against the local
// stand-in services: request paths and bodies, the lists they fill, and what
// they hand to the stock and futures feeds.
#include "support/servicecenterfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "httptesting.h"
#include "source/frame/appconfig.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httpconnection.h"
#include "support/fakedevice.h"
#include "support/fakeinternet.h"
#include "support/sharedstandin.h"
#include "support/standinserver.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test here sends a GameCenter request to a local HTTP server and follows it to its end: the
// request the server recorded, the event posted to the UI, and the list or feed entry the reply
// filled. The fixture starts the two feeds and signs in before a test body runs, because the
// requests are refused without a token. Replies show up while PumpUntil turns the UI manager and
// the feeds over, so a test waits on a collected event before it looks at a list. UI events gather
// in seen, feed broadcasts in feedEvents, and both waits are cumulative. A scripted reply replaces
// the server's own for one path, which is how failures and odd rows are produced.
const char kDeviceId[] = "3f2a9c1e-77b4-4d0a-9e51-0c6b2d8f4a10";
// Ends with a slash, so paths are appended without a leading one: kApi plus "api/stock/match"
// gives "/kez2-api/api/stock/match".
const char kApi[] = "/kez2-api/";

// A copy of what the broadcast sink received. The text tells the subscriptions apart, such as
// "sub-2330" for a stock or "CDF" for a future.
struct FeedEvent {
    int id;
    std::string text;
};

// A signed-in client with both feeds alive. It owns the fakes, the feeds and the collected
// broadcasts; center, services, context and seen come from the base fixture.
class GameCenterQuotesTest : public ServiceCenterFixture {
protected:
    // The order matters: the feeds must exist before SignIn, which pumps them, and the sink is set
    // before the first request so that no broadcast of the test is missed.
    void SetUp() override
    {
        ServiceCenterFixture::SetUp();
        // A skip or a fatal assertion in the base set-up returns from that function alone, so it
        // has to be checked here before services is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string reply;
        // Many tests expect exactly one request of a path, so records left over from an earlier
        // test would break their counts.
        services->Control("POST", "management/reset", "{}", reply);
        // The fakes are passed by address and are members of this fixture, which is why TearDown
        // puts nulls back before they are destroyed.
        GameCenter::SetPlatformServices(&internet, &device);
        stockFeed = std::make_unique<BrisvaneStockStomp>();
        futureFeed = std::make_unique<BrisvaneFutureStomp>();
        // The lambda captures this, so it must not outlive the fixture; TearDown removes it first.
        // Writer and readers of feedEvents take the same lock.
        FeedBroadcast::SetSink([this](const UIEvent& event) {
            std::lock_guard<std::mutex> guard(feedLock);
            feedEvents.push_back({event.id, event.text});
        });
        SignIn();
    }
    // The feeds go through the base class's hook instead of the destructor, so they are gone
    // before the fixture's members are taken down.
    void TearDownClients() override
    {
        stockFeed.reset();
        futureFeed.reset();
    }
    // The sink is removed first because it writes into this object. The platform fakes stay in
    // place until the base class has finished its own tear-down.
    void TearDown() override
    {
        FeedBroadcast::SetSink(nullptr);
        ServiceCenterFixture::TearDown();
        GameCenter::SetPlatformServices(nullptr, nullptr);
    }

    // Signs in and waits for the data-centre token.
    void SignIn()
    {
        // A failed ASSERT leaves just SignIn, but as a fatal failure during SetUp it also keeps
        // the test body from running.
        ASSERT_TRUE(center->Login("demo01", "secret88"));
        ASSERT_TRUE(PumpUntil([this] {
            // PumpUntil updates the UI manager and the feeds but not center, so in login state 2
            // the condition itself drives center->Update until the token is there.
            if (GameCenter::GetLoginState() == 2)
                center->Update(0.016f);
            return !GameCenter::GetToken().empty();
        }));
        // Events of the sign-in are dropped, so a test's counts start at zero.
        seen.clear();
    }

    // Runs one round of updates before the first look at the condition, so work that is already
    // waiting gets handled. Returns false when the rounds run out; callers wrap it in ASSERT_TRUE
    // to stop there.
    template <class Condition>
    bool PumpUntil(Condition condition)
    {
        // 4000 rounds with a 5 ms sleep make a wait of at least 20 seconds before giving up.
        for (int i = 0; i < 4000; ++i) {
            // Each round moves UI time on by 16 ms but sleeps for 5, so the full 4000 rounds cover
            // 64 seconds of UI time.
            context->GetUIManager()->Update(0.016f);
            stockFeed->Tick(0);
            futureFeed->Tick(0);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Adds the comparison's result as 0 or 1. It counts since the last seen.clear(), not since the
    // last wait.
    int Count(int id)
    {
        int n = 0;
        for (const SeenEvent& e : seen)
            n += e.id == id;
        return n;
    }
    // Unlike the context's own wait, this one also ticks the feeds, which
    // some replies are handed to.
    bool WaitForEvent(int id, int count = 1)
    {
        // The count is a running total: a test that has already received one candle event asks for
        // 2 to wait for the next one, or clears seen first.
        return PumpUntil([&] { return Count(id) >= count; });
    }
    // Looks through the whole history, which the tests do not clear, so a broadcast that came
    // earlier satisfies it at once. The lock is taken inside the condition and let go between
    // rounds; holding it across the pump would block a sink called from there.
    bool WaitForFeedEvent(int id, const std::string& text)
    {
        return PumpUntil([&] {
            std::lock_guard<std::mutex> guard(feedLock);
            for (const FeedEvent& e : feedEvents)
                if (e.id == id && e.text == text)
                    return true;
            return false;
        });
    }
    BrisvaneStock* Stock(const std::string& symbol)
    {
        // An unchecked downcast of what the feed holds for the symbol. Casting a null pointer
        // gives null, so tests can compare the result with nullptr to show that nothing was handed
        // over.
        return static_cast<BrisvaneStock*>(stockFeed->FindSubscription(symbol));
    }
    // The recorded requests of that path under the data-centre base (waits for one).
    std::vector<StandinServer::Record> Requests(const std::string& path, int minimum = 1)
    {
        // Pass a higher minimum when the same path is requested again, or the call could return
        // with the first record alone.
        return services->Requests(kApi + path, 20.0, minimum);
    }

    // Members are destroyed in reverse order, so the fakes outlive the feeds declared below them.
    FakeDevice device{kDeviceId};
    FakeInternet internet;
    std::unique_ptr<BrisvaneStockStomp> stockFeed;
    std::unique_ptr<BrisvaneFutureStomp> futureFeed;
    // Guards feedEvents. It is not recursive, so it must not be held while pumping.
    std::mutex feedLock;
    std::vector<FeedEvent> feedEvents;
};

// ---- candles ----

TEST_F(GameCenterQuotesTest, DailyCandlesFillTheListAndNameTheirSymbol)
{
    // The last argument picks the destination: false keeps the candles in GameCenter's own list,
    // true hands them to the stock feed, as a later test does.
    ASSERT_TRUE(center->RequestCandles("2330", 999, false, false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCandles));
    // value is the result code: 0 here, the HTTP status or an error constant in the failure test.
    EXPECT_EQ(Last(GameCenter::kMsgCandles)->value, 0);
    EXPECT_EQ(Last(GameCenter::kMsgCandles)->data, 1);
    auto requests = Requests("api/data/BU1-10001a/2330/999");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer " + GameCenter::GetToken());

    // A reference to the list GameCenter keeps for this period, not a copy; the next kept reply
    // for the period changes it.
    GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
    ASSERT_EQ(list.Count(), 999);
    EXPECT_EQ(center->CandleSymbol(GameCenter::kCandleDay), "2330");
    for (uint32_t i = 0; i < 999; ++i) {
        RefPtr<GameCenter::CandleChartData> candle = list.Get(i);
        ASSERT_TRUE(candle);
        // Keys are dates of eight digits, such as "20261211". Using ASSERT in the loop stops at
        // the first bad candle instead of reporting up to 999 of them.
        ASSERT_EQ(candle->key.size(), 8u) << i;
        ASSERT_GT(candle->open, 0.0f) << i;
        ASSERT_GE(candle->high, candle->low) << i;
        ASSERT_GT(candle->volume, 0) << i;
    }
    // Index 998 is the last of the 999 candles, so this fixes the end of the list at which the
    // date "20261211" sits.
    EXPECT_EQ(list.Get(998)->key, "20261211");
    // Each period has its own list and symbol; a daily reply must leave the weekly pair untouched.
    EXPECT_EQ(center->CandleList(GameCenter::kCandleWeek).Count(), 0);
    EXPECT_TRUE(center->CandleSymbol(GameCenter::kCandleWeek).empty());
}

TEST_F(GameCenterQuotesTest, CandlePathsBySymbolAndPeriod)
{
    // May 2025 in Taiwan for the daily index-futures path.
    Clock::SetManual(true);
    // The "TX202505" part of the first expected path is built from the year and month of this
    // time, so the clock has to be set before the request is made.
    Clock::SetUtcSeconds(int64_t(1747000000));  // 2025-05-11 21:46 UTC, 05-12 in Taiwan
    struct Case {
        const char* symbol;
        int period;
        int count;
        const char* path;
    };
    // Symbols are matched exactly: "TXF" and "TXFF" go to futures data, while lowercase "txf" is
    // treated like any stock and stays in the path as written. "TXF" names the month's contract
    // for daily candles but "ZTXA" for weekly and monthly ones. The count is the last part of the
    // path.
    const Case cases[] = {
        {"TXF", GameCenter::kCandleDay, 999, "api/data/BU25-304988a/TX202505/999"},
        {"TXF", GameCenter::kCandleWeek, 999, "api/data/BU25-304989a/ZTXA/999"},
        {"TXF", GameCenter::kCandleMonth, 60, "api/data/BU25-304990a/ZTXA/60"},
        {"TXFF", GameCenter::kCandleDay, 999, "api/data/BU1-10025a/TX/999"},
        {"TXFF", GameCenter::kCandleMonth, 999, "api/data/BU1-10027a/TX/999"},
        {"txf", GameCenter::kCandleDay, 999, "api/data/BU1-10001a/txf/999"},
        {"2330", GameCenter::kCandleWeek, 999, "api/data/BU1-12181a/2330/999"},
        {"2330", GameCenter::kCandleMonth, 999, "api/data/BU1-12179a/2330/999"},
    };
    int sent = 0;
    for (const Case& c : cases) {
        // The period decides the method: RequestCandles for days, RequestCandlesB for weeks and
        // RequestCandlesA for months.
        bool ok = c.period == GameCenter::kCandleDay    ? center->RequestCandles(c.symbol, c.count, false, false)
                  : c.period == GameCenter::kCandleWeek ? center->RequestCandlesB(c.symbol, c.count, false, false)
                                                        : center->RequestCandlesA(c.symbol, c.count, false, false);
        ASSERT_TRUE(ok) << c.path;
        ++sent;
        // Waits for the server to record this request before the next is sent. Each path in the
        // table is different, so one record per path is exact.
        EXPECT_EQ(Requests(c.path).size(), 1u) << c.path;
    }
    // One event is posted per request, eight in all, and they are counted together because the
    // three periods share one message id.
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCandles, sent));
    for (const SeenEvent& e : seen)
        if (e.id == GameCenter::kMsgCandles) {
            EXPECT_EQ(e.value, 0);
        }
    // Futures rows are read with their own layouts: every candle has its prices.
    RefPtr<GameCenter::CandleChartData> first = center->CandleList(GameCenter::kCandleMonth).Get(0);
    // Several cases fill the monthly list, so the check asks for a price above zero and not for a
    // certain row.
    ASSERT_TRUE(first);
    EXPECT_GT(first->close, 0.0f);

    // Refused without a symbol or a token: nothing sent, nothing posted.
    EXPECT_FALSE(center->RequestCandles("", 999, false, false));
    // This takes the token away. The calls below pass a valid symbol where they take one, so the
    // missing token is what refuses them.
    GameCenter::ResetProcessState();
    EXPECT_FALSE(center->RequestCandlesB("2330", 999, false, false));
    EXPECT_FALSE(center->RequestKLineHistory(5, "2330", 0, false));
    EXPECT_FALSE(center->RequestWarrantMoneyFlowAll());
}

TEST_F(GameCenterQuotesTest, HandedOverCandlesReachTheStockFeed)
{
    // Two candles go to the kept list first, so that the three handed over later can be told from
    // them by number.
    ASSERT_TRUE(center->RequestCandles("2330", 2, false, false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCandles));
    // Without this the next wait would be satisfied by the first reply's event.
    seen.clear();
    ASSERT_TRUE(center->RequestCandles("2330", 3, false, true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCandles));
    EXPECT_EQ(Last(GameCenter::kMsgCandles)->data, 1);
    // The UI event is posted for a handed-over reply too, but the stock's text is ready only once
    // the feed has broadcast, so both are awaited.
    ASSERT_TRUE(WaitForFeedEvent(53, "sub-2330"));
    // The kept list is the earlier reply's.
    EXPECT_EQ(center->CandleList(GameCenter::kCandleDay).Count(), 2);

    BrisvaneStock* stock = Stock("2330");
    ASSERT_NE(stock, nullptr);
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(stock->CandleText(1))) << stock->CandleText(1);
    int bars = 0;
    // An array shows up as repeated children of the same name. FindNextChild goes on from root's
    // last FindChild, so another search on root inside the loop would disturb the walk.
    for (MarkupNode* bar = root.FindChild("kbars"); bar; bar = root.FindNextChild()) {
        ++bars;
        // The members are checked by position: six per bar, with the date first and the volume
        // last.
        ASSERT_EQ(bar->ChildCount(), 6u);
        EXPECT_EQ(bar->ChildAt(0).Name(), "date");
        EXPECT_EQ(bar->ChildAt(5).Name(), "volume");
    }
    EXPECT_EQ(bars, 3);
}

TEST_F(GameCenterQuotesTest, FailedCandlesKeepTheList)
{
    // Five candles of another symbol give the list a content that a failed reply could be seen to
    // damage.
    ASSERT_TRUE(center->RequestCandles("2330", 5, false, false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCandles));
    ASSERT_TRUE(services->ScriptReply(std::string(kApi) + "api/data/BU1-10001a/2317/999",
                                        R"({"status": 500, "body": "{}"})"));
    ASSERT_TRUE(center->RequestCandles("2317", 999, false, false));
    // The first request's event is still in seen, so the failure is the second.
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCandles, 2));
    EXPECT_EQ(Last(GameCenter::kMsgCandles)->value, 500);
    // The list and its symbol stay as a pair: after a failed request for "2317" both still
    // describe "2330".
    EXPECT_EQ(center->CandleList(GameCenter::kCandleDay).Count(), 5);
    EXPECT_EQ(center->CandleSymbol(GameCenter::kCandleDay), "2330");

    // A reply that is not JSON.
    ASSERT_TRUE(services->ScriptReply(std::string(kApi) + "api/data/BU1-10001a/2317/999",
                                        R"({"status": 200, "body": "<html>"})"));
    ASSERT_TRUE(center->RequestCandles("2317", 999, false, false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCandles, 3));
    // The HTTP status was 200, so the error has to come from parsing. The constant takes the
    // status's place in value.
    EXPECT_EQ(Last(GameCenter::kMsgCandles)->value, GameCenter::kErrorNotJson);
    EXPECT_EQ(center->CandleList(GameCenter::kCandleDay).Count(), 5);
}

// A sign-out lets the last stock's candles go, of every period, with the
// stock they were for: a chart after the next sign-in asks for its own.
TEST_F(GameCenterQuotesTest, SignOutDropsTheCandles)
{
    // Days and weeks are filled with different counts, 5 and 4, so a mix-up between the two lists
    // would show before the sign-out.
    ASSERT_TRUE(center->RequestCandles("2330", 5, false, false));
    ASSERT_TRUE(center->RequestCandlesB("2330", 4, false, false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCandles, 2));
    // Asserted before the sign-out; empty lists afterwards would prove nothing if they had been
    // empty all along.
    ASSERT_EQ(center->CandleList(GameCenter::kCandleDay).Count(), 5);
    ASSERT_EQ(center->CandleList(GameCenter::kCandleWeek).Count(), 4);
    ASSERT_EQ(center->CandleSymbol(GameCenter::kCandleDay), "2330");
    center->Logout();
    // The monthly list was not requested and is checked along with the others: a sign-out must
    // leave all three empty.
    for (int period : std::initializer_list<int>{GameCenter::kCandleDay, GameCenter::kCandleWeek, GameCenter::kCandleMonth}) {
        SCOPED_TRACE(period);
        EXPECT_EQ(center->CandleList(period).Count(), 0);
        EXPECT_EQ(center->CandleSymbol(period), "");
    }
}

// ---- minute history ----

TEST_F(GameCenterQuotesTest, KLineHistoryPaths)
{
    // recent above 0 asks a stock for that many recent entries and becomes the last part of the
    // path; 0 asks for the whole history. For the two futures symbols it does not appear in the
    // path, so "TXFF" with 3 ends in the interval 5.
    struct Case {
        int interval;
        const char* symbol;
        int recent;
        const char* path;
    };
    const Case cases[] = {
        {5, "2330", 3, "api/stock/mkRecently/5/2330/3"},
        {5, "2330", 0, "api/stock/mkHistory/5/2330"},
        {5, "TXFF", 3, "api/futures/txfMkAfterHoursHistory/5"},
        {15, "TXF", 0, "api/futures/txfMkHistory/15"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(center->RequestKLineHistory(c.interval, c.symbol, c.recent, false));
        EXPECT_EQ(Requests(c.path).size(), 1u) << c.path;
    }
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgKLineHistory, 4));
    EXPECT_EQ(Count(kMsgBusy), 4);  // the end of each, never a begin
}

TEST_F(GameCenterQuotesTest, KLineHistoryKeptPerIntervalWithItsSymbol)
{
    ASSERT_TRUE(center->RequestKLineHistory(15, "2330", 0, false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgKLineHistory));
    EXPECT_EQ(Last(GameCenter::kMsgKLineHistory)->value, 0);
    // data carries the interval, which tells apart the replies of requests that share this message
    // id.
    EXPECT_EQ(Last(GameCenter::kMsgKLineHistory)->data, 15);
    std::string symbol;
    // The text is kept as the raw JSON array, and the symbol it belongs to comes back through the
    // pointer, which may be left out.
    std::string text = center->GetKLineHistory(15, &symbol);
    EXPECT_EQ(symbol, "2330");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '[');
    EXPECT_TRUE(center->GetKLineHistory(5).empty());
    EXPECT_TRUE(center->GetKLineHistory(7).empty());

    // An interval the charts do not use is dropped, still with code 0.
    ASSERT_TRUE(center->RequestKLineHistory(7, "2330", 0, false));
    // The reply for interval 7 still posts its event, so a caller that waits for one is not left
    // hanging although nothing is stored.
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgKLineHistory, 2));
    EXPECT_EQ(Last(GameCenter::kMsgKLineHistory)->value, 0);
    EXPECT_EQ(Last(GameCenter::kMsgKLineHistory)->data, 7);
    EXPECT_TRUE(center->GetKLineHistory(7).empty());

    // Handed over: the feed stores it as the interval's K-bars.
    ASSERT_TRUE(center->RequestKLineHistory(5, "2317", 2, true));
    // With the last argument true the text goes to the feed and the store for interval 5 stays
    // empty, as the last line of the test checks.
    ASSERT_TRUE(WaitForFeedEvent(51, "sub-2317"));
    ASSERT_NE(Stock("2317"), nullptr);
    EXPECT_EQ(Stock("2317")->GetKBarsText(5)[0], '[');
    EXPECT_TRUE(center->GetKLineHistory(5).empty());
}

TEST_F(GameCenterQuotesTest, ClearingDropsEveryStoredHistoryAndPriceVolumeList)
{
    for (int interval : {5, 15})
        ASSERT_TRUE(center->RequestKLineHistory(interval, "2330", 0, false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgKLineHistory, 2));
    ASSERT_TRUE(center->RequestPriceVolumeSum("2330", false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgPriceVolumeSum));
    ASSERT_FALSE(center->GetKLineHistory(5).empty());
    ASSERT_FALSE(center->GetKLineHistory(15).empty());
    // At least one span has to hold data beforehand, or the empty lists after clearing would show
    // nothing.
    bool anyPriceVolume = false;
    for (int span = 0; span < GameCenter::kPriceVolumeSpans; ++span)
        anyPriceVolume = anyPriceVolume || !center->GetPriceVolumes(span).empty();
    ASSERT_TRUE(anyPriceVolume);

    // Histories and price volumes are cleared by separate calls; a caller that wants both gone has
    // to make both.
    center->ClearKLineHistories();
    center->ClearPriceVolumes();
    // Goes past the two intervals that were filled, so that clearing is also checked on ones that
    // were empty.
    for (int interval : {1, 3, 5, 15, 30, 60}) {
        // A starting text that must be overwritten: the call has to set the symbol to empty, not
        // leave the argument alone.
        std::string symbol = "unset";
        EXPECT_TRUE(center->GetKLineHistory(interval, &symbol).empty()) << interval;
        EXPECT_TRUE(symbol.empty()) << interval;
    }
    for (int span = 0; span < GameCenter::kPriceVolumeSpans; ++span)
        EXPECT_TRUE(center->GetPriceVolumes(span).empty()) << span;
}

TEST_F(GameCenterQuotesTest, MinuteKBarsGoToTheFeedOrReportTheFailure)
{
    ASSERT_TRUE(center->RequestMinuteKBars("2330", false));
    ASSERT_TRUE(WaitForFeedEvent(50, "sub-2330"));
    // rfind with position 0 can match at the start only, so this is a starts-with test that does
    // not search the rest of a long text.
    EXPECT_EQ(Stock("2330")->MinuteKBarsText().rfind("{\"kbars\":[", 0), 0u);
    // Success reports through the feed alone; the UI event exists for the failure.
    EXPECT_EQ(Count(GameCenter::kMsgMinuteKBarsFailed), 0);

    // The failure is scripted for a second symbol, so the stock that is already in the feed is not
    // involved.
    ASSERT_TRUE(services->ScriptReply(std::string(kApi) + "api/stock/mk/2317", R"({"status": 404, "body": ""})"));
    ASSERT_TRUE(center->RequestMinuteKBars("2317", false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgMinuteKBarsFailed));
    EXPECT_EQ(Last(GameCenter::kMsgMinuteKBarsFailed)->value, 404);
    // The end of the busy indicator comes first.
    EXPECT_EQ(seen.back().id, GameCenter::kMsgMinuteKBarsFailed);
    // At least one busy event for each of the two requests.
    EXPECT_GE(Count(kMsgBusy), 2);
}

TEST_F(GameCenterQuotesTest, SellBuyMinutesKeptAndHandedOver)
{
    ASSERT_TRUE(center->RequestSellBuyMinutes("2330"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgSellBuyMinutes));
    EXPECT_EQ(Last(GameCenter::kMsgSellBuyMinutes)->value, 0);
    EXPECT_EQ(Requests("api/kestrova/sellBuyMinutes/2330").size(), 1u);
    EXPECT_EQ(center->FundsNetFlowList().Count(), 30);
    RefPtr<GameCenter::FundsNetFlowData> first = center->FundsNetFlowList().Get(0);
    ASSERT_TRUE(first);
    // The key is the date followed by the time one minute on. The last test of the file shows the
    // step: "1000" becomes 1001.
    EXPECT_EQ(first->key, "202612110901");
    // This request takes no hand-over flag: one reply both fills the list and reaches the feed.
    ASSERT_TRUE(WaitForFeedEvent(52, "sub-2330"));
    EXPECT_FALSE(Stock("2330")->GetExtraMinuteText().empty());
}

// ---- quote details ----

TEST_F(GameCenterQuotesTest, SymbolListsPostTheirBodies)
{
    struct Case {
        const char* path;
        const char* body;
        int message;
    };
    const Case cases[] = {
        {"api/stock/match", R"({"symbols":["2330","2317"]})", GameCenter::kMsgQuoteMatch},
        {"api/stock/sellBuy", R"({"symbols":["2330","2317"]})", GameCenter::kMsgSellBuy},
        {"api/sc/disposalNoticeMatch", R"({"symbols":["2330","2317"]})", GameCenter::kMsgDisposalNotices},
    };
    std::vector<std::string> symbols = {"2330", "2317"};
    // The three requests are sent together and then checked by path and message id, so the order
    // in which they are answered does not matter.
    ASSERT_TRUE(center->RequestMatch(symbols, false));
    ASSERT_TRUE(center->RequestSellBuy(symbols, false));
    ASSERT_TRUE(center->RequestDisposalNotices(symbols));
    for (const Case& c : cases) {
        auto requests = Requests(c.path);
        ASSERT_EQ(requests.size(), 1u) << c.path;
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].body, c.body);
        // Looks for the media type inside the header, so a charset after it does not fail the
        // test.
        EXPECT_NE(requests[0].Header("Content-Type").find("application/json"), std::string::npos);
        ASSERT_TRUE(WaitForEvent(c.message)) << c.path;
        EXPECT_EQ(Last(c.message)->value, 0) << c.path;
    }
    ASSERT_EQ(center->MatchList().Count(), 2);
    // Looked up by symbol, so the order of the reply's rows is left open.
    RefPtr<GameCenter::StockMatch> match = center->MatchList().FindByKey("2317");
    ASSERT_TRUE(match);
    EXPECT_GT(match->lastPrice, 0.0f);
    EXPECT_GT(match->limitUpPrice, match->referencePrice);
    EXPECT_EQ(match->exchange, "TWSE");
    EXPECT_EQ(center->SellBuyList().Count(), 2);
    // The key of a disposal notice is not the bare symbol: "2317" is found under "D2317".
    RefPtr<GameCenter::DisposalReport> notice = center->DisposalList().FindByKey("D2317");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->images.size(), 1u);

    // An empty symbol list is refused before anything is sent. The stock futures request below
    // differs: it sends its empty list.
    EXPECT_FALSE(center->RequestMatch({}, false));
    EXPECT_FALSE(center->RequestDisposalNotices({}));
}

TEST_F(GameCenterQuotesTest, MatchDetailsReachTheStockFeed)
{
    ASSERT_TRUE(center->RequestMatchDetails("2330", "TWSE", false));
    ASSERT_TRUE(WaitForFeedEvent(47, "sub-2330"));
    BrisvaneStock* stock = Stock("2330");
    ASSERT_NE(stock, nullptr);
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(stock->Raw())) << stock->Raw().substr(0, 200);
    // The feed gets one JSON object with the exchange, the symbol and the match side by side.
    EXPECT_EQ(root.FindChild("exchange")->Value(), "TWSE");
    EXPECT_EQ(root.FindChild("symbol")->Value(), "2330");
    EXPECT_NE(root.FindChild("match"), nullptr);

    // The feed finds the stock by the reply's "symbol" member, written compactly.
    ASSERT_TRUE(services->ScriptReply(
        std::string(kApi) + "api/stock/sellBuy/2317",
        R"({"status": 200, "body": "{\"symbol\":\"2317\",\"sell\":10,\"buy\":30,\"total\":40}"})"));
    ASSERT_TRUE(center->RequestStockSellBuyDetail("2317", false));
    ASSERT_TRUE(WaitForFeedEvent(48, "sub-2317"));
    // The reply's number 30 is kept as text by the feed's stock.
    EXPECT_EQ(Stock("2317")->Buy(), "30");

    ASSERT_TRUE(center->RequestLastAverageVolume("2303", false));
    ASSERT_TRUE(WaitForFeedEvent(46, "sub-2303"));
    EXPECT_FALSE(Stock("2303")->AuxText().empty());

    // Failure: 163 with the code, nothing handed over.
    ASSERT_TRUE(services->ScriptReply(std::string(kApi) + "api/stock/matchDetails/1101",
                                        R"({"status": 401, "body": "{}"})"));
    ASSERT_TRUE(center->RequestMatchDetails("1101", "TWSE", false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgMatchDetailsFailed));
    EXPECT_EQ(Last(GameCenter::kMsgMatchDetailsFailed)->value, 401);
    // No subscription was made for "1101", which shows that the error body never reached the feed.
    EXPECT_EQ(Stock("1101"), nullptr);
}

TEST_F(GameCenterQuotesTest, StockFuturesQuotesGoToTheFuturesFeed)
{
    ASSERT_TRUE(center->RequestStockFuturesMatch({"CDF", "DHF"}, false));
    auto requests = Requests("api/futures/stockFuturesMatch");
    ASSERT_EQ(requests.size(), 1u);
    // The member is called "codes" here, where the stock requests send "symbols".
    EXPECT_EQ(requests[0].body, R"({"codes":["CDF","DHF"]})");
    ASSERT_TRUE(WaitForFeedEvent(43, "CDF"));
    ASSERT_TRUE(WaitForFeedEvent(43, "DHF"));
    // The futures feed keeps its subscriptions under the full topic, while the stock feed finds
    // them by the bare symbol. The broadcasts carry just the code.
    EXPECT_NE(futureFeed->FindSubscription("/topic/futures.current.CDF"), nullptr);

    ASSERT_TRUE(center->RequestStockFuturesMatch({}, false));
    // Asks for two records, because the first request already satisfies a minimum of one. The
    // empty list's request is the second of them.
    auto empty = Requests("api/futures/stockFuturesMatch", 2);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[1].body, R"({"codes":[]})");
}

TEST_F(GameCenterQuotesTest, PriceVolumeSumsAndLargeTradeGroups)
{
    ASSERT_TRUE(center->RequestPriceVolumeSum("2330", false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgPriceVolumeSum));
    EXPECT_EQ(Last(GameCenter::kMsgPriceVolumeSum)->value, 0);
    for (int span = 0; span < GameCenter::kPriceVolumeSpans; ++span) {
        std::vector<GameCenter::PriceVolume> list = center->GetPriceVolumes(span);
        // Every member of the reply is read: n prices, then their n volumes.
        EXPECT_FALSE(list.empty()) << span;
        for (const GameCenter::PriceVolume& entry : list) {
            EXPECT_GT(entry.volume, 0);
            EXPECT_GT(entry.price, 0.0f);
        }
    }
    // An index past the last span gives an empty list. The loop above found every valid span
    // filled, so 8 cannot be one of them.
    EXPECT_TRUE(center->GetPriceVolumes(8).empty());

    // Groups only for stocks of markets 1 and 2 in the stock table.
    StockPresetDB& stocks = StockPreset::Table();
    stocks.Clear();
    stocks.RegisterPrototype(new StockPreset);
    // Columns count from 0, so 2 is StockNo; lookups such as "2330" depend on it.
    stocks.SetKeyColumn(2);
    stocks.LoadFromText("id\ttype\tStockNo\tName\tIsListed\n1\t2\t2330\tA\t1\n2\t2\t6666\tB\t3\n", true);
    // "6666" is in the table with market 3 and "9999" is not in it at all; both are refused
    // without a request.
    EXPECT_FALSE(center->RequestSellBuyGroup("6666", false));
    EXPECT_FALSE(center->RequestSellBuyGroup("9999", false));
    ASSERT_TRUE(center->RequestSellBuyGroup("2330", false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgSellBuyGroup));
    EXPECT_EQ(Last(GameCenter::kMsgSellBuyGroup)->value, 0);
    GCArray<GameCenter::LargeTradingData>& list = center->LargeTradingList();
    ASSERT_EQ(list.Count(), 20);  // one item per minute, all four groups in it
    RefPtr<GameCenter::LargeTradingData> first = list.Get(0);
    EXPECT_EQ(first->key, "202612110901");
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(first->net[g], first->buy[g] - first->sell[g]) << g;
    stocks.Clear();
}

// ---- warrants ----

TEST_F(GameCenterQuotesTest, WarrantCandlesArriveReversed)
{
    // The same count as for a stock's candles, but warrants have a message and a list of their
    // own.
    ASSERT_TRUE(center->RequestWarrantCandles("712345", 999));
    EXPECT_EQ(Requests("api/data/BU1-10041a/712345/999").size(), 1u);
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgWarrantCandles));
    EXPECT_EQ(Last(GameCenter::kMsgWarrantCandles)->value, 0);
    GCArray<GameCenter::WarrantCandle>& list = center->WarrantCandleList();
    ASSERT_EQ(list.Count(), 999);
    // The reply runs newest first; the list runs oldest first.
    EXPECT_LT(list.Get(0)->key, list.Get(1)->key);
    EXPECT_EQ(list.Get(998)->key, "20261211");

    // An empty symbol is sent as it is.
    ASSERT_TRUE(center->RequestWarrantCandles("", 10));
    // The empty symbol leaves two slashes in a row in the path. RequestCandles, by contrast,
    // refuses an empty symbol.
    EXPECT_EQ(services->Requests(std::string(kApi) + "api/data/BU1-10041a//10", 20.0, 1).size(), 1u);
}

TEST_F(GameCenterQuotesTest, WarrantIssuesEnterTheStockTable)
{
    StockPresetDB& stocks = StockPreset::Table();
    stocks.Clear();
    stocks.RegisterPrototype(new StockPreset);
    stocks.SetKeyColumn(2);
    // Only the underlying stock is known at first, so a warrant found in the table later must have
    // come from the reply.
    stocks.LoadFromText("id\ttype\tStockNo\tName\tIsListed\n1\t2\t1194\tA\t1\n", true);
    ASSERT_TRUE(center->RequestWarrantIssues("1194"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgWarrantIssues));
    EXPECT_EQ(Last(GameCenter::kMsgWarrantIssues)->value, 0);
    GCArray<GameCenter::WarrantItem>& list = center->WarrantIssueList();
    ASSERT_EQ(list.Count(), 5);
    for (uint32_t i = 0; i < 5; ++i) {
        RefPtr<GameCenter::WarrantItem> item = list.Get(i);
        // Each warrant of the reply becomes a stock entry under its own key, with its name and the
        // warrant market, so it can be looked up like any stock.
        StockPreset* stock = StockPreset::Find(item->key);
        ASSERT_NE(stock, nullptr) << item->key;
        EXPECT_EQ(stock->Name, item->tsenm_c);
        EXPECT_EQ(stock->IsListed, StockPreset::kWarrantMarket);
    }
    // Adding the warrants must not change the market of the stock they are issued on.
    EXPECT_EQ(StockPreset::Find("1194")->IsListed, 1);

    ASSERT_TRUE(center->RequestWarrantMoneyFlowAll());
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgWarrantMoneyFlow));
    // The stand-in answers 60 listed stocks over the three size groups and 7
    // rows on the group pages' edges.
    EXPECT_EQ(center->WarrantMoneyFlowList().Count(), 67);
    auto flow = Requests("api/realtime/warrantMoneyFlowAll");
    // The 60 and 7 rows come from this single request without a query, not from one request per
    // group.
    ASSERT_EQ(flow.size(), 1u);
    EXPECT_TRUE(flow[0].query.empty());
    stocks.Clear();
}

} // namespace

namespace {

// Replies with rows the readers must pass over: futures quotes without a
// three-character code, minutes without "hhmm".
TEST_F(GameCenterQuotesTest, RowsWithoutTheirKeysAreSkipped)
{
    // The first row has no symbol, the second is too short with "CD", and "QAAF6" is cut to its
    // first three characters, "QAA". The body is JSON text inside a JSON string, hence the escaped
    // quotes.
    ASSERT_TRUE(services->ScriptReply(
        std::string(kApi) + "api/futures/stockFuturesMatch",
        R"({"status": 200, "body": "{\"data\":[{\"price\":\"1\"},{\"symbol\":\"CD\"},{\"symbol\":\"QAAF6\"}]}"})"));
    ASSERT_TRUE(center->RequestStockFuturesMatch({"QAA"}, false));
    ASSERT_TRUE(WaitForFeedEvent(43, "QAA"));
    {
        // The usable row is the last of the reply, so once its event is here the two before it
        // have been passed over, and one event is the whole outcome.
        std::lock_guard<std::mutex> guard(feedLock);
        EXPECT_EQ(feedEvents.size(), 1u);
    }
    EXPECT_EQ(futureFeed->FindSubscription("/topic/futures.current."), nullptr);
    EXPECT_EQ(futureFeed->FindSubscription("/topic/futures.current.CD"), nullptr);

    StockPresetDB& stocks = StockPreset::Table();
    stocks.Clear();
    stocks.RegisterPrototype(new StockPreset);
    stocks.SetKeyColumn(2);
    stocks.LoadFromText("id\ttype\tStockNo\tName\tIsListed\n1\t2\t2330\tA\t2\n", true);
    // The reply's group members are named by texts of the string table, so the scripted body has
    // to be built from the same entries.
    const std::string g1 = StringPreset::GetString(161);
    const std::string g5 = StringPreset::GetString(167);
    // The rows with 7 and 100 have no "hhmm" and are skipped; had they been counted, the sum would
    // not be 5 + 2 = 7. The backslashes are tripled because this text is set into another JSON
    // string below.
    std::string body = "{\\\"" + g1 + "\\\":[{\\\"date\\\":\\\"20261211\\\",\\\"hhmm\\\":\\\"930\\\",\\\"buy\\\":5},"
                       "{\\\"date\\\":\\\"20261211\\\",\\\"buy\\\":7}],\\\"" + g5 +
                       "\\\":[{\\\"date\\\":\\\"20261211\\\",\\\"buy\\\":100},"
                       "{\\\"date\\\":\\\"20261211\\\",\\\"hhmm\\\":\\\"930\\\",\\\"buy\\\":2}]}";
    ASSERT_TRUE(services->ScriptReply(std::string(kApi) + "api/realtime/gow/sellBuyGroup/2330",
                                        "{\"status\": 200, \"body\": \"" + body + "\"}"));
    ASSERT_TRUE(center->RequestSellBuyGroup("2330", false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgSellBuyGroup));
    ASSERT_EQ(center->LargeTradingList().Count(), 1);
    RefPtr<GameCenter::LargeTradingData> minute = center->LargeTradingList().Get(0);
    // "930" is filled up to 0930 and moved one minute on, which gives 0931.
    EXPECT_EQ(minute->key, "202612110931");
    EXPECT_EQ(minute->buy[0], 7);  // 5 of its own group, 2 added from the other
    stocks.Clear();

    ASSERT_TRUE(services->ScriptReply(
        std::string(kApi) + "api/kestrova/sellBuyMinutes/2330",
        R"({"status": 200, "body": "{\"data\":[{\"date\":\"20261211\"},{\"date\":\"20261211\",\"hhmm\":\"1000\"}]}"})"));
    ASSERT_TRUE(center->RequestSellBuyMinutes("2330"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgSellBuyMinutes));
    // The first of the two rows has a date but no "hhmm", so one entry is left.
    ASSERT_EQ(center->FundsNetFlowList().Count(), 1);
    EXPECT_EQ(center->FundsNetFlowList().Get(0)->key, "202612111001");
}

} // namespace
