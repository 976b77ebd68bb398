/*
 * Pins down text conversions that differ in strictness, and the measuring of visible characters.
 * EncodeUtf8 and DecodeUtf8 work unit by unit: lone surrogates survive the round trip, over-long
 * forms decode, and a bad sequence stops the decoder with what it had so far. Utf8ToWide and
 * WideToUtf8 are strict, and put U+FFFD where input is invalid. The CharLength family answers in
 * bytes, and its 0 is what ends a walk through a text. The code page is shared state, so the test
 * that changes it puts it back.
 */
#include "Vexo/base/textutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Takes ints so the tables can list bytes above 0x7F without casts; a 0 is kept as a byte of the
// string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Spells bytes as hex so that a failed comparison stays readable. Reading them as unsigned char
// matters: a negative char such as 0xE4 would print as a long sign-extended number.
std::string Hex(const std::string& s)
{
    std::string out;
    // Two digits, a space and the closing NUL fill it exactly.
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

TEST(TextUtilEncodeUtf8, WritesEachUnitByItself)
{
    // A NUL unit is dropped without ending the text, and each half of a surrogate pair becomes
    // three bytes of its own, six in all instead of the usual four. The remaining rows stand on
    // both sides of the points where the length grows: 0x7F takes one byte and 0x80 two, 0x7FF two
    // and 0x800 three. For 0xE9 the two bytes are 0xC0 + 3 and 0x80 + 0x29, giving C3 A9.
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"\u0041\u00E9\u4E2D", Bytes({0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD})},
        {std::u16string(1, u'\0'), ""},
        {std::u16string({u'a', u'\0', u'b'}), "ab"},
        {std::u16string({char16_t(0xD83D), char16_t(0xDE00)}), Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
        {std::u16string({char16_t(0x7F), char16_t(0x80)}), Bytes({0x7F, 0xC2, 0x80})},
        {std::u16string({char16_t(0x7FF), char16_t(0x800)}), Bytes({0xDF, 0xBF, 0xE0, 0xA0, 0x80})},
        {std::u16string({char16_t(0xFFFF)}), Bytes({0xEF, 0xBF, 0xBF})},
        {std::u16string({char16_t(0xDC00)}), Bytes({0xED, 0xB0, 0x80})},
    };
    for (const Case& c : cases) {
        // The old content must be gone afterwards: the result replaces it and is not appended.
        std::string out = "stale";
        TextUtil::EncodeUtf8(c.in, out);
        EXPECT_EQ(Hex(c.out), Hex(out));
    }
}

TEST(TextUtilDecodeUtf8, DecodesOrStopsAtTheFirstBadSequence)
{
    // Only the shape of a sequence is checked, not whether it is the shortest. F0 80 81 81 carries
    // the payload 0, 0, 1, 1 in six-bit groups, which is 0x41, so it decodes as A. F7 BF BF BF
    // gives 0x1FFFFF, above the last code point, and becomes U+FFFD without failing. A surrogate
    // pair comes out the same from one four-byte form or two three-byte halves.
    struct Case {
        std::string in;
        bool ok;
        std::u16string out;  // what is decoded, also the partial result on failure
    } cases[] = {
        {"", true, u""},
        {"abc", true, u"abc"},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), true, {char16_t(0xD83D), char16_t(0xDE00)}},
        {Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), true, {char16_t(0xD83D), char16_t(0xDE00)}},
        {Bytes({0xC3, 0xA9, 0xE4, 0xB8, 0xAD}), true, u"\u00E9\u4E2D"},
        {Bytes({0xC0, 0x80}), true, std::u16string(1, u'\0')},            // over-long NUL, as the formula gives
        {Bytes({0xF0, 0x80, 0x81, 0x81}), true, u"A"},                    // over-long four-byte form
        {Bytes({0xF7, 0xBF, 0xBF, 0xBF}), true, {char16_t(0xFFFD)}},      // beyond U+10FFFF
        {Bytes({0x80}), false, u""},
        {Bytes({'A', 0x80}), false, u"A"},
        {Bytes({0xE4, 0xB8}), false, u""},                                // cut short at the end
        {Bytes({'x', 0xF0, 0x9F, 0x98}), false, u"x"},
        {Bytes({0xC3, 'A'}), false, u""},                                 // missing continuation
        {Bytes({'a', 0xF8, 0x80, 0x80, 0x80, 0x80}), false, u"a"},
        {Bytes({0xFF}), false, u""},
        {std::string("a\0b", 3), true, std::u16string({u'a', u'\0', u'b'})},
    };
    for (const Case& c : cases) {
        // Cleared on failure too: a lone 0x80 must leave an empty string, not this one.
        std::u16string out = u"stale";
        EXPECT_EQ(c.ok, TextUtil::DecodeUtf8(c.in, out)) << Hex(c.in);
        EXPECT_EQ(c.out, out) << Hex(c.in);
    }
}

TEST(TextUtilDecodeUtf8, RandomUtf16SurvivesEncodeThenDecode)
{
    // A fixed seed, so a failing round comes up again on the next run.
    std::mt19937 rng(20240305);
    std::uniform_int_distribution<int> kind(0, 5);
    for (int round = 0; round < 2000; ++round) {
        std::u16string wide;
        // Round 0 gives an empty text. The length counts steps, not units, since a proper pair
        // adds two.
        const int length = round % 40;
        for (int i = 0; i < length; ++i) {
            switch (kind(rng)) {
            // Starts at 1 because the encoder drops NUL, which could then never come back.
            case 0: wide += char16_t(std::uniform_int_distribution<int>(1, 0x7F)(rng)); break;
            case 1: wide += char16_t(std::uniform_int_distribution<int>(0x80, 0x7FF)(rng)); break;
            case 2: wide += char16_t(std::uniform_int_distribution<int>(0x800, 0xFFFF)(rng)); break;
            case 3:  // a proper pair
                wide += char16_t(std::uniform_int_distribution<int>(0xD800, 0xDBFF)(rng));
                wide += char16_t(std::uniform_int_distribution<int>(0xDC00, 0xDFFF)(rng));
                break;
            // Kinds 4 and 5 both land here, so about a third of the steps add a lone surrogate.
            // Two in a row may happen to form a pair, which still comes back as the same two
            // units.
            default:  // a lone surrogate of either kind
                wide += char16_t(std::uniform_int_distribution<int>(0xD800, 0xDFFF)(rng));
                break;
            }
        }
        std::string bytes;
        TextUtil::EncodeUtf8(wide, bytes);
        std::u16string back;
        ASSERT_TRUE(TextUtil::DecodeUtf8(bytes, back));
        ASSERT_EQ(wide, back);
    }
}

TEST(TextUtilDecodeUtf16, JoinsPairsAndRejectsALeadingLowSurrogate)
{
    // Bytes are read low one first, so 3D D8 is the unit 0xD83D. The two halves are not treated
    // alike: a low surrogate without a high one before it fails and keeps what was decoded so far,
    // while a high one without its partner passes through.
    struct Case {
        std::string bytes;
        bool ok;
        std::u16string out;
    } cases[] = {
        {Bytes({0x3D, 0xD8, 0x00, 0xDE}), true, {char16_t(0xD83D), char16_t(0xDE00)}},
        {Bytes({0x00, 0xDE}), false, u""},
        {Bytes({0x41, 0x00, 0x00, 0xDE}), false, u"A"},
        {Bytes({0x3D, 0xD8, 0x41, 0x00}), true, {char16_t(0xD83D), u'A'}},
        {Bytes({0x3D, 0xD8}), true, {char16_t(0xD83D)}},                 // high surrogate standing last
        {Bytes({0x41, 0x00, 0x42}), true, u"A"},                          // odd trailing byte ignored
        {Bytes({0x41, 0x00, 0x00, 0x00, 0x42, 0x00}), true, std::u16string({u'A', u'\0', u'B'})},
        {"", true, u""},
    };
    for (const Case& c : cases) {
        std::u16string out = u"stale";
        EXPECT_EQ(c.ok, TextUtil::DecodeUtf16(c.bytes.data(), c.bytes.size(), out)) << Hex(c.bytes);
        EXPECT_EQ(c.out, out) << Hex(c.bytes);
    }
    std::u16string out;
    // A null pointer with size 0 counts as an empty text and succeeds.
    EXPECT_TRUE(TextUtil::DecodeUtf16(nullptr, 0, out));
}

TEST(TextUtilBom, RecognisesMarksOnlyWhenAllBytesArePresent)
{
    const std::string utf8 = Bytes({0xEF, 0xBB, 0xBF, 'a'});
    const std::string utf16 = Bytes({0xFF, 0xFE, 'a', 0});
    EXPECT_EQ(3, TextUtil::Utf8BomLength(utf8.data(), utf8.size()));
    EXPECT_EQ(0, TextUtil::Utf8BomLength(utf8.data(), 2));
    EXPECT_EQ(0, TextUtil::Utf8BomLength(utf16.data(), utf16.size()));
    EXPECT_EQ(2, TextUtil::Utf16BomLength(utf16.data(), utf16.size()));
    EXPECT_EQ(0, TextUtil::Utf16BomLength(utf16.data(), 1));
    // The temporary string lives until the whole statement ends, so its data pointer holds for the
    // call.
    EXPECT_EQ(0, TextUtil::Utf16BomLength(Bytes({0xFE, 0xFF}).data(), 2));  // big-endian is not ours
    // Null answers 0 even when the count claims enough bytes for a mark.
    EXPECT_EQ(0, TextUtil::Utf8BomLength(nullptr, 3));
}

// A text that is nothing but its mark (an empty file saved with one) has the
// mark at every length from the mark's own up.
TEST(TextUtilBom, AMarkIsFoundAtEveryLengthThatHoldsIt)
{
    const std::string utf8 = Bytes({0xEF, 0xBB, 0xBF, 'a', 'b'});
    const std::string utf16 = Bytes({0xFF, 0xFE, 'a', 0, 'b', 0});
    // The count, not the string's real size, limits what may be looked at: with 2, the third UTF-8
    // mark byte is in memory but must not be counted.
    struct Case {
        size_t count;
        int utf8;
        int utf16;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 2}, {3, 3, 2}, {4, 3, 2}, {5, 3, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.utf8, TextUtil::Utf8BomLength(utf8.data(), c.count)) << c.count << " bytes";
        EXPECT_EQ(c.utf16, TextUtil::Utf16BomLength(utf16.data(), c.count)) << c.count << " bytes";
    }
}

TEST(TextUtilCharLength, CountsOneVisibleCharacter)
{
    const std::string man = "\xF0\x9F\x91\xA8", woman = "\xF0\x9F\x91\xA9", zwj = "\xE2\x80\x8D";
    const std::string fe0f = "\xEF\xB8\x8F", thumbs = "\xF0\x9F\x91\x8D", tone = "\xF0\x9F\x8F\xBD";
    // A character of more than one byte may take one selector or skin tone, and a joiner then ties
    // the next character to it. So man, joiner, woman is 4 + 3 + 4 = 11, and thumbs, tone, joiner,
    // A is 4 + 4 + 3 + 1 = 12. A joiner counts even when nothing valid follows it: 4 + 3 = 7. An
    // encoded surrogate pair is one character of 6, but its first half alone is 3.
    struct Case {
        std::string text;
        int length;
    } cases[] = {
        {"A", 1},
        {"", 1},                                   // the terminating NUL
        {"\xC3\xA9x", 2},
        {"\xE4\xB8\xAD", 3},
        {"\xF0\x9F\x98\x80", 4},
        {Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), 6},
        {"\xE2\x9D\xA4" + fe0f, 6},                 // U+2764 U+FE0F
        {man + zwj + woman, 11},
        {man + zwj + woman + zwj + man, 18},
        {thumbs + tone, 8},
        {thumbs + tone + zwj + "A", 12},
        {"A" + fe0f, 1},                           // plain bytes take no extension
        {"\xE4\xB8\xAD" + fe0f + fe0f, 6},          // only one extension
        {Bytes({0x80}), 0},
        {Bytes({0xF8, 0x80}), 0},
        {Bytes({0xE4, 0xB8}), 0},
        {Bytes({0xC3}), 0},
        {Bytes({0xF0, 0x9F, 0x98}), 0},
        {man + zwj + Bytes({0x80}), 7},            // a bad character after the joiner adds nothing
        // Sequences cut short by the end of the text never reach past it.
        {man + zwj, 7},
        {Bytes({0xED, 0xA0, 0xBD, 0xED}), 3},
        {Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8}), 3},
        {man + Bytes({0xEF, 0xB8}), 4},
        {man + Bytes({0xF0, 0x9F, 0x8F}), 4},
        {man + Bytes({0xE2, 0x80}), 4},
    };
    for (const Case& c : cases) {
        // Only the pointer is passed, so the closing NUL is the one sign of where the text ends.
        EXPECT_EQ(c.length, TextUtil::Utf8CharLength(c.text.c_str())) << Hex(c.text);
        // The empty text is allowed one byte more than its size, because its NUL is answered as a
        // character of length 1.
        EXPECT_LE(c.length, static_cast<int>(c.text.size()) + (c.text.empty() ? 1 : 0)) << Hex(c.text);
    }
}

// Every skin tone (U+1F3FB..U+1F3FF) and selector (U+FE00..U+FE3F) stays
// with the character before it; the code points just outside those ranges
// start characters of their own.
TEST(TextUtilCharLength, ModifiersAtTheEdgesOfTheirRanges)
{
    const std::string thumbs = "\xF0\x9F\x91\x8D", han = "\xE4\xB8\xAD";
    // The tones share the bytes F0 9F 8F and differ in the last, BB to BF; the selectors share EF
    // B8 and take every last byte from 80 to BF. A length equal to the first character's own, 4
    // for thumbs or 3 for han, means the second one was left out.
    struct Case {
        const char* name;
        std::string text;
        int length;
    } cases[] = {
        {"U+1F3FA, before the tones", thumbs + "\xF0\x9F\x8F\xBA", 4},
        {"U+1F3FB, first tone", thumbs + "\xF0\x9F\x8F\xBB", 8},
        {"U+1F3FD, middle tone", thumbs + "\xF0\x9F\x8F\xBD", 8},
        {"U+1F3FE", thumbs + "\xF0\x9F\x8F\xBE", 8},
        {"U+1F3FF, last tone", thumbs + "\xF0\x9F\x8F\xBF", 8},
        {"U+1F400, after the tones", thumbs + "\xF0\x9F\x90\x80", 4},
        {"U+FDFF, before the selectors", han + "\xEF\xB7\xBF", 3},
        {"U+FE00, first selector", han + "\xEF\xB8\x80", 6},
        {"U+FE0F", han + "\xEF\xB8\x8F", 6},
        {"U+FE3F, last of the range", han + "\xEF\xB8\xBF", 6},
        {"U+FE40, after the range", han + "\xEF\xB9\x80", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.length, TextUtil::Utf8CharLength(c.text.c_str())) << c.name;
        // Stepping through the text meets the same boundary.
        EXPECT_EQ(c.length, TextUtil::CharLength(c.text, 0)) << c.name;
    }
}

TEST(TextUtilCharLength, LongJoinedChainIsOneCharacter)
{
    const std::string link = "\xF0\x9F\x91\xA8\xE2\x80\x8D";
    std::string text;
    // Each link is 4 + 3 bytes, so the text is 200,000 x 7 + 4 = 1,400,004 bytes long. Code that
    // called itself once per link would go 200,000 calls deep here.
    for (int i = 0; i < 200000; ++i) text += link;
    text += "\xF0\x9F\x91\xA9";
    EXPECT_EQ(static_cast<int>(text.size()), TextUtil::Utf8CharLength(text.c_str()));
}

TEST(TextUtilCharLength, PositionOutsideTheTextGivesZero)
{
    // Four bytes, so position 4 is the end. There these forms answer 0, unlike Utf8CharLength,
    // which gives 1 for an empty text.
    const std::string text = "a\xE4\xB8\xAD";
    EXPECT_EQ(1, TextUtil::CharLength(text, 0));
    EXPECT_EQ(3, TextUtil::CharLength(text, 1));
    EXPECT_EQ(0, TextUtil::CharLength(text, 2));  // inside a character: invalid
    EXPECT_EQ(0, TextUtil::CharLength(text, 4));
    EXPECT_EQ(0, TextUtil::CharLength(text, 100));
    EXPECT_EQ(0, TextUtil::CharLength(text, -1));
    EXPECT_EQ(0, TextUtil::CharLength(text.c_str(), 4));
    EXPECT_EQ(3, TextUtil::CharLength(text.c_str(), 1));
    EXPECT_EQ(0, TextUtil::CharLength(static_cast<const char*>(nullptr), 0));
    // The explicit size keeps the NUL and what follows in the string. Positions 2 and 3 still give
    // 0, since the text counts as ended at the first NUL.
    const std::string embedded("ab\0cd", 5);
    EXPECT_EQ(1, TextUtil::CharLength(embedded, 1));
    EXPECT_EQ(0, TextUtil::CharLength(embedded, 2));
    EXPECT_EQ(0, TextUtil::CharLength(embedded, 3));  // past the first NUL
}

// Stepping through any bytes with CharLength ends inside the text and never
// loops: the steps add up to at most the text's length.
TEST(TextUtilCharLength, WalkOverRandomBytesStaysInsideTheText)
{
    std::mt19937 rng(7);
    // Lead and continuation bytes, among them all the parts of a joiner, a selector, a tone and a
    // surrogate pair, so random picks often come close to a valid sequence. F8 and FF can never
    // start one.
    const unsigned char pool[] = {'a', 0x80, 0x8D, 0x8F, 0x9F, 0xA0, 0xB8, 0xBB, 0xBD, 0xC3,
                                  0xE2, 0xE4, 0xED, 0xEF, 0xF0, 0xF8, 0xFF};
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<size_t> pick(0, sizeof pool - 1);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int i = 0; i < 24; ++i) text += static_cast<char>(pool[pick(rng)]);
        int pos = 0, steps = 0;
        for (;;) {
            const int n = TextUtil::CharLength(text, pos);
            // Zero means the end or an invalid byte, and the walk has to stop on either: adding it
            // to the position would loop for ever.
            if (n == 0) break;
            pos += n;
            ++steps;
            ASSERT_LE(pos, static_cast<int>(text.size())) << Hex(text);
        }
        ASSERT_LE(steps, static_cast<int>(text.size()));
    }
}

// The forward-stepping form answers as the plain one at every position of a
// walk, NULs, invalid bytes and positions outside the text included, and
// whatever the caller's count of clean bytes says about positions before it.
TEST(TextUtilCharLength, SteppingFormAnswersAsThePlainOne)
{
    // Texts holding a NUL give their size, or the literal would be cut at it. The last one is 4 +
    // 3 + 1 + 3 + 4 = 15 bytes.
    const std::string texts[] = {
        "",
        "a\xE4\xB8\xAD",
        std::string("ab\0cd", 5),
        std::string("\0a", 2),
        "\xE2\x9D\xA4\xEF\xB8\x8F x \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
        "\x80\xFF\xE4\xB8 bad",
        std::string("one \xE4\xB8\xAD\0\xE4\xB8\xAD two", 15),
    };
    for (const std::string& text : texts) {
        const int size = static_cast<int>(text.size());
        // Every position in order, as a walk that visits each byte.
        int clean = 0;
        // Goes from one before the start to one past the end, so positions outside the text are
        // compared as well.
        for (int pos = -1; pos <= size + 1; ++pos)
            EXPECT_EQ(TextUtil::CharLength(text, pos), TextUtil::CharLength(text, pos, clean)) << Hex(text) << " at " << pos;
        // A walk by characters, and positions before what is known clean.
        clean = 0;
        // Stops at the first 0, so texts with a NUL or a bad byte are walked only up to there.
        for (int pos = 0, n; (n = TextUtil::CharLength(text, pos, clean)) > 0; pos += n)
            EXPECT_EQ(TextUtil::CharLength(text, pos), n) << Hex(text);
        // The count is deliberately not set back to 0 here: positions start over from the front
        // with what the walk left in it.
        for (int pos = 0; pos < size; ++pos)
            EXPECT_EQ(TextUtil::CharLength(text, pos), TextUtil::CharLength(text, pos, clean)) << Hex(text);
    }
}

TEST(TextUtilCodePage, StartsAsUtf8AndOtherCodePagesGiveNothingAtTheEnd)
{
    // Holds only while no earlier test has left another code page set.
    EXPECT_EQ(65001u, TextUtil::CodePage());
    EXPECT_EQ(1, TextUtil::CharLengthAt(""));
    TextUtil::SetCodePage(950);
    // The empty text now gives 0 where UTF-8 gave 1, yet the three-byte character below still
    // measures 3.
    EXPECT_EQ(0, TextUtil::CharLengthAt(""));
    EXPECT_EQ(3, TextUtil::CharLengthAt("\xE4\xB8\xAD"));
    // The setting outlives this test, so later ones would otherwise run under 950.
    TextUtil::SetCodePage(TextUtil::kUtf8CodePage);
    EXPECT_EQ(0, TextUtil::CharLengthAt(nullptr));
}

TEST(TextUtilWide, ConvertsUpToTheFirstNul)
{
    EXPECT_EQ(u"", Utf8ToWide(""));
    // The NUL ends the conversion here, while DecodeUtf8 carries it through and EncodeUtf8 skips
    // it.
    EXPECT_EQ(u"ab", Utf8ToWide(std::string("ab\0cd", 5)));
    EXPECT_EQ(u"\u4E2D\u6587", Utf8ToWide("\xE4\xB8\xAD\xE6\x96\x87"));
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00. The way back must join them into four bytes, not the six of EncodeUtf8.
    EXPECT_EQ(std::u16string({char16_t(0xD83D), char16_t(0xDE00)}), Utf8ToWide("\xF0\x9F\x98\x80"));
    EXPECT_EQ("", WideToUtf8(u""));
    EXPECT_EQ("ab", WideToUtf8(std::u16string({u'a', u'b', u'\0', u'c'})));
    EXPECT_EQ("\xF0\x9F\x98\x80", WideToUtf8(std::u16string({char16_t(0xD83D), char16_t(0xDE00)})));
    EXPECT_EQ("\xE4\xB8\xAD", WideToUtf8(u"\u4E2D"));
}

TEST(TextUtilWide, InvalidInputBecomesReplacementCharacters)
{
    const std::u16string fffd(1, char16_t(0xFFFD));
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(u"a" + fffd + u"b", Utf8ToWide("a\x80" "b"));
    EXPECT_EQ(u"a" + fffd, Utf8ToWide("a\xE4\xB8"));                          // truncated: one replacement
    // ED may not be followed by A0, so no valid start is found and each of the three bytes is
    // replaced by itself, unlike the cut-short sequence above, which gives one mark for two bytes.
    EXPECT_EQ(fffd + fffd + fffd, Utf8ToWide("\xED\xA0\xBD"));                // encoded surrogate is not UTF-8
    EXPECT_EQ(fffd + fffd, Utf8ToWide("\xC0\x80"));                           // over-long
    EXPECT_EQ("a\xEF\xBF\xBD" "b", WideToUtf8(std::u16string({u'a', char16_t(0xD800), u'b'})));
    EXPECT_EQ("\xEF\xBF\xBD", WideToUtf8(std::u16string({char16_t(0xDC00)})));
    EXPECT_EQ("\xEF\xBF\xBD", WideToUtf8(std::u16string({char16_t(0xD800)})));
}

TEST(TextUtilWide, ValidTextRoundTrips)
{
    // Holds characters of one, two, three and four bytes, so every encoded length makes the trip.
    const std::string text = "K\xE7\xB7\x9A 6A01 \xE6\x98\x9F\xE6\xB2\xB3\xE9\x9B\xBB \xF0\x9F\x93\x88 \xC3\xA9";
    EXPECT_EQ(text, WideToUtf8(Utf8ToWide(text)));
}

}  // namespace
