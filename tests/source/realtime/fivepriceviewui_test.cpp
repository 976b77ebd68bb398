// The five-level order book view: the ladder from the five-level feed, the
// trade list from the stock feed's match rows, the big-trade fire, the feed
// events, scrolling to a minute, and bad feed data.
#include "realtimefixture.h"

#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/fireframescene.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/market/stockinfo.h"
#include "source/net/feedbroadcast.h"
#include "source/realtime/fivepriceviewui.h"

namespace {

class FivePriceViewTest : public RealtimeTest {
protected:
    FivePriceViewUI* OpenView(const std::string& code)
    {
        auto* view = new FivePriceViewUI;
        EXPECT_TRUE(view->Open(false));
        view->ResizeTo(480, 960);
        view->SetVisible(true);
        view->SetStock(code);
        return view;
    }

    void Send(int id, const std::string& text = std::string())
    {
        UIEvent event(id, 0, 0, nullptr);
        event.text = text;
        manager->SendEvent(event);
    }

    void SendReset(int value)
    {
        manager->SendEvent(UIEvent(kEventDailyReset, value, 0, nullptr));
    }

    // The time cells of the trade list, newest first.
    static std::vector<std::string> Times(FivePriceViewUI* view)
    {
        std::vector<std::string> times;
        const std::vector<std::string>& items = view->GetDetailList()->Items;
        for (size_t i = 0; i < items.size(); i += FivePriceViewUI::kColumns)
            times.push_back(items[i]);
        return times;
    }

    static std::vector<std::string> Row(FivePriceViewUI* view, size_t row)
    {
        const std::vector<std::string>& items = view->GetDetailList()->Items;
        if ((row + 1) * FivePriceViewUI::kColumns > items.size())
            return {};
        return std::vector<std::string>(items.begin() + static_cast<long>(row * FivePriceViewUI::kColumns),
                                        items.begin() + static_cast<long>((row + 1) * FivePriceViewUI::kColumns));
    }

    // The 2330 trades of the table test (reference 100, limits 110 and 90),
    // oldest first, with filler trades so the list scrolls.
    std::vector<std::string> DayTrades(int fillers = 0)
    {
        std::vector<std::string> m;
        m.push_back(Match(100, 3, MatchTime(9, 0, 0), 99.5, 100, 1));
        for (int i = 0; i < fillers; ++i)
            m.push_back(Match(100, 1, MatchTime(9, 1, i % 60), 99.5, 100, 10 + i));
        m.push_back(Match(101, 25, MatchTime(9, 5, 10), 101, 101.5, 1000));
        m.push_back(Match(99, 12, MatchTime(9, 5, 20), 98.5, 99, 1001));
        m.push_back(Match(110, 5, MatchTime(9, 6, 0), 0, -1, 1002));
        m.push_back(Match(100.5, 10, MatchTime(9, 7, 0), 100.5, 101, 1003));
        return m;
    }
};

TEST_F(FivePriceViewTest, LadderTakesBothSidesWithTheirTotalsAndLargestVolume)
{
    struct Case {
        const char* what;
        const char* buy;
        const char* sell;
        size_t bids;
        size_t asks;
        int bidTotal;
        int askTotal;
        int largest;
    };
    const Case cases[] = {
        // Three bids, five asks, one volume of 0.4 and one price of 0.
        {"the fixture's book", "100.5,12,100,30,99.5,0.4", "101,8,101.5,20,0,5,102.5,7,103,9", 3, 5, 42, 49, 30},
        // Bid maxima take the whole part, ask maxima the nearest.
        {"a bid of 40.6 counts 40", "100,40.6", "101,1", 1, 1, 41, 1, 40},
        {"an ask of 40.6 counts 41", "100,1", "101,40.6", 1, 1, 1, 41, 41},
        {"odd texts keep whole pairs", "100,5,abc", "x,y,101,3,7", 1, 2, 5, 3, 5},
        {"non-numeric volumes are 0", "100,abc", "101,", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book(kListed, c.buy, c.sell);
        FivePriceViewUI* view = OpenView(kListed);
        EXPECT_EQ(view->GetBidLevels().size(), c.bids);
        EXPECT_EQ(view->GetAskLevels().size(), c.asks);
        EXPECT_EQ(view->GetBidTotal(), c.bidTotal);
        EXPECT_EQ(view->GetAskTotal(), c.askTotal);
        EXPECT_EQ(view->GetLargestVolume(), c.largest);
        view->Close();
        manager->Update(0.0f);
    }
}

TEST_F(FivePriceViewTest, FeedEventsRebuildTheLadderOrForgetTheFeed)
{
    FivePriceViewUI* view = OpenView(kListed);
    EXPECT_TRUE(view->GetBidLevels().empty());
    // The feed's name is written by the subscribe call every frame.
    manager->Update(0.016f);
    EXPECT_EQ(view->GetFeedName(), "sub-2330");

    Book(kListed, "100,1,99,2", "101,3");
    Send(kEventFivePrice, "sub-2317");
    EXPECT_TRUE(view->GetBidLevels().empty()) << "another stock's book";
    Send(kEventFivePrice, "sub-2330");
    EXPECT_EQ(view->GetBidLevels().size(), 2u);
    EXPECT_EQ(view->GetAskTotal(), 3);

    Send(kEventFivePriceError);
    EXPECT_TRUE(view->GetFeedName().empty());
    manager->Update(0.016f);
    EXPECT_EQ(view->GetFeedName(), "sub-2330");

    // Hidden, the view handles nothing.
    view->SetVisible(false);
    Book(kListed, "100,1", "");
    Send(kEventFivePrice, "sub-2330");
    Send(kEventFivePriceError);
    Send(kEventQuoteRefreshed);
    EXPECT_EQ(view->GetBidLevels().size(), 2u);
    EXPECT_EQ(view->GetFeedName(), "sub-2330");
    EXPECT_FALSE(view->IsRefreshPending());
}

TEST_F(FivePriceViewTest, StockChangesSetTheQuoteAndTheNoDataTexts)
{
    Book(kListed, "100,1", "101,1");
    Trades(kListed, 100, DayTrades());
    FivePriceViewUI* view = OpenView(kListed);
    ASSERT_NE(view->GetQuote(), nullptr);
    EXPECT_FALSE(view->GetDetailList()->Items.empty());
    auto* noData1 = dynamic_cast<Label*>(view->GetWidget("NoDataLabel1"));
    auto* noData2 = dynamic_cast<Label*>(view->GetWidget("NoDataLabel2"));
    ASSERT_TRUE(noData1 && noData2);
    EXPECT_EQ(noData1->Caption, StringPreset::GetString(87));
    EXPECT_EQ(noData2->Caption, StringPreset::GetString(88)) << "a book arrived";
    EXPECT_FALSE(noData2->Visible);

    // A code missing from the stock table: no quote, nothing listed.
    view->SetStock("9999");
    EXPECT_EQ(view->GetQuote(), nullptr);
    EXPECT_TRUE(view->GetDetailList()->Items.empty());
    EXPECT_TRUE(view->GetBidLevels().empty());
    EXPECT_EQ(view->GetBidTotal(), 0);
    EXPECT_EQ(noData1->Caption, StringPreset::GetString(87));

    view->SetStock("");
    EXPECT_EQ(noData1->Caption, StringPreset::GetString(88));
    EXPECT_EQ(noData2->Caption, StringPreset::GetString(88));

    view->SetStock(kEtf);
    EXPECT_EQ(noData2->Caption, StringPreset::GetString(87));
    Send(kEventNoData);
    EXPECT_EQ(noData2->Caption, StringPreset::GetString(88));
    // No trades: the no-data label shows.
    Trades(kEtf, 50, {});
    view->SetStock(kEtf);
    EXPECT_TRUE(noData2->Visible);
    EXPECT_TRUE(view->GetLastTrade().time.empty());
}

TEST_F(FivePriceViewTest, TradeCellsCarryStyleAndText)
{
    BrisvaneStock* stock = Trades(kListed, 100, DayTrades(), 110, 90);
    stock->SetAuxText("2.3");  // big-trade unit T = 10
    FivePriceViewUI* view = OpenView(kListed);
    const std::string market = StringPreset::GetString(147);
    ASSERT_FALSE(market.empty());
    const std::vector<std::vector<std::string>> expected = {
        {"09:07:00", "0r100.5", "0r101.0", "0r100.5", "2", "0g10"},
        {"09:06:00", "0n" + market, "0n- -", "1r110.0", "", "0g5"},
        {"09:05:20", "0g98.5", "0g99.0", "0g99.0", "1", "0r12"},
        {"09:05:10", "0r101.0", "0r101.5", "0r101.0", "4", "0g25"},
        {"09:00:00", "0g99.5", "0n100.0", "0n100.0", "", "0r3"},
    };
    ASSERT_EQ(view->GetDetailList()->Items.size(), expected.size() * FivePriceViewUI::kColumns);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Row(view, i), expected[i]) << "row " << i;
    EXPECT_EQ(view->GetLastTrade().time, "2026/12/11 09:07:00");

    // Without an auxiliary quote there is no unit and no mark.
    stock->SetAuxText("0");
    view->SetStock(kListed);
    EXPECT_EQ(Row(view, 3)[FivePriceViewUI::kColMark], "");
    // An ETF prices with two decimals whatever the size.
    Trades(kEtf, 100, {Match(150, 2, MatchTime(9, 1, 0), 149, 150, 1)});
    view->SetStock(kEtf);
    EXPECT_EQ(Row(view, 0)[FivePriceViewUI::kColPrice], "0r150.00");
}

TEST_F(FivePriceViewTest, ABigTradeOfTheLastMinuteSetsFireOnce)
{
    struct Case {
        const char* what;
        int secondsOld;
        bool outer;
        bool fires;
    };
    const Case cases[] = {
        {"59 s old, outer side: green", 59, true, true},
        {"59 s old, inner side: red", 59, false, true},
        {"60 s old: none", 60, true, false},
        {"stamped in the future", -30, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetClock(10, 0, 0);
        const int at = 36000 - c.secondsOld;
        const std::string time = MatchTime(at / 3600, at / 60 % 60, at % 60);
        // Outer: the price at the first quote; inner: at the second.
        const std::string big = c.outer ? Match(101, 20, time, 101, 101.5, 2) : Match(101, 20, time, 100.5, 101, 2);
        BrisvaneStock* stock = Trades(kListed, 100, {Match(100, 1, MatchTime(9, 0, 0), 99.5, 100, 1), big});
        stock->SetAuxText("2.3");
        FivePriceViewUI* view = OpenView(kListed);
        FireFrameScene* lit = c.outer ? view->GetGreenFire() : view->GetRedFire();
        FireFrameScene* other = c.outer ? view->GetRedFire() : view->GetGreenFire();
        ASSERT_TRUE(lit && other);
        EXPECT_EQ(lit->IsActive(), c.fires);
        EXPECT_FLOAT_EQ(lit->GetDuration(), c.fires ? 5.0f : 0.0f);
        EXPECT_FALSE(other->IsActive());
        EXPECT_EQ(view->GetLastEffectTime(), big.empty() ? "" : view->GetLastTrade().time);

        // The same trade seen again does not start it over.
        view->Update(1.0f);
        Send(kEventQuoteRefreshed);
        EXPECT_TRUE(view->IsRefreshPending());
        manager->Update(0.0f);
        EXPECT_FALSE(view->IsRefreshPending());
        if (c.fires) {
            EXPECT_GE(lit->GetElapsed(), 1.0f);
        }
        view->Close();
        manager->Update(0.0f);
    }
}

// A stock change leaves nothing of the last stock: not its book, its totals,
// its trades nor its last trade (which marks its price on the ladder),
// whether the new stock is on the feeds yet or not.
TEST_F(FivePriceViewTest, AStockChangeForgetsEveryFigureOfTheLastStock)
{
    Book(kListed, "100,7,99.5,3", "101,4,101.5,9");
    Trades(kListed, 100, DayTrades());
    FivePriceViewUI* view = OpenView(kListed);
    const struct {
        const char* name;
        std::string code;
        bool quoted;
    } cases[] = {
        {"a stock not on the feeds yet", kEtf, true},
        {"a code missing from the table", "9999", false},
        {"no stock", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetStock(kListed);
        ASSERT_FALSE(view->GetLastTrade().time.empty());
        ASSERT_FALSE(view->GetBidLevels().empty());
        ASSERT_GT(view->GetBidTotal(), 0);
        ASSERT_FALSE(view->GetDetailList()->Items.empty());
        view->SetStock(c.code);
        EXPECT_EQ(view->GetStock(), c.code);
        EXPECT_EQ(view->GetQuote() != nullptr, c.quoted);
        EXPECT_TRUE(view->GetLastTrade().time.empty()) << view->GetLastTrade().time;
        EXPECT_EQ(view->GetLastTrade().price, MatchRow().price);
        EXPECT_TRUE(view->GetLastEffectTime().empty());
        EXPECT_TRUE(view->GetBidLevels().empty());
        EXPECT_TRUE(view->GetAskLevels().empty());
        EXPECT_EQ(view->GetBidTotal(), 0);
        EXPECT_EQ(view->GetAskTotal(), 0);
        EXPECT_EQ(view->GetLargestVolume(), 0);
        EXPECT_FALSE(view->IsBookStale());
        EXPECT_TRUE(view->GetDetailList()->Items.empty());
        EXPECT_EQ(view->GetCarriedRows(), 0u);
    }
}

TEST_F(FivePriceViewTest, ChangingStockOrShowingAgainStopsTheFire)
{
    const std::string time = MatchTime(9, 59, 30);
    BrisvaneStock* stock = Trades(kListed, 100, {Match(101, 50, time, 101, 101.5, 2)});
    stock->SetAuxText("2.3");
    FivePriceViewUI* view = OpenView(kListed);
    ASSERT_TRUE(view->GetGreenFire()->IsActive());
    view->SetVisible(false);
    view->SetVisible(true);
    EXPECT_FALSE(view->GetGreenFire()->IsActive());

    view->SetStock(kEtf);
    view->SetStock(kListed);
    EXPECT_TRUE(view->GetGreenFire()->IsActive()) << "a new stock forgets the last effect time";
    view->SetStock(kEtf);
    EXPECT_FALSE(view->GetGreenFire()->IsActive());
}

TEST_F(FivePriceViewTest, EffectsDrawTheFurtherRunFirstGreenOnATie)
{
    FivePriceViewUI* view = OpenView(kListed);
    FireFrameScene* red = view->GetRedFire();
    FireFrameScene* green = view->GetGreenFire();
    EXPECT_EQ(view->EffectOrder(), std::make_pair(green, red));
    red->Start(5.0f);
    red->Update(1.0f);
    EXPECT_EQ(view->EffectOrder(), std::make_pair(red, green));
    green->Start(5.0f);
    green->Update(2.0f);
    EXPECT_EQ(view->EffectOrder(), std::make_pair(green, red));
}

TEST_F(FivePriceViewTest, ScrollingToAMinuteFindsItsNewestTrade)
{
    Trades(kListed, 100, DayTrades(60));
    FivePriceViewUI* view = OpenView(kListed);
    ListBox* list = view->GetDetailList();
    list->Update();
    UI_ScrollCtrl* scroller = view->GetDragScroller();
    ASSERT_EQ(scroller->GetBar(), list->GetVScrollBar());
    ASSERT_GT(list->GetVScrollBar()->Max, 4 * list->ItemHeight);

    view->ScrollDetailsTo("09:05:30");
    // Newest first: 09:07:00, 09:06:00, then 09:05:20.
    EXPECT_EQ(scroller->GetAnimationTarget(), 2 * list->ItemHeight);
    EXPECT_GT(scroller->GetAnimationSpeed(), 0.0f);

    scroller->Stop();
    const int target = scroller->GetAnimationTarget();
    view->ScrollDetailsTo("11:11:11");
    view->ScrollDetailsTo("");
    EXPECT_EQ(scroller->GetAnimationTarget(), target);
}

TEST_F(FivePriceViewTest, NewTradesJoinTheTopAsAFullRebuildWouldList)
{
    std::vector<std::string> trades = DayTrades(30);
    BrisvaneStock* stock = Trades(kListed, 100, trades);
    stock->SetAuxText("2.3");
    FivePriceViewUI* view = OpenView(kListed);
    trades.push_back(Match(102, 40, MatchTime(9, 8, 0), 102, 102.5, 2000));
    trades.push_back(Match(101.5, 2, MatchTime(9, 8, 30), 101, 101.5, 2001));
    Trades(kListed, 100, trades);
    Send(kEventQuoteRefreshed);
    manager->Update(0.0f);
    const std::vector<std::string> grown = view->GetDetailList()->Items;

    view->SetStock(kEtf);
    view->SetStock(kListed);
    EXPECT_EQ(view->GetDetailList()->Items, grown);
    EXPECT_EQ(Row(view, 0)[0], "09:08:30");
    EXPECT_EQ(Row(view, 1)[FivePriceViewUI::kColMark], "4");
}

// A lost feed connection drops the feeds' subscriptions: the book stays,
// greyed, and the listed trades stay until the feed is back; then its newer
// trades join above them, each once, until the day's list comes again. The
// day's reset clears both.
TEST_F(FivePriceViewTest, ALostFeedKeepsTheBookAndTheTradesAndANewDayClearsThem)
{
    std::vector<std::string> trades = DayTrades();
    Book(kListed, "100,1,99,2", "101,3");
    Trades(kListed, 100, trades)->SetAuxText("2.3");
    FivePriceViewUI* view = OpenView(kListed);
    manager->Update(0.016f);
    Send(kEventFivePrice, "sub-2330");
    ASSERT_EQ(view->GetBidLevels().size(), 2u);
    const std::vector<std::string> listed = view->GetDetailList()->Items;
    ASSERT_EQ(Times(view), (std::vector<std::string>{"09:07:00", "09:06:00", "09:05:20", "09:05:10", "09:00:00"}));

    // Lost: the host reloads its pages (its stock again) before or after the
    // view hears of it; either way nothing listed goes.
    struct Order {
        const char* what;
        bool reloadFirst;
    };
    for (const Order& order : {Order{"the view hears first", false}, Order{"the host reloads first", true}}) {
        SCOPED_TRACE(order.what);
        view->SetStock(kEtf);
        Trades(kListed, 100, trades)->SetAuxText("2.3");
        Book(kListed, "100,1,99,2", "101,3");
        view->SetStock(kListed);
        Send(kEventFivePrice, "sub-2330");
        ASSERT_FALSE(view->IsBookStale());
        stocks->ClearSubscriptions();
        books->ClearSubscriptions();
        if (order.reloadFirst)
            view->SetStock(kListed);
        SendReset(FeedBroadcast::kConnectionLost);
        view->SetStock(kListed);
        Send(kEventQuoteRefreshed);
        manager->Update(0.016f);
        EXPECT_EQ(view->GetDetailList()->Items, listed);
        EXPECT_EQ(view->GetBidLevels().size(), 2u);
        EXPECT_EQ(view->GetAskTotal(), 3);
        EXPECT_TRUE(view->IsBookStale()) << "the book must not look live";
    }

    // Back with no trade yet, then with the newest listed trade again and a
    // new one: the new one joins the top, the repeated one is not listed twice.
    Trades(kListed, 100, {})->SetAuxText("2.3");
    Send(kEventQuoteRefreshed);
    manager->Update(0.016f);
    EXPECT_EQ(view->GetDetailList()->Items, listed);
    std::vector<std::string> live = {trades.back(), Match(102, 40, MatchTime(9, 8, 0), 102, 102.5, 2000)};
    Trades(kListed, 100, live)->SetAuxText("2.3");
    Send(kEventQuoteRefreshed);
    manager->Update(0.016f);
    EXPECT_EQ(Times(view),
              (std::vector<std::string>{"09:08:00", "09:07:00", "09:06:00", "09:05:20", "09:05:10", "09:00:00"}));
    EXPECT_EQ(Row(view, 0)[FivePriceViewUI::kColMark], "4");
    EXPECT_EQ(std::vector<std::string>(view->GetDetailList()->Items.begin() + FivePriceViewUI::kColumns,
                                       view->GetDetailList()->Items.end()),
              listed);
    live.push_back(Match(101.5, 2, MatchTime(9, 8, 30), 101, 101.5, 2001));
    Trades(kListed, 100, live)->SetAuxText("2.3");
    Send(kEventQuoteRefreshed);
    manager->Update(0.016f);
    EXPECT_EQ(Times(view).front(), "09:08:30");
    EXPECT_EQ(Times(view).size(), 7u);

    // Lost again and back: what is listed now is carried, the oldest first.
    stocks->ClearSubscriptions();
    SendReset(FeedBroadcast::kConnectionLost);
    view->SetStock(kListed);
    Trades(kListed, 100, {live.back(), Match(101, 1, MatchTime(9, 9, 0), 100.5, 101, 2002)})->SetAuxText("2.3");
    view->SetStock(kListed);
    EXPECT_EQ(Times(view),
              (std::vector<std::string>{"09:09:00", "09:08:30", "09:08:00", "09:07:00", "09:06:00", "09:05:20",
                                        "09:05:10", "09:00:00"}));

    // The five-level feed's next book brings the live colours back.
    Book(kListed, "100,5", "101,6");
    Send(kEventFivePrice, "sub-2330");
    EXPECT_FALSE(view->IsBookStale());
    EXPECT_EQ(view->GetBidLevels().size(), 1u);

    // The day's list again: it replaces the carried rows, as a fresh list.
    trades.insert(trades.end(), live.begin() + 1, live.end());
    trades.push_back(Match(101, 1, MatchTime(9, 9, 0), 100.5, 101, 2002));
    Trades(kListed, 100, trades)->SetAuxText("2.3");
    view->SetStock(kListed);
    EXPECT_EQ(view->GetCarriedRows(), 0u);
    const std::vector<std::string> whole = view->GetDetailList()->Items;
    view->SetStock(kEtf);
    view->SetStock(kListed);
    EXPECT_EQ(whole, view->GetDetailList()->Items);
    EXPECT_EQ(Times(view).size(), 8u);

    // A new day: no book, no trades, and nothing comes back from before.
    stocks->ClearSubscriptions();
    books->ClearSubscriptions();
    SendReset(0);
    view->SetStock(kListed);
    EXPECT_TRUE(view->GetDetailList()->Items.empty());
    EXPECT_TRUE(view->GetBidLevels().empty());
    EXPECT_EQ(view->GetBidTotal(), 0);
    EXPECT_FALSE(view->IsBookStale());
    Trades(kListed, 100, {Match(100, 1, MatchTime(9, 0, 5), 99.5, 100, 1)});
    view->SetStock(kListed);
    EXPECT_EQ(Times(view), std::vector<std::string>{"09:00:05"});
}

TEST_F(FivePriceViewTest, BadTradeRowsLeaveAClearList)
{
    // Rows too short to be trades are not kept; a time cut short shows no time.
    std::vector<std::string> trades = {"1,2,3", "", Match(100, 1, MatchTime(9, 0, 0), 99, 100, 1)};
    BrisvaneStock* stock = Trades(kListed, 100, trades);
    stock->SetAuxText("not a number");
    FivePriceViewUI* view = OpenView(kListed);
    ASSERT_EQ(view->GetDetailList()->Items.size(), 6u);
    EXPECT_EQ(Row(view, 0)[FivePriceViewUI::kColMark], "");

    // 100,000 trades list in full.
    std::vector<std::string> many;
    many.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        many.push_back(Match(100 + (i % 7) * 0.5, 1 + i % 9, MatchTime(9 + i / 36000, i / 600 % 60, i / 10 % 60), 99.5,
                             100, i + 1));
    Trades(kListed, 100, many);
    view->SetStock(kListed);
    EXPECT_EQ(view->GetDetailList()->Items.size(), 600000u);
}

TEST_F(FivePriceViewTest, TheLayoutHoldsEveryBoundWidget)
{
    FivePriceViewUI* view = OpenView(kListed);
    const char* names[] = {"BgPanel",         "GreenPanel",     "RedPanel",       "FivePricePanel",
                           "BuyPanel",        "SellPanel",      "BuyRateLabel",   "SellRateLabel",
                           "BuyVTitleLabel",  "SellVTitleLabel", "BuyTitleLabel", "SellTitleLabel",
                           "BuyVLabel",       "SellVLabel",     "BuyLabel",       "SellLabel",
                           "NoDataLabel1",    "NoDataLabel2",   "BigTradeLabel",  "DetailBasePanel",
                           "DetailListBox"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Control* control = view->GetWidget(name);
        ASSERT_NE(control, nullptr);
        if (std::string(name).find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        }
    }
    EXPECT_NE(view->GetDetailList(), nullptr);
    EXPECT_EQ(view->GetDetailList()->Headers.size(), 6u);
    EXPECT_FALSE(view->GetWidget("BigTradeLabel")->Visible);
}

TEST_F(FivePriceViewTest, AnyHostSizeScalesByWidthAndTheTradeListTakesTheRest)
{
    // Hosts as the pages give them: the K-line page's tall column, the
    // fighting page's column under the School panel (shorter than the
    // layout's aspect), a wide window's column.
    struct Case {
        int width, height;
    };
    FivePriceViewUI* view = OpenView(kListed);
    for (const Case& c : {Case{270, 550}, Case{380, 380}, Case{400, 300}, Case{520, 900}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        view->ResizeTo(c.width, c.height);
        const double scale = c.width / 480.0;
        // The ladder and the list's lines keep the layout's proportions, so
        // rows never squeeze onto each other.
        Control* ladder = view->GetWidget("FivePricePanel");
        EXPECT_NEAR(ladder->Height, 300 * scale, 1.5);
        ListBox* list = view->GetDetailList();
        EXPECT_NEAR(list->ItemHeight, 30 * scale, 1.5);
        // The list reaches the bottom of the host and not past it.
        Control* bg = view->GetWidget("BgPanel");
        EXPECT_EQ(list->Top + list->Height, bg->Top + c.height);
        // The time column is the widest, so "10:30:20" fits where a price does.
        const std::vector<int32_t>& widths = list->ColumnWidths();
        ASSERT_EQ(widths.size(), static_cast<size_t>(FivePriceViewUI::kColumns));
        for (int column = 1; column < FivePriceViewUI::kColumns; ++column)
            EXPECT_GT(widths[0], widths[static_cast<size_t>(column)]);
        // The bid and ask prices of a row keep a gap between them.
        EXPECT_LT(view->GetWidget("BuyLabel")->Left + view->GetWidget("BuyLabel")->Width,
                  view->GetWidget("SellLabel")->Left);
    }
    view->Close();
}

TEST_F(FivePriceViewTest, AnAreaLowerThanTheDesignKeepsTheLadderAndTheListInProportion)
{
    // Designed 480 x 960; under a School panel the view gets far less height
    // than its width asks for. Stretched, the ladder's rows and the trade
    // list's lines would be lower than their fonts.
    FivePriceViewUI* view = OpenView("2330");
    struct Case {
        int width;
        int height;
    };
    for (const Case& c : {Case{400, 404}, Case{340, 300}, Case{480, 700}, Case{480, 960}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        view->ResizeTo(c.width, c.height);
        const float scale = static_cast<float>(c.width) / 480.0f;
        const YRProject& project = view->GetProject();
        for (const char* name : {"BuyRateLabel", "BuyVTitleLabel", "BuyTitleLabel", "BuyVLabel", "BuyLabel", "SellVLabel"}) {
            const auto* label = project.FindControl<Label>(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_GE(label->Height + 1, label->Font.size) << name;
        }
        const auto* row = project.FindControl<Label>("BuyVLabel");
        EXPECT_NEAR(row->Height, 36.0f * scale, 1.0f);
        ListBox* list = view->GetDetailList();
        ASSERT_NE(list, nullptr);
        EXPECT_GE(list->ItemHeight + 1, list->Font.size);
        EXPECT_NEAR(list->ItemHeight, 30.0f * scale, 1.0f);
        // The trade list takes what height the ladder leaves.
        EXPECT_EQ(list->Top + list->Height, c.height);
    }
    view->Close();
}

TEST_F(FivePriceViewTest, TheLadderAndTheTradeListHeaderReadApart)
{
    FivePriceViewUI* view = OpenView("2330");
    const YRProject& project = view->GetProject();
    // The bid price ends at the column line and the ask price starts there:
    // without a gap between them two prices read as one number.
    const auto* bid = project.FindControl<Label>("BuyLabel");
    const auto* ask = project.FindControl<Label>("SellLabel");
    ASSERT_NE(bid, nullptr);
    ASSERT_NE(ask, nullptr);
    EXPECT_GE(ask->Left - (bid->Left + bid->Width), bid->Font.size / 2);
    // The header texts stand out from the header band.
    ListBox* list = view->GetDetailList();
    ASSERT_NE(list, nullptr);
    const Color& band = list->HeaderColor;
    const Color& text = list->HeaderFont.textColor;
    const float contrast = std::abs(0.3f * (band.r - text.r) + 0.59f * (band.g - text.g) + 0.11f * (band.b - text.b));
    EXPECT_GT(contrast, 0.4f);
    // The time column is the widest text column: "HH:MM:SS" is the longest cell.
    const std::vector<int32_t>& widths = list->ColumnWidths();
    ASSERT_EQ(widths.size(), list->Headers.size());
    for (size_t c = 1; c < widths.size(); ++c)
        if (c != static_cast<size_t>(FivePriceViewUI::kColMark)) {
            EXPECT_GT(widths[0], widths[c]) << c;
        }
    view->Close();
}

}  // namespace
