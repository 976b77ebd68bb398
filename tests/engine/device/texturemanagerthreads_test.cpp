/*
 * Covers a texture manager used from several threads: a search path kept apart for each thread,
 * and a cache that is read while another thread changes it. The first test leads two threads
 * through an atomic step counter so that their calls come in a fixed order. The second lets three
 * readers run freely against the main thread's changes until a stop flag is set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/device/texturemanager.h"
#include "support/recordingdxdevice.h"

namespace {

using Dirs = std::vector<std::string>;

TEST(TextureManagerThreadsTest, EachThreadKeepsItsOwnSearchPath)
{
    TextureManager manager;
    manager.SetSearchPath("a;b");

    // Both threads live at once (a finished thread's id may be reused).
    Dirs ownBefore, ownAfter, fresh, freshAfterAdd;
    // At 1 the first thread has replaced its path, at 2 the second has recorded its results. The
    // vectors are plain, so the main thread reads them only after both joins.
    std::atomic<int> step{0};
    auto waitFor = [&step](int n) {
        while (step.load() < n)
            std::this_thread::yield();
    };
    std::thread own([&] {
        ownBefore = manager.GetSearchDirs();  // starts from the creator's
        manager.SetSearchPath("c");
        ownAfter = manager.GetSearchDirs();
        step.store(1);
        waitFor(2);
    });
    std::thread other([&] {
        waitFor(1);
        fresh = manager.GetSearchDirs();
        manager.AddSearchDir("d");
        freshAfterAdd = manager.GetSearchDirs();
        step.store(2);
    });
    own.join();
    other.join();

    EXPECT_EQ(ownBefore, (Dirs{"a/", "b/"}));
    EXPECT_EQ(ownAfter, (Dirs{"c/"}));
    EXPECT_EQ(fresh, (Dirs{"a/", "b/"})) << "a new thread starts from the creator's";
    EXPECT_EQ(freshAfterAdd, (Dirs{"a/", "b/", "d/"}));
    EXPECT_EQ(manager.GetSearchDirs(), (Dirs{"a/", "b/"})) << "the creator's own stays";
    EXPECT_EQ(manager.GetSearchPath(), "a;b");
}

TEST(TextureManagerThreadsTest, LookupsWhileTheCacheChanges)
{
    RecordingDxDevice device;
    device.Init(nullptr);
    TextureManager manager;
    std::vector<RefPtr<DcTexture>> textures;
    for (int i = 0; i < 8; ++i) {
        auto t = RefPtr<DcTexture>::Adopt(new DcTexture);
        auto raw = RefPtr<DxTexture>::Adopt(device.CreateTexture());
        ASSERT_TRUE(raw->Create(4, 4, 1, kFmtRGB8, 0));
        t->Attach(raw.Get(), ("t" + std::to_string(i)).c_str());
        textures.push_back(t);
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    // Depends on how the threads interleave, so no expectation uses it.
    std::atomic<int> hits{0};
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            manager.SetSearchPath("r" + std::to_string(r));
            while (!stop.load()) {
                for (int i = 0; i < 8; ++i)
                    if (manager.Find("T" + std::to_string(i)))
                        hits.fetch_add(1);
                if (manager.GetSearchDirs().size() != 1)
                    ADD_FAILURE() << "another thread's folders";
            }
        });
    for (int round = 0; round < 200; ++round) {
        for (auto& t : textures)
            manager.Add(t.Get());
        manager.PurgeUnused();  // everything is held here, nothing goes
        // Clearing after odd rounds only means an odd round adds textures still cached from the
        // round before, while an even round starts from an empty cache.
        if (round % 2)
            manager.Clear();
    }
    stop.store(true);
    for (std::thread& t : readers)
        t.join();
    // This thread set no path, and the readers' own paths must not show up here.
    EXPECT_EQ(manager.GetSearchDirs(), Dirs{});
}

}  // namespace
