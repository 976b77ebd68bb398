// Checks the cipher, digests and Base64 against an implementation that is not
// ours: crypto_reference.py (hashlib, base64, python3-cryptography) writes
// random messages with their expected results, and every one must match.
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/md5.h"
#include "Vexo/crypto/sha1.h"
#include "Vexo/crypto/sha256.h"

#include "support/hexbytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serves twice: it is the first argument of the script and the smallest count Records() accepts,
// so the script has to print at least this many lines of each kind a test asks for.
constexpr int kMessages = 1000;

using Record = std::vector<std::string>;

// The script's output sits in static members because GoogleTest builds a new fixture object for
// each test, while SetUpTestSuite runs once before the first. The tests then only read what it
// parsed.
class CryptoCrossCheck : public ::testing::Test {
protected:
    // Reads the whole output first and parses it after the pipe is closed. Each line becomes one
    // record, filed under its first field, so r[0] is the kind and the values start at r[1].
    static void SetUpTestSuite()
    {
        const std::string command = std::string("/usr/bin/python3 ") + MORV_SOURCE_DIR
            + "/tests/Vexo/crypto/crypto_reference.py " + std::to_string(kMessages) + " 20240611";
        FILE* pipe = popen(command.c_str(), "r");
        // Leaving here keeps status_ at -1, which SetUp() turns into a failure of each test.
        if (!pipe)
            return;
        std::string text;
        char buf[65536];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, pipe)) > 0)
            text.append(buf, got);
        // pclose waits for the script to end and returns its wait status, which is 0 only for a
        // normal exit with code 0.
        status_ = pclose(pipe);
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            Record r;
            // Fields are split at white space, so an empty value needs a visible mark. "md5 -
            // d41d" becomes {"md5", "", "d41d"}, and the digest stays at index 2.
            for (std::string f; fields >> f;)
                r.push_back(f == "-" ? "" : f);
            if (!r.empty())
                records_[r[0]].push_back(r);
        }
    }

    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on records
    // from a failed script.
    void SetUp() override
    {
        ASSERT_EQ(status_, 0) << "crypto_reference.py failed (python3-cryptography installed?)";
    }

    // operator[] creates an empty list for an unknown kind, and a loop over it would pass without
    // checking anything; the size check turns that into a failure. It has to be EXPECT, since
    // ASSERT cannot be used in a function that returns a value.
    static const std::vector<Record>& Records(const std::string& kind)
    {
        const auto& list = records_[kind];
        EXPECT_GE(list.size(), size_t(kMessages)) << kind;
        return list;
    }

    // Built from a pair of iterators, so zero bytes inside the message are kept.
    static std::string Text(const std::string& hex)
    {
        const auto bytes = FromHex(hex);
        return std::string(bytes.begin(), bytes.end());
    }

    static inline int status_ = -1;
    static inline std::map<std::string, std::vector<Record>> records_;
};

TEST_F(CryptoCrossCheck, Digests)
{
    for (const Record& r : Records("md5")) {
        const auto msg = FromHex(r[1]);
        ASSERT_EQ(Md5Hex(msg.data(), uint32_t(msg.size())), r[2]) << r[1];
    }
    for (const Record& r : Records("sha1")) {
        const auto msg = FromHex(r[1]);
        // The piece lengths run 1, 8, 57, 12, 85, 14 and so on. The remainder is at most 96 and
        // the + 1 keeps a piece from being 0, which would stop the loop from advancing. In the
        // loop header, at moves on by the old piece before the next one is worked out.
        Sha1 sha;
        // Fed in uneven pieces, so the block buffering is crossed at random places.
        for (size_t at = 0, piece = 1; at < msg.size(); at += piece, piece = piece * 7 % 97 + 1)
            sha.Update(msg.data() + at, uint32_t(std::min(piece, msg.size() - at)));
        sha.Final();
        uint8_t digest[20];
        sha.GetHash(digest);
        ASSERT_EQ(ToHex(digest, 20), r[2]) << r[1];
    }
    for (const Record& r : Records("sha256"))
        ASSERT_EQ(Sha256Hex(Text(r[1])), r[2]) << r[1];
}

TEST_F(CryptoCrossCheck, Base64BothAlphabets)
{
    for (const Record& r : Records("b64")) {
        const std::string msg = Text(r[1]);
        // Missing trailing fields count as empty strings.
        const std::string standard = r.size() > 2 ? r[2] : "";
        const std::string url = r.size() > 3 ? r[3] : "";
        ASSERT_EQ(Base64Encode(msg.data(), uint32_t(msg.size())), standard);
        ASSERT_EQ(Base64UrlEncode(msg.data(), uint32_t(msg.size())), url);
        ASSERT_EQ(Base64Decode(standard), msg);
        ASSERT_EQ(Base64UrlDecode(url), msg);
    }
}

TEST_F(CryptoCrossCheck, AesEcbCbcCfb)
{
    // modes.at() throws on a mode name that is not listed here, so a new mode in the script fails
    // the test instead of being skipped.
    const std::map<std::string, int32_t> modes = {
        {"ecb", CRijndael::ECB}, {"cbc", CRijndael::CBC}, {"cfb", CRijndael::CFB}};
    for (const Record& r : Records("aes")) {
        ASSERT_EQ(r.size(), 6u);
        const int32_t mode = modes.at(r[1]);
        const auto key = FromHex(r[2]);
        const auto iv = FromHex(r[3]);
        const std::string text = Text(r[4]);
        const std::string expected = r[5];
        SCOPED_TRACE(r[1] + " key " + r[2] + " text " + r[4]);

        // CFB takes the exact text length, the block modes a length rounded up to 16: 20 bytes
        // give 32, and 32 stay 32. A text that already fills its blocks gains a whole block of
        // padding, so the buffer holds 16 bytes more than n, and one spare.
        const uint32_t n = uint32_t(mode == CRijndael::CFB ? text.size() : (text.size() + 15) / 16 * 16);
        std::vector<uint8_t> cipher(n + 17);
        CRijndael enc;
        ASSERT_TRUE(enc.MakeKey(key.data(), iv.data(), int32_t(key.size()), 16));
        uint32_t written = n ? enc.Encrypt(text.c_str(), cipher.data(), n, mode)
                             : enc.Encrypt(text.c_str(), cipher.data(), 16, mode);  // the empty text
        // A refused call counts as zero bytes of output, so it matches only where the reference
        // expects none.
        ASSERT_EQ(ToHex(cipher.data(), written == CRijndael::kFailed ? 0 : written), expected);

        // Decrypts the reference's bytes and not our own, so a mistake made the same way in both
        // directions cannot cancel itself out.
        const auto theirs = FromHex(expected);
        std::vector<uint8_t> plain(theirs.size() + 1, 0);
        CRijndael dec;
        ASSERT_TRUE(dec.MakeKey(key.data(), iv.data(), int32_t(key.size()), 16));
        uint32_t textLength = 0;
        ASSERT_TRUE(dec.Decrypt(theirs.data(), plain.data(), uint32_t(theirs.size()), mode, &textLength));
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), textLength), text);
    }
}

// The management and School envelope, from the primitives: key = the first 16
// hex digits of Sha256Hex(txid), chain block = digits 48..63, AES-128-CBC
// with PKCS#7, then URL-safe Base64 without '='.
struct EnvelopeKeys {
    // Key and chain block are the hex digits themselves, used as 16 ASCII bytes each and not
    // decoded to 8. The digest has 64 digits, so the chain block is its last 16.
    explicit EnvelopeKeys(const std::string& txid)
        : digest(Sha256Hex(txid)), key(digest.substr(0, 16)), iv(digest.substr(48, 16))
    {
    }
    // Has to stay declared before key and iv: members are initialised in the order of declaration,
    // and both are cut from it.
    std::string digest;
    std::string key;
    std::string iv;
};

// A 20-byte body gives n = 32, 32 cipher bytes and 43 Base64 characters. An empty result means
// that the cipher refused.
std::string Seal(const std::string& txid, const std::string& body)
{
    const EnvelopeKeys keys(txid);
    const uint32_t n = uint32_t((body.size() + 15) / 16 * 16);
    std::vector<uint8_t> cipher(n + 17, 0);
    CRijndael aes;
    aes.MakeKey(keys.key.data(), keys.iv.data(), 16, 16);
    const uint32_t written = aes.Encrypt(body.c_str(), cipher.data(), n, CRijndael::CBC);
    if (written == CRijndael::kFailed)
        return "";
    return Base64UrlEncode(cipher.data(), written);
}

// Nothing is checked before Decrypt, so bad Base64, a bad length and wrong keys all show up as its
// refusal. body is assigned only after success and keeps its old value otherwise.
bool Open(const std::string& txid, const std::string& data, std::string& body)
{
    const EnvelopeKeys keys(txid);
    const std::string bytes = Base64UrlDecode(data);
    std::vector<char> plain(bytes.size() + 1, 0);
    CRijndael aes;
    aes.MakeKey(keys.key.data(), keys.iv.data(), 16, 16);
    uint32_t length = 0;
    if (!aes.Decrypt(bytes.data(), plain.data(), uint32_t(bytes.size()), CRijndael::CBC, &length))
        return false;
    body.assign(plain.data(), length);
    return true;
}

TEST_F(CryptoCrossCheck, ServiceEnvelopeMatchesTheReferenceBothWays)
{
    for (const Record& r : Records("env")) {
        const std::string& txid = r[1];
        const std::string body = Text(r[2]);
        const std::string& data = r[3];
        ASSERT_EQ(Seal(txid, body), data) << txid;
        std::string opened;
        ASSERT_TRUE(Open(txid, data, opened)) << txid;
        ASSERT_EQ(opened, body);
    }
}

TEST(ServiceEnvelope, RoundTripKeepsLineFeedsAndTabs)
{
    const EnvelopeKeys keys("M0105");
    ASSERT_EQ(keys.key.size(), 16u);
    EXPECT_EQ(keys.key.find_first_not_of("0123456789abcdef"), std::string::npos) << "lower-case hex";

    const std::string bodies[] = {
        "{\"result\":0,\"message\":\"first line\nsecond\tcolumn\"}",
        "{\"a\":\"\t\"}",              // a whole number of blocks: one block of padding
        "{\"note\":\"ends with LF\n\"}",
    };
    for (const std::string& body : bodies) {
        const std::string data = Seal("M0105", body);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.find_first_of("+/="), std::string::npos) << data;
        // The old content shows that Open() replaces the string and does not append to it.
        std::string opened = "stale";
        ASSERT_TRUE(Open("M0105", data, opened));
        EXPECT_EQ(opened, body);
    }

    EXPECT_EQ(Seal("M0105", ""), "") << "an empty text rounds to n = 0, which the cipher refuses";
    std::string opened;
    const std::string data = Seal("M0105", bodies[0]);
    EXPECT_FALSE(Open("M0106", data, opened)) << "another function code's keys";
    // The 49-byte body seals to 64 bytes, which are 86 characters. Without the last three, 83
    // remain, enough for 62 bytes at most, and that is no multiple of 16.
    EXPECT_FALSE(Open("M0105", data.substr(0, data.size() - 3), opened)) << "not a whole number of blocks";
    EXPECT_FALSE(Open("M0105", "", opened));
    EXPECT_FALSE(Open("M0105", "!!not base64!!", opened));
}

}  // namespace
