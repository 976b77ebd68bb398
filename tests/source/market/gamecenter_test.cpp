// GameCenter against the local stand-in services: reply checks and their
// codes, the busy messages, the token and timers, the request envelope, the
// sign-in chain and the watch-list groups, on a real window and UI manager.
#include "rtcontextfixture.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "httptesting.h"
#include "source/frame/appconfig.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"
#include "support/envelopecall.h"
#include "support/fakedevice.h"
#include "support/fakeinternet.h"
#include "support/standinserver.h"
#include "support/stringtable.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Handed to the fake device in the fixture. The envelope tests expect this same text back as
// "deviceUUID" in the calls the service logged, so the two ends are tied through this constant.
const char kDeviceId[] = "3f2a9c1e-77b4-4d0a-9e51-0c6b2d8f4a10";
const char kManagementPath[] = "/VorlexApi/dataTrans.do";
const char kAuthPath[] = "/kez2-api/auth";
const char kTradingDayPath[] = "/kez2-api/api/isTradingDay";

// One decoded management call as the stand-in logged it.
using Call = EnvelopeCall;

// One server and one folder serve the whole suite. Anything a test scripts or signs in lives in
// the server, so SetUp wipes that state again before each test.
StandinServer* g_services = nullptr;
TempFolder* g_files = nullptr;

// A JSON string the stand-in reads back to the same bytes, even bytes that
// are not UTF-8.
std::string Quote(const std::string& text) { return "\"" + JsonEscape(text) + "\""; }

class GameCenterTest : public RTContextTest {
protected:
    // The folder and its notes exist before Start, because the server is given the folder's path.
    // A failed ASSERT leaves this function early without stopping the tests, which is why SetUp
    // checks again that the server runs.
    static void SetUpTestSuite()
    {
        g_files = new TempFolder;
        mkdir((*g_files / "notes").c_str(), 0700);
        // The version test scripts its own replies for the notes paths, so the text it expects for
        // 2.0.10 is a single line and not the two lines written here.
        std::ofstream(*g_files / "notes/2.0.10.txt") << "Release 2.0.10\nFaster charts.\n";
        g_services = new StandinServer;
        ASSERT_TRUE(g_services->Start(g_files->Path())) << g_services->Log();
        ASSERT_TRUE(LoadMediaStrings());
    }
    static void TearDownTestSuite()
    {
        delete g_services;
        g_services = nullptr;
        delete g_files;
        g_files = nullptr;
        // The string table is reached through a static call and outlives the suite, so what
        // LoadMediaStrings put there is removed by hand.
        StringPreset::Table().Clear();
    }

    void SetUp() override
    {
        RTContextTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone.
        // Without this check the code below would go on with a window that may not have been made.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(g_services && g_services->IsRunning());
        ASSERT_TRUE(g_services->Clear());
        // The management side keeps its own state and call log apart from the server's request
        // log, so both are reset. Emptying one does not empty the other, which the triples test
        // relies on.
        Management("reset", "{}");
        GameCenter::SetPlatformServices(&internet, &device);
        // Token, sign-in state, member and group lists are static and carry over from test to
        // test. They are put back before the instance is built, so that its timers and state start
        // from the signed-out values.
        GameCenter::ResetProcessState();
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        recorder = OpenScreen("Recorder");
        // First in line, so the busy messages are seen before the indicator takes them.
        context->GetUIManager()->SetActiveUI(recorder, true);
    }

    void TearDown() override
    {
        // The connection goes while the scheduler and the instance still exist, so whatever it
        // does with its live requests still finds both. The main pointer is cleared before the
        // instance it names is destroyed, so that a lookup in between cannot return a dead object.
        connection.reset();
        scheduler.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        // The fake device and internet are members of this fixture and end with it, so the static
        // pointers to them have to be withdrawn here.
        GameCenter::SetPlatformServices(nullptr, nullptr);
        GameCenter::ResetProcessState();
        RTContextTest::TearDown();
    }

    // Sends one control command to the management side and returns its reply text. A status other
    // than 200 is recorded as a failure but does not stop the test, so later failures may only
    // follow from this one. "log" and "state" are read with GET, the rest is posted.
    std::string Management(const std::string& name, const std::string& body, const char* method = "POST")
    {
        std::string reply;
        EXPECT_EQ(g_services->Control(method, "management/" + name, body, reply), 200) << name << ": " << reply;
        return reply;
    }

    // The second argument is one or more bare JSON members without braces. Queue("ZRT_O_03",
    // "\"reply\": {\"result\": 5}") posts {"txid":"ZRT_O_03","reply": {"result": 5}}. A missing
    // quote or brace in it breaks the whole command.
    void Queue(const std::string& txid, const std::string& what)
    {
        Management("queue", "{\"txid\":\"" + txid + "\"," + what + "}");
    }

    // Polls the log 1200 times at 25 ms, so about 30 s at most, and returns what is there even
    // when that is too few. Callers therefore check the size before they index. With the default
    // of 0 it reads once and does not wait.
    std::vector<Call> Calls(size_t atLeast = 0)
    {
        std::vector<Call> calls;
        for (int attempt = 0; attempt < 1200; ++attempt) {
            calls = ReadEnvelopeCalls(Management("log", "", "GET"));
            if (calls.size() >= atLeast)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return calls;
    }

    // The latest logged call of that function code (waits for one).
    Call LastCall(const std::string& txid)
    {
        // Calls() without a count returns at once, so the waiting is done by this loop alone. The
        // log is searched from its end, and after about 30 s an empty Call comes back, which makes
        // the caller's comparison fail instead of hanging.
        for (int attempt = 0; attempt < 1200; ++attempt) {
            std::vector<Call> calls = Calls();
            for (auto it = calls.rbegin(); it != calls.rend(); ++it)
                if (it->txid == txid)
                    return *it;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return Call();
    }

    // Frames until an event of that id has arrived (20 s at most).
    // rounds of about 5 ms each; the sanitizer builds are many times slower
    // with big replies, so those tests ask for more.
    template <class Condition>
    bool PumpUntil(Condition condition)
    {
        // The frames run on the UI manager, which delivers posted messages to the recorder. They
        // do not advance GameCenter's timers, so a condition that depends on those has to call
        // center->Update itself, as FetchToken does. The condition is tested after a frame, so at
        // least one frame always runs.
        for (int i = 0; i < 4000; ++i) {
            context->GetUIManager()->Update(0.016f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // "id/value" of the events seen so far, busy messages included.
    std::vector<std::string> Seen(bool withBusy = true)
    {
        // Gives the order of arrival as text that can be compared in one go. A refused login, for
        // example, reads "27/1", "27/0", "67/902": busy begins, busy ends, then the login message
        // with result 902.
        std::vector<std::string> out;
        for (const SeenEvent& e : seen)
            if (withBusy || e.id != kMsgBusy)
                out.push_back(std::to_string(e.id) + "/" + std::to_string(e.value));
        return out;
    }

    // Returns the value of the first event with that id, so it suits tests that expect one such
    // event or have cleared the list. After repeated operations the tests read seen.back()
    // instead. -12345 stands for "no such event" and matches none of the expected codes.
    int Value(int id)
    {
        for (const SeenEvent& e : seen)
            if (e.id == id)
                return e.value;
        return -12345;
    }

    // Brings the process to state 2 and leaves an empty event list, so a test's own counts for
    // WaitForEvent start from nothing. No center->Update runs here, so the timers have not moved
    // and no token has been asked for yet.
    void SignIn()
    {
        ASSERT_TRUE(center->Login("demo01", "secret88"));
        ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
        // Both steps' busy messages: the chain ends with the member step's end.
        ASSERT_TRUE(WaitForEvent(kMsgBusy, 4));
        seen.clear();
    }

    // Runs frames (with dt) until the token is there.
    void FetchToken()
    {
        // The token is looked for before the instance is updated, so no time passes on the timers
        // once it is there. The token test needs this: it expects the refresh timer at exactly
        // 0.01 afterwards, and one more frame would already use it up.
        ASSERT_TRUE(PumpUntil([this] {
            if (!GameCenter::GetToken().empty())
                return true;
            center->Update(0.016f);
            return false;
        }));
    }

    FakeDevice device{kDeviceId};
    FakeInternet internet;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    TestUI* recorder = nullptr;
};

// ---- reply checks ----

// A request as a worker leaves it: completed with that body, or failed with a status.
RefPtr<HTTPRequest> Finished(const std::string& body, int state = HTTPRequest::kDone, int status = 200)
{
    // The address is never contacted; the object is filled in by hand. The result buffer gets a
    // closing zero byte that resultSize does not count, so an empty body is one byte long with
    // size 0. Adopt takes over the reference the new object starts with.
    RefPtr<HTTPRequest> request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest("https://127.0.0.1/x", 1, false, false));
    request->state = state;
    request->status = status;
    request->resultKind = HTTPRequest::kText;
    request->result.assign(body.begin(), body.end());
    request->result.push_back(0);
    request->resultSize = int32_t(body.size());
    return request;
}

// A body whose first character is '[' is put under "data", so "[1,2,3]" gives three rows there. "
// [1,2]" starts with a space and is parsed unwrapped: it is accepted, but has no "data" rows. An
// empty body counts as a good reply, while text that does not parse gives kErrorNotJson.
TEST_F(GameCenterTest, DataReplyBodiesAreWrappedOrRefusedAsTheyCome)
{
    struct Case {
        const char* body;
        bool ok;
        int code;
        size_t dataRows;
    } cases[] = {
        {R"({"token":"x"})", true, 0, 0},
        {"", true, 0, 0},
        {"[1,2,3]", true, 0, 3},
        {"[]", true, 0, 0},
        {" [1,2]", true, 0, 0},  // white space first: parsed as it stands
        {"<html>busy</html>", false, GameCenter::kErrorNotJson, 0},
        {"{\"data\":[1,", false, GameCenter::kErrorNotJson, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RefPtr<HTTPRequest> request = Finished(c.body);
        MarkupNode reply;
        // Starts at a value that is in no row of the table, so a 0 afterwards must have been
        // written by the check.
        int code = -1;
        EXPECT_EQ(center->CheckDataReply(request.Get(), reply, code), c.ok);
        EXPECT_EQ(code, c.code);
        size_t rows = 0;
        // A node with neither a value nor children is not counted, so an empty "data" node would
        // not pass for a row in the "[]" case.
        for (MarkupNode* row = reply.FindChild("data"); row; row = reply.FindNextChild())
            rows += !row->Value().empty() || row->ChildCount() > 0;
        if (c.ok) {
            EXPECT_EQ(rows, c.dataRows);
        }
    }
    // Each check posted the end of the busy indicator first.
    ASSERT_TRUE(WaitForEvent(kMsgBusy, 7));
    // Seven cases give seven ends and no begin, because these requests did not go through Send,
    // which is where the begin is posted.
    EXPECT_EQ(Seen(), std::vector<std::string>(7, "27/0"));
}

// Four statuses pass through as their own code: 400, 401, 404 and 500. Their neighbours, such as
// 399 and 501, and status 0 become 9038. Without a network the code is 9039 whatever the status,
// so a 404 gives 404 online and 9039 offline. Both reply checks have to agree on this.
TEST_F(GameCenterTest, TransportFailuresMapToTheirCodes)
{
    struct Case {
        int status;
        bool online;
        int code;
    } cases[] = {
        {400, true, 400}, {401, true, 401}, {404, true, 404}, {500, true, 500}, {399, true, 9038},
        {501, true, 9038}, {503, true, 9038}, {0, true, 9038}, {404, false, 9039}, {0, false, 9039},
    };
    for (const Case& c : cases) {
        internet.online = c.online;
        RefPtr<HTTPRequest> request = Finished("", HTTPRequest::kFailed, c.status);
        MarkupNode reply;
        int code = -1;
        EXPECT_FALSE(center->CheckDataReply(request.Get(), reply, code));
        EXPECT_EQ(code, c.code) << c.status << (c.online ? " online" : " offline");
        EXPECT_FALSE(center->CheckManagementReply(request.Get(), reply, code));
        EXPECT_EQ(code, c.code);
    }
}

// The same mapping as above, this time through a real request, a worker and the token message. A
// 200 with text that is not JSON gives 9049, while an empty body or an array is still reported as
// 0.
TEST_F(GameCenterTest, StatusTableOnTheWire)
{
    struct Case {
        const char* reply;
        int code;
    } cases[] = {
        {R"({"status": 200, "body": "{\"token\":\"tok-1\"}"})", 0},
        {R"({"status": 400, "body": "{}"})", 400},
        {R"({"status": 401, "body": "{}"})", 401},
        {R"({"status": 404, "body": "gone"})", 404},
        {R"({"status": 500, "body": "{}"})", 500},
        {R"({"status": 399, "body": "{}"})", 9038},
        {R"({"status": 501, "body": "{}"})", 9038},
        {R"({"status": 503, "body": "{}"})", 9038},
        {R"({"status": 200, "body": "not json"})", 9049},
        {R"({"status": 200, "body": ""})", 0},
        {R"({"status": 200, "body": "[{\"token\":\"t\"}]"})", 0},
    };
    // Events pile up over the loop, so each round waits for one more token message than the last
    // and then reads the newest event.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(g_services->ScriptReply(kAuthPath, c.reply));
        ASSERT_TRUE(center->RequestToken(false));
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgToken, ++n));
        EXPECT_EQ(seen.back().value, c.code);
        // The message can be seen before the in-flight mark is taken back, so the mark is waited
        // for separately. The reset then drops a token that a good reply stored, and each row
        // starts from the same state.
        ASSERT_TRUE(PumpUntil([] { return !GameCenter::IsTokenRequestInFlight(); }));
        GameCenter::ResetProcessState();
    }
    // Online this reply would give 500, as in the table above. Getting 9039 shows that the network
    // state is looked at before the status.
    internet.online = false;
    ASSERT_TRUE(g_services->ScriptReply(kAuthPath, R"({"status": 500, "body": "{}"})"));
    ASSERT_TRUE(center->RequestToken(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgToken, ++n));
    EXPECT_EQ(seen.back().value, 9039);
}

// ---- busy messages ----

TEST_F(GameCenterTest, BusyBeginComesBeforeTheEndAndTheOperationsMessage)
{
    ASSERT_TRUE(center->Login("demo01", "wrong"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgLogin));
    EXPECT_EQ(Seen(), (std::vector<std::string>{"27/1", "27/0", "67/902"}));
    // The data field ties an end to its begin, which is what lets a receiver match them when
    // several requests overlap.
    EXPECT_EQ(seen[0].data, seen[1].data) << "both name the same request";
    EXPECT_EQ(GameCenter::GetLoginState(), 0);
}

// The begin has to be posted before the request is handed over. Posted after Send's hand-over it
// would arrive behind the end here, as "27/0", "27/1", and the indicator would have no end to wait
// for.
TEST_F(GameCenterTest, BusyBeginPrecedesAReplyThatCompletesDuringTheHandOver)
{
    // Without workers the connection runs the request inside Send, so the
    // reply's end is posted before Send returns.
    scheduler.reset();
    ASSERT_TRUE(center->CheckAccount("demo01"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCheckAccount));
    EXPECT_EQ(Seen(), (std::vector<std::string>{"27/1", "27/0", "69/903"}));
}

TEST_F(GameCenterTest, ASendTheConnectionRefusesBalancesItsBusyBegin)
{
    // A stopped scheduler refuses the request's task: the begin already
    // posted gets its end, so the indicator does not stay up.
    scheduler->Stop();
    EXPECT_FALSE(center->CheckAccount("x"));
    ASSERT_TRUE(WaitForEvent(kMsgBusy, 2));
    EXPECT_EQ(Seen(), (std::vector<std::string>{"27/1", "27/0"}));
    EXPECT_EQ(seen[0].data, seen[1].data);
    // The refused request must not stay in the connection's list. Several tests wait for a live
    // count of 0 and would run into their time limit if it did.
    EXPECT_EQ(connection->LiveCount(), 0u);
}

// Here the second Send is refused before its begin is posted, so nothing has to be balanced. In
// the test above the refusal comes after the begin, so an end has to follow it.
TEST_F(GameCenterTest, ARefusedSendPostsNoBusyMessage)
{
    RefPtr<HTTPRequest> live = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(g_services->Url("/slow"), 1, false, false));
    // Held by the server: no reply (and no end of busy) comes while the test looks.
    ASSERT_TRUE(g_services->ScriptReply("/slow", R"({"status": 200, "body": "{}", "hold": "slow"})"));
    live->AddRef();  // the connection takes one over
    ASSERT_TRUE(center->Send(live.Get(), true));
    EXPECT_FALSE(center->Send(live.Get(), true)) << "already live";
    ASSERT_TRUE(WaitForEvent(kMsgBusy, 1));
    // One more frame delivers a message the refused Send might have posted, so its absence below
    // means something.
    context->GetUIManager()->Update(0.016f);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"27/1"}));
}

// ---- token and timers ----

TEST_F(GameCenterTest, NothingIsRequestedBeforeSignIn)
{
    // Thirty steps of 0.1 make 3 s, far beyond both start values. The timers still read 0.1 and
    // 0.2 afterwards, so they stand still while nobody is signed in.
    for (int i = 0; i < 30; ++i)
        center->Update(0.1f);
    EXPECT_TRUE(g_services->Requests(kAuthPath).empty());
    EXPECT_FLOAT_EQ(center->GetRefreshTimer(), 0.1f);
    EXPECT_FLOAT_EQ(center->GetTradingDayTimer(), 0.2f);
}

TEST_F(GameCenterTest, TokenThenTradingDayWithTheBearerHeader)
{
    SignIn();
    FetchToken();
    // The token is stored by a worker and its message reaches the recorder through the UI queue,
    // so having the token does not mean the event is already in the list.
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgToken));
    EXPECT_EQ(Value(GameCenter::kMsgToken), 0);
    auto auth = g_services->Requests(kAuthPath);
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(auth[0].method, "POST");
    EXPECT_EQ(auth[0].body, "appId=" + AppConfig::GetAppId() + "&appSecret=" + AppConfig::GetAppSecret());
    EXPECT_FALSE(auth[0].HasHeader("Authorization"));
    // A stored token sets the refresh timer to 0.01, which is less than one frame of 0.016. That
    // is why the single Update below is enough to run the check and reload the timer to 180.
    EXPECT_FLOAT_EQ(center->GetRefreshTimer(), 0.01f);

    // The refresh check runs on the next frame, the trading-day check after 0.2 s.
    center->Update(0.016f);
    EXPECT_EQ(center->RefreshCheckCount(), 1);
    EXPECT_FLOAT_EQ(center->GetRefreshTimer(), 180.0f);
    // The timer jumps from 0.2 or less to 600 when the check fires, so a reading of 500 or more
    // means it has been reloaded. Twenty frames of 0.016 are 0.32 s, enough for the 0.2 s wait,
    // and stopping right after the reload keeps the value at 600.
    for (int i = 0; i < 20 && center->GetTradingDayTimer() < 500.0f; ++i)
        center->Update(0.016f);
    EXPECT_FLOAT_EQ(center->GetTradingDayTimer(), 600.0f);
    auto day = g_services->Requests(kTradingDayPath, 30.0, 1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].method, "GET");
    EXPECT_EQ(day[0].Header("Authorization"), "Bearer " + GameCenter::GetToken());
    ASSERT_TRUE(PumpUntil([] { return GameCenter::IsTradingDay(); }));
}

TEST_F(GameCenterTest, TimersFireOnceForALargeStepAndReload)
{
    SignIn();
    FetchToken();
    // Static, because the handler is a lambda without captures and can reach a local variable only
    // that way. It keeps its value between runs of the test in one process, hence the assignment
    // that follows.
    static std::atomic<int> handled{0};
    handled = 0;
    GameCenter::SetRefreshHandler([](GameCenter&) { ++handled; });
    // The step holds several periods of 180 s, yet the check runs once and the timer restarts at
    // the full 180 with nothing carried over. So 179 more seconds do not fire it, and one further
    // second does.
    center->Update(1000.0f);
    GameCenter::SetRefreshHandler(nullptr);
    EXPECT_EQ(handled.load(), 1) << "the attached refresh chain runs";
    EXPECT_EQ(center->RefreshCheckCount(), 1);
    EXPECT_FLOAT_EQ(center->GetRefreshTimer(), 180.0f);
    EXPECT_FLOAT_EQ(center->GetTradingDayTimer(), 600.0f);
    center->Update(179.0f);
    EXPECT_EQ(center->RefreshCheckCount(), 1);
    center->Update(1.0f);
    EXPECT_EQ(center->RefreshCheckCount(), 2);

    // A window's instance keeps its timers at 0: nothing fires.
    GameCenter window(*center);
    EXPECT_FLOAT_EQ(window.GetRefreshTimer(), 0.0f);
    EXPECT_FLOAT_EQ(window.GetTradingDayTimer(), 0.0f);
    window.Update(1000.0f);
    EXPECT_EQ(window.RefreshCheckCount(), 0);

    // Sign-out puts the timers back and keeps the token.
    std::string token = GameCenter::GetToken();
    center->Logout();
    EXPECT_EQ(GameCenter::GetLoginState(), 0);
    EXPECT_FLOAT_EQ(center->GetRefreshTimer(), 0.1f);
    EXPECT_FLOAT_EQ(center->GetTradingDayTimer(), 0.2f);
    EXPECT_EQ(GameCenter::GetToken(), token);
    EXPECT_TRUE(GameCenter::GetMemberInfo().memberToken.empty());
}

TEST_F(GameCenterTest, A401ThenResetTokenFetchesANewToken)
{
    SignIn();
    FetchToken();
    std::string first = GameCenter::GetToken();
    // The service forgets the token while the client still holds it. The test calls ResetToken
    // itself after the request has arrived; it empties the token and sets the trading-day timer to
    // 0.1, so the check comes back soon after a new token is there.
    Management("revoke", "{}");
    ASSERT_TRUE(center->RequestIsTradingDay(false));
    ASSERT_TRUE(g_services->Requests(kTradingDayPath, 30.0, 1).size() == 1u);
    center->ResetToken();
    EXPECT_TRUE(GameCenter::GetToken().empty());
    EXPECT_FLOAT_EQ(center->GetTradingDayTimer(), 0.1f);
    FetchToken();
    EXPECT_NE(GameCenter::GetToken(), first);
    // One request for the first token and one for its replacement, so neither the reset nor the
    // frames in between asked twice.
    EXPECT_EQ(g_services->Requests(kAuthPath).size(), 2u);
}

TEST_F(GameCenterTest, AFailingTokenRequestIsRetriedWithABackOff)
{
    SignIn();
    ASSERT_TRUE(g_services->ScriptReply(kAuthPath, R"({"status": 500, "body": "{}"})"));
    // About 3 s of frames at 60 per second; each attempt is let finish
    // before the next frame, so a slow reply does not hide a retry.
    for (int frame = 0; frame < 190; ++frame) {
        center->Update(1.0f / 60.0f);
        ASSERT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
    }
    // With the pauses measured in the next test (0.5, 1 and 2 s), attempts fall at about 0, 0.5,
    // 1.5 and 3.5 s after the first, so roughly three fit into these 190 frames. The limits of 2
    // and 5 leave room around that, while a retry in each frame would give far more.
    size_t attempts = g_services->Requests(kAuthPath).size();
    EXPECT_GE(attempts, 2u);
    EXPECT_LE(attempts, 5u) << "retried every frame";
    // Once the service answers again, the token comes.
    ASSERT_TRUE(g_services->ScriptReply(kAuthPath, R"({"status": 200, "body": "{\"token\":\"back\"}"})"));
    FetchToken();
    EXPECT_EQ(GameCenter::GetToken(), "back");
}

// Each failure lengthens the pause: 0.5, 1, 2 and then 3 s, where it stays. Any good reply from
// the services ends the pause, on the view that they can be reached again, so the next frame asks
// at once.
TEST_F(GameCenterTest, TokenRetriesStopGrowingAtAFewSecondsAndAGoodReplyEndsTheWait)
{
    SignIn();
    ASSERT_TRUE(g_services->ScriptReply(kAuthPath, R"({"status": 500, "body": "{}"})"));
    // Frames of a tenth of a second on a clock of our own; each failed
    // attempt is let finish before the next frame, so only the frames count.
    // A failed attempt can be over before this thread looks, so whether a
    // frame asked is read from the services' log once its requests are done.
    const float dt = 0.1f;
    size_t logged = 0;
    // Runs one step and returns how many token requests it caused, as the growth of the service's
    // log. The live count has to reach 0 first, or a request still on its way would be counted for
    // a later frame.
    auto frame = [&] {
        center->Update(dt);
        EXPECT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
        const size_t before = logged;
        logged = g_services->Requests(kAuthPath).size();
        return logged - before;
    };
    std::vector<double> asked;
    double now = 0;
    // Seven attempts span 12.5 s of this clock, so 600 frames of 0.1 s are ample and only bound
    // the loop when retries stop. HasFailure ends it too, because a failure inside the lambda does
    // not leave the test by itself.
    for (int n = 0; n < 600 && asked.size() < 7 && !HasFailure(); ++n, now += dt) {
        const size_t sent = frame();
        ASSERT_LE(sent, 1u) << "more than one attempt in a frame at " << now;
        if (sent)
            asked.push_back(now);
    }
    ASSERT_EQ(asked.size(), 7u);
    // Seven attempts have six gaps between them. An attempt can only start on a frame, so a gap
    // may be off by a step of 0.1 s, which the tolerance of 0.25 covers.
    const double gaps[] = {0.5, 1.0, 2.0, 3.0, 3.0, 3.0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(asked[i + 1] - asked[i], gaps[i], 0.25) << "attempt " << i + 1;
    // A good reply of the services (the version check): the next frame asks
    // for the token without waiting out the pause.
    ASSERT_EQ(frame(), 0u) << "asked again before the pause ran out";
    ASSERT_TRUE(center->CheckVersion());
    ASSERT_TRUE(WaitForEvent(71));
    EXPECT_EQ(frame(), 1u) << "still waiting out the pause";
}

// ---- envelope ----

std::vector<std::string> Triples(std::initializer_list<std::vector<std::string>> list)
{
    std::vector<std::string> out;
    for (const auto& t : list)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

// The service builds the same envelope from the same triples on its own, and both the plain text
// and the encrypted data have to match. The rows cover the flags "0", "", "true" and "1",
// characters that JSON escapes, text outside ASCII, bytes that are not UTF-8 and lengths around a
// block.
TEST_F(GameCenterTest, EnvelopeMatchesTheServicesOwnComputation)
{
    struct Case {
        const char* code;
        std::vector<std::string> params;
    } cases[] = {
        {"ZRT_O_10", {}},
        {"ZRT_O_01", Triples({{"account", "demo01", "1"}, {"pwd", "secret88", "1"}, {"productId", "A01", "1"}})},
        {"ZRT_O_27", Triples({{"jsonData", R"([{"id":"a\b","name":"x/y"}])", "1"}, {"q", "\"", "1"}})},
        {"ZRT_O_03", Triples({{"a", "x", "0"}, {"b", "y", ""}, {"c", "z", "true"}, {"d", "w", "1"}})},
        {"ZRT_O_22", Triples({{"content", "意見\n\t回饋\r\b\f", "1"}})},
        {"ZRT_O_05", Triples({{"kkkk", "vvvvvvv", "1"}})},   // 64 bytes: a whole padding block
        {"ZRT_O_05", Triples({{"kkkk", "vvvvvvvv", "1"}})},  // 65 bytes
        {"ZRT_O_01", {"account", "demo01"}},                  // an incomplete triple is left out
        // Bytes that are not UTF-8 travel escaped and are summed as the bytes they are.
        {"ZRT_O_22", Triples({{"content", "bad \xFF, cut \xE4\xB8, lone \x80 意見", "1"}, {"x", "\xC3", "0"}})},
    };
    for (const Case& c : cases) {
        std::string json = "{\"txid\":\"" + std::string(c.code) + "\",\"params\":[";
        // Takes whole triples only, the way the client has to. For {"account", "demo01"} the test
        // 0 + 3 <= 2 fails at once, so the service is asked for an envelope with empty params, and
        // the client must arrive at the same one.
        for (size_t i = 0; i + 3 <= c.params.size(); i += 3)
            json += std::string(i ? "," : "") + "[" + Quote(c.params[i]) + "," + Quote(c.params[i + 1]) + "," +
                    Quote(c.params[i + 2]) + "]";
        json += "]}";
        MarkupNode expected;
        ASSERT_TRUE(JsonDocument(&expected).Parse(Management("envelope", json)));
        std::string data;
        ASSERT_TRUE(GameCenter::BuildEncryptedData(c.code, c.params, data));
        SCOPED_TRACE(GameCenter::BuildEnvelopeText(c.code, c.params));
        EXPECT_EQ(GameCenter::BuildEnvelopeText(c.code, c.params), expected.Child("plain")->Value());
        EXPECT_EQ(data, expected.Child("data")->Value());
        // The alphabet has '-' and '_' in place of '+' and '/', and no '=' at the end, so the data
        // can stand in a form body without further escaping.
        EXPECT_EQ(data.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
    }
    // Lengths around the block: 47 (no triples) -> 48, 64 -> 80, 65 -> 80.
    auto cipherBytes = [](const std::string& code, const std::vector<std::string>& params) {
        std::string data;
        GameCenter::BuildEncryptedData(code, params, data);
        return (data.size() * 6) / 8;
    };
    EXPECT_EQ(GameCenter::BuildEnvelopeText("ZRT_O_10", {}).size(), 47u);
    EXPECT_EQ(cipherBytes("ZRT_O_10", {}), 48u);
    // A text that already ends on a block boundary gets a whole block of padding, so 64 bytes
    // become 80, and 65 bytes are filled up to 80 as well. Rows 5 and 6 of the table are picked by
    // position, so a row put in before them would change what is measured.
    EXPECT_EQ(GameCenter::BuildEnvelopeText("ZRT_O_05", cases[5].params).size(), 64u);
    EXPECT_EQ(cipherBytes("ZRT_O_05", cases[5].params), 80u);
    EXPECT_EQ(GameCenter::BuildEnvelopeText("ZRT_O_05", cases[6].params).size(), 65u);
    EXPECT_EQ(cipherBytes("ZRT_O_05", cases[6].params), 80u);
}

TEST_F(GameCenterTest, EveryOperationSendsItsTriplesInOrderWithAGoodChecksum)
{
    SignIn();
    const std::string token = GameCenter::GetMemberInfo().memberToken;
    ASSERT_FALSE(token.empty());
    // Empties the management call log, so that the first operation's call is entry 0. The
    // sign-in's calls stay in the server's own request log, which the end of this test uses. The
    // member token was read before and remains with the client.
    Management("reset", "{}");
    GCArray<GameCenter::StockGroup> groups;
    auto* g = new GameCenter::StockGroup;
    g->id = "g1";
    // The list needs an entry, because SaveStockGroups refuses an empty one and would send
    // nothing.
    groups.Append(g);

    struct Op {
        std::function<bool()> send;
        const char* txid;
        std::vector<std::string> keys;
    };
    const std::vector<std::string> device = {"deviceType", "deviceToken", "deviceUUID"};
    // Appends the three device keys that close most of the calls. BindDevice sends no
    // "deviceToken", so its keys are written out in full in the table.
    auto with = [&](std::vector<std::string> keys, bool addDevice = true) {
        if (addDevice)
            keys.insert(keys.end(), device.begin(), device.end());
        return keys;
    };
    std::vector<Op> ops = {
        {[&] { return center->CheckAccount("new01"); }, "ZRT_O_03", with({"account", "productId"})},
        {[&] { return center->RequestSmsCode("0912000002", 1); }, "ZRT_O_05", with({"mobile", "type"})},
        {[&] { return center->SignUp("a", "m", "p1", "p2", "c"); }, "ZRT_O_04",
         with({"account", "mobile", "pwd1", "pwd2", "code", "name", "productId"})},
        {[&] { return center->ChangePassword("n1", "n1"); }, "ZRT_O_08",
         with({"memberToken", "pwd1", "pwd2", "productId"})},
        {[&] { return center->RequestPasswordReset("demo01"); }, "ZRT_O_09", with({"account", "productId"})},
        {[&] { return center->CheckVersion(); }, "ZRT_O_10", with({"productId"})},
        {[&] { return center->SendFeedbackMail(1, "c", "r", "s"); }, "ZRT_O_22",
         with({"memberToken", "productId", "type", "content", "model", "currentVersion", "os", "receiver",
               "subject"})},
        {[&] { return center->BindDevice("0912"); }, "ZRT_O_28", {"mobile", "deviceType", "deviceUUID"}},
        {[&] { return center->RequestMemberInfo(); }, "ZRT_O_06", with({"memberToken", "productId"})},
        {[&] { return center->RequestStockGroups(false); }, "ZRT_O_25",
         with({"memberToken", "isGzip", "productId"})},
        {[&] { return center->RequestStockGroups(true); }, "ZRT_O_25",
         with({"memberToken", "memberId", "isGzip", "productId"})},
        {[&] { return center->SaveStockGroups(groups, true); }, "ZRT_O_27",
         with({"memberToken", "productId", "jsonData"})},
        {[&] { return center->Login("demo01", "secret88"); }, "ZRT_O_01", with({"account", "pwd", "productId"})},
    };
    size_t expectedCalls = 0;
    for (const Op& op : ops) {
        SCOPED_TRACE(op.txid);
        ASSERT_TRUE(op.send());
        ++expectedCalls;
        std::vector<Call> calls = Calls(expectedCalls);
        ASSERT_GE(calls.size(), expectedCalls);
        // Indexes the first entry after those seen so far, not the last one. A login also logs its
        // member step, which may already stand behind the call under test.
        const Call& call = calls[expectedCalls - 1];
        EXPECT_EQ(call.txid, op.txid);
        EXPECT_EQ(call.Keys(), op.keys);
        EXPECT_TRUE(call.checksumOk) << call.plain;
        if (std::string(op.txid) == "ZRT_O_28") {
            EXPECT_EQ(call.Value("deviceType"), "A");
        } else {
            EXPECT_EQ(call.Value("deviceType"), "W");
            EXPECT_EQ(call.Value("deviceToken"), "");
        }
        EXPECT_EQ(call.Value("deviceUUID"), kDeviceId);
        // Let chained calls (the version check's notes, the member step of a
        // sign-in) finish before the next operation.
        ASSERT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
        // Read again from the log, because a chained call may have added entries of its own. The
        // next operation's call is then the entry right after this count.
        expectedCalls = Calls().size();
    }
    auto form = g_services->Requests(kManagementPath);
    ASSERT_FALSE(form.empty());
    // The form: "txid" first, then "data", nothing else.
    EXPECT_EQ(form[0].body.rfind("txid=ZRT_O_01&data=", 0), 0u) << form[0].body;
    // "txid=ZRT_O_01&data=" is 19 characters long, so a search from 20 starts inside the data and
    // skips the one '&' that belongs there.
    EXPECT_EQ(form[0].body.find('&', 20), std::string::npos) << form[0].body;
}

TEST_F(GameCenterTest, TheServiceDecodesEachValueAsSentAndItsChecksumHolds)
{
    SignIn();
    // The control characters are written as separate literals because a hex escape takes in all
    // hex digits that follow: "\x01b" would be one escape and not byte 1 followed by 'b'.
    const std::string values[] = {
        "plain ASCII",
        "say \"hi\" \\ a/b",
        "\b\f\n\r\t",
        "a\x01" "b\x1f" "c\x0b" "d\x1b" "e\x7f",
        "bad \xFF, cut \xE4\xB8, lone \x80",
        "意見回饋 股市",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        const size_t before = Calls().size();
        ASSERT_TRUE(center->SendFeedbackMail(1, value, "r", "s"));
        std::vector<Call> calls = Calls(before + 1);
        // Exactly one more call: the pump at the end of each round lets the connection run empty,
        // so nothing from the round before can land in this count.
        ASSERT_EQ(calls.size(), before + 1);
        const Call& call = calls.back();
        EXPECT_EQ(call.txid, "ZRT_O_22");
        EXPECT_TRUE(call.checksumOk) << call.plain << call.error;
        EXPECT_EQ(call.Value("content"), value);
        ASSERT_TRUE(PumpUntil([this] { return connection->LiveCount() == 0; }));
    }
}

TEST_F(GameCenterTest, ReplyDecodingRefusesBadInput)
{
    // A reply is decoded with a key that depends on the request's own "txid" parameter, so the
    // request is given one here. An empty code leaves the parameter out altogether.
    auto withTxid = [](const std::string& code) {
        RefPtr<HTTPRequest> request = Finished("");
        if (!code.empty())
            request->AddParameter("txid", code, false);
        return request;
    };
    std::string good;
    // Requests and replies share one format, so an envelope built by the client serves as a valid
    // reply. Its triple comes back as the child "result".
    ASSERT_TRUE(GameCenter::BuildEncryptedData("ZRT_O_01", Triples({{"result", "0", "1"}}), good));
    MarkupNode reply;
    EXPECT_TRUE(GameCenter::DecodeResponseData(withTxid("ZRT_O_01").Get(), good, reply));
    EXPECT_EQ(reply.Child("result")->Value(), "0");

    // 27 characters are 162 bits, so 20 whole bytes. That decodes as Base64 but is not a multiple
    // of the 16-byte block, so it has to be refused before decryption.
    const std::string twenty = "AAAAAAAAAAAAAAAAAAAAAAAAAAA";  // 20 bytes
    struct Case {
        const char* name;
        std::string txid;
        std::string text;
    } cases[] = {
        {"no txid", "", good},
        {"wrong key", "ZRT_O_02", good},
        {"not Base64", "ZRT_O_01", "%%%%not*base64%%%%"},
        {"20 bytes", "ZRT_O_01", twenty},
        {"empty", "ZRT_O_01", ""},
        {"cut", "ZRT_O_01", good.substr(0, good.size() - 3)},
    };
    for (const Case& c : cases) {
        MarkupNode node;
        EXPECT_FALSE(GameCenter::DecodeResponseData(withTxid(c.txid).Get(), c.text, node)) << c.name;
    }
}

// There are three outcomes. A reply that cannot be decoded into a JSON object gives 9037. One that
// decodes but has no whole number as "result" gives -1. Otherwise the result itself is the code,
// whether it was sent as a number or as text, so "0" counts as 0 and "12abc" does not count as 12.
TEST_F(GameCenterTest, ManagementRepliesThatCannotBeUsedGiveClearCodes)
{
    struct Case {
        const char* name;
        std::string queued;
        int code;
    } cases[] = {
        {"no response_data", R"("body": "{\"other\":1}")", 9037},
        {"not JSON", R"("body": "<html>")", 9037},
        {"not Base64", R"("response_data": "***")", 9037},
        {"20 bytes", R"("response_data": "AAAAAAAAAAAAAAAAAAAAAAAAAAA")", 9037},
        {"wrong key", R"("reply": {"result": 0}, "wrong_key": true)", 9037},
        {"truncated JSON", R"("plain": "{\"result\":0,\"mess")", 9037},
        {"an array", R"("plain": "[1,2]")", 9037},
        {"no result", R"("reply": {"message": "m"})", -1},
        {"result ok", R"("reply": {"result": "ok"})", -1},
        {"result null", R"("reply": {"result": null})", -1},
        {"result 12abc", R"("reply": {"result": "12abc"})", -1},
        {"result 0 as text", R"("reply": {"result": "0"})", 0},
        {"result 7", R"("reply": {"result": 7, "message": "seven"})", 7},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queue("ZRT_O_03", c.queued);
        ASSERT_TRUE(center->CheckAccount("x"));
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCheckAccount, ++n));
        EXPECT_EQ(seen.back().value, c.code);
    }
    // The message of the last row, the second one in the table that carries a message at all.
    EXPECT_EQ(center->GetLastManagementMessage(), "seven");
}

TEST_F(GameCenterTest, AHugeReplyIsReadWhole)
{
    SignIn();
    std::string rows;
    // A row is about 40 bytes, which makes a reply of some 4 MB. Checking the last id below shows
    // that the tail arrived as well, not just a plausible number of rows.
    for (int i = 0; i < 100000; ++i)
        rows += std::string(i ? "," : "") + "{\"id\":\"g" + std::to_string(i) + "\",\"name\":\"n\",\"sort\":\"" +
                std::to_string(i) + "\"}";
    Queue("ZRT_O_25", "\"plain\": " + Quote("{\"result\":0,\"groupList\":[" + rows + "]}"));
    ASSERT_TRUE(center->RequestStockGroups(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockGroups, 1, 60000));
    EXPECT_EQ(Value(GameCenter::kMsgStockGroups), 0);
    EXPECT_EQ(GameCenter::StockGroups().Count(), 100000);
    EXPECT_EQ(GameCenter::StockGroups().Get(99999)->id, "g99999");
}

// ---- sign-in and versions ----

TEST_F(GameCenterTest, SignInFillsTheMemberAndReachesState2)
{
    // An empty account or password is refused before anything is sent. The exact count of two
    // logged calls further down confirms it.
    EXPECT_FALSE(center->Login("", "x"));
    EXPECT_FALSE(center->Login("x", ""));
    ASSERT_TRUE(center->Login("demo01", "secret88"));
    ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
    MemberInfo m = GameCenter::GetMemberInfo();
    EXPECT_EQ(m.memberId, "M0000000001");
    EXPECT_EQ(m.account, "demo01");
    EXPECT_EQ(m.nickname, "Demo");
    EXPECT_EQ(m.email, "demo01@example.test");
    EXPECT_EQ(m.broker, "9A00");
    EXPECT_EQ(m.broker_account, "0012345");
    EXPECT_EQ(m.push_status, 1);
    EXPECT_EQ(m.memberToken.size(), 32u);
    auto calls = Calls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].txid, "ZRT_O_01");
    EXPECT_EQ(calls[1].txid, "ZRT_O_06");
    // The member step is authorised by the token from the login reply, so the two calls have to
    // run one after the other.
    EXPECT_EQ(calls[1].Value("memberToken"), m.memberToken);
    // Delivers whatever may still be queued, so that the empty list means no message was posted,
    // not that one had yet to arrive.
    context->GetUIManager()->Update(0.016f);
    EXPECT_EQ(Seen(false), std::vector<std::string>{}) << "a successful sign-in posts no message";
}

TEST_F(GameCenterTest, AFailedMemberStepLeavesState1AndKeepsTheFirstStepsFields)
{
    Queue("ZRT_O_06", R"("reply": {"result": 1003, "message": "later"})");
    ASSERT_TRUE(center->Login("demo01", "secret88"));
    ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 1; }));
    // State 1 is also what a sign-in passes through on its way to 2. Waiting for the fourth busy
    // message makes sure the member step is over, so the state read next is the final one.
    ASSERT_TRUE(WaitForEvent(kMsgBusy, 4));
    EXPECT_EQ(GameCenter::GetLoginState(), 1);
    EXPECT_EQ(GameCenter::GetMemberInfo().nickname, "Demo");
    EXPECT_EQ(Seen(false), std::vector<std::string>{});
}

// A refused login while somebody is signed in leaves that sign-in alone: the state stays 2 and the
// member token is the one from before.
TEST_F(GameCenterTest, AFailedSignInPosts67AndChangesNothing)
{
    SignIn();
    MemberInfo before = GameCenter::GetMemberInfo();
    ASSERT_TRUE(center->Login("demo01", "bad"));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgLogin));
    EXPECT_EQ(Value(GameCenter::kMsgLogin), 902);
    EXPECT_EQ(GameCenter::GetLoginState(), 2);
    EXPECT_EQ(GameCenter::GetMemberInfo().memberToken, before.memberToken);
}

TEST_F(GameCenterTest, ForcedSignOutPostsMessage2WithItsOwnTextFirst)
{
    // Both results mean the same to the client: message 2 is posted ahead of the login's own
    // message 67, and the state falls to 0.
    for (int result : {912, 943}) {
        seen.clear();
        Queue("ZRT_O_01", "\"reply\": {\"result\": " + std::to_string(result) + ", \"message\": \"signed in elsewhere\"}");
        Queue("ZRT_O_03", R"("reply": {"result": 5, "message": "a later reply"})");
        ASSERT_TRUE(center->Login("demo01", "secret88"));
        // The second reply is handled before the main thread reads the first.
        ASSERT_TRUE(WaitUntil([this] { return connection->LiveCount() == 0; }));
        ASSERT_TRUE(center->CheckAccount("x"));
        ASSERT_TRUE(WaitUntil([this] { return connection->LiveCount() == 0; }));
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCheckAccount));
        EXPECT_EQ(center->GetLastManagementMessage(), "a later reply");
        EXPECT_EQ(Seen(false), (std::vector<std::string>{"2/" + std::to_string(result),
                                                         "67/" + std::to_string(result), "69/5"}));
        ASSERT_FALSE(seen.empty());
        for (const SeenEvent& e : seen)
            if (e.id == kMsgForcedSignOut) {
                EXPECT_EQ(e.text, "signed in elsewhere");
            }
        EXPECT_EQ(GameCenter::GetLoginState(), 0);
    }
}

// The rows show flag 1 for a newer "currentVersion", flag 2 for a newer "updateVersion", and 3 for
// both. Parts are compared as numbers: 2.0.10 sets flag 1 where 2.0.3 does not, although as text
// it would sort first.
TEST_F(GameCenterTest, VersionCheckFlagsAndReleaseNotes)
{
    struct Case {
        const char* current;
        const char* update;
        intptr_t flags;
    } cases[] = {
        {"2.0.3", "2.0.3", 0}, {"2.0.10", "2.0.3", 1}, {"2.0.1", "2.1", 2}, {"3.0", "3.1", 3},
    };
    // Notes for every version but 2.0.1.
    for (const char* v : {"2.0.3", "2.0.10", "3.0"})
        ASSERT_TRUE(g_services->ScriptReply(std::string("/files/notes/") + v + ".txt",
                                            std::string(R"({"status": 200, "body": "Release )") + v + R"(\n"})"));
    ASSERT_TRUE(g_services->ScriptReply("/files/notes/2.0.1.txt", R"({"status": 404, "body": "gone"})"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Management("state", std::string("{\"versions\":{\"currentVersion\":\"") + c.current +
                                "\",\"updateVersion\":\"" + c.update + "\"}}");
        ASSERT_TRUE(center->CheckVersion());
        ++n;
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgCheckVersion, n));
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgVersionNotes, n));
        for (const SeenEvent& e : seen)
            if (e.id == GameCenter::kMsgCheckVersion) {
                EXPECT_EQ(e.value, 0);
            }
        // The loop keeps the last event of each id, since those of earlier rounds are still in the
        // list. The pointers go into that list, so no frame may run before they have been used.
        const SeenEvent* version = nullptr;
        const SeenEvent* notes = nullptr;
        for (const SeenEvent& e : seen) {
            if (e.id == GameCenter::kMsgCheckVersion)
                version = &e;
            if (e.id == GameCenter::kMsgVersionNotes)
                notes = &e;
        }
        ASSERT_TRUE(version && notes);
        EXPECT_EQ(version->data, c.flags);
        // The fetch of the notes reports -1 when it fails and 0 otherwise. It does not affect the
        // version message, whose value is 0 in all four rounds.
        EXPECT_EQ(notes->value, std::string(c.current) == "2.0.1" ? -1 : 0);
        // A failed fetch keeps the previous notes.
        if (std::string(c.current) == "2.0.1") {
            EXPECT_EQ(center->GetVersionNotes(), "Release 2.0.10\n");
        }
    }
    EXPECT_EQ(center->GetVersionNotes(), "Release 3.0\n");
    auto fetched = g_services->Requests("/files/notes/*");
    ASSERT_EQ(fetched.size(), 4u);
    // The notes are those of "currentVersion", not of "updateVersion", and they are fetched even
    // when no flag is set, which gives four requests for four checks.
    EXPECT_EQ(fetched[1].path, "/files/notes/2.0.10.txt");
}

TEST_F(GameCenterTest, RegistrationSignsInWithTheAccountAndFirstPassword)
{
    ASSERT_TRUE(center->RequestSmsCode("0912000009", 1));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgSmsCode));
    EXPECT_EQ(Value(GameCenter::kMsgSmsCode), 0);
    MarkupNode state;
    ASSERT_TRUE(JsonDocument(&state).Parse(Management("state", "", "GET")));
    // The service sends no real text message; the code it made up is read from its state under the
    // mobile number it was asked for.
    std::string code = state.Child("sms")->Child("0912000009")->Value();
    ASSERT_EQ(code.size(), 6u);
    ASSERT_TRUE(center->SignUp("new01", "0912000009", "passw0rd", "passw0rd", code));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgSignUp));
    EXPECT_EQ(Value(GameCenter::kMsgSignUp), 0);
    // The test never calls Login: a successful sign-up starts the whole sign-in chain by itself
    // and ends in state 2.
    ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
    EXPECT_EQ(GameCenter::GetMemberInfo().account, "new01");
}

// ---- watch-list groups ----

TEST_F(GameCenterTest, GroupsAreReadSortedAndIntoTheRightList)
{
    SignIn();
    Management("state", R"({"groups": {"M0000000001": [
        {"id": "g1", "name": "Tech", "sort": "0", "stockList": [
            {"stock_no": "6A03", "sort": "3"}, {"stock_no": "6A01", "sort": "1"}, {"stock_no": "6A02", "sort": "2"}]},
        {"id": "g2", "name": "Empty", "stockList": []}]}})");
    // A marker entry that shows which list a read writes to. It has to survive the member's read
    // and then be replaced by the read of the default groups.
    GameCenter::DefaultStockGroups().Append(new GameCenter::StockGroup);
    ASSERT_TRUE(center->RequestStockGroups(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockGroups));
    EXPECT_EQ(Value(GameCenter::kMsgStockGroups), 0);
    // A reference to the process-wide list, so the counts below follow later reads and the
    // sign-out without fetching it again.
    GCArray<GameCenter::StockGroup>& groups = GameCenter::StockGroups();
    ASSERT_EQ(groups.Count(), 2);
    // The service lists the stocks as 3, 1, 2 by "sort"; reading puts them in ascending order. A
    // group without "sort" gets -1, as the second one shows.
    EXPECT_EQ(groups.Get(0)->GetSymbols(), (std::vector<std::string>{"6A01", "6A02", "6A03"}));
    EXPECT_EQ(groups.Get(1)->stockList.Count(), 0);
    EXPECT_EQ(groups.Get(1)->sort, -1);
    EXPECT_EQ(GameCenter::DefaultStockGroups().Count(), 1) << "untouched";

    ASSERT_TRUE(center->RequestStockGroups(true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockGroups, 2));
    ASSERT_EQ(GameCenter::DefaultStockGroups().Count(), 1);
    EXPECT_EQ(GameCenter::DefaultStockGroups().Get(0)->id, "D1");
    EXPECT_EQ(GameCenter::DefaultStockGroups().Get(0)->GetSymbols(), (std::vector<std::string>{"6A01", "6A02"}));
    EXPECT_EQ(groups.Count(), 2);
    EXPECT_EQ(LastCall("ZRT_O_25").Value("memberId"), GameCenter::kDefaultGroupsMemberId);

    // Sign-out empties the member's groups only.
    center->Logout();
    EXPECT_EQ(groups.Count(), 0);
    EXPECT_EQ(GameCenter::DefaultStockGroups().Count(), 1);
}

TEST_F(GameCenterTest, SavedGroupsRoundTripThroughTheService)
{
    SignIn();
    EXPECT_FALSE(center->SaveStockGroups(GCArray<GameCenter::StockGroup>(), true));
    GCArray<GameCenter::StockGroup> edited;
    auto* tech = new GameCenter::StockGroup;
    tech->id = "g1";
    tech->name = "Tech \"A\"/B";
    tech->sort = 0;
    for (const char* symbol : {"6A02", "6A01"}) {
        auto* stock = new GameCenter::Stock;
        stock->stock_no = symbol;
        tech->stockList.Append(stock);
    }
    // Numbers the stocks by their place in the list, so 6A02 becomes 0 and 6A01 becomes 1. Without
    // distinct numbers the order would not be fixed when the groups are read back sorted.
    tech->Renumber();
    auto* empty = new GameCenter::StockGroup;
    empty->id = "g2";
    empty->name = "Empty";
    empty->sort = 1;
    edited.Append(tech);
    edited.Append(empty);
    ASSERT_TRUE(center->SaveStockGroups(edited, true));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgSaveStockGroups));
    EXPECT_EQ(Seen(), (std::vector<std::string>{"27/1", "27/0", "82/0"}));

    std::string json = LastCall("ZRT_O_27").Value("jsonData");
    // The text is compared as a whole, so the order of the keys, the numbers sent as strings and
    // the escaped slash are all part of what is checked. An empty group still sends its
    // "stockList".
    EXPECT_EQ(json,
              R"([{"id":"g1","name":"Tech \"A\"\/B","sort":"0","stockList":[{"stock_no":"6A02","sort":"0"},)"
              R"({"stock_no":"6A01","sort":"1"}]},{"id":"g2","name":"Empty","sort":"1","stockList":[]}])");
    GCArray<GameCenter::StockGroup>& groups = GameCenter::StockGroups();
    ASSERT_EQ(groups.Count(), 2);
    // A successful save rebuilds the member's list from the JSON that was sent, so later edits to
    // the caller's objects do not reach it.
    EXPECT_NE(groups.Get(0).Get(), tech) << "new records, not the ones passed in";
    EXPECT_EQ(groups.Get(0)->name, "Tech \"A\"/B");
    EXPECT_EQ(groups.Get(0)->GetSymbols(), (std::vector<std::string>{"6A02", "6A01"}));
    EXPECT_EQ(groups.Get(1)->stockList.Count(), 0);

    // Read back from the service: the same groups.
    GameCenter::StockGroups().Clear();
    ASSERT_TRUE(center->RequestStockGroups(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockGroups));
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.Get(0)->name, "Tech \"A\"/B");
    EXPECT_EQ(groups.Get(0)->GetSymbols(), (std::vector<std::string>{"6A02", "6A01"}));
}

TEST_F(GameCenterTest, AFailedGroupReadLeavesTheListsAsTheyWere)
{
    SignIn();
    // An entry that a failed read has to leave in place. The good reply without "groupList" at the
    // end then removes it, so a missing list counts as an empty one.
    GameCenter::StockGroups().Append(new GameCenter::StockGroup);
    Queue("ZRT_O_25", R"("reply": {"result": 3})");
    ASSERT_TRUE(center->RequestStockGroups(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockGroups));
    EXPECT_EQ(Value(GameCenter::kMsgStockGroups), 3);
    EXPECT_EQ(GameCenter::StockGroups().Count(), 1);
    // A reply without "groupList" empties the target.
    Queue("ZRT_O_25", R"("reply": {"result": 0})");
    ASSERT_TRUE(center->RequestStockGroups(false));
    ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockGroups, 2));
    EXPECT_EQ(GameCenter::StockGroups().Count(), 0);
}

// ---- instances ----

TEST_F(GameCenterTest, GetFindsTheInstanceOfTheCurrentWindow)
{
    EXPECT_EQ(GameCenter::Get(), center.get());
    RefPtr<RTContext> second = RefPtr<RTContext>::Adopt(new RTContext);
    second->MakeCurrent();
    EXPECT_EQ(GameCenter::Get(), center.get()) << "no instance registered: the main one";
    {
        // Made while the second context is current, which is what the instance is registered
        // under. At the end of the block it is unregistered again, and the lookup falls back to
        // the main one.
        GameCenter window(*center);
        EXPECT_EQ(GameCenter::Get(), &window);
        EXPECT_EQ(window.GetConnection(), connection.get());
    }
    EXPECT_EQ(GameCenter::Get(), center.get());
    // The fixture's own context is made current before the second one is released, so the current
    // window is not the one going away.
    context->MakeCurrent();
    EXPECT_EQ(GameCenter::Get(), center.get());
    second.Reset();
}

// A second window closing while one of its replies is being read on a
// worker: its instance stays until the reply is done with it, and replies
// that come after the close find the main instance.
TEST_F(GameCenterTest, AClosingWindowsInstanceWaitsForTheReplyUsingIt)
{
    RefPtr<RTContext> second = RefPtr<RTContext>::Adopt(new RTContext);
    second->MakeCurrent();
    // The copy is made while the second context is current, so that it is registered there. The
    // fixture's context is current again afterwards, so InstanceOf can find this instance only
    // through the request's own context.
    auto window = std::make_unique<GameCenter>(*center);
    GameCenter* const windowInstance = window.get();
    context->MakeCurrent();
    auto request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest("https://127.0.0.1/api/x", 1, false, false));
    request->context = second;
    std::atomic<bool> held{false}, release{false}, gone{false};
    std::thread reply([&] {
        // The returned object keeps the instance in use for as long as it lives, which here is
        // until the thread's function ends. The closing thread has to wait for exactly that.
        auto instance = GameCenter::InstanceOf(request.Get());
        EXPECT_EQ(static_cast<GameCenter*>(instance), windowInstance);
        held = true;
        while (!release.load())
            std::this_thread::yield();
        // Still whole: the closing window waits for this.
        EXPECT_EQ(instance->GetConnection(), connection.get());
    });
    while (!held.load())
        std::this_thread::yield();
    std::thread closer([&] {
        window.reset();
        gone = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Closing takes the instance out of the registry before it waits. Once the entry is gone, a
    // new lookup for the same request has to give the main instance, even though the old one still
    // exists.
    while (GameCenter::FindRegistered(second.Get()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(GameCenter::FindRegistered(second.Get()), nullptr);
    EXPECT_EQ(static_cast<GameCenter*>(GameCenter::InstanceOf(request.Get())), center.get());
    // Gives the closing thread time to finish if it did not wait; without the pause the check
    // below could pass just because that thread had not run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gone.load()) << "the instance went while a reply was using it";
    // Has to come before the joins: the reply thread spins until it is set, and the closing thread
    // waits for the reply thread. The context is released only after both have ended.
    release = true;
    reply.join();
    closer.join();
    EXPECT_TRUE(gone.load());
    second.Reset();
}

} // namespace

// ---- small pure helpers ----

TEST(GameCenterText, ResultCodesMustBeWholeIntegers)
{
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"0", 0}, {" 912 ", 912}, {"-3", -3}, {"+4", 4}, {"ok", -1}, {"", -1}, {"null", -1},
                 {"12abc", -1}, {"1.5", -1}, {"99999999999", -1}, {"-", -1}};
    // Blanks around the number and a leading sign are accepted. Anything left over after the
    // digits, no digits at all, or a number too large for an int, such as 99999999999, gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(GameCenter::ParseResultCode(c.text), c.code) << c.text;
}

TEST(GameCenterText, SavedGroupsThatDoNotReadBackLeaveTheListAlone)
{
    // This test has no fixture to clean up around it, so it resets the static lists itself, before
    // and after.
    GameCenter::ResetProcessState();
    auto* kept = new GameCenter::StockGroup;
    kept->id = "kept";
    GameCenter::StockGroups().Append(kept);
    // Each text fails in its own way: cut inside an object, empty, no JSON at all, and an array
    // that is never closed. The last one contains a complete group, so it would show a list being
    // filled before parsing has finished.
    for (const char* broken : {"[{\"id\":\"a\",", "", "not json", "[{\"id\":\"a\"}"}) {
        EXPECT_FALSE(GameCenter::ApplySavedGroups(broken)) << broken;
        ASSERT_EQ(GameCenter::StockGroups().Count(), 1);
        EXPECT_EQ(GameCenter::StockGroups().Get(0)->id, "kept");
    }
    EXPECT_TRUE(GameCenter::ApplySavedGroups(R"([{"id":"b","stockList":[{"stock_no":"6A01"}]},{"id":"c"}])"));
    ASSERT_EQ(GameCenter::StockGroups().Count(), 2);
    EXPECT_EQ(GameCenter::StockGroups().Get(0)->GetSymbols(), std::vector<std::string>{"6A01"});
    EXPECT_EQ(GameCenter::StockGroups().Get(1)->sort, -1);
    GameCenter::ResetProcessState();
}

TEST(GameCenterText, PathSegmentsAreEscaped)
{
    EXPECT_EQ(GameCenter::PathSegment("6A01"), "6A01");
    EXPECT_EQ(GameCenter::PathSegment("2.0.10"), "2.0.10");
    EXPECT_EQ(GameCenter::PathSegment("a/b?c#d"), "a%2Fb%3Fc%23d");
    // Dots are normally kept, as in "2.0.10", but a segment of just ".." would mean the parent
    // folder in a path, so here they are escaped.
    EXPECT_EQ(GameCenter::PathSegment(".."), "%2E%2E");
    EXPECT_EQ(GameCenter::PathSegment("x y"), "x%20y");
}
