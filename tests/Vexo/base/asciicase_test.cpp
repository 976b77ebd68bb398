#include "Vexo/base/asciicase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only 'A' to 'Z' change, by 32; every other byte value, the neighbours of
// the letters and the bytes of UTF-8 sequences (which a Latin-1 lower case
// would turn into other letters) among them, stays.
TEST(AsciiLower, FoldsTheAsciiCapitalsAlone)
{
    for (int v = 0; v < 256; ++v) {
        const char c = static_cast<char>(v);
        const char expected = v >= 'A' && v <= 'Z' ? static_cast<char>(v + 32) : c;
        EXPECT_EQ(AsciiLower(c), expected) << "byte " << v;
    }
}

TEST(AsciiLower, FoldsATextByteForByte)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"Media/Pictures/Logo.PNG", "media/pictures/logo.png"},
        {"HTTPS://WWW.Example.COM/A?B=C", "https://www.example.com/a?b=c"},
        {"@[`{ 09 az", "@[`{ 09 az"},
        // Chinese text and a Latin capital with its accent keep every byte.
        {"\xE7\xAD\x86\xE8\xA8\x98 \xC3\x89T\xC3\x89", "\xE7\xAD\x86\xE8\xA8\x98 \xC3\x89t\xC3\x89"},
        // A NUL inside the text is kept, and what follows it still folds.
        {std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsciiLower(c.in), c.out) << c.in;
}

}  // namespace
