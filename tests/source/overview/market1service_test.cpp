// The TAIEX overview page against the local stand-in services: the requests
// due after showing in their order, each count reply followed by a trend-line
// request, a failing request repeated five seconds later, a refused token
// renewed before the requests go again, the boards filled from replies, and
// the label block showing figures of the size a market day has.
#include "overviewservicefixture.h"

#include "Vexo/widgets/label.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/overview/market1ui.h"
#include "support/standinserver.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kApi = "/kez2-api/api/";
const std::string kSchool = "/schoolWebSocket/market.do";
const std::string kSectorLong = kApi + "realtime/mainSectorLongRanking";
const std::string kSectorShort = kApi + "realtime/mainSectorShortRanking";
const std::string kMoneyFlow = kApi + "realtime/moneyFlow";
const std::string kCorporate = kApi + "data/BU1-10002a/*";
const std::string kMarketCorporate = kApi + "data/BU1-10005b";
const std::string kFlowRanking = kApi + "realtime/moneyFlowRanking";
const std::string kWeights = kApi + "data/BU1-10010a/0050/1";
const std::string kCount = kApi + "realtime/upDownCount";
const std::string kTrend = kApi + "realtime/upDownTrendline";

class Market1ServiceTest : public OverviewServiceFixture {
protected:
    void SetUp() override
    {
        OverviewServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        page = new Market1UI;
        ASSERT_TRUE(page->Open(false));
    }
    void Show()
    {
        page->SetVisible(true);
        Frame(0.0f);  // a screen's first frame runs with no time passed
    }

    std::string Caption(const char* name) const
    {
        auto* label = page->Widget<Label>(name);
        return label ? label->Caption : std::string();
    }

    Market1UI* page = nullptr;
};

TEST_F(Market1ServiceTest, RequestsGoOutInTheirOrderAfterShowing)
{
    Show();
    // Each step's requests are out before the next step's time comes.
    struct Step {
        float until;
        std::vector<std::string> paths;
    } steps[] = {
        {0.01f, {kSchool}},
        {0.1f, {kSectorLong}},
        {0.15f, {kMoneyFlow}},
        {0.2f, {kCorporate, kMarketCorporate, kFlowRanking}},
        {0.25f, {kWeights}},
        {0.3f, {kCount}},
    };
    float now = 0.0f;
    std::vector<std::string> later = {kSchool, kSectorLong, kMoneyFlow, kCorporate, kMarketCorporate, kFlowRanking,
                                      kWeights, kCount};
    for (const Step& s : steps) {
        for (const std::string& path : later)
            EXPECT_TRUE(services->Requests(path).empty()) << path << " before " << s.until;
        Frame(s.until - now + 0.001f);
        now = s.until + 0.001f;
        for (const std::string& path : s.paths) {
            EXPECT_EQ(services->Requests(path, 60.0, 1).size(), 1u) << path;
            later.erase(std::find(later.begin(), later.end(), path));
        }
    }
    // The count reply asks for the trend line; both build the histogram.
    ASSERT_TRUE(Pump([this] { return Sent(kTrend) == 1u; }));
    ASSERT_TRUE(Pump([this] { return page->GetUpDown().scale > 0 && !page->GetUpDown().series[0].empty(); }));
    EXPECT_EQ(page->GetUpDown().buckets.size(), 12u);
    // The long ranking's reply asks for the short one, whose reply fills the board.
    ASSERT_TRUE(Pump([this] { return Sent(kSectorShort) == 1u; }));
    ASSERT_TRUE(Pump([this] { return page->GetSectorRows().size() == 40u; }));
    EXPECT_EQ(page->GetSectorKey(), Market1UI::kKeyFlow);
    // The constituents become weight rows: those the stock table knows.
    ASSERT_TRUE(Pump([this] { return !page->GetWeightRows().empty(); }));
    EXPECT_LE(page->GetWeightRows().size(), 50u);
    // The institutional labels from the market totals.
    ASSERT_TRUE(Pump([this] { return !page->Widget<Label>("SumLabel")->Caption.empty(); }));
    // Counts go again a minute later, each followed by its trend line.
    Frame(60.0f);
    ASSERT_TRUE(Pump([this] { return Sent(kTrend) == 2u; }));
    EXPECT_EQ(Sent(kCount), 2u);
}

TEST_F(Market1ServiceTest, AFailingCountIsRepeatedFiveSecondsLater)
{
    ASSERT_TRUE(services->ScriptReplies(kCount, R"([{"status": 500, "times": 2}])"));
    Show();
    Frame(0.31f);
    ASSERT_EQ(services->Requests(kCount, 60.0, 1).size(), 1u);
    // Sent, the timer runs for a minute; the failure brings it to five seconds.
    ASSERT_TRUE(Pump([this] { return page->GetTimer(Market1UI::kTimerUpDown) == Market1UI::kRetrySeconds; }));
    Frame(4.9f);
    EXPECT_EQ(Sent(kCount), 1u);
    Frame(0.2f);
    ASSERT_EQ(services->Requests(kCount, 30.0, 2).size(), 2u);
    // The second failure again waits five seconds; then the reply is used.
    ASSERT_TRUE(Pump([this] { return page->GetTimer(Market1UI::kTimerUpDown) == Market1UI::kRetrySeconds; }));
    Frame(5.1f);
    ASSERT_TRUE(Pump([this] { return Sent(kTrend) == 1u; }));
    EXPECT_EQ(Sent(kCount), 3u);
    EXPECT_EQ(Boxes(), 0u) << "the page shows no error box";
}

TEST_F(Market1ServiceTest, ARefusedTokenIsRenewedAndTheRequestsGoAgain)
{
    const std::string auth = "/kez2-api/auth";
    const size_t tokens = Sent(auth);
    ASSERT_TRUE(services->ScriptReplies(kMoneyFlow, R"([{"status": 401}])"));
    Show();
    Frame(0.16f);
    // Refused; by now it may have gone again already.
    ASSERT_FALSE(services->Requests(kMoneyFlow, 60.0, 1).empty());
    // A new token: the refused money flow goes again with it, and every data
    // timer is re-armed, so the sector ranking is asked again too.
    ASSERT_TRUE(Pump([&] { return Sent(auth) > tokens; }));
    pumpStep = 0.05f;
    ASSERT_TRUE(Pump([this] { return Sent(kMoneyFlow) >= 2u; }));
    EXPECT_TRUE(Pump([this] { return Sent(kSectorLong) >= 2u; }));
    const std::vector<StandinServer::Record> flows = services->Requests(kMoneyFlow);
    ASSERT_GE(flows.size(), 2u);
    EXPECT_EQ(flows[0].status, 401);
    EXPECT_EQ(flows[1].Header("Authorization"), "Bearer " + GameCenter::GetToken());
}

TEST_F(Market1ServiceTest, TheLabelBlockShowsAMarketDaysFigures)
{
    Show();
    Frame(0.31f);
    ASSERT_TRUE(Pump([this] {
        return !Caption("FinancingLabel").empty() && !Caption("NetFlow10Label").empty() &&
               Caption("CountLabel3") != "0" && page->GetUpDown().buckets.size() == 12u;
    }));
    // The market's margin balance runs to thousands of 億, its short balance
    // to hundreds of thousands of lots.
    const double financing = std::atof(Caption("FinancingLabel").c_str());
    EXPECT_GE(financing, 1000.0) << Caption("FinancingLabel");
    EXPECT_LE(financing, 9000.0) << Caption("FinancingLabel");
    const long shortBalance = std::atol(Caption("MarginLabel").c_str());
    EXPECT_GE(shortBalance, 10000) << Caption("MarginLabel");
    EXPECT_LE(shortBalance, 2000000) << Caption("MarginLabel");
    EXPECT_FALSE(Caption("CorporateLabel").empty());
    // Stocks at their limit are among those that moved 8 % or more that way:
    // the histogram's outer buckets.
    int down8 = -1, up8 = -1;
    for (const Market1UI::Bucket& b : page->GetUpDown().buckets) {
        if (b.position == 0)
            down8 = b.count;
        if (b.position == 11)
            up8 = b.count;
    }
    ASSERT_GE(down8, 0);
    ASSERT_GE(up8, 0);
    EXPECT_LE(std::atoi(Caption("CountLabel0").c_str()), down8) << "limit-down count";
    EXPECT_LE(std::atoi(Caption("CountLabel3").c_str()), up8) << "limit-up count";
}

// A stock page fills the window's corporate-data list with the stock's rows;
// the page asks for the index's own instead of showing the stock's.
TEST_F(Market1ServiceTest, AStocksCorporateRowsAreNotTakenForTheIndexs)
{
    const std::string stock = kApi + "data/BU1-10002a/2330/999";
    const std::string index = kApi + "data/BU1-10002a/TAIEX/1";
    GameCenter* center = GameCenter::Get();
    ASSERT_NE(center, nullptr);
    ASSERT_TRUE(center->RequestCorporateData("2330", 999, false));
    ASSERT_TRUE(Pump([center] { return center->CorporateList().Count() > 1 && center->CorporateSymbol() == "2330"; }));
    Show();
    Frame(0.21f);
    ASSERT_EQ(services->Requests(index, 60.0, 1).size(), 1u);
    ASSERT_TRUE(Pump([center] { return center->CorporateSymbol() == "TAIEX"; }));
    ASSERT_TRUE(Pump([this] { return !Caption("FinancingLabel").empty(); }));
    EXPECT_GE(std::atof(Caption("FinancingLabel").c_str()), 1000.0) << Caption("FinancingLabel");
    EXPECT_EQ(Sent(stock), 1u);
    // The stock pages see the list is the index's now and ask for the
    // stock's rows again rather than show the index's as the stock's.
    EXPECT_TRUE(center->HoldsCorporateOf("TAIEX"));
    EXPECT_FALSE(center->HoldsCorporateOf("2330"));
}

} // namespace
