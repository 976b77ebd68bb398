// The group pages against the local stand-in services: the School list asked
// after showing and filling the new-high page, and the rise/fall page asking
// for the bucket counts before the bucket lists while it holds no buckets.
#include "overviewservicefixture.h"

#include "source/market/gamecentermarket.h"
#include "source/overview/newhighlowlistui.h"
#include "source/overview/risefallui.h"

#include <string>
#include <vector>

namespace {

const std::string kHLPath = "/schoolWebSocket/HL.do";
const std::string kCountPath = "/kez2-api/api/realtime/upDownCount";
const std::string kListPath = "/kez2-api/api/realtime/upDownList";

using GroupPagesServiceTest = OverviewServiceFixture;

TEST_F(GroupPagesServiceTest, TheNewHighPageAsksItsTypeAfterShowingAndShowsFifty)
{
    auto* page = new NewHighLowListUI;
    ASSERT_TRUE(page->Open(false));
    page->SetVisible(true);
    Frame(0.0f);  // a screen's first frame runs with no time passed
    Frame(0.05f);
    EXPECT_TRUE(services->Requests(kHLPath).empty());
    Frame(0.06f);
    const auto asked = services->Requests(kHLPath, 30.0, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, "type=0");
    // The stand-in's type 0 holds 60 stocks: the first 50 are shown.
    ASSERT_TRUE(Pump([page] { return page->GetSelectedGroup() && !page->GetSelectedGroup()->symbols.empty(); }));
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < 50; ++i)
        expected.push_back(school->hlList.Get(i)->stockNo);
    EXPECT_EQ(school->hlList.Count(), 60);
    EXPECT_EQ(page->GetSelectedGroup()->symbols, expected);
    // Nothing more until two minutes have passed.
    Frame(119.0f);
    EXPECT_EQ(services->Requests(kHLPath).size(), 1u);
    Frame(1.5f);
    EXPECT_EQ(services->Requests(kHLPath, 30.0, 2).size(), 2u);
}

TEST_F(GroupPagesServiceTest, TheRiseFallPageAsksTheCountsBeforeTheLists)
{
    auto* page = new RiseFallUI;
    ASSERT_TRUE(page->Open(false));
    page->SelectGroupByName("down2");
    page->SetVisible(true);
    ASSERT_EQ(center->UpDownList().Count(), 0);
    Frame(0.0f);
    Frame(0.11f);
    ASSERT_EQ(services->Requests(kCountPath, 30.0, 1).size(), 1u);
    ASSERT_TRUE(Pump([] { return services->Requests(kListPath).size() == 1u; }));
    // The reply is in once no exchange is left. The stand-in's bands name only
    // the stocks whose days it has at hand (the kept walks that the
    // standin_walks test makes before the service tests).
    ASSERT_TRUE(WaitForExchanges());
    RefPtr<GameCenter::UpDown> bucket = center->UpDownList().FindByKey("down2");
    ASSERT_TRUE(bucket);
    ASSERT_FALSE(bucket->symbols.empty()) << "the stand-in's band names no stock: run tools/standin/warmwalks.py";
    ASSERT_TRUE(Pump([page] { return !page->GetSelectedGroup()->symbols.empty(); }));
    EXPECT_EQ(page->GetSelectedGroup()->symbols, bucket->symbols);
    // With the buckets held the next request is the lists alone.
    Frame(120.0f);
    ASSERT_TRUE(Pump([] { return services->Requests(kListPath).size() == 2u; }));
    EXPECT_EQ(services->Requests(kCountPath).size(), 1u);
    // The limit group asks the School's type 10.
    page->SelectGroupByName("up10");
    Frame(0.02f);
    const auto asked = services->Requests(kHLPath, 30.0, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, "type=10");
}

} // namespace
