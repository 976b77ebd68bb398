/*
 * Checks the CRijndael block cipher, first against published results and then for padding,
 * chaining and refused input. MakeKey must succeed before an object will work; it also sets the
 * chain block, which CBC calls then move forward, so the tests take a new object or call MakeKey
 * again when they need the starting state. Encrypt returns the number of bytes written or kFailed,
 * while Decrypt returns success and can report the text length. Output buffers are often prefilled
 * with a guard value to show where writing stopped.
 */
#include "Vexo/crypto/crijndael.h"

#include "support/hexbytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fill value for output buffers; a position still holding it after a call is taken as not written.
constexpr uint8_t kGuard = 0xA5;

// Published single-block results: FIPS-197 appendix C, and for the wider
// Rijndael blocks the designers' reference values (key 2b7e15..., text
// 3243f6... cut to the sizes).
struct BlockVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The rows pair the key lengths 16, 24 and 32 with block lengths of the same three sizes. Neither
// length is stored: the test takes them from the hex strings, so 48 digits mean 24 bytes.
const BlockVector kBlockVectors[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
     "8ea2b7ca516745bfeafc49904b496089"},
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5", "3243f6a8885a308d313198a2e0370734",
     "f9fb29aefc384a250340d833b87ebc00"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe", "3243f6a8885a308d313198a2e0370734",
     "1a6e6c2c662e7da6501ffb62bc9e93f3"},
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5", "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d", "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
};

TEST(CRijndael, PublishedBlockVectorsForEveryKeyAndBlockSize)
{
    const uint8_t zeros[32] = {};
    for (const BlockVector& v : kBlockVectors) {
        const auto key = FromHex(v.key);
        const auto plain = FromHex(v.plain);
        SCOPED_TRACE(std::to_string(key.size()) + "-byte key, " + std::to_string(plain.size()) + "-byte block");
        CRijndael aes;
        ASSERT_TRUE(aes.MakeKey(key.data(), zeros, int32_t(key.size()), int32_t(plain.size())));
        uint8_t out[32];
        aes.EncryptBlock(plain.data(), out);
        EXPECT_EQ(ToHex(out, plain.size()), v.cipher);
        // Input and output are the same buffer here, so DecryptBlock must work in place.
        aes.DecryptBlock(out, out);
        EXPECT_EQ(ToHex(out, plain.size()), v.plain);
    }
}

// NIST SP 800-38A, F.2 (CBC) and F.3.13 (CFB128-AES128): four blocks, IV 00..0f.
const char kSpPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kSpIv[] = "000102030405060708090a0b0c0d0e0f";

struct ModeVector {
    int32_t mode;
    const char* key;
    const char* cipher;
};

const ModeVector kSpVectors[] = {
    {CRijndael::CBC, "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {CRijndael::CBC, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {CRijndael::CBC, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    {CRijndael::CFB, "2b7e151628aed2a6abf7158809cf4f3c",
     "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
     "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
};

TEST(CRijndael, Sp80038aCbcAndCfbVectors)
{
    const auto iv = FromHex(kSpIv);
    auto plain = FromHex(kSpPlain);
    plain.push_back(0);  // Encrypt reads a NUL-terminated text in CBC
    for (const ModeVector& v : kSpVectors) {
        const auto key = FromHex(v.key);
        SCOPED_TRACE(std::string(v.mode == CRijndael::CBC ? "CBC " : "CFB ") + v.key);
        CRijndael enc;
        ASSERT_TRUE(enc.MakeKey(key.data(), iv.data(), int32_t(key.size()), 16));
        // Room for the 64 bytes of text, the 16 bytes of padding that CBC adds, and one guard
        // byte.
        std::vector<uint8_t> cipher(80 + 1, kGuard);
        const uint32_t written = enc.Encrypt(plain.data(), cipher.data(), 64, v.mode);
        // CBC: 64 text bytes are a whole number of blocks, so a block of padding follows.
        const uint32_t expected = v.mode == CRijndael::CBC ? 80 : 64;
        ASSERT_EQ(written, expected);
        EXPECT_EQ(ToHex(cipher.data(), 64), v.cipher);
        EXPECT_EQ(cipher[written], kGuard);

        // Decryption needs its own object started from the same iv, because encrypting has already
        // moved the chain in enc.
        CRijndael dec;
        ASSERT_TRUE(dec.MakeKey(key.data(), iv.data(), int32_t(key.size()), 16));
        std::vector<uint8_t> back(written, kGuard);
        uint32_t textLength = 0;
        ASSERT_TRUE(dec.Decrypt(cipher.data(), back.data(), written, v.mode, &textLength));
        // Both modes report 64: CBC takes 16 padding bytes off the 80 it decrypted, and CFB has
        // none to remove. The loop below therefore has nothing to check for CFB.
        EXPECT_EQ(textLength, 64u);
        EXPECT_EQ(ToHex(back.data(), 64), kSpPlain);
        for (uint32_t i = 64; i < written; ++i)
            EXPECT_EQ(back[i], 0) << "padding becomes NUL";
    }
}

// AES-128 with a fixed key and chain block; each test builds fresh objects.
class Aes128 : public ::testing::Test {
protected:
    // Uses EXPECT_TRUE because the ASSERT macros can only be used in functions that return void.
    // The caller gets an object whose chain stands at iv_.
    CRijndael Keyed()
    {
        CRijndael aes;
        EXPECT_TRUE(aes.MakeKey(key_, iv_, 16, 16));
        return aes;
    }

    // Encrypts text with n as the caller's padded length; cipher is sized with
    // the callers' rule (length rounded up plus 17) and guard-filled.
    std::vector<uint8_t> Seal(const std::string& text, uint32_t n, int32_t mode, uint32_t* written)
    {
        // A text of 32 bytes needs 48 bytes of output, since a whole block of padding follows it,
        // and 32 + 17 leaves one guard byte beyond that. A text of 20 bytes also rounds up to 32,
        // but then 17 guard bytes remain.
        std::vector<uint8_t> cipher((text.size() + 15) / 16 * 16 + 17, kGuard);
        CRijndael aes = Keyed();
        *written = aes.Encrypt(text.c_str(), cipher.data(), n, mode);
        return cipher;
    }

    // Decrypts into a guard-filled buffer one byte longer than the input.
    std::vector<uint8_t> Open(const uint8_t* cipher, uint32_t n, int32_t mode, bool* ok, uint32_t* textLength)
    {
        std::vector<uint8_t> plain(n + 1, kGuard);
        CRijndael aes = Keyed();
        *ok = aes.Decrypt(cipher, plain.data(), n, mode, textLength);
        return plain;
    }

    const uint8_t key_[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    const uint8_t iv_[16] = {'f', 'e', 'd', 'c', 'b', 'a', '9', '8', '7', '6', '5', '4', '3', '2', '1', '0'};
};

// The result can be longer than n: with 32 bytes of text and n = 32, Encrypt writes 48. Callers
// must therefore provide room for one block more than n whenever the text fills its last block.
TEST_F(Aes128, PadsPkcs7ToTheNextBlock)
{
    struct Case {
        size_t length;
        uint32_t n;
        uint32_t written;
        uint8_t pad;
    };
    const Case cases[] = {
        {20, 32, 32, 12},  // twelve bytes of value 12
        {32, 32, 48, 16},  // a whole block of 16s after a whole number of blocks
        {1, 16, 16, 15},
        {15, 16, 16, 1},
        {0, 16, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text of " + std::to_string(c.length));
        const std::string text(c.length, 'x');
        uint32_t written = 0;
        const auto cipher = Seal(text, c.n, CRijndael::ECB, &written);
        ASSERT_EQ(written, c.written);
        EXPECT_EQ(cipher[written], kGuard) << "nothing written past the result";
        CRijndael aes = Keyed();
        uint8_t last[16];
        // Decrypts the last block by itself because Decrypt would turn the padding into NUL and
        // hide its values. For 20 bytes of text padStart is 4, and bytes 4 to 15 must hold 12.
        aes.DecryptBlock(cipher.data() + written - 16, last);
        const size_t padStart = c.length % 16 == 0 ? 0 : c.length % 16;
        for (size_t i = padStart; i < 16; ++i)
            EXPECT_EQ(last[i], c.pad) << "byte " << i;
    }
}

TEST_F(Aes128, RoundTripKeepsControlBytesInsideTheText)
{
    // TAB, LF, CR and every other byte from 1 to 16 are part of the text;
    // only the padding may turn into NUL.
    std::string text = "{\"note\":\"line one\nline\ttwo\r\n\"}";
    // Brings the text to 46 bytes, ending in the value 16 and followed by two padding bytes of
    // value 2. Removing trailing bytes by their value, instead of by the count in the last byte,
    // would eat into the text.
    for (char c = 1; c <= 16; ++c)
        text += c;
    for (int32_t mode : {int32_t(CRijndael::ECB), int32_t(CRijndael::CBC), 5}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const uint32_t n = uint32_t((text.size() + 15) / 16 * 16);
        uint32_t written = 0;
        const auto cipher = Seal(text, n, mode, &written);
        ASSERT_NE(written, CRijndael::kFailed);
        bool ok = false;
        uint32_t textLength = 0;
        const auto plain = Open(cipher.data(), written, mode, &ok, &textLength);
        ASSERT_TRUE(ok);
        EXPECT_EQ(textLength, text.size());
        // Built from textLength and not from a terminating NUL, so a wrong length shows up as a
        // wrong string too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), textLength), text);
        for (uint32_t i = textLength; i < written; ++i)
            EXPECT_EQ(plain[i], 0);
        EXPECT_EQ(plain[written], kGuard);
    }
}

TEST_F(Aes128, CfbLeavesEveryByteAsDecrypted)
{
    // CFB adds no padding and must not look for it. The final 0x01 would pass as a one-byte PKCS#7
    // padding, so a decryptor that checked for padding here would drop it or turn it into NUL.
    std::string raw(32, '\x10');
    raw[5] = '\t';
    raw[31] = '\x01';
    uint8_t cipher[32];
    CRijndael enc = Keyed();
    ASSERT_EQ(enc.Encrypt(raw.data(), cipher, 32, CRijndael::CFB), 32u);
    bool ok = false;
    uint32_t textLength = 0;
    const auto plain = Open(cipher, 32, CRijndael::CFB, &ok, &textLength);
    ASSERT_TRUE(ok);
    EXPECT_EQ(textLength, 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), 32), raw);
}

TEST_F(Aes128, TextEndsAtItsFirstNul)
{
    // Encrypt finds the end of the text at the first NUL, and n is only the upper limit. The three
    // bytes "abc" get 13 bytes of padding, so one block is written although n allows two, and
    // "def" is not encrypted.
    const std::string text("abc\0def", 7);
    std::vector<uint8_t> cipher(48, kGuard);
    CRijndael enc = Keyed();
    // The room the caller gave may be larger; the padding still ends at the
    // next block boundary, so it stays valid PKCS#7.
    ASSERT_EQ(enc.Encrypt(text.data(), cipher.data(), 32, CRijndael::CBC), 16u);
    EXPECT_EQ(cipher[16], kGuard);
    bool ok = false;
    uint32_t textLength = 0;
    const auto plain = Open(cipher.data(), 16, CRijndael::CBC, &ok, &textLength);
    ASSERT_TRUE(ok);
    EXPECT_EQ(textLength, 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(plain.data()), "abc");
}

TEST_F(Aes128, BadLengthsAreRefusedWithNothingWrittenAndTheChainKept)
{
    // The padded form of 40 bytes takes 48, so n values of 32 and 16 are whole blocks but still
    // too small.
    const std::string text(40, 'q');
    struct Case {
        const char* what;
        uint32_t n;
    };
    // A 40-byte text in a 32-byte room would overrun the caller's buffer.
    const Case cases[] = {{"zero", 0}, {"not a whole block", 17}, {"text longer than n", 32}, {"one short", 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(64, kGuard);
        CRijndael aes = Keyed();
        EXPECT_EQ(aes.Encrypt(text.c_str(), out.data(), c.n, CRijndael::CBC), CRijndael::kFailed);
        EXPECT_EQ(out, std::vector<uint8_t>(64, kGuard));
        // Decrypt is tried only with the lengths that are wrong for it as well; 32 and 16 are
        // acceptable lengths for a ciphertext.
        if (c.n % 16 != 0 || c.n == 0) {
            EXPECT_FALSE(aes.Decrypt(text.data(), out.data(), c.n, CRijndael::CBC));
            EXPECT_EQ(out, std::vector<uint8_t>(64, kGuard));
        }
        // The refused calls left the chain as MakeKey set it.
        uint8_t a[48];
        uint8_t b[48];
        // An object that has made no other call is the reference. Had a refused call moved the
        // chain in aes, the first CBC block would differ from this one.
        CRijndael fresh = Keyed();
        ASSERT_EQ(aes.Encrypt("same text", a, 16, CRijndael::CBC), 16u);
        ASSERT_EQ(fresh.Encrypt("same text", b, 16, CRijndael::CBC), 16u);
        EXPECT_EQ(ToHex(a, 16), ToHex(b, 16));
    }
}

// The last byte claims how many padding bytes there are, and that many bytes must agree. In the
// third row the final 3 claims three bytes, but the first of them is 2; in the last row a TAB
// claims nine bytes and finds letters. 0x11 claims 17, more than a block holds.
TEST_F(Aes128, BadPaddingIsAnErrorWithTheOutputCleared)
{
    struct Case {
        const char* what;
        std::string lastBlock;
    };
    const Case cases[] = {
        {"last byte zero", std::string(15, 'a') + '\0'},
        {"last byte above the block size", std::string(15, 'a') + '\x11'},
        {"padding bytes disagree", std::string(13, 'a') + "\x02\x03\x03"},
        {"sixteen claimed, one differs", std::string(1, '\x0f') + std::string(15, '\x10')},
        {"text ending in a TAB", std::string(15, 'a') + '\t'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRijndael enc = Keyed();
        uint8_t cipher[32];
        const std::string first(16, 'z');
        // Encrypt pads correctly by itself, so the faulty last block is made with EncryptBlock.
        // Two blocks encrypted one by one are what ECB decryption expects.
        enc.EncryptBlock(reinterpret_cast<const uint8_t*>(first.data()), cipher);
        enc.EncryptBlock(reinterpret_cast<const uint8_t*>(c.lastBlock.data()), cipher + 16);
        bool ok = true;
        // Preset to a value that must be replaced: failure sets the length to 0.
        uint32_t textLength = 99;
        const auto plain = Open(cipher, 32, CRijndael::ECB, &ok, &textLength);
        EXPECT_FALSE(ok);
        EXPECT_EQ(textLength, 0u);
        // The first block decrypted correctly, yet it is cleared too, so a caller that overlooks
        // the result finds no partial text. The guard byte after the 32 is left out of the
        // comparison.
        EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 32), std::vector<uint8_t>(32, 0));
    }
}

TEST_F(Aes128, UnknownModeIsEcb)
{
    const std::string text = "mode five";
    uint32_t a = 0;
    uint32_t b = 0;
    const auto ecb = Seal(text, 16, CRijndael::ECB, &a);
    const auto five = Seal(text, 16, 5, &b);
    ASSERT_EQ(a, 16u);
    ASSERT_EQ(b, 16u);
    // Compares whole buffers, so the untouched guard bytes after the 16 written ones must match as
    // well.
    EXPECT_EQ(ecb, five);
}

// In CBC the last ciphertext block becomes the chain for the next call, so the same text encrypts
// differently the second time. Both sides must make their calls in the same order.
TEST_F(Aes128, CbcChainCarriesOverBetweenCalls)
{
    CRijndael enc = Keyed();
    uint8_t first[16];
    uint8_t second[16];
    ASSERT_EQ(enc.Encrypt("hello", first, 16, CRijndael::CBC), 16u);
    ASSERT_EQ(enc.Encrypt("hello", second, 16, CRijndael::CBC), 16u);
    EXPECT_NE(ToHex(first, 16), ToHex(second, 16));

    // A second object decrypting in two calls follows the same chain; MakeKey restarts it.
    CRijndael dec = Keyed();
    char out[16];
    ASSERT_TRUE(dec.Decrypt(first, out, 16, CRijndael::CBC));
    EXPECT_STREQ(out, "hello");
    ASSERT_TRUE(dec.Decrypt(second, out, 16, CRijndael::CBC));
    EXPECT_STREQ(out, "hello");
    // The chain now stands at the second ciphertext block, so decrypting the first one again needs
    // the chain back at iv_.
    ASSERT_TRUE(dec.MakeKey(key_, iv_, 16, 16));
    ASSERT_TRUE(dec.Decrypt(first, out, 16, CRijndael::CBC));
    EXPECT_STREQ(out, "hello");
}

TEST_F(Aes128, WrongKeyIsCaughtByThePadding)
{
    uint32_t written = 0;
    // The 37 bytes of text take 11 bytes of padding to reach 48. Only the key differs in the other
    // object, and with fixed key, iv and text the outcome is the same on each run.
    const auto cipher = Seal("a reply that went to the wrong client", 48, CRijndael::CBC, &written);
    ASSERT_EQ(written, 48u);
    CRijndael other;
    const uint8_t wrong[16] = {1};
    ASSERT_TRUE(other.MakeKey(wrong, iv_, 16, 16));
    std::vector<uint8_t> plain(48);
    // Random bytes end in valid padding about once in 256 tries; this key does not.
    EXPECT_FALSE(other.Decrypt(cipher.data(), plain.data(), 48, CRijndael::CBC));
}

TEST(CRijndael, UnkeyedOrBadSizesRefuseToWork)
{
    const uint8_t key[32] = {};
    char out[64] = {};
    CRijndael unkeyed;
    EXPECT_FALSE(unkeyed.IsKeyed());
    EXPECT_EQ(unkeyed.Encrypt("text", out, 16, CRijndael::CBC), CRijndael::kFailed);
    EXPECT_FALSE(unkeyed.Decrypt(out, out + 16, 16, CRijndael::CBC));

    // Pairs of key length and block length, each with at least one value other than 16, 24 or 32.
    // The key array holds 32 bytes, so the length 64 must be refused before any key bytes are
    // read.
    const int32_t sizes[][2] = {{20, 16}, {16, 20}, {0, 16}, {16, 0}, {64, 16}};
    for (const auto& s : sizes) {
        CRijndael aes;
        EXPECT_FALSE(aes.MakeKey(key, key, s[0], s[1])) << s[0] << "/" << s[1];
        EXPECT_EQ(aes.Encrypt("text", out, 16, CRijndael::ECB), CRijndael::kFailed);
    }
    // The failed second call must also cancel the key set by the first, or Encrypt would go on
    // with the old one.
    CRijndael rekeyed;
    ASSERT_TRUE(rekeyed.MakeKey(key, key, 16, 16));
    EXPECT_FALSE(rekeyed.MakeKey(key, key, 17, 16)) << "a failed MakeKey leaves no usable key behind";
    EXPECT_EQ(rekeyed.Encrypt("text", out, 16, CRijndael::ECB), CRijndael::kFailed);
}

TEST(CRijndael, WideBlocksRoundTripWithTheirOwnPadding)
{
    const uint8_t key[32] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    const uint8_t chain[32] = {1, 2, 3};
    // These 28 bytes need 20 bytes of padding with 24-byte blocks (48 in all) and 4 with 32-byte
    // blocks (32 in all). A padding of 20 is more than 16, so the limit on padding has to follow
    // the block size in use.
    const std::string text = "twenty-nine bytes\tof text!\n.";
    for (int32_t block : {24, 32}) {
        for (int32_t keyLength : {16, 24, 32}) {
            SCOPED_TRACE(std::to_string(keyLength) + "/" + std::to_string(block));
            const uint32_t n = uint32_t((text.size() + block - 1) / block * block);
            // One block more than n, the room Encrypt needs when a text fills its last block; this
            // text does not, so n bytes are written.
            std::vector<uint8_t> cipher(n + block, kGuard);
            CRijndael enc;
            ASSERT_TRUE(enc.MakeKey(key, chain, keyLength, block));
            ASSERT_EQ(enc.Encrypt(text.c_str(), cipher.data(), n, CRijndael::CBC), n);
            std::vector<uint8_t> plain(n + 1, 0);
            CRijndael dec;
            ASSERT_TRUE(dec.MakeKey(key, chain, keyLength, block));
            uint32_t textLength = 0;
            ASSERT_TRUE(dec.Decrypt(cipher.data(), plain.data(), n, CRijndael::CBC, &textLength));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), textLength), text);
        }
    }
}

}  // namespace
