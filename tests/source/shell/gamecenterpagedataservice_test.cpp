// A new stock in the page frame empties what the data service holds for the
// previous one, filled here from the local stand-in services: the lists, the
// news rows, the stored minute histories and the price-volume lists.
#include "support/dataservicefixture.h"

#include "source/market/gamecenter.h"
#include "source/shell/gamecenterpagedata.h"
#include "support/standinserver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class PageDataServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        pumpStep = 0.016f;
        recorder = OpenScreen("Recorder");
        context->GetUIManager()->SetActiveUI(recorder, true);
    }

    TestUI* recorder = nullptr;
};

TEST_F(PageDataServiceTest, ANewStockEmptiesEverythingThePreviousOneFilled)
{
    GameCenter& c = *center;
    auto anyPriceVolume = [&c] {
        size_t total = 0;
        for (int span = 0; span < GameCenter::kPriceVolumeSpans; ++span)
            total += c.GetPriceVolumes(span).size();
        return static_cast<int>(total);
    };
    struct Case {
        const char* name;
        std::function<bool()> send;
        std::function<int()> held;  // what the service holds of it
    };
    const Case cases[] = {
        {"news", [&] { return c.RequestNews("2330", 30, false); },
         [&] { return static_cast<int>(c.GetNews().size()); }},
        {"minute history", [&] { return c.RequestKLineHistory(5, "2330", 0, false); },
         [&] { return static_cast<int>(c.GetKLineHistory(5).size()); }},
        {"price volumes", [&] { return c.RequestPriceVolumeSum("2330", false); }, anyPriceVolume},
        {"basic data", [&] { return c.RequestBasicData("2330", 10, false); },
         [&] { return c.BasicDataList().Count(); }},
        {"calendar", [&] { return c.RequestCalendar("2330", false); },
         [&] { return c.StockCalendarList().Count(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.send());
        ASSERT_TRUE(Pump([&k] { return k.held() > 0; }));
    }
    GameCenterPageData().ClearStockLists();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.held(), 0);
    }
    std::string symbol = "unset";
    c.GetKLineHistory(5, &symbol);
    EXPECT_TRUE(symbol.empty());
}

// A company-data reply asked for the previous stock that arrives after the
// change must not fill the emptied lists: a page that finds rows there takes
// them for the new stock's and never asks for its own.
TEST_F(PageDataServiceTest, AReplyForThePreviousStockLandingAfterTheChangeFillsNothing)
{
    GameCenter& c = *center;
    struct Case {
        const char* name;
        const char* path;  // the previous stock's request, held back by the services
        std::function<bool(const std::string&)> send;
        std::function<int()> held;
    };
    const Case cases[] = {
        {"holding distribution", "api/data/BU1-10013a/2330/999",
         [&](const std::string& s) { return c.RequestShareHoldingDistribution(s, 999, false); },
         [&] { return c.HoldingDistributionList().Count(); }},
        {"supervisors", "api/data/BU25-15030a/2330/999",
         [&](const std::string& s) { return c.RequestSupervisorData(s, 999, false); },
         [&] { return c.SupervisorList().Count(); }},
        {"supervisor details", "api/data/BU1-10035a/2330/999",
         [&](const std::string& s) { return c.RequestSupervisorDetails(s, false); },
         [&] { return c.SupervisorDetailList().Count(); }},
        {"shareholders", "api/data/BU1-10016a/2330/10",
         [&](const std::string& s) { return c.RequestShareHoldersB(s, false); },
         [&] { return c.ShareHolderList().Count(); }},
        {"basic data", "api/data/BU25-14681a/2330/10",
         [&](const std::string& s) { return c.RequestBasicData(s, 10, false); },
         [&] { return c.BasicDataList().Count(); }},
        {"monthly revenue", "api/data/BU25-15027a/2330/999",
         [&](const std::string& s) { return c.RequestMonthlyRevenue(s, 999, false); },
         [&] { return c.MonthlyRevenueList().Count(); }},
        {"stock calendar", "api/data/D7-14600b/2330",
         [&](const std::string& s) { return c.RequestCalendar(s, false); },
         [&] { return c.StockCalendarList().Count(); }},
        {"disposals", "api/data/BU1-10033a/2330/999",
         [&](const std::string& s) { return c.RequestPunishData(s, false); },
         [&] { return c.PunishList().Count(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The previous stock's reply comes late (held until let go): after
        // the change of stock.
        ASSERT_TRUE(services->ScriptReply(std::string("/kez2-api/") + k.path,
                                          R"({"status": 200, "hold": "late", "json": {"Data": [)"
                                          R"({"K": "20261211", "V1": "1", "V2": "2", "V3": "3"}]}})"));
        ASSERT_TRUE(k.send("2330"));
        GameCenterPageData().ClearStockLists();
        ASSERT_TRUE(services->Release("late"));
        ASSERT_TRUE(WaitForExchanges());
        EXPECT_EQ(k.held(), 0);
        // The new stock's own reply fills the list as ever.
        ASSERT_TRUE(k.send("2317"));
        ASSERT_TRUE(Pump([&k] { return k.held() > 0; }));
        GameCenterPageData().ClearStockLists();
        ASSERT_TRUE(services->Clear());
    }
}

} // namespace
