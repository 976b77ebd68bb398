// Requests on the scheduler's workers against the local stand-in services.
#include <gtest/gtest.h>

#include "Vexo/crypto/base64.h"
#include "Vexo/display/pngfile.h"
#include "httptesting.h"
#include "source/net/httpconnection.h"
#include "source/net/httpconnectionimp.h"
#include "source/net/httprequest.h"
#include "source/net/imagecache.h"
#include "standinfixture.h"
#include "support/tempfolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// A plain-HTTP listener on loopback that counts every connection made to it
// and answers each with a small 200 reply.
class PlainListener {
public:
    PlainListener()
    {
        // Port 0 in the address lets the kernel choose a free port, which getsockname reads back
        // below. If one of the calls fails, the constructor returns with port_ still 0 and no
        // thread started, so a test has to check Port() before it relies on the listener.
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Started last, when the socket already listens. Nothing assigns fd_ after this point, so
        // Serve can read it without a lock.
        thread_ = std::thread([this] { Serve(); });
    }
    ~PlainListener()
    {
        // The order matters: raise the flag, join, then close. Closing first would leave Serve
        // polling a descriptor number the process may already have given to something else.
        stop_ = true;
        // Not joinable when the constructor gave up early; calling join then would throw.
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            close(fd_);
    }
    int Port() const { return port_; }
    int Connections() const { return connections_.load(); }

private:
    void Serve()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit brings the loop back to check stop_. Blocking in accept instead
            // would leave the destructor's join waiting for a client that may never come.
            if (poll(&p, 1, 20) <= 0)
                continue;
            int client = accept(fd_, nullptr, nullptr);
            if (client < 0)
                continue;
            // Counted as soon as the connection is accepted, before a byte is read or written, so
            // a client that connects and sends no request still shows up in Connections().
            ++connections_;
            // Content-Length 6 matches the six letters of the body. The write below sends sizeof
            // minus one, which leaves out the literal's closing NUL.
            static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nleaked";
            (void)!write(client, kReply, sizeof kReply - 1);
            close(client);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    // Written by the test's thread and read by Serve, while connections_ goes the other way; both
    // are atomic because no lock covers them.
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// A 2 x 2 RGBA PNG: top row red, green; bottom row blue, white.
std::string PngBytes(const TempFolder& folder)
{
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string path = folder / "p.png";
    // Two by two pixels of 4 bytes each, so a row is 8 bytes and the array above holds 16.
    WritePngFile(path, 2, 2, 4, 8, pixels, false);
    return ReadWholeFile(path);
}

class TransportTest : public StandinFixture {
protected:
    static void SetUpTestSuite() { StartServer(); }
    void SetUp() override
    {
        StandinFixture::SetUp();
        ImageCache::Init(nullptr, folder.Path());
        // The scheduler exists before the connection, so requests run on its workers. With no
        // scheduler, Send runs the request on the caller's own thread.
        scheduler = StartScheduler();
        connection.reset(HTTPConnection::Create());
        // Milliseconds. The second value is the stall limit, the longest silence allowed; the
        // third limits the whole exchange, and 0 there means no limit.
        connection->SetTimeouts(5000, 3000, 0);
    }
    void TearDown() override
    {
        // The connection goes first: its destruction waits for running tasks, and those need the
        // scheduler's workers. It also has to happen here and not in the member destructors,
        // because log is declared after connection and would be destroyed before it, while a
        // callback could still write to it. Tests that have already reset either pointer lose
        // nothing, as resetting an empty unique_ptr does nothing.
        connection.reset();
        scheduler.reset();
        ImageCache::Init(nullptr, "");
    }

    // Sends a request the test keeps a reference to; answers Send's result.
    bool Send(const RefPtr<HTTPRequest>& request)
    {
        // Set before sending: a worker may finish the request at once, and without a scheduler it
        // finishes inside Send.
        request->SetCompletionCallback(log.Callback());
        request->AddRef();    // the creator's, handed to the connection
        bool sent = connection->Send(request.Get());
        // A refused request leaves the extra reference with the caller. The count goes from 1 to 2
        // before Send and back to 1 here; without this Release the request would leak.
        if (!sent)
            request->Release();
        return sent;
    }
    RefPtr<HTTPRequest> Get(const std::string& path, bool raw = false)
    {
        // Adopt takes over the reference that new created, so the count starts at 1. The second
        // argument 1 gives a GET, though adding a file or a JSON body still turns the request into
        // a POST; 0 gives a POST.
        return RefPtr<HTTPRequest>::Adopt(new HTTPRequest(server->Url(path), 1, raw, false));
    }
    // Sends and waits for the one completion.
    Completion Run(const RefPtr<HTTPRequest>& request)
    {
        // Taken before sending, since the completion may be logged before Send returns; a count
        // read later could already include it, and the wait would be for one too many. The last
        // entry belongs to this request only while no other is in flight. The checks are EXPECT
        // because ASSERT does not compile in a function that returns a value.
        size_t before = log.Count();
        EXPECT_TRUE(Send(request));
        EXPECT_TRUE(log.WaitFor(before + 1));
        return log.All().back();
    }

    TempFolder folder;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    CompletionLog log;
};

TEST_F(TransportTest, GetCarriesTheFormAsItsQuery)
{
    ASSERT_TRUE(server->ScriptReply("/x", R"({"body": "ok", "headers": {"Content-Type": "text/plain"}})"));
    auto r = Get("/x");
    r->AddParameter("a", "1", false);
    r->AddParameter("b", "2", false);
    Completion c = Run(r);
    EXPECT_EQ(c.state, HTTPRequest::kDone);
    EXPECT_EQ(c.status, 200);

    auto records = server->Requests("/x");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "GET");
    // Parameters appear in the order they were added, joined to the address with "?" and "&".
    EXPECT_EQ(records[0].target, "/x?a=1&b=2");
    // The form's content type is sent although this GET has an empty body.
    EXPECT_EQ(records[0].Header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(records[0].body, "");
    EXPECT_EQ(records[0].Header("User-Agent"), "Mozilla/4.0 (Compatible; MSIE 6.0;)");
    EXPECT_EQ(records[0].Header("Host"), server->Host()) << "the port of the address is used";

    // A second "?" even when the address has a query already.
    auto q = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(server->Url("/x?k=v"), 1, false, false));
    q->AddParameter("a", "1", false);
    Run(q);
    records = server->Requests("/x");
    // Records pile up per path, so the first request is still there and the new one has index 1.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].target, "/x?k=v?a=1");
}

TEST_F(TransportTest, MultipartArrivesByteForByteAndItsBodyFileGoes)
{
    ASSERT_TRUE(server->ScriptReply("/up", R"({"body": "done", "headers": {"Content-Type": "text/plain"}})"));
    auto r = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(server->Url("/up"), 1, false, false));
    r->AddParameter("a", "1", false);
    ASSERT_TRUE(r->AddFile("f", folder.Write("x.bin", "AB"), false));

    // What the callback sees: the final state, the body file still there,
    // the request still listed.
    std::atomic<bool> fileDuringCallback{false}, listedDuringCallback{false};
    std::string bodyFile;
    HTTPConnection* conn = connection.get();
    // A plain integer is enough: the worker writes it before the completion is logged, and the
    // test reads it after waiting for that.
    int32_t uploaded = 0;
    r->SetUploadProgressCallback([&](HTTPRequest*, int32_t done, int32_t total) {
        uploaded = done;
        // The total is the whole multipart body, not the 2-byte file: 79 bytes for the part "a",
        // 138 for the part "f" and 34 for the closing boundary make 251.
        EXPECT_EQ(total, 251);
    });
    // This test does the work of the fixture's Send by hand, because that helper would replace the
    // callback set below with the plain log one.
    auto record = log.Callback();
    r->AddRef();
    r->SetCompletionCallback([&, conn, record](HTTPRequest* req) {
        bodyFile = req->bodyFile;
        fileDuringCallback = FileThere(req->bodyFile);
        listedDuringCallback = conn->IndexOf(req) >= 0;
        // Recorded last, so that once the log shows the completion, bodyFile and both flags have
        // been written.
        record(req);
    });
    ASSERT_TRUE(connection->Send(r.Get()));
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(log.First().state, HTTPRequest::kDone);
    EXPECT_EQ(log.First().bytes, "done");
    EXPECT_TRUE(fileDuringCallback);
    EXPECT_TRUE(listedDuringCallback);
    EXPECT_EQ(uploaded, 251);

    auto records = server->Requests("/up", 30.0, 1);
    ASSERT_EQ(records.size(), 1u);
    // In the body each boundary has two dashes more than in the Content-Type header, 14 instead of
    // 12, and the last one ends with two more, as the multipart format demands.
    const std::string boundary = "--------------0x0x0x0x0x0x0x0x\r\n";
    std::string expected = boundary + "Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" + boundary +
                           "Content-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\nAB\r\n"
                           "--------------0x0x0x0x0x0x0x0x--\r\n";
    EXPECT_EQ(records[0].method, "POST");
    EXPECT_EQ(records[0].body, expected);
    EXPECT_EQ(records[0].Header("Content-Length"), "251");
    EXPECT_EQ(records[0].Header("Content-Type"), "multipart/form-data; boundary=------------0x0x0x0x0x0x0x0x");
    EXPECT_FALSE(records[0].HasHeader("Expect"));

    // Deleted, then unlisted, after the callback.
    EXPECT_TRUE(WaitUntil([&] { return connection->IndexOf(r.Get()) == -1; }));
    // Needs no wait of its own: the file is deleted before the request leaves the list, and the
    // line above has seen it leave.
    EXPECT_FALSE(FileThere(bodyFile)) << bodyFile;
}

TEST_F(TransportTest, RelatedBodyAndMemoryBodies)
{
    ASSERT_TRUE(server->ScriptReply("/rel", R"({"status": 200})"));
    auto r = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(server->Url("/rel"), 1, false, false));
    r->AddParameter("k", "v", false);
    // An empty field name selects multipart/related, with the parameters sent as one JSON object;
    // the named file in the test above gave multipart/form-data.
    ASSERT_TRUE(r->AddFile("", folder.Write("d.bin", "DATA"), false));
    Run(r);
    auto json = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(server->Url("/rel"), 1, false, false));
    // The line break between the tokens is dropped before sending, so the server sees {"a":"b"}.
    json->SetJsonBody("{\"a\":\r\n\"b\"}");
    Run(json);
    auto form = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(server->Url("/rel"), 0, false, false));
    form->AddParameter("q", "a b", false);
    Run(form);

    auto records = server->Requests("/rel");
    // Run waits for each completion, so the records stand in the order the requests were made.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Header("Content-Type"), "multipart/related; boundary=------------0x0x0x0x0x0x0x0x");
    EXPECT_NE(records[0].body.find("{\"k\":\"v\"}"), std::string::npos);
    EXPECT_NE(records[0].body.find("DATA\r\n"), std::string::npos);
    EXPECT_EQ(records[1].method, "POST");
    EXPECT_EQ(records[1].body, "{\"a\":\"b\"}");
    EXPECT_EQ(records[1].Header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_FALSE(records[1].HasHeader("Expect"));
    EXPECT_EQ(records[2].method, "POST");
    EXPECT_EQ(records[2].body, "q=a+b");
}

TEST_F(TransportTest, ResultKindsFollowTheContentType)
{
    std::string png = PngBytes(folder);
    // The picture travels as base64 because raw PNG bytes cannot stand in a JSON string.
    std::string pngScript = R"({"body_base64": ")" + Base64Encode(png.data(), uint32_t(png.size())) +
                            R"(", "headers": {"Content-Type": "image/png"}})";
    struct Case {
        const char* path;
        std::string script;
        bool raw;
        // States: 2 is done, 3 is failed. Kinds: 0 is no result, 1 text, 2 image, 3 data. An
        // unsupported or undecodable picture still counts as done with status 200, just without a
        // result. An empty text reply gives an empty text, while an empty data reply gives no
        // result.
        int32_t state, status, kind;
        std::string bytes;
    } cases[] = {
        {"/text", R"({"body": "hello", "headers": {"Content-Type": "text/plain"}})", false, 2, 200, 1, "hello"},
        {"/json", R"({"json": {"a": "1"}})", false, 2, 200, 3, "{\"a\":\"1\"}"},
        {"/rawtext", R"({"body": "hi", "headers": {"Content-Type": "text/html"}})", true, 2, 200, 3, "hi"},
        {"/nul", R"({"body_base64": "YQBi", "headers": {"Content-Type": "text/plain"}})", false, 2, 200, 1, "a"},
        {"/webp", R"({"body": "xx", "headers": {"Content-Type": "image/webp"}})", false, 2, 200, 0, ""},
        {"/badpng", R"({"body": "xx", "headers": {"Content-Type": "image/png"}})", false, 2, 200, 0, ""},
        {"/missing", R"({"status": 404, "body": "gone", "headers": {"Content-Type": "text/plain"}})", false, 3,
         404, 0, ""},
        {"/error", R"({"status": 500})", false, 3, 500, 0, ""},
        {"/emptydata", R"({"headers": {"Content-Type": "application/octet-stream"}})", false, 2, 200, 0, ""},
        {"/emptytext", R"({"headers": {"Content-Type": "text/plain"}})", false, 2, 200, 1, ""},
        {"/chunked", R"({"body": "0123456789abcdef", "chunked": true, "chunk_size": 3,
                         "headers": {"Content-Type": "text/plain"}})", false, 2, 200, 1, "0123456789abcdef"},
        {"/png", pngScript, false, 2, 200, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(server->ScriptReply(c.path, c.script));
        // The temporary request lives until the end of this statement, so it outlasts the wait
        // inside Run.
        Completion done = Run(Get(c.path, c.raw));
        EXPECT_EQ(done.state, c.state);
        EXPECT_EQ(done.status, c.status);
        EXPECT_EQ(done.kind, c.kind);
        // The bytes column is compared only for these two kinds; it is left empty for the picture,
        // whose pixels are checked below.
        if (c.kind == HTTPRequest::kText || c.kind == HTTPRequest::kData) {
            EXPECT_EQ(done.bytes, c.bytes);
            EXPECT_TRUE(done.nulAfter);
        }
        if (c.kind == HTTPRequest::kImage) {
            EXPECT_EQ(done.width, 2);
            EXPECT_EQ(done.height, 2);
            EXPECT_EQ(done.pixelType, HTTPRequest::kRgba);
            // Top row first: red, green, then blue, white.
            const std::string expected("\xff\0\0\xff\0\xff\0\xff\0\0\xff\xff\xff\xff\xff\xff", 16);
            EXPECT_EQ(done.bytes, expected);
        }
    }
}

TEST_F(TransportTest, NoCompleteReplyMeansStatusZero)
{
    RawServer garbage("this is no HTTP reply\r\n\r\n");
    // Promises 100 bytes and delivers 11. The 200 has already been received, yet an unfinished
    // reply must report status 0.
    RawServer cutShort("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nonly a part");
    ASSERT_TRUE(server->ScriptReply("/reset", R"({"body": "0123456789", "cut_after": 4, "cut_with": "reset",
                                                  "headers": {"Content-Type": "text/plain"}})"));
    std::string urls[] = {
        "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/x",   // refused
        garbage.Url("/x"),                                           // malformed
        cutShort.Url("/x"),                                          // ends early
        server->Url("/reset"),                                       // reset mid-body
        "ftp://127.0.0.1/x",                                         // not http
        "https://127.0.0.1",                                         // no path
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        Completion c = Run(RefPtr<HTTPRequest>::Adopt(new HTTPRequest(url, 1, false, false)));
        EXPECT_EQ(c.state, HTTPRequest::kFailed);
        // Unlike the 404 and 500 cases above, which also fail but keep the server's status, since
        // there a complete reply came.
        EXPECT_EQ(c.status, 0);
        EXPECT_EQ(c.kind, HTTPRequest::kNoResult);
    }
}

TEST_F(TransportTest, SilentServersTimeOut)
{
    // Shorter than the fixture's limits to keep the test quick. The third value stays 0, so the
    // connection sets no limit on the whole exchange.
    connection->SetTimeouts(2000, 1000, 0);
    RawServer silent("", true);
    ASSERT_TRUE(server->ScriptReply("/hang", R"({"action": "no_answer"})"));
    for (const std::string& url : {silent.Url("/x"), server->Url("/hang")}) {
        Completion c = Run(RefPtr<HTTPRequest>::Adopt(new HTTPRequest(url, 1, false, false)));
        EXPECT_EQ(c.state, HTTPRequest::kFailed) << url;
        EXPECT_EQ(c.status, 0) << url;
    }
}

TEST_F(TransportTest, ShutDownDoesNotWaitForASilentServer)
{
    // Long time-outs: only abandoning the transfer ends it.
    connection->SetTimeouts(60000, 60000, 0);
    ASSERT_TRUE(server->ScriptReply("/hang", R"({"action": "no_answer"})"));
    auto r = Get("/hang");
    ASSERT_TRUE(Send(r));
    // Makes sure the exchange is really under way. Dropping the connection earlier might only
    // discard a request that had not started, which would prove nothing about a running transfer.
    ASSERT_EQ(server->Requests("/hang", 30.0, 1).size(), 1u);
    connection.reset();     // CancelAll, then waits for the task
    scheduler.reset();
    EXPECT_EQ(log.Count(), 0u) << "dropped requests get no callback";
    // Only the test's own reference is left: the one handed over in Send was given back though no
    // callback ran.
    EXPECT_EQ(r->RefCount(), 1);
}

TEST_F(TransportTest, CancelReportsOnceWhileTheExchangeRuns)
{
    // The server holds its answer: however long the test takes to get to
    // the cancel, the exchange is still running then.
    connection->SetTimeouts(5000, 60000, 0);
    ASSERT_TRUE(server->ScriptReply("/slow", R"({"action": "no_answer"})"));
    auto r = Get("/slow");
    ASSERT_TRUE(Send(r));
    ASSERT_EQ(server->Requests("/slow", 30.0, 1).size(), 1u);
    EXPECT_TRUE(connection->Cancel(r.Get()));
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(log.First().state, HTTPRequest::kCancelled);
    // The worker's late outcome (its abandoned transfer) is dropped.
    connection.reset();
    // Destroying the connection waited for the worker, so a second completion would have been
    // logged by now.
    EXPECT_EQ(log.Count(), 1u);
    // The abandoned transfer ends as a failure on the worker; that must not overwrite the
    // cancelled state.
    EXPECT_EQ(r->state.load(), HTTPRequest::kCancelled);
    EXPECT_EQ(r->resultKind, HTTPRequest::kNoResult);
}

TEST_F(TransportTest, CancelAllRunsNoCallback)
{
    ASSERT_TRUE(server->ScriptReply("/slow", R"({"body": "late", "delay": 1})"));
    std::vector<RefPtr<HTTPRequest>> requests;
    for (int i = 0; i < 4; ++i) {
        requests.push_back(Get("/slow"));
        ASSERT_TRUE(Send(requests.back()));
    }
    connection->CancelAll();
    // The list is empty as soon as CancelAll returns, even if workers are still busy with the
    // transfers. Destroying the connection waits for them, which makes the callback and reference
    // counts below final.
    EXPECT_EQ(connection->LiveCount(), 0u);
    connection.reset();
    EXPECT_EQ(log.Count(), 0u);
    for (auto& r : requests)
        EXPECT_EQ(r->RefCount(), 1);
}

TEST_F(TransportTest, DoubleSendIsRefused)
{
    // Held by the server: still live when sent again.
    ASSERT_TRUE(server->ScriptReply("/slow", R"({"body": "x", "hold": "slow"})"));
    auto r = Get("/slow");
    ASSERT_TRUE(Send(r));
    // Calls the connection directly, as the fixture's Send would set the callback again on a live
    // request. No reference is added, since a refused Send takes none.
    EXPECT_FALSE(connection->Send(r.Get()));
    ASSERT_TRUE(server->Release("slow"));
    ASSERT_TRUE(log.WaitFor(1));
    connection.reset();
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(server->Requests("/slow").size(), 1u);
}

TEST_F(TransportTest, WithoutASchedulerTheRequestRunsInsideSend)
{
    // The connection must go before the scheduler its tasks run on. A new one is then made with no
    // scheduler present; it keeps its default time-outs.
    connection.reset();
    scheduler.reset();
    ASSERT_EQ(TaskScheduler::Get(), nullptr);
    connection.reset(HTTPConnection::Create());
    ASSERT_TRUE(server->ScriptReply("/inline", R"({"body": "now", "headers": {"Content-Type": "text/plain"}})"));
    auto r = Get("/inline");
    ASSERT_TRUE(Send(r));
    // Checked without WaitFor on purpose: waiting would hide a completion that came later from
    // another thread.
    ASSERT_EQ(log.Count(), 1u) << "the callback ran before Send returned";
    EXPECT_EQ(log.First().thread, std::this_thread::get_id());
    EXPECT_EQ(log.First().bytes, "now");
    EXPECT_EQ(connection->LiveCount(), 0u);
    EXPECT_EQ(r->RefCount(), 1);
}

TEST_F(TransportTest, AStoppedSchedulerRefusesAndNothingStaysListed)
{
    // Stopped is not the same as absent: the scheduler object still exists, and the request is
    // refused instead of being run inside Send.
    scheduler->Stop();
    auto r = Get("/never");
    EXPECT_FALSE(Send(r));
    EXPECT_EQ(connection->LiveCount(), 0u);
    // The refusal shows in the state and in Send's result only; no callback reports it.
    EXPECT_EQ(r->state.load(), HTTPRequest::kFailed);
    EXPECT_EQ(r->RefCount(), 1) << "the creator keeps its reference";
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(TransportTest, ABodyFileThatVanishedFailsWithoutSending)
{
    auto r = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(server->Url("/gone"), 0, false, false));
    ASSERT_TRUE(r->AddFile("f", folder.Write("x.bin", "AB"), false));
    // Building the body now writes the body file, so it can be removed before the request is sent.
    r->GetBody();
    ASSERT_TRUE(FileThere(r->bodyFile));
    std::remove(r->bodyFile.c_str());
    // Send still accepts the request, as Run expects; the missing file is reported through the
    // completion.
    Completion c = Run(r);
    EXPECT_EQ(c.state, HTTPRequest::kFailed);
    EXPECT_EQ(c.status, 0);
    EXPECT_TRUE(server->Requests("/gone").empty());
}

TEST_F(TransportTest, ProgressAndRedirects)
{
    std::string big(5000, 'z');
    ASSERT_TRUE(server->ScriptReply("/big", R"({"body": ")" + big + R"(", "headers": {"Content-Type": "text/plain"}})"));
    ASSERT_TRUE(server->ScriptReply("/moved", R"({"status": 302, "headers": {"Location": "/big"}})"));
    auto r = Get("/moved");
    // Filled by the worker and read only after Run has seen the completion, so it needs no lock.
    std::vector<std::pair<int32_t, int32_t>> progress;
    r->SetDownloadProgressCallback([&](HTTPRequest*, int32_t done, int32_t total) { progress.push_back({done, total}); });
    Completion c = Run(r);
    EXPECT_EQ(c.state, HTTPRequest::kDone);
    EXPECT_EQ(c.bytes, big);
    ASSERT_FALSE(progress.empty());
    // Progress counts the final reply, whose body is 5000 bytes, and the last report has reached
    // the total.
    EXPECT_EQ(progress.back(), std::make_pair(5000, 5000));
    EXPECT_EQ(server->Requests("/big").size(), 1u);
}

TEST_F(TransportTest, ASecureRequestIsNeverRedirectedToPlainHttp)
{
    PlainListener plain;
    // A listener that failed to start would also count no connections, and the test would pass
    // without proving anything.
    ASSERT_GT(plain.Port(), 0);
    ASSERT_EQ(server->Url("/x").rfind("https://", 0), 0u) << "the stand-in serves TLS";
    const std::string target = "http://127.0.0.1:" + std::to_string(plain.Port()) + "/leak";
    ASSERT_TRUE(server->ScriptReply("/downgrade", R"({"status": 302, "headers": {"Location": ")" + target + R"("}})"));
    Completion c = Run(Get("/downgrade"));
    EXPECT_EQ(c.state, HTTPRequest::kFailed);
    EXPECT_NE(c.bytes, "leaked");
    EXPECT_EQ(server->Requests("/downgrade").size(), 1u);
    // Counting connections is stricter than looking at the body: it also catches a request that
    // contacted the plain address and then threw the reply away.
    EXPECT_EQ(plain.Connections(), 0) << "the plain address must not be contacted";
}

TEST_F(TransportTest, UntrustedCertificatesAreRefused)
{
    ASSERT_TRUE(server->ScriptReply("/t", R"({"body": "secret"})"));
    // Kept so the variable can be put back. It belongs to the whole process, and later tests need
    // it, so no ASSERT may stand between unsetenv and setenv: a failing one would return early and
    // leave it unset.
    std::string ca = server->CaFile();
    unsetenv("MORVANTESKA_CA_FILE");
    Completion c = Run(Get("/t"));
    setenv("MORVANTESKA_CA_FILE", ca.c_str(), 1);
    EXPECT_EQ(c.state, HTTPRequest::kFailed);
    EXPECT_EQ(c.status, 0);
    // The certificate is rejected during the TLS handshake, before the request itself is sent, so
    // the server records nothing.
    EXPECT_TRUE(server->Requests("/t").empty());
}

TEST_F(TransportTest, ManyRequestsAtOnce)
{
    ASSERT_TRUE(server->ScriptReply("/many", R"({"body": "m", "headers": {"Content-Type": "text/plain"}})"));
    const int count = 40;
    // Each request's RefPtr is gone at the end of its statement; from then on the reference handed
    // to the connection keeps it alive.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(Send(Get("/many")));
    ASSERT_TRUE(log.WaitFor(count));
    for (const Completion& c : log.All()) {
        EXPECT_EQ(c.state, HTTPRequest::kDone);
        EXPECT_EQ(c.bytes, "m");
    }
    // A request leaves the list only after its callback, so the log can be full while the last
    // ones are still listed.
    EXPECT_TRUE(WaitUntil([&] { return connection->LiveCount() == 0; }));
}

}  // namespace

namespace {

// A data request, a picture and a file download each stop reading at their
// own limit, and every request ends by its deadline.
TEST_F(TransportTest, EachKindOfRequestHasItsReplyLimitAndDeadline)
{
    // 40 MiB of chunked body without an end: more than a data reply may be,
    // less than a file download may be.
    std::string chunk = "100000\r\n" + std::string(0x100000, 'c') + "\r\n";
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each chunk declares hexadecimal 100000, which is 1,048,576 bytes or 1 MiB. The zero-length
    // chunk that would end the body never follows.
    for (int i = 0; i < 40; ++i)
        reply += chunk;
    RawServer endless(reply);
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*kind)(HTTPRequest&);
        size_t limit;
    } cases[] = {
        {"data", [](HTTPRequest&) {}, HTTPRequest::kDataReplyLimit},
        {"picture", [](HTTPRequest& r) { r.ForPicture(); }, HTTPRequest::kPictureReplyLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(endless.Url("/endless"), 1, false, false));
        c.kind(*r);
        EXPECT_EQ(r->maxReplyBytes, c.limit);
        // The highest byte count reported. The callback runs on a worker while the variable
        // belongs to the test, hence atomic.
        std::atomic<int32_t> most{0};
        r->SetDownloadProgressCallback([&most](HTTPRequest*, int32_t done, int32_t) {
            if (done > most.load())
                most = done;
        });
        Completion done = Run(r);
        EXPECT_EQ(done.state, HTTPRequest::kFailed);
        EXPECT_EQ(done.kind, HTTPRequest::kNoResult);
        // Reading must stop at the limit, not merely fail after taking in more.
        EXPECT_LE(static_cast<size_t>(most.load()), c.limit);
    }
    EXPECT_GT(HTTPRequest::kFileReplyLimit, reply.size());

    // A byte every half second keeps the stall limit quiet; the deadline ends it.
    RawServer trickle("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n" +
                          std::string(1000, 't'),
                      false, 500);
    auto r = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(trickle.Url("/trickle"), 1, false, false));
    EXPECT_GT(r->deadlineMs, 0);
    // At a byte every 500 ms the 1000-byte body alone needs over eight minutes, and no gap comes
    // near the fixture's 3000 ms stall limit, so only this deadline can end the request early.
    r->deadlineMs = 1500;
    Completion done = Run(r);
    EXPECT_EQ(done.state, HTTPRequest::kFailed);
    EXPECT_EQ(done.status, 0);
}

// The connection's limit on a whole exchange and the request's own deadline:
// the shorter holds, whichever sets it; 0 is no limit. The longer one here is
// longer than the completion log waits, so a request held to it is reported
// missing.
TEST_F(TransportTest, TheShorterOfTheConnectionsAndTheRequestsLimitsHolds)
{
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 't');
    struct Case {
        const char* name;
        int32_t connectionMs;
        // In the last case the connection's value is 0. Simply taking the smaller number would
        // pick that 0 and lose the request's 1500 ms.
        int32_t requestMs;
    } cases[] = {
        {"the connection's is shorter", 1500, 45000},
        {"the request's is shorter", 45000, 1500},
        {"only the request sets one", 0, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A byte every half second, and a stall limit longer than either
        // limit: only the whole exchange's limit can end it.
        RawServer trickle(reply, false, 500);
        connection->SetTimeouts(5000, 60000, c.connectionMs);
        auto r = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(trickle.Url("/trickle"), 1, false, false));
        r->deadlineMs = c.requestMs;
        // Run is not used here: its EXPECT would carry on after a failed wait, while this ASSERT
        // stops before the log's last entry is read.
        const size_t before = log.Count();
        ASSERT_TRUE(Send(r));
        ASSERT_TRUE(log.WaitFor(before + 1)) << "still running after the shorter limit";
        EXPECT_EQ(log.All().back().state, HTTPRequest::kFailed);
        EXPECT_EQ(log.All().back().status, 0);
    }
}

}  // namespace
