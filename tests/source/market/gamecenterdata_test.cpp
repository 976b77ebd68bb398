// Company, broker and market-wide operations against the local stand-in
// services: paths, refusals, merges, reversed lists, the chip follow-up, the
// bucket table, the top lists' once-a-day rule, and what a bad reply leaves.
#include "support/servicecenterfixture.h"

#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"
#include "support/sharedstandin.h"
#include "support/standinserver.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Drives a GameCenter from the test thread and checks three things for its requests: what went
// out, which message came back, and what the lists then hold. A typical test fetches a token,
// scripts replies for some paths, calls a Request method, waits for its message and then reads the
// lists and the services' request log. The token step comes first because nearly all requests are
// refused without one, and it also empties the event and request records so that later counts
// start at zero. The second argument of WaitForEvent is a running total since that clearing, so it
// grows from step to step within a test. Checks that nothing was sent first wait until no request
// is live, since a late request would otherwise be missed.
const std::string kApi = "/kez2-api/";

// Collects the keys in list order, so a comparison checks both order and content, duplicates
// included. It walks by index until Get gives null and so needs no separate count that could
// change between two calls.
template <class T>
std::vector<std::string> Keys(GCArray<T>& list)
{
    std::vector<std::string> keys;
    for (int i = 0;; ++i) {
        RefPtr<T> item = list.Get(static_cast<uint32_t>(i));
        if (!item)
            break;
        keys.push_back(item->Key());
    }
    return keys;
}

// Adds to the base fixture the waiting, scripting and log-reading steps the tests share. The
// helpers that use ASSERT macros return void, because a failing ASSERT leaves its function with a
// plain return.
class GameCenterDataTest : public ServiceCenterFixture {
protected:
    void FetchToken()
    {
        ASSERT_TRUE(center->RequestToken(false));
        ASSERT_TRUE(PumpUntil([] { return !GameCenter::GetToken().empty(); }));
        // The token can be readable before its message has been handed out. Both are awaited, so
        // the message lands in the seen events before they are cleared and not in the middle of
        // the test.
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgToken));
        seen.clear();
        // Takes the token request out of the log, so that checks such as an empty Requests() speak
        // only of what the test itself sent.
        ASSERT_TRUE(services->Clear());
    }

    // Runs UI frames until the condition holds, testing it after each update and at least once.
    // With 4000 passes and a 5 ms sleep in each, it gives up after no less than 20 seconds and
    // returns false, which the caller has to assert on.
    template <class Condition>
    bool PumpUntil(Condition condition)
    {
        for (int i = 0; i < 4000; ++i) {
            // The update must be inside the loop: a condition that depends on handed-on replies
            // would not change during a plain sleep.
            context->GetUIManager()->Update(0.016f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Counts the events seen so far with this id by adding each comparison as 0 or 1. It does not
    // pump, so call it after a wait; otherwise events still on their way are left out.
    int Count(int id) const
    {
        int n = 0;
        for (const SeenEvent& e : seen)
            n += e.id == id;
        return n;
    }

    // A reply scripted for one path, kept until replaced.
    void Script(const std::string& path, const std::string& json, int status = 200)
    {
        // The JSON text is pasted in unquoted, so it must itself be valid JSON. For example, "{}"
        // with status 500 becomes {"status":500,"json":{}}.
        ASSERT_TRUE(services->ScriptReply(
            kApi + path, "{\"status\":" + std::to_string(status) + ",\"json\":" + json + "}"));
    }

    // Returns the logged targets that start with the prefix, in log order. With a minimum it
    // allows up to 10 seconds for that many records; with 0 it takes the log as it stands, so a
    // caller who wants to prove that nothing was sent must first let the live requests finish.
    std::vector<std::string> Targets(const std::string& prefix, int minimum = 0)
    {
        std::vector<std::string> out;
        for (const auto& record : services->Requests(kApi + prefix + "*", minimum ? 10.0 : 0.0, minimum))
            out.push_back(record.target);
        return out;
    }

};

// ---- refusals ----

TEST_F(GameCenterDataTest, NothingIsSentWithoutATokenButTheFuturesVolumeRanking)
{
    GameCenter& c = *center;
    // Each call has arguments that are accepted elsewhere once a token is there, so a false result
    // here can only come from the missing token.
    const std::vector<std::pair<const char*, std::function<bool()>>> builders = {
        {"basic", [&] { return c.RequestBasicData("2330", 1, false); }},
        {"calendar", [&] { return c.RequestCalendar("", false); }},
        {"chips", [&] { return c.RequestStockChipData("2330"); }},
        {"news", [&] { return c.RequestNews("all", 300, false); }},
        {"broker", [&] { return c.RequestBrokerLatestTop10("9A00", false); }},
        {"top15", [&] { return c.RequestBuySellTop15({"2330", 5, "", "", false}); }},
        {"market", [&] { return c.RequestMarketCorporateData(false); }},
        {"updown", [&] { return c.RequestUpDownCount(false); }},
        {"toplegal", [&] { return c.RequestTopLegalData(false); }},
        {"preopen", [&] { return c.RequestPreOpenPercentRanking(true); }},
        {"cb", [&] { return c.RequestTodayCB(); }},
    };
    for (const auto& b : builders)
        EXPECT_FALSE(b.second()) << b.first;
    // The one request that goes out without a token. It must return true, be answered and fill its
    // list.
    EXPECT_TRUE(center->RequestFuturesVolumeRanking(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgFuturesVolumeRanking));
    auto records = services->Requests(kApi + "api/kestrova/stockFuturesVolumeRanking", 30.0, 1);
    ASSERT_EQ(records.size(), 1u);
    // The scheme word is sent with nothing after it, because the token is still empty.
    EXPECT_EQ(records[0].Header("Authorization"), "Bearer");
    EXPECT_EQ(Last(GameCenter::kMsgFuturesVolumeRanking)->value, 0) << "answered without a token";
    EXPECT_GT(center->FuturesVolumeList().Count(), 0);
    // The total below is only meaningful once no request is live; until then a wrongly accepted
    // one might not have reached the log.
    ASSERT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
    EXPECT_EQ(services->Requests().size(), 1u) << "nothing else went out";
}

// With a token in place, the arguments are the only reason left to refuse. The calendar and the
// disposal notices are not in this table because they accept an empty symbol.
TEST_F(GameCenterDataTest, EmptyGuardsAndKindsOutOfRangeRefuse)
{
    FetchToken();
    GameCenter& c = *center;
    // Covers empty strings and sector kinds outside 0 to 3: -1 lies below the range, 4 is the
    // first value above it and 9 is well beyond. The sector member request needs both a valid kind
    // and an id, so each is broken on its own.
    const std::vector<std::pair<const char*, std::function<bool()>>> refused = {
        {"basic", [&] { return c.RequestBasicData("", 1, true); }},
        {"holders B", [&] { return c.RequestShareHoldersB("", true); }},
        {"news", [&] { return c.RequestNews("", 300, true); }},
        {"history", [&] { return c.RequestMarketCorporateHistory("", 7, true); }},
        {"broker", [&] { return c.RequestBrokerLatestTop10("", true); }},
        {"daily", [&] { return c.RequestBrokerDaily("", "2330", true); }},
        {"top15", [&] { return c.RequestBuySellTop15({"", 5, "", "", true}); }},
        {"summary -1", [&] { return c.RequestSectorSummary(-1); }},
        {"long 4", [&] { return c.RequestSectorLongRanking(4); }},
        {"short 9", [&] { return c.RequestSectorShortRanking(9); }},
        {"members 4", [&] { return c.RequestSectorStocks(4, "S01"); }},
        {"members no id", [&] { return c.RequestSectorStocks(0, ""); }},
    };
    for (const auto& b : refused)
        EXPECT_FALSE(b.second()) << b.first;
    // Accessors give null for a kind or a day span they have no list for. Kind 4 is one too many,
    // and 7 is not among the spans 3, 5, 10 and 20, so callers must test the pointer before using
    // it.
    EXPECT_EQ(center->SectorSummaryList(4, 3), nullptr);
    EXPECT_EQ(center->SectorSummaryList(0, 7), nullptr);
    EXPECT_EQ(center->SectorLongRankingList(-1), nullptr);
    // A request sent after all would be on the list until its reply was
    // handed on, and in the services' log from then.
    ASSERT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
    EXPECT_TRUE(services->Requests().empty());
    // A refusal shows only in the return value and posts no message, so a screen that waits for
    // one after a false would wait in vain.
    EXPECT_TRUE(seen.empty());
}

// ---- company data ----

TEST_F(GameCenterDataTest, EveryCompanyDataSetFillsItsListFromTheServices)
{
    FetchToken();
    // Ties one request to the path it must ask for, the message it must post and the list it must
    // fill. The count is a function so that the list is read after the reply and not when the
    // table is built.
    struct Case {
        const char* path;
        std::function<bool()> send;
        int message;
        std::function<int()> count;
    };
    GameCenter& c = *center;
    // Message ids are written as numbers, so a renumbered constant fails here. Some paths end in a
    // count that the call does not pass, such as 20 for capital expenditure and 999 for supervisor
    // details; the method supplies those itself.
    const std::vector<Case> cases = {
        {"api/data/BU25-14681a/2330/1", [&] { return c.RequestBasicData("2330", 1, true); }, 143,
         [&] { return c.BasicDataList().Count(); }},
        {"api/data/BU25-15026a/2330/999", [&] { return c.RequestPerformanceData("2330", 999, true); }, 173,
         [&] { return c.PerformanceList().Count(); }},
        {"api/data/BU25-15027a/2330/999", [&] { return c.RequestMonthlyRevenue("2330", 999, true); }, 174,
         [&] { return c.MonthlyRevenueList().Count(); }},
        {"api/data/BU25-15031a/2330/20", [&] { return c.RequestCapitalExpenditure("2330", true); }, 142,
         [&] { return c.CapitalExpenditureList().Count(); }},
        {"api/data/BU1-10011a/2330/10", [&] { return c.RequestSeasonDividends("2330", 10, true); }, 136,
         [&] { return c.SeasonDividendList().Count(); }},
        {"api/data/BU1-10028a/0050/120", [&] { return c.RequestETFDividends("0050", 120, true); }, 137,
         [&] { return c.ETFDividendList().Count(); }},
        {"api/data/BU1-10002a/2330/999", [&] { return c.RequestCorporateData("2330", 999, true); }, 128,
         [&] { return c.CorporateList().Count(); }},
        {"api/data/BU1-12189a/2330/999", [&] { return c.RequestIndicatorData("2330", 999, true); }, 138,
         [&] { return c.IndicatorList().Count(); }},
        {"api/data/BU1-10013a/2330/999", [&] { return c.RequestShareHoldingDistribution("2330", 999, true); }, 175,
         [&] { return c.HoldingDistributionList().Count(); }},
        {"api/data/BU25-15030a/2330/999", [&] { return c.RequestSupervisorData("2330", 999, true); }, 140,
         [&] { return c.SupervisorList().Count(); }},
        {"api/data/BU1-10035a/2330/999", [&] { return c.RequestSupervisorDetails("2330", true); }, 141,
         [&] { return c.SupervisorDetailList().Count(); }},
        {"api/data/BU1-10033a/2455/999", [&] { return c.RequestPunishData("2455", true); }, 153,
         [&] { return c.PunishList().Count(); }},
        {"api/news/all/300", [&] { return c.RequestNews("all", 300, true); }, 167,
         [&] { return static_cast<int>(c.GetNews().size()); }},
    };
    // One request at a time, each finished before the next, so a failure points at the path in the
    // trace.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        ASSERT_TRUE(k.send());
        ASSERT_TRUE(WaitForEvent(k.message));
        EXPECT_EQ(Last(k.message)->value, 0);
        EXPECT_GT(k.count(), 0);
        auto records = services->Requests(kApi + k.path, 30.0, 1);
        // Exactly one record: a request that was sent twice would also fill the list, but fails
        // here.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].method, "GET");
        EXPECT_EQ(records[0].Header("Authorization"), "Bearer " + GameCenter::GetToken());
    }
    // The records are read from rows of their full width: the key is there.
    EXPECT_FALSE(center->BasicDataList().Get(0)->key.empty());
    EXPECT_FALSE(center->PerformanceList().Get(0)->key.empty());
    EXPECT_EQ(center->GetNews()[0].text0, "all");
    // The rows remember what they were asked for, whatever the server wrote.
    EXPECT_EQ(center->GetNews()[0].symbol, "all");
    // A new stock drops the previous one's news rows and nothing else.
    const int basic = center->BasicDataList().Count();
    center->ClearNews();
    EXPECT_TRUE(center->GetNews().empty());
    EXPECT_EQ(center->BasicDataList().Count(), basic);
}

// Traced for the first case: three requests go out with the first token and each gets 401, one
// token request follows, and all three are sent again and succeed. That makes two asks per path,
// one token ask, and value 0 in each message.
TEST_F(GameCenterDataTest, ARefusedTokenIsRenewedOnceAndTheRefusedRequestsGoAgain)
{
    // What the services answer to each data request in turn, and to the token
    // request; what the screen is told and how often each was asked.
    struct Case {
        const char* name;
        // Replies are used up in order, after which the services answer as usual. One 401
        // therefore refuses only the first send, while "times": 2 also refuses the repeat, and no
        // third attempt is made.
        const char* dataReplies;
        // Null leaves the token service to its normal answer. In the case that scripts a 500 here,
        // the screen is still told 401, the status of its own request and not that of the failed
        // renewal.
        const char* authReply;
        int told;
        size_t dataAsks;
        size_t authAsks;
    } cases[] = {
        {"refused, then taken with the new token", R"([{"status": 401}])", nullptr, 0, 2, 1},
        {"refused again with the new token", R"([{"status": 401, "times": 2}])", nullptr, 401, 2, 1},
        {"no token comes", R"([{"status": 401}])", R"({"status": 500, "body": "{}"})", 401, 1, 1},
        {"not a refusal", R"([{"status": 500}])", nullptr, 500, 1, 0},
    };
    // Three requests refused together share one token request.
    const std::vector<std::pair<std::string, int>> paths = {
        {"api/data/BU25-14681a/2330/1", 143}, {"api/data/BU25-15026a/2330/999", 173}, {"api/news/all/300", 167}};
    GameCenter& c = *center;
    const std::vector<std::function<bool()>> sends = {[&] { return c.RequestBasicData("2330", 1, true); },
                                                      [&] { return c.RequestPerformanceData("2330", 999, true); },
                                                      [&] { return c.RequestNews("all", 300, true); }};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case ends by resetting the process state, so each needs a token of its own.
        FetchToken();
        // Kept for comparison, because the renewal replaces what GetToken returns.
        const std::string first = GameCenter::GetToken();
        for (const auto& path : paths)
            ASSERT_TRUE(services->ScriptReplies(kApi + path.first, k.dataReplies));
        if (k.authReply)
            ASSERT_TRUE(services->ScriptReply("/kez2-api/auth", k.authReply));
        for (const auto& send : sends)
            ASSERT_TRUE(send());
        // A slow test thread may send a request after the first refusal's
        // new token came: it then carries that one.
        bool together = true;
        for (const auto& path : paths) {
            SCOPED_TRACE(path.first);
            ASSERT_TRUE(WaitForEvent(path.second));
            EXPECT_EQ(Last(path.second)->value, k.told);
            EXPECT_EQ(Count(path.second), 1) << "one answer for one request";
            auto records = services->Requests(kApi + path.first, 30.0, static_cast<int>(k.dataAsks));
            ASSERT_EQ(records.size(), k.dataAsks);
            // Becomes false as soon as one path's first send carried a newer token, which means
            // the three refusals did not meet in one renewal.
            together = together && records[0].Header("Authorization") == "Bearer " + first;
            if (k.dataAsks > 1) {
                EXPECT_EQ(records[0].status, 401);
                EXPECT_NE(records[1].Header("Authorization"), records[0].Header("Authorization"))
                    << "sent again with the refused token";
            }
            // On success the last send must carry the token that is now current, so the renewed
            // token was both stored and used for the repeat.
            if (k.told == 0)
                EXPECT_EQ(records.back().Header("Authorization"), "Bearer " + GameCenter::GetToken());
        }
        // Every request of the case handed on, the token's too: a token asked
        // out of turn (by a refusal that came while the first token request
        // was on its way) is counted here, not in the next case.
        EXPECT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
        const size_t authAsks = services->Requests("/kez2-api/auth").size();
        // If the sends did not overlap, each path may have caused its own renewal, so up to three
        // are allowed where one is expected. For the plain 500 the limit stays 0 times 3, which is
        // 0.
        if (together)
            EXPECT_EQ(authAsks, k.authAsks);
        else
            EXPECT_LE(authAsks, k.authAsks * paths.size());
        // The third case scripts a failing token reply. It must be gone before the fourth case
        // fetches its token.
        ASSERT_TRUE(services->Clear());
        // The token is reached through a static function and would outlive the case; FetchToken
        // could then take the old one for its answer and stop waiting too early.
        GameCenter::ResetProcessState();
    }
}

// Two data sets are merged into one record per key, taken from column 2. B gives keys 1, 2 and
// again 1, which makes two records; A then adds its texts to record 1 and appends key 3, so the
// list reads 1, 2, 3.
TEST_F(GameCenterDataTest, ShareholdersBThenACompleteOneRecord)
{
    FetchToken();
    Script("api/data/BU1-10016a/2330/10",
           R"({"Data":[["d","Holder One","1","500","b4-one","12.5","b6-one"],
                       ["d","Holder Two","2","400","b4-two","10.0","b6-two"],
                       ["d","Holder One again","1","500","b4-later","12.5","b6-later"]]})");
    Script("api/data/BU1-10020a/2330/10",
           R"({"Data":[["d","Holder One","1","500","a4-one","12.5","a6-one"],
                       ["d","Holder Three","3","300","a4-three","9.0","a6-three"]]})");
    ASSERT_TRUE(center->RequestShareHoldersB("2330", true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgShareHolders));
    // Both data sets post the same message id. The data field tells them apart: 1 for the B reply
    // and 2 for the A reply.
    EXPECT_EQ(Last(GameCenter::kMsgShareHolders)->data, 1);
    // A is asked for only after B has arrived, because a B reply starts the list over and would
    // drop the A texts already merged.
    ASSERT_TRUE(center->RequestShareHoldersA("2330", true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgShareHolders, 2));
    EXPECT_EQ(Last(GameCenter::kMsgShareHolders)->data, 2);

    GCArray<GameCenter::ShareHolder>& list = center->ShareHolderList();
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"1", "2", "3"}));
    auto one = list.FindByKey("1");
    EXPECT_EQ(one->textB4, "b4-later") << "the later B row of a key wins";
    EXPECT_EQ(one->textB6, "b6-later");
    EXPECT_EQ(one->textA4, "a4-one");
    EXPECT_EQ(one->textA6, "a6-one");
    auto three = list.FindByKey("3");
    EXPECT_EQ(three->textA4, "a4-three");
    EXPECT_EQ(three->textB4, "") << "an A row B did not give is a record of its own";
    // Column 2 serves twice, as the text key "3" and as the number 3.
    EXPECT_EQ(three->value2, 3);

    // A new B reply starts the list over.
    ASSERT_TRUE(center->RequestShareHoldersB("2330", true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgShareHolders, 3));
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"1", "2"}));
    // The A text from the earlier merge is gone, as is record 3, so the A set has to be asked for
    // again after each new B reply.
    EXPECT_EQ(list.FindByKey("1")->textA4, "");
}

// One call makes two requests: the reply to the first data set sends the second. Each posts
// kMsgStockChips, so the totals awaited are 2, 4 and 6 after three calls.
TEST_F(GameCenterDataTest, ChipFiguresCollectOneRecordPerSymbolAndFollowUpOnce)
{
    FetchToken();
    // Columns 3 to 11 hold the base plus the column number, so a value names its own origin: 303
    // is column 3 of the row with base 300, and 211 is column 11 of the row with base 200.
    auto chipRow = [](const char* symbol, int base) {
        std::string row = std::string("[\"") + symbol + "\",\"20261211\",\"cap\"";
        for (int c = 3; c < 12; ++c)
            row += ",\"" + std::to_string(base + c) + "\"";
        return row + "]";
    };
    Script("api/data/BU1-10030b/X", "{\"Data\":[" + chipRow("X", 100) + "]}");
    Script("api/data/BU1-10030b/Y", "{\"Data\":[" + chipRow("Y", 200) + "]}");
    Script("api/data/BU1-10029b/X", R"({"Data":[["X","d","cap","0","0","0","0","77","0","0","1010"]]})");
    // The second set for Y is a single empty row. It still posts its message, which the total of 4
    // below relies on.
    Script("api/data/BU1-10029b/Y", R"({"Data":[[]]})");

    ASSERT_TRUE(center->RequestStockChipData("X"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockChips, 2)) << "once per data set";
    ASSERT_TRUE(center->RequestStockChipData("Y"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockChips, 4));
    Script("api/data/BU1-10030b/X", "{\"Data\":[" + chipRow("X", 300) + "]}");
    ASSERT_TRUE(center->RequestStockChipData("X"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockChips, 6));

    GCArray<GameCenter::StockChipData>& list = center->StockChipList();
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"X", "Y"}));
    auto x = list.FindByKey("X");
    // The second X reply overwrites value3, which was 103, in the existing record. The keys are
    // still just X and Y, so no second X was appended.
    EXPECT_EQ(x->value3, 303) << "updated in place";
    EXPECT_EQ(x->valueB10, 1010);
    EXPECT_EQ(x->valueB7, 77);
    EXPECT_EQ(list.FindByKey("Y")->value11, 211);
    EXPECT_EQ(Targets("api/data/BU1-10029b/").size(), 3u) << "each usable first reply asks for the second set";

    // An unusable first reply sends no second request.
    ASSERT_TRUE(services->Clear());
    Script("api/data/BU1-10030b/Z", "{}", 500);
    ASSERT_TRUE(center->RequestStockChipData("Z"));
    // Only one message is added, from 6 to 7: the failed first reply posts its code, and no second
    // set follows to post another. The earlier messages still count because only the services were
    // cleared.
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockChips, 7));
    EXPECT_EQ(Last(GameCenter::kMsgStockChips)->value, 500);
    // A follow-up is sent from the first reply's handler, before that request
    // leaves the list.
    ASSERT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
    EXPECT_TRUE(Targets("api/data/BU1-10029b/").empty());
}

// The lists hold the newest row of the reply first. The scripted rows a, b, c and a short one come
// out as the short one, c, b, a, and the short row's key is empty even though its first column
// holds a text.
TEST_F(GameCenterDataTest, CalendarAndDisposalListsComeOutReversed)
{
    FetchToken();
    const char* rows = R"({"Data":[["a","t","20261201","one","",""],["b","t","20261202","two","",""],
                                  ["c","t","20261203","three","",""],["short","row"]]})";
    // An empty symbol leaves the path ending in a slash, and that is the market-wide calendar. A
    // symbol after the slash asks for one stock's.
    Script("api/data/D7-14600b/", rows);
    Script("api/data/D7-14600b/2330", R"({"Data":[["s1","t","d","x","",""]]})");
    ASSERT_TRUE(center->RequestCalendar("", true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCalendar));
    EXPECT_EQ(Last(GameCenter::kMsgCalendar)->data, 1) << "the market calendar";
    EXPECT_EQ(Keys(center->MarketCalendarList()), (std::vector<std::string>{"", "c", "b", "a"}))
        << "a short row is still a record, with empty texts";
    EXPECT_EQ(center->StockCalendarList().Count(), 0);

    ASSERT_TRUE(center->RequestCalendar("2330", true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCalendar, 2));
    // Data is 0 for a stock's calendar and 1 for the market's, and each reply fills its own list:
    // the four market rows stay below.
    EXPECT_EQ(Last(GameCenter::kMsgCalendar)->data, 0);
    EXPECT_EQ(Keys(center->StockCalendarList()), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(center->MarketCalendarList().Count(), 4);

    // The double slash is what an empty symbol leaves in the middle of this path.
    Script("api/data/BU1-10033a//999",
           R"({"Data":[["r1","","","","","","","","5",""],["r2","","","","","","","","",""]]})");
    ASSERT_TRUE(center->RequestPunishData("", true)) << "the disposal notices need no symbol";
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgPunishData));
    EXPECT_EQ(Keys(center->PunishList()), (std::vector<std::string>{"r2", "r1"}));

    // An unusable reply keeps the list and still posts its code; a sign-out
    // empties the market calendar.
    Script("api/data/D7-14600b/", "{}", 404);
    ASSERT_TRUE(center->RequestCalendar("", true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCalendar, 3));
    EXPECT_EQ(Last(GameCenter::kMsgCalendar)->value, 404);
    EXPECT_EQ(Last(GameCenter::kMsgCalendar)->data, 1);
    EXPECT_EQ(center->MarketCalendarList().Count(), 4);
    // Signing out empties only the market calendar. The stock calendar keeps its one row.
    center->Logout();
    EXPECT_EQ(center->MarketCalendarList().Count(), 0);
    EXPECT_EQ(center->StockCalendarList().Count(), 1);
}

// ---- broker analysis ----

TEST_F(GameCenterDataTest, BrokerRequestsEncodeTheBrokerAndFillTheirBlocks)
{
    FetchToken();
    // The id has a space and an ampersand on purpose. Sent as it stands, the ampersand would end
    // brokerId and start another query parameter; encoded, they travel as %20 and %26.
    ASSERT_TRUE(center->RequestBrokerLatestTop10("9A00 X&y", true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgBrokerLatestTop10));
    // Sent only after the first answer has arrived, which fixes the order in which the two targets
    // are compared.
    ASSERT_TRUE(center->RequestBrokerDaily("9A00 X", "2330", true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgBrokerDaily));
    std::vector<std::string> targets = Targets("api/broker/", 2);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], kApi + "api/broker/latestTop10?brokerId=9A00%20X%26y");
    EXPECT_EQ(targets[1], kApi + "api/broker/dailyByBroker/2330?brokerId=9A00%20X");
    // Both are POST requests although their arguments travel in the URL.
    for (const auto& r : services->Requests(kApi + "api/broker/*"))
        EXPECT_EQ(r.method, "POST");

    GameCenter::BrokerTopLists tops = center->GetBrokerTopLists();
    EXPECT_EQ(tops.lists[0].size(), 10u);
    EXPECT_EQ(tops.lists[1].size(), 10u);
    // List 1 is the selling side, where totals are negative; code that ranks or draws these rows
    // must not take them for sizes.
    EXPECT_LT(tops.lists[1][0].total, 0);
    // A "code name" id is a branch as the broker frame names it: the stand-in
    // answers it with that branch's 60 days.
    EXPECT_EQ(center->GetBuySellTop15().daily.size(), 60u);

    center->ClearBrokerTopLists();
    EXPECT_TRUE(center->GetBrokerTopLists().lists[0].empty());
}

// An empty date is left out of the query altogether. The day count picks the pair of buy and sell
// lists that a reply fills, so replies for different spans do not overwrite each other.
TEST_F(GameCenterDataTest, TopFifteenRepliesFillThePairOfTheirDays)
{
    FetchToken();
    struct Case {
        GameCenter::BuySellTop15Request args;
        const char* target;
    } cases[] = {
        {{"2330", 5, "", "", true}, "api/broker/buysellTop15/2330?days=5"},
        {{"2330", 20, "", "20261211", true}, "api/broker/buysellTop15/2330?days=20&endDate=20261211"},
        {{"2330", 7, "20261101", "20261211", true},
         "api/broker/buysellTop15/2330?days=7&startDate=20261101&endDate=20261211"},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(center->RequestBuySellTop15(c.args));
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgBuySellTop15, ++n));
        // The 7-day reply also reports success, although no pair exists to store its rows.
        EXPECT_EQ(Last(GameCenter::kMsgBuySellTop15)->value, 0);
    }
    std::vector<std::string> targets = Targets("api/broker/", 3);
    ASSERT_EQ(targets.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(targets[i], kApi + cases[i].target);

    GameCenter::BuySellTop15Data block = center->GetBuySellTop15();
    const int five = GameCenter::BuySellTop15Data::PairOf(5);
    const int twenty = GameCenter::BuySellTop15Data::PairOf(20);
    EXPECT_EQ(block.buys[five].size(), 15u) << "the second reply left the first pair";
    EXPECT_EQ(block.sells[twenty].size(), 15u);
    size_t rows = 0;
    for (int i = 0; i < GameCenter::BuySellTop15Data::kPairs; ++i)
        rows += block.buys[i].size() + block.sells[i].size();
    // Two stored spans with two sides of 15 rows each make 60. Rows stored for the 7-day reply
    // would raise the sum.
    EXPECT_EQ(rows, 60u) << "days 7 stored nothing";

    center->ClearBuySellTop15();
    // The block in hand is a copy from before the clear, so it has to be fetched again to see the
    // change.
    block = center->GetBuySellTop15();
    for (int i = 0; i < GameCenter::BuySellTop15Data::kPairs; ++i)
        EXPECT_TRUE(block.buys[i].empty() && block.sells[i].empty());
}

// ---- market-wide data ----

TEST_F(GameCenterDataTest, BucketKeysFollowTheLabelsAndShortTablesChangeNothing)
{
    FetchToken();
    // Before any count reply a member list finds no bucket.
    ASSERT_TRUE(center->RequestUpDownList(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgUpDownList));
    EXPECT_EQ(Last(GameCenter::kMsgUpDownList)->value, 0);
    EXPECT_EQ(center->UpDownList().Count(), 0);

    // The reply is flat: 12 labels, then 12 counts, each count 12 places after its label. A key
    // comes from the sign and the first digit, so "+8" gives up8 and "+10" gives up1, while "5x"
    // has no sign and gives an empty key.
    Script("api/realtime/upDownCount",
           R"(["+8","-0","+10","5x","-8","-6","-4","-2","-1","+1","+2","+4",
               "11","12","13","14","15","16","17","18","19","20","21","22"])");
    ASSERT_TRUE(center->RequestUpDownCount(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgUpDownCount));
    EXPECT_EQ(Last(GameCenter::kMsgUpDownCount)->value, 0);
    // The key up1 appears twice, from "+10" and "+1". Buckets are kept by position and are not
    // merged, so there are still 12 records.
    EXPECT_EQ(Keys(center->UpDownList()), (std::vector<std::string>{"up8", "down0", "up1", "", "down8", "down6",
                                                                     "down4", "down2", "down1", "up1", "up2", "up4"}));
    // "-0" is the label at index 1, so its count is the entry at index 13, which is 12.
    EXPECT_EQ(center->UpDownList().FindByKey("down0")->count, 12);
    EXPECT_EQ(center->UpDownList().FindByKey("")->label, "");

    // The member lists follow the same 12 labels. An entry without a symbol is skipped, so the
    // first bucket gets two symbols out of three entries.
    Script("api/realtime/upDownList",
           R"(["+8","-0","+10","5x","-8","-6","-4","-2","-1","+1","+2","+4",
               [{"symbol":"2330"},{"name":"no symbol"},{"symbol":"2317"}],[],[],[],[],[],[],[],[],[],[],[]])");
    ASSERT_TRUE(center->RequestUpDownList(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgUpDownList, 2));
    Script("api/realtime/upDownTrendline",
           R"(["+8","-0","+10","5x","-8","-6","-4","-2","-1","+1","+2","+4",
               [[900,1],[901,3]],[],[],[],[],[],[],[],[],[],[],[]])");
    ASSERT_TRUE(center->RequestUpDownTrendline(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgUpDownTrendline));
    {
        auto up8 = center->UpDownList().FindByKey("up8");
        // Symbols and points are filled by workers and are read under the list's lock. The
        // enclosing braces release it before the next request, whose reply needs the same list.
        CS_Lock::Guard guard(center->UpDownList().Lock());
        EXPECT_EQ(up8->symbols, (std::vector<std::string>{"2330", "2317"}));
        ASSERT_EQ(up8->points.size(), 2u);
        EXPECT_EQ(up8->points[1].hhmm, 901);
        EXPECT_EQ(up8->points[1].value, 3);
    }

    // Fewer than 24 entries: a clear error, and the buckets stay.
    Script("api/realtime/upDownCount", R"(["+8","-0","1","2"])");
    ASSERT_TRUE(center->RequestUpDownCount(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgUpDownCount, 2));
    EXPECT_EQ(Last(GameCenter::kMsgUpDownCount)->value, GameCenter::kErrorUnusableReply);
    EXPECT_EQ(center->UpDownList().Count(), 12);
    Script("api/realtime/upDownTrendline", R"(["+8"])");
    ASSERT_TRUE(center->RequestUpDownTrendline(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgUpDownTrendline, 2));
    EXPECT_EQ(Last(GameCenter::kMsgUpDownTrendline)->value, GameCenter::kErrorUnusableReply);
    CS_Lock::Guard guard(center->UpDownList().Lock());
    EXPECT_EQ(center->UpDownList().FindByKey("up8")->points.size(), 2u);
}

// Column 4 gives the side, column 5 the day span and column 6 the group, and together they choose
// a cell: B, 1, q is cell 0, S, 5, f is cell 24 and S, 60, t is cell 55. Each row adds two items,
// symbol and value, so three usable rows make 6.
TEST_F(GameCenterDataTest, TopListsAreAskedForOncePerTaiwanDay)
{
    FetchToken();
    Script("api/data/BU1-10004b", R"({"Data":[["2330","n","20261211","15","B","1","q"],
                                              ["2317","n","20261211","-9","S","5","f"],
                                              ["2454","n","20261211","7","S","60","t"],
                                              ["1101","n","20261211","7","S","60","x"],
                                              ["1102","n"]]})");
    ASSERT_TRUE(center->RequestTopLegalData(true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgTopLegal));
    EXPECT_EQ(Last(GameCenter::kMsgTopLegal)->value, 0);
    GameCenter::TopLegalData table = center->GetTopLegalData();
    EXPECT_FALSE(table.updated.empty());
    EXPECT_EQ(table.cells[0].items, (std::vector<std::string>{"2330", "15"}));
    EXPECT_EQ(table.cells[24].items, (std::vector<std::string>{"2317", "-9"}));
    EXPECT_EQ(table.cells[55].items, (std::vector<std::string>{"2454", "7"}));
    size_t items = 0;
    for (const auto& cell : table.cells)
        items += cell.items.size();
    EXPECT_EQ(items, 6u) << "unknown codes and a short row add nothing";

    // The same day: nothing sent, 89 at once.
    ASSERT_TRUE(services->Clear());
    // Cleared together with the services' log, so that the message seen next can only come from
    // the repeated call.
    seen.clear();
    // The repeated call still returns true, so its result does not tell whether a request went
    // out.
    ASSERT_TRUE(center->RequestTopLegalData(true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgTopLegal));
    EXPECT_EQ(Last(GameCenter::kMsgTopLegal)->value, 0);
    EXPECT_EQ(Count(kMsgBusy), 0);
    ASSERT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
    EXPECT_TRUE(services->Requests().empty());

    // Cleared, the table is asked for again; rows add to what cells hold.
    center->ClearTopLegalData();
    EXPECT_TRUE(center->GetTopLegalData().updated.empty());
    ASSERT_TRUE(center->RequestTopLegalData(true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgTopLegal, 2));
    EXPECT_EQ(services->Requests(kApi + "api/data/BU1-10004b", 30.0, 1).size(), 1u);
}

// Three values are announced one by one, followed by the closing message. The reply leaves out the
// second label on purpose, to show that a missing value becomes 0.
TEST_F(GameCenterDataTest, MoneyFlowValuesTravelInTheirMessages)
{
    FetchToken();
    // The reply uses the preset texts as its field names. They are looked up and not written out,
    // so the test follows whichever texts are loaded.
    const std::string first = StringPreset::GetString(2101);
    const std::string third = StringPreset::GetString(2103);
    Script("api/realtime/moneyFlow", "{\"" + first + "\":\"12.5\",\"" + third + "\":\"-3.25\"}");
    ASSERT_TRUE(center->RequestMoneyFlow(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgMoneyFlow));
    std::vector<int> order;
    for (const SeenEvent& e : seen)
        if (e.id >= GameCenter::kMsgMoneyFlow && e.id <= GameCenter::kMsgMoneyFlowValue3)
            order.push_back(e.id);
    // The three value messages come before 85, so a screen that redraws on 85 already has all of
    // them.
    EXPECT_EQ(order, (std::vector<int>{86, 87, 88, 85}));
    EXPECT_FLOAT_EQ(GameCenter::MoneyFlowFromMessage(Last(86)->value), 12.5f);
    EXPECT_FLOAT_EQ(GameCenter::MoneyFlowFromMessage(Last(87)->value), 0.0f);
    EXPECT_FLOAT_EQ(GameCenter::MoneyFlowFromMessage(Last(88)->value), -3.25f);
    EXPECT_FLOAT_EQ(center->GetMoneyFlow(2), -3.25f);
    // Index 3 is past the three values and gives 0, which cannot be told apart from a real zero.
    EXPECT_FLOAT_EQ(center->GetMoneyFlow(3), 0.0f);
    EXPECT_EQ(Last(GameCenter::kMsgMoneyFlow)->value, 0);

    Script("api/realtime/moneyFlow", "{}", 401);
    ASSERT_TRUE(center->RequestMoneyFlow(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgMoneyFlow, 2));
    EXPECT_EQ(Last(GameCenter::kMsgMoneyFlow)->value, 401);
    EXPECT_EQ(Count(86), 1) << "no values after a failed reply";
    // A failed reply keeps the earlier values, so the screen goes on showing 12.5.
    EXPECT_FLOAT_EQ(center->GetMoneyFlow(0), 12.5f);
}

// All twelve requests are started before any is awaited, so their replies may come in any order.
// The checks use message ids and separate lists and must not assume an order.
TEST_F(GameCenterDataTest, MarketListsFromTheServices)
{
    FetchToken();
    GameCenter& c = *center;
    ASSERT_TRUE(c.RequestMarketCorporateData(false));
    ASSERT_TRUE(c.RequestMarketCorporateHistory("2330", 7, true));
    ASSERT_TRUE(c.RequestTXFChips(60, true));
    ASSERT_TRUE(c.RequestBU1_10010(false));
    ASSERT_TRUE(c.RequestRealtimeRanking(true));
    ASSERT_TRUE(c.RequestSectorSummary(1));
    ASSERT_TRUE(c.RequestSectorLongRanking(2));
    ASSERT_TRUE(c.RequestSectorStocks(3, "A B"));
    ASSERT_TRUE(c.RequestStrategy10024(false));
    ASSERT_TRUE(c.RequestPreOpenPercentRanking(false));
    ASSERT_TRUE(c.RequestPreOpenVolumeRanking());
    ASSERT_TRUE(c.RequestTodayCB());
    for (int id : {129, 130, 181, 117, 116, 115, 113, 84, 183, 155, 156, 158}) {
        ASSERT_TRUE(WaitForEvent(id)) << id;
        EXPECT_EQ(Last(id)->value, 0) << id;
    }
    EXPECT_EQ(Keys(c.MarketCorporateList()), (std::vector<std::string>{"X9999", "Y9999", "Z9999"}));
    EXPECT_EQ(c.MarketCorporateHistoryList().Get(0)->key, "2330") << "history rows key on column 1";
    EXPECT_GT(c.TXFChipsList().Count(), 0);
    EXPECT_EQ(c.GetConstituents().size(), 50u);
    EXPECT_EQ(Last(116)->data, 1);
    EXPECT_EQ(c.RankingItems(GameCenter::kRankingOtcSell).Count(), 20);
    // One summary request for kind 1 fills four lists, one for each span. Kind 0 was never asked
    // for and stays empty.
    for (int days : {3, 5, 10, 20})
        EXPECT_EQ(c.SectorSummaryList(1, days)->Count(), 12) << days;
    EXPECT_EQ(c.SectorSummaryList(0, 3)->Count(), 0);
    EXPECT_EQ(c.SectorLongRankingList(2)->Count(), 20);
    EXPECT_GT(c.SectorLongRankingList(2)->Get(0)->stat60, 0.0f);
    EXPECT_EQ(c.SectorStockList().Get(0)->sector, "A B");
    // Up to the day's ten largest buying and ten largest selling nets, as
    // many as the day's sample of stocks has on each side.
    EXPECT_GT(c.Strategy10024List(true).Count(), 0);
    EXPECT_GT(c.Strategy10024List(false).Count(), 0);
    EXPECT_LE(c.Strategy10024List(true).Count() + c.Strategy10024List(false).Count(), 20);
    EXPECT_EQ(Last(155)->data, 0);
    EXPECT_EQ(c.PreOpenPercentList(false).Count(), 20);
    EXPECT_EQ(c.PreOpenPercentList(true).Count(), 0);
    EXPECT_EQ(c.TodayCBList().Count(), 40);
    EXPECT_EQ(Targets("api/sc/conceptSymbol/", 1), (std::vector<std::string>{kApi + "api/sc/conceptSymbol/A%20B"}));

    // The history only grows; the institutional totals and constituents go
    // with a sign-out.
    ASSERT_TRUE(c.RequestMarketCorporateHistory("2330", 7, true));
    ASSERT_TRUE(WaitForEvent(130, 2));
    // Two equal replies of 7 rows give 14, because history rows are appended with no check for
    // rows already held.
    EXPECT_EQ(c.MarketCorporateHistoryList().Count(), 14);
    c.Logout();
    EXPECT_EQ(c.MarketCorporateList().Count(), 0);
    EXPECT_TRUE(c.GetConstituents().empty());
    // Market chips are not tied to the sign-in: their 60 rows outlast the sign-out.
    EXPECT_EQ(c.TXFChipsList().Count(), 60);
}

// Rows are sorted by the side in column 3, and case matters: B goes to one list, S to the other,
// and the lowercase b of d3 to neither.
TEST_F(GameCenterDataTest, StrategyAndConstituentRowsAreSortedAndCut)
{
    FetchToken();
    Script("api/strategy/KEZS-10025b", R"({"Data":[["1","x","d1","B","1","1","1","1","1"],
                                                   ["2","x","d2","S","1","1","1","1","1"],
                                                   ["3","x","d3","b","1","1","1","1","1"],
                                                   ["4","x","d4","B","1","1","1","1","1"]]})");
    // The third row has no symbol column and ends the reading, so 2454 after it is not taken. In
    // the calendar, a short row is kept and the reading goes on.
    Script("api/data/BU1-10010a/0050/1", R"({"Data":[["d","0050","2330"],["d","0050","2317"],["d","0050"],
                                                     ["d","0050","2454"]]})");
    Script("api/stock/preOpenUpPercentageRanking", "{}", 401);
    ASSERT_TRUE(center->RequestStrategy10025(false));
    ASSERT_TRUE(center->RequestBU1_10010(false));
    ASSERT_TRUE(center->RequestPreOpenPercentRanking(true));
    ASSERT_TRUE(WaitForEvent(184));
    ASSERT_TRUE(WaitForEvent(117));
    ASSERT_TRUE(WaitForEvent(155));
    EXPECT_EQ(Keys(center->Strategy10025List(true)), (std::vector<std::string>{"d1", "d4"}));
    EXPECT_EQ(Keys(center->Strategy10025List(false)), (std::vector<std::string>{"d2"}));
    EXPECT_EQ(center->GetConstituents(), (std::vector<std::string>{"2330", "2317"}));
    EXPECT_EQ(Last(155)->value, 401);
    // The failed reply carries data 0 although the call passed true, so the code in value has to
    // be looked at first.
    EXPECT_EQ(Last(155)->data, 0);
}

// The main thread keeps reading every published block and list while the
// workers fill them (ThreadSanitizer checks the publishing).
TEST_F(GameCenterDataTest, ScreensReadWhileWorkersFill)
{
    FetchToken();
    GameCenter& c = *center;
    // The buckets must exist before member and trend replies arrive, because those only fill
    // buckets made by a count reply.
    ASSERT_TRUE(c.RequestUpDownCount(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgUpDownCount));
    // Drops the message of the set-up request, so the totals awaited below cover just the three
    // rounds.
    seen.clear();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(c.RequestNews("all", 300, false));
        ASSERT_TRUE(c.RequestStockChipData("2330"));
        ASSERT_TRUE(c.RequestBuySellTop15({"2330", 5, "", "", false}));
        ASSERT_TRUE(c.RequestBrokerLatestTop10("9A00", false));
        ASSERT_TRUE(c.RequestBrokerDaily("9A00", "2330", false));
        ASSERT_TRUE(c.RequestUpDownList(false));
        ASSERT_TRUE(c.RequestUpDownTrendline(false));
        ASSERT_TRUE(c.RequestMoneyFlow(false));
        ASSERT_TRUE(c.RequestBU1_10010(false));
        // Without this, the once-a-day rule could answer a later round from the table already
        // held, and fewer workers would be writing to it.
        c.ClearTopLegalData();
        ASSERT_TRUE(c.RequestTopLegalData(false));
    }
    // The sum gives each read a visible use and shows at the end that some reads met filled data.
    size_t readings = 0;
    // Blocks with their own getters are read through plain calls, while records inside the shared
    // lists are read with that list's lock held, since workers change their strings and vectors in
    // place.
    auto read = [&] {
        readings += c.GetNews().size() + c.GetBuySellTop15().buys[4].size() + c.GetBrokerTopLists().lists[0].size() +
                    c.GetConstituents().size() + c.GetTopLegalData().cells[0].items.size();
        readings += static_cast<size_t>(c.GetMoneyFlow(0) != 0);
        {
            // The inner braces release the bucket lock before the chip lock is taken, so this
            // thread does not hold both at once.
            CS_Lock::Guard guard(c.UpDownList().Lock());
            for (int i = 0; i < c.UpDownList().Count(); ++i) {
                RefPtr<GameCenter::UpDown> bucket = c.UpDownList().Get(static_cast<uint32_t>(i));
                readings += bucket->symbols.size() + bucket->points.size();
            }
        }
        CS_Lock::Guard guard(c.StockChipList().Lock());
        if (RefPtr<GameCenter::StockChipData> chips = c.StockChipList().FindByKey("2330"))
            readings += static_cast<size_t>(chips->value3 != 0) + chips->text2.size();
    };
    // Reads once per frame until each message total is reached. Chips need 6 where the others need
    // 3, because each chip request posts once for each of its two data sets.
    ASSERT_TRUE(PumpUntil([&] {
        read();
        return Count(GameCenter::kMsgNews) >= 3 && Count(GameCenter::kMsgStockChips) >= 6 &&
               Count(GameCenter::kMsgBuySellTop15) >= 3 && Count(GameCenter::kMsgBrokerLatestTop10) >= 3 &&
               Count(GameCenter::kMsgBrokerDaily) >= 3 && Count(GameCenter::kMsgUpDownList) >= 3 &&
               Count(GameCenter::kMsgUpDownTrendline) >= 3 && Count(GameCenter::kMsgMoneyFlow) >= 3 &&
               Count(GameCenter::kMsgConstituents) >= 3 && Count(GameCenter::kMsgTopLegal) >= 3;
    }));
    read();
    EXPECT_GT(readings, 0u);
    // Three replies of 300 rows leave 300 and not 900, so a news reply replaces the rows before
    // it.
    EXPECT_EQ(c.GetNews().size(), 300u);
    // Each clear came before any reply: the three replies' rows add up.
    EXPECT_EQ(c.GetTopLegalData().cells[0].items.size(), 60u);
}

} // namespace
