// The real program while the local services go away and come back: the watch
// list keeps its last quotes (never a fall to zero, never "- -"), shows them
// as no longer live, and its live values return without a restart.
#include "journeychecks.h"
#include "journeyreport.h"
#include "journeysession.h"

#include "Vexo/ui/ui.h"
#include "source/lists/customviewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/stockinfo.h"
#include "source/shell/programpages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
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

// Today's Taiwan time at hh:mm when today is a weekday there, else the
// Friday before: seconds since 1970, UTC.
int64_t OutageTradingDayAt(int hour, int minute)
{
    const int64_t taiwanOffset = 8 * 3600;
    int64_t day = (static_cast<int64_t>(time(nullptr)) + taiwanOffset) / 86400;
    const int weekday = static_cast<int>((day + 4) % 7);  // 0 on Sundays
    if (weekday == 0)
        day -= 2;
    else if (weekday == 6)
        day -= 1;
    return day * 86400 + hour * 3600 + minute * 60 - taiwanOffset;
}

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
        if (!session.RunUntil([&] { return session.FindScreen("LoginUI") != nullptr; }, kStartSeconds))
            return false;
        session.Run(0.5);
        UI* login = session.FindScreen("LoginUI");
        session.Click(JourneySession::Named(login, "PhoneEdit"));
        session.Type("demo01");
        session.Click(JourneySession::Named(login, "CodeEdit"));
        session.Type("secret88");
        session.Click(JourneySession::Named(login, "ConfirmButton"));
        return session.RunUntil(
            [&] { return GameCenter::GetLoginState() == 2 && session.FindScreen("MainFrameUI") != nullptr; },
            kSignInSeconds);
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

    JourneySession session;
    std::unique_ptr<JourneyReport> report =
        std::make_unique<JourneyReport>(OutageEnv("MORV_JOURNEY_OUTAGE_REPORT", MORV_BINARY_DIR "/journey-outage"));
    std::string run = "outage";
};

TEST_F(JourneyOutage, TheWatchListKeepsItsLastQuotesWhileTheServicesAreAway)
{
    // During the session, so the watch list's quotes are live.
    session.SetMarketTime(OutageTradingDayAt(10, 30));
    std::string error;
    ASSERT_TRUE(session.Start(1920, 1080, 0, 0, error)) << error;
    ASSERT_TRUE(SignIn()) << "the demo account did not sign in";
    ASSERT_TRUE(session.RunUntil([&] { return QuotedRows().size() >= 3; }, kQuotesSeconds))
        << "the watch list showed no live quotes";
    session.Run(1.0);
    const JourneyShot live = Shot("live");

    // The services go away. Each row keeps what it showed last.
    std::map<const StockInfo*, std::string> before;
    for (const StockInfo* row : QuotedRows())
        before[row] = row->priceText;
    session.StopServices();
    // Every quoted row notices (its feed tells it), then some time passes.
    ASSERT_TRUE(session.RunUntil(
        [&] {
            const std::vector<const StockInfo*> rows = QuotedRows();
            if (rows.empty())
                return false;
            for (const StockInfo* row : rows)
                if (!row->stale)
                    return false;
            return true;
        },
        kRecoverySeconds))
        << "the rows were never shown as no longer live";
    session.Run(kOutageSeconds);
    const JourneyShot away = Shot("services-away");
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
    ASSERT_TRUE(session.RunUntil(
        [&] {
            const std::vector<const StockInfo*> rows = QuotedRows();
            if (rows.empty())
                return false;
            for (const StockInfo* row : rows)
                if (row->stale)
                    return false;
            return true;
        },
        kRecoverySeconds))
        << "live quotes did not come back";
    // Reported, not checked: how long a user waits for live values.
    std::printf("journey: live quotes back %.1f s after the services\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count());
    session.Run(1.0);
    const JourneyShot back = Shot("services-back");
    EXPECT_EQ(Drawn(back, "-100.00"), 0);
    ASSERT_TRUE(report->Write());
    std::printf("journey: report in %s/report.html\n", report->Folder().c_str());
}

}  // namespace
