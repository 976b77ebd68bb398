/*
 * Lets the user pick a start and an end day from two month grids in which only days that have a
 * bar can be pressed. SetDateRange supplies the bars, resets both picks and opens both grids on
 * the same month. BuildCalendar turns a side's month into cells, and both PaintDays and OnDayPress
 * work from those cells, so what is seen and what is hit agree. Each side keeps its own month,
 * cells and picked date; OnOkButton needs both dates and puts them in order before it closes.
 */
#include "source/dialogs/timepickui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace {

constexpr int kWeekDays = 7;

// The year and month of a "YYYY/MM/DD" text, or false when it holds none.
bool ReadYearMonth(const std::string& text, int& year, int& month)
{
    // The parts are cut at fixed places: "2024/03/15" gives "2024" from 0 and "03" from 5. The
    // length test keeps the second substr from throwing on a short text.
    if (text.size() < 8)
        return false;
    int y = 0;
    int m = 0;
    ParseValue<int>(text.substr(0, 4), &y);
    ParseValue<int>(text.substr(5, 2), &m);
    if (y < 1 || y > 9999 || m < 1 || m > 12)
        return false;
    // Written only on success, so a caller's values survive a text that is refused.
    year = y;
    month = m;
    return true;
}

} // namespace

TimePickUI::TimePickUI() : CustomUI("TimePickUI") {}

TimePickUI::~TimePickUI() = default;

std::unique_ptr<UI> TimePickUI::CreateInstance() const { return std::make_unique<TimePickUI>(); }

void TimePickUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = TimePickUI;
    background_ = Bind("BgPanel");
    startList_ = Bind<ListBox>("StartListBox");
    endList_ = Bind<ListBox>("EndListBox");
    const std::pair<const char*, Label* Self::*> labels[] = {
        {"StartLabel", &Self::startLabel_},         {"EndLabel", &Self::endLabel_},
        {"CurrStartLabel", &Self::currStartLabel_}, {"CurrEndLabel", &Self::currEndLabel_},
    };
    for (const auto& [name, label] : labels)
        this->*label = Bind<Label>(name);
    // The template of a day: PaintDays paints it once for each cell, and its size is the cell
    // size.
    dateButton_ = HiddenWidget<Label>("DateButton");
    // The two months: each paints its days and answers a press on one.
    const std::pair<const char*, Control**> months[] = {{"StartPanel", &startPanel_}, {"EndPanel", &endPanel_}};
    for (const auto& [name, slot] : months) {
        Control* panel = *slot = Bind(name);
        if (!panel)
            continue;
        // Both months share these handlers, which tell the side by the panel they are called with.
        panel->handlers.onMouseDown = H::Bind(this, &Self::OnDayPress);
        panel->handlers.onPaint = H::Bind(this, &Self::PaintDays);
    }
    // One line per button: its name, where it is kept and what its click does.
    const struct {
        const char* name;
        Control** button;
        void (Self::*click)(Control*);
    } clicks[] = {
        {"PlusButton0", &plus_[0], &Self::OnPlusButton},   {"PlusButton1", &plus_[1], &Self::OnPlusButton},
        {"MinusButton0", &minus_[0], &Self::OnMinusButton}, {"MinusButton1", &minus_[1], &Self::OnMinusButton},
        {"OkButton", &ok_, &Self::OnOkButton},               {"CancelButton", &cancel_, &Self::OnCancelButton},
    };
    for (const auto& click : clicks)
        if (Control* button = *click.button = Bind(click.name))
            button->handlers.onClick = H::Bind(this, click.click);
    if (context)
        context->Anchor = GetProject().FindObject("BasePanel");
}

void TimePickUI::OnActivate(bool) {}

void TimePickUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // The header cells line up with the seven day columns, Sunday first.
    for (ListBox* list : {startList_, endList_}) {
        // Whole division: a list 150 wide gets columns of 21, and the remaining 3 are left over.
        if (list)
            list->ColumnWidths().assign(kWeekDays, list->Width / kWeekDays);
    }
}

void TimePickUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    CustomUI::OnEvent(event, handled);
}

void TimePickUI::SetDateRange(const std::vector<KLineBar>& bars)
{
    // Passing bars_ itself skips the copy and just rebuilds everything from the bars already held.
    if (&bars != &bars_)
        bars_ = bars;
    // Every month built looks up each of its days: the bars' dates sorted once.
    barDays_.clear();
    barDays_.reserve(bars_.size());
    for (const KLineBar& bar : bars_)
        barDays_.push_back(bar.texts[0].substr(0, 8));
    // Sorting comes first for two reasons: unique drops only equal neighbours, such as several
    // bars of one day, and HasBarOn searches by halving.
    std::sort(barDays_.begin(), barDays_.end());
    barDays_.erase(std::unique(barDays_.begin(), barDays_.end()), barDays_.end());
    if (currStartLabel_)
        currStartLabel_->Caption = currStartLabel_->Hint;
    if (currEndLabel_)
        currEndLabel_->Caption = currEndLabel_->Hint;
    startDate_.clear();
    endDate_.clear();
    startCells_.clear();
    endCells_.clear();
    int year = 0;
    int month = 0;
    // The grids open on the month of the last bar. If that cannot be read, they open on the
    // current month in Taiwan, and datesKnown_ keeps each day disabled.
    datesKnown_ = !bars_.empty() && ReadYearMonth(bars_.back().texts[4], year, month);
    if (!datesKnown_) {
        tm now{};
        TimeUtil::NowTaiwan(now);
        // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
        year = now.tm_year + 1900;
        month = now.tm_mon + 1;
    }
    startYear_ = endYear_ = year;
    startMonth_ = endMonth_ = month;
    BuildCalendar(kStart);
    BuildCalendar(kEnd);
}

bool TimePickUI::HasBarOn(const std::string& date) const
{
    return std::binary_search(barDays_.begin(), barDays_.end(), date);
}

void TimePickUI::BuildCalendar(Side side)
{
    const int year = GetYear(side);
    const int month = GetMonth(side);
    Label* title = side == kStart ? startLabel_ : endLabel_;
    std::vector<DayCell>& cells = side == kStart ? startCells_ : endCells_;
    if (title)
        title->Caption = StringPreset::GetString(StringId::kFormatYearMonth, year, month);
    // The first day's column, Sunday being 0. With cells 40 wide, a month that begins on a Friday
    // has day 1 in column 5 at x 200, day 2 at 240, and day 3 at 0 one row down.
    int column = TimeUtil::FirstWeekdayOfMonth(year, month);
    const int days = TimeUtil::DaysInMonth(year, month);
    // Without the template the cells have no size, and OnDayPress then hits none of them.
    const int width = dateButton_ ? dateButton_->Width : 0;
    const int height = dateButton_ ? dateButton_->Height : 0;
    cells.clear();
    int top = 0;
    for (int day = 1; day <= days; ++day) {
        DayCell cell;
        cell.x = column * width;
        cell.width = width;
        cell.y = top;
        cell.height = height;
        cell.day = day;
        cell.text = StringPreset::GetString(StringId::kFormatNumber, day);
        cell.enabled = datesKnown_ && HasBarOn(StringPreset::GetString(StringId::kFormatDateKey, year, month, day));
        cells.push_back(std::move(cell));
        if (column == kWeekDays - 1) {
            top += height;
            column = 0;
        } else {
            ++column;
        }
    }
}

void TimePickUI::PaintDays(Control* panel)
{
    if (!dateButton_ || !panel || !startPanel_)
        return;
    const Side side = panel == endPanel_ ? kEnd : kStart;
    // The template stands at the start grid's top-left.
    const int shift = side == kEnd ? panel->Left - startPanel_->Left : 0;
    // The template is shared by all cells of both months, so its own state and caption are kept
    // here and put back after the loop.
    const bool enabled = dateButton_->Enabled;
    const std::string caption = dateButton_->Caption;
    for (const DayCell& cell : GetCells(side)) {
        dateButton_->SetEnabled(cell.enabled);
        dateButton_->Caption = cell.text;
        PaintControlMoved(dateButton_, cell.x + shift, cell.y);
    }
    dateButton_->SetEnabled(enabled);
    dateButton_->Caption = caption;
}

void TimePickUI::OnDayPress(Control* panel, int, int x, int y)
{
    if (!panel)
        return;
    const Side side = panel == endPanel_ ? kEnd : kStart;
    for (const DayCell& cell : GetCells(side)) {
        // A press on a day without a bar leaves the earlier pick as it was.
        if (!cell.enabled)
            continue;
        // The edges belong to no cell, so a point on the line between two days picks neither.
        if (x <= cell.x || x >= cell.x + cell.width || y <= cell.y || y >= cell.y + cell.height)
            continue;
        const int year = GetYear(side);
        const int month = GetMonth(side);
        Label* shown = side == kStart ? currStartLabel_ : currEndLabel_;
        // The pick is kept twice: as a caption for the user and as a key that OnOkButton can
        // compare. Neither is touched by StepMonth, so the two dates may come from different
        // months.
        if (shown)
            shown->Caption = StringPreset::GetString(StringId::kFormatDate, year, month, cell.day);
        (side == kStart ? startDate_ : endDate_) =
            StringPreset::GetString(StringId::kFormatDateKey, year, month, cell.day);
        return;
    }
}

void TimePickUI::StepMonth(Side side, int delta)
{
    int& year = side == kStart ? startYear_ : endYear_;
    int& month = side == kStart ? startMonth_ : endMonth_;
    // The wrap handles a single step, so delta has to be -1 or 1: one back from January 2024 gives
    // month 0, which becomes December 2023.
    month += delta;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    BuildCalendar(side);
}

void TimePickUI::OnMinusButton(Control* button)
{
    // The buttons are stored by Side, so the index names the month to step. The null test keeps a
    // missing sender from matching a button that was not bound.
    if (button && button == minus_[kStart])
        StepMonth(kStart, -1);
    else if (button && button == minus_[kEnd])
        StepMonth(kEnd, -1);
}

void TimePickUI::OnPlusButton(Control* button)
{
    if (button && button == plus_[kStart])
        StepMonth(kStart, 1);
    else if (button && button == plus_[kEnd])
        StepMonth(kEnd, 1);
}

void TimePickUI::OnOkButton(Control*)
{
    // With one date still unpicked the dialog simply stays open.
    if (startDate_.empty() || endDate_.empty())
        return;
    // Compared as strings, which gives the order in time only as long as the keys are zero-padded
    // with the year first. The user may thus pick the later day on the start side.
    if (startDate_ > endDate_)
        startDate_.swap(endDate_);
    SetResult(kResultOk);
    SetVisible(false);
}

void TimePickUI::OnCancelButton(Control*)
{
    // The picked dates are left as they are, so after a cancel only the result tells that they do
    // not count.
    SetResult(kResultCancel);
    SetVisible(false);
}
