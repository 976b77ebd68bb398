/*
 * Checks a task queue that threads post to and one thread drains. Drain runs the tasks that were
 * waiting when it began and returns how many ran; DrainAll goes on until the queue is empty or its
 * limit is reached. The queue is shared by the whole process, so the fixture empties it before and
 * after each test.
 */
#include "source/frame/mainthreadqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class MainThreadQueueTest : public ::testing::Test {
protected:
    void SetUp() override { MainThreadQueue::DrainAll(); }
    void TearDown() override { MainThreadQueue::DrainAll(); }
};

TEST_F(MainThreadQueueTest, TasksFromManyThreadsRunOnTheDrainingThreadInPostingOrder)
{
    const std::thread::id main = std::this_thread::get_id();
    const int kThreads = 8;
    const int kEach = 200;
    std::vector<std::vector<int>> ran(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ran, &offMain, main] {
            for (int i = 0; i < kEach; ++i)
                MainThreadQueue::Post([t, i, &ran, &offMain, main] {
                    if (std::this_thread::get_id() != main)
                        ++offMain;
                    // No lock is needed: the lists are touched only by the draining thread, and
                    // they outlive the tasks because the loop below runs every one.
                    ran[t].push_back(i);
                });
        });
    }
    size_t total = 0;
    // Drain while the workers post, as the main loop does.
    while (total < size_t(kThreads * kEach))
        total += MainThreadQueue::Drain();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(total, size_t(kThreads * kEach));
    EXPECT_EQ(offMain.load(), 0);
    // Order is promised only among the tasks of one thread, hence a list for each.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(ran[t].size(), size_t(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(ran[t][i], i) << "thread " << t;
    }
    EXPECT_EQ(MainThreadQueue::PendingCount(), 0u);
}

TEST_F(MainThreadQueueTest, TasksPostedWhileDrainingWaitForTheNextTurn)
{
    std::vector<std::string> ran;
    MainThreadQueue::Post([&ran] {
        ran.push_back("first");
        MainThreadQueue::Post([&ran] { ran.push_back("posted by first"); });
    });
    MainThreadQueue::Post([&ran] { ran.push_back("second"); });
    MainThreadQueue::Post(nullptr);  // ignored
    // The count is 2: the null task does not count, and the task posted by the first one stays
    // queued.
    EXPECT_EQ(MainThreadQueue::Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(MainThreadQueue::PendingCount(), 1u);
    EXPECT_EQ(MainThreadQueue::Drain(), 1u);
    EXPECT_EQ(ran.back(), "posted by first");
    EXPECT_EQ(MainThreadQueue::Drain(), 0u);
}

TEST_F(MainThreadQueueTest, DrainAllEndsEvenWhenTasksKeepPostingEachOther)
{
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        MainThreadQueue::Post(again);
    };
    MainThreadQueue::Post(again);
    EXPECT_EQ(MainThreadQueue::DrainAll(5), 5u);
    EXPECT_EQ(runs, 5);
    EXPECT_EQ(MainThreadQueue::PendingCount(), 1u);
    // Break the chain; the tasks refer to this test's locals.
    again = [&] { ++runs; };
    // The task still queued is the old one. It runs and posts the new version of again, which runs
    // and posts nothing: two in all.
    EXPECT_EQ(MainThreadQueue::DrainAll(), 2u);
    EXPECT_EQ(MainThreadQueue::PendingCount(), 0u);
}

}  // namespace
