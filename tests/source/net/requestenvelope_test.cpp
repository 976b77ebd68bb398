// The data services' request envelope byte for byte: the services escape only
// the eight characters of the JSON escape table and take every other byte as
// it stands, and they recompute the checksum over the values they decode, so
// the envelope must carry each value's own bytes.
#include "source/net/requestenvelope.h"

#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/md5.h"
#include "Vexo/crypto/sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string Checksum(const std::string& functionCode, const std::string& raw)
{
    const std::string source = raw + Sha256Hex(functionCode).substr(0, 32);
    return Md5Hex(source.data(), uint32_t(source.size()));
}

TEST(RequestEnvelope, ValuesKeepTheirBytesButTheEscapeTable)
{
    struct Case {
        const char* name;
        std::string value;
        std::string inEnvelope;
    } cases[] = {
        {"plain ASCII", "demo01 A-z 0~9", "demo01 A-z 0~9"},
        {"quote and backslash", "say \"hi\" \\ ok", "say \\\"hi\\\" \\\\ ok"},
        {"slash", "a/b", "a\\/b"},
        {"each escaped control", "\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {"unescaped controls", "a\x01" "b\x1f" "c\x0b" "d\x1b" "e\x7f", "a\x01" "b\x1f" "c\x0b" "d\x1b" "e\x7f"},
        {"bytes that are not UTF-8", "bad \xFF, cut \xE4\xB8, lone \x80", "bad \xFF, cut \xE4\xB8, lone \x80"},
        {"CJK text", "意見回饋 股市", "意見回饋 股市"},
        // The cipher reads the text up to a NUL, so a NUL must not travel raw.
        {"NUL", std::string("a\0b", 3), "a\\u0000b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plain = RequestEnvelope::PlainText("ZRT_O_22", {"content", c.value, "1"});
        EXPECT_EQ(plain, "{\"content\":\"" + c.inEnvelope + "\",\"checksum\":\"" + Checksum("ZRT_O_22", c.value) + "\"}");
        // It is encrypted whole, whatever bytes it holds.
        std::string data;
        ASSERT_TRUE(RequestEnvelope::Encrypt("ZRT_O_22", {"content", c.value, "1"}, data));
        std::string opened;
        ASSERT_TRUE(RequestEnvelope::Decrypt("ZRT_O_22", Base64UrlDecode(data), opened));
        EXPECT_EQ(opened, plain);
    }
}

}  // namespace
