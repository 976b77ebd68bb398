// A new stock in the page frame empties what the data service holds for the
// previous one, filled here from the local stand-in services: the lists, the
// news rows, the stored minute histories and the price-volume lists.
#include "support/rtcontextfixture.h"

#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/shell/gamecenterpagedata.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"
#include "support/standinserver.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

class PageDataServiceTest : public SharedStandin<RTContextTest> {
protected:
    static void SetUpTestSuite()
    {
        SharedStandin::SetUpTestSuite();
        ASSERT_TRUE(LoadMediaStrings());
    }
    static void TearDownTestSuite()
    {
        StringPreset::Table().Clear();
        SharedStandin::TearDownTestSuite();
    }

    void SetUp() override
    {
        SharedStandin::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services && services->IsRunning());
        ASSERT_TRUE(services->Clear());
        GameCenter::ResetProcessState();
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        recorder = OpenScreen("Recorder");
        context->GetUIManager()->SetActiveUI(recorder, true);
        ASSERT_TRUE(center->RequestToken(false));
        ASSERT_TRUE(PumpUntil([] { return !GameCenter::GetToken().empty(); }));
    }

    void TearDown() override
    {
        connection.reset();
        scheduler.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        GameCenter::ResetProcessState();
        SharedStandin::TearDown();
    }

    template <class Condition>
    bool PumpUntil(Condition condition)
    {
        for (int i = 0; i < 4000; ++i) {
            context->GetUIManager()->Update(0.016f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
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
        ASSERT_TRUE(PumpUntil([&k] { return k.held() > 0; }));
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
