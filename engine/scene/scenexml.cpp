#include "engine/scene/scenexml.h"

#include <charconv>
#include <cmath>

namespace scenexml {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Plain decimal: digits, one leading minus, point and exponent; no words
// ("inf", "nan"), no plus sign, no hex. Those go the slow way.
bool PlainNumber(const char* p, const char* end)
{
    if (p == end)
        return false;
    if (*p == '-')
        ++p;
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return false;
    for (; p != end; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-'))
            return false;
    }
    return true;
}

// Reads n numbers separated by blanks from the front of text. Every field
// must end at a blank or at the end of the text.
template <class T>
bool ReadFields(const std::string& text, T* out, int n)
{
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < n; ++i) {
        while (p != end && IsBlank(*p))
            ++p;
        const char* fieldEnd = p;
        while (fieldEnd != end && !IsBlank(*fieldEnd))
            ++fieldEnd;
        if (!PlainNumber(p, fieldEnd))
            return false;
        T value{};
        const auto result = std::from_chars(p, fieldEnd, value);
        if (result.ec != std::errc() || result.ptr != fieldEnd)
            return false;
        if constexpr (std::is_floating_point_v<T>) {
            // Underflow to zero or to a subnormal: the stream may see it differently.
            if (value != 0 ? !std::isnormal(value) : false)
                return false;
        }
        out[i] = value;
        p = fieldEnd;
    }
    return true;
}

}  // namespace

bool QuickParse(const std::string& text, float* value)
{
    float f;
    if (!ReadFields(text, &f, 1))
        return false;
    *value = f;
    return true;
}

bool QuickParse(const std::string& text, int* value)
{
    int i;
    if (!ReadFields(text, &i, 1))
        return false;
    *value = i;
    return true;
}

bool QuickParse(const std::string& text, bool* value)
{
    const size_t start = text.find_first_not_of(" \t\n\r\v\f");
    if (start == std::string::npos)
        return false;
    const char c = text[start];
    if (c != '0' && c != '1')
        return false;
    if (start + 1 < text.size() && !IsBlank(text[start + 1]))
        return false;
    *value = c == '1';
    return true;
}

bool QuickParse(const std::string& text, Vec3* value)
{
    float f[3];
    if (!ReadFields(text, f, 3))
        return false;
    *value = Vec3(f[0], f[1], f[2]);
    return true;
}

bool QuickParse(const std::string& text, Vec4* value)
{
    float f[4];
    if (!ReadFields(text, f, 4))
        return false;
    *value = Vec4(f[0], f[1], f[2], f[3]);
    return true;
}

void AppendFloat(std::string& text, float value)
{
    // %g with 6 digits of the value as a double: the stream's form.
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value), std::chars_format::general, 6);
    if (result.ec != std::errc()) {
        AppendValue(text, value);
        return;
    }
    text.append(buffer, result.ptr);
}

}  // namespace scenexml
