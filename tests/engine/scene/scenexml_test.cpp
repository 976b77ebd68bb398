/*
 * Checks that the quick number reader and writer of scene XML give the same results as the general
 * ParseValue and AppendValue. Reading goes through a fixed list of good and malformed texts for
 * float, int, bool and two vector types; writing goes through chosen edge values and 20000
 * pseudo-random floats.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "Vexo/base/random15.h"
#include "engine/scene/scenexml.h"

namespace {

// The quick number path must agree with the text form it stands in for.
template <class T>
void ExpectSameAsParseValue(const std::string& text, T start)
{
    T quick = start, slow = start;
    scenexml::ParseText(text, &quick);
    ParseValue(text, &slow);
    // Both targets start from the same value, so a text that leaves its target partly or wholly
    // untouched must do so on both paths. Bytes are compared because NaN is unequal to itself and
    // -0 equals 0 under ==.
    EXPECT_EQ(std::memcmp(&quick, &slow, sizeof(T)), 0) << "'" << text << "'";
}

TEST(SceneXmlTest, QuickNumbersReadAsTheTextFormDoes)
{
    const char* const texts[] = {
        "0", "1", "-1", "1.5", "-0", "0.1", ".5", "-.5", "1e5", "1E-3", "1e39", "-1e39", "1e-39", "1e-50",
        "3.40282e+38", "123456789", "2147483647", "2147483648", "-2147483649", "007", " 12", "\t-3.25 ",
        "1.5abc", "1.2.3", "1-2", "1e", "e5", "+1", "nan", "inf", "-inf", "0x10", "", " ", "x", "1 2 3 4 5",
        "1 2", "1 b 3", "1,2,3", "  4   5\t6  ", "1e30 1e30 1e30 1e30", "0 0.7071068 0 0.7071068",
        "-0.000001 1000000 3.14159", "2 -", "5 6 7 8 9 extra", "1\n2\n3", "1\r\n2",
    };
    for (const char* text : texts) {
        ExpectSameAsParseValue(text, 7.0f);
        ExpectSameAsParseValue(text, 7);
        ExpectSameAsParseValue(text, true);
        ExpectSameAsParseValue(text, false);
        ExpectSameAsParseValue(text, Vec3(7, 8, 9));
        ExpectSameAsParseValue(text, Vec4(7, 8, 9, 10));
    }
}

TEST(SceneXmlTest, QuickFloatsWriteAsTheTextFormDoes)
{
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 1.23456789f, 1e-5f, 1e-4f, 123456.0f, 1234567.0f,
                                 1e30f, -1e30f, FLT_MAX, FLT_MIN, 1e-45f, 0.5f, 2.5e-7f, NAN, INFINITY, -INFINITY};
    Random15 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Draws of 17408 and then 45 give (17408 - 16384) / 1024 = 1 and the exponent 5, so the
        // value is 32.
        const float mantissa = static_cast<float>(random.Next() - 16384) / 1024.0f;
        values.push_back(std::ldexp(mantissa, random.Next() % 80 - 40));
    }
    for (float v : values) {
        std::string quick, slow;
        scenexml::AppendFloat(quick, v);
        AppendValue(slow, v);
        ASSERT_EQ(quick, slow) << v;
    }
}

}  // namespace
