// AnalyseChipsUI's summary: the three institutions' sums over the period as
// figures and donuts, and the chips lines beside them.
#include "source/flow/analysechipsui.h"

#include "Vexo/base/utf8cut.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/flow/analysechipsuidraw.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/formattext.h"
#include "source/market/gamecentercompany.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace analysechips;

namespace {

// The institutional rows of the period's days added up.
struct PeriodSums {
    // The three amounts keep their sign. BuildSummary copies them into members, where the sign
    // later picks the colour and the size gives the share of the donut.
    double foreign = 0, credit = 0, self = 0;
    // The numerator and denominator are added up apart and divided at the end, so the held part is
    // weighted over the period and is not a mean of daily ratios.
    int64_t institutions = 0, numerator = 0, denominator = 0;
};

// Adds rows from index 0 on, the end that BuildSummary treats as the newest, so the period reaches
// back from the latest day.
PeriodSums SumPeriod(GCArray<GameCenter::CorporateData>& corporate, int days)
{
    PeriodSums sums;
    // A negative day count gives no rows and a long period stops at the list's end: 20 days with
    // 12 rows held adds 12.
    const int rows = std::min(std::max(days, 0), corporate.Count());
    for (int i = 0; i < rows; ++i) {
        RefPtr<GameCenter::CorporateData> r = corporate.Get(static_cast<uint32_t>(i));
        // An empty entry still uses up one of the period's days; it is not replaced by an older
        // row.
        if (!r)
            continue;
        sums.foreign += static_cast<double>(r->value8 * 1000.0f);
        sums.credit += static_cast<double>(r->value15 * 1000.0f);
        sums.self += static_cast<double>(r->value22 * 1000.0f);
        // The cast on the first term makes the whole addition 64-bit, since the terms are added
        // from left to right.
        sums.institutions += static_cast<int64_t>(r->value5) + r->value12 + r->value19;
        sums.numerator += r->value32;
        sums.denominator += r->value37;
    }
    return sums;
}

}  // namespace

// Stores the sums before calling the helpers, because ShowInstitutionFigures and
// BuildDonutOutlines take no arguments and read the members. PaintDonuts later reads the same
// members together with the outlines built here.
void AnalyseChipsUI::BuildSummary(int days)
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    GCArray<GameCenter::CorporateData>& corporate = center->CorporateList();
    // While one of the three lists is still empty nothing is touched, so the figures and donuts of
    // the previous call stay.
    if (center->CandleList(GameCenter::kCandleDay).Count() == 0 || corporate.Count() == 0 ||
        center->IndicatorList().Count() == 0)
        return;
    RefPtr<GameCenter::CorporateData> newest = corporate.Get(0);
    if (summary_.update && newest) {
        // Drops the first four characters of the key, so a key of eight leaves its last four; a
        // key of four or fewer gives an empty text.
        const std::string date = newest->key.size() > 4 ? newest->key.substr(4) : std::string();
        // The label's Hint holds the format and is not changed, so the caption can be built afresh
        // on the next call.
        summary_.update->Caption = CutAtCharacter(FormatText(summary_.update->Hint, date), kCaptionLimit);
    }
    const PeriodSums sums = SumPeriod(corporate, days);
    foreignSum_ = sums.foreign;
    creditSum_ = sums.credit;
    selfSum_ = sums.self;
    ShowInstitutionFigures();
    BuildDonutOutlines();
    FillSummaryLines(days, sums.institutions, sums.numerator, sums.denominator);
}

// The three sums as figures, coloured by their sign.
void AnalyseChipsUI::ShowInstitutionFigures()
{
    // Shows the size without its sign; the sign is told by the colour alone, and a sum of zero is
    // white.
    auto figure = [](Label* label, double sum) {
        if (!label)
            return;
        FormatBigNumber(std::fabs(sum), label->Caption, 2, false);
        label->Font.textColor = sum > 0 ? kRiseDec4 : sum < 0 ? kFallDec4 : kWhite;
    };
    figure(summary_.foreign, foreignSum_);
    figure(summary_.credit, creditSum_);
    figure(summary_.self, selfSum_);
}

// Each institution's donut: its share of the three sums as a slice, from
// where the previous one ended, and the rest of the circle.
void AnalyseChipsUI::BuildDonutOutlines()
{
    // Sizes are added without sign, so opposite flows do not cancel out. Credit 30, foreign -50
    // and self 20 give a total of 100 and shares of 0.3, 0.5 and 0.2.
    const double total = std::fabs(creditSum_) + std::fabs(foreignSum_) + std::fabs(selfSum_);
    const double values[3] = {creditSum_, foreignSum_, selfSum_};
    // With shares 0.3, 0.5 and 0.2 the slices run from 180 to 288, from 288 to 468 and from 108 to
    // 180, so together they close the circle.
    float angle = 180.0f;
    for (int k = 0; k < 3; ++k) {
        // With all sums at zero the share is 0, which avoids a division by zero and leaves the
        // rest to span the full circle.
        const float share = total > 0 ? static_cast<float>(std::fabs(values[k]) / total) : 0.0f;
        slices_[k].clear();
        rests_[k].clear();
        BuildPieSlicePolygon(angle, angle + share * 360.0f, slices_[k]);
        float end = angle + share * 360.0f;
        // One subtraction is enough: the start is at most 360 and a slice adds at most 360.
        if (end > 360.0f)
            end -= 360.0f;
        BuildPieSlicePolygon(end, end + 360.0f - share * 360.0f, rests_[k]);
        angle = end;
    }
}

// The chips lines: the period's figures from the newest indicator row, the
// institutions' net over the period and their held part.
void AnalyseChipsUI::FillSummaryLines(int days, int64_t institutions, int64_t numerator, int64_t denominator)
{
    if (!summary_.chips)
        return;
    // A negative position means the period has no column in the tables below; the three figures
    // then stay 0.
    const int k = PeriodPosition(days);
    int x = 0, z = 0;
    float f = 0;
    // The center is used without a check because BuildSummary has already returned if there is
    // none.
    if (RefPtr<GameCenter::IndicatorData> first = GameCenter::Get()->IndicatorList().Get(0)) {
        // The same k indexes all three tables, so their columns must stay in the same period
        // order, the one PeriodPosition counts in.
        const int32_t firsts[kPeriods] = {first->value6,  first->value15, first->value16, first->value17, first->value18,
                                          first->value19, first->value20, first->value21, first->value30};
        const float seconds[kPeriods] = {first->value7, first->value11, first->value12, first->value13, first->value8,
                                         first->value9, first->value10, first->value14, first->value29};
        const int32_t thirds[kPeriods] = {first->value5,  first->value22, first->value23, first->value24, first->value25,
                                          first->value26, first->value27, first->value28, first->value31};
        if (k >= 0) {
            x = thirds[k];
            f = seconds[k];
            z = firsts[k];
        }
    }
    const std::string lots = StringPreset::GetString(StringId::kVolumeUnit);
    // The text takes an int, so a sum outside its range is held at the nearest limit instead of
    // wrapping to a wrong sign.
    const int shownTotal = static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, institutions)));
    // The order matters to DrawSummaryLine, which colours by position and leaves the last line
    // plain. A zero denominator shows a dash there instead of a division.
    std::vector<std::string> lines = {
        StringPreset::GetString(StringId::kFormatInt, x) + lots,
        StringPreset::GetString(StringId::kFormatPercent, f),
        StringPreset::GetString(StringId::kFormatInt, shownTotal) + lots,
        StringPreset::GetString(StringId::kFormatLots, z),
        denominator != 0
            ? StringPreset::GetString(StringId::kFormatTwoDecimals,
                                      static_cast<float>(numerator) * 100.0f / static_cast<float>(denominator))
            : std::string("-"),
    };
    summary_.chips->SetItems(std::move(lines));
}

bool AnalyseChipsUI::DrawSummaryLine(Control* sender, int item, const ShapeRect&)
{
    auto* list = ListBoxWithItem(sender, item);
    if (!list)
        return true;
    const std::string& text = list->Items[static_cast<size_t>(item)];
    // The last line is the held part, which has no direction, so it keeps the list's own colour.
    const bool last = static_cast<size_t>(item) + 1 == list->Items.size();
    if (!last && item <= 4) {
        // A copy of the list's font is changed, not the font itself, so one line's colour does not
        // carry over to the next. The sign is read from the first character of the text.
        TextStyle style = list->Font;
        if (!text.empty() && text[0] == '-')
            style.textColor = kFallDec4;
        else if (text != "0")
            style.textColor = kRiseDec4;
        list->GetCanvas().SetTextStyle(style);
    }
    list->GetCanvas().TextOut(text);
    return true;
}

void AnalyseChipsUI::PaintDonuts(Control* panel)
{
    if (!panel || !halves_.background)
        return;
    // Without a current page the background's size stands in for the visible area, so the test
    // below still has a rectangle to compare with.
    ShapeRect content{0, 0, halves_.background->Width, halves_.background->Height};
    if (PageJumps* main = PageJumps::Current())
        content = main->GetContentRect();
    // A panel scrolled wholly above or below the visible area is skipped before any drawing.
    if (panel->Top > content.bottom || panel->Top + panel->Height < content.top)
        return;
    // The order credit, foreign, self must match BuildDonutOutlines, since k picks the slice, the
    // sign, the picture and the labels alike.
    const double values[3] = {creditSum_, foreignSum_, selfSum_};
    Label* titles[3] = {summary_.creditTitle, summary_.foreignTitle, summary_.selfTitle};
    Label* figures[3] = {summary_.credit, summary_.foreign, summary_.self};
    // Circle panels 0 to 2 are the places and the rising pictures, 4 to 6
    // the falling ones, 3 the rest of a ring.
    Control* const* circles = summary_.circles;
    for (int k = 0; k < 3; ++k) {
        Control* place = circles[k];
        // The sign changes only the picture; the position comes from circle k in both cases. Zero
        // counts as falling here.
        Control* image = values[k] > 0 ? circles[k] : circles[4 + k];
        if (place && image && !slices_[k].empty())
            DrawTexturedFan(image, static_cast<float>(place->Left), static_cast<float>(place->Top), slices_[k], kWhite);
        if (place && circles[3] && !rests_[k].empty())
            DrawTexturedFan(circles[3], static_cast<float>(place->Left), static_cast<float>(place->Top), rests_[k],
                            kWhite);
    }
    // A second pass, so that the labels are painted after all the rings and lie on top of them.
    // Before the outlines are built both polygons are empty and the labels are left out too.
    for (int k = 0; k < 3; ++k) {
        if (slices_[k].empty() && rests_[k].empty())
            continue;
        for (Label* l : {titles[k], figures[k]})
            if (l)
                l->Paint();
    }
}
