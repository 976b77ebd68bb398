/*
 * Fills printf-style placeholders in a text from a list of typed arguments, converting a value
 * when its kind and the placeholder disagree. FormatTextArgs finds up to ten placeholders in a
 * working copy, hands out the arguments in index order and joins the pieces. Render parses one
 * placeholder into a Spec and picks a formatter by the argument's kind and the conversion. Each
 * formatter builds its own snprintf format from the Spec, so the conversion there matches the C
 * type passed. The functions share no state beyond their parameters.
 */
#include "source/market/formattext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaxPlaceholders = 10;
// One placeholder's result fits a 1024-byte buffer with its NUL.
constexpr size_t kMaxResult = 1023;
// Cap for widths and precisions: the longest result that fits the buffer.
constexpr int kMaxNumber = 1023;

// None marks a placeholder that reached the end of the text without a conversion character.
enum class Conversion { None, Double, Integer, Character, Text };

struct Placeholder {
    size_t start = 0; // the percent sign
    size_t end = 0;   // behind the conversion character
    // The rank in which the placeholder is served, not a position in the argument array.
    int argIndex = 0;
    Conversion conversion = Conversion::None;
};

Conversion ConversionOf(char c)
{
    switch (c) {
    case 'a': case 'A': case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
        return Conversion::Double;
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        return Conversion::Integer;
    case 'c':
        return Conversion::Character;
    case 's':
        return Conversion::Text;
    default:
        return Conversion::None;
    }
}

// What a placeholder asks for, once it has been checked.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    // Integer width in bytes the value is cut to: 1, 2, 4 or 8.
    int integerBytes = 4;
    char conversion = 0;
};

// Digits past the cap are skipped but not added, so value cannot overflow: "99999" stops growing
// at 9999 and becomes 1023. Without digits it returns false and leaves value at 0.
bool ReadNumber(std::string_view text, size_t& pos, int& value)
{
    value = 0;
    const size_t begin = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (value <= kMaxNumber)
            value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (value > kMaxNumber)
        value = kMaxNumber;
    return pos > begin;
}

// body: the placeholder without its percent sign, ending in the conversion.
bool ParseSpec(std::string_view body, Spec& spec)
{
    if (body.empty() || ConversionOf(body.back()) == Conversion::None)
        return false;
    spec.conversion = body.back();
    const std::string_view inner = body.substr(0, body.size() - 1);
    size_t pos = 0;
    // strchr also finds the terminating NUL of its list, so a NUL in the text needs the extra
    // test. Repeated flags are kept once.
    while (pos < inner.size() && std::strchr("-+ #0", inner[pos]) != nullptr && inner[pos] != '\0') {
        if (spec.flags.find(inner[pos]) == std::string::npos)
            spec.flags += inner[pos];
        ++pos;
    }
    int number = 0;
    if (ReadNumber(inner, pos, number))
        spec.width = number;
    if (pos < inner.size() && inner[pos] == '.') {
        ++pos;
        // The result is ignored on purpose: a point without digits means precision 0, as in
        // printf.
        ReadNumber(inner, pos, number);
        spec.precision = number;
    }
    // What is left must be a known length word. A "*" fails here, so snprintf is never asked for a
    // width argument that nobody passes.
    const std::string_view length = inner.substr(pos);
    if (length.empty() || length == "l" || length == "L" || length == "I32")
        spec.integerBytes = 4; // long is 32 bits where these texts were written
    else if (length == "hh")
        spec.integerBytes = 1;
    else if (length == "h")
        spec.integerBytes = 2;
    else if (length == "ll" || length == "q" || length == "j" || length == "z" || length == "t" ||
             length == "I64" || length == "I")
        spec.integerBytes = 8;
    else
        return false;
    return true;
}

// Rebuilds the front of a format from the parsed parts and leaves out the length word: "%08.3ld"
// gives "%08.3", to which FormatInteger adds "lld".
std::string Head(const Spec& spec, bool withPrecision)
{
    std::string head = "%" + spec.flags;
    if (spec.width >= 0)
        head += std::to_string(spec.width);
    if (withPrecision && spec.precision >= 0)
        head += "." + std::to_string(spec.precision);
    return head;
}

// Cuts an over-long result at a character boundary.
std::string TakeResult(const char* buffer, int written)
{
    if (written <= 0)
        return {};
    size_t length = std::strlen(buffer);
    // A full buffer may have been cut. If a three-byte character starts at offset 1021, only two
    // of its bytes fit, so the length drops from 1023 to 1021.
    if (length >= kMaxResult) {
        length = kMaxResult;
        // Step back over a UTF-8 sequence that the cut split.
        size_t lead = length;
        while (lead > 0 && (static_cast<unsigned char>(buffer[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            const unsigned char c = static_cast<unsigned char>(buffer[lead - 1]);
            const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (need > 1 && length - (lead - 1) < need)
                length = lead - 1;
        }
    }
    return std::string(buffer, length);
}

std::string FormatTextValue(const Spec& spec, std::string_view text)
{
    // A text keeps the alignment and width it was given; a precision on a
    // number conversion means something else and is dropped.
    const bool textConversion = spec.conversion == 's';
    Spec textSpec = spec;
    // For example, "%05d" with the text "ab" becomes "%5s": padded with spaces, not zeros.
    if (!textConversion) {
        textSpec.flags = spec.flags.find('-') != std::string::npos ? "-" : "";
    }
    const std::string head = Head(textSpec, textConversion) + "s";
    const std::string copy(text); // NUL-terminated for snprintf
    char buffer[kMaxResult + 1];
    return TakeResult(buffer, std::snprintf(buffer, sizeof buffer, head.c_str(), copy.c_str()));
}

// Truncates toward zero. NaN gives 0 and values beyond the range give the nearest limit, because
// casting them directly is undefined behaviour.
int64_t DoubleToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547748e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Cuts the value to the placeholder's width first, then prints it as a 64-bit number. So "%d" of
// 4294967297 prints 1, "%hhd" of 200 prints -56 and "%u" of -1 prints 4294967295.
std::string FormatInteger(const Spec& spec, int64_t value)
{
    const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
    const std::string head = Head(spec, true) + "ll" + spec.conversion;
    char buffer[kMaxResult + 1];
    int written = 0;
    if (isSigned) {
        long long v = value;
        switch (spec.integerBytes) {
        case 1: v = static_cast<signed char>(static_cast<uint8_t>(value)); break;
        case 2: v = static_cast<int16_t>(static_cast<uint16_t>(value)); break;
        case 4: v = static_cast<int32_t>(static_cast<uint32_t>(value)); break;
        default: break;
        }
        written = std::snprintf(buffer, sizeof buffer, head.c_str(), v);
    } else {
        unsigned long long v = static_cast<uint64_t>(value);
        switch (spec.integerBytes) {
        case 1: v = static_cast<uint8_t>(value); break;
        case 2: v = static_cast<uint16_t>(value); break;
        case 4: v = static_cast<uint32_t>(value); break;
        default: break;
        }
        written = std::snprintf(buffer, sizeof buffer, head.c_str(), v);
    }
    return TakeResult(buffer, written);
}

// Whether a decimal figure printf wrote is a zero with a minus sign: "-0",
// "-0.00", "-0.0e+00" (any digit other than 0 makes it a figure).
bool IsNegativeZero(const std::string& text)
{
    const size_t minus = text.find('-');
    if (minus == std::string::npos)
        return false;
    for (char c : text)
        if (c >= '1' && c <= '9')
            return false;
    // A zero must follow the minus sign, which keeps "-inf" from counting as zero.
    return text.find_first_of("0", minus) != std::string::npos;
}

std::string FormatDouble(const Spec& spec, double value)
{
    const std::string head = Head(spec, true) + spec.conversion;
    char buffer[kMaxResult + 1];
    std::string text = TakeResult(buffer, std::snprintf(buffer, sizeof buffer, head.c_str(), value));
    // A value that rounds to zero is written unsigned: "-0.00" reads as a
    // fall where there is none. (Hexadecimal figures have letters for digits.)
    const char c = spec.conversion;
    // Printing 0.0 with the same format keeps width and flags: "%.2f" of -0.004 gives "0.00", and
    // "%+.2f" gives "+0.00".
    if (c != 'a' && c != 'A' && !std::isnan(value) && IsNegativeZero(text))
        text = TakeResult(buffer, std::snprintf(buffer, sizeof buffer, head.c_str(), 0.0));
    return text;
}

std::string FormatCharacter(const Spec& spec, int64_t value)
{
    // Only the low byte counts: 321 prints as "A" (65).
    const unsigned char c = static_cast<unsigned char>(value);
    if (c == 0)
        return {}; // a NUL ends the text, as it always has
    Spec charSpec = spec;
    charSpec.flags = spec.flags.find('-') != std::string::npos ? "-" : "";
    const std::string head = Head(charSpec, false) + "c";
    char buffer[kMaxResult + 1];
    return TakeResult(buffer, std::snprintf(buffer, sizeof buffer, head.c_str(), static_cast<int>(c)));
}

std::string NumberAsText(const FormatArg& arg)
{
    if (arg.GetKind() == FormatArg::Kind::Integer)
        return std::to_string(arg.Integer());
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", arg.Double());
    return buffer;
}

std::string Render(std::string_view placeholder, Conversion conversion, const FormatArg& arg)
{
    Spec spec;
    if (conversion == Conversion::None || !ParseSpec(placeholder.substr(1), spec))
        return std::string(placeholder); // shown as written, never handed to snprintf

    // A text argument is written as text whatever the conversion, since its characters cannot go
    // to a numeric format. For numbers the conversion decides and the value is converted to suit.
    if (arg.GetKind() == FormatArg::Kind::Text)
        return FormatTextValue(spec, arg.Text());
    const bool isDouble = arg.GetKind() == FormatArg::Kind::Double;
    switch (conversion) {
    case Conversion::Double:
        return FormatDouble(spec, isDouble ? arg.Double() : static_cast<double>(arg.Integer()));
    case Conversion::Integer:
        return FormatInteger(spec, isDouble ? DoubleToInteger(arg.Double()) : arg.Integer());
    case Conversion::Character:
        return FormatCharacter(spec, isDouble ? DoubleToInteger(arg.Double()) : arg.Integer());
    case Conversion::Text:
        return FormatTextValue(spec, NumberAsText(arg));
    case Conversion::None:
        break;
    }
    return {};
}

} // namespace

// Works in three passes: find the placeholders, render one argument for each, then join. For "%1:s
// %0:d" with 5 and "a", the second placeholder is served first and the result is "a 5".
std::string FormatTextArgs(std::string_view format, const FormatArg* args, size_t count)
{
    if (format.find('%') == std::string_view::npos)
        return std::string(format);

    std::string s(format);
    Placeholder placeholders[kMaxPlaceholders];
    int n = 0;
    int sequential = 0;
    size_t pos = 0;
    while (n < kMaxPlaceholders) {
        const size_t percent = s.find('%', pos);
        if (percent == std::string::npos || percent + 1 >= s.size())
            break; // none left, or a trailing percent sign that stays
        const char k = s[percent + 1];
        if (k == '%') {
            // Erasing here or below moves only text behind this percent sign, so the offsets
            // stored for earlier placeholders stay valid.
            s.erase(percent + 1, 1);
            pos = percent + 1;
            continue;
        }
        Placeholder& p = placeholders[n];
        p.start = percent;
        // Removing the index and its colon leaves an ordinary placeholder for ParseSpec. Only
        // placeholders without an index advance the sequential counter.
        if (k >= '0' && k <= '9' && percent + 2 < s.size() && s[percent + 2] == ':') {
            p.argIndex = k - '0';
            s.erase(percent + 1, 2);
        } else {
            p.argIndex = sequential++;
        }
        size_t end = percent + 1;
        // Runs to the first conversion letter, whatever stands between; ParseSpec judges that part
        // later. If no letter follows, the placeholder takes the rest of the text.
        while (end < s.size() && ConversionOf(s[end]) == Conversion::None)
            ++end;
        if (end < s.size()) {
            p.conversion = ConversionOf(s[end]);
            ++end;
        }
        p.end = end;
        ++n;
        // Go on behind the whole placeholder, so that placeholders never
        // overlap.
        pos = end;
    }

    std::string replacement[kMaxPlaceholders];
    size_t nextArg = 0;
    // Arguments are used up in order of index, one for the first placeholder found with each. A
    // placeholder that gets none keeps an empty replacement and disappears from the output.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (placeholders[j].argIndex != i)
                continue;
            if (nextArg < count) {
                const Placeholder& p = placeholders[j];
                replacement[j] = Render(std::string_view(s).substr(p.start, p.end - p.start), p.conversion,
                                        args[nextArg]);
                ++nextArg;
            }
            break;
        }
    }

    // The result is built apart from s, so the stored offsets hold and a percent sign inside an
    // argument is not taken for a placeholder.
    std::string out;
    out.reserve(s.size() + 32);
    size_t copied = 0;
    for (int j = 0; j < n; ++j) {
        out.append(s, copied, placeholders[j].start - copied);
        out += replacement[j];
        copied = placeholders[j].end;
    }
    // Text behind the tenth placeholder is copied as it stands, percent signs included.
    out.append(s, copied, std::string::npos);
    return out;
}
