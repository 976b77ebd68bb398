// The broker-branch page on the program's layout, hosted by a broker frame:
// the rows joined by date with the branch's rows (and only this branch's),
// the scales, the captions, the live day, the cursor and the events.
#include "analysebrokerfixture.h"
#include "scrolleddates.h"
#include "scrolledpicks.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/messageboxrequest.h"
#include "source/flow/flowpages.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/frame/stringids.h"
#include "source/market/brokerpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterstate.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"

#include <climits>

namespace {

TEST_F(AnalyseBrokerTest, TheLayoutHoldsEveryBoundWidgetAndThePageIsRegistered)
{
    AnalyseBrokerUI* page = OpenBroker();
    for (const std::string& name : AnalyseBrokerUI::BoundNames()) {
        SCOPED_TRACE(name);
        Control* control = page->GetWidget(name.c_str());
        ASSERT_NE(control, nullptr);
        if (name.find("Viewer") != std::string::npos) {
            EXPECT_NE(dynamic_cast<HTMLViewer*>(control), nullptr);
        } else if (name.find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        }
    }
    for (const char* name : {"MoveScrollBar", "ZoomScrollBar", "ZoomLabel"})
        EXPECT_NE(page->GetWidget(name), nullptr) << name;
    for (const char* name : {"NumLabel", "DateLabel", "MarkLabel", "XPanel", "YPanel", "XLabel", "YLabel",
                             "NoDataLabel", "SubDescriptionViewer1"})
        EXPECT_FALSE(page->GetWidget(name)->Visible) << name;
    EXPECT_TRUE(page->GetWidget("SubDescriptionViewer0")->Visible);
    EXPECT_EQ(page->GetMinVisible(), 30);
    EXPECT_EQ(page->GetMaxVisible(), 540);
    EXPECT_TRUE(page->IsRightAligned());
    EXPECT_STREQ(page->GetClassName(), "AnalyseBrokerUI");

    RegisterFlowPages();
    for (const char* name : {"AnalyseBrokerUI", "AnalyseMainforceUI"}) {
        PageFactory::Args args;
        args.host = frame;
        std::unique_ptr<CustomUI> made(PageFactory::Create(name, args));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->GetClassName(), name);
    }
}

TEST_F(AnalyseBrokerTest, SizingLeavesADateStripUnderTheChartAndSharesTheHeight)
{
    AnalyseBrokerUI* page = OpenBroker();
    Control* chart = page->GetWidget("ChartPanel");
    Control* volume = page->GetWidget("VolumePanel");
    Control* gap = page->GetWidget("SeperatePanel");
    Control* filter = page->GetWidget("FilterPanel");
    Control* bg = page->GetWidget("BgPanel");
    const int strip = page->GetWidget("DateLabel")->Height;
    EXPECT_EQ(filter->Top, bg->Top + bg->Height - filter->Height);
    EXPECT_EQ(chart->Height, volume->Height);
    EXPECT_EQ(chart->Height, (filter->Top - gap->Height - chart->Top - strip) / 2);
    EXPECT_EQ(gap->Top, chart->Top + chart->Height + strip);
    EXPECT_EQ(volume->Top, gap->Top + gap->Height);
    Control* zoom = page->GetWidget("ZoomScrollBar");
    EXPECT_EQ(zoom->Top, filter->Top + (filter->Height - zoom->Height) / 2);
}

TEST_F(AnalyseBrokerTest, HeldListsBuildTheRowsInTheFirstFramesWithTheBranchJoinedByDate)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 1999, 999), Day(DayKey(1), 999, 0), Day(DayKey(1), 5000, 0),
              Day("2026/12/08", 7000, 0), Day(DayKey(3), 0, 35000)});
    AnalyseBrokerUI* page = new AnalyseBrokerUI(broker);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    Run(3.0f / 60.0f);
    const std::vector<AnalyseBrokerUI::KLineBarRow>& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 40u);
    struct Case {
        const char* what;
        int row;
        int buy, sell;
    } const cases[] = {
        {"1999 and 999 truncate to lots", 39, 1, 0},
        {"the first row of a date wins", 38, 0, 0},
        {"a date with separators joins nothing", 37, 0, 0},
        {"a sale", 36, 0, 35},
        {"a day without a row", 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rows[static_cast<size_t>(c.row)].brokerBuy, c.buy);
        EXPECT_EQ(rows[static_cast<size_t>(c.row)].brokerSell, c.sell);
    }
    const KLineBar& newest = rows.back().bar;
    EXPECT_EQ(newest.texts[AnalyseBrokerUI::kDateKey], "20261210");
    EXPECT_EQ(newest.texts[AnalyseBrokerUI::kShortDate], "12/10");
    EXPECT_EQ(newest.texts[AnalyseBrokerUI::kFullDate], "2026/12/10");
    EXPECT_EQ(newest.texts[AnalyseBrokerUI::kTodayDate], "2026/12/10");
    EXPECT_FLOAT_EQ(newest.ma[2], newest.close - 1.0f);
    EXPECT_EQ(newest.volume, 39000);
    // The first row carries its month, the first of December its month.
    EXPECT_EQ(rows[0].bar.texts[AnalyseBrokerUI::kAxisMarker], "11");
    EXPECT_EQ(rows[30].bar.texts[AnalyseBrokerUI::kAxisMarker], "12");
    EXPECT_EQ(rows[31].bar.texts[AnalyseBrokerUI::kAxisMarker], "");
}

TEST_F(AnalyseBrokerTest, RowsOfAnotherBranchOrStockAreNotJoined)
{
    FillCandles(40);
    struct Case {
        const char* what;
        std::string branch, symbol;
        int buy;
    } const cases[] = {
        {"this branch", kBranch, kListed, 9},
        {"the same code, another name", "9A00 Other", kListed, 0},
        {"another branch", "1234 Yuan", kListed, 0},
        {"another stock", kBranch, "2317", 0},
    };
    AnalyseBrokerUI* page = OpenBroker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDaily({Day(DayKey(0), 9000, 0)}, c.branch, c.symbol);
        page->BuildRows();
        ASSERT_EQ(page->GetRows().size(), 40u);
        EXPECT_EQ(page->GetRows().back().brokerBuy, c.buy);
    }
}

TEST_F(AnalyseBrokerTest, AHostOtherThanABrokerFrameFollowsTheChipsPagesBrokerOrTheBiggestBuyer)
{
    FillCandles(40);
    // Buyers 5678 "Kai Tan" and 1234 "Lu-Xi"; 4321 is named only by a seller
    // of five days, 50EE only by the branch table, 9999 by nothing. The net
    // chart's caption leads with the followed broker's name, blanks left out,
    // or its id when nothing names it.
    struct Case {
        const char* what;
        std::vector<std::string> buyers;  // the latest day's, biggest first
        std::string dailyBroker, dailySymbol;
        std::string followed, name;
        bool built;  // rows built at once from the held branch rows
    } const cases[] = {
        {"nothing held", {}, "", "", "", "", false},
        {"the latest day's biggest buyer", {"5678", "1234"}, "", "", "5678", "KaiTan", false},
        {"the broker the chips page fetched for this stock", {"5678", "1234"}, "1234", kListed, "1234", "Lu-Xi", true},
        {"a broker a longer period's seller names", {"5678"}, "4321", kListed, "4321", "Sell<&>er", true},
        {"a broker only the branch table names", {"5678"}, "50EE", kListed, "50EE", "霖瑄-新竹", true},
        {"a broker nothing names", {"5678"}, "9999", kListed, "9999", "9999", true},
        {"not a broker fetched for another stock", {"5678"}, "1234", "2317", "5678", "KaiTan", false},
    };
    const std::pair<std::string, std::string> names[] = {{"5678", "Kai Tan"}, {"1234", "Lu-Xi"}};
    // The program's branch table, as the program loads it at start.
    const bool loaded = BrokerPreset::Table().Count() == 0;
    if (loaded) {
        ASSERT_TRUE(LoadBrokerPresets());
    }
    struct ClearBranches {
        bool loaded;
        ~ClearBranches()
        {
            if (loaded)
                BrokerPreset::Table().Clear();
        }
    } clearBranches{loaded};
    ASSERT_NE(BrokerPreset::Find("50EE"), nullptr);
    ASSERT_EQ(BrokerPreset::Find("9999"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameCenter::BuySellTop15Data data;
        for (const std::string& id : c.buyers) {
            BranchRow row;
            row.broker_id = id;
            for (const auto& [named, name] : names)
                if (named == id)
                    row.broker_name = name;
            data.buys[GameCenter::BuySellTop15Data::PairOf(AnalyseBrokerUI::kBuyerDays)].push_back(row);
        }
        BranchRow seller;
        seller.broker_id = "4321";
        seller.broker_name = "Sell<&>er";
        data.sells[GameCenter::BuySellTop15Data::PairOf(5)].push_back(seller);
        data.daily = {Day(DayKey(0), 9000, 0)};
        data.dailyBrokerId = c.dailyBroker;
        data.dailySymbol = c.dailySymbol;
        center->SetBuySellTop15(std::move(data));
        AnalyseBrokerUI* page = OpenBroker(frame);
        EXPECT_EQ(page->GetBranchCode(), c.followed);
        EXPECT_EQ(page->GetBranchName(), c.name);
        ASSERT_EQ(page->GetRows().size(), c.built ? 40u : 0u);
        if (c.built) {
            EXPECT_EQ(page->GetRows().back().brokerBuy, 9);
            // Shown as text, not as markup.
            std::string shown = c.name == "Sell<&>er" ? "Sell&lt;&amp;&gt;er" : c.name;
            EXPECT_EQ(page->CaptionText(1, 39).rfind(shown + " ", 0), 0u) << page->CaptionText(1, 39);
        }
        if (c.followed.empty() || c.built)
            continue;
        // The followed broker's rows arrive: they are joined.
        SetDaily({Day(DayKey(0), 7000, 0)}, c.followed);
        Send(page, GameCenter::kMsgBrokerDaily);
        ASSERT_EQ(page->GetRows().size(), 40u);
        EXPECT_EQ(page->GetRows().back().brokerBuy, 7);
    }
}

TEST_F(AnalyseBrokerTest, NoStockShowsTheNoStockText)
{
    auto* bare = new BrokerPageframeUI;
    ASSERT_TRUE(bare->Open(true));
    AnalyseBrokerUI* page = OpenBroker(bare);
    EXPECT_TRUE(page->GetRows().empty());
    EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("NoDataLabel"))->Caption, StringPreset::GetString(88));
}

TEST_F(AnalyseBrokerTest, ShortDateKeysAreSkipped)
{
    FillCandles(35);
    GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
    for (const char* bad : {"", "2026", "202612", "2026121", "abcdefgh"}) {
        auto* c = new GameCenter::CandleChartData;
        c->key = bad;
        c->close = 1;
        list.Append(c);
    }
    SetDaily({Day(DayKey(0), 9000, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    EXPECT_EQ(page->GetRows().size(), 35u);
}

TEST_F(AnalyseBrokerTest, VolumeAndNetScales)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 120000, 0), Day(DayKey(1), 0, 300000)});
    AnalyseBrokerUI* page = OpenBroker();
    ASSERT_EQ(page->GetRows().size(), 40u);
    EXPECT_EQ(page->GetNetTop(), 300);
    ASSERT_EQ(page->GetAxisLabels().size(), 6u);
    EXPECT_EQ(page->GetAxisLabels().front().y, 0);
    EXPECT_EQ(page->GetAxisLabels().back().y, page->GetWidget("ChartPanel")->Height);

    struct Case {
        int largest, top;
    } const cases[] = {{0, 100}, {999, 1000}, {1000, 2000}, {4321, 5000}};
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        for (int i = 0; i < candles.Count(); ++i)
            candles.Get(static_cast<uint32_t>(i))->volume = i == 35 ? c.largest : 0;
        page->BuildRows();
        EXPECT_EQ(page->GetVolumeTop(), c.top);
    }
}

TEST_F(AnalyseBrokerTest, OneRowInViewIsBothHighestAndLowest)
{
    FillCandles(1);
    SetDaily({Day(DayKey(0), 0, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    // So few candles are asked for again; built from what is held.
    EXPECT_TRUE(page->GetRows().empty());
    page->BuildRows();
    ASSERT_EQ(page->GetRows().size(), 1u);
    EXPECT_EQ(page->GetHighIndex(), 0);
    EXPECT_EQ(page->GetLowIndex(), 0);
    EXPECT_GT(page->GetPriceTop(), page->GetPriceBottom());
}

// The branch caption reads the net with its side and colour, then, set
// apart from it, the day and its figures ("買超 35 張 12/10 買進 35 張 ..."):
// an even day names its figure too, and a day after the newest the branch's
// rows name (its figures not out yet) shows "--" for them rather than zeros.
TEST_F(AnalyseBrokerTest, CaptionsReadTheNetWithItsSideAndColour)
{
    FillCandles(40);
    SetDaily({Day(DayKey(2), 35000, 0), Day(DayKey(3), 0, 35000), Day(DayKey(4), 1000, 1000)});
    AnalyseBrokerUI* page = OpenBroker();
    ASSERT_EQ(page->GetRows().size(), 40u);
    const std::string tail50 = StringPreset::GetString(50) + " ";
    // The net is the chosen branch's ("9A00 Lanxi"): its name leads.
    const std::string branch = "Lanxi ";
    struct Case {
        int row;
        std::string want;
    } const cases[] = {
        {37, branch + StringPreset::GetString(52) + "<font color=\"#ff3e27\"> 35 </font>" + tail50 +
                 StringPreset::GetString(8184, std::string("12/08"), 35, 0)},
        {36, branch + StringPreset::GetString(53) + "<font color=\"#31a931\"> 35 </font>" + tail50 +
                 StringPreset::GetString(8184, std::string("12/07"), 0, 35)},
        {35, branch + StringPreset::GetString(166) + " 0" + tail50 + StringPreset::GetString(8184, std::string("12/06"), 1, 1)},
        // A day before the newest without a row of its own: the branch did not trade.
        {30, branch + StringPreset::GetString(166) + " 0" + tail50 + StringPreset::GetString(8184, std::string("12/01"), 0, 0)},
        // The two newest days have no figures yet.
        {38, branch + StringPreset::GetString(166) + " --" + tail50 + StringPreset::GetString(8184, std::string("12/09"), "--", "--")},
        {39, branch + StringPreset::GetString(166) + " --" + tail50 + StringPreset::GetString(8184, std::string("12/10"), "--", "--")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page->CaptionText(1, c.row), c.want) << c.row;
    EXPECT_EQ(page->CaptionText(0, 39), StringPreset::GetString(122, 39000));
    // No text runs a figure into the date: "張12/08" would.
    EXPECT_EQ(cases[0].want.find(StringPreset::GetString(50) + "12/"), std::string::npos);
    // The newest day's captions are written at once.
    EXPECT_EQ(page->GetCaption(1), cases[5].want);
    EXPECT_FALSE(page->GetCaptionDocument(1)->GetLines().empty());
}

TEST_F(AnalyseBrokerTest, TheLiveQuoteAppendsTheNewDayAndThenUpdatesIt)
{
    FillCandles(10);
    SetDaily({Day(DayKey(0), 1000, 0)});
    SetClock(2026, 12, 11, 8, 50);
    AnalyseBrokerUI* page = OpenBroker();
    page->BuildRows();
    ASSERT_EQ(page->GetRows().size(), 10u);
    // Before 09:00 the quote changes nothing.
    BrokerQuote(120, 121, 118, "20261211085000");
    Send(page, kEventQuoteRefreshed);
    EXPECT_EQ(page->GetRows().size(), 10u);

    SetClock(2026, 12, 11, 9, 30);
    BrokerQuote(120, 121, 118, "20261211093000");
    Send(page, kEventQuoteRefreshed);
    ASSERT_EQ(page->GetRows().size(), 11u);
    const AnalyseBrokerUI::KLineBarRow& today = page->GetRows().back();
    EXPECT_EQ(today.bar.texts[AnalyseBrokerUI::kDateKey], StringPreset::GetString(108, 2026, 12, 11));
    EXPECT_EQ(today.bar.texts[AnalyseBrokerUI::kTodayDate], "2026/12/11");
    EXPECT_EQ(today.bar.texts[AnalyseBrokerUI::kAxisMarker], "");
    EXPECT_EQ(today.brokerBuy, 0);
    EXPECT_EQ(today.brokerSell, 0);
    EXPECT_FLOAT_EQ(today.bar.close, 120.0f);
    EXPECT_FLOAT_EQ(today.bar.high, 121.0f);
    EXPECT_FLOAT_EQ(today.bar.ma[2], 0.0f);  // fewer than 20 rows

    BrokerQuote(122, 123, 118, "20261211094000");
    Send(page, kEventQuoteRefreshed);
    ASSERT_EQ(page->GetRows().size(), 11u);
    EXPECT_FLOAT_EQ(page->GetRows().back().bar.close, 122.0f);
    EXPECT_FLOAT_EQ(page->GetRows().back().bar.high, 123.0f);
}

TEST_F(AnalyseBrokerTest, TheLiveDayTakesTheDaysVolumeNotTheLastTradesOwn)
{
    FillCandles(10);
    SetDaily({Day(DayKey(0), 1000, 0)});
    SetClock(2026, 12, 11, 9, 30);
    AnalyseBrokerUI* page = OpenBroker();
    page->BuildRows();
    BrokerQuote(120, 121, 118, "20261211093000");
    auto* stock = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(broker->GetFeedCode()));
    ASSERT_NE(stock, nullptr);
    // The last trade was 3 lots of the day's 4567.
    ASSERT_TRUE(stock->ParseBody(R"({"exchange":"TWSE","dayHighLow":"121.00,118.00",)"
                                 R"("match":"120.00,3,4567,119.00,20261211093000,120.00,120.00,9"})"));
    Send(page, kEventQuoteRefreshed);
    ASSERT_EQ(page->GetRows().size(), 11u);
    EXPECT_EQ(page->GetRows().back().bar.volume, 4567);
}

TEST_F(AnalyseBrokerTest, TheLiveDayTakesTheTwentyDayAverageOnceThereAreTwentyRows)
{
    FillCandles(30);
    SetDaily({Day(DayKey(0), 1000, 0)});
    SetClock(2026, 12, 11, 9, 30);
    AnalyseBrokerUI* page = OpenBroker();
    page->BuildRows();
    BrokerQuote(150, 151, 149, "20261211093000");
    Send(page, kEventQuoteRefreshed);
    ASSERT_EQ(page->GetRows().size(), 31u);
    EXPECT_FLOAT_EQ(page->GetRows().back().bar.ma[2], page->MovingAverage(30, 20));
    double sum = 150;
    for (int i = 11; i < 30; ++i)
        sum += page->GetRows()[static_cast<size_t>(i)].bar.close;
    EXPECT_NEAR(page->GetRows().back().bar.ma[2], sum / 20, 1e-3);
}

// The page counting the error boxes it asks for and the busy ends it sees.
class WatchedBrokerUI : public AnalyseBrokerUI {
public:
    using AnalyseBrokerUI::AnalyseBrokerUI;
    void OnBeforeMessageBox(const MessageBoxRequest&, bool* allow) override
    {
        ++boxes;
        *allow = false;
    }
    void OnEvent(const UIEvent& event, bool* handled) override
    {
        if (event.id == kMsgBusy && event.value == 0)
            ++busyEnds;
        AnalyseBrokerUI::OnEvent(event, handled);
    }
    int boxes = 0;
    int busyEnds = 0;
};

TEST_F(AnalyseBrokerTest, CompletionsAreTakenAndFailuresShowTheirBox)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 1000, 0)});
    auto* page = new WatchedBrokerUI(broker);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    Run(0.2f);
    ASSERT_EQ(page->GetRows().size(), 40u);
    struct Case {
        const char* what;
        int id, value;
        bool handled;
        int boxes, busyEnds;
    } const cases[] = {
        {"candles", GameCenter::kMsgCandles, 0, true, 0, 0},
        {"candles: no token", GameCenter::kMsgCandles, 401, true, 0, 0},
        {"candles failed", GameCenter::kMsgCandles, 500, true, 1, 1},
        {"branch rows", GameCenter::kMsgBrokerDaily, 0, true, 0, 0},
        {"branch rows: no token", GameCenter::kMsgBrokerDaily, 401, true, 0, 0},
        {"branch rows failed", GameCenter::kMsgBrokerDaily, 500, true, 1, 0},
        {"a token", GameCenter::kMsgToken, 0, false, 0, 1},
        {"a reset", kEventDailyReset, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->boxes = page->busyEnds = 0;
        bool handled = false;
        UIEvent event(c.id, c.value, 0, nullptr);
        page->OnEvent(event, &handled);
        EXPECT_EQ(handled, c.handled);
        Run(0.1f);
        EXPECT_EQ(page->boxes, c.boxes);
        EXPECT_EQ(page->busyEnds, c.busyEnds);
        // A failure leaves the rows as they were.
        EXPECT_EQ(page->GetRows().size(), 40u);
    }
}

// A token refused for the candles asks for a new one and keeps the old one
// until it comes; refused for the branch rows, the token is dropped and the
// service fetches a new one itself.
TEST_F(AnalyseBrokerTest, ARefusedTokenIsRenewedForCandlesAndDroppedForBranchRows)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 1000, 0)});
    auto* page = new WatchedBrokerUI(broker);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    Run(0.2f);
    struct Case {
        const char* what;
        int id;
        bool tokenKept;
    } const cases[] = {
        // The drop comes first: it does nothing while a renewal is in flight.
        {"branch rows", GameCenter::kMsgBrokerDaily, false},
        {"candles", GameCenter::kMsgCandles, true},
    };
    GameCenterShared& shared = GameCenterShared::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            ASSERT_FALSE(shared.tokenInFlight);
            shared.token = "held";
        }
        bool handled = false;
        UIEvent event(c.id, 401, 0, nullptr);
        page->OnEvent(event, &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(GameCenter::GetToken(), c.tokenKept ? "held" : "");
    }
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.token.clear();
}

// The candle list counts as held above 30 records: the rows are built from
// it at once; at 30 it is asked for again and nothing is built yet.
TEST_F(AnalyseBrokerTest, CandlesAreHeldAboveThirtyRecords)
{
    for (int held : {30, 31}) {
        SCOPED_TRACE(held);
        FillCandles(held);
        SetDaily({Day(DayKey(0), 1000, 0)});
        auto* page = new AnalyseBrokerUI(broker);
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.2f);
        EXPECT_EQ(page->GetRows().size(), held > 30 ? static_cast<size_t>(held) : 0u);
        page->Close();
        manager->Update(0.0f);
    }
}

TEST_F(AnalyseBrokerTest, AResetKeepsTheRowsAndAStockChangeEmptiesThem)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 1000, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    ASSERT_EQ(page->GetRows().size(), 40u);
    Send(page, kEventDailyReset);
    EXPECT_EQ(page->GetRows().size(), 40u);
    EXPECT_GT(page->GetCandleCountdown(), 0.0f);
    EXPECT_EQ(page->GetBrokerCountdown(), 0.0f);
    Run(0.1f);
    EXPECT_EQ(page->GetRows().size(), 40u);

    Send(page, kEventStockSelected);
    EXPECT_TRUE(page->GetRows().empty());
    // A hidden page takes nothing.
    Run(0.1f);
    page->SetVisible(false);
    bool handled = false;
    Send(page, GameCenter::kMsgCandles, 0, &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(page->GetBrokerCountdown(), 0.0f);
}

TEST_F(AnalyseBrokerTest, TheCursorPicksABandAndARebuildKeepsItInsideTheRows)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 1000, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    Control* chart = page->GetWidget("ChartPanel");
    ASSERT_EQ(page->GetRows().size(), 40u);
    // Right of the last band: nothing.
    page->OnPanelDoubleClick(chart, 1, chart->Width + 100, 10);
    EXPECT_FALSE(page->IsCursorShown());
    page->OnPanelDoubleClick(chart, 1, RowX(page, 39), 10);
    ASSERT_TRUE(page->IsCursorShown());
    EXPECT_EQ(page->GetCursorIndex(), 39);
    EXPECT_EQ(page->GetPendingCaptionRow(), 39);
    EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, "2026/12/10");
    page->OnPanelMouseMove(chart, RowX(page, 35), 10);
    EXPECT_EQ(page->GetCursorIndex(), 35);

    // A shorter rebuild: the cursor and the pending captions stay on rows
    // that exist.
    page->OnPanelMouseMove(chart, RowX(page, 39), 10);
    FillCandles(31);
    page->BuildRows();
    ASSERT_EQ(page->GetRows().size(), 31u);
    EXPECT_EQ(page->GetCursorIndex(), 30);
    EXPECT_LE(page->GetPendingCaptionRow(), 30);
    Run(0.05f);
    EXPECT_EQ(page->GetPendingCaptionRow(), -1);

    // Another double click hides it.
    page->OnPanelDoubleClick(chart, 1, RowX(page, 5), 10);
    EXPECT_FALSE(page->IsCursorShown());
}

// Zoomed in and scrolled to each end and between, a double click on any
// row drawn in the broker page's chart picks that row, as on the other flow
// pages.
TEST_F(AnalyseBrokerTest, ADoubleClickOnAScrolledChartPicksTheRowDrawnThere)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 1000, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    ASSERT_EQ(page->GetRows().size(), 40u);
    Control* chart = page->GetWidget("ChartPanel");
    ExpectPicksFollowTheScroll(
        page, 40, chart, [&](int x) { page->OnPanelDoubleClick(chart, 1, x, 10); },
        [&] { return page->GetCursorIndex(); }, [&] { return page->IsCursorShown(); });
}

// Zoomed in and scrolled to each end and between, each month's text under
// the broker page's chart stands on a row drawn that carries it, as on the
// other flow pages.
TEST_F(AnalyseBrokerTest, AScrolledChartWritesEachPeriodTextUnderItsOwnRow)
{
    FillCandles(120);
    SetDaily({Day(DayKey(0), 1000, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    const std::vector<AnalyseBrokerUI::KLineBarRow>& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 120u);
    ExpectPeriodTextsUnderTheirRows(page, 120, page->GetWidget("ChartPanel"),
                                    dynamic_cast<Label*>(page->GetWidget("DateLabel")), display, *manager,
                                    [&rows](int i) {
                                        return rows[static_cast<size_t>(i)].bar.texts[AnalyseBrokerUI::kAxisMarker];
                                    });
}

// The cursor's read-out names the twenty-day average with an arrow for its
// move from the day before: up, down, level, and no entry for a day without one.
TEST_F(AnalyseBrokerTest, TheReadoutsAverageArrowFollowsItsMoveFromTheDayBefore)
{
    FillCandles(40);
    const float averages[] = {50.0f, 60.0f, 55.0f, 55.0f, 0.0f, 70.0f};
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    for (int k = 0; k < 6; ++k)
        candles.Get(static_cast<uint32_t>(10 + k))->value2 = averages[k];
    SetDaily({Day(DayKey(0), 1000, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    ASSERT_EQ(page->GetRows().size(), 40u);
    Control* chart = page->GetWidget("ChartPanel");
    auto* readout = dynamic_cast<HTMLViewer*>(page->GetWidget("SubDescriptionViewer0"));
    ASSERT_NE(readout, nullptr);
    auto entry = [](float ma, int arrow) {
        return StringPreset::GetString(StringId::kAverageEntry, StringPreset::GetString(StringId::kPaletteFirst + 2),
                                       20, static_cast<double>(ma), StringPreset::GetString(arrow));
    };
    struct Case {
        const char* what;
        int row;
        std::string tail;  // empty: no average entry
    } const cases[] = {
        {"up from 50 to 60", 11, entry(60.0f, StringId::kRiseArrow)},
        {"down from 60 to 55", 12, entry(55.0f, StringId::kFallArrow)},
        {"level at 55", 13, entry(55.0f, StringId::kFlatMark)},
        {"no average", 14, ""},
        {"up from none to 70", 15, entry(70.0f, StringId::kRiseArrow)},
    };
    page->OnPanelDoubleClick(chart, 1, RowX(page, 11), 10);
    ASSERT_TRUE(page->IsCursorShown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->OnPanelMouseMove(chart, RowX(page, c.row), 10);
        ASSERT_EQ(page->GetCursorIndex(), c.row);
        Run(0.05f);
        const std::vector<std::string> lines = readout->Document.Lines();
        ASSERT_EQ(lines.size(), 3u);
        const std::string& line = lines[1];
        if (c.tail.empty()) {
            EXPECT_EQ(line.find("MA20"), std::string::npos) << line;
        } else {
            ASSERT_GE(line.size(), c.tail.size());
            EXPECT_EQ(line.substr(line.size() - c.tail.size()), c.tail) << line;
        }
    }
}

TEST_F(AnalyseBrokerTest, ALargeReplyAndRowsWithMissingMembersJoinSafely)
{
    FillCandles(999);
    std::vector<BranchRow> rows;
    rows.reserve(100000);
    // Rows without a date or volumes (members the reply lacked keep their
    // defaults), then 100,000 rows whose dates repeat: the first wins.
    rows.push_back(BranchRow());
    for (int i = 0; i < 100000; ++i)
        rows.push_back(Day(DayKey(i % 1200), 1000u * static_cast<unsigned>(i % 1000 + 1), UINT_MAX));
    SetDaily(std::move(rows));
    AnalyseBrokerUI* page = OpenBroker();
    const std::vector<AnalyseBrokerUI::KLineBarRow>& built = page->GetRows();
    ASSERT_EQ(built.size(), 999u);
    EXPECT_EQ(built.back().brokerBuy, 1);                  // DayKey(0): row i = 0
    EXPECT_EQ(built[998 - 5].brokerBuy, 6);                // DayKey(5): row i = 5
    EXPECT_EQ(built.back().brokerSell, static_cast<int32_t>(UINT_MAX / 1000u));
    // Nets beyond what an int bar length holds still scale.
    EXPECT_EQ(page->GetNetTop(), static_cast<int32_t>(UINT_MAX / 1000u) - 1);
}

TEST_F(AnalyseBrokerTest, TheJoinMatchesAScanOfTheRows)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 60; ++i)
        keys.push_back(DayKey(i));
    keys.push_back("");
    keys.push_back("2026/12/10");
    std::vector<BranchRow> rows;
    for (int i = 0; i < 90; ++i)
        rows.push_back(Day(DayKey(i % 45), 1000u * static_cast<unsigned>(i) + 999u, UINT_MAX - static_cast<unsigned>(i)));
    rows.push_back(Day("", 5000, 0));
    const std::vector<AnalyseBrokerUI::BranchDay> got = AnalyseBrokerUI::JoinBranchDays(keys, rows);
    ASSERT_EQ(got.size(), keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        AnalyseBrokerUI::BranchDay want(0, 0);
        for (const BranchRow& r : rows) {
            if (r.date == keys[k]) {
                want = {static_cast<int32_t>(r.buy_volume / 1000u), static_cast<int32_t>(r.sell_volume / 1000u)};
                break;
            }
        }
        EXPECT_EQ(got[k], want) << keys[k];
    }
}

// On a host other than a broker frame the page follows a buyer of the
// stock it shows: after each change of stock it follows that stock's own
// biggest buyer, never the one it followed for the stock before.
TEST_F(AnalyseBrokerTest, EachStockChangeFollowsTheNewStocksBiggestBuyer)
{
    FillCandles(40);
    const struct {
        const char* stock;
        const char* buyer;
        const char* name;
    } steps[] = {{kListed, "5678", "KaiTan"}, {kEtf, "1234", "Lu-Xi"}, {kEmerging, "4321", "Sell"}, {kListed, "5678", "KaiTan"}};
    AnalyseBrokerUI* page = nullptr;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.stock) + " bought most by " + step.buyer);
        GameCenter::BuySellTop15Data data;
        BranchRow row;
        row.broker_id = step.buyer;
        row.broker_name = step.name;
        data.buys[GameCenter::BuySellTop15Data::PairOf(AnalyseBrokerUI::kBuyerDays)].push_back(row);
        center->SetBuySellTop15(std::move(data));
        frame->SelectStock(step.stock);
        if (!page) {
            page = OpenBroker(frame);
        } else {
            Send(page, kEventStockSelected);
            Run(0.5f);
        }
        ASSERT_EQ(page->GetSymbol(), step.stock);
        EXPECT_EQ(page->GetBranchCode(), step.buyer);
        EXPECT_EQ(page->GetBranchName(), step.name);
    }
}

}  // namespace
