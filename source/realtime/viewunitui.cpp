/*
 * Drives one cell of the chart wall: what it follows, its interval, its layout and the requests
 * that keep its bars fresh. A set-up call fills the identity fields; showing the cell then runs
 * SetType, which empties the bars and arms the countdowns. Update rebuilds the bars when dirty_ is
 * set, subscribes a stock that has no subscription id yet, and asks for bars once the interval's
 * countdown has run out. OnEvent closes the loop: a matching feed event sets dirty_ rather than
 * rebuilding at once, so several events between two updates cost one rebuild.
 */
#include "source/realtime/viewunitui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/controlstate.h"
#include "source/frame/pagejumps.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestockstomp.h"
#include "source/realtime/viewblockui.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The IsListed value SetStock tests for: a stock with it gets the longer session and daily, weekly
// or monthly bars without a choice, as SetType forces 5.
constexpr int kOesMarket = 3;
constexpr int kCandleCount = 999;

}  // namespace

constexpr int ViewUnitUI::kMinutes[5];

// The header only forward-declares ColoredVertex, which it holds in vectors, so both are defined
// here, where that type has to be complete.
ViewUnitUI::ViewUnitUI() = default;
ViewUnitUI::~ViewUnitUI() = default;

std::unique_ptr<UI> ViewUnitUI::CreateInstance() const { return std::make_unique<ViewUnitUI>(); }

// Arms all eight intervals at once, so whichever one is selected next has its countdown set too.
void ViewUnitUI::ArmCountdowns(float seconds)
{
    for (float& countdown : countdowns_)
        countdown = seconds;
}

float ViewUnitUI::GetCountdown(int interval) const
{
    return interval >= 0 && interval < kIntervals ? countdowns_[interval] : 0.0f;
}

// The fixed, non-empty subscription id makes Update skip its subscribing step and lets OnEvent
// match bar events. indexFeedId_ is matched separately against live index events, and quoteKey_ is
// what MergeLiveQuote looks up. interval_ keeps its value here, unlike in SetStock.
void ViewUnitUI::SetIndex(bool otc)
{
    stock_ = nullptr;
    dailyOnly_ = false;
    volumeDivisor_ = 1;
    startHour_ = 9, startMinute_ = 0, endHour_ = 13, endMinute_ = 30;
    symbol_ = StringPreset::GetString(otc ? StringId::kSecondIndexName : StringId::kMainIndexName);
    name_ = StringPreset::GetString(otc ? StringId::kSecondIndexTitle : StringId::kMainIndexTitle);
    quoteKey_ = StringPreset::GetString(otc ? StringId::kSecondIndexTopic : StringId::kMainIndexTopic);
    indexFeedId_ = otc ? "sub-101" : "sub-1";
    subscriptionId_ = "sub-" + symbol_;
    isIndex_ = true;
    isFuture_ = false;
    ArmCountdowns(kFirstRequestDelay);
}

// As with the indices, the subscription id is fixed, so Update does not subscribe. Live events are
// matched by the topic itself, which serves both as indexFeedId_ and as quoteKey_.
void ViewUnitUI::SetFutures()
{
    stock_ = nullptr;
    symbol_ = StringPreset::GetString(StringId::kDayFuturesName);
    name_ = StringPreset::GetString(StringId::kDayFuturesTitle);
    quoteKey_ = StringPreset::GetString(StringId::kFuturesTopic);
    subscriptionId_ = "sub-" + symbol_;
    indexFeedId_ = quoteKey_;
    isFuture_ = true;
    isIndex_ = false;
    startHour_ = 8, startMinute_ = 45, endHour_ = 13, endMinute_ = 45;
    ArmCountdowns(kFirstRequestDelay);
}

// Keeps the raw pointer without owning it, and Update and OnEvent later call Refresh through it,
// so the stock must outlive that use. A null stock leaves the symbol empty, and Update then does
// nothing beyond its base class.
void ViewUnitUI::SetStock(StockInfo* stock)
{
    stock_ = stock;
    symbol_ = stock ? stock->code : std::string();
    name_ = stock ? stock->name : std::string();
    // An empty id is the signal for Update to subscribe the stock and fill the id in.
    subscriptionId_.clear();
    ArmCountdowns(kFirstRequestDelay);
    interval_ = 0;
    dirty_ = false;
    isIndex_ = isFuture_ = false;
    quoteKey_ = symbol_;
    const bool oes = stock && stock->preset && stock->preset->IsListed == kOesMarket;
    startHour_ = 9, startMinute_ = 0;
    endHour_ = oes ? 15 : 13;
    endMinute_ = oes ? 0 : 30;
    dailyOnly_ = oes;
    // MergeLiveQuote divides a stock's live volume by this in whole numbers: 25300 becomes 25 with
    // a divisor of 1000.
    volumeDivisor_ = oes ? 1000 : 1;
}

// The button opens and closes the drop-down list, its arrow showing which;
// a press in the list picks its row (when it is one of the items) and
// closes it.
void ViewUnitUI::WireDropList(Button* button, Button* arrow, ListBox* list, std::function<void(int)> pick)
{
    // The arrow's Down flag is the only record of whether the list is open. Without an arrow each
    // press shows the list, and a press in the list hides it.
    if (button)
        button->handlers.onClick = [arrow, list](Control*) {
            const bool show = !(arrow && arrow->Down);
            SetShown(list, show);
            if (arrow)
                arrow->Down = show;
        };
    if (list)
        list->handlers.onMouseDown = [arrow, list, pick = std::move(pick)](Control*, int, int, int) {
            // Both pick callbacks index or switch by this row, and the type list's one reads Items
            // without a check of its own, so the range test has to stay ahead of the call.
            const int row = list->RowIndex;
            if (row >= 0 && row < static_cast<int>(list->Items.size()))
                pick(row);
            SetShown(list, false);
            if (arrow)
                arrow->Down = false;
        };
}

// Starts the interval afresh: bars emptied, zoom back to 60 bars, view back to the newest bar. It
// does so even for the interval already shown, which OnVisibleChanged relies on when the cell
// reappears.
void ViewUnitUI::SetType(int interval)
{
    if (dailyOnly_)
        interval = kDailyInterval;
    if (!dateList_)
        return;
    dateList_->RowIndex = interval;
    if (interval < 0 || interval >= static_cast<int>(dateList_->Items.size()) || interval >= kIntervals)
        return;
    interval_ = interval;
    if (dateTimeButton_)
        dateTimeButton_->Caption = dateList_->Items[static_cast<size_t>(interval)];
    // The next Update rebuilds from whatever text the feed already holds, while the short
    // countdown brings newer bars a moment later.
    dirty_ = true;
    ArmCountdowns(kFirstRequestDelay);
    visibleCount_ = kStartCount;
    keepPosition_ = false;
    bars_.clear();
    SetShown(fundsPanel_, interval == 0);
    SetShown(fundsViewer_, interval == 0);
}

// Update uses this to decide whether a minute chart keeps asking for its history.
bool ViewUnitUI::IsInSession() const
{
    return GameCenter::IsTradingDay() && IsClockAtOrAfter(startHour_, startMinute_) &&
           IsClockAtOrBefore(endHour_, endMinute_);
}

void ViewUnitUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    minPanel_ = Bind("MinPanel");
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    // Leaving the right end pins the view where the user put it; returning to the end lets
    // RebuildBars follow the newest bar again.
    if (scrollBar_)
        scrollBar_->handlers.onChange = [this](Control*) {
            keepPosition_ = scrollBar_->Position < scrollBar_->Max;
            ComputeScales();
        };
    trianglePanel_ = Bind<BitPanel>("TrianglePanel");
    for (int i = 0; i < 7; ++i)
        mainPanels_[i] = Bind("MainPanel" + std::to_string(i));
    using Self = ViewUnitUI;
    // The charts, each painted by its own drawer.
    const struct {
        const char* name;
        Control* Self::*panel;
        void (Self::*paint)(Control*);
    } charts[] = {
        {"ChartPanel", &Self::chartPanel_, &Self::DrawPrices},
        {"FundsPanel", &Self::fundsPanel_, &Self::DrawFunds},
        {"VolumePanel", &Self::volumePanel_, &Self::DrawVolume},
    };
    // Each row stores the bound panel through its member pointer and hooks up its paint method; a
    // panel the layout lacks stays null and gets no handler.
    for (const auto& chart : charts)
        if (Control* panel = this->*chart.panel = Bind(chart.name))
            panel->handlers.onPaint = ControlHandlers::Bind(this, chart.paint);
    // Stamps the charts move and paint by hand.
    numLabel_ = HiddenWidget<Label>("NumLabel");
    dateLabel_ = HiddenWidget<Label>("DateLabel");
    deleteButton_ = Bind<Button>("DeleteButton");
    if (deleteButton_)
        deleteButton_->handlers.onClick = [this](Control*) {
            // The button acts only when the cell sits directly in a wall; under another parent the
            // cast gives null and the press does nothing.
            if (auto* wall = dynamic_cast<ViewBlockUI*>(GetParent()))
                wall->RemoveStock(symbol_);
        };
    searchButton_ = Bind<Button>("SearchButton");
    if (searchButton_)
        searchButton_->handlers.onClick = [this](Control*) {
            if (PageJumps* frame = PageJumps::Current())
                frame->ShowStock(symbol_, false);
        };
    dateTimeButton_ = Bind<Button>("DateTimeButton");
    dateTimeArrow_ = Bind<Button>("DateTimeArrawButton");
    dateList_ = Bind<ListBox>("DateListBox");
    WireDropList(dateTimeButton_, dateTimeArrow_, dateList_, [this](int row) { SetType(row); });
    typeButton_ = Bind<Button>("TypeButton");
    typeArrow_ = Bind<Button>("TypeArrawButton");
    typeList_ = Bind<ListBox>("TypeListBox");
    WireDropList(typeButton_, typeArrow_, typeList_, [this](int row) {
        if (typeButton_)
            typeButton_->Caption = typeList_->Items[static_cast<size_t>(row)];
    });
    const std::pair<const char*, HTMLViewer* Self::*> viewers[] = {
        {"NameViewer", &Self::nameViewer_},   {"RealTimeViewer", &Self::realTimeViewer_},
        {"PriceViewer", &Self::priceViewer_}, {"FundsViewer", &Self::fundsViewer_},
        {"VolumeViewer", &Self::volumeViewer_},
    };
    for (const auto& [name, viewer] : viewers)
        this->*viewer = Bind<HTMLViewer>(name);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    // OnSize takes its aspect and its minimum from this size, so it is recorded from the panel
    // before any resizing.
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

// Each showing starts over through SetType, so zoom and scroll position are not carried across a
// hide. Hiding needs no work here beyond the base class.
void ViewUnitUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // A provisional width of half the left margin; RebuildBars replaces it with the chart width
    // divided by the visible bars.
    if (mainPanels_[0] && bgPanel_)
        barWidth_ = static_cast<float>((mainPanels_[0]->Left - bgPanel_->Left) / 2);
    if (nameViewer_) {
        nameViewer_->Document.Clear();
        nameViewer_->Document.Add("<b>");
        nameViewer_->Document.Add(StringPreset::GetString(StringId::kCodeAndName, symbol_, name_, symbol_));
        nameViewer_->Document.Add("</b>");
        nameViewer_->LoadDocument();
    }
    if (fundsViewer_) {
        fundsViewer_->Document.Clear();
        fundsViewer_->LoadDocument();
    }
    if (dateList_) {
        dateList_->RowIndex = interval_;
        SetShown(dateList_, false);
    }
    keepPosition_ = false;
    SetType(interval_);
    if (isIndex_ || isFuture_) {
        SetShown(searchButton_, false);
        SetShown(deleteButton_, false);
    }
    // SetType forces the daily interval for these stocks anyway, so the picker is closed off
    // rather than offering choices without effect.
    if (dailyOnly_) {
        SetShown(dateTimeArrow_, false);
        if (dateTimeButton_)
            dateTimeButton_->Pickable = false;
    }
}

// The width decides the size and the height follows the design aspect: a design of 400 by 300
// offered a width of 600 becomes 600 by 450. If both offered sides are smaller than the design,
// the design size is used. The product is taken in 64 bits so it cannot overflow int. The panels
// are then laid out by hand, which needs all the bound controls.
void ViewUnitUI::OnSize(int width, int height)
{
    const Point design = GetDesignSize();
    if (!bgPanel_ || design.x <= 0 || design.y <= 0) {
        CustomUI::OnSize(width, height);
        return;
    }
    // The unit keeps its design aspect, whatever cell the wall offers.
    if (width < design.x && height < design.y)
        CustomUI::OnSize(design.x, design.y);
    else
        CustomUI::OnSize(width, static_cast<int>(static_cast<int64_t>(design.y) * width / design.x));
    Control** m = mainPanels_;
    for (int i = 0; i < 7; ++i)
        if (!m[i])
            return;
    if (!minPanel_ || !chartPanel_ || !volumePanel_ || !scrollBar_ || !dateLabel_ || !numLabel_ || !priceViewer_ ||
        !volumeViewer_ || !realTimeViewer_)
        return;
    const int bgRight = bgPanel_->Left + bgPanel_->Width;
    const int bgBottom = bgPanel_->Top + bgPanel_->Height;
    const int margin = m[0]->Left - bgPanel_->Left;
    // The gap between the right edges of the small panel and the background; both buttons move by
    // it to stay at the right side.
    const int shift = bgRight - (minPanel_->Left + minPanel_->Width);
    for (Control* button : {static_cast<Control*>(deleteButton_), static_cast<Control*>(searchButton_)})
        if (button)
            button->Left += shift;
    m[4]->Left = m[1]->Left = bgRight - m[1]->Width - margin;
    m[5]->Width = m[2]->Width = m[1]->Left - m[2]->Left + margin;
    m[5]->Top = m[4]->Top = m[3]->Top = bgBottom - m[3]->Height;
    m[6]->Top = m[0]->Top + m[0]->Height;
    m[6]->Height = m[5]->Top - m[6]->Top;
    SetShown(fundsPanel_, false);
    SetShown(fundsViewer_, false);
    m[6]->Width = volumeViewer_->Width = priceViewer_->Width = bgRight - m[6]->Left - margin;
    realTimeViewer_->Width = bgRight - realTimeViewer_->Left;
    const int priceBottom = priceViewer_->Top + priceViewer_->Height;
    // What is left for the two charts once the fixed rows are taken off, shared two to one: 300
    // gives 200 for prices and 100 for volume. The scroll bar's height is taken off twice, which
    // leaves a strip of that height under it. The maximum keeps a small cell from giving negative
    // heights.
    const int e = std::max(0, bgBottom - 2 * scrollBar_->Height - priceBottom - dateLabel_->Height -
                                  volumeViewer_->Height);
    chartPanel_->Height = 2 * e / 3;
    volumePanel_->Height = e / 3;
    chartPanel_->Width = volumePanel_->Width = std::max(0, bgPanel_->Width - chartPanel_->Left - numLabel_->Width);
    numLabel_->Left = chartPanel_->Left + chartPanel_->Width;
    // From here each row starts where the one above ends, so the order of these assignments
    // matters: prices, volume read-out, volume, dates, scroll bar.
    chartPanel_->Top = priceBottom;
    volumeViewer_->Top = chartPanel_->Top + chartPanel_->Height;
    volumePanel_->Top = volumeViewer_->Top + volumeViewer_->Height;
    dateLabel_->Top = volumePanel_->Top + volumePanel_->Height;
    scrollBar_->Top = dateLabel_->Top + dateLabel_->Height;
    scrollBar_->Width = std::max(0, bgPanel_->Width - scrollBar_->Left - 2 * margin);
    scrollBar_->PageSize = chartPanel_->Width;
    dirty_ = true;
}

// The steps run in order: rebuild, subscribe, request. A stock without a subscription id returns
// before its countdown is touched, so no bars are asked for until the subscription has succeeded,
// and a failed attempt is repeated on the next call.
void ViewUnitUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (symbol_.empty())
        return;
    if (dirty_) {
        RebuildBars();
        dirty_ = false;
    }
    if (subscriptionId_.empty()) {
        BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
        if (!feed)
            return;
        if (feed->Subscribe(symbol_, subscriptionId_)) {
            if (stock_)
                stock_->Refresh();
            dirty_ = true;
        }
        return;
    }
    // Indexing is within bounds because SetType stores only values from 0 to 7.
    float& countdown = countdowns_[interval_];
    if (!LoopWake::CountDown(countdown, dt))
        return;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // During the session the minute history is asked for every 60 seconds. Otherwise its countdown
    // is not renewed here, and the next request waits for ArmCountdowns.
    if (interval_ < kDailyInterval) {
        center->RequestKLineHistory(kMinutes[interval_], symbol_, 0, true);
        if (IsInSession())
            countdown = kMinuteRequestPeriod;
        return;
    }
    // The request names do not follow the order of the intervals: B serves the weekly chart and A
    // the monthly one. None of the three renews its countdown.
    if (interval_ == 5)
        center->RequestCandles(symbol_, kCandleCount, false, true);
    else if (interval_ == 6)
        center->RequestCandlesB(symbol_, kCandleCount, false, true);
    else
        center->RequestCandlesA(symbol_, kCandleCount, false, true);
}

// A builder that yields no bars ends the work early, so the code below may take bars_.back(). The
// scales come last because they cover the visible bars, which depend on the count and scroll
// position settled just before.
void ViewUnitUI::RebuildBars()
{
    switch (interval_) {
    case 5: BuildDailyBars(); break;
    case 6: BuildWeeklyBars(); break;
    case 7: BuildMonthlyBars(); break;
    default: BuildMinuteBars(); break;
    }
    if (bars_.empty())
        return;
    ComputeIndicators(bars_);
    UpdateReadouts(&bars_.back(), bars_.size() > 1 ? &bars_[bars_.size() - 2] : nullptr);
    UpdateQuoteViewer();
    const int count = static_cast<int>(bars_.size());
    // With 20 bars and 60 wanted, 20 are shown and the scroll range is 0; with 200 bars, 60 are
    // shown and the range is 140.
    visibleCount_ = std::max(1, std::min(visibleCount_, count));
    barWidth_ = chartPanel_ ? static_cast<float>(chartPanel_->Width) / static_cast<float>(visibleCount_) : 0.0f;
    if (scrollBar_) {
        scrollBar_->Max = std::max(0, count - visibleCount_);
        if (!keepPosition_)
            scrollBar_->Position = scrollBar_->Max;
    }
    ComputeScales();
}

// Takes the result of a data request and always reports the event as consumed. With rearm set, a
// failure also schedules the next attempt; without it, the code is just shown.
bool ViewUnitUI::HandleRequestError(const UIEvent& event, bool rearm)
{
    // No retry is armed here: the token event that reports success arms the countdowns again.
    if (event.value == ResultCode::kUnauthorized) {
        if (GameCenter* center = GameCenter::Get())
            center->ResetToken();
        return true;
    }
    if (event.value == 0) {
        retryDelay_ = kRetryDelay;
        return true;
    }
    if (!rearm) {
        ShowErrorCode(event.value);
        return true;
    }
    // A failing history is asked for again later and later, with one box
    // for the run of failures rather than one every tenth of a second.
    if (retryDelay_ <= kRetryDelay)
        ShowErrorCode(event.value);
    // Successive failures wait 1, 2, 3 and then 3 seconds, as doubling 2 is capped at 3. A result
    // of 0 puts the delay back to 1, which also lets the next failure show its box.
    ArmCountdowns(retryDelay_);
    retryDelay_ = std::min(retryDelay_ * 2.0f, kMaxRetryDelay);
    return true;
}

// A hidden cell handles nothing itself and passes each event to the base class. Events marked as
// mine are flagged as handled and stop here; others, even when they set dirty_, still go on to the
// base class.
void ViewUnitUI::OnEvent(const UIEvent& event, bool* handled)
{
    bool mine = false;
    if (IsVisible()) {
        const bool ours = !subscriptionId_.empty() && event.text == subscriptionId_;
        switch (event.id) {
        case RTContext::kEventWheel: {
            const Point p = RTContext::UnpackPoint(event.value);
            for (Control* panel : {chartPanel_, fundsPanel_, volumePanel_}) {
                if (!panel || !panel->Visible || p.x < panel->Left || p.y < panel->Top ||
                    p.x >= panel->Left + panel->Width || p.y >= panel->Top + panel->Height)
                    continue;
                // The division drops fractions, so a wheel movement below 100 gives zero steps.
                Zoom(static_cast<int>(event.data / 100));
                mine = true;
                break;
            }
            break;
        }
        case kEventStockError:
            // The socket is gone: a stock subscribes again. The indices and
            // the future keep their fixed ids.
            if (stock_)
                subscriptionId_.clear();
            mine = true;
            break;
        case kEventFuturesQuote:
        case kEventIndexData:
            if (!indexFeedId_.empty() && event.text == indexFeedId_)
                dirty_ = true;
            break;
        case kEventStockQuote:
            if (ours) {
                if (stock_)
                    stock_->Refresh();
                dirty_ = true;
            }
            break;
        case kEventKBars:
            if (ours) {
                dirty_ = true;
                mine = true;
            }
            break;
        case kEventFlowMinutes:
            if (ours && interval_ == 0) {
                dirty_ = true;
                mine = true;
            }
            break;
        case kEventDailyCandles:
        case kEventWeeklyCandles:
        case kEventMonthlyCandles:
            // Relies on the three event ids being consecutive: the weekly id is one above the
            // daily one, giving 1 + 5 = 6, so candles for another interval are ignored.
            if (ours && interval_ == event.id - kEventDailyCandles + kDailyInterval) {
                dirty_ = true;
                mine = true;
            }
            break;
        case GameCenter::kMsgCandles: mine = HandleRequestError(event, false); break;
        case GameCenter::kMsgKLineHistory: mine = HandleRequestError(event, true); break;
        case GameCenter::kMsgSellBuyMinutes: mine = HandleRequestError(event, false); break;
        // A fresh token makes the requests possible again, so they are armed at once instead of
        // waiting for the next period.
        case GameCenter::kMsgToken:
            if (event.value == 0)
                ArmCountdowns(kFirstRequestDelay);
            else
                ShowErrorCode(event.value);
            break;
        // Asks for the bars again and, for a stock, drops the id so that Update subscribes anew.
        case kEventDailyReset:
            ArmCountdowns(kFirstRequestDelay);
            if (stock_)
                subscriptionId_.clear();
            break;
        default: break;
        }
    }
    if (mine) {
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}
