// The price-volume page against the local stand-in services: the requests
// of each period (minute histories by interval and days, candles only when
// none are held, the sums only while the longest list is empty, nothing on a
// second press), and the series and bands built from the replies, whose
// prices lie on the stock's grid. Time is stepped by hand.
#include "flowservicefixture.h"

#include "Vexo/widgets/button.h"
#include "source/flow/analysepriceui.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::string JsonEscape(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out;
}

class AnalysePriceServiceTest : public FlowServiceTest<AnalysePriceUI, kListedStock> {
protected:
    void SetUp() override
    {
        FlowServiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The stock feed's quote of 1194, as the frame reads it.
        feed = std::make_unique<BrisvaneStockStomp>();
        auto made = std::make_unique<BrisvaneStock>();
        BrisvaneStock* stock = made.get();
        feed->AddSubscription(frame->GetFeedCode(), std::move(made));
        stock->SetKey("sub-" + frame->GetFeedCode());
        ASSERT_TRUE(stock->ParseBody("{\"exchange\":\"TWSE\",\"dayHighLow\":\"160.00,150.00\","
                                     "\"bullBearRefPx\":\"170.50,139.50,155.00\"}"));
        frame->SetVisible(true);
        Frame(pumpStep);
        ASSERT_NE(frame->GetStock(), nullptr);
        frame->GetStock()->Refresh();
    }
    void TearDownClients() override { feed.reset(); }

    // Paths of the recorded requests of the page's kinds, in order.
    std::vector<std::string> PageRequests()
    {
        std::vector<std::string> out;
        for (const StandinServer::Record& r : services->Requests())
            for (const char* kind : {"api/stock/mkRecently/", "api/realtime/priceVolumeSum/", "api/data/BU1-10001a/"})
                if (r.path.find(kind) != std::string::npos)
                    out.push_back(r.path.substr(r.path.find(kind)));
        return out;
    }
    void Choose(int period)
    {
        page->SelectPeriod(page->GetWidget(("DateTimeButton" + std::to_string(period)).c_str()));
    }

    std::unique_ptr<BrisvaneStockStomp> feed;
};

TEST_F(AnalysePriceServiceTest, EachPeriodAsksForItsHistoryAndTheSumsOnce)
{
    page->SetVisible(true);
    for (int i = 0; i < 5; ++i)
        Frame(pumpStep);
    EXPECT_TRUE(PageRequests().empty());

    struct Step {
        int period;
        std::vector<std::string> sent;  // requests this choice adds
    } const steps[] = {
        {1, {"api/realtime/priceVolumeSum/1194", "api/stock/mkRecently/5/1194/3"}},
        {2, {"api/stock/mkRecently/5/1194/5"}},
        {3, {"api/stock/mkRecently/5/1194/10"}},
        {3, {}},  // the selected button again: no history request
        {4, {"api/stock/mkRecently/15/1194/20"}},
        {5, {"api/stock/mkRecently/30/1194/60"}},
        {6, {"api/data/BU1-10001a/1194/999"}},
        {7, {}},  // candles held: none asked
        {6, {}},
    };
    size_t before = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.period);
        Choose(s.period);
        const size_t want = before + s.sent.size();
        ASSERT_TRUE(Pump([&] { return PageRequests().size() >= want && !page->GetSeries().empty(); }));
        // Every reply of this choice handled before the next: a choice made
        // while the candles are still on their way would rightly ask again.
        ASSERT_TRUE(WaitForExchanges());
        for (int i = 0; i < 10; ++i)
            Frame(pumpStep);
        ASSERT_TRUE(WaitForExchanges());
        const std::vector<std::string> sent = PageRequests();
        ASSERT_EQ(sent.size(), want);
        // Requests of one choice go out on separate connections: the
        // service may see them in either order.
        std::vector<std::string> added(sent.begin() + static_cast<long>(before), sent.end());
        std::vector<std::string> expected = s.sent;
        std::sort(added.begin(), added.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(added, expected);
        before = want;
    }
}

TEST_F(AnalysePriceServiceTest, RepliesGiveEvenlySpacedPointsAndBandsOnThePriceGrid)
{
    page->SetVisible(true);
    Choose(4);
    ASSERT_TRUE(Pump([&] { return page->GetSeries().size() > 20 && !page->GetPeriodLevels().empty(); }));
    for (int i = 0; i < 5; ++i)
        Frame(pumpStep);
    const auto& series = page->GetSeries();
    const float n = static_cast<float>(series.size());
    for (size_t i = 0; i < series.size(); ++i) {
        EXPECT_FLOAT_EQ(series[i].x, i / n);
        EXPECT_GT(series[i].price, 0.0f);
        EXPECT_GT(series[i].averagePrice, 0.0f);
    }
    EXPECT_EQ(series.front().label.size(), 19u);
    // Every level's price on its grid, highest first, in exactly one band.
    const auto& levels = page->GetPeriodLevels();
    int banded = 0;
    for (int b = 0; b < AnalysePriceUI::kBands; ++b)
        banded += static_cast<int>(page->GetBand(b).levels.size());
    EXPECT_EQ(banded, static_cast<int>(levels.size()));
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string format;
        const int tick = ChooseAxisFormat(levels[i]->price, format);
        const long long cents = std::llround(levels[i]->price * 100.0);
        EXPECT_EQ(cents % tick, 0) << levels[i]->price;
        if (i > 0) {
            EXPECT_LT(levels[i]->price, levels[i - 1]->price);
        }
    }
    EXPECT_GE(page->GetSelectedBand(), 0);
    EXPECT_EQ(page->GetSelectedBand(), page->GetLargestBand());
    EXPECT_FLOAT_EQ(page->GetAxisTop(), levels.front()->price);
}

TEST_F(AnalysePriceServiceTest, BrokenRepliesLeaveTheViewsEmptyOrSane)
{
    struct Case {
        const char* what;
        const char* path;
        std::string body;
        size_t points;  // of the 20-day series
        size_t levels;  // of the 20-day levels
    } const cases[] = {
        {"sums of odd length, a negative volume and a price of 0", "api/realtime/priceVolumeSum/1194",
         R"({"pre19Sum": [[150.5, 151, 0, 40, -7, 9, 3]], "pre239Sum": [[150, 5]]})", 0, 2},
        {"sums that are not JSON", "api/realtime/priceVolumeSum/1194", "<html>", 0, 0},
        {"a history that is not JSON", "api/stock/mkRecently/15/1194/20", "{[", 0, 0},
        {"an empty history", "api/stock/mkRecently/15/1194/20", "[]", 0, 0},
        {"bars without close", "api/stock/mkRecently/15/1194/20", R"([{"date":"20261211","volume":3},{"hhmm":"1"}])",
         2, 0},
    };
    page->SetVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's replies are written on the workers: let them land
        // before the lists are emptied, or one could fill them again.
        ASSERT_TRUE(WaitForExchanges());
        ASSERT_TRUE(services->Clear());
        center->ClearPriceVolumes();
        center->SetKLineHistory(15, "", "");
        ASSERT_TRUE(services->ScriptReply(std::string("/kez2-api/") + c.path,
                                          std::string(R"({"status": 200, "body": )") +
                                              "\"" + JsonEscape(c.body) + "\"}"));
        Choose(0);
        Choose(4);
        ASSERT_TRUE(Pump([&] { return PageRequests().size() >= 2; }));
        // Every reply handed on, however slow the workers are today; then the
        // frames take them in.
        ASSERT_TRUE(WaitForExchanges());
        for (int i = 0; i < 30; ++i)
            Frame(pumpStep);
        if (std::string(c.path).find("mkRecently") != std::string::npos) {
            EXPECT_EQ(page->GetSeries().size(), c.points);
        } else {
            EXPECT_EQ(page->GetPeriodLevels().size(), c.levels);
        }
        for (const auto& level : page->GetPeriodLevels())
            EXPECT_GE(level->volume, 0);
    }
}

}  // namespace

