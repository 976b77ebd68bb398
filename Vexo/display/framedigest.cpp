/*
 * Hashes the drawing of a frame at two levels. Each mixed word goes into the hash of the whole
 * pass and into that of the operation at hand; a placing then closes the operation, folding its
 * hash into the placings' fingerprint and, when tiles are tracked, into the tiles it meets. A pass
 * runs from BeginPass, through TrackTiles or TrackPlacings if wanted, then the Mix and Place
 * calls, to EndPass. The state is static and shared by all callers.
 */
#include "Vexo/display/framedigest.h"

#include "Vexo/display/changemark.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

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

// The words of the operation being mixed, until it is placed.
uint64_t g_item = kOffset;
bool g_itemPending = false;
// Tiles of the pass (empty: not tracked) and the grid they lie on; whether
// the pass places its operations at all, and the fingerprint of its placings.
std::vector<uint64_t> g_tiles;
bool g_placing = false;
uint64_t g_placings = kOffset;
int g_columns = 0;
int g_rows = 0;
int g_surfaceWidth = 0;
int g_surfaceHeight = 0;
// The display's viewport origin and scissor box on the surface.
int g_originX = 0;
int g_originY = 0;
bool g_clipped = false;
int g_box[4] = {0, 0, 0, 0};
// BeginPass leaves these as they are, so a value set in one pass goes into the next one's tiles
// until it is set again.
uint64_t g_sticky[FrameDigest::kStickySlots] = {};
float g_lineWidth = 1.0f;

inline void MixWord(uint64_t word)
{
    // FNV-1a over whole words, then a final avalanche in EndPass.
    g_hash = (g_hash ^ word) * kPrime;
    g_item = (g_item ^ word) * kPrime;
    g_itemPending = true;
}

// The multiply in MixWord carries a change only towards the higher bits; the right shifts here
// bring it down to the lower ones. Each step can be undone, so different inputs never give the
// same result.
inline uint64_t Avalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Folds the pending operation into the tiles of a surface rectangle, and
// where it went into the placings' fingerprint.
void PlaceItem(int left, int top, int right, int bottom)
{
    // Taken and reset before any early return, so an operation that lands nowhere does not leak
    // its words into the next one.
    uint64_t item = g_item;
    g_item = kOffset;
    g_itemPending = false;
    if (!g_placing)
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, g_surfaceWidth);
    bottom = std::min(bottom, g_surfaceHeight);
    if (left >= right || top >= bottom)
        return;
    for (uint64_t value : g_sticky)
        item = (item ^ value) * kPrime;
    item = Avalanche(item);
    const int side = FrameDigest::kTileSide;
    // right and bottom are exclusive: a rectangle from 30 to 64 meets tiles 0 and 1, as 63 / 32 is
    // 1.
    const int c0 = left / side, c1 = (right - 1) / side;
    const int r0 = top / side, r1 = (bottom - 1) / side;
    // The tiles follow from the operations and the tile spans they went
    // into, in order: passes alike in these are alike in every tile.
    const uint64_t span = static_cast<uint64_t>(c0) | static_cast<uint64_t>(c1) << 16 |
                          static_cast<uint64_t>(r0) << 32 | static_cast<uint64_t>(r1) << 48;
    g_placings = (((g_placings ^ item) * kPrime) ^ span) * kPrime;
    if (g_tiles.empty())
        return;
    for (int r = r0; r <= r1; ++r) {
        uint64_t* row = g_tiles.data() + static_cast<size_t>(r) * static_cast<size_t>(g_columns);
        for (int c = c0; c <= c1; ++c)
            row[c] = (row[c] ^ item) * kPrime;
    }
}

// A float held to a range an int takes.
int FloorToInt(float v)
{
    // Negated so that a NaN takes this branch too. CeilToInt does the same at its upper end, so a
    // NaN widens the rectangle instead of reaching the cast.
    if (!(v > -1e9f))
        return -1000000000;
    if (v > 1e9f)
        return 1000000000;
    return static_cast<int>(std::floor(v));
}

int CeilToInt(float v)
{
    if (!(v < 1e9f))
        return 1000000000;
    if (v < -1e9f)
        return -1000000000;
    return static_cast<int>(std::ceil(v));
}

}  // namespace

void FrameDigest::BeginPass(bool dry, bool repeat)
{
    g_hash = kOffset;
    g_item = kOffset;
    g_itemPending = false;
    g_tiles.clear();
    g_placing = false;
    g_placings = kOffset;
    g_dry = dry;
    g_repeat = repeat && !dry;
    g_live = false;
}

uint64_t FrameDigest::EndPass()
{
    // What was mixed and never placed may have drawn anywhere.
    if (g_itemPending)
        PlaceItem(0, 0, g_surfaceWidth, g_surfaceHeight);
    // Mixed in after the last placing, so a texture upload changes the pass's fingerprint but not
    // its tiles or placings. MixWord marks an operation as pending, hence the reset below.
    MixWord(g_generation.load(std::memory_order_relaxed));
    g_dry = false;
    g_repeat = false;
    g_lastLive = g_live;
    g_itemPending = false;
    g_item = kOffset;
    uint64_t h = g_hash;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

void FrameDigest::TrackTiles(int width, int height)
{
    TrackPlacings(width, height);
    g_tiles.assign(static_cast<size_t>(g_columns) * static_cast<size_t>(g_rows), kOffset);
}

void FrameDigest::TrackPlacings(int width, int height)
{
    g_surfaceWidth = std::max(width, 0);
    g_surfaceHeight = std::max(height, 0);
    // Rounded up: a width of 100 gives 4 columns, the last one 4 pixels wide.
    g_columns = (g_surfaceWidth + kTileSide - 1) / kTileSide;
    g_rows = (g_surfaceHeight + kTileSide - 1) / kTileSide;
    g_tiles.clear();
    g_placing = true;
}

uint64_t FrameDigest::Placings() { return g_placings; }

// Belongs between EndPass and the next BeginPass, which clears the tiles. Nothing may be placed in
// between after the swap, since the vector taken in may not fit the grid.
void FrameDigest::SwapTiles(std::vector<uint64_t>& other) { g_tiles.swap(other); }

int FrameDigest::TileColumns() { return g_columns; }

int FrameDigest::TileRows() { return g_rows; }

const std::vector<uint64_t>& FrameDigest::Tiles() { return g_tiles; }

void FrameDigest::SetDrawArea(int originX, int originY, bool clipped, int left, int top, int right, int bottom)
{
    g_originX = originX;
    g_originY = originY;
    g_clipped = clipped;
    g_box[0] = left;
    g_box[1] = top;
    g_box[2] = right;
    g_box[3] = bottom;
}

void FrameDigest::Place(int left, int top, int right, int bottom)
{
    if (g_clipped) {
        left = std::max(left, g_box[0]);
        top = std::max(top, g_box[1]);
        right = std::min(right, g_box[2]);
        bottom = std::min(bottom, g_box[3]);
    }
    PlaceItem(left, top, right, bottom);
}

// With the origin at 0, a point at x 10.25 with pad 1 spans 9 to 12. With pad 0 a level line at y
// 5 has top and bottom 5, an empty rectangle that goes into no tile, so lines and points need a
// pad.
void FrameDigest::PlacePoints(const float* xy, int count, size_t stride, float pad)
{
    if (!xy || count <= 0) {
        PlaceArea();
        return;
    }
    const size_t step = stride > 0 ? stride : 2 * sizeof(float);
    const auto* bytes = reinterpret_cast<const unsigned char*>(xy);
    float p[2];
    std::memcpy(p, bytes, sizeof p);
    float left = p[0], right = p[0], top = p[1], bottom = p[1];
    for (int i = 1; i < count; ++i) {
        std::memcpy(p, bytes + static_cast<size_t>(i) * step, sizeof p);
        left = std::min(left, p[0]);
        right = std::max(right, p[0]);
        top = std::min(top, p[1]);
        bottom = std::max(bottom, p[1]);
    }
    // A NaN among them: anywhere.
    if (!(left == left && right == right && top == top && bottom == bottom)) {
        PlaceArea();
        return;
    }
    pad = std::max(pad, 0.0f);
    Place(g_originX + FloorToInt(left - pad), g_originY + FloorToInt(top - pad),
          g_originX + CeilToInt(right + pad), g_originY + CeilToInt(bottom + pad));
}

void FrameDigest::PlaceArea() { Place(0, 0, g_surfaceWidth, g_surfaceHeight); }

// The value reaches tiles and placings alone; for the whole pass's fingerprint to show it, the
// caller has to Mix it as well.
void FrameDigest::SetSticky(int slot, uint64_t value)
{
    if (slot >= 0 && slot < kStickySlots)
        g_sticky[slot] = value;
}

void FrameDigest::SetLineWidth(float width)
{
    // The stored width is held to 1..1024, NaN becoming 1, while slot 1 gets the bits as given:
    // 0.5 and 1 read back alike yet are fingerprinted apart.
    g_lineWidth = width == width ? std::min(std::max(width, 1.0f), 1024.0f) : 1.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &width, sizeof bits);
    SetSticky(1, bits);
}

float FrameDigest::LineWidth() { return g_lineWidth; }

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
    // For 11 bytes the tail holds the length 11 followed by the last 3 bytes. Without the length,
    // 9 zero bytes would hash the same as 10.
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
