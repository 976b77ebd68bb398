/*
 * Computes the technical indicators stored in a vector of bars, oldest first, and adds the bar's
 * move operations and some chart helpers for averages, rounding and pie slices. Both entry points
 * go through ComputeBar, which runs the indicator steps on one bar in a fixed order. Recursive
 * indicators take their previous value from an IndicatorState or from the preceding bar, so bars
 * must be processed in ascending order. ComputeIndicators starts that state at zero and walks the
 * whole vector. ComputeLastBarIndicators reloads it from the last bar but one, so repeated live
 * quotes do not pile up in the averages.
 */
#include "source/market/klinebar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

// Before C++17 a static constexpr array that is indexed at run time also needs this definition in
// one source file.
constexpr int KLineBar::kMaPeriods[KLineBar::kMaCount];

// The member initialisers run first, so the assignment works on a valid, empty bar.
KLineBar::KLineBar(KLineBar&& other) noexcept
{
    *this = std::move(other);
}

// Plain fields are copied through the defaulted copy assignment, so a new number field needs no
// change here. A new member that owns memory would be copied instead of moved unless it gets the
// same treatment as the texts.
KLineBar& KLineBar::operator=(KLineBar&& other) noexcept
{
    if (this == &other)
        return *this;
    // Take the owned parts out first so the copy of the rest is cheap and
    // the source is left with empty texts and tags.
    std::string movedTexts[5];
    for (int i = 0; i < 5; ++i) {
        movedTexts[i] = std::move(other.texts[i]);
        // A moved-from string is valid but its content is unspecified; clear() is what makes the
        // source reliably empty.
        other.texts[i].clear();
    }
    std::string movedNote = std::move(other.note);
    other.note.clear();
    std::vector<EventTagPreset*> movedTags = std::move(other.eventTags);
    other.eventTags.clear();
    *this = static_cast<const KLineBar&>(other);
    // This has to follow the copy above, which has just overwritten these members with the emptied
    // ones of the source.
    for (int i = 0; i < 5; ++i)
        texts[i] = std::move(movedTexts[i]);
    note = std::move(movedNote);
    eventTags = std::move(movedTags);
    return *this;
}

namespace {

// Running values carried from one bar to the next.
struct IndicatorState {
    // The RSI arrays hold value, average gain, average loss; kd holds k, d, j.
    // ComputeLastBarIndicators fills them by index, so the order must match there.
    float rsi5[3] = {};
    float rsi10[3] = {};
    float kd[3] = {};
    float macd[3] = {};  // emaFast, emaSlow, dea
    float atr14 = 0;
    float plusDm = 0;
    float minusDm = 0;
    float atr10 = 0;
};

// Moves prev towards x by the given share: x = 13, prev = 10 and factor 1/3 give 11. A period N
// corresponds to factor 2 / (N + 1).
inline float EmaStep(float x, float prev, float factor)
{
    return (x - prev) * factor + prev;
}

// With length 1 the result is just x, whatever prev holds. Callers that let length grow with the
// bar index therefore get a plain mean at first: 4, 6, 8 with lengths 1, 2, 3 give 4, 5, 6.
inline float WilderStep(float x, float prev, int length)
{
    float m = float(length);
    return (m - 1.0f) * prev / m + x / m;
}

// Includes the gap from the previous close: high 105, low 103 and a previous close of 100 give 5,
// not 2.
inline float TrueRange(const KLineBar& bar, const KLineBar& prev)
{
    float range = bar.high - bar.low;
    range = std::max(range, std::fabs(bar.high - prev.close));
    range = std::max(range, std::fabs(bar.low - prev.close));
    return range;
}

inline float WeightedPrice(const KLineBar& bar)
{
    return (bar.high + bar.low + 2.0f * bar.close) * 0.25f;
}

// Sums each window afresh instead of carrying a running total, so rounding errors do not build up
// and the newest bar can be redone at will. Without withAmount, amountMa keeps its old content.
void ComputeAverages(std::vector<KLineBar>& bars, size_t i, bool withAmount)
{
    KLineBar& bar = bars[i];
    for (int m = 0; m < KLineBar::kMaCount; ++m) {
        size_t p = size_t(KLineBar::kMaPeriods[m]);
        // Besides marking the average as not available, this keeps i + 1 - p below from wrapping
        // around, as both are unsigned.
        if (i + 1 < p) {
            bar.ma[m] = 0;
            bar.volumeMa[m] = 0;
            if (withAmount)
                bar.amountMa[m] = 0;
            continue;
        }
        float closeSum = 0;
        float volumeSum = 0;
        double amountSum = 0;
        for (size_t j = i + 1 - p; j <= i; ++j) {
            closeSum += bars[j].close;
            volumeSum += float(bars[j].volume);
            amountSum += bars[j].amount;
        }
        bar.ma[m] = closeSum / float(p);
        bar.volumeMa[m] = volumeSum / float(p);
        if (withAmount)
            bar.amountMa[m] = float(amountSum / double(p));
    }
    // Before the 20th bar there is no 20-bar average to compare with.
    float ma20 = bar.ma[2];
    // Distance of the close from the 20-bar average in percent: close 105 against an average of
    // 100 gives 5.
    bar.bias = ma20 != 0.0f ? (bar.close - ma20) / ma20 * 100.0f : 0.0f;
}

// Compares the close with the closes of up to three preceding bars. A close inside their range
// keeps the previous trend: after 11, 12, 13 a close of 14 gives 1, while 12 inherits the trend of
// the bar before.
void ComputeTrend(std::vector<KLineBar>& bars, size_t i)
{
    KLineBar& bar = bars[i];
    if (i < 1) {
        bar.trend = 0;
        return;
    }
    float lowest = 99999.0f;
    float highest = -99999.0f;
    for (size_t back = 1; back <= 3 && back <= i; ++back) {
        float c = bars[i - back].close;
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    if (bar.close > highest)
        bar.trend = 1;
    else if (bar.close < lowest)
        bar.trend = -1;
    else
        bar.trend = bars[i - 1].trend;
}

// Works in three stages: bars before index n get zeros, bar n takes a seed straight from the
// closes, and later bars smooth the gain and loss kept in state. out and state share one order
// (value, gain, loss).
void ComputeRsi(std::vector<KLineBar>& bars, size_t i, int n, float state[3], float* out[3])
{
    size_t count = bars.size();
    float rsi = 0, gain = 0, loss = 0;
    if (count >= size_t(n) + 1 && i >= size_t(n)) {
        if (i == size_t(n)) {
            // The first value counts the changes into bars 1 .. n - 1 only.
            float up = 0, down = 0;
            for (size_t j = 1; j < size_t(n); ++j) {
                float change = bars[j].close - bars[j - 1].close;
                if (change > 0)
                    up += change;
                else
                    down += change;
            }
            gain = up / float(n);
            loss = std::fabs(down) / float(n);
        } else {
            // A move counts as either gain or loss and the other side gets 0, so both averages
            // decay on bars that do not feed them.
            float change = bars[i].close - bars[i - 1].close;
            float g = change > 0 ? change : 0.0f;
            float l = change < 0 ? -change : 0.0f;
            float factor = 1.0f / float(n);
            gain = EmaStep(g, state[1], factor);
            loss = EmaStep(l, state[2], factor);
        }
        // Gain 3 and loss 1 give 75. With no movement at all the quotient would be 0 / 0, so the
        // result is set to 0.
        rsi = gain + loss > 0 ? gain / (gain + loss) * 100.0f : 0.0f;
    }
    *out[0] = rsi;
    *out[1] = gain;
    *out[2] = loss;
    state[0] = rsi;
    state[1] = gain;
    state[2] = loss;
}

// Places the close within the high-low range of the last 9 bars, then smooths that position twice,
// into k and d.
void ComputeKd(std::vector<KLineBar>& bars, size_t i, float state[3])
{
    KLineBar& bar = bars[i];
    if (bars.size() < 9 || i + 1 < 9) {
        bar.k = bar.d = bar.j = 0;
    } else {
        // The eight bars before index 8 left zeros in state; the first real value starts from the
        // midpoint 50 instead.
        float prevK = i == 8 ? 50.0f : state[0];
        float prevD = i == 8 ? 50.0f : state[1];
        float highest = 0.0f;
        float lowest = 9999999.0f;
        for (size_t j = i - 8; j <= i; ++j) {
            highest = std::max(highest, bars[j].high);
            lowest = std::min(lowest, bars[j].low);
        }
        // Nine bars with one single price have no range to divide by.
        float rsv = highest != lowest ? (bar.close - lowest) / (highest - lowest) * 100.0f : 0.0f;
        // With rsv 80 on the first real bar, k becomes 60, d about 53.3 and j about 73.3.
        bar.k = EmaStep(rsv, prevK, 1.0f / 3.0f);
        bar.d = EmaStep(bar.k, prevD, 1.0f / 3.0f);
        bar.j = 3.0f * bar.k - 2.0f * bar.d;
    }
    state[0] = bar.k;
    state[1] = bar.d;
    state[2] = bar.j;
}

void ComputeMacd(std::vector<KLineBar>& bars, size_t i, float state[3])
{
    KLineBar& bar = bars[i];
    float p = WeightedPrice(bar);
    // The first bar seeds both averages with its own price, so difference, dea and histogram all
    // start at 0.
    float prevFast = i == 0 ? p : state[0];
    float prevSlow = i == 0 ? p : state[1];
    // The factors 2/13, 2/27 and 2/10 stand for periods of 12, 26 and 9 bars.
    float fast = EmaStep(p, prevFast, 2.0f / 13.0f);
    float slow = EmaStep(p, prevSlow, 2.0f / 27.0f);
    float difference = fast - slow;
    float dea = EmaStep(difference, state[2], 2.0f / 10.0f);
    bar.emaFast = fast;
    bar.emaSlow = slow;
    bar.deaState = dea;
    bar.dea = dea;
    bar.macdHist = difference - dea;
    state[0] = fast;
    state[1] = slow;
    state[2] = dea;
}

// Bands at one and two standard deviations around the 20-bar mean of the closes. The squares are
// divided by 20, not 19, which makes it the population deviation.
void ComputeBollinger(std::vector<KLineBar>& bars, size_t i)
{
    KLineBar& bar = bars[i];
    if (bars.size() < 20 || i + 1 < 20) {
        bar.bollUpper1 = bar.bollLower1 = bar.bollUpper2 = bar.bollLower2 = 0;
        return;
    }
    float sum = 0;
    for (size_t j = i - 19; j <= i; ++j)
        sum += bars[j].close;
    float mean = sum / 20.0f;
    float squares = 0;
    for (size_t j = i - 19; j <= i; ++j) {
        float diff = bars[j].close - mean;
        squares += diff * diff;
    }
    float variance = squares / 20.0f;
    float sd = float(std::sqrt(double(variance)));
    bar.bollUpper1 = mean + sd;
    bar.bollLower1 = mean - sd;
    bar.bollUpper2 = mean + sd * 2.0f;
    bar.bollLower2 = mean - sd * 2.0f;
}

void ComputeDmi(std::vector<KLineBar>& bars, size_t i, IndicatorState& s)
{
    KLineBar& bar = bars[i];
    if (i == 0) {
        bar.atr14 = 0;
        bar.plusDm14 = 0;
        bar.minusDm14 = 0;
    } else {
        const KLineBar& prev = bars[i - 1];
        // Growing from 1 to 14, the length makes the averages plain means until 14 changes exist,
        // so the zeros in the state carry no weight.
        int length = int(std::min<size_t>(14, i));
        bar.atr14 = WilderStep(TrueRange(bar, prev), s.atr14, length);
        float up = bar.high - prev.high;
        float down = prev.low - bar.low;
        // Only the larger of the two moves counts: up 3 and down 1 give plusDm 3 and minusDm 0.
        // Equal moves, or a bar inside its predecessor's range, give 0 for both.
        float plusDm = up > down && up > 0 ? up : 0.0f;
        float minusDm = down > up && down > 0 ? down : 0.0f;
        bar.plusDm14 = WilderStep(plusDm, s.plusDm, length);
        bar.minusDm14 = WilderStep(minusDm, s.minusDm, length);
    }
    if (bar.atr14 != 0.0f) {
        bar.plusDi = bar.plusDm14 != 0.0f ? bar.plusDm14 / bar.atr14 * 100.0f : 0.0f;
        bar.minusDi = bar.minusDm14 != 0.0f ? bar.minusDm14 / bar.atr14 * 100.0f : 0.0f;
        float sum = bar.plusDi + bar.minusDi;
        // plusDi 30 and minusDi 10 give 20 / 40, that is 50.
        float dx = sum != 0.0f ? std::fabs(bar.plusDi - bar.minusDi) / sum * 100.0f : 0.0f;
        bar.adx = i == 0 ? dx : WilderStep(dx, bars[i - 1].adx, int(std::min<size_t>(14, i)));
    }
    s.atr14 = bar.atr14;
    s.plusDm = bar.plusDm14;
    s.minusDm = bar.minusDm14;
}

// Mean of amount * 100000 / volume over the last 22 bars, weighted by the chosen field: 100 with
// weight 1 and 104 with weight 3 give 103. The caller must ensure i >= 21, or the unsigned start
// index wraps around.
float CostLine(const std::vector<KLineBar>& bars, size_t i, int32_t KLineBar::*weight)
{
    int64_t sumWeights = 0;
    double total = 0;
    for (size_t j = i - 21; j <= i; ++j) {
        const KLineBar& bar = bars[j];
        // Skipping the bar before its weight is added keeps it out of the divisor too, and avoids
        // dividing by zero.
        if (bar.volume <= 0)
            continue;
        sumWeights += bar.*weight;
        total += double(bar.*weight) * bar.amount * 100000.0 / double(bar.volume);
    }
    return sumWeights > 0 ? float(total / double(sumWeights)) : 0.0f;
}

void ComputeCostLines(std::vector<KLineBar>& bars, size_t i)
{
    KLineBar& bar = bars[i];
    if (i + 1 < 22) {
        bar.costLine1 = bar.costLine2 = bar.costLine3 = 0;
        return;
    }
    bar.costLine1 = CostLine(bars, i, &KLineBar::costWeight1);
    // A zero costWeight2 on this bar carries the previous line value forward, so the line runs on
    // level instead of being recomputed.
    bar.costLine2 = bar.costWeight2 == 0 ? bars[i - 1].costLine2 : CostLine(bars, i, &KLineBar::costWeight2);
    bar.costLine3 = CostLine(bars, i, &KLineBar::costWeight3);
}

// Same scheme as atr14 with the length capped at 10. It must run before ComputeChannels, which
// takes its widths from bar.atr10.
void ComputeAtr10(std::vector<KLineBar>& bars, size_t i, IndicatorState& s)
{
    KLineBar& bar = bars[i];
    bar.atr10 = i == 0 ? 0.0f : WilderStep(TrueRange(bar, bars[i - 1]), s.atr10, int(std::min<size_t>(10, i)));
    s.atr10 = bar.atr10;
}

void ComputeChannels(std::vector<KLineBar>& bars, size_t i, bool wholePass)
{
    KLineBar& bar = bars[i];
    if (i == 0) {
        bar.chan1Upper = bar.chan1Mid = bar.chan1Lower = 0;
        bar.chan2Upper = bar.chan2Mid = bar.chan2Lower = 0;
        // A rebuild starts the average afresh rather than from a value left
        // by the bars this vector held before.
        if (wholePass)
            bar.chanEma = 0;
        return;
    }
    float price = WeightedPrice(bar);
    float widths[2] = {bar.atr10, 2.0f * bar.atr10};
    float* outputs[2][3] = {{&bar.chan1Upper, &bar.chan1Mid, &bar.chan1Lower},
                            {&bar.chan2Upper, &bar.chan2Mid, &bar.chan2Lower}};
    for (int c = 0; c < 2; ++c) {
        KLineBar& prevBar = bars[i - 1];
        float prev = prevBar.chanEma;
        // Written as a negation so that NaN restarts the average as well as 0 does.
        if (!(prev > 0)) {
            prev = price;
            // Stored in the predecessor so that the second pass of this loop starts from the same
            // value as the first and both channels share one middle line.
            prevBar.chanEma = price;
        }
        // The factor is 2/11, a period of 10 bars. A middle of 100 with atr10 = 2 gives 102 and 98
        // for the first channel, 104 and 96 for the second.
        float mid = EmaStep(price, prev, 0.18181819f);
        bar.chanEma = mid;
        *outputs[c][0] = mid + widths[c];
        *outputs[c][1] = mid;
        *outputs[c][2] = mid - widths[c];
    }
}

// Carries direction, stop, extreme price and acceleration from the preceding bar; these live in
// the bars and not in IndicatorState.
void ComputeSar(std::vector<KLineBar>& bars, size_t i)
{
    if (bars.size() < 2)
        return;
    // Both of the first two indices land here and fill bar 1. The start is downward only if high
    // and low both fell; the stop then sits at the first bar's high.
    if (i <= 1) {
        const KLineBar& first = bars[0];
        KLineBar& second = bars[1];
        if (second.high < first.high && second.low < first.low) {
            second.sarDir = -1;
            second.sar = first.high;
            second.sarEp = first.low;
        } else {
            second.sarDir = 1;
            second.sar = first.low;
            second.sarEp = first.high;
        }
        return;
    }
    const KLineBar& prev = bars[i - 1];
    const KLineBar& prev2 = bars[i - 2];
    KLineBar& bar = bars[i];
    int dir = prev.sarDir;
    float sar = float(prev.sar);
    float ep = prev.sarEp;
    float af = prev.sarAf;
    float next;
    if (dir > 0) {
        // A new high speeds the stop up: sar 100, ep 110, af 0.04 and a previous high of 112 give
        // ep 112, af 0.06 and a next stop of 100.72.
        if (prev.high > ep) {
            ep = prev.high;
            af = std::min(0.2f, af + 0.02f);
        }
        next = (ep - sar) * af + sar;
        // The stop may not rise above the lows of the two preceding bars.
        next = std::min(next, std::min(prev.low, prev2.low));
        // The low went through the stop, so the direction turns: the stop jumps to the old extreme
        // and the acceleration starts again. A low that merely touches the stop does not turn it.
        if (next > bar.low) {
            dir = -1;
            next = ep;
            af = 0.02f;
            ep = bar.low;
        }
    } else {
        // Mirror image of the rising case, with lows as the extreme and the two preceding highs as
        // the limit.
        if (prev.low < ep) {
            ep = prev.low;
            af = std::min(0.2f, af + 0.02f);
        }
        next = (ep - sar) * af + sar;
        next = std::max(next, std::max(prev.high, prev2.high));
        if (bar.high > next) {
            dir = 1;
            next = ep;
            af = 0.02f;
            ep = bar.high;
        }
    }
    bar.sar = double(next);
    bar.sarDir = dir;
    bar.sarEp = ep;
    bar.sarAf = af;
    // Assigned rather than only set: the newest bar is recomputed on every
    // live quote, and a reversal that a later quote undoes must not stay marked.
    bar.sarFlip = dir != prev.sarDir;
}

void ComputeBar(std::vector<KLineBar>& bars, size_t i, IndicatorState& s, bool wholePass)
{
    KLineBar& bar = bars[i];
    ComputeAverages(bars, i, wholePass);
    ComputeTrend(bars, i);
    // The length is 23 from the second bar on, so the first close fades out slowly: 100 followed
    // by 123 gives 101.
    bar.smoothClose = i == 0 ? bar.close : WilderStep(bar.close, bars[i - 1].smoothClose, 23);
    float* rsi5[3] = {&bar.rsi5, &bar.rsi5Gain, &bar.rsi5Loss};
    ComputeRsi(bars, i, 5, s.rsi5, rsi5);
    float* rsi10[3] = {&bar.rsi10, &bar.rsi10Gain, &bar.rsi10Loss};
    ComputeRsi(bars, i, 10, s.rsi10, rsi10);
    ComputeKd(bars, i, s.kd);
    ComputeMacd(bars, i, s.macd);
    ComputeBollinger(bars, i);
    ComputeDmi(bars, i, s);
    ComputeCostLines(bars, i);
    ComputeAtr10(bars, i, s);
    ComputeChannels(bars, i, wholePass);
    ComputeSar(bars, i);
}

} // namespace

// Needs one pass only, because each bar uses results that the pass has already written to earlier
// bars.
int ComputeIndicators(std::vector<KLineBar>& bars)
{
    int count = int(bars.size());
    if (count < 2)
        return count;
    IndicatorState state;
    for (size_t i = 0; i < bars.size(); ++i)
        ComputeBar(bars, i, state, true);
    return count;
}

// Requires finished results in the last bar but one. Since those are only read into a fresh state,
// a later quote for the same bar starts from the same point.
int ComputeLastBarIndicators(std::vector<KLineBar>& bars)
{
    int count = int(bars.size());
    if (count < 2)
        return count;
    const KLineBar& prev = bars[bars.size() - 2];
    IndicatorState state;
    state.rsi5[0] = prev.rsi5;
    state.rsi5[1] = prev.rsi5Gain;
    state.rsi5[2] = prev.rsi5Loss;
    state.rsi10[0] = prev.rsi10;
    state.rsi10[1] = prev.rsi10Gain;
    state.rsi10[2] = prev.rsi10Loss;
    state.kd[0] = prev.k;
    state.kd[1] = prev.d;
    state.kd[2] = prev.j;
    state.macd[0] = prev.emaFast;
    state.macd[1] = prev.emaSlow;
    state.macd[2] = prev.deaState;
    state.atr14 = prev.atr14;
    state.plusDm = prev.plusDm14;
    state.minusDm = prev.minusDm14;
    state.atr10 = prev.atr10;
    ComputeBar(bars, bars.size() - 1, state, false);
    return count;
}

// Element 0 of a window of n = 3 affects result 2 first. The results must not share storage with
// the values when n > 1, because the next window reads the position just written.
void MovingAverage(const float* values, float* results, int count, int stride, int n)
{
    if (!values || !results || count <= 0 || n <= 0 || stride <= 0)
        return;
    const auto* in = reinterpret_cast<const unsigned char*>(values);
    auto* out = reinterpret_cast<unsigned char*>(results);
    auto at = [&](int index) {
        float v;
        // Copying the bytes lets the stride be any positive number, without float alignment.
        std::memcpy(&v, in + size_t(index) * size_t(stride), sizeof v);
        return v;
    };
    for (int s = 0; s < count; ++s) {
        // Compared as a difference because s + n could overflow for a huge n.
        if (n > count - s)
            break;  // the window runs past the end: nothing to write from here on
        float sum = 0;
        bool allPositive = true;
        for (int t = s; t < s + n; ++t) {
            float v = at(t);
            if (!(v > 0))
                allPositive = false;
            sum += v;
        }
        // A window with a zero, negative or NaN value writes nothing, so callers should preset the
        // results.
        if (!allPositive)
            continue;
        float mean = sum / float(n);
        std::memcpy(out + size_t(s + n - 1) * size_t(stride), &mean, sizeof mean);
    }
}

// 2.1 gives 3, -2.7 gives -2 and 3.0 stays 3. The range checks come first because converting an
// out-of-range double to int is undefined.
int RoundUpPositive(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double kMax = double(std::numeric_limits<int>::max());
    constexpr double kMin = double(std::numeric_limits<int>::min());
    if (x >= kMax)
        return std::numeric_limits<int>::max();
    if (x <= kMin)
        return std::numeric_limits<int>::min();
    double whole = std::trunc(x);
    if (x > 0 && float(x - whole) > 0.0f && whole + 1.0 <= kMax)
        return int(whole + 1.0);
    return int(whole);
}

void BuildPieSlicePolygon(float startAngle, float endAngle, std::vector<float>& points)
{
    points.clear();
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    // A slice across 12 o'clock is unrolled: 350 to 20 becomes 350 to 380. This is why the corner
    // list goes on past 360.
    if (startAngle > endAngle)
        endAngle += 360.0f;
    std::vector<float> angles = {startAngle, endAngle};
    static const float kCorners[] = {45, 135, 225, 315, 405, 495, 585, 675};
    for (float corner : kCorners)
        if (corner >= startAngle && corner <= endAngle)
            angles.push_back(corner);
    std::sort(angles.begin(), angles.end());
    // A slice that starts or ends exactly on a corner would otherwise get that point twice.
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());

    points.push_back(0.5f);
    points.push_back(0.5f);
    const float kPi = 3.14159265358979323846f;
    // Rays through a corner land a rounding step outside one edge or the
    // other; the slack keeps the corner on the first edge tested.
    const float kSlack = 1e-5f;
    auto inRange = [&](float v) { return v >= -kSlack && v <= 1.0f + kSlack; };
    auto clamp01 = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    for (float a : angles) {
        // Cosine and sine measure from 3 o'clock, so 12 o'clock becomes -90; with y pointing down,
        // growing angles run clockwise.
        float theta = a - 90.0f;
        if (theta < 0)
            theta += 360.0f;
        else if (theta >= 360.0f)
            theta -= 360.0f;
        float radians = theta * kPi / 180.0f;
        float c = std::cos(radians);
        float s = std::sin(radians);
        struct Edge {
            float component;  // the direction component that reaches the edge
            float target;     // -0.5 towards 0, +0.5 towards 1
            bool vertical;    // the edge is x = const
        };
        // The edges are tested in the order top, right, bottom, left.
        const Edge edges[4] = {{s, -0.5f, false}, {c, 0.5f, true}, {s, 0.5f, false}, {c, -0.5f, true}};
        for (const Edge& edge : edges) {
            if (edge.component == 0.0f)
                continue;
            // The length along the ray to the edge's line; a negative one lies behind the centre.
            // Angle 90 gives c = 1, so the right edge is met at t = 0.5, the point (1, 0.5).
            float t = edge.target / edge.component;
            if (t < 0.0f || t > 1.0f)
                continue;
            float x = 0.5f + t * c;
            float y = 0.5f + t * s;
            float along = edge.vertical ? y : x;
            if (!inRange(along))
                continue;
            points.push_back(clamp01(x));
            points.push_back(clamp01(y));
            // One point per angle: a corner lies on two edges and would be added twice without
            // this.
            break;
        }
    }
}
