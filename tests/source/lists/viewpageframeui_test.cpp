// The page frame of one stock: its pages and page buttons, the remembered
// page, the selection and its events, the request timers, the match history
// pages, the minute bars, the price-volume histogram and the large-trade
// series.
#include "../shell/mainframefixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/market/gamecenter.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/shell/viewpageframeliteui.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

// What the frame asked of the data service, with the frame time of each ask.
class RecordingDataService : public ViewPageframeUI::DataService {
public:
    void RequestMinuteKBars(const std::string& code) override { Record("minute-bars " + code); }
    void RequestStockSellBuyDetail(const std::string& code) override { Record("sell-buy-detail " + code); }
    void RequestMatchDetails(const std::string& code, const std::string& exchange) override
    {
        Record("match-details " + code + " " + exchange);
    }
    void RequestSellBuyGroup(const std::string& code) override { Record("sell-buy-group " + code); }
    void RequestLastAverageVolume(const std::string& code) override { Record("average-volume " + code); }
    void RequestToken() override { Record("token"); }
    void ResetToken() override { Record("reset-token"); }
    void ClearStockLists() override { ++listsCleared; }
    std::vector<ViewPageframeUI::LargeTradeRow> GetLargeTrades() override { return largeTrades; }

    int Count(const std::string& prefix) const
    {
        int count = 0;
        for (const auto& call : calls)
            count += call.first.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }
    // The time of the first call with that prefix, or -1.
    double FirstTime(const std::string& prefix) const
    {
        for (const auto& call : calls)
            if (call.first.compare(0, prefix.size(), prefix) == 0)
                return call.second;
        return -1.0;
    }

    std::vector<std::pair<std::string, double>> calls;
    std::vector<ViewPageframeUI::LargeTradeRow> largeTrades;
    int listsCleared = 0;
    double now = 0.0;

private:
    void Record(const std::string& call) { calls.emplace_back(call, now); }
};

// A 14-digit match time of 2026-12-11 at hh:mm:ss.
std::string MatchTime(int hour, int minute, int second)
{
    char text[32];
    std::snprintf(text, sizeof text, "20261211%02d%02d%02d", hour, minute, second);
    return text;
}

std::string MatchCsv(double price, int volume, const std::string& time, int serial)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d", price, volume, volume, price, time.c_str(),
                  price, price, serial);
    return text;
}

class PageFrameTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        ViewPageframeUI::SetDataService(&service);
        // The stock feed, never connected (no scheduler runs its connect).
        feed = std::make_unique<BrisvaneStockStomp>();
        // Events the frame sends or broadcasts, by id.
        observer = Open({{"BasePanel", 0, 0, 10, 10}}, "observer.xml");
        observer->onEvent = [this](const UIEvent& event, bool*) { ++events[event.id]; };
    }
    void TearDown() override
    {
        manager.reset();
        ViewPageframeUI::SetDataService(nullptr);
        feed.reset();
        MainFrameFixture::TearDown();
    }

    ViewPageframeUI* OpenPageFrame()
    {
        auto* frame = new ViewPageframeUI;
        EXPECT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        return frame;
    }

    // A page frame showing the listed stock after its first quote (600 at
    // 10:00:00 on the TSE) and a tenth of a second of frames.
    ViewPageframeUI* OpenQuotedFrame()
    {
        ViewPageframeUI* frame = OpenPageFrame();
        manager->Update(0.0f);
        frame->SelectStock(kListed);
        Quote(kListed, "TSE", 590, 600, MatchTime(10, 0, 0));
        Announce(kListed);
        Frames(0.1, 0.01f);
        return frame;
    }

    // The feed client and the stock's subscription, as the feed leaves them
    // after a quote of that exchange, day low and last match.
    BrisvaneStock* Quote(const std::string& code, const std::string& exchange, double low, double price,
                         const std::string& time)
    {
        return Quote(code, exchange, low, price, time, price, price * 1.1);
    }
    // The same against a reference price and a limit-up price of its own.
    BrisvaneStock* Quote(const std::string& code, const std::string& exchange, double low, double price,
                         const std::string& time, double reference, double limitUp)
    {
        if (!feed)
            feed = std::make_unique<BrisvaneStockStomp>();
        auto* stock = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(code));
        if (!stock) {
            auto made = std::make_unique<BrisvaneStock>();
            stock = made.get();
            feed->AddSubscription(code, std::move(made));
            stock->SetKey("sub-" + code);
        }
        char body[512];
        std::snprintf(body, sizeof body,
                      "{\"exchange\":\"%s\",\"dayHighLow\":\"%.2f,%.2f\",\"bullBearRefPx\":\"%.2f,%.2f,%.2f\","
                      "\"match\":\"%s\"}",
                      exchange.c_str(), price + 10, low, limitUp, reference * 0.9, reference,
                      MatchCsv(price, 3, time, 99).c_str());
        EXPECT_TRUE(stock->ParseBody(body));
        return stock;
    }

    // Frames of dt for seconds, the service's clock following.
    void Frames(double seconds, float dt)
    {
        const int count = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < count; ++i) {
            service.now += dt;
            manager->Update(dt);
        }
    }

    void SendFeedEvent(int id, const std::string& code, intptr_t data = 0)
    {
        UIEvent event(id, 0, data, nullptr);
        event.text = "sub-" + code;
        manager->SendEvent(event);
    }

    // The feed's quote event for a quote that came after the selection: the
    // frame copies it into its quote model (a frame subscribes first).
    void Announce(const std::string& code)
    {
        manager->Update(0.0f);
        SendFeedEvent(kEventStockQuote, code);
    }

    static std::string DescriptionText(ViewPageframeUI* frame)
    {
        std::string text;
        for (const std::string& line : frame->GetDescriptionViewer()->Document.Lines())
            text += line;
        return text;
    }

    static std::set<int> HiddenPages(ViewPageframeUI* frame)
    {
        std::set<int> hidden;
        for (int i = 0; i < frame->GetPageButtonCount(); ++i)
            if (!frame->GetPageButton(i)->Visible)
                hidden.insert(frame->GetPageOfButton(i));
        return hidden;
    }

    RecordingDataService service;
    std::unique_ptr<BrisvaneStockStomp> feed;
    TestScreen* observer = nullptr;
    std::map<int, int> events;
};

TEST_F(PageFrameTest, TheFrameMakesItsTwentyOnePagesAndSortsItsButtons)
{
    ViewPageframeUI* frame = OpenPageFrame();
    const std::pair<const char*, int> pages[] = {
        {"AnalyseRealtimeChartUI", 0}, {"AnalysePriceUI", 0},       {"AnalyseKUI", 1},
        {"AnalyseLegalUI", 0},         {"AnalyseMarginUI", 0},      {"AnalyseMainforceUI", 0},
        {"AnalyseChipsUI", 0},         {"AnalyseShareholderUI", 0}, {"AnalyseReportUI", 0},
        {"AnalyseFluidUI", 0},         {"AnalyseCalendarUI", 0},    {"AnalyseSupervisorUI", 0},
        {"BatteryViewUI", 0},          {"AnalyseKUI", 0},           {"AnalyseRealtimeChartUI", 0},
        {"AnalyseCBInductionUI", 0},   {"FightingViewUI", 0},       {"ReachViewUI", 0},
        {"AnalyseBrokerUI", 0},        {"WarrantListUI", 0},        {"AnalyseDisposalUI", 0},
    };
    for (int i = 0; i < ViewPageframeUI::kPageCount; ++i) {
        SCOPED_TRACE(i);
        CustomUI* page = frame->GetPage(i);
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->GetClassName(), pages[i].first);
        EXPECT_FALSE(page->IsLoaded());
        ASSERT_NE(Placeholder(page), nullptr);
        EXPECT_EQ(Placeholder(page)->GetArgument(), pages[i].second);
    }
    ASSERT_EQ(frame->GetPageButtonCount(), ViewPageframeUI::kPageButtons);
    for (int i = 1; i < frame->GetPageButtonCount(); ++i)
        EXPECT_LT(frame->GetPageButton(i - 1)->Left, frame->GetPageButton(i)->Left);
    for (int i = 0; i < frame->GetPageButtonCount(); ++i) {
        EXPECT_EQ(std::to_string(frame->GetPageOfButton(i)), frame->GetPageButton(i)->Hint);
    }
    // The first frame shows the remembered (first) button's page.
    manager->Update(0.0f);
    ASSERT_NE(frame->GetActivePage(), nullptr);
    EXPECT_EQ(frame->GetActivePage(), frame->GetPage(frame->GetPageOfButton(0)));
    EXPECT_TRUE(frame->GetActivePage()->IsVisible());
    // Placed in the page area.
    const ShapeRect area = frame->GetPageAreaRect();
    EXPECT_EQ(frame->GetActivePage()->GetPosition().x, area.left);
    EXPECT_EQ(frame->GetActivePage()->GetPosition().y, area.top);
}

TEST_F(PageFrameTest, TheKindOfStockHidesButtonsAndTheRestCloseUpToTheRight)
{
    struct Case {
        const char* code;
        std::set<int> hidden;
    };
    const Case cases[] = {
        {kListed, {15}},
        {kEmerging, {16, 1, 12, 20, 19, 17, 15, 4, 5, 6, 10}},
        {kEtf, {15, 9, 11}},
        {kWithBond, {}},
        {kListed, {15}},  // back to a plain stock: every button returns
    };
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    ASSERT_NE(frame->GetPlusButton(), nullptr);
    const int plusLeft = frame->GetPlusButton()->Left;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<int> lefts;
        for (int i = 0; i < frame->GetPageButtonCount(); ++i)
            lefts.push_back(frame->GetPageButton(i)->Left);
        frame->SelectStock(c.code);
        EXPECT_EQ(HiddenPages(frame), c.hidden);
        // Visible buttons touch: each right edge is the next one's Left.
        Control* previous = nullptr;
        Control* leftmost = nullptr;
        for (int i = 0; i < frame->GetPageButtonCount(); ++i) {
            Control* button = frame->GetPageButton(i);
            if (!button->Visible)
                continue;
            if (!leftmost)
                leftmost = button;
            if (previous) {
                EXPECT_EQ(previous->Left + previous->Width, button->Left) << frame->GetPageOfButton(i);
            }
            previous = button;
        }
        ASSERT_NE(previous, nullptr);
        // The rightmost visible button stays where it was; the others close up to it.
        for (int i = 0; i < frame->GetPageButtonCount(); ++i) {
            if (frame->GetPageButton(i) == previous) {
                EXPECT_EQ(previous->Left, lefts[i]);
            }
        }
        Control* plus = frame->GetPlusButton();
        ASSERT_NE(plus, nullptr);
        EXPECT_TRUE(plus->Visible);
        // The layout's buttons have a row of their own below the description:
        // the plus button stays where the layout put it and the description
        // reaches it.
        ASSERT_GE(leftmost->Top, plus->Top + plus->Height);
        EXPECT_EQ(plus->Left, plusLeft);
        EXPECT_GT(frame->GetDescriptionViewer()->Width, 0);
        EXPECT_EQ(frame->GetDescriptionViewer()->Width, plus->Left - frame->GetDescriptionViewer()->Left);
        // Buttons in the description's row: the plus button goes just left of
        // them and the description ends there.
        const std::vector<int> tops = [&] {
            std::vector<int> out;
            for (int i = 0; i < frame->GetPageButtonCount(); ++i) {
                out.push_back(frame->GetPageButton(i)->Top);
                frame->GetPageButton(i)->Top = plus->Top;
            }
            return out;
        }();
        frame->Relayout();
        EXPECT_EQ(plus->Left, static_cast<int>(static_cast<float>(leftmost->Left) - plus->Width * 1.2f));
        EXPECT_EQ(frame->GetDescriptionViewer()->Width,
                  std::max(0, plus->Left - frame->GetDescriptionViewer()->Left));
        for (int i = 0; i < frame->GetPageButtonCount(); ++i)
            frame->GetPageButton(i)->Top = tops[static_cast<size_t>(i)];
        frame->ResizeTo(kWidth, kHeight);
        frame->Relayout();
    }
}

TEST_F(PageFrameTest, ANewSizeKeepsTheKindsButtonsHidden)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    frame->SelectStock(kEmerging);
    const std::set<int> hidden = HiddenPages(frame);
    ASSERT_EQ(hidden.size(), 11u);
    for (const auto& size : {std::make_pair(1600, 900), std::make_pair(1920, 1080)}) {
        manager->SetScreenSize(size.first, size.second);
        frame->ResizeTo(size.first, size.second);
        frame->Relayout();
        EXPECT_EQ(HiddenPages(frame), hidden);
        EXPECT_TRUE(frame->GetPlusButton()->Visible);
    }
}

TEST_F(PageFrameTest, TheRememberedPageIsSharedByEveryFrameAndFallsBackWhenHidden)
{
    ViewPageframeUI* first = OpenPageFrame();
    manager->Update(0.0f);
    const int chips = 6;  // the chip page's button position
    Click(first->GetPageButton(chips));
    EXPECT_EQ(ViewPageframeUI::GetRememberedPage(), chips);
    EXPECT_EQ(first->GetActivePage(), first->GetPage(first->GetPageOfButton(chips)));
    auto* down = dynamic_cast<Button*>(first->GetPageButton(chips));
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(down->Down);

    ViewPageframeUI* second = OpenPageFrame();
    manager->Update(0.0f);
    EXPECT_EQ(second->GetActivePage(), second->GetPage(second->GetPageOfButton(chips)));

    // An emerging-market stock hides that button: the first button's page shows.
    const int hiddenPage = second->GetPageOfButton(chips);
    ASSERT_EQ(hiddenPage, 6);
    second->SelectStock(kEmerging);
    EXPECT_EQ(ViewPageframeUI::GetRememberedPage(), 0);
    EXPECT_EQ(second->GetActivePage(), second->GetPage(second->GetPageOfButton(0)));
    EXPECT_FALSE(second->GetPage(hiddenPage)->IsVisible());
}

// The feed keeps the live trades of the frame's stock only (and of no stock
// while the frame shows none).
TEST_F(PageFrameTest, SelectingAStockSendsOneEventAndEmptiesTheStockLists)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    struct Case {
        const char* code;
        const char* selected;  // afterwards
        int events35;          // sent by this step
        int cleared;           // per-stock lists emptied by this step
        bool plusShown;
    };
    const Case cases[] = {
        {kListed, kListed, 1, 1, true},
        {kListed, kListed, 0, 0, true},  // the same code changes nothing
        {"", kListed, 0, 0, true},       // an empty code changes nothing
        {kEtf, kEtf, 1, 1, true},
        {"9999", "", 1, 1, false},       // unknown: no selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const int before35 = events[kEventStockSelected];
        const int beforeCleared = service.listsCleared;
        frame->SelectStock(c.code);
        EXPECT_EQ(frame->GetSelectedCode(), c.selected);
        EXPECT_EQ(frame->HasStock(), *c.selected != '\0');
        EXPECT_EQ(events[kEventStockSelected] - before35, c.events35);
        EXPECT_EQ(service.listsCleared - beforeCleared, c.cleared);
        EXPECT_EQ(frame->GetPlusButton()->Visible, c.plusShown);
        for (const char* code : {kListed, kEtf})
            EXPECT_EQ(BrisvaneStockStomp::Followers(code), std::string(code) == c.selected ? 1 : 0) << code;
    }
    frame->SelectStock(kListed);
    frame->SetVisible(false);
    EXPECT_EQ(BrisvaneStockStomp::Followers(kListed), 0) << "a hidden frame shows no stock";
}

TEST_F(PageFrameTest, TheDescriptionNamesTheStockAndItsClassification)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    Quote(kListed, "TSE", 590, 600, MatchTime(10, 0, 0));
    frame->SelectStock(kListed);
    const std::string text = DescriptionText(frame);
    EXPECT_NE(text.find(kListed), std::string::npos) << text;
    EXPECT_NE(text.find("晶元電"), std::string::npos) << text;
    EXPECT_NE(text.find("晶圓代工"), std::string::npos) << text;
    EXPECT_NE(text.find("600"), std::string::npos) << text;
    EXPECT_EQ(frame->GetQuoteDateKey(), "20261211");
}

TEST_F(PageFrameTest, TheDescriptionsPriceIsColouredByItsChangeFromTheReference)
{
    struct Case {
        const char* name;
        double price;
        double reference;
        double limitUp;
        const char* colour;   // the tag around the price
        const char* absent;   // a colour that must not be there
        const char* arrow;    // "" none
    };
    const Case cases[] = {
        {"up", 610, 600, 660, "#ff3e27", "#31a931", "▲"},
        {"down", 590, 600, 660, "#31a931", "#ff3e27", "▼"},
        {"unchanged", 600, 600, 660, "#ffffff", "#ff3e27", ""},
        // At the limit the limit wrap replaces the change colour.
        {"limit up", 660, 600, 660, "#ffff00", "#ff3e27", "▲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPageframeUI* frame = OpenPageFrame();
        Quote(kListed, "TSE", 580, c.price, MatchTime(10, 0, 0), c.reference, c.limitUp);
        frame->SelectStock(kListed);
        const std::string text = DescriptionText(frame);
        EXPECT_NE(text.find(c.colour), std::string::npos) << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        if (*c.arrow) {
            EXPECT_NE(text.find(c.arrow), std::string::npos) << text;
        }
        ASSERT_NE(frame->GetStock(), nullptr);
        EXPECT_DOUBLE_EQ(frame->GetStock()->lastPrice, c.price);
        EXPECT_DOUBLE_EQ(frame->GetStock()->referencePrice, c.reference);
        frame->Close();
        manager->Update(0.0f);
        feed = std::make_unique<BrisvaneStockStomp>();
    }
}

TEST_F(PageFrameTest, TheQuoteModelFollowsOnlyItsOwnSubscriptionsEvents)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    frame->SelectStock(kListed);
    manager->Update(0.0f);
    ASSERT_NE(frame->GetStock(), nullptr);
    // The quote came after the selection: nothing copied yet.
    Quote(kListed, "TSE", 590, 600, MatchTime(10, 0, 0));
    EXPECT_DOUBLE_EQ(frame->GetStock()->lastPrice, 0.0);
    EXPECT_FALSE(frame->GetStock()->refreshed);

    struct Step {
        int id;
        const char* code;
        double price;  // the feed's price before the event
        double seen;   // the model's afterwards
    };
    const Step steps[] = {
        {kEventSellBuy, kEtf, 600, 0},     // another stock's totals
        {kEventSellBuy, kListed, 600, 600}, // totals refresh the quote
        {kEventStockQuote, kEtf, 610, 600},
        {kEventStockQuote, kListed, 610, 610},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.id) + " " + step.code);
        Quote(kListed, "TSE", 590, step.price, MatchTime(10, 0, 1));
        SendFeedEvent(step.id, step.code);
        EXPECT_DOUBLE_EQ(frame->GetStock()->lastPrice, step.seen);
    }
    EXPECT_TRUE(frame->GetStock()->refreshed);
    EXPECT_NE(DescriptionText(frame).find("610"), std::string::npos) << DescriptionText(frame);
}

TEST_F(PageFrameTest, ADailyResetStopsTheRequestsUntilTheNextQuote)
{
    ViewPageframeUI* frame = OpenQuotedFrame();
    ASSERT_EQ(service.Count("match-details"), 1);
    ASSERT_EQ(frame->GetStock()->exchange, "TSE");

    manager->SendEvent(UIEvent(kEventDailyReset, 0, 0, nullptr));
    EXPECT_TRUE(frame->GetStock()->exchange.empty());
    EXPECT_DOUBLE_EQ(frame->GetStock()->lastPrice, 0.0);
    EXPECT_TRUE(frame->GetSubscriptionId().empty());
    EXPECT_EQ(frame->GetSelectedCode(), kListed);
    // No exchange known: the timers wait, however long.
    const size_t asked = service.calls.size();
    Frames(2.0, 0.1f);
    EXPECT_EQ(service.calls.size(), asked);
    // The feed's next quote starts them again at once.
    Announce(kListed);
    Frames(0.05, 0.01f);
    EXPECT_EQ(service.Count("match-details"), 2);
    EXPECT_EQ(service.Count("minute-bars"), 2);
}

// A lost feed keeps the header's last quote (greyed) and subscribes again;
// the feed's next quote brings the live values back.
TEST_F(PageFrameTest, ALostFeedKeepsTheHeadersLastQuote)
{
    ViewPageframeUI* frame = OpenQuotedFrame();
    ASSERT_DOUBLE_EQ(frame->GetStock()->lastPrice, 600.0);
    const std::string description = DescriptionText(frame);
    ASSERT_NE(description.find("600"), std::string::npos) << description;

    ASSERT_EQ(service.Count("match-details"), 1);

    // The client drops its subscriptions with the connection.
    feed->ClearSubscriptions();
    manager->SendEvent(UIEvent(kEventDailyReset, FeedBroadcast::kConnectionLost, 0, nullptr));
    Frames(6.0, 0.1f);
    EXPECT_DOUBLE_EQ(frame->GetStock()->lastPrice, 600.0);
    EXPECT_EQ(frame->GetStock()->exchange, "TSE");
    EXPECT_TRUE(frame->GetStock()->stale);
    EXPECT_NE(DescriptionText(frame).find("600"), std::string::npos) << DescriptionText(frame);
    EXPECT_EQ(service.Count("match-details"), 1) << "nothing to ask while the feed is away";

    // Back: the new subscription lists trades from its first quote on, so
    // the day's list is asked for again, once.
    Quote(kListed, "TSE", 590, 605, MatchTime(10, 0, 5));
    Announce(kListed);
    Frames(0.1, 0.01f);
    EXPECT_DOUBLE_EQ(frame->GetStock()->lastPrice, 605.0);
    EXPECT_FALSE(frame->GetStock()->stale);
    EXPECT_EQ(service.Count("match-details"), 2);
    Frames(1.0, 0.1f);
    EXPECT_EQ(service.Count("match-details"), 2);
}

// Back after a loss, the day's list may come before the feed's first quote,
// which gives the list its day: it waits for that quote and is merged then,
// without being asked for again meanwhile.
TEST_F(PageFrameTest, ADayListThatComesBeforeTheFeedsQuoteWaitsForIt)
{
    ViewPageframeUI* frame = OpenQuotedFrame();
    ASSERT_EQ(service.Count("match-details"), 1);
    feed->ClearSubscriptions();
    manager->SendEvent(UIEvent(kEventDailyReset, FeedBroadcast::kConnectionLost, 0, nullptr));
    Frames(0.1, 0.01f);

    // The list's hand-over makes the subscription; no quote yet.
    auto made = std::make_unique<BrisvaneStock>();
    BrisvaneStock* stock = made.get();
    feed->AddSubscription(kListed, std::move(made));
    stock->SetKey(std::string("sub-") + kListed);
    std::string body = "{\"match\":[";
    for (int i = 0; i < 150; ++i)
        body += (i ? ",\"" : "\"") + MatchCsv(600 + (i % 3), 1, MatchTime(9, i / 60, i % 60), i + 1) + "\"";
    stock->SetMatchPayload(body + "]}");
    SendFeedEvent(kEventMatchList, kListed);
    Frames(2.0, 0.1f);
    EXPECT_EQ(service.Count("match-details"), 1) << "the list was asked for again while it waited";
    EXPECT_FALSE(frame->IsHistoryComplete());
    EXPECT_TRUE(stock->GetRows().empty());

    Quote(kListed, "TSE", 590, 605, MatchTime(10, 0, 5));
    Announce(kListed);
    Frames(0.1, 0.01f);
    EXPECT_TRUE(frame->IsHistoryComplete());
    EXPECT_EQ(stock->GetRows().size(), 150u);
    EXPECT_EQ(frame->GetHistogramRows(), 150u);
}

TEST_F(PageFrameTest, TimersFireOnlyOnceAnExchangeIsKnown)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    frame->SelectStock(kListed);
    const float dt = 0.001f;
    Frames(0.5, dt);
    EXPECT_TRUE(service.calls.empty());
    // The subscription is asked for on every frame: its id is known.
    EXPECT_EQ(frame->GetSubscriptionId(), "sub-2330");

    Quote(kListed, "TSE", 590, 600, MatchTime(10, 0, 0));
    // The feed has the exchange, but the frame acts on what it was told.
    Frames(0.1, dt);
    EXPECT_TRUE(service.calls.empty());
    Announce(kListed);
    const double start = service.now;
    Frames(0.05, dt);
    struct Timer {
        const char* call;
        double at;
    };
    const Timer timers[] = {
        {"minute-bars 2330", 0.010},
        {"sell-buy-detail 2330", 0.012},
        {"match-details 2330 TSE", 0.010},
        {"sell-buy-group 2330", 0.020},
    };
    for (const Timer& timer : timers) {
        SCOPED_TRACE(timer.call);
        EXPECT_EQ(service.Count(timer.call), 1);
        const double at = service.FirstTime(timer.call) - start;
        EXPECT_GE(at, timer.at - 0.0005);
        EXPECT_LE(at, timer.at + 0.0015);
    }
    // The minute bars every 30 s.
    Frames(30.0, 0.1f);
    EXPECT_EQ(service.Count("minute-bars"), 2);
    EXPECT_EQ(service.Count("sell-buy-group"), 1);
}

TEST_F(PageFrameTest, RepliesReArmTheTimersAndAskForTokens)
{
    OpenQuotedFrame();
    ASSERT_EQ(service.Count("match-details"), 1);

    struct Case {
        int id;
        int code;
        const char* asks;  // what the reply asks of the service ("" nothing)
        bool handled;
    };
    const Case cases[] = {
        {GameCenter::kMsgMatchDetailsFailed, 401, "token", true},
        {GameCenter::kMsgMinuteKBarsFailed, 401, "token", true},
        {GameCenter::kMsgSellBuyGroup, 401, "reset-token", true},
        {GameCenter::kMsgMatchDetailsFailed, 0, "", true},
        {GameCenter::kMsgSellBuyDetailFailed, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const size_t before = service.calls.size();
        EXPECT_EQ(manager->SendEvent(UIEvent(c.id, c.code, 0, nullptr)), c.handled);
        if (*c.asks) {
            ASSERT_EQ(service.calls.size(), before + 1);
            EXPECT_EQ(service.calls.back().first, c.asks);
        } else {
            EXPECT_EQ(service.calls.size(), before);
        }
    }
    // A match-details reply polls again 5 s later.
    Frames(4.8, 0.1f);
    EXPECT_EQ(service.Count("match-details"), 1);
    Frames(0.4, 0.1f);
    EXPECT_EQ(service.Count("match-details"), 2);

    // A quote restarts the sell/buy detail 0.1 s later.
    const int details = service.Count("sell-buy-detail");
    SendFeedEvent(kEventStockQuote, kListed, 1);
    Frames(0.2, 0.01f);
    EXPECT_EQ(service.Count("sell-buy-detail"), details + 1);
    // Another stock's quote does not.
    SendFeedEvent(kEventStockQuote, kEtf, 1);
    Frames(0.2, 0.01f);
    EXPECT_EQ(service.Count("sell-buy-detail"), details + 1);
}

TEST_F(PageFrameTest, WithoutAQuoteTheSubscriptionIsAskedForAgainAfterThreeSeconds)
{
    struct Case {
        const char* name;
        double quoteAt;  // when the feed tells of a quote, -1 never
        bool cleared;    // the id dropped within 4 s
    };
    const Case cases[] = {
        {"no quote", -1.0, true},
        {"a quote after 1 s", 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPageframeUI* frame = OpenPageFrame();
        manager->Update(0.0f);
        frame->SelectStock(kListed);
        double clearedAt = -1.0;
        for (double t = 0.0; t < 4.0 && clearedAt < 0.0; t += 0.1) {
            if (c.quoteAt >= 0 && std::fabs(t - c.quoteAt) < 0.05) {
                Quote(kListed, "TSE", 590, 600, MatchTime(10, 0, 0));
                SendFeedEvent(kEventStockQuote, kListed);
            }
            manager->Update(0.1f);
            if (frame->GetSubscriptionId().empty())
                clearedAt = t + 0.1;
        }
        if (c.cleared) {
            EXPECT_GT(clearedAt, ViewPageframeUI::kQuoteWait - 0.05);
            EXPECT_LT(clearedAt, ViewPageframeUI::kQuoteWait + 0.25);
        } else {
            EXPECT_LT(clearedAt, 0.0);
            EXPECT_EQ(frame->GetSubscriptionId(), "sub-2330");
        }
        frame->Close();
        manager->Update(0.0f);
        feed = std::make_unique<BrisvaneStockStomp>();
    }
}

TEST_F(PageFrameTest, FullMatchPagesAreAskedForAgainUntilTheHistoryIsComplete)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    frame->SelectStock(kListed);
    BrisvaneStock* stock = Quote(kListed, "TSE", 590, 600, MatchTime(13, 0, 0));
    Announce(kListed);
    Frames(0.1, 0.01f);
    ASSERT_EQ(service.Count("match-details"), 1);

    auto page = [](int rows, int firstSerial) {
        std::string body = "{\"match\":[";
        for (int i = 0; i < rows; ++i) {
            if (i)
                body += ",";
            body += "\"" + MatchCsv(600 + (i % 3), 1, MatchTime(9, i / 600 % 60, i % 60), firstSerial + i) + "\"";
        }
        return body + "]}";
    };
    // A full page: not complete, asked for again at once.
    stock->SetMatchPayload(page(BrisvaneStock::kMatchPage, 1));
    SendFeedEvent(kEventMatchList, kListed);
    EXPECT_EQ(service.Count("average-volume 2330"), 1);
    Frames(0.05, 0.01f);
    EXPECT_EQ(frame->GetNextMatchOffset(), BrisvaneStock::kMatchPage);
    EXPECT_FALSE(frame->IsHistoryComplete());
    EXPECT_EQ(service.Count("match-details"), 2);
    EXPECT_EQ(events[kEventQuoteFound], 1);
    EXPECT_EQ(frame->GetHistogramRows(), 0u);

    // A short page completes the history; its rows enter the histogram.
    stock->SetMatchPayload(page(150, 1));
    SendFeedEvent(kEventMatchList, kListed);
    Frames(0.05, 0.01f);
    EXPECT_TRUE(frame->IsHistoryComplete());
    EXPECT_FALSE(frame->IsNoData());
    EXPECT_EQ(events[kEventQuoteFound], 2);
    EXPECT_EQ(frame->GetHistogramRows(), stock->GetRows().size());
    int counted = 0;
    for (int i = 0; i < ViewPageframeUI::kHistogramBuckets; ++i)
        counted += frame->GetHistogram()[i];
    EXPECT_EQ(counted, static_cast<int>(stock->GetRows().size()));
}

TEST_F(PageFrameTest, AFallingDayLowCountsEveryTradeAgainFromTheNewLow)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    frame->SelectStock(kListed);
    BrisvaneStock* stock = Quote(kListed, "TSE", 600, 600, MatchTime(10, 0, 0));
    Announce(kListed);
    Frames(0.1, 0.01f);
    std::string body = "{\"match\":[";
    const double prices[] = {600, 601, 601, 603};
    for (int i = 0; i < 4; ++i)
        body += std::string(i ? "," : "") + "\"" + MatchCsv(prices[i], 10 + i, MatchTime(9, 1, i), i + 1) + "\"";
    stock->SetMatchPayload(body + "]}");
    SendFeedEvent(kEventMatchList, kListed);
    Frames(0.05, 0.01f);
    ASSERT_TRUE(frame->IsHistoryComplete());
    // Counted from 600 in steps of one yuan.
    auto expected = [&](double low) {
        std::vector<int> counts(ViewPageframeUI::kHistogramBuckets, 0);
        for (const MatchRow& row : stock->GetRows()) {
            const long long k = std::llround(row.price - low);
            if (k >= 0 && k < ViewPageframeUI::kHistogramBuckets)
                counts[static_cast<size_t>(k)] += row.volume;
        }
        return counts;
    };
    auto histogram = [&] {
        return std::vector<int>(frame->GetHistogram(), frame->GetHistogram() + ViewPageframeUI::kHistogramBuckets);
    };
    EXPECT_EQ(histogram(), expected(600));
    EXPECT_GT(frame->GetHistogram()[1], 0);

    // A trade at 598 lowers the day's low: the counters start from 598 now,
    // the earlier trades included, so the levels are not read shifted.
    Quote(kListed, "TSE", 598, 598, MatchTime(10, 5, 0));
    frame->GetStock()->Refresh();
    frame->AccumulatePriceVolume();
    EXPECT_EQ(histogram(), expected(598));
    EXPECT_EQ(frame->GetHistogramRows(), stock->GetRows().size());
}

TEST_F(PageFrameTest, AnEmptyCompleteHistoryMeansNoData)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    frame->SelectStock(kListed);
    BrisvaneStock* stock = Quote(kListed, "TSE", 590, 600, MatchTime(13, 0, 0));
    Announce(kListed);
    manager->Update(0.01f);
    stock->SetMatchPayload("{\"match\":[]}");
    SendFeedEvent(kEventMatchList, kListed);
    manager->Update(0.01f);
    EXPECT_TRUE(frame->IsHistoryComplete());
    EXPECT_TRUE(frame->IsNoData());
    EXPECT_EQ(events[kEventNoData], 1);
    // A payload for another stock is not this frame's.
    SendFeedEvent(kEventMatchList, kEtf);
    EXPECT_EQ(service.Count("average-volume"), 1);
}

TEST_F(PageFrameTest, TheHistogramCountsPricesFromTheDayLowInGridSteps)
{
    struct Case {
        double low;
        double price;
        int bucket;  // -1: dropped
    };
    const Case cases[] = {
        {600.0, 600.0, 0},     // the day low itself
        {600.0, 601.0, 1},     // a step of one yuan at this size
        {600.0, 605.5, 5},
        {600.0, 1599.0, 999},
        {600.0, 1600.0, -1},   // 1000 steps above the low
        {600.0, 599.0, -1},    // below the low
        {9.5, 9.5, 0},         // below 10: one cent a step
        {9.5, 19.49, 999},
        {9.5, 19.5, -1},
        {25.0, 25.05, 1},      // five cents a step
        {25.0, 25.04, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.price));
        ViewPageframeUI* frame = OpenPageFrame();
        Quote(kListed, "TSE", c.low, c.low, MatchTime(10, 0, 0));
        frame->SelectStock(kListed);
        frame->AddMatchToHistogram(c.price, 7);
        int total = 0;
        for (int i = 0; i < ViewPageframeUI::kHistogramBuckets; ++i)
            total += frame->GetHistogram()[i];
        if (c.bucket < 0) {
            EXPECT_EQ(total, 0);
        } else {
            EXPECT_EQ(frame->GetHistogram()[c.bucket], 7);
            EXPECT_EQ(total, 7);
        }
        frame->Close();
        manager->Update(0.0f);
        feed = std::make_unique<BrisvaneStockStomp>();
    }
}

TEST_F(PageFrameTest, TheLargeTradeSeriesHasOneEntryPerMinuteWithRunningTotals)
{
    ViewPageframeUI* frame = OpenPageFrame();
    Quote(kListed, "TSE", 590, 600, MatchTime(10, 0, 0));
    frame->SelectStock(kListed);
    auto row = [](const char* time, int a, int b, int c, int d) {
        ViewPageframeUI::LargeTradeRow r;
        r.date = "20261211";
        r.time = time;
        r.net[0] = a;
        r.net[1] = b;
        r.net[2] = c;
        r.net[3] = d;
        return r;
    };
    // The list names each minute one minute late.
    service.largeTrades = {row("0902", 10, 20, 30, 40), row("0905", 1, 2, 3, 4)};
    EXPECT_TRUE(manager->SendEvent(UIEvent(GameCenter::kMsgSellBuyGroup, 0, 0, nullptr)));
    struct Expected {
        int offset, net1, net2, total, net4;
    };
    const Expected expected[] = {
        {60, 10, 20, 100, 40}, {120, 10, 20, 100, 40}, {180, 10, 20, 100, 40}, {240, 11, 22, 110, 4},
    };
    const auto& series = frame->GetLargeTrades();
    ASSERT_EQ(series.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < series.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(series[i].offset, expected[i].offset);
        EXPECT_EQ(series[i].net1, expected[i].net1);
        EXPECT_EQ(series[i].net2, expected[i].net2);
        EXPECT_EQ(series[i].total, expected[i].total);
        EXPECT_EQ(series[i].net4, expected[i].net4);
    }
    EXPECT_EQ(series.front().key, "202612110902");
    EXPECT_EQ(events[kEventLargeTrades], 1);

    // Empty rows before the first one; an empty list still tells the pages.
    service.largeTrades = {row("0904", 5, 0, 0, 0)};
    frame->BuildLargeTradingSeries();
    ASSERT_EQ(frame->GetLargeTrades().size(), 3u);
    EXPECT_EQ(frame->GetLargeTrades()[0].offset, 60);
    EXPECT_EQ(frame->GetLargeTrades()[0].net1, 0);
    EXPECT_EQ(frame->GetLargeTrades()[2].offset, 180);
    EXPECT_EQ(frame->GetLargeTrades()[2].net1, 5);
    service.largeTrades.clear();
    frame->BuildLargeTradingSeries();
    EXPECT_TRUE(frame->GetLargeTrades().empty());
    EXPECT_EQ(events[kEventLargeTrades], 3);

    // A row dated far from the quote adds no minutes by the million.
    service.largeTrades = {row("0902", 1, 1, 1, 1)};
    service.largeTrades[0].date = "20991231";
    frame->BuildLargeTradingSeries();
    EXPECT_LT(frame->GetLargeTrades().size(), 1000u);
}

TEST_F(PageFrameTest, MinuteBarsKeepNothingBeforeTheOpenAndTheLatestMinuteStaysLive)
{
    ViewPageframeUI* frame = OpenPageFrame();
    BrisvaneStock* stock = Quote(kListed, "TSE", 590, 600, MatchTime(9, 2, 30));
    frame->SelectStock(kListed);
    // Bars as the minute-bar feed names them (one minute late).
    const std::string text =
        "{\"kbars\":[{\"date\":\"20261211\",\"hhmm\":\"0900\",\"open\":1,\"high\":1,\"low\":1,\"close\":1,"
        "\"volume\":5},{\"date\":\"20261211\",\"hhmm\":\"0901\",\"open\":598,\"high\":601,\"low\":597,"
        "\"close\":600,\"volume\":9},{\"date\":\"20261211\",\"hhmm\":\"0902\",\"open\":600,\"high\":600,"
        "\"low\":599,\"close\":599,\"volume\":4,\"avgPrice\":\"599.50\"}]}";
    stock->SetMinuteKBarsText(text);
    frame->LoadKBars();
    EXPECT_EQ(events[kEventBarsLoaded], 1);
    ASSERT_EQ(frame->GetBars().size(), 2u);
    EXPECT_EQ(frame->GetBars()[0].offset, 0);
    EXPECT_EQ(frame->GetBars()[1].offset, 60);
    // The quote model has the minutes too: the read-outs' day open is the
    // first minute's, not 0.
    EXPECT_DOUBLE_EQ(frame->GetStock()->DayOpen(), 598.0);

    // No trades of the last match's minute in the rows: nothing appended.
    frame->AppendLatestBar();
    EXPECT_EQ(frame->GetBars().size(), 2u);

    // A bad minute-bar text leaves the bars empty and still tells the pages.
    stock->SetMinuteKBarsText("{\"kbars\":[{\"date\":");
    frame->LoadKBars();
    EXPECT_TRUE(frame->GetBars().empty());
    EXPECT_EQ(events[kEventBarsLoaded], 2);

    // A trade in the last match's minute opens its bar live; the feed has no
    // average for it yet, so it keeps the day's last known average, never 0,
    // which the average lines would drop to.
    stock->SetMinuteKBarsText(text);
    stock->SetMatchPayload("{\"match\":[\"" + MatchCsv(600, 3, MatchTime(9, 2, 10), 1) + "\"]}");
    stock->MergeMatches();
    frame->LoadKBars();
    ASSERT_EQ(frame->GetBars().size(), 3u);
    EXPECT_EQ(frame->GetBars()[2].offset, 120);
    EXPECT_EQ(frame->GetBars()[2].volume, 3);
    EXPECT_FLOAT_EQ(frame->GetBars()[1].avgPrice, 599.5f);
    EXPECT_FLOAT_EQ(frame->GetBars()[2].avgPrice, 599.5f);
}

TEST_F(PageFrameTest, AWarrantsMinutesComeFromItsTradesAndGiveTheQuoteModelItsDayOpen)
{
    // A warrant (market type 100), filed in the stock table as the warrant
    // list files it: no minute-bar feed, only the day's trades.
    const char* warrant = "700002";
    auto* preset = new StockPreset;
    preset->StockNo = warrant;
    preset->Name = "晶元電購01";
    preset->IsListed = StockPreset::kWarrantMarket;
    ASSERT_TRUE(StockPreset::Table().Add(preset));
    ASSERT_NE(StockPreset::Find(warrant), nullptr);

    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    frame->SelectStock(warrant);
    BrisvaneStock* stock = Quote(warrant, "TSE", 2.47, 2.82, MatchTime(10, 37, 0), 2.48, 2.9);
    Announce(warrant);
    Frames(0.05, 0.01f);
    // The frame asks no minute bars for a warrant.
    EXPECT_EQ(service.Count("minute-bars"), 0);
    EXPECT_DOUBLE_EQ(frame->GetStock()->DayOpen(), 0.0);

    // Its trades arrive: 09:00 opens at 2.50, 09:01 and 10:37 follow.
    std::string body = "{\"match\":[";
    const struct {
        double price;
        int minute;
    } trades[] = {{2.50, 0}, {2.47, 0}, {2.55, 1}, {2.82, 97}};
    int serial = 0;
    for (const auto& trade : trades) {
        body += std::string(serial ? "," : "") + "\"" +
                MatchCsv(trade.price, 5, MatchTime(9 + trade.minute / 60, trade.minute % 60, 10), serial + 1) + "\"";
        ++serial;
    }
    stock->SetMatchPayload(body + "]}");
    SendFeedEvent(kEventMatchList, warrant);
    Frames(0.05, 0.01f);
    ASSERT_TRUE(frame->IsHistoryComplete());
    ASSERT_EQ(frame->GetBars().size(), 3u);
    EXPECT_EQ(frame->GetBars()[0].offset, 0);
    EXPECT_FLOAT_EQ(frame->GetBars()[0].open, 2.50f);
    // The quote model has the same minutes: the day opened at 2.50, the
    // figure the read-outs show, not 0.
    const StockInfo* quote = frame->GetStock();
    ASSERT_EQ(quote->bars.size(), frame->GetBars().size());
    EXPECT_DOUBLE_EQ(quote->DayOpen(), static_cast<double>(2.50f));
    EXPECT_FLOAT_EQ(quote->bars[0].low, 2.47f);
    EXPECT_EQ(quote->bars[2].time, 97 * 60);
}

TEST_F(PageFrameTest, TheLiteFrameHasNoListAndFillsTheFrame)
{
    auto* lite = new ViewPageframeLiteUI;
    ASSERT_TRUE(lite->Open(true));
    lite->SetVisible(true);
    EXPECT_EQ(lite->GetListView(), nullptr);
    EXPECT_STREQ(lite->GetClassName(), "ViewPageframeLiteUI");
    Control* bg = Named(lite, "BgPanel");
    Control* base = Named(lite, "BgBasePanel");
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(bg->Left, base->Left);
    EXPECT_EQ(bg->Width, base->Width);

    // The full frame makes its list view on first use.
    ViewPageframeUI* frame = OpenPageFrame();
    CustomUI* list = frame->GetListView();
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetClassName(), "ViewStockUI");
    frame->SelectStock(kListed);
    ASSERT_NE(Placeholder(list), nullptr);
    EXPECT_EQ(Placeholder(list)->GetCalls().back(), "SelectStock 2330");
}

TEST_F(PageFrameTest, HidingTheFrameDropsTheSelectionAndTheActivePage)
{
    ViewPageframeUI* frame = OpenPageFrame();
    manager->Update(0.0f);
    frame->SelectStock(kListed);
    ASSERT_NE(frame->GetActivePage(), nullptr);
    CustomUI* page = frame->GetActivePage();
    frame->SetVisible(false);
    EXPECT_FALSE(frame->HasStock());
    EXPECT_EQ(frame->GetSelectedCode(), "");
    EXPECT_EQ(frame->GetActivePage(), nullptr);
    EXPECT_FALSE(page->IsVisible());
}

} // namespace
