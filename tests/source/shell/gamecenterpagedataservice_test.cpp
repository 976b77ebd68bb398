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

} // namespace
