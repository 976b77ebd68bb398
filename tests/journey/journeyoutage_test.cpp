// The real program while the local services go away and come back: the watch
// list keeps its last quotes (never a fall to zero, never "- -") and its
// School digits, shows the quotes as no longer live, and its live values
// return without a restart; the stock page's order book and trade list and
// the index strip's pool stocks stay too, and the trade list takes the new
// trades above the kept ones, each once. A chart page keeps what it drew.
#include "journeychecks.h"
#include "journeyreport.h"
#include "journeysession.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/ui/ui.h"
#include "Vexo/widgets/listbox.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/viewstockui.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"
#include "source/realtime/viewexponentui.h"
#include "source/shell/programpages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Deadlines only: a loaded machine waits longer, never fails sooner.
constexpr double kStartSeconds = 120.0;
constexpr double kSignInSeconds = 60.0;
constexpr double kQuotesSeconds = 60.0;
// How long the services stay away: long enough for every feed to notice.
constexpr double kOutageSeconds = 8.0;
constexpr double kRecoverySeconds = 60.0;
// The stock page frame's page of the K-line chart.
constexpr int kKLinePage = 2;

std::string OutageEnv(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

class JourneyOutage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterProgramPages(); }

    bool SignIn()
    {
        return session.SignInDemo(kStartSeconds, kSignInSeconds, [&] { session.Run(0.5); });
    }

    // The visible watch list's rows that hold a live quote.
    std::vector<const StockInfo*> QuotedRows()
    {
        std::vector<const StockInfo*> rows;
        for (UI* ui : session.VisibleScreens())
            if (auto* list = dynamic_cast<CustomViewStockUI*>(ui))
                for (const auto& row : list->GetRows())
                    if (row->drawn && row->lastPrice > 0 && !row->priceText.empty())
                        rows.push_back(row.get());
        return rows;
    }

    // The stock page's order book and trade list, when shown.
    FivePriceViewUI* Book()
    {
        for (UI* ui : session.VisibleScreens())
            if (auto* book = dynamic_cast<FivePriceViewUI*>(ui))
                return book;
        return nullptr;
    }

    // The trade list's time cells, newest first.
    std::vector<std::string> TradeTimes()
    {
        std::vector<std::string> times;
        FivePriceViewUI* book = Book();
        if (!book || !book->GetDetailList())
            return times;
        const std::vector<std::string>& items = book->GetDetailList()->Items;
        for (size_t i = 0; i + FivePriceViewUI::kColumns <= items.size(); i += FivePriceViewUI::kColumns)
            times.push_back(items[i]);
        return times;
    }

    // The rows of the trade list that repeat an earlier row, as text.
    std::string RepeatedTrades()
    {
        FivePriceViewUI* book = Book();
        if (!book || !book->GetDetailList())
            return "";
        const std::vector<std::string>& items = book->GetDetailList()->Items;
        std::set<std::vector<std::string>> seen;
        std::string repeated;
        for (size_t i = 0; i + FivePriceViewUI::kColumns <= items.size(); i += FivePriceViewUI::kColumns) {
            std::vector<std::string> row(items.begin() + static_cast<long>(i),
                                         items.begin() + static_cast<long>(i) + FivePriceViewUI::kColumns);
            if (seen.insert(row).second)
                continue;
            repeated += "row " + std::to_string(i / FivePriceViewUI::kColumns) + ":";
            for (const std::string& cell : row)
                repeated += " [" + cell + "]";
            repeated += "\n";
        }
        return repeated;
    }

    size_t PoolStocks()
    {
        for (UI* ui : session.VisibleScreens())
            if (auto* strip = dynamic_cast<ViewExponentUI*>(ui))
                return strip->GetPoolItems().size();
        return 0;
    }

    // The watch-list rows' School watch and battery digits, by code.
    std::map<std::string, std::string> SchoolDigits()
    {
        std::map<std::string, std::string> digits;
        for (const StockInfo* row : QuotedRows())
            if (auto* signal = dynamic_cast<const ViewStockUI::MyStockInfo*>(row))
                if (!signal->watchText.empty() || !signal->batteryText.empty())
                    digits[row->code] = signal->watchText + " " + signal->batteryText;
        return digits;
    }

    static std::vector<std::string> Codes(const std::map<std::string, std::string>& digits)
    {
        std::vector<std::string> codes;
        for (const auto& entry : digits)
            codes.push_back(entry.first);
        return codes;
    }

    // Whether there are quoted rows and every one is live.
    bool LiveRows()
    {
        const std::vector<const StockInfo*> rows = QuotedRows();
        if (rows.empty())
            return false;
        for (const StockInfo* row : rows)
            if (row->stale)
                return false;
        return true;
    }

    // Waits until every quoted row shows it is no longer live.
    bool RowsNoticeTheLoss()
    {
        return session.RunUntil(
            [&] {
                const std::vector<const StockInfo*> rows = QuotedRows();
                if (rows.empty())
                    return false;
                for (const StockInfo* row : rows)
                    if (!row->stale)
                        return false;
                return true;
            },
            kRecoverySeconds);
    }

    // The stock page's K-line tab, clicked; false when there is none.
    bool ShowKLinePage()
    {
        for (UI* ui : session.VisibleScreens()) {
            auto* frame = dynamic_cast<ViewPageframeUI*>(ui);
            for (int i = 0; frame && i < frame->GetPageButtonCount(); ++i) {
                Control* button = frame->GetPageButton(i);
                if (frame->GetPageOfButton(i) != kKLinePage || !button || !button->Visible)
                    continue;
                session.Click(button);
                return true;
            }
        }
        return false;
    }

    static int NoData(const JourneyShot& shot)
    {
        int n = 0;
        for (const JourneyFinding& finding : shot.findings)
            n += finding.kind == "nodata";
        return n;
    }

    JourneyShot& Shot(const std::string& name)
    {
        JourneyShot& shot = report->Add(run, TakeShot(session, name, report->PicturePath(run, name)));
        std::printf("journey: %s %s %s\n", run.c_str(), name.c_str(), shot.screens.c_str());
        std::fflush(stdout);
        return shot;
    }

    static int Drawn(const JourneyShot& shot, const std::string& text)
    {
        int n = 0;
        for (const ShapeDisplay::DrawnText& t : shot.texts)
            n += t.text.find(text) != std::string::npos;
        return n;
    }

    // The stock page's School panel, when shown.
    SchoolRealtimePanelUI* SchoolPanel()
    {
        for (UI* ui : session.VisibleScreens())
            if (auto* panel = dynamic_cast<SchoolRealtimePanelUI*>(ui))
                return panel;
        return nullptr;
    }

    // The School panel's net buying of the day, as drawn; empty without the panel.
    std::string NetBuying()
    {
        SchoolRealtimePanelUI* panel = SchoolPanel();
        return panel ? panel->GetInfoRow(4).text : std::string();
    }

    // The services' market stands still at the program's present moment:
    // no quote moves, and a feed subscribed meanwhile gets that moment's
    // messages once.
    void HoldMarket()
    {
        tm now{};
        TimeUtil::NowTaiwan(now);
        char body[96];
        std::snprintf(body, sizeof body, "{\"now\": \"%04d/%02d/%02d %02d:%02d:%02d\", \"held\": true}",
                      now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
        std::string reply;
        EXPECT_EQ(session.Services().Control("POST", "market/clock", body, reply), 200) << reply;
    }

    JourneySession session;
    std::unique_ptr<JourneyReport> report =
        std::make_unique<JourneyReport>(OutageEnv("MORV_JOURNEY_OUTAGE_REPORT", MORV_BINARY_DIR "/journey-outage"));
    std::string run = "outage";
};

TEST_F(JourneyOutage, TheWatchListKeepsItsLastQuotesWhileTheServicesAreAway)
{
    // During the session, so the watch list's quotes are live.
    session.SetMarketTime(JourneyTradingDayAt(10, 30));
    std::string error;
    ASSERT_TRUE(session.Start(1920, 1080, 0, 0, error)) << error;
    ASSERT_TRUE(SignIn()) << "the demo account did not sign in";
    ASSERT_TRUE(session.RunUntil([&] { return QuotedRows().size() >= 3; }, kQuotesSeconds))
        << "the watch list showed no live quotes";
    const auto signedIn = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.RunUntil(
        [&] {
            FivePriceViewUI* book = Book();
            return book && !book->GetBidLevels().empty() && book->GetDetailList() &&
                   !book->GetDetailList()->Items.empty();
        },
        kQuotesSeconds))
        << "the stock page's order book or trade list never filled";
    std::printf("journey: book after %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - signedIn).count());
    session.Run(1.0);
    const JourneyShot live = Shot("live");

    // The services go away. Each row keeps what it showed last.
    std::map<const StockInfo*, std::string> before;
    for (const StockInfo* row : QuotedRows())
        before[row] = row->priceText;
    const std::map<std::string, std::string> digitsLive = SchoolDigits();
    const size_t poolStocks = PoolStocks();
    const std::vector<std::string> trades = TradeTimes();
    const size_t bids = Book()->GetBidLevels().size();
    session.StopServices();
    // Every quoted row notices (its feed tells it), then some time passes.
    ASSERT_TRUE(RowsNoticeTheLoss()) << "the rows were never shown as no longer live";
    // The School's figures move while its feed is live, up to the loss:
    // every row that had its digits keeps them, as the feed last told them.
    const std::map<std::string, std::string> digits = SchoolDigits();
    EXPECT_EQ(Codes(digits), Codes(digitsLive)) << "rows lost their School digits with the services";
    session.Run(kOutageSeconds);
    const JourneyShot away = Shot("services-away");
    // The stock page's book (greyed) and trades, the pool stocks and the
    // School digits stay as they were.
    ASSERT_NE(Book(), nullptr);
    EXPECT_EQ(TradeTimes(), trades) << "the trade list lost its rows";
    EXPECT_GT(Drawn(away, trades.front()), 0) << trades.front() << " is not on the screen";
    EXPECT_EQ(Book()->GetBidLevels().size(), bids) << "the order book lost its levels";
    EXPECT_TRUE(Book()->IsBookStale()) << "the order book looks live";
    EXPECT_EQ(PoolStocks(), poolStocks) << "the index strip lost its pool stocks";
    EXPECT_EQ(SchoolDigits(), digits) << "rows lost their School digits";
    const std::vector<const StockInfo*> kept = QuotedRows();
    EXPECT_EQ(kept.size(), before.size()) << "rows lost their quotes";
    for (const StockInfo* row : kept) {
        SCOPED_TRACE(row->code);
        ASSERT_TRUE(before.count(row));
        EXPECT_TRUE(row->stale);
        EXPECT_EQ(row->color, StockInfo::kStaleColor) << "the user cannot tell the quote is not live";
        EXPECT_GT(row->lastPrice, 0.0);
        EXPECT_FALSE(row->priceText.empty());
        EXPECT_GT(Drawn(away, row->priceText), 0) << row->priceText << " is not on the screen";
    }
    EXPECT_EQ(Drawn(away, "-100.00"), 0) << "a row shows a fall to zero";
    EXPECT_LE(Drawn(away, "- -"), Drawn(live, "- -")) << "values became \"- -\"";

    // They come back on the same port: live values return, no restart.
    ASSERT_TRUE(session.RestartServices(error)) << error;
    const auto restarted = std::chrono::steady_clock::now();
    // Reported, not checked: how long a user waits for live values, noted
    // at the first look that sees them (the checks below pause on their own).
    double quotesBack = -1.0;
    double tradesBack = -1.0;
    const auto noteRecovery = [&] {
        const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count();
        if (quotesBack < 0.0 && LiveRows())
            quotesBack = since;
        if (tradesBack < 0.0 && Book() && Book()->GetCarriedRows() == 0 && !TradeTimes().empty())
            tradesBack = since;
    };
    ASSERT_TRUE(session.RunUntil(
        [&] {
            noteRecovery();
            return LiveRows();
        },
        kRecoverySeconds))
        << "live quotes did not come back";
    std::printf("journey: live quotes back %.1f s after the services\n", quotesBack);
    // New trades join the top of the kept ones, none listed twice.
    ASSERT_TRUE(session.RunUntil(
        [&] {
            noteRecovery();
            const std::vector<std::string> now = TradeTimes();
            return !now.empty() && now.front() > trades.front() && Book() && !Book()->IsBookStale();
        },
        kRecoverySeconds))
        << "no new trade joined the list, or the book stayed grey";
    session.Run(1.0);
    const JourneyShot back = Shot("services-back");
    EXPECT_EQ(Drawn(back, "-100.00"), 0);
    const std::vector<std::string> joined = TradeTimes();
    EXPECT_NE(std::find(joined.begin(), joined.end(), trades.front()), joined.end())
        << "the kept trades went when new ones came";
    EXPECT_EQ(RepeatedTrades(), "") << "a trade is listed twice";
    // The day's list comes again (the restarted services ask for a new
    // token first): the whole day, the outage's trades included, once each.
    EXPECT_TRUE(session.RunUntil(
        [&] {
            noteRecovery();
            return Book() && Book()->GetCarriedRows() == 0;
        },
        kRecoverySeconds))
        << "the day's trades were not listed again";
    std::printf("journey: the day's trades listed again %.1f s after the services\n", tradesBack);
    const std::vector<std::string> day = TradeTimes();
    EXPECT_NE(std::find(day.begin(), day.end(), trades.back()), day.end()) << "the day's first trades are missing";
    EXPECT_EQ(RepeatedTrades(), "") << "a trade is listed twice";

    // A chart page through an outage: the K-line page keeps what it drew.
    ASSERT_TRUE(ShowKLinePage()) << "no K-line tab to click";
    session.RunUntil([&] { return NoData(TakeShot(session, "", "")) == 0; }, kQuotesSeconds);
    const JourneyShot chart = Shot("kline-live");
    session.StopServices();
    ASSERT_TRUE(RowsNoticeTheLoss()) << "the rows were never shown as no longer live";
    session.Run(kOutageSeconds);
    const JourneyShot chartAway = Shot("kline-services-away");
    EXPECT_LE(NoData(chartAway), NoData(chart)) << "the K-line page lost its data";
    ASSERT_TRUE(report->Write());
    std::printf("journey: report in %s/report.html\n", report->Folder().c_str());
}

// The School panel's net buying on the stock page, frame by frame from the
// first, while the market's clock stands (no quote moves): never a net of 0
// in place of the figure not yet told, the figure once the feed tells it,
// kept while the services are away, and there again once they are back.
TEST_F(JourneyOutage, TheSchoolPanelsNetBuyingIsNeverAZeroInPlaceOfTheFigure)
{
    run = "outage-school";
    session.SetMarketTime(JourneyTradingDayAt(10, 30));
    std::string error;
    ASSERT_TRUE(session.Start(1280, 800, 0, 0, error)) << error;
    ASSERT_TRUE(SignIn()) << "the demo account did not sign in";
    HoldMarket();
    const std::string unit = StringPreset::GetString(38);
    const std::string zero = "0.00" + unit;
    ASSERT_FALSE(unit.empty());
    std::vector<std::string> zeros;
    // Every frame's figure: a net of 0 is noted with the moment it was seen.
    const auto figure = [&](const char* when) {
        const std::string text = NetBuying();
        if (text == zero)
            zeros.push_back(when);
        return text.size() > unit.size() && text.compare(text.size() - unit.size(), unit.size(), unit) == 0 &&
               text != zero;
    };
    ASSERT_TRUE(session.RunUntil([&] { return figure("before the figure came"); }, kQuotesSeconds))
        << "the School panel's net buying never came: " << NetBuying();
    const std::string told = NetBuying();
    Shot("school-live");

    session.StopServices();
    ASSERT_TRUE(RowsNoticeTheLoss()) << "the rows were never shown as no longer live";
    session.RunUntil([&] { return figure("while the services were away") && false; }, kOutageSeconds);
    EXPECT_EQ(NetBuying(), told) << "the figure went with the services";
    Shot("school-services-away");

    ASSERT_TRUE(session.RestartServices(error)) << error;
    HoldMarket();
    ASSERT_TRUE(session.RunUntil(
        [&] {
            figure("after the services came back");
            return LiveRows();
        },
        kRecoverySeconds))
        << "live quotes did not come back";
    EXPECT_TRUE(session.RunUntil([&] { return figure("after the services came back"); }, kRecoverySeconds))
        << "the net buying did not come back: " << NetBuying();
    session.Run(1.0);
    figure("after the services came back");
    Shot("school-services-back");
    EXPECT_TRUE(zeros.empty()) << "a net of 0 stood for the figure " << zeros.size() << " frames, first "
                               << (zeros.empty() ? "" : zeros.front());
    ASSERT_TRUE(report->Write());
}

}  // namespace
