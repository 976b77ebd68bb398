// The program's heap settings: large blocks live in pages of their own and go
// back to the system when freed, even after a larger block was freed before
// (which by default draws blocks of up to its size into the heap for good);
// blocks under that size freed at the top of the heap stay for the next
// picture's blocks until a trim gives them back.
#include <gtest/gtest.h>

#include "platform/heaprelease.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// Keeps the compiler from leaving out an allocation nothing reads.
void Touch(void* block, size_t bytes)
{
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
}

size_t MappedBytes() { return mallinfo2().hblkhd; }

TEST(HeapReleaseTest, LargeBlocksGoBackWhenFreed)
{
    if (kOwnAllocator)
        GTEST_SKIP() << "a sanitizer's allocator has settings of its own";
    HeapRelease::ApplyProgramSettings();
    void* earlier = std::malloc(8u << 20);
    ASSERT_NE(earlier, nullptr);
    Touch(earlier, 8u << 20);
    std::free(earlier);
    for (size_t bytes : {HeapRelease::kLargeBlockBytes, size_t(1) << 20, size_t(6) << 20}) {
        const size_t before = MappedBytes();
        void* block = std::malloc(bytes);
        ASSERT_NE(block, nullptr);
        Touch(block, bytes);
        EXPECT_GE(MappedBytes(), before + bytes) << bytes << " bytes landed inside the heap";
        std::free(block);
        EXPECT_LT(MappedBytes(), before + bytes) << bytes << " bytes were kept after the free";
    }
}

TEST(HeapReleaseTest, TheHeapsTopStaysUntilATrim)
{
    if (kOwnAllocator)
        GTEST_SKIP() << "a sanitizer's allocator has settings of its own";
    HeapRelease::ApplyProgramSettings();
    // A picture's worth of blocks, each under the large-block size, at the
    // top of the heap, freed last one first.
    constexpr size_t kBlock = 200 * 1024;
    constexpr int kBlocks = 4;
    void* blocks[kBlocks] = {};
    for (void*& block : blocks) {
        block = std::malloc(kBlock);
        ASSERT_NE(block, nullptr);
        Touch(block, kBlock);
    }
    const size_t taken = mallinfo2().arena;
    for (int i = kBlocks - 1; i >= 0; --i)
        std::free(blocks[i]);
    EXPECT_EQ(mallinfo2().arena, taken) << "the heap's top went back with the frees";
    HeapRelease::Trim();
    EXPECT_LE(mallinfo2().arena + (kBlocks - 1) * kBlock, taken) << "the trim kept the heap's top";
}

}  // namespace
