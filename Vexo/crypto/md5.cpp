/*
 * Computes MD5 digests, either stepwise on a context the caller owns or in one call for a memory
 * block or a file. Md5Init has to come first; Md5Update then passes bytes through the context's
 * block buffer to Md5Transform, which folds whole blocks into the state, and Md5Final pads the
 * message and turns the state into digest bytes. The two hex helpers run this sequence on a local
 * context.
 */
#include "Vexo/crypto/md5.h"

#include "Vexo/crypto/digestblocks.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace digestblocks;

namespace {

// floor(|sin(i + 1)| * 2^32)
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// MD5 reads its words low byte first: the bytes 01 02 03 04 give 0x04030201, whatever the byte
// order of the host.
inline uint32_t LoadLE(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline void StoreLE(uint8_t* b, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(w >> (8 * i));
}

}  // namespace

void Md5Init(Md5& context)
{
    context = Md5{};
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
}

void Md5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        // Each round has its own mixing function and its own order of visiting the sixteen words.
        // Step 17 lies in round 1, takes word (5 * 17 + 1) % 16 = 6 and rotates by kShift[1][1] =
        // 9.
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        const uint32_t next = b + Rotl(a + f + kSine[i] + x[g], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the old state instead of replacing it chains this block to the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5Update(Md5& context, const void* bytes, uint32_t length)
{
    AddToBlocks(context.count, context.buffer, static_cast<const uint8_t*>(bytes), length,
                [&context](const uint8_t* block) { Md5Transform(context.state, block); });
}

void Md5Final(Md5& context)
{
    uint8_t bits[8];
    // The length must be saved before padding, because PadBlocks counts its own bytes into count
    // too. A 3-byte message stores 24 here, then gets 53 padding bytes and these eight, which
    // fills one block.
    StoreLE(bits, context.count[0]);
    StoreLE(bits + 4, context.count[1]);
    PadBlocks(context.count, context.buffer, bits,
              [&context](const uint8_t* block) { Md5Transform(context.state, block); });
    for (int i = 0; i < 4; ++i)
        StoreLE(context.digest + 4 * i, context.state[i]);
}

std::string Md5Hex(const void* bytes, uint32_t length)
{
    Md5 context;
    Md5Init(context);
    Md5Update(context, bytes, length);
    Md5Final(context);
    return DigestHex(context.digest, sizeof context.digest);
}

bool Md5HexOfFile(const char* path, std::string& output)
{
    if (!path)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file)
        return false;
    Md5 context;
    Md5Init(context);
    uint8_t chunk[1024];
    size_t got;
    // fread gives 0 both at the end and on an error, so the loop alone cannot tell them apart.
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) != 0)
        Md5Update(context, chunk, uint32_t(got));
    // A read error (a directory, a failing disk) is not the digest of the file.
    if (std::ferror(file.get()))
        return false;
    Md5Final(context);
    output = DigestHex(context.digest, sizeof context.digest);
    return true;
}
