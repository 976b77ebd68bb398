// AnalyseChipsUI's input: the function and period buttons, the notice and
// the date range dialogs, the table and branch list clicks that choose a
// broker, and the charts' cursor.
#include "source/flow/analysechipsui.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/timepickui.h"
#include "source/dialogs/warningui.h"
#include "source/flow/analysechipsuidraw.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/market/brokerpreset.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

using namespace analysechips;

namespace {

// Null entries are skipped, so a caller can list its controls without testing each one.
void ShowAll(std::initializer_list<Control*> list)
{
    for (Control* c : list)
        if (c)
            c->Show();
}

}  // namespace

// Lights the button, hides the panels of both function kinds, shows those of the new index and
// then selects the period again. A button outside row_.functions, null included, only puts the
// lamps out: functionIndex_ and the panels stay as they were.
void AnalyseChipsUI::SelectFunction(Control* button)
{
    for (Button* b : row_.functions)
        if (b)
            b->Down = b == button;
    const int index = IndexOf(row_.functions, button);
    if (index < 0)
        return;
    // SelectPeriod at the end needs a button, so a page without a period yet starts with the
    // first.
    if (periodIndex_ < 0)
        periodIndex_ = 0;
    functionIndex_ = index;
    // Must come before the Show calls, which only add panels; otherwise the former function's
    // panels would stay on screen.
    HideFunctionPanels();
    if (index == 0 || index == 2 || index == 3)
        ShowChipsPanels(index);
    else
        ShowBrokerPanels(index);
    // Goes through SetDays, so a change of function also recomputes the date window and arms the
    // candle countdown. After a picked range periodIndex_ still holds the last period, and that
    // period comes back here.
    SelectPeriod(periodIndex_ < kPeriods ? row_.periods[periodIndex_] : nullptr);
}

// Every panel a function shows goes; the notice button stays, at the range
// button's place.
void AnalyseChipsUI::HideFunctionPanels()
{
    const std::vector<Control*> every = {
        charts_.leftPrice, charts_.leftVolume, charts_.rightPrice, charts_.rightVolume, summary_.board,
        summary_.title, summary_.chips, halves_.leftSeparators[0], halves_.leftSeparators[1],
        halves_.rightSeparators[0], halves_.rightSeparators[1], tables_.captions[0], tables_.captions[1],
        tables_.captions[2], tables_.captions[3], tables_.top15Buy, tables_.top15Sell, summary_.update,
        tables_.buyTitle, tables_.sellTitle, tables_.strengthBar, tables_.pkBuy, tables_.pkSell, tables_.pkSeparator,
        branches_.sides[0], branches_.sides[1], detail_.fromTo[0], detail_.fromTo[1], detail_.titles[0],
        detail_.titles[1], detail_.fromToLabel, branches_.panel, branches_.header, branches_.scrollBar,
        detail_.netChart, detail_.broker, detail_.price, detail_.state, detail_.days, row_.timer};
    for (Control* c : every)
        if (c)
            c->Hide();
    // The notice button takes the place of row_.timer, which was just hidden; ShowBrokerPanels
    // moves it aside again when the timer returns.
    if (row_.info) {
        row_.info->Show();
        if (row_.timer)
            row_.info->Left = row_.timer->Left;
    }
}

// The chips functions (0, and 2 and 3 on the industry page): the summary, the
// top-15 tables and the strength bar beside the right-hand charts.
void AnalyseChipsUI::ShowChipsPanels(int index)
{
    ShowAll({summary_.title, summary_.chips, summary_.board, halves_.leftSeparators[0], halves_.leftSeparators[1],
             halves_.rightSeparators[1], charts_.rightPrice, charts_.rightVolume, tables_.captions[0],
             tables_.captions[1], tables_.captions[2], tables_.captions[3], tables_.top15Buy, tables_.top15Sell,
             summary_.update, tables_.buyTitle, tables_.sellTitle, tables_.strengthBar, tables_.pkBuy, tables_.pkSell,
             tables_.pkSeparator, detail_.price});
    // Index 2 opens the first expander and 3 the second; index 0 closes both.
    if (industryHost_) {
        if (expanders_[0])
            expanders_[0]->SetExpanded(index == 2);
        if (expanders_[1])
            expanders_[1]->SetExpanded(index == 3);
    }
    if (halves_.leftName && row_.functions[2])
        halves_.leftName->Caption = row_.functions[2]->Caption;
    // Only the industry page gives the sellers a half of their own; on a
    // stock's frame the right half is the stock's K-line, which the sellers'
    // title would misname (both top-15 tables are in the left half).
    if (halves_.rightName)
        halves_.rightName->Caption =
            industryHost_ && row_.functions[3] ? row_.functions[3]->Caption : std::string();
}

// The broker functions (1, and 4 and 5 on the industry page): both halves'
// charts, the branch list and the chosen broker's detail, with the range
// button.
void AnalyseChipsUI::ShowBrokerPanels(int index)
{
    ShowAll({charts_.leftPrice, charts_.leftVolume, charts_.rightPrice, charts_.rightVolume, branches_.sides[0],
             branches_.sides[1], detail_.fromTo[0], detail_.fromTo[1], detail_.titles[0], detail_.titles[1],
             detail_.fromToLabel});
    // The broker view starts on the first side. A caller that wants the other one has to call
    // SelectSide after SelectFunction, as OnTableMouseDown does.
    SelectSide(branches_.sides[0]);
    ShowAll({branches_.panel, branches_.header, branches_.scrollBar, detail_.netChart, detail_.broker, detail_.price,
             detail_.state, detail_.days, row_.timer});
    // Puts the notice button as far left of the timer as the timer is from the background's right
    // edge. With a background at 0, 600 wide, and the timer at 560, that is 2 * 560 - 600 - 0 =
    // 520, 40 pixels before the timer.
    if (row_.info && row_.timer && halves_.background)
        row_.info->Left = 2 * row_.timer->Left - halves_.background->Width - halves_.background->Left;
    if (industryHost_) {
        if (expanders_[0])
            expanders_[0]->SetExpanded(index == 4);
        if (expanders_[1])
            expanders_[1]->SetExpanded(index == 5);
    }
    if (halves_.leftName && row_.functions[4])
        halves_.leftName->Caption = row_.functions[4]->Caption;
    if (halves_.rightName && row_.functions[5])
        halves_.rightName->Caption = row_.functions[5]->Caption;
}

// A button outside the group, null included, puts the lamps out but leaves periodIndex_, days_ and
// the countdowns alone. OnChildClosed relies on this to show a picked range with no period lit.
void AnalyseChipsUI::SelectPeriod(Control* button)
{
    for (Button* b : row_.periods)
        if (b)
            b->Down = b == button;
    const int index = IndexOf(row_.periods, button);
    if (index < 0)
        return;
    periodIndex_ = index;
    int days = 0;
    // The number of days is read from the button's caption, so the caption must hold that number;
    // PeriodPosition then tells whether it is one of kPeriodDays.
    ParseValue<int>(row_.periods[index]->Caption, &days);
    if (PeriodPosition(days) >= 0) {
        if (GameCenter* center = GameCenter::Get()) {
            const int pair = GameCenter::BuySellTop15Data::PairOf(days);
            const GameCenter::BuySellTop15Data cached = center->GetBuySellTop15();
            // The top-15 rows are asked for only when the period has no pair or one of its two
            // sides is empty. A period already held goes straight on to SetDays, whose countdown
            // leads to the tables.
            if (pair < 0 || cached.buys[pair].empty() || cached.sells[pair].empty())
                top15Countdown_ = kStepDelay;
        }
    }
    SetDays(days);
}

// days_ has to be set before ApplyDateWindow, which works out the window from it. The dates change
// at once; the broker tables follow when the chain started by candleCountdown_ reaches
// BuildBrokerTables.
void AnalyseChipsUI::SetDays(int days)
{
    days_ = days;
    candleCountdown_ = kCandleDelay;
    ApplyDateWindow();
}

void AnalyseChipsUI::ShowNotice(Control* button)
{
    // A call without a button uses the notice button itself, whose Hint holds the string id as
    // digits.
    Control* source = button ? button : row_.info;
    if (!source)
        return;
    int id = 0;
    ParseValue<int>(source->Hint, &id);
    WarningUI* warning = warningSlot_.Get(*this);
    if (!warning)
        return;
    warning->SetHtml({StringPreset::GetString(id)});
    warning->ShowModal(true);
}

// The dialog gets the day bars to choose from; the chosen dates are read in OnChildClosed, not
// here.
void AnalyseChipsUI::PickDateRange(Control*)
{
    TimePickUI* picker = timePickSlot_.Get(*this);
    if (!picker)
        return;
    picker->SetDateRange(bars_);
    picker->ShowModal(true);
}

void AnalyseChipsUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    TimePickUI* picker = timePickSlot_.Peek(*this);
    // Only the range dialog closing with result 1 changes the window; other children and other
    // results leave the dates as they are.
    if (!picker || child != picker || result != 1)
        return;
    startDate_ = picker->GetStartDate();
    endDate_ = picker->GetEndDate();
    // MarkWindow and not ApplyDateWindow, because the latter would first replace both picked dates
    // with the window of days_.
    MarkWindow();
    SelectPeriod(nullptr);
}

// The Down flags are the record of the chosen side: OnBranchListMouseDown reads them to pick the
// buyer or the seller of a row. Null puts both out.
void AnalyseChipsUI::SelectSide(Control* button)
{
    for (Button* b : branches_.sides)
        if (b)
            b->Down = b == button && button;
}

void AnalyseChipsUI::OnTableMouseDown(Control* sender, int, int, int)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list)
        return;
    const int row = list->RowIndex;
    // One row number serves the four tables, as FillBrokerTables writes one row per branch item,
    // in the same order, into each. A click outside the rows ends here.
    if (row < 0 || static_cast<size_t>(row) >= branchItems_.size())
        return;
    const BranchItem& item = *branchItems_[static_cast<size_t>(row)];
    SelectFunction(row_.functions[industryHost_ ? 4 : 1]);
    const bool buy = list == tables_.top15Buy || list == tables_.pkBuy;
    // Has to follow SelectFunction, which resets the side to the first through ShowBrokerPanels.
    SelectSide(branches_.sides[buy ? 0 : 1]);
    ChooseBroker(buy ? item.buy.brokerId : item.sell.brokerId);
    // ChooseBroker asks for no rows itself. Update sends the request when this runs out, provided
    // detail_.days is visible.
    brokerDailyCountdown_ = kStepDelay;
}

void AnalyseChipsUI::OnBranchListMouseDown(Control* panel, int, int x, int y)
{
    if (!panel)
        return;
    // Must be the same row height BuildBrokerTables uses for the scroll range, or clicks would
    // land on the wrong broker.
    const int rowHeight = (branches_.line ? branches_.line->Height : 0) + (branches_.name ? branches_.name->Height : 0);
    const int position = branches_.scrollBar ? branches_.scrollBar->Position : 0;
    for (size_t i = 0; i < branchItems_.size(); ++i) {
        // A row's top in panel coordinates after scrolling. With rows of 40 and a position of 50,
        // row 2 starts at -50 + 80 = 30, so a click at y 35 picks it. The bounds are strict: a
        // click exactly on a border picks no row.
        const int offset = -position + static_cast<int>(i) * rowHeight;
        if (!(x > 0 && x < panel->Width && y > offset && y < offset + rowHeight))
            continue;
        if (branches_.sides[0] && branches_.sides[0]->Down)
            ChooseBroker(branchItems_[i]->buy.brokerId);
        else if (branches_.sides[1] && branches_.sides[1]->Down)
            ChooseBroker(branchItems_[i]->sell.brokerId);
        brokerDailyCountdown_ = kStepDelay;
        if (industryHost_)
            SelectFunction(row_.functions[5]);
        return;
    }
}

// Switches the cursor on or off. Switching off drops pendingBar_ too, so Update does not refresh
// the texts for a bar no longer pointed at, and therefore refreshes them here directly.
void AnalyseChipsUI::OnChartDoubleClick(Control*, int, int x, int)
{
    if (cursorOn_) {
        cursorOn_ = false;
        pendingBar_ = -1;
        cursorIndex_ = -1;
        RefreshDayTexts();
        return;
    }
    cursorX_ = x;
    cursorOn_ = true;
    PickBarAtCursor();
}

void AnalyseChipsUI::OnChartMouseMove(Control*, int x, int)
{
    if (!cursorOn_)
        return;
    cursorX_ = x;
    PickBarAtCursor();
}

// Walks the visible bars from the oldest until one contains x or starts beyond it. Right of the
// last bar nothing is chosen and the cursor keeps its former bar.
void AnalyseChipsUI::PickBarAtCursor()
{
    if (bars_.empty())
        return;
    int chosen = -1;
    const float x = static_cast<float>(cursorX_);
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0))
            continue;
        const float left = BarCentre(i) - barWidth_ / 2, right = BarCentre(i) + barWidth_ / 2;
        if (left < x && x < right) {
            chosen = i;
            break;
        }
        if (left > x) {
            // Catches an x exactly on a seam, which lies strictly inside neither neighbour. With
            // edges 0, 10, 20 and 30 and x = 10, bars 0 and 1 both fail, bar 2 starts beyond x,
            // and bar 1 is chosen. The max keeps the index valid when x is before bar 0.
            chosen = std::max(0, i - 1);
            break;
        }
    }
    if (chosen < 0)
        return;
    cursorIndex_ = chosen;
    SnapCursor();
}

void AnalyseChipsUI::SnapCursor()
{
    if (cursorIndex_ < 0 || static_cast<size_t>(cursorIndex_) >= bars_.size())
        return;
    // Leaves the text refresh to the next Update, so several moves between two updates cost one
    // refresh.
    pendingBar_ = cursorIndex_;
    const double x = (cursorIndex_ + 0.5) * barWidth_;
    // Clamped before the cast, since converting a double outside int's range is undefined. A width
    // that is not finite gives -1.
    cursorBarX_ = std::isfinite(x) ? static_cast<int>(std::max(-1.0, std::min(x, 1e9))) : -1;
    const float range = priceTop_ - priceBottom_;
    const float height = charts_.rightPrice ? static_cast<float>(charts_.rightPrice->Height) : 0.0f;
    // The close's distance from the top of the price scale, in pixels. With a scale of 100 to 110,
    // a height of 200 and a close of 105, y is 5 * 200 / 10 = 100. A scale without a range gives
    // -1.
    const double y = range > 0 ? (priceTop_ - bars_[static_cast<size_t>(cursorIndex_)].close) * height / range : -1.0;
    cursorBarY_ = std::isfinite(y) ? static_cast<int>(std::max(-1e9, std::min(y, 1e9))) : -1;
}

// Sets the broker and its caption only; the callers arm brokerDailyCountdown_ to get its rows. The
// id is stored even when there is no caption control.
void AnalyseChipsUI::ChooseBroker(const std::string& id)
{
    chosenBroker_ = id;
    if (!detail_.broker)
        return;
    std::string name;
    for (const auto& item : branchItems_)
        for (const BranchHalf* half : {&item->buy, &item->sell})
            if (name.empty() && half->brokerId == id)
                name = half->name;
    // Used for a broker not among the current items, or there without a name. If this finds no
    // name either, the caption shows the id.
    if (name.empty() && !id.empty())
        if (const BrokerPreset* branch = BrokerPreset::Find(id))
            name = branch->Name;
    detail_.broker->Caption = name.empty() ? id : name;
}
