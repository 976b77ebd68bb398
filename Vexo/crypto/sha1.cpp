/*
 * Computes SHA-1 digests over bytes given in pieces or read from a file, and hands them out raw or
 * as text. Update and HashFile feed the same running state, so their input joins into one message
 * until Final pads it and stores the digest. GetHash and the report methods read only that stored
 * digest.
 */
#include "Vexo/crypto/sha1.h"

#include "Vexo/crypto/digestblocks.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace digestblocks;

Sha1::Sha1() { Reset(); }

Sha1::~Sha1() { Reset(); }

// The stored digest survives a reset, and with the count at zero old buffer bytes are overwritten
// before they are compressed.
void Sha1::Reset()
{
    state_[0] = 0x67452301;
    state_[1] = 0xEFCDAB89;
    state_[2] = 0x98BADCFE;
    state_[3] = 0x10325476;
    state_[4] = 0xC3D2E1F0;
    count_[0] = count_[1] = 0;
}

void Sha1::Transform(const uint8_t block[64])
{
    // Sixteen slots suffice: at step 16, slots 13, 8, 2 and 0 still hold the four words that word
    // 16 is made from, and it then replaces word 0.
    uint32_t* w = work_;
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBE(block + 4 * i);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int i = 0; i < 80; ++i) {
        // The schedule lives in sixteen words that are overwritten in turn.
        if (i >= 16)
            w[i & 15] = Rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = Rotl(a, 5) + f + e + k + w[i & 15];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

void Sha1::Update(const uint8_t* bytes, uint32_t length)
{
    AddToBlocks(count_, buffer_, bytes, length, [this](const uint8_t* block) { Transform(block); });
}

void Sha1::Final()
{
    uint8_t bits[8];
    StoreBE(bits, count_[1]);
    StoreBE(bits + 4, count_[0]);
    PadBlocks(count_, buffer_, bits, [this](const uint8_t* block) { Transform(block); });
    for (int i = 0; i < 5; ++i)
        StoreBE(digest_ + 4 * i, state_[i]);

    // Leave no message words behind: only the digest stays readable.
    std::memset(buffer_, 0, sizeof buffer_);
    std::memset(state_, 0, sizeof state_);
    count_[0] = count_[1] = 0;
    // Scheduling a block of zeros fills work_ with zeros. It also leaves state_ at values that are
    // no valid start for a message.
    Transform(buffer_);
}

bool Sha1::GetHash(uint8_t* destination) const
{
    if (!destination)
        return false;
    std::memcpy(destination, digest_, sizeof digest_);
    return true;
}

bool Sha1::HashFile(const char* path)
{
    if (!path)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file)
        return false;
    std::vector<uint8_t> slice(kFileSlice);
    size_t got;
    do {
        got = std::fread(slice.data(), 1, slice.size(), file.get());
        if (got)
            Update(slice.data(), uint32_t(got));
    } while (got == slice.size());
    // A short read ends the loop at the end of the file and on an error alike; only the first sets
    // feof. Bytes read before an error are already part of the message.
    return std::feof(file.get()) != 0;
}

bool Sha1::ReportHash(char* text, int kind) const
{
    if (!text || kind < 0 || kind > 2)
        return false;
    static const char* const kFirst[3] = {"%02X", "%u", "%02X"};
    static const char* const kNext[3] = {" %02X", " %u", "%02X"};
    size_t at = 0;
    // Five bytes hold the longest piece, a blank, three digits and the NUL, which the next piece
    // overwrites. Kind 1 takes at most 3 + 19 * 4 = 79 characters plus the last NUL.
    for (size_t i = 0; i < sizeof digest_; ++i)
        at += size_t(std::snprintf(text + at, 5, i ? kNext[kind] : kFirst[kind], unsigned(digest_[i])));
    return true;
}

bool Sha1::ReportHashString(std::string& text, int kind) const
{
    char buffer[84];
    if (!ReportHash(buffer, kind))
        return false;
    text = buffer;
    return true;
}
