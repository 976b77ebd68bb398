/*
 * Adds periods, institutional figures and net buying bands to the shared flow chart page. Choosing
 * a period arms a short countdown; StepPeriod runs it down and then starts the candle countdown
 * for daily rows, or requests or rebuilds the weekly and monthly ones. While rows are built,
 * ReadFigures puts the three groups' nets on the row just added, and the table, captions and bands
 * all read them from there. MeasureBands has to run before DrawBand, because the bars are scaled
 * by the bounds it leaves in bandBound_.
 */
#include "source/flow/analyselegalui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/button.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

AnalyseLegalUI::AnalyseLegalUI(ViewPageframeUI* host) : FlowChartPage("AnalyseLegalUI", host) {}

AnalyseLegalUI::~AnalyseLegalUI() = default;

std::unique_ptr<UI> AnalyseLegalUI::CreateInstance() const { return std::make_unique<AnalyseLegalUI>(host_); }

const std::vector<std::string>& AnalyseLegalUI::BoundNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = {
        "BgPanel",     "XPanel",      "YPanel",      "ChartPanel",   "TrianglePanel", "XLabel",
        "YLabel",      "EmptyLabel",  "NumLabel",    "DateLabel",    "MarkLabel",     "DateButton0",
        "DateButton1", "DateButton2", "BigBasePanel", "BigPanel",    "DescHTML",      "LargeNameLabel",
        "DetailBasePanel", "DetailListBox"};
    return names;
}

void AnalyseLegalUI::OnCreate(CreateContext* context)
{
    FlowChartUI::OnCreate(context);
    // The button's index is also the period it selects, so the names must keep the order of the
    // period constants. A button that does not bind stays null, and the code below tests for that.
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DateButton%d", i);
        dateButtons_[i] = Bind<Button>(name);
        if (dateButtons_[i])
            dateButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &AnalyseLegalUI::OnDateButtonClick);
    }
}

// ---- periods and requests ----

void AnalyseLegalUI::StartChain()
{
    periodCountdown_ = 0;
    // Goes through the click handler so that the button's look and the period agree.
    OnDateButtonClick(dateButtons_[period_]);
    // With no button to pass, the handler returns before arming the countdown, so it is armed here
    // and the page still loads.
    if (!dateButtons_[period_])
        periodCountdown_ = kStepDelay;
}

// Releases the other buttons, presses the given one and takes its index as the period. A null
// button releases them all and leaves period_ as it was.
void AnalyseLegalUI::OnDateButtonClick(Control* button)
{
    for (int i = 0; i < 3; ++i) {
        if (!dateButtons_[i])
            continue;
        dateButtons_[i]->Down = false;
        if (dateButtons_[i] == button) {
            dateButtons_[i]->Down = true;
            period_ = i;
        }
    }
    if (!button)
        return;
    SetVisibleCount(visibleCount_, true);
    // A further click sets the full delay again, so quick clicks in a row lead to one load, for
    // the last period chosen.
    periodCountdown_ = kStepDelay;
}

// Returns true while the countdown runs and in the frame it ends, false when none is armed.
bool AnalyseLegalUI::StepPeriod(float dt)
{
    if (periodCountdown_ <= 0)
        return false;
    periodCountdown_ -= dt;
    // Asks for a wake-up when the rest of the delay is over, so the countdown does not depend on
    // other activity.
    if (periodCountdown_ > 0.0f)
        LoopWake::DueInSeconds(periodCountdown_);
    if (periodCountdown_ > 0)
        return true;
    periodCountdown_ = 0;
    // The frame the countdown fires in runs nothing else.
    if (period_ == kDaily) {
        // Daily rows need the institutional list besides the candles, so loading goes on through
        // the candle countdown; a corporate countdown left from before is dropped.
        candleCountdown_ = kStepDelay;
        corporateCountdown_ = 0;
        return true;
    }
    GameCenter* center = GameCenter::Get();
    const std::string symbol = GetSymbol();
    const int list = period_ == kWeekly ? GameCenter::kCandleWeek : GameCenter::kCandleMonth;
    // Requests only when the list is empty. Held candles, a missing data center or an empty symbol
    // lead straight to a rebuild.
    if (center && !symbol.empty() && center->CandleList(list).Count() == 0) {
        if (period_ == kWeekly)
            center->RequestCandlesB(symbol, kRequestCount, true, false);
        else
            center->RequestCandlesA(symbol, kRequestCount, true, false);
    } else {
        Rebuild();
    }
    return true;
}

// ---- rows ----

void AnalyseLegalUI::BuildRows()
{
    if (period_ == kWeekly)
        BuildWeeklyRows();
    else if (period_ == kMonthly)
        BuildMonthlyRows();
    else
        BuildDailyRows();
}

void AnalyseLegalUI::BuildDailyRows() { BuildCandleRows(GameCenter::kCandleDay); }
void AnalyseLegalUI::BuildWeeklyRows() { BuildCandleRows(GameCenter::kCandleWeek); }
void AnalyseLegalUI::BuildMonthlyRows() { BuildCandleRows(GameCenter::kCandleMonth); }

// Fills the last row, so the caller must have added the row for this candle first.
void AnalyseLegalUI::ReadFigures(const GameCenter::CandleChartData& item)
{
    FlowRow& row = rows_.back();
    if (period_ != kDaily) {
        // Period candles carry the groups' sums themselves.
        row.group[0] = item.count2;
        row.group[1] = item.count3;
        row.group[2] = item.count4;
        row.figures = true;
        return;
    }
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // Daily figures come from another list, matched by the candle's key. Without a match the row
    // keeps its zeros and figures stays false.
    if (RefPtr<GameCenter::CorporateData> flow = center->CorporateList().FindByKey(item.key)) {
        row.group[0] = flow->value5;
        row.group[1] = flow->value12;
        row.group[2] = flow->value19;
        row.figures = true;
    }
}

void AnalyseLegalUI::ListRows(std::vector<std::string>& items) const
{
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        if (!it->fromServer || !it->figures)
            continue;
        // Three int nets can exceed the int range together, so they are added in 64 bits and
        // clamped for display.
        const int64_t sum = static_cast<int64_t>(it->group[0]) + it->group[1] + it->group[2];
        items.push_back(it->shortDate);
        for (int g = 0; g < 3; ++g)
            items.push_back(StringPreset::GetString(StringId::kFormatInt, it->group[g]));
        items.push_back(StringPreset::GetString(StringId::kFormatInt, ClampToInt(static_cast<double>(sum))));
    }
}

// The index is not checked and must lie within rows_. The net's direction is told by word and
// colour, so the number is written without a sign.
std::string AnalyseLegalUI::BandCaption(int band, int index) const
{
    const FlowRow& row = rows_[static_cast<size_t>(index)];
    std::string caption = StringPreset::GetString(StringId::kForeignInvestors + band);  // 外資, 投信, 自營商
    if (!row.fromServer || !row.figures)
        return caption;
    const int v = row.group[band];
    if (v > 0)
        caption += StringPreset::GetString(StringId::kNetBuyWord) + "<font color=\"" + kRiseColorText + "\">";
    else if (v < 0)
        caption += StringPreset::GetString(StringId::kNetSellWord) + "<font color=\"" + kFallColorText + "\">";
    else
        // Apart from the group's name, as the net's words are ("外資 0 張").
        caption += " <font color=\"#ffffff\">";
    // The lowest int has no positive counterpart, so it is shown as the highest int.
    const int magnitude = v == INT32_MIN ? INT32_MAX : std::abs(v);
    return caption + StringPreset::GetString(StringId::kFormatNumber, magnitude) + "</font>" +
        StringPreset::GetString(StringId::kVolumeUnit);
}

// ---- bands ----

void AnalyseLegalUI::MeasureBands(int first, int last)
{
    int gmin[3] = {99999999, 99999999, 99999999};
    int gmax[3] = {-99999999, -99999999, -99999999};
    for (int i = std::max(0, first); i <= last && i < static_cast<int>(rows_.size()); ++i) {
        for (int k = 0; k < 3; ++k) {
            gmin[k] = std::min(gmin[k], rows_[static_cast<size_t>(i)].group[k]);
            gmax[k] = std::max(gmax[k], rows_[static_cast<size_t>(i)].group[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        // Still crossed start values mean that no row was in range; the bound 0 then leaves the
        // band without bars.
        if (gmax[k] < gmin[k]) {
            bandBound_[k] = 0;
            continue;
        }
        const int64_t a = std::llabs(static_cast<int64_t>(gmax[k]));
        const int64_t b = std::llabs(static_cast<int64_t>(gmin[k]));
        bandBound_[k] = static_cast<int>(std::min<int64_t>(std::max(a, b), INT32_MAX));
    }
}

int AnalyseLegalUI::BandStep(Control* panel, int captionHeight) const
{
    return (panel->Height - captionHeight) / 3;
}

void AnalyseLegalUI::DrawBand(Control* panel, int band, int x0, int top, int width, int height)
{
    DrawGroupBand(panel, band, x0, top, width, height);
}

void AnalyseLegalUI::DrawGroupBand(Control* panel, int group, int x0, int a, int b, int c)
{
    if (rows_.empty() || !panel || group < 0 || group > 2)
        return;
    const int m = bandBound_[group];
    const int64_t m64 = m;
    // The labels are the bound, 0 and the negative bound; 64 bits keep the doubling from
    // overflowing.
    DrawBandGrid(panel, x0, a, b, c, {{{m64, -m64 + (m64 * 2) / 2, -m64}, numLabel_ ? numLabel_->Left : 0}});
    // The bar heights below divide by m.
    if (m == 0)
        return;
    {
        // The clip is confined to this block because the period texts start at the band's lower
        // edge, outside it.
        const ClipSaver clip(panel->GetCanvas(), ShapeRect{x0, a, x0 + b, a + c});
        const int half = c / 2;
        std::vector<ColoredVertex> triangles;
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
            if (!IsRowVisible(i))
                continue;
            const int v = rows_[static_cast<size_t>(i)].group[group];
            if (v == 0)
                continue;
            // 64 bits: a value near the int limit times the half height.
            const int64_t bar = static_cast<int64_t>(v) * half / m;
            // Bars grow from the middle line, up for buying and down for selling. With bound 300
            // and height 100, a net of -120 gives 120 * 50 / 300 = 20 pixels below the middle.
            // Nets under one pixel round to 0 and are skipped.
            const int hgt = static_cast<int>(v > 0 ? bar : -bar);
            if (hgt <= 0)
                continue;
            AddBar(triangles, panel, x0, i, v > 0 ? a + half - hgt : a + half, hgt, v > 0 ? kRise : kFall);
        }
        DrawColoredTriangles(triangles);
    }
    // The bands share one time axis, so its texts are drawn once, under the last band.
    if (group == 2)
        DrawPeriodTexts(panel, panel->Left + x0, panel->Top + a + c);
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0 && chartPanel_)
        PlaceCursorDate(panel, chartPanel_->Left + cursorX_);
}
