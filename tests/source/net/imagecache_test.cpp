// Remote pictures: one download each, stored in the cache folder, event 7 to
// the requesting window, loaded from the file from then on.
#include <gtest/gtest.h>

#include "Vexo/crypto/base64.h"
#include "Vexo/display/image.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/display/texturecache.h"
#include "httptesting.h"
#include "source/frame/rtcontext.h"
#include "source/net/imagecache.h"
#include "standinfixture.h"
#include "support/notafile.h"
#include "support/tempfolder.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

std::string PngBytes(const TempFolder& folder)
{
    const uint8_t pixels[3 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                       9, 9, 9, 255, 8, 8, 8, 255, 7, 7, 7, 255};
    std::string path = folder / "source.png";
    WritePngFile(path, 3, 2, 4, 12, pixels, false);
    return ReadWholeFile(path);
}

TEST(ImageCachePathTest, ReadableNamesUniquePerAddress)
{
    ImageCache::Init(nullptr, "/cache");
    EXPECT_EQ(ImageCache::Folder(), "/cache/");
    EXPECT_EQ(ImageCache::LocalPath("http_post_03.body"), "/cache/http_post_03.body");
    EXPECT_EQ(ImageCache::LocalPath("A\\B.PNG"), "/cache/a\\b.png") << "a backslash is no separator";

    std::string a = ImageCache::LocalPath("https://h.example/A/Pic.JPG");
    std::string b = ImageCache::LocalPath("https://h.example/B/Pic.JPG");
    EXPECT_NE(a, b);
    for (const std::string& path : {a, b}) {
        EXPECT_EQ(path.rfind("/cache/pic_", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".jpg") << path;
    }
    EXPECT_EQ(a, ImageCache::LocalPath("https://h.example/A/Pic.JPG")) << "stable";

    std::set<std::string> odd;
    for (const char* url : {"https://h/a/", "https://h/..", "https://h/x?id=1&b=/../2", "https://h/.hidden"}) {
        std::string path = ImageCache::LocalPath(url);
        std::string name = path.substr(std::string("/cache/").size());
        EXPECT_FALSE(name.empty()) << url;
        EXPECT_EQ(name.find('/'), std::string::npos) << url;
        EXPECT_NE(name[0], '.') << url;
        odd.insert(path);
    }
    EXPECT_EQ(odd.size(), 4u);
    ImageCache::Init(nullptr, "");
}

class ImageCacheTest : public StandinFixture {
protected:
    static void SetUpTestSuite() { StartServer(); }
    void SetUp() override
    {
        StandinFixture::SetUp();
        png = PngBytes(folder);
        ASSERT_TRUE(server->ScriptReply("/img/pic.png", R"({"body_base64": ")" +
                                                            Base64Encode(png.data(), uint32_t(png.size())) +
                                                            R"(", "headers": {"Content-Type": "image/png"}})"));
        ASSERT_TRUE(server->ScriptReply("/img/none.png", R"({"status": 404, "body": "no"})"));
        layout = folder.Write("empty.xml", EmptyLayoutXml());
        cacheFolder = folder / "cache";
        std::filesystem::create_directories(cacheFolder);
        scheduler = StartScheduler();
        connection.reset(HTTPConnection::Create());
        connection->SetTimeouts(5000, 5000, 0);
        ImageCache::Init(connection.get(), cacheFolder);
        OpenWindow();
    }
    void TearDown() override
    {
        ReleasePending();
        connection.reset();
        scheduler.reset();
        context.Reset();
        ImageCache::Init(nullptr, "");
    }

    // A fresh window context (with its own texture cache), as at a new start.
    void OpenWindow()
    {
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        screen = new EventScreen(layout);    // owned by the window's screen manager
    }
    void ReleasePending()
    {
        if (pending)
            pending->Release();
        pending = nullptr;
        image = nullptr;
    }
    // Calls LoadRemoteImage once per frame until it answers true or the
    // request ended and event 7 came.
    bool LoadUntilSettled(const std::string& url)
    {
        std::string local = ImageCache::LocalPath(url);
        for (int frame = 0; frame < 3000; ++frame) {
            context->GetUIManager()->Update(0.0f);
            if (ImageCache::LoadRemoteImage(url, local, image, pending, false))
                return true;
            bool ended = pending && pending->state.load() >= HTTPRequest::kDone;
            if (ended && Count7() > 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    size_t Count7() const
    {
        auto ids = screen->Ids();
        return size_t(std::count(ids.begin(), ids.end(), ImageCache::kMsgImageReady));
    }

    TempFolder folder;
    std::string png, layout, cacheFolder;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    RefPtr<RTContext> context;
    EventScreen* screen = nullptr;
    Image* image = nullptr;
    HTTPRequest* pending = nullptr;
};

TEST_F(ImageCacheTest, DownloadsOnceStoresAndLoadsFromDiskNextTime)
{
    std::string url = server->Url("/img/pic.png");
    std::string local = ImageCache::LocalPath(url);
    ASSERT_FALSE(ImageCache::LoadRemoteImage(url, local, image, pending, false));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->context.Get(), context.Get()) << "the request holds the window that made it";
    // Asking again while it runs starts nothing new.
    HTTPRequest* first = pending;
    ImageCache::LoadRemoteImage(url, local, image, pending, false);
    EXPECT_EQ(pending, first);

    ASSERT_TRUE(LoadUntilSettled(url));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_TRUE(image->IsKept()) << "downloaded pictures keep their pixel size";
    EXPECT_EQ(ReadWholeFile(local), png);
    EXPECT_EQ(server->Requests("/img/pic.png").size(), 1u);
    // Event 7 is posted once the completion is over, a moment after the
    // picture can be read; a loaded machine may take a while.
    for (int i = 0; i < 6000 && Count7() == 0; ++i) {
        context->GetUIManager()->Update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Count7(), 1u);
    // No file left behind under another name.
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(cacheFolder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);

    // The next run: a new window, the file is there, no request.
    ReleasePending();
    context.Reset();
    OpenWindow();
    EXPECT_TRUE(ImageCache::LoadRemoteImage(url, local, image, pending, false));
    EXPECT_EQ(pending, nullptr);
    EXPECT_EQ(server->Requests("/img/pic.png").size(), 1u);
}

TEST_F(ImageCacheTest, WhatIsNoFileOfThisUserInPlaceOfAKeptPictureIsDownloadedOver)
{
    std::string url = server->Url("/img/pic.png");
    std::string local = ImageCache::LocalPath(url);
    for (const NotAFileCase& c : NotAFileCases()) {
        if (!CanPlace(c.kind))
            continue;
        SCOPED_TRACE(c.name);
        // A well-formed picture, so only a reader that took it would show it.
        ASSERT_TRUE(PlaceNotAFile(local, c.kind, png));
        ReleasePending();
        context.Reset();
        OpenWindow();
        const size_t asked = server->Requests("/img/pic.png").size();
        bool shown = true;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(FinishesWithin([&] { shown = ImageCache::LoadRemoteImage(url, local, image, pending, false); },
                                   10000, {local}));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(shown);
        EXPECT_NE(pending, nullptr) << "asked again";
        EXPECT_NE(said.find(local), std::string::npos) << said;
        // The download ends, its completion (which writes the picture, where a
        // folder does not stand in the way) included: event 7 comes after it.
        for (int i = 0; i < 6000 && Count7() == 0; ++i) {
            context->GetUIManager()->Update(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(Count7(), 1u);
        EXPECT_GT(server->Requests("/img/pic.png").size(), asked);
    }
}

TEST_F(ImageCacheTest, AFailedDownloadStillSendsEventSeven)
{
    std::string url = server->Url("/img/none.png");
    EXPECT_FALSE(LoadUntilSettled(url));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->state.load(), HTTPRequest::kFailed);
    EXPECT_EQ(pending->status.load(), 404);
    EXPECT_EQ(Count7(), 1u);
    std::string local = ImageCache::LocalPath(url);
    EXPECT_TRUE(FileThere(local));
    EXPECT_EQ(ReadWholeFile(local), "");
    // Failed for good for this item: no new download.
    EXPECT_FALSE(ImageCache::LoadRemoteImage(url, local, image, pending, false));
    EXPECT_EQ(server->Requests("/img/none.png").size(), 1u);

    // The next run tries the empty file, fails, and downloads again.
    ReleasePending();
    EXPECT_FALSE(ImageCache::LoadRemoteImage(url, local, image, pending, false));
    EXPECT_NE(pending, nullptr);
    EXPECT_EQ(server->Requests("/img/none.png", 30.0, 2).size(), 2u);
}

TEST_F(ImageCacheTest, AFailureNeverEmptiesAGoodFile)
{
    std::string url = server->Url("/img/none.png");
    std::string local = ImageCache::LocalPath(url);
    std::string good = PngBytes(folder);
    std::filesystem::copy_file(folder / "source.png", local);
    // skipLocal asks for a fresh copy; the server fails; the old file stays.
    ImageCache::LoadRemoteImage(url, local, image, pending, true);
    for (int i = 0; i < 2000 && pending && pending->state.load() < HTTPRequest::kDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Event 7 comes once the completion (which would write the file) is over,
    // however long a loaded machine takes after the request ended.
    for (int i = 0; i < 6000 && Count7() == 0; ++i) {
        context->GetUIManager()->Update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Count7(), 1u);
    EXPECT_EQ(ReadWholeFile(local), good);
}

TEST_F(ImageCacheTest, WithoutAConnectionNothingIsAsked)
{
    ImageCache::Init(nullptr, cacheFolder);
    std::string url = server->Url("/img/pic.png");
    EXPECT_FALSE(ImageCache::LoadRemoteImage(url, ImageCache::LocalPath(url), image, pending, false));
    EXPECT_EQ(pending, nullptr);
    EXPECT_FALSE(ImageCache::LoadRemoteImage("", "x", image, pending, false));
    EXPECT_TRUE(server->Requests("/img/pic.png").empty());
}

}  // namespace
