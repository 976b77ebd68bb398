// The browse page against the local stand-in services: selecting a stock
// asks at once for the snapshots of its classmates and group mates from
// the stock table (the day's scripted snapshots cover the warrants only), a hundredth of a second later for the stock's warrants,
// then for their snapshots, and for the money flows; the served warrant
// that names both markers sits in both warrant groups. Time is stepped by
// hand.
#include "support/dataservicefixture.h"

#include "Vexo/widgets/label.h"
#include "source/lists/viewbrowseui.h"
#include "source/market/stockpreset.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A stock with a group of its own in media/stock.txt and a stock future.
constexpr const char* kStock = "2568";
const std::string kIssuesPath = std::string("/kez2-api/api/warrant/iss/symbol/") + kStock;
const std::string kMatchPath = "/kez2-api/api/stock/match";
const std::string kFlowPath = "/kez2-api/api/realtime/warrantMoneyFlowAll";

class ViewBrowseServicesTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.02f;
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string reply;
        ASSERT_EQ(services->Control("POST", "warrant/day", std::string("{\"symbol\": \"") + kStock + "\"}", reply),
                  200)
            << reply;
        page = new ViewBrowseUI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
    }

    static int FirstIndex(const std::vector<StandinServer::Record>& records, const std::string& path,
                          const std::string& text = std::string())
    {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].path == path && records[i].body.find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> Codes(int group) const
    {
        std::vector<std::string> codes;
        for (const auto& row : page->GetGroup(group).rows)
            codes.push_back(row->code);
        return codes;
    }
    bool Quoted(int group) const
    {
        const auto& rows = page->GetGroup(group).rows;
        for (const auto& row : rows)
            if (row->refreshed)
                return true;
        return false;
    }

    ViewBrowseUI* page = nullptr;
};

TEST_F(ViewBrowseServicesTest, TableGroupsThenWarrantsThenTheirSnapshotsAndTheFlow)
{
    StockPreset* stock = StockPreset::Find(kStock);
    ASSERT_NE(stock, nullptr);
    ASSERT_FALSE(stock->GroupName.empty());
    page->SelectStock(kStock);
    // The stand-in's table: ten or more stocks share the class and the group.
    EXPECT_GE(page->GetGroup(ViewBrowseUI::kSameClass).rows.size(), 10u);
    EXPECT_GE(page->GetGroup(ViewBrowseUI::kSameGroup).rows.size(), 10u);
    // Asked at once, before the page's next frame asks for the warrants: the
    // snapshots reach the services first. (Two requests in flight together
    // may arrive in either order, so the frames wait until it is in.)
    const std::string mate = page->GetGroup(ViewBrowseUI::kSameGroup).rows.back()->code;
    const auto asked = std::chrono::steady_clock::now();
    while (FirstIndex(services->Requests(), kMatchPath, mate) < 0 &&
           std::chrono::steady_clock::now() - asked < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    auto* flowCaption = dynamic_cast<Label*>(page->GetWidget("GroupNameLabel2"));
    ASSERT_NE(flowCaption, nullptr);
    ASSERT_TRUE(Pump([&] {
        return Quoted(ViewBrowseUI::kCalls) && Quoted(ViewBrowseUI::kPuts) &&
               flowCaption->Caption.size() > flowCaption->Hint.size();
    }));

    const std::vector<StandinServer::Record> records = services->Requests();
    const int tables = FirstIndex(records, kMatchPath, mate);
    const int issues = FirstIndex(records, kIssuesPath);
    const int warrants = FirstIndex(records, kMatchPath, "700001");
    const int flows = FirstIndex(records, kFlowPath);
    ASSERT_GE(tables, 0);
    EXPECT_LT(tables, issues);
    EXPECT_LT(issues, warrants);
    EXPECT_GE(flows, 0);

    // The warrant naming both markers is in both groups, once each.
    const std::vector<std::string> calls = Codes(ViewBrowseUI::kCalls);
    const std::vector<std::string> puts = Codes(ViewBrowseUI::kPuts);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "700005"), 1);
    EXPECT_EQ(std::count(puts.begin(), puts.end(), "700005"), 1);
    // The seven-character name has neither marker.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "700009"), 0);
    EXPECT_EQ(std::count(puts.begin(), puts.end(), "700009"), 0);
    EXPECT_EQ(calls.size() + puts.size(), 9u);
}

} // namespace
