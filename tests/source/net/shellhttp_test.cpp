// The shell and the HTTP layer together: a request made by a screen holds its
// window, its completion comes back through the window to the screens on the
// main thread, and a window that goes away while a request is in flight is
// torn down on the main thread (or, once closed, simply drops the reply).
#include "contextwindow.h"
#include "rtcontextfixture.h"

#include "Vexo/crypto/base64.h"
#include "Vexo/display/image.h"
#include "Vexo/display/pngfile.h"
#include "httptesting.h"
#include "platform/winform.h"
#include "source/frame/mainthreadqueue.h"
#include "source/net/downloadmanager.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"
#include "source/net/imagecache.h"
#include "source/shell/mainloop.h"
#include "support/standinserver.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// The event a screen's own completion callback posts with the reply.
const int kReplyEvent = 90;

const char kQuoteReply[] = R"({"status": 200, "headers": {"Content-Type": "text/plain"}, "body": "6A01 612.0"})";

// Sends what a screen would: a GET whose completion posts the reply text to
// the window the request belongs to. The connection takes the only reference.
struct ScreenRequest {
    // The callback captures this object, so it must outlive the completion, which is why tests
    // wait for `done`. When the connection refuses the request, the reference stays with the
    // caller and is released here.
    bool Send(HTTPConnection& connection, const std::string& url)
    {
        auto* request = new HTTPRequest(url, 1, false, false);
        // The request already has its window after construction. It is read before sending,
        // because afterwards the request may be finished and gone. The raw pointer holds no
        // reference, so it does not keep the window alive and serves only for comparing.
        window = request->context.Get();
        request->SetCompletionCallback([this](HTTPRequest* r) {
            completedOn = std::this_thread::get_id();
            // The event carries the request's state, then the HTTP status, then the reply text.
            // Tests see this order again in strings such as "90:2:200:late".
            UIEvent event(kReplyEvent, r->state.load(), r->status.load(), nullptr);
            event.text = r->ResultText();
            // Post returns false once the window has closed, so `posted` tells whether the window
            // took the reply.
            posted = r->context && r->context->Post(std::move(event));
            // This is set last on purpose. `completedOn` is not atomic, and a test may read it
            // only after it has seen `done`, when the earlier writes are sure to be visible.
            done = true;
        });
        if (connection.Send(request))
            return true;
        request->Release();
        return false;
    }

    RTContext* window = nullptr;
    std::thread::id completedOn;
    std::atomic<bool> posted{false};
    std::atomic<bool> done{false};
};

// One server serves all tests of a suite, which is quicker than starting one for each. The pointer
// is null outside a suite, and each SetUp clears the scripts of the test before.
StandinServer* g_services = nullptr;

// Runs once before a suite's first test. A failed start is reported here with the server's log,
// and each SetUp checks again that the server is running before it is used.
void StartServices()
{
    g_services = new StandinServer;
    ASSERT_TRUE(g_services->Start()) << g_services->Log();
}

void StopServices()
{
    delete g_services;
    g_services = nullptr;
}

// ---- on an off-screen GL context ----

class ShellHttpTest : public RTContextTest {
protected:
    // placeholder
    static void SetUpTestSuite() { StartServices(); }
    static void TearDownTestSuite() { StopServices(); }

    void SetUp() override
    {
        RTContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(g_services && g_services->IsRunning());
        ASSERT_TRUE(g_services->Clear());
        scheduler = StartScheduler();
        connection.reset(HTTPConnection::Create());
        // The cache is static and is given the raw connection pointer, so TearDown has to take it
        // away again.
        ImageCache::Init(connection.get(), folder / "images");
        mkdir((folder / "images").c_str(), 0700);
        // Notes the thread on which a reply or a picture event reaches a screen. An empty
        // `deliveredOn` therefore means that no such event was delivered.
        handle = [this](const UIEvent& event) {
            if (event.id == kReplyEvent || event.id == ImageCache::kMsgImageReady)
                deliveredOn.push_back(std::this_thread::get_id());
            return false;
        };
    }

    // The connection goes before the scheduler, in the reverse of the order they were made. The
    // image cache is then detached, so it does not keep a pointer to the connection that has just
    // been destroyed.
    void TearDown() override
    {
        connection.reset();
        scheduler.reset();
        ImageCache::Init(nullptr, "");
        RTContextTest::TearDown();
    }

    // The fixture is built on the thread that runs the test, so this is the main thread's id for
    // the comparisons below.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::vector<std::thread::id> deliveredOn;
};

TEST_F(ShellHttpTest, ARequestFromAScreenComesBackToItInTheNextFrame)
{
    ASSERT_TRUE(g_services->ScriptReply("/quote", kQuoteReply));
    OpenScreen("Quotes");
    ScreenRequest request;
    ASSERT_TRUE(request.Send(*connection, g_services->Url("/quote")));
    EXPECT_EQ(request.window, context.Get()) << "the request holds the window that made it";

    // This wait runs no frame. The callback finishes on a worker, and the event stays in the
    // window's queue until the Tick below.
    ASSERT_TRUE(WaitUntil([&] { return request.done.load(); }));
    EXPECT_NE(request.completedOn, mainThread);
    EXPECT_TRUE(request.posted);
    EXPECT_TRUE(seen.empty()) << "posted, not sent: nothing reaches the screens before the next frame";

    context->Tick();
    // The text reads as event id 90, request state 2, HTTP status 200 and the reply body.
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"90:2:200:6A01 612.0"});
    EXPECT_EQ(deliveredOn, std::vector<std::thread::id>{mainThread});
    // Once the worker is done with the request, only the window's own reference is left.
    EXPECT_TRUE(WaitUntil([&] { return context->RefCount() == 1; }));
}

// What a window still waits for: its own requests in flight, listed until
// their completion has posted the reply, and none of another window's.
TEST_F(ShellHttpTest, AWindowWaitsForItsOwnRequestsUntilTheirRepliesArePosted)
{
    // The server keeps both answers until the live list has been read.
    ASSERT_TRUE(g_services->ScriptReply(
        "/slow", R"({"status": 200, "hold": "slow", "headers": {"Content-Type": "text/plain"}, "body": "late"})"));
    OpenScreen("Quotes");
    const std::string url = g_services->Url("/slow");
    ScreenRequest request, again;
    ASSERT_TRUE(request.Send(*connection, url));
    ASSERT_TRUE(again.Send(*connection, url));
    const std::vector<HTTPConnection::LiveRequest> live = connection->LiveRequests(context.Get());
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].url, url);
    EXPECT_EQ(live[1].url, url);
    // The addresses are equal, so only the number, which grows with each send, tells the two
    // requests apart.
    EXPECT_LT(live[0].number, live[1].number) << "the later send of the same address is told apart";
    EXPECT_EQ(live[0].asked, live[1].asked) << "both ask the same";
    // The first request has been in flight at least as long as the second. The two times may be
    // equal, since the sends follow each other closely.
    EXPECT_GE(live[0].seconds, live[1].seconds);
    EXPECT_TRUE(connection->LiveRequests(nullptr).empty()) << "a request of no window is no window's";

    ASSERT_TRUE(g_services->Release("slow"));
    ASSERT_TRUE(WaitUntil([&] { return connection->LiveRequests(context.Get()).empty(); }));
    EXPECT_TRUE(request.done.load() && again.done.load()) << "unlisted only after its completion ran";
    EXPECT_TRUE(request.posted.load() && again.posted.load());
    context->Tick();
    // One frame delivers both replies. They are the same text, so it does not matter which request
    // finished first.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"90:2:200:late", "90:2:200:late"}));
}

TEST_F(ShellHttpTest, AWindowLetGoWhileItsRequestIsInFlightIsTornDownByTheNextLoopTurn)
{
    // The server keeps the answer until the window has let go.
    ASSERT_TRUE(g_services->ScriptReply(
        "/slow", R"({"status": 200, "hold": "slow", "headers": {"Content-Type": "text/plain"}, "body": "late"})"));
    // A default thread id stands for no thread, so the value shows whether the screen has been
    // deleted and, if so, where.
    std::thread::id screenDeletedOn;
    TestUI* screen = OpenScreen("Held");
    screen->onDelete = [&screenDeletedOn] { screenDeletedOn = std::this_thread::get_id(); };
    // The queue may already hold other work, so the test watches for growth over this count, not
    // for a fixed number.
    size_t queuedBefore = MainThreadQueue::PendingCount();
    ScreenRequest request;
    ASSERT_TRUE(request.Send(*connection, g_services->Url("/slow")));

    // The window lets go first; the request in flight now holds the last reference.
    context.Reset();
    EXPECT_EQ(RTContext::Current(), request.window) << "alive until the request lets go";
    ASSERT_TRUE(g_services->Release("slow"));
    // The growth of the queue is the sign that the worker has dropped the last reference and
    // handed the tearing down to the main thread.
    ASSERT_TRUE(WaitUntil([&] { return MainThreadQueue::PendingCount() > queuedBefore; }));
    EXPECT_TRUE(request.done);
    EXPECT_TRUE(request.posted) << "the window was still open for the reply";
    // The window stops being the current one as soon as its last reference goes, even though its
    // screens are not deleted until the next turn.
    EXPECT_EQ(RTContext::Current(), nullptr);
    EXPECT_EQ(screenDeletedOn, std::thread::id()) << "nothing of the window torn down on the worker";

    // The main loop's next turn tears it down here, where its GL context is;
    // the reply posted before reaches the screen as it closes.
    EXPECT_TRUE(MainLoop::Turn());
    EXPECT_EQ(screenDeletedOn, mainThread);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"90:2:200:late"});
    EXPECT_EQ(deliveredOn, std::vector<std::thread::id>{mainThread});
    EXPECT_EQ(UIManager::GetCurrent(), nullptr);
    // OpenGL keeps an error until it is read, so this also covers the calls made while the window
    // was torn down.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShellHttpTest, AWindowClosedWhileItsPictureIsInFlightDropsEventSeven)
{
    // A picture of 4 by 4 pixels at 4 bytes each: 16 bytes a row, 64 bytes in all.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0x80);
    const std::string png = folder / "pic.png";
    ASSERT_TRUE(WritePngFile(png, 4, 4, 4, 16, pixels.data(), false));
    const std::string bytes = ReadWholeFile(png);
    // The server keeps the picture until the window has closed.
    std::string reply = R"({"status": 200, "hold": "picture", "headers": {"Content-Type": "image/png"}, "body_base64": ")" +
                        Base64Encode(bytes.data(), uint32_t(bytes.size())) + "\"}";
    ASSERT_TRUE(g_services->ScriptReply("/pics/pic.png", reply));
    OpenScreen("Pictures");
    const std::string url = g_services->Url("/pics/pic.png");
    const std::string local = ImageCache::LocalPath(url);
    Image* image = nullptr;
    HTTPRequest* pending = nullptr;
    // The picture is not stored locally yet, so the call returns false and hands back the request
    // that fetches it. The test holds a reference to that request and has to release it at the
    // end.
    EXPECT_FALSE(ImageCache::LoadRemoteImage(url, local, image, pending, false));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->context.Get(), context.Get());

    // The window closes with the picture on its way.
    context->Shutdown();
    // A closed window refuses new events, and the poster learns so from the result.
    EXPECT_FALSE(context->Post(UIEvent(ImageCache::kMsgImageReady, 0, 0, nullptr)));
    ASSERT_TRUE(g_services->Release("picture"));
    ASSERT_TRUE(WaitUntil([&] { return pending->state.load() == HTTPRequest::kDone; }));
    // The state turns to done before the worker has let go of the request, so a second wait is
    // needed. A count of 1 leaves only the test's own reference.
    ASSERT_TRUE(WaitUntil([&] { return pending->RefCount() == 1; }));
    EXPECT_EQ(ReadWholeFile(local), ReadWholeFile(png)) << "the picture is kept for the next window";
    EXPECT_TRUE(deliveredOn.empty());
    pending->Release();
    // The pending request held the window through its context, so the count falls to the test's
    // own reference only after the release above.
    EXPECT_EQ(context->RefCount(), 1);
}

TEST_F(ShellHttpTest, ADownloadThatEndsAfterItsWindowClosedTellsNobody)
{
    // The server keeps the file until the window has closed.
    ASSERT_TRUE(g_services->ScriptReply("/files/slow.bin", R"({"status": 200, "hold": "file", "body": "bytes"})"));
    OpenScreen("Downloads");
    DownloadManager* downloads = DownloadManager::Instance();
    downloads->Init(connection.get(), folder.Path());
    ASSERT_EQ(downloads->Add("slow.bin", 0), 1);
    // The download starts while the window is open and the window closes while the server still
    // holds the answer, so the end of the download is sure to come after the closing.
    downloads->Start();
    context->Shutdown();
    ASSERT_TRUE(g_services->Release("file"));
    ASSERT_TRUE(WaitUntil([&] { return downloads->Done().size() == 1; }));
    EXPECT_EQ(ReadWholeFile(folder / "slow.bin"), "bytes");
    // The manager was given the raw connection pointer, so it is destroyed before TearDown drops
    // the connection.
    DownloadManager::Destroy();
    EXPECT_TRUE(seen.empty());
}

TEST_F(ShellHttpTest, WorkersPostingWhileTheWindowClosesLoseNothingTheWindowTook)
{
    OpenScreen("Busy");
    const int kWorkers = 4;
    std::atomic<int> taken{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // Each worker captures its own reference to the window, so the window stays alive while
        // the worker posts. The lambda is mutable so that it can drop that reference before the
        // thread ends.
        workers.emplace_back([held = context, &taken, &refused, w]() mutable {
            for (int i = 0;; ++i) {
                // The value packs the worker and its running number: event 37 of worker 2 is
                // 2000037. Dividing by 1000000 gives back 2, and the remainder gives 37. This
                // holds while a worker posts fewer than a million events.
                if (!held->Post(UIEvent(91, w * 1000000 + i, 0, nullptr))) {
                    // A worker stops at its first refusal, so the total must equal the number of
                    // workers.
                    ++refused;
                    break;
                }
                ++taken;
                std::this_thread::yield();
            }
            held.Reset();
        });
    }
    // Waiting for more than 200 events makes sure that the workers are busy before the frames and
    // the closing compete with them.
    ASSERT_TRUE(WaitUntil([&] { return taken.load() > 200; }));
    for (int frame = 0; frame < 3; ++frame)
        context->Tick();
    // No frame follows, so events still queued at this point have to be delivered by the closing
    // itself for the counts to match.
    context->Shutdown();
    // The counters are final only when the workers have ended, so they are joined before the
    // comparison.
    for (std::thread& worker : workers)
        worker.join();

    EXPECT_EQ(refused.load(), kWorkers);
    int delivered = 0;
    // Starting at -1 makes 0 the first number expected from each worker.
    std::vector<int> last(kWorkers, -1);
    bool inOrder = true;
    for (const SeenEvent& e : seen) {
        if (e.id != 91)
            continue;
        ++delivered;
        int worker = e.value / 1000000;
        // Each number must be one more than the worker's last: after 36 only 37 will do. A gap, a
        // repeat or a swap makes the flag false, and it stays false.
        inOrder = inOrder && e.value % 1000000 == last[size_t(worker)] + 1;
        last[size_t(worker)] = e.value % 1000000;
    }
    EXPECT_EQ(delivered, taken.load()) << "every event the window took reached its screen";
    EXPECT_TRUE(inOrder) << "each worker's events arrive in posting order";
}

TEST(MainLoopTurn, RunsTheWorkHandedOverBeforeItAndStopsAtAQuit)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&ranOn] { MainThreadQueue::Post([&ranOn] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes sure that the work is queued before the turn begins.
    worker.join();
    EXPECT_TRUE(MainLoop::Turn());
    EXPECT_EQ(ranOn, mainThread);

    // A quit: what is pending still runs, and the turn says so.
    bool ran = false;
    MainThreadQueue::Post([&ran] { ran = true; });
    WinForm::PostQuit();
    EXPECT_FALSE(MainLoop::Turn());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(MainLoop::Turn()) << "a quit is seen once";
}

// ---- in a real window, driven by the main loop ----

class ShellWindowHttpTest : public ContextWindowTest {
protected:
    static void SetUpTestSuite() { StartServices(); }
    static void TearDownTestSuite() { StopServices(); }

    void SetUp() override
    {
        ContextWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(g_services && g_services->IsRunning());
        ASSERT_TRUE(g_services->Clear());
        OpenContextWindow();
        scheduler = StartScheduler();
        connection.reset(HTTPConnection::Create());
    }

    // The queue is drained after the base has closed the window, so that work left in it does not
    // run in a later test.
    void TearDown() override
    {
        connection.reset();
        scheduler.reset();
        ContextWindowTest::TearDown();
        MainThreadQueue::DrainAll();
    }

    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
};

TEST_F(ShellWindowHttpTest, TheLoopDeliversAScreensReplyInTheFrameAfterItArrives)
{
    ASSERT_TRUE(g_services->ScriptReply("/quote", kQuoteReply));
    auto* screen = new TestUI("Quotes", log);
    ASSERT_TRUE(screen->Load(folder.Write("quotes.xml", LayoutXml({LayoutObject("Base", 0, 0, 4, 4)}))));
    screen->SetVisible(true);
    std::vector<std::string> replies;
    std::vector<std::thread::id> deliveredOn;
    screen->onEvent = [&](const UIEvent& event, bool*) {
        if (event.id != kReplyEvent)
            return;
        replies.push_back(event.text);
        deliveredOn.push_back(std::this_thread::get_id());
    };
    int frames = 0;
    screen->onUpdate = [&frames](float) { ++frames; };

    ScreenRequest request;
    ASSERT_TRUE(request.Send(*connection, g_services->Url("/quote")));
    EXPECT_EQ(request.window, context.Get());
    // The wait does not run the main loop, so the reply is posted to the window but no screen has
    // seen it yet.
    ASSERT_TRUE(WaitUntil([&] { return request.done.load(); }));
    ASSERT_TRUE(request.posted);
    EXPECT_TRUE(replies.empty());

    // Opening the window may already have run frames, so the test compares with the count just
    // before the turn.
    int framesBefore = frames;
    ASSERT_TRUE(MainLoop::Turn());
    EXPECT_EQ(frames, framesBefore + 1) << "one frame in the turn";
    EXPECT_EQ(replies, std::vector<std::string>{"6A01 612.0"});
    EXPECT_EQ(deliveredOn, std::vector<std::thread::id>{std::this_thread::get_id()});
}

}  // namespace
