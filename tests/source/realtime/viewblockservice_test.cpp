// The chart wall against the local services: a member whose first group
// holds fifty stocks and whose second holds a code the stock table does not
// know signs in; the wall shows the groups' cells, refuses a fifty-first
// stock without saving, and a removal saves every group renumbered, after
// which the saved groups come back and the wall rebuilds.
#include "support/dataservicefixture.h"

#include "source/frame/customuimanager.h"
#include "source/frame/userprofile.h"
#include "source/market/gamecenter.h"
#include "source/market/stockinfo.h"
#include "source/realtime/viewblockui.h"
#include "support/envelopecall.h"
#include "support/fakedevice.h"
#include "support/fakeinternet.h"
#include "support/tempfolder.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uilist.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The transaction id by which Saves() picks the group saves out of the service's log.
constexpr const char* kSaveGroups = "ZRT_O_27";

// Signs a member in against the running services and waits until both groups have loaded, so a
// test starts with complete data. What the wall saved is read back from the service's own log.
class ChartWallServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before the services are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Management("reset", "{}");
        GameCenter::SetPlatformServices(&internet, &device);
        profile = std::make_unique<UserProfile>(folder.Path());
        ASSERT_TRUE(center->Login("wall2", "secret88"));
        ASSERT_TRUE(Pump([] { return GameCenter::GetLoginState() == 2; }));
        ASSERT_TRUE(center->RequestStockGroups(false));
        ASSERT_TRUE(Pump([] { return GameCenter::StockGroups().Count() == 2; }));
    }
    void TearDown() override
    {
        // The base goes down while the profile and the platform objects still exist; the pointers
        // to device and internet are cleared before those members are destroyed.
        DataServiceFixture::TearDown();
        GameCenter::SetPlatformServices(nullptr, nullptr);
        profile.reset();
    }

    std::string Management(const std::string& name, const std::string& body, const char* method = "POST")
    {
        std::string reply;
        EXPECT_EQ(services->Control(method, "management/" + name, body, reply), 200) << reply;
        return reply;
    }
    std::vector<EnvelopeCall> Saves()
    {
        std::vector<EnvelopeCall> calls;
        for (const EnvelopeCall& call : ReadEnvelopeCalls(Management("log", "", "GET")))
            if (call.txid == kSaveGroups)
                calls.push_back(call);
        return calls;
    }
    static int CellCount(ViewBlockUI* wall)
    {
        // Get gives null past the last cell, which ends the count.
        int n = 0;
        while (wall->GetCells().Get(n))
            ++n;
        return n;
    }

    FakeDevice device{"9b1f0c3e-5a2d-4e7b-8c61-2f4a9d0e7b35"};
    FakeInternet internet;
    TempFolder folder;
    std::unique_ptr<UserProfile> profile;
};

TEST_F(ChartWallServiceTest, AFullGroupRefusesMoreAndARemovalSavesEveryGroupRenumbered)
{
    auto* wall = new ViewBlockUI;
    ASSERT_TRUE(wall->Open(false));
    wall->ResizeTo(1920, 1024);
    wall->SetVisible(true);
    ASSERT_EQ(wall->GetCurrentGroupId(), "w1");
    // Three fixed cells come before the group's fifty stocks.
    EXPECT_EQ(CellCount(wall), 3 + 50);

    // The group asked for again on showing comes back: still fifty.
    ASSERT_TRUE(Pump([&] { return CellCount(wall) == 53 && !GameCenter::IsTokenRequestInFlight(); }));
    EXPECT_EQ(wall->TryAddStock("2492"), ViewBlockUI::kEditGroupFull);
    EXPECT_TRUE(Saves().empty());

    // The mixed group: the unknown code has no cell.
    wall->PickGroup(1);
    EXPECT_EQ(CellCount(wall), 3 + 2);
    wall->PickGroup(0);

    // The second stock is taken, so those behind it have to move up by one in the saved order.
    const std::string removed = wall->GetStockModels()[1]->code;
    ASSERT_EQ(wall->RemoveStock(removed), ViewBlockUI::kEditSent);
    ASSERT_TRUE(Pump([&] { return CellCount(wall) == 52; }));
    const std::vector<EnvelopeCall> saves = Saves();
    ASSERT_EQ(saves.size(), 1u);
    MarkupNode sent;
    ASSERT_TRUE(JsonDocument(&sent).Parse(saves[0].Value("jsonData"))) << saves[0].Value("jsonData");
    std::vector<std::string> ids;
    int stocks = 0, sort = 0;
    bool ordered = true;
    for (MarkupNode& group : sent.Children()) {
        // A group without an id still adds an empty entry, so the comparison with w1 and w2 fails
        // instead of passing over it.
        ids.push_back(group.FindChild("id") ? group.FindChild("id")->Value() : "");
        if (ids.back() != "w1")
            continue;
        // Each stock is a child named stockList of its group, next to the group's plain fields,
        // which are skipped.
        for (MarkupNode& stock : group.Children()) {
            if (stock.Name() != "stockList" || !stock.FindChild("stock_no"))
                continue;
            ++stocks;
            // The expected number goes up with each stock: 0, 1, 2 up to 48. After the first
            // mismatch the && no longer evaluates the rest, so ordered stays false.
            ordered = ordered && stock.FindChild("sort")->Value() == std::to_string(sort++);
            EXPECT_NE(stock.FindChild("stock_no")->Value(), removed);
        }
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"w1", "w2"}));
    EXPECT_EQ(stocks, 49);
    EXPECT_TRUE(ordered) << "renumbered from 0";
    EXPECT_EQ(wall->GetCurrentGroupId(), "w1");
}

}  // namespace
