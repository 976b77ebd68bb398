/*
 * Turns one comma-separated trade text into typed fields and decides on which side of the market
 * the trade counts. FromCsv checks the text before it writes any field, and IsOuterSide works from
 * the fields it filled. A value that is not a number reads as 0 and does not reject the row.
 */
#include "source/net/matchrow.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kMinimumValues = 7;
constexpr size_t kMinimumTimeLength = 12;

// Reads the leading number of a value (blanks skipped); a value without one
// gives 0, as a stream read would.
template <class T>
T Number(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

bool MatchRow::FromCsv(const std::string& text)
{
    if (text.empty())
        return false;
    // The non-empty pieces between commas, without copying them.
    std::string_view all(text);
    std::string_view values[9];
    size_t count = 0;
    size_t start = 0;
    while (start <= all.size() && count < 9) {
        size_t end = all.find(',', start);
        if (end == std::string_view::npos)
            end = all.size();
        // Empty pieces are skipped, so the indexes below count non-empty values: "10.5,3,,2" fills
        // values 0 to 2.
        if (end > start)
            values[count++] = all.substr(start, end - start);
        start = end + 1;
    }
    // Both tests come before the first write, which is what leaves the row untouched on failure.
    if (count < kMinimumValues || values[4].size() < kMinimumTimeLength)
        return false;

    std::string_view t = values[4];
    time.clear();
    time.reserve(19);
    time.append(t.substr(0, 4)).append("/").append(t.substr(4, 2)).append("/").append(t.substr(6, 2));
    time.append(" ").append(t.substr(8, 2)).append(":").append(t.substr(10, 2)).append(":");
    // With a twelve-character time this substr starts exactly at the end and gives an empty text
    // instead of throwing.
    time.append(t.substr(12, 2));
    isOpening = t.substr(8, 2) == "09" && t.substr(10, 2) == "00";

    price = Number<double>(values[0]);
    volume = Number<int>(values[1]);
    secondVolume = Number<int>(values[2]);
    price3 = Number<double>(values[3]);
    quote1 = Number<double>(values[5]);
    quote2 = Number<double>(values[6]);
    serial = count > kMinimumValues ? Number<int>(values[7]) : 0;
    return true;
}

bool MatchRow::IsOuterSide(double x, bool useOpening) const
{
    if (useOpening && isOpening) {
        if (price > x)
            return false;
        if (x > price)
            return true;
    }
    if (quote2 > 0) {
        // The nearer quote decides and a tie is inner: price 10.5 with quote1 10.5 and quote2 10.4
        // compares 0.1 with 0 and is outer.
        if (quote1 > 0)
            return std::fabs(price - quote2) > std::fabs(price - quote1);
        return true;
    }
    if (quote1 > 0)
        return false;
    return price > x;
}
