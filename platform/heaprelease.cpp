/*
 * Tunes glibc's allocator through mallopt and returns free pages on request; a size or count of
 * zero leaves that setting as it was.
 */
#include "platform/heaprelease.h"

#include <atomic>
#include <malloc.h>

void HeapRelease::LimitArenas(int arenas)
{
    if (arenas > 0)
        mallopt(M_ARENA_MAX, arenas);
}

void HeapRelease::SeparateLargeBlocks(size_t bytes)
{
    if (bytes > 0)
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
}

void HeapRelease::KeepFreedTop(size_t bytes)
{
    if (bytes > 0)
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes));
}

void HeapRelease::ApplyProgramSettings()
{
    LimitArenas(kProgramArenas);
    SeparateLargeBlocks(kLargeBlockBytes);
    KeepFreedTop(kKeptTopBytes);
}

namespace {

std::atomic<unsigned long> g_trims{0};

}  // namespace

bool HeapRelease::Trim()
{
    // Counted before the call, so a trim that gives nothing back counts too.
    ++g_trims;
    return malloc_trim(0) != 0;
}

unsigned long HeapRelease::TrimCount() { return g_trims.load(); }
