#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// One argument of FormatText, carried with its type so that a placeholder
// never reads a value that was not passed or reads it as something else.
// Integers (and characters and bools) are kept as 64-bit values, floating
// values as double, texts as a view of the caller's bytes (valid for the
// call only).
class FormatArg {
public:
    enum class Kind { None, Integer, Double, Text };

    FormatArg() = default;
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    FormatArg(T value) : kind_(Kind::Integer), integer_(static_cast<int64_t>(value))
    {
    }
    FormatArg(double value) : kind_(Kind::Double), double_(value) {}
    FormatArg(float value) : kind_(Kind::Double), double_(value) {}
    FormatArg(long double value) : kind_(Kind::Double), double_(static_cast<double>(value)) {}
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? std::string_view(text) : std::string_view()) {}
    FormatArg(char* text) : FormatArg(static_cast<const char*>(text)) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    // Any other pointer is a mistake at the call site, not a text.
    template <class T>
    FormatArg(T*) = delete;

    Kind GetKind() const { return kind_; }
    int64_t Integer() const { return integer_; }
    double Double() const { return double_; }
    std::string_view Text() const { return text_; }

private:
    Kind kind_ = Kind::None;
    int64_t integer_ = 0;
    double double_ = 0;
    std::string_view text_;
};

// The string table's printf-like formatter.
//
// A placeholder starts at '%' and may name its argument with one digit and a
// colon right after the percent sign ("%1:s" takes argument 1), so a
// translated text can take its arguments in another order; other placeholders
// take the arguments in turn. "%%" is one percent sign and a percent sign at
// the very end stays. At most 10 placeholders are recognised; the rest of the
// text is copied as it is. Arguments are handed out in the order of the
// placeholders' argument indexes, without gaps: the first argument goes to
// the placeholder of the lowest index. A placeholder whose index has no
// argument left, or repeats an index already served, becomes empty.
//
// Every placeholder is checked before it reaches snprintf: only flags
// (- + blank # 0), a width and a precision written as digits, a length letter
// and one of the conversions a A e E f F g G d i o u x X c s are accepted.
// Anything else (%n, '*', stray letters) is copied as written and still
// consumes its argument, so the placeholders after it keep their arguments.
// A number passed to %s is written in decimal; a text passed to a number
// conversion is written as a text. One placeholder gives at most 1023 bytes.
std::string FormatTextArgs(std::string_view format, const FormatArg* args, size_t count);

template <class... Args>
std::string FormatText(std::string_view format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return FormatTextArgs(format, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatTextArgs(format, list, sizeof...(Args));
    }
}
