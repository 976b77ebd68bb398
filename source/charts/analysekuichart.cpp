// The main chart of AnalyseKUI: the price range of the bars in view and the
// painting of candles, overlay lines and bands, the price grid, the highest
// and lowest price, the date axis, span markers and the cursor.
#include "source/charts/analysekui.h"

#include "Vexo/base/color.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/market/eventtagpreset.h"
#include "source/market/markethelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kBandAlpha = 32.0f / 255.0f;
// GL_TRIANGLE_STRIP, without the GL header above the display layer.
constexpr int kGlTriangleStrip = 5;

// The printf format of a grid label for prices of the top's size.
const char* LevelFormat(float top)
{
    if (top < 50)
        return "%.02f";
    if (top < 500)
        return "%.01f";
    return "%.0f";
}

// One overlay line: its points and palette entry.
struct Line {
    std::vector<float> points;
    int palette = 0;
};

// A band: its strip of upper and lower vertices and its three lines.
struct Band {
    std::vector<ColoredVertex> strip;
    Line upper, middle, lower;
};

}  // namespace

bool AnalyseKUI::IsBarVisible(int i, float width) const
{
    const float x = BarX(i);
    const float half = itemWidth_ * 0.5f;
    return x + half >= 0 && x - half <= width;
}

int AnalyseKUI::GetHeaderHeight(int viewer) const
{
    int height = numLabel_ ? numLabel_->Height / 2 : 0;
    if (viewer >= 0 && viewer < 2 && captionViewers_[viewer])
        height += captionViewers_[viewer]->Height;
    return height;
}

void AnalyseKUI::Redraw()
{
    if (bars_.empty())
        return;
    SetVisibleCount(visibleCount_, false);
    ComputePriceRange();
    ComputeIndicatorRanges();
}

void AnalyseKUI::ComputePriceRange()
{
    const float width = static_cast<float>(GetViewportWidth());
    float hi = 0;
    float lo = 999999;
    float highest = hi;
    float lowest = lo;
    highestBar_ = -1;
    lowestBar_ = -1;
    auto widen = [&hi, &lo](float v) {
        if (v <= 0)
            return;
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    };
    auto widenPair = [&hi, &lo](float upper, float lower) {
        if (upper > 0)
            hi = std::max(hi, upper);
        if (lower > 0)
            lo = std::min(lo, lower);
    };
    bool checked[kOverlays];
    for (int k = 0; k < kOverlays; ++k)
        checked[k] = IsOverlayChecked(k);
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, width))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        // The extreme bars follow the bars' own prices: an overlay that
        // widens the range must not hide a later, higher high or lower low.
        if (bar.high > highest) {
            highest = bar.high;
            highestBar_ = i;
        }
        if (bar.low < lowest) {
            lowest = bar.low;
            lowestBar_ = i;
        }
        hi = std::max(hi, bar.high);
        lo = std::min(lo, bar.low);
        if (checked[0])
            widen(bar.ma[0]), widen(bar.ma[1]), widen(bar.ma[2]);
        if (checked[1])
            widen(bar.ma[3]), widen(bar.ma[4]), widen(bar.ma[5]);
        if (checked[2])
            widen(bar.smoothClose);
        if (checked[3])
            widenPair(bar.bollUpper1, bar.bollLower1);
        if (checked[4])
            widenPair(bar.bollUpper2, bar.bollLower2);
        if (checked[5])
            widenPair(bar.chan1Upper, bar.chan1Lower);
        if (checked[6])
            widenPair(bar.chan2Upper, bar.chan2Lower);
        if (checked[8])
            widen(bar.instValue);
        if (checked[9])
            widen(bar.costLine1);
        if (checked[10])
            widen(bar.costLine2);
        if (checked[11])
            widen(bar.costLine3);
    }
    const float pad = std::min(5.0f, (lo + hi) / 2 * 0.06f);
    float top = 0;
    float bottom = 0;
    if (pad > hi - lo) {
        top = (lo + hi + pad) / 2;
        bottom = (lo + top - pad) / 2;
    } else {
        const float m = (hi - lo) * 0.03f;
        top = hi + m;
        bottom = lo - m;
    }
    if (!(top > bottom))
        return;  // the previous range stays
    priceTop_ = top;
    priceBottom_ = bottom;

    // The grid step; the loop ends only for a finite positive span.
    const float span = top - bottom;
    priceLevels_.clear();
    if (!std::isfinite(span) || span <= 0)
        return;
    float step = 0;
    for (float u = 0.01f; std::isfinite(u); u *= 10) {
        if (span < 5 * u) {
            step = u / 2;
            break;
        }
        if (span < 10 * u) {
            step = u;
            break;
        }
        if (span < 20 * u) {
            step = 2 * u;
            break;
        }
    }
    if (!(step > 0))
        return;
    const char* format = LevelFormat(top);
    const float first = top - std::fmod(top, step);
    const float floorLevel = bottom - std::fmod(bottom, step);
    const int n = TruncToInt((first - floorLevel) / step + 0.5f);
    char text[64];
    for (int j = 0; j < n; ++j) {
        const float level = first - static_cast<float>(j) * step;
        const float position = (static_cast<float>(j) * step + (top - first)) / span;
        if (position < 0 || position > 1)
            continue;
        std::snprintf(text, sizeof text, format, static_cast<double>(level));
        priceLevels_.push_back({text, position});
    }
}

std::string AnalyseKUI::AxisPriceText(float price) const
{
    if (!std::isfinite(price))
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, IsPlainStock() ? LevelFormat(price) : "%.2f", static_cast<double>(price));
    return text;
}

void AnalyseKUI::PaintCaption(HTMLViewer* caption, int top)
{
    if (!caption)
        return;
    caption->Top = top;
    caption->Height = caption->GetContentHeight();
    // A caption whose section is folded away is off the screen's controls,
    // so no frame lays out its scroll bars: done here, or they paint where
    // they were made, at the window's corner.
    if (!caption->GetManager())
        caption->Update();
    PaintControlMoved(caption, 0, 0);
}

// One paint of the main chart: where the chart lies below its caption, the
// grid, then the candles and overlay lines and bands gathered over the bars
// in view, then their drawing.
struct AnalyseKUI::MainChartPaint {
    AnalyseKUI& ui;
    Control* panel;
    Canvas& canvas;
    int px, py, pw, ph;
    int hh = 0;
    float chartTop = 0, ch = 0;
    float scale = 0, bw = 0, width = 0;
    Color bandColor;
    int count = 0;
    bool checked[kOverlays] = {};
    std::vector<ColoredVertex> strokes;
    std::vector<ColoredVertex> candles;
    Line averages[6];
    Line ema;
    Band bands[4];
    Line costs[4];

    MainChartPaint(AnalyseKUI& owner, Control* target)
        : ui(owner),
          panel(target),
          canvas(target->GetCanvas()),
          px(target->Left),
          py(target->Top),
          pw(target->Width),
          ph(target->Height)
    {
    }

    float Y(double v) const { return chartTop + static_cast<float>((static_cast<double>(ui.priceTop_) - v) * scale); }
    void LayOut();
    void Grid();
    void Markers();
    void StartSeries();
    void AddBar(int i);
    void AddAverages(int i, const KLineBar& bar, float x);
    void AddBands(const KLineBar& bar, float x);
    void FlushLines();
    void DrawLine(const Line& line);
    void DrawSeries();
};

// The caption first: its laid-out height is part of the header.
void AnalyseKUI::MainChartPaint::LayOut()
{
    ui.PaintCaption(ui.captionViewers_[0], py);
    hh = ui.GetHeaderHeight(0);
    chartTop = static_cast<float>(py + hh);
    ch = static_cast<float>(ph - hh);
}

// Grid, drawn even before the first bars from the last computed levels:
// every level's line in one call, then the labels right of the lines.
void AnalyseKUI::MainChartPaint::Grid()
{
    Label* const label = ui.numLabel_;
    canvas.SetClipRect(nullptr);
    if (label) {
        label->Top = TruncToInt(chartTop) - label->Height / 2;
        label->Font.textColor = kWhite;
    }
    for (const PriceLevel& level : ui.priceLevels_) {
        const float o = static_cast<float>(TruncToInt(ch * level.position));
        AppendLine(static_cast<float>(px), chartTop + o, static_cast<float>(px + pw), chartTop + o, kGrid76, strokes);
    }
    DrawColoredLines(strokes, 1);
    for (const PriceLevel& level : ui.priceLevels_) {
        if (!label)
            break;
        label->Caption = level.text;
        PaintControlMoved(label, 0, TruncToInt(ch * level.position));
    }
}

// Below the header: the highest and lowest price boxes' places and the
// span markers.
void AnalyseKUI::MainChartPaint::Markers()
{
    const ShapeRect clip{0, hh, pw, ph};
    canvas.SetClipRect(&clip);
    const int area[4] = {px, py + hh, px + pw, py + ph};
    ui.priceBoxes_.clear();
    for (bool high : {true, false}) {
        ShapeRect box;
        if (ui.HighLowBox(high, panel, chartTop, ch, box))
            ui.priceBoxes_.push_back(box);
    }
    for (const SpanMarker& span : ui.markers_)
        ui.DrawEventSpan(span, area, true);
}

void AnalyseKUI::MainChartPaint::StartSeries()
{
    scale = ch / (ui.priceTop_ - ui.priceBottom_);
    bandColor = GetPaletteColor(6);
    bandColor.a = kBandAlpha;
    bw = ui.itemWidth_ * 0.75f;
    width = static_cast<float>(pw);
    for (int k = 0; k < 6; ++k)
        averages[k].palette = k;
    ema.palette = 16;
    const int bandPalettes[4][3] = {{8, 12, 10}, {17, 12, 18}, {15, 19, 15}, {14, 19, 14}};
    for (int b = 0; b < 4; ++b) {
        bands[b].upper.palette = bandPalettes[b][0];
        bands[b].middle.palette = bandPalettes[b][1];
        bands[b].lower.palette = bandPalettes[b][2];
    }
    const int costPalettes[4] = {7, 9, 11, 13};
    for (int k = 0; k < 4; ++k)
        costs[k].palette = costPalettes[k];
    for (int k = 0; k < kOverlays; ++k)
        checked[k] = ui.IsOverlayChecked(k);
    count = static_cast<int>(ui.bars_.size());
    candles.reserve(static_cast<size_t>(std::min(count, 600)) * 12);
}

// A bar's candle and SAR dot, and its points on the checked overlays.
void AnalyseKUI::MainChartPaint::AddBar(int i)
{
    const KLineBar& bar = ui.bars_[static_cast<size_t>(i)];
    const float x = static_cast<float>(px) + ui.BarX(i);
    const Color& color = bar.close > bar.open ? kRise : bar.open > bar.close ? kFall : kWhite;
    const float yOpen = Y(bar.open);
    const float yClose = Y(bar.close);
    const float bodyTop = bar.close > bar.open ? yClose : yOpen;
    float bodyHeight = std::fabs(yOpen - yClose);
    if (bodyHeight <= 0)
        bodyHeight = 1;
    AppendQuad(x - bw / 2, bodyTop, x + bw / 2, bodyTop + bodyHeight, color, candles);
    AppendQuad(x - 0.5f, Y(bar.high), x + 0.5f, Y(bar.low), color, candles);

    if (BitPanel* dot = ui.dotPanel_; checked[7] && bar.sar > 0 && dot) {
        const int size = TruncToInt(bw);
        dot->Width = size;
        dot->Height = size;
        PaintControlMoved(dot, TruncToInt(x - bw / 2) - dot->Left, TruncToInt(Y(bar.sar) - bw / 2) - dot->Top);
    }
    AddAverages(i, bar, x);
    if (checked[2] && bar.smoothClose > 0)
        ema.points.insert(ema.points.end(), {x, Y(bar.smoothClose)});
    AddBands(bar, x);
    const float costValues[4] = {bar.instValue, bar.costLine1, bar.costLine2, bar.costLine3};
    for (int k = 0; k < 4; ++k)
        if (checked[8 + k] && costValues[k] > 0)
            costs[k].points.insert(costs[k].points.end(), {x, Y(costValues[k])});
}

void AnalyseKUI::MainChartPaint::AddAverages(int i, const KLineBar& bar, float x)
{
    BitPanel* const triangle = ui.trianglePanel_;
    for (int k = 0; k < 6; ++k) {
        if (!checked[k < 3 ? 0 : 1] || bar.ma[k] <= 0)
            continue;
        averages[k].points.insert(averages[k].points.end(), {x, Y(bar.ma[k])});
        // The oldest bar of the newest bar's window: the one the next bar drops.
        if (i == count - KLineBar::kMaPeriods[k] && triangle) {
            canvas.SetPenColor(GetPaletteColor(k));
            canvas.MoveTo(TruncToInt(ui.BarX(i)) - triangle->Width / 2, ph - triangle->Height);
            canvas.DrawGlyphSized(triangle->Width, triangle->Height, triangle->Glyph, true);
        }
    }
}

void AnalyseKUI::MainChartPaint::AddBands(const KLineBar& bar, float x)
{
    const float bandValues[4][3] = {
        {bar.bollUpper1, (bar.bollUpper1 + bar.bollLower1) / 2, bar.bollLower1},
        {bar.bollUpper2, (bar.bollUpper2 + bar.bollLower2) / 2, bar.bollLower2},
        {bar.chan1Upper, bar.chan1Mid, bar.chan1Lower},
        {bar.chan2Upper, bar.chan2Mid, bar.chan2Lower},
    };
    for (int b = 0; b < 4; ++b) {
        if (!checked[3 + b])
            continue;
        // Bollinger bands need their upper value, channels their middle.
        if ((b < 2 && bar.bollUpper1 <= 0) || (b >= 2 && bandValues[b][1] <= 0))
            continue;
        const float yu = Y(bandValues[b][0]);
        const float yl = Y(bandValues[b][2]);
        bands[b].strip.push_back(MakeColoredVertex(x, yu, bandColor));
        bands[b].strip.push_back(MakeColoredVertex(x, yl, bandColor));
        bands[b].upper.points.insert(bands[b].upper.points.end(), {x, yu});
        bands[b].middle.points.insert(bands[b].middle.points.end(), {x, (yu + yl) / 2});
        bands[b].lower.points.insert(bands[b].lower.points.end(), {x, yl});
    }
}

void AnalyseKUI::MainChartPaint::FlushLines()
{
    DrawColoredLines(strokes, 1);
    strokes.clear();
}

void AnalyseKUI::MainChartPaint::DrawLine(const Line& line)
{
    if (line.points.empty())
        return;
    const Color color = GetPaletteColor(line.palette);
    if (color.a >= 1.0f) {
        AppendPolyline(line.points, color, strokes);
        return;
    }
    FlushLines();  // a translucent line blends by its exact colour
    SetDrawColor(&color);
    DrawPolyline(line.points, 1);
}

// The candles, then the lines: those between two band fills go out in one
// call, as a call costs the driver far more than the segments in it.
void AnalyseKUI::MainChartPaint::DrawSeries()
{
    DrawColoredTriangles(candles);
    strokes.clear();
    for (const Line& line : averages)
        DrawLine(line);
    DrawLine(ema);
    for (const Band& band : bands) {
        if (band.strip.size() >= 4) {
            FlushLines();
            DrawColoredArrays(band.strip.data(), static_cast<int>(band.strip.size()), kGlTriangleStrip);
        }
        DrawLine(band.upper);
        DrawLine(band.middle);
        DrawLine(band.lower);
    }
    for (const Line& line : costs)
        DrawLine(line);
    FlushLines();
}

void AnalyseKUI::DrawMainChart(Control* panel)
{
    if (!panel)
        return;
    MainChartPaint paint(*this, panel);
    paint.LayOut();
    paint.Grid();
    // Nothing to place bars against until the range is set.
    if (bars_.empty() || !(priceTop_ > priceBottom_) || paint.ch <= 0)
        return;
    paint.Markers();
    paint.StartSeries();
    for (int i = 0; i < paint.count; ++i)
        if (IsBarVisible(i, paint.width))
            paint.AddBar(i);
    paint.DrawSeries();
    if (paint.checked[12])
        DrawEventTags(panel, paint.hh);
    paint.canvas.SetClipRect(nullptr);
    DrawHighLowAndDates(panel, paint.chartTop, paint.ch);
    DrawCursor(panel, paint.chartTop, paint.ch);
}

bool AnalyseKUI::HighLowBox(bool high, Control* panel, float chartTop, float ch, ShapeRect& box) const
{
    const int i = high ? highestBar_ : lowestBar_;
    if (!markLabel_ || !panel || i < 0 || i >= static_cast<int>(bars_.size()) || !(priceTop_ > priceBottom_))
        return false;
    const float pw = static_cast<float>(panel->Width);
    const float x = BarX(i);
    if (x < 0 || x - itemWidth_ > pw)
        return false;
    const KLineBar& bar = bars_[static_cast<size_t>(i)];
    const float scale = ch / (priceTop_ - priceBottom_);
    auto y = [this, scale, chartTop](float v) { return chartTop + (priceTop_ - v) * scale; };
    const int half = markLabel_->Width / 2;
    const float lx = x < static_cast<float>(half) ? static_cast<float>(half) : std::min(pw - half, x);
    const int left = panel->Left + TruncToInt(lx) - half;
    int top = high ? TruncToInt(y(bar.high) - static_cast<float>(markLabel_->Height)) : TruncToInt(y(bar.low));
    // Kept on the chart: below it lies the row of overlay boxes.
    top = std::max(TruncToInt(chartTop), std::min(top, TruncToInt(chartTop + ch) - markLabel_->Height));
    box = ShapeRect(left, top, left + markLabel_->Width, top + markLabel_->Height);
    return true;
}

void AnalyseKUI::DrawHighLowAndDates(Control* panel, float chartTop, float ch)
{
    const int px = panel->Left;
    const float pw = static_cast<float>(panel->Width);
    const int dateWidth = dateLabel_ ? dateLabel_->Width : 0;
    float running = static_cast<float>(dateWidth);
    const int count = static_cast<int>(bars_.size());
    for (int i = 0; i < count; ++i) {
        const float x = BarX(i);
        if (x < 0 || x - itemWidth_ > pw)
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        const int half = markLabel_ ? markLabel_->Width / 2 : 0;
        const float lx = x < static_cast<float>(half) ? static_cast<float>(half) : std::min(pw - half, x);
        ShapeRect box;
        if (markLabel_ && (i == highestBar_ || i == lowestBar_) &&
            HighLowBox(i == highestBar_, panel, chartTop, ch, box)) {
            const bool high = i == highestBar_;
            markLabel_->Caption = AxisPriceText(high ? bar.high : bar.low);
            PaintControlMoved(markLabel_, box.left - markLabel_->Left, box.top - markLabel_->Top);
            SetDrawColor(high ? &kRed : &kGreen);
            DrawRectOutline(static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.Width()),
                            static_cast<float>(box.Height()), 1);
        }
        if (dateLabel_ && volumePanel_ && !bar.texts[2].empty() && running >= static_cast<float>(dateWidth)) {
            dateLabel_->Caption = bar.texts[2];
            const int left = TruncToInt(lx - static_cast<float>(dateWidth) / 2 + static_cast<float>(px));
            const int top = volumePanel_->Top + volumePanel_->Height;
            PaintControlMoved(dateLabel_, left - dateLabel_->Left, top - dateLabel_->Top);
            running = 0;
        }
        running += itemWidth_;
    }
}

void AnalyseKUI::DrawCursor(Control* panel, float chartTop, float ch)
{
    if (!cursorShown_ || cursorBar_ < 0 || cursorBar_ >= static_cast<int>(bars_.size()))
        return;
    const int px = panel->Left;
    const int pw = panel->Width;
    const float x = BarX(cursorBar_);
    if (x < 0 || x - itemWidth_ > static_cast<float>(pw))
        return;
    const KLineBar& bar = bars_[static_cast<size_t>(cursorBar_)];
    const float yClose = chartTop + (priceTop_ - bar.close) * ch / (priceTop_ - priceBottom_);
    const float bottom = volumePanel_ ? static_cast<float>(volumePanel_->Top + volumePanel_->Height)
                                      : chartTop + ch;
    SetDrawColor(&kWhite);
    DrawLine(static_cast<float>(px) + x, chartTop, static_cast<float>(px) + x, bottom, 1);
    DrawLine(static_cast<float>(px), yClose, static_cast<float>(px + pw), yClose, 1);
    if (xPanel_) {
        int left = px + cursorBarX_ - xPanel_->Width / 2;
        if (left < px)
            left = px;
        if (left > px + pw - xPanel_->Width)
            left = px + pw - xPanel_->Width;
        const int top = TruncToInt(bottom);
        PaintControlMoved(xPanel_, left - xPanel_->Left, top - xPanel_->Top);
        if (xLabel_)
            PaintControlMoved(xLabel_, left - xLabel_->Left, top + xPanel_->Height - xLabel_->Height - xLabel_->Top);
    }
    const int boxTop = yPanel_ ? TruncToInt(yClose - static_cast<float>(yPanel_->Height) / 2) : 0;
    if (yPanel_)
        PaintControlMoved(yPanel_, px + pw - yPanel_->Left, boxTop - yPanel_->Top);
    if (yLabel_)
        PaintControlMoved(yLabel_, px + pw - yLabel_->Left, boxTop - yLabel_->Top);
}

bool AnalyseKUI::SpanOverBars(const std::vector<KLineBar>& bars, int first, int last, SpanMarker& span)
{
    const std::string& firstKey = bars[static_cast<size_t>(first)].texts[0];
    const std::string& lastKey = bars[static_cast<size_t>(last)].texts[0];
    if (lastKey < firstKey)
        return false;
    span.firstKey = firstKey;
    span.lastKey = lastKey;
    return true;
}

void AnalyseKUI::DrawEventSpan(const SpanMarker& span, const int rect[4], bool withLabel)
{
    if (bars_.empty() || span.color == 0 || span.firstKey.empty() || span.lastKey.empty())
        return;
    int left = TruncToInt(rect[2] + contentWidth_);
    int right = TruncToInt(rect[0] - contentWidth_);
    for (size_t n = 0; n < bars_.size(); ++n) {
        const std::string& key = bars_[n].texts[0];
        if (key.empty())
            continue;
        const int xb = TruncToInt((static_cast<float>(n) + 0.5f) * itemWidth_ + rect[0] + scrollOffset_);
        if (key >= span.firstKey)
            left = std::min(left, xb);
        if (key <= span.lastKey)
            right = std::max(right, xb);
    }
    if (left >= right)
        return;
    const int x0 = std::clamp(left - TruncToInt(itemWidth_ * 0.75f) / 2, rect[0], rect[2]);
    const int x1 = std::clamp(right, rect[0], rect[2]);
    if (x1 - x0 <= 0)
        return;
    const Color color{static_cast<float>(span.color & 0xff) / 255.0f, static_cast<float>((span.color >> 8) & 0xff) / 255.0f,
                      static_cast<float>((span.color >> 16) & 0xff) / 255.0f,
                      static_cast<float>((span.color >> 24) & 0xff) / 255.0f};
    SetDrawColor(&color);
    FillRect(static_cast<float>(x0), static_cast<float>(rect[1]), static_cast<float>(x1 - x0),
             static_cast<float>(rect[3] - rect[1]));
    if (!withLabel || span.label.empty() || !markLabel_)
        return;
    markLabel_->Caption = span.label;
    // Centred over the part of the span in sight, and within the chart: a
    // span running out of the view at a side keeps its label whole. The
    // text, centred on the label, may be wider than the label.
    int textWidth = 0, textHeight = 0;
    Canvas& canvas = markLabel_->GetCanvas();
    const TextStyle saved = canvas.GetTextStyle();
    TextStyle style = markLabel_->Font;
    if (markLabel_->GetDrawingSize() > 0)
        style.size = markLabel_->GetDrawingSize();
    canvas.SetTextStyle(style);
    canvas.TextExtent(span.label, textWidth, textHeight);
    canvas.SetTextStyle(saved);
    const int half = std::max(markLabel_->Width, textWidth) / 2;
    const int centre = std::clamp((x0 + x1) / 2, rect[0] + half, std::max(rect[0] + half, rect[2] - half));
    // At the chart's top, or just below the highest or lowest bar's price
    // box that would cover it there.
    int top = rect[1];
    for (bool moved = true; moved;) {
        moved = false;
        const ShapeRect label(centre - half, top, centre + half, top + std::max(markLabel_->Height, textHeight));
        for (const ShapeRect& box : priceBoxes_) {
            if (label.left < box.right && box.left < label.right && label.top < box.bottom && box.top < label.bottom &&
                box.bottom + 1 + label.Height() <= rect[3]) {
                top = box.bottom + 1;
                moved = true;
            }
        }
    }
    PaintControlMoved(markLabel_, centre - markLabel_->Width / 2 - markLabel_->Left, top - markLabel_->Top);
}

// One paint of the event tags. Hundreds of tags a frame: placed first, then
// drawn kind by kind (every box, every text, every stick, every dot) so the
// display sends each kind in one call instead of several per tag. The boxes
// are pictures on the texts' own pages, so boxes and texts mostly share one
// call.
struct AnalyseKUI::TagPaint {
    struct Text {
        const std::string* text;
        int x, y;
    };
    struct Stick {
        Color color;
        bool colored;
        int x, y, dotX, dotY;
    };
    // Kept from frame to frame (main thread only): no reallocation per frame.
    static std::vector<ColoredVertex> fills;
    static std::vector<ColoredVertex> outlines;
    static std::vector<Text> texts;
    static std::vector<Stick> sticks;

    AnalyseKUI& ui;
    Control* panel;
    Canvas& canvas;
    int hh, pw, ph;
    float scale;
    TextStyle style;
    float ih, radius, hw;

    TagPaint(AnalyseKUI& owner, Control* target, int headerHeight)
        : ui(owner),
          panel(target),
          canvas(target->GetCanvas()),
          hh(headerHeight),
          pw(target->Width),
          ph(target->Height),
          scale(static_cast<float>(ph - hh) / (owner.priceTop_ - owner.priceBottom_)),
          style(owner.markLabel_->Font),
          ih(static_cast<float>(owner.markLabel_->Height + 2)),
          radius(static_cast<float>(owner.markLabel_->Height) * 0.2f),
          hw(owner.itemWidth_ * 0.5f)
    {
        style.size += 2;
        style.hAlign = TextStyle::AlignLeft;
        canvas.SetTextStyle(style);
        fills.clear();
        outlines.clear();
        texts.clear();
        sticks.clear();
    }

    float Y(float v) const { return (ui.priceTop_ - v) * scale; }
    // Places a bar's stack, above it when asked and there is room; whether
    // the next stack goes above.
    bool PlaceBar(int i, bool above);
    // Places one tag of a stack at the running place; false when its bar is
    // out of view.
    bool PlaceTag(const EventTagPreset& tag, float x, float running);
    void Draw() const;
};

std::vector<ColoredVertex> AnalyseKUI::TagPaint::fills;
std::vector<ColoredVertex> AnalyseKUI::TagPaint::outlines;
std::vector<AnalyseKUI::TagPaint::Text> AnalyseKUI::TagPaint::texts;
std::vector<AnalyseKUI::TagPaint::Stick> AnalyseKUI::TagPaint::sticks;

bool AnalyseKUI::TagPaint::PlaceBar(int i, bool above)
{
    const KLineBar& bar = ui.bars_[static_cast<size_t>(i)];
    const float x = ui.BarX(i);
    const float stack = static_cast<float>(bar.eventTags.size() + 1) * ih;
    bool placeAbove = above;
    if (TruncToInt(Y(bar.low) + static_cast<float>(hh) + stack) > ph)
        placeAbove = true;
    else if (TruncToInt(Y(bar.high) + static_cast<float>(hh) - stack) < hh)
        placeAbove = false;
    const float base = placeAbove ? Y(bar.high) + static_cast<float>(hh) - ih : Y(bar.low) + static_cast<float>(hh);
    float running = base;
    bool written = false;
    for (auto it = bar.eventTags.rbegin(); it != bar.eventTags.rend(); ++it) {
        if (!*it)
            continue;
        running += placeAbove ? -ih : ih;
        if (PlaceTag(**it, x, running))
            written = true;
    }
    if (!(written && x + 4 >= 0 && x - 4 < hw + static_cast<float>(pw)))
        return placeAbove;
    const EventTagPreset* last = bar.eventTags.back();
    Stick stick{last ? last->TextColor : Color(), last != nullptr, TruncToInt(x - 0.5f), TruncToInt(base),
                TruncToInt(x - 2),
                placeAbove ? TruncToInt(static_cast<float>(hh) + Y(bar.high) - 4)
                           : TruncToInt(static_cast<float>(hh) + Y(bar.low))};
    sticks.push_back(stick);
    return !placeAbove;
}

bool AnalyseKUI::TagPaint::PlaceTag(const EventTagPreset& tag, float x, float running)
{
    // Text extents are cached per label: hundreds of tags a frame share a
    // few dozen texts.
    auto cached = ui.tagExtents_.find(tag.Text);
    if (cached == ui.tagExtents_.end()) {
        int tw = 0, th = 0;
        canvas.TextExtent(tag.Text, tw, th);
        cached = ui.tagExtents_.emplace(tag.Text, std::make_pair(tw, th)).first;
    }
    if (!(x >= 0 && x < hw + static_cast<float>(pw)))
        return false;
    const float tw = static_cast<float>(cached->second.first);
    const float th = static_cast<float>(cached->second.second);
    const float pad = (ih - th) / 2;
    int rect[4];
    rect[0] = TruncToInt(static_cast<float>(panel->Left) + static_cast<float>(TruncToInt(x - tw / 2)) - pad);
    rect[1] = TruncToInt(static_cast<float>(panel->Top) + running + 1);
    rect[2] = TruncToInt(static_cast<float>(rect[0]) + tw + 2 * pad);
    rect[3] = TruncToInt(static_cast<float>(rect[1]) + ih - 1);
    // A box of a size seen before is one picture, tinted; a translucent
    // colour goes out as triangles and segments.
    if (!ui.tagBoxes_.Draw(rect, radius, tag.TextColor, kTagFillAlpha)) {
        Color fill = tag.TextColor;
        fill.a = kTagFillAlpha;
        AppendRoundRect(rect, &fill, &tag.TextColor, radius, &fills, &outlines);
    }
    texts.push_back({&tag.Text, TruncToInt(x - tw / 2), TruncToInt(pad + running)});
    return true;
}

void AnalyseKUI::TagPaint::Draw() const
{
    DrawColoredTriangles(fills);
    DrawColoredLines(outlines, 1);
    // Each label is its own texture: drawn label by label, a run of quads
    // per label rather than one per tag. Labels share one colour, so their
    // order only shows where two overlap.
    std::stable_sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return *a.text < *b.text; });
    canvas.SetPenColor(style.textColor);
    for (const Text& t : texts) {
        canvas.MoveTo(t.x, t.y);
        canvas.TextOut(*t.text);
    }
    for (const Stick& s : sticks) {
        // A stack of null tags keeps the pen the texts left, as one drawn
        // tag by tag would.
        canvas.SetPenColor(s.colored ? s.color : style.textColor);
        canvas.MoveTo(s.x, s.y);
        canvas.FillRect(1, TruncToInt(ih));
    }
    if (!ui.dotPanel_)
        return;
    for (const Stick& s : sticks) {
        canvas.SetPenColor(s.colored ? s.color : style.textColor);
        canvas.MoveTo(s.dotX, s.dotY);
        canvas.DrawGlyphSized(4, 4, ui.dotPanel_->Glyph, true);
    }
}

void AnalyseKUI::DrawEventTags(Control* panel, int hh)
{
    if (!markLabel_)
        return;
    TagPaint paint(*this, panel, hh);
    bool above = true;
    const int count = static_cast<int>(bars_.size());
    // Every bar takes part: one without tags near the top or bottom of the
    // panel still turns the side the next stack takes.
    for (int i = 0; i < count; ++i)
        above = paint.PlaceBar(i, above);
    paint.Draw();
}
