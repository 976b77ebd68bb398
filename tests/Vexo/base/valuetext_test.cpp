/*
 * Checks how values are turned into blank-separated text and back, how text is split at a
 * delimiter, and how a color is packed into 32 bits. ParseValue takes one value from the front and
 * returns the remaining text, which the caller passes to the next call; AppendValue adds one value
 * at the end. The text carries no type information, so values must be read in the order and with
 * the types they were written.
 */
#include "Vexo/base/color.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

TEST(ParseValue, ReturnsTheRestOfTheText)
{
    // The returned rest keeps its leading blank, as in "12 34" giving " 34", and the next call
    // skips it. The start values differ from the stored ones wherever something should be read, so
    // a missing store shows.
    struct Case {
        std::string text;
        int start;
        int stored;
        std::string rest;
    } cases[] = {
        {"12 34", -1, 12, " 34"},
        {" 34", -1, 34, ""},
        {"34 ", -1, 34, " "},
        {"", 7, 7, ""},                 // nothing to read: target unchanged
        {"   ", 7, 7, ""},
        {"-5,6", 0, -5, ",6"},
        {std::string("8\0 9", 4), 0, 8, ""},  // the rest ends at the NUL
    };
    for (const Case& c : cases) {
        int value = c.start;
        EXPECT_EQ(c.rest, ParseValue(c.text, &value)) << c.text;
        EXPECT_EQ(c.stored, value) << c.text;
    }
}

// An empty rest also follows a successful read of the last value, so the return value alone does
// not tell failure from the end of the text. A null target gives the same empty rest.
TEST(ParseValue, NonNumericTextGivesAnEmptyRest)
{
    int i = 3;
    EXPECT_EQ("", ParseValue(std::string("abc"), &i));
    unsigned u = 3;
    EXPECT_EQ("", ParseValue(std::string("x1"), &u));
    float f = 3;
    EXPECT_EQ("", ParseValue(std::string("nanx"), &f));
    double d = 3;
    EXPECT_EQ("", ParseValue(std::string("--1"), &d));
    i = 3;
    EXPECT_EQ("", ParseValue(std::string("99999999999 1"), &i));  // out of range
    int* none = nullptr;
    EXPECT_EQ("", ParseValue(std::string("1 2"), none));
}

TEST(ParseValue, ReadsEachType)
{
    float f = 0;
    EXPECT_EQ("x", ParseValue(std::string("2.5x"), &f));
    EXPECT_FLOAT_EQ(2.5f, f);
    double d = 0;
    EXPECT_EQ(" z", ParseValue(std::string("1e-3 z"), &d));
    EXPECT_DOUBLE_EQ(0.001, d);
    unsigned u = 0;
    EXPECT_EQ(" 1", ParseValue(std::string("4294967295 1"), &u));
    EXPECT_EQ(4294967295u, u);

    bool b = false;
    EXPECT_EQ("", ParseValue(std::string("1"), &b));
    EXPECT_TRUE(b);
    EXPECT_EQ(" 1", ParseValue(std::string("0 1"), &b));
    EXPECT_FALSE(b);
    // A bool is read as the number 0 or 1; the word and larger numbers count as unreadable.
    EXPECT_EQ("", ParseValue(std::string("true"), &b));
    EXPECT_EQ("", ParseValue(std::string("2"), &b));

    Point p;
    EXPECT_EQ(" 7", ParseValue(std::string("3 -4 7"), &p));
    EXPECT_EQ(Point(3, -4), p);

    Vec3 v(0, 0, 9);
    EXPECT_EQ("", ParseValue(std::string("1 2"), &v));
    EXPECT_EQ(Vec3(1, 2, 9), v);  // z keeps what it held

    Vec4 w;
    EXPECT_EQ(" tail", ParseValue(std::string("1 2.5 -3 4e2 tail"), &w));
    EXPECT_EQ(Vec4(1, 2.5f, -3, 400), w);

    tm t{};
    EXPECT_EQ(" 5", ParseValue(std::string("2024/03/05 09:07:00 5"), &t));
    EXPECT_EQ(124, t.tm_year);
    EXPECT_EQ(2, t.tm_mon);
    EXPECT_EQ(5, t.tm_mday);
    EXPECT_EQ(9, t.tm_hour);
    EXPECT_EQ(7, t.tm_min);
}

TEST(AppendValue, AddsOneBlankBetweenValues)
{
    std::string text;
    EXPECT_EQ("5", AppendValue(text, 5));
    EXPECT_EQ("5 6", AppendValue(text, 6));
    AppendValue(text, 4000000000u);
    AppendValue(text, true);
    AppendValue(text, false);
    EXPECT_EQ("5 6 4000000000 1 0", text);

    // Floats are written with six significant digits, so 1234567 loses its last one and becomes
    // 1.23457e+06. The exponent form starts below 0.0001 and from 1000000 up.
    struct FloatCase {
        float value;
        const char* text;
    } floats[] = {{1234567.0f, "1.23457e+06"}, {0.1f, "0.1"}, {12.5f, "12.5"}, {-0.0001f, "-0.0001"},
                  {1e-5f, "1e-05"}, {100000.0f, "100000"}, {3.0f, "3"}};
    for (const FloatCase& c : floats) {
        std::string s;
        EXPECT_EQ(c.text, AppendValue(s, c.value));
    }

    std::string v;
    AppendValue(v, Vec3(1, 2.5f, -3));
    AppendValue(v, Vec4(0.1f, 0, 7, 1234567.0f));
    EXPECT_EQ("1 2.5 -3 0.1 0 7 1.23457e+06", v);

    tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    std::string d = "x";
    EXPECT_EQ("x 2024/03/05 09:07:00", AppendValue(d, t));
}

TEST(AppendValue, ReadsBackWhatItWrote)
{
    std::string text;
    AppendValue(text, -17);
    // Six digits are enough for this value to come back; a float with more significant digits
    // would return rounded.
    AppendValue(text, 0.333333f);
    AppendValue(text, true);
    AppendValue(text, Vec3(1.5f, -2, 1e6f));
    AppendValue(text, 42u);

    int i = 0;
    float f = 0;
    bool b = false;
    Vec3 v;
    unsigned u = 0;
    std::string rest = ParseValue(text, &i);
    rest = ParseValue(rest, &f);
    rest = ParseValue(rest, &b);
    rest = ParseValue(rest, &v);
    rest = ParseValue(rest, &u);
    EXPECT_EQ("", rest);
    EXPECT_EQ(-17, i);
    EXPECT_FLOAT_EQ(0.333333f, f);
    EXPECT_TRUE(b);
    EXPECT_EQ(Vec3(1.5f, -2, 1e6f), v);
    EXPECT_EQ(42u, u);
}

TEST(StreamOperations, ReadAndWriteFieldsInOrder)
{
    std::istringstream in("4 5 1.5 2 3");
    Point p;
    Vec3 v;
    ReadPoint(in, p);
    ReadVector3(in, v);
    EXPECT_EQ(Point(4, 5), p);
    EXPECT_EQ(Vec3(1.5f, 2, 3), v);
    std::ostringstream out;
    WriteVector3(out, Vec3(0.5f, 1, 2));
    EXPECT_EQ("0.5 1 2", out.str());
}

TEST(StringSplitter, DropsEmptyPieces)
{
    struct Case {
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {",a,,b,", {"a", "b"}}, {"", {}}, {"abc", {"abc"}}, {",", {}}, {",,,", {}}, {"a b,c", {"a b", "c"}},
    };
    for (const Case& c : cases) {
        StringSplitter<> s(c.text, ',');
        EXPECT_EQ(c.items, s.Items()) << c.text;
        EXPECT_EQ(static_cast<int>(c.items.size()), s.Count());
    }
    StringSplitter<> again("x;y", ';');
    // A second Split replaces both the pieces and the delimiter, so the count is 3 and not 5.
    again.Split("1|2|3", '|');
    EXPECT_EQ(3, again.Count());
    EXPECT_EQ('|', again.Delimiter());
    EXPECT_EQ("3", again[2]);
}

TEST(StringSplitter, ConvertsPiecesToNumbers)
{
    // Empty pieces are dropped before conversion, but a piece that is no number stays and becomes
    // 0, so "x" still takes a place in the result. The blank before 3 is skipped.
    StringSplitter<int> ints("1,,-2, 3,x,", ',');
    EXPECT_EQ((std::vector<int>{1, -2, 3, 0}), ints.Items());
    StringSplitter<float> floats(";0.5;1e3; ;", ';');
    EXPECT_EQ((std::vector<float>{0.5f, 1000.0f, 0.0f}), floats.Items());
}

TEST(Color, PacksRedInTheLowByteWithClamping)
{
    // Channels are clamped to 0..1, multiplied by 255 and cut, not rounded: blue 0.5 gives 127.5
    // and then 0x7F. NaN becomes 0, and the infinities go to the nearest end of the range.
    struct Case {
        Color c;
        uint32_t packed;
    } cases[] = {
        {Color(1.5f, -0.2f, 0.5f, 1.0f), 0xFF7F00FFu},
        {Color(1, 0, 0, 1), 0xFF0000FFu},
        {Color(0, 0, 0, 0), 0u},
        {Color(0.2f, 0.4f, 0.6f, 0.8f), 0xCC996633u},
        {Color(std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1),
         0xFF00FF00u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.packed, c.c.ToRGBA32());
    }

    Color c(0.3f, 0.3f, 0.3f, 0.3f);
    c.FromRGBA32(0x80FF0000u);
    EXPECT_FLOAT_EQ(0.0f, c.r);
    EXPECT_FLOAT_EQ(0.0f, c.g);
    EXPECT_FLOAT_EQ(1.0f, c.b);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, c.a);

    // Cutting the fraction makes this round trip delicate: if n / 255 * 255 came out slightly
    // below n, the byte would return as n - 1.
    for (uint32_t packed : {0u, 0xFFFFFFFFu, 0x12345678u, 0x80FF0001u}) {
        Color round;
        round.FromRGBA32(packed);
        EXPECT_EQ(packed, round.ToRGBA32());
    }
}

TEST(Color, PackWithoutClampingSpillsIntoNeighbours)
{
    EXPECT_EQ(0xFF0000FFu, Color::Pack(Color(1, 0, 0, 1)));
    // Red 2.0 gives 510, which carries into the green byte.
    EXPECT_EQ(510u, Color::Pack(Color(2, 0, 0, 0)));
    // Nothing undefined for values no byte can hold.
    Color::Pack(Color(std::nanf(""), 1e30f, -1e30f, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(Color(1, 0, 0, 1), Color::FromPacked(0xFF0000FFu));
    // The top byte 0xAA is ignored and alpha is set to 1. The rest reads from the low end as red
    // 0xFF, green 0x3E = 62 and blue 0x27 = 39.
    EXPECT_EQ(Color(1, static_cast<float>(62 / 255.0), static_cast<float>(39 / 255.0), 1), Color::FromRGB24(0xAA273EFFu));
}

}  // namespace
