/*
 * Checks a re-entrant lock whose copies share one section, mostly by asking from a second thread
 * whether the lock is free.
 */
#include "Vexo/base/cslock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// On the caller's own thread a held lock would simply be entered again and look free, so the
// attempt needs a thread of its own. The join makes the plain bool readable afterwards.
bool OtherThreadCanLock(const CS_Lock& lock)
{
    bool got = false;
    std::thread t([&] {
        got = lock.TryLock();
        if (got)
            lock.Unlock();
    });
    t.join();
    return got;
}

TEST(CSLock, ReentrantNeedsMatchingUnlocks)
{
    CS_Lock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    EXPECT_FALSE(OtherThreadCanLock(lock)) << "one unlock of two must keep the lock held";
    lock.Unlock();
    EXPECT_TRUE(OtherThreadCanLock(lock));
}

TEST(CSLock, CopiesShareOneSection)
{
    CS_Lock a;
    CS_Lock b = a;
    EXPECT_TRUE(a.SharesWith(b));
    a.Lock();
    EXPECT_FALSE(OtherThreadCanLock(b));
    a.Unlock();
    EXPECT_TRUE(OtherThreadCanLock(b));
    CS_Lock c;
    EXPECT_FALSE(c.SharesWith(a));
}

TEST(CSLock, SectionOutlivesTheOriginalWhileACopyLives)
{
    auto* a = new CS_Lock;
    CS_Lock copy = *a;
    delete a;
    // The original is deleted by now, so the copy alone keeps the section alive.
    copy.Lock();
    copy.Unlock();
    EXPECT_TRUE(OtherThreadCanLock(copy));
}

TEST(CSLock, GuardExcludesOtherThreads)
{
    CS_Lock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 10000; ++k) {
                CS_Lock::Guard g(lock);
                CS_Lock::Guard again(lock);  // re-entry under the guard
                // A plain long: without the guard, increments from the four threads would be lost.
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

}  // namespace
