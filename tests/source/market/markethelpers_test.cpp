// Price and change texts with the market colours, rounding, axis steps,
// number texts, colours and the version comparison.
#include "Vexo/base/clock.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

namespace {

// The strings the helpers read, as string.txt gives them.
class MarketHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is reached through a static accessor, so rows loaded by one test would still
        // be there for the next. It is emptied here and again in TearDown.
        PresetDB& table = StringPreset::Table();
        table.Clear();
        table.RegisterPrototype(new StringPreset);
        // Tab-separated rows under a header line. Text and TextTC differ on purpose in most rows:
        // string 1 holds "up" in one and "▲" in the other, and the tests expect "▲", so reading
        // the wrong column fails.
        std::string text = "id\ttype\tText\tTextTC\tTextSC\n"
                           "1\t104\tup\t▲\tx\n"
                           "2\t104\tdown\t▼\tx\n"
                           "22\t104\tp\t(%.2f%%)\tx\n"
                           "70\t104\tw\t%.0f%%\tx\n"
                           "35\t104\t萬\t萬\t萬\n"
                           "36\t104\t億\t億\t億\n"
                           "115\t104\tc\t<font color=\"%s\">%s</font>\tx\n";
        // Strings 7001 to 7020 each get their own colour from i. Row 0 is "#00ff07", and row 19 is
        // red 190, green 236, blue 7.
        for (int i = 0; i < 20; ++i) {
            // Eight bytes hold '#', six hex digits and the terminator. With i up to 19 no channel
            // exceeds 255, so each stays at two digits.
            char colour[8];
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", i * 10, 255 - i, 7);
            text += std::to_string(7001 + i) + "\t104\t" + colour + "\t" + colour + "\t" + colour + "\n";
        }
        const char* levels[] = {"#000001", "#000002", "#000003", "#000004", "#000005",
                                "#000006", "#000007", "#000008", "#000009"};
        // The blue channel of each level colour equals its level number, so a returned colour
        // tells which string it was read from.
        for (int i = 0; i < 9; ++i)
            text += std::to_string(11001 + i) + "\t104\tl\t" + levels[i] + "\tl\n";
        table.LoadFromText(text, true);
    }
    void TearDown() override { StringPreset::Table().Clear(); }
};

TEST_F(MarketHelpersTest, PriceChangeTextsAndColours)
{
    // The four flags are passed on in this order. change adds the difference and percent, arrow
    // adds string 1 or 2, tag wraps the text in string 115, and level picks the decimals by the
    // size of the price: none at 612, one at 61.2. The percent keeps two decimals either way.
    struct Case {
        float reference, price;
        bool change, arrow, tag, level;
        std::string expected;
    };
    const Case cases[] = {
        {10.0f, 10.5f, true, true, true, false, "<font color=\"#ff3e27\">10.50 +0.50(5.00%)▲</font>"},
        {10.0f, 9.5f, true, true, true, false, "<font color=\"#31a931\">9.50 -0.50(-5.00%)▼</font>"},
        {10.0f, 10.0f, true, true, true, false, "<font color=\"#ffffff\">10.00 +0.00(0.00%)</font>"},
        {10.0f, 10.5f, false, false, false, false, "10.50"},
        {600.0f, 612.0f, true, false, false, true, "612 +12(2.00%)"},
        {60.0f, 61.2f, false, false, false, true, "61.2"},
        // A zero reference: no change part and no division, still coloured by the sign.
        {0.0f, 12.0f, true, true, true, false, "<font color=\"#ff3e27\">12.00▲</font>"},
        {0.0f, -1.0f, true, false, true, false, "<font color=\"#31a931\">-1.00</font>"},
        // A change that rounds to zero shows no minus sign.
        {100.0f, 99.9999f, true, false, false, false, "100.00 +0.00(0.00%)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPriceChange(c.reference, c.price, c.change, c.arrow, c.tag, c.level), c.expected)
            << c.reference << " -> " << c.price;

    // These are the channels of "#ff3e27" in decimal: 0x3e is 62 and 0x27 is 39.
    EXPECT_EQ(PriceColor(10, 11), Color(1.0f, 62 / 255.0f, 39 / 255.0f, 1.0f));
    EXPECT_EQ(PriceColor(10, 9), Color(49 / 255.0f, 169 / 255.0f, 49 / 255.0f, 1.0f));
    EXPECT_EQ(PriceColor(10, 10), Color(1, 1, 1, 1));
    // NaN is neither above nor below the reference, so it gets the white of an unchanged price.
    EXPECT_EQ(PriceColor(10, std::nanf("")), Color(1, 1, 1, 1));
    // Tagged texts use the hex constants while other callers take the Color, so both forms have to
    // give the same colour.
    EXPECT_EQ(ParseHexColor(kRiseColorText), PriceColor(0, 1));
    EXPECT_EQ(ParseHexColor(kFallColorText), PriceColor(1, 0));
}

TEST_F(MarketHelpersTest, ChangeLevelsAndPalette)
{
    struct Case {
        float percent;
        int level; // 1 to 9 for strings 11001 to 11009, 0 for black
    };
    // Bands for rises include their lower edge: 7.5 is level 1 and 7.49 is level 2. Bands for
    // falls include the edge farther from zero: -2.5 is still level 5 and -10 still level 8.
    // Exactly zero has its own level 9, while a fall past -10 and NaN give black.
    const Case cases[] = {{9.9f, 1}, {7.5f, 1}, {7.49f, 2}, {5, 2}, {2.5f, 3}, {0.01f, 4}, {0, 9},
                          {-0.01f, 5}, {-2.5f, 5}, {-5, 6}, {-7.5f, 7}, {-10, 8}, {-10.01f, 0},
                          {std::nanf(""), 0}};
    for (const Case& c : cases) {
        const Color expected = c.level == 0 ? Color(0, 0, 0, 1) : Color(0, 0, c.level / 255.0f, 1);
        EXPECT_EQ(ChangeLevelColor(c.percent), expected) << c.percent;
    }

    // Indexes outside the 20 colours give an empty text or opaque black.
    EXPECT_EQ(GetPaletteColorText(25), "");
    EXPECT_EQ(GetPaletteColor(-1), Color(0, 0, 0, 1));
    // The fixture's rows must be loaded before this call, because the checks below expect index 0
    // to give string 7001 and index 19 to give string 7020.
    InitPalette();
    EXPECT_EQ(GetPaletteColorText(0), "#00ff07");
    EXPECT_EQ(GetPaletteColor(19), Color(190 / 255.0f, 236 / 255.0f, 7 / 255.0f, 1));
}

TEST(MarketHelpers, ParseHexColor)
{
    struct Case {
        std::string text;
        Color expected;
    };
    const Color black(0, 0, 0, 1);
    // A colour needs '#' and at least six hex digits; otherwise the result is opaque black. "#12
    // 456" has the right length, but its middle pair " 4" would pass a strtol-style parse, which
    // skips leading blanks.
    const Case cases[] = {
        {"#ff3e27", Color(1.0f, 62 / 255.0f, 39 / 255.0f, 1)},
        {"#FF3E27", Color(1.0f, 62 / 255.0f, 39 / 255.0f, 1)},
        {"#0a0B0c99", Color(10 / 255.0f, 11 / 255.0f, 12 / 255.0f, 1)}, // alpha digits ignored
        {"", black},
        {"#", black},
        {"#fff", black},
        {"#12345", black},
        {"ff3e27", black},
        {"#gg0000", black},
        {"#12 456", black},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexColor(c.text), c.expected) << c.text;
    // Red sits in the lowest byte: 0xFF is red, 0x3E green, 0x27 blue, and the top byte is alpha,
    // which the text leaves out.
    EXPECT_EQ(ColorToHex(0xFF27'3EFFu), "#ff3e27");
    EXPECT_EQ(ColorToHex(Color(1, 1, 1, 0.5f).ToRGBA32()), "#ffffff");
}

// A change reads to the hundredth, and one that rounds to nothing is an
// unsigned 0 (no "-0.00%" in green).
TEST(MarketHelpers, ChangePercentsAsWritten)
{
    // 0.005f is stored slightly below 0.005, yet it has to read as 0.01.
    const struct {
        float percent;
        float written;
    } cases[] = {{0.21f, 0.21f}, {-0.214f, -0.21f}, {0.005f, 0.01f}, {-0.004f, 0.0f}, {0.004f, 0.0f},
                 {-0.0f, 0.0f}, {9.996f, 10.0f}};
    for (const auto& c : cases) {
        const float written = ChangePercentAsWritten(c.percent);
        EXPECT_FLOAT_EQ(written, c.written) << c.percent;
        // Negative zero compares equal to 0.0f, so the check above cannot see it. The sign bit is
        // tested because printf would print it with a minus.
        EXPECT_FALSE(written == 0.0f && std::signbit(written)) << c.percent;
    }
}

// A whole percent reads as printf rounds it (halves to even), and one that
// rounds to nothing from either side is an unsigned, uncoloured "0%".
TEST_F(MarketHelpersTest, WholePercentsAsWritten)
{
    // Ties go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. RoundTo differs
    // here, as it takes 2.5 to 3.
    const struct {
        float percent;
        float written;
        const char* text;
    } cases[] = {
        {12.4f, 12.0f, "12%"}, {12.6f, 13.0f, "13%"},   {0.5f, 0.0f, "0%"},    {1.5f, 2.0f, "2%"},
        {2.5f, 2.0f, "2%"},    {-3.6f, -4.0f, "-4%"},   {-1.5f, -2.0f, "-2%"}, {0.49f, 0.0f, "0%"},
        {-0.49f, 0.0f, "0%"},  {-0.5f, 0.0f, "0%"},     {-0.0f, 0.0f, "0%"},   {0.0f, 0.0f, "0%"},
        {0.51f, 1.0f, "1%"},   {-0.51f, -1.0f, "-1%"},
    };
    for (const auto& c : cases) {
        const WholePercent written = WholePercentAsWritten(c.percent);
        EXPECT_EQ(written.value, c.written) << c.percent;
        EXPECT_FALSE(std::signbit(written.value) && written.value == 0.0f) << c.percent;
        EXPECT_EQ(written.text, c.text) << c.percent;
        // Flat follows the rounded value, not the input: 0.49 is flat because it reads "0%", and
        // 0.51 is not.
        EXPECT_EQ(written.Flat(), c.written == 0.0f) << c.percent;
    }
    // NaN stays NaN and does not count as flat, since it never equals zero.
    const WholePercent nan = WholePercentAsWritten(std::nanf(""));
    EXPECT_TRUE(std::isnan(nan.value));
    EXPECT_FALSE(nan.Flat());
}

TEST(MarketHelpers, RoundToHalfAwayFromZero)
{
    // 1.25 and 2.5 are exact in binary, so these are true ties.
    EXPECT_FLOAT_EQ(RoundTo(1.25f, 1), 1.3f);
    EXPECT_FLOAT_EQ(RoundTo(-1.25f, 1), -1.3f);
    EXPECT_FLOAT_EQ(RoundTo(2.5f, 0), 3.0f);
    EXPECT_FLOAT_EQ(RoundTo(-2.5f, 0), -3.0f);
    // 1.005f is not an exact tie in binary, so the check asks for symmetry around zero instead of
    // a fixed result.
    EXPECT_FLOAT_EQ(RoundTo(-1.005f, 2), -RoundTo(1.005f, 2));
    EXPECT_FLOAT_EQ(RoundTo(3.14159f, 3), 3.142f);
    // A negative number of decimals leaves the value unchanged.
    EXPECT_FLOAT_EQ(RoundTo(3.14159f, -1), 3.14159f);
    EXPECT_EQ(RoundTo(0.0f, 2), 0.0f);
    // Values that cannot be rounded come back as they are.
    EXPECT_TRUE(std::isinf(RoundTo(std::numeric_limits<float>::infinity(), 2)));
    EXPECT_TRUE(std::isnan(RoundTo(std::nanf(""), 2)));
    // Scaling 3e38 by 100000 would pass the largest float, as would a scale of 10 to the power 100
    // for the next line. Both inputs come back untouched.
    EXPECT_EQ(RoundTo(3e38f, 5), 3e38f);
    EXPECT_EQ(RoundTo(1.5f, 100), 1.5f);
    EXPECT_TRUE(NearlyEqual(1.0, 1.00005));
    EXPECT_FALSE(NearlyEqual(1.0, 1.0002));
}

TEST(MarketHelpers, AxisSteps)
{
    std::string format;
    // Each band starts at its lower edge: 49 still steps by 5 and 50 already by 10. Decimals drop
    // from two to one at 50 and to none at 500.
    const struct {
        float x;
        int step;
        const char* format;
    } axis[] = {{9.99f, 1, "%.02f"}, {10, 5, "%.02f"}, {49, 5, "%.02f"}, {50, 10, "%.01f"},
                {100, 50, "%.01f"}, {500, 100, "%.0f"}, {1000, 500, "%.0f"}, {5000, 1000, "%.0f"}};
    for (const auto& a : axis) {
        EXPECT_EQ(ChooseAxisFormat(a.x, format), a.step) << a.x;
        EXPECT_EQ(format, a.format) << a.x;
    }

    // Up to 9999 the expected step is the whole fifth of the value plus one: 29 gives 5 + 1 = 6.
    // Huge values stop at 1000000000, the largest power of ten an int32 holds, and negative values
    // or NaN give 1, so the step is not zero.
    const struct {
        float x;
        int step;
    } volume[] = {{0, 1}, {4.9f, 1}, {5, 2}, {29, 6}, {9999, 2000}, {10000, 2500}, {12345, 5000},
                  {15000, 10000}, {17000, 10000}, {99999, 10000}, {123456789.0f, 50000000},
                  {5e9f, 250000000}, {1e30f, 1000000000}, {-5, 1}};
    for (const auto& v : volume)
        EXPECT_EQ(ChooseVolumeGridStep(v.x), v.step) << v.x;
    EXPECT_EQ(ChooseVolumeGridStep(std::nanf("")), 1);

    EXPECT_FLOAT_EQ(NiceAxisMax(0.01f), 0.05f);
    EXPECT_FLOAT_EQ(NiceAxisMax(0.08f), 0.1f);
    EXPECT_FLOAT_EQ(NiceAxisMax(0.3f), 0.5f);
    EXPECT_FLOAT_EQ(NiceAxisMax(0.9f), 1.0f);
    // A tenth is added to 40 first, and the top is then five grid steps of the one chosen for 44.
    EXPECT_FLOAT_EQ(NiceAxisMax(40), 5.0f * ChooseVolumeGridStep(44));

    EXPECT_EQ(NiceCeil(9, 5), 10);
    EXPECT_EQ(NiceCeil(0, 5), 5);
    EXPECT_EQ(NiceCeil(95, 5), 100);  // 104 at two digits is 10 tens
    // 199 plus a tenth is 218, or 21 tens; the next multiple of 5 is 25 tens, hence 250.
    EXPECT_EQ(NiceCeil(199, 5), 250);
    EXPECT_EQ(NiceCeil(2000000000, 5), INT32_MAX); // 2.5e9 does not fit
    EXPECT_EQ(NiceCeil(50, 0), 55); // no step: the value a tenth up
    // A tenth comes off first: 1000 becomes 900, whose 90 tens are already a multiple of 5.
    EXPECT_EQ(NiceFloor(1000, 5), 900);
    EXPECT_EQ(NiceFloor(0, 5), 0);
    EXPECT_EQ(NiceFloor(50, 5), 45);
    EXPECT_EQ(NiceFloor(50, 0), 45);

    float top = 0, bottom = 0;
    SnapAxisRange(12.34f, 10.0f, 4, top, bottom, format);
    EXPECT_EQ(format, "%.02f");
    // 234 / 20 is 11.7, rounded up to 12 steps or 240 cents, so the top lands on 10.00 + 2.40
    // while the bottom stays.
    EXPECT_NEAR(top, 12.4f, 1e-4); // 234 cents in steps of 20: 12 steps
    EXPECT_NEAR(bottom, 10.0f, 1e-4);
    SnapAxisRange(12.0f, 10.0f, 0, top, bottom, format); // no step to count in
    EXPECT_NEAR(top, 12.0f, 1e-4);
}

// Past the table, a volume's grid step is a quarter of its decade while the
// part above the whole decades is at most a fifth of it, a half up to less
// than half of it, and the whole decade from half on: each edge from both sides.
TEST(MarketHelpers, VolumeGridStepsChangeAtAFifthAndAHalfOfTheDecade)
{
    // For 22001 the whole decades are 20000 and 2001 is left over, just above a fifth of 10000, so
    // the step is 5000. At 25000 the remainder is half the decade and the step is 10000.
    const struct {
        float x;
        int step;
    } cases[] = {
        {10000, 2500},  {11999, 2500},  {12000, 2500},  {12001, 5000},   {14999, 5000},
        {15000, 10000}, {19999, 10000}, {20000, 2500},  {22000, 2500},   {22001, 5000},
        {25000, 10000}, {120000, 25000}, {120001, 50000}, {150000, 100000}, {1200000, 250000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseVolumeGridStep(c.x), c.step) << c.x;
}

TEST_F(MarketHelpersTest, NumberTexts)
{
    EXPECT_EQ(FormatLots(12500, 1000), "12.5");
    EXPECT_EQ(FormatLots(12000, 1000), "12");
    EXPECT_EQ(FormatLots(12345, 1), "12345");
    // A lot size of zero must not be divided by; the number is written as it is.
    EXPECT_EQ(FormatLots(-5, 0), "-5");
    EXPECT_EQ(FormatThousands(-123), "-123");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatThousands(0), "0");
    // The magnitude of INT32_MIN does not fit in an int32, so negating it in that type would
    // overflow.
    EXPECT_EQ(FormatThousands(INT32_MIN), "-2,147,483,648");

    std::string out;
    FormatNumberThousands(-1234.5, 2, out);
    EXPECT_EQ(out, "-1,234.50");
    FormatNumberThousands(1234567.4, 0, out);
    EXPECT_EQ(out, "1,234,567");
    // Rounding has to come before grouping: 999.999 gains a fourth digit, and with it a comma,
    // only once rounded.
    FormatNumberThousands(999.999, 2, out);
    EXPECT_EQ(out, "1,000.00");
    // The sign is judged after rounding, so a value that rounds to zero loses its minus.
    FormatNumberThousands(-0.001, 2, out);
    EXPECT_EQ(out, "0.00");
    FormatNumberThousands(-0.4, 0, out);
    EXPECT_EQ(out, "0");

    // Below ten thousand the fraction is cut, not rounded, and the decimals argument has no
    // effect. Rounding would show 10000 without its unit.
    FormatBigNumber(9999.9, out, 2, false);
    EXPECT_EQ(out, "9999");
    FormatBigNumber(-9999.9, out, 2, true);
    EXPECT_EQ(out, "-9999");
    FormatBigNumber(12345, out, 2, false);
    EXPECT_EQ(out, "1.23萬");
    FormatBigNumber(1.5e8, out, 2, false);
    EXPECT_EQ(out, "1.50億");
    // 12345 / 10000 is 1.2345, written with one decimal; the last argument asks for the plus sign.
    FormatBigNumber(12345, out, 1, true);
    EXPECT_EQ(out, "+1.2萬");
    FormatBigNumber(std::nan(""), out, 2, false); // no crash, some text
    EXPECT_FALSE(out.empty());
}

// Each unit starts at its own value: ten thousand is the first 萬 and a
// hundred million the first 億, for either sign.
TEST_F(MarketHelpersTest, BigNumberUnitsStartAtTheirOwnValue)
{
    const struct {
        double value;
        bool isSigned;
        const char* text;
    } cases[] = {
        {9999, false, "9999"},
        {10000, false, "1.00萬"},
        {-10000, true, "-1.00萬"},
        {10000, true, "+1.00萬"},
        {10001, false, "1.00萬"},
        {1e8, false, "1.00億"},
        {-1e8, true, "-1.00億"},
        {2.5e8, false, "2.50億"},
    };
    for (const auto& c : cases) {
        std::string out;
        FormatBigNumber(c.value, out, 2, c.isSigned);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

// Parts compare as numbers, since as plain text "2.0.10" would sort before "2.0.3".
TEST(MarketHelpers, VersionsCompareByPart)
{
    // The program is 2.0.3.
    EXPECT_TRUE(IsNewerVersion("2.0.10"));
    EXPECT_TRUE(IsNewerVersion("2.1"));
    EXPECT_TRUE(IsNewerVersion("3"));
    EXPECT_FALSE(IsNewerVersion("2.0.3"));
    EXPECT_FALSE(IsNewerVersion("2.0.2.99"));
    EXPECT_FALSE(IsNewerVersion("1.99.99"));
    // A further part above zero makes a version newer, while "1.0" and "1" are equal because a
    // missing part counts as zero.
    EXPECT_TRUE(IsNewerVersion("2.0.3.1"));
    EXPECT_FALSE(IsNewerVersion(""));
    // Parts of 100 or more no longer spill into the part before them.
    EXPECT_LT(CompareVersions("2.0.100", "2.1"), 0);
    EXPECT_LT(CompareVersions("1.150", "2.0"), 0);
    // Many parts compare without overflow.
    EXPECT_LT(CompareVersions("1.2.3.4.5.6.7.8", "1.2.3.4.5.6.7.9"), 0);
    EXPECT_EQ(CompareVersions("1.0", "1"), 0);
    EXPECT_EQ(CompareVersions("1..2", "1.2"), 0); // empty parts are skipped
}

TEST(MarketHelpers, InputAndGeometryTests)
{
    EXPECT_TRUE(IsAsciiAlnumOnly(""));
    EXPECT_TRUE(IsAsciiAlnumOnly("abcXYZ019"));
    EXPECT_FALSE(IsAsciiAlnumOnly("ab c"));
    EXPECT_FALSE(IsAsciiAlnumOnly("ab-c"));
    EXPECT_FALSE(IsAsciiAlnumOnly("ab漢"));
    EXPECT_FALSE(IsAsciiAlnumOnly("ab\xC3"));     // cut sequence
    // The explicit length keeps the NUL and the 'b' in the string; built from the literal alone it
    // would end after 'a'.
    EXPECT_FALSE(IsAsciiAlnumOnly(std::string("a\0b", 3)));

    std::string text = "a,b,,c";
    // The result tells whether anything was removed, so a second call on the cleaned text returns
    // false.
    EXPECT_TRUE(RemoveChar(text, ','));
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(RemoveChar(text, ','));
    EXPECT_EQ(text, "abc");

    EXPECT_TRUE(RectsOverlap({0, 0, 10, 10}, {5, 5, 15, 15}));
    EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {10, 0, 20, 10})); // touching edges
    EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {0, 10, 10, 20}));
}

TEST(MarketHelpers, ClockTestsUseTaiwanTime)
{
    // The checks below are EXPECT, not ASSERT, so a failed one does not leave the test early and
    // the clock is still switched back at the end.
    Clock::SetManual(true);
    tm t{};
    // tm counts years from 1900 and months from zero.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 0; // 08:30:59 in Taiwan
    t.tm_min = 30;
    t.tm_sec = 59;
    // timegm reads the fields as UTC whatever the machine's time zone, where mktime would use
    // local time. Taiwan is eight hours ahead, which turns 00:30:59 into 08:30:59.
    Clock::SetUtcSeconds(static_cast<int64_t>(timegm(&t)));
    EXPECT_TRUE(IsClockAtOrAfter(8, 30));
    EXPECT_FALSE(IsClockAtOrAfter(8, 31));
    // Whole minutes are compared: 59 seconds past 8:30 still counts as at or before 8:30.
    EXPECT_TRUE(IsClockAtOrBefore(8, 30));
    EXPECT_FALSE(IsClockAtOrBefore(8, 29));
    EXPECT_TRUE(IsClockAtOrAfter(7, 59));
    EXPECT_TRUE(IsClockAtOrBefore(9, 0));
    Clock::SetManual(false);
}

} // namespace
