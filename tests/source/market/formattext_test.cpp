// The string table's formatter and GetString: placeholders with and without
// argument indexes, percent signs, the ten-placeholder limit, and the
// placeholders that must never reach printf as written.
#include "source/market/formattext.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

struct Case {
    const char* name;
    std::string format;
    std::string expected;
};

// Cases with the arguments 2024, 5, 7 (ints).
TEST(FormatText, IntegerCases)
{
    const Case cases[] = {
        {"plain text unchanged", "no placeholders", "no placeholders"},
        {"date pattern", "%d/%02d/%02d", "2024/05/07"},
        {"double percent", "100%% %d", "100% 2024"},
        {"trailing percent stays", "%d%", "2024%"},
        {"lone percent at end", "%", "%"},
        {"named reversed", "%1:d-%0:d", "5-2024"},
        {"a named index past the count is empty", "%2:d %d", " 2024"},
        {"hex and octal", "%x %o %X", "7e8 5 7"},
        {"width and flags", "[%-6d][%+d][% d][%06d]", "[2024  ][+5][ 7][]"},
        {"blank flag and octal is a placeholder", "50% off", "503750ff"},
        {"long modifiers", "%ld %lld %hd", "2024 5 7"},
        {"more arguments than placeholders", "%d", "2024"},
        {"index past the placeholders is empty", "%1:d", ""},
        {"repeated index is empty", "%0:d,%0:d", "2024,"},
        {"digit without colon is a width", "%3d|", "2024|"},
        {"digit and colon at the end", "x%1:", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.format, 2024, 5, 7), c.expected) << c.name;
}

TEST(FormatText, TextsDoublesAndCharacters)
{
    EXPECT_EQ(FormatText("%1:s-%0:s", "A", "B"), "B-A");
    EXPECT_EQ(FormatText("%.1f%%", 12.5), "12.5%");
    EXPECT_EQ(FormatText("%s is %d", std::string("x"), 3), "x is 3");
    EXPECT_EQ(FormatText("[%5s][%-5s][%.2s]", "ab", "cd", "efgh"), "[   ab][cd   ][ef]");
    EXPECT_EQ(FormatText("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(FormatText("%e", 1.0), "1.000000e+00");
    EXPECT_EQ(FormatText("%g", 0.5f), "0.5");
    // A NUL character ends its placeholder's text, as it always has.
    EXPECT_EQ(FormatText("a%cb", 0), "ab");
}

// A value that rounds to zero is written without a minus sign, whatever the
// conversion; a value that does not round to zero keeps it.
TEST(FormatText, ARoundedZeroHasNoSign)
{
    struct DoubleCase {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"%.0f%%", -0.3, "0%"},
        {"%.2f", -0.004, "0.00"},
        {"%.2f", -0.0, "0.00"},
        {"%+.2f%%", -0.001, "+0.00%"},
        {"%6.1f|", -0.04, "   0.0|"},
        {"%.1e", -1e-9, "-1.0e-09"},
        {"%e", -0.0, "0.000000e+00"},
        {"%g", -0.0, "0"},
        {"%.2f", -0.005001, "-0.01"},
        {"%.0f", -0.6, "-1"},
        {"%.2f", -12.0, "-12.00"},
        {"%f", -INFINITY, "-inf"},
        {"%d", -0.4, "0"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(FormatText(c.format, c.value), c.expected) << c.format << " " << c.value;
    EXPECT_EQ(FormatText("%.2f %.2f", -0.001f, -1.5f), "0.00 -1.50");
}

TEST(FormatText, MismatchedArgumentsAreConvertedNotReinterpreted)
{
    // An integer for a double placeholder and a double for an integer one.
    EXPECT_EQ(FormatText("%.1f", 3), "3.0");
    EXPECT_EQ(FormatText("%d", 3.9), "3");
    EXPECT_EQ(FormatText("%d", -1e300), "0"); // clamped to 64 bits, then cut to 32
    EXPECT_EQ(FormatText("%lld", -1e300), std::to_string(LLONG_MIN));
    EXPECT_EQ(FormatText("%d", std::nan("")), "0");
    // A number for %s is written in decimal; a text for %d stays a text.
    EXPECT_EQ(FormatText("%s", 42), "42");
    EXPECT_EQ(FormatText("%5d|", "ab"), "   ab|");
    // 32-bit conversions keep their width: -1 in hex is eight digits.
    EXPECT_EQ(FormatText("%x", -1), "ffffffff");
    EXPECT_EQ(FormatText("%llx", -1LL), "ffffffffffffffff");
    EXPECT_EQ(FormatText("%u", 4294967296LL + 5), "5");
}

TEST(FormatText, MissingArgumentsGiveEmptyPlaceholders)
{
    EXPECT_EQ(FormatText("a%db%sc"), "abc");
    EXPECT_EQ(FormatText("%d and %d", 1), "1 and ");
    EXPECT_EQ(FormatText("%s", static_cast<const char*>(nullptr)), "");
}

TEST(FormatText, TenPlaceholdersAtMost)
{
    const std::string format = "%d%d%d%d%d%d%d%d%d%d|%d %%";
    EXPECT_EQ(FormatText(format, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), "0123456789|%d %%");
    // Percent pairs before the limit do not count as placeholders.
    EXPECT_EQ(FormatText("%%%d%%", 1), "%1%");
}

TEST(FormatText, UnsafePlaceholdersAreShownAsWritten)
{
    int canary = 12345;
    const Case cases[] = {
        {"%n runs to the next conversion and is refused", "a%nb%d", "a%nb%d"},
        {"star width", "[%*d]", "[%*d]"},
        {"star precision", "[%.*f]", "[%.*f]"},
        {"stray letters", "%qqd", "%qqd"},
        {"no conversion at the end", "x %5", "x %5"},
        {"positional printf syntax", "%1$d", "%1$d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.format, 7, 8), c.expected) << c.name;
    EXPECT_EQ(canary, 12345);
    // A refused placeholder still takes its argument: the next one keeps its own.
    EXPECT_EQ(FormatText("%*d %d", 1, 2), "%*d 2");
}

TEST(FormatText, OneResultIsAtMost1023Bytes)
{
    EXPECT_EQ(FormatText("%5000d", 1).size(), 1023u);
    EXPECT_EQ(FormatText("%.5000f", 1.0).size(), 1023u);
    const std::string big(3000, 'x');
    EXPECT_EQ(FormatText("<%s>", big), "<" + std::string(1023, 'x') + ">");
    // A cut never splits a UTF-8 character.
    std::string han = "a";
    while (han.size() < 1100)
        han += "漢";
    const std::string cut = FormatText("%s", han);
    EXPECT_EQ(cut.size(), 1021u);
    EXPECT_EQ(cut, han.substr(0, cut.size()));
}

// An over-long result keeps every whole character that ends within the 1023
// bytes, wherever the cut falls in a character of two, three or four bytes.
TEST(FormatText, ACutKeepsEveryWholeCharacterThatFits)
{
    const std::string characters[] = {"\xC3\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80"};
    for (const std::string& character : characters) {
        const size_t width = character.size();
        for (size_t lead = 0; lead < 2 * width; ++lead) {
            std::string text(lead, 'a');
            while (text.size() < 1100)
                text += character;
            const size_t kept = lead + (1023 - lead) / width * width;
            SCOPED_TRACE(testing::Message() << width << "-byte characters after " << lead << " letters");
            const std::string cut = FormatText("%s", text);
            EXPECT_EQ(cut.size(), kept);
            EXPECT_EQ(cut, text.substr(0, kept));
        }
    }
}

// GetString against a small table loaded the way string.txt is.
class GetStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PresetDB& table = StringPreset::Table();
        table.Clear();
        table.RegisterPrototype(new StringPreset);
        table.LoadFromText("id\ttype\tText\tTextTC\tTextSC\n"
                           "16\t104\tError %d\t錯誤（%d）\t错误（%d）\n"
                           "22\t104\t(%.2f%%)\t(%.2f%%)\t(%.2f%%)\n"
                           "99\t104\t%s %s\t%1:s（%0:s）\t%s\n"
                           "115\t104\tx\t<font color=\"%s\">%s</font>\tx\n"
                           "200\t3\tnot a string row\tx\tx\n"
                           "201\t104\tplain\t純文字\t纯文字\n",
                           true);
    }
    void TearDown() override { StringPreset::Table().Clear(); }
};

TEST_F(GetStringTest, FormatsTheTraditionalText)
{
    EXPECT_EQ(StringPreset::GetString(16, 5000), "錯誤（5000）");
    EXPECT_EQ(StringPreset::GetString(22, 1.234), "(1.23%)");
    EXPECT_EQ(StringPreset::GetString(99, "2330", "嵐昕", "2330"), "嵐昕（2330）");
    EXPECT_EQ(StringPreset::GetString(115, "#ff3e27", "12.50"), "<font color=\"#ff3e27\">12.50</font>");
    EXPECT_EQ(StringPreset::GetString(201, 1, 2, 3), "純文字");
    std::string out = "old";
    StringPreset::GetString(out, 16, 7);
    EXPECT_EQ(out, "錯誤（7）");
}

TEST_F(GetStringTest, UnknownIdsGiveEmptyText)
{
    EXPECT_EQ(StringPreset::GetString(5000), "");
    EXPECT_EQ(StringPreset::GetString(-1, "x"), "");
    EXPECT_EQ(StringPreset::GetString(200), ""); // a row of another type was never loaded
    EXPECT_FALSE(StringPreset::Has(200));
    EXPECT_TRUE(StringPreset::Has(16));
    StringPreset::Table().Clear();
    EXPECT_EQ(StringPreset::GetString(16, 1), "");
}

} // namespace
