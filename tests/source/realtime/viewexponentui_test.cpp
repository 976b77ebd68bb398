// The index strip on its layout without the network: the board items' texts
// and colours, the pool board from the School's pool messages with live
// changes from the stock feed, the sector board from the data service's
// rankings, the board hit test, the pool area's expander, and the events.
#include "realtimefixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/net/feedbroadcast.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/realtimepages.h"
#include "source/realtime/viewexponentui.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kRise{1.0f, 0.243f, 0.153f, 1.0f};
const Color kFall{0.192f, 0.663f, 0.192f, 1.0f};

class ViewExponentTest : public RealtimeTest {
protected:
    void SetUp() override
    {
        RealtimeTest::SetUp();
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        school = std::make_unique<SchoolStomp>(nullptr);
        strip = new ViewExponentUI;
        ASSERT_TRUE(strip->Open(false));
        strip->ResizeTo(kWidth, 136);
    }
    void TearDown() override
    {
        manager.reset();
        school.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        RealtimeTest::TearDown();
    }

    Control* Named(const char* name) const { return MainFrameFixture::Named(strip, name); }
    Label* NamedLabel(const char* name) const { return dynamic_cast<Label*>(Named(name)); }

    // A pool message of (code, name, percent, entry minute) items.
    struct Pooled {
        std::string code;
        std::string name;
        float percent;
        int minute;
    };
    void SendPool(const std::string& topic, const std::vector<Pooled>& items)
    {
        std::string body = "{\"stocks\":[";
        for (size_t i = 0; i < items.size(); ++i) {
            char item[256];
            std::snprintf(item, sizeof item,
                          "%s{\"stockNo\":\"%s\",\"stockName\":\"%s\",\"pxSpreadRate\":\"%.2f\","
                          "\"time\":\"2026/12/11 09:%02d:00\"}",
                          i ? "," : "", items[i].code.c_str(), items[i].name.c_str(), items[i].percent,
                          items[i].minute);
            body += item;
        }
        body += "]}";
        school->OnMessage(topic, topic, body);
    }

    // (key, name, sort value, shown change) rows of a ranking list.
    struct Ranked {
        std::string key;
        float sort;
        float change;
    };
    static void FillRanking(GCArray<GameCenter::Industry>* list, const std::vector<Ranked>& rows)
    {
        ASSERT_NE(list, nullptr);
        list->Clear();
        for (const Ranked& row : rows) {
            auto* record = new GameCenter::Industry;
            record->key = record->name = row.key;
            record->stat60 = row.sort;
            record->stat160 = row.change;
            list->Append(record);
        }
    }

    void Send(int id, const std::string& text = std::string())
    {
        UIEvent event;
        event.id = id;
        event.text = text;
        strip->OnEvent(event, nullptr);
    }

    static std::vector<std::string> Codes(const std::vector<ViewExponentUI::PoolBoardItem>& items)
    {
        std::vector<std::string> codes;
        for (const auto& item : items)
            codes.push_back(item.code);
        return codes;
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
    ViewExponentUI* strip = nullptr;
};

TEST_F(ViewExponentTest, TheLayoutHoldsEveryBoundWidget)
{
    EXPECT_EQ(strip->GetLayoutFile(), "viewexponentui.xml");
    for (const char* name : {"BgPanel", "LogoPanel", "PoolBgPanel", "PoolPanel1", "PoolPanel2"})
        EXPECT_NE(Named(name), nullptr) << name;
    for (const char* name : {"TSELabel", "TSEDecLabel", "TWOLabel", "TWODecLabel", "TXFLabel", "TXFDecLabel",
                             "PoolChangeLabel"})
        EXPECT_NE(NamedLabel(name), nullptr) << name;
    auto* button = dynamic_cast<Button*>(Named("PoolStockButton"));
    ASSERT_NE(button, nullptr);
    Label* change = NamedLabel("PoolChangeLabel");
    // Templates, hidden; both boards' rows lie in one row of the layout, the
    // change under the button.
    EXPECT_FALSE(button->Visible);
    EXPECT_FALSE(change->Visible);
    EXPECT_GE(change->Top, button->Top + button->Height);
    for (int n = 1; n <= 2; ++n) {
        Control* panel = strip->GetPoolPanel(n);
        ASSERT_NE(panel, nullptr);
        EXPECT_LE(panel->Top, button->Top);
        EXPECT_GE(panel->Top + panel->Height, change->Top + change->Height);
        // Eight slots of a button each.
        EXPECT_LE(button->Width, panel->Width / 8);
    }
    // The index topics give the feed ids the other screens share.
    EXPECT_EQ(StringPreset::GetString(3003), "/topic/securitiesIndex.1");
    EXPECT_EQ(StringPreset::GetString(3006), "/topic/securitiesIndex.101");
    // The strip is made by the page factory under its class name.
    RegisterRealtimePages();
    CustomUI* made = PageFactory::Create("ViewExponentUI");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "ViewExponentUI");
    delete made;
}

TEST_F(ViewExponentTest, AnItemsChangeSetsItsTextAndColours)
{
    const std::string up = StringPreset::GetString(1);
    const std::string down = StringPreset::GetString(2);
    struct Case {
        float percent;
        std::string text;
        Color textColor;
    } cases[] = {
        {3.456f, up + "3.46%", kRise},       {-0.5f, down + "-0.50%", kFall}, {0.0f, "0.00%", kWhite},
        {10.0f, up + "10.00%", kRise},       {-10.5f, down + "-10.50%", kFall},
        {0.004f, up + "0.00%", kRise},  // a rise that rounds to nothing is still a rise
        {-0.0f, "0.00%", kWhite},       // a served -0 is no change, not "-0.00%"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        ViewExponentUI::PoolBoardItem item("2330", "name", c.percent);
        EXPECT_EQ(item.changeText, c.text);
        EXPECT_EQ(item.textColor, c.textColor);
        EXPECT_EQ(item.fillColor, ChangeLevelColor(c.percent));
        EXPECT_EQ(item.name, "name");
    }
}

TEST_F(ViewExponentTest, ThePoolBoardTakesFourOfEachSideAndTheLiveChange)
{
    // Five long items over two topics (newest first wins) and two short ones.
    SendPool("/topic/poolV5.1", {{"1101", "A", 1.0f, 1}, {"1102", "B", 2.0f, 2}, {"1103", "C", 3.0f, 3}});
    SendPool("/topic/poolV5.4", {{"1104", "D", 4.0f, 4}, {kListed, "E", 5.0f, 5}});
    SendPool("/topic/shortPoolV5.2", {{"2201", "F", -1.0f, 6}, {"2202", "G", -2.0f, 7}});
    strip->SetVisible(true);
    EXPECT_EQ(Codes(strip->GetPoolItems()), (std::vector<std::string>{kListed, "1104", "1103", "1102", "2202", "2201"}));
    ASSERT_EQ(strip->GetPoolItems().size(), 6u);
    EXPECT_EQ(strip->GetPoolItems()[0].changeText, StringPreset::GetString(1) + "5.00%");

    // The stock feed's quote of a code in the stock table replaces the
    // School's change on the stock data event; the others keep theirs.
    Trades(kListed, 100.0, {Match(97.0, 5, MatchTime(9, 30, 0), 96.9, 97.0, 1)});
    Send(kEventStockQuote);
    EXPECT_EQ(strip->GetPoolItems()[0].changeText, StringPreset::GetString(2) + "-3.00%");
    EXPECT_EQ(strip->GetPoolItems()[0].textColor, kFall);
    EXPECT_EQ(strip->GetPoolItems()[1].changeText, StringPreset::GetString(1) + "4.00%");

    // A message of another School topic leaves the board; a pool one rebuilds it.
    SendPool("/topic/shortPoolV5.3", {{"2203", "H", -3.0f, 8}});
    Send(SchoolStomp::kDataEvent, "/topic/OHLC.2330");
    EXPECT_EQ(strip->GetPoolItems().size(), 6u);
    Send(SchoolStomp::kDataEvent, "/topic/shortPoolV5.3");
    EXPECT_EQ(Codes(strip->GetPoolItems()),
              (std::vector<std::string>{kListed, "1104", "1103", "1102", "2203", "2202", "2201"}));
}

TEST_F(ViewExponentTest, TheSectorBoardSortsEachSideByItsLargestSortValues)
{
    struct Case {
        const char* name;
        std::vector<Ranked> longSide;
        std::vector<Ranked> shortSide;
        std::vector<std::string> shown;
        // The first item's change text: the shown change, not the sort value.
        std::string firstChange;
    } cases[] = {
        {"three long, five short",
         {{"L1", 1.0f, 1.0f}, {"L2", -9.0f, 2.0f}, {"L3", 5.0f, 3.0f}},
         {{"S1", -1.0f, -1.0f}, {"S2", -2.0f, -2.0f}, {"S3", -3.0f, -3.0f}, {"S4", 7.0f, -4.0f}, {"S5", -0.5f, -5.0f}},
         {"L2", "L3", "L1", "S4", "S3", "S2", "S1"},
         StringPreset::GetString(1) + "2.00%"},
        {"none long", {}, {{"S1", 2.0f, -1.0f}}, {"S1"}, StringPreset::GetString(2) + "-1.00%"},
        {"none at all", {}, {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillRanking(center->SectorLongRankingList(1), c.longSide);
        FillRanking(center->SectorShortRankingList(1), c.shortSide);
        strip->SetVisible(true);
        Send(GameCenter::kMsgSectorShortRanking);
        EXPECT_EQ(Codes(strip->GetSectorItems()), c.shown);
        if (!strip->GetSectorItems().empty()) {
            EXPECT_EQ(strip->GetSectorItems()[0].changeText, c.firstChange);
        }
        strip->SetVisible(false);
    }
}

TEST_F(ViewExponentTest, AClickHitsTheButtonOfItsSlotAndNothingOnAnEdge)
{
    SendPool("/topic/poolV5.1", {{"1101", "A", 1.0f, 1}, {"1102", "B", 2.0f, 2}});
    SendPool("/topic/shortPoolV5.1", {{"2201", "F", -1.0f, 6}});
    strip->SetVisible(true);
    Control* panel = strip->GetPoolPanel(1);
    auto* button = dynamic_cast<Button*>(Named("PoolStockButton"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(button, nullptr);
    const int slot = static_cast<int>(panel->Width * 0.125);
    const int top = button->Top - panel->Top;  // relative to the panel
    const int mid = top + button->Height / 2;
    struct Case {
        int x, y;
        int hit;
    } cases[] = {
        {1, mid, 0},
        {0, mid, -1},                              // the slot's left edge
        {button->Width - 1, mid, 0},
        {button->Width, mid, -1},                  // the right edge
        {slot + 1, mid, 1},
        {2 * slot + 5, mid, 2},                    // the short side follows the long one
        {3 * slot + 5, mid, -1},                   // no fourth item
        {5, top, -1},                              // the top edge
        {5, top + 1, 0},
        {5, top + button->Height, -1},             // the bottom edge
        {5, top + button->Height - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(strip->HitTest(panel, c.x, c.y), c.hit);
    }
    // The sector board has no items: nothing to hit.
    EXPECT_EQ(strip->HitTest(strip->GetPoolPanel(2), 5, mid), -1);
}

TEST_F(ViewExponentTest, ThePoolAreaOpensOnlyWhileShownAndKeepsItsStateOverAResize)
{
    Control* bg = Named("BgPanel");
    Control* pools = Named("PoolBgPanel");
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(pools, nullptr);
    const int full = bg->Height;
    const int area = pools->Height;
    strip->SetVisible(true);
    EXPECT_TRUE(strip->IsExpanded());
    strip->Expand(false);
    EXPECT_FALSE(strip->IsExpanded());
    EXPECT_EQ(bg->Height, full - area);
    EXPECT_EQ(strip->GetClientSize().y, full - area);
    // Hidden, opening does nothing.
    strip->SetVisible(false);
    strip->Expand(true);
    EXPECT_FALSE(strip->IsExpanded());
    EXPECT_EQ(strip->GetClientSize().y, full - area);
    strip->SetVisible(true);
    // A resize lays the layout out again and closes the area again.
    strip->ResizeTo(1600, 136);
    EXPECT_FALSE(strip->IsExpanded());
    EXPECT_EQ(strip->GetClientSize().y, Named("BgPanel")->Height);
    strip->Expand(true);
    EXPECT_TRUE(strip->IsExpanded());
    const int opened = strip->GetClientSize().y;
    strip->ResizeTo(kWidth, 136);
    EXPECT_TRUE(strip->IsExpanded());
    EXPECT_GT(opened, 0);
    EXPECT_EQ(strip->GetClientSize().y, Named("BgPanel")->Height);
}

TEST_F(ViewExponentTest, EventsActOnlyWhileShown)
{
    Label* value = NamedLabel("TSELabel");
    Label* change = NamedLabel("TXFDecLabel");
    ASSERT_NE(value, nullptr);
    ASSERT_NE(change, nullptr);
    value->Caption = "17000.00";
    change->Font.textColor = kRise;
    // Hidden: the reset, the rankings and the pool messages change nothing.
    FillRanking(center->SectorLongRankingList(1), {{"L1", 1.0f, 1.0f}});
    SendPool("/topic/poolV5.1", {{"1101", "A", 1.0f, 1}});
    for (int id : std::initializer_list<int>{kEventDailyReset, GameCenter::kMsgSectorLongRanking})
        Send(id);
    Send(SchoolStomp::kDataEvent, "/topic/poolV5.1");
    EXPECT_EQ(value->Caption, "17000.00");
    EXPECT_TRUE(strip->GetSectorItems().empty());
    EXPECT_TRUE(strip->GetPoolItems().empty());
    EXPECT_FLOAT_EQ(strip->GetRankingCountdown(), 0.0f);

    // Shown: both boards are built and the rankings asked for in the next frame.
    strip->SetVisible(true);
    EXPECT_EQ(strip->GetSectorItems().size(), 1u);
    EXPECT_EQ(strip->GetPoolItems().size(), 1u);
    EXPECT_FLOAT_EQ(strip->GetRankingCountdown(), 0.01f);
    strip->Update(0.02f);
    EXPECT_FLOAT_EQ(strip->GetRankingCountdown(), ViewExponentUI::kRankingPeriod);
    strip->Update(30.0f);
    EXPECT_FLOAT_EQ(strip->GetRankingCountdown(), 30.0f);

    // The reset shows "- -" in white on all six labels and asks again.
    Send(kEventDailyReset);
    for (const char* name : {"TSELabel", "TSEDecLabel", "TWOLabel", "TWODecLabel", "TXFLabel", "TXFDecLabel"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NamedLabel(name)->Caption, "- -");
        EXPECT_EQ(NamedLabel(name)->Font.textColor, kWhite);
    }
    EXPECT_FLOAT_EQ(strip->GetRankingCountdown(), 0.01f);
}

// Without a feed the quotes are tried again every frame and nothing breaks;
// a storm of feed errors and data events with no subscription leaves the
// labels alone.
TEST_F(ViewExponentTest, FeedErrorsAndStrayEventsLeaveTheLabelsAlone)
{
    strip->SetVisible(true);
    Send(kEventDailyReset);
    for (int i = 0; i < 1000; ++i) {
        Send(i % 2 ? kEventIndexError : kEventFuturesError);
        Send(kEventIndexData, i % 3 ? "" : "sub-1");
        Send(kEventFuturesQuote, "");
        strip->Update(0.016f);
    }
    EXPECT_TRUE(strip->GetIndexFeedName(0).empty());
    EXPECT_TRUE(strip->GetFuturesFeedName().empty());
    for (const char* name : {"TSELabel", "TSEDecLabel", "TXFLabel", "TXFDecLabel"})
        EXPECT_EQ(NamedLabel(name)->Caption, "- -") << name;
}

// A lost feed keeps the last known index values, greyed until the next live
// value; only a new day shows "- -".
TEST_F(ViewExponentTest, ALostFeedKeepsTheLastIndexValues)
{
    strip->SetVisible(true);
    const char* const names[] = {"TSELabel", "TSEDecLabel", "TWOLabel", "TWODecLabel", "TXFLabel", "TXFDecLabel"};
    for (const char* name : names)
        NamedLabel(name)->Caption = std::string("17,") + name;
    UIEvent lost;
    lost.id = kEventDailyReset;
    lost.value = FeedBroadcast::kConnectionLost;
    strip->OnEvent(lost, nullptr);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NamedLabel(name)->Caption, std::string("17,") + name);
        EXPECT_FALSE(NamedLabel(name)->Font.textColor == kWhite);
    }
    Send(kEventDailyReset);
    for (const char* name : names)
        EXPECT_EQ(NamedLabel(name)->Caption, "- -") << name;
}

// The School feed's pool topics go with its connection: the pool board keeps
// its stocks (their changes greyed) through a rebuild or a new showing until
// the feed holds pools again. After the day's reset the next rebuild starts
// from what the feed holds, none included.
TEST_F(ViewExponentTest, ALostFeedKeepsThePoolStocksUntilTheSchoolSendsPoolsAgain)
{
    SendPool("/topic/poolV5.1", {{"1101", "A", 1.0f, 1}, {"1102", "B", 2.0f, 2}});
    SendPool("/topic/shortPoolV5.2", {{"2201", "F", -1.0f, 6}});
    strip->SetVisible(true);
    const std::vector<std::string> shown = {"1102", "1101", "2201"};
    ASSERT_EQ(Codes(strip->GetPoolItems()), shown);

    UIEvent lost(kEventDailyReset, FeedBroadcast::kConnectionLost, 0, nullptr);
    school->ClearSubscriptions();
    strip->OnEvent(lost, nullptr);
    EXPECT_TRUE(strip->ArePoolsKept());
    Send(SchoolStomp::kDataEvent, "/topic/poolV5.3");
    strip->SetVisible(false);
    strip->SetVisible(true);
    EXPECT_EQ(Codes(strip->GetPoolItems()), shown);
    for (const auto& item : strip->GetPoolItems()) {
        SCOPED_TRACE(item.code);
        EXPECT_FALSE(item.textColor == kRise || item.textColor == kFall || item.textColor == kWhite)
            << "a kept change must not look live";
        EXPECT_FALSE(item.changeText.empty());
    }

    // Back: the feed's pools replace the kept ones.
    SendPool("/topic/poolV5.1", {{"1103", "C", 3.0f, 3}});
    Send(SchoolStomp::kDataEvent, "/topic/poolV5.1");
    EXPECT_FALSE(strip->ArePoolsKept());
    EXPECT_EQ(Codes(strip->GetPoolItems()), std::vector<std::string>{"1103"});
    EXPECT_EQ(strip->GetPoolItems()[0].textColor, kRise);

    // Lost, then a new day: nothing is kept against the feed.
    school->ClearSubscriptions();
    strip->OnEvent(lost, nullptr);
    Send(kEventDailyReset);
    EXPECT_FALSE(strip->ArePoolsKept());
    Send(SchoolStomp::kDataEvent, "/topic/poolV5.1");
    EXPECT_TRUE(strip->GetPoolItems().empty());
}

// A lost connection greys both boards alike: the sector rankings (from the
// data service) stay, greyed, through failed replies and a new showing,
// until the service answers a ranking again.
TEST_F(ViewExponentTest, ALostConnectionGreysTheSectorBoardAsThePoolBoardUntilARankingArrives)
{
    SendPool("/topic/poolV5.1", {{"1101", "A", 1.0f, 1}});
    FillRanking(center->SectorLongRankingList(1), {{"L1", 1.0f, 1.0f}, {"L2", 2.0f, 2.0f}});
    FillRanking(center->SectorShortRankingList(1), {{"S1", -1.0f, -1.0f}});
    strip->SetVisible(true);
    Send(GameCenter::kMsgSectorLongRanking);
    ASSERT_EQ(Codes(strip->GetSectorItems()), (std::vector<std::string>{"L2", "L1", "S1"}));
    auto live = [](const ViewExponentUI::PoolBoardItem& item) {
        return item.textColor == kRise || item.textColor == kFall || item.textColor == kWhite;
    };
    auto reply = [this](int code) {
        UIEvent event(GameCenter::kMsgSectorShortRanking, code, 0, nullptr);
        strip->OnEvent(event, nullptr);
    };
    const struct {
        const char* name;
        std::function<void()> step;
        bool stale;
    } steps[] = {
        {"live", [] {}, false},
        {"the connection lost",
         [&] {
             school->ClearSubscriptions();
             UIEvent lost(kEventDailyReset, FeedBroadcast::kConnectionLost, 0, nullptr);
             strip->OnEvent(lost, nullptr);
         },
         true},
        {"a ranking request that failed", [&] { reply(-1); }, true},
        {"shown again", [&] { strip->SetVisible(false); strip->SetVisible(true); }, true},
        {"a ranking answered", [&] { reply(0); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.step();
        EXPECT_EQ(strip->AreSectorsStale(), step.stale);
        ASSERT_EQ(strip->GetSectorItems().size(), 3u);
        for (const auto& item : strip->GetSectorItems())
            EXPECT_EQ(live(item), !step.stale) << item.code;
        if (step.stale)
            for (const auto& item : strip->GetPoolItems())
                EXPECT_FALSE(live(item)) << "the pool board greys alike: " << item.code;
    }
}

}  // namespace
