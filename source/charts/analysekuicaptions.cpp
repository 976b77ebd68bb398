// The two HTML captions of AnalyseKUI: the bar's prices and the values of the
// checked overlays above the main chart, the selected indicator's values above
// the indicator panel.
#include "source/charts/analysekui.h"

#include "Vexo/html/htmlviewer.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns one bar into two lines of HTML, taking a second bar as the reference for its arrows.
// UpdateIndicatorCaptions picks both bars and starts the first line with the prices, which
// FitCaptionToPrices lays out alone to settle the viewer's width. The entries of the checked
// overlays are appended only then, and the whole line is loaded. IndicatorCaptionLine supplies the
// second line, chosen by the selected indicator. The helpers below join a value to its arrow, so
// both captions show rises and falls alike.
constexpr int kRsiShort = 5, kRsiLong = 10;

std::string Arrow(double v, double w)
{
    return StringPreset::GetString(v > w ? StringId::kRiseArrow : v < w ? StringId::kFallArrow : StringId::kFlatMark);
}

std::string Number(double v) { return StringPreset::GetString(StringId::kFormatTwoDecimals, v); }

std::string Item(double v, double w) { return Number(v) + Arrow(v, w); }

std::string Palette(int entry) { return StringPreset::GetString(StringId::kPaletteFirst + entry); }

// The format must take exactly one double. Text beyond 63 characters is cut off, not written past
// the buffer.
std::string Bounded(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Net buying above 0, net selling below, nothing at 0.
std::string SeriesText(int value, bool index)
{
    // With no text for 0, the caption shows the group's name alone.
    if (value == 0)
        return std::string();
    // The sign is dropped because the word before the number already tells buying from selling.
    const int magnitude = std::abs(value);
    std::string text = StringPreset::GetString(value > 0 ? StringId::kNetBuyWord : StringId::kNetSellWord);
    if (index) {
        // An index count is in hundredths of the unit shown: -12345 gives the selling word and
        // 123.45.
        text += Bounded("%.2f", magnitude * 0.01) + StringPreset::GetString(StringId::kUnitHundredMillion);
    } else {
        char number[32];
        std::snprintf(number, sizeof number, "%d ", magnitude);
        text += number + StringPreset::GetString(StringId::kVolumeUnit);
    }
    return text;
}

}  // namespace

// A bar index out of range leaves both captions as they were. Either viewer may be null and is
// then skipped.
void AnalyseKUI::UpdateIndicatorCaptions(int barIndex, int previousIndex)
{
    const int count = static_cast<int>(bars_.size());
    if (barIndex < 0 || barIndex >= count)
        return;
    const KLineBar& bar = bars_[static_cast<size_t>(barIndex)];
    // Without a valid previous bar the bar is compared with itself, so its arrows all come out as
    // the flat mark.
    const KLineBar& r = previousIndex >= 0 && previousIndex < count ? bars_[static_cast<size_t>(previousIndex)] : bar;
    const bool levels = IsPlainStock();

    if (HTMLViewer* viewer = captionViewers_[0]) {
        std::string line = StringPreset::GetString(
            StringId::kPricesLine, bar.texts[1], FormatPriceChange(r.close, bar.open, false, false, true, levels),
            FormatPriceChange(r.close, bar.high, false, false, true, levels),
            FormatPriceChange(r.close, bar.low, false, false, true, levels),
            FormatPriceChange(r.close, bar.close, true, true, true, levels));
        // Must run before any overlay is appended, or the overlays' text would count towards the
        // width. It leaves only the prices in the viewer, so the full line has to be loaded
        // afterwards.
        FitCaptionToPrices(viewer, line);
        for (int k = 0; k < 6; ++k) {
            // Box 0 governs the first three averages and box 1 the last three. An average of 0 or
            // less gets no entry.
            if (!IsOverlayChecked(k < 3 ? 0 : 1) || bar.ma[k] <= 0)
                continue;
            line += StringPreset::GetString(StringId::kAverageEntry, Palette(k), KLineBar::kMaPeriods[k],
                                            static_cast<double>(bar.ma[k]), Arrow(bar.ma[k], r.ma[k]));
        }
        if (IsOverlayChecked(2)) {
            // Unlike the averages, a checked EMA without a value keeps its entry and shows a dash.
            const std::string ema = bar.smoothClose > 0 ? "23EMA " + Number(bar.smoothClose) : std::string("23EMA - ");
            line += StringPreset::GetString(StringId::kColourTag, Palette(16), ema);
        }
        // One row per band: upper, middle and lower of this bar, then the same three of the
        // reference bar, so column c is compared with column c + 3. The Bollinger middle is worked
        // out as the mean of its edges: 110 and 90 give 100.
        const float bands[4][6] = {
            {bar.bollUpper1, (bar.bollUpper1 + bar.bollLower1) / 2, bar.bollLower1, r.bollUpper1,
             (r.bollUpper1 + r.bollLower1) / 2, r.bollLower1},
            {bar.bollUpper2, (bar.bollUpper2 + bar.bollLower2) / 2, bar.bollLower2, r.bollUpper2,
             (r.bollUpper2 + r.bollLower2) / 2, r.bollLower2},
            {bar.chan1Upper, bar.chan1Mid, bar.chan1Lower, r.chan1Upper, r.chan1Mid, r.chan1Lower},
            {bar.chan2Upper, bar.chan2Mid, bar.chan2Lower, r.chan2Upper, r.chan2Mid, r.chan2Lower},
        };
        for (int b = 0; b < 4; ++b) {
            if (!IsOverlayChecked(3 + b))
                continue;
            // The row number also picks the string, so the four band string ids must stay
            // consecutive and in the order of the rows.
            line += StringPreset::GetString(StringId::kBandLinesFirst + b, Item(bands[b][0], bands[b][3]),
                                            Item(bands[b][1], bands[b][4]), Item(bands[b][2], bands[b][5]));
        }
        if (IsOverlayChecked(7))
            line += Bounded("<font color=\"#ff8080\">SAR %.02f ", bar.sar);
        const float costs[4] = {bar.instValue, bar.costLine1, bar.costLine2, bar.costLine3};
        const float costsBefore[4] = {r.instValue, r.costLine1, r.costLine2, r.costLine3};
        for (int k = 0; k < 4; ++k) {
            if (!IsOverlayChecked(8 + k))
                continue;
            const std::string item = costs[k] > 0 ? Item(costs[k], costsBefore[k]) : std::string(" - ");
            // Palette entries 7, 9, 11 and 13, the ones the chart draws these four lines with.
            line += StringPreset::GetString(StringId::kMainCostLineFirst + k, Palette(7 + 2 * k), item);
        }
        viewer->Document.Clear();
        viewer->Document.Add("<b>");
        viewer->Document.Add(line);
        viewer->Document.Add("</b>");
        viewer->LoadDocument();
        // Read after loading, as the height depends on the wrapped text. GetHeaderHeight adds it
        // to place the chart's top.
        viewer->Height = viewer->GetContentHeight();
    }

    if (HTMLViewer* viewer = captionViewers_[1]) {
        viewer->Document.Clear();
        viewer->Document.Add("<b>");
        viewer->Document.Add(IndicatorCaptionLine(bar, r));
        viewer->Document.Add("</b>");
        viewer->LoadDocument();
    }
}

// Widens the caption leftwards over a fixed right edge, at most to the chart panel's left and
// never below its home width.
void AnalyseKUI::FitCaptionToPrices(HTMLViewer* viewer, const std::string& prices)
{
    // A place other than the one last set here means the viewer was moved or resized elsewhere,
    // and that becomes the new home. Taking the home from the viewer on every call would make a
    // widened caption its own minimum, so it could never shrink back.
    if (viewer->Left != captionSetLeft_ || viewer->Width != captionSetWidth_) {
        captionHomeLeft_ = viewer->Left;
        captionHomeWidth_ = viewer->Width;
    }
    const int right = captionHomeLeft_ + captionHomeWidth_;
    // The max keeps the upper bound from falling below the home width, which std::clamp below
    // requires.
    const int widest = chartPanel_ ? std::max(captionHomeWidth_, right - chartPanel_->Left) : captionHomeWidth_;
    int width = captionHomeWidth_;
    if (widest > captionHomeWidth_) {
        // The prices alone, laid out at the widest: how wide their one line is.
        viewer->Width = widest;
        viewer->Document.Clear();
        viewer->Document.Add("<b>");
        viewer->Document.Add(prices);
        viewer->Document.Add("</b>");
        viewer->LoadDocument();
        // With home left 300 and width 200 and the panel's left at 100, right is 500 and widest
        // 400. A content width of 259 then gives width 260 and left 240.
        width = std::clamp(viewer->GetContentWidth() + 1, captionHomeWidth_, widest);
    }
    viewer->Width = width;
    viewer->Left = right - width;
    // Read back from the viewer, so the next call compares with what it really holds.
    captionSetLeft_ = viewer->Left;
    captionSetWidth_ = viewer->Width;
}

std::string AnalyseKUI::IndicatorCaptionLine(const KLineBar& bar, const KLineBar& r) const
{
    const int selected = GetSelectedIndicator();
    switch (selected) {
    case 0: {
        std::string line = isIndex_ ? StringPreset::GetString(StringId::kAmountLine, bar.amount)
                                    : StringPreset::GetString(StringId::kVolumeLine, bar.volume);
        const float* values = isIndex_ ? bar.amountMa : bar.volumeMa;
        const float* before = isIndex_ ? r.amountMa : r.volumeMa;
        for (int k = 0; k < 6; ++k) {
            if (!IsOverlayChecked(k < 3 ? 0 : 1) || values[k] <= 0)
                continue;
            // For an index the unit has to stand between the number and its arrow, so both go into
            // the tail.
            const std::string tail = isIndex_ ? StringPreset::GetString(StringId::kUnitHundredMillion) + Arrow(values[k], before[k])
                                              : Arrow(values[k], before[k]);
            line += StringPreset::GetString(StringId::kAverageEntry, Palette(k), KLineBar::kMaPeriods[k],
                                            static_cast<double>(values[k]), tail);
        }
        return line;
    }
    case 1:
        return StringPreset::GetString(StringId::kKdLine, Item(bar.k, r.k), Item(bar.d, r.d), Item(bar.j, r.j));
    case 2:
        // The histogram is the fast line minus the signal line, so adding the signal back gives
        // the fast line: 1.20 and 0.30 show 1.50.
        return StringPreset::GetString(StringId::kMacdLine, Item(bar.dea + bar.macdHist, r.dea + r.macdHist),
                                       Item(bar.dea, r.dea), Item(bar.macdHist, r.macdHist));
    case 3:
        return StringPreset::GetString(StringId::kRsiLine, kRsiShort, Item(bar.rsi5, r.rsi5), kRsiLong,
                                       Item(bar.rsi10, r.rsi10));
    case 4:
        return StringPreset::GetString(StringId::kDmiLine, Item(bar.plusDi, r.plusDi), Item(bar.minusDi, r.minusDi),
                                       Item(bar.adx, r.adx));
    case 5:
    case 6:
    case 7:
    case 8: {
        // Indicators 5 to 8 read counts 1, 2, 3 and 0, so the main force, shown last, is stored
        // first. This table and the group names share one index and must keep the same order.
        const int series[4] = {1, 2, 3, 0};
        // The line names its group: the four panels look alike.
        const int groups[4] = {StringId::kForeignInvestors, StringId::kInvestmentTrusts, StringId::kDealers,
                               StringId::kMainForce};
        std::string line = StringPreset::GetString(groups[selected - 5]) +
                           SeriesText(bar.instCounts[series[selected - 5]], isIndex_);
        if (selected == 7 && !isIndex_)
            line += StringPreset::GetString(StringId::kLineNumber, bar.instCounts[4]);
        return line;
    }
    case 9:
        return Bounded("ATR <font color=\"#e8f589\">%.02f</font>", bar.atr14);
    case 10:
        return StringPreset::GetString(StringId::kBiasTitle) +
            Bounded(" <font color=\"#e8f589\">%.02f%%</font>", bar.bias);
    case 11:
        return StringPreset::GetString(StringId::kTrendTitle);
    case 12: {
        std::string line = StringPreset::GetString(StringId::kIndicatorPrefix);
        // The colour stands for the sign: 37 shows as 37 in red, -37 as 37 in green, and 0 leaves
        // only the prefix.
        if (bar.dayValue > 0)
            line += Bounded("<font color=\"#ff3e27\">%.0f</font>", bar.dayValue);
        else if (bar.dayValue < 0)
            line += Bounded("<font color=\"#31a931\">%.0f</font>", -static_cast<double>(bar.dayValue));
        return line;
    }
    default:
        // An unknown selection empties the caption, so no values of an earlier indicator stay on
        // show.
        return std::string();
    }
}
