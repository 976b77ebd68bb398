#include "source/market/datarow.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"

#include <cctype>
#include <charconv>

namespace {

const std::string kEmpty;

// The plain decimal number at the front of the text, read without a stream:
// replies hold tens of thousands of cells. Anything unusual (no digits first,
// out of range, a leading "+") goes through ParseValue, so the result is
// always what ParseValue gives.
template <class T>
void ReadNumber(std::string_view text, T* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    const char* digits = begin < end && *begin == '-' ? begin + 1 : begin;
    if (digits < end && std::isdigit(static_cast<unsigned char>(*digits))) {
        T parsed{};
        std::from_chars_result result = std::from_chars(begin, end, parsed);
        // A dangling exponent ("1e", "1e+") is a failed read for a stream.
        const bool dangling = result.ptr < end && (*result.ptr == 'e' || *result.ptr == 'E');
        if (result.ec == std::errc() && !dangling) {
            *value = parsed;
            return;
        }
    }
    if (!text.empty())
        ParseValue<T>(std::string(text), value);
}

} // namespace

size_t DataRow::Count() const { return row_.ChildCount(); }

const std::string& DataRow::Text(size_t column) const
{
    return column < row_.ChildCount() ? row_.ChildAt(column).Value() : kEmpty;
}

std::string_view DataRow::View(size_t column) const
{
    return column < row_.ChildCount() ? row_.ChildAt(column).ValueView() : std::string_view();
}

void DataRow::Read(size_t column, int* value) const { ReadNumber(View(column), value); }
void DataRow::Read(size_t column, float* value) const { ReadNumber(View(column), value); }
void DataRow::Read(size_t column, double* value) const { ReadNumber(View(column), value); }
