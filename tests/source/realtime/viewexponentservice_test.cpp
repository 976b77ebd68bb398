// The index strip against the stand-in's feeds over wss: the three quote
// subscriptions made by the strip's frames, the labels from the exact
// messages the feeds deliver (the pre-open windows by the settable Taiwan
// clock, a futures reference of 0), and subscribing again after a feed
// error.
#include "../net/indexfeedsfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/realtime/viewexponentui.h"
#include "support/taiwantime.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// The two index quotes come over this path and the futures quote over the one below. A
// subscription check or a message must name the path its topic belongs to.
const char* const kRealtimePath = "/kez2-realtime/portfolio/websocket";
const char* const kTaifexPath = "/kez2-taifex/portfolio/websocket";

// Each test first waits for Subscribed, then sends one message at a time with Send and pumps
// frames until the labels show it. The wait matters because a message posted before the server
// holds the subscription has no subscriber to reach.
class ViewExponentServiceTest : public IndexFeedsFixture {
protected:
    void SetUp() override
    {
        IndexFeedsFixture::SetUp();
        // A failed assertion or a skip in the base SetUp returns only from that function, so it is
        // checked here before the strip is built on a fixture that isn't ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        strip = new ViewExponentUI;
        ASSERT_TRUE(strip->Open(false));
        strip->ResizeTo(1920, 136);
        strip->SetVisible(true);
    }

    // Frames of no time, with the feed clients ticked, until the condition holds.
    bool FeedPump(const std::function<bool()>& condition)
    {
        // Both clients are passed so that index and futures messages are handled in the same wait,
        // and the zero step keeps the strip's own countdown from advancing meanwhile.
        return PumpWithFeeds({indexes.get(), futures.get()}, [this] { Frame(0.0f); }, condition, 20.0);
    }
    // The server holds the subscription of the destination on the path.
    bool ServerHas(const char* path, const std::string& destination)
    {
        FeedControl feed(services);
        // The state is asked for again on each try, since the subscription may reach the server
        // some frames after the client has given it a name.
        return FeedPump([&] {
            for (const auto& c : feed.State(path, 0, 0, 0, true))
                for (const auto& s : c.subscriptions)
                    if (s.second == destination)
                        return true;
            return false;
        });
    }
    // The strip's three names, and the server holding their subscriptions
    // (so messages sent from now on reach them).
    bool Subscribed()
    {
        // The client's names are awaited first: a name shows that the strip has subscribed, while
        // the ServerHas calls show that the server knows of it. The && chain stops at the first
        // wait that fails.
        return FeedPump([this] {
                   return !strip->GetIndexFeedName(0).empty() && !strip->GetIndexFeedName(1).empty() &&
                          !strip->GetFuturesFeedName().empty();
               }) &&
               ServerHas(kRealtimePath, StringPreset::GetString(3003)) &&
               ServerHas(kRealtimePath, StringPreset::GetString(3006)) &&
               ServerHas(kTaifexPath, StringPreset::GetString(3009));
    }
    bool Send(const char* path, const std::string& destination, const std::string& inner)
    {
        // The body is JSON carried as a string inside JSON, so the enveloped text is escaped once
        // more. A true result covers only the post itself; the labels change in later frames.
        return FeedControl(services).Post("send", "{\"path\":\"" + std::string(path) +
                                                      "\",\"message\":{\"destination\":\"" + destination +
                                                      "\",\"body\":\"" + JsonEscape(Envelope(inner)) + "\"}}");
    }
    Label* Named(const char* name) const
    {
        // Gives null both for a name the layout lacks and for a control that is not a Label.
        const YRObject* object = strip->GetProject().FindObject(name);
        return object ? dynamic_cast<Label*>(object->GetControl()) : nullptr;
    }
    bool Shows(const char* name, const std::string& caption)
    {
        return FeedPump([&] { return Named(name) && Named(name)->Caption == caption; });
    }

    ViewExponentUI* strip = nullptr;
};

TEST_F(ViewExponentServiceTest, TheFramesSubscribeTheThreeQuotes)
{
    ASSERT_TRUE(Subscribed());
    // The index names end in the number of their topic, 1 and 101, while the futures name is the
    // whole topic.
    EXPECT_EQ(strip->GetIndexFeedName(0), "sub-1");
    EXPECT_EQ(strip->GetIndexFeedName(1), "sub-101");
    EXPECT_EQ(strip->GetFuturesFeedName(), StringPreset::GetString(3009));

    // A feed error empties the names; the next frames subscribe again.
    UIEvent error;
    error.id = kEventIndexError;
    strip->OnEvent(error, nullptr);
    error.id = kEventFuturesError;
    strip->OnEvent(error, nullptr);
    // Checked before any frame runs, because the next frame may already subscribe again and fill
    // the names.
    EXPECT_TRUE(strip->GetIndexFeedName(0).empty());
    EXPECT_TRUE(strip->GetFuturesFeedName().empty());
    ASSERT_TRUE(Subscribed());
    EXPECT_EQ(strip->GetIndexFeedName(0), "sub-1");
}

TEST_F(ViewExponentServiceTest, TheIndexLabelsFollowTheQuoteAndThePreOpenWindow)
{
    ASSERT_TRUE(Subscribed());
    const std::string up = StringPreset::GetString(1);
    const std::string down = StringPreset::GetString(2);
    const Color red = Color::FromRGB24(0x00273eff);
    const Color green = Color::FromRGB24(0x0031a931);
    const Color white{1, 1, 1, 1};
    // The reference is 17000 throughout, so 17100 gives +100 and 100/17000 = 0.59%. From 8:25 to
    // 8:59 the change reads zero whatever the price, and 8:24 and 9:00 pin both ends of that
    // window. Each price differs from the one before, so a caption left by the previous case
    // cannot end the wait.
    struct Case {
        int hour, minute;
        double price;
        std::string change;
        Color color;
    } cases[] = {
        {10, 0, 17100.0, up + "+100.00(+0.59%)", red},
        {8, 24, 16950.0, down + "-50.00(-0.29%)", green},
        {8, 25, 17100.0, "0.00(0.00%)", white},
        {8, 59, 16950.0, "0.00(0.00%)", white},
        {9, 0, 16950.5, down + "-49.50(-0.29%)", green},
        {13, 30, 17000.0, "0.00(0.00%)", white},
    };
    const std::string topic = StringPreset::GetString(3003);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " " << c.price);
        // The clock is set before the message goes out, so the quote is read with the case's time
        // in force.
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, c.hour, c.minute, 30));
        char data[128];
        // The price comes first and the reference last; the time in between agrees with the clock
        // set above.
        std::snprintf(data, sizeof data, "%.2f,100,1,1000,%02d:%02d:30,17000.00", c.price, c.hour, c.minute);
        ASSERT_TRUE(Send(kRealtimePath, topic, std::string("{\"data\":\"") + data + "\"}"));
        char value[32];
        std::snprintf(value, sizeof value, "%.2f", c.price);
        // Both captions are awaited together, so the colours below are read only once the whole
        // quote is shown.
        ASSERT_TRUE(FeedPump([&] {
            return Named("TSELabel")->Caption == value && Named("TSEDecLabel")->Caption == c.change;
        })) << Named("TSELabel")->Caption << " " << Named("TSEDecLabel")->Caption;
        EXPECT_EQ(Named("TSEDecLabel")->Font.textColor, c.color);
        EXPECT_EQ(Named("TSELabel")->Font.textColor, c.color);
    }
}

TEST_F(ViewExponentServiceTest, TheFuturesLabelsFollowTheQuoteAndANoughtReferenceShowsNoChange)
{
    ASSERT_TRUE(Subscribed());
    const std::string up = StringPreset::GetString(1);
    const Color red = Color::FromRGB24(0x00273eff);
    const Color white{1, 1, 1, 1};
    // The window ends earlier than for the indexes: 8:44 still shows no change, while 8:45 shows
    // 102/17000 = 0.60%. The last case has a price but a reference of 0, which leaves nothing to
    // divide by, so the label must read zero in white.
    struct Case {
        int hour, minute;
        double reference;
        double price;
        std::string change;
        Color color;
    } cases[] = {
        {10, 0, 17000.0, 17100.0, up + "+100.00(+0.59%)", red},
        {8, 44, 17000.0, 17101.0, "0.00(0.00%)", white},
        {8, 45, 17000.0, 17102.0, up + "+102.00(+0.60%)", red},
        {10, 0, 0.0, 17103.0, "0.00(0.00%)", white},
    };
    const std::string topic = StringPreset::GetString(3009);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " " << c.reference);
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, c.hour, c.minute, 30));
        char inner[256];
        // The first three prices are the two limits, 10% either side, and then the reference:
        // 17000 gives 18700.00, 15300.00 and 17000.00, and a reference of 0 makes all three 0.00.
        std::snprintf(inner, sizeof inner,
                      "{\"bullBearRefPx\":\"%.2f,%.2f,%.2f\",\"tradingSession\":0,\"exchange\":\"TAIFEX\","
                      "\"match\":\"%.2f,5,5,%.2f,20261211%02d%02d30,%.2f,%.2f,1\"}",
                      c.reference * 1.1, c.reference * 0.9, c.reference, c.price, c.price, c.hour, c.minute,
                      c.price - 1, c.price + 1);
        ASSERT_TRUE(Send(kTaifexPath, topic, inner));
        char value[32];
        std::snprintf(value, sizeof value, "%.2f", c.price);
        ASSERT_TRUE(FeedPump([&] {
            return Named("TXFLabel")->Caption == value && Named("TXFDecLabel")->Caption == c.change;
        })) << Named("TXFLabel")->Caption << " " << Named("TXFDecLabel")->Caption;
        EXPECT_EQ(Named("TXFDecLabel")->Font.textColor, c.color);
    }
}

}  // namespace

namespace {

TEST_F(ViewExponentServiceTest, TheSectorBoardTakesFourOfTheLongSideAndTheShortSidesThree)
{
    // Time has to pass here, unlike in FeedPump: the strip asks for the rankings only when its
    // countdown runs out.
    pumpStep = 0.5f;
    ASSERT_TRUE(Pump([this] { return strip->GetSectorItems().size() == 7u; }));
    // The service's long side holds 20 sectors, its short side 3: the board
    // keeps four and three, in that order.
    EXPECT_TRUE(center->SectorLongRankingList(1)->Count() > 4);
    // With exactly three on the short side, a board of seven must hold four from the long side.
    EXPECT_EQ(center->SectorShortRankingList(1)->Count(), 3u);
    const RefPtr<GameCenter::Industry> shortFirst = center->SectorShortRankingList(1)->Get(0);
    ASSERT_TRUE(shortFirst);
    bool found = false;
    // Slots 4 to 6 are the short side. The board sorts each side by its own sort values, so the
    // service's first record may stand in any of the three.
    for (size_t i = 4; i < 7; ++i)
        found = found || strip->GetSectorItems()[i].code == shortFirst->key;
    EXPECT_TRUE(found);
}

}  // namespace
