// The indicator panel of AnalyseKUI: the value ranges of the bars in view and
// the fourteen drawers of the selected indicator (volume or amount, KD, MACD,
// RSI, DMI, the corporate series, ATR, bias, trend and indicator data).
#include "source/charts/analysekui.h"

#include "Vexo/base/color.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/shell/palette.h"
#include "source/shell/screendrawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kUnitText = 36;
constexpr int kNumberText = 9;
constexpr int kWholeText = 10;

void AddBox(std::vector<ColoredVertex>& out, float x0, float y0, float x1, float y1, const Color& color)
{
    const ColoredVertex a = MakeColoredVertex(x0, y0, color);
    const ColoredVertex b = MakeColoredVertex(x1, y0, color);
    const ColoredVertex c = MakeColoredVertex(x1, y1, color);
    const ColoredVertex d = MakeColoredVertex(x0, y1, color);
    out.insert(out.end(), {a, b, c, a, c, d});
}

std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string PrintedInt(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}

// The larger magnitude of two extremes, 0 when none was seen.
int SymmetricLimit(int largest, int smallest)
{
    if (largest == INT_MIN || smallest == INT_MAX)
        return 0;
    const long long m = std::max(std::llabs(static_cast<long long>(largest)), std::llabs(static_cast<long long>(smallest)));
    return static_cast<int>(std::min<long long>(m, INT_MAX));
}

}  // namespace

void AnalyseKUI::ComputeIndicatorRanges()
{
    IndicatorRanges r;
    const float width = static_cast<float>(GetViewportWidth());
    const bool shortAverages = IsOverlayChecked(0);
    const bool longAverages = IsOverlayChecked(1);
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
        for (int k = 0; k < 6; ++k)
            if ((k < 3 ? shortAverages : longAverages))
                r.volumeMax = std::max<int64_t>(r.volumeMax, TruncToInt(bar.volumeMa[k]));
        for (int k = 0; k < 4; ++k) {
            seriesHi[k] = std::max(seriesHi[k], bar.instCounts[k]);
            seriesLo[k] = std::min(seriesLo[k], bar.instCounts[k]);
        }
        valueHi = std::max(valueHi, bar.dayValue);
        valueLo = std::min(valueLo, bar.dayValue);
        const float dif = bar.dea + bar.macdHist;
        macdHi = std::max({macdHi, bar.dea, dif});
        macdLo = std::min({macdLo, bar.dea, dif});
        kdHi = std::max({kdHi, bar.k, bar.d, bar.j});
        kdLo = std::min({kdLo, bar.k, bar.d, bar.j});
        for (float v : {bar.plusDi, bar.minusDi, bar.adx})
            if (v > 0)
                dmiHi = std::max(dmiHi, v);
        biasHi = std::max(biasHi, bar.bias);
        biasLo = std::min(biasLo, bar.bias);
        atrHi = std::max(atrHi, bar.atr14);
        atrLo = std::min(atrLo, bar.atr14);
    }
    if (!any) {
        ranges_ = r;  // no bar in view: every limit 0
        return;
    }
    for (int k = 0; k < 4; ++k)
        r.seriesLimit[k] = SymmetricLimit(seriesHi[k], seriesLo[k]);
    r.indicatorLimit = SymmetricLimit(valueHi, valueLo);
    r.macdLimit = std::max(std::fabs(macdHi), std::fabs(macdLo));
    r.kdTop = std::max(100.0f, kdHi);
    r.kdBottom = std::min(0.0f, kdLo);
    r.dmiTop = dmiHi;
    const float bias = std::max(std::fabs(biasHi), std::fabs(biasLo));
    r.biasLimit = static_cast<float>(TruncToInt(bias) + 1);
    const float mid = (atrHi + atrLo) / 2;
    const float half = NiceAxisMax(atrHi - atrLo) / 2;
    r.atrTop = mid + half;
    r.atrBottom = mid - half;
    ranges_ = r;
}

void AnalyseKUI::DrawIndicatorPanel(Control* panel)
{
    if (!panel || bars_.empty())
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    PaintCaption(captionViewers_[1], panel->Top);
    DrawIndicator(panel, GetSelectedIndicator());
}

void AnalyseKUI::DrawIndicator(Control* panel, int index)
{
    if (index < 0 || index >= kIndicators)
        return;
    const int px = panel->Left;
    const int py = panel->Top;
    const int pw = panel->Width;
    const int ph = panel->Height;
    const int hh = GetHeaderHeight(1);
    const float top = static_cast<float>(py + hh);
    const int ch = ph - hh;
    if (ch <= 0)
        return;
    const float fch = static_cast<float>(ch);
    const float width = static_cast<float>(pw);
    const float bw = itemWidth_ * 0.75f;
    Canvas& canvas = panel->GetCanvas();

    // Grid lines wait for the next drawing under them (the spans, the
    // boxes) and go out in one call; their labels lie right of them.
    std::vector<ColoredVertex> gridLines;
    auto flushGrid = [&gridLines] {
        DrawColoredLines(gridLines, 1);
        gridLines.clear();
    };
    auto grid = [&](int o, const std::string& caption) {
        AppendLine(static_cast<float>(px), top + o, static_cast<float>(px + pw), top + o, kGrid, gridLines);
        if (!numLabel_)
            return;
        numLabel_->Caption = caption;
        const int y = TruncToInt(top) + o - numLabel_->Height / 2;
        PaintControlMoved(numLabel_, 0, y - numLabel_->Top);
    };
    auto whiteLabels = [this] {
        if (numLabel_)
            numLabel_->Font.textColor = kWhite;
    };
    std::vector<ColoredVertex> boxes;
    struct Line {
        std::vector<float> points;
        Color color;
    };
    std::vector<Line> lines;
    auto finish = [&]() {
        flushGrid();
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
            DrawColoredLines(strokes, 1);
            strokes.clear();
            SetDrawColor(&line.color);
            DrawPolyline(line.points, 1);
        }
        DrawColoredLines(strokes, 1);
    };
    auto clipBelowHeader = [&]() {
        flushGrid();
        const ShapeRect clip{0, hh, pw, ph};
        canvas.SetClipRect(&clip);
        const int area[4] = {px, py + hh, px + pw, py + ph};
        for (const SpanMarker& span : markers_)
            DrawEventSpan(span, area, false);
    };
    const int count = static_cast<int>(bars_.size());
    auto x = [this, px](int i) { return static_cast<float>(px) + BarX(i); };

    // A histogram of one int series around zero over a symmetric limit.
    auto histogram = [&](auto value, int limit, bool unitCaptions) {
        auto caption = [&](int v) {
            return unitCaptions ? Printed("%.2f", v * 0.01) + StringPreset::GetString(kUnitText) : PrintedInt(v);
        };
        grid(0, caption(limit));
        grid(ch, caption(-limit));
        if (limit == 0)
            return false;
        const long long z = static_cast<long long>(limit) * ch / (2LL * limit);
        grid(static_cast<int>(z), "0");
        clipBelowHeader();
        const long long d = ch - z;
        for (int i = 0; i < count; ++i) {
            if (!IsBarVisible(i, width))
                continue;
            const long long v = value(bars_[static_cast<size_t>(i)]);
            if (v > 0) {
                const long long h = v * z / limit;
                if (h > 0)
                    AddBox(boxes, x(i) - bw / 2, top + static_cast<float>(z - h), x(i) + bw / 2, top + static_cast<float>(z), kRise);
            } else if (v < 0) {
                const long long h = -v * d / limit;
                if (h > 0)
                    AddBox(boxes, x(i) - bw / 2, top + static_cast<float>(z), x(i) + bw / 2, top + static_cast<float>(z + h), kFall);
            }
        }
        return true;
    };
    // A line of one value per drawn bar on the range top .. bottom.
    auto valueLine = [&](auto value, float rangeTop, float rangeBottom, const char* hex, bool testPositive) {
        Line line{{}, ParseHexColor(hex)};
        const float span = rangeTop - rangeBottom;
        if (!(span != 0) || !std::isfinite(span))
            return line;
        for (int i = 0; i < count; ++i) {
            if (!IsBarVisible(i, width))
                continue;
            const float v = value(bars_[static_cast<size_t>(i)]);
            if (testPositive && v <= 0)
                continue;
            line.points.insert(line.points.end(), {x(i), top + (rangeTop - v) * fch / span});
        }
        return line;
    };

    switch (index) {
    case 0: {
        const bool amounts = isIndex_;
        const double max = amounts ? ranges_.amountMax : static_cast<double>(ranges_.volumeMax);
        for (int i = 0; i < 3; ++i) {
            const int o = i * ch / 2;
            if (amounts) {
                const int v = TruncToInt(max - i * max * 0.5);
                grid(o, v < 1 ? PrintedInt(v) : PrintedInt(v) + StringPreset::GetString(kUnitText));
            } else {
                grid(o, PrintedInt(ranges_.volumeMax - ranges_.volumeMax * i / 2));
            }
        }
        clipBelowHeader();
        // A maximum of 0 (no volume in view) has nothing to scale against.
        if (!(max > 0))
            break;
        for (int i = 0; i < count; ++i) {
            if (!IsBarVisible(i, width))
                continue;
            const KLineBar& bar = bars_[static_cast<size_t>(i)];
            const Color* color = &kWhite;
            if (i > 0) {
                const float before = bars_[static_cast<size_t>(i - 1)].close;
                color = bar.close > before ? &kRise : bar.close < before ? &kFall : &kWhite;
            }
            float y0 = 0;
            if (amounts)
                y0 = top + static_cast<float>((max - bar.amount) * ch / max);
            else  // 64-bit: a volume times the panel height overflows an int
                y0 = top + static_cast<float>((ranges_.volumeMax - bar.volume) * static_cast<int64_t>(ch) / ranges_.volumeMax);
            AddBox(boxes, x(i) - bw / 2, y0, x(i) + bw / 2, top + fch, *color);
        }
        for (int k = 0; k < 6; ++k) {
            if (!IsOverlayChecked(k < 3 ? 0 : 1))
                continue;
            Line line{{}, GetPaletteColor(k)};
            for (int i = 0; i < count; ++i) {
                if (!IsBarVisible(i, width))
                    continue;
                const KLineBar& bar = bars_[static_cast<size_t>(i)];
                const float v = amounts ? bar.amountMa[k] : bar.volumeMa[k];
                if (v <= 0)
                    continue;
                line.points.insert(line.points.end(), {x(i), top + static_cast<float>((max - v) * ch / max)});
            }
            lines.push_back(std::move(line));
        }
        break;
    }
    case 1:
    case 3: {
        const float rt = index == 1 ? ranges_.kdTop : 100.0f;
        const float rb = index == 1 ? ranges_.kdBottom : 0.0f;
        if (!(rt > rb))
            break;
        for (int v : {80, 50, 20})
            grid(TruncToInt((rt - v) * fch / (rt - rb)), PrintedInt(v));
        clipBelowHeader();
        if (index == 1) {
            lines.push_back(valueLine([](const KLineBar& b) { return b.k; }, rt, rb, "#ec5041", false));
            lines.push_back(valueLine([](const KLineBar& b) { return b.d; }, rt, rb, "#1779f3", false));
            lines.push_back(valueLine([](const KLineBar& b) { return b.j; }, rt, rb, "#b7a250", false));
        } else {
            lines.push_back(valueLine([](const KLineBar& b) { return b.rsi5; }, rt, rb, "#ec5041", false));
            lines.push_back(valueLine([](const KLineBar& b) { return b.rsi10; }, rt, rb, "#1779f3", false));
        }
        break;
    }
    case 2: {
        const float limit = ranges_.macdLimit;
        grid(0, Printed("%.02f", limit));
        grid(ch, Printed("%.02f", -limit));
        if (!(limit > 0) || !std::isfinite(limit))
            break;
        const float z = fch / 2;
        grid(TruncToInt(z), "0");
        clipBelowHeader();
        Line signal{{}, ParseHexColor("#6a6de3")};
        Line dif{{}, ParseHexColor("#e89e21")};
        const float chartWidth = chartPanel_ ? static_cast<float>(chartPanel_->Width) : width;
        for (int i = 0; i < count; ++i) {
            const float bx = BarX(i);
            // Bars whose centre lies left of the panel are left out here.
            if (bx < 0 || bx - itemWidth_ > chartWidth)
                continue;
            const KLineBar& bar = bars_[static_cast<size_t>(i)];
            if (bar.macdHist > 0) {
                const int h = TruncToInt(bar.macdHist * z / limit);
                if (h > 0)
                    AddBox(boxes, x(i) - bw / 2, top + TruncToInt(z - h), x(i) + bw / 2, top + TruncToInt(z - h) + h, kRise);
            } else if (bar.macdHist < 0) {
                const int h = TruncToInt(bar.macdHist * (fch - z) / -limit);
                if (h > 0)
                    AddBox(boxes, x(i) - bw / 2, top + TruncToInt(z), x(i) + bw / 2, top + TruncToInt(z) + h, kFall);
            }
            signal.points.insert(signal.points.end(), {x(i), top + (1 - bar.dea / limit) * z});
            dif.points.insert(dif.points.end(), {x(i), top + (1 - (bar.dea + bar.macdHist) / limit) * z});
        }
        lines.push_back(std::move(signal));
        lines.push_back(std::move(dif));
        break;
    }
    case 4: {
        const float rt = ranges_.dmiTop;
        grid(0, Printed("%.02f", rt));
        grid(ch, Printed("%.02f", 0.0));
        if (!(rt > 0))
            break;
        grid(ch / 2, Printed("%.02f", rt * 0.5));
        clipBelowHeader();
        Line lines3[3] = {{{}, ParseHexColor("#da7338")}, {{}, ParseHexColor("#f3ff34")}, {{}, ParseHexColor("#de1bbf")}};
        for (int i = 0; i < count; ++i) {
            if (!IsBarVisible(i, width))
                continue;
            const KLineBar& bar = bars_[static_cast<size_t>(i)];
            const float values[3] = {bar.plusDi, bar.minusDi, bar.adx};
            if (values[0] <= 0 && values[1] <= 0 && values[2] <= 0)
                continue;
            for (int k = 0; k < 3; ++k)
                lines3[k].points.insert(lines3[k].points.end(), {x(i), top + (1 - values[k] / rt) * fch});
        }
        for (Line& line : lines3)
            lines.push_back(std::move(line));
        break;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
        const int series = index == 8 ? 0 : index - 4;
        const int limit = ranges_.seriesLimit[series];
        const bool drawn = histogram([series](const KLineBar& b) { return static_cast<long long>(b.instCounts[series]); },
                                     limit, isIndex_ && index != 8);
        if (drawn && index == 7)
            lines.push_back(valueLine([](const KLineBar& b) { return static_cast<float>(b.instCounts[4]); },
                                      static_cast<float>(limit), -static_cast<float>(limit), "#fcf47c", false));
        break;
    }
    case 12:
        histogram([](const KLineBar& b) { return static_cast<long long>(b.dayValue); }, ranges_.indicatorLimit, false);
        break;
    case 9:
    case 10: {
        const float rt = index == 9 ? ranges_.atrTop : ranges_.biasLimit;
        const float rb = index == 9 ? ranges_.atrBottom : -ranges_.biasLimit;
        whiteLabels();
        for (int i = 0; i < 3; ++i)
            grid(i * ch / 2, StringPreset::GetString(kNumberText, static_cast<double>(rt - i * (rt - rb) * 0.5f)));
        clipBelowHeader();
        if (index == 9)
            lines.push_back(valueLine([](const KLineBar& b) { return b.atr14; }, rt, rb, "#e8f589", false));
        else
            lines.push_back(valueLine([](const KLineBar& b) { return b.bias; }, rt, rb, "#e8f589", false));
        break;
    }
    case 11: {
        const float span = priceTop_ - priceBottom_;
        if (!(span > 0))
            break;
        whiteLabels();
        for (int i = 0; i < 3; ++i)
            grid(i * ch / 2, StringPreset::GetString(kWholeText, TruncToInt(priceTop_ - i * span * 0.5f)));
        clipBelowHeader();
        auto y = [&](float v) { return top + (priceTop_ - v) * fch / span; };
        auto stateColor = [](int state) { return state >= 1 ? &kRise : state < 0 ? &kFall : &kWhite; };
        auto box = [&](float bx, float a, float b, const Color& color) {
            float y0 = std::min(a, b), y1 = std::max(a, b);
            if (y1 - y0 < 1)
                y1 = y0 + 1;
            AddBox(boxes, static_cast<float>(TruncToInt(bx - bw / 2)), y0, static_cast<float>(TruncToInt(bx + bw / 2)), y1, color);
        };
        for (int i = 1; i < count; ++i) {
            if (!IsBarVisible(i, width))
                continue;
            const float bx = static_cast<float>(TruncToInt(x(i)));
            const KLineBar& bar = bars_[static_cast<size_t>(i)];
            const KLineBar& before = bars_[static_cast<size_t>(i - 1)];
            box(bx, y(before.close), y(bar.close), *stateColor(bar.trend));
            if (i < 2)
                continue;
            const KLineBar& older = bars_[static_cast<size_t>(i - 2)];
            const bool upTurn = bar.trend >= 1 && before.trend < 0 && bar.close > older.close;
            const bool downTurn = bar.trend < 0 && before.trend > 0 && bar.close < older.close;
            if (upTurn || downTurn)
                box(bx, y(older.close), y(before.close), *stateColor(before.trend));
        }
        break;
    }
    default:
        break;
    }
    finish();
    canvas.SetClipRect(nullptr);
}
