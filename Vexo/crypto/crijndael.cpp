#include "Vexo/crypto/crijndael.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t XTime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00)); }

constexpr uint8_t GfMul(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b; b >>= 1) {
        if (b & 1)
            product ^= a;
        a = XTime(a);
    }
    return product;
}

constexpr uint8_t Rotl8(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }
constexpr uint32_t Ror32(uint32_t w, int n) { return (w >> n) | (w << (32 - n)); }

constexpr uint32_t Pack(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return uint32_t(b0) << 24 | uint32_t(b1) << 16 | uint32_t(b2) << 8 | b3;
}

// The S-box, its inverse and the combined round tables (SubBytes + MixColumns
// per byte row, and their inverses), worked out at compile time from the
// field arithmetic rather than typed in.
struct CipherTables {
    uint8_t sbox[256];
    uint8_t inverse[256];
    uint32_t enc[4][256];
    uint32_t dec[4][256];
    uint8_t rcon[30];
};

constexpr CipherTables BuildTables()
{
    CipherTables t{};
    // p walks every non-zero element (powers of the generator 3) while q walks
    // their inverses (powers of 3^-1 = 0xF6); the S-box is the affine image of
    // the inverse.
    uint8_t p = 1;
    uint8_t q = 1;
    do {
        p = uint8_t(p ^ XTime(p));
        q = GfMul(q, 0xF6);
        t.sbox[p] = uint8_t(q ^ Rotl8(q, 1) ^ Rotl8(q, 2) ^ Rotl8(q, 3) ^ Rotl8(q, 4) ^ 0x63);
    } while (p != 1);
    t.sbox[0] = 0x63;
    for (int i = 0; i < 256; ++i)
        t.inverse[t.sbox[i]] = uint8_t(i);
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = t.sbox[i];
        const uint8_t v = t.inverse[i];
        uint32_t e = Pack(XTime(s), s, s, uint8_t(XTime(s) ^ s));
        uint32_t d = Pack(GfMul(v, 14), GfMul(v, 9), GfMul(v, 13), GfMul(v, 11));
        for (int row = 0; row < 4; ++row) {
            t.enc[row][i] = e;
            t.dec[row][i] = d;
            e = Ror32(e, 8);
            d = Ror32(d, 8);
        }
    }
    uint8_t r = 1;
    for (uint8_t& c : t.rcon) {
        c = r;
        r = XTime(r);
    }
    return t;
}

constexpr CipherTables kTables = BuildTables();
static_assert(kTables.sbox[0x53] == 0xED && kTables.inverse[0xED] == 0x53, "S-box");

inline uint32_t Load(const uint8_t* b) { return Pack(b[0], b[1], b[2], b[3]); }

inline void Store(uint8_t* b, uint32_t w)
{
    b[0] = uint8_t(w >> 24);
    b[1] = uint8_t(w >> 16);
    b[2] = uint8_t(w >> 8);
    b[3] = uint8_t(w);
}

inline uint32_t SubWord(uint32_t w, const uint8_t* box)
{
    return Pack(box[w >> 24], box[(w >> 16) & 0xFF], box[(w >> 8) & 0xFF], box[w & 0xFF]);
}

inline uint32_t Round(const uint32_t (&table)[4][256], uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return table[0][a >> 24] ^ table[1][(b >> 16) & 0xFF] ^ table[2][(c >> 8) & 0xFF] ^ table[3][d & 0xFF];
}

// InvMixColumns of one key word: the decryption tables hold InvMixColumns of
// the inverse S-box, so going through the S-box first cancels the substitution.
inline uint32_t InvMixWord(uint32_t w)
{
    const uint32_t x = SubWord(w, kTables.sbox);
    return Round(kTables.dec, x, x, x, x);
}

inline void XorInto(uint8_t* dst, const uint8_t* src, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        dst[i] ^= src[i];
}

constexpr bool ValidSize(int32_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

// ShiftRows offsets of rows 1..3 for 4, 6 and 8 columns.
struct Shifts {
    int row1, row2, row3;
};
constexpr Shifts ShiftsFor(int columns) { return columns == 8 ? Shifts{1, 3, 4} : Shifts{1, 2, 3}; }

bool ValidPadding(const uint8_t* text, uint32_t n, uint32_t blockSize)
{
    const uint32_t pad = text[n - 1];
    if (pad == 0 || pad > blockSize)
        return false;
    return std::all_of(text + n - pad, text + n, [pad](uint8_t b) { return b == pad; });
}

// One block through all rounds, with the column count fixed at compile time
// so that the four-column (AES) case runs from registers. Row i of column c
// comes from column c + shift_i when encrypting and c - shift_i when
// decrypting (ShiftRows and its inverse).
template <bool kEncrypt, int kColumns>
void CryptBlock(const uint32_t (*keys)[8], int rounds, const uint8_t* in, uint8_t* out)
{
    constexpr Shifts sh = ShiftsFor(kColumns);
    constexpr int o1 = kEncrypt ? sh.row1 : kColumns - sh.row1;
    constexpr int o2 = kEncrypt ? sh.row2 : kColumns - sh.row2;
    constexpr int o3 = kEncrypt ? sh.row3 : kColumns - sh.row3;
    const auto& table = kEncrypt ? kTables.enc : kTables.dec;
    const uint8_t* box = kEncrypt ? kTables.sbox : kTables.inverse;

    // Unrolled, so the state stays in registers and the column indices are constants.
    uint32_t s[kColumns];
    uint32_t t[kColumns];
#pragma GCC unroll 8
    for (int c = 0; c < kColumns; ++c)
        s[c] = Load(in + 4 * c) ^ keys[0][c];
    for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 8
        for (int c = 0; c < kColumns; ++c)
            t[c] = Round(table, s[c], s[(c + o1) % kColumns], s[(c + o2) % kColumns], s[(c + o3) % kColumns])
                ^ keys[r][c];
#pragma GCC unroll 8
        for (int c = 0; c < kColumns; ++c)
            s[c] = t[c];
    }
#pragma GCC unroll 8
    for (int c = 0; c < kColumns; ++c) {
        const uint32_t w = Pack(box[s[c] >> 24], box[(s[(c + o1) % kColumns] >> 16) & 0xFF],
                                box[(s[(c + o2) % kColumns] >> 8) & 0xFF], box[s[(c + o3) % kColumns] & 0xFF]);
        Store(out + 4 * c, w ^ keys[rounds][c]);
    }
}

template <bool kEncrypt>
void CryptBlock(const uint32_t (*keys)[8], int rounds, int blockSize, const uint8_t* in, uint8_t* out)
{
    switch (blockSize) {
    case 16: CryptBlock<kEncrypt, 4>(keys, rounds, in, out); break;
    case 24: CryptBlock<kEncrypt, 6>(keys, rounds, in, out); break;
    case 32: CryptBlock<kEncrypt, 8>(keys, rounds, in, out); break;
    default: break;
    }
}

}  // namespace

CRijndael::~CRijndael() = default;

bool CRijndael::MakeKey(const void* key, const void* chain, int32_t keyLength, int32_t blockSize)
{
    rounds_ = 0;
    if (!key || !chain || !ValidSize(keyLength) || !ValidSize(blockSize))
        return false;
    keyLength_ = keyLength;
    blockSize_ = blockSize;
    std::memcpy(chain_, chain, size_t(blockSize));

    const int nk = keyLength / 4;
    const int nb = blockSize / 4;
    const int rounds = std::max(nk, nb) + 6;
    const int total = nb * (rounds + 1);
    uint32_t w[(kMaxRounds + 1) * kMaxColumns];
    const uint8_t* k = static_cast<const uint8_t*>(key);
    for (int i = 0; i < nk; ++i)
        w[i] = Load(k + 4 * i);
    for (int i = nk; i < total; ++i) {
        uint32_t t = w[i - 1];
        if (i % nk == 0)
            t = SubWord(Ror32(t, 24), kTables.sbox) ^ uint32_t(kTables.rcon[i / nk - 1]) << 24;
        else if (nk > 6 && i % nk == 4)
            t = SubWord(t, kTables.sbox);
        w[i] = w[i - nk] ^ t;
    }
    for (int r = 0; r <= rounds; ++r)
        for (int c = 0; c < nb; ++c)
            encKeys_[r][c] = w[r * nb + c];

    // Round keys for the equivalent inverse cipher: reversed, with
    // InvMixColumns applied to all but the outer two.
    for (int c = 0; c < nb; ++c) {
        decKeys_[0][c] = encKeys_[rounds][c];
        decKeys_[rounds][c] = encKeys_[0][c];
    }
    for (int r = 1; r < rounds; ++r)
        for (int c = 0; c < nb; ++c)
            decKeys_[r][c] = InvMixWord(encKeys_[rounds - r][c]);
    rounds_ = rounds;
    return true;
}

bool CRijndael::UsableLength(uint32_t n) const
{
    return rounds_ != 0 && n != 0 && n % uint32_t(blockSize_) == 0;
}

// Full-block cipher feedback: the key stream is the encrypted chain block, and
// the cipher text (the output when encrypting, the input when decrypting)
// becomes the next chain block.
void CRijndael::RunCfb(const uint8_t* src, uint8_t* dst, uint32_t n, bool decrypting)
{
    const uint32_t bs = uint32_t(blockSize_);
    for (uint32_t off = 0; off < n; off += bs) {
        EncryptBlock(chain_, dst + off);
        XorInto(dst + off, src + off, bs);
        std::memcpy(chain_, (decrypting ? src : dst) + off, bs);
    }
}

uint32_t CRijndael::Encrypt(const void* in, void* out, uint32_t n, int32_t mode)
{
    if (!in || !out || !UsableLength(n))
        return kFailed;
    const uint32_t bs = uint32_t(blockSize_);
    const uint8_t* src = static_cast<const uint8_t*>(in);
    uint8_t* dst = static_cast<uint8_t*>(out);

    if (mode == CFB) {
        RunCfb(src, dst, n, false);
        return n;
    }

    // The text ends at its NUL; never look further than one byte past the room
    // the caller gave, and refuse a text that does not fit in it.
    const uint64_t len = strnlen(reinterpret_cast<const char*>(src), size_t(n) + 1);
    if (len > n)
        return kFailed;
    const uint64_t total = len - len % bs + bs;
    if (total >= kFailed)
        return kFailed;

    // Whole blocks straight from the text; the last one holds the tail and
    // the PKCS#7 padding.
    uint8_t last[32];
    const uint32_t tail = uint32_t(len % bs);
    std::memcpy(last, src + (len - tail), tail);
    std::memset(last + tail, int(bs - tail), bs - tail);
    for (uint32_t off = 0; off < total; off += bs) {
        const uint8_t* block = off + bs <= len ? src + off : last;
        if (mode == CBC) {
            XorInto(chain_, block, bs);
            EncryptBlock(chain_, dst + off);
            std::memcpy(chain_, dst + off, bs);
        } else {
            EncryptBlock(block, dst + off);
        }
    }
    return uint32_t(total);
}

bool CRijndael::Decrypt(const void* in, void* out, uint32_t n, int32_t mode, uint32_t* textLength)
{
    if (textLength)
        *textLength = 0;
    if (!in || !out || !UsableLength(n))
        return false;
    const uint32_t bs = uint32_t(blockSize_);
    const uint8_t* src = static_cast<const uint8_t*>(in);
    uint8_t* dst = static_cast<uint8_t*>(out);

    if (mode == CFB) {
        RunCfb(src, dst, n, true);
        if (textLength)
            *textLength = n;
        return true;
    }

    for (uint32_t off = 0; off < n; off += bs) {
        DecryptBlock(src + off, dst + off);
        if (mode == CBC) {
            XorInto(dst + off, chain_, bs);
            std::memcpy(chain_, src + off, bs);
        }
    }
    // Only a well-formed PKCS#7 tail is removed; TAB, LF, CR and any other
    // small byte inside the text stay as they are.
    if (!ValidPadding(dst, n, bs)) {
        std::memset(dst, 0, n);
        return false;
    }
    const uint32_t pad = dst[n - 1];
    std::memset(dst + n - pad, 0, pad);
    if (textLength)
        *textLength = n - pad;
    return true;
}

void CRijndael::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    if (IsKeyed())
        CryptBlock<true>(encKeys_, rounds_, blockSize_, in, out);
}

void CRijndael::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    if (IsKeyed())
        CryptBlock<false>(decKeys_, rounds_, blockSize_, in, out);
}
