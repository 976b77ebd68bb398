/*
 * Books a trade's volume and count on the inner or outer side of its minute, and sums such rows.
 */
#include "source/net/minuterow.h"

#include <climits>

namespace {

int SaturatingAdd(int a, int b)
{
    // Summed in the wider type: 2,000,000,000 twice makes 4,000,000,000, which is cut to INT_MAX.
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace

MinuteRow::MinuteRow(const MatchRow& row, double reference, bool useOpening)
    : minute(row.time.substr(0, 16) + ":00"), isOpening(row.isOpening)
{
    if (row.IsOuterSide(reference, useOpening)) {
        outerVolume = row.volume;
        outerCount = 1;
    } else {
        innerVolume = row.volume;
        innerCount = 1;
    }
}

void MinuteRow::Add(const MinuteRow& other)
{
    // The minutes are not compared here; the caller must match them.
    innerVolume = SaturatingAdd(innerVolume, other.innerVolume);
    innerCount = SaturatingAdd(innerCount, other.innerCount);
    outerVolume = SaturatingAdd(outerVolume, other.outerVolume);
    outerCount = SaturatingAdd(outerCount, other.outerCount);
}
