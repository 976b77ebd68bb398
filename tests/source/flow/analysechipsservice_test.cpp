// The chips page against the local stand-in services: the request chain of
// an empty data service as the services record it (top 15, candles,
// institutional rows, indicators), the chosen broker's days asked for only
// once the detail list shows, and a period already held asking for nothing.
#include "flowservicefixture.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/flow/analysechipsui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterbroker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using AnalyseChipsServiceTest = FlowServiceTest<AnalyseChipsUI, kListedStock>;

// The chain's requests in the order they arrived, each once. A list asked
// for again before its first reply came (the top 15's reply re-arms the
// candles) counts once: on a slow machine the replies can cross.
std::vector<std::string> ChainPaths(StandinServer& services)
{
    std::vector<std::string> out;
    for (const StandinServer::Record& r : services.Requests()) {
        if (r.path.find("/api/data/BU1-") == std::string::npos && r.path.find("/api/broker/") == std::string::npos)
            continue;
        const std::string request = r.method + " " + r.target;
        if (std::find(out.begin(), out.end(), request) == out.end())
            out.push_back(request);
    }
    return out;
}

// Every chain request the services saw, repeats included.
size_t ChainRequestCount(StandinServer& services)
{
    size_t n = 0;
    for (const StandinServer::Record& r : services.Requests())
        n += r.path.find("/api/data/BU1-") != std::string::npos || r.path.find("/api/broker/") != std::string::npos;
    return n;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(AnalyseChipsServiceTest, TheChainRunsInOrderAndTheBrokersDaysWaitForTheDetailList)
{
    page->SetVisible(true);
    // Each list is asked for once the one before it has answered, so a slow
    // machine can still be partway along the chain after the top 15 shows.
    ASSERT_TRUE(Pump([this] {
        return !page->GetBranchItems().empty() && GameCenter::Get()->IndicatorList().Count() > 0;
    }));
    for (int i = 0; i < 20; ++i)
        Frame(0.02f);
    std::vector<std::string> sent = ChainPaths(*services);
    std::string listed;
    for (const std::string& path : sent)
        listed += "\n  " + path;
    ASSERT_EQ(sent.size(), 4u) << listed;
    // The top 15 and the candles go out in the same frame, on two workers,
    // so either can reach the services first; the rest wait for a reply.
    if (Contains(sent[1], "api/broker/buysellTop15"))
        std::swap(sent[0], sent[1]);
    const char* wanted[] = {"api/broker/buysellTop15/1194?days=1", "api/data/BU1-10001a/1194/999",
                            "api/data/BU1-10002a/1194/999", "api/data/BU1-12189a/1194/999"};
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(Contains(sent[i], wanted[i])) << sent[i] << listed;
    EXPECT_EQ(sent[0].rfind("POST ", 0), 0u) << sent[0];
    EXPECT_EQ(page->GetBranchItems().size(), 15u);
    EXPECT_EQ(page->GetBars().size(), 100u);
    const std::string broker = page->GetBranchItems().front()->buy.brokerId;
    auto* name = dynamic_cast<Label*>(page->GetWidget("DetailNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(page->GetChosenBroker(), broker);
    // Named by the branch's name, not its code.
    EXPECT_EQ(name->Caption, page->GetBranchItems().front()->buy.name);
    EXPECT_NE(name->Caption, broker);
    EXPECT_GT(page->GetBrokerDailyCountdown(), 0) << "frozen while the detail list is hidden";

    page->SelectFunction(page->GetWidget("FuncButton1"));
    auto* detail = dynamic_cast<ListBox*>(page->GetWidget("DetailListBox"));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(Pump([detail] { return !detail->Items.empty(); }));
    sent = ChainPaths(*services);
    ASSERT_GE(sent.size(), 5u);
    EXPECT_TRUE(Contains(sent[4], "api/broker/dailyByBroker/1194?brokerId=")) << sent[4];
    EXPECT_EQ(detail->Items.size(), 4u * 20u);
    int withBroker = 0;
    for (const AnalyseChipsUI::BrokerDay& day : page->GetBrokerDays())
        withBroker += day.bought != 0 || day.sold != 0;
    EXPECT_GT(withBroker, 10) << "the broker's days fall on the bars' days";
    const GameCenter::BuySellTop15Data held = GameCenter::Get()->GetBuySellTop15();
    EXPECT_EQ(held.dailyBrokerId, broker);
    EXPECT_EQ(held.dailySymbol, "1194");

    // Back to the period already held: nothing more is asked for.
    const size_t before = ChainRequestCount(*services);
    page->SelectFunction(page->GetWidget("FuncButton0"));
    for (int i = 0; i < 20; ++i)
        Frame(0.02f);
    EXPECT_EQ(ChainRequestCount(*services), before);
}

}  // namespace
