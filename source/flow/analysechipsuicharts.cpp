// AnalyseChipsUI's day charts: the scale of the bars in view, the price
// chart (candles, averages, the highest and lowest price, the axis dates),
// the volume chart and the chosen broker's net chart, each with the date
// window's band and the cursor.
#include "source/flow/analysechipsui.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "source/flow/analysechipsuidraw.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/formattext.h"
#include "source/market/markethelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace analysechips;

namespace {

// The run of bars in the date window: from the first one's left edge to the
// last one's right edge.
struct WindowBand {
    // Must be called in ascending bar order: the first marked bar fixes the left edge and each
    // later one moves the right edge. With bars 8 wide and marked centres 20, 28 and 36, the band
    // runs from 16 to 40. The painters pass only bars in view, so the band ends where the visible
    // marked bars end.
    void Add(float cx, float barWidth, bool marked)
    {
        if (!marked)
            return;
        if (!shown)
            start = cx - barWidth / 2;
        end = cx + barWidth / 2;
        shown = true;
    }
    // Both edges are relative to the panel's left and mean nothing until shown is true.
    float start = 0, end = 0;
    bool shown = false;
};

}  // namespace

// Bar 0 starts at scrollX_, so a negative scroll moves the bars left. With barWidth_ 8 and
// scrollX_ -16, bar 5 is centred at 5.5 * 8 - 16 = 28.
float AnalyseChipsUI::BarCentre(int i) const { return (static_cast<float>(i) + 0.5f) * barWidth_ + scrollX_; }

// A bar counts as visible when any part of it touches the chart. The width is taken from the right
// price panel whichever chart is painting, so the three charts pick the same bars. The slack
// widens only the right side.
bool AnalyseChipsUI::IsBarVisible(int i, float slack) const
{
    if (visibleCount_ <= 0 || barWidth_ <= 0)
        return false;
    const float cx = BarCentre(i);
    const float width = charts_.rightPrice ? static_cast<float>(charts_.rightPrice->Width) : 0.0f;
    return cx + barWidth_ / 2 >= 0 && cx - barWidth_ / 2 <= width + slack;
}

// An index outside brokerDays_ gives a day of zeros, so callers may walk bars_ even when the
// broker's figures are shorter or empty.
AnalyseChipsUI::BrokerDay AnalyseChipsUI::BrokerDayAt(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < brokerDays_.size() ? brokerDays_[static_cast<size_t>(i)] : BrokerDay{};
}

// Fits the axes to the bars in view, so it has to run again after a change to the bars, the broker
// figures, the bar width or the scroll, and before the charts paint. With no bars it leaves the
// previous scale in place.
void AnalyseChipsUI::ComputeScale()
{
    if (bars_.empty())
        return;
    int highestVolume = 0;
    float highestHigh = 0, lowestLow = 999999;
    float upper = 0, lower = 999999;
    int highestNet = -99999999, lowestNet = 99999999;
    highIndex_ = lowIndex_ = 0;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        highestVolume = std::max(highestVolume, bar.volume);
        // The comparison is strict, so among equal highs the earliest visible bar keeps the mark;
        // the lows below work the same way.
        if (bar.high > highestHigh) {
            highestHigh = bar.high;
            highIndex_ = i;
        }
        upper = std::max(upper, bar.high);
        if (bar.low < lowestLow) {
            lowestLow = bar.low;
            lowIndex_ = i;
        }
        lower = std::min(lower, bar.low);
        for (int k = 0; k < 4; ++k) {
            // An average of 0 has no value for that day. Letting it in would pull the lower bound
            // to 0 and flatten the candles.
            if (bar.ma[k] > 0) {
                upper = std::max(upper, bar.ma[k]);
                lower = std::min(lower, bar.ma[k]);
            }
        }
        // Net figures are scaled in whole thousands, cut toward zero: 1999 counts as 1 and -999 as
        // 0. PaintBrokerNetChart divides in the same way, so its bars fit netMax_.
        const int net = BrokerDayAt(i).net / 1000;
        highestNet = std::max(highestNet, net);
        lowestNet = std::min(lowestNet, net);
    }
    // The axis is centred on the middle of the data, with half of the rounded range on either
    // side.
    const float middle = (upper + lower) * 0.5f;
    const float half = NiceAxisMax(upper - lower) * 0.5f;
    priceTop_ = middle + half;
    priceBottom_ = middle - half;
    // Rounds up to the next full step, even from an exact multiple: 2350 and 2000 both give 3000,
    // and 340 gives 400. The result is at least 100 and above the tallest bar, so PaintVolumeChart
    // can divide by it.
    const int step = highestVolume >= 1000 ? 1000 : 100;
    volumeMax_ = highestVolume - highestVolume % step + step;
    netMax_ = 0;
    // When no bar was visible the starting values are still the wrong way round, so this test
    // keeps them out of netMax_. Nets of 12 and -30 give 30, one size for both halves of the
    // chart. At 0 the net chart paints nothing.
    if (highestNet > lowestNet)
        netMax_ = std::max(std::abs(highestNet), std::abs(lowestNet));
}

// Gives the distance down from the panel's top, not a screen position. With a top of 110, a bottom
// of 90 and a height of 200, a price of 105 lies at 50. Prices outside the scale are not clamped.
float AnalyseChipsUI::PriceY(float v, float height) const
{
    const float range = priceTop_ - priceBottom_;
    // Written as a negation so that a NaN range is caught as well as a zero or negative one; such
    // prices go to the middle line instead of dividing by zero.
    if (!(range > 0) || !std::isfinite(range))
        return height / 2;
    return (priceTop_ - v) * height / range;
}

// Sets the shared figure label left of the panel, centred on its top edge. It must run before
// PaintGridLabel, which adds only the line's offset and would otherwise use the place another
// chart left.
void AnalyseChipsUI::PlaceNumLabel(Control* panel)
{
    if (!charts_.num)
        return;
    charts_.num->Left = panel->Left - charts_.num->Width;
    charts_.num->Top = panel->Top - charts_.num->Height / 2;
}

// Here y is measured from the panel's top. The grid line is drawn even when the layout has no
// figure label.
void AnalyseChipsUI::PaintGridLabel(Control* panel, float y, const std::string& caption)
{
    SetDrawColor(&kAxisGrey);
    DrawLine(static_cast<float>(panel->Left), static_cast<float>(panel->Top) + y,
             static_cast<float>(panel->Left + panel->Width), static_cast<float>(panel->Top) + y, 1);
    if (!charts_.num)
        return;
    charts_.num->Caption = caption;
    ShiftPaint(charts_.num, static_cast<int>(y));
}

// Called last by each chart, after its bars. The band's edges and cursorBarX_ are panel offsets,
// so panel->Left is added here, and one cursor value gives a line at the same bar in every chart.
void AnalyseChipsUI::PaintWindowAndCursor(Control* panel, float bandStart, float bandEnd, bool banded)
{
    if (banded) {
        SetDrawColor(&kBand);
        FillRect(static_cast<float>(panel->Left) + bandStart, static_cast<float>(panel->Top), bandEnd - bandStart,
                 static_cast<float>(panel->Height));
    }
    if (cursorOn_ && cursorBarX_ >= 0 && cursorBarY_ >= 0) {
        SetDrawColor(&kWhite);
        const float x = static_cast<float>(panel->Left + cursorBarX_);
        DrawLine(x, static_cast<float>(panel->Top), x, static_cast<float>(panel->Top + panel->Height), 1);
    }
}

void AnalyseChipsUI::PaintPriceChart(Control* panel)
{
    if (!panel || bars_.empty() || visibleCount_ <= 0)
        return;
    // The grid's figures and the axis dates lie outside the panel.
    const ClipSaver saved(panel->GetCanvas());
    panel->GetCanvas().SetClipRect(nullptr);
    PlaceNumLabel(panel);
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    // The rows are whole pixels. For a height of 200 and prices from 110 to 90, the lines fall at
    // 0, 50, 100, 150 and 200 and read 110, 105, 100, 95 and 90.
    const int row = panel->Height / 4;
    const float step = (priceTop_ - priceBottom_) * 0.25f;
    for (int c = 0; c <= 4; ++c)
        PaintGridLabel(panel, static_cast<float>(c * row), FormatText("%.02f", priceTop_ - static_cast<float>(c) * step));
    std::vector<ColoredVertex> triangles;
    std::vector<float> lines[3];
    WindowBand band;
    const float body = barWidth_ * 0.75f;
    // Starts at a full label width so that the first visible bar with an axis text gets its date.
    // After each date it restarts at 0: with a label 40 wide and bars 8 wide, the next date comes
    // five bars later at the earliest, so dates don't overlap.
    float running = charts_.date ? static_cast<float>(charts_.date->Width) : 0.0f;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0.5f))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        const float cx = BarCentre(i);
        band.Add(cx, barWidth_, bar.mark);
        // The candle: its body at least a pixel high, its wick a pixel wide.
        const Color& colour = bar.close > bar.open ? kRise : bar.open > bar.close ? kFall : kWhite;
        const float yOpen = PriceY(bar.open, H), yClose = PriceY(bar.close, H);
        const float bodyLeft = L + cx - body / 2, bodyTop = T + std::min(yOpen, yClose);
        AppendQuad(bodyLeft, bodyTop, bodyLeft + body, bodyTop + std::max(1.0f, std::fabs(yOpen - yClose)), colour,
                   triangles);
        const float yHigh = PriceY(bar.high, H), yLow = PriceY(bar.low, H);
        const float wickLeft = L + cx - 0.5f, wickTop = T + yHigh;
        AppendQuad(wickLeft, wickTop, wickLeft + 1.0f, wickTop + (yLow - yHigh), colour, triangles);
        for (int k = 0; k < 3; ++k) {
            // Days without an average add no point, so the line begins at the first visible day
            // that has one.
            if (bar.ma[k] > 0) {
                lines[k].push_back(L + cx);
                lines[k].push_back(T + PriceY(bar.ma[k], H));
            }
        }
        PaintAverageMarks(panel, i, cx, bar);
        running += barWidth_;
        if (charts_.date && !bar.texts[kAxisLabel].empty() && running >= static_cast<float>(charts_.date->Width)) {
            charts_.date->Caption = bar.texts[kAxisLabel];
            // Centred under its bar, but not out past the chart's left edge,
            // where the axis figures end.
            charts_.date->Left =
                std::max(panel->Left, static_cast<int>(cx - static_cast<float>(charts_.date->Width) / 2 + L));
            charts_.date->Top = static_cast<int>(T + H);
            charts_.date->Paint();
            running = 0;
        }
        PaintHighLowMark(i, L, T, cx, yHigh, yLow, bar);
    }
    // The loop only collects the candles. They are drawn here in one call, and the average lines
    // follow them.
    DrawColoredTriangles(triangles);
    for (int k = 0; k < 3; ++k) {
        // Each point takes two floats, so fewer than four cannot make a line.
        if (lines[k].size() < 4)
            continue;
        const Color palette = GetPaletteColor(k);
        SetDrawColor(&palette);
        DrawPolyline(lines[k], 1);
    }
    PaintWindowAndCursor(panel, band.start, band.end, band.shown);
}

// The triangles under the bars where the 5, 10 and 20 day averages start.
void AnalyseChipsUI::PaintAverageMarks(Control* panel, int i, float cx, const KLineBar& bar)
{
    if (!charts_.triangle)
        return;
    const int count = static_cast<int>(bars_.size());
    // Each mark is the oldest bar of the latest 5, 10 or 20: with 100 bars these are indices 95,
    // 90 and 80. With too few bars the index is negative and matches no bar.
    const int marks[3] = {count - 5, count - 10, count - 20};
    Canvas& canvas = panel->GetCanvas();
    for (int k = 0; k < 3; ++k) {
        if (i != marks[k] || !(bar.ma[k] > 0))
            continue;
        // Uses the palette entry of the matching average line, so a triangle and its line share a
        // colour. The pen position leaves out panel->Left, unlike the candles' coordinates.
        canvas.SetPenColor(GetPaletteColor(k));
        canvas.MoveTo(ClampToInt(static_cast<double>(cx)) - charts_.triangle->Width / 2,
                      panel->Height - charts_.triangle->Height);
        canvas.DrawGlyphSized(charts_.triangle->Width, charts_.triangle->Height, charts_.triangle->Glyph, true);
    }
}

// The highest high above its wick and the lowest low below its own, each
// framed red or green.
void AnalyseChipsUI::PaintHighLowMark(int i, float left, float top, float cx, float yHigh, float yLow,
                                      const KLineBar& bar)
{
    if (!charts_.mark || (i != highIndex_ && i != lowIndex_))
        return;
    Label* mark = charts_.mark;
    // A bar that holds both the highest high and the lowest low gets only the high mark.
    const bool high = i == highIndex_;
    const float price = high ? bar.high : bar.low;
    const bool plain = host_ && host_->IsSelectedPlainStock();
    mark->Caption = FormatPriceChange(price, price, false, false, false, plain);
    mark->Left = static_cast<int>(left + cx) - mark->Width / 2;
    mark->Top = high ? static_cast<int>(top + yHigh) - mark->Height : static_cast<int>(top + yLow);
    mark->Paint();
    const Color outline = high ? kRed : kGreen;
    SetDrawColor(&outline);
    DrawRectOutline(static_cast<float>(mark->Left), static_cast<float>(mark->Top), static_cast<float>(mark->Width),
                    static_cast<float>(mark->Height), 1);
}

void AnalyseChipsUI::PaintVolumeChart(Control* panel)
{
    if (!panel || bars_.empty() || visibleCount_ <= 0)
        return;
    const ClipSaver saved(panel->GetCanvas());
    panel->GetCanvas().SetClipRect(nullptr);
    PlaceNumLabel(panel);
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    const int row = panel->Height / 2;
    const int step = volumeMax_ / 2;
    for (int i = 0; i <= 2; ++i)
        PaintGridLabel(panel, static_cast<float>(i * row), FormatText("%d", volumeMax_ - i * step));
    std::vector<ColoredVertex> triangles;
    WindowBand band;
    const float body = barWidth_ * 0.75f;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0.5f))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        const float cx = BarCentre(i);
        band.Add(cx, barWidth_, bar.mark);
        const Color* colour = &kWhite;
        // The colour follows the change from the previous close, while a candle compares its own
        // open and close. A day that rises from 100 to 102 after a close of 105 has a rising
        // candle and a falling volume bar. The previous bar may lie out of view; the very first
        // bar has none and stays white.
        if (i > 0) {
            const float previous = bars_[static_cast<size_t>(i - 1)].close;
            colour = bar.close > previous ? &kRise : bar.close < previous ? &kFall : &kWhite;
        }
        if (volumeMax_ <= 0)
            continue;
        // Multiplied as double, so large volumes cannot overflow an int. A volume of 1200 with a
        // maximum of 3000 and a height of 90 gives a top of 54 and a bar 36 high.
        const float top = static_cast<float>(static_cast<double>(volumeMax_ - bar.volume) * H / volumeMax_);
        const float x = L + cx - body / 2, y = T + top;
        AppendQuad(x, y, x + body, y + (H - top), *colour, triangles);
    }
    DrawColoredTriangles(triangles);
    PaintWindowAndCursor(panel, band.start, band.end, band.shown);
}

void AnalyseChipsUI::PaintBrokerNetChart(Control* panel)
{
    // With netMax_ at 0 the grid, band and cursor are left out too, and the division by netMax_
    // below is never reached.
    if (!panel || bars_.empty() || netMax_ <= 0 || visibleCount_ <= 0)
        return;
    const ClipSaver saved(panel->GetCanvas());
    panel->GetCanvas().SetClipRect(nullptr);
    PlaceNumLabel(panel);
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const int row = panel->Height / 2;
    // Zero sits on the middle line: a netMax_ of 30 gives the captions 30, 0 and -30.
    for (int i = 0; i <= 2; ++i)
        PaintGridLabel(panel, static_cast<float>(i * row), FormatText("%d", netMax_ - i * netMax_));
    const float half = static_cast<float>(panel->Height) * 0.5f;
    std::vector<ColoredVertex> triangles;
    WindowBand band;
    const float body = barWidth_ * 0.75f;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0.5f))
            continue;
        const float cx = BarCentre(i);
        band.Add(cx, barWidth_, bars_[static_cast<size_t>(i)].mark);
        const int net = BrokerDayAt(i).net;
        // A net of 15400 counts as 15; with netMax_ 30 and a half height of 50 it becomes 25
        // pixels. A net under 1000 either way becomes 0 and is skipped, so the net < 1 tests below
        // only separate selling from buying.
        const float v = static_cast<float>(std::abs(net / 1000)) * half / static_cast<float>(netMax_);
        if (!(v > 0))
            continue;
        // Selling hangs below the middle line, buying stands on it.
        const float x = L + cx - body / 2, y = net < 1 ? T + half : T + half - v;
        AppendQuad(x, y, x + body, y + v, net < 1 ? kFall : kRise, triangles);
    }
    DrawColoredTriangles(triangles);
    PaintWindowAndCursor(panel, band.start, band.end, band.shown);
}
