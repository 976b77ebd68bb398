/*
 * Lists one stock's pool events by day and marks them on a minute or daily bar chart, with button
 * rows choosing robot, side, chart mode and sub chart. A choice sends its requests and shows at
 * once what is already held; replies arrive through OnEvent and reload. ReloadItems merges the
 * pools into items_, writes the list cells and ends in RebuildBars, which makes bars_ from the
 * candles or the minute history and stamps the events on them, so items_ has to be filled first.
 * cursorIndex_ points into bars_ and is brought back into range after a rebuild.
 */
#include "source/realtime/reachviewui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxhscrollbar.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/klinebar.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <set>
#include <utility>

namespace {

constexpr int kDailyCandles = 999;
constexpr int kCorporateRows = 999;


// An event's time to the second, field by field: ordered and compared
// exactly whatever the fields hold.
using TimeFields = std::array<int, 6>;
// Arrays compare from the first element on, so the order year to second is what makes a greater
// key a later time.
TimeFields TimeKey(const tm& t) { return {t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec}; }

bool SameDay(const tm& a, const tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

// A spread type as an event kind: its integer, -1 when it is none.
int EventKind(const std::string& spreadType)
{
    if (spreadType.empty())
        return -1;
    char* end = nullptr;
    const long value = std::strtol(spreadType.c_str(), &end, 10);
    // strtol leaves end at the start when it finds no digits, and stops at the first stray
    // character, so "1x" still counts as 1. The range is checked on the long, before it is
    // narrowed to int.
    if (end == spreadType.c_str() || value < -1 || value > 1000)
        return -1;
    return static_cast<int>(value);
}

// "yyyy/mm/dd" of an eight-digit date key; a shorter key as it stands.
std::string DayText(const std::string& key)
{
    if (key.size() < 8)
        return key;
    // "20240105" becomes "2024/01/05". RebuildBars compares this text with the first ten
    // characters of EventTimeText, so the two must keep the same separators and zero padding.
    return key.substr(0, 4) + "/" + key.substr(4, 2) + "/" + key.substr(6, 2);
}

// Year, month and day at the front of a match time, with or without
// separators.
bool ReadDate(const std::string& time, int& year, int& month, int& day)
{
    // For "20240105" this try stops at the missing slash and the form without separators takes
    // over. A failed try may already have written year, so the three values count only when the
    // result is true.
    if (std::sscanf(time.c_str(), "%4d/%2d/%2d", &year, &month, &day) == 3)
        return true;
    return std::sscanf(time.c_str(), "%4d%2d%2d", &year, &month, &day) == 3;
}

}  // namespace

// The page frame is borrowed and may be null, which is why the methods below test it before asking
// for the code or the quote.
ReachViewUI::ReachViewUI(ViewPageframeUI* pageFrame) : pageFrame_(pageFrame)
{
    SetChartCursor(&cursor_);
}

ReachViewUI::~ReachViewUI()
{
    if (separator_)
        separator_->Release();
}

std::unique_ptr<UI> ReachViewUI::CreateInstance() const { return std::make_unique<ReachViewUI>(pageFrame_); }

bool ReachViewUI::IsLocked() const { return cursor_.IsUp(); }

int ReachViewUI::GetViewportWidth() { return mainPanel_ ? mainPanel_->Width : 0; }

// With bars 8 pixels wide and a scroll offset of -16, bar 3 is centred at 3.5 * 8 - 16 = 12.
// PickCursor finds bars by the same formula.
float ReachViewUI::BarCentre(int i) const { return (static_cast<float>(i) + 0.5f) * itemWidth_ + scrollOffset_; }

std::string ReachViewUI::EventTimeText(const tm& t)
{
    char text[80];
    // tm counts years from 1900 and months from 0. The zero padding gives the text a fixed layout,
    // "2024/01/05 09:03:07", whose first 10 characters name the day and first 16 the minute;
    // RebuildBars cuts its keys at those places.
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

void ReachViewUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = ReachViewUI;
    bgPanel_ = Bind("BgPanel");
    xPanel_ = HiddenWidget("XPanel");
    yPanel_ = HiddenWidget("YPanel");
    mainPanel_ = Bind("MainPanel");
    subPanel_ = Bind("SubPanel");
    // Stamps the charts place and paint by hand.
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"NumLabel", &Self::numLabel_}, {"DateLabel", &Self::dateLabel_}, {"MarkLabel", &Self::markLabel_},
        {"XLabel", &Self::xLabel_},     {"YLabel", &Self::yLabel_},       {"NoDataLabel", &Self::noDataLabel_},
        {"SignLabel", &Self::signLabel_},
    };
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    itemList_ = Bind<ListBox>("ItemListBox");
    mainDesc_ = Bind<HTMLViewer>("MainDescHTML");
    subDesc_ = Bind<HTMLViewer>("SubDescHTML");
    lockButton_ = HiddenWidget<Button>("LockButton");
    cursor_.SetLockButton(lockButton_);
    // The button rows, numbered from 1: every button answers press, move and
    // release alike.
    const struct {
        const char* stem;
        Button** buttons;
        size_t count;
    } buttonRows[] = {
        {"RobotButton", robotButtons_.data(), robotButtons_.size()},
        {"LongShortButton", sideButtons_.data(), sideButtons_.size()},
        {"CandleButton", candleButtons_.data(), candleButtons_.size()},
        {"SubChartButton", subChartButtons_.data(), subChartButtons_.size()},
    };
    for (const auto& row : buttonRows)
        for (size_t i = 0; i < row.count; ++i) {
            // The layout numbers its buttons from 1 and the arrays from 0, so "RobotButton1" lands
            // in slot 0. A button that does not bind leaves a null slot, which PressInGroup and
            // IndexIn pass over.
            Button* button = row.buttons[i] = Bind<Button>(row.stem + std::to_string(i + 1));
            if (!button)
                continue;
            button->handlers.onMouseDown = H::Bind(this, &Self::OnButtonDown);
            button->handlers.onMouseMove = H::Bind(this, &Self::OnButtonMove);
            button->handlers.onMouseUp = H::Bind(this, &Self::OnButtonUp);
        }
    for (Control* panel : {mainPanel_, subPanel_})
        BindChartPointer(panel);
    if (mainPanel_)
        mainPanel_->handlers.onPaint = H::Bind(this, &Self::PaintMainChart);
    if (subPanel_)
        subPanel_->handlers.onPaint = H::Bind(this, &Self::PaintSubChart);
    if (itemList_) {
        ControlHandlers& h = itemList_->handlers;
        h.onMouseDown = H::Bind(this, &Self::OnListMouseDown);
        h.onMouseMove = H::Bind(this, &Self::OnListMouseMove);
        h.onMouseUp = H::Bind(this, &Self::OnListMouseUp);
        h.onDrawItem = H::Bind(this, &Self::DrawItemCell);
    }
    if (lockButton_)
        lockButton_->handlers.onClick = H::Bind(this, &Self::OnLockClick);
    // The size the layout was drawn at is read from its background panel and given to the base
    // class.
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    if (itemList_)
        RegisterWheelPanel(itemList_, itemList_->GetVScrollBar());
}

void ReachViewUI::OnUnload()
{
    // The expander was made from a widget of the layout, so it is let go before the base class
    // unloads.
    if (separator_)
        separator_->Release();
    separator_.reset();
    ScalableViewUI::OnUnload();
}

void ReachViewUI::OnSize(int width, int height)
{
    // The expander was made with the panel's height at the previous size. It is dropped before the
    // base class lays out again and made anew below from the height the panel has then.
    if (separator_)
        separator_->Release();
    separator_.reset();
    ScalableViewUI::OnSize(width, height);
    if (YRObject* panel = GetProject().FindObject("SeperatorPanel2"))
        if (Control* c = panel->GetControl()) {
            separator_ = std::make_unique<PanelExpander>(this, panel, c->Height, true);
            // Showing or hiding the buttons moves nothing else.
            separator_->SetHeight(0, false);
        }
    if (signLabel_) {
        // The sign is kept square by averaging the two scaled sides: 12 by 18 becomes 15 by 15.
        signSize_ = (signLabel_->Width + signLabel_->Height) / 2;
        signLabel_->Width = signSize_;
        signLabel_->Height = signSize_;
    }
}

void ReachViewUI::ApplySeparator()
{
    // The buttons' room comes out of the sub panel. Each call subtracts again, also when the mode
    // has not changed, so the height stays right only while SetExpanded returns the change since
    // the last call and not the panel's full height.
    if (separator_ && subPanel_)
        subPanel_->Height -= separator_->SetExpanded(chartMode_ == kDaily);
}

void ReachViewUI::Relayout()
{
    ApplySeparator();
    Redraw();
}

void ReachViewUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Zero stops the countdown in Update; SelectChartMode starts it again when the view comes back
    // in minute mode.
    refreshCountdown_ = 0.0f;
    ClearItems();
    ReloadItems();
    SelectChartMode(chartMode_);
    // SelectRobot goes on to SelectSide, which sends the requests for the current choice and
    // reloads the list.
    SelectRobot(robot_);
}

void ReachViewUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    // A countdown at or below zero means that no request is due, and the frame does nothing here.
    if (!(refreshCountdown_ > 0.0f))
        return;
    refreshCountdown_ -= dt;
    // The loop is asked to wake when the rest of the countdown has run out, so the request does
    // not depend on something else causing a frame.
    if (refreshCountdown_ > 0.0f)
        LoopWake::DueInSeconds(refreshCountdown_);
    if (refreshCountdown_ > 0.0f)
        return;
    const std::string code = pageFrame_ ? pageFrame_->GetSelectedCode() : std::string();
    if (GameCenter* center = GameCenter::Get())
        center->RequestKLineHistory(1, code, 1, false);
    // The next period starts whether or not a request could be sent, so a missing GameCenter is
    // tried again one period later.
    refreshCountdown_ = kRefreshPeriod;
}

void ReachViewUI::OnEvent(const UIEvent& event, bool* handled)
{
    // Events that come while the view is hidden are dropped; OnVisibleChanged reloads the list and
    // the bars when it is shown.
    if (!IsLoaded() || !IsVisible())
        return;
    switch (event.id) {
    case RTContext::kEventKeyDown:
        // The arrow keys belong to this view only while the chart cursor is up. Every key is then
        // marked as handled, even one that moves nothing, and so does not reach the base class.
        if (!IsLocked())
            break;
        *handled = true;
        if (bars_.empty())
            return;
        if (event.value == kKeyLeft)
            cursorIndex_ = std::max(0, cursorIndex_ - 1);
        else if (event.value == kKeyRight)
            cursorIndex_ = std::min(static_cast<int>(bars_.size()) - 1, cursorIndex_ + 1);
        else
            return;
        UpdateDescriptions();
        return;
    case kEventDailyReset:
    case kEventStockSelected:
        // A new day and a new stock both make the shown events wrong, so the same steps run as
        // when the view is shown, with the chosen mode, robot and side kept.
        ClearItems();
        ReloadItems();
        SelectChartMode(chartMode_);
        SelectRobot(robot_);
        break;
    case GameCenter::kMsgCandles:
    case GameCenter::kMsgCorporateData:
    case GameCenter::kMsgKLineHistory:
        // These messages change the source of the bars but not the events, so the list keeps its
        // rows.
        RebuildBars();
        break;
    case SchoolStomp::kMsgPoolHistory:
    case SchoolStomp::kDataEvent:
        // The bars need no call of their own here, since ReloadItems ends by rebuilding them and
        // their event marks.
        ReloadItems();
        break;
    default:
        break;
    }
    if (!*handled)
        ScalableViewUI::OnEvent(event, handled);
}

// ---- the button groups ----

namespace {

template <size_t N>
void PressInGroup(const std::array<Button*, N>& group, int pressed)
{
    for (size_t i = 0; i < N; ++i) {
        Button* b = group[i];
        if (!b)
            continue;
        const bool down = static_cast<int>(i) == pressed;
        b->Down = down;
        // The chosen button stops being pickable until another of its group is chosen, so the
        // group acts as a set of radio buttons.
        b->Pickable = !down;
    }
}

template <size_t N>
int IndexIn(const std::array<Button*, N>& group, const Control* sender)
{
    for (size_t i = 0; i < N; ++i)
        if (group[i] && group[i] == sender)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

void ReachViewUI::OnButtonDown(Control* sender, int, int x, int y)
{
    // The press is remembered so that OnButtonUp can tell a tap from a drag that began on a
    // button.
    pressedButton_ = sender;
    buttonPressX_ = x;
    buttonPressY_ = y;
    buttonDragged_ = false;
}

void ReachViewUI::OnButtonMove(Control* sender, int x, int y)
{
    if (sender != pressedButton_)
        return;
    // Once past the threshold on either axis the press stays a drag, even if the pointer returns
    // to where it started.
    buttonDragged_ = buttonDragged_ || std::abs(x - buttonPressX_) > RTContext::DragThresholdX() ||
                     std::abs(y - buttonPressY_) > RTContext::DragThresholdY();
}

void ReachViewUI::OnButtonUp(Control* sender, int, int x, int y)
{
    // The release point is judged like a last move, because the pointer may have travelled since
    // the last move event.
    OnButtonMove(sender, x, y);
    const bool tap = sender == pressedButton_ && !buttonDragged_;
    pressedButton_ = nullptr;
    if (!tap)
        return;
    // A button's place in its group is also the value it selects, so the order of the side and
    // candle buttons in the layout must match the side and mode constants.
    if (int i = IndexIn(robotButtons_, sender); i >= 0)
        SelectRobot(i);
    else if (int s = IndexIn(sideButtons_, sender); s >= 0)
        SelectSide(s);
    else if (int m = IndexIn(candleButtons_, sender); m >= 0)
        SelectChartMode(m);
    else if (int k = IndexIn(subChartButtons_, sender); k >= 0)
        SelectSubChart(k);
}

std::vector<int> ReachViewUI::SelectedSides() const
{
    // Long comes before short. ReloadItems loads in this order, and its stable sort keeps that
    // order among events of the same second.
    std::vector<int> sides;
    if (side_ == kLong || side_ == kBoth)
        sides.push_back(kLong);
    if (side_ == kShort || side_ == kBoth)
        sides.push_back(kShort);
    return sides;
}

void ReachViewUI::SelectRobot(int robot)
{
    // A value other than 1 falls back to robot 0. SelectSide follows because the two robots use
    // different requests for the same side.
    robot_ = robot == 1 ? 1 : 0;
    PressInGroup(robotButtons_, robot_);
    SelectSide(side_);
}

void ReachViewUI::SelectSide(int side)
{
    // The range test needs kLong to be the smallest side constant and kBoth the largest; a value
    // outside shows both sides.
    side_ = side >= kLong && side <= kBoth ? side : kBoth;
    PressInGroup(sideButtons_, side_);
    const std::string code = pageFrame_ ? pageFrame_->GetSelectedCode() : std::string();
    if (SchoolStomp* school = SchoolStomp::Instance()) {
        for (int s : SelectedSides()) {
            // The daily request carries the stock's code and the pool request does not, so
            // ReloadItems has to filter the pool by stock itself.
            if (robot_ == 0) {
                school->RequestPoolHistoryDailyV5(code, s == kShort);
                school->RequestPoolHistoryV5(s == kShort);
            } else {
                school->SubscribePoolHistoryDaily(code, s == kShort);
                school->SubscribePoolHistory(s == kShort);
            }
        }
    }
    // This shows what is held already; a reply to the requests above comes as an event and reloads
    // again.
    ReloadItems();
}

void ReachViewUI::SelectChartMode(int mode)
{
    // The mode is stored first, because ApplySeparator and RebuildBars below read it from the
    // field.
    chartMode_ = mode == kDaily ? kDaily : kMinute;
    PressInGroup(candleButtons_, chartMode_);
    const std::string code = pageFrame_ ? pageFrame_->GetSelectedCode() : std::string();
    if (chartMode_ == kDaily) {
        // Selecting the kept kind again also asks for the corporate data if that kind needs it and
        // another stock's is held.
        SelectSubChart(subChartKind_);
        if (GameCenter* center = GameCenter::Get())
            if (center->CandleList(GameCenter::kCandleDay).Count() == 0)
                center->RequestCandles(code, kDailyCandles, false, false);
        SetVisibleCount(60, true);
    } else {
        // Minute mode has no sub chart kinds, so the kind is set back to 0 directly, with no
        // request for corporate data.
        subChartKind_ = 0;
        PressInGroup(subChartButtons_, subChartKind_);
        SetVisibleCount(270, true);
        // The minute history is asked for in the next frame, then every minute.
        refreshCountdown_ = 0.01f;
    }
    ApplySeparator();
    if (lockButton_)
        lockButton_->Hide();
    RebuildBars();
    // The count set above met the other mode's bars; this mode's bars get it
    // now, newest at the right.
    SetVisibleCount(chartMode_ == kDaily ? 60 : 270, true);
    Redraw();
}

void ReachViewUI::SelectSubChart(int kind)
{
    subChartKind_ = kind >= 0 && kind < kSubChartKinds ? kind : 0;
    PressInGroup(subChartButtons_, subChartKind_);
    // Kind 0 draws without corporate data. For the others it is requested unless it is already
    // held for this stock; the redraw below does not wait, and the reply rebuilds the bars.
    if (subChartKind_ > 0)
        if (GameCenter* center = GameCenter::Get())
            if (pageFrame_ && !center->HoldsCorporateOf(pageFrame_->GetSelectedCode()))
                center->RequestCorporateData(pageFrame_->GetSelectedCode(), kCorporateRows, true);
    Redraw();
    UpdateDescriptions();
}

// ---- the event list ----

void ReachViewUI::ClearItems()
{
    if (lockButton_)
        lockButton_->Hide();
    cursorIndex_ = 0;
    if (itemList_)
        itemList_->SetItems({});
    items_.clear();
}

void ReachViewUI::ReloadItems()
{
    ClearItems();
    const std::string code = pageFrame_ ? pageFrame_->GetSelectedCode() : std::string();
    SchoolStomp* school = SchoolStomp::Instance();
    if (school) {
        // Seconds already taken by an event. The set lets an event that is in both the daily list
        // and the pool appear once, with the daily copy winning because it is read first.
        std::set<TimeFields> times;
        for (int s : SelectedSides()) {
            const bool shortSide = s == kShort;
            SchoolStomp::SubPool* daily =
                robot_ == 0 ? school->GetPoolHistoryDailyV5(code, shortSide) : school->GetPoolHistoryDaily(code, shortSide);
            GCArray<SchoolStomp::PoolItem>* pool = nullptr;
            if (robot_ == 0) {
                // The side constant is used as an index here, so kLong and kShort must stay valid
                // places in poolHistoryLists.
                pool = &school->poolHistoryLists[s];
            } else if (SchoolStomp::SubPool* sub = school->GetPoolHistory(shortSide)) {
                pool = &sub->items;
            }
            if (daily) {
                // The lock is held over the count and the whole loop, so the list cannot shrink
                // between Count and Get.
                CS_Lock::Guard guard(daily->items.Lock());
                const int32_t count = daily->items.Count();
                for (int32_t i = 0; i < count; ++i)
                    if (RefPtr<SchoolStomp::PoolItem> item = daily->items.Get(static_cast<uint32_t>(i))) {
                        // Daily events are kept without a test, even when two share a second;
                        // their times only keep out later pool events.
                        times.insert(TimeKey(item->time));
                        items_.push_back(std::move(item));
                    }
            }
            if (pool) {
                CS_Lock::Guard guard(pool->Lock());
                const int32_t count = pool->Count();
                for (int32_t i = 0; i < count; ++i) {
                    RefPtr<SchoolStomp::PoolItem> item = pool->Get(static_cast<uint32_t>(i));
                    // The insert stands last in the test so that another stock's event never
                    // reserves a second. If this stock has 09:03:07 from its daily list, the
                    // pool's event of 09:03:07 is skipped.
                    if (!item || item->stockNo != code || !times.insert(TimeKey(item->time)).second)
                        continue;
                    items_.push_back(std::move(item));
                }
            }
        }
    }
    // Newest first puts the events of one day next to each other, which the day headers and the
    // counting below rely on.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const RefPtr<SchoolStomp::PoolItem>& a, const RefPtr<SchoolStomp::PoolItem>& b) {
                         return TimeKey(a->time) > TimeKey(b->time);
                     });

    std::vector<std::string> cells;
    // At worst each event is alone on its day and needs a header row as well as its own.
    cells.reserve(items_.size() * 2 * kColumns);
    int number = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        SchoolStomp::PoolItem& item = *items_[i];
        const tm& t = item.time;
        if (i == 0 || !SameDay(t, items_[i - 1]->time)) {
            // At the first event of a day the run of that day is counted ahead. Three events give
            // 3, and the decrement below numbers them 3, 2, 1 down the list, so the day's oldest
            // event is number 1.
            number = 1;
            while (i + static_cast<size_t>(number) < items_.size() &&
                   SameDay(t, items_[i + static_cast<size_t>(number)]->time))
                ++number;
            // A header is a full row of four cells with text in the second alone. Rows must stay
            // four cells long, because DrawItemCell finds the column from the cell's index; the
            // leading "y" tells it to draw a header.
            cells.insert(cells.end(), {std::string(),
                                       "y" + StringPreset::GetString(StringId::kReachDate, t.tm_year + 1900,
                                                                     t.tm_mon + 1, t.tm_mday),
                                       std::string(), std::string()});
        }
        cells.push_back(StringPreset::GetString(StringId::kReachTime, t.tm_hour, t.tm_min, t.tm_sec));
        std::string format;
        ChooseAxisFormat(item.price, format);
        char price[64];
        // The format is left empty when ChooseAxisFormat picks none, and two decimals are used
        // then.
        std::snprintf(price, sizeof price, format.empty() ? "%.2f" : format.c_str(), static_cast<double>(item.price));
        cells.push_back(std::string("w") + price);
        if (item.spreadType == "0")
            cells.push_back(StringPreset::GetString(StringId::kInCount, number));
        else if (item.spreadType == "1")
            cells.push_back(StringPreset::GetString(StringId::kOutCount, number));
        else
            cells.emplace_back();
        --number;
        float c = item.pxSpreadRate;
        // Robot 2 reports a drop's change unsigned: it is a fall.
        if (robot_ == 1 && item.spreadType == "0") {
            // The item is shared with the feed's list, so the corrected sign is written back into
            // it. Taking the absolute value first makes a repeat harmless: 3.2 becomes -3.2 and
            // stays -3.2 at the next reload.
            c = -std::fabs(c);
            item.pxSpreadRate = c;
        }
        // The sign and colour follow the figure as printed: a change that
        // rounds to 0 % is no change (and never reads "-0%").
        const WholePercent rate = WholePercentAsWritten(c);
        if (rate.value > 0.0f)
            cells.push_back("r" + rate.text + StringPreset::GetString(StringId::kRiseArrow));
        else if (rate.value < 0.0f)
            cells.push_back("g" + rate.text + StringPreset::GetString(StringId::kFallArrow));
        else
            cells.push_back("w" + rate.text + StringPreset::GetString(StringId::kFlatMark));
    }
    if (itemList_)
        itemList_->SetItems(std::move(cells));
    // The event marks on the bars come from items_, so the bars are rebuilt even when the prices
    // are unchanged.
    RebuildBars();
}

// ---- the bars ----

void ReachViewUI::RebuildBars()
{
    bars_.clear();
    const StockInfo* q = pageFrame_ ? pageFrame_->GetStock() : nullptr;
    GameCenter* center = GameCenter::Get();
    // The page frame's no-data state keeps the minute chart empty, while the daily chart is still
    // built from the candles.
    if (q && center && (chartMode_ == kDaily || !pageFrame_->IsNoData())) {
        if (chartMode_ == kDaily) {
            GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
            GCArray<GameCenter::CorporateData>& corporate = center->CorporateList();
            const int32_t count = candles.Count();
            // One place more than the candles, for the live bar that may be added below.
            bars_.reserve(static_cast<size_t>(std::max(0, count)) + 1);
            for (int32_t i = 0; i < count; ++i) {
                RefPtr<GameCenter::CandleChartData> c = candles.Get(static_cast<uint32_t>(i));
                if (!c)
                    continue;
                ReachBar bar;
                bar.time = DayText(c->key);
                bar.open = c->open;
                bar.high = c->high;
                bar.low = c->low;
                bar.close = c->close;
                bar.volume = c->volume;
                // Corporate figures are joined to a candle by its date key; a day without them
                // keeps the bar's initial values.
                if (RefPtr<GameCenter::CorporateData> d = corporate.FindByKey(c->key))
                    bar.corporate = {d->value5, d->value12, d->value19};
                bars_.push_back(std::move(bar));
            }
            BrisvaneStock* feed = pageFrame_->GetSubscription();
            double price = 0, price3 = 0, quote1 = 0, quote2 = 0, high = 0, low = 0;
            int volume = 0, secondVolume = 0;
            std::string time;
            int year = 0, month = 0, day = 0;
            // The order of these tests matters: GetLastMatch fills time and price, which ReadDate
            // and the price test then use. If one fails, the candles stand as they are, without a
            // live bar.
            if (!bars_.empty() && feed && !feed->IsEmpty() && !feed->PreOpen() && !feed->ClosingAuction() &&
                feed->GetLastMatch(price, volume, secondVolume, price3, time, quote1, quote2) &&
                ReadDate(time, year, month, day) && price > 0) {
                // Before the day's first trade the quote's price is 0 and its
                // high and low may be 0 or missing: those are no prices, and
                // a bar at 0 would squash the chart's range.
                const bool ranged = feed->GetDayHighLow(high, low) && high > 0 && low > 0 && low <= high;
                const std::string text = StringPreset::GetString(StringId::kFormatDate, year, month, day);
                ReachBar& last = bars_.back();
                // The string preset must write the date as DayText does, or a day that already has
                // a candle would get a second bar. For a new day with price3 at 100 and a price of
                // 102, the bar opens at 100 with a high of 102 and a low of 100.
                if (text != last.time) {
                    ReachBar bar;
                    bar.time = text;
                    bar.open = static_cast<float>(price3 > 0 ? price3 : price);
                    bar.high = std::max(bar.open, static_cast<float>(price));
                    bar.low = std::min(bar.open, static_cast<float>(price));
                    bars_.push_back(std::move(bar));
                }
                // Read again and not taken from last, which still refers to the previous day's
                // candle when a bar was just added.
                ReachBar& live = bars_.back();
                live.close = static_cast<float>(price);
                // The feed's high and low replace the bar's own, even where a candle of that day
                // was already held.
                if (ranged) {
                    live.high = static_cast<float>(high);
                    live.low = static_cast<float>(low);
                } else {
                    // Without the day's range the bar keeps its own and takes
                    // in the trade.
                    live.high = std::max(live.high, live.close);
                    live.low = live.low > 0 ? std::min(live.low, live.close) : live.close;
                }
                live.volume = secondVolume;
            }
        } else {
            std::string symbol;
            const std::string text = center->GetKLineHistory(1, &symbol);
            // A history left by another stock's page is not this stock's.
            if (!text.empty() && (symbol.empty() || symbol == pageFrame_->GetSelectedCode())) {
                // School messages rebuild the bars many times a second: the
                // history is parsed again only when its text changed.
                if (text != historyText_) {
                    // The history names each minute bar by its end.
                    BrisvaneKBars kbars(60);
                    kbars.ParseBody(text);
                    historyBars_ = std::move(kbars.Bars());
                    historyText_ = text;
                }
                bars_.reserve(historyBars_.size());
                // The bars are copied and not moved, because historyBars_ has to serve later
                // rebuilds while the text stays the same.
                for (const KBar& k : historyBars_) {
                    ReachBar bar;
                    bar.time = k.time;
                    bar.open = k.open;
                    bar.high = k.high;
                    bar.low = k.low;
                    bar.close = k.close;
                    bar.volume = k.volume;
                    bars_.push_back(std::move(bar));
                }
            }
        }
    }
    if (!bars_.empty()) {
        const int count = static_cast<int>(bars_.size());
        // The averages read and write fields inside the same array of bars, so the stride is the
        // size of a whole bar: it leads from one bar's close to the next one's.
        const int stride = static_cast<int>(sizeof(ReachBar));
        MovingAverage(&bars_[0].close, &bars_[0].ma5, count, stride, 5);
        MovingAverage(&bars_[0].close, &bars_[0].ma10, count, stride, 10);
        MovingAverage(&bars_[0].close, &bars_[0].ma20, count, stride, 20);
        // Each event marks the bar of its day (daily) or minute; walking the
        // events newest first lets the oldest of a bar's events win.
        const size_t width = chartMode_ == kDaily ? 10 : 16;
        // Bars are indexed by the front of their time, "2024/01/05" for daily and "2024/01/05
        // 09:03" for minutes. A time shorter than that gets no mark, and bars sharing a key are
        // all marked.
        std::unordered_map<std::string, std::vector<size_t>> byTime;
        for (size_t i = 0; i < bars_.size(); ++i)
            if (bars_[i].time.size() >= width)
                byTime[bars_[i].time.substr(0, width)].push_back(i);
        for (const RefPtr<SchoolStomp::PoolItem>& item : items_) {
            const std::string key = EventTimeText(item->time);
            if (key.size() < width)
                continue;
            auto found = byTime.find(key.substr(0, width));
            if (found == byTime.end())
                continue;
            for (size_t i : found->second)
                bars_[i].eventKind = EventKind(item->spreadType);
        }
    }
    // A rebuild can leave fewer bars than before. With none left the index becomes 0, which names
    // no bar, so readers have to check for an empty bars_ first.
    if (cursorIndex_ >= static_cast<int>(bars_.size()))
        cursorIndex_ = std::max(0, static_cast<int>(bars_.size()) - 1);
    Redraw();
    UpdateDescriptions();
}

// ---- pointer ----

void ReachViewUI::OnLockClick(Control*) { cursor_.TakeDown(); }

void ReachViewUI::OnListMouseDown(Control*, int, int x, int y)
{
    if (!itemList_)
        return;
    UI_ScrollCtrl* scroller = GetDragScroller();
    // The header band scrolls the columns sideways; the rows scroll down.
    const bool header = itemList_->ShowHeader && y >= 0 && y < itemList_->GetHeaderShown();
    ScrollBar* bar = header ? static_cast<ScrollBar*>(itemList_->GetHScrollBar())
                            : static_cast<ScrollBar*>(itemList_->GetVScrollBar());
    // With no scroll bar nothing is pressed, and OnListMouseMove then ignores the moves that
    // follow.
    if (!bar)
        return;
    // The scroller is shared between both directions, so it is attached to the chosen bar at each
    // press before the press is passed on.
    scroller->Attach(bar, false, false);
    scroller->Press(static_cast<float>(x), static_cast<float>(y));
}

void ReachViewUI::OnListMouseMove(Control*, int x, int y)
{
    UI_ScrollCtrl* scroller = GetDragScroller();
    if (scroller->IsPressed())
        scroller->Drag(static_cast<float>(x), static_cast<float>(y));
}

void ReachViewUI::OnListMouseUp(Control*, int, int x, int y)
{
    GetDragScroller()->Release(static_cast<float>(x), static_cast<float>(y));
}

void ReachViewUI::PickCursor()
{
    // A negative pointer coordinate picks nothing and leaves the cursor where it is.
    if (bars_.empty() || cursor_.GetPointerX() < 0 || cursor_.GetPointerY() < 0)
        return;
    const float width = mainPanel_ ? static_cast<float>(mainPanel_->Width) : 0.0f;
    const float x = static_cast<float>(cursor_.GetPointerX());
    // Right of the panel, or where no bar drawn takes x: the newest bar.
    const int taken = ChartCursor::PickItem(x, static_cast<int>(bars_.size()), 0.375f * itemWidth_, width + 0.5f,
                                            [this](int i) { return BarCentre(i); });
    // bars_ is known to hold something here, so the last index is valid when PickItem returns a
    // negative number for no hit.
    cursorIndex_ = taken < 0 || x > width ? static_cast<int>(bars_.size()) - 1 : taken;
    UpdateDescriptions();
}

// ---- list cells ----

bool ReachViewUI::DrawItemCell(Control*, int index, const ShapeRect& rect)
{
    // The index counts cells, not rows: with four cells to a row, cell 9 is column 1 of row 2. An
    // index past the end is reported as drawn, with nothing painted.
    if (!itemList_ || index < 0 || static_cast<size_t>(index) >= itemList_->Items.size())
        return true;
    const std::string& text = itemList_->Items[static_cast<size_t>(index)];
    Canvas& canvas = itemList_->GetCanvas();
    TextStyle style = canvas.GetTextStyle();
    switch (index % kColumns) {
    case 1:
        if (!text.empty() && text[0] == 'y') {
            // A date header spans the whole list, between two grey rules.
            const int w = itemList_->Width;
            const int mid = (rect.top + rect.bottom) / 2;
            // The clip is lifted because the header is drawn from the price column's cell but
            // reaches over the whole list.
            canvas.SetClipRect(nullptr);
            canvas.SetPenColor(kGrid);
            canvas.MoveTo(0, mid);
            canvas.LineTo(rect.left, mid);
            // The right rule mirrors the left one. In a list 400 wide whose cell starts at 90, the
            // rules run from 0 to 90 and from 310 to 400, with the date centred on 200.
            canvas.MoveTo(w - rect.left, mid);
            canvas.LineTo(w, mid);
            style.textColor = ParseHexColor(StringPreset::GetString(StringId::kHeaderColour));
            style.hAlign = TextStyle::AlignCenter;
            style.vAlign = TextStyle::VAlignCenter;
            canvas.SetTextStyle(style);
            canvas.MoveTo(w / 2, mid);
            canvas.TextOut(text.substr(1));
            return true;
        }
        // The first letter is a mark written by ReloadItems and not part of the price, so it is
        // cut off.
        canvas.TextOut(text.empty() ? text : text.substr(1));
        return true;
    case 2:
        style.textColor = ParseHexColor(StringPreset::GetString(StringId::kNumberColour));
        canvas.SetTextStyle(style);
        canvas.TextOut(text);
        return true;
    case 3: {
        // "r" and "g" choose the colour; a "w" cell keeps the colour the canvas already has.
        if (!text.empty() && text[0] == 'r')
            style.textColor = kRise;
        else if (!text.empty() && text[0] == 'g')
            style.textColor = kFall;
        style.hAlign = TextStyle::AlignCenter;
        style.vAlign = TextStyle::VAlignCenter;
        canvas.SetTextStyle(style);
        // With centred alignment the text is placed around the current position, so that is moved
        // to the middle of the cell.
        canvas.MoveTo((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        canvas.TextOut(text.empty() ? text : text.substr(1));
        return true;
    }
    default:
        // The time column carries no leading letter and is drawn whole; in a header row it is
        // empty.
        canvas.TextOut(text);
        return true;
    }
}
