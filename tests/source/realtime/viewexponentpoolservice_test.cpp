// The index strip's pool board against the stand-in's School and stock feeds
// over wss: a board item shows the pool's own change from the pool message
// on, and the stock feed's change replaces it only once the feed holds a
// trade measured against a reference; the text and its colour follow a
// rise, a fall and no change.
#include "../net/feedtesting.h"
#include "support/dataservicefixture.h"

#include "Vexo/base/clock.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/viewexponentui.h"
#include "support/fakeinternet.h"
#include "support/taiwantime.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char* const kStockPath = "/kez2-realtime/portfolio/websocket";
const char* const kSchoolPath = "/schoolWebSocket/chat/websocket";
// Two listed stocks of the stand-in's table: one on the long side, one on
// the short side of the pools.
const char* const kLong = "1283";
const char* const kShort = "1223";

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kRise{1.0f, 0.243f, 0.153f, 1.0f};
const Color kFall{0.192f, 0.663f, 0.192f, 1.0f};

class PoolBoardFeedsTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The market stays quiet: every quote the stock feed gets is one the
        // test sends.
        ASSERT_TRUE(FeedControl(services).Post("reset", "{}"));
        SetClock(10, 0);
        SchoolStomp::SetInternetState(&internet);
        school = std::make_unique<SchoolStomp>(connection.get());
        stocks = std::make_unique<BrisvaneStockStomp>();
        strip = new ViewExponentUI;
        ASSERT_TRUE(strip->Open(false));
        strip->ResizeTo(1920, 136);
        strip->SetVisible(true);
    }
    void TearDownClients() override
    {
        if (school)
            school->Disconnect();
        if (stocks)
            stocks->Disconnect();
        school.reset();
        stocks.reset();
    }
    void TearDown() override
    {
        DataServiceFixture::TearDown();
        SchoolStomp::SetInternetState(nullptr);
        Clock::SetManual(false);
    }
    void Frame(float dt) override
    {
        if (school)
            school->Tick(dt);
        if (stocks)
            stocks->Tick(dt);
        DataServiceFixture::Frame(dt);
    }

    static void SetClock(int hour, int minute)
    {
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, hour, minute, 0));
    }
    // The server holds a subscription of the destination on the path, so a
    // message sent there from now on reaches the client.
    bool ServerHas(const char* path, const std::string& destination)
    {
        FeedControl feed(services);
        return Pump([&] {
            for (const auto& c : feed.State(path, 0, 0, 0, true))
                for (const auto& s : c.subscriptions)
                    if (s.second == destination)
                        return true;
            return false;
        });
    }
    bool Send(const char* path, const std::string& destination, const std::string& body)
    {
        return FeedControl(services).Post("send", "{\"path\":\"" + std::string(path) +
                                                      "\",\"message\":{\"destination\":\"" + destination +
                                                      "\",\"body\":\"" + JsonEscape(body) + "\"}}");
    }
    static std::string StockTopic(const std::string& code) { return StringPreset::GetString(4101) + code; }
    // A stock topic message: the limits and reference (none when empty), the
    // session and the match text.
    static std::string Quote(const std::string& prices, int session, const std::string& match)
    {
        std::string inner = "{\"exchange\":\"TWSE\",\"tradingSession\":" + std::to_string(session);
        if (!prices.empty())
            inner += ",\"bullBearRefPx\":\"" + prices + "\"";
        inner += ",\"match\":\"" + match + "\"}";
        return Envelope(inner);
    }
    static std::string Match(double price, int hour, int minute, int serial)
    {
        char text[128];
        std::snprintf(text, sizeof text, "%.2f,%d,%d,%.2f,20261211%02d%02d00,%.2f,%.2f,%d", price, price > 0 ? 5 : 0,
                      price > 0 ? 5 * serial : 0, price, hour, minute, price, price, serial);
        return text;
    }
    const ViewExponentUI::PoolBoardItem* Item(const std::string& code) const
    {
        for (const auto& item : strip->GetPoolItems())
            if (item.code == code)
                return &item;
        return nullptr;
    }

    FakeInternet internet;
    std::unique_ptr<SchoolStomp> school;
    std::unique_ptr<BrisvaneStockStomp> stocks;
    ViewExponentUI* strip = nullptr;
};

TEST_F(PoolBoardFeedsTest, AnItemShowsThePoolsChangeUntilTheFeedHasATradeAgainstAReference)
{
    ASSERT_NE(StockPreset::Table().FindByKey(kLong), nullptr);
    ASSERT_NE(StockPreset::Table().FindByKey(kShort), nullptr);
    const std::string up = StringPreset::GetString(1);
    const std::string down = StringPreset::GetString(2);
    ASSERT_TRUE(ServerHas(kSchoolPath, "/topic/poolV5.1"));
    ASSERT_TRUE(ServerHas(kSchoolPath, "/topic/shortPoolV5.1"));
    ASSERT_TRUE(Send(kSchoolPath, "/topic/poolV5.1",
                     std::string("{\"result\":\"0\",\"stocks\":[{\"stockNo\":\"") + kLong +
                         "\",\"stockName\":\"L\",\"time\":\"2026/12/11 09:40:00\",\"price\":\"101.50\","
                         "\"pxSpread\":\"1.50\",\"pxSpreadRate\":\"1.50\",\"spreadType\":\"1\"}]}"));
    ASSERT_TRUE(Send(kSchoolPath, "/topic/shortPoolV5.1",
                     std::string("{\"result\":\"0\",\"stocks\":[{\"stockNo\":\"") + kShort +
                         "\",\"stockName\":\"S\",\"time\":\"2026/12/11 09:30:00\",\"price\":\"49.00\","
                         "\"pxSpread\":\"-1.00\",\"pxSpreadRate\":\"-2.00\",\"spreadType\":\"0\"}]}"));
    ASSERT_TRUE(Pump([&] { return Item(kLong) && Item(kShort); }));

    // From the frame the pool's message is read, before any quote, each item
    // shows the pool's change.
    struct Shown {
        const char* code;
        std::string text;
        Color color;
        float level;
    } pooled[] = {{kLong, up + "1.50%", kRise, 1.5f}, {kShort, down + "-2.00%", kFall, -2.0f}};
    for (const Shown& s : pooled) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(Item(s.code)->changeText, s.text);
        EXPECT_EQ(Item(s.code)->textColor, s.color);
        EXPECT_EQ(Item(s.code)->fillColor, ChangeLevelColor(s.level));
    }

    // The board subscribed both stocks; their quotes come in order on one
    // connection, the long stock's first: once the short stock's item shows
    // its quote, the long stock's quote was read too.
    ASSERT_TRUE(ServerHas(kStockPath, StockTopic(kLong)));
    ASSERT_TRUE(ServerHas(kStockPath, StockTopic(kShort)));
    struct Case {
        const char* name;
        int hour, minute;
        std::string longQuote;
        std::string text;  // the long stock's item
        Color color;
        float level;
        double shortPrice;  // against 50.00
        std::string shortText;
    } cases[] = {
        // A trade without a reference has no change to measure.
        {"a trade without a reference", 10, 0, Quote("", 0, Match(102.0, 10, 0, 1)), up + "1.50%", kRise, 1.5f, 49.5,
         down + "-1.00%"},
        // Before the day's first trade the stock info shows the reference.
        {"no trade yet", 8, 10, Quote("110.00,90.00,100.00", 1, Match(0, 8, 10, 0)), up + "1.50%", kRise, 1.5f, 49.0,
         down + "-2.00%"},
        {"the first trade, a rise", 10, 1, Quote("110.00,90.00,100.00", 0, Match(102.0, 10, 1, 2)), up + "2.00%",
         kRise, 2.0f, 51.0, up + "2.00%"},
        {"a fall", 10, 2, Quote("110.00,90.00,100.00", 0, Match(97.5, 10, 2, 3)), down + "-2.50%", kFall, -2.5f,
         48.5, down + "-3.00%"},
        {"back at the reference", 10, 3, Quote("110.00,90.00,100.00", 0, Match(100.0, 10, 3, 4)), "0.00%", kWhite,
         0.0f, 50.5, up + "1.00%"},
    };
    int serial = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetClock(c.hour, c.minute);
        ASSERT_TRUE(Send(kStockPath, StockTopic(kLong), c.longQuote));
        ASSERT_TRUE(Send(kStockPath, StockTopic(kShort),
                         Quote("55.00,45.00,50.00", 0, Match(c.shortPrice, c.hour, c.minute, ++serial))));
        ASSERT_TRUE(Pump([&] { return Item(kShort) && Item(kShort)->changeText == c.shortText; }))
            << (Item(kShort) ? Item(kShort)->changeText : "no item");
        ASSERT_NE(Item(kLong), nullptr);
        EXPECT_EQ(Item(kLong)->changeText, c.text);
        EXPECT_EQ(Item(kLong)->textColor, c.color);
        EXPECT_EQ(Item(kLong)->fillColor, ChangeLevelColor(c.level));
    }
}

}  // namespace
