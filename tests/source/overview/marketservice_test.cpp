// The mini charts against the stand-in's feeds over wss: the page's four
// subscriptions, a day of index rows and the futures quote and minute bars
// from the market day's fixture becoming the charts, their axes and headers.
#include "../net/indexfeedsfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/overview/marketui.h"
#include "support/taiwantime.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

const char* const kRealtimePath = "/kez2-realtime/portfolio/websocket";
const char* const kTaifexPath = "/kez2-taifex/portfolio/websocket";

class MarketChartsServiceTest : public IndexFeedsFixture {
protected:
    void SetUp() override
    {
        IndexFeedsFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it must be
        // checked here before the services are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::SetManual(true);
        // The same moment as the "now" sent to the server below. The two must agree, as the
        // expected charts end at 10:30.
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 10, 30, 0));
        std::string reply;
        ASSERT_EQ(services->Control("POST", "sectorday/fixture", "{\"now\": \"2026/12/11 10:30:00\"}", reply), 200);
        ASSERT_TRUE(JsonDocument(&day).Parse(reply));
        page = new MarketUI(2);
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(1920, 1080);
        page->SetVisible(true);
    }

    // Nothing arrives unless the clients are ticked, so every wait goes through here. The
    // condition is tested after each round of ticks, and the result is false once 20 seconds pass
    // without it holding.
    template <class Condition>
    bool FeedPump(Condition condition)
    {
        // Real time, because the program's own clock is set by hand and cannot measure the wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            indexes->Tick(0.0f);
            futures->Tick(0.0f);
            Frame(0.0f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return false;
    }
    // Asks the server for its connections on each round, so a subscription still on its way is
    // waited for and not reported missing.
    bool ServerHas(const char* path, const std::string& destination)
    {
        FeedControl feed(services);
        return FeedPump([&] {
            for (const auto& c : feed.State(path, 0, 0, 0, true))
                for (const auto& s : c.subscriptions)
                    if (s.second == destination)
                        return true;
            return false;
        });
    }
    // One of the fixture's feed messages sent on the path.
    bool Send(const char* path, const char* which)
    {
        // A missing node leaves the later pointers null, so an unknown message name gives false
        // and sends nothing.
        MarkupNode* feed = day.FindChild("feed");
        MarkupNode* message = feed ? feed->FindChild(which) : nullptr;
        MarkupNode* destination = message ? message->FindChild("destination") : nullptr;
        MarkupNode* body = message ? message->FindChild("body") : nullptr;
        if (!destination || !body)
            return false;
        // The enveloped body travels as a string inside another JSON text, so its quotes are
        // escaped; bare ones would end the string early.
        return FeedControl(services).Post("send", "{\"path\":\"" + std::string(path) +
                                                      "\",\"message\":{\"destination\":\"" + destination->Value() +
                                                      "\",\"body\":\"" + JsonEscape(Envelope(body->Value())) + "\"}}");
    }
    // Empty both when the viewer is not found and when it has no text yet, so a wait for text
    // cannot tell the two apart.
    std::string Header(const char* name) const
    {
        const YRObject* object = page->GetProject().FindObject(name);
        auto* viewer = object ? dynamic_cast<HTMLViewer*>(object->GetControl()) : nullptr;
        return viewer ? viewer->Document.GetText(false) : std::string();
    }

    MarkupNode day;
    MarketUI* page = nullptr;
};

TEST_F(MarketChartsServiceTest, ADayOfRowsAndBarsBecomesTheThreeCharts)
{
    ASSERT_TRUE(FeedPump([this] {
        for (int i = 0; i < 4; ++i)
            if (page->GetSubscriptionId(i).empty())
                return false;
        return true;
    }));
    // An id on the page shows only the client's side; the server must list the destination too
    // before anything is sent to it.
    ASSERT_TRUE(ServerHas(kRealtimePath, StringPreset::GetString(3003)));
    ASSERT_TRUE(ServerHas(kRealtimePath, StringPreset::GetString(3006)));
    ASSERT_TRUE(ServerHas(kTaifexPath, StringPreset::GetString(3009)));

    // Rows every 30 s from 09:00 to 10:30: one point per minute's end.
    ASSERT_TRUE(Send(kRealtimePath, "tse"));
    // 09:00 to 10:30 is 90 minutes, and counting both ends gives 91 points, the last at 90 * 60 =
    // 5400 seconds.
    ASSERT_TRUE(FeedPump([this] { return page->GetSeries(MarketUI::kTSE).size() == 91u; }));
    const auto& tse = page->GetSeries(MarketUI::kTSE);
    EXPECT_EQ(tse.front().seconds, 0);
    EXPECT_EQ(tse.back().seconds, 5400);
    EXPECT_EQ(tse[60].label, "10");
    const MarketUI::Bounds bounds = page->GetBounds(MarketUI::kTSE);
    // The range is centred on the reference of 17000: the top is 17000 * 1.02 = 17340, the bottom
    // 16660, and together they make 34000.
    EXPECT_FLOAT_EQ(bounds.top + bounds.bottom, 34000.0f);
    // The day moved 1 % below the reference: k = 1 + 1, so 2 % either side.
    EXPECT_FLOAT_EQ(bounds.top, 17340.0f);
    EXPECT_EQ(page->GetAxisRows(MarketUI::kTSE)[2].text, "17000.00");
    EXPECT_NE(Header("TSEViewer").find("17000.00"), std::string::npos) << Header("TSEViewer");
    // Both indexes come over the same path, so this checks that the first one's rows did not land
    // in the second chart. It has to run before "two" is sent.
    EXPECT_TRUE(page->GetSeries(MarketUI::kTWO).empty());
    ASSERT_TRUE(Send(kRealtimePath, "two"));
    ASSERT_TRUE(FeedPump([this] { return page->GetSeries(MarketUI::kTWO).size() == 91u; }));

    // The futures bars from 08:45 and the quote on the shared destination.
    ASSERT_TRUE(Send(kTaifexPath, "txf"));
    ASSERT_TRUE(Send(kTaifexPath, "kbars"));
    // 08:45 to 10:30 is 105 minutes, so 106 points with both ends. Point 15 falls on 09:00 and
    // carries the hour's label.
    ASSERT_TRUE(FeedPump([this] { return page->GetSeries(MarketUI::kTXF).size() == 106u; }));
    const auto& txf = page->GetSeries(MarketUI::kTXF);
    EXPECT_EQ(txf.front().seconds, 0);
    EXPECT_EQ(txf.back().seconds, 105 * 60);
    EXPECT_EQ(txf[15].label, "09");
    // The header is waited for separately, as the bars' arrival does not show that the quote has
    // been drawn.
    ASSERT_TRUE(FeedPump([this] { return !Header("TXFViewer").empty(); }));
    EXPECT_FLOAT_EQ(page->GetBounds(MarketUI::kTXF).top + page->GetBounds(MarketUI::kTXF).bottom, 34000.0f);
}

} // namespace
