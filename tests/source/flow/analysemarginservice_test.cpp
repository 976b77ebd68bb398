// The margin trading page against the local stand-in services: the request
// chain of an empty data service (daily candles, then the institutional
// rows), nothing sent while both lists are held, and the rows built from the
// replies. Time is stepped by hand.
#include "flowservicefixture.h"

#include "Vexo/widgets/listbox.h"
#include "source/flow/analysemarginui.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/shell/viewpageframeui.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using AnalyseMarginServiceTest = FlowServiceTest<AnalyseMarginUI>;

TEST_F(AnalyseMarginServiceTest, AnEmptyServiceAsksForCandlesThenInstitutionalRows)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    const std::vector<StandinServer::Record> sent = DataRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].path.find("api/data/BU1-10001a/2330/999"), std::string::npos) << sent[0].path;
    EXPECT_NE(sent[1].path.find("api/data/BU1-10002a/2330/999"), std::string::npos) << sent[1].path;
    for (const StandinServer::Record& r : sent)
        EXPECT_EQ(r.Header("Authorization"), "Bearer " + GameCenter::GetToken());
    EXPECT_GT(page->GetRows().size(), 30u);
    EXPECT_FALSE(page->GetDetailList()->Items.empty());

    // Shown again with both lists held: nothing more is sent.
    page->SetVisible(false);
    page->SetVisible(true);
    for (int i = 0; i < 10; ++i)
        Frame(0.02f);
    EXPECT_EQ(DataRequests().size(), 2u);

    // Every row is listed, five cells each.
    EXPECT_EQ(page->GetDetailList()->Items.size(), page->GetRows().size() * AnalyseMarginUI::kColumns);
}

}  // namespace
