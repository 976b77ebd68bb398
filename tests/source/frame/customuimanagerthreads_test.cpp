// Posting one event to every window from worker threads.
#include "screensfixture.h"

#include <atomic>
#include <thread>

namespace {

class BroadcastTest : public ::testing::Test {
protected:
    static constexpr int kWindows = 3;
    static constexpr int kThreads = 4;
    static constexpr int kPerThread = 200;

    // The current manager is cleared before a new one is made and set before its screen is made,
    // so that every window belongs to a manager of its own. It is cleared again at the end, so the
    // tests name their managers explicitly.
    void SetUp() override
    {
        for (int i = 0; i < kWindows; ++i) {
            UIManager::SetCurrent(nullptr);
            managers.push_back(std::make_unique<CustomUIManager>());
            UIManager::SetCurrent(managers.back().get());
            auto* screen = new TestUI("Window" + std::to_string(i), log);
            ASSERT_TRUE(screen->Load(folder.Write("w" + std::to_string(i) + ".xml",
                                                  LayoutXml({LayoutObject("Base", 0, 0, 4, 4)}))));
            screen->SetVisible(true);
            screens.push_back(screen);
        }
        UIManager::SetCurrent(nullptr);
    }
    void TearDown() override
    {
        managers.clear();
        UIManager::SetCurrent(nullptr);
    }

    // Reads the screen's event list without a lock, so call it on the thread that runs the
    // managers' updates.
    int Received(int window, int id)
    {
        int n = 0;
        for (int e : screens[window]->events)
            n += e == id ? 1 : 0;
        return n;
    }

    TempFolder folder;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::vector<std::unique_ptr<CustomUIManager>> managers;
    // Plain pointers, index for index with the managers; nothing here deletes them.
    std::vector<TestUI*> screens;
};

TEST_F(BroadcastTest, FromManyThreadsWithAndWithoutAnException)
{
    EXPECT_EQ(CustomUIManager::ManagerCount(), static_cast<size_t>(kWindows));
    CustomUIManager* except = managers[1].get();
    // Holds the workers back until all have been created, so that their posts overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&go, except]() {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                // Event 26 goes to every window, event 43 to all but the second. With 4 threads
                // posting 200 times, a window must receive 800 of each event meant for it.
                CustomUIManager::BroadcastEvent(26, 0, 0, nullptr);
                UIEvent event(43, 0, 0, nullptr);
                event.text = "TSE:2330";
                CustomUIManager::BroadcastEvent(event, except);
            }
        });
    }
    // Delivered on the windows' own thread while the workers post.
    go = true;
    for (int round = 0; round < 20; ++round) {
        for (auto& manager : managers)
            manager->Update(0.0f);
    }
    for (auto& thread : threads)
        thread.join();
    // Delivers what was posted after the last round; the counts are complete only once the workers
    // have been joined.
    for (auto& manager : managers)
        manager->Update(0.0f);
    for (int w = 0; w < kWindows; ++w) {
        EXPECT_EQ(Received(w, 26), kThreads * kPerThread) << "window " << w;
        EXPECT_EQ(Received(w, 43), w == 1 ? 0 : kThreads * kPerThread) << "window " << w;
    }
}

TEST_F(BroadcastTest, AManagerLeavesTheListWhenItGoes)
{
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&stop, &posted]() {
        // Posts at least 100 events even when stopped early.
        while (!stop.load() || posted.load() < 100) {
            CustomUIManager::BroadcastEvent(26, 0, 0, nullptr);
            ++posted;
        }
    });
    // Waits until the poster is really running, so that the manager below is destroyed amid
    // broadcasts.
    while (posted.load() < 10)
        std::this_thread::yield();
    managers.pop_back();
    screens.pop_back();
    EXPECT_EQ(CustomUIManager::ManagerCount(), static_cast<size_t>(kWindows - 1));
    stop = true;
    poster.join();
    for (auto& manager : managers)
        manager->Update(0.0f);
    EXPECT_GT(Received(0, 26), 0);
}

} // namespace
