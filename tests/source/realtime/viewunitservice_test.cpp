// A chart wall unit against the local services: the data centre's minute
// history and daily candles of a stock are handed over into the stock feed,
// whose events make the unit rebuild its bars; a failing minute history is
// asked for again later, not at every frame, with one box.
#include "support/dataservicefixture.h"

#include "Vexo/base/clock.h"
#include "source/frame/appconfig.h"
#include "source/market/stockinfo.h"
#include "source/net/brisvanestockstomp.h"
#include "source/realtime/viewchartui.h"
#include "source/realtime/viewunitui.h"
#include "support/taiwantime.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// A stock of the listed market (2330 of the stand-in's table trades daily only).
const char* const kCode = "00126";

class ChartUnitServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string reply;
        ASSERT_EQ(services->Control("POST", "kline/history", "{\"symbols\":[\"00126\"]}", reply), 200) << reply;
        stocks = std::make_unique<BrisvaneStockStomp>();
        stock = std::make_unique<StockInfo>(kCode);
    }
    void TearDownClients() override
    {
        std::string reply;
        if (services)
            services->Control("POST", "feed/market", R"({"enabled":false})", reply);
        if (stocks)
            stocks->Disconnect();
        stocks.reset();
    }

    ViewUnitUI* OpenUnit(int interval)
    {
        auto* unit = new ViewUnitUI;
        unit->SetStock(stock.get());
        EXPECT_TRUE(unit->Open(false));
        unit->ResizeTo(480, 360);
        unit->SetVisible(true);
        unit->SetType(interval);
        return unit;
    }
    // Frames of 50 ms with the stock feed ticked, until the condition holds.
    template <class Condition>
    bool FeedPump(Condition condition, int seconds = 20)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            stocks->Tick(0.0f);
            Frame(0.05f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return false;
    }
    // n frames of 50 ms, with the feed ticked.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            stocks->Tick(0.0f);
            Frame(0.05f);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    size_t Asked(const std::string& part)
    {
        size_t n = 0;
        for (const auto& record : services->Requests())
            if (record.path.find(part) != std::string::npos)
                ++n;
        return n;
    }

    std::unique_ptr<BrisvaneStockStomp> stocks;
    std::unique_ptr<StockInfo> stock;
};

TEST_F(ChartUnitServiceTest, HandedOverHistoriesBecomeBars)
{
    struct Case {
        int interval;
        const char* path;
    };
    for (const Case c : {Case{0, "mkHistory/1/00126"}, Case{1, "mkHistory/5/00126"}, Case{5, "00126"}}) {
        SCOPED_TRACE(c.interval);
        ViewUnitUI* unit = OpenUnit(c.interval);
        ASSERT_TRUE(FeedPump([&] { return !unit->GetBars().empty(); })) << "the bars arrive through the feed";
        EXPECT_GE(Asked(c.path), 1u);
        EXPECT_EQ(unit->GetType(), c.interval);
        EXPECT_LE(unit->GetFirstVisible() + unit->GetVisibleCount(), static_cast<int>(unit->GetBars().size()));
        unit->Close();
        Frame(0.0f);
    }
}

TEST_F(ChartUnitServiceTest, AFailingMinuteHistoryBacksOffWithOneBox)
{
    const std::string url = AppConfig::GetDataCenterApiUrl() + "api/stock/mkHistory/1/00126";
    const size_t host = url.find("//");
    ASSERT_NE(host, std::string::npos);
    ASSERT_TRUE(services->ScriptReply(url.substr(url.find('/', host + 2)), R"({"status": 500, "body": "{}"})"));
    ViewUnitUI* unit = OpenUnit(0);
    ASSERT_TRUE(FeedPump([&] { return Asked("mkHistory/1/00126") >= 1 && unit->GetCountdown(0) > 0.5f; }));
    // Frames short of the pause: no new request, at most one box.
    Frames(static_cast<int>((unit->GetCountdown(0) - 0.2f) / 0.05f));
    EXPECT_EQ(Asked("mkHistory/1/00126"), 1u);
    // The next try comes once the back-off has passed.
    EXPECT_TRUE(FeedPump([&] { return Asked("mkHistory/1/00126") == 2; }));
    EXPECT_LE(unit->GetMessageBoxQueue().size() + (unit->GetMessageBoxUI() ? 1u : 0u), 2u);
    EXPECT_TRUE(unit->GetBars().empty());
}

// A stock cell of the wall asks the data centre for the day's minute bars;
// the reply reaches it through the stock feed as a minute-bar message (the
// hand-over GameCenter makes of it) and becomes the cell's line, once the
// feed's first quote has made the stock's entry.
TEST_F(ChartUnitServiceTest, ACellsMinuteBarsComeThroughTheStockFeed)
{
    std::string reply;
    ASSERT_EQ(services->Control("POST", "feed/market", R"({"enabled":true,"rate":20})", reply), 200) << reply;
    auto* cell = new ViewChartUI;
    cell->SetStock(stock.get());
    ASSERT_TRUE(cell->Open(false));
    cell->SetVisible(true);
    ASSERT_TRUE(FeedPump([&] { return !cell->GetBars().empty(); })) << "the minute bars arrive through the feed";
    EXPECT_GE(Asked("api/stock/mk/00126"), 1u);
    const std::vector<KLineBar>& bars = cell->GetBars();
    // One day of one-minute bars from 09:01 to the close.
    EXPECT_EQ(bars.front().texts[1], "09:01");
    EXPECT_EQ(bars.back().texts[1], "13:30");
    EXPECT_EQ(bars.size(), 270u);
    cell->Close();
    Frame(0.0f);
}

}  // namespace
