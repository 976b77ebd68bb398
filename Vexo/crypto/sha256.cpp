/*
 * Computes SHA-256 digests, with its own buffering and a 64-bit byte count in place of the shared
 * block helpers. Init must precede each message, since Final leaves the state as the last
 * compression made it. Update completes the waiting block, compresses further whole blocks
 * directly from the caller's memory and keeps the rest; Final pads in the same buffer. Sha256Hex
 * runs the whole sequence for one string.
 */
#include "Vexo/crypto/sha256.h"

#include "Vexo/crypto/digestblocks.h"

using namespace digestblocks;

namespace {

// First 32 bits of the fractional parts of the cube roots of the first 64 primes.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

}  // namespace

void Sha256::Init()
{
    static const uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(state_, kInitial, sizeof state_);
    compressed_ = 0;
    buffered_ = 0;
}

void Sha256::Transform(const uint8_t* blocks, uint32_t count)
{
    uint32_t w[64];
    // A count of zero leaves the state alone, which Update relies on when no whole block follows
    // the buffered one.
    for (; count; --count, blocks += 64) {
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBE(blocks + 4 * i);
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The variables move down one place from the last to the first, so each old value is
            // read before it is overwritten; e needs the old d.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
        state_[4] += e;
        state_[5] += f;
        state_[6] += g;
        state_[7] += h;
    }
}

void Sha256::Update(const uint8_t* bytes, uint32_t length)
{
    if (!length)
        return;
    // With 10 bytes waiting and 150 arriving, 54 complete the block, one more block is compressed
    // in place and 32 bytes stay waiting. compressed_ grows by 128, and 128 + 32 is the full 160.
    const uint32_t take = std::min<uint32_t>(64 - buffered_, length);
    std::memcpy(block_ + buffered_, bytes, take);
    if (buffered_ + length < 64) {
        buffered_ += length;
        return;
    }
    Transform(block_, 1);
    bytes += take;
    length -= take;
    const uint32_t whole = length / 64;
    Transform(bytes, whole);
    buffered_ = length % 64;
    std::memcpy(block_, bytes + uint64_t(whole) * 64, buffered_);
    // The extra one is the block completed in block_ above.
    compressed_ += 64 * (uint64_t(whole) + 1);
}

void Sha256::Final(uint8_t digest[32])
{
    // The length takes the last eight bytes; with more than 55 bytes waiting
    // it no longer fits the first block.
    const uint32_t blocks = buffered_ <= 55 ? 1 : 2;
    const uint32_t end = blocks * 64;
    // Clearing up to the end also removes bytes of earlier blocks. With 56 bytes waiting, end is
    // 128, the marker goes to byte 56 and the length to bytes 120 to 127.
    std::memset(block_ + buffered_, 0, end - buffered_);
    block_[buffered_] = 0x80;
    const uint64_t bits = (compressed_ + buffered_) * 8;
    StoreBE(block_ + end - 8, uint32_t(bits >> 32));
    StoreBE(block_ + end - 4, uint32_t(bits));
    Transform(block_, blocks);
    for (int i = 0; i < 8; ++i)
        StoreBE(digest + 4 * i, state_[i]);
}

std::string Sha256Hex(std::string text)
{
    Sha256 hash;
    hash.Init();
    // Feed long texts in slices so lengths beyond 32 bits stay exact.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t left = text.size();
    while (left) {
        // A full slice is a multiple of 64 bytes, so nothing stays buffered between slices. An
        // empty text skips the loop and Final compresses the padding alone.
        const uint32_t slice = uint32_t(std::min<size_t>(left, 1u << 30));
        hash.Update(bytes, slice);
        bytes += slice;
        left -= slice;
    }
    uint8_t digest[32];
    hash.Final(digest);
    return DigestHex(digest, sizeof digest);
}
