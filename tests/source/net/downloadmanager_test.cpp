// Batches of files from the stand-in's file server into the per-user folder.
#include <gtest/gtest.h>

#include "httptesting.h"
#include "source/frame/appconfig.h"
#include "source/frame/rtcontext.h"
#include "source/net/downloadmanager.h"
#include "standinfixture.h"
#include "support/tempfolder.h"

#include <algorithm>
#include <sstream>

namespace {

// These tests run a download manager against a local HTTP server and check the events it posts,
// the requests it sends and the files it leaves on disk. The served folder is built once for the
// whole suite, while each test has its own target folder, scheduler, connection, context and
// screen. A test queues names, starts the batch and then pumps the UI manager, because events
// reach the screen only through its updates. In the expected sequences, 10 marks one stored file,
// 11 a completed batch and 12 a failed or cancelled one.
class DownloadManagerTest : public StandinFixture {
protected:
    static void SetUpTestSuite()
    {
        files = new TempFolder;
        files->Write("a.bin", std::string(3000, 'a'));
        files->Write("b.bin", "bee");
        files->Write("dir/a.zip", "zip bytes");
        files->Write("empty.bin", "");
        StartServer(files->Path());
    }
    // This static method hides the base class's, so it has to call that one itself. The served
    // folder is deleted only after that call.
    static void TearDownTestSuite()
    {
        StandinFixture::TearDownTestSuite();
        delete files;
        files = nullptr;
    }
    void SetUp() override
    {
        StandinFixture::SetUp();
        layout = data.Write("empty.xml", EmptyLayoutXml());
        scheduler = StartScheduler();
        connection.reset(HTTPConnection::Create());
        connection->SetTimeouts(5000, 5000, 0);
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        screen = new EventScreen(layout);
        manager = DownloadManager::Instance();
        manager->Init(connection.get(), data.Path());
    }
    void TearDown() override
    {
        connection.reset();     // nothing calls back after this
        scheduler.reset();
        DownloadManager::Destroy();
        context.Reset();
    }

    // Delivers posted events until one of the ends (11 or 12) arrived.
    std::vector<UIEvent> RunBatch()
    {
        // At 5 ms a frame this gives up after about 20 seconds. It then returns whatever arrived,
        // so a stuck batch fails the caller's comparison instead of hanging the suite.
        for (int frame = 0; frame < 4000; ++frame) {
            context->GetUIManager()->Update(0.0f);
            auto ids = screen->Ids();
            if (std::count(ids.begin(), ids.end(), 11) + std::count(ids.begin(), ids.end(), 12) > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return screen->events;
    }
    // Drops progress events, so the expected sequences don't depend on how many of them a transfer
    // posts.
    std::vector<int> Ends(const std::vector<UIEvent>& events)
    {
        std::vector<int> ids;
        for (const UIEvent& e : events)
            if (e.id != DownloadManager::kMsgProgress)
                ids.push_back(e.id);
        return ids;
    }

    // Static because the suite-level set-up fills it before a fixture object exists. The members
    // below are made anew for each test.
    static inline TempFolder* files = nullptr;
    TempFolder data;
    std::string layout;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    RefPtr<RTContext> context;
    EventScreen* screen = nullptr;
    DownloadManager* manager = nullptr;
};

TEST_F(DownloadManagerTest, TwoFilesGiveTenTenEleven)
{
    EXPECT_EQ(manager->Add("a.bin", 0), 1);
    EXPECT_EQ(manager->Add("b.bin", 0), 2);
    // Add returns the queue's length, so the repeated name gives 2 again, even with a different
    // second argument.
    EXPECT_EQ(manager->Add("b.bin", 3), 2) << "a queued name is not added twice";
    manager->Start();
    auto events = RunBatch();
    EXPECT_EQ(Ends(events), (std::vector<int>{10, 10, 11}));
    // The closing event names the first file of the batch, not the one loaded last.
    EXPECT_EQ(events.back().text, "a.bin");
    EXPECT_EQ(ReadWholeFile(data / "a.bin"), std::string(3000, 'a'));
    EXPECT_EQ(ReadWholeFile(data / "b.bin"), "bee");

    // Two requests, in queue order: the repeated b.bin caused no third one.
    auto records = server->Requests("/files/*");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].path, "/files/a.bin");
    EXPECT_EQ(records[1].path, "/files/b.bin");

    // Progress carries the bytes so far and the announced length.
    auto progress = std::find_if(events.rbegin(), events.rend(),
                                 [](const UIEvent& e) { return e.id == DownloadManager::kMsgProgress && e.value == 3000; });
    ASSERT_NE(progress, events.rend());
    EXPECT_EQ(progress->data, 3000);

    // Complete: busy until cancelled.
    EXPECT_FALSE(manager->IsIdle());
    manager->Add("b.bin", 0);
    manager->Start();
    // The count stays at 2, since a batch that is complete but not cancelled keeps a new Add and
    // Start from sending anything.
    EXPECT_EQ(server->Requests("/files/*").size(), 2u);
    DownloadManager::Cancel();
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_FALSE(FileThere(data / "a.bin")) << "cancel deletes the batch's files";
}

TEST_F(DownloadManagerTest, AFailedSecondFileDeletesTheFirst)
{
    manager->Add("a.bin", 0);
    manager->Add("missing.bin", 0);
    manager->Start();
    auto events = RunBatch();
    // a.bin gets its 10 before the missing file ends the batch with 12. Unlike a completed batch,
    // a failed one leaves the manager idle with an empty queue, without a call to Cancel.
    EXPECT_EQ(Ends(events), (std::vector<int>{10, 12}));
    EXPECT_FALSE(FileThere(data / "a.bin"));
    EXPECT_FALSE(FileThere(data / "missing.bin"));
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_EQ(manager->QueuedCount(), 0u);
}

TEST_F(DownloadManagerTest, AFileInAFolderIsStoredUnderItsName)
{
    manager->Add("dir/a.zip", 0);
    manager->Start();
    EXPECT_EQ(Ends(RunBatch()), (std::vector<int>{10, 11}));
    ASSERT_EQ(server->Requests("/files/dir/a.zip").size(), 1u);
    EXPECT_EQ(ReadWholeFile(data / "a.zip"), "zip bytes");
    EXPECT_FALSE(FileThere(data / "dir"));
}

TEST_F(DownloadManagerTest, BadRepliesEndTheBatch)
{
    // The reply breaks off after 3 of its 10 bytes. The other name, empty.bin, is really served
    // but has no content, which counts as a failure too.
    ASSERT_TRUE(server->ScriptReply("/files/cut.bin", R"({"body": "0123456789", "cut_after": 3, "cut_with": "reset"})"));
    for (const char* name : {"empty.bin", "cut.bin"}) {
        SCOPED_TRACE(name);
        // Without this, the second round would find the first round's 12 and RunBatch would stop
        // after one update.
        screen->events.clear();
        manager->Add(name, 0);
        manager->Start();
        EXPECT_EQ(Ends(RunBatch()), (std::vector<int>{12}));
        EXPECT_FALSE(FileThere(data / name));
    }
}

TEST_F(DownloadManagerTest, CancelBetweenFilesIgnoresTheLateReply)
{
    // b.bin's reply is held until the batch has been cancelled.
    ASSERT_TRUE(server->ScriptReply("/files/b.bin", R"({"body": "bee", "hold": "b"})"));
    manager->Add("a.bin", 0);
    manager->Add("b.bin", 0);
    manager->Start();
    // RunBatch would not do here: it waits for 11 or 12, and neither comes while b.bin's reply is
    // held. This loop stops at the first 10, when a.bin is stored.
    for (int frame = 0; frame < 2000; ++frame) {
        context->GetUIManager()->Update(0.0f);
        auto ids = screen->Ids();
        if (std::count(ids.begin(), ids.end(), 10) > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(FileThere(data / "a.bin"));
    DownloadManager::Cancel();
    EXPECT_FALSE(FileThere(data / "a.bin"));
    ASSERT_EQ(server->Requests("/files/b.bin", 30.0, 1).size(), 1u);
    ASSERT_TRUE(server->Release("b"));
    connection.reset();     // the late reply has come and gone
    context->GetUIManager()->Update(0.0f);
    // The single 12 belongs to the cancelled batch. A second 10, or an 11, would mean the late
    // reply had still been counted.
    EXPECT_EQ(Ends(screen->events), (std::vector<int>{10, 12}));
    EXPECT_FALSE(FileThere(data / "b.bin"));
}

TEST_F(DownloadManagerTest, BaseFolderAndPaths)
{
    manager->Init(connection.get(), "C:\\data\\");
    EXPECT_EQ(manager->BaseFolder(), "C:\\data\\");
    manager->Init(connection.get(), "/data");
    EXPECT_EQ(manager->BaseFolder(), "/data/");
    // An empty folder stays empty. Adding the separator, as for "/data", would turn it into the
    // file system's root.
    manager->Init(connection.get(), "");
    EXPECT_EQ(manager->BaseFolder(), "");

    DownloadManager::DownloadItem item;
    item.name = "n.exe";
    // Empty folder parts add no separators, so the bare name comes out without a leading slash.
    EXPECT_EQ(item.RelativePath(), "n.exe");
    item.folder = "f";
    item.subfolder = "s";
    EXPECT_EQ(item.RelativePath(), "f/s/n.exe");
}

TEST_F(DownloadManagerTest, ListEntriesOfThisVersionJoinTheQueue)
{
    // An entry is a version, a tab and a path. This version is not the running one, so nothing is
    // queued.
    std::istringstream lines("other\tx/old.exe\n");
    manager->ReadListEntry(lines);
    EXPECT_EQ(manager->QueuedCount(), 0u);
    std::istringstream ours(AppConfig::GetVersion() + "\tsetup/new.exe\textra\n");
    manager->ReadListEntry(ours);
    // A second matching entry replaces the first instead of joining it: the queue still holds one
    // item, now newer.exe. The path's folder goes into subfolder, and the extra field of the
    // earlier line is ignored.
    std::istringstream again(AppConfig::GetVersion() + "\tsetup/newer.exe\n");
    manager->ReadListEntry(again);
    auto queue = manager->Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].subfolder, "setup");
    EXPECT_EQ(queue[0].name, "newer.exe");
}

TEST_F(DownloadManagerTest, DeleteOldVersionsRemovesVersionedCopies)
{
    data.Write("app.exe", "new");
    data.Write("app_v1.exe", "old1");
    data.Write("app_v2.exe", "old2");
    data.Write("app_v3.exe", "current");
    // With 3 as the second argument, the copies numbered 1 and 2 are gone at the end and
    // app_v3.exe stays.
    manager->Add("app.exe", 3);
    // The served folder has no app.exe, so the reply has to be scripted.
    ASSERT_TRUE(server->ScriptReply("/files/app.exe", R"({"body": "fresh"})"));
    manager->Start();
    ASSERT_EQ(Ends(RunBatch()), (std::vector<int>{10, 11}));
    // Reset also removes the finished batch's own app.exe, clears the done list and makes the
    // manager idle again.
    manager->Reset();
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_FALSE(FileThere(data / "app.exe"));
    EXPECT_FALSE(FileThere(data / "app_v1.exe"));
    EXPECT_FALSE(FileThere(data / "app_v2.exe"));
    EXPECT_TRUE(FileThere(data / "app_v3.exe"));
    EXPECT_TRUE(manager->Done().empty());
}

}  // namespace
