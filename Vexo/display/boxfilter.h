#pragma once
#include <cstdint>

// Area-averaging (box) resampling of tightly packed 8-bit pixels with any
// number of channels. Every destination pixel is the average of the source
// area it covers, each source pixel weighted by its overlap; an exact halving
// therefore averages 2 x 2 blocks. Rounds to nearest.
class BoxFilter {
public:
    // False (nothing written) when a size is not positive or a pointer is null.
    static bool Resample(const uint8_t* src, int srcWidth, int srcHeight, int channels, uint8_t* dst,
                         int dstWidth, int dstHeight);
};
