// The broker-branch and main-force pages against the local stand-in
// services: the request chains of an empty data service as the services
// record them, the branch's rows (named "code name") joined to the candles
// with the stand-in's separated, repeated and missing days, held lists
// asking for nothing, and failures.
#include "flowservicefixture.h"

#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/flow/analysebrokerui.h"
#include "source/flow/analysemainforceui.h"
#include "source/lists/brokerpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterbroker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The stand-in's branch rows (tools/standin/brokerflow.py): the day three
// days back carries separators, the day five back comes twice (the first
// row with these figures), the day seven back is missing.
constexpr int kSeparatedBack = 3;
constexpr int kTwiceBack = 5;
constexpr int kMissingBack = 7;
// Both figures are lots, so they compare directly with brokerBuy and brokerSell, which the join
// gets by dividing a row's volumes by 1000 and dropping the remainder.
constexpr int kTwiceBuyLots = 12345;
constexpr int kTwiceSellLots = 2345;

// Filters the recorded request targets by substring and keeps their order, so size() counts the
// requests made so far and an index picks the nth one. The tests compare these running counts
// before and after an action to see whether anything new was asked for.
std::vector<std::string> Paths(StandinServer& services, const char* part)
{
    std::vector<std::string> out;
    for (const StandinServer::Record& r : services.Requests())
        if (r.target.find(part) != std::string::npos)
            out.push_back(r.target);
    return out;
}

// Hosts the page in a broker frame, whose TopLabel caption names the branch to follow. SetUp
// leaves the page hidden: showing it is what starts the requests, so a test can script replies
// first.
class AnalyseBrokerServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.02f;
        DataServiceFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the frame is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = new BrokerPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SelectStock("1194");
        auto* top = dynamic_cast<Label*>(frame->GetWidget("TopLabel"));
        ASSERT_NE(top, nullptr);
        // The whole "code name" text serves as the broker id, both in the request and in the held
        // dailyBrokerId, so the name matters as much as the code.
        top->Caption = "9A00 Lanxi";
        page = new AnalyseBrokerUI(frame);
        ASSERT_TRUE(page->Open(false));
    }
    // The row of the day daysBack calendar days before the newest candle.
    const AnalyseBrokerUI::KLineBarRow* Back(int daysBack) const
    {
        const std::vector<AnalyseBrokerUI::KLineBarRow>& rows = page->GetRows();
        // back() on an empty vector is undefined, and without a newest candle there is no day to
        // count from.
        if (rows.empty())
            return nullptr;
        const std::string& newest = rows.back().bar.texts[AnalyseBrokerUI::kDateKey];
        tm t{};
        t.tm_year = std::stoi(newest.substr(0, 4)) - 1900;
        t.tm_mon = std::stoi(newest.substr(4, 2)) - 1;
        // The day may fall to zero or below; timegm carries it into the month before. Three days
        // back from 20261202 gives day -1 of December, which becomes 20261129. Working in UTC
        // keeps daylight saving from shifting the date.
        t.tm_mday = std::stoi(newest.substr(6, 2)) - daysBack;
        const time_t s = timegm(&t);
        gmtime_r(&s, &t);
        char key[48];
        std::snprintf(key, sizeof key, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        // Only an exact eight-digit key matches, so a day without a candle gives null. The pointer
        // returned leads into the page's own rows and must not be kept across a rebuild.
        for (const AnalyseBrokerUI::KLineBarRow& row : rows)
            if (row.bar.texts[AnalyseBrokerUI::kDateKey] == key)
                return &row;
        return nullptr;
    }

    // Plain pointers that this fixture does not delete; they stay null when SetUp returns early.
    BrokerPageframeUI* frame = nullptr;
    AnalyseBrokerUI* page = nullptr;
};

TEST_F(AnalyseBrokerServiceTest, AnEmptyServiceAsksForTheCandlesThenTheBranchAndJoinsThemByDate)
{
    page->SetVisible(true);
    // Rows appear only once the candles and the branch's reply are both in, so this one wait
    // covers the whole chain.
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    const std::vector<std::string> candles = Paths(*services, "/api/data/BU1-10001a/");
    ASSERT_EQ(candles.size(), 1u);
    EXPECT_NE(candles[0].find("BU1-10001a/1194/999"), std::string::npos) << candles[0];
    const std::vector<std::string> branch = Paths(*services, "/api/broker/dailyByBroker/");
    ASSERT_EQ(branch.size(), 1u);
    // The space between code and name travels percent-encoded as %20.
    EXPECT_NE(branch[0].find("dailyByBroker/1194?brokerId=9A00%20Lanxi"), std::string::npos) << branch[0];

    // The rows are held together with the branch and stock they were fetched for; that pair
    // decides later whether they can be used again.
    const GameCenter::BuySellTop15Data held = GameCenter::Get()->GetBuySellTop15();
    EXPECT_EQ(held.dailyBrokerId, "9A00 Lanxi");
    EXPECT_EQ(held.dailySymbol, "1194");
    struct Case {
        const char* what;
        int back;
        bool zero;
    } const cases[] = {
        {"a separated date joins nothing", kSeparatedBack, true},
        {"a missing day", kMissingBack, true},
        {"a plain day", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AnalyseBrokerUI::KLineBarRow* row = Back(c.back);
        // The candles make the rows, so a day whose branch figures are absent or unmatched still
        // has a row, with zeros in it.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->brokerBuy == 0 && row->brokerSell == 0, c.zero) << row->brokerBuy << " " << row->brokerSell;
    }
    const AnalyseBrokerUI::KLineBarRow* twice = Back(kTwiceBack);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->brokerBuy, kTwiceBuyLots);
    EXPECT_EQ(twice->brokerSell, kTwiceSellLots);
    // The day listed twice alone nets 12345 - 2345 = 10000 lots.
    EXPECT_GT(page->GetNetTop(), 0);

    // Shown again with both lists held: nothing is asked for, the rows come back.
    page->SetVisible(false);
    page->SetVisible(true);
    // Showing the page empties the rows and a later frame rebuilds them, so the wait below sees
    // the new build and not the old rows.
    EXPECT_TRUE(page->GetRows().empty());
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    EXPECT_EQ(Paths(*services, "/api/data/BU1-10001a/").size(), 1u);
    EXPECT_EQ(Paths(*services, "/api/broker/dailyByBroker/").size(), 1u);
}

TEST_F(AnalyseBrokerServiceTest, AnotherBranchsHeldRowsAreAskedForAgain)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    auto* top = dynamic_cast<Label*>(frame->GetWidget("TopLabel"));
    // The stock stays 1194, so only the branch half of the held pair stops matching. The new
    // caption is taken up when the page is shown again.
    top->Caption = "9A01 Hexi";
    page->SetVisible(false);
    page->SetVisible(true);
    ASSERT_TRUE(Pump([] { return Paths(*services, "/api/broker/dailyByBroker/").size() == 2; }));
    EXPECT_NE(Paths(*services, "/api/broker/dailyByBroker/")[1].find("brokerId=9A01%20Hexi"), std::string::npos);
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    EXPECT_EQ(GameCenter::Get()->GetBuySellTop15().dailyBrokerId, "9A01 Hexi");
}

TEST_F(AnalyseBrokerServiceTest, AFailedBranchReplyLeavesNoRows)
{
    // Scripted before the page is shown, since showing it starts the chain. The path carries no
    // query, and the body is JSON inside a JSON string, hence the escaped quotes.
    ASSERT_TRUE(services->ScriptReply("/kez2-api/api/broker/dailyByBroker/1194",
                                      R"({"status": 500, "body": "{\"error\": \"down\"}"})"));
    page->SetVisible(true);
    // Asked, and the refusal handed on by the client (a request is unlisted
    // only once its reply is posted); the frames then take it in.
    ASSERT_TRUE(Pump([this] {
        // Both conditions are needed: the count alone holds while the reply is still under way,
        // and no live request alone holds before the branch has been asked for.
        return Paths(*services, "/api/broker/dailyByBroker/").size() == 1 && connection->LiveCount() == 0;
    }));
    // Twenty frames of 0.02 s give the page 0.4 s to take in the failure and to show any repeated
    // request.
    for (int i = 0; i < 20; ++i)
        Frame(0.02f);
    EXPECT_TRUE(page->GetRows().empty());
    EXPECT_EQ(Paths(*services, "/api/broker/dailyByBroker/").size(), 1u) << "no retry";
}

// On a stock frame, which has no branch choice of its own.
using AnalyseBrokerStockFrameServiceTest = FlowServiceTest<AnalyseBrokerUI, kListedStock>;

// One more step leads the chain here: the top-15 list for one day names the biggest buyer, and
// that buyer's id is then used for the branch request.
TEST_F(AnalyseBrokerStockFrameServiceTest, TheLatestDaysBiggestBuyerIsAskedForAndJoinedOnOpening)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    const std::vector<std::string> top = Paths(*services, "/api/broker/buysellTop15/");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_NE(top[0].find("buysellTop15/1194?days=1"), std::string::npos) << top[0];
    // Copied after the rows are built, so it holds the buyers and the branch's answer alike.
    const GameCenter::BuySellTop15Data held = GameCenter::Get()->GetBuySellTop15();
    const std::vector<GameCenter::BrokerTradeRow>& buys =
        held.buys[GameCenter::BuySellTop15Data::PairOf(AnalyseBrokerUI::kBuyerDays)];
    // front() below needs at least one buyer.
    ASSERT_FALSE(buys.empty());
    const std::string buyer = buys.front().broker_id;
    EXPECT_EQ(page->GetBranchCode(), buyer);
    const std::vector<std::string> branch = Paths(*services, "/api/broker/dailyByBroker/");
    ASSERT_EQ(branch.size(), 1u);
    EXPECT_NE(branch[0].find("dailyByBroker/1194?brokerId=" + buyer), std::string::npos) << branch[0];
    EXPECT_EQ(held.dailyBrokerId, buyer);
    const std::vector<AnalyseBrokerUI::KLineBarRow>& rows = page->GetRows();
    // Which days the buyer traded is left open; one joined day with a figure is enough.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const AnalyseBrokerUI::KLineBarRow& r) { return r.brokerBuy > 0 || r.brokerSell > 0; }))
        << "the buyer's days are joined";

    // Shown again with every list held: nothing more is asked for.
    page->SetVisible(false);
    page->SetVisible(true);
    // The branch is chosen again from the held top-15 list, so the same buyer comes out without a
    // request.
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    EXPECT_EQ(Paths(*services, "/api/broker/buysellTop15/").size(), 1u);
    EXPECT_EQ(Paths(*services, "/api/broker/dailyByBroker/").size(), 1u);
    EXPECT_EQ(page->GetBranchCode(), buyer);
}

TEST_F(AnalyseBrokerStockFrameServiceTest, NoBuyersOrAFailedReplyLeaveNoDataWithoutARetry)
{
    struct Case {
        const char* what;
        const char* reply;
    } const cases[] = {
        {"nobody bought", R"({"status": 200, "body": "{\"buyTop15\": [], \"sellTop15\": []}"})"},
        {"the service failed", R"({"status": 500, "body": "{\"error\": \"down\"}"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one page and one service, so the request record starts afresh and each
        // count below is that case's own.
        ASSERT_TRUE(services->Clear());
        // A list still held would be used instead of asking, and the scripted reply would never be
        // fetched.
        GameCenter::Get()->ClearBuySellTop15();
        ASSERT_TRUE(services->ScriptReply("/kez2-api/api/broker/buysellTop15/1194", c.reply));
        page->SetVisible(false);
        page->SetVisible(true);
        ASSERT_TRUE(Pump([this] {
            return Paths(*services, "/api/broker/buysellTop15/").size() == 1 && connection->LiveCount() == 0;
        }));
        for (int i = 0; i < 20; ++i)
            Frame(0.02f);
        EXPECT_TRUE(page->GetRows().empty());
        EXPECT_EQ(page->GetBranchCode(), "");
        EXPECT_EQ(Paths(*services, "/api/broker/buysellTop15/").size(), 1u) << "no retry";
        // Without a buyer there is no branch code, so the chain stops before the branch request.
        EXPECT_TRUE(Paths(*services, "/api/broker/dailyByBroker/").empty());
    }
}

using AnalyseMainforceServiceTest = FlowServiceTest<AnalyseMainforceUI, kListedStock>;

TEST_F(AnalyseMainforceServiceTest, AnEmptyServiceAsksForCandlesThenIndicatorsAndListsEveryDay)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    const std::vector<StandinServer::Record> sent = DataRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].target.find("BU1-10001a/1194/999"), std::string::npos) << sent[0].target;
    EXPECT_NE(sent[1].target.find("BU1-12189a/1194/999"), std::string::npos) << sent[1].target;
    ListBox* list = page->GetDataList();
    ASSERT_NE(list, nullptr);
    // Items is a flat list of cells, kColumns for each row, so the product shows that every day is
    // listed in full.
    EXPECT_EQ(list->Items.size(), page->GetRows().size() * AnalyseMainforceUI::kColumns);

    // Held: shown again, nothing more is asked for.
    page->SetVisible(false);
    page->SetVisible(true);
    for (int i = 0; i < 10; ++i)
        Frame(0.02f);
    EXPECT_EQ(DataRequests().size(), 2u);
}

TEST_F(AnalyseMainforceServiceTest, AFailedIndicatorReplyIsDroppedWithoutARetry)
{
    ASSERT_TRUE(services->ScriptReply("/kez2-api/api/data/BU1-12189a/1194/999",
                                      R"({"status": 500, "body": "{\"error\": \"down\"}"})"));
    page->SetVisible(true);
    // Two requests mean the candles were answered and the indicators asked for; no live request
    // means the refusal has come back too.
    ASSERT_TRUE(Pump([this] { return DataRequests().size() == 2 && connection->LiveCount() == 0; }));
    for (int i = 0; i < 20; ++i)
        Frame(0.02f);
    EXPECT_EQ(DataRequests().size(), 2u);
    // The candles did arrive, but they are not shown without the indicators.
    EXPECT_TRUE(page->GetRows().empty());
}

}  // namespace
