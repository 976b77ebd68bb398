// The chart bar and its indicator passes: pinned values, the last-bar pass
// against the whole pass, reference values from an independent script, and
// the stand-alone helpers.
#include "source/market/klinebar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pairs a field's name with a pointer to that member, so one table serves two uses: comparing two
// bars field by field, and matching the reference script's columns by name.
struct FloatField {
    const char* name;
    float KLineBar::*member;
};

// Every computed f32 field except the moving averages (arrays, listed apart).
const FloatField kFloatFields[] = {
    {"bias", &KLineBar::bias},          {"smoothClose", &KLineBar::smoothClose},
    {"emaFast", &KLineBar::emaFast},    {"emaSlow", &KLineBar::emaSlow},
    {"deaState", &KLineBar::deaState},  {"dea", &KLineBar::dea},
    {"macdHist", &KLineBar::macdHist},  {"rsi5", &KLineBar::rsi5},
    {"rsi5Gain", &KLineBar::rsi5Gain},  {"rsi5Loss", &KLineBar::rsi5Loss},
    {"rsi10", &KLineBar::rsi10},        {"rsi10Gain", &KLineBar::rsi10Gain},
    {"rsi10Loss", &KLineBar::rsi10Loss}, {"k", &KLineBar::k},
    {"d", &KLineBar::d},                {"j", &KLineBar::j},
    {"bollUpper1", &KLineBar::bollUpper1}, {"bollLower1", &KLineBar::bollLower1},
    {"bollUpper2", &KLineBar::bollUpper2}, {"bollLower2", &KLineBar::bollLower2},
    {"atr10", &KLineBar::atr10},        {"chan1Upper", &KLineBar::chan1Upper},
    {"chan1Mid", &KLineBar::chan1Mid},  {"chan1Lower", &KLineBar::chan1Lower},
    {"chan2Upper", &KLineBar::chan2Upper}, {"chan2Mid", &KLineBar::chan2Mid},
    {"chan2Lower", &KLineBar::chan2Lower}, {"chanEma", &KLineBar::chanEma},
    {"atr14", &KLineBar::atr14},        {"plusDm14", &KLineBar::plusDm14},
    {"minusDm14", &KLineBar::minusDm14}, {"plusDi", &KLineBar::plusDi},
    {"minusDi", &KLineBar::minusDi},    {"adx", &KLineBar::adx},
    {"costLine1", &KLineBar::costLine1}, {"costLine2", &KLineBar::costLine2},
    {"costLine3", &KLineBar::costLine3}, {"sarEp", &KLineBar::sarEp},
    {"sarAf", &KLineBar::sarAf},
};

// The indicator fields stay as a new bar has them. The amount is plain volume times close; tests
// that need another scale, such as the cost lines, overwrite it.
KLineBar MakeBar(float open, float high, float low, float close, int volume = 1000)
{
    KLineBar bar;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = volume;
    // Widening the volume first keeps the product in double; int times float would be rounded to
    // float before it was stored.
    bar.amount = double(volume) * close;
    return bar;
}

// A random walk with every field the passes read.
std::vector<KLineBar> RandomBars(size_t count, unsigned seed)
{
    // The same seed gives the same series within one build, so the seed and length in a failure
    // message are enough to repeat it.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> step(-0.04f, 0.04f);
    std::uniform_real_distribution<float> wick(0.0f, 0.02f);
    // The range includes 0, so some series hold bars without volume, which the cost lines have to
    // leave out.
    std::uniform_int_distribution<int> volume(0, 40000);
    // A weight of 0 is drawn as often as the others, so the passes also meet bars whose cost line
    // repeats the one before.
    std::uniform_int_distribution<int> weight(0, 3);
    std::vector<KLineBar> bars;
    float price = 50.0f;
    for (size_t i = 0; i < count; ++i) {
        float open = price;
        // The floor of 1 keeps prices positive however long the walk falls; moving averages and
        // the bias depend on that.
        price = std::max(1.0f, price * (1.0f + step(rng)));
        // The wicks only widen the bar, so low <= open, close <= high holds for each bar. The
        // order in which the arguments draw from the generator is up to the compiler, so tests
        // should compare results within a series and not pin its values.
        KLineBar bar = MakeBar(open, std::max(open, price) * (1 + wick(rng)),
                               std::min(open, price) * (1 - wick(rng)), price, volume(rng));
        bar.costWeight1 = weight(rng) * 100;
        bar.costWeight2 = weight(rng) * 100;
        bar.costWeight3 = weight(rng) * 100;
        bars.push_back(bar);
    }
    return bars;
}

// Compares with exact equality, not a tolerance: both passes must do the same arithmetic in the
// same order, down to the last bit. The amount averages are left out because the last-bar pass
// does not write them.
void ExpectSameIndicators(const KLineBar& a, const KLineBar& b, const std::string& where)
{
    for (const FloatField& field : kFloatFields)
        EXPECT_EQ(a.*field.member, b.*field.member) << where << " " << field.name;
    for (int m = 0; m < KLineBar::kMaCount; ++m) {
        EXPECT_EQ(a.ma[m], b.ma[m]) << where << " ma" << m;
        EXPECT_EQ(a.volumeMa[m], b.volumeMa[m]) << where << " volumeMa" << m;
    }
    EXPECT_EQ(a.trend, b.trend) << where;
    EXPECT_EQ(a.sar, b.sar) << where;
    EXPECT_EQ(a.sarDir, b.sarDir) << where;
    EXPECT_EQ(a.sarFlip, b.sarFlip) << where;
}

TEST(KLineBarRecordTest, NewCopiedAndMovedBars)
{
    KLineBar fresh;
    EXPECT_TRUE(fresh.texts[0].empty() && fresh.note.empty() && fresh.eventTags.empty());
    EXPECT_EQ(fresh.close, 0.0f);
    EXPECT_EQ(fresh.sar, 0.0);
    EXPECT_FALSE(fresh.sarFlip);

    // Only the pointer value is stored and compared, so an invented address is enough to show that
    // copies share the tag records and do not clone them.
    auto* tag = reinterpret_cast<EventTagPreset*>(0x1000);  // never dereferenced
    KLineBar source = MakeBar(1, 2, 0.5f, 1.5f);
    source.texts[0] = "20250102";
    source.texts[4] = "2025/01/02";
    source.note = "note";
    source.eventTags.push_back(tag);
    source.instCounts[5] = 7;

    KLineBar copy = source;
    EXPECT_EQ(copy.texts[0], "20250102");
    EXPECT_EQ(copy.eventTags, source.eventTags);  // the same tag records, shared
    EXPECT_EQ(source.note, "note");

    KLineBar moved = std::move(source);
    EXPECT_EQ(moved.texts[4], "2025/01/02");
    EXPECT_EQ(moved.note, "note");
    ASSERT_EQ(moved.eventTags.size(), 1u);
    EXPECT_EQ(moved.instCounts[5], 7);
    EXPECT_EQ(moved.close, 1.5f);
    // The source keeps its numbers but loses its texts and tags.
    EXPECT_TRUE(source.texts[0].empty() && source.texts[4].empty() && source.note.empty());
    EXPECT_TRUE(source.eventTags.empty());
    EXPECT_EQ(source.close, 1.5f);

    // The row holds a whole bar and two values, so copying it must carry the bar's texts along as
    // well.
    KLineBarRow row{copy, 3, 4};
    KLineBarRow rowCopy = row;
    EXPECT_EQ(rowCopy.bar.texts[0], "20250102");
    EXPECT_EQ(rowCopy.value2, 4);
}

TEST(KLineBarIndicatorsTest, FewerThanTwoBarsAreLeftAlone)
{
    std::vector<KLineBar> none;
    EXPECT_EQ(ComputeIndicators(none), 0);
    EXPECT_EQ(ComputeLastBarIndicators(none), 0);
    std::vector<KLineBar> one = {MakeBar(10, 11, 9, 10.5f)};
    // A marker no pass would produce here: if the lone bar were processed, 42 would be
    // overwritten, while a 0 could not tell "skipped" from "computed as 0".
    one[0].rsi5 = 42;
    // The return value is the number of bars handed in, even when nothing was computed.
    EXPECT_EQ(ComputeIndicators(one), 1);
    EXPECT_EQ(ComputeLastBarIndicators(one), 1);
    EXPECT_EQ(one[0].rsi5, 42.0f);
    EXPECT_EQ(one[0].smoothClose, 0.0f);
}

// The true range reaches back to the close before across a gap, up or down:
// the second bar's first average true range is its true range.
TEST(KLineBarIndicatorsTest, TrueRangeSpansAGapFromTheCloseBefore)
{
    // The expected range is the largest of high - low, |high - previous close| and |low - previous
    // close|. Gap up: max(2, 5, 3) = 5. Gap down: max(2, 6, 8) = 8. For the wide bar, 9 from its
    // own range loses to 20 - 10 = 10.
    struct Case {
        const char* name;
        float previousClose;
        float high;
        float low;
        float range;
    } cases[] = {
        {"inside the close before", 11, 12, 10, 2},
        {"gap up", 10, 15, 13, 5},
        {"gap down", 20, 14, 12, 8},
        {"gap down, wide bar", 20, 19, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first bar's high and low are only filler around its close; the expected range uses
        // nothing of that bar but the close.
        std::vector<KLineBar> bars = {MakeBar(c.previousClose, c.previousClose + 1, c.previousClose - 1, c.previousClose),
                                      MakeBar(c.low, c.high, c.low, c.high)};
        EXPECT_EQ(ComputeIndicators(bars), 2);
        // With a single true range available, both periods average over one value and so must
        // agree.
        EXPECT_FLOAT_EQ(bars[1].atr14, c.range);
        EXPECT_FLOAT_EQ(bars[1].atr10, c.range);
    }
}

TEST(KLineBarIndicatorsTest, TwoBars)
{
    std::vector<KLineBar> bars = {MakeBar(10, 12, 9, 11), MakeBar(11, 13, 10, 12.5f)};
    EXPECT_EQ(ComputeIndicators(bars), 2);
    const KLineBar& b = bars[1];
    // From here to the cost line, each indicator needs more bars than the two given and must read
    // exactly 0, not a value from a partial window.
    EXPECT_EQ(b.ma[0], 0.0f);
    EXPECT_EQ(b.rsi5, 0.0f);
    EXPECT_EQ(b.k, 0.0f);
    EXPECT_EQ(b.bollUpper1, 0.0f);
    EXPECT_EQ(b.costLine1, 0.0f);
    // min(14, 1) = 1: the first average true range is the true range itself.
    EXPECT_FLOAT_EQ(b.atr14, 3.0f);
    // The range is max(13 - 10, |13 - 11|, |10 - 11|) = 3.
    EXPECT_FLOAT_EQ(b.atr10, 3.0f);
    // Bar 1 makes a higher high and a higher low: rising, seeded from bar 0.
    EXPECT_EQ(b.sarDir, 1);
    // The seed comes from bar 0 alone: its low, 9, is the stop and its high, 12, the extreme
    // point. Bar 1's own high of 13 is not taken in yet.
    EXPECT_EQ(b.sar, 9.0);
    EXPECT_EQ(b.sarEp, 12.0f);
    EXPECT_EQ(bars[0].sarDir, 0);
    EXPECT_EQ(bars[0].sar, 0.0);
    EXPECT_EQ(bars[1].trend, 1);
    // The smoothed close has no earlier value to build on at bar 0, so it starts at that bar's
    // close.
    EXPECT_EQ(bars[0].smoothClose, 11.0f);
}

// The mirror of the rising seed: bar 1 has a lower high and a lower low, so the stop is bar 0's
// high, 12, and the extreme point its low, 9. It runs the last-bar pass, which must be able to
// seed a two-bar series by itself.
TEST(KLineBarIndicatorsTest, SarSeedFalling)
{
    std::vector<KLineBar> bars = {MakeBar(10, 12, 9, 11), MakeBar(10, 11, 8, 9)};
    ComputeLastBarIndicators(bars);
    EXPECT_EQ(bars[1].sarDir, -1);
    EXPECT_EQ(bars[1].sar, 12.0);
    EXPECT_EQ(bars[1].sarEp, 9.0f);
    EXPECT_EQ(bars[1].sarAf, 0.0f);  // the seed leaves the factor of a new bar
}

// Six bars give five changes of +1, but the first average sums only four of them and still divides
// by 5: 4 / 5 = 0.8, not 1. Later averages build on this value, so "correcting" it would shift the
// whole line.
TEST(KLineBarIndicatorsTest, FirstRsiCountsOneChangeFewer)
{
    std::vector<KLineBar> bars;
    for (int i = 0; i < 6; ++i)
        bars.push_back(MakeBar(10.0f + i, 11.0f + i, 9.0f + i, 10.0f + i));
    ComputeIndicators(bars);
    EXPECT_FLOAT_EQ(bars[5].rsi5Gain, 0.8f);
    EXPECT_EQ(bars[5].rsi5Loss, 0.0f);
    // With no losses the ratio of gain to loss has no finite value; the result is 100 whatever the
    // size of the gain.
    EXPECT_EQ(bars[5].rsi5, 100.0f);
    EXPECT_EQ(bars[4].rsi5, 0.0f);
    EXPECT_EQ(bars[5].rsi10, 0.0f);  // not enough bars for RSI 10
}

// Pins the first K, D and J, which come at the ninth bar. Flat: K = 33.33, D = 44.44, J = 3 *
// 33.33 - 2 * 44.44 = 11.11. Rising: K = 66.67, D = 55.56, J = 88.89.
TEST(KLineBarIndicatorsTest, KdStartsFromFifty)
{
    struct Case {
        const char* name;
        float highStep;  // 0: every bar the same
        float expectedK;
        float expectedD;
    };
    // Flat window: RSV 0, so K = 50 * 2/3 and D = 50 + (K - 50) / 3.
    // Rising window with the close at the top: RSV 100.
    const Case cases[] = {
        {"flat", 0.0f, 100.0f / 3.0f, 50.0f - 50.0f / 9.0f},
        {"close at the high", 1.0f, 50.0f + 50.0f / 3.0f, 50.0f + 50.0f / 9.0f},
    };
    for (const Case& c : cases) {
        std::vector<KLineBar> bars;
        for (int i = 0; i < 9; ++i) {
            float level = 10.0f + c.highStep * i;
            // In the flat case the low equals the high, so the window's range is 0 and the usual
            // division by it is impossible. In the rising case the window runs from 9 to 18 and
            // the last close is 18.
            bars.push_back(MakeBar(level, level, c.highStep == 0 ? level : level - 1, level));
        }
        ComputeIndicators(bars);
        EXPECT_EQ(bars[7].k, 0.0f) << c.name;
        EXPECT_NEAR(bars[8].k, c.expectedK, 1e-4) << c.name;
        EXPECT_NEAR(bars[8].d, c.expectedD, 1e-4) << c.name;
        // The tolerance is wider because J multiplies the errors of K and D by 3 and 2.
        EXPECT_NEAR(bars[8].j, 3 * c.expectedK - 2 * c.expectedD, 1e-3) << c.name;
    }
}

TEST(KLineBarIndicatorsTest, ChannelMiddleStartsAtWeightedPrice)
{
    std::vector<KLineBar> bars = {MakeBar(10, 12, 9, 11), MakeBar(11, 14, 10, 13)};
    bars[0].chanEma = 0;
    ComputeIndicators(bars);
    // High and low count once and the close twice: (14 + 10 + 26) / 4 = 12.5.
    float weighted = (14.0f + 10.0f + 2.0f * 13.0f) * 0.25f;
    EXPECT_EQ(bars[1].chan1Mid, weighted);
    EXPECT_EQ(bars[1].chan2Mid, weighted);
    // The running average is kept on bar 0, not on the newest bar, so bar 0 carries state for the
    // whole series and must not be dropped or replaced between passes.
    EXPECT_EQ(bars[0].chanEma, weighted);
    // The channels share a middle and differ in width: one average true range for the first, two
    // for the second. Here the range is 4, which gives 16.5 above and 4.5 below.
    EXPECT_EQ(bars[1].chan1Upper, weighted + bars[1].atr10);
    EXPECT_EQ(bars[1].chan2Lower, weighted - 2 * bars[1].atr10);
    EXPECT_EQ(bars[0].chan1Mid, 0.0f);

    // A rebuild after the bars changed starts the average afresh.
    bars[1] = MakeBar(11, 16, 10, 15);
    // Bar 0 still holds 12.5 from the first pass. The whole pass must ignore it; a middle of
    // exactly 14 shows that nothing of the old average was blended in.
    ComputeIndicators(bars);
    EXPECT_EQ(bars[1].chan1Mid, (16.0f + 10.0f + 30.0f) * 0.25f);
}

// Each line is a mean of price per bar, amount * 100000 / volume, weighted by that line's own
// weights. The first value appears at bar 21.
TEST(KLineBarIndicatorsTest, CostLines)
{
    std::vector<KLineBar> bars;
    for (int i = 0; i < 23; ++i) {
        KLineBar bar = MakeBar(10, 11, 9, 10, 100);
        bar.amount = 0.02;  // 0.02 * 100000 / 100 = 20 per bar
        bar.costWeight1 = 1;
        bar.costWeight2 = 1;
        bar.costWeight3 = 2;
        bars.push_back(bar);
    }
    bars[22].amount = 0.04;       // 40 for the newest bar
    bars[22].costWeight2 = 0;     // repeats the previous bar's line
    bars[22].costWeight3 = 0;
    bars[1].volume = 0;           // ignored whatever its weight
    // If this bar counted, a weight of 1000 would swamp the 1s of the others, and its price would
    // be a division by a volume of 0.
    bars[1].costWeight1 = 1000;
    ComputeIndicators(bars);
    EXPECT_EQ(bars[20].costLine1, 0.0f);
    EXPECT_FLOAT_EQ(bars[21].costLine1, 20.0f);
    // Twenty bars at 20 and the newest at 40, all of weight 1: 440 / 21 = 20.95.
    EXPECT_FLOAT_EQ(bars[22].costLine1, (20.0f * 20 + 40.0f) / 21);
    EXPECT_FLOAT_EQ(bars[21].costLine2, 20.0f);
    EXPECT_EQ(bars[22].costLine2, bars[21].costLine2);
    EXPECT_FLOAT_EQ(bars[22].costLine3, 20.0f);

    // Weights that sum to 0 over the bars with volume give 0.
    for (KLineBar& bar : bars)
        bar.costWeight1 = 0;
    // The only weight left sits on the bar without volume, so the usable weights still sum to 0
    // and there is nothing to divide by.
    bars[1].costWeight1 = 5;
    ComputeIndicators(bars);
    EXPECT_EQ(bars[22].costLine1, 0.0f);
}

TEST(KLineBarIndicatorsTest, BiasIsZeroBeforeTheTwentiethBar)
{
    std::vector<KLineBar> bars = RandomBars(25, 7);
    ComputeIndicators(bars);
    // Bars 0 to 18 have no 20-bar average. Dividing by the 0 in its place would give an infinite
    // bias, so these bars must be skipped.
    for (size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(bars[i].bias, 0.0f) << i;
        EXPECT_TRUE(std::isfinite(bars[i].bias)) << i;
    }
    // The distance of the close from the 20-bar average, in percent: a close of 51 over an average
    // of 50 gives 2.
    EXPECT_NEAR(bars[24].bias, (bars[24].close - bars[24].ma[2]) / bars[24].ma[2] * 100, 1e-3);
}

// The trend turns only when the close breaks out of the recent closes, and otherwise carries on. A
// rise over the last close alone is not enough: after 10, 12, 8 the close 11 stays at -1, and only
// 13, above all the closes so far, turns it to 1.
TEST(KLineBarIndicatorsTest, TrendFollowsCloseBreakouts)
{
    struct Case {
        std::vector<float> closes;
        std::vector<int> trends;
    };
    const Case cases[] = {
        {{10, 11, 12, 13}, {0, 1, 1, 1}},
        {{10, 9, 8, 8.5f}, {0, -1, -1, -1}},
        {{10, 12, 8, 11, 7, 13}, {0, 1, -1, -1, -1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<KLineBar> bars;
        for (float close : c.closes)
            bars.push_back(MakeBar(close, close + 1, close - 1, close));
        ComputeIndicators(bars);
        for (size_t i = 0; i < bars.size(); ++i)
            EXPECT_EQ(bars[i].trend, c.trends[i]) << "bar " << i;
    }
}

TEST(KLineBarIndicatorsTest, LastBarPassLeavesAmountAveragesAlone)
{
    std::vector<KLineBar> bars = RandomBars(30, 3);
    ComputeIndicators(bars);
    // A marker that recomputing would replace. Only the whole pass writes these averages, so after
    // a last-bar pass they can be behind the newest quote.
    bars.back().amountMa[0] = 123.0f;
    bars.back().close *= 1.01f;
    ComputeLastBarIndicators(bars);
    EXPECT_EQ(bars.back().amountMa[0], 123.0f);
}

TEST(KLineBarIndicatorsTest, SarFlipFollowsTheNewestQuote)
{
    // A rising series whose newest bar first crashes below the SAR, then recovers.
    std::vector<KLineBar> bars;
    for (int i = 0; i < 6; ++i)
        bars.push_back(MakeBar(10.0f + i, 11.0f + i, 9.0f + i, 10.5f + i));
    ComputeIndicators(bars);
    // The rest only makes sense from a rising bar 4, so a failure here ends the test.
    ASSERT_EQ(bars[4].sarDir, 1);
    // The low of 2 lies far under every earlier price, so it must cross the stop and turn the
    // direction.
    bars[5] = MakeBar(14, 14.5f, 2, 3);
    ComputeLastBarIndicators(bars);
    EXPECT_EQ(bars[5].sarDir, -1);
    EXPECT_TRUE(bars[5].sarFlip);
    bars[5] = MakeBar(15, 16, 14, 15.5f);
    // Bar 5 is new again, so only something the previous call left on the earlier bars could carry
    // the fall over. The last-bar pass must work from bar 4's state unchanged, or one bad quote
    // would stick for the rest of the bar.
    ComputeLastBarIndicators(bars);
    EXPECT_EQ(bars[5].sarDir, 1);
    EXPECT_FALSE(bars[5].sarFlip);
}

// For random series, the whole pass over n bars equals the whole pass over
// n - 1 bars followed by the last-bar pass with the nth appended.
TEST(KLineBarIndicatorsTest, LastBarPassMatchesWholePass)
{
    // From 3 bars: a single bar is left alone by the whole pass, so the
    // last-bar pass on the second has no computed predecessor.
    const size_t sizes[] = {3, 4, 6, 7, 9, 10, 11, 12, 20, 21, 22, 23, 30, 61, 121, 241, 300};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // The sizes crowd around the lengths where an indicator gets its first value, such as 6
        // for RSI 5, 9 for K and D, 20 for the bias and 22 for the cost lines, because first value
        // and continuation are separate cases.
        for (size_t n : sizes) {
            // The lengths stay below 1000, so each pair of seed and length gets its own generator
            // seed: seed 2 with 30 bars uses 2030.
            std::vector<KLineBar> series = RandomBars(n, seed * 1000 + unsigned(n));
            std::vector<KLineBar> whole = series;
            ComputeIndicators(whole);
            std::vector<KLineBar> incremental(series.begin(), series.end() - 1);
            ComputeIndicators(incremental);
            // The appended bar comes from the untouched series, so the last-bar pass gets no
            // computed values on it and has to take its state from the earlier bars.
            incremental.push_back(series.back());
            ComputeLastBarIndicators(incremental);
            // Earlier bars are compared too, since the last-bar pass may also write there: the
            // channel average lives on bar 0.
            for (size_t i = 0; i < n; ++i)
                ExpectSameIndicators(whole[i], incremental[i],
                                     "seed " + std::to_string(seed) + " n " + std::to_string(n) + " bar " +
                                         std::to_string(i));
            // Stops after the first series that differs, as one wrong formula would otherwise
            // report thousands of lines.
            if (HasFailure())
                return;
        }
    }
}

// ---- reference values ----

std::string RunReferenceScript(int count)
{
    // The path is built from the source directory macro, so the test does not depend on the
    // directory it is started from.
    std::string command = std::string("/usr/bin/python3 ") + MORV_SOURCE_DIR +
                          "/tests/source/market/klinebar_reference.py " + std::to_string(count);
    FILE* pipe = popen(command.c_str(), "r");
    // An empty string stands for "did not run"; the caller asserts on it.
    if (!pipe)
        return std::string();
    std::string output;
    char buffer[65536];
    size_t n;
    // fread may return less than a full buffer, so exactly n bytes are appended; 0 means the end
    // of the output or an error.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // The exit status is not passed on. The caller judges the run by its output, which must hold a
    // header and exactly 1000 rows.
    pclose(pipe);
    return output;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    // Empty cells between tabs are kept, but one after a trailing tab is not: "a<tab>" gives one
    // cell. The caller's check of cell count against header would show that.
    while (std::getline(stream, cell, '\t'))
        cells.push_back(cell);
    return cells;
}

TEST(KLineBarReferenceTest, ThousandBarsAgreeWithIndependentScript)
{
    std::string output = RunReferenceScript(1000);
    ASSERT_FALSE(output.empty()) << "reference script did not run";
    std::stringstream lines(output);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::vector<std::string> header = SplitTabs(line);
    std::vector<std::map<std::string, double>> rows;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells = SplitTabs(line);
        // Has to come before the loop below, which uses the cell index to look into the header.
        ASSERT_EQ(cells.size(), header.size());
        std::map<std::string, double> row;
        for (size_t c = 0; c < cells.size(); ++c)
            row[header[c]] = std::strtod(cells[c].c_str(), nullptr);
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 1000u);

    std::vector<KLineBar> bars;
    for (auto& row : rows) {
        // Prices are narrowed to float as the bar stores them, while the amount below stays
        // double. The script's inputs are used, so both sides compute from the same series.
        KLineBar bar = MakeBar(float(row["open"]), float(row["high"]), float(row["low"]), float(row["close"]),
                               int(row["volume"]));
        bar.amount = row["amount"];
        bar.costWeight1 = int(row["costWeight1"]);
        bar.costWeight2 = int(row["costWeight2"]);
        bar.costWeight3 = int(row["costWeight3"]);
        bars.push_back(bar);
    }
    ComputeIndicators(bars);

    std::map<std::string, float KLineBar::*> floats;
    for (const FloatField& field : kFloatFields)
        floats[field.name] = field.member;
    // In the order of the average arrays' slots: slot 2 is the 20-bar average, for example. A
    // change to the slots must be made here as well, since the column names are built from this
    // list.
    const char* periods[] = {"5", "10", "20", "60", "120", "240"};
    int mismatches = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const KLineBar& bar = bars[i];
        auto check = [&](const std::string& name, double actual) {
            // at() throws for a missing column, so an expected value can never silently become 0.
            double expected = rows[i].at(name);
            // Relative 1e-4, with values near zero judged on the unit scale
            // (differences of two close averages have no relative precision).
            double tolerance = 1e-4 * std::max(1.0, std::fabs(expected));
            // The count goes up only on a mismatch and keeps going past 20, so the log stays short
            // while the final check still sees the total. With an expected value of 50000 the
            // tolerance is 5; with 0.002 it is 0.0001.
            if (std::fabs(actual - expected) > tolerance && ++mismatches <= 20)
                ADD_FAILURE() << "bar " << i << " " << name << ": " << actual << " vs " << expected;
        };
        for (int m = 0; m < KLineBar::kMaCount; ++m) {
            check(std::string("ma") + periods[m], bar.ma[m]);
            check(std::string("volumeMa") + periods[m], bar.volumeMa[m]);
            check(std::string("amountMa") + periods[m], bar.amountMa[m]);
        }
        for (const std::string& name : header) {
            auto it = floats.find(name);
            // Columns such as open have no entry in the table and are passed over.
            if (it != floats.end())
                check(name, bar.*(it->second));
        }
        // These are not float fields and so are not in the table; they need checks of their own.
        check("trend", bar.trend);
        check("sar", bar.sar);
        check("sarDir", bar.sarDir);
    }
    EXPECT_EQ(mismatches, 0);
}

// ---- helpers ----

TEST(KLineBarHelpersTest, MovingAverageOverStridedSeries)
{
    // Value and average sit side by side, so the test covers a series that is a field inside
    // larger records, as in a vector of bars.
    struct Sample {
        float value;
        float average;
    };
    struct Case {
        const char* name;
        std::vector<float> values;
        int n;
        std::vector<float> expected;  // -1: left as it was
    };
    const Case cases[] = {
        {"plain", {1, 2, 3, 4}, 2, {-1, 1.5f, 2.5f, 3.5f}},
        {"zero breaks the windows it is in", {1, 0, 3, 4, 5}, 2, {-1, -1, -1, 3.5f, 4.5f}},
        {"window longer than the series", {1, 2}, 3, {-1, -1}},
        {"negative value", {2, -2, 2, 2}, 3, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<Sample> samples;
        for (float v : c.values)
            samples.push_back({v, -1.0f});
        // The step between elements is given in bytes, not in floats, and serves for both reading
        // and writing. A window holding a zero or negative value writes nothing, so the -1 stays:
        // in 1, 0, 3, 4 with n = 2 the first average is (3 + 4) / 2 at index 3.
        MovingAverage(&samples[0].value, &samples[0].average, int(samples.size()), int(sizeof(Sample)), c.n);
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_FLOAT_EQ(samples[i].average, c.expected[i]) << c.name << " at " << i;
    }
}

TEST(KLineBarHelpersTest, TrailingMeanOfTheWindowEndingAtABar)
{
    // 16777216 + 1 is lost in a float sum; the mean is taken in double.
    const std::vector<float> values = {16777216.0f, 1.0f, 1.0f, 0.0f, -4.0f};
    // Unlike MovingAverage, this mean takes zero and negative values as they are: (1 + 0 - 4) / 3
    // = -1. A window that is empty or not fully inside the series gives 0.
    struct Case {
        const char* name;
        int last;
        int n;
        float expected;
    };
    const Case cases[] = {
        {"whole window", 2, 3, static_cast<float>((16777216.0 + 2.0) / 3.0)},
        {"zero and negative values count", 4, 3, static_cast<float>(-3.0 / 3.0)},
        {"one value", 1, 1, 1.0f},
        {"window before the first bar", 1, 3, 0.0f},
        {"bar past the end", 5, 1, 0.0f},
        {"negative bar", -1, 1, 0.0f},
        {"empty window", 2, 0, 0.0f},
    };
    // The accessor does no range check, so the helper must reject a bad window before calling it;
    // index -1 would read far outside the vector.
    for (const Case& c : cases)
        EXPECT_EQ(TrailingMean(static_cast<int>(values.size()), c.last, c.n,
                               [&](int i) { return values[static_cast<size_t>(i)]; }),
                  c.expected)
            << c.name;
    // The accessor would return 1 for any index, so a 0 can only come from the check on the bar
    // count.
    EXPECT_EQ(TrailingMean(0, 0, 1, [](int) { return 1.0f; }), 0.0f) << "no bars";
}

TEST(KLineBarHelpersTest, RoundUpPositive)
{
    // Fractions go up towards positive infinity, so -1.5 becomes -1. Converting a double outside
    // the int range is undefined in C++, so large values must stop at the int limits and NaN must
    // become 0 before the conversion.
    struct Case {
        double x;
        int expected;
    };
    const Case cases[] = {
        {2.0, 2}, {2.25, 3}, {0.5, 1}, {0.0, 0}, {-1.5, -1}, {-2.0, -2},
        {1e300, 2147483647}, {-1e300, -2147483647 - 1}, {std::nan(""), 0},
        {HUGE_VAL, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundUpPositive(c.x), c.expected) << c.x;
}

TEST(KLineBarHelpersTest, PieSlicePolygon)
{
    // Angles are degrees clockwise from the top of a unit square with y pointing down. The points
    // are flat x, y pairs: the centre, the start on the edge, any corners passed, then the end.
    // For 0 to 90 that is the centre, (0.5, 0), the corner (1, 0) and (1, 0.5).
    struct Case {
        float start;
        float end;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, 90, {0.5f, 0.5f, 0.5f, 0, 1, 0, 1, 0.5f}},
        {90, 180, {0.5f, 0.5f, 1, 0.5f, 1, 1, 0.5f, 1}},
        {270, 360, {0.5f, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> points;
        BuildPieSlicePolygon(c.start, c.end, points);
        ASSERT_EQ(points.size(), c.expected.size()) << c.start << ".." << c.end;
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i], c.expected[i], 1e-5) << c.start << ".." << c.end << " at " << i;
    }

    // 350 to 10 wraps to 350 to 370: no corner in between, three points.
    std::vector<float> points;
    BuildPieSlicePolygon(350, 10, points);
    // Centre, start and end, two floats each. The start lies left of the middle of the top edge,
    // at about x = 0.41, and the end right of it, at about 0.59.
    ASSERT_EQ(points.size(), 6u);
    EXPECT_NEAR(points[3], 0.0f, 1e-6);   // both ends on the top edge
    EXPECT_NEAR(points[5], 0.0f, 1e-6);
    EXPECT_LT(points[2], 0.5f);
    EXPECT_GT(points[4], 0.5f);

    // A full turn passes all four corners; every point lies on the square.
    BuildPieSlicePolygon(0, 360, points);
    // Centre, start, four corners and end make seven points. The vector still held the previous
    // slice, so this size also shows that the function replaces its contents.
    ASSERT_EQ(points.size(), 2u * 7u);
    // Starts at 2 to skip the centre, which is not on the edge.
    for (size_t i = 2; i < points.size(); i += 2) {
        float x = points[i], y = points[i + 1];
        bool onEdge = std::fabs(x) < 1e-5 || std::fabs(x - 1) < 1e-5 || std::fabs(y) < 1e-5 ||
                      std::fabs(y - 1) < 1e-5;
        EXPECT_TRUE(onEdge) << x << "," << y;
    }

    // An angle that is not a number gives no polygon, and the 14 values from the call before must
    // be gone too.
    BuildPieSlicePolygon(std::nanf(""), 10, points);
    EXPECT_TRUE(points.empty());
}

} // namespace
