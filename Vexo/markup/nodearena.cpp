#include "Vexo/markup/nodearena.h"

#include "Vexo/base/clock.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kFirstChunk = 4u << 10;
constexpr size_t kMaxChunk = 32u << 20;
// Chunks from this size on come straight from the system, asking for huge
// pages: faulting in a large chunk page by page costs more than filling it.
constexpr size_t kMappedChunk = 4u << 20;
constexpr size_t kHugePage = 2u << 20;

// Chunks let go of are kept, up to this many bytes in all, for the next
// document: memory the process has already touched costs no page faults
// and no zeroing by the system, which for a reply of short values costs as
// much as reading it. A process reading large replies keeps that much.
// Under AddressSanitizer nothing is kept, so that a node reading memory of
// a document already let go of is caught.
#if defined(__SANITIZE_ADDRESS__)
#define NODEARENA_KEEPS_NOTHING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NODEARENA_KEEPS_NOTHING 1
#endif
#endif
#if defined(NODEARENA_KEEPS_NOTHING)
constexpr size_t kKeptBytes = 0;
#else
constexpr size_t kKeptBytes = 64u << 20;
#endif

struct KeptChunk {
    char* begin;
    size_t size;
    bool mapped;
    // Clock::TickMs() when it was let go of.
    uint32_t keptMs;
};

struct ChunkCache {
    std::mutex lock;
    std::vector<KeptChunk> chunks;
    size_t bytes = 0;
};

// Never destroyed: arenas may let go of their chunks during exit.
ChunkCache& Cache()
{
    static ChunkCache* cache = new ChunkCache;
    return *cache;
}

void FreeChunk(char* begin, size_t size, bool mapped)
{
#if defined(__linux__)
    if (mapped) {
        munmap(begin, size);
        return;
    }
#else
    (void)size;
    (void)mapped;
#endif
    std::free(begin);
}

// A kept chunk of at least size bytes (and not far more), or false.
bool TakeKept(size_t size, KeptChunk& out)
{
    ChunkCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    size_t best = cache.chunks.size();
    for (size_t i = 0; i < cache.chunks.size(); ++i) {
        const size_t s = cache.chunks[i].size;
        if (s >= size && s <= 4 * size && (best == cache.chunks.size() || s < cache.chunks[best].size)) best = i;
    }
    if (best == cache.chunks.size()) return false;
    out = cache.chunks[best];
    cache.chunks.erase(cache.chunks.begin() + static_cast<std::ptrdiff_t>(best));
    cache.bytes -= out.size;
    return true;
}

// The newest chunks are kept: the oldest make room for them.
void Keep(char* begin, size_t size, bool mapped)
{
    if (size > kKeptBytes) {
        FreeChunk(begin, size, mapped);
        return;
    }
    std::vector<KeptChunk> evicted;
    {
        ChunkCache& cache = Cache();
        std::lock_guard<std::mutex> hold(cache.lock);
        size_t drop = 0;
        while (cache.bytes + size > kKeptBytes) cache.bytes -= cache.chunks[drop++].size;
        evicted.assign(cache.chunks.begin(), cache.chunks.begin() + static_cast<std::ptrdiff_t>(drop));
        cache.chunks.erase(cache.chunks.begin(), cache.chunks.begin() + static_cast<std::ptrdiff_t>(drop));
        cache.chunks.push_back({begin, size, mapped, Clock::TickMs()});
        cache.bytes += size;
    }
    for (const KeptChunk& chunk : evicted) FreeChunk(chunk.begin, chunk.size, chunk.mapped);
}

}  // namespace

size_t NodeArena::ReleaseKept(uint32_t idleMs)
{
    const uint32_t now = Clock::TickMs();
    std::vector<KeptChunk> idle;
    {
        ChunkCache& cache = Cache();
        std::lock_guard<std::mutex> hold(cache.lock);
        auto stays = std::stable_partition(cache.chunks.begin(), cache.chunks.end(), [&](const KeptChunk& chunk) {
            // Unsigned difference: right across the wrap of the millisecond clock.
            return static_cast<uint32_t>(now - chunk.keptMs) < idleMs;
        });
        idle.assign(stays, cache.chunks.end());
        cache.chunks.erase(stays, cache.chunks.end());
        for (const KeptChunk& chunk : idle) cache.bytes -= chunk.size;
    }
    size_t bytes = 0;
    for (const KeptChunk& chunk : idle) {
        bytes += chunk.size;
        FreeChunk(chunk.begin, chunk.size, chunk.mapped);
    }
    return bytes;
}

size_t NodeArena::KeptBytes()
{
    ChunkCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    return cache.bytes;
}

NodeArena* NodeArena::Create(size_t expectedBytes)
{
    constexpr size_t kLargestFirst = 256u << 20;
    return new NodeArena(std::min(std::max(kFirstChunk, expectedBytes), kLargestFirst));
}

NodeArena::~NodeArena()
{
    if (finalized_) finalize_(finalized_);
    if (void* late = late_.load(std::memory_order_acquire)) lateFinalize_(late);
    for (const Chunk& chunk : chunks_) Keep(chunk.begin, chunk.size, chunk.mapped);
}

bool NodeArena::Owns(const void* p) const
{
    // Newest first: the large chunks, where most blocks lie, come last.
    const char* c = static_cast<const char*>(p);
    for (auto chunk = chunks_.rbegin(); chunk != chunks_.rend(); ++chunk)
        if (c >= chunk->begin && c < chunk->begin + chunk->size) return true;
    return false;
}

void* NodeArena::AllocateInNewChunk(size_t bytes)
{
    // A request larger than the chunk due gets a chunk of its own size.
    size_t size = std::max(nextChunk_, bytes);
    size = (size + 4095) & ~size_t(4095);
    char* begin = nullptr;
    bool mapped = false;
    KeptChunk kept{};
    if (TakeKept(size, kept)) {
        begin = kept.begin;
        size = kept.size;
        mapped = kept.mapped;
    }
#if defined(__linux__)
    if (!begin && size >= kMappedChunk) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            begin = static_cast<char*>(p);
            mapped = true;
#if defined(MADV_HUGEPAGE)
            const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kHugePage - 1) & ~(kHugePage - 1);
            const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + size) & ~(kHugePage - 1);
            if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
        }
    }
#endif
    if (!begin) {
        begin = static_cast<char*>(std::malloc(size));
        if (!begin) throw std::bad_alloc();
    }
    chunks_.push_back({begin, size, mapped});
    if (static_cast<size_t>(end_ - next_) < size - bytes) {
        // The rest of the new chunk serves what follows when it is the larger.
        next_ = begin + bytes;
        end_ = begin + size;
    }
    nextChunk_ = std::min(nextChunk_ * 2, kMaxChunk);
    return begin;
}
