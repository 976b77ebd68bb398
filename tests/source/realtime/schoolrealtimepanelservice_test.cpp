// The School panel against the local stand-in's data service: a stock whose
// chip figures the service does not hold yet gets them asked for once, and
// the grid and its caption fill from the reply.
#include "support/dataservicefixture.h"

#include "Vexo/widgets/label.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/stringpreset.h"
#include "source/realtime/schoolrealtimepanelui.h"

#include <string>

namespace {

class SchoolPanelServiceTest : public DataServiceFixture {
protected:
    SchoolRealtimePanelUI* OpenPanel(int width, int height)
    {
        auto* panel = new SchoolRealtimePanelUI;
        EXPECT_TRUE(panel->Open(false));
        panel->ResizeTo(width, height);
        panel->SetVisible(true);
        return panel;
    }
    size_t ChipRequests(const std::string& code)
    {
        size_t n = 0;
        for (const auto& r : services->Requests())
            if (r.path.find("BU1-10030b/" + code) != std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(SchoolPanelServiceTest, AStockWithoutChipFiguresAsksForThemOnceAndShowsTheReply)
{
    if (IsSkipped())
        return;
    SchoolRealtimePanelUI* panel = OpenPanel(480, 420);
    panel->SetStock("2330");
    ASSERT_TRUE(Pump([&] { return !panel->GetInfoRow(0).text.empty(); }));
    for (int i = 0; i < SchoolRealtimePanelUI::kInfoRows; ++i)
        EXPECT_FALSE(panel->GetInfoRow(i).text.empty()) << i;
    ASSERT_NE(panel->GetUpdateLabel(), nullptr);
    EXPECT_EQ(panel->GetUpdateLabel()->Caption, StringPreset::GetString(10010) + "2026/12/11");

    // The same stock again asks nothing more.
    panel->SetStock("2330");
    panel->SetStock("2330");
    ASSERT_TRUE(WaitForExchanges());
    EXPECT_EQ(ChipRequests("2330"), 1u);
}

// Another page frame changes its stock while the panel is hidden (another
// menu page on show): the service's chip figures are emptied. Shown again
// with its stock, the panel asks anew and its grid fills.
TEST_F(SchoolPanelServiceTest, ShownAgainAfterTheChipFiguresWereEmptiedTheGridFillsAgain)
{
    if (IsSkipped())
        return;
    SchoolRealtimePanelUI* panel = OpenPanel(480, 420);
    panel->SetStock("2330");
    ASSERT_TRUE(Pump([&] { return !panel->GetInfoRow(0).text.empty(); }));
    // The grid fills from the first data set while the second can still be
    // on its way: it lands before the figures are emptied, not after.
    ASSERT_TRUE(WaitForExchanges());
    panel->SetVisible(false);
    GameCenter::Get()->StockChipList().Clear();
    panel->SetVisible(true);
    panel->SetStock("2330");
    EXPECT_TRUE(Pump([&] { return !panel->GetInfoRow(0).text.empty(); })) << "the grid stays blank";
    ASSERT_TRUE(WaitForExchanges());
    EXPECT_EQ(ChipRequests("2330"), 2u);
}

}  // namespace
