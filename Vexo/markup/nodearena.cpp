#include "Vexo/markup/nodearena.h"

#include <algorithm>
#include <cstdlib>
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

}  // namespace

NodeArena* NodeArena::Create()
{
    return new NodeArena(kFirstChunk);
}

NodeArena::~NodeArena()
{
    for (const Chunk& chunk : chunks_) {
#if defined(__linux__)
        if (chunk.mapped) {
            munmap(chunk.begin, chunk.size);
            continue;
        }
#endif
        std::free(chunk.begin);
    }
}

bool NodeArena::Owns(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    for (const Chunk& chunk : chunks_)
        if (c >= chunk.begin && c < chunk.begin + chunk.size) return true;
    return false;
}

void* NodeArena::AllocateInNewChunk(size_t bytes)
{
    // A request larger than the chunk due gets a chunk of its own size.
    size_t size = std::max(nextChunk_, bytes);
    size = (size + 4095) & ~size_t(4095);
    char* begin = nullptr;
    bool mapped = false;
#if defined(__linux__)
    if (size >= kMappedChunk) {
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
