/*
 * Checks the standard and URL-safe Base64 encoders and decoders against known pairs, malformed
 * text and round trips. The decoders return the bytes gained before the first character they
 * cannot use, and an optional flag tells whether the whole text was taken. The standard decoder
 * stops at line breaks and at the other alphabet's characters, while the URL decoder skips line
 * breaks and takes both alphabets.
 */
#include "Vexo/crypto/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length comes from the string's size, so NUL bytes are encoded like others.
std::string Enc(const std::string& bytes) { return Base64Encode(bytes.data(), uint32_t(bytes.size())); }
std::string UrlEnc(const std::string& bytes) { return Base64UrlEncode(bytes.data(), uint32_t(bytes.size())); }

TEST(Base64, EncodesBothAlphabets)
{
    const struct {
        std::string bytes;
        const char* standard;
        const char* url;
    } cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/", "-_-_"},
        {std::string("\0\0", 2), "AAA=", "AAA"},
        {std::string("\xff\xfe", 2), "//4=", "__4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Enc(c.bytes), c.standard);
        EXPECT_EQ(UrlEnc(c.bytes), c.url);
        EXPECT_EQ(Base64Decode(c.standard), c.bytes);
        EXPECT_EQ(Base64UrlDecode(c.url), c.bytes);
    }
    EXPECT_EQ(Base64Encode(nullptr, 0), "");
}

TEST(Base64, DecodeStopsAtPaddingOrAForeignCharacter)
{
    const struct {
        const char* text;
        std::string bytes;
        bool complete;
    } cases[] = {
        {"Zm9v", "foo", true},
        {"Zm8=", "fo", true},
        {"Zm8", "fo", true},            // missing padding is harmless
        {"Zg==Zm9v", "f", false},       // stops at the first '=' even with more to come
        {"Zm9v YmFy", "foo", false},    // blank
        {"Zm9v\r\nYmFy", "foo", false}, // CR LF
        {"Zm9v-_", "foo", false},       // URL-safe characters are foreign here
        {"Zm9v\xc3\xa9", "foo", false}, // bytes from 0x80 up
        {"Zm9vY", "foo", false},        // a lone leftover character adds no byte
        {"Zm9v=", "foo", false},        // padding where no group is open
        {"Zm8===", "fo", false},
        {"!!!!", "", false},            // not Base64 at all
        {"", "", true},
    };
    for (const auto& c : cases) {
        // Preset to the opposite of the expected value, so a decoder that left the flag alone
        // would fail.
        bool complete = !c.complete;
        EXPECT_EQ(Base64Decode(c.text, &complete), c.bytes) << '"' << c.text << '"';
        EXPECT_EQ(complete, c.complete) << '"' << c.text << '"';
    }
}

TEST(Base64, UrlDecodeTakesEveryFormOfTheSameBytes)
{
    // The first three bytes encode to characters that differ between the alphabets. Seven bytes
    // are two groups of three plus one, so the padded forms end in "==".
    const std::string bytes("\xfb\xff\xbf\x01\x02\x03\x04", 7);
    const std::string forms[] = {
        UrlEnc(bytes),       // its own encoder's output
        "-_-_AQIDBA==",      // with '=' padding
        "-_-_\r\nAQID\r\nBA", // broken into lines
        Enc(bytes),          // standard Base64 with '+' and '/'
    };
    for (const auto& text : forms) {
        bool complete = false;
        EXPECT_EQ(Base64UrlDecode(text, &complete), bytes) << text;
        EXPECT_TRUE(complete) << text;
    }
    bool complete = true;
    // The lone "A" carries six bits, too few for a byte, so the group before it is kept and the
    // flag turns false.
    EXPECT_EQ(Base64UrlDecode("-_-_A", &complete), "\xfb\xff\xbf");
    EXPECT_FALSE(complete);
    EXPECT_EQ(Base64UrlDecode("-_-_ AQID", &complete), "\xfb\xff\xbf");
    EXPECT_FALSE(complete);
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    for (size_t length = 0; length <= bytes.size(); ++length) {
        // Taking tails of length 0 to 256 covers the three possible remainders modulo 3, and the
        // longest tail holds all byte values.
        const std::string part = bytes.substr(bytes.size() - length);
        EXPECT_EQ(Base64Decode(Enc(part)), part);
        const std::string url = UrlEnc(part);
        EXPECT_EQ(url.find_first_of("+/="), std::string::npos);
        EXPECT_EQ(Base64UrlDecode(url), part);
    }
}

}  // namespace
