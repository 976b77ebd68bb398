/*
 * Helpers shared by the market screens: colours and their text forms, rounding, axis scaling,
 * number formatting, clock and version checks. Apart from the palette, which InitPalette fills
 * from the string table and the two palette getters read, they keep no state of their own here.
 * The axis functions build on each other: SnapAxisRange counts in the tick chosen by
 * ChooseAxisFormat, and NiceAxisMax multiplies the step from ChooseVolumeGridStep. NiceCeil and
 * NiceFloor share one rounding routine. Values are widened or clamped before they are narrowed to
 * an integer.
 */
#include "source/market/markethelpers.h"

#include "Vexo/base/textutil.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/files/stringsplitter.h"
#include "source/frame/appconfig.h"
#include "source/frame/palette.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {


struct PaletteEntry {
    Color color{0, 0, 0, 1};
    std::string text;
};
// Before InitPalette has run, each slot is opaque black with an empty text.
std::array<PaletteEntry, kPaletteSize> g_palette;

// Accepts both letter cases; -1 marks any other character and must be tested before the value is
// used.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// trunc(v * 100 + 0.5) as the cents of a price, held inside 64 bits.
int64_t Cents(float v)
{
    const double c = std::trunc(static_cast<double>(v) * 100.0 + 0.5);
    // Converting NaN to an integer is undefined, and clamp would let it through.
    if (std::isnan(c))
        return 0;
    return static_cast<int64_t>(std::clamp(c, -1e15, 1e15));
}

// Through the string table's formatter: a value that rounds to zero is
// written without a minus sign.
std::string Printf(const char* format, double value) { return FormatText(format, value); }

// Rounds c up (down) to a multiple of step; step 0 or less leaves c.
int64_t RoundUpTo(int64_t c, int64_t step)
{
    if (step <= 0)
        return c;
    // The remainder takes the sign of c, so this relies on c not being negative; NiceCeil and
    // NiceFloor see to that by returning early for values of 0 or less. With step 5, 103 becomes
    // 105 and 105 stays.
    const int64_t r = c % step;
    return r == 0 ? c : c + (step - r);
}

int64_t RoundDownTo(int64_t c, int64_t step)
{
    if (step <= 0)
        return c;
    return c - c % step;
}

int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

std::string GroupDigits(const std::string& digits)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the number of digits left is a multiple of three: 1234567 becomes
        // 1,234,567. The test on i prevents a leading comma.
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// For NiceCeil and NiceFloor: c (value a tenth up or down) rounded to step
// by round, below 100 as it stands (one more when it is still value), else
// at its two leading digits.
int RoundLeadingDigits(int64_t c, int value, int step, int64_t (*round)(int64_t, int64_t))
{
    if (c < 100) {
        // Small values lose their extra tenth to integer division: 5 * 11 / 10 is 5 again. Adding
        // one makes NiceCeil go above the value, here to 10 with step 5.
        if (c == value)
            ++c;
        return ClampToInt(round(c, step));
    }
    int64_t v = 1;
    int64_t d = c;
    // Finds the power of ten that leaves two digits: 13579 gives v = 1000 and d = 13, which rounds
    // up to 15000 with step 5.
    for (int i = 0; i < 10 && d >= 100; ++i) {
        v *= 10;
        d = c / v;
    }
    return ClampToInt(v * round(d, step));
}

} // namespace

// Red sits in the lowest byte, so 0x000000FF gives #ff0000. The top byte is ignored.
std::string ColorToHex(uint32_t packed)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
    return buffer;
}

// Reads exactly six digits after the #; further characters are ignored and the alpha is 1.
// Anything malformed gives black, not an error.
Color ParseHexColor(const std::string& text)
{
    if (text.size() < 7 || text[0] != '#')
        return kBlack;
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(text[1 + 2 * i]);
        const int low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return kBlack;
        channel[i] = high * 16 + low;
    }
    return Color(channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, 1.0f);
}

Color PriceColor(float reference, float price)
{
    if (price > reference)
        return kRise;
    if (price < reference)
        return kFall;
    return kFlat;
}

// The levels descend, so the first one reached decides: 3.1 stops at 2.5, index 2. Exactly 0 has
// its own colour, and values below -10 or NaN fall through to black.
Color ChangeLevelColor(float percent)
{
    static const float kLevels[] = {7.5f, 5.0f, 2.5f, 0.0f, -2.5f, -5.0f, -7.5f, -10.0f};
    for (int i = 0; i < 8; ++i) {
        if (percent >= kLevels[i]) {
            const int id = percent == 0.0f ? StringId::kChangeLevelFlat : StringId::kChangeLevelFirst + i;
            return ParseHexColor(StringPreset::GetString(id));
        }
    }
    return kBlack;
}

// Reads the string table, so the strings must be available first. Calling it again refreshes both
// the texts and the colours.
void InitPalette()
{
    for (int i = 0; i < kPaletteSize; ++i) {
        g_palette[i].text = StringPreset::GetString(StringId::kPaletteFirst + i);
        g_palette[i].color = ParseHexColor(g_palette[i].text);
    }
}

Color GetPaletteColor(int index)
{
    if (index < 0 || index >= kPaletteSize)
        return kBlack;
    return g_palette[index].color;
}

std::string GetPaletteColorText(int index)
{
    if (index < 0 || index >= kPaletteSize)
        return {};
    return g_palette[index].text;
}

// The tolerance is absolute, not relative to the size of the values, and NaN equals nothing.
bool NearlyEqual(double a, double b)
{
    return std::fabs(a - b) <= static_cast<double>(0.0001f);
}

float RoundTo(float x, int n)
{
    // 10 to the power 39 no longer fits a float, hence the limit of 38.
    if (n < 0 || !std::isfinite(x) || n > 38)
        return x;
    const float p = std::pow(10.0f, static_cast<float>(n));
    // Rounding the magnitude and restoring the sign later sends halves away from zero: 2.5 becomes
    // 3 and -2.5 becomes -3 with n = 0.
    const float scaled = std::fabs(x) * p + 0.5f;
    if (!std::isfinite(scaled))
        return x;
    const float sign = x < 0 ? -1.0f : 1.0f;
    return std::trunc(scaled) * sign / p;
}

float ChangePercentAsWritten(float percent)
{
    const float written = RoundTo(percent, 2);
    // A small negative such as -0.004 rounds to minus zero, which could still print a minus sign;
    // this replaces it with plain zero.
    return written == 0.0f ? 0.0f : written;
}

WholePercent WholePercentAsWritten(float percent)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    float written = std::nearbyint(percent);
    if (written == 0.0f)
        written = 0.0f;
    return {written, StringPreset::GetString(StringId::kFormatWholePercent, static_cast<double>(written))};
}

// The returned tick is in cents, so 5 means 0.05 and 50 means 0.5. The format has just enough
// decimals to show one tick.
int ChooseAxisFormat(float x, std::string& format)
{
    if (x < 10) {
        format = "%.02f";
        return 1;
    }
    if (x < 50) {
        format = "%.02f";
        return 5;
    }
    if (x < 100) {
        format = "%.01f";
        return 10;
    }
    if (x < 500) {
        format = "%.01f";
        return 50;
    }
    if (x < 1000) {
        format = "%.0f";
        return 100;
    }
    if (x < 5000) {
        format = "%.0f";
        return 500;
    }
    format = "%.0f";
    return 1000;
}

// Makes the span a multiple of steps ticks, so that grid lines fall on whole ticks. Minimum 20,
// maximum 21.3 and 4 steps give a step of 20 cents; the 130 cents between them grow to 140 and top
// is about 21.4.
void SnapAxisRange(float maximum, float minimum, int steps, float& top, float& bottom, std::string& format)
{
    const int64_t step = static_cast<int64_t>(steps) * ChooseAxisFormat(minimum, format);
    const float epsilon = 0.000005f;
    bottom = minimum + epsilon;
    if (step <= 0) {
        // No whole step to count in: the axis just spans the values.
        top = std::max(maximum, minimum) + epsilon;
        return;
    }
    const int64_t d = Cents(maximum) - Cents(minimum);
    int64_t q = d / step;
    if (d % step > 0)
        ++q;
    top = static_cast<float>(step * q) / 100.0f + minimum + epsilon;
}

std::string FormatPriceChange(float reference, float price, bool showChange, bool showArrow, bool colourTag,
                              bool levelDecimals)
{
    const float a = reference;
    const float b = price;
    const float diff = b - a;

    std::string format = "%.2f";
    // The lower of the two prices picks the decimals, so the price and its change are written
    // alike.
    if (levelDecimals)
        ChooseAxisFormat(std::min(a, b), format);
    std::string text = Printf(format.c_str(), b);

    // A zero reference has no percentage: the change part needs a > 0.
    if (showChange && a > 0) {
        const float percent = RoundTo((b - a) / a * 100.0f, 2);
        std::string changeFormat = format;
        // Turns "%.2f" into "%+.2f", which gives rises an explicit plus sign.
        changeFormat.insert(1, "+");
        text += " " + Printf(changeFormat.c_str(), diff) + StringPreset::GetString(StringId::kPercentInBrackets, percent);
    }

    const char* colour = kUnchangedColorText;
    if (diff > 0) {
        if (showArrow)
            text += StringPreset::GetString(StringId::kRiseArrow);
        colour = kRiseColorText;
    } else if (diff < 0) {
        if (showArrow)
            text += StringPreset::GetString(StringId::kFallArrow);
        colour = kFallColorText;
    }
    // Wrapped last, so that the arrow and the change take the colour too.
    if (colourTag)
        return StringPreset::GetString(StringId::kColourTag, colour, text);
    return text;
}

int ChooseVolumeGridStep(float x)
{
    static const float kBounds[] = {5, 10, 20, 30, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000};
    static const int kSteps[] = {1, 2, 4, 6, 10, 20, 40, 60, 100, 200, 400, 600, 1000, 2000};
    // Up to 10000 the table keeps an axis to about five steps: 27 is below 30 and gets 6.
    for (int i = 0; i < 14; ++i)
        if (x < kBounds[i])
            return kSteps[i];
    if (std::isnan(x))
        return 1;
    // The decades go on to 10^9 (steps still fit an int); larger values are
    // held there instead of falling back to a step of 1, which would ask a
    // chart for billions of grid lines.
    const int64_t a = static_cast<int64_t>(std::min(static_cast<double>(x), 9999999999.0));
    int64_t v = 10;
    // Finds the decade of the value; the remainder then picks a whole, half or quarter decade.
    // 23000 gives v = 10000 and r = 3000, so the step is 5000.
    while (v < 1000000000LL && a / v > 9)
        v *= 10;
    const int64_t r = a % v;
    if (r >= v / 2)
        return ClampToInt(v);
    if (r > v / 5)
        return ClampToInt(v / 2);
    return ClampToInt(v / 4);
}

float NiceAxisMax(float x)
{
    // Leaves a tenth of headroom above the largest value: 100 becomes 110, whose step is 40, and
    // the axis ends at 200.
    const float y = x * 1.1f;
    if (y < 1) {
        if (y < 0.05f)
            return 0.05f;
        if (y < 0.1f)
            return 0.1f;
        if (y < 0.5f)
            return 0.5f;
        return 1;
    }
    return 5.0f * static_cast<float>(ChooseVolumeGridStep(y));
}

int NiceCeil(int value, int step)
{
    // Multiplied in 64 bits, since an int times 11 could overflow. NiceFloor does the same with 9.
    return value <= 0 ? step : RoundLeadingDigits(static_cast<int64_t>(value) * 11 / 10, value, step, RoundUpTo);
}

int NiceFloor(int value, int step)
{
    return value <= 0 ? 0 : RoundLeadingDigits(static_cast<int64_t>(value) * 9 / 10, value, step, RoundDownTo);
}

std::string FormatLots(int value, int divisor)
{
    if (divisor <= 1)
        return std::to_string(value);
    std::string text = Printf("%.3f", static_cast<float>(value) / static_cast<float>(divisor));
    // Trailing zeros are removed only behind a decimal point: 1.500 becomes 1.5 and 2.000 becomes
    // 2.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string FormatThousands(int value)
{
    // Widened first because the smallest int has no positive counterpart in an int.
    const int64_t v = value;
    const std::string digits = std::to_string(v < 0 ? -v : v);
    return (v < 0 ? "-" : "") + GroupDigits(digits);
}

void FormatNumberThousands(double value, int decimals, std::string& out)
{
    decimals = std::clamp(decimals, 0, 20);
    char format[16];
    std::snprintf(format, sizeof format, "%%.0%df", decimals);
    // Formatted without its sign so that grouping sees digits only; -1234567.891 with two decimals
    // ends as -1,234,567.89.
    const std::string number = Printf(format, std::fabs(value));
    const size_t point = number.find('.');
    const std::string whole = number.substr(0, point);
    // A value that rounds to zero takes no sign.
    out = value < 0 && number.find_first_of("123456789") != std::string::npos ? "-" : "";
    // Infinity and NaN come out as words, which must not get commas.
    out += AllDigits(whole) ? GroupDigits(whole) : whole;
    if (point != std::string::npos)
        out += number.substr(point);
}

void FormatBigNumber(double value, std::string& out, int decimals, bool isSigned)
{
    // Small values are cut to whole numbers and ignore decimals: 9999.9 gives 9999. NaN fails this
    // comparison, so it does not reach the conversion to int.
    if (std::fabs(value) < 10000) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, isSigned ? "%+d" : "%d", static_cast<int>(value));
        out = buffer;
        return;
    }
    decimals = std::clamp(decimals, 0, 20);
    char format[24];
    std::snprintf(format, sizeof format, isSigned ? "%%+.0%df" : "%%.0%df", decimals);
    const double w = value / 10000;
    const double y = w / 10000;
    // The unit is chosen before rounding: 150000000 is written as 1.5 of the larger unit, 25000 as
    // 2.5 of the smaller.
    if (std::fabs(y) >= 1)
        out = Printf(format, y) + StringPreset::GetString(StringId::kUnitHundredMillion);
    else
        out = Printf(format, w) + StringPreset::GetString(StringId::kUnitTenThousand);
}

// Uses Taiwan time, not the device's zone. Seconds are ignored and both clock tests include the
// given minute, so during it both are true.
bool IsClockAtOrAfter(int hour, int minute)
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    return now.tm_hour > hour || (now.tm_hour == hour && now.tm_min >= minute);
}

bool IsClockAtOrBefore(int hour, int minute)
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    return now.tm_hour < hour || (now.tm_hour == hour && now.tm_min <= minute);
}

// Missing parts count as 0, which makes "2.1" equal to "2.1.0".
int CompareVersions(const std::string& a, const std::string& b)
{
    // Part by part: "2.0.100" is older than "2.1", and any number of parts
    // compares without overflow.
    const StringSplitter<int> left(a, '.');
    const StringSplitter<int> right(b, '.');
    const int n = std::max(left.Count(), right.Count());
    for (int i = 0; i < n; ++i) {
        const int l = i < left.Count() ? left[i] : 0;
        const int r = i < right.Count() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool IsNewerVersion(const std::string& text)
{
    return CompareVersions(AppConfig::GetVersion(), text) < 0;
}

// An empty text passes, so callers that need at least one character must check for that
// themselves.
bool IsAsciiAlnumOnly(const std::string& text)
{
    int clean = 0;
    for (int pos = 0; pos < static_cast<int>(text.size());) {
        const int length = TextUtil::CharLength(text, pos, clean);
        if (length != 1)
            return false; // a multi-byte character, or text that does not decode
        const char c = text[pos];
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
        pos += length;
    }
    return true;
}

bool RemoveChar(std::string& text, char ch)
{
    if (text.find(ch) == std::string::npos)
        return false;
    // std::remove only moves the kept characters forward; erase then cuts off the leftover tail.
    text.erase(std::remove(text.begin(), text.end(), ch), text.end());
    return true;
}

bool RectsOverlap(const ShapeRect& a, const ShapeRect& b)
{
    // Strict comparisons: rectangles that only share an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int TruncToInt(double value)
{
    // Infinity gives 0 here, whereas finite values beyond the range are held at plus or minus the
    // largest int.
    if (!std::isfinite(value))
        return 0;
    const double limit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::max(-limit, std::min(limit, std::trunc(value))));
}
