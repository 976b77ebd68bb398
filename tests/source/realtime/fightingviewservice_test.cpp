// The fighting page against the local stand-in services: the requests it
// sends (the base's candles, then the 3-minute and the 5-minute history a
// frame apart), the series, levels and wind built from the replies, and the
// wind effect on the stand-in's outstanding minute. Time is stepped by hand.
#include "support/dataservicefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "platform/httpexchange.h"
#include "source/frame/windblowscene.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/klinebar.h"
#include "source/market/stockinfo.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/realtime/fightingviewui.h"
#include "support/taiwantime.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The stand-in's fighting day is a listed stock's: one its stock table lists.
constexpr char kStock[] = "1194";

class FightingServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.02f;
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        stocks = std::make_unique<BrisvaneStockStomp>();
    }
    void TearDownClients() override { stocks.reset(); }

    // The stand-in's morning ending on an outstanding minute `age` seconds
    // before the clock, handed to the stock feed and the page frame.
    void OpenDay(int hour, int minute, int second, int age)
    {
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, hour, minute, second));
        char body[128];
        std::snprintf(body, sizeof body, R"({"symbol":"%s","now":"2026/12/11 %02d:%02d:%02d","age":%d})", kStock, hour,
                      minute, second, age);
        std::string reply;
        ASSERT_EQ(services->Control("POST", "fighting/day", body, reply), 200) << reply;
        MarkupNode root;
        ASSERT_TRUE(JsonDocument(&root).Parse(reply)) << reply;
        MarkupNode* feed = root.FindChild("feed");
        ASSERT_NE(feed, nullptr);
        auto body_of = [feed](const char* name) {
            MarkupNode* message = feed->FindChild(name);
            MarkupNode* text = message ? message->FindChild("body") : nullptr;
            return text ? text->Value() : std::string();
        };
        auto made = std::make_unique<BrisvaneStock>();
        BrisvaneStock* stock = made.get();
        made->SetKey(std::string("sub-") + kStock);
        stocks->AddSubscription(kStock, std::move(made));
        ASSERT_TRUE(stock->ParseBody(body_of("quote")));
        stock->SetMatchPayload(body_of("matches"));
        stock->MergeMatches();
        std::string bars;
        ASSERT_EQ(GetText(std::string("/kez2-api/api/stock/mk/") + kStock, bars), 200);
        stock->SetMinuteKBarsText("{\"kbars\":" + bars + "}");

        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SelectStock(kStock);
        if (StockInfo* info = frame->GetStock()) {
            info->referencePrice = 600;
            info->limitUpPrice = 660;
            info->limitDownPrice = 540;
            info->dayHigh = 604;
            info->dayLow = 596;
            info->bars.assign(1, KLineBar());
            info->bars.front().open = 600;
            info->barsLoaded = true;
        }
        frame->LoadKBars();
        page = new FightingViewUI(frame);
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(1440, 900);
    }
    int GetText(const std::string& path, std::string& out)
    {
        HttpExchange::Request request;
        request.url = services->Url(path);
        request.timeouts.connectMs = 60000;
        request.timeouts.stallMs = 90000;
        HttpExchange::Reply answer;
        if (!HttpExchange::Perform(request, answer))
            return 0;
        out.assign(answer.body.begin(), answer.body.end());
        return answer.status;
    }
    std::vector<std::string> HistoryAndCandleRequests() const
    {
        std::vector<std::string> out;
        for (const StandinServer::Record& r : services->Requests())
            if (r.path.find("mkRecently") != std::string::npos || r.path.find("BU1-10001a") != std::string::npos)
                out.push_back(r.path.substr(r.path.find("/api/") + 1));
        return out;
    }

    std::unique_ptr<BrisvaneStockStomp> stocks;
    ViewPageframeUI* frame = nullptr;
    FightingViewUI* page = nullptr;
};

TEST_F(FightingServiceTest, TheHistoriesFollowTheCandlesAndFillTheSeriesLevelsAndWind)
{
    OpenDay(10, 0, 50, 50);
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] {
        return !page->GetSeries(0).empty() && !page->GetSeries(1).empty() && page->GetLevel(2).value > 0.0f;
    }));
    // Workers send them, so they may reach the server in any order; each goes once.
    std::vector<std::string> sent = HistoryAndCandleRequests();
    std::sort(sent.begin(), sent.end());
    const std::string code = kStock;
    const std::vector<std::string> expected = {"api/data/BU1-10001a/" + code + "/999",
                                               "api/stock/mkRecently/3/" + code + "/2",
                                               "api/stock/mkRecently/5/" + code + "/2"};
    EXPECT_EQ(sent, expected);
    for (const StandinServer::Record& r : services->Requests()) {
        if (r.path.find("mkRecently") != std::string::npos) {
            EXPECT_EQ(r.Header("Authorization"), "Bearer " + GameCenter::GetToken());
        }
    }

    // The day: 61 minutes to 10:00; the previous day's bars lie before 09:00.
    ASSERT_EQ(page->GetRecords().size(), 61u);
    const std::vector<FightingViewUI::SeriesBar>& ma3 = page->GetSeries(0);
    EXPECT_LT(ma3.front().seconds, 0);
    const auto today = std::find_if(ma3.begin(), ma3.end(), [](const FightingViewUI::SeriesBar& b) { return b.seconds >= 0; });
    ASSERT_NE(today, ma3.end());
    EXPECT_EQ(today->seconds, 0);
    EXPECT_GT(today->value, 0.0f) << "earlier bars give even the day's first bar an average";
    EXPECT_EQ(ma3.back().seconds, 57 * 60);
    // The outstanding minute stands out on both panels and blew once.
    const FightingViewUI::WindMinute& last = page->GetWindMinutes().back();
    EXPECT_EQ(last.power, 400);
    EXPECT_EQ(last.speed, 20);  // twenty trades on the first side
    EXPECT_TRUE(last.outstandingPower);
    EXPECT_TRUE(last.outstandingSpeed);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_TRUE(page->GetEffect(n)->IsActive()) << n;
        EXPECT_EQ(page->GetLastBlow(n), 3600) << n;
    }
    // 121 candles before the day: the levels stand above and below the last close.
    const float close = page->GetRecords().back().close;
    EXPECT_GT(page->GetLevel(2).value, close);
    EXPECT_LT(page->GetLevel(3).value, close);

    // A minute on, each history is asked for again, a frame apart.
    const size_t before = services->Requests().size();
    Frame(60.0f);
    Frame(0.02f);
    ASSERT_TRUE(Pump([this] { return HistoryAndCandleRequests().size() >= 5; }));
    std::vector<std::string> again = HistoryAndCandleRequests();
    ASSERT_EQ(again.size(), 5u);
    std::sort(again.begin() + 3, again.end());
    EXPECT_EQ(again[3], expected[1]);
    EXPECT_EQ(again[4], expected[2]);
    EXPECT_GT(services->Requests().size(), before);
}

TEST_F(FightingServiceTest, AnOutstandingMinuteSeventySecondsOldNeverBlows)
{
    OpenDay(10, 1, 10, 70);
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetSeries(1).empty(); }));
    ASSERT_EQ(page->GetRecords().size(), 61u);
    EXPECT_TRUE(page->GetWindMinutes().back().outstandingPower);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_FALSE(page->GetEffect(n)->IsActive()) << n;
        EXPECT_EQ(page->GetLastBlow(n), 0) << n;
    }
}

}  // namespace
