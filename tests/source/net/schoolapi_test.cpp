// The School API client against the local stand-in: the fields each call
// sends (names, order, checksum), the lists its replies fill, paging, the
// completion messages and their codes, forced sign-out and transport errors.
#include "rtcontextfixture.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "httptesting.h"
#include "loopbackport.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"
#include "source/net/schoolapi.h"
#include "support/envelopecall.h"
#include "support/fakedevice.h"
#include "support/fakeinternet.h"
#include "support/sharedstandin.h"
#include "support/standinserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Given to the fake device and expected back as deviceUUID in each request the first test checks.
const char kDeviceId[] = "test-uuid";

using Call = EnvelopeCall;

class SchoolApiTest : public SharedStandin<RTContextTest> {
protected:
    void SetUp() override
    {
        RTContextTest::SetUp();
        // A fatal failure or skip inside the base SetUp returns only from that function, so it has
        // to be checked here before anything is built on top of it.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services && services->IsRunning());
        School("reset", "{}");
        // The platform services are set on the class, not on one client, and point at members of
        // this fixture. TearDown therefore has to clear them before the fixture goes away.
        SchoolApi::SetPlatformServices(&internet, &device);
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        api = std::make_unique<SchoolApi>(connection.get());
        recorder = OpenScreen("Recorder");
        context->GetUIManager()->SetActiveUI(recorder, true);
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp returned early, and resetting an empty pointer does
        // nothing. The client was built on the bare connection pointer, so nothing may be sent
        // between this line and the client's own reset.
        connection.reset();
        scheduler.reset();
        api.reset();
        // Comes after the client is gone and before the fakes are destroyed with the fixture, so
        // the class keeps no pointer to a dead object.
        SchoolApi::SetPlatformServices(nullptr, nullptr);
        RTContextTest::TearDown();
    }

    std::string School(const std::string& name, const std::string& body, const char* method = "POST")
    {
        std::string reply;
        EXPECT_EQ(services->Control(method, "school/" + name, body, reply), 200) << name << ": " << reply;
        return reply;
    }

    void Queue(const std::string& txid, const std::string& what)
    {
        School("queue", "{\"txid\":\"" + txid + "\"," + what + "}");
    }

    std::vector<Call> Calls() { return ReadEnvelopeCalls(School("log", "", "GET")); }

    // Searches the log from its end, so when a test makes the same call repeatedly it gets the
    // newest one. The log is fetched anew each time, so call this after the completion event has
    // arrived.
    Call LastCall(const std::string& txid)
    {
        std::vector<Call> calls = Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->txid == txid)
                return *it;
        // An empty call makes the caller's comparisons fail with a message instead of crashing.
        return Call();
    }

    // Frames until `count` events of that id have arrived (20 s at most).
    template <class T>
    std::vector<std::string> Keys(GCArray<T>& list)
    {
        // Walks the list by index until Get gives null, so the keys come back in the list's own
        // order, which the sorting tests rely on.
        std::vector<std::string> keys;
        for (uint32_t i = 0;; ++i) {
            RefPtr<T> item = list.Get(i);
            if (!item)
                break;
            keys.push_back(item->Key());
        }
        return keys;
    }

    // The fakes are declared before the client and the connection, so they are destroyed after
    // them.
    FakeDevice device{kDeviceId};
    FakeInternet internet;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<SchoolApi> api;
    TestUI* recorder = nullptr;
};

} // namespace

TEST_F(SchoolApiTest, EveryCallSendsItsFieldsInOrderWithAValidChecksum)
{
    // With a member set, memberToken and memberId join the device fields in each request. The next
    // test covers the client without one.
    api->SetMember("M0000000001", "tok-1");
    struct Case {
        const char* txid;
        std::function<bool(SchoolApi&)> call;
        // Written as a number, not as the client's constant, so that renumbering a constant fails
        // here.
        int message;
        // The fields after the common ones, in sending order and spelled exactly as sent. Optional
        // values drop out: RequestNotes with an empty keyword and page 0 sends only category and
        // stockNo, while an empty stockNo still goes. RequestIndustry with an empty id uses
        // another call code and has no field of its own.
        std::vector<std::string> ownFields;
    } cases[] = {
        {"SCHOOL_O_06", [](SchoolApi& a) { return a.RequestResearchReports(); }, 4096, {}},
        {"SCHOOL_O_07", [](SchoolApi& a) { return a.RequestResearchReport("R2"); }, 4097, {"id"}},
        {"SCHOOL_O_08", [](SchoolApi& a) { return a.RequestDailyReports(1, "daily", 2); }, 4098,
         {"type", "keywork", "page"}},
        {"SCHOOL_O_15", [](SchoolApi& a) { return a.RequestIndustries(); }, 4100, {}},
        {"SCHOOL_O_16", [](SchoolApi& a) { return a.RequestIndustry("F2"); }, 4101, {"first_id"}},
        {"SCHOOL_O_47", [](SchoolApi& a) { return a.RequestIndustry(""); }, 4101, {}},
        {"SCHOOL_O_40", [](SchoolApi& a) { return a.SendTypeId("x9", 3); }, 4107, {"type", "id"}},
        {"SCHOOL_O_41", [](SchoolApi& a) { return a.RequestMedia(); }, 4108, {}},
        {"SCHOOL_O_48", [](SchoolApi& a) { return a.RequestStockIndustries({"6A01", "6A02"}); }, 4111, {"stocks"}},
        {"SCHOOL_O_53", [](SchoolApi& a) { return a.RequestPoolGroups(false); }, 4112, {}},
        {"SCHOOL_O_56", [](SchoolApi& a) { return a.RequestNotes(0, "", "", 0); }, 4115, {"category", "stockNo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.txid);
        // Two cases wait for 4101. Without clearing, the second would be satisfied by the first
        // one's event before its own reply came.
        seen.clear();
        ASSERT_TRUE(c.call(*api));
        ASSERT_TRUE(WaitForEvent(c.message));
        EXPECT_EQ(Last(c.message)->value, 0);
        Call call = LastCall(c.txid);
        EXPECT_TRUE(call.checksumOk);
        EXPECT_TRUE(call.orderOk) << call.error;
        std::vector<std::string> keys = {"deviceToken", "deviceUUID", "deviceType", "memberToken", "memberId"};
        keys.insert(keys.end(), c.ownFields.begin(), c.ownFields.end());
        // Compares the whole list, so a missing, extra or misplaced field fails, not just a wrong
        // value.
        EXPECT_EQ(call.Keys(), keys);
        EXPECT_EQ(call.Value("deviceType"), "A");
        EXPECT_EQ(call.Value("deviceUUID"), kDeviceId);
        // Busy begins and ends around the call.
        int busy = 0;
        for (const SeenEvent& e : seen)
            busy += e.id == kMsgBusy ? (e.value ? 1 : -1) : 0;
        // Each start adds 1 and each end takes 1 away, so a start left without its end would leave
        // 1.
        EXPECT_EQ(busy, 0);
    }
    EXPECT_EQ(api->researchReports.Count(), 3);
    EXPECT_EQ(api->industries.Count(), 3);
    EXPECT_EQ(api->mediaList.Count(), 4);
    EXPECT_EQ(api->stockIndustries.Count(), 2);
    // RequestPoolGroups(false) fills only this list; the other one must stay empty.
    EXPECT_EQ(api->poolGroups53.Count(), 1);
    EXPECT_EQ(api->poolGroups50.Count(), 0);
    EXPECT_EQ(LastCall("SCHOOL_O_48").Value("stocks"), "6A01,6A02");
    RefPtr<SchoolApi::ResearchReport> report = api->researchReports.FindByKey("R1");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->stocks.Count(), 1);
}

TEST_F(SchoolApiTest, WithoutAMemberOnlyTheDeviceFieldsGo)
{
    ASSERT_TRUE(api->RequestMedia());
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgMedia));
    Call call = LastCall("SCHOOL_O_41");
    EXPECT_TRUE(call.checksumOk);
    // The member fields must be left out altogether; sending them empty would fail this comparison
    // too.
    EXPECT_EQ(call.Keys(), (std::vector<std::string>{"deviceToken", "deviceUUID", "deviceType"}));
}

TEST_F(SchoolApiTest, DailyReportPagesMergeSortByIdTextAndKeepTheirFirstPage)
{
    // Page 3 holds ids 100..91, page 2 ids 110..101.
    ASSERT_TRUE(api->RequestDailyReports(1, "", 3));
    // The event count runs on through the whole test, as the seen events are not cleared: the
    // waits below ask for 2, 3 and 4.
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgDailyReports, 1));
    ASSERT_TRUE(api->RequestDailyReports(1, "", 2));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgDailyReports, 2));
    EXPECT_EQ(Last(SchoolApi::kMsgDailyReports)->data, 1);
    // Types count from 1 and the lists from 0, so type 1 is in list 0.
    std::vector<std::string> keys = Keys(api->dailyReportLists[0]);
    ASSERT_EQ(keys.size(), 20u);
    // Ids sort as text, descending: "99" to "91" take places 0 to 8, "110" to "101" places 9 to
    // 18, and "100" comes last at 19. Sorting by number would put "110" first.
    EXPECT_EQ(keys.front(), "99");
    EXPECT_EQ(keys[8], "91");
    EXPECT_EQ(keys[9], "110");
    EXPECT_EQ(keys.back(), "100");
    // A later page repeating "95" updates it but keeps page 3.
    Queue("SCHOOL_O_08", R"("reply":{"result":"0","page":"4","pageSize":"10","daily":[{"id":"95","content":"new"}]})");
    ASSERT_TRUE(api->RequestDailyReports(1, "", 4));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgDailyReports, 3));
    // Still 20, since the repeated id updates its record instead of adding one.
    EXPECT_EQ(api->dailyReportLists[0].Count(), 20);
    RefPtr<SchoolApi::DailyReport> r95 = api->dailyReportLists[0].FindByKey("95");
    ASSERT_TRUE(r95);
    // The reply said page 4, but the record keeps the page that first brought it, while its
    // content is replaced.
    EXPECT_EQ(r95->page, 3);
    EXPECT_EQ(r95->pageSize, 10);
    EXPECT_EQ(r95->content, "new");
    RefPtr<SchoolApi::DailyReport> r110 = api->dailyReportLists[0].FindByKey("110");
    EXPECT_EQ(r110->page, 2);
    // Other types stay empty; type 6 still answers with its type.
    for (int t = 1; t < SchoolApi::kDailyReportTypes; ++t)
        EXPECT_EQ(api->dailyReportLists[t].Count(), 0);
    ASSERT_TRUE(api->RequestDailyReports(6, "", 0));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgDailyReports, 4));
    EXPECT_EQ(Last(SchoolApi::kMsgDailyReports)->data, 6);
    EXPECT_EQ(Last(SchoolApi::kMsgDailyReports)->value, 0);
    EXPECT_EQ(LastCall("SCHOOL_O_08").Keys().back(), "type");  // page 0: no "page"
}

TEST_F(SchoolApiTest, NotesMergeAndDeleteByIds)
{
    ASSERT_TRUE(api->RequestNotes(0, "", "", 1));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgNotes, 1));
    EXPECT_EQ(Last(SchoolApi::kMsgNotes)->data, 1);
    ASSERT_TRUE(api->RequestNotes(0, "", "", 2));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgNotes, 2));
    EXPECT_EQ(api->notes.Count(), 20);
    // "nope" matches no record. All three ids are sent, joined by commas, but only two notes go,
    // from 20 to 18.
    ASSERT_TRUE(api->DeleteNotes({"115", "100", "nope"}));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgNotesDeleted));
    EXPECT_EQ(LastCall("SCHOOL_O_55").Value("id"), "115,100,nope");
    EXPECT_EQ(api->notes.Count(), 18);
    EXPECT_FALSE(api->notes.FindByKey("115"));
    EXPECT_TRUE(api->notes.FindByKey("114"));
}

namespace {

// The School client that keeps a request back instead of sending it, so
// that its reply comes only when the test sends it on.
class HoldingSchoolApi : public SchoolApi {
public:
    using SchoolApi::SchoolApi;
    // While holding, it reports success, so the request method behaves as if the request had gone
    // out. The request has already been built by then and belongs to the time before any later
    // restart.
    bool Send(HTTPRequest* request, bool showBusy) override
    {
        if (!hold)
            return SchoolApi::Send(request, showBusy);
        held.push_back(request);
        return true;
    }
    bool hold = false;
    // Bare pointers that nothing here deletes; the test has to pass each one on to the real Send.
    std::vector<HTTPRequest*> held;
};

} // namespace

// A search starts its list afresh: a page asked before it (of the whole list
// or of another keyword) and answered after it is not merged into the
// search's records, and its event says it was superseded.
TEST_F(SchoolApiTest, AFreshStartKeepsTheRepliesOfEarlierRequestsOutOfTheList)
{
    api.reset();
    auto holding = std::make_unique<HoldingSchoolApi>(connection.get());
    // Gives the test access to hold and held after ownership moves to the base-class pointer.
    // Moving the unique_ptr does not move the object, so the reference stays valid.
    HoldingSchoolApi& a = *holding;
    api = std::move(holding);
    // Runs the same scenario on two lists. The mark identifies the list's current start, and a
    // completion event carries the mark its request belonged to as text.
    const struct {
        const char* what;
        int message;
        std::function<bool(const std::string&, int)> ask;
        std::function<void()> restart;
        std::function<std::vector<std::string>()> keys;
        std::function<std::string()> mark;
        const char* keyword;
        std::vector<std::string> found;
    } cases[] = {
        {"daily reports of type 1", SchoolApi::kMsgDailyReports,
         [&](const std::string& keyword, int page) { return a.RequestDailyReports(1, keyword, page); },
         [&] { a.RestartDailyReports(1); }, [&] { return Keys(a.dailyReportLists[0]); },
         [&] { return a.DailyReportsMark(1); }, "1-9",
         {"99", "98", "97", "96", "95", "94", "93", "92", "91"}},
        {"notes", SchoolApi::kMsgNotes,
         [&](const std::string& keyword, int page) { return a.RequestNotes(0, "", keyword, page); },
         [&] { a.RestartNotes(); }, [&] { return Keys(a.notes); }, [&] { return a.NotesMark(); }, "note 11",
         {"115", "114", "113", "112", "111", "110"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        ASSERT_TRUE(c.ask("", 1));
        ASSERT_TRUE(WaitForEvent(c.message));
        ASSERT_EQ(c.keys().size(), 10u);
        // No restart has happened since this request, so its event still carries the current mark.
        EXPECT_EQ(Last(c.message)->text, c.mark());
        // Page 2 of the whole list goes out, then the search starts afresh.
        a.hold = true;
        ASSERT_TRUE(c.ask("", 2));
        a.hold = false;
        ASSERT_EQ(a.held.size(), 1u);
        c.restart();
        // The restart takes effect at once, without waiting for a reply: the list is emptied and
        // the mark changes.
        EXPECT_TRUE(c.keys().empty());
        // An answer merged before the fresh start no longer carries the mark.
        EXPECT_NE(Last(c.message)->text, c.mark());
        ASSERT_TRUE(c.ask(c.keyword, 1));
        ASSERT_TRUE(WaitForEvent(c.message, 2));
        EXPECT_EQ(Last(c.message)->value, 0);
        EXPECT_EQ(Last(c.message)->text, c.mark());
        EXPECT_EQ(c.keys(), c.found);
        // The earlier page's reply arrives last.
        ASSERT_TRUE(a.SchoolApi::Send(a.held.back(), true));
        // The request has been handed over by the qualified call above, which goes past the
        // holding override. Its pointer must not be sent again.
        a.held.clear();
        ASSERT_TRUE(WaitForEvent(c.message, 3));
        EXPECT_EQ(Last(c.message)->value, SchoolApi::kErrorSuperseded);
        EXPECT_NE(Last(c.message)->text, c.mark());
        EXPECT_EQ(c.keys(), c.found);
        // The search's own next page still comes in.
        ASSERT_TRUE(c.ask(c.keyword, 2));
        ASSERT_TRUE(WaitForEvent(c.message, 4));
        EXPECT_EQ(Last(c.message)->value, 0);
        // Each search finds fewer than the 10 records of a page (9 and 6), so its second page adds
        // nothing and the list stays as it was.
        EXPECT_EQ(c.keys(), c.found);
        c.restart();
    }
}

TEST_F(SchoolApiTest, ForcedSignOutComesBeforeTheCallsOwnMessage)
{
    for (int result : {912, 943}) {
        seen.clear();
        // The raw string is split around the number, giving "result":"912" as text, the form in
        // which results arrive.
        Queue("SCHOOL_O_41", R"("reply":{"result":")" + std::to_string(result) + R"(","message":"signed in elsewhere"})");
        ASSERT_TRUE(api->RequestMedia());
        ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgMedia));
        std::vector<int> order;
        for (const SeenEvent& e : seen)
            if (e.id != kMsgBusy)
                order.push_back(e.id);
        // Busy events are left out because only the order of these two matters: the sign-out is
        // announced before the call's own completion.
        EXPECT_EQ(order, (std::vector<int>{kMsgForcedSignOut, SchoolApi::kMsgMedia}));
        EXPECT_EQ(Last(kMsgForcedSignOut)->text, "signed in elsewhere");
        // The call still completes with the server's code, so a screen waiting for it is not left
        // hanging.
        EXPECT_EQ(Last(SchoolApi::kMsgMedia)->value, result);
        EXPECT_EQ(api->GetLastMessage(), "signed in elsewhere");
    }
}

TEST_F(SchoolApiTest, FailuresMapToCodesAndLeaveTheListsAlone)
{
    // Fills the list first, so that a failure that emptied it would show.
    ASSERT_TRUE(api->RequestMedia());
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgMedia));
    ASSERT_EQ(api->mediaList.Count(), 4);
    // HTTP 401 and 500 pass through as they are, but 503 counts as a transport error. A body that
    // is not JSON, lacks the expected data or does not open is unusable; an opened reply with a
    // missing or empty result has its own code; any other result, such as "7", becomes the number
    // 7.
    struct Case {
        const char* what;
        int code;
    } cases[] = {
        {R"("status":401)", 401},
        {R"("status":500)", 500},
        {R"("status":503)", SchoolApi::kErrorTransport},
        {R"("body":"<html>")", SchoolApi::kErrorUnusableReply},
        {R"("body":"{\"other\":1}")", SchoolApi::kErrorUnusableReply},
        {R"("response_data":"AAAA")", SchoolApi::kErrorUnusableReply},
        {R"("plain":"{\"message\":\"x\"}")", SchoolApi::kErrorNoResult},
        {R"("plain":"{\"result\":\"\"}")", SchoolApi::kErrorNoResult},
        {R"("reply":{"result":"7","message":"no"})", 7},
    };
    // The first load was event 1, so the nine cases wait for events 2 to 10.
    int count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Queue("SCHOOL_O_41", c.what);
        ASSERT_TRUE(api->RequestMedia());
        ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgMedia, ++count));
        EXPECT_EQ(Last(SchoolApi::kMsgMedia)->value, c.code);
        EXPECT_EQ(api->mediaList.Count(), 4);
    }
}

TEST_F(SchoolApiTest, RefusedConnectionIsATransportErrorOrOffline)
{
    const int port = ClosedPort();
    const char* saved = std::getenv("MORVANTESKA_HOST");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    std::string host = saved ? saved : "";
    // The client already exists at this point, so the test relies on the host being looked up when
    // a request is made.
    setenv("MORVANTESKA_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    ASSERT_TRUE(api->RequestMedia());
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgMedia, 1));
    EXPECT_EQ(Last(SchoolApi::kMsgMedia)->value, SchoolApi::kErrorTransport);
    internet.online = false;
    ASSERT_TRUE(api->RequestMedia());
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgMedia, 2));
    // The port is still closed, so this also shows that being offline is reported ahead of a
    // failed connection.
    EXPECT_EQ(Last(SchoolApi::kMsgMedia)->value, SchoolApi::kErrorOffline);
    setenv("MORVANTESKA_HOST", host.c_str(), 1);
}

TEST_F(SchoolApiTest, MemberTokenIndustriesAndPools)
{
    api->SetMember("M1", "old");
    ASSERT_TRUE(api->RequestMemberToken());
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgMemberToken, 1));
    EXPECT_EQ(api->GetMemberToken(), "school-token-1");
    // The old token is left out of the request for a new one, although SetMember had set it.
    EXPECT_EQ(LastCall("SCHOOL_O_09").Value("memberToken"), "<absent>");
    Queue("SCHOOL_O_09", R"("reply":{"result":"0"})");
    ASSERT_TRUE(api->RequestMemberToken());
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgMemberToken, 2));
    // A successful reply without a token clears the stored one instead of keeping the earlier
    // value.
    EXPECT_EQ(api->GetMemberToken(), "");

    // Candles of an industry that is not loaded: code 0, no target.
    ASSERT_TRUE(api->RequestIndustryCandles("F1"));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgIndustryCandles, 1));
    EXPECT_EQ(Last(SchoolApi::kMsgIndustryCandles)->value, 0);
    EXPECT_EQ(Last(SchoolApi::kMsgIndustryCandles)->data, 0);
    ASSERT_TRUE(api->RequestIndustries());
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgIndustries));
    ASSERT_TRUE(api->RequestIndustryCandles("F1"));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgIndustryCandles, 2));
    RefPtr<SchoolApi::Industry> f1 = api->industries.FindByKey("F1");
    ASSERT_TRUE(f1);
    // The event's data is the address of the industry record in the list. Holding f1 keeps that
    // record alive, so the address can be compared again further down.
    EXPECT_EQ(Last(SchoolApi::kMsgIndustryCandles)->data, reinterpret_cast<intptr_t>(f1.Get()));
    EXPECT_EQ(f1->candles.Count(), 10);
    ASSERT_TRUE(api->RequestSubIndustryStocks("F1S2"));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgSubIndustryStocks));
    // The request named only the sub-industry; its stocks land in the record nested under the
    // loaded F1.
    RefPtr<SchoolApi::Industry> s2 = f1->subIndustries.FindByKey("F1S2");
    ASSERT_TRUE(s2);
    EXPECT_EQ(s2->stocks.Count(), 5);
    ASSERT_TRUE(api->RequestSubIndustryCandles("F1S1"));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgSubIndustryCandles));
    EXPECT_EQ(f1->subIndustries.FindByKey("F1S1")->candles.Count(), 10);
    // A single-industry reply refills the record already in the list.
    ASSERT_TRUE(api->RequestIndustry("F1"));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgIndustry));
    EXPECT_EQ(api->industries.Count(), 3);
    // The same address as before means the record was refilled in place, so references already
    // held to it see the new data.
    EXPECT_EQ(Last(SchoolApi::kMsgIndustry)->data, reinterpret_cast<intptr_t>(f1.Get()));

    // Pools: 50 and 53 go to their own lists; saving sends one array.
    ASSERT_TRUE(api->RequestPoolGroups(true));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgPoolGroups, 1));
    // Asserted, because the list is sent back as it stands in the save below.
    ASSERT_EQ(api->poolGroups50.Count(), 1);
    EXPECT_EQ(api->poolGroups53.Count(), 0);
    ASSERT_TRUE(api->SavePoolGroups(api->poolGroups50));
    ASSERT_TRUE(WaitForEvent(SchoolApi::kMsgPoolGroupsSaved));
    EXPECT_EQ(Last(SchoolApi::kMsgPoolGroupsSaved)->value, 0);
    const std::string pool = LastCall("SCHOOL_O_54").Value("pool");
    MarkupNode sent;
    // The pool field is a string that itself holds JSON, so it has to parse on its own after the
    // envelope has been decoded.
    ASSERT_TRUE(JsonDocument(&sent).Parse(pool)) << pool;
    EXPECT_NE(pool.find("\"pool\""), std::string::npos);
    EXPECT_NE(pool.find('['), std::string::npos) << pool;
}
