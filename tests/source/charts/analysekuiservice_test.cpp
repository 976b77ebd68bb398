// The candlestick screen against the local stand-in services: the request of
// each period (candles of the day, week and month, a minute history), the
// bars built from the replies, and a held list that is not asked for again.
// Time is stepped by hand.
#include "../flow/flowservicefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/charts/analysekui.h"
#include "source/market/eventtagpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "support/taiwantime.h"

#include <string>
#include <vector>

namespace {

// The screen without the order book, made as the frame makes its pages.
class AnalyseKPage : public AnalyseKUI {
public:
    explicit AnalyseKPage(ViewPageframeUI* frame) : AnalyseKUI(frame, false) {}
};

using AnalyseKServiceTest = FlowServiceTest<AnalyseKPage>;

std::vector<std::string> PathsWith(const std::vector<StandinServer::Record>& records, const std::string& part)
{
    std::vector<std::string> out;
    for (const StandinServer::Record& r : records)
        if (r.path.find(part) != std::string::npos)
            out.push_back(r.path);
    return out;
}

TEST_F(AnalyseKServiceTest, EachPeriodAsksForItsOwnData)
{
    page->SetVisible(true);
    ASSERT_EQ(page->GetCode(), "2330");
    ASSERT_TRUE(Pump([this] { return !page->GetBars().empty(); }));
    EXPECT_EQ(PathsWith(services->Requests(), "api/data/BU1-10001a/2330/999").size(), 1u);
    EXPECT_EQ(page->GetBars().back().texts[0].size(), 8u);

    struct Case {
        int period;
        std::string path;
    };
    const Case cases[] = {
        {7, "api/data/BU1-12181a/2330/999"},
        {8, "api/data/BU1-12179a/2330/999"},
        {2, "api/stock/mkHistory/5/2330"},
        {0, "api/stock/mkHistory/1/2330"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        page->SelectPeriod(page->GetPeriodButton(c.period));
        ASSERT_TRUE(Pump([this] { return !page->GetBars().empty(); }));
        EXPECT_EQ(PathsWith(services->Requests(), c.path).size(), 1u);
        for (const std::string& path : PathsWith(services->Requests(), "/2330"))
            EXPECT_EQ(path.find("/6488"), std::string::npos);
    }
    // Back to the day: the daily list is held, so nothing more is asked.
    page->SelectPeriod(page->GetPeriodButton(6));
    ASSERT_TRUE(Pump([this] { return !page->GetBars().empty(); }));
    EXPECT_EQ(PathsWith(services->Requests(), "api/data/BU1-10001a/").size(), 1u);
}

TEST_F(AnalyseKServiceTest, AnotherStocksListIsAskedForAgain)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetBars().empty(); }));
    frame->SelectStock("2317");
    page->SetStock("2317");
    // The daily list still holds 2330's rows: they are not drawn as 2317's.
    for (int i = 0; i < 3; ++i)
        Frame(0.02f);
    EXPECT_TRUE(page->GetBars().empty() || center->CandleSymbol(GameCenter::kCandleDay) == "2317");
    ASSERT_TRUE(Pump([this] { return center->CandleSymbol(GameCenter::kCandleDay) == "2317" && !page->GetBars().empty(); }));
    EXPECT_EQ(PathsWith(services->Requests(), "api/data/BU1-10001a/2317/999").size(), 1u);
}

TEST_F(AnalyseKServiceTest, RefusedTokenIsResetOrRenewedByTheEvent)
{
    page->SetVisible(true);
    ASSERT_FALSE(GameCenter::GetToken().empty());
    struct Case {
        int event;
        bool handled;
        bool reset;  // the token is dropped; else a new one is asked for while it is kept
    };
    const Case cases[] = {{GameCenter::kMsgIndicatorData, false, false}, {GameCenter::kMsgCalendar, true, false},
                          {GameCenter::kMsgPunishData, true, false},     {GameCenter::kMsgCandles, false, true},
                          {GameCenter::kMsgCorporateData, false, true},  {GameCenter::kMsgKLineHistory, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        ASSERT_TRUE(Pump([] { return !GameCenter::GetToken().empty() && !GameCenter::IsTokenRequestInFlight(); }));
        const size_t asked = PathsWith(services->Requests(), "/auth").size();
        UIEvent event(c.event, 401, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        if (c.handled) {
            EXPECT_TRUE(handled);
        }
        if (c.reset) {
            EXPECT_TRUE(GameCenter::GetToken().empty());
            EXPECT_EQ(PathsWith(services->Requests(), "/auth").size(), asked);
            ASSERT_TRUE(center->RequestToken(false));
        } else {
            EXPECT_FALSE(GameCenter::GetToken().empty());
            ASSERT_TRUE(Pump([&] { return PathsWith(services->Requests(), "/auth").size() > asked; }));
        }
    }
}

// The stand-in's consistent history of each instrument: candles of every
// period, the rows joined to them and the minute bars agree on the days and
// the prices. The clock is a Saturday, after the newest trading day, so no
// live quote joins. The stock is a listed one, whose sessions end at 13:30.
using AnalyseKListedTest = FlowServiceTest<AnalyseKPage, kListedStock>;

class AnalyseKHistoryTest : public AnalyseKListedTest {
protected:
    void SetUp() override
    {
        AnalyseKListedTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EventTagPreset::Table().Clear();
        ASSERT_TRUE(LoadEventTagPresets());
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 12, 10, 0));
        for (int i = 0; i < AnalyseKUI::kOverlays; ++i)
            AnalyseKUI::SetOverlayState(i, i == 12);
        std::string reply;
        ASSERT_EQ(services->Control("POST", "kline/history", "{}", reply), 200) << reply;
        MarkupNode root;
        ASSERT_TRUE(JsonDocument(&root).Parse(reply));
        for (MarkupNode* day = root.FindChild("days"); day; day = root.FindNextChild())
            this->days.push_back(day->Value());
        ASSERT_GT(this->days.size(), 60u);
    }
    void TearDown() override
    {
        for (int i = 0; i < AnalyseKUI::kOverlays; ++i)
            AnalyseKUI::SetOverlayState(i, false);
        EventTagPreset::Table().Clear();
        Clock::SetManual(false);
        AnalyseKListedTest::TearDown();
    }

    // The bars of the period once its list is this code's.
    const std::vector<KLineBar>& Bars(int period, const std::string& last)
    {
        page->SelectPeriod(page->GetPeriodButton(period));
        EXPECT_TRUE(Pump([&] { return !page->GetBars().empty() && page->GetBars().back().texts[0] == last; }))
            << "period " << period;
        return page->GetBars();
    }
    static std::vector<std::string> TagsOf(const KLineBar& bar)
    {
        std::vector<std::string> out;
        for (const EventTagPreset* tag : bar.eventTags)
            out.push_back(tag ? tag->Text : "");
        return out;
    }

    std::vector<std::string> days;  // the trading days, oldest first
};

TEST_F(AnalyseKHistoryTest, DailyBarsCarryTheRowsOfTheirOwnDays)
{
    // The lists other pages usually ask for (the punish rows), or that the
    // screen asks for only with some indicators, asked for here.
    ASSERT_TRUE(center->RequestPunishData(kListedStock, false));
    ASSERT_TRUE(center->RequestCorporateData(kListedStock, AnalyseKUI::kRequestCount, false));
    ASSERT_TRUE(center->RequestIndicatorData(kListedStock, AnalyseKUI::kRequestCount, false));
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] {
        return center->PunishList().Count() > 0 && center->StockCalendarList().Count() > 0 &&
               center->CorporateList().Count() > 0 && center->IndicatorList().Count() > 0;
    }));
    page->SetDirty(true);
    const std::vector<KLineBar>& bars = Bars(AnalyseKUI::kPeriodDay, days.back());
    ASSERT_EQ(bars.size(), days.size());
    for (size_t i = 0; i < bars.size(); ++i)
        ASSERT_EQ(bars[i].texts[0], days[i]) << i;
    // Every bar found its corporate and indicator rows.
    for (const KLineBar& bar : bars) {
        RefPtr<GameCenter::CorporateData> row = center->CorporateList().FindByKey(bar.texts[0]);
        ASSERT_TRUE(row) << bar.texts[0];
        EXPECT_EQ(bar.instCounts[0], row->value5) << bar.texts[0];
        // The cost lines are prices: each one that is known lies near the
        // bar's own prices, not in another unit that flattens the candles.
        const float costs[] = {bar.instValue, bar.costLine1, bar.costLine2, bar.costLine3};
        for (int k = 0; k < 4; ++k)
            if (costs[k] > 0) {
                EXPECT_GT(costs[k], bar.low * 0.5f) << bar.texts[0] << " cost line " << k;
                EXPECT_LT(costs[k], bar.high * 2.0f) << bar.texts[0] << " cost line " << k;
            }
    }
    EXPECT_GT(bars.back().instValue, 0) << "the newest day's main-force cost";
    // Tags by trading days back from the newest: the punish rows name theirs;
    // the calendar opens on its start bar and closes (the next tag) on its
    // end bar, only opens when it ends past the newest bar, and shows
    // nothing when it starts on no bar.
    struct Case {
        size_t back;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {3, {"處置"}},  {12, {"注意"}}, {20, {"除息"}}, {15, {"除息止"}}, {6, {"除權"}},
        {2, {}},        {0, {}},        {1, {}},        {30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        EXPECT_EQ(TagsOf(bars[bars.size() - 1 - c.back]), c.tags);
    }
}

TEST_F(AnalyseKHistoryTest, PeriodsAndMinutesAgreeWithTheDays)
{
    page->SetVisible(true);
    const std::string newest = days.back();
    const float close = Bars(AnalyseKUI::kPeriodDay, newest).back().close;
    struct Case {
        std::string code;
        int period;
        std::string last;   // the newest bar's key
        std::string first;  // the first bar of the newest day (minutes), "" for the periods
        std::string before; // the hour and minute of the session before's last bar
    };
    const Case cases[] = {
        {kListedStock, AnalyseKUI::kPeriodWeek, newest, "", ""},
        {kListedStock, AnalyseKUI::kPeriodMonth, newest, "", ""},
        {kListedStock, 0, newest + "1330", newest + "0901", "1330"},
        {kListedStock, 2, newest + "1330", newest + "0905", "1330"},
        {kListedStock, 5, newest + "1330", newest + "1000", "1330"},
        {"TAIEX", 3, newest + "1330", newest + "0915", "1330"},
        {"TXF", 0, newest + "1345", newest + "0846", "1345"},
        {"TXFF", 0, "202612120500", newest + "1501", "0500"},
        {"TXFF", 5, "202612120500", newest + "1600", "0500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " period " + std::to_string(c.period));
        if (c.code != page->GetCode()) {
            frame->SelectStock(c.code);
            page->SetStock(c.code);
        }
        const std::vector<KLineBar>& bars = Bars(c.period, c.last);
        ASSERT_FALSE(bars.empty());
        if (c.code == kListedStock) {
            EXPECT_FLOAT_EQ(bars.back().close, close) << "the day's close";
        }
        if (c.first.empty()) {
            for (size_t i = 1; i < bars.size(); ++i)
                EXPECT_LT(bars[i - 1].texts[0], bars[i].texts[0]);
            continue;
        }
        // The newest session opens with its first bar, after the session before.
        size_t start = 0;
        while (start < bars.size() && bars[start].texts[0] < c.first)
            ++start;
        ASSERT_LT(start, bars.size());
        ASSERT_GT(start, 0u);
        EXPECT_EQ(bars[start].texts[0], c.first);
        EXPECT_EQ(bars[start - 1].texts[0].substr(8), c.before);
        for (size_t i = 1; i < bars.size(); ++i)
            EXPECT_LT(bars[i - 1].texts[0], bars[i].texts[0]) << "oldest first, across midnight too";
    }
}

}  // namespace
