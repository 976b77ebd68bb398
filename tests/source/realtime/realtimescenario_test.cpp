// The stand-in's order book and School panel scenario of 2330, its feed
// messages handed to the feed objects as the feed clients would: the ladder,
// the trade list with the big trade's fire, and the average colours.
#include "realtimefixture.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/widgets/listbox.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"
#include "source/shell/fireframescene.h"
#include "support/sharedstandin.h"

namespace {

class RealtimeScenarioTest : public SharedStandin<RealtimeTest> {
protected:
    // The scenario's feed messages: name -> body.
    std::map<std::string, std::string> Scenario()
    {
        std::string reply;
        EXPECT_EQ(services->Control("POST", "realtime/fixture", R"({"symbol":"2330","now":"2026/12/11 10:00:00"})",
                                    reply),
                  200);
        MarkupNode root;
        EXPECT_TRUE(JsonDocument(&root).Parse(reply)) << reply;
        std::map<std::string, std::string> bodies;
        for (const char* name : {"depth", "quote", "matches", "aux", "ohlc"}) {
            MarkupNode* message = root.FindChild(name);
            MarkupNode* body = message ? message->FindChild("body") : nullptr;
            EXPECT_NE(body, nullptr) << name;
            if (body)
                bodies[name] = body->Value();
        }
        return bodies;
    }
};

TEST_F(RealtimeScenarioTest, TheScenarioLightsTheGreenFireAndFillsTheLadder)
{
    std::map<std::string, std::string> feed = Scenario();
    auto book = std::make_unique<SubscribedFivePrice>();
    ASSERT_TRUE(book->ParseBody(feed["depth"]));
    book->SetKey("sub-2330");
    books->AddSubscription(kListed, std::move(book));
    auto made = std::make_unique<BrisvaneStock>();
    BrisvaneStock* stock = made.get();
    made->SetKey("sub-2330");
    stocks->AddSubscription(kListed, std::move(made));
    ASSERT_TRUE(stock->ParseBody(feed["quote"]));
    stock->SetMatchPayload(feed["matches"]);
    stock->MergeMatches();
    stock->SetAuxText(feed["aux"]);

    auto* view = new FivePriceViewUI;
    ASSERT_TRUE(view->Open(false));
    view->ResizeTo(480, 960);
    view->SetVisible(true);
    view->SetStock(kListed);
    EXPECT_EQ(view->GetBidLevels().size(), 3u);
    EXPECT_EQ(view->GetAskLevels().size(), 5u);
    EXPECT_EQ(view->GetBidTotal(), 42);
    // The newest trade, 59 s old and on the outer side, sets the green fire.
    EXPECT_EQ(view->GetLastTrade().time, "2026/12/11 09:59:01");
    EXPECT_TRUE(view->GetGreenFire()->IsActive());
    EXPECT_FLOAT_EQ(view->GetGreenFire()->GetDuration(), 5.0f);
    EXPECT_FALSE(view->GetRedFire()->IsActive());
    const std::vector<std::string>& items = view->GetDetailList()->Items;
    ASSERT_EQ(items.size(), stock->GetRows().size() * FivePriceViewUI::kColumns);
    EXPECT_EQ(items[FivePriceViewUI::kColMark], "4");
    EXPECT_EQ(items[items.size() - FivePriceViewUI::kColumns], "09:00:00");

    // The averages, (sum + 101.5) / (count + 1): 100.5, 100.3, 110.15, 103.4,
    // 100.0 and 98.25 against the last price of 101.5.
    std::unique_ptr<HTTPConnection> connection(HTTPConnection::Create());
    SchoolStomp school(connection.get());
    school.OnMessage("/topic/OHLC.2330", "/topic/OHLC.2330", feed["ohlc"]);
    auto* panel = new SchoolRealtimePanelUI;
    ASSERT_TRUE(panel->Open(false));
    panel->ResizeTo(480, 420);
    panel->SetVisible(true);
    panel->SetStock(kListed);
    const bool above[SchoolRealtimePanelUI::kAverages] = {true, true, false, false, true, true};
    for (int i = 0; i < SchoolRealtimePanelUI::kAverages; ++i)
        EXPECT_FLOAT_EQ(panel->GetAverageColor(i).r, above[i] ? 1.0f : 0.1922f) << i;
    manager.reset();
}

}  // namespace
