// The stand-in's scenarios of a listed stock through the views: the order book and
// School panel scenario's feed messages handed to the feed objects as the
// feed clients would (the ladder, the trade list with the big trade's fire,
// the average colours), its intraday day through the analysis page, and its
// pool day through the battery and pool-history pages.
#include "intradaychartfixture.h"
#include "realtimefixture.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/widgets/listbox.h"
#include "platform/httpexchange.h"
#include "source/frame/fireframescene.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/batteryviewui.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/reachviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"
#include "support/sharedstandin.h"

namespace {

class RealtimeScenarioTest : public SharedStandin<RealtimeTest> {
protected:
    // The scenarios' stock: a listed one of this table and of the stand-in's.
    static constexpr const char* kStock = kWithBond;
    // The scenario's feed messages: name -> body.
    std::map<std::string, std::string> Scenario()
    {
        std::string reply;
        EXPECT_EQ(services->Control("POST", "realtime/fixture", std::string("{\"symbol\":\"") + kStock + "\",\"now\":\"2026/12/11 10:00:00\"}",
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
    book->SetKey(std::string("sub-") + kStock);
    books->AddSubscription(kStock, std::move(book));
    auto made = std::make_unique<BrisvaneStock>();
    BrisvaneStock* stock = made.get();
    made->SetKey(std::string("sub-") + kStock);
    stocks->AddSubscription(kStock, std::move(made));
    ASSERT_TRUE(stock->ParseBody(feed["quote"]));
    stock->SetMatchPayload(feed["matches"]);
    stock->MergeMatches();
    stock->SetAuxText(feed["aux"]);

    auto* view = new FivePriceViewUI;
    ASSERT_TRUE(view->Open(false));
    view->ResizeTo(480, 960);
    view->SetVisible(true);
    view->SetStock(kStock);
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
    const std::string ohlc = std::string("/topic/OHLC.") + kStock;
    school.OnMessage(ohlc, ohlc, feed["ohlc"]);
    auto* panel = new SchoolRealtimePanelUI;
    ASSERT_TRUE(panel->Open(false));
    panel->ResizeTo(480, 420);
    panel->SetVisible(true);
    panel->SetStock(kStock);
    const bool above[SchoolRealtimePanelUI::kAverages] = {true, true, false, false, true, true};
    for (int i = 0; i < SchoolRealtimePanelUI::kAverages; ++i)
        EXPECT_FLOAT_EQ(panel->GetAverageColor(i).r, above[i] ? 1.0f : 0.1922f) << i;
    manager.reset();
}

}  // namespace

// The stand-in's intraday day of a listed stock through the analysis page: the minute
// bars, the School pool histories and the large trades as the services
// answer them.
namespace {

class IntradayScenarioTest : public SharedStandin<IntradayChartTest> {
protected:
    // The scenarios' stock: a listed one of this table and of the stand-in's.
    static constexpr const char* kStock = kWithBond;
    std::string Symbol() const { return std::string("{\"symbol\":\"") + kStock + "\"}"; }
    std::string Get(const std::string& path)
    {
        HttpExchange::Request request;
        request.url = services->Url(path);
        request.timeouts.connectMs = 60000;
        request.timeouts.stallMs = 90000;
        HttpExchange::Reply answer;
        EXPECT_TRUE(HttpExchange::Perform(request, answer)) << path;
        EXPECT_EQ(answer.status, 200) << path;
        return std::string(answer.body.begin(), answer.body.end());
    }
    // The reply's "stocks" items into one of the School lists.
    void LoadPool(const std::string& name, bool shortSide)
    {
        MarkupNode root;
        ASSERT_TRUE(JsonDocument(&root).Parse(Get("/schoolWebSocket/" + name + ".do")));
        GCArray<SchoolStomp::PoolItem>& list = school->poolHistoryLists[shortSide ? 1 : 0];
        for (MarkupNode* row = root.FindChild("stocks"); row; row = root.FindNextChild()) {
            auto* item = new SchoolStomp::PoolItem;
            item->FromJson(*row);
            list.Append(item);
        }
    }
    // The large-trade rows of the four groups, minute by minute (the
    // scenario lists every minute in each group in order).
    void LoadLargeTrades()
    {
        MarkupNode root;
        ASSERT_TRUE(JsonDocument(&root).Parse(Get(std::string("/kez2-api/api/realtime/gow/sellBuyGroup/") + kStock)));
        std::vector<RefPtr<GameCenter::LargeTradingData>> minutes;
        const int groups[4] = {161, 162, 163, 168};
        for (int g = 0; g < 4; ++g) {
            size_t i = 0;
            for (MarkupNode* row = root.FindChild(StringPreset::GetString(groups[g])); row;
                 row = root.FindNextChild(), ++i) {
                while (minutes.size() <= i)
                    minutes.push_back(RefPtr<GameCenter::LargeTradingData>::Adopt(new GameCenter::LargeTradingData));
                minutes[i]->SetGroup(*row, g);
            }
        }
        largeTradeRows.rows.clear();
        for (const RefPtr<GameCenter::LargeTradingData>& m : minutes) {
            ViewPageframeUI::LargeTradeRow row;
            row.date = m->date;
            row.time = m->time;
            for (int k = 0; k < 4; ++k)
                row.net[k] = m->net[k];
            largeTradeRows.rows.push_back(row);
        }
        frame->BuildLargeTradingSeries();
    }
};

}  // namespace

TEST_F(IntradayScenarioTest, TheDayOfAListedStockFillsTheAnalysisPage)
{
    std::string reply;
    ASSERT_EQ(services->Control("POST", "intraday/day", Symbol(), reply), 200) << reply;
    Quote q;
    q.dayHigh = 614;
    q.dayLow = 592;
    frame = new ViewPageframeUI;
    ASSERT_TRUE(frame->Open(false));
    BrisvaneStock* feed = Trades(kStock, q.reference, {Match(600, 5, MatchTime(9, 0, 0), 600, 600, 1)}, 660, 540);
    frame->SelectStock(kStock);
    SetQuote(q);
    feed->SetMinuteKBarsText("{\"kbars\":" + Get(std::string("/kez2-api/api/stock/mk/") + kStock) + "}");
    frame->LoadKBars();
    LoadPool("poolHistoryV5", false);
    LoadPool("shortPoolHistoryV5", true);
    LoadLargeTrades();
    auto* chart = OpenChart<AnalyseRealtimeChartUI>();

    const auto& records = chart->GetRecords();
    ASSERT_EQ(records.size(), 270u);
    EXPECT_EQ(records.front().time, "2026/12/11 09:00:00");
    EXPECT_EQ(records[75].time, "2026/12/11 10:15:00");
    // The closing auction's bar keeps its own minute.
    EXPECT_EQ(records.back().time, "2026/12/11 13:30:00");
    // The heaviest minute is 10:15; its close is VP.
    EXPECT_FLOAT_EQ(chart->GetLine(0).value, records[75].close);
    // The School items mark their minutes.
    struct Mark {
        int minute;
        int signal;
    };
    for (const Mark& m : {Mark{75, 0}, Mark{150, 1}, Mark{45, 1}, Mark{185, 0}, Mark{76, -1}}) {
        SCOPED_TRACE(m.minute);
        EXPECT_EQ(records[static_cast<size_t>(m.minute)].signal, m.signal);
    }
    // Every minute has its large trades, of both signs in every band.
    ASSERT_EQ(chart->GetLargeTrades().size(), 270u);
    for (int n = 0; n < AnalyseRealtimeChartUI::kBandTitles; ++n)
        EXPECT_GT(chart->GetBandScale(n), 0) << n;
}

// The stand-in's pool day of a listed stock through the battery page and the
// pool-history page: the 5-minute hand-over with the School's battery
// figures, and robot 2's histories over the minute history.
namespace {

std::string FeedBody(const std::string& reply, const char* name)
{
    MarkupNode root;
    if (!JsonDocument(&root).Parse(reply))
        return std::string();
    MarkupNode* feed = root.FindChild("feed");
    MarkupNode* message = feed ? feed->FindChild(name) : nullptr;
    MarkupNode* body = message ? message->FindChild("body") : nullptr;
    return body ? body->Value() : std::string();
}

}  // namespace

TEST_F(IntradayScenarioTest, ThePoolDayOfAListedStockFillsTheBatteryAndPoolHistoryPages)
{
    std::string reply;
    ASSERT_EQ(services->Control("POST", "realtime/poolday", Symbol(), reply), 200) << reply;
    Quote q;
    frame = new ViewPageframeUI;
    ASSERT_TRUE(frame->Open(false));
    BrisvaneStock* feed = Trades(kStock, q.reference, {Match(600, 5, MatchTime(9, 0, 0), 600, 600, 1)}, 660, 540);
    frame->SelectStock(kStock);
    SetQuote(q);
    feed->SetKBarsText(5, Get(std::string("/kez2-api/api/stock/mkRecently/5/") + kStock + "/1"));
    const std::string battery = std::string("/topic/batteryCodeTable.") + kStock;
    school->OnMessage(battery, battery, FeedBody(reply, "battery"));
    auto* page = OpenChart<BatteryViewUI>();
    const auto& bars = page->GetBars();
    ASSERT_EQ(bars.size(), 54u);
    EXPECT_EQ(bars.front().key, "202612110905");
    EXPECT_EQ(bars.back().seconds, 16200);
    // Figures 3, 3, 4 with code table 2: the first and third bars only.
    const int batteries[] = {3, -1, 4, -1};
    const int watches[] = {5, -1, 5, -1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[i].battery, batteries[i]) << i;
        EXPECT_EQ(bars[i].watch, watches[i]) << i;
    }
    page->SetVisible(false);

    center->SetKLineHistory(1, kStock, Get(std::string("/kez2-api/api/stock/mkRecently/1/") + kStock + "/1"));
    const struct {
        const char* name;
        std::string topic;
    } topics[] = {{"daily", std::string("/topic/poolHistoryDaily.") + kStock},
                  {"empty_daily", std::string("/topic/poolEmptyHistoryDaily.") + kStock},
                  {"pool", "/topic/poolHistory"},
                  {"short_pool", "/topic/shortPoolHistory"}};
    for (const auto& t : topics)
        school->OnMessage(t.topic, t.topic, FeedBody(reply, t.name));
    auto* reach = OpenChart<ReachViewUI>();
    reach->SelectRobot(1);
    // Long and short of the day, the shared 10:15:20 once, the other stock's left out.
    const auto& items = reach->GetItems();
    std::vector<std::string> times;
    for (const auto& item : items)
        times.push_back(ReachViewUI::EventTimeText(item->time));
    EXPECT_EQ(times, (std::vector<std::string>{"2026/12/11 13:01:10", "2026/12/11 12:40:00", "2026/12/11 11:02:45",
                                               "2026/12/11 10:15:20", "2026/12/11 09:31:00"}));
    ASSERT_EQ(reach->GetBars().size(), 270u);
    EXPECT_EQ(reach->GetBars()[75].time, "2026/12/11 10:15:00");
    EXPECT_EQ(reach->GetBars()[75].eventKind, 0);
    EXPECT_EQ(reach->GetBars()[31].eventKind, 1);
    // Robot 2 writes the drop's change as a fall.
    EXPECT_FLOAT_EQ(items[3]->pxSpreadRate, -1.5f);
}
