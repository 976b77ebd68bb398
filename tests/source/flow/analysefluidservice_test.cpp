// The valuation band page against the local stand-in services, on the seeded
// company 9909 (fifteen quarters, one missing and one lost): the request
// chain of an empty data service (daily candles, then the quarterly rows),
// nothing sent while both lists are held, the rows and bands built from the
// replies, and a 401 that asks for a token and starts the chain again.
#include "flowservicefixture.h"

#include "source/flow/analysefluidui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "support/standinserver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const char* const kStock = "9909";
const std::string kCandles = "/kez2-api/api/data/BU1-10001a/9909/999";
const std::string kPerformance = "/kez2-api/api/data/BU25-15026a/9909/999";

class AnalyseFluidServiceTest : public FlowServiceTest<AnalyseFluidUI, kListedStock> {
protected:
    void SetUp() override
    {
        FlowServiceTest<AnalyseFluidUI, kListedStock>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frame->SelectStock(kStock);
        ASSERT_EQ(page->GetSymbol(), kStock);
    }
    // The data requests the page sent, in order, as their paths.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        for (const StandinServer::Record& r : services->Requests())
            if (r.path.find("/api/data/") != std::string::npos && r.path.find("/" + std::string(kStock) + "/") !=
                                                                     std::string::npos)
                out.push_back(r.path);
        return out;
    }
};

TEST_F(AnalyseFluidServiceTest, AnEmptyServiceAsksForCandlesThenQuartersAndBuildsTheBands)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return page->IsBuilt(); }));
    EXPECT_EQ(Sent(), (std::vector<std::string>{kCandles, kPerformance}));
    for (const StandinServer::Record& r : services->Requests()) {
        if (r.path == kCandles || r.path == kPerformance) {
            EXPECT_EQ(r.Header("Authorization"), "Bearer " + GameCenter::GetToken());
        }
    }

    // Every candle reports a quarter the data holds: one daily row each.
    const int candles = center->CandleList(GameCenter::kCandleDay).Count();
    ASSERT_GT(candles, 700);
    EXPECT_EQ(page->GetDailyRows().size(), static_cast<size_t>(candles));
    // A year of band rows with a scale, every line of the seeded company drawn.
    const std::vector<ValuationRow>& per = page->GetPerBandRows();
    ASSERT_GT(per.size(), 200u);
    ASSERT_EQ(page->GetPbrBandRows().size(), per.size());
    EXPECT_FALSE(page->GetPerAxisLabels().empty());
    EXPECT_FALSE(page->GetPbrAxisLabels().empty());
    int markers = 0;
    for (const ValuationRow& r : per) {
        markers += !r.marker.empty();
        EXPECT_TRUE(std::isfinite(r.value[0]) && std::isfinite(r.value[4])) << r.label;
        EXPECT_GE(r.value[4], r.value[0]) << r.label;
        EXPECT_GT(r.price, 0) << r.label;
    }
    // About four reported quarters a year.
    EXPECT_GE(markers, 4);
    EXPECT_LE(markers, 6);

    // Shown again with both lists held: nothing more is sent, the rows come back.
    page->SetVisible(false);
    page->SetVisible(true);
    for (int i = 0; i < 10; ++i)
        Frame(0.02f);
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(page->GetDailyRows().size(), static_cast<size_t>(candles));
}

TEST_F(AnalyseFluidServiceTest, A401OnTheQuartersAsksForATokenAndStartsAgain)
{
    ASSERT_TRUE(services->ScriptReplies(kPerformance, R"([{"status": 401, "body": "{}"}])"));
    size_t tokens = 0;
    for (const StandinServer::Record& r : services->Requests())
        tokens += r.path == "/kez2-api/auth";
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return page->IsBuilt(); }));
    size_t after = 0, performance = 0;
    for (const StandinServer::Record& r : services->Requests()) {
        after += r.path == "/kez2-api/auth";
        performance += r.path == kPerformance;
    }
    EXPECT_GE(after, tokens + 1);
    // The refused request goes again with the new token, and the token's
    // arrival starts the page again: either may complete it.
    EXPECT_GE(performance, 2u);
    EXPECT_LE(performance, 3u);
    const std::vector<StandinServer::Record> asked = services->Requests(kPerformance);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0].status, 401);
    for (size_t i = 1; i < asked.size(); ++i)
        EXPECT_EQ(asked[i].Header("Authorization"), "Bearer " + GameCenter::GetToken());
    EXPECT_FALSE(page->GetPerBandRows().empty());
}

}  // namespace
