/*
 * Turns the cell texts of the reference tables into int, float and bool values and back. Each
 * reader first checks whether the text is one of the plain forms that std::from_chars or a direct
 * comparison settles, and hands everything else to ParseValue, so the odd cases keep its results.
 */
#include "source/market/presetcell.h"

#include "Vexo/base/valuetext.h"

#include <charconv>

namespace {

// "-12", "7", "+3": a sign and at most nine digits, nothing else.
bool PlainInteger(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const size_t digits = text.size() - i;
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so ReadInt's conversion cannot
    // overflow; longer texts go to ParseValue.
    if (digits == 0 || digits > 9)
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// "12.5", "-0.25", "3": digits with at most one point, short enough that
// the shortest conversion and the stream's agree.
bool PlainDecimal(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i >= text.size() || text.size() > 24)
        return false;
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // ".5" passes, while "." has no digit and "3." ends in the point, so both take the slower
    // path.
    return digit && text.back() != '.';
}

} // namespace

void PresetCell::ReadInt(const std::string& text, int& value)
{
    if (PlainInteger(text)) {
        // std::from_chars accepts a leading minus but not a plus, so "+3" is converted from its
        // "3".
        const char* first = text.data() + (text[0] == '+' ? 1 : 0);
        int v = 0;
        if (std::from_chars(first, text.data() + text.size(), v).ec == std::errc())
            value = v;
        return;
    }
    ParseValue<int>(text, &value);
}

void PresetCell::ReadFloat(const std::string& text, float& value)
{
    if (PlainDecimal(text)) {
        float v = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc()) {
            value = v;
            return;
        }
    }
    ParseValue<float>(text, &value);
}

void PresetCell::ReadBool(const std::string& text, bool& value)
{
    if (text == "0") {
        value = false;
        return;
    }
    if (text == "1") {
        value = true;
        return;
    }
    ParseValue<bool>(text, &value);
}

std::string PresetCell::IntText(int value)
{
    return std::to_string(value);
}

std::string PresetCell::FloatText(float value)
{
    // Six significant digits in general form, as the stream writes them.
    char buffer[32];
    // 1234567 becomes "1.23457e+06"; PlainDecimal refuses the "e", so such a text is read back
    // through ParseValue.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (result.ec != std::errc()) {
        std::string text;
        return AppendValue<float>(text, value);
    }
    return std::string(buffer, result.ptr);
}
