// AnalyseChipsUI's broker detail: the branch list of the chosen side, the
// chosen broker's daily table and the day read-outs above the charts.
#include "source/flow/analysechipsui.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/flow/analysechipsuidraw.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/formattext.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace analysechips;

// Paints every row with the same few labels, giving them a new caption and offset for each broker.
// The labels therefore hold the last painted row's text afterwards. Nothing is painted while
// neither side button is down.
void AnalyseChipsUI::PaintBranchList(Control* panel)
{
    if (!panel)
        return;
    const bool buy = branches_.sides[0] && branches_.sides[0]->Down;
    const bool sell = branches_.sides[1] && branches_.sides[1]->Down;
    if (!buy && !sell)
        return;
    const int lineHeight = branches_.line ? branches_.line->Height : 0;
    // A row is the name's height plus the bar line's; a missing widget adds nothing.
    const int rowHeight = lineHeight + (branches_.name ? branches_.name->Height : 0);
    const int position = branches_.scrollBar ? branches_.scrollBar->Position : 0;
    std::vector<ColoredVertex> bars;
    for (size_t i = 0; i < branchItems_.size(); ++i) {
        // With rows 40 high and a scroll position of 30, the rows start at -30, 10 and 50. Offsets
        // only grow, so the first one past the panel's height ends the loop.
        const int offset = -position + static_cast<int>(i) * rowHeight;
        if (offset > panel->Height)
            break;
        // The buy side wins if both buttons are down.
        const BranchHalf& h = buy ? branchItems_[i]->buy : branchItems_[i]->sell;
        if (branches_.name) {
            branches_.name->Caption = h.name;
            ShiftPaint(branches_.name, offset);
        }
        if (branches_.sellAverage) {
            branches_.sellAverage->Caption = FormatText("%d(%.2f)", h.sold, h.sellAverage);
            ShiftPaint(branches_.sellAverage, offset);
        }
        if (branches_.buyAverage) {
            branches_.buyAverage->Caption = FormatText("%d(%.2f)", h.bought, h.buyAverage);
            ShiftPaint(branches_.buyAverage, offset);
        }
        if (branches_.net) {
            // Subtracted in 64 bits so that the sign, which picks the colour, cannot be upset by
            // overflow.
            const int64_t diff = static_cast<int64_t>(h.bought) - h.sold;
            branches_.net->Caption = FormatText("%d", static_cast<int>(diff));
            branches_.net->Font.textColor = diff > 0 ? kRiseDec4 : diff < 0 ? kFallDec4 : kWhite;
            ShiftPaint(branches_.net, offset);
        }
        if (branches_.line) {
            const float width = static_cast<float>(branches_.line->Width);
            const float fraction = Drawable(h.boughtFraction) ? std::max(0.0f, std::min(1.0f, h.boughtFraction)) : 0;
            const float top = static_cast<float>(branches_.line->Top + offset);
            const float left = static_cast<float>(branches_.line->Left);
            if (Drawable(h.boughtFraction)) {
                // The bought part runs from the left and the sold part fills the rest. With left
                // at 10, a width of 200 and a fraction of 0.7, the split is at 150 and the bar
                // ends at 210.
                const float split = left + width * fraction;
                const float bottom = top + static_cast<float>(lineHeight);
                AppendQuad(left, top, split, bottom, kRise, bars);
                AppendQuad(split, top, split + width * (1 - fraction), bottom, kFall, bars);
            }
        }
    }
    DrawColoredTriangles(bars);
}

// The list is a flat run of items, four to a row, so items 3, 7, 11 and so on are the last column,
// the only one coloured by sign. It returns true on each path, even when there is no such item and
// nothing is drawn.
bool AnalyseChipsUI::DrawDetailCell(Control* sender, int item, const ShapeRect& rect)
{
    auto* list = ListBoxWithItem(sender, item);
    if (!list)
        return true;
    std::string text = list->Items[static_cast<size_t>(item)];
    if (item % 4 == 3) {
        int value = 0;
        ParseValue<int>(text, &value);
        AlignRight(list, rect);
        if (value > 0) {
            SetColour(list, kRiseDec4);
        } else if (value < 0) {
            SetColour(list, kFallDec4);
            // The colour already tells the sign, so "-250" is written as 250. Only the local copy
            // changes; the list's item keeps its minus.
            if (!text.empty() && text[0] == '-')
                text.erase(0, 1);
        } else {
            SetColour(list, kWhite);
        }
    }
    list->GetCanvas().TextOut(text);
    return true;
}

void AnalyseChipsUI::RefreshDayTexts()
{
    if (bars_.empty())
        return;
    const int count = static_cast<int>(bars_.size());
    // Without a cursor the day is the window's last, the newest the broker
    // figures reach (a trading day's come out after its close).
    int day = count - 1;
    // Date keys are compared as text, which follows time order as long as both have the same fixed
    // width with the year first. The walk stops at bar 0 at the latest, and an empty end date
    // keeps the newest bar.
    while (day > 0 && !endDate_.empty() && bars_[static_cast<size_t>(day)].texts[kDateKey] > endDate_)
        --day;
    int previous = day >= 1 ? day - 1 : -1;
    // The range check matters because bars_ can be rebuilt shorter than the index the cursor was
    // left on; such an index falls back to the window's day.
    if (cursorIndex_ >= 0 && cursorIndex_ < count) {
        day = cursorIndex_;
        previous = cursorIndex_ >= 1 ? cursorIndex_ - 1 : -1;
    }
    const KLineBar& bar = bars_[static_cast<size_t>(day)];
    const bool plain = host_ && host_->IsSelectedPlainStock();
    // Prices are judged against the previous day's close. The first bar has no previous day, so
    // its own close stands in.
    const float reference = previous >= 0 ? bars_[static_cast<size_t>(previous)].close : bar.close;
    if (detail_.price) {
        auto price = [&](float v) { return FormatPriceChange(reference, v, false, false, true, plain); };
        // Cleared on each refresh, since Add appends and the old day's text would otherwise stay
        // in front.
        detail_.price->Document.Clear();
        detail_.price->Document.Add("<b>");
        detail_.price->Document.Add(StringPreset::GetString(StringId::kChipsDayPrices, bar.texts[kMonthDay],
                                                            price(bar.open), price(bar.high), price(bar.low),
                                                            price(bar.close), bar.volume));
        detail_.price->Document.Add("</b>");
        detail_.price->LoadDocument(false, 0);
    }
    if (detail_.state) {
        // Takes the month and day from a year-first date of eight digits, so one ending in 0315
        // reads 03/15. Shorter text, such as an empty date, is passed through unchanged.
        auto monthDay = [](const std::string& s) { return s.size() >= 8 ? s.substr(4, 2) + "/" + s.substr(6, 2) : s; };
        const BrokerDay figures = BrokerDayAt(day);
        const std::string dayText = StringPreset::GetString(StringId::kChipsDayTrades, bar.texts[kMonthDay],
                                                            figures.bought / 1000, figures.sold / 1000);
        // Covers every marked bar, in view or not, and doesn't depend on the cursor. The division
        // by 1000 comes after adding: nets of 600 and 700 show 1, where dividing each first would
        // show 0. The colour uses the undivided sum, so 400 shows 0 in the rising colour.
        int64_t sum = 0;
        for (int i = 0; i < count; ++i)
            if (bars_[static_cast<size_t>(i)].mark)
                sum += BrokerDayAt(i).net;
        // White in capitals, as the day read-out has always written it.
        const char* colour = sum > 0 ? kRiseColorText : sum < 0 ? kFallColorText : "#FFFFFF";
        const std::string window =
            StringPreset::GetString(StringId::kChipsWindowNet, monthDay(startDate_), monthDay(endDate_),
                                    std::string(colour), static_cast<int>(sum / 1000));
        detail_.state->Document.Clear();
        detail_.state->Document.Add("<b>");
        detail_.state->Document.Add(window + dayText);
        detail_.state->Document.Add("</b>");
        detail_.state->LoadDocument(false, 0);
    }
}
