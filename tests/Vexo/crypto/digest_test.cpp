/*
 * Compares MD5, SHA-1 and SHA-256 with fixed known digests, for text in memory and, with MD5 and
 * SHA-1, for files as well. Small helpers make the streaming calls in the order they need, which
 * is updates, then the final step, then reading the digest, and return lower-case hex. The same
 * text can so be fed whole or in pieces and has to give one answer. The file tests share a fixture
 * that creates a scratch folder before each test and removes it with its files afterwards. Refused
 * calls are also checked for leaving the caller's string as it was.
 */
#include "Vexo/crypto/md5.h"
#include "Vexo/crypto/sha1.h"
#include "Vexo/crypto/sha256.h"

#include "support/hexbytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// 56 bytes are the shortest text whose padding spills over: with the marker byte and the 8-byte
// length it needs 65 bytes, one more than a 64-byte block.
const std::string k448Bits = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// Exactly 15,625 blocks of 64 bytes, so the last block hashed consists of padding alone.
const std::string kMillionA(1000000, 'a');

// A piece of 0 means the whole text in one call: it becomes size + 1, so the loop runs once. For
// an empty text it does not run at all, and Final() works without any Update().
std::string Sha1Hex(const std::string& text, size_t piece = 0)
{
    Sha1 sha;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (piece == 0)
        piece = text.size() + 1;
    for (size_t at = 0; at < text.size(); at += piece)
        sha.Update(bytes + at, uint32_t(std::min(piece, text.size() - at)));
    sha.Final();
    uint8_t digest[20];
    EXPECT_TRUE(sha.GetHash(digest));
    return ToHex(digest, 20);
}

// The piece has to be above 0 here, or the loop would not advance. Unlike Sha1, this class is
// given an explicit Init() before the first Update().
std::string Sha256InPieces(const std::string& text, size_t piece)
{
    Sha256 sha;
    sha.Init();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size(); at += piece)
        sha.Update(bytes + at, uint32_t(std::min(piece, text.size() - at)));
    uint8_t digest[32];
    sha.Final(digest);
    return ToHex(digest, 32);
}

TEST(Md5, Rfc1321Suite)
{
    const std::pair<std::string, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite)
        EXPECT_EQ(Md5Hex(text.data(), uint32_t(text.size())), digest) << '"' << text << '"';
    // A null pointer is accepted when the length is 0, and gives the digest of the empty text.
    EXPECT_EQ(Md5Hex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, PiecesGiveTheSameDigestAsOneCall)
{
    Md5 context;
    Md5Init(context);
    // 997 is no multiple of the 64-byte block, so the cuts fall at shifting places inside blocks.
    // The million bytes make 1,003 full pieces and a last one of 9.
    for (size_t at = 0; at < kMillionA.size(); at += 997)
        Md5Update(context, kMillionA.data() + at, uint32_t(std::min<size_t>(997, kMillionA.size() - at)));
    Md5Final(context);
    // Md5Final leaves the raw digest in the context, where it is read directly.
    EXPECT_EQ(ToHex(context.digest, 16), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Sha1, PublishedMessages)
{
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex(k448Bits), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // 0 stands for a single call; 63, 64 and 65 fall just below, on and just above the block size.
    for (size_t piece : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(4096)})
        EXPECT_EQ(Sha1Hex(kMillionA, piece), "34aa973cd4c4daa4f61eeb2bdbad27316534016f") << "pieces of " << piece;
}

TEST(Sha1, ReportForms)
{
    // One finished object serves all the calls below, so reporting a digest must not change it.
    Sha1 sha;
    sha.Update(reinterpret_cast<const uint8_t*>("abc"), 3);
    sha.Final();
    // Upper case here, as the forms are defined.
    const struct {
        // Selects the form: 0 is spaced hex, 1 spaced decimal, 2 hex without spaces. The sixth
        // byte shows the difference in padding: "06" in hex, but "6" in decimal.
        int kind;
        const char* text;
    } forms[] = {
        {0, "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D"},
        {1, "169 153 62 54 71 6 129 106 186 62 37 113 120 80 194 108 156 208 216 157"},
        {2, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
    };
    for (const auto& f : forms) {
        std::string text = "unchanged";
        EXPECT_TRUE(sha.ReportHashString(text, f.kind));
        EXPECT_EQ(text, f.text);
    }
    std::string text = "unchanged";
    for (int kind : {3, -1, 100})
        EXPECT_FALSE(sha.ReportHashString(text, kind));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(sha.ReportHash(nullptr, 0));
    EXPECT_FALSE(sha.GetHash(nullptr));
}

TEST(Sha1, ResetStartsOver)
{
    // The first message is carried through Final(), so Reset() has to clear a finished state and
    // not just a half-filled block.
    Sha1 sha;
    sha.Update(reinterpret_cast<const uint8_t*>("junk"), 4);
    sha.Final();
    sha.Reset();
    sha.Update(reinterpret_cast<const uint8_t*>("abc"), 3);
    sha.Final();
    std::string text;
    ASSERT_TRUE(sha.ReportHashString(text, 2));
    EXPECT_EQ(text, "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(Sha256, PublishedMessages)
{
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(k448Bits), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(kMillionA), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    for (size_t piece : {size_t(1), size_t(55), size_t(63), size_t(64), size_t(65), size_t(100000)})
        EXPECT_EQ(Sha256InPieces(kMillionA, piece), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")
            << "pieces of " << piece;
}

TEST(Sha256, PaddingBoundaryAndEmbeddedNul)
{
    // 55 bytes still fit one final block, 56 need two (values from hashlib).
    EXPECT_EQ(Sha256Hex(std::string(55, 'a')), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(Sha256Hex(std::string(56, 'a')), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    // The explicit length matters: built from the literal alone, the string would end at the zero
    // byte and only "ab" would be hashed.
    EXPECT_EQ(Sha256Hex(std::string("ab\0cd", 5)), "1bd95cf6379b94fd3b6ceb1390b70b822c76442c4bfb8273b941e09d8dfd9b56");
}

// Files in a scratch folder of this test process.
class DigestFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/digest_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // The files go first, because rmdir removes only an empty folder.
        for (const auto& f : files_)
            std::remove(f.c_str());
        rmdir(dir_.c_str());
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_ + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before a test opens it by the returned path.
        std::ofstream(path, std::ios::binary) << bytes;
        files_.push_back(path);
        return path;
    }

    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(DigestFiles, Md5HexOfFile)
{
    std::string out = "kept";
    EXPECT_FALSE(Md5HexOfFile((dir_ + "/missing").c_str(), out));
    EXPECT_FALSE(Md5HexOfFile(dir_.c_str(), out)) << "a folder opens but cannot be read";
    EXPECT_FALSE(Md5HexOfFile(nullptr, out));
    EXPECT_EQ(out, "kept");

    EXPECT_TRUE(Md5HexOfFile(Write("empty", "").c_str(), out));
    EXPECT_EQ(out, "d41d8cd98f00b204e9800998ecf8427e");
    // Longer than one 1,024-byte read.
    EXPECT_TRUE(Md5HexOfFile(Write("million", kMillionA).c_str(), out));
    // At 1,024 bytes a read, the million bytes take 976 full reads and a last one of 576.
    EXPECT_EQ(out, "7707d6ae4e027c70eea2a935c2296f21");
}

TEST_F(DigestFiles, Sha1HashFile)
{
    struct Case {
        std::string bytes;
        const char* digest;  // from hashlib
    };
    // The lengths are nothing, exactly one slice, and two slices with 5 bytes left over, so the
    // end of the file falls both on a slice boundary and inside a slice.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {std::string(Sha1::kFileSlice, 'a'), "c209f1a1e48423abcab9e5668aff19fd75480d8e"},
        {std::string(2 * Sha1::kFileSlice + 5, 'a'), "21f6dd76188741d239a54ab2d9c2955c060757ea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        Sha1 sha;
        ASSERT_TRUE(sha.HashFile(Write("f" + std::to_string(c.bytes.size()), c.bytes).c_str()));
        // HashFile only feeds the data in; the caller still has to finish the hash before reading
        // it.
        sha.Final();
        uint8_t digest[20];
        sha.GetHash(digest);
        EXPECT_EQ(ToHex(digest, 20), c.digest);
    }
    Sha1 sha;
    EXPECT_FALSE(sha.HashFile(nullptr));
    EXPECT_FALSE(sha.HashFile((dir_ + "/missing").c_str()));
    EXPECT_FALSE(sha.HashFile(dir_.c_str())) << "a read error is not the end of the file";
}

}  // namespace
