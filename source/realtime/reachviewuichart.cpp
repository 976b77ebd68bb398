// The pool-history page's chart: axis ranges and ticks, the candles with
// their averages and event signs, the sub chart, the cursor and the
// read-outs.
#include "source/realtime/reachviewui.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/realtime/signalsign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The foreign, trust and dealer lines of sub charts 1 to 3.


std::string FormatPrice(const std::string& format, double value)
{
    // snprintf ends the text within these 64 bytes, so an enormous value loses its tail and cannot
    // write past the buffer.
    char text[64];
    // The format is one of ours ("%.0Nf"), never data.
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

// count characters of text from start; empty when the text is shorter.
std::string Piece(const std::string& text, size_t start, size_t count)
{
    // The length is tested first because substr throws for a start past the end. A time of 10
    // characters asked for two from offset 11 gives an empty text.
    return text.size() >= start + count ? text.substr(start, count) : std::string();
}

}  // namespace

// Maps a value to a distance below the panel's top edge: top gives 0, bottom gives h. With top
// 110, bottom 90 and h 200, the value 105 lands at 5 * 200 / 20 = 50. The result is not clamped,
// so a value outside the range falls outside the panel.
float ReachViewUI::ValueY(float value, float top, float bottom, float h)
{
    const float span = top - bottom;
    // Written as a negated test so that a NaN span fails it as well as a zero or reversed one. All
    // of these give the middle of the panel in place of a division by zero.
    if (!(span > 0.0f) || !std::isfinite(span))
        return h / 2.0f;
    return (top - value) * h / span;
}

// A bar counts as visible by its centre alone, so one half cut off at the edge is still drawn. The
// width is the main panel's for both charts, which keeps the same bars in each.
bool ReachViewUI::IsBarVisible(int i) const
{
    const float c = BarCentre(i);
    const float w = mainPanel_ ? static_cast<float>(mainPanel_->Width) : 0.0f;
    return c >= 0.0f && c <= w;
}

// Rebuilds what the paint methods read: scales, ticks, time labels and the indices of the two
// marked bars. It draws nothing itself, so it has to run after the bars, the scroll or the sub
// chart kind change and before the next painting.
void ReachViewUI::Redraw()
{
    SetVisibleCount(visibleCount_, false);
    const float width = mainPanel_ ? static_cast<float>(mainPanel_->Width) : 0.0f;
    int maxVolume = 0;
    int largest = 0, smallest = 0;
    bool anyCorporate = false;
    float high = 0.0f, low = 0.0f;
    bool any = false;
    highestIndex_ = lowestIndex_ = -1;
    const int kind = subChartKind_;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        const float c = BarCentre(i);
        // Bars out of view don't count towards the scales. The right edge has half a pixel of
        // slack, so a bar centred at width + 0.3 still counts here although IsBarVisible rejects
        // it.
        if (c < 0.0f || c > width + 0.5f)
            continue;
        const ReachBar& b = bars_[static_cast<size_t>(i)];
        maxVolume = std::max(maxVolume, b.volume);
        if (kind >= 1 && kind <= 3) {
            const int v = b.corporate[static_cast<size_t>(kind - 1)];
            // The first bar in view sets both extremes, so a view holding -500 and -200 gives
            // exactly those two and no false 0.
            largest = anyCorporate ? std::max(largest, v) : v;
            smallest = anyCorporate ? std::min(smallest, v) : v;
            anyCorporate = true;
        }
        // The strict comparison keeps the earliest of several bars with the same high, and the low
        // below works alike. The mark therefore stays on the leftmost one.
        if (!any || b.high > high) {
            high = b.high;
            highestIndex_ = i;
        }
        if (!any || b.low < low) {
            low = b.low;
            lowestIndex_ = i;
        }
        any = true;
    }
    priceFormat_ = "%.02f";
    if (any && low <= high && std::isfinite(high) && std::isfinite(low)) {
        // A fifth of the range is added at both ends, which leaves room for marks and signs: 100
        // to 120 becomes 96 to 124. The lower end stops at 0, as prices have no negative side.
        const float pad = (high - low) * 0.2f;
        std::string format;
        ChooseAxisFormat(high, format);
        if (!format.empty())
            priceFormat_ = format;
        priceTop_ = high + pad;
        priceBottom_ = std::max(0.0f, low - pad);
    } else {
        // Equal ends stand for "no range"; the paint methods test for that and spread the scale
        // themselves.
        priceTop_ = priceBottom_ = 0.0f;
    }
    // The values are widened before llabs because the magnitude of the smallest int doesn't fit in
    // an int. The larger magnitude serves both ends, so zero sits in the middle: 300 and -800 give
    // a scale of 800 to -800.
    const int64_t e = std::max(std::llabs(static_cast<long long>(largest)), std::llabs(static_cast<long long>(smallest)));
    subTop_ = static_cast<int>(std::min<int64_t>(e, INT32_MAX));
    subBottom_ = -subTop_;

    priceTicks_.clear();
    // Five ticks at quarters of the height, from the top down. A scale of 124 to 96 is labelled
    // 124, 117, 110, 103 and 96.
    for (int k = 0; k < 5; ++k)
        priceTicks_.push_back({FormatPrice(priceFormat_, priceTop_ - k * (priceTop_ - priceBottom_) / 4.0f), k * 0.25f});
    volumeTicks_.clear();
    volumeTop_ = 0;
    if (maxVolume > 0) {
        // Rounds up to a multiple of 3, so 100 becomes 102. The sum is made in 64 bits since
        // adding 2 could overflow an int.
        const int64_t top = (static_cast<int64_t>(maxVolume) + 2) / 3 * 3;
        // Past the int range the top becomes the largest multiple of 3 that still fits.
        volumeTop_ = top > INT32_MAX ? INT32_MAX / 3 * 3 : static_cast<int>(top);
        // For a top of 102 the three ticks read 102, 51 and 0. The 0.5 rounds the part taken off,
        // so an odd top of 3 has 1 as its middle tick.
        for (int k = 0; k < 3; ++k)
            volumeTicks_.push_back({StringPreset::GetString(StringId::kFormatNumber,
                                                            volumeTop_ - TruncToInt(k * static_cast<double>(volumeTop_) / 2.0 + 0.5)),
                                    k * 0.5f});
    }
    subTicks_.clear();
    // The distance between the ends can be twice the largest int, so it is worked out in double. A
    // scale of 800 gives 800, 0 and -800.
    for (int k = 0; k < 3; ++k)
        subTicks_.push_back(
            {StringPreset::GetString(StringId::kFormatNumber,
                                     TruncToInt(subTop_ + (static_cast<double>(subBottom_) - subTop_) * k / 2.0)),
             k * 0.5f});

    timeLabels_.clear();
    const int labelWidth = dateLabel_ ? dateLabel_->Width : 0;
    const size_t n = bars_.size();
    // Labels are made for the whole content and not just the part in view. Their positions are
    // fractions of contentWidth_, and PaintTimeGrid applies the scroll.
    for (size_t i = 0; i < n; ++i) {
        const std::string& t = bars_[i].time;
        const std::string piece = chartMode_ == kDaily ? Piece(t, 0, 7) : Piece(t, 11, 2);
        const float p = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        // The comparison is with the last label kept, so a run of bars with the same piece gets
        // one label. If the first bar of a run had no room, a later bar of that run may still
        // carry it.
        if (!timeLabels_.empty() && piece == timeLabels_.back().text)
            continue;
        // A new label needs more than one label's width from the last. With a width of 40 and a
        // content of 800, a step of 0.05 is exactly 40 and is dropped, while 0.06 is 48 and is
        // kept.
        if (timeLabels_.empty() ||
            static_cast<float>(labelWidth) < (p - timeLabels_.back().position) * contentWidth_)
            timeLabels_.push_back({piece, p});
    }
}

// ---- painting ----

void ReachViewUI::PaintTimeGrid(Control* panel)
{
    // The lines and the texts go in two passes, so no grid line crosses a label painted before it.
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    SetDrawColor(&kGrid);
    for (const Tick& label : timeLabels_) {
        // The position becomes a pixel within the panel: 0.25 of a content of 800, scrolled by
        // -100, gives 100.
        const int x = TruncToInt(static_cast<double>(label.position) * contentWidth_ + scrollOffset_);
        if (x < 0 || x > panel->Width)
            continue;
        DrawLine(left + x, top, left + x, top + H, 1.0f);
    }
    if (!dateLabel_)
        return;
    for (const Tick& label : timeLabels_) {
        const int x = TruncToInt(static_cast<double>(label.position) * contentWidth_ + scrollOffset_);
        if (x < 0 || x > panel->Width)
            continue;
        // One label control serves for all the texts: it gets each caption in turn and is painted
        // at another place.
        dateLabel_->Caption = label.text;
        int l = panel->Left + x - dateLabel_->Width / 2;
        // Keeps the text inside the panel's sides. Where the label is wider than the panel, the
        // outer max wins and it starts at the left edge.
        l = std::max(panel->Left, std::min(l, panel->Left + panel->Width - dateLabel_->Width));
        // The offsets are the wanted place less the label's own, which puts its top on the panel's
        // bottom edge.
        PaintControlMoved(dateLabel_, l - dateLabel_->Left, panel->Top + panel->Height - dateLabel_->Top);
    }
}

// Draws a horizontal line and a text for each tick, with positions running from 0 at the top to 1
// at the bottom. Both charts use it. The texts stay in numLabel_'s own column, as only their
// height on the page changes.
void ReachViewUI::PaintValueGrid(Control* panel, const std::vector<Tick>& ticks)
{
    const float left = static_cast<float>(panel->Left);
    SetDrawColor(&kGrid);
    for (const Tick& tick : ticks) {
        const float y = static_cast<float>(panel->Top + TruncToInt(static_cast<double>(panel->Height) * tick.position));
        DrawLine(left, y, left + panel->Width, y, 1.0f);
    }
    if (!numLabel_)
        return;
    for (const Tick& tick : ticks) {
        const int y = panel->Top + TruncToInt(static_cast<double>(panel->Height) * tick.position);
        numLabel_->Caption = tick.text;
        // Centres the text on its line: a line at 100 and a label 16 high put the label's top at
        // 92.
        PaintControlMoved(numLabel_, 0, y - numLabel_->Height / 2 - numLabel_->Top);
    }
}

// Paints from back to front: grid, candles with their signs, averages, the two price marks and the
// cursor. It relies on the scale and indices of the last Redraw.
void ReachViewUI::PaintMainChart(Control*)
{
    Control* panel = mainPanel_;
    if (!panel)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    PaintTimeGrid(panel);
    // The grid comes before the test for bars, so an empty chart still shows its axes.
    PaintValueGrid(panel, priceTicks_);
    if (bars_.empty())
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    // A flat range is drawn at mid-height: the candles get a range around it.
    const bool flat = !(priceTop_ > priceBottom_);
    // One unit is added on either side of a flat range: a lone price of 50 is drawn on a scale of
    // 51 to 49, in the middle. PaintMark and DrawCursor widen it the same way and must stay in
    // step, or their lines miss the candles.
    const float drawTop = flat ? priceTop_ + 1.0f : priceTop_;
    const float drawBottom = flat ? priceBottom_ - 1.0f : priceBottom_;
    auto y = [&](float v) { return top + ValueY(v, drawTop, drawBottom, H); };
    // Each list holds x and y in turn, two floats to a point, as DrawPolyline takes them here.
    std::vector<float> ma5, ma10, ma20;
    const float w = itemWidth_;
    int side = TruncToInt(1.5 * static_cast<double>(w));
    // In minute mode the sign never gets smaller than signSize_, however narrow the bars are.
    if (chartMode_ == kMinute)
        side = std::max(side, signSize_);
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i))
            continue;
        const ReachBar& b = bars_[static_cast<size_t>(i)];
        const float c = BarCentre(i);
        DrawCandle(panel, c, 0.75f * w, b.open, b.high, b.low, b.close, drawTop, drawBottom, 0.0f, 0.0f, H);
        // An average's line starts at the bar whose index equals its length, 5, 10 or 20. The
        // index counts from the start of the data and not from the left of the view, so scrolling
        // doesn't shorten the lines.
        if (i >= 5)
            ma5.insert(ma5.end(), {left + c, y(b.ma5)});
        if (i >= 10)
            ma10.insert(ma10.end(), {left + c, y(b.ma10)});
        if (i >= 20)
            ma20.insert(ma20.end(), {left + c, y(b.ma20)});
        // Kind 0 hangs its sign below the bar's low and kind 1 stands it on the high; other kinds
        // have none. For kind 1 with the high at 60 and a side of 12, the sign's top is at 48.
        if ((b.eventKind == 0 || b.eventKind == 1) && signLabel_) {
            signLabel_->Width = side;
            signLabel_->Height = side;
            const int sx = ClampToInt(static_cast<double>(left + c) - side / 2.0);
            const int sy = b.eventKind == 0 ? ClampToInt(static_cast<double>(y(b.low)))
                                            : ClampToInt(static_cast<double>(y(b.high))) - side;
            PaintSignalSign(*signLabel_, b.eventKind, sx, sy);
        }
    }
    const std::vector<float>* lines[] = {&ma5, &ma10, &ma20};
    for (int k = 0; k < 3; ++k) {
        // UpdateDescriptions takes colours 0 to 2 for the same averages, so the lines match their
        // read-outs.
        const Color c = GetPaletteColor(k);
        SetDrawColor(&c);
        DrawPolyline(*lines[k], 1.0f);
    }
    PaintMark(panel, highestIndex_, true);
    PaintMark(panel, lowestIndex_, false);
    DrawCursor(panel, true);
}

// Paints the framed price of the highest or lowest bar in view. Redraw leaves the index at -1 when
// no bar is in view, and then nothing is painted.
void ReachViewUI::PaintMark(Control* panel, int index, bool highest)
{
    if (!markLabel_ || index < 0 || index >= static_cast<int>(bars_.size()))
        return;
    const ReachBar& b = bars_[static_cast<size_t>(index)];
    const float price = highest ? b.high : b.low;
    const bool plain = pageFrame_ && pageFrame_->IsSelectedPlainStock();
    markLabel_->Caption = FormatPriceChange(price, price, false, false, false, plain);
    const int mw = markLabel_->Width;
    const int mh = markLabel_->Height;
    // Room for an event sign is kept whether or not this bar has one. The height is the one
    // PaintMainChart last gave signLabel_.
    const int sign = signLabel_ ? signLabel_->Height : 0;
    int x = TruncToInt(static_cast<double>(index) * itemWidth_ + scrollOffset_) - mw / 2;
    x = std::max(0, std::min(x, panel->Width - mw));
    const bool flat = !(priceTop_ > priceBottom_);
    int y = TruncToInt(ValueY(price, flat ? priceTop_ + 1.0f : priceTop_, flat ? priceBottom_ - 1.0f : priceBottom_,
                              static_cast<float>(panel->Height)));
    // With the price at 60, a sign of 12 and a label of 16, the upper mark's top is at 32. A lower
    // mark with its price at 150 starts at 162.
    y = highest ? y - sign - mh : y + sign;
    y = std::max(0, std::min(y, panel->Height - mh));
    PaintControlMoved(markLabel_, panel->Left + x - markLabel_->Left, panel->Top + y - markLabel_->Top);
    SetDrawColor(highest ? &kRiseDec3 : &kFallDec3);
    DrawRectOutline(static_cast<float>(panel->Left + x), static_cast<float>(panel->Top + y), static_cast<float>(mw),
                    static_cast<float>(mh), 1.0f);
}

// Paints volume columns for kind 0, or signed columns around a middle line for the other kinds.
// The columns are gathered in one list and drawn in a single call, with the cursor on top.
void ReachViewUI::PaintSubChart(Control*)
{
    Control* panel = subPanel_;
    if (!panel)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    PaintTimeGrid(panel);
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    // Three eighths to either side make a column three quarters of an item wide, the same share
    // the main chart hands to DrawCandle.
    const float half = 0.375f * itemWidth_;
    std::vector<ColoredVertex> vertices;
    if (subChartKind_ == 0) {
        PaintValueGrid(panel, volumeTicks_);
        // volumeTop_ is a divisor below, and it is 0 when no bar in view has volume.
        if (bars_.empty() || volumeTop_ <= 0)
            return;
        vertices.reserve(bars_.size() * 6);
        for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
            if (!IsBarVisible(i))
                continue;
            const ReachBar& b = bars_[static_cast<size_t>(i)];
            const float c = left + BarCentre(i);
            // Columns stand on the bottom edge: a volume of 51 under a top of 102 starts halfway
            // down.
            const float y = top + static_cast<float>(volumeTop_ - b.volume) * H / static_cast<float>(volumeTop_);
            AppendQuad(c - half, y, c + half, top + H,
                       b.close > b.open ? kRise : (b.close < b.open ? kFall : kWhite), vertices);
        }
    } else {
        PaintValueGrid(panel, subTicks_);
        if (bars_.empty() || subTop_ == subBottom_)
            return;
        // Both the span and the product on the next line can exceed an int, hence the 64 bits.
        const int64_t span = static_cast<int64_t>(subTop_) - subBottom_;
        const float middle = top + static_cast<float>(static_cast<int64_t>(subTop_) * panel->Height / span);
        const size_t k = static_cast<size_t>(subChartKind_ - 1);
        vertices.reserve(bars_.size() * 6);
        for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
            if (!IsBarVisible(i))
                continue;
            const int v = bars_[static_cast<size_t>(i)].corporate[k];
            const float c = left + BarCentre(i);
            const float y = top + static_cast<float>(static_cast<double>(H) * (static_cast<double>(subTop_) - v) /
                                                     static_cast<double>(span));
            // The smaller y goes first because a negative value lies below the middle line. On a
            // scale of 800 and a height of 100, -400 fills from 50 to 75.
            AppendQuad(c - half, std::min(middle, y), c + half, std::max(middle, y),
                       v > 0 ? kRise : (v < 0 ? kFall : kWhite), vertices);
        }
    }
    DrawColoredTriangles(vertices);
    DrawCursor(panel, false);
}

// Draws the vertical line and the time box for the locked bar, and in the main chart also the line
// at its close. Both panels go by cursorIndex_, so the two vertical lines meet.
void ReachViewUI::DrawCursor(Control* panel, bool main)
{
    if (!IsLocked() || cursorIndex_ < 0 || cursorIndex_ >= static_cast<int>(bars_.size()))
        return;
    const ReachBar& b = bars_[static_cast<size_t>(cursorIndex_)];
    const float x = BarCentre(cursorIndex_);
    // A time shorter than 12 characters has no clock part, so five characters from offset 5 are
    // shown instead.
    if (xLabel_)
        xLabel_->Caption = b.time.size() < 12 ? Piece(b.time, 5, 5) : Piece(b.time, 11, 5);
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    SetDrawColor(&kWhite);
    DrawLine(left + x, top, left + x, top + H, 1.0f);
    if (xPanel_) {
        int l = ClampToInt(static_cast<double>(left + x) - xPanel_->Width / 2.0);
        l = std::max(panel->Left, std::min(l, panel->Left + panel->Width - xPanel_->Width));
        const int below = panel->Top + panel->Height;
        PaintControlMoved(xPanel_, l - xPanel_->Left, below - xPanel_->Top);
        // The time text is set against the bottom of its box.
        if (xLabel_)
            PaintControlMoved(xLabel_, l - xLabel_->Left, below + xPanel_->Height - xLabel_->Height - xLabel_->Top);
    }
    if (!main)
        return;
    const bool flat = !(priceTop_ > priceBottom_);
    // A close beyond the scale (a bar the scale left out) keeps the price line
    // and its read-out on the panel's edge.
    const int y = std::max(0, std::min(TruncToInt(ValueY(b.close, flat ? priceTop_ + 1.0f : priceTop_,
                                                         flat ? priceBottom_ - 1.0f : priceBottom_, H)),
                                       panel->Height));
    DrawLine(left, top + y, left + W, top + y, 1.0f);
    const bool plain = pageFrame_ && pageFrame_->IsSelectedPlainStock();
    if (yLabel_)
        yLabel_->Caption = FormatPriceChange(b.close, b.close, false, false, false, plain);
    // Both are centred by yPanel_'s height, which gives them the same top. The panel goes first so
    // that the text lies over it.
    for (Control* c : {yPanel_, static_cast<Control*>(yLabel_)})
        if (c)
            PaintControlMoved(c, 0, panel->Top + y - (yPanel_ ? yPanel_->Height : c->Height) / 2 - c->Top);
}

// ---- read-outs ----

void ReachViewUI::UpdateDescriptions()
{
    // Both documents are emptied here, filled below and loaded at the end, so without bars the
    // viewers go blank.
    for (HTMLViewer* viewer : {mainDesc_, subDesc_})
        if (viewer)
            viewer->Document.Clear();
    if (!bars_.empty()) {
        const int last = static_cast<int>(bars_.size()) - 1;
        // The locked bar is described, or else the newest one. The clamp covers a cursor index
        // outside the present bars.
        const int index = IsLocked() ? std::max(0, std::min(cursorIndex_, last)) : last;
        const ReachBar& b = bars_[static_cast<size_t>(index)];
        // Prices are compared with the close of the bar before; the first bar has none and uses
        // its own close.
        const float reference = index > 0 ? bars_[static_cast<size_t>(index) - 1].close : b.close;
        const bool plain = pageFrame_ && pageFrame_->IsSelectedPlainStock();
        auto price = [&](float v) { return FormatPriceChange(reference, v, false, true, true, plain); };
        const std::string date =
            "<font color=#ffff12>" + (chartMode_ == kDaily ? b.time : Piece(b.time, 11, 5)) + "</font>";
        auto average = [](float v) {
            return StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<double>(v));
        };
        if (mainDesc_) {
            mainDesc_->Document.Add(StringPreset::GetString(StringId::kPricesLine, date, price(b.open), price(b.high),
                                                            price(b.low), price(b.close)));
            mainDesc_->Document.Add("<br>");
            mainDesc_->Document.Add(StringPreset::GetString(StringId::kAverages5And10, GetPaletteColorText(0),
                                                            average(b.ma5), GetPaletteColorText(1), average(b.ma10),
                                                            GetPaletteColorText(2), average(b.ma20)));
        }
        if (subDesc_) {
            if (subChartKind_ == 0) {
                subDesc_->Document.Add(StringPreset::GetString(StringId::kVolumeLine, b.volume));
            } else {
                const int v = b.corporate[static_cast<size_t>(subChartKind_ - 1)];
                const Color c = v >= 1 ? kRiseDec3 : (v < 0 ? kFallDec3 : kWhite);
                // The string ids are reached by adding to the first one, so they have to stay
                // consecutive and in the order of the corporate array.
                subDesc_->Document.Add(StringPreset::GetString(StringId::kFirstCorporate + subChartKind_ - 1,
                                                               ColorToHex(c.ToRGBA32()), v));
            }
        }
    }
    for (HTMLViewer* viewer : {mainDesc_, subDesc_})
        if (viewer)
            viewer->LoadDocument();
}
