/*
 * Turns a series of closes into coloured vertices for a small chart: vertex pairs for the lines
 * and one triangle strip for the shade. AddBars walks the bars once, carries the previous point
 * along and appends to both arrays, while AddGrid shares the line array. Draw then hands both
 * arrays over. The constructor empties the caller's arrays, so a new object starts a new picture
 * and ends the use of the vertices of the one before. The two static range functions work out a
 * top and bottom around a reference price.
 */
#include "source/realtime/chartcellline.h"

#include "source/frame/palette.h"
#include "source/market/markethelpers.h"

#include <cmath>

namespace {

constexpr uint8_t kRiseBytes[3] = {255, 62, 39};
constexpr uint8_t kFallBytes[3] = {49, 169, 49};
constexpr int kTriangleStrip = 5;  // GL_TRIANGLE_STRIP

ColoredVertex ShadeVertex(float x, float y, bool rise, int alpha)
{
    const uint8_t* c = rise ? kRiseBytes : kFallBytes;
    ColoredVertex v;
    v.x = x;
    v.y = y;
    v.r = c[0];
    v.g = c[1];
    v.b = c[2];
    // Clamped before the cast: a close outside the price range gives an alpha past 127, and 256
    // would wrap round to 0.
    v.a = static_cast<uint8_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    return v;
}

}  // namespace

ChartCellLine::ChartCellLine(std::vector<ColoredVertex>& lines, std::vector<ColoredVertex>& shade)
    : lines_(lines), shade_(shade)
{
    lines_.clear();
    shade_.clear();
}

void ChartCellLine::AddSegment(float x0, float y0, float x1, float y1, const Color& color)
{
    lines_.push_back(MakeColoredVertex(x0, y0, color));
    lines_.push_back(MakeColoredVertex(x1, y1, color));
}

void ChartCellLine::AddGrid(float x0, float y0, float x1, float y1) { AddSegment(x0, y0, x1, y1, kGrid); }

void ChartCellLine::AddBars(const std::vector<KLineBar>& bars, float left, float top, float width, float height,
                            float timeScale, float priceTop, float priceBottom, float reference)
{
    if (bars.empty() || !(timeScale > 0.0f))
        return;
    const float range = priceTop - priceBottom;
    // NaN passes the first test as unequal to 0, so the finite test has to catch it.
    const bool flat = !(range != 0.0f) || !std::isfinite(range);
    const float mid = height * 0.5f;
    float x0 = 0.0f, y0 = 0.0f;
    for (size_t i = 0; i < bars.size(); ++i) {
        const float close = bars[i].close;
        const float x = static_cast<float>(bars[i].time) * width / timeScale;
        float y = flat ? mid : (priceTop - close) * height / range;
        if (!std::isfinite(y))
            y = mid;
        const bool rise = close > reference;
        if (i > 0) {
            // A product of 0 or more means that both points lie on one side of the middle, or that
            // one is on it.
            if ((y - mid) * (y0 - mid) >= 0.0f) {
                Color color = PriceColor(reference, close);
                if (close == reference && y0 > mid)
                    color = kFallDec3;
                else if (close == reference && y0 < mid)
                    color = kRiseDec3;
                AddSegment(left + x0, top + y0, left + x, top + y, color);
            } else if (y != y0) {
                // From (0, 40) to (10, 60) with the middle at 50 this gives 10 * 10 / 20 + 0 = 5.
                const float xc = (x - x0) * (mid - y0) / (y - y0) + x0;
                AddSegment(left + x0, top + y0, left + xc, top + mid, rise ? kFallDec3 : kRiseDec3);
                AddSegment(left + xc, top + mid, left + x, top + y, rise ? kRiseDec3 : kFallDec3);
                // Two clear vertices on the same spot, the old side's colour first, let the strip
                // change colour without a blend.
                shade_.push_back(ShadeVertex(left + xc, top + mid, !rise, 0));
                shade_.push_back(ShadeVertex(left + xc, top + mid, rise, 0));
            }
        }
        const float alpha =
            rise ? (mid > 0.0f ? (mid - y) * 127.0f / mid : 0.0f)
                 : (height - mid > 0.0f ? (y - mid) * 127.0f / (height - mid) : 0.0f);
        shade_.push_back(ShadeVertex(left + x, top + y, rise, TruncToInt(alpha)));
        shade_.push_back(ShadeVertex(left + x, top + mid, rise, 0));
        x0 = x;
        y0 = y;
    }
}

void ChartCellLine::Draw() const
{
    DrawColoredLines(lines_, 1.0f);
    DrawColoredArrays(shade_.data(), static_cast<int>(shade_.size()), kTriangleStrip);
}

void ChartCellLine::SymmetricRange(float reference, float& top, float& bottom)
{
    if (!(reference > 0.0f))
        return;
    const float a = std::fabs(top - reference);
    const float b = std::fabs(bottom - reference);
    if (a > b) {
        top = reference + a;
        bottom = reference - a;
    } else if (b > a) {
        top = reference + b;
        bottom = reference - b;
    }
}

bool ChartCellLine::PercentRange(double reference, double& top, double& bottom)
{
    if (!(reference > 0.0) || !std::isfinite(reference))
        return false;
    const double a = std::fabs(top - reference);
    const double b = std::fabs(reference - bottom);
    if (a == b)
        return true;
    // A whole percent computed in binary may land a hair under it.
    const double percent = (a > b ? a : b) / reference * 100.0 + 1e-9;
    // With reference 200, top 205 and bottom 198 the larger distance is 2.5 percent, which becomes
    // 3: half is 6, and the range 206 to 194.
    const double half = static_cast<double>(TruncToInt(percent) % 100 + 1) * reference / 100.0;
    top = reference + half;
    bottom = reference - half;
    return true;
}
