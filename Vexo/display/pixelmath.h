#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Pixel arithmetic that layout data cannot break: sums and products are
// worked in 64 bits and held to the int range, and float-to-int truncation
// maps NaN to 0 and out-of-range values to the range's ends.
class PixelMath {
public:
    PixelMath() = delete;

    static int Clamp(int64_t v)
    {
        if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        return static_cast<int>(v);
    }
    static int Add(int a, int64_t b) { return Clamp(static_cast<int64_t>(a) + b); }
    // Below min gives min, otherwise above max gives max (so min wins when
    // the range is empty).
    static int ClampToRange(int64_t v, int min, int max)
    {
        if (v < min) return min;
        if (v > max) return max;
        return static_cast<int>(v);
    }
    // position moved by delta, or back by it, held into [min, max] that way.
    static int Step(int position, int delta, bool back, int min, int max)
    {
        return ClampToRange(static_cast<int64_t>(position) + (back ? -static_cast<int64_t>(delta) : delta), min, max);
    }
    // Truncation toward zero.
    static int Trunc(float v)
    {
        if (std::isnan(v)) return 0;
        if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
        if (v <= -2147483520.0f) return std::numeric_limits<int>::min();
        return static_cast<int>(v);
    }
    // a * b / c with the product first, dividing toward zero; 0 when c is 0.
    static int MulDiv(int64_t a, int64_t b, int64_t c)
    {
        if (c == 0) return 0;
        const __int128 q = static_cast<__int128>(a) * b / c;
        if (q > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        if (q < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        return static_cast<int>(q);
    }
};
