#pragma once
#include <cstdint>
#include <string>
#include <vector>

class EventTagPreset;

// The bar of every candlestick chart (daily, weekly, monthly and minute bars
// of stocks, indices, futures and warrants), with the technical indicators
// computed on it. Bars are kept in a vector, oldest first; a chart builds
// them, fills the price and volume fields and then runs ComputeIndicators
// after a rebuild or ComputeLastBarIndicators when only the newest bar
// changed (a live quote).
//
// Where the chart screens' data lands in a bar. The chart screens name some
// of these values after what they show; this is the one mapping they use.
//
//   chart screens' name                 bar field
//   -------------------------------     ---------------------------------------------
//   date key                            texts[0]  (daily: the candle's key)
//   short label                         texts[1]
//   axis mark                           texts[2]
//   date text                           texts[3]
//   date-time key                       texts[4]
//   running volume                      totalVolume
//   two candle counts (after volume)    aux1, aux2   (candle columns aux1, aux2)
//   candle extras (weekly, monthly)     extra1, extra2, spare (candle value13..15,
//                                                      truncated to int)
//   candle tail value (daily)           spare        (candle count6)
//   amount                              amount       (daily: candle amount x 0.01)
//   corporate block (eight values)      instCounts[0..5], costWeight1, costWeight2
//   corporate series value 0 (panel 8)  instCounts[0]
//   corporate series value 1 (panel 5)  instCounts[1]
//   corporate series value 2 (panel 6)  instCounts[2]
//   corporate series value 3 (panel 7)  instCounts[3]
//   corporate line value (panel 7 line) instCounts[4]
//   indicator value (panel 12)          dayValue     (the date's IndicatorData)
//   cost line 0 (overlay 8)             instValue    (the date's CorporateData)
//   cost lines 1, 2, 3 (overlays 9-11)  costLine1, costLine2, costLine3, computed
//                                       here from costWeight1, costWeight2
//                                       (corporate record) and costWeight3
//                                       (the candle's costWeight)
//   23EMA                               smoothClose
//   MACD signal, oscillator             dea, macdHist (DIF = dea + macdHist)
//
// An indicator value of 0 means "not available" to the charts.
struct KLineBar {
    static constexpr int kMaCount = 6;
    // The periods of ma, volumeMa and amountMa, in that order.
    static constexpr int kMaPeriods[kMaCount] = {5, 10, 20, 60, 120, 240};

    KLineBar() = default;
    KLineBar(const KLineBar&) = default;
    KLineBar& operator=(const KLineBar&) = default;
    // Texts, note and tags are taken over; the source keeps empty ones.
    KLineBar(KLineBar&& other) noexcept;
    KLineBar& operator=(KLineBar&& other) noexcept;
    ~KLineBar() = default;

    std::string texts[5];
    int32_t time = 0;  // minute bars: seconds from 09:00:00 of the bar's day
    float open = 0;
    float close = 0;
    float high = 0;
    float low = 0;
    float avgPrice = 0;
    int32_t totalVolume = 0;
    int32_t volume = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
    double amount = 0;
    float aux1 = 0;
    float aux2 = 0;
    float ma[kMaCount] = {};
    float volumeMa[kMaCount] = {};
    float amountMa[kMaCount] = {};
    float smoothClose = 0;
    float emaFast = 0;
    float emaSlow = 0;
    float deaState = 0;
    float dea = 0;
    float macdHist = 0;
    float rsi5 = 0;
    float rsi5Gain = 0;
    float rsi5Loss = 0;
    float rsi10 = 0;
    float rsi10Gain = 0;
    float rsi10Loss = 0;
    float k = 0;
    float d = 0;
    float j = 0;
    float bollUpper1 = 0;
    float bollLower1 = 0;
    float bollUpper2 = 0;
    float bollLower2 = 0;
    float atr10 = 0;
    float chan1Upper = 0;
    float chan1Mid = 0;
    float chan1Lower = 0;
    float chan2Upper = 0;
    float chan2Mid = 0;
    float chan2Lower = 0;
    float chanEma = 0;
    float atr14 = 0;
    float plusDm14 = 0;
    float minusDm14 = 0;
    float plusDi = 0;
    float minusDi = 0;
    float adx = 0;
    float instValue = 0;
    int32_t costWeight1 = 0;
    float costLine1 = 0;
    int32_t costWeight2 = 0;
    float costLine2 = 0;
    int32_t costWeight3 = 0;
    float costLine3 = 0;
    int32_t spare = 0;
    std::string note;
    int32_t instCounts[6] = {};
    int32_t trend = 0;
    double sar = 0;
    int32_t sarDir = 0;
    bool sarFlip = false;
    float sarEp = 0;
    float sarAf = 0;
    float bias = 0;
    int32_t dayValue = 0;
    bool mark = false;
    // Shown on this bar; the records belong to the event-tag table.
    std::vector<EventTagPreset*> eventTags;
};

// The row of the broker-analysis chart: a bar and two values of that screen.
struct KLineBarRow {
    KLineBar bar;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

// Runs every indicator over all bars, oldest first. Fewer than 2 bars are
// left untouched. Returns the bar count.
int ComputeIndicators(std::vector<KLineBar>& bars);

// Recomputes the newest bar from its predecessor's results (every field of
// ComputeIndicators but amountMa). Fewer than 2 bars are left untouched.
// Returns the bar count.
int ComputeLastBarIndicators(std::vector<KLineBar>& bars);

// Moving average over a strided float series (strides in bytes): the mean of
// values s .. s + n - 1 goes to results at s + n - 1 when all n exist and
// are above 0; other result positions are left as they are.
void MovingAverage(const float* values, float* results, int count, int stride, int n);

// The moving average of one bar: the mean of the n values valueAt(i) for i
// from last - n + 1 to last, summed in double. 0 when n <= 0 or that window
// does not lie inside 0 .. count - 1.
template <class ValueAt>
float TrailingMean(int count, int last, int n, ValueAt valueAt)
{
    if (count <= 0 || n <= 0 || last < 0 || last >= count || last + 1 < n)
        return 0;
    double sum = 0;
    for (int i = last - n + 1; i <= last; ++i)
        sum += valueAt(i);
    return static_cast<float>(sum / n);
}

// x rounded up when positive with a fraction, else truncated; values outside
// the int range (and NaN) are clamped so the conversion stays defined.
int RoundUpPositive(double x);

// The outline, as a triangle fan in the unit square (y down), of the pie
// slice from startAngle to endAngle (degrees clockwise from 12 o'clock):
// the centre, then one point per angle where the ray meets the square,
// including the square's corners in between. A flat list of x, y pairs.
void BuildPieSlicePolygon(float startAngle, float endAngle, std::vector<float>& points);
