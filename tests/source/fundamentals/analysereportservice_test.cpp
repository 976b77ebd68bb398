// The report page against the local stand-in services: the seeded company's
// six lists asked for one after the other, each after the previous reply,
// the tables built from them, and a 401 and a 500 on the way. Time is
// stepped by hand.
#include "support/dataservicefixture.h"

#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "source/fundamentals/analysereportui.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

const char* const kStock = "9902";

// Year and month as YYYYMM, the given number of months before this month in
// Taiwan.
std::string MonthsBefore(int back)
{
    const std::time_t taiwan = std::time(nullptr) + 8 * 3600;
    std::tm day{};
    gmtime_r(&taiwan, &day);
    const int months = (day.tm_year + 1900) * 12 + day.tm_mon - back;
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d", months / 12, months % 12 + 1);
    return text;
}
const std::string kData = "/kez2-api/api/data/";

class AnalyseReportServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        pumpStep = 0.02f;
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        screen = new AnalyseReportUI(frame);
        ASSERT_TRUE(screen->Open(false));
    }

    size_t Sent(const std::string& path) { return services->Requests(path).size(); }
    template <class T = Control>
    T* Widget(const std::string& name) const
    {
        const YRObject* object = screen->GetProject().FindObject(name);
        return object ? dynamic_cast<T*>(object->GetControl()) : nullptr;
    }
    std::string Caption(const char* name) const { return Widget<Label>(name)->Caption; }

    ViewPageframeUI* frame = nullptr;
    AnalyseReportUI* screen = nullptr;
};

TEST_F(AnalyseReportServiceTest, TheListsComeOneAfterTheOtherAndFillTheTables)
{
    frame->SelectStock(kStock);
    ASSERT_EQ(screen->GetSymbol(), kStock);
    screen->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return center->CapitalExpenditureList().Count() > 0; }));
    const std::string paths[] = {
        kData + "BU1-10001a/" + kStock + "/999", kData + "BU25-15026a/" + kStock + "/999",
        kData + "BU1-10011a/" + kStock + "/10",  kData + "BU25-15027a/" + kStock + "/999",
        kData + "BU25-15031a/" + kStock + "/20",
    };
    // Each once, in this order.
    std::vector<std::string> order;
    for (const auto& record : services->Requests(kData + "*"))
        order.push_back(record.path);
    std::vector<std::string> wanted(std::begin(paths), std::end(paths));
    std::vector<std::string> seen;
    for (const std::string& path : order)
        for (const std::string& want : wanted)
            if (path == want)
                seen.push_back(path);
    EXPECT_EQ(seen, wanted);
    EXPECT_EQ(center->PerformanceList().Count(), 30);
    screen->SelectTab(nullptr);
    EXPECT_EQ(screen->GetRows(1).size(), 30u) << "the EPS table of the seeded quarters";
    EXPECT_EQ(screen->GetRows(0).size(), 24u) << "the months of revenue";

    // Held lists are not asked for again.
    for (int i = 0; i < 20; ++i)
        Frame(0.05f);
    for (const std::string& path : paths)
        EXPECT_EQ(Sent(path), 1u) << path;
}

// A listed company's reports as the page reads them: the revenue table's
// year-ago revenue and growth rates follow from its revenue column and the
// summary line is its newest row; the EPS table's four-quarter sums and growth
// follow from its quarters, and so does the EPS summary.
TEST_F(AnalyseReportServiceTest, ACompanysTablesAgreeWithTheirOwnFigures)
{
    const char* const company = "1104";
    frame->SelectStock(company);
    ASSERT_EQ(screen->GetSymbol(), company);
    screen->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return center->CapitalExpenditureList().Count() > 0; }));
    screen->SelectTab(Widget("FuncButton0"));

    const std::vector<ReportRow>& months = screen->GetRows(0);
    ASSERT_EQ(months.size(), 96u);
    // A month's revenue is out in the next month: never this month's, and one
    // of the last three before it.
    EXPECT_LE(months[0].Period, MonthsBefore(1)) << "a month whose revenue is not out yet";
    EXPECT_GE(months[0].Period, MonthsBefore(3));
    for (size_t i = 0; i + 12 < months.size(); ++i) {
        SCOPED_TRACE(months[i].Period);
        const double* v = months[i].Values;
        ASSERT_GT(v[0], 0.0);
        EXPECT_DOUBLE_EQ(v[2], months[i + 12].Values[0]) << "the same month a year before";
        EXPECT_NEAR(v[1], (v[0] / v[2] - 1) * 100, 0.01) << "change on the year";
        EXPECT_NEAR(v[4], (v[0] / months[i + 1].Values[0] - 1) * 100, 0.01) << "change on the month";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.02f", months[0].Values[0]);
    EXPECT_EQ(Caption("Data0Label0").rfind(text, 0), 0u) << Caption("Data0Label0");
    std::snprintf(text, sizeof text, "%.02f%%", months[0].Values[4]);
    EXPECT_EQ(Caption("Data0Label1"), text);
    std::snprintf(text, sizeof text, "%.02f%%", months[0].Values[1]);
    EXPECT_EQ(Caption("Data0Label2"), text);

    const std::vector<ReportRow>& quarters = screen->GetRows(1);
    ASSERT_EQ(quarters.size(), 48u);
    for (size_t i = 0; i + 4 < quarters.size(); ++i) {
        SCOPED_TRACE(quarters[i].Period);
        const double now = quarters[i].Values[0], before = quarters[i + 4].Values[0];
        ASSERT_GT(now, 0.0);
        ASSERT_GT(before, 0.0);
        double four = 0;
        for (size_t k = i; k < i + 4; ++k)
            four += quarters[k].Values[0];
        EXPECT_NEAR(quarters[i].Values[1], four, 1e-6);
        EXPECT_NEAR(quarters[i].Values[2], (now - before) * 100 / before, 0.01) << "EPS change on the year";
    }
    std::snprintf(text, sizeof text, "%.02f", quarters[0].Values[0]);
    EXPECT_EQ(Caption("Data1Label0"), text);
    EXPECT_NEAR(std::atof(Caption("Data1Label1").c_str()), quarters[0].Values[2], 0.011) << Caption("Data1Label1");
}

// The ETF asks for its distributions (120 of them) in the place of the
// quarterly dividends, and shows the dividend tab alone.
TEST_F(AnalyseReportServiceTest, AnEtfAsksForItsHundredAndTwentyDistributions)
{
    const std::string etf = "00951";
    frame->SelectStock(etf);
    ASSERT_EQ(screen->GetSymbol(), etf);
    screen->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return center->CapitalExpenditureList().Count() > 0; }));
    const std::string distributions = kData + "BU1-10028a/" + etf + "/120";
    EXPECT_EQ(Sent(distributions), 1u);
    EXPECT_EQ(Sent(kData + "BU1-10011a/" + etf + "/10"), 0u) << "no quarterly dividends for an ETF";
    EXPECT_EQ(center->ETFDividendList().Count(), 120);
    // After the performance reply, before the revenue request.
    std::vector<std::string> order;
    for (const auto& record : services->Requests(kData + "*"))
        order.push_back(record.path);
    const auto at = [&order](const std::string& path) {
        return std::find(order.begin(), order.end(), path) - order.begin();
    };
    EXPECT_LT(at(kData + "BU25-15026a/" + etf + "/999"), at(distributions));
    EXPECT_LT(at(distributions), at(kData + "BU25-15027a/" + etf + "/999"));
    EXPECT_EQ(screen->GetCurrentTab(), 1);
}

TEST_F(AnalyseReportServiceTest, A401AsksForATokenAndA500StopsTheChain)
{
    const std::string performance = kData + "BU25-15026a/" + kStock + "/999";
    ASSERT_TRUE(services->ScriptReplies(performance, R"([{"status": 401, "body": "{}"}])"));
    frame->SelectStock(kStock);
    const size_t tokens = Sent("/kez2-api/auth");
    screen->SetVisible(true);
    // The token restarts the chain from the candles; the second answer is the
    // real one.
    ASSERT_TRUE(Pump([this] { return center->PerformanceList().Count() > 0; }));
    EXPECT_GE(Sent("/kez2-api/auth"), tokens + 1);

    const std::string revenue = kData + "BU25-15027a/" + kStock + "/999";
    const std::string capex = kData + "BU25-15031a/" + kStock + "/20";
    center->MonthlyRevenueList().Clear();
    center->CapitalExpenditureList().Clear();
    ASSERT_TRUE(services->ScriptReply(revenue, R"({"status": 500, "body": "{}"})"));
    const size_t before = Sent(revenue);
    screen->SetVisible(false);
    screen->SetVisible(true);
    // Asked, and the refusal handed on by the client (a request is unlisted
    // only once its reply is posted); the frames then take it in.
    ASSERT_TRUE(Pump([&] { return Sent(revenue) > before && connection->LiveCount() == 0; }));
    for (int i = 0; i < 40; ++i) {
        Frame(0.05f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Sent(capex), 0u) << "the 500 stopped the chain at the revenue";
}

}  // namespace
