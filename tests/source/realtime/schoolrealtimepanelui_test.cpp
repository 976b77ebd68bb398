// The School real-time panel: the nine-figure grid from the chip data, the
// stock feed and the School battery; the average colours from the OHLC
// topic; the wind labels from the day's trades by minute; the sections.
#include "realtimefixture.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/appevents.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/markethelpers.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/schoolrealtimepanelui.h"

#include <climits>
#include <functional>
#include <string>

namespace {

// Channels are fractions of one rounded to four places, which is why ExpectColor compares within a
// tolerance and not for equality.
const Color kRise{1.0f, 0.2431f, 0.1529f, 1.0f};
const Color kFall{0.1922f, 0.6627f, 0.1922f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};

// Compares channel by channel, alpha included. The tolerance of 0.002 is about half of one 8-bit
// step (1/255 is 0.0039), so a rounded constant passes while a channel one step off fails.
void ExpectColor(const Color& actual, const Color& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 0.002f);
    EXPECT_NEAR(actual.g, expected.g, 0.002f);
    EXPECT_NEAR(actual.b, expected.b, 0.002f);
    EXPECT_NEAR(actual.a, expected.a, 0.002f);
}

// Builds its own GameCenter and SchoolStomp on one connection and lets the helpers fill their
// lists directly, so no reply from a service is needed. A test puts its data in place with Chips,
// Battery, Trades or Ohlc and then calls OpenPanel. Data changed after that needs an event or
// another SetStock before the panel is expected to show it.
class SchoolPanelTest : public RealtimeTest {
protected:
    void SetUp() override
    {
        RealtimeTest::SetUp();
        // The reset comes before the new center is made and registered, so it cannot undo what
        // this SetUp puts in place.
        GameCenter::ResetProcessState();
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        school = std::make_unique<SchoolStomp>(connection.get());
    }
    void TearDown() override
    {
        // The manager goes first, while the services its panels were opened against still exist.
        // The main pointer is cleared before the center is destroyed, so it never refers to a dead
        // object, and the connection goes after the two objects that were given its raw pointer.
        manager.reset();
        school.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        RealtimeTest::TearDown();
    }

    // Sizes and shows the panel before it gives it the stock, so the figures for the code have to
    // be in place by the time of the call. No test deletes the returned pointer; the tests that
    // open one panel after another call Close() and run a manager update in between.
    SchoolRealtimePanelUI* OpenPanel(const std::string& code)
    {
        auto* panel = new SchoolRealtimePanelUI;
        EXPECT_TRUE(panel->Open(false));
        panel->ResizeTo(480, 420);
        panel->SetVisible(true);
        panel->SetStock(code);
        return panel;
    }

    // The chip record: column 5 = 12, column 11 = -3 and the rest as given;
    // the follow-up column 10.
    void Chips(const std::string& code, int value3, int followUp10)
    {
        // The record is handed to the center's list with Append and not deleted here. Apart from
        // what the caller passes, the numbers all differ, so a figure read from the wrong column
        // shows up as a wrong text. The signs are mixed to reach each colour: positive, negative
        // and zero.
        auto* chip = new GameCenter::StockChipData;
        chip->key = code;
        chip->text2 = "2026/12/11 09:30";
        chip->value3 = value3;
        chip->value4 = -7;
        chip->value5 = 12;
        chip->value6 = 0;
        chip->value8 = 8;
        chip->value9 = 9;
        chip->value10 = 10;
        chip->value11 = -3;
        chip->valueB10 = followUp10;
        center->StockChipList().Append(chip);
    }
    // Gives the stock the volume that serves as the base of the percentage in row 8. A test that
    // leaves the call out gets the bare volume there.
    void Battery(const std::string& code, float beforeVolume)
    {
        auto* record = new SchoolStomp::StockBatteryWatchAllInOne;
        record->stockNo = code;
        record->beforeVolume = beforeVolume;
        school->allInOneList.Append(record);
    }
    // Feeds the JSON through OnMessage as if the topic had delivered it, so the parsing is
    // exercised too. The end of the topic name tells which stock the body belongs to.
    void Ohlc(const std::string& code, const std::string& body)
    {
        school->OnMessage("/topic/OHLC." + code, "/topic/OHLC." + code, body);
    }

    // Declared in the order of dependence: members are destroyed in reverse, so the connection
    // would still go last if TearDown had not released them already.
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
};

TEST_F(SchoolPanelTest, TheGridShowsChipFiguresWithTheirColours)
{
    Chips(kListed, 5, 1500);
    Battery(kListed, 1000);
    // Bought 4 lots more than sold at 100: 0.4 million.
    BrisvaneStock* stock = Trades(kListed, 100, {Match(100, 1, MatchTime(9, 1, 0), 99.5, 100, 1)});
    // The net is 10 - 6 = 4 lots; at 1000 shares a lot and a price of 100 that is 400,000, shown
    // in millions with two decimals as +0.40.
    stock->SetSellBuy(R"({"sell":"6","buy":"10","total":"16"})");
    SchoolRealtimePanelUI* panel = OpenPanel(kListed);

    // The expected colours are read from the presets by number, so the test follows the preset
    // table when a colour in it changes.
    const Color rise = ParseHexColor(StringPreset::GetString(11038));
    const Color fall = ParseHexColor(StringPreset::GetString(11039));
    const Color volume = ParseHexColor(StringPreset::GetString(11045));
    const std::string unit = StringPreset::GetString(38);
    // With an empty unit the check of row 4 would pass even if the panel left the unit out.
    ASSERT_FALSE(unit.empty());
    // The rows do not follow the column numbers: rows 0 to 8 show value3, value6, value9, value4,
    // the net buying, value10, value11, value8 and valueB10. Positive figures get a plus sign,
    // zero gets none and is white, and value11 stands in brackets in yellow whatever its sign
    // here.
    const struct {
        const char* text;
        Color color;
    } expected[] = {
        {"+5", rise}, {"0", kWhite}, {"+9", rise}, {"-7", fall}, {"", kWhite},
        {"+10", rise}, {"(-3)", kYellow}, {"+8", rise}, {"1500(150%)", volume},
    };
    for (int i = 0; i < SchoolRealtimePanelUI::kInfoRows; ++i) {
        SCOPED_TRACE(i);
        // The text of row 4 ends in the unit read at run time, which the literal table cannot
        // hold, so it is checked after the loop. Its colour is still checked here.
        if (i != 4) {
            EXPECT_EQ(panel->GetInfoRow(i).text, expected[i].text);
        }
        ExpectColor(panel->GetInfoRow(i).color, expected[i].color);
    }
    // 0.4 million shows as such, white: the colour follows the whole part.
    EXPECT_EQ(panel->GetInfoRow(4).text, "+0.40" + unit);
    // The lead figure is value5, the 12 set by Chips; it stands outside the nine rows.
    EXPECT_EQ(panel->GetLead().text, "+12");
    ExpectColor(panel->GetLead().color, rise);
    EXPECT_EQ(panel->GetUpdateLabel()->Caption, StringPreset::GetString(10010) + "2026/12/11 09:30");
}

TEST_F(SchoolPanelTest, TheVolumeFigureTakesItsPercentageOnlyAgainstABattery)
{
    // The percentage is the volume times 100 over beforeVolume: 1500 x 100 / 1000 = 150. A base of
    // 0 gives no percentage, just as a missing record does. Against 0.000001 the result would be
    // 150,000,000,000, far above what an int holds, so it stops at 2147483647.
    struct Case {
        const char* what;
        float beforeVolume;  // < 0: no battery record
        const char* text;
    };
    const Case cases[] = {
        {"1500 against 1000", 1000.0f, "1500(150%)"},
        {"no battery record", -1.0f, "1500"},
        {"a battery of 0", 0.0f, "1500"},
        {"a tiny battery holds the percentage at the int's limit", 1e-6f, "1500(2147483647%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are emptied for each case; otherwise a record of an earlier case with the
        // same code would still be there to be found.
        center->StockChipList().Clear();
        school->allInOneList.Clear();
        Chips(kListed, 1, 1500);
        if (c.beforeVolume >= 0)
            Battery(kListed, c.beforeVolume);
        SchoolRealtimePanelUI* panel = OpenPanel(kListed);
        EXPECT_EQ(panel->GetInfoRow(8).text, c.text);
        // The closed panel gets one update of the manager before the next case opens its own.
        panel->Close();
        manager->Update(0.0f);
    }
}

TEST_F(SchoolPanelTest, WithoutChipDataTheGridIsEmpty)
{
    // The grid is filled first, so the empty texts further down are the result of the event and
    // not of a panel that never had data.
    Chips(kListed, 5, 1500);
    SchoolRealtimePanelUI* panel = OpenPanel(kListed);
    ASSERT_FALSE(panel->GetInfoRow(0).text.empty());
    center->StockChipList().Clear();
    // Emptying the list is followed by the message that announces chip data; on it the panel looks
    // the stock up again, finds no record and blanks its texts.
    UIEvent chips(GameCenter::kMsgStockChips, 0, 0, nullptr);
    manager->SendEvent(chips);
    for (int i = 0; i < SchoolRealtimePanelUI::kInfoRows; ++i)
        EXPECT_TRUE(panel->GetInfoRow(i).text.empty()) << i;
    EXPECT_TRUE(panel->GetLead().text.empty());
    EXPECT_TRUE(panel->GetUpdateLabel()->Caption.empty());
    // Colours stay as they were.
    ExpectColor(panel->GetInfoRow(6).color, kYellow);
}

TEST_F(SchoolPanelTest, WindLabelsFollowTheTradeSidesByMinute)
{
    // Power adds up volumes and speed counts trades, with inner trades as plus and outer ones as
    // minus. The first label of each pair covers the day, the second, in brackets, only the last
    // minute that counts. The sign of each label's own figure picks its colour, and zero is white.
    struct Case {
        const char* what;
        const char* code;
        std::vector<std::string> trades;
        const char* labels[4];
        Color colors[4];
    };
    // Inner trades sit at the second quote, outer ones at the first.
    auto inner = [](int volume, const std::string& time, int serial) {
        return Match(100, volume, time, 99.5, 100, serial);
    };
    auto outer = [](int volume, const std::string& time, int serial) {
        return Match(100, volume, time, 100, 100.5, serial);
    };
    // In the second case 9:01 nets 5 - 3 = +2 and 9:02 nets -(4 + 2) = -6, so the day is -4 and
    // the last minute -6; one inner trade against three outer ones gives -2, and -2 in the last
    // minute. In the third, 13:30 is dropped, which leaves 5 - 2 = +3 with 13:25 as the last
    // minute. In the fourth, 2,500,000 shares are 2500 lots.
    const Case cases[] = {
        {"no trades", kListed, {}, {"+0", "(+0)", "+0", "(+0)"}, {kWhite, kWhite, kWhite, kWhite}},
        {"two minutes",
         kListed,
         {inner(5, MatchTime(9, 1, 0), 1), outer(3, MatchTime(9, 1, 10), 2), outer(4, MatchTime(9, 2, 0), 3),
          outer(2, MatchTime(9, 2, 30), 4)},
         {"-4", "(-6)", "-2", "(-2)"},
         {kFall, kFall, kFall, kFall}},
        {"the closing call's minute is left out",
         kListed,
         {inner(5, MatchTime(13, 24, 0), 1), outer(2, MatchTime(13, 25, 0), 2), outer(90, MatchTime(13, 30, 0), 3)},
         {"+3", "(-2)", "+0", "(-1)"},
         {kRise, kFall, kWhite, kFall}},
        {"an emerging stock counts in lots",
         kEmerging,
         {inner(2000000, MatchTime(9, 1, 0), 1), inner(500000, MatchTime(9, 2, 0), 2)},
         {"+2500", "(+500)", "+2", "(+1)"},
         {kRise, kRise, kRise, kRise}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trades(c.code, 100, c.trades);
        SchoolRealtimePanelUI* panel = OpenPanel(c.code);
        // The order here has to match the columns of labels and colors in Case: both power labels,
        // then both speed labels.
        Label* labels[4] = {panel->GetWindPowerLabel(1), panel->GetWindPowerLabel(2), panel->GetWindSpeedLabel(1),
                            panel->GetWindSpeedLabel(2)};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(labels[i], nullptr);
            EXPECT_EQ(labels[i]->Caption, c.labels[i]);
            ExpectColor(labels[i]->Font.textColor, c.colors[i]);
        }
        panel->Close();
        manager->Update(0.0f);
    }
}

TEST_F(SchoolPanelTest, QuoteEventsRefreshTheWindInTheNextFrame)
{
    Trades(kListed, 100, {Match(100, 5, MatchTime(9, 1, 0), 99.5, 100, 1)});
    SchoolRealtimePanelUI* panel = OpenPanel(kListed);
    EXPECT_EQ(panel->GetWindPowerLabel(1)->Caption, "+5");
    // The whole tape is given again, the first trade included, so the expected power is 5 + 9 = 14
    // and not the 9 of the new trade alone.
    Trades(kListed, 100,
           {Match(100, 5, MatchTime(9, 1, 0), 99.5, 100, 1), Match(100, 9, MatchTime(9, 2, 0), 99.5, 100, 2)});
    UIEvent quote(kEventQuoteRefreshed, 0, 0, nullptr);
    manager->SendEvent(quote);
    // The event only marks the refresh as pending; the captions stay at the old sum until the
    // manager's next update works them out and clears the mark.
    EXPECT_TRUE(panel->IsWindRefreshPending());
    EXPECT_EQ(panel->GetWindPowerLabel(1)->Caption, "+5");
    manager->Update(0.016f);
    EXPECT_FALSE(panel->IsWindRefreshPending());
    EXPECT_EQ(panel->GetWindPowerLabel(1)->Caption, "+14");

    // Hidden, the panel takes no event.
    panel->SetVisible(false);
    manager->SendEvent(quote);
    EXPECT_FALSE(panel->IsWindRefreshPending());
}

// The net buying of the day, from the stock feed's buy and sell topic: no
// figure (the placeholder, never a net of 0) until the topic has told one,
// the figure as soon as it has (with no quote moving, as while the market's
// clock stands), kept through a lost feed and followed once it is back.
TEST_F(SchoolPanelTest, TheNetBuyingLastsThroughALostFeedAndFollowsItBack)
{
    // Both stocks get chip figures, so the texts in row 4 differ only through the net buying when
    // the panel switches between them.
    Chips(kListed, 5, 1500);
    Chips(kEtf, 5, 1500);
    auto trades = [this]() { return Trades(kListed, 100, {Match(100, 1, MatchTime(9, 1, 0), 99.5, 100, 1)}); };
    auto sellBuy = [](BrisvaneStock* stock, const char* buy) {
        // Selling stays at 6 and the price at 100: a buy of 10 gives 4 lots and +0.40, a buy of 30
        // gives 24 lots and +2.40.
        stock->SetSellBuy(std::string(R"({"sell":"6","buy":")") + buy + R"(","total":"16"})");
    };
    // Sends the given event, then a quote, then runs a frame, so a figure that survives has
    // survived the refresh a quote brings as well.
    auto send = [this](int id, int value) {
        manager->SendEvent(UIEvent(id, value, 0, nullptr));
        manager->SendEvent(UIEvent(kEventQuoteRefreshed, 0, 0, nullptr));
        manager->Update(0.016f);
    };
    // The topic's message for a stock, as the feed announces it.
    auto told = [this](const std::string& code) {
        // No quote and no update follow, so the panel has to take the figure from this event
        // alone. The text carries the code, by which news about another stock is told apart.
        UIEvent event(kEventSellBuy, 0, 0, nullptr);
        event.text = "sub-" + code;
        manager->SendEvent(event);
    };
    // The quote first, its buying and selling not yet.
    BrisvaneStock* first = trades();
    SchoolRealtimePanelUI* panel = OpenPanel(kListed);
    const std::string unit = StringPreset::GetString(38);
    const std::string none = StringPreset::GetString(806);
    // An empty placeholder could not be told from a row that was never filled.
    ASSERT_FALSE(none.empty());
    // The steps build on one another and on the same panel, so their order matters. Once the
    // subscriptions are cleared, the stock is fetched again through trades() and the pointer in
    // first is no longer used.
    const struct {
        const char* name;
        std::function<void()> step;
        std::string text;
    } steps[] = {
        {"shown before the buying and selling came", [] {}, none},
        {"a quote moves, still without them", [&] { send(kEventQuoteRefreshed, 0); }, none},
        {"another stock's buying and selling told", [&] {
             told(kEtf);
         },
         none},
        {"its buying and selling told, no quote moving",
         [&] {
             sellBuy(first, "10");
             told(kListed);
         },
         "+0.40" + unit},
        {"the feed lost",
         [&] {
             stocks->ClearSubscriptions();
             send(kEventDailyReset, FeedBroadcast::kConnectionLost);
         },
         "+0.40" + unit},
        {"the stock shown again while the feed is away", [&] { panel->SetStock(kListed); }, "+0.40" + unit},
        {"the feed back, its quote first", [&] { trades(); send(kEventQuoteRefreshed, 0); }, "+0.40" + unit},
        {"then its buying and selling, more bought, no quote moving",
         [&] {
             sellBuy(trades(), "30");
             told(kListed);
         },
         "+2.40" + unit},
        {"another stock without a feed", [&] { panel->SetStock(kEtf); }, none},
        {"the first stock's feed lost, then a new day",
         [&] {
             panel->SetStock(kListed);
             stocks->ClearSubscriptions();
             send(kEventDailyReset, FeedBroadcast::kConnectionLost);
             // The same event id carries both meanings: with kConnectionLost as its value the
             // figure is kept, with 0 it is a new day and the figure goes back to the placeholder.
             send(kEventDailyReset, 0);
         },
         none},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.step();
        EXPECT_EQ(panel->GetInfoRow(4).text, step.text);
        if (step.text == none)
            ExpectColor(panel->GetInfoRow(4).color, kWhite);
    }
}

TEST_F(SchoolPanelTest, AveragesAreColouredByTheLivePrice)
{
    // An average above the price is shown in kFall, one below it in kRise and an equal one in
    // white. The colours stand in the order mv3, mv5, mv15, mv30, mv60, mvDay.
    struct Case {
        const char* what;
        double price;  // 0: no trade yet
        Color colors[6];
    };
    // Sums and counts: (sum + price) / (count + 1) against the price.
    const char* ohlc = R"({"mv3":200,"mv3Count":2,"mv5":400,"mv5Count":4,"mv15":1000,"mv15Count":9,)"
                       R"("mv30":3000,"mv30Count":29,"mv60":0,"mv60Count":-1,"mvDay":95,"mvDayCount":1})";
    const Case cases[] = {
        // 100: (300)/3 = 100 equal; 500/5 = 100; 1100/10 = 110 above; 3100/30 ~ 103 above;
        // a count of -1 keeps its colour; 195/2 = 97.5 below.
        {"a price of 100", 100, {kWhite, kWhite, kFall, kFall, Color(0, 0, 0, 1), kRise}},
        {"no trade yet: every average above 0", 0, {kFall, kFall, kFall, kFall, Color(0, 0, 0, 1), kFall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ohlc(kListed, ohlc);
        std::vector<std::string> trades;
        // A price of 0 adds no trade, so the live price stays 0 and even the smallest average, 95
        // / 2 = 47.5, lies above it.
        if (c.price > 0)
            trades.push_back(Match(c.price, 1, MatchTime(9, 1, 0), 99.5, 100, 1));
        Trades(kListed, 100, trades);
        SchoolRealtimePanelUI* panel = OpenPanel(kListed);
        for (int i = 0; i < SchoolRealtimePanelUI::kAverages; ++i) {
            SCOPED_TRACE(i);
            ExpectColor(panel->GetAverageColor(i), c.colors[i]);
        }
        panel->Close();
        manager->Update(0.0f);
    }
}

TEST_F(SchoolPanelTest, ANewPanelShowsTheFirstSectionAndAResizeKeepsTheChoice)
{
    SchoolRealtimePanelUI* panel = OpenPanel(kListed);
    EXPECT_TRUE(panel->IsFirstSectionShown());
    Control* bg = panel->GetProject().FindObject("BgPanel")->GetControl();
    Control* first = panel->GetProject().FindObject("BgPanel1")->GetControl();
    Control* second = panel->GetProject().FindObject("BgPanel2")->GetControl();
    EXPECT_EQ(bg->Height, first->Height);
    EXPECT_FALSE(second->Visible);

    panel->SelectSection(false);
    EXPECT_FALSE(panel->IsFirstSectionShown());
    EXPECT_FALSE(first->Visible);
    EXPECT_TRUE(second->Visible);
    // The same size again still runs the layout, which must not fall back to the first section.
    // The height comes from the section shown and not from the 420 asked for.
    panel->ResizeTo(480, 420);
    EXPECT_FALSE(panel->IsFirstSectionShown());
    EXPECT_EQ(panel->GetClientSize().y, bg->Height);

    panel->SelectSection(true);
    EXPECT_TRUE(panel->IsFirstSectionShown());
    EXPECT_EQ(bg->Height, first->Height);
    EXPECT_EQ(panel->GetClientSize().y, first->Height);
}

TEST_F(SchoolPanelTest, TheLayoutHoldsEveryBoundWidget)
{
    SchoolRealtimePanelUI* panel = OpenPanel(kListed);
    EXPECT_EQ(panel->GetLayoutFile(), "schoolrealtimepanelui.xml");
    // The code finds these panels by name, so a name changed in the layout file alone would be
    // noticed here.
    for (const char* name : {"BgPanel", "BgPanel1", "BgPanel2"})
        EXPECT_NE(panel->GetProject().FindObject(name), nullptr) << name;
    ASSERT_NE(panel->GetAverageList(), nullptr);
    EXPECT_EQ(panel->GetAverageList()->Items.size(), 6u);
    ASSERT_NE(panel->GetInfoList(), nullptr);
    EXPECT_EQ(panel->GetInfoList()->Headers.size(), 6u);
    EXPECT_EQ(panel->GetInfoList()->Items.size(), 18u);
    EXPECT_NE(panel->GetUpdateLabel(), nullptr);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_NE(panel->GetWindPowerLabel(n), nullptr) << n;
        EXPECT_NE(panel->GetWindSpeedLabel(n), nullptr) << n;
    }
}

// AppendValue serves as the reference. INT_MIN is among the values because its magnitude does not
// fit an int, so negating it to write the digits would overflow. The two starts cover the
// separator: none in front of the first value, one space after existing text.
TEST(AppendIntTest, AppendsAsTheValueWriterDoes)
{
    for (int value : {0, 7, -42, INT_MAX, INT_MIN}) {
        for (const char* start : {"", "1 2"}) {
            std::string text = start;
            std::string expected = start;
            AppendValue<int>(expected, value);
            EXPECT_EQ(&AppendInt(text, value), &text);
            EXPECT_EQ(text, expected);
        }
    }
    std::string text;
    int a = 3, b = -4;
    // The nested call relies on AppendInt returning the very string it was given, so both values
    // land in text.
    AppendInt(AppendInt(text, a), b);
    EXPECT_EQ(text, "3 -4");
}

}  // namespace
