/*
 * Follows the count of an object from creation to its one deletion. A new object starts at 1 for
 * its creator; RefPtr adds a reference when built from a raw pointer or copied, while Adopt takes
 * over the creator's. The destructor counters are globals shared by the tests, so the fixture
 * zeroes them before each one.
 */
#include "Vexo/base/refcountable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_base_dtors{0};
std::atomic<int> g_derived_dtors{0};

struct Base : RefCountable {
    ~Base() override { ++g_base_dtors; }
};
struct Derived : Base {
    ~Derived() override { ++g_derived_dtors; }
};

class RefCountableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_base_dtors = 0;
        g_derived_dtors = 0;
    }
};

TEST_F(RefCountableTest, CreatorHoldsFirstReference)
{
    auto* d = new Derived;
    EXPECT_EQ(d->RefCount(), 1);
    {
        RefPtr<Derived> p(d);
        EXPECT_EQ(d->RefCount(), 2);
        p = d;  // same object: no change
        EXPECT_EQ(d->RefCount(), 2);
        RefPtr<Derived> q = p;
        EXPECT_EQ(d->RefCount(), 3);
        q = p;
        EXPECT_EQ(d->RefCount(), 3);
    }
    EXPECT_EQ(d->RefCount(), 1);
    d->Release();
    EXPECT_EQ(g_derived_dtors, 1);
    EXPECT_EQ(g_base_dtors, 1);
}

TEST_F(RefCountableTest, AdoptTakesOverTheCreatorsReference)
{
    {
        auto p = RefPtr<Derived>::Adopt(new Derived);
        EXPECT_EQ(p->RefCount(), 1);
        RefPtr<Base> b = p;
        EXPECT_EQ(p->RefCount(), 2);
    }
    EXPECT_EQ(g_derived_dtors, 1);
}

TEST_F(RefCountableTest, AssignReleasesOldBeforeTakingNew)
{
    auto a = RefPtr<Derived>::Adopt(new Derived);
    auto b = RefPtr<Derived>::Adopt(new Derived);
    RefPtr<Derived> h = a;
    // The handle lets go of a, which falls from 2 to 1, and takes b from 1 to 2.
    h = b;
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(b->RefCount(), 2);
    h = nullptr;
    EXPECT_FALSE(h);
    EXPECT_EQ(b->RefCount(), 1);
}

// An object whose count reached zero is never picked up again.
struct Dying : RefCountable {
    // The flags live outside the object, so the test can see the destructor start and hold it
    // there.
    std::atomic<bool>* entered;
    std::atomic<bool>* proceed;
    ~Dying() override
    {
        entered->store(true);
        while (!proceed->load())
            std::this_thread::yield();
    }
};

TEST_F(RefCountableTest, NoReferenceFromZero)
{
    std::atomic<bool> entered{false}, proceed{false};
    auto* obj = new Dying;
    obj->entered = &entered;
    obj->proceed = &proceed;
    std::thread killer([&] { obj->Release(); });
    while (!entered.load())
        std::this_thread::yield();
    // The destructor is running: a new holder must stay empty and leave the count alone.
    RefPtr<Dying> p(obj);
    EXPECT_FALSE(p);
    EXPECT_EQ(obj->RefCount(), 0);
    // Must come after the last use of obj and before the join: the destructor spins until it is
    // set, and then the memory goes.
    proceed = true;
    killer.join();
}

TEST_F(RefCountableTest, LastReleaseFromManyThreadsDeletesOnce)
{
    for (int round = 0; round < 50; ++round) {
        auto* d = new Derived;
        // Eight holders and the creator make 9; the release below leaves 8, one for each thread.
        std::vector<RefPtr<Derived>> holders(8, RefPtr<Derived>(d));
        d->Release();
        std::vector<std::thread> threads;
        for (auto& h : holders)
            threads.emplace_back([&h] {
                // The copy raises the count while other threads lower it, so the last reference
                // may go on any thread.
                RefPtr<Derived> copy = h;
                h.Reset();
            });
        for (auto& t : threads)
            t.join();
    }
    EXPECT_EQ(g_derived_dtors, 50);
    EXPECT_EQ(g_base_dtors, 50);
}

}  // namespace
