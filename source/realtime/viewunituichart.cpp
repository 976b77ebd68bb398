// The chart wall unit's scales, its three charts (prices with candles and
// averages, volumes, funds flow), zooming and the HTML read-outs.
#include "source/realtime/viewunitui.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>

namespace {

// The index k below this count runs through a bar's averages and their periods, the palette
// colours and the string ids alike, so a fifth average would need an entry in each of them.
constexpr int kAverages = 4;

// Replaces the viewer's whole document. The lines go in before the single LoadDocument call, and a
// null viewer is skipped, so callers pass their viewers unchecked.
void Reload(HTMLViewer* viewer, std::initializer_list<std::string> lines)
{
    if (!viewer)
        return;
    viewer->Document.Clear();
    for (const std::string& line : lines)
        viewer->Document.Add(line);
    viewer->LoadDocument();
}

// A one-pixel grid row across the panel, at y in the panel's pixels. Rows
// go through the display's queue of fills, where they join the runs around
// them instead of costing draw calls of their own.
void FillRow(Control* panel, int y, const Color& colour)
{
    Canvas& canvas = panel->GetCanvas();
    canvas.SetPenColor(colour);
    canvas.MoveTo(0, y);
    canvas.FillRect(panel->Width, 1);
}

}  // namespace

// Grows the unit's rectangle by one margin on all four sides and tests it against a viewport that
// starts at 0, 0. With Left -300, Width 280 and a margin of 30 the right edge is at 10, so the
// unit still counts as shown. An edge that merely touches the viewport does not count.
bool ViewUnitUI::OnDisplay() const
{
    ShapeDisplay* display = ShapeDisplay::Current();
    if (!display || !bgPanel_)
        return false;
    // The charts' stamps reach past the unit's edges by up to their size.
    int margin = 0;
    for (const Label* stamp : {numLabel_, dateLabel_})
        if (stamp)
            margin = std::max({margin, stamp->Width, stamp->Height});
    const ShapeRect& view = display->GetViewport();
    // Widened before the additions, so that a position far outside the window cannot overflow int.
    const int64_t left = static_cast<int64_t>(bgPanel_->Left) - margin;
    const int64_t top = static_cast<int64_t>(bgPanel_->Top) - margin;
    const int64_t right = static_cast<int64_t>(bgPanel_->Left) + bgPanel_->Width + margin;
    const int64_t bottom = static_cast<int64_t>(bgPanel_->Top) + bgPanel_->Height + margin;
    return right > 0 && bottom > 0 && left < view.Width() && top < view.Height();
}

// Scroll positions count bars: this is the index in bars_ of the leftmost bar shown, and 0 without
// a scroll bar.
int ViewUnitUI::GetFirstVisible() const { return scrollBar_ ? scrollBar_->Position : 0; }

// Here i counts from the first visible bar, not from the start of bars_. The test takes the bar's
// full slot around its centre, and slack widens the right side only: with a panel 300 wide, bars
// 10 wide and slack 0.5, a centre at 305 passes and one at 306 does not.
bool ViewUnitUI::BarVisible(int i, float slack) const
{
    const float x = BarX(i), half = barWidth_ / 2.0f;
    const float width = chartPanel_ ? static_cast<float>(chartPanel_->Width) : 0.0f;
    return !(x + half < 0.0f) && !(x - half > width + slack);
}

// Scans only the bars in the window, so the scroll position and visibleCount_ must be settled
// before the call. The drawing methods read the scales left here and do not work them out again.
// Without bars the earlier scales stay.
void ViewUnitUI::ComputeScales()
{
    if (bars_.empty())
        return;
    const int first = GetFirstVisible();
    const int count = static_cast<int>(bars_.size());
    int volumeMax = 0;
    float priceMax = 0.0f, priceMin = 999999.0f, fundsMax = -999999.0f, fundsMin = 999999.0f;
    bool anyFunds = false;
    for (int i = 0; i < visibleCount_ && first + i < count; ++i) {
        const KLineBar& bar = bars_[static_cast<size_t>(first + i)];
        if (bar.volume > 0)
            volumeMax = std::max(volumeMax, bar.volume);
        if (bar.high > 0)
            priceMax = std::max(priceMax, bar.high);
        if (bar.low > 0)
            priceMin = std::min(priceMin, bar.low);
        // The averages widen the price range too, so their lines fit on the axis even where they
        // run outside the candles. An average of zero or less counts as absent.
        for (int k = 0; k < kAverages; ++k) {
            if (bar.ma[k] > 0) {
                priceMax = std::max(priceMax, bar.ma[k]);
                priceMin = std::min(priceMin, bar.ma[k]);
            }
        }
        // Exactly zero means no figure. If no bar in the window has one, the starting extremes
        // stay untouched and must not be used, which is what anyFunds guards below.
        if (bar.aux1 != 0.0f) {
            anyFunds = true;
            fundsMax = std::max(fundsMax, bar.aux1);
            fundsMin = std::min(fundsMin, bar.aux1);
        }
    }
    // Without a positive low or average the minimum is still at its starting 999999, so it is
    // brought down to the maximum and the series is treated as flat.
    if (priceMin > priceMax)
        priceMin = priceMax;
    SnapAxisRange(priceMax, priceMin, 5, priceTop_, priceBottom_, axisFormat_);
    // A flat series snaps to an axis of no height: give it one above the
    // price, which the centring below puts across the middle.
    if (!(priceTop_ - priceBottom_ > 0.0f)) {
        // For a flat price of 50 this gives 50 to 51, and the shift below makes it 49.5 to 50.5.
        // At price 0 the least height of 0.02 keeps the span positive.
        priceBottom_ = priceMin;
        priceTop_ = priceMin + std::max(std::fabs(priceMax) * 0.02f, 0.02f);
    }
    const float span = priceTop_ - priceBottom_;
    // Prices that fill little of the snapped axis sit in its middle.
    if (span > 0.0f && (priceMax - priceMin) / span < 0.75f) {
        // Both ends move down by the same amount, so the span and the label spacing stay as they
        // were. Prices of 100 to 102 on an axis of 100 to 110 leave a slack of 8, and the axis
        // becomes 96 to 106 with 101 at its centre.
        const float slack = span - (priceMax - priceMin);
        priceTop_ -= slack / 2.0f;
        priceBottom_ -= slack / 2.0f;
    }
    // Four labels split the axis into three equal parts, from the top price at row 0 to the bottom
    // price at the panel's full height.
    axisLabels_.assign(4, AxisLabel());
    const float step = (priceTop_ - priceBottom_) / 3.0f;
    const float height = chartPanel_ ? static_cast<float>(chartPanel_->Height) : 0.0f;
    for (int k = 0; k < 4; ++k) {
        char text[64];
        // axisFormat_ serves as the printf format itself, so it must contain exactly one
        // conversion, for a double.
        std::snprintf(text, sizeof text, axisFormat_.empty() ? "%.2f" : axisFormat_.c_str(),
                      static_cast<double>(priceTop_ - static_cast<float>(k) * step));
        axisLabels_[static_cast<size_t>(k)].text = text;
        const float range = priceTop_ - priceBottom_;
        axisLabels_[static_cast<size_t>(k)].y =
            range > 0.0f ? TruncToInt(height * static_cast<float>(k) * step / range) : 0;
    }
    // The next even number above the largest volume, held to the int range.
    volumeScale_ = static_cast<int>(std::min<int64_t>(volumeMax / 2 * 2 + int64_t{2}, INT_MAX));
    if (!anyFunds) {
        fundsScale_ = 100.0f;
        return;
    }
    // Takes the value of larger magnitude and goes to the next multiple of ten above it, at most
    // 100: -37.5 gives 40, and 40 gives 50.
    const float m = std::fabs(fundsMax) > std::fabs(fundsMin) ? fundsMax : fundsMin;
    fundsScale_ = std::min(100.0f, static_cast<float>((TruncToInt(std::fabs(m)) / 10 + 1) * 10));
}

// Positive steps show fewer bars, negative ones more. The number of bars hidden to the right is
// kept, so the right edge stands still: with 200 bars, 60 shown from 130, Zoom(10) shows 50 from
// 140, and both windows end before bar 190.
void ViewUnitUI::Zoom(int steps)
{
    const int total = static_cast<int>(bars_.size());
    if (total == 0)
        return;
    const int first = GetFirstVisible();
    const int rightGap = total - first - visibleCount_;
    int n = visibleCount_ - steps;
    // A count below zero selects all the bars, just as one above the total does; only 0 up to the
    // minimum is raised to kMinCount.
    if (n < 0 || n > total)
        n = total;
    else if (n < kMinCount)
        n = kMinCount;
    // Fewer bars than the least zoom: all of them, never more than there are.
    n = std::min(n, total);
    visibleCount_ = std::max(1, n);
    barWidth_ = chartPanel_ ? static_cast<float>(chartPanel_->Width) / static_cast<float>(visibleCount_) : 0.0f;
    if (scrollBar_) {
        // Max comes first because the new position is held to it.
        scrollBar_->Max = std::max(0, total - visibleCount_);
        scrollBar_->Position = std::max(0, std::min(total - visibleCount_ - rightGap, scrollBar_->Max));
    }
    keepPosition_ = true;
    // Last, since it reads both the new count and the new scroll position.
    ComputeScales();
}

// Works in two coordinate systems: grid rows and triangles go through the canvas in the panel's
// own pixels, while quads and line vertices need the panel's Left and Top added.
void ViewUnitUI::DrawPrices(Control* panel)
{
    // A unit scrolled out of the window draws nothing anyone sees.
    if (!panel || !OnDisplay())
        return;
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    panel->GetCanvas().SetClipRect(nullptr);
    for (const AxisLabel& label : axisLabels_)
        FillRow(panel, label.y, kGrid76);
    if (numLabel_) {
        // One label serves as a stamp for all the rows. Its Top is set half its height above the
        // panel, so moving it by a row's y centres it on that row: with the panel at 100 and a
        // label 16 high, row 50 is stamped from 142 to 158.
        numLabel_->Top = panel->Top - numLabel_->Height / 2;
        numLabel_->Font.textColor = kWhite;
        for (const AxisLabel& label : axisLabels_) {
            numLabel_->Caption = label.text;
            PaintControlMoved(numLabel_, 0, label.y);
        }
    }
    // Checked after the grid and labels, which appear even without bars. The range is the divisor
    // in Y below.
    const float range = priceTop_ - priceBottom_;
    if (bars_.empty() || !(range > 0.0f))
        return;
    // Maps the top price to 0 and the bottom price to H: on an axis of 96 to 106 over 200 pixels,
    // 101 lands at 100.
    auto Y = [&](float v) { return (priceTop_ - v) * H / range; };
    candles_.clear();
    const int first = GetFirstVisible();
    const int total = static_cast<int>(bars_.size());
    std::vector<ColoredVertex>& lines = averageLines_;
    lines.clear();
    float lastX[kAverages] = {}, lastY[kAverages] = {};
    bool has[kAverages] = {};
    Canvas& canvas = panel->GetCanvas();
    for (int i = 0; i < visibleCount_ && first + i < total; ++i) {
        if (!BarVisible(i, 0.5f))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(first + i)];
        const float x = BarX(i);
        const Color& c = bar.open < bar.close ? kRise : bar.close < bar.open ? kFall : kWhite;
        const float top = T + Y(bar.open < bar.close ? bar.close : bar.open);
        // At least one pixel, so a bar that closes where it opened still shows a body.
        const float body = std::max(1.0f, std::fabs(Y(bar.open) - Y(bar.close)));
        AppendQuad(L + x - 0.375f * barWidth_, top, L + x + 0.375f * barWidth_, top + body, c, candles_);
        AppendQuad(L + x - 0.5f, T + Y(bar.high), L + x + 0.5f, T + Y(bar.low), c, candles_);
        for (int k = 0; k < kAverages; ++k) {
            // A missing average leaves the last point in place, so the next segment bridges the
            // gap.
            if (!(bar.ma[k] > 0.0f))
                continue;
            const float y = T + Y(bar.ma[k]);
            if (has[k]) {
                const Color colour = GetPaletteColor(k);
                // lastY already includes the panel's Top, but lastX is still relative to the panel
                // and needs L.
                lines.push_back(MakeColoredVertex(L + lastX[k], lastY[k], colour));
                lines.push_back(MakeColoredVertex(L + x, y, colour));
            }
            has[k] = true;
            lastX[k] = x;
            lastY[k] = y;
            // The bar whose close leaves the average next.
            if (first + i == total - KLineBar::kMaPeriods[k] && trianglePanel_) {
                // With 200 bars and a period of 20 this is bar 180, the oldest of the 20 in the
                // current average. The triangle is centred under it at the panel's foot.
                canvas.SetPenColor(GetPaletteColor(k));
                canvas.MoveTo(TruncToInt(x) - trianglePanel_->Width / 2, panel->Height - trianglePanel_->Height);
                canvas.DrawGlyphSized(trianglePanel_->Width, trianglePanel_->Height, trianglePanel_->Glyph, true);
            }
        }
    }
    // The averages go first, so the candles are painted over them.
    DrawColoredLines(lines, 1.0f);
    DrawColoredTriangles(candles_);
}

// Refills candles_ and reuses numLabel_, both shared with the other charts, so each chart must
// finish its drawing before the next begins.
void ViewUnitUI::DrawVolume(Control* panel)
{
    if (!panel || bars_.empty() || !OnDisplay())
        return;
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    panel->GetCanvas().SetClipRect(nullptr);
    for (int a = 0; a < 3; ++a)
        FillRow(panel, a * panel->Height / 2, kGrid);
    for (int a = 0; a < 3 && numLabel_; ++a) {
        const int y = a * panel->Height / 2;
        char text[32];
        std::snprintf(text, sizeof text, "%d", TruncToInt(volumeScale_ - volumeScale_ * 0.5 * a));
        numLabel_->Caption = text;
        // The label's Top is whatever the price chart last set, so it is subtracted to turn the
        // wanted position into a move.
        PaintControlMoved(numLabel_, 0, panel->Top + y - numLabel_->Height / 2 - numLabel_->Top);
    }
    if (volumeScale_ <= 0)
        return;
    candles_.clear();
    const int first = GetFirstVisible();
    const int total = static_cast<int>(bars_.size());
    const float tick = dateLabel_ ? static_cast<float>(dateLabel_->Width) : 0.0f;
    // Starting at a full label width lets the first bar with a date be stamped at once. After that
    // s adds up bar widths since the last stamp: with a label 40 wide and bars of 15, the third
    // bar after it is the next candidate.
    float s = tick;
    for (int i = 0; i < visibleCount_ && first + i < total; ++i) {
        if (!BarVisible(i, 0.0f))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(first + i)];
        Color c = kWhite;
        // Coloured by the change from the previous bar's close, not by the bar's own open as the
        // candles are. The window's first bar has no predecessor here and stays white.
        if (i > 0) {
            const float before = bars_[static_cast<size_t>(first + i - 1)].close;
            c = bar.close > before ? kRise : bar.close < before ? kFall : kWhite;
        }
        const float x = BarX(i);
        // The distance from the panel's top to the bar's top: a volume of 25 on a scale of 100
        // over 80 pixels gives 60. The subtraction is done in double because a float cannot hold
        // every large int exactly.
        const float g =
            static_cast<float>(static_cast<double>(volumeScale_) - bar.volume) * H / static_cast<float>(volumeScale_);
        AppendQuad(L + x - 0.375f * barWidth_, T + g, L + x + 0.375f * barWidth_, T + H, c, candles_);
        s += barWidth_;
        if (dateLabel_ && !bar.texts[2].empty() && s > tick) {
            dateLabel_->Caption = bar.texts[2];
            const int left = TruncToInt(x - static_cast<float>(dateLabel_->Width) / 2.0f + L);
            PaintControlMoved(dateLabel_, left - dateLabel_->Left, panel->Top + panel->Height - dateLabel_->Top);
            s = 0.0f;
        }
    }
    DrawColoredTriangles(candles_);
}

void ViewUnitUI::DrawFunds(Control* panel)
{
    if (!panel || bars_.empty() || !OnDisplay())
        return;
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width), H = static_cast<float>(panel->Height);
    const float F = fundsScale_;
    candles_.clear();
    FillRow(panel, 0, kGrid);
    FillRow(panel, panel->Height - 1, kGrid);
    if (!(F > 0.0f))
        return;
    // F cancels out, so the zero line is at half the panel's height whatever the scale.
    const float y0 = F * H / (2.0f * F);
    // The middle row lies between pixel rows when the height is odd.
    if (y0 == std::trunc(y0))
        FillRow(panel, static_cast<int>(y0), kGrid);
    else
        AppendQuad(L, T + y0, L + W, T + y0 + 1.0f, kGrid, candles_);
    const int first = GetFirstVisible();
    const int total = static_cast<int>(bars_.size());
    for (int i = 0; i < visibleCount_ && first + i < total; ++i) {
        if (!BarVisible(i, 0.5f))
            continue;
        const float v = bars_[static_cast<size_t>(first + i)].aux1;
        const float x = L + BarX(i) - std::trunc(0.375f * barWidth_);
        if (v > 0.0f) {
            // Truncated so that the bar's top falls on a whole pixel row: 30 on a scale of 40 with
            // y0 at 50.5 gives 37, and a top at 13.
            const float t = std::trunc(v * y0 / F);
            AppendQuad(x, T + std::trunc(y0 - t), x + 0.75f * barWidth_, T + y0, kRise, candles_);
        } else if (v < 0.0f) {
            const float t = v * (H - y0) / (-F);
            AppendQuad(x, T + y0, x + 0.75f * barWidth_, T + y0 - t, kFall, candles_);
        }
    }
    DrawColoredTriangles(candles_);
}

// Needs a last bar, while previous may be null; the averages then show the flat mark, as they do
// when unchanged.
void ViewUnitUI::UpdateReadouts(const KLineBar* last, const KLineBar* previous)
{
    if (!last)
        return;
    std::string r;
    if (stock_)
        r = StringPreset::GetString(StringId::kRiseValue, stock_->lastPrice);
    for (int k = 0; k < kAverages; ++k) {
        std::string arrow = StringPreset::GetString(StringId::kFlatMark);
        if (previous && previous->ma[k] < last->ma[k])
            arrow = StringPreset::GetString(StringId::kRiseArrow);
        else if (previous && previous->ma[k] > last->ma[k])
            arrow = StringPreset::GetString(StringId::kFallArrow);
        r += StringPreset::GetString(StringId::kAverageTextFirst + k,
                                     StringPreset::GetString(StringId::kPaletteFirst + k), last->ma[k], arrow);
    }
    Reload(priceViewer_, {"<b>", r, "</b>"});
    const float funds = last->aux1;
    // The sign picks the string and only the magnitude is passed to it, so the string has to
    // convey the direction.
    const int fundsId = funds > 0 ? StringId::kRiseValue : funds < 0 ? StringId::kFallValue : StringId::kFormatPrice;
    Reload(fundsViewer_,
           {StringPreset::GetString(StringId::kFundsTitle) + StringPreset::GetString(fundsId, std::fabs(funds))});
    // This colour follows the bar's own open and close, so it can differ from that of the same bar
    // in the volume chart.
    const char* colour = last->close > last->open   ? kRiseColorText
                         : last->close < last->open ? kFallColorText
                                                    : kUnchangedColorText;
    Reload(volumeViewer_, {"<b>", StringPreset::GetString(StringId::kColouredVolume, colour, last->volume), "</b>"});
}

// Without a stock the emptied document is still loaded, which removes the previous stock's quote.
void ViewUnitUI::UpdateQuoteViewer()
{
    if (!realTimeViewer_)
        return;
    realTimeViewer_->Document.Clear();
    if (stock_) {
        const double change = stock_->lastPrice - stock_->referencePrice;
        // Without a positive reference price the change means nothing, so the quote takes the
        // unchanged colour: a price of 50 against 0 does not count as a rise.
        const char* colour = stock_->referencePrice > 0 && change > 0   ? kRiseColorText
                             : stock_->referencePrice > 0 && change < 0 ? kFallColorText
                                                                        : kUnchangedColorText;
        realTimeViewer_->Document.Add("<b>");
        realTimeViewer_->Document.Add(StringPreset::GetString(StringId::kColouredQuote, colour, stock_->lastPrice,
                                                              stock_->totalVolume / std::max(1, volumeDivisor_)));
        realTimeViewer_->Document.Add("</b>");
    }
    realTimeViewer_->LoadDocument();
}
