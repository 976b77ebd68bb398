// The institutional investors page against the local stand-in services: the
// request chain of an empty data service (candles, then the institutional
// rows), the weekly candles, and the rows built from the replies. Time is
// stepped by hand.
#include "flowservicefixture.h"

#include "Vexo/widgets/listbox.h"
#include "source/flow/analyselegalui.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using AnalyseLegalServiceTest = FlowServiceTest<AnalyseLegalUI, kListedStock>;

TEST_F(AnalyseLegalServiceTest, AnEmptyServiceAsksForCandlesThenInstitutionalRows)
{
    ASSERT_NO_FATAL_FAILURE(ExpectCandlesThenInstitutionalRows());

    // Weekly candles are asked for once; the institutional list is held.
    page->OnDateButtonClick(page->GetWidget("DateButton1"));
    ASSERT_TRUE(Pump([this] { return center->CandleList(GameCenter::kCandleWeek).Count() > 0 && !page->GetRows().empty(); }));
    const std::vector<StandinServer::Record> after = DataRequests();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[2].path.find("api/data/BU1-12181a/1194/999"), std::string::npos) << after[2].path;
}

// The net of the three groups summed over the daily institutional rows after
// `after` up to `last` (date keys); false when the rows do not reach back.
bool SumDailyGroups(GameCenter* center, const std::string& after, const std::string& last, int64_t sums[3])
{
    sums[0] = sums[1] = sums[2] = 0;
    GCArray<GameCenter::CorporateData>& list = center->CorporateList();
    bool reachesBack = false;
    for (int i = 0; i < list.Count(); ++i) {
        RefPtr<GameCenter::CorporateData> day = list.Get(static_cast<uint32_t>(i));
        if (!day)
            continue;
        if (day->key <= after)
            reachesBack = true;
        if (day->key <= after || day->key > last)
            continue;
        sums[0] += day->value5;
        sums[1] += day->value12;
        sums[2] += day->value19;
    }
    return reachesBack;
}

TEST_F(AnalyseLegalServiceTest, PeriodRowsAndTablesCarryTheServiceFigures)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty() && center->CorporateList().Count() > 0; }));
    // Daily: the newest rows have institutional rows of the same day.
    const std::vector<AnalyseLegalUI::FlowRow>& daily = page->GetRows();
    ASSERT_GT(daily.size(), 60u);
    int withFigures = 0;
    for (size_t i = daily.size() - 60; i < daily.size(); ++i)
        withFigures += daily[i].group[0] != 0 || daily[i].group[1] != 0 || daily[i].group[2] != 0;
    EXPECT_GE(withFigures, 58);

    struct Case {
        int button;
        int list;
    };
    const Case cases[] = {{1, GameCenter::kCandleWeek}, {2, GameCenter::kCandleMonth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        char name[32];
        std::snprintf(name, sizeof name, "DateButton%d", c.button);
        page->OnDateButtonClick(page->GetWidget(name));
        // Rebuilt from the period's candles: same count and the same oldest row.
        ASSERT_TRUE(Pump([&] {
            GCArray<GameCenter::CandleChartData>& list = center->CandleList(c.list);
            const std::vector<AnalyseLegalUI::FlowRow>& rows = page->GetRows();
            return list.Count() > 0 && rows.size() == static_cast<size_t>(list.Count()) &&
                   rows.front().open == list.Get(0)->open && rows.front().close == list.Get(0)->close;
        }));
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(c.list);
        const std::vector<AnalyseLegalUI::FlowRow>& rows = page->GetRows();
        int checked = 0;
        for (int i = 1; i < candles.Count(); ++i) {
            int64_t sums[3];
            const std::string after = candles.Get(static_cast<uint32_t>(i - 1))->key;
            if (!SumDailyGroups(center.get(), after, candles.Get(static_cast<uint32_t>(i))->key, sums))
                continue;
            for (int g = 0; g < 3; ++g)
                EXPECT_EQ(rows[static_cast<size_t>(i)].group[g], sums[g]) << i << " " << g;
            ++checked;
        }
        EXPECT_GE(checked, c.button == 1 ? 20 : 4);
        // The table lists the newest period first, its three groups and their sum.
        const std::vector<std::string>& items = page->GetDetailList()->Items;
        ASSERT_EQ(items.size(), rows.size() * AnalyseLegalUI::kColumns);
        const AnalyseLegalUI::FlowRow& newest = rows.back();
        EXPECT_EQ(items[0], newest.shortDate);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(items[static_cast<size_t>(1 + g)], StringPreset::GetString(10, newest.group[g]));
        EXPECT_EQ(items[4], StringPreset::GetString(10, newest.group[0] + newest.group[1] + newest.group[2]));
    }
}

// A refused candle request asks for a new token; the refused request goes
// again with it and the token's arrival starts the chain again, which
// completes with the new token.
TEST_F(AnalyseLegalServiceTest, ACandleRefusalAsksForATokenAndTheChainCompletes)
{
    ASSERT_TRUE(services->ScriptReplies("/kez2-api/api/data/BU1-10001a/1194/999", R"([{"status": 401, "body": "{}"}])"));
    const size_t authBefore = services->Requests("/kez2-api/auth").size();
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    EXPECT_EQ(services->Requests("/kez2-api/auth").size(), authBefore + 1);
    const std::vector<StandinServer::Record> sent = DataRequests();
    // The repeat's reply and the restarted chain may each complete it.
    ASSERT_GE(sent.size(), 3u);
    ASSERT_LE(sent.size(), 5u);
    EXPECT_NE(sent[0].path.find("BU1-10001a"), std::string::npos) << sent[0].path;
    EXPECT_EQ(sent[0].status, 401);
    size_t candles = 0;
    size_t corporate = 0;
    for (size_t i = 1; i < sent.size(); ++i) {
        SCOPED_TRACE(sent[i].path);
        candles += sent[i].path.find("BU1-10001a") != std::string::npos;
        corporate += sent[i].path.find("BU1-10002a") != std::string::npos;
        EXPECT_EQ(sent[i].Header("Authorization"), "Bearer " + GameCenter::GetToken());
    }
    EXPECT_EQ(candles + corporate, sent.size() - 1);
    EXPECT_GE(corporate, 1u);
    EXPECT_LE(candles, 2u);
    EXPECT_LE(corporate, 2u);
    EXPECT_GT(page->GetRows().size(), 30u);
}

// The daily list counts as held above 30 rows; the institutional list as
// soon as it has one.
TEST_F(AnalyseLegalServiceTest, HeldListsAreNotAskedForAgain)
{
    struct Case {
        int dailyRows;
        size_t requests;
        bool refilled;
    } const cases[] = {{31, 0, false}, {30, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dailyRows);
        page->SetVisible(false);
        ASSERT_TRUE(services->Clear());
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        candles.Clear();
        for (int i = 0; i < c.dailyRows; ++i) {
            auto* item = new GameCenter::CandleChartData;
            char key[24];
            std::snprintf(key, sizeof key, "202610%02d", i + 1);
            item->key = key;
            item->open = item->close = item->high = item->low = 50;
            candles.Append(item);
        }
        GCArray<GameCenter::CorporateData>& corporate = center->CorporateList();
        corporate.Clear();
        auto* day = new GameCenter::CorporateData;
        day->key = "20261001";
        corporate.Append(day);
        page->SetVisible(true);
        ASSERT_TRUE(Pump([&] { return page->GetRows().size() > static_cast<size_t>(c.dailyRows - 1) &&
                                      (!c.refilled || page->GetRows().size() > 31u); }));
        for (int i = 0; i < 10; ++i)
            Frame(0.02f);
        const std::vector<StandinServer::Record> sent = DataRequests();
        ASSERT_EQ(sent.size(), c.requests);
        if (c.requests > 0) {
            EXPECT_NE(sent[0].path.find("api/data/BU1-10001a/1194/999"), std::string::npos) << sent[0].path;
        }
        EXPECT_EQ(page->GetRows().size() > 31u, c.refilled);
    }
}

}  // namespace
