// The indicator panel of AnalyseKUI: the value ranges of the bars in view and
// a table of drawers, one per indicator (volume or amount, KD, MACD, RSI,
// DMI, the corporate series, ATR, bias, trend and indicator data), each with
// its colours.
#include "source/charts/analysekui.h"

#include "Vexo/base/color.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {


// The format must take exactly one double. Text beyond 63 characters is cut off, since snprintf
// stays within the buffer.
std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Takes a long long so that int limits and 64-bit volumes both print without narrowing; the
// longest value, 20 characters with its sign, fits the buffer.
std::string PrintedInt(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}

// The larger magnitude of two extremes, 0 when none was seen.
int SymmetricLimit(int largest, int smallest)
{
    // INT_MIN and INT_MAX are the values ComputeIndicatorRanges starts its scan from, so finding
    // one here means that no bar has replaced it.
    if (largest == INT_MIN || smallest == INT_MAX)
        return 0;
    // Widened before taking the magnitude, because that of INT_MIN does not fit an int; the result
    // is then capped at INT_MAX. Extremes of 300 and -450 give 450, for an axis from 450 down to
    // -450.
    const long long m = std::max(std::llabs(static_cast<long long>(largest)), std::llabs(static_cast<long long>(smallest)));
    return static_cast<int>(std::min<long long>(m, INT_MAX));
}

}  // namespace

// One pass over the visible bars gathers the extremes in locals and a fresh IndicatorRanges, which
// replaces ranges_ as a whole at the end. The drawers scale by whatever ranges_ holds, so this has
// to run again before a paint when the bars, the view or the checked overlays have changed.
void AnalyseKUI::ComputeIndicatorRanges()
{
    IndicatorRanges r;
    const float width = static_cast<float>(GetViewportWidth());
    const bool shortAverages = IsOverlayChecked(0);
    const bool longAverages = IsOverlayChecked(1);
    // The highs start at the lowest int and the lows at the highest, so the first visible bar
    // replaces both.
    int seriesHi[4] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    int seriesLo[4] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    int valueHi = INT_MIN, valueLo = INT_MAX;
    float macdHi = -999999, macdLo = 999999;
    float kdHi = -999999, kdLo = 999999;
    float dmiHi = -999999;
    float biasHi = -999999, biasLo = 999999;
    float atrHi = -100, atrLo = 100;
    bool any = false;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, width))
            continue;
        any = true;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        r.volumeMax = std::max<int64_t>(r.volumeMax, bar.volume);
        r.amountMax = std::max(r.amountMax, bar.amount);
        // An average counts towards the maximum only while its overlay is checked, 0 to 2 under
        // the first and 3 to 5 under the second. A hidden average therefore does not flatten the
        // volume bars.
        for (int k = 0; k < 6; ++k)
            if ((k < 3 ? shortAverages : longAverages))
                r.volumeMax = std::max<int64_t>(r.volumeMax, TruncToInt(bar.volumeMa[k]));
        for (int k = 0; k < 4; ++k) {
            seriesHi[k] = std::max(seriesHi[k], bar.instCounts[k]);
            seriesLo[k] = std::min(seriesLo[k], bar.instCounts[k]);
        }
        valueHi = std::max(valueHi, bar.dayValue);
        valueLo = std::min(valueLo, bar.dayValue);
        // The bar holds the signal and the histogram, and the histogram is the gap between the two
        // lines, so the DIF line is their sum. Macd forms it the same way.
        const float dif = bar.dea + bar.macdHist;
        macdHi = std::max({macdHi, bar.dea, dif});
        macdLo = std::min({macdLo, bar.dea, dif});
        kdHi = std::max({kdHi, bar.k, bar.d, bar.j});
        kdLo = std::min({kdLo, bar.k, bar.d, bar.j});
        // Values of 0 or less do not count, in keeping with Dmi, which skips a bar when none of
        // its three values is positive.
        for (float v : {bar.plusDi, bar.minusDi, bar.adx})
            if (v > 0)
                dmiHi = std::max(dmiHi, v);
        biasHi = std::max(biasHi, bar.bias);
        biasLo = std::min(biasLo, bar.bias);
        atrHi = std::max(atrHi, bar.atr14);
        atrLo = std::min(atrLo, bar.atr14);
    }
    // Leaves before the starting values can pass for extremes: the -999999 in macdHi would
    // otherwise become a macdLimit of 999999.
    if (!any) {
        ranges_ = r;  // no bar in view: every limit 0
        return;
    }
    for (int k = 0; k < 4; ++k)
        r.seriesLimit[k] = SymmetricLimit(seriesHi[k], seriesLo[k]);
    r.indicatorLimit = SymmetricLimit(valueHi, valueLo);
    r.macdLimit = std::max(std::fabs(macdHi), std::fabs(macdLo));
    // The range covers at least 0 to 100, so the grid lines at 80, 50 and 20 lie inside it, and
    // widens when a line goes beyond. A highest J of 112 and a lowest of -8 give 112 to -8.
    r.kdTop = std::max(100.0f, kdHi);
    r.kdBottom = std::min(0.0f, kdLo);
    r.dmiTop = dmiHi;
    const float bias = std::max(std::fabs(biasHi), std::fabs(biasLo));
    // The next whole number above the largest magnitude: 3.4 gives 4, and exactly 4 gives 5. The
    // limit is thus at least 1, and the range of Bias cannot shrink to nothing.
    r.biasLimit = static_cast<float>(TruncToInt(bias) + 1);
    // The range is centred on the middle of the extremes rather than on zero, and its height is
    // what NiceAxisMax returns for their distance. Extremes of 4 and 2 put the centre at 3, with
    // half of that height on either side.
    const float mid = (atrHi + atrLo) / 2;
    const float half = NiceAxisMax(atrHi - atrLo) / 2;
    r.atrTop = mid + half;
    r.atrBottom = mid - half;
    ranges_ = r;
}

// Paints the caption and hands the selected indicator to DrawIndicator; without a panel or bars it
// paints nothing. The scales come from ranges_, or for the trend from the price range, so those
// must already match the bars in view.
void AnalyseKUI::DrawIndicatorPanel(Control* panel)
{
    if (!panel || bars_.empty())
        return;
    // The caption lies in the header, so a clip left over from an earlier paint must not cut it.
    panel->GetCanvas().SetClipRect(nullptr);
    PaintCaption(captionViewers_[1], panel->Top);
    DrawIndicator(panel, GetSelectedIndicator());
}

// The state of one paint of the indicator panel: where the panel lies, the
// grid lines waiting for the drawing under them, and the boxes and lines
// that go out together at the end. Each indicator has its drawer here.
struct AnalyseKUI::IndicatorPaint {
    // One indicator's colours by role: its bars above zero (or closing up),
    // below zero (or closing down) and level, and its lines in the order
    // drawn.
    struct IndicatorColors {
        Color rise;
        Color fall;
        Color level;
        // Entries that a row of kDrawers leaves out are null. A drawer may read only as many as
        // its row fills, since they go on to ParseHexColor untested.
        const char* lines[3];
    };
    using Drawer = void (IndicatorPaint::*)(const IndicatorColors&);
    // Ties a drawer to its colours. A new indicator needs a member function of the Drawer type, a
    // row here and a kIndicators that matches.
    struct Entry {
        IndicatorColors colors;
        Drawer draw;
    };
    // Indexed by indicator.
    static const Entry kDrawers[kIndicators];

    // The points are flat pairs, x then y, in panel order from bar to bar, so an even number of
    // floats goes in at a time.
    struct Line {
        std::vector<float> points;
        Color color;
    };

    AnalyseKUI& ui;
    Control* panel;
    // The constructor derives later members from earlier ones, and members are initialised in the
    // order declared here: hh before top and ch, ch before fch, pw before width. Keep that order.
    // With a panel 120 high and a header of 20, ch is 100 and top is py + 20.
    int px, py, pw, ph, hh;
    float top;
    int ch;
    // The drawing width bw is three quarters of a bar's slot, which leaves a quarter as the gap
    // between neighbours.
    float fch, width, bw;
    int count;
    // The three batches are filled by the drawers and sent out in Finish; the grid lines usually
    // go earlier, through ClipBelowHeader.
    std::vector<ColoredVertex> gridLines;
    std::vector<ColoredVertex> boxes;
    std::vector<Line> lines;

    IndicatorPaint(AnalyseKUI& owner, Control* target)
        : ui(owner),
          panel(target),
          px(target->Left),
          py(target->Top),
          pw(target->Width),
          ph(target->Height),
          hh(owner.GetHeaderHeight(1)),
          top(static_cast<float>(py + hh)),
          ch(ph - hh),
          fch(static_cast<float>(ch)),
          width(static_cast<float>(pw)),
          bw(owner.itemWidth_ * 0.75f),
          count(static_cast<int>(owner.bars_.size()))
    {
    }

    // The centre of bar i in the coordinates of the drawing calls: BarX counts from the panel's
    // left edge, and the boxes reach bw / 2 to either side.
    float X(int i) const { return static_cast<float>(px) + ui.BarX(i); }
    bool Visible(int i) const { return ui.IsBarVisible(i, width); }
    const KLineBar& Bar(int i) const { return ui.bars_[static_cast<size_t>(i)]; }
    const IndicatorRanges& Ranges() const { return ui.ranges_; }

    // Grid lines wait for the next drawing under them (the spans, the
    // boxes) and go out in one call; their labels lie right of them.
    void FlushGrid()
    {
        DrawColoredLines(gridLines, 1);
        gridLines.clear();
    }
    // The offset o counts pixels down from the header's lower edge, 0 to ch. The line is only
    // queued, but the label is painted at once, because all captions share the one numLabel_ and
    // the next call overwrites its text.
    void Grid(int o, const std::string& caption)
    {
        AppendLine(static_cast<float>(px), top + o, static_cast<float>(px + pw), top + o, kGrid, gridLines);
        Label* label = ui.numLabel_;
        if (!label)
            return;
        label->Caption = caption;
        // Centres the label on the grid line. PaintControlMoved gets the distance from the label's
        // own Top, so the label need not be moved for each line.
        const int y = TruncToInt(top) + o - label->Height / 2;
        PaintControlMoved(label, 0, y - label->Top);
    }
    void WhiteLabels()
    {
        if (ui.numLabel_)
            ui.numLabel_->Font.textColor = kWhite;
    }
    // Belongs after the last Grid call and before the drawing. The queued grid lines go out first
    // so that the event spans lie over them; a line queued later would come out in Finish, on top
    // of the spans, and its label would be painted under the clip.
    void ClipBelowHeader()
    {
        FlushGrid();
        // The clip counts from the panel's own corner, while the area for the spans below is the
        // same rectangle with px and py added.
        const ShapeRect clip{0, hh, pw, ph};
        panel->GetCanvas().SetClipRect(&clip);
        const int area[4] = {px, py + hh, px + pw, py + ph};
        for (const SpanMarker& span : ui.markers_)
            ui.DrawEventSpan(span, area, false);
    }
    void Finish();

    // The callable picks the number to draw from a bar. A result of false means that the limit was
    // 0 and nothing but the end labels was made, so the caller must not put a line on that scale.
    template <class Value>
    bool Histogram(Value value, int limit, bool unitCaptions, const IndicatorColors& colors);
    // Only builds the line; it appears once the caller has pushed it to lines.
    template <class Value>
    Line ValueLine(Value value, float rangeTop, float rangeBottom, const char* hex) const;
    // Grid at 80, 50 and 20 on the range; false when the range is empty.
    bool OscillatorGrid(float rangeTop, float rangeBottom);
    // Three labels, top, middle and bottom, of a range; grid lines at them.
    void ThirdsGrid(float rangeTop, float rangeBottom, int textId, bool whole);
    void CorporateSeries(int series, bool unitCaptions, const IndicatorColors& colors, bool withLine);

    void Volume(const IndicatorColors& colors);
    void VolumeBars(double max, bool amounts, const IndicatorColors& colors);
    void VolumeAverages(double max, bool amounts);
    void Kd(const IndicatorColors& colors);
    void Macd(const IndicatorColors& colors);
    void Rsi(const IndicatorColors& colors);
    void Dmi(const IndicatorColors& colors);
    // For an index, series 1 to 3 are captioned in the hundred-million unit; series 0 has plain
    // numbers in either case.
    void CorporateSeries1(const IndicatorColors& colors) { CorporateSeries(1, ui.isIndex_, colors, false); }
    void CorporateSeries2(const IndicatorColors& colors) { CorporateSeries(2, ui.isIndex_, colors, false); }
    void CorporateSeries3(const IndicatorColors& colors) { CorporateSeries(3, ui.isIndex_, colors, true); }
    void CorporateSeries0(const IndicatorColors& colors) { CorporateSeries(0, false, colors, false); }
    void Atr(const IndicatorColors& colors);
    void Bias(const IndicatorColors& colors);
    void Trend(const IndicatorColors& colors);
    void TrendBox(float bx, float a, float b, const Color& color);
    void DayValue(const IndicatorColors& colors);
};

// The position of a row is the number GetSelectedIndicator returns, so the order matters: series 1
// to 3 are rows 5 to 7, and series 0 follows as row 8. A row left out at the end would have a null
// drawer, which DrawIndicator would call.
const AnalyseKUI::IndicatorPaint::Entry AnalyseKUI::IndicatorPaint::kDrawers[kIndicators] = {
    {{kRise, kFall, kWhite, {}}, &IndicatorPaint::Volume},
    {{kRise, kFall, kWhite, {"#ec5041", "#1779f3", "#b7a250"}}, &IndicatorPaint::Kd},      // K, D, J
    {{kRise, kFall, kWhite, {"#6a6de3", "#e89e21"}}, &IndicatorPaint::Macd},               // signal, DIF
    {{kRise, kFall, kWhite, {"#ec5041", "#1779f3"}}, &IndicatorPaint::Rsi},                // short, long
    {{kRise, kFall, kWhite, {"#da7338", "#f3ff34", "#de1bbf"}}, &IndicatorPaint::Dmi},     // +DI, -DI, ADX
    {{kRise, kFall, kWhite, {}}, &IndicatorPaint::CorporateSeries1},
    {{kRise, kFall, kWhite, {}}, &IndicatorPaint::CorporateSeries2},
    {{kRise, kFall, kWhite, {"#fcf47c"}}, &IndicatorPaint::CorporateSeries3},              // the series' line
    {{kRise, kFall, kWhite, {}}, &IndicatorPaint::CorporateSeries0},
    {{kRise, kFall, kWhite, {"#e8f589"}}, &IndicatorPaint::Atr},
    {{kRise, kFall, kWhite, {"#e8f589"}}, &IndicatorPaint::Bias},
    {{kRise, kFall, kWhite, {}}, &IndicatorPaint::Trend},
    {{kRise, kFall, kWhite, {}}, &IndicatorPaint::DayValue},
};

// Draws from back to front: grid, boxes, then lines, so that no bar covers a line.
void AnalyseKUI::IndicatorPaint::Finish()
{
    // Mostly empty by now, but drawers that stop before ClipBelowHeader, such as Macd with a limit
    // of 0, leave their end lines here.
    FlushGrid();
    DrawColoredTriangles(boxes);
    // Opaque lines in one call; a translucent one blends by its exact
    // colour, set.
    std::vector<ColoredVertex> strokes;
    for (const Line& line : lines) {
        if (line.points.empty())
            continue;
        if (line.color.a >= 1.0f) {
            AppendPolyline(line.points, line.color, strokes);
            continue;
        }
        // The opaque lines gathered so far must go out before the translucent one, or it would end
        // up beneath lines that were pushed before it.
        DrawColoredLines(strokes, 1);
        strokes.clear();
        SetDrawColor(&line.color);
        DrawPolyline(line.points, 1);
    }
    DrawColoredLines(strokes, 1);
}

// A histogram of one int series around zero over a symmetric limit.
template <class Value>
bool AnalyseKUI::IndicatorPaint::Histogram(Value value, int limit, bool unitCaptions, const IndicatorColors& colors)
{
    auto caption = [&](int v) {
        // With unit captions the series counts in hundredths of the unit, so 1234 reads 12.34 and
        // the unit.
        return unitCaptions ? Printed("%.2f", v * 0.01) + StringPreset::GetString(StringId::kUnitHundredMillion) : PrintedInt(v);
    };
    Grid(0, caption(limit));
    Grid(ch, caption(-limit));
    // The end labels are already painted, both as 0; going on would divide by zero.
    if (limit == 0)
        return false;
    // The limit cancels out, so zero lies at half the height, rounded down. With ch at 101, z is
    // 50 and d below is 51, the odd pixel going to the lower half. The product is taken in 64 bits
    // because limit * ch can exceed an int.
    const long long z = static_cast<long long>(limit) * ch / (2LL * limit);
    Grid(static_cast<int>(z), "0");
    ClipBelowHeader();
    const long long d = ch - z;
    for (int i = 0; i < count; ++i) {
        if (!Visible(i))
            continue;
        const long long v = value(Bar(i));
        if (v > 0) {
            // Scales by the half above zero: with a limit of 450 and z at 50, a value of 300 is 33
            // pixels high. Heights round down, and a bar of less than one pixel is not drawn.
            const long long h = v * z / limit;
            if (h > 0)
                AppendQuad(X(i) - bw / 2, top + static_cast<float>(z - h), X(i) + bw / 2, top + static_cast<float>(z), colors.rise, boxes);
        } else if (v < 0) {
            // The sign is turned so that the height is positive; the box then hangs down from the
            // zero line.
            const long long h = -v * d / limit;
            if (h > 0)
                AppendQuad(X(i) - bw / 2, top + static_cast<float>(z), X(i) + bw / 2, top + static_cast<float>(z + h), colors.fall, boxes);
        }
    }
    return true;
}

// A line of one value per drawn bar on the range top .. bottom.
template <class Value>
AnalyseKUI::IndicatorPaint::Line AnalyseKUI::IndicatorPaint::ValueLine(Value value, float rangeTop, float rangeBottom,
                                                                         const char* hex) const
{
    Line line{{}, ParseHexColor(hex)};
    const float span = rangeTop - rangeBottom;
    // A zero or non-finite span would give coordinates that cannot be drawn. The line comes back
    // without points, and Finish skips it.
    if (!(span != 0) || !std::isfinite(span))
        return line;
    for (int i = 0; i < count; ++i) {
        if (!Visible(i))
            continue;
        const float v = value(Bar(i));
        // The range's top falls on the header's edge and its bottom on the panel's. On 100 to 0
        // with a height of 100, a value of 80 lies 20 pixels down.
        line.points.insert(line.points.end(), {X(i), top + (rangeTop - v) * fch / span});
    }
    return line;
}

void AnalyseKUI::IndicatorPaint::Volume(const IndicatorColors& colors)
{
    // An index is drawn by amount, anything else by volume; the same choice picks the averages.
    const bool amounts = ui.isIndex_;
    const double max = amounts ? Ranges().amountMax : static_cast<double>(Ranges().volumeMax);
    for (int i = 0; i < 3; ++i) {
        const int o = i * ch / 2;
        if (amounts) {
            // The bottom label is 0 and goes without the unit, as does any value that truncates to
            // less than 1. A maximum of 5 gives 5, 2 and 0, the last one bare.
            const int v = TruncToInt(max - i * max * 0.5);
            Grid(o, v < 1 ? PrintedInt(v) : PrintedInt(v) + StringPreset::GetString(StringId::kUnitHundredMillion));
        } else {
            // Whole-number arithmetic keeps large volumes exact. Here the half is rounded down
            // before it is taken off, so a maximum of 5 gives 5, 3 and 0.
            Grid(o, PrintedInt(Ranges().volumeMax - Ranges().volumeMax * i / 2));
        }
    }
    ClipBelowHeader();
    // A maximum of 0 (no volume in view) has nothing to scale against.
    if (!(max > 0))
        return;
    VolumeBars(max, amounts, colors);
    VolumeAverages(max, amounts);
}

// Each bar coloured by its close against the one before.
void AnalyseKUI::IndicatorPaint::VolumeBars(double max, bool amounts, const IndicatorColors& colors)
{
    const int64_t volumeMax = Ranges().volumeMax;
    for (int i = 0; i < count; ++i) {
        if (!Visible(i))
            continue;
        const KLineBar& bar = Bar(i);
        const Color* color = &colors.level;
        // The first bar has no close before it and keeps the level colour. The bar before is read
        // even when it lies outside the view.
        if (i > 0) {
            const float before = Bar(i - 1).close;
            color = bar.close > before ? &colors.rise : bar.close < before ? &colors.fall : &colors.level;
        }
        // The upper edge, measured down from the header: a volume of 300 against a maximum of 400
        // on 100 pixels starts at 25 and fills the rest down to the panel's edge.
        float y0 = 0;
        if (amounts)
            y0 = top + static_cast<float>((max - bar.amount) * ch / max);
        else  // 64-bit: a volume times the panel height overflows an int
            y0 = top + static_cast<float>((volumeMax - bar.volume) * static_cast<int64_t>(ch) / volumeMax);
        AppendQuad(X(i) - bw / 2, y0, X(i) + bw / 2, top + fch, *color, boxes);
    }
}

// The checked moving averages, in the palette's colours.
void AnalyseKUI::IndicatorPaint::VolumeAverages(double max, bool amounts)
{
    for (int k = 0; k < 6; ++k) {
        // The same split of the averages between the two overlays as in ComputeIndicatorRanges;
        // the two must agree, or a drawn average could exceed the volume scale.
        if (!ui.IsOverlayChecked(k < 3 ? 0 : 1))
            continue;
        Line line{{}, GetPaletteColor(k)};
        for (int i = 0; i < count; ++i) {
            if (!Visible(i))
                continue;
            const KLineBar& bar = Bar(i);
            const float v = amounts ? bar.amountMa[k] : bar.volumeMa[k];
            // Such a bar adds no point, so the line begins at the first visible bar with a
            // positive average instead of rising from the bottom.
            if (v <= 0)
                continue;
            line.points.insert(line.points.end(), {X(i), top + static_cast<float>((max - v) * ch / max)});
        }
        lines.push_back(std::move(line));
    }
}

bool AnalyseKUI::IndicatorPaint::OscillatorGrid(float rangeTop, float rangeBottom)
{
    // Put as a negated comparison so that a NaN in either bound also ends here, before the
    // division.
    if (!(rangeTop > rangeBottom))
        return false;
    // On a range of 112 to -8 with 120 pixels, the line for 80 lies at (112 - 80) * 120 / 120 =
    // 32.
    for (int v : {80, 50, 20})
        Grid(TruncToInt((rangeTop - v) * fch / (rangeTop - rangeBottom)), PrintedInt(v));
    ClipBelowHeader();
    return true;
}

void AnalyseKUI::IndicatorPaint::Kd(const IndicatorColors& colors)
{
    const float rt = Ranges().kdTop;
    const float rb = Ranges().kdBottom;
    if (!OscillatorGrid(rt, rb))
        return;
    // Later lines are drawn over earlier ones, so J lies on top where the three cross.
    lines.push_back(ValueLine([](const KLineBar& b) { return b.k; }, rt, rb, colors.lines[0]));
    lines.push_back(ValueLine([](const KLineBar& b) { return b.d; }, rt, rb, colors.lines[1]));
    lines.push_back(ValueLine([](const KLineBar& b) { return b.j; }, rt, rb, colors.lines[2]));
}

void AnalyseKUI::IndicatorPaint::Rsi(const IndicatorColors& colors)
{
    // The range is fixed and needs nothing from ranges_, so this test passes on every paint and
    // 80, 50 and 20 keep their places.
    if (!OscillatorGrid(100.0f, 0.0f))
        return;
    lines.push_back(ValueLine([](const KLineBar& b) { return b.rsi5; }, 100.0f, 0.0f, colors.lines[0]));
    lines.push_back(ValueLine([](const KLineBar& b) { return b.rsi10; }, 100.0f, 0.0f, colors.lines[1]));
}

void AnalyseKUI::IndicatorPaint::Macd(const IndicatorColors& colors)
{
    const float limit = Ranges().macdLimit;
    Grid(0, Printed("%.02f", limit));
    Grid(ch, Printed("%.02f", -limit));
    if (!(limit > 0) || !std::isfinite(limit))
        return;
    const float z = fch / 2;
    Grid(TruncToInt(z), "0");
    ClipBelowHeader();
    Line signal{{}, ParseHexColor(colors.lines[0])};
    Line dif{{}, ParseHexColor(colors.lines[1])};
    // The right-hand bound follows the chart panel when there is one. The test in the loop allows
    // one slot more, so that the lines run on to the edge instead of stopping at the last whole
    // bar.
    const float chartWidth = ui.chartPanel_ ? static_cast<float>(ui.chartPanel_->Width) : width;
    for (int i = 0; i < count; ++i) {
        const float bx = ui.BarX(i);
        // Bars whose centre lies left of the panel are left out here.
        if (bx < 0 || bx - ui.itemWidth_ > chartWidth)
            continue;
        const KLineBar& bar = Bar(i);
        if (bar.macdHist > 0) {
            // Whole pixels, rounded down: with a limit of 2 and z at 50, a histogram value of 0.5
            // is 12 pixels high.
            const int h = TruncToInt(bar.macdHist * z / limit);
            if (h > 0)
                AppendQuad(X(i) - bw / 2, top + TruncToInt(z - h), X(i) + bw / 2, top + TruncToInt(z - h) + h, colors.rise, boxes);
        } else if (bar.macdHist < 0) {
            // Both the value and the divisor are negative, so the height comes out positive.
            const int h = TruncToInt(bar.macdHist * (fch - z) / -limit);
            if (h > 0)
                AppendQuad(X(i) - bw / 2, top + TruncToInt(z), X(i) + bw / 2, top + TruncToInt(z) + h, colors.fall, boxes);
        }
        // The limit maps to the top, zero to z and the negative limit to twice z, the panel's
        // lower edge, which puts the lines on the same zero as the bars.
        signal.points.insert(signal.points.end(), {X(i), top + (1 - bar.dea / limit) * z});
        dif.points.insert(dif.points.end(), {X(i), top + (1 - (bar.dea + bar.macdHist) / limit) * z});
    }
    lines.push_back(std::move(signal));
    lines.push_back(std::move(dif));
}

void AnalyseKUI::IndicatorPaint::Dmi(const IndicatorColors& colors)
{
    const float rt = Ranges().dmiTop;
    Grid(0, Printed("%.02f", rt));
    Grid(ch, Printed("%.02f", 0.0));
    // Stops after the two end labels, since the points below are divided by the top value.
    if (!(rt > 0))
        return;
    Grid(ch / 2, Printed("%.02f", rt * 0.5));
    ClipBelowHeader();
    Line lines3[3] = {{{}, ParseHexColor(colors.lines[0])}, {{}, ParseHexColor(colors.lines[1])}, {{}, ParseHexColor(colors.lines[2])}};
    for (int i = 0; i < count; ++i) {
        if (!Visible(i))
            continue;
        const KLineBar& bar = Bar(i);
        const float values[3] = {bar.plusDi, bar.minusDi, bar.adx};
        // One positive value is enough to keep the bar, and then all three lines get a point, so
        // they stay in step.
        if (values[0] <= 0 && values[1] <= 0 && values[2] <= 0)
            continue;
        for (int k = 0; k < 3; ++k)
            lines3[k].points.insert(lines3[k].points.end(), {X(i), top + (1 - values[k] / rt) * fch});
    }
    for (Line& line : lines3)
        lines.push_back(std::move(line));
}

// A corporate series' histogram; the third series has its line over it.
void AnalyseKUI::IndicatorPaint::CorporateSeries(int series, bool unitCaptions, const IndicatorColors& colors, bool withLine)
{
    const int limit = Ranges().seriesLimit[series];
    const bool drawn = Histogram([series](const KLineBar& b) { return static_cast<long long>(b.instCounts[series]); },
                                 limit, unitCaptions, colors);
    // The line takes its values from instCounts[4] but uses the limit of the bars, so both share
    // one zero line. It is left out when Histogram had no scale.
    if (drawn && withLine)
        lines.push_back(ValueLine([](const KLineBar& b) { return static_cast<float>(b.instCounts[4]); },
                                  static_cast<float>(limit), -static_cast<float>(limit), colors.lines[0]));
}

void AnalyseKUI::IndicatorPaint::DayValue(const IndicatorColors& colors)
{
    Histogram([](const KLineBar& b) { return static_cast<long long>(b.dayValue); }, Ranges().indicatorLimit, false, colors);
}

// The text's format must match the argument: whole passes an int, as kFormatInt needs, otherwise a
// double is passed for kFormatTwoDecimals. A range of 4 to -4 is labelled 4, 0 and -4.
void AnalyseKUI::IndicatorPaint::ThirdsGrid(float rangeTop, float rangeBottom, int textId, bool whole)
{
    WhiteLabels();
    for (int i = 0; i < 3; ++i) {
        const float v = rangeTop - i * (rangeTop - rangeBottom) * 0.5f;
        Grid(i * ch / 2, whole ? StringPreset::GetString(textId, TruncToInt(v)) : StringPreset::GetString(textId, static_cast<double>(v)));
    }
    ClipBelowHeader();
}

void AnalyseKUI::IndicatorPaint::Atr(const IndicatorColors& colors)
{
    const float rt = Ranges().atrTop;
    const float rb = Ranges().atrBottom;
    ThirdsGrid(rt, rb, StringId::kFormatTwoDecimals, false);
    lines.push_back(ValueLine([](const KLineBar& b) { return b.atr14; }, rt, rb, colors.lines[0]));
}

void AnalyseKUI::IndicatorPaint::Bias(const IndicatorColors& colors)
{
    const float rt = Ranges().biasLimit;
    // Mirrored about zero, so the middle grid line is the zero line.
    const float rb = -Ranges().biasLimit;
    ThirdsGrid(rt, rb, StringId::kFormatTwoDecimals, false);
    lines.push_back(ValueLine([](const KLineBar& b) { return b.bias; }, rt, rb, colors.lines[0]));
}

// A box from a close to the next, at least a pixel high.
void AnalyseKUI::IndicatorPaint::TrendBox(float bx, float a, float b, const Color& color)
{
    // Sorted because screen y grows downwards: a rising close has the smaller y, and callers pass
    // the two in order of time.
    float y0 = std::min(a, b), y1 = std::max(a, b);
    if (y1 - y0 < 1)
        y1 = y0 + 1;
    // The sides are cut to whole pixels: a centre of 100 with bw at 7.5 gives 96 to 103.
    AppendQuad(static_cast<float>(TruncToInt(bx - bw / 2)), y0, static_cast<float>(TruncToInt(bx + bw / 2)), y1, color, boxes);
}

// Each bar's step from the close before, coloured by its trend; a turn
// also marks the step before it in the earlier trend's colour.
void AnalyseKUI::IndicatorPaint::Trend(const IndicatorColors& colors)
{
    // The trend is drawn on the chart's price range instead of one in ranges_, so that range must
    // be set before this paint.
    const float priceTop = ui.priceTop_;
    const float span = priceTop - ui.priceBottom_;
    // Tested before the grid, because y() divides by the span; an empty price range leaves the
    // area without grid or labels.
    if (!(span > 0))
        return;
    ThirdsGrid(priceTop, ui.priceBottom_, StringId::kFormatInt, true);
    auto y = [&](float v) { return top + (priceTop - v) * fch / span; };
    auto stateColor = [&colors](int state) -> const Color& { return state >= 1 ? colors.rise : state < 0 ? colors.fall : colors.level; };
    // Starts at the second bar, since each box needs the close before it.
    for (int i = 1; i < count; ++i) {
        if (!Visible(i))
            continue;
        const float bx = static_cast<float>(TruncToInt(X(i)));
        const KLineBar& bar = Bar(i);
        const KLineBar& before = Bar(i - 1);
        TrendBox(bx, y(before.close), y(bar.close), stateColor(bar.trend));
        if (i < 2)
            continue;
        const KLineBar& older = Bar(i - 2);
        // Take closes of 10, 9 and 11 with the trend going from -1 to 1 at the last. Its column
        // gets a box from 9 to 11 in the rising colour, and over it one from 10 to 9 in the
        // falling colour. A new close of 10 or less would add no second box. The downward turn
        // mirrors this.
        const bool upTurn = bar.trend >= 1 && before.trend < 0 && bar.close > older.close;
        const bool downTurn = bar.trend < 0 && before.trend > 0 && bar.close < older.close;
        if (upTurn || downTurn)
            TrendBox(bx, y(older.close), y(before.close), stateColor(before.trend));
    }
}

// Runs one paint from start to end: the state is built from the panel as it is now, the drawer
// from the table queues its shapes, and Finish sends them out.
void AnalyseKUI::DrawIndicator(Control* panel, int index)
{
    if (index < 0 || index >= kIndicators)
        return;
    IndicatorPaint paint(*this, panel);
    // The header takes up the whole panel, so there is no height to scale anything to.
    if (paint.ch <= 0)
        return;
    const IndicatorPaint::Entry& drawer = IndicatorPaint::kDrawers[index];
    (paint.*drawer.draw)(drawer.colors);
    // Must follow every drawer, since the boxes and lines are still only queued, and must come
    // before the clip is lifted, which keeps them out of the header.
    paint.Finish();
    // The panel ends unclipped, as it began, whatever clip the labels' paint
    // left in force.
    panel->GetCanvas().SetClipRect(nullptr);
}
