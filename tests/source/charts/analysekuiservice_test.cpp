// The candlestick screen against the local stand-in services: the request of
// each period (candles of the day, week and month, a minute history), the
// bars built from the replies, and a held list that is not asked for again.
// Time is stepped by hand.
#include "../flow/flowservicefixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/charts/analysekui.h"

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
    const Case cases[] = {{AnalyseKUI::kMsgIndicator, false, false}, {AnalyseKUI::kMsgCalendar, true, false},
                          {AnalyseKUI::kMsgPunish, true, false},     {AnalyseKUI::kMsgCandles, false, true},
                          {AnalyseKUI::kMsgCorporate, false, true},  {AnalyseKUI::kMsgKLineHistory, false, true}};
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

}  // namespace
