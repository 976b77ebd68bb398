#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Pieces shared by the 64-byte-block digests (MD5, SHA-1, SHA-256), in a
// namespace of their own so their short names meet nobody else's.
namespace digestblocks {

// Lower-case hex of a digest, two characters per byte in digest order: the
// form every request checksum and derived key in the program uses.
inline std::string DigestHex(const uint8_t* digest, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(length * 2, '0');
    for (size_t i = 0; i < length; ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return hex;
}

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Words of the SHA family are big-endian.
inline uint32_t LoadBE(const uint8_t* b)
{
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

inline void StoreBE(uint8_t* b, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(w >> (24 - 8 * i));
}

// Adds bytes to a digest whose message length in bits is kept in two words,
// low first; the block buffer's fill follows from that count. Every complete
// block is compressed, straight from the caller's bytes where a whole one
// lies there.
template <class Compress>
void AddToBlocks(uint32_t count[2], uint8_t buffer[64], const uint8_t* bytes, uint32_t length, Compress compress)
{
    if (!length)
        return;
    uint32_t used = (count[0] >> 3) & 63;
    const uint32_t bits = length << 3;
    count[0] += bits;
    if (count[0] < bits)
        ++count[1];
    count[1] += length >> 29;

    if (used) {
        const uint32_t take = std::min<uint32_t>(64 - used, length);
        std::memcpy(buffer + used, bytes, take);
        used += take;
        bytes += take;
        length -= take;
        if (used < 64)
            return;
        compress(buffer);
    }
    for (; length >= 64; bytes += 64, length -= 64)
        compress(bytes);
    std::memcpy(buffer, bytes, length);
}

// Appends 0x80, zeros up to 56 modulo 64 and the eight length bytes the
// caller laid out in its digest's byte order.
template <class Compress>
void PadBlocks(uint32_t count[2], uint8_t buffer[64], const uint8_t lengthBytes[8], Compress compress)
{
    static const uint8_t kPadding[64] = {0x80};
    const uint32_t used = (count[0] >> 3) & 63;
    AddToBlocks(count, buffer, kPadding, used < 56 ? 56 - used : 120 - used, compress);
    AddToBlocks(count, buffer, lengthBytes, 8, compress);
}

}  // namespace digestblocks
