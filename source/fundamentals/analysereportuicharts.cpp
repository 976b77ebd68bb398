// The report page's charts: the axes the summary functions compute and the
// thirteen chart kinds that paint them, all on one frame (columns over the
// visible rows, value axes beside the panel, grey grid, bars, lines and
// period captions under the columns).
#include "source/fundamentals/analysereportui.h"

#include "Vexo/ui/control.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/palette.h"
#include "source/frame/stringids.h"
#include "source/fundamentals/reportchartpen.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

ReportChartPen gDefaultPen;
ReportChartPen* gPen = &gDefaultPen;

// Which values of a row count for a range or a line.
enum Filter { kAny, kPositive, kBelowMissing };
// How an axis value is written.
enum AxisFormat { kWhole, kPercent, kUnit };
// How a row's period becomes a column caption.
enum CaptionRule { kAsIs, kYear, kQuarter };

bool Passes(double v, Filter filter)
{
    switch (filter) {
    case kPositive: return v > 0;
    case kBelowMissing: return v < ReportRow::kMissingBound;
    default: return true;
    }
}

// Values an axis can hold: the axis arithmetic truncates them to whole
// numbers, which NaN, infinities and values past the int range are not.
bool Truncatable(double v) { return std::isfinite(v) && std::fabs(v) <= 2147483647.0; }

constexpr unsigned Slots(std::initializer_list<int> slots)
{
    unsigned mask = 0;
    for (int slot : slots)
        mask |= 1u << slot;
    return mask;
}

// One range of a chart: its number (1..3), the value slots it spans, their
// filter, the label format and the axis that shows it (0 left, 1 right,
// -1 none).
struct RangeSpec {
    int range;
    unsigned slots;
    Filter filter;
    AxisFormat format;
    int axis;
};

struct AxisSpec {
    int table;  // -1: the side has no chart
    // The chart panel whose height places the labels: ChartPanel,
    // ChartLPanel, RChartPanel or RChartLPanel of the side.
    int panel;
    RangeSpec ranges[3];
    int count;
    // The search starts at -start and start.
    float start;
    // The top of a range whose values are all at or below 0 is the first
    // step multiple at or above the largest value.
    bool tightNegativeTop;
    // The contract chart: no positive amount, no axis work at all; a flat
    // range becomes 0..1.
    bool contract;
};

constexpr float kSearch = 1e9f;
constexpr float kNarrowSearch = 1e8f;

// The axis work of the summary functions, per tab and side.
const AxisSpec kAxes[AnalyseReportUI::kTabs][2] = {
    {{0, 0, {{1, Slots({3}), kAny, kPercent, 0}, {2, Slots({0}), kAny, kUnit, 1}}, 2, kSearch, false, false},
     {1, 0, {{1, Slots({2}), kAny, kPercent, 0}, {2, Slots({0}), kAny, kWhole, 1}}, 2, kSearch, false, false}},
    {{2, 2, {{1, Slots({0, 1, 2}), kAny, kWhole, 0}}, 1, kSearch, false, false},
     {-1, 0, {}, 0, kSearch, false, false}},
    {{6, 3, {{1, Slots({1, 2}), kAny, kUnit, 0}}, 1, kNarrowSearch, true, false},
     {13, 1, {{1, Slots({5}), kAny, kWhole, 0}, {2, Slots({0, 1, 2, 3, 4}), kAny, kPercent, 1}}, 2, kSearch, false,
      false}},
    {{18, 1, {{1, Slots({0, 1}), kPositive, kPercent, 0}, {2, Slots({2}), kPositive, kWhole, 1}}, 2, kSearch, false,
      false},
     {21, 1, {{1, Slots({0}), kAny, kUnit, 0}, {2, Slots({1, 2}), kBelowMissing, kPercent, 1}}, 2, kSearch, false,
      true}},
    {{22, 1, {{1, Slots({0}), kPositive, kWhole, 0}, {2, Slots({1, 2}), kBelowMissing, kPercent, 1}}, 2, kSearch,
      false, false},
     {17, 1,
      {{1, Slots({3}), kAny, kWhole, 0}, {2, Slots({1, 2}), kAny, kPercent, 1}, {3, Slots({0, 4}), kAny, kWhole, -1}},
      3, kSearch, false, false}},
    {{9, 3, {{1, Slots({0, 1, 2, 3, 4}), kAny, kUnit, 0}}, 1, kSearch, false, false},
     {10, 3, {{1, Slots({0, 1, 2, 3}), kAny, kUnit, 0}}, 1, kNarrowSearch, false, false}},
    {{16, 3, {{1, Slots({0, 1, 2}), kAny, kPercent, 0}}, 1, kSearch, false, false},
     {23, 3, {{1, Slots({0, 1}), kBelowMissing, kWhole, 0}}, 1, kSearch, false, false}},
};

// The bars of a kind.
enum BarKind {
    kNoBars,
    kPlainBars,          // one bar of a slot on a range
    kPositiveBars,       // the same, only for values above 0
    kZeroLineBars,       // bars that grow up or down from the zero line
    kStackedBars,        // the dividend chart's stack
    kPairedZeroLineBars  // the loss chart's two bars in one column
};

// A line: the slot it shows, the legend entry that switches it (and gives
// its colour), its range, the filter both ends pass and whether an end
// marked empty breaks it.
struct LineSpec {
    int slot;
    int entry;
    int range;
    Filter filter;
    bool testEmpty;
};

struct KindSpec {
    int table;  // -1: nothing drawn
    bool gridRight;
    bool rightAxis;
    bool whiteNumbers;
    CaptionRule caption;
    // Captions in the bar loop (every column) or in the segment loop
    // (columns 0 .. n - 2).
    bool captionsOnBars;
    BarKind bars;
    int barSlot;
    int barRange;
    int barColour;
    int barEntry;  // -1: no legend entry switches the bars
    LineSpec lines[4];
    int lineCount;
    bool polyline;
    // No line at all while legend entry 0 is off.
    bool linesNeedEntry0;
};

const KindSpec kKinds[AnalyseReportUI::kTabs][2] = {
    {{0, true, true, false, kAsIs, true, kPlainBars, 0, 2, 1, -1, {{3, 0, 1, kAny, false}}, 1, false, false},
     {1, true, true, true, kAsIs, true, kZeroLineBars, 0, 2, 1, -1, {{2, 0, 1, kAny, false}}, 1, true, false}},
    {{2, false, false, true, kYear, true, kStackedBars, 0, 1, 0, -1, {}, 0, false, false},
     {-1, false, false, false, kAsIs, false, kNoBars, 0, 0, 0, -1, {}, 0, false, false}},
    {{6, false, false, true, kQuarter, true, kPairedZeroLineBars, 1, 1, 0, 0, {}, 0, false, false},
     {13, true, true, true, kQuarter, true, kPlainBars, 5, 1, 0, 0,
      {{0, 1, 2, kAny, true}, {1, 2, 2, kAny, true}, {2, 3, 2, kAny, true}, {3, 4, 2, kAny, true}}, 4, false,
      false}},
    {{18, false, true, true, kQuarter, false, kNoBars, 0, 0, 0, -1,
      {{0, 0, 1, kPositive, true}, {1, 1, 1, kPositive, true}, {2, 2, 2, kPositive, false}}, 3, false, false},
     {21, false, true, true, kQuarter, false, kPositiveBars, 0, 1, 0, 0,
      {{1, 1, 2, kBelowMissing, false}, {2, 2, 2, kBelowMissing, false}}, 2, false, false}},
    {{22, true, true, true, kYear, true, kPlainBars, 0, 1, 0, 0,
      {{1, 1, 2, kBelowMissing, false}, {2, 2, 2, kBelowMissing, false}}, 2, false, false},
     {17, true, true, true, kQuarter, true, kPlainBars, 0, 3, 0, 0,
      {{1, 1, 2, kAny, true}, {2, 2, 2, kAny, true}, {3, 3, 1, kAny, true}}, 3, false, false}},
    {{9, false, false, true, kQuarter, false, kNoBars, 0, 0, 0, -1,
      {{2, 0, 1, kAny, true}, {3, 1, 1, kAny, true}, {4, 2, 1, kAny, true}}, 3, false, false},
     {10, false, false, true, kQuarter, false, kNoBars, 0, 0, 0, -1,
      {{0, 0, 1, kAny, false}, {1, 1, 1, kAny, false}, {2, 2, 1, kAny, false}, {3, 3, 1, kAny, false}}, 4, false,
      true}},
    {{16, false, false, true, kQuarter, false, kNoBars, 0, 0, 0, -1,
      {{0, 0, 1, kAny, true}, {1, 1, 1, kAny, true}, {2, 2, 1, kAny, true}}, 3, false, false},
     {23, false, false, true, kQuarter, false, kNoBars, 0, 0, 0, -1,
      {{0, 0, 1, kBelowMissing, true}, {1, 1, 1, kBelowMissing, true}}, 2, false, false}},
};

std::string AxisText(long long value, AxisFormat format)
{
    char buffer[32];
    switch (format) {
    case kPercent: std::snprintf(buffer, sizeof buffer, "%lld%%", value); break;
    case kUnit:
        std::snprintf(buffer, sizeof buffer, "%lld%s", value,
                      StringPreset::GetString(StringId::kUnitHundredMillion).c_str());
        break;
    default: std::snprintf(buffer, sizeof buffer, "%lld", value); break;
    }
    return buffer;
}

std::string CaptionOf(const std::string& period, CaptionRule rule)
{
    // A label too short for the year or quarter rule is shown as it is.
    if (rule == kAsIs || period.size() < 2)
        return period;
    if (rule == kYear)
        return period.substr(2);
    return period.substr(2) + "-" + period[0];
}

const Color& ColourAt(const std::vector<Color>& colours, int index)
{
    // A series the colour list does not reach is drawn white.
    return index >= 0 && static_cast<size_t>(index) < colours.size() ? colours[static_cast<size_t>(index)] : kWhite;
}

// The visible columns of a chart over its rows.
struct Columns {
    const std::vector<ReportRow>* rows = nullptr;
    int count = 0;
    int position = 0;
    float x = 0;
    float step = 0;

    const ReportRow* Row(int i) const
    {
        const long long index = static_cast<long long>(rows->size()) - position - 1 - i;
        if (index < 0 || index >= static_cast<long long>(rows->size()))
            return nullptr;
        return &(*rows)[static_cast<size_t>(index)];
    }
    float Centre(int i) const { return x + (static_cast<float>(i) + 0.5f) * step; }
};

// A value's place on a range: pixels below the panel's top. False on an
// empty range (nothing can be placed on it) and for values not finite.
bool OffsetOf(float max, float min, double v, float h, float* offset)
{
    const float span = max - min;
    if (!(span != 0) || !std::isfinite(v))
        return false;
    const float value = static_cast<float>((static_cast<double>(max) - v) * h / static_cast<double>(span));
    if (!std::isfinite(value))
        return false;
    *offset = value;
    return true;
}

void AddBar(std::vector<ColoredVertex>& bars, float centre, float step, float top, float bottom, const Color& colour)
{
    const float left = centre - step / 4;
    const float right = centre + step / 4;
    bars.push_back(MakeColoredVertex(left, top, colour));
    bars.push_back(MakeColoredVertex(left, bottom, colour));
    bars.push_back(MakeColoredVertex(right, bottom, colour));
    bars.push_back(MakeColoredVertex(left, top, colour));
    bars.push_back(MakeColoredVertex(right, bottom, colour));
    bars.push_back(MakeColoredVertex(right, top, colour));
}

// A bar standing on the panel's bottom, only where its top lies above it: a
// value under the range (one its filter left out) would otherwise reach down
// over the captions.
void AddPlainBar(std::vector<ColoredVertex>& bars, const Columns& c, int i, float y, float h, float max, float min,
                 double v, const Color& colour)
{
    float offset = 0;
    if (!OffsetOf(max, min, v, h, &offset) || !(offset < h))
        return;
    AddBar(bars, c.Centre(i), c.step, y + offset, y + h, colour);
}

// A bar from the zero line: up for values above 0, down below it; hanging
// from the top when the whole range lies at or below 0.
void AddZeroLineBar(std::vector<ColoredVertex>& bars, const Columns& c, int i, float y, float h, float max, float min,
                    double v, const Color& colour)
{
    if (!(max - min != 0) || !std::isfinite(v))
        return;
    float top = 0;
    float bottom = 0;
    if (!(max < 0) && !(min < 0)) {
        float offset = 0;
        if (!OffsetOf(max, min, v, h, &offset))
            return;
        top = y + offset;
        bottom = y + h;
    } else if (max <= 0) {
        float offset = 0;
        if (!OffsetOf(max, min, v, h, &offset))
            return;
        top = y;
        bottom = y + offset;
    } else {
        const float z = h * max / (max - min);
        const float value = static_cast<float>(v);
        if (value > 0) {
            top = y + (max - value) * z / max;
            bottom = y + z;
        } else if (value < 0) {
            top = y + z;
            bottom = y + z + (h - z) * value / min;
        } else {
            return;
        }
    }
    if (!(bottom > top) || !std::isfinite(top) || !std::isfinite(bottom))
        return;
    AddBar(bars, c.Centre(i), c.step, top, bottom, colour);
}

}  // namespace

void AnalyseReportUI::SetChartPen(ReportChartPen* pen) { gPen = pen ? pen : &gDefaultPen; }

float AnalyseReportUI::RangeMax(int range, int side) const
{
    if (range < 1 || range > 3 || side < 0 || side > 1)
        return 0;
    return AxisRanges[static_cast<size_t>((range - 1) * 4 + side)];
}

float AnalyseReportUI::RangeMin(int range, int side) const
{
    if (range < 1 || range > 3 || side < 0 || side > 1)
        return 0;
    return AxisRanges[static_cast<size_t>((range - 1) * 4 + 2 + side)];
}

bool AnalyseReportUI::EntryChecked(int side, int entry) const
{
    if (entry < 0 || entry >= kLegendBoxes)
        return false;
    const CheckBox* box = (side == 0 ? leftLegend_ : rightLegend_)[entry];
    return box && box->Checked;
}

bool AnalyseReportUI::EntryOn(int side, int entry) const
{
    if (entry < 0 || entry >= kLegendBoxes)
        return false;
    const CheckBox* box = (side == 0 ? leftLegend_ : rightLegend_)[entry];
    return box && box->Visible && box->Checked;
}

// ---- axes ----

void AnalyseReportUI::UpdateSummaries()
{
    AxisRanges.fill(0.0f);
    switch (CurrentTab) {
    case 0:
        UpdateIncomeSummary();
        UpdateEpsSummary();
        break;
    case 1: UpdateDividendSummary(); break;
    case 2:
        UpdateLossSummary();
        UpdateProfitSummary();
        break;
    case 3:
        UpdateFinanceSummary();
        UpdateContractSummary();
        break;
    case 4:
        UpdateExpendSummary();
        UpdateManageSummary();
        break;
    case 5:
        UpdateAssetsSummary();
        UpdateCashSummary();
        break;
    default:
        UpdateDebtsSummary();
        UpdateNetvalueSummary();
        break;
    }
}

void AnalyseReportUI::UpdateContractSummary() { UpdateAxes(3, 1); }
void AnalyseReportUI::UpdateExpendSummary() { UpdateAxes(4, 0); }
void AnalyseReportUI::UpdateManageSummary() { UpdateAxes(4, 1); }
void AnalyseReportUI::UpdateAssetsSummary() { UpdateAxes(5, 0); }
void AnalyseReportUI::UpdateDebtsSummary() { UpdateAxes(6, 0); }
void AnalyseReportUI::UpdateNetvalueSummary() { UpdateAxes(6, 1); }

void AnalyseReportUI::UpdateAxes(int tab, int side)
{
    if (tab < 0 || tab >= kTabs || side < 0 || side > 1)
        return;
    const AxisSpec& spec = kAxes[tab][side];
    if (spec.table < 0)
        return;
    const std::vector<ReportRow>& rows = ReportRows[static_cast<size_t>(spec.table)];
    if (spec.contract &&
        std::none_of(rows.begin(), rows.end(), [](const ReportRow& row) { return row.Values[0] > 0; }))
        return;
    const Control* panel = chartPanels_[side * 4 + spec.panel];
    const float height = panel ? static_cast<float>(panel->Height) : 0.0f;
    const int count = side == 0 ? LeftVisible : RightVisible;
    const ScrollBar* bar = scrollBars_[side];
    Columns columns;
    columns.rows = &rows;
    columns.count = count;
    columns.position = bar ? bar->Position : static_cast<int>(rows.size()) - count;
    for (int r = 0; r < spec.count; ++r) {
        const RangeSpec& range = spec.ranges[r];
        float vmax = -spec.start;
        float vmin = spec.start;
        for (int i = 0; i < count; ++i) {
            const ReportRow* row = columns.Row(i);
            if (!row)
                continue;
            for (int slot = 0; slot < ReportRow::kSlots; ++slot) {
                if (!(range.slots & (1u << slot)))
                    continue;
                const double v = row->Values[slot];
                if (!Passes(v, range.filter) || !Truncatable(v))
                    continue;
                if (v > vmax)
                    vmax = static_cast<float>(v);
                if (v < vmin)
                    vmin = static_cast<float>(v);
            }
        }
        std::vector<AxisLabel>* labels =
            range.axis < 0 ? nullptr : &AxisLabels[static_cast<size_t>(side * 2 + range.axis)];
        if (labels)
            labels->clear();
        float& top = AxisRanges[static_cast<size_t>((range.range - 1) * 4 + side)];
        float& bottom = AxisRanges[static_cast<size_t>((range.range - 1) * 4 + 2 + side)];
        top = bottom = 0;
        long long step = 1;
        if (vmax - vmin > 0) {
            step = std::max(1, ChooseVolumeGridStep(vmax - vmin));
            const long long high = static_cast<long long>(vmax);
            const long long low = static_cast<long long>(vmin);
            const bool tight = spec.tightNegativeTop && vmax <= 0;
            top = static_cast<float>(step * (high / step + (tight ? 0 : 1)));
            bottom = static_cast<float>(step * (low / step - (vmin < 0 ? 1 : 0)));
        } else if (spec.contract) {
            top = 1;
            bottom = 0;
        } else {
            continue;
        }
        if (!labels)
            continue;
        const long long k = std::max(1LL, static_cast<long long>(top - bottom) / step);
        const long long base = static_cast<long long>(bottom);
        labels->resize(static_cast<size_t>(k + 1));
        for (long long j = 0; j <= k; ++j) {
            AxisLabel& label = (*labels)[static_cast<size_t>(j)];
            label.Text = AxisText(base + j * step, range.format);
            label.Offset = height - static_cast<float>(j) * (height / static_cast<float>(k));
        }
    }
}

// ---- kinds ----

void AnalyseReportUI::DrawLeftChart(Control* panel)
{
    switch (CurrentTab) {
    case 0: DrawIncomeChart(panel); break;
    case 1: DrawDividendChart(panel); break;
    case 2: DrawLossChart(panel); break;
    case 3: DrawFinanceChart(panel); break;
    case 4: DrawExpendChart(panel); break;
    case 5: DrawAssetsChart(panel); break;
    case 6: DrawDebtsChart(panel); break;
    default: break;
    }
}

void AnalyseReportUI::DrawRightChart(Control* panel)
{
    switch (CurrentTab) {
    case 0: DrawEpsChart(panel); break;
    case 2: DrawProfitChart(panel); break;
    case 3: DrawContractChart(panel); break;
    case 4: DrawManageChart(panel); break;
    case 5: DrawCashChart(panel); break;
    case 6: DrawNetvalueChart(panel); break;
    default: break;
    }
}

void AnalyseReportUI::DrawIncomeChart(Control* panel) { PaintChart(0, 0, panel); }
void AnalyseReportUI::DrawDividendChart(Control* panel) { PaintChart(1, 0, panel); }
void AnalyseReportUI::DrawLossChart(Control* panel) { PaintChart(2, 0, panel); }
void AnalyseReportUI::DrawFinanceChart(Control* panel) { PaintChart(3, 0, panel); }
void AnalyseReportUI::DrawExpendChart(Control* panel) { PaintChart(4, 0, panel); }
void AnalyseReportUI::DrawAssetsChart(Control* panel) { PaintChart(5, 0, panel); }
void AnalyseReportUI::DrawDebtsChart(Control* panel) { PaintChart(6, 0, panel); }
void AnalyseReportUI::DrawEpsChart(Control* panel) { PaintChart(0, 1, panel); }
void AnalyseReportUI::DrawProfitChart(Control* panel) { PaintChart(2, 1, panel); }
void AnalyseReportUI::DrawContractChart(Control* panel) { PaintChart(3, 1, panel); }
void AnalyseReportUI::DrawManageChart(Control* panel) { PaintChart(4, 1, panel); }
void AnalyseReportUI::DrawCashChart(Control* panel) { PaintChart(5, 1, panel); }
void AnalyseReportUI::DrawNetvalueChart(Control* panel) { PaintChart(6, 1, panel); }

// One paint of a report chart: where the panel, its axes and its columns
// lie, then the bars and line points gathered over the columns, then the
// drawing.
struct AnalyseReportUI::ChartPaint {
    AnalyseReportUI& ui;
    const KindSpec& kind;
    int side;
    Control* panel;
    ReportChartPen& pen;
    int px, py;
    float x, y, w, h;
    int dateWidth = 0;
    Columns columns;
    const std::vector<Color>* colours = nullptr;
    // Pixels since the last caption: a caption waits for room for a whole one.
    float accumulated = 0;
    std::vector<ColoredVertex> bars;
    std::vector<float> points[4];

    ChartPaint(AnalyseReportUI& owner, const KindSpec& spec, int chartSide, Control* target)
        : ui(owner),
          kind(spec),
          side(chartSide),
          panel(target),
          pen(*gPen),
          px(target->Left),
          py(target->Top),
          x(static_cast<float>(px)),
          y(static_cast<float>(py)),
          w(static_cast<float>(target->Width)),
          h(static_cast<float>(target->Height))
    {
    }

    void Axes();
    void PaintAxis(const std::vector<AxisLabel>& labels, Label* stamp, int left, bool grid, int numberTop);
    void LayOutColumns(const std::vector<ReportRow>& rows);
    void Caption(int i, const ReportRow& row);
    void CollectBars();
    void AddBars(int i, const ReportRow& row);
    void AddStackedBars(int i, const ReportRow& row);
    void AddPairedBars(int i, const ReportRow& row);
    void CollectLines();
    void AddSegments(int i, const ReportRow& from, const ReportRow& to);
    void Draw();
};

// Axis values, with the grid at them, may lie outside the panel.
void AnalyseReportUI::ChartPaint::Axes()
{
    Label* const left = ui.lNumLabel_;
    pen.SetClipRect(panel, nullptr);
    const int numberTop = py - (left ? left->Height / 2 : 0);
    if (kind.whiteNumbers && left)
        left->Font.textColor = kWhite;
    PaintAxis(ui.AxisLabels[static_cast<size_t>(side * 2)], left, px - (left ? left->Width : 0), !kind.gridRight,
              numberTop);
    if (kind.rightAxis)
        PaintAxis(ui.AxisLabels[static_cast<size_t>(side * 2 + 1)], ui.rNumLabel_, px + panel->Width, kind.gridRight,
                  numberTop);
}

void AnalyseReportUI::ChartPaint::PaintAxis(const std::vector<AxisLabel>& labels, Label* stamp, int left, bool grid,
                                            int numberTop)
{
    for (const AxisLabel& label : labels) {
        const int offset = static_cast<int>(label.Offset);
        if (grid) {
            const float g = static_cast<float>(py + offset);
            pen.SetDrawColor(kGrid);
            pen.DrawLine(x, g, x + w, g, 1.0f);
        }
        if (!stamp)
            continue;
        stamp->Caption = label.Text;
        pen.PaintStamp(stamp, left, numberTop + offset);
    }
}

// Bars and lines stop at the panel's edges; the captions under it show.
void AnalyseReportUI::ChartPaint::LayOutColumns(const std::vector<ReportRow>& rows)
{
    Label* const date = ui.dateLabel_;
    dateWidth = date ? date->Width : 0;
    const ShapeRect clip{0, 0, panel->Width, panel->Height + (date ? date->Height : 0)};
    pen.SetClipRect(panel, &clip);
    columns.rows = &rows;
    columns.count = side == 0 ? ui.LeftVisible : ui.RightVisible;
    columns.step = side == 0 ? ui.LeftStep : ui.RightStep;
    columns.x = x;
    const ScrollBar* bar = ui.scrollBars_[side];
    columns.position = bar ? bar->Position : static_cast<int>(rows.size()) - columns.count;
    colours = side == 0 ? &ui.LeftColors : &ui.RightColors;
    accumulated = static_cast<float>(dateWidth);
}

void AnalyseReportUI::ChartPaint::Caption(int i, const ReportRow& row)
{
    Label* const date = ui.dateLabel_;
    if (!date)
        return;
    accumulated += columns.step;
    if (accumulated < static_cast<float>(dateWidth))
        return;
    const float centred = columns.Centre(i) - static_cast<float>(dateWidth / 2);
    // A caption wider than its column would run past the chart's edge under
    // the first or last column, where the clip cuts it: it is moved inside
    // instead.
    const int left = std::isfinite(centred) ? static_cast<int>(centred) : px;
    date->Caption = CaptionOf(row.Period, kind.caption);
    pen.PaintStamp(date, std::max(px, std::min(left, px + panel->Width - dateWidth)), py + panel->Height);
    accumulated = 0;
}

void AnalyseReportUI::ChartPaint::CollectBars()
{
    for (int i = 0; i < columns.count; ++i) {
        const ReportRow* row = columns.Row(i);
        if (!row)
            continue;
        if (kind.captionsOnBars)
            Caption(i, *row);
        AddBars(i, *row);
    }
}

void AnalyseReportUI::ChartPaint::AddBars(int i, const ReportRow& row)
{
    const float max = ui.RangeMax(kind.barRange, side);
    const float min = ui.RangeMin(kind.barRange, side);
    const double v = row.Values[kind.barSlot];
    const bool barsOn = kind.barEntry < 0 || ui.EntryOn(side, kind.barEntry);
    const Color& colour = ColourAt(*colours, kind.barColour);
    switch (kind.bars) {
    case kPlainBars:
        if (barsOn)
            AddPlainBar(bars, columns, i, y, h, max, min, v, colour);
        break;
    case kPositiveBars:
        if (barsOn && v > 0)
            AddPlainBar(bars, columns, i, y, h, max, min, v, colour);
        break;
    case kZeroLineBars:
        if (barsOn)
            AddZeroLineBar(bars, columns, i, y, h, max, min, v, colour);
        break;
    case kStackedBars: AddStackedBars(i, row); break;
    case kPairedZeroLineBars: AddPairedBars(i, row); break;
    default: break;
    }
}

// The dividend stack follows the check marks alone.
void AnalyseReportUI::ChartPaint::AddStackedBars(int i, const ReportRow& row)
{
    const float max1 = ui.RangeMax(1, side);
    const float min1 = ui.RangeMin(1, side);
    const bool first = ui.EntryChecked(side, 0);
    const bool second = ui.EntryChecked(side, 1);
    if (first && second) {
        AddPlainBar(bars, columns, i, y, h, max1, min1, row.Values[2], ColourAt(*colours, 1));
        AddPlainBar(bars, columns, i, y, h, max1, min1, row.Values[0], ColourAt(*colours, 0));
    } else if (first) {
        AddPlainBar(bars, columns, i, y, h, max1, min1, row.Values[0], ColourAt(*colours, 0));
    } else if (second) {
        AddPlainBar(bars, columns, i, y, h, max1, min1, row.Values[1], ColourAt(*colours, 1));
    }
}

// The longer bar goes behind; on a tie the second slot's does.
void AnalyseReportUI::ChartPaint::AddPairedBars(int i, const ReportRow& row)
{
    const float max1 = ui.RangeMax(1, side);
    const float min1 = ui.RangeMin(1, side);
    const double a = row.Values[1];
    const double b = row.Values[2];
    const bool aFirst = std::fabs(a) > std::fabs(b);
    for (int pass = 0; pass < 2; ++pass) {
        const int entry = (pass == 0) == aFirst ? 0 : 1;
        if (ui.EntryOn(side, entry))
            AddZeroLineBar(bars, columns, i, y, h, max1, min1, entry == 0 ? a : b, ColourAt(*colours, entry));
    }
}

void AnalyseReportUI::ChartPaint::CollectLines()
{
    const bool linesOn = !kind.linesNeedEntry0 || ui.EntryOn(side, 0);
    for (int i = 0; i + 1 < columns.count; ++i) {
        const ReportRow* from = columns.Row(i);
        const ReportRow* to = columns.Row(i + 1);
        if (!from || !to)
            continue;
        if (!kind.captionsOnBars)
            Caption(i, *from);
        if (linesOn)
            AddSegments(i, *from, *to);
    }
}

// Each shown line's segment from column i to the next, where both ends pass.
void AnalyseReportUI::ChartPaint::AddSegments(int i, const ReportRow& from, const ReportRow& to)
{
    for (int l = 0; l < kind.lineCount; ++l) {
        const LineSpec& line = kind.lines[l];
        if (!ui.EntryOn(side, line.entry))
            continue;
        const double a = from.Values[line.slot];
        const double b = to.Values[line.slot];
        if (!Passes(a, line.filter) || !Passes(b, line.filter))
            continue;
        if (line.testEmpty && (from.Empty[line.slot] || to.Empty[line.slot]))
            continue;
        float offsetA = 0;
        float offsetB = 0;
        const float max = ui.RangeMax(line.range, side);
        const float min = ui.RangeMin(line.range, side);
        if (!OffsetOf(max, min, a, h, &offsetA) || !OffsetOf(max, min, b, h, &offsetB))
            continue;
        std::vector<float>& list = points[l];
        list.insert(list.end(), {columns.Centre(i), y + offsetA, columns.Centre(i + 1), y + offsetB});
    }
}

void AnalyseReportUI::ChartPaint::Draw()
{
    if (!bars.empty())
        pen.DrawColoredTriangles(bars);
    for (int l = 0; l < kind.lineCount; ++l) {
        if (points[l].empty())
            continue;
        pen.SetDrawColor(ColourAt(*colours, kind.lines[l].entry));
        if (kind.polyline)
            pen.DrawPolyline(points[l], 1.0f);
        else
            pen.DrawLines(points[l], 1.0f);
    }
    pen.SetClipRect(panel, nullptr);
}

void AnalyseReportUI::PaintChart(int tab, int side, Control* panel)
{
    if (!panel || tab < 0 || tab >= kTabs || side < 0 || side > 1)
        return;
    const KindSpec& kind = kKinds[tab][side];
    if (kind.table < 0)
        return;
    const std::vector<ReportRow>& rows = ReportRows[static_cast<size_t>(kind.table)];
    if (rows.empty())
        return;
    // The contract chart with neither range set has nothing to show.
    if (kAxes[tab][side].contract && RangeMax(1, side) == RangeMin(1, side) && RangeMax(2, side) == RangeMin(2, side))
        return;
    ChartPaint paint(*this, kind, side, panel);
    paint.Axes();
    paint.LayOutColumns(rows);
    paint.CollectBars();
    paint.CollectLines();
    paint.Draw();
}
