// The market minute page against the stand-in's feeds over wss and its data
// service: a whole day of index rows (with the closing auction's rows, a late
// row and rows cut short) and the futures sessions' minute bars, each with
// the minute histories and the daily candles the page asks for.
#include "../net/indexfeedsfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/widgets/listbox.h"
#include "source/charts/marketbigkui.h"
#include "source/market/eventtagpreset.h"
#include "source/market/presettables.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "support/taiwantime.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

class MarketBigKServiceTest : public IndexFeedsFixture {
protected:
    void SetUp() override
    {
        IndexFeedsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EventTagPreset::Table().Clear();
        ASSERT_TRUE(LoadEventTagPresets());
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 14, 10, 0));
        ASSERT_TRUE(FeedControl(services).Post("market", R"({"enabled": true, "rate": 10, "day": "20261211"})"));
    }
    void TearDownClients() override
    {
        FeedControl(services).Post("reset", "{}");
        IndexFeedsFixture::TearDownClients();
    }
    void TearDown() override
    {
        IndexFeedsFixture::TearDown();
        EventTagPreset::Table().Clear();
    }

    MarketBigKUI* Show(int kind)
    {
        auto* page = new MarketBigKUI(kind);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1920, 1080);
        page->SetVisible(true);
        return page;
    }
    // Frames of 50 ms, with the feed clients ticked, until the condition holds.
    bool FeedPump(const std::function<bool()>& condition)
    {
        return PumpWithFeeds({indexes.get(), futures.get()}, [this] { Frame(0.05f); }, condition);
    }
    // The requests whose path holds `path`, once the first of them has come
    // in: the page sends them one after another on connections of their own,
    // so on a loaded machine an earlier one can arrive after a later one's
    // reply, which the test waited for, is in.
    size_t Asked(const std::string& path) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            size_t n = 0;
            for (const StandinServer::Record& r : services->Requests())
                n += r.path.find(path) != std::string::npos;
            if (n > 0 || std::chrono::steady_clock::now() > deadline)
                return n;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

};

TEST_F(MarketBigKServiceTest, BothIndexesBuildTheirDayFromTheFeedsRows)
{
    struct Case {
        int kind;
        const char* symbol;
    } cases[] = {{0, "TAIEX"}, {1, "TPEX"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        MarketBigKUI* page = Show(c.kind);
        ASSERT_EQ(page->GetSymbol(), c.symbol);
        // 09:00:00 .. 13:30:00 every five seconds, then 13:30:05.
        ASSERT_TRUE(FeedPump([&] { return page->GetMinutes().size() == 271 && !page->GetSeries(0).empty() &&
                                          !page->GetSeries(1).empty(); }));
        const auto& raw = page->GetRawRecords();
        // Of 3,244 rows: eight cut short are skipped, 13:31 folds into the
        // last record and the late 14:00 row is dropped.
        EXPECT_EQ(raw.size(), 3244u - 8u - 2u);
        EXPECT_EQ(raw.front().time, "09:00:00");
        EXPECT_EQ(raw.back().time, "13:30:05");
        EXPECT_EQ(page->GetMinutes().back().seconds, 16200);
        for (const auto& record : raw)
            ASSERT_NE(record.time, "14:00:00");
        // The trade list, newest first, from the folded record on.
        ASSERT_GE(page->GetMatchList()->Items.size(), 4u);
        EXPECT_EQ(page->GetMatchList()->Items[0], "13:30:05");
        EXPECT_GT(page->GetReferencePrice(), 0.0);
        // Candles once, then the 3- and the 5-minute histories of two days.
        EXPECT_EQ(Asked(std::string("api/stock/mkRecently/3/") + c.symbol + "/2"), 1u);
        EXPECT_EQ(Asked(std::string("api/stock/mkRecently/5/") + c.symbol + "/2"), 1u);
        EXPECT_GE(Asked(std::string("/") + c.symbol + "/999"), 1u);
        page->SetVisible(false);
    }
}

TEST_F(MarketBigKServiceTest, TheFuturesSessionsComeFromTheFirstBarsAndTheirHistories)
{
    struct Case {
        int kind;
        size_t minutes;
        const char* history;
        const char* lastTime;
    } cases[] = {
        {2, 300, "api/futures/txfMkHistory/", "13:44"},
        {3, 840, "api/futures/txfMkAfterHoursHistory/", "04:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MarketBigKUI* page = Show(c.kind);
        ASSERT_TRUE(FeedPump([&] { return page->GetMinutes().size() >= c.minutes && !page->GetSeries(1).empty(); }));
        EXPECT_EQ(page->GetMinutes().size(), c.minutes);
        EXPECT_EQ(page->GetMinutes().back().time, c.lastTime);
        EXPECT_EQ(page->GetMinutes().back().seconds, static_cast<int>(c.minutes - 1) * 60);
        if (c.kind == 3) {
            // The night runs across midnight into the next day's date.
            EXPECT_EQ(page->GetMinutes().front().dateTime, "20261211");
            EXPECT_EQ(page->GetMinutes().back().dateTime, "20261212");
        }
        EXPECT_EQ(Asked(std::string(c.history) + "3"), 1u);
        EXPECT_EQ(Asked(std::string(c.history) + "5"), 1u);
        // The futures reference from the quotes' bull/bear/reference prices: the
        // close of the session before, a whole point near where this one opened.
        ASSERT_TRUE(FeedPump([&] { return page->GetReferencePrice() > 0; }));
        const double reference = page->GetReferencePrice();
        EXPECT_DOUBLE_EQ(reference, std::round(reference));
        EXPECT_NEAR(reference, page->GetMinutes().front().open, 0.01 * page->GetMinutes().front().open);
        page->SetVisible(false);
    }
}

}  // namespace
