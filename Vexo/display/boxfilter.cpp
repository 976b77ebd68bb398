/*
 * Resizes in two passes, since averaging over a rectangle splits into averaging along x and then
 * along y. MakeSpans works out the weights once per axis. Resample applies the x spans to each
 * source row and keeps the results as doubles, then applies the y spans to those rows and rounds
 * once at the end.
 */
#include "Vexo/display/boxfilter.h"

#include <algorithm>
#include <vector>

namespace {

// For one axis: the source cells each destination cell covers, with weights
// that sum to 1.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

// With 3 cells going to 2 the ratio is 1.5: the first span covers cells 0 and 1 with weights 2/3
// and 1/3, the second cells 1 and 2 with 1/3 and 2/3. Both sizes must be positive.
std::vector<Span> MakeSpans(int srcSize, int dstSize)
{
    std::vector<Span> spans(static_cast<size_t>(dstSize));
    const double ratio = static_cast<double>(srcSize) / dstSize;
    for (int d = 0; d < dstSize; ++d) {
        const double lo = d * ratio;
        const double hi = (d + 1) * ratio;
        Span& span = spans[static_cast<size_t>(d)];
        span.first = static_cast<int>(lo);
        // When hi is a whole number, as 2 is for the first of 4 cells going to 2, the small
        // subtraction keeps out cell 2, which has no overlap.
        const int last = std::min(srcSize - 1, static_cast<int>(hi - 1e-9));
        for (int s = span.first; s <= last; ++s) {
            const double overlap = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
            span.weights.push_back(std::max(0.0, overlap) / ratio);
        }
    }
    return spans;
}

}  // namespace

bool BoxFilter::Resample(const uint8_t* src, int srcWidth, int srcHeight, int channels, uint8_t* dst, int dstWidth,
                         int dstHeight)
{
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 || channels <= 0)
        return false;
    const std::vector<Span> xs = MakeSpans(srcWidth, dstWidth);
    const std::vector<Span> ys = MakeSpans(srcHeight, dstHeight);
    const size_t c = static_cast<size_t>(channels);

    // Horizontal pass into a buffer of dstWidth x srcHeight, then vertical.
    std::vector<double> rows(static_cast<size_t>(dstWidth) * srcHeight * c);
    for (int y = 0; y < srcHeight; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcWidth * c;
        double* out = rows.data() + static_cast<size_t>(y) * dstWidth * c;
        for (int x = 0; x < dstWidth; ++x) {
            const Span& span = xs[static_cast<size_t>(x)];
            for (size_t k = 0; k < c; ++k) {
                double sum = 0;
                for (size_t i = 0; i < span.weights.size(); ++i)
                    sum += span.weights[i] * in[(static_cast<size_t>(span.first) + i) * c + k];
                out[static_cast<size_t>(x) * c + k] = sum;
            }
        }
    }
    for (int y = 0; y < dstHeight; ++y) {
        const Span& span = ys[static_cast<size_t>(y)];
        uint8_t* out = dst + static_cast<size_t>(y) * dstWidth * c;
        for (size_t x = 0; x < static_cast<size_t>(dstWidth) * c; ++x) {
            double sum = 0;
            for (size_t i = 0; i < span.weights.size(); ++i)
                sum += span.weights[i] * rows[(static_cast<size_t>(span.first) + i) * dstWidth * c + x];
            // Adding 0.5 makes the truncating cast round to nearest: 127.5 becomes 128, and 255.5
            // is held to 255.
            out[x] = static_cast<uint8_t>(std::clamp(sum + 0.5, 0.0, 255.0));
        }
    }
    return true;
}
