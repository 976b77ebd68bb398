// The five charts of the shareholder page, the week cursor drawn through
// them and the hints beside it.
#include "source/fundamentals/analyseshareholderui.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Draws the visible holding weeks as charts with scales, dates, a cursor line and a hint. A draw
// method fills a Marks with its scale texts and empty lines, then gives PaintChart a callback that
// runs for the weeks in view and appends bar triangles and line points to that same Marks.
// PaintChart paints what was gathered, over a ChartFrame that FrameOf derives from the panel.
// Scale ranges come from axes_, so ComputeAxes has to run after a scroll or a rebuild and before
// painting. FillHints loads the hint viewers that PaintChart later places beside the cursor.
const Color kMajorBlue{81.0f / 255.0f, 180.0f / 255.0f, 239.0f / 255.0f, 1.0f};
const Color kPriceRed{1.0f, 0.188f, 0.188f, 1.0f};
const Color kPriceOrange{1.0f, 0.557f, 0.169f, 1.0f};

std::string Printf2(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A scale figure in 萬 or 億 units, without the zeros of its decimals
// ("-220萬" rather than "-220.00萬"): the scales' steps are round, and the
// shorter figure keeps within its label beside the chart.
std::string Big(double value)
{
    std::string text;
    FormatBigNumber(value, text, 2, false);
    // The first character that can't belong to a number starts the unit. Only decimals before it
    // may go: "-220.00萬" has its number end at index 7 and its point at 4.
    const size_t end = text.find_first_not_of("+-0123456789.");
    const size_t numberEnd = end == std::string::npos ? text.size() : end;
    const size_t dot = text.find('.');
    if (dot == std::string::npos || dot >= numberEnd)
        return text;
    size_t cut = numberEnd;
    // Stops right after the point at the latest: "-220.00" goes from 7 to 5, while "1.50" stops at
    // 3 and keeps "1.5".
    while (cut > dot + 1 && text[cut - 1] == '0')
        --cut;
    if (cut == dot + 1)
        cut = dot;
    return text.substr(0, cut) + text.substr(numberEnd);
}

// y of value on an axis from top (y 0) to bottom (y h); none on a flat or
// broken axis.
bool AxisY(double top, double bottom, double value, double h, float& y)
{
    // y is written just on success, so callers can skip a week's point when this returns false.
    const double range = top - bottom;
    if (!(range != 0.0) || !std::isfinite(range) || !std::isfinite(value))
        return false;
    // With top 120, bottom 100 and h 200, a value of 115 lands at (120 - 115) * 200 / 20 = 50.
    // Values outside the range are not held to 0..h.
    const double at = (top - value) * h / range;
    if (!std::isfinite(at))
        return false;
    y = static_cast<float>(at);
    return true;
}

// Paints a stamp label at a place of its own, then puts it back.
void Stamp(Label* label, const std::string& caption, int left, int top, const Color* colour)
{
    if (!label)
        return;
    // PaintControlMoved takes a shift from the label's own place, so the wanted position is turned
    // into a difference.
    const int oldLeft = label->Left;
    const int oldTop = label->Top;
    // The same label is stamped many times in one paint; without putting the colour back, a later
    // stamp with a null colour would inherit the last one.
    const Color oldColour = label->Font.textColor;
    label->Caption = caption;
    if (colour)
        label->Font.textColor = *colour;
    PaintControlMoved(label, left - oldLeft, top - oldTop);
    label->Font.textColor = oldColour;
}

} // namespace

// What a chart hands to PaintChart. The scale texts have to be ready before the call; triangles
// and line points are added by the callback during it.
struct AnalyseShareholderUI::Marks {
    struct Line {
        Color colour;
        // Flat x, y pairs, both including the panel's Left and Top.
        std::vector<float> points;
    };
    // Index 0 belongs to the top grid line and 4 to the bottom one.
    std::string left[5];
    const Color* leftColours[5] = {};
    bool hasLeft = false;
    std::string right[5];
    const Color* rightColour = nullptr;
    bool hasRight = false;
    // Right labels centred by the height of "NumLabel" rather than their own.
    bool centreByNumLabel = false;
    std::vector<ColoredVertex> triangles;
    // Later lines are painted over earlier ones. The callbacks write to fixed indexes, so the
    // lines must be pushed before PaintChart runs.
    std::vector<Line> lines;
};

// Works out how a panel lies in its column. The ratio, distribution and inner panels are measured
// against the ratio panel, the remaining ones against the distribution panel.
AnalyseShareholderUI::ChartFrame AnalyseShareholderUI::FrameOf(Control* panel) const
{
    ChartFrame frame;
    frame.panel = panel;
    if (!panel || !ratioPanel_)
        return frame;
    const bool pageZero = panel == ratioPanel_ || panel == distributionPanel_ || panel == innerPanel_;
    // This index order has to match the order of the texts in FillHints, or a chart shows another
    // chart's hint.
    const int hintIndex = panel == ratioPanel_         ? 0
                          : panel == distributionPanel_ ? 1
                          : panel == innerPanel_        ? 2
                          : panel == piecePanel_        ? 3
                                                        : 4;
    frame.hint = hintViewers_[hintIndex];
    if (pageZero) {
        frame.offset = panel == innerPanel_ ? 0 : panel->Left - ratioPanel_->Left;
        frame.rightBound = ratioPanel_->Width;
        frame.cursorLimit = frame.offset;
        frame.dateStrip = panel == ratioPanel_;
        // The cursor line is drawn from this edge, so it falls on one x through the three panels
        // even if their own Left values differ.
        frame.columnLeft = ratioPanel_->Left;
    } else {
        frame.offset = distributionPanel_ ? panel->Left - distributionPanel_->Left : 0;
        frame.rightBound = panel->Width;
        frame.cursorLimit = panel == holderPanel_ ? frame.offset : 0;
        frame.dateStrip = true;
        frame.columnLeft = panel->Left;
    }
    return frame;
}

// The callback runs before the triangles and lines are painted, so what it adds to marks appears
// in the same call.
void AnalyseShareholderUI::PaintChart(const ChartFrame& frame, Marks& marks,
                                      const std::function<void(const HoldingWeekRow& row, float x)>& column)
{
    Control* panel = frame.panel;
    if (!panel || weekRows_.empty() || visibleWeeks_ <= 0)
        return;
    const int H = panel->Height;
    const int W = panel->Width;
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    const Color pen = canvas.GetPenColor();
    canvas.SetPenColor(kGrid);
    int gridY[5];
    for (int i = 0; i < 5; ++i) {
        // Multiplied before dividing, so the last line falls exactly on H: a height of 203 gives
        // 0, 50, 101, 152 and 203. These are panel coordinates; the stamps below add panel->Top.
        gridY[i] = H * i / 4;
        canvas.MoveTo(0, gridY[i]);
        canvas.LineTo(W, gridY[i]);
    }
    canvas.SetPenColor(pen);
    for (int i = 0; i < 5; ++i) {
        if (marks.hasLeft && lNumLabel_)
            Stamp(lNumLabel_, marks.left[i], lNumLabel_->Left, panel->Top + gridY[i] - lNumLabel_->Height / 2,
                  marks.leftColours[i]);
        if (marks.hasRight && rNumLabel_) {
            const int half = marks.centreByNumLabel && numLabel_ ? numLabel_->Height / 2 : rNumLabel_->Height / 2;
            Stamp(rNumLabel_, marks.right[i], rNumLabel_->Left, panel->Top + gridY[i] - half, marks.rightColour);
        }
    }
    const float half = columnWidth_ / 2.0f;
    const int dateWidth = dateLabel_ ? dateLabel_->Width : 0;
    // Pixels since the last painted date. Starting at the full width lets the first date through
    // at once; with a date width of 40 and columns of 12, the next may come four columns later
    // (48).
    float since = static_cast<float>(dateWidth);
    for (int i = 0; i < visibleWeeks_; ++i) {
        const HoldingWeekRow* row = VisibleRow(i);
        if (!row)
            break;
        // Column 3 at a width of 12 is centred at 42.0005. ComputeAxes uses the same formula, and
        // the two must change together, or the scales would be taken over other weeks than those
        // drawn.
        const float x = (static_cast<float>(i) + 0.5f) * columnWidth_ + 0.0005f;
        if (x + half < static_cast<float>(frame.offset) || x - half > static_cast<float>(frame.rightBound))
            continue;
        column(*row, x);
        if (dateLabel_ && !row->AxisLabel.empty() && since >= static_cast<float>(dateWidth)) {
            const int centre = frame.columnLeft + static_cast<int>(x);
            // The date of a week cut by the panel's left or right edge
            // would run under the scale figure beside the panel: it waits
            // for the next date instead, or is left out at the right.
            int textWidth = 0;
            int textHeight = 0;
            // TextExtent measures in the canvas's current style, so the label's font is lent to it
            // for the measuring.
            const TextStyle saved = canvas.GetTextStyle();
            canvas.SetTextStyle(dateLabel_->Font);
            canvas.TextExtent(row->AxisLabel, textWidth, textHeight);
            canvas.SetTextStyle(saved);
            // The odd pixel goes to the right half: a text 25 wide needs 12 to the left of the
            // centre and 13 to the right.
            if (centre - textWidth / 2 >= panel->Left && centre + (textWidth + 1) / 2 <= panel->Left + W) {
                Stamp(dateLabel_, row->AxisLabel, centre - dateWidth / 2, panel->Top + H, nullptr);
                since = 0.0f;
            }
        }
        since += columnWidth_;
    }
    DrawColoredTriangles(marks.triangles);
    for (const Marks::Line& line : marks.lines) {
        SetDrawColor(&line.colour);
        DrawPolyline(line.points, 1);
    }
    if (!cursorOn_ || cursorX_ < frame.cursorLimit)
        return;
    if (frame.dateStrip && xPanel_ && xLabel_) {
        const int centre = panel->Left + cursorX_;
        const int stripTop = panel->Top + H;
        PaintControlMoved(xPanel_, centre - xPanel_->Width / 2 - xPanel_->Left, stripTop - xPanel_->Top);
        Stamp(xLabel_, xLabel_->Caption, centre - xLabel_->Width / 2,
              stripTop + xPanel_->Height - xLabel_->Height, nullptr);
    }
    SetDrawColor(&kWhite);
    const float lineX = static_cast<float>(frame.columnLeft + cursorX_);
    DrawLine(lineX, static_cast<float>(panel->Top), lineX, static_cast<float>(panel->Top + H), 1);
    if (HTMLViewer* hint = frame.hint) {
        // The hint keeps away from the cursor: with a rightBound of 600, a cursor at 400 puts it
        // at the panel's left edge, one at 200 at the right edge.
        const int left = cursorX_ > frame.rightBound / 2 ? panel->Left : panel->Left + W - hint->Width;
        const int top = panel->Top + H - hint->Height;
        PaintControlMoved(hint, left - hint->Left, top - hint->Top);
    }
}

void AnalyseShareholderUI::DrawRatioChart(Control* panel)
{
    Marks marks;
    marks.hasLeft = marks.hasRight = true;
    marks.centreByNumLabel = true;
    const Axes& a = axes_;
    for (int i = 0; i < 5; ++i) {
        marks.left[i] = std::to_string(100 - 25 * i) + "%";
        // Prices of 60 over 40 give 60.00, 55.00, 50.00, 45.00 and 40.00 from top to bottom.
        marks.right[i] = Printf2("%.02f", a.PriceTop - i * (a.PriceTop - a.PriceBottom) * 0.25);
    }
    const int M = majorIndex_;
    const int m = minorIndex_;
    const float H = static_cast<float>(panel ? panel->Height : 0);
    const float left = static_cast<float>(panel ? panel->Left : 0);
    const float top = static_cast<float>(panel ? panel->Top : 0);
    const float w = columnWidth_ / 2.0f;
    marks.lines.push_back({kPriceRed, {}});
    PaintChart(FrameOf(panel), marks, [&](const HoldingWeekRow& row, float x) {
        // y runs downwards, so 70 percent on a height of 200 starts at 60 and fills the 140 below.
        // The larger y is therefore the shorter bar.
        const float major = (100.0f - row.MajorPercent[M]) * H / 100.0f;
        const float minor = (100.0f - row.MinorPercent[m]) * H / 100.0f;
        // The taller bar first, so that the shorter one lies on top.
        const std::pair<float, const Color*> bars[2] = {
            minor > major ? std::make_pair(major, &kMajorBlue) : std::make_pair(minor, &kGold),
            minor > major ? std::make_pair(minor, &kGold) : std::make_pair(major, &kMajorBlue)};
        const float barLeft = left + x - w / 2.0f;
        for (const auto& bar : bars) {
            const float barTop = top + bar.first;
            if (bar.first > 0.0f && std::isfinite(bar.first))
                AppendQuad(barLeft, barTop, barLeft + w, barTop + (H - bar.first), *bar.second, marks.triangles);
        }
        float y = 0.0f;
        if (AxisY(a.PriceTop, a.PriceBottom, row.Close, H, y)) {
            marks.lines[0].points.push_back(left + x);
            marks.lines[0].points.push_back(top + y);
        }
    });
}

// Serves two charts: the distribution panel gets the major figures, another panel the minor ones.
// Bars show the weekly change around the middle line, the gold line the shares held.
void AnalyseShareholderUI::DrawMajorChart(Control* panel)
{
    const int M = majorIndex_;
    const int m = minorIndex_;
    const bool major = panel == distributionPanel_;
    const int32_t changeMax = major ? axes_.MajorChangeMax : axes_.MinorChangeMax;
    const int32_t sharesMax = major ? axes_.MajorSharesMax : axes_.MinorSharesMax;
    const int32_t sharesMin = major ? axes_.MajorSharesMin : axes_.MinorSharesMin;
    Marks marks;
    marks.hasLeft = marks.hasRight = true;
    static const Color* const kChangeColours[5] = {&kRiseDec3, &kRiseDec3, &kWhite, &kFallDec3, &kFallDec3};
    for (int i = 0; i < 5; ++i) {
        // The change scale is symmetric about zero: a changeMax of 400 gives 400, 200, 0, -200 and
        // -400.
        const double change = static_cast<double>(changeMax) - i * 2.0 * changeMax * 0.25;
        marks.left[i] = Big(std::trunc(change));
        marks.leftColours[i] = kChangeColours[i];
        marks.right[i] = Big(sharesMax - i * (static_cast<double>(sharesMax) - sharesMin) * 0.25);
    }
    const int H = panel ? panel->Height : 0;
    const float left = static_cast<float>(panel ? panel->Left : 0);
    const float top = static_cast<float>(panel ? panel->Top : 0);
    const float w = columnWidth_ / 2.0f;
    marks.lines.push_back({kGold, {}});
    PaintChart(FrameOf(panel), marks, [&](const HoldingWeekRow& row, float x) {
        const int64_t c = major ? row.MajorChange[M] : row.MinorChange[m];
        // 64-bit: half the height times a change of billions must not wrap.
        const int64_t b = changeMax > 0 ? static_cast<int64_t>(H / 2) * std::llabs(c) / changeMax : 0;
        // With H 200 and changeMax 400, a change of -100 gives 100 * 100 / 400 = 25 pixels. A
        // change too small for one pixel gives 0 and no bar.
        if (b > 0) {
            const float bar = static_cast<float>(b);
            const float middle = static_cast<float>(H / 2);
            const float barLeft = left + x - w / 2.0f;
            const float barTop = c > 0 ? top + middle - bar : top + middle;
            AppendQuad(barLeft, barTop, barLeft + w, barTop + bar, c > 0 ? kRiseDec3 : kFallDec3, marks.triangles);
        }
        float y = 0.0f;
        const double shares = major ? row.MajorShares[M] : row.MinorShares[m];
        if (AxisY(sharesMax, sharesMin, shares, H, y)) {
            marks.lines[0].points.push_back(left + x);
            marks.lines[0].points.push_back(top + y);
        }
    });
}

// The panel passed in selects the minor figures there, so it must not be the distribution panel.
void AnalyseShareholderUI::DrawMinorChart(Control* panel) { DrawMajorChart(panel); }

void AnalyseShareholderUI::DrawPerHolderChart(Control* panel)
{
    Marks marks;
    marks.hasRight = true;
    const Axes& a = axes_;
    for (int i = 0; i < 5; ++i)
        marks.right[i] = Printf2("%.02f", a.PerHolderMax - i * (a.PerHolderMax - a.PerHolderMin) * 0.25);
    const float H = static_cast<float>(panel ? panel->Height : 0);
    const float left = static_cast<float>(panel ? panel->Left : 0);
    const float top = static_cast<float>(panel ? panel->Top : 0);
    marks.lines.push_back({kGold, {}});
    PaintChart(FrameOf(panel), marks, [&](const HoldingWeekRow& row, float x) {
        float y = 0.0f;
        if (AxisY(a.PerHolderMax, a.PerHolderMin, row.SharesPerHolder, H, y)) {
            marks.lines[0].points.push_back(left + x);
            marks.lines[0].points.push_back(top + y);
        }
    });
}

void AnalyseShareholderUI::DrawHolderChart(Control* panel)
{
    Marks marks;
    marks.hasLeft = marks.hasRight = true;
    marks.rightColour = &kWhite;
    const Axes& a = axes_;
    for (int i = 0; i < 5; ++i) {
        marks.left[i] = Big(a.HoldersMax - i * (static_cast<double>(a.HoldersMax) - a.HoldersMin) * 0.25);
        marks.right[i] = Printf2("%.02f", a.PriceTop - i * (a.PriceTop - a.PriceBottom) * 0.25);
    }
    const int H = panel ? panel->Height : 0;
    const float left = static_cast<float>(panel ? panel->Left : 0);
    const float top = static_cast<float>(panel ? panel->Top : 0);
    // Price goes to index 0 and holders to index 1; the callback relies on that order, and it
    // paints the holders over the price.
    marks.lines.push_back({kPriceOrange, {}});
    marks.lines.push_back({kGold, {}});
    const int64_t range = static_cast<int64_t>(a.HoldersMax) - a.HoldersMin;
    PaintChart(FrameOf(panel), marks, [&](const HoldingWeekRow& row, float x) {
        float y = 0.0f;
        if (AxisY(a.PriceTop, a.PriceBottom, row.Close, H, y)) {
            marks.lines[0].points.push_back(left + x);
            marks.lines[0].points.push_back(top + y);
        }
        // A flat range would divide by zero, so the holder line is left empty. Otherwise 5000
        // holders between 8000 and 4000 on a height of 200 land at 3000 * 200 / 4000 = 150.
        if (range != 0) {
            // The integer product first, in 64 bits.
            const int64_t holders = (static_cast<int64_t>(a.HoldersMax) - row.Holders) * H / range;
            marks.lines[1].points.push_back(left + x);
            marks.lines[1].points.push_back(top + static_cast<float>(holders));
        }
    });
}

// ---- hints ----

void AnalyseShareholderUI::FillHints(const HoldingWeekRow& row)
{
    const int M = majorIndex_;
    const int m = minorIndex_;
    auto colourOf = [](int32_t change) { return change > 0 ? "#ff3e27" : change < 0 ? "#31a931" : "#ffffff"; };
    const std::string lines[5] = {
        "<b>" +
            StringPreset::GetString(StringId::kMajorPercentEntry, "#51b4ef", static_cast<double>(row.MajorPercent[M])) +
            StringPreset::GetString(StringId::kMinorPercentEntry, "#f8c91c", static_cast<double>(row.MinorPercent[m])) +
            StringPreset::GetString(StringId::kCloseEntry, "#ff3030", static_cast<double>(row.Close), "") + "</b>",
        "<b>" + StringPreset::GetString(StringId::kMajorSharesEntry, "#f8c91c", row.MajorShares[M]) +
            StringPreset::GetString(StringId::kMajorChangeEntry, colourOf(row.MajorChange[M]), row.MajorChange[M]) +
            "</b>",
        "<b>" + StringPreset::GetString(StringId::kMinorSharesEntry, "#f8c91c", row.MinorShares[m]) +
            StringPreset::GetString(StringId::kMinorChangeEntry, colourOf(row.MinorChange[m]), row.MinorChange[m]) +
            "</b>",
        "<b>" + StringPreset::GetString(StringId::kSharesPerHolder, static_cast<double>(row.SharesPerHolder)) + "</b>",
        "<b>" + StringPreset::GetString(StringId::kHoldersEntry, "#F8C91C", row.Holders) +
            StringPreset::GetString(StringId::kCloseEntry, "#FF8e2b", static_cast<double>(row.Close), "") + "</b>",
    };
    for (int i = 0; i < 5; ++i) {
        HTMLViewer* viewer = hintViewers_[i];
        if (!viewer)
            continue;
        viewer->Document.Clear();
        viewer->Document.Add(lines[i]);
        // Widened before loading: the viewer still has the width it was shrunk to last time, and a
        // longer text would wrap to that.
        if (bgPanel_)
            viewer->Width = bgPanel_->Width;
        viewer->LoadDocument();
        // Shrunk to what it shows (the content sizes hold the margins).
        viewer->Width = viewer->GetContentWidth();
        viewer->Height = viewer->GetContentHeight();
    }
}
