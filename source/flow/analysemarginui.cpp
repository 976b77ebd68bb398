/*
 * Turns the daily candle rows into three bands of margin figures, a caption for each band and the
 * cells of the day table. ReadFigures completes the row just appended from the corporate list,
 * MeasureBands derives the bounds from a range of rows, and DrawBand scales bars and balance lines
 * by those bounds, so measuring has to come before drawing. The figures flag of a row decides
 * whether it is listed, captioned with values and joined to a balance line. Positions inside a
 * band are relative to the panel; its Left and Top are added when line vertices are made.
 */
#include "source/flow/analysemarginui.h"

#include "Vexo/base/color.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Shared by the balance lines of all three bands; the channels are scaled from 0 to 255 down to 0
// to 1.
const Color kLine{17.0f / 255.0f, 169.0f / 255.0f, 209.0f / 255.0f, 1.0f};

}  // namespace

AnalyseMarginUI::AnalyseMarginUI(ViewPageframeUI* host) : FlowChartPage("AnalyseMarginUI", host) {}

AnalyseMarginUI::~AnalyseMarginUI() = default;

std::unique_ptr<UI> AnalyseMarginUI::CreateInstance() const { return std::make_unique<AnalyseMarginUI>(host_); }

const std::vector<std::string>& AnalyseMarginUI::BoundNames()
{
    static const std::vector<std::string> names = {
        "BgPanel",      "XPanel",   "YPanel",     "ChartPanel",     "TrianglePanel",   "XLabel",
        "YLabel",       "EmptyLabel", "NumLabel", "DateLabel",      "MarkLabel",       "BigBasePanel",
        "BigPanel",     "DescHTML", "LargeNameLabel", "DetailBasePanel", "DetailListBox"};
    return names;
}

// ---- rows ----

void AnalyseMarginUI::BuildDailyRows() { BuildCandleRows(GameCenter::kCandleDay); }

// Fills rows_.back(), so the row must already have been appended; an empty rows_ would be
// undefined behaviour. The value of x comes from the candle itself and is set even when no
// corporate entry is found.
void AnalyseMarginUI::ReadFigures(const GameCenter::CandleChartData& item)
{
    FlowRow& row = rows_.back();
    row.x = item.count6;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // The candle's key joins the two lists. Without a match the row keeps its zeros and figures
    // stays false, which tells the other methods that these zeros are not real values.
    if (RefPtr<GameCenter::CorporateData> flow = center->CorporateList().FindByKey(item.key)) {
        row.a = flow->value27;
        row.b = flow->value29;
        row.h = flow->value30;
        row.e = flow->value37;
        row.f = flow->value32;
        row.g = flow->value39;
        row.figures = true;
    }
}

void AnalyseMarginUI::ListRows(std::vector<std::string>& items) const
{
    // Rows are stored oldest first, so the reverse walk puts the newest day on top. Each listed
    // row adds five strings, the date and then a, x, b and h, and the table's columns must follow
    // that order.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        if (!it->fromServer || !it->figures)
            continue;
        items.push_back(it->shortDate);
        for (int v : {it->a, it->x, it->b, it->h})
            items.push_back(StringPreset::GetString(StringId::kFormatNumber, v));
    }
}

std::string AnalyseMarginUI::BandCaption(int band, int index) const
{
    const FlowRow& row = rows_[static_cast<size_t>(index)];
    // The band number is added to the first string id, so the ids of the three titles must stay
    // consecutive. A row without figures returns this title alone.
    std::string caption = StringPreset::GetString(StringId::kMarginBalanceFirst + band);
    if (!row.fromServer || !row.figures)
        return caption;
    const int balances[3] = {row.e, row.f, row.g};
    const int changes[3] = {row.a, row.b, row.h};
    caption += StringPreset::GetString(StringId::kFormatNumber, balances[band]) +
        StringPreset::GetString(StringId::kVolumeUnit) + " ";
    const int v = changes[band];
    // Band 2 has one word and white for either sign. Bands 0 and 1 express the sign through the
    // word and the colour, and a zero gets no word at all.
    if (band == 2)
        caption += StringPreset::GetString(StringId::kBalanceChange) + "<font color=\"#ffffff\">";
    else if (v > 0)
        caption += StringPreset::GetString(StringId::kNetBuyWord) + "<font color=\"" + kRiseColorText + "\">";
    else if (v < 0)
        caption += StringPreset::GetString(StringId::kNetSellWord) + "<font color=\"" + kFallColorText + "\">";
    else
        caption += "<font color=\"#ffffff\">";
    // The sign has been dealt with by now, so just the size is printed. std::abs(INT32_MIN) would
    // overflow; that value is shown as INT32_MAX.
    const int magnitude = v == INT32_MIN ? INT32_MAX : std::abs(v);
    return caption + StringPreset::GetString(StringId::kFormatNumber, magnitude) + "</font>" +
        StringPreset::GetString(StringId::kVolumeUnit);
}

// ---- drawing ----

bool AnalyseMarginUI::DrawOutsideContent(Control* panel)
{
    PageJumps* main = PageJumps::Current();
    if (!main)
        return false;
    // Scrolled out of the frame's content: only the cursor line, which runs
    // on through the bands to the bottom of the page.
    const ShapeRect content = main->GetContentRect();
    const int py = panel->Top;
    // Touching edges still count as inside. With content from 100 to 500, a panel whose top is 500
    // returns false here, and one at 501 is handled as outside.
    if (py <= content.bottom && py + panel->Height >= content.top)
        return false;
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0) {
        // Without a bound background panel the line ends at the bottom of this panel.
        const int bottom = bgPanel_ ? bgPanel_->Top + bgPanel_->Height : py + panel->Height;
        SetDrawColor(&kWhite);
        const float x = static_cast<float>(panel->Left + cursorX_);
        DrawLine(x, static_cast<float>(py), x, static_cast<float>(bottom), 1);
    }
    return true;
}

int AnalyseMarginUI::PriceLabelLeft(Control* panel) const
{
    // Puts the label's right edge on the panel's left edge: a panel at 60 and a label 50 wide give
    // 10.
    return panel->Left - (numLabel_ ? numLabel_->Width : 0);
}

// Measures rows first to last, both included and cut to the rows that exist. Rows without figures
// take part with zeros, which cannot raise a bound.
void AnalyseMarginUI::MeasureBands(int first, int last)
{
    // The reversed start values mark an empty range, since the maximum then stays below the
    // minimum. Sums and absolute values use 64 bits so that INT32_MIN can be negated.
    int64_t smin[2] = {INT32_MAX, INT32_MAX};
    int64_t smax[2] = {-INT32_MAX, -INT32_MAX};
    highestH_ = 0;
    for (int& bound : lineBound_)
        bound = 0;
    for (int i = std::max(0, first); i <= last && i < static_cast<int>(rows_.size()); ++i) {
        const FlowRow& r = rows_[static_cast<size_t>(i)];
        const int signedValues[2] = {r.a, r.b};
        for (int k = 0; k < 2; ++k) {
            smin[k] = std::min<int64_t>(smin[k], signedValues[k]);
            smax[k] = std::max<int64_t>(smax[k], signedValues[k]);
        }
        highestH_ = std::max(highestH_, r.h);
        const int lineValues[3] = {r.e, r.f, r.g};
        for (int k = 0; k < 3; ++k)
            lineBound_[k] = std::max(lineBound_[k], lineValues[k]);
    }
    // The larger distance from zero becomes the bound for both directions, which keeps zero in the
    // middle of the band. Values from -300 to 120 give 300.
    for (int k = 0; k < 2; ++k) {
        if (smax[k] < smin[k]) {
            signedBound_[k] = 0;
            continue;
        }
        // |INT32_MIN| does not fit an int: the bound stops at INT32_MAX.
        signedBound_[k] = static_cast<int>(std::min<int64_t>(std::max(std::llabs(smax[k]), std::llabs(smin[k])), INT32_MAX));
    }
}

int AnalyseMarginUI::BandStep(Control* panel, int) const
{
    // One date label's height is kept free below the third band. A panel 320 high with a label of
    // 20 gives bands of 100 each.
    return (panel->Height - (dateLabel_ ? dateLabel_->Height : 0)) / 3;
}

void AnalyseMarginUI::DrawBand(Control* panel, int band, int x0, int top, int width, int height)
{
    if (band < 2)
        DrawSignedBand(panel, band, x0, top, width, height);
    else
        DrawPlainBand(panel, x0, top, width, height);
}

void AnalyseMarginUI::DrawBandFrame(Control* panel, int x0, int a, int b, int c, int lineBound, int64_t right0,
                                    int64_t right1, int64_t right2)
{
    const int width = numLabel_ ? numLabel_->Width : 0;
    // The left scale belongs to the balance line and the right one to the bars. Left numbers start
    // one label width before the panel, right numbers at its right edge.
    DrawBandGrid(panel, x0, a, b, c,
                 {{{lineBound, lineBound / 2, 0}, panel->Left - width},
                  {{right0, right1, right2}, panel->Left + panel->Width}});
}

void AnalyseMarginUI::DrawBalanceLine(Control* panel, int band, int x0, int a, int c)
{
    const int bound = lineBound_[band];
    // A bound of 0 would be a divisor below, and a single row has no segment to draw.
    if (bound <= 0 || rows_.size() < 2)
        return;
    const float width = static_cast<float>(chartPanel_ ? chartPanel_->Width : 0);
    auto value = [band](const FlowRow& r) { return band == 0 ? r.e : band == 1 ? r.f : r.g; };
    auto y = [&](int i) {
        // Zero lies on the band's bottom a + c and the bound on its top a. With a bound of 200 and
        // c of 80, a value of 50 sits 20 pixels above the bottom; the product is taken in 64 bits.
        return a + c - static_cast<int>(static_cast<int64_t>(value(rows_[static_cast<size_t>(i)])) * c / bound);
    };
    std::vector<ColoredVertex> segments;
    for (int i = 1; i < static_cast<int>(rows_.size()); ++i) {
        const float centre = RowCentre(i);
        // A segment is kept or dropped by its right end, row i; what sticks out of the band is cut
        // by the caller's clip.
        if (centre + itemWidth_ / 2 < 0 || centre - itemWidth_ / 2 >= width)
            continue;
        // A day without its figures has no balance: the line stops before it.
        if (!rows_[static_cast<size_t>(i - 1)].figures || !rows_[static_cast<size_t>(i)].figures)
            continue;
        const float prev = RowCentre(i - 1);
        segments.push_back(MakeColoredVertex(panel->Left + x0 + prev, static_cast<float>(panel->Top + y(i - 1)), kLine));
        segments.push_back(MakeColoredVertex(panel->Left + x0 + centre, static_cast<float>(panel->Top + y(i)), kLine));
    }
    DrawColoredLines(segments, 1);
}

void AnalyseMarginUI::DrawSignedBand(Control* panel, int band, int x0, int a, int b, int c)
{
    if (rows_.empty() || !panel || band < 0 || band > 1)
        return;
    const int64_t m = signedBound_[band];
    DrawBandFrame(panel, x0, a, b, c, lineBound_[band], m, 0, -m);
    // The clip rectangle is relative to the panel, unlike the line vertices, which include
    // panel->Left and panel->Top.
    const ClipSaver clip(panel->GetCanvas(), ShapeRect{x0, a, x0 + b, a + c});
    if (m > 0) {
        std::vector<ColoredVertex> triangles;
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
            if (!IsRowVisible(i, kVisibleSlack))
                continue;
            const FlowRow& r = rows_[static_cast<size_t>(i)];
            const int v = band == 0 ? r.a : r.b;
            if (v == 0)
                continue;
            // 64 bits: (v + M) * c overflows an int long before M does.
            const int64_t length = (static_cast<int64_t>(v) + m) * c / (2 * m);
            const int top = a + c - static_cast<int>(length);
            const int middle = a + c / 2;
            // For a negative value top lies below the middle, so the smaller coordinate starts the
            // bar and the absolute difference is its height.
            AddBar(triangles, panel, x0, i, std::min(top, middle), std::abs(middle - top), v > 0 ? kRise : kFall);
        }
        DrawColoredTriangles(triangles);
    }
    DrawBalanceLine(panel, band, x0, a, c);
}

void AnalyseMarginUI::DrawPlainBand(Control* panel, int x0, int a, int b, int c)
{
    if (rows_.empty() || !panel)
        return;
    const int u = highestH_;
    DrawBandFrame(panel, x0, a, b, c, lineBound_[2], u, u / 2, 0);
    {
        // The block ends the clip before the dates are drawn, because they start at a + c, just
        // outside this rectangle.
        const ClipSaver clip(panel->GetCanvas(), ShapeRect{x0, a, x0 + b, a + c});
        if (u > 0) {
            std::vector<ColoredVertex> triangles;
            for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
                if (!IsRowVisible(i, kVisibleSlack))
                    continue;
                const int v = rows_[static_cast<size_t>(i)].h;
                if (v == 0)
                    continue;
                // Bars stand on the bottom, and the highest one fills the band: 30 out of 120 in a
                // band 80 high gives 20 pixels.
                const int length = static_cast<int>(static_cast<int64_t>(v) * c / u);
                AddBar(triangles, panel, x0, i, a + c - length, length, kWhite);
            }
            DrawColoredTriangles(triangles);
        }
        DrawBalanceLine(panel, 2, x0, a, c);
    }
    // This lowest band alone writes the dates, so they appear once for all three.
    if (u > 0)
        DrawPeriodTexts(panel, panel->Left + x0, panel->Top + a + c);
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0 && chartPanel_)
        PlaceCursorDate(panel, chartPanel_->Left + cursorX_);
}

