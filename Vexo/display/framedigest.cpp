#include "Vexo/display/framedigest.h"

#include "Vexo/display/changemark.h"

#include <atomic>
#include <cstring>

namespace {

constexpr uint64_t kOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kPrime = 0x100000001b3ull;

uint64_t g_hash = kOffset;
bool g_dry = false;
bool g_repeat = false;
bool g_live = false;
bool g_lastLive = false;
// Textures may be filled on the main thread only, but the counter costs
// nothing to keep safe.
std::atomic<uint64_t> g_generation{0};
std::atomic<uint64_t> g_drawCalls{0};

inline void MixWord(uint64_t word)
{
    // FNV-1a over whole words, then a final avalanche in EndPass.
    g_hash = (g_hash ^ word) * kPrime;
}

}  // namespace

void FrameDigest::BeginPass(bool dry, bool repeat)
{
    g_hash = kOffset;
    g_dry = dry;
    g_repeat = repeat && !dry;
    g_live = false;
}

uint64_t FrameDigest::EndPass()
{
    MixWord(g_generation.load(std::memory_order_relaxed));
    g_dry = false;
    g_repeat = false;
    g_lastLive = g_live;
    uint64_t h = g_hash;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

bool FrameDigest::DryRun() { return g_dry; }

bool FrameDigest::RepeatPass() { return g_repeat; }

void FrameDigest::MarkLive() { g_live = true; }

bool FrameDigest::WasLive() { return g_lastLive; }

void FrameDigest::Mix(uint64_t value) { MixWord(value); }

void FrameDigest::MixBytes(const void* data, size_t size)
{
    if (!data)
        return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        MixWord(word);
    }
    uint64_t tail = size;
    for (; i < size; ++i)
        tail = (tail << 8) | bytes[i];
    MixWord(tail);
}

void FrameDigest::TouchContent()
{
    g_generation.fetch_add(1, std::memory_order_relaxed);
    ChangeMark::Set();
}

void FrameDigest::CountDrawCall() { g_drawCalls.fetch_add(1, std::memory_order_relaxed); }

uint64_t FrameDigest::DrawCalls() { return g_drawCalls.load(std::memory_order_relaxed); }

uint64_t FrameDigest::ContentGeneration() { return g_generation.load(std::memory_order_relaxed); }
