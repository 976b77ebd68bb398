// The ranking boards against the local stand-in services: when the table
// and the strategy lists are asked for, one table request at a time, the
// boards built from the replies, completion errors, and the rows' live
// quotes from the stock feed (subscriptions, limit prices, a side switch
// that starts the feed afresh). Time is stepped by hand.
#include "source/frame/appevents.h"
#include "support/dataservicefixture.h"

#include "../net/feedtesting.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/stockpreset.h"
#include "source/net/brisvanestockstomp.h"
#include "source/overview/toplegalui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kTablePath = "/kez2-api/api/data/BU1-10004b";
const char* const k10024Path = "/kez2-api/api/strategy/KEZS-10024b";
const char* const k10025Path = "/kez2-api/api/strategy/KEZS-10025b";
const char* const kFeedPath = "/kez2-realtime/portfolio/websocket";

class TopLegalServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FeedControl(services).Post("reset", "{}");
        // The services make a day's first top lists from some 1,400 stock days
        // of minutes: on a loaded machine that can outlast the client's 30 s of
        // silence, which is not what these tests are about.
        connection->SetTimeouts(connection->ConnectTimeoutMs(), 120000, connection->TotalTimeoutMs());
        screen = new TopLegalUI;
        ASSERT_TRUE(screen->Open(false));
    }

    void TearDown() override
    {
        if (feed)
            feed->Disconnect();
        DataServiceFixture::TearDown();
    }
    void TearDownClients() override { feed.reset(); }

    // One frame: the feed client, the screens (dt seconds) and a paint.
    void Frame(float dt) override
    {
        if (feed)
            feed->Tick(dt);
        DataServiceFixture::Frame(dt);
    }
    size_t Sent(const char* path) { return services->Requests(path).size(); }
    Button* Named(const std::string& name) const
    {
        const YRObject* object = screen->GetProject().FindObject(name);
        return object ? dynamic_cast<Button*>(object->GetControl()) : nullptr;
    }
    // The symbols of a table cell that the stock table holds, in order.
    std::vector<std::string> Listed(int cell) const
    {
        std::vector<std::string> out;
        const GameCenter::TopLegalData table = center->GetTopLegalData();
        const std::vector<std::string>& items = table.cells[cell].items;
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            if (StockPreset::Find(items[i]))
                out.push_back(items[i]);
        return out;
    }
    // The same symbols as a board ranks them: the largest net first, buy
    // or sell alike, ties in reply order.
    std::vector<std::string> Ranked(int cell) const
    {
        std::vector<std::pair<long long, std::string>> nets;
        const GameCenter::TopLegalData table = center->GetTopLegalData();
        const std::vector<std::string>& items = table.cells[cell].items;
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            if (StockPreset::Find(items[i]))
                nets.emplace_back(std::llabs(std::atoll(items[i + 1].c_str())), items[i]);
        std::stable_sort(nets.begin(), nets.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> out;
        for (const auto& net : nets)
            out.push_back(net.second);
        return out;
    }
    std::vector<std::string> Symbols(int board) const
    {
        std::vector<std::string> out;
        for (const TopLegalRow& row : screen->GetRows(board))
            out.push_back(row.symbol);
        return out;
    }

    std::unique_ptr<BrisvaneStockStomp> feed;
    TopLegalUI* screen = nullptr;
};

TEST_F(TopLegalServiceTest, OneTableRequestAtATimeAndTheListsOnTheirCountdowns)
{
    screen->SetVisible(true);
    ASSERT_TRUE(screen->IsTableRequestInFlight()) << "the empty table is asked for at once";
    // Periods chosen while the table is on its way send nothing more.
    Named("DateButton1")->OnClick();
    Named("DateButton2")->OnClick();
    ASSERT_TRUE(Pump([this] { return !screen->IsTableRequestInFlight(); }));
    EXPECT_EQ(services->Requests(kTablePath, 30.0, 1).size(), 1u);
    // The reply is built for the period chosen last, each stock once, every
    // board ranked by its net (the reply's order is not a ranking).
    const std::vector<std::string> expected = Ranked(0 * 14 + 0 * 7 + 2);
    ASSERT_GT(expected.size(), 2u);
    EXPECT_NE(Listed(0 * 14 + 0 * 7 + 2), expected) << "the services' order is a ranking already: no check";
    EXPECT_EQ(Symbols(0), expected);
    EXPECT_EQ(Symbols(3), Ranked(3 * 14 + 2));
    // A period press while the table is held builds at once; the sell side
    // ranks the largest sale first.
    Named("DateButton4")->OnClick();
    EXPECT_EQ(Symbols(1), Ranked(1 * 14 + 4));
    Named("PageButton1")->OnClick();
    EXPECT_EQ(Symbols(1), Ranked(1 * 14 + 7 + 4));
    ASSERT_FALSE(screen->GetRows(1).empty());
    EXPECT_LT(screen->GetRows(1).front().value, 0) << "a sell board's nets are sales";
    Named("PageButton0")->OnClick();
    EXPECT_EQ(Sent(kTablePath), 1u);

    // The strategy lists: 10024 after 0.1 s, 10025 after 0.15 s.
    Frame(0.06f);
    EXPECT_EQ(Sent(k10024Path) + Sent(k10025Path), 0u);
    Frame(0.06f);
    EXPECT_EQ(services->Requests(k10024Path, 30.0, 1).size(), 1u);
    EXPECT_EQ(Sent(k10025Path), 0u);
    Frame(0.06f);
    EXPECT_EQ(services->Requests(k10025Path, 30.0, 1).size(), 1u);
    ASSERT_TRUE(Pump([this] {
        return center->Strategy10024List(true).Count() > 0 && center->Strategy10025List(true).Count() > 0;
    }));
    // Once per arming.
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    EXPECT_EQ(Sent(k10024Path), 1u);
    EXPECT_EQ(Sent(k10025Path), 1u);
    // The strategy page builds from the lists held.
    Named("FuncButton1")->OnClick();
    EXPECT_EQ(screen->GetPage(), 1);
    EXPECT_FALSE(screen->GetRows(4).empty());
    EXPECT_FALSE(screen->GetRows(5).empty());
    for (const TopLegalRow& row : screen->GetRows(5))
        EXPECT_NE(StockPreset::Find(row.symbol), nullptr);

    // A daily reset clears the table; the institutional page asks again, the
    // lists held are rebuilt instead of asked for.
    Named("FuncButton0")->OnClick();
    context->GetUIManager()->SendEvent(UIEvent(kEventDailyReset, 0, 0, nullptr));
    EXPECT_EQ(services->Requests(kTablePath, 30.0, 2).size(), 2u);
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_EQ(Sent(k10024Path), 1u);
    EXPECT_EQ(Sent(k10025Path), 1u);
}

TEST_F(TopLegalServiceTest, AShowingDrawsAHeldTableOnceMoreThenAsksAfresh)
{
    screen->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !screen->IsTableRequestInFlight(); }));
    const std::vector<std::string> held = Symbols(0);
    ASSERT_FALSE(held.empty());
    screen->SetVisible(false);
    screen->ClearBoard(0);
    // Shown again: the page is built from the table still held, then the
    // table is cleared without a request.
    screen->SetVisible(true);
    EXPECT_EQ(Symbols(0), held);
    EXPECT_TRUE(center->GetTopLegalData().updated.empty());
    EXPECT_FALSE(screen->IsTableRequestInFlight());
    EXPECT_EQ(Sent(kTablePath), 1u);
    // The next choice finds the table empty and asks for it.
    Named("DateButton5")->OnClick();
    EXPECT_TRUE(screen->IsTableRequestInFlight());
    EXPECT_EQ(services->Requests(kTablePath, 30.0, 2).size(), 2u);
    ASSERT_TRUE(Pump([this] { return !screen->IsTableRequestInFlight(); }));
    EXPECT_EQ(Symbols(2), Ranked(2 * 14 + 5));
}

TEST_F(TopLegalServiceTest, ErrorsAskForATokenOrShowTheirBox)
{
    auto boxes = [this] {
        size_t n = 0;
        for (UI* ui : context->GetUIManager()->Snapshot())
            n += !ui->IsClosing() && ui->IsVisible() && std::string(ui->GetClassName()) == "CMessageBoxUI";
        return n;
    };
    ASSERT_TRUE(services->ScriptReply(kTablePath, R"({"status": 401, "body": "{}"})"));
    const size_t tokens = Sent("/kez2-api/auth");
    screen->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !screen->IsTableRequestInFlight(); }));
    // A refused request goes again with one new token; refused again, it
    // reaches the screen, which may ask for one more.
    const size_t asked = services->Requests("/kez2-api/auth", 30.0, static_cast<int>(tokens) + 1).size();
    EXPECT_GE(asked, tokens + 1);
    EXPECT_LE(asked, tokens + 2);
    EXPECT_EQ(boxes(), 0u);
    EXPECT_TRUE(screen->GetRows(0).empty());

    ASSERT_TRUE(services->ScriptReply(kTablePath, R"({"status": 500, "body": "{}"})"));
    ASSERT_TRUE(Pump([] { return !GameCenter::GetToken().empty(); }));
    Named("DateButton3")->OnClick();
    ASSERT_TRUE(screen->IsTableRequestInFlight());
    ASSERT_TRUE(Pump([this] { return !screen->IsTableRequestInFlight(); }));
    Frame(0.0f);
    EXPECT_EQ(boxes(), 1u);
}

TEST_F(TopLegalServiceTest, DrawnRowsKeepLiveQuotesAndASideSwitchStartsAfresh)
{
    FeedControl control(services);
    feed = std::make_unique<BrisvaneStockStomp>();
    screen->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !screen->GetRows(0).empty(); }));
    const std::string up = screen->GetRows(0)[0].symbol;
    const std::string down = screen->GetRows(1)[0].symbol;
    ASSERT_TRUE(control.Post("market", R"({"enabled": true, "rate": 5, "limits": {")" + up + R"(": "up", ")" + down +
                                           R"(": "down"}})"));
    // Every drawn row subscribes; the services see one destination for each.
    std::set<std::string> drawn;
    for (int b = 0; b < 4; ++b)
        for (const TopLegalRow& row : screen->GetRows(b))
            drawn.insert(row.symbol);
    // The client spreads its subscriptions over sockets: read them all.
    auto subscribed = [&control] {
        std::set<std::string> ids;
        for (const auto& c : control.State(kFeedPath, 0, 0, 0, true))
            for (const auto& subscription : c.subscriptions)
                ids.insert(subscription.first);
        return ids;
    };
    ASSERT_TRUE(Pump([&] { return subscribed().size() >= drawn.size(); }));
    for (const std::string& id : subscribed())
        EXPECT_EQ(drawn.count(id.substr(4)), 1u) << id;
    std::set<int> before;
    for (const auto& c : control.State(kFeedPath, 0, 0, 0, true))
        before.insert(c.id);
    // Quotes arrive; the pinned stocks sit at their limits.
    ASSERT_TRUE(Pump([this] {
        const TopLegalRow& a = screen->GetRows(0)[0];
        const TopLegalRow& b = screen->GetRows(1)[0];
        return a.quoteLoaded && b.quoteLoaded;
    }));
    EXPECT_EQ(screen->GetRows(0)[0].limitState, TopLegalRow::kAtLimitUp);
    EXPECT_EQ(screen->GetRows(0)[0].colour, "#ffffff");
    EXPECT_EQ(screen->GetRows(1)[0].limitState, TopLegalRow::kAtLimitDown);

    // A side switch drops the connection; the rows on show subscribe again.
    Named("PageButton1")->OnClick();
    EXPECT_EQ(screen->GetSide(), 1);
    ASSERT_TRUE(Pump([&] {
        size_t closed = 0;
        size_t fresh = 0;
        for (const auto& c : control.State(kFeedPath)) {
            closed += before.count(c.id) && !c.open;
            fresh += !before.count(c.id) && c.open ? c.subscriptions.size() : 0;
        }
        return closed == before.size() && fresh >= drawn.size();
    }));
}

// Replies the boards cannot use in part: what can be read is listed once,
// the rest is left out, and nothing breaks.
TEST_F(TopLegalServiceTest, BadRepliesListWhatTheyCanAndNothingTwice)
{
    // 2,000 different stocks in one cell, then rows the table cannot place.
    std::vector<std::string> symbols;
    StockPreset::Table().ForEach([&symbols](BasePreset* record) {
        if (auto* stock = dynamic_cast<StockPreset*>(record))
            symbols.push_back(stock->StockNo);
        return symbols.size() < 2000;
    });
    ASSERT_EQ(symbols.size(), 2000u);
    std::string table = "{\"Data\": [";
    for (size_t i = 0; i < symbols.size(); ++i)
        table += "[\"" + symbols[i] + "\", \"n\", \"20261211\", \"" + std::to_string(i) + "\", \"B\", \"1\", \"q\"],";
    table += "[\"" + symbols[0] + "\", \"n\", \"20261211\", \"9\", \"B\", \"1\"],"   // 6 columns
             "[\"" + symbols[1] + "\", \"n\", \"20261211\", \"9\", \"b\", \"1\", \"q\"],"  // lower case
             "[\"" + symbols[2] + "\", \"n\", \"20261211\", \"9\", \"B\", \"4\", \"q\"],"  // no such period
             "[\"" + symbols[3] + "\", \"n\", \"20261211\", \"lots\", \"S\", \"1\", \"f\"],"
             "[\"XYZ\", \"n\", \"20261211\", \"5\", \"S\", \"1\", \"f\"]]}";
    auto reply = [](const std::string& body) {
        std::string escaped;
        for (char c : body)
            escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        return "{\"status\": 200, \"body\": \"" + escaped + "\"}";
    };
    ASSERT_TRUE(services->ScriptReply(kTablePath, reply(table)));
    // Strategy records of five members, an unknown code, and an empty reply.
    const std::string strategy = "{\"Data\": [[\"" + symbols[4] + "\", \"n\", \"20261211\", \"B\", \"7\"],"
                                 "[\"ZZZZ\", \"n\", \"20261211\", \"B\", \"7\", \"1.5\", \"2\", \"3\", \"nan\"],"
                                 "[\"" + symbols[5] + "\", \"n\", \"20261211\", \"B\", \"7\", \"nan\", \"2\", \"3\", \"4.5\"]]}";
    ASSERT_TRUE(services->ScriptReply(k10024Path, reply(strategy)));
    ASSERT_TRUE(services->ScriptReply(k10025Path, reply("{}")));

    screen->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !screen->IsTableRequestInFlight(); }));
    // Ranked: the largest net (the last row of the reply) first.
    EXPECT_EQ(Symbols(0), std::vector<std::string>(symbols.rbegin(), symbols.rend()));
    ASSERT_FALSE(screen->GetRows(0).empty());
    EXPECT_EQ(screen->GetRows(0).front().value, 1999);
    EXPECT_EQ(screen->GetRows(0).back().value, 0);
    EXPECT_EQ(Symbols(1), std::vector<std::string>()) << "side B of category f is empty";
    ASSERT_GT(screen->GetBoardScrollBar(0)->Max, 0);
    Named("PageButton1")->OnClick();
    ASSERT_EQ(Symbols(1), std::vector<std::string>{symbols[3]});
    EXPECT_EQ(screen->GetRows(1)[0].value, 0) << "a value that is no number";

    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    ASSERT_TRUE(Pump([this] { return center->Strategy10024List(true).Count() > 0; }));
    Named("FuncButton1")->OnClick();
    EXPECT_TRUE(screen->GetRows(4).empty()) << "an empty reply";
    ASSERT_EQ(Symbols(5), std::vector<std::string>{symbols[5]}) << "short and unknown records are left out";
    EXPECT_FLOAT_EQ(screen->GetRows(5)[0].rate2, 4.5f);
    EXPECT_TRUE(std::isfinite(screen->GetRows(5)[0].rate1)) << "a figure that is no number cannot upset sorting";
    // A strategy board's hint of fewer than four captions leaves the rest empty.
    Control* board = screen->GetBoard(5);
    board->Hint = "one,two";
    context->GetUIManager()->Draw();
    for (int k = 0; k < 4; ++k) {
        const YRObject* object = screen->GetProject().FindObject("CaptionLabel" + std::to_string(k));
        auto* caption = object ? dynamic_cast<Label*>(object->GetControl()) : nullptr;
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->Caption, k == 0 ? "one" : k == 1 ? "two" : "") << k;
    }
}

TEST_F(TopLegalServiceTest, ARowWithoutAQuoteSubscribesAgainAfterThreeSeconds)
{
    FeedControl control(services);
    feed = std::make_unique<BrisvaneStockStomp>();
    screen->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !screen->GetRows(0).empty(); }));
    // No market: the subscriptions stay without quotes.
    ASSERT_TRUE(Pump([this] { return !screen->GetRows(0)[0].subscriptionId.empty(); }));
    TopLegalRow& row = screen->GetRows(0)[0];
    ASSERT_FALSE(row.quoteLoaded);
    Frame(2.0f);
    EXPECT_FALSE(row.subscriptionId.empty());
    EXPECT_FLOAT_EQ(row.waitTime, 2.0f);
    Frame(1.5f);
    EXPECT_TRUE(row.subscriptionId.empty()) << "waited past 3 s";
    Frame(0.0f);
    EXPECT_EQ(row.subscriptionId, "sub-" + row.symbol);
    EXPECT_FLOAT_EQ(row.waitTime, 0.0f);
}

} // namespace
