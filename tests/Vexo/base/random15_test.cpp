/*
 * Pins a seeded generator to known output, then checks that the shared static one hands out the
 * same sequence when several threads draw from it.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "Vexo/base/random15.h"

namespace {

TEST(Random15Test, ClassicSequenceAndRange)
{
    // The sequence of the C library generator seeded with 1.
    Random15 random(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected)
        EXPECT_EQ(random.Next(), e);
    // Each starts at the opposite end, so both limits must really be drawn to pass.
    int low = Random15::kMax, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = random.Next();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, Random15::kMax);
}

TEST(Random15Test, SeedRepeats)
{
    Random15 a(12345), b(99);
    // Seeding again must drop all state left from 99.
    b.Seed(12345);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Next(), b.Next());
    const float unit = Random15(7).NextUnit();
    EXPECT_GE(unit, 0.0f);
    EXPECT_LE(unit, 1.0f);
}

TEST(Random15Test, GlobalGeneratorIsSeedableAndSharedSafely)
{
    Random15::SeedGlobal(1);
    EXPECT_EQ(Random15::Rand(), 41);
    EXPECT_EQ(Random15::Rand(), 18467);

    // Four threads draw 10,000 values each: together they take exactly the
    // first 40,000 values of the sequence, none twice.
    Random15::SeedGlobal(5);
    Random15 reference(5);
    // A multiset, because thread timing loses the order and values repeat; a plain set would hide
    // one drawn too often.
    std::multiset<int> expected;
    for (int i = 0; i < 40000; ++i)
        expected.insert(reference.Next());
    std::vector<std::vector<int>> drawn(4);
    std::vector<std::thread> threads;
    // Each thread fills a vector of its own, so the generator is the only thing they share.
    for (auto& out : drawn)
        threads.emplace_back([&out] {
            for (int i = 0; i < 10000; ++i)
                out.push_back(Random15::Rand());
        });
    for (auto& t : threads)
        t.join();
    std::multiset<int> got;
    for (const auto& out : drawn)
        got.insert(out.begin(), out.end());
    EXPECT_EQ(got, expected);
}

}  // namespace
