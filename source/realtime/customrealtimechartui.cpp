/*
 * Shows one trading day minute by minute: a price chart with its price column and hour axis, a
 * volume panel and a cursor that can be locked. Reload clears the old stock and raises a flag, and
 * the next Update has LoadData copy the page's bars into records_. Redraw then measures the
 * minutes in view and settles topPrice_, bottomPrice_ and the labels. The paint handlers place
 * everything through RecordX and PriceY and do not work the scale out again, so a change of
 * records, zoom, mode or chart height needs a Redraw first.
 */
#include "source/realtime/customrealtimechartui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"
#include "source/realtime/signalsign.h"

#include <GLES/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

const Color kReferenceBox{0.0745f, 0.196f, 0.961f, 1.0f};
const Color kOpenBox{0.729f, 0.404f, 0.208f, 1.0f};
const Color kFaintGrid{0.5f, 0.5f, 0.5f, 0.25f};
const Color kTagText{0.1f, 0.1f, 0.1f, 1.0f};

std::string FormatPrice(const std::string& format, double value)
{
    // snprintf cuts the text at 63 characters and still ends it with a null, so a huge value
    // cannot run past the buffer.
    char text[64];
    // The format is one of ours ("%.0Nf"), never data.
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

Color WithAlpha(Color color, float alpha)
{
    // The alpha is often a computed ratio: in Shade a price outside the displayed range gives more
    // than the usual half, and far outside more than 1.
    color.a = std::max(0.0f, std::min(1.0f, alpha));
    return color;
}

bool Overlaps(const ShapeRect& a, const ShapeRect& b)
{
    // The comparisons are strict, so rectangles that share just an edge do not overlap.
    // PlaceMarkTag relies on this: a tag moved flush against a sign counts as clear of it.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// "HH:MM" of a record's time text, or empty when the text is too short.
std::string MinuteText(const std::string& time)
{
    // The text is laid out as "YYYY/MM/DD HH:MM:SS", so the five characters from index 11 are the
    // hour and minute.
    return time.size() >= 16 ? time.substr(11, 5) : std::string();
}

}  // namespace

CustomRealtimeChartUI::CustomRealtimeChartUI(ViewPageframeUI* pageFrame) : pageFrame_(pageFrame)
{
    SetChartCursor(&cursor_);
}

CustomRealtimeChartUI::~CustomRealtimeChartUI() = default;

bool CustomRealtimeChartUI::IsLocked() const { return cursor_.IsUp(); }

FivePriceViewUI* CustomRealtimeChartUI::GetFivePrice() const { return fivePrice_.Peek(*this); }

std::string CustomRealtimeChartUI::PriceText(double value) const { return FormatPrice(priceFormat_, value); }

float CustomRealtimeChartUI::RecordX(const MinuteRecord& record) const
{
    // itemWidth_ is the width of 60 seconds, so a gap in time leaves a gap on the chart. With a
    // width of 4 and a scroll offset of -3, a record at 150 seconds lies at 150 * 4 / 60 - 3 = 7.
    // The result is relative to the panel's left edge and may lie outside the panel.
    return static_cast<float>(record.seconds) * itemWidth_ / 60.0f + scrollOffset_;
}

float CustomRealtimeChartUI::PriceY(double price, float height) const
{
    // The top price maps to 0 and the bottom price to height: with 110, 90 and a height of 200, a
    // price of 105 lies at 5 * 200 / 20 = 50. Prices outside the range give results outside 0 to
    // height, so callers clip or clamp. Without a usable span the result is 0, which keeps
    // infinities and NaN out of the pixel positions.
    const double span = topPrice_ - bottomPrice_;
    if (!(span > 0.0) || !std::isfinite(span))
        return 0.0f;
    return static_cast<float>((topPrice_ - price) * height / span);
}

int CustomRealtimeChartUI::GetViewportWidth() { return chartPanel_ ? chartPanel_->Width : 0; }

void CustomRealtimeChartUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = CustomRealtimeChartUI;
    bgPanel_ = Bind("BgPanel");
    chartPanel_ = Bind("RealTimePanel");
    volumePanel_ = Bind("RealTimeVolumePanel");
    fivePricePanel_ = Bind("FivePricePanel");
    topPanel_ = Bind("TopPanel");
    bottomPanel_ = Bind("BottomPanel");
    description_ = Bind<HTMLViewer>("Description");
    modeButton_ = Bind<Button>("ModeButton");
    expandButton_ = Bind<Button>("ExpandButton");
    // Stamps the charts place and paint by hand.
    const std::pair<const char*, Control* Self::*> stampPanels[] = {
        {"XPanel", &Self::xPanel_}, {"YPanel", &Self::yPanel_},
        {"ShinePanel", &Self::shinePanel_}, {"ShineCenterPanel", &Self::shineCenterPanel_},
    };
    // Each row pairs a widget's name with a pointer to the member that receives it, so one loop
    // fills all the fields and a further stamp needs just a further row.
    for (const auto& [name, panel] : stampPanels)
        this->*panel = HiddenWidget(name);
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"NumLabel", &Self::numLabel_}, {"DateLabel", &Self::dateLabel_}, {"MarkLabel", &Self::markLabel_},
        {"XLabel", &Self::xLabel_},     {"YLabel", &Self::yLabel_},       {"NoDataLabel", &Self::noDataLabel_},
        {"SignLabel", &Self::signLabel_},
    };
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    lockButton_ = HiddenWidget<Button>("LockButton");
    cursor_.SetLockButton(lockButton_);
    if (chartPanel_) {
        BindChartPointer(chartPanel_);
        chartPanel_->handlers.onPaint = H::Bind(this, &Self::PaintChart);
    }
    if (volumePanel_)
        volumePanel_->handlers.onPaint = H::Bind(this, &Self::PaintVolume);
    if (lockButton_)
        lockButton_->handlers.onClick = H::Bind(this, &Self::OnLockClick);
    if (modeButton_)
        modeButton_->handlers.onClick = H::Bind(this, &Self::OnModeClick);
    if (expandButton_)
        expandButton_->handlers.onClick = [this](Control*) { ApplyExpandState(); };
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

void CustomRealtimeChartUI::OnUnload()
{
    // Both expanders were built on this object and on panels of its project, so they are released
    // before the base class unloads the page.
    for (auto* expander : {&topExpander_, &bottomExpander_}) {
        if (*expander)
            (*expander)->Release();
        expander->reset();
    }
    ScalableViewUI::OnUnload();
}

void CustomRealtimeChartUI::OnSize(int width, int height)
{
    // An expander is built from the height its panel has at that moment. After a resize that
    // height is out of date, so the old ones go before the base class lays the page out, and new
    // ones are made from the new heights afterwards.
    for (auto* expander : {&topExpander_, &bottomExpander_}) {
        if (*expander)
            (*expander)->Release();
        expander->reset();
    }
    ScalableViewUI::OnSize(width, height);
    if (YRObject* panel = GetProject().FindObject("TopPanel"); panel && topPanel_)
        topExpander_ = std::make_unique<PanelExpander>(this, panel, topPanel_->Height, false);
    if (YRObject* panel = GetProject().FindObject("BottomPanel"); panel && bottomPanel_)
        bottomExpander_ = std::make_unique<PanelExpander>(this, panel, bottomPanel_->Height, false);
    if (modeButton_) {
        // The button becomes a square of its shorter side: 30 by 24 turns into 24 by 24.
        const int side = std::min(modeButton_->Width, modeButton_->Height);
        modeButton_->Width = side;
        modeButton_->Height = side;
    }
    if (signLabel_) {
        // The sign becomes a square of the mean of its sides, 20 by 26 giving 23. The size is also
        // kept in signSize_, because painting a badge overwrites the label's own width and height.
        signSize_ = (signLabel_->Width + signLabel_->Height) / 2;
        signLabel_->Width = signSize_;
        signLabel_->Height = signSize_;
    }
}

void CustomRealtimeChartUI::ApplyExpandState()
{
    if (!expandButton_ || !IsVisible()) {
        // A hidden screen can fold its sections but not open them again, so
        // the top section's re-fit would leave the chart folded away for
        // good: the state waits for the showing, whose relayout applies it.
        OnSectionsPlaced();
        return;
    }
    // The bottom section is open while the button is not down. The height it reports is taken off
    // the top section and the chart, and the volume panel moves up by the same amount: with 120, a
    // chart 400 high shrinks to 280 while the volume panel keeps its height.
    const int d = bottomExpander_ ? bottomExpander_->SetExpanded(!expandButton_->Down) : 0;
    if (d != 0 && topPanel_) {
        topPanel_->Height -= d;
        if (chartPanel_)
            chartPanel_->Height -= d;
        if (volumePanel_)
            volumePanel_->Top -= d;
        if (topExpander_)
            topExpander_->SetHeight(topPanel_->Height, true);
        expandButton_->BringToFront();
        // The automatic range turns label heights into prices by way of the chart's height, so a
        // new height calls for a new range.
        Redraw();
    }
    // Centres the button on the lower edge of the top section, also when the height has not
    // changed.
    if (topPanel_)
        expandButton_->Top = topPanel_->Top + topPanel_->Height - expandButton_->Height / 2;
    OnSectionsPlaced();
}

void CustomRealtimeChartUI::Relayout()
{
    // The order matters: the section heights come first, the price range depends on the chart's
    // height, and the cursor's pixel row depends on that range.
    ApplyExpandState();
    Redraw();
    UpdateCursorInfo();
}

void CustomRealtimeChartUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // The relayout applies a fold state that was put off while the page was hidden. Reload then
    // empties the chart and has the next Update fetch the bars of the code selected now.
    Relayout();
    Reload();
}

void CustomRealtimeChartUI::SetSession(bool longSession)
{
    startHour_ = 9;
    startMinute_ = 0;
    // The long session runs from 9:00 to 15:00 and the short one from 9:00 to 13:30. Halo compares
    // the clock with these four fields.
    endHour_ = longSession ? 15 : 13;
    endMinute_ = longSession ? 0 : 30;
    sessionSeconds_ = longSession ? kLongSession : kShortSession;
    hourTicks_.clear();
    for (int h = startHour_; h <= endHour_; ++h) {
        // Seconds from the opening to the full hour: 3600 for 10:00. With an opening on the hour
        // nothing is skipped below; with one at a quarter to nine the 8:00 mark would come out as
        // -2700 and be left out.
        const int e = ((h - startHour_) * 60 - startMinute_) * 60;
        if (e < 0)
            continue;
        AxisLabel tick;
        char text[16];
        std::snprintf(text, sizeof text, "%02d:00", h % 24);
        tick.text = text;
        // Stored as a share of the session rather than in pixels, so that the ticks stay valid
        // when the zoom or the scroll position changes.
        tick.position = static_cast<float>(e) / static_cast<float>(sessionSeconds_);
        hourTicks_.push_back(tick);
    }
}

void CustomRealtimeChartUI::Reload()
{
    // Without a page frame the code is empty. An empty code finds no preset, which gives the short
    // session, and Update then sends no candle request.
    stockCode_ = pageFrame_ ? pageFrame_->GetSelectedCode() : std::string();
    ClearData();
    if (FivePriceViewUI* five = fivePrice_.Get(*this)) {
        five->SetStock(stockCode_);
        // A hidden page keeps its ladder hidden: the page shows it when it is
        // shown itself, placed for the page's size then.
        if (IsVisible())
            five->SetVisible(true);
    }
    const StockPreset* preset = stockCode_.empty() ? nullptr : StockPreset::Find(stockCode_);
    SetSession(preset && preset->IsListed == 3);
    if (expandButton_ && preset) {
        // A stock without the price ladder has nothing to unfold: the button is hidden and set
        // down, and ApplyExpandState reads down as a closed bottom section.
        if (HasFivePrice()) {
            expandButton_->Show();
        } else {
            expandButton_->Hide();
            expandButton_->Down = true;
        }
        ApplyExpandState();
    }
    SetVisibleCount(GetMaxVisible(), true);
    // This has to follow ClearData, which sets the countdown to 0. The small positive value lets
    // one of the next Updates run it out and ask for the daily candles, and the flag makes the
    // next Update load the bars.
    requestCountdown_ = 0.01f;
    reloadPending_ = true;
}

void CustomRealtimeChartUI::ClearData()
{
    if (lockButton_)
        lockButton_->Hide();
    // A negative pixel stands for no cursor position. The cross and both tests for the cursor's
    // boxes look for it, so nothing is drawn or kept free until ShowCursorAt sets a new position.
    cursorPixelX_ = -1;
    cursorPixelY_ = -1;
    // The stamps painted beside the chart keep the last figure they showed:
    // none of it outlives the stock.
    for (Label* stamp : {numLabel_, markLabel_, xLabel_, yLabel_})
        if (stamp)
            stamp->Caption.clear();
    records_.clear();
    // Painted with or without records: the scale goes with the day it was
    // made for.
    priceLabels_.clear();
    requestCountdown_ = 0.0f;
    // A scale of 0 stops both the price series and the volume panel from painting until Redraw has
    // measured new minutes.
    volumeScale_ = 0;
    highestIndex_ = 0;
    lowestIndex_ = 0;
}

void CustomRealtimeChartUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    blinkPhase_ += dt;
    // The phase runs from 0 to 2 seconds and starts over, with 2.3 becoming 0.3. A phase that is
    // not finite goes back to 0, since fmod would hand a NaN on to each later frame.
    if (blinkPhase_ >= 2.0f || !std::isfinite(blinkPhase_))
        blinkPhase_ = std::isfinite(blinkPhase_) ? std::fmod(blinkPhase_, 2.0f) : 0.0f;
    if (requestCountdown_ > 0.0f) {
        requestCountdown_ -= dt;
        if (requestCountdown_ > 0.0f)
            LoopWake::DueInSeconds(requestCountdown_);
        // The countdown is past 0 after this and the block is not entered again until the next
        // Reload, so one Reload leads to at most one request, and to none when the daily list
        // already holds candles.
        if (requestCountdown_ <= 0.0f && !stockCode_.empty())
            if (GameCenter* center = GameCenter::Get())
                if (center->CandleList(GameCenter::kCandleDay).Count() == 0)
                    center->RequestCandles(stockCode_, 999, false, false);
    }
    // The quote and bar events just raise the flag, so several of them between two Updates cost a
    // single load.
    if (reloadPending_) {
        LoadData();
        reloadPending_ = false;
    }
}

void CustomRealtimeChartUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsLoaded()) {
        ScalableViewUI::OnEvent(event, handled);
        return;
    }
    switch (event.id) {
    case RTContext::kEventKeyDown:
        // A hidden page keeps its lock for its next showing but leaves the
        // keys to the page shown in its place.
        if (!IsLocked() || !IsVisible())
            break;
        *handled = true;
        // With the cursor locked on a visible page the key counts as handled whichever it is and
        // whether or not there are records, and the return below keeps it from the base class.
        if (records_.empty())
            return;
        if (event.value == kKeyLeft) {
            // The index stops at the first and the last record. UpdateCursorInfo then puts the
            // horizontal line back on the new minute's close, so earlier steps up or down are
            // dropped.
            cursorIndex_ = std::max(0, cursorIndex_ - 1);
            UpdateCursorInfo();
        } else if (event.value == kKeyRight) {
            cursorIndex_ = std::min(static_cast<int>(records_.size()) - 1, cursorIndex_ + 1);
            UpdateCursorInfo();
        } else if (event.value == kKeyUp || event.value == kKeyDown) {
            // A close far off the scale puts the line at the edge of the
            // range of ints; a step from there stays on that edge.
            cursorPixelY_ = ClampToInt(static_cast<double>(cursorPixelY_) + (event.value == kKeyUp ? -1 : 1));
            const int h = chartPanel_ ? chartPanel_->Height : 0;
            if (h > 0 && yLabel_) {
                // The reverse of PriceY: with a range of 110 to 90 and a height of 200, row 50
                // reads 110 - 20 * 50 / 200 = 105. The row is not held inside the panel, so the
                // price can go past the range.
                const double price = topPrice_ - (topPrice_ - bottomPrice_) * cursorPixelY_ / h;
                const bool plain = pageFrame_ && pageFrame_->IsSelectedPlainStock();
                yLabel_->Caption = FormatPriceChange(static_cast<float>(price), static_cast<float>(price), false,
                                                     false, false, plain);
            }
        }
        return;
    case kEventDailyReset:
    case kEventStockSelected:
        Reload();
        break;
    case kEventQuoteRefreshed:
    case kEventBarsLoaded:
        // The records stay in place until the next Update replaces them, and the cursor keeps its
        // lock, unlike after the Reload above.
        reloadPending_ = true;
        break;
    case kEventNoData:
        ClearData();
        break;
    case GameCenter::kMsgCandles:
        UpdateCursorInfo();
        break;
    default:
        break;
    }
    if (!*handled)
        ScalableViewUI::OnEvent(event, handled);
}

void CustomRealtimeChartUI::OnLockClick(Control*) { cursor_.TakeDown(); }

void CustomRealtimeChartUI::ApplyMode()
{
    // The limits are used when the button is down and they differ, or when the automatic range is
    // empty. Equal limits, such as the two zeros BuildLimits can leave, fall back to the automatic
    // range. When both ranges are empty the span is 0, and the label and series code stops on
    // that.
    const bool limits = modeButton_ && modeButton_->Down && limitUp_ != limitDown_;
    if (limits || autoTop_ == autoBottom_) {
        topPrice_ = limitUp_;
        bottomPrice_ = limitDown_;
    } else {
        topPrice_ = autoTop_;
        bottomPrice_ = autoBottom_;
    }
}

// Redraw calls ApplyMode, which reads the button's state itself, and then makes the price labels
// for the range chosen.
void CustomRealtimeChartUI::OnModeClick(Control*) { Redraw(); }

void CustomRealtimeChartUI::BuildLimits()
{
    const StockInfo* q = pageFrame_ ? pageFrame_->GetStock() : nullptr;
    if (!q)
        return;
    const double reference = q->referencePrice;
    limitUp_ = q->limitUpPrice;
    limitDown_ = q->limitDownPrice;
    // A limit this high is not used as it stands: a band of ten percent each way takes its place.
    // If the day's high or low has already left that band, both limits become 0, which ApplyMode
    // treats as no limits.
    if (limitUp_ >= 9990.0) {
        limitUp_ = reference * static_cast<double>(1.1f);
        limitDown_ = reference * static_cast<double>(0.9f);
        if (q->dayHigh > limitUp_ || (q->dayLow > 0.0 && q->dayLow < limitDown_)) {
            limitUp_ = 0.0;
            limitDown_ = 0.0;
        }
    }
    // Stored before the early return, so that the reference is that of the present quote even when
    // no range can be made from it.
    referencePrice_ = reference;
    // A quote without a previous close has no scale to measure a day's move by.
    if (!(reference > 0.0)) {
        autoTop_ = autoBottom_ = 0.0;
        return;
    }
    // The larger move goes to the next whole percent. With reference 100, high 103.2 and low 99
    // the move is 0.032, 4.2 is cut to 4, and the range is 104 to 96. An exact percent gains one
    // more. The cap below holds the range at ten percent, also when a low of 0 makes the move look
    // like a hundred.
    double e = std::max(std::fabs(q->dayHigh - reference), std::fabs(q->dayLow - reference)) / reference;
    if (!std::isfinite(e))
        e = 0.0;
    e = std::trunc(e * 100.0 + 1.0) / 100.0;
    e = std::min(e, 0.1);
    autoTop_ = (1.0 + e) * reference;
    autoBottom_ = (1.0 - e) * reference;
}

void CustomRealtimeChartUI::LoadData()
{
    const StockInfo* q = pageFrame_ ? pageFrame_->GetStock() : nullptr;
    if (!q || pageFrame_->IsNoData()) {
        if (noDataLabel_)
            noDataLabel_->Caption = StringPreset::GetString(StringId::kNoStockData);
        noData_ = true;
        UpdateCursorInfo();
        return;
    }
    if (noDataLabel_)
        noDataLabel_->Caption = StringPreset::GetString(StringId::kNoData);
    noData_ = false;
    BuildLimits();
    records_.clear();
    // Gives the chart a range from the quote alone. It stays in force when no bars follow, since
    // Redraw is called just for a day with records.
    ApplyMode();
    int cumulative = 0;
    for (const ViewPageframeUI::KBarEntry& bar : pageFrame_->GetBars()) {
        // Bars arrive oldest first; one out of order would break every
        // position search, so it is left out.
        if (!records_.empty() && bar.offset < records_.back().seconds)
            continue;
        MinuteRecord r;
        r.time = bar.time;
        // A bar from before the opening is held at the opening, so seconds does not go below 0.
        // Bars with equal offsets are all kept, since the check above drops just the smaller ones.
        r.seconds = std::max(0, static_cast<int>(bar.offset));
        r.open = bar.open;
        r.close = bar.close;
        r.high = bar.high;
        r.low = bar.low;
        r.volume = bar.volume;
        r.averagePrice = bar.avgPrice;
        // Added up as a double and clamped, so that a very large day stops at the edge of the int
        // range instead of overflowing.
        cumulative = ClampToInt(static_cast<double>(cumulative) + bar.volume);
        r.cumulativeVolume = cumulative;
        records_.push_back(std::move(r));
    }
    // The signals are matched against the finished records, and they have to be in place before
    // Redraw, whose range leaves room for the badges.
    ReadSchoolSignals();
    if (!records_.empty())
        Redraw();
    else
        noData_ = true;
    // The range and the records may have changed under a resting pointer, so a locked cursor looks
    // again for the minute beneath it.
    if (IsLocked())
        HitTestCursor();
    UpdateCursorInfo();
}

void CustomRealtimeChartUI::ReadSchoolSignals()
{
    SchoolStomp* school = SchoolStomp::Instance();
    if (!school || records_.empty())
        return;
    for (GCArray<SchoolStomp::PoolItem>& list : school->poolHistoryLists) {
        const int32_t count = list.Count();
        for (int32_t i = 0; i < count; ++i) {
            RefPtr<SchoolStomp::PoolItem> item = list.Get(static_cast<uint32_t>(i));
            if (!item || item->stockNo != stockCode_)
                continue;
            char text[64];
            const tm& t = item->time;
            // Written in the same layout as a record's time text, so that the two can be compared
            // as text.
            std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            const std::string key(text);
            if (key.size() < 16)
                continue;
            for (MinuteRecord& r : records_) {
                // The first 16 characters reach as far as the minute, so seconds do not count. A
                // signal goes to the first record of its minute, and a later item for the same
                // minute replaces an earlier one.
                if (r.time.size() < 16 || r.time.compare(0, 16, key, 0, 16) != 0)
                    continue;
                r.signal = std::atoi(item->spreadType.c_str());
                break;
            }
        }
    }
}

void CustomRealtimeChartUI::HitTestCursor()
{
    if (records_.empty() || cursor_.GetPointerX() < 0 || cursor_.GetPointerY() < 0)
        return;
    const float w = static_cast<float>(GetViewportWidth());
    // A quarter of the item width to each side is half the width of a candle's body.
    const float half = itemWidth_ * 0.25f;
    const int hit = ChartCursor::PickItem(static_cast<float>(cursor_.GetPointerX()), static_cast<int>(records_.size()),
                                          half, w, [this](int i) { return RecordX(records_[static_cast<size_t>(i)]); });
    // A miss leaves the cursor on the minute it was on.
    if (hit >= 0)
        cursorIndex_ = hit;
    UpdateCursorInfo();
}

void CustomRealtimeChartUI::ShowCursorAt(const MinuteRecord& r)
{
    const float h = chartPanel_ ? static_cast<float>(chartPanel_->Height) : 0.0f;
    // Clamped rather than cast directly, because converting a float beyond the range of int is
    // undefined. A minute scrolled off to the left gives a negative pixel, and the cursor is then
    // not painted.
    cursorPixelX_ = ClampToInt(std::trunc(static_cast<double>(RecordX(r))));
    cursorPixelY_ = ClampToInt(std::trunc(static_cast<double>(PriceY(r.close, h))));
    const bool plain = pageFrame_ && pageFrame_->IsSelectedPlainStock();
    if (xLabel_)
        xLabel_->Caption = MinuteText(r.time);
    // Shows the minute's close. The up and down keys later replace it with the price at the
    // cursor's row.
    if (yLabel_)
        yLabel_->Caption = FormatPriceChange(r.close, r.close, false, false, false, plain);
}

void CustomRealtimeChartUI::UpdateCursorInfo()
{
    // Cleared before the test for records, so that an empty day also loses the old text once the
    // document is loaded at the end.
    if (description_)
        description_->Document.Clear();
    if (!records_.empty()) {
        // A new load can leave fewer records than the index counts on, so it is brought back into
        // range before use.
        cursorIndex_ = ClampInt(cursorIndex_, 0, static_cast<int>(records_.size()) - 1);
        // A locked cursor reads the chosen minute, an unlocked one the latest. ShowCursorAt runs
        // in both cases, so the stored position follows the latest minute until the cursor is
        // locked.
        const MinuteRecord& r = IsLocked() ? records_[static_cast<size_t>(cursorIndex_)] : records_.back();
        ShowCursorAt(r);
        const std::string minute = MinuteText(r.time);
        const StockInfo* q = pageFrame_ ? pageFrame_->GetStock() : nullptr;
        if (q && description_) {
            const float ref = static_cast<float>(q->referencePrice);
            const int divisor = q->volumeDivisor > 0 ? q->volumeDivisor : 1;
            description_->Document.Add(StringPreset::GetString(
                StringId::kMinuteLine, minute, FormatPriceChange(ref, r.close, true, true, true, false),
                FormatPriceChange(ref, r.averagePrice, false, false, true, false), FormatLots(r.volume, divisor)));
            description_->Document.Add("<br>");
            description_->Document.Add(StringPreset::GetString(
                StringId::kDayLine, FormatPriceChange(ref, static_cast<float>(q->DayOpen()), false, false, true, false),
                FormatPriceChange(ref, static_cast<float>(q->dayHigh), false, false, true, false),
                FormatPriceChange(ref, static_cast<float>(q->dayLow), false, false, true, false),
                FormatLots(q->totalVolume, divisor)));
        }
        // While the cursor is locked, the ladder's details follow it by the time of day, the text
        // from index 11 on.
        if (IsLocked() && r.time.size() > 11)
            if (FivePriceViewUI* five = GetFivePrice())
                five->ScrollDetailsTo(r.time.substr(11));
    }
    if (description_)
        description_->LoadDocument();
}

// ---- drawing ----

// The price range of a redraw: what the minutes in view span, then the
// automatic range and the axis labels made from it.
struct CustomRealtimeChartUI::RangeScan {
    // The start values are the wrong way round on purpose: while high is below low no minute has
    // been taken in, and AutoRange and Redraw test for exactly that.
    double low = 999999.0, high = 0.0;
    int maxVolume = 0;
    // The lowest close among the minutes with signal 0 and the highest among those with signal 1.
    // They mean something just when the flag beside them is set.
    double sign0Close = 0.0, sign1Close = 0.0;
    bool hasSign0 = false, hasSign1 = false;

    // The minutes in view: their range, largest volume, highest and lowest
    // minute and the signs' extreme closes.
    void Scan(CustomRealtimeChartUI& ui);
    // The automatic top and bottom; returns the top with the signs' room
    // but before the marks', which chooses the axis format.
    double AutoRange(CustomRealtimeChartUI& ui) const;
    // The grid's price labels from the top down, then the open's box;
    // axisHigh chooses the plain stocks' format.
    static void PriceLabels(CustomRealtimeChartUI& ui, double axisHigh);
    static void OpenLabel(CustomRealtimeChartUI& ui, double span);
};

void CustomRealtimeChartUI::RangeScan::Scan(CustomRealtimeChartUI& ui)
{
    const float w = static_cast<float>(ui.GetViewportWidth());
    double highest = 0.0, lowest = 0.0;
    bool anyVisible = false;
    for (size_t i = 0; i < ui.records_.size(); ++i) {
        const MinuteRecord& r = ui.records_[i];
        const float x = ui.RecordX(r);
        // Minutes outside the panel do not count, so a zoomed chart is scaled to what it shows.
        // When none is in view, the two indices keep their earlier values.
        if (x < 0.0f || x > w)
            continue;
        low = std::min(low, static_cast<double>(r.low));
        high = std::max(high, static_cast<double>(r.high));
        // An average of 0 means that there is none; taken in, it would pull the low down to 0 and
        // flatten the line.
        if (r.averagePrice > 0.0f) {
            low = std::min(low, static_cast<double>(r.averagePrice));
            high = std::max(high, static_cast<double>(r.averagePrice));
        }
        maxVolume = std::max(maxVolume, r.volume);
        // The strict comparison keeps the earliest of several equal highs, and the test for lows
        // below does the same. The flag lets the first minute in view set both.
        if (!anyVisible || r.high > highest) {
            highest = r.high;
            ui.highestIndex_ = static_cast<int>(i);
        }
        if (!anyVisible || r.low < lowest) {
            lowest = r.low;
            ui.lowestIndex_ = static_cast<int>(i);
        }
        anyVisible = true;
        if (r.signal == 0 && (!hasSign0 || r.close < sign0Close)) {
            sign0Close = r.close;
            hasSign0 = true;
        }
        if (r.signal == 1 && (!hasSign1 || r.close > sign1Close)) {
            sign1Close = r.close;
            hasSign1 = true;
        }
    }
}

double CustomRealtimeChartUI::RangeScan::AutoRange(CustomRealtimeChartUI& ui) const
{
    // With nothing in view the limits become the automatic range, so the two ranges of ApplyMode
    // are the same.
    if (high < low) {
        ui.autoTop_ = ui.limitUp_;
        ui.autoBottom_ = ui.limitDown_;
        return high;
    }
    const double ref = ui.referencePrice_;
    double highPrime = high;
    double lowPrime = low;
    // Once more than three times the smallest count of minutes is in view, the range lies evenly
    // about the reference: with reference 100, low 97 and high 105 it becomes 105 to 95. A single
    // price takes this way too, as it has no height of its own to widen.
    if (ui.GetMinVisible() * 3 < ui.visibleCount_ || high == low) {
        const double d = std::max(std::fabs(low - ref), std::fabs(high - ref));
        highPrime = ref + d;
        lowPrime = ref - d;
    } else if (ui.limitUp_ <= ui.limitDown_) {
        // A tenth is added above and a fifth below, the latter measured from the widened top: 110
        // and 100 become 111 and 100 - 0.2 * 11 = 97.8. The next branch does the same but keeps
        // both ends within the limits.
        highPrime = high + 0.1 * (high - low);
        lowPrime = low - 0.2 * (highPrime - low);
    } else {
        highPrime = std::min(std::max(high + 0.1 * (high - low), ui.limitDown_), ui.limitUp_);
        lowPrime = std::min(std::max(low - 0.2 * (highPrime - low), ui.limitDown_), ui.limitUp_);
    }
    const Control* chart = ui.chartPanel_;
    const double h = chart && chart->Height > 0 ? chart->Height : 0.0;
    if (!(h > 0.0)) {
        ui.autoTop_ = highPrime;
        ui.autoBottom_ = lowPrime;
        return highPrime;
    }
    // The badge's height as a price: a label 20 high on a chart of 200 with a span of 10 takes up
    // 1.0. Without a chart height this cannot be worked out, hence the return above.
    const double s = (ui.signLabel_ ? ui.signLabel_->Height : 0) * (highPrime - lowPrime) / h;
    double top = highPrime;
    double bottom = lowPrime;
    if (hasSign1)
        top = std::max(top, sign1Close + s);
    if (hasSign0)
        bottom = std::min(bottom, sign0Close - s);
    // Room for the tags of the highest and lowest minute, added after the signs' room. The value
    // returned leaves it out, so it has no part in the choice of the number format.
    const double m = (ui.markLabel_ ? ui.markLabel_->Height : 0) * (top - bottom) / h;
    ui.autoTop_ = top + m;
    ui.autoBottom_ = bottom - m;
    return top;
}

void CustomRealtimeChartUI::RangeScan::PriceLabels(CustomRealtimeChartUI& ui, double axisHigh)
{
    const double span = ui.topPrice_ - ui.bottomPrice_;
    if (!(span > 0.0 && std::isfinite(span)))
        return;
    ui.priceLabels_.clear();
    ui.priceFormat_ = "%.02f";
    if (ui.pageFrame_ && ui.pageFrame_->IsSelectedPlainStock()) {
        std::string format;
        ChooseAxisFormat(static_cast<float>(axisHigh), format);
        if (!format.empty())
            ui.priceFormat_ = format;
    }
    // Ten steps give eleven labels, with both ends of the range among them.
    const double step = span / 10.0;
    for (int i = 0; i <= 10; ++i) {
        AxisLabel label;
        label.text = FormatPrice(ui.priceFormat_, ui.topPrice_ - i * step);
        // In a narrow range neighbouring steps can round to the same text; the repeats are
        // dropped. A span of 0.05 with two decimals has steps of 0.005, so some texts would come
        // twice.
        if (!ui.priceLabels_.empty() && ui.priceLabels_.back().text == label.text)
            continue;
        // The position comes from the printed text, not from the exact step, so that the line lies
        // at the price it is labelled with: a step at 10.046 printed as "10.05" is drawn at 10.05.
        const double value = std::atof(label.text.c_str());
        label.position = static_cast<float>((ui.topPrice_ - value) / span);
        label.gridLine = true;
        // The order decides when prices coincide: the reference comes before the limits. A box
        // colour also makes PaintPriceColumn treat the label as a box, which is moved to a free
        // place rather than hidden under another.
        if (NearlyEqual(value, ui.referencePrice_)) {
            label.textColor = kWhite;
            label.boxColor = kReferenceBox;
        } else if (NearlyEqual(value, ui.limitUp_)) {
            label.textColor = kWhite;
            label.boxColor = kRiseDec3;
        } else if (NearlyEqual(value, ui.limitDown_)) {
            label.textColor = kWhite;
            label.boxColor = kFallDec3;
        } else {
            label.textColor = value <= ui.referencePrice_ ? kFallDec3 : kRiseDec3;
        }
        ui.priceLabels_.push_back(std::move(label));
    }
    OpenLabel(ui, span);
}

void CustomRealtimeChartUI::RangeScan::OpenLabel(CustomRealtimeChartUI& ui, double span)
{
    const StockInfo* q = ui.pageFrame_ ? ui.pageFrame_->GetStock() : nullptr;
    if (!q)
        return;
    AxisLabel open;
    open.text = FormatPrice(ui.priceFormat_, q->DayOpen());
    const double value = std::atof(open.text.c_str());
    open.position = static_cast<float>((ui.topPrice_ - value) / span);
    open.textColor = kWhite;
    open.boxColor = kOpenBox;
    // An open outside the range gets no label. It is added after the grid's labels, so in a
    // crowded column it gives way before their boxes do.
    if (open.position >= 0.0f && open.position <= 1.0f)
        ui.priceLabels_.push_back(std::move(open));
}

void CustomRealtimeChartUI::Redraw()
{
    if (records_.empty()) {
        priceLabels_.clear();
        return;
    }
    // The view is settled before the scan, because the scan asks RecordX which minutes lie inside
    // the panel.
    SetVisibleCount(visibleCount_, false);
    RangeScan scan;
    scan.Scan(*this);
    // Taken before ExtendPriceRange is handed the range. If the range is empty afterwards, this
    // figure chooses the axis format in place of the automatic top.
    const double visibleHigh = scan.high;
    ExtendPriceRange(scan.low, scan.high);
    // Each step feeds the next: AutoRange sets the automatic ends, ApplyMode chooses between them
    // and the limits, and the labels are made for the ends chosen.
    const double highPrime = scan.AutoRange(*this);
    ApplyMode();
    RangeScan::PriceLabels(*this, scan.high < scan.low ? visibleHigh : highPrime);
    // Rounded up to a multiple of ten: 1234 plus 9 is 1243, a tenth of that is cut to 124, and the
    // scale is 1240. The sum is made in double so that the 9 cannot overflow an int.
    volumeScale_ = scan.maxVolume > 0 ? ClampToInt((static_cast<double>(scan.maxVolume) + 9.0) / 10.0) * 10 : 0;
}

// One paint of the chart panel: where the panel and the reference line lie,
// then the minutes (candles, or a line coloured against the reference over
// a shaded area, and their sign badges), then the halo, the marks and the
// cursor.
struct CustomRealtimeChartUI::ChartPaint {
    CustomRealtimeChartUI& ui;
    Control* panel;
    float left, top, W, H;
    float refY = 0.0f;
    int bodyWidth = 0;
    int signSide = 0;
    bool candles = false;
    // The vertices of one triangle strip, in pairs from left to right. Minute, LineTo and Shade
    // all append to it, so the order of their calls shapes the area.
    std::vector<ColoredVertex> area;
    // The badges painted so far, in page coordinates. Marks hands them on so that the highest and
    // lowest tags can keep clear of them.
    std::vector<ShapeRect> signs;
    bool havePrevious = false;
    // The previous point, relative to the panel; valid once havePrevious is set.
    float px = 0.0f, py = 0.0f;

    ChartPaint(CustomRealtimeChartUI& owner, Control* target)
        : ui(owner),
          panel(target),
          left(static_cast<float>(target->Left)),
          top(static_cast<float>(target->Top)),
          W(static_cast<float>(target->Width)),
          H(static_cast<float>(target->Height))
    {
    }

    void Axes();
    void HourTicks();
    void LayOutSeries();
    void Series();
    void Minute(const MinuteRecord& r);
    void LineTo(float x, float y, double close);
    void Segment(float x1, float y1, float x2, float y2, bool onReference);
    void Shade(float x, float y);
    void Sign(const MinuteRecord& r, float x);
    void Halo();
    void Marks();
    void Cursor();
};

// The price grid, the price column and the hour ticks with their times.
void CustomRealtimeChartUI::ChartPaint::Axes()
{
    for (const AxisLabel& label : ui.priceLabels_) {
        if (label.text.empty() || !label.gridLine)
            continue;
        const float y = H * label.position;
        SetDrawColor(&kFaintGrid);
        DrawLine(left, top + y, left + W, top + y, 1.0f);
    }
    ui.PaintPriceColumn(panel);
    HourTicks();
}

void CustomRealtimeChartUI::ChartPaint::HourTicks()
{
    Label* const date = ui.dateLabel_;
    for (const AxisLabel& tick : ui.hourTicks_) {
        // Uses the same scroll offset as RecordX, so the ticks move with the minutes: a share of
        // 0.5 of a content width of 600, scrolled by -100, lies at 200.
        const float x = tick.position * ui.contentWidth_ + ui.scrollOffset_;
        if (x < 0.0f || x > W)
            continue;
        SetDrawColor(&kGrid);
        DrawLine(left + x, top, left + x, top + H, 1.0f);
        if (date) {
            const float width = static_cast<float>(date->Width);
            // The time is centred on its tick. It may hang over the left edge by half its width
            // but stays inside the right one: 40 wide on a panel of 300, it starts at -20 for a
            // tick at 0 and at 260 for one at 300.
            const float labelX = std::min(std::max(x - width / 2.0f, -width / 2.0f), W - width);
            // The locked cursor's time box is painted over the times last:
            // a time under it is left out rather than read through it.
            const int labelLeft = ClampToInt(static_cast<double>(left + labelX));
            if (ui.CursorTimeBoxMeets(panel, labelLeft, labelLeft + date->Width))
                continue;
            date->Caption = tick.text;
            // The two numbers are shifts from where the control stands, so its own position is
            // subtracted from the place wanted.
            PaintControlMoved(date, labelLeft - date->Left,
                              panel->Top + panel->Height - date->Top);
        }
    }
}

void CustomRealtimeChartUI::ChartPaint::LayOutSeries()
{
    // The body takes half of the minute's width and the badge one and a half bodies, but no less
    // than signSize_: with minutes 20 wide the body is 10, and the badge 15 or signSize_ if that
    // is larger.
    bodyWidth = ClampToInt(std::trunc(static_cast<double>(ui.itemWidth_) * 0.5));
    signSide = std::max(ClampToInt(std::trunc(1.5 * bodyWidth)), ui.signSize_);
    // Candles are drawn at the closest zoom, where the count in view is the smallest allowed; at
    // the other zooms it is the line.
    candles = ui.GetMinVisible() == ui.visibleCount_;
    refY = ui.PriceY(ui.referencePrice_, H);
    // A minute adds two vertices to the strip, and two more where the line crosses the reference.
    area.reserve(ui.records_.size() * 4);
}

void CustomRealtimeChartUI::ChartPaint::Series()
{
    // A record without a positive close is passed over, and the line joins its neighbours
    // directly.
    for (const MinuteRecord& r : ui.records_)
        if (r.close > 0.0f)
            Minute(r);
    if (!area.empty())
        DrawColoredArrays(area.data(), static_cast<int>(area.size()), GL_TRIANGLE_STRIP);
}

void CustomRealtimeChartUI::ChartPaint::Minute(const MinuteRecord& r)
{
    const float x = ui.RecordX(r);
    const float y = ui.PriceY(r.close, H);
    if (candles) {
        DrawCandle(panel, x, static_cast<float>(bodyWidth), r.open, r.high, r.low, r.close,
                   static_cast<float>(ui.topPrice_), static_cast<float>(ui.bottomPrice_), 0.0f, 0.0f, H);
    } else {
        // The line comes before the shade: at a crossing LineTo adds vertices that have to stand
        // in the strip between the pairs of the two minutes.
        if (havePrevious)
            LineTo(x, y, r.close);
        Shade(x, y);
    }
    // Updated after LineTo, which still needs the point before this one.
    px = x;
    py = y;
    havePrevious = true;
    if ((r.signal == 0 || r.signal == 1) && ui.signLabel_)
        Sign(r, x);
}

// The line from the previous minute, split where it crosses the reference.
void CustomRealtimeChartUI::ChartPaint::LineTo(float x, float y, double close)
{
    // A point exactly on the reference is no crossing, since the line then touches it without
    // needing a split.
    const bool crosses = (py < refY && y > refY) || (py > refY && y < refY);
    if (crosses && y != py) {
        // The share of the way at which the line meets the reference: from 80 to 120 with the
        // reference at 100 it is 20 / 40 = 0.5.
        const float t = (refY - py) / (y - py);
        const float cx = px + (x - px) * t;
        Segment(px, py, cx, refY, false);
        SetDrawColor(y < refY ? &kRiseDec3 : &kFallDec3);
        DrawLine(left + cx, top + refY, left + x, top + y, 1.0f);
        // Both vertices are clear and lie on the same spot, so the area narrows to nothing at the
        // crossing and opens again on the other side within the same strip.
        area.push_back(MakeColoredVertex(left + cx, top + refY, WithAlpha(kRise, 0.0f)));
        area.push_back(MakeColoredVertex(left + cx, top + refY, WithAlpha(kFall, 0.0f)));
    } else if (NearlyEqual(close, ui.referencePrice_)) {
        // A close at the reference has no side of its own: the line takes the colour of the side
        // it comes from, or white when it was already on the reference.
        const Color c = py > refY ? kFallDec3 : (py < refY ? kRiseDec3 : kWhite);
        SetDrawColor(&c);
        DrawLine(left + px, top + py, left + x, top + y, 1.0f);
    } else {
        Segment(px, py, x, y, false);
    }
}

void CustomRealtimeChartUI::ChartPaint::Segment(float x1, float y1, float x2, float y2, bool onReference)
{
    Color c = y2 < refY || (onReference && y1 < refY) ? kRiseDec3 : kFallDec3;
    if (onReference && y1 == refY)
        c = kWhite;
    SetDrawColor(&c);
    DrawLine(left + x1, top + y1, left + x2, top + y2, 1.0f);
}

// The area between the line and the reference, fading towards it.
void CustomRealtimeChartUI::ChartPaint::Shade(float x, float y)
{
    const bool above = y < refY;
    float alpha = 0.0f;
    // The strength grows with the distance from the reference and reaches 127 of 255 at the
    // panel's edge: with the reference at 100, a point at 50 gets 63.5. The tests keep a reference
    // on the very edge from dividing by 0.
    if (above && refY > 0.0f)
        alpha = 127.0f * (refY - y) / refY;
    else if (!above && H - refY > 0.0f)
        alpha = 127.0f * (y - refY) / (H - refY);
    area.push_back(MakeColoredVertex(left + x, top + y, WithAlpha(above ? kRise : kFall, alpha / 255.0f)));
    area.push_back(MakeColoredVertex(left + x, top + refY, WithAlpha(above ? kRise : kFall, 0.0f)));
}

// A sign badge under the minute's low (0) or over its high (1).
void CustomRealtimeChartUI::ChartPaint::Sign(const MinuteRecord& r, float x)
{
    Label* const sign = ui.signLabel_;
    // The label keeps this size after painting, and the next AutoRange reads its height as the
    // room a badge needs.
    sign->Width = signSide;
    sign->Height = signSide;
    const int sx = ClampToInt(static_cast<double>(left + x) - signSide / 2.0);
    // For signal 0 the badge's top edge is at the low, for signal 1 its bottom edge is at the
    // high, so that it does not cover the candle.
    const int sy = r.signal == 0 ? ClampToInt(static_cast<double>(top + ui.PriceY(r.low, H)))
                                 : ClampToInt(static_cast<double>(top + ui.PriceY(r.high, H))) - signSide;
    PaintSignalSign(*sign, r.signal, sx, sy);
    signs.push_back(ShapeRect(sx, sy, sx + signSide, sy + signSide));
}

// The halo over the latest minute while the session runs.
void CustomRealtimeChartUI::ChartPaint::Halo()
{
    // Needs at least one record; PaintChart returns before this on an empty day.
    const MinuteRecord& last = ui.records_.back();
    const float lastX = ui.RecordX(last);
    const Control* shine = ui.shinePanel_;
    // The halo shows while the clock is within the session, the latest minute lies more than 60
    // seconds before the session's end, and at least part of the halo reaches into the panel.
    if (!shine || !IsClockAtOrAfter(ui.startHour_, ui.startMinute_) || !IsClockAtOrBefore(ui.endHour_, ui.endMinute_) ||
        !(last.seconds < ui.sessionSeconds_ - 60) || !(lastX >= -shine->Width / 2.0f) || !(lastX <= W + shine->Width / 2.0f))
        return;
    const float lastY = ui.PriceY(last.close, H);
    // Folds the two-second phase into a rise and a fall: 0.25 gives 0.25, 1.0 gives 1 and 1.5
    // gives 0.5.
    const float a = ui.blinkPhase_ >= 1.0f ? 2.0f - ui.blinkPhase_ : ui.blinkPhase_;
    const Color c = last.close > ui.referencePrice_ ? kRiseDec3 : (last.close < ui.referencePrice_ ? kFallDec3 : kWhite);
    const Color halo = WithAlpha(c, a);
    SetDrawColor(&halo);
    FillRect(left + lastX - shine->Width / 2.0f, top + lastY - shine->Height / 2.0f, static_cast<float>(shine->Width),
             static_cast<float>(shine->Height));
    if (const Control* centrePanel = ui.shineCenterPanel_) {
        // The centre swings between half and full strength, so it stays visible when the halo has
        // faded out.
        const Color centre = WithAlpha(kWhite, 0.5f + 0.5f * a);
        SetDrawColor(&centre);
        FillRect(left + lastX - centrePanel->Width / 2.0f, top + lastY - centrePanel->Height / 2.0f,
                 static_cast<float>(centrePanel->Width), static_cast<float>(centrePanel->Height));
    }
}

// The subclass's price overlay, the highest and lowest marks clear of the
// signs, and the reference lines.
void CustomRealtimeChartUI::ChartPaint::Marks()
{
    ui.DrawPriceOverlay(panel);
    const int count = static_cast<int>(ui.records_.size());
    // A scan that saw no minute leaves the indices as they were, so they are checked against the
    // present count before use.
    if (ui.highestIndex_ >= 0 && ui.highestIndex_ < count)
        ui.PaintMarkLabel(ui.records_[static_cast<size_t>(ui.highestIndex_)], true, signs);
    if (ui.lowestIndex_ >= 0 && ui.lowestIndex_ < count)
        ui.PaintMarkLabel(ui.records_[static_cast<size_t>(ui.lowestIndex_)], false, signs);
    ui.DrawReferenceLines(panel);
}

// The locked cursor's cross and its time and price boxes beside the panel.
void CustomRealtimeChartUI::ChartPaint::Cursor()
{
    if (!ui.IsLocked() || ui.cursorPixelX_ < 0 || ui.cursorPixelY_ < 0)
        return;
    const float cx = static_cast<float>(ui.cursorPixelX_);
    const float cy = static_cast<float>(ui.cursorPixelY_);
    SetDrawColor(&kWhite);
    DrawLine(left + cx, top, left + cx, top + H, 1.0f);
    DrawLine(left, top + cy, left + W, top + cy, 1.0f);
    auto centreX = [&](Control* c, int y) {
        if (!c)
            return;
        // Centred on the cursor but held inside the panel's width. CursorTimeBoxMeets repeats this
        // sum, and the two have to agree or an hour label would be left out at the wrong place.
        const float l = std::min(std::max(cx - c->Width / 2.0f, 0.0f), W - c->Width);
        PaintControlMoved(c, ClampToInt(static_cast<double>(left + l)) - c->Left, y - c->Top);
    };
    const int below = panel->Top + panel->Height;
    centreX(ui.xPanel_, below);
    // The text's lower edge is level with that of its box; without a box it ends at the panel's
    // lower edge.
    if (ui.xLabel_)
        centreX(ui.xLabel_, below + (ui.xPanel_ ? ui.xPanel_->Height : 0) - ui.xLabel_->Height);
    for (Control* c : {ui.yPanel_, static_cast<Control*>(ui.yLabel_)})
        if (c)
            PaintControlMoved(c, 0, ClampToInt(static_cast<double>(top + cy) - c->Height / 2.0) - c->Top);
}

void CustomRealtimeChartUI::PaintChart(Control*)
{
    Control* panel = chartPanel_;
    if (!panel)
        return;
    ChartPaint paint(*this, panel);
    // Axis and time labels reach outside the panel: no clip until the series.
    panel->GetCanvas().SetClipRect(nullptr);
    paint.Axes();
    if (records_.empty()) {
        PaintNoDataOver(panel);
        return;
    }
    const double span = topPrice_ - bottomPrice_;
    // No volume, or a range of no height (no limits on a flat day): nothing
    // to place the line by.
    if (volumeScale_ == 0 || !(span > 0.0) || !std::isfinite(span))
        return;
    // The canvas's clip is in the panel's own pixels.
    const ShapeRect clip(0, 0, panel->Width, panel->Height);
    // Set after the axes and before the series, so that lines running to minutes outside the view
    // end at the panel's edge.
    panel->GetCanvas().SetClipRect(&clip);
    // Sets the body width, the badge size and the reference row, which the series and the shade
    // read.
    paint.LayOutSeries();
    paint.Series();
    paint.Halo();
    paint.Marks();
    // The cursor's time sits below the panel.
    panel->GetCanvas().SetClipRect(nullptr);
    paint.Cursor();
}

void CustomRealtimeChartUI::PaintNoDataOver(const Control* area) { PaintControlOver(noDataLabel_, area); }

const CustomRealtimeChartUI::MinuteRecord* CustomRealtimeChartUI::ReadOutRecord() const
{
    if (records_.empty())
        return nullptr;
    if (!IsLocked())
        return &records_.back();
    // Picks the same minute as UpdateCursorInfo but leaves cursorIndex_ alone. The pointer leads
    // into records_ and is good until the records change.
    return &records_[static_cast<size_t>(ClampInt(cursorIndex_, 0, static_cast<int>(records_.size()) - 1))];
}

const CustomRealtimeChartUI::MinuteRecord* CustomRealtimeChartUI::HeaviestUpTo(const MinuteRecord& record) const
{
    const MinuteRecord* heaviest = nullptr;
    for (const MinuteRecord& m : records_) {
        // The records are in time order, so the first later one ends the search.
        if (m.seconds > record.seconds)
            break;
        // The strict comparison keeps the earliest of equal volumes. If no minute up to the record
        // has any volume, the result stays null.
        if (m.volume > 0 && (!heaviest || m.volume > heaviest->volume))
            heaviest = &m;
    }
    return heaviest;
}

// Passes the chart's present range and an empty text to the free function of the same name. The
// leading colons are needed, since the plain name would find this method instead.
void CustomRealtimeChartUI::DrawPriceLevel(Control* panel, double value, const Color& colour, bool dashed)
{
    ::DrawPriceLevel(panel, nullptr, topPrice_, bottomPrice_, value, colour, std::string(), dashed, kTagText);
}

// Decides which entries of the price column are shown, and at which top relative to the panel.
// Boxes go first and may move to find a place; the plain figures then keep their rows, apart from
// being held inside the column, or are hidden. The entries keep their order in the vector, so the
// caller can match them by index.
void CustomRealtimeChartUI::LayOutPriceColumn(std::vector<ColumnEntry>& entries, int height, int rowHeight,
                                              const std::function<bool(int)>& taken)
{
    const int h = std::max(rowHeight, 0);
    // An entry may hang over the upper edge by half its height but has to end at the lower one. In
    // a panel too short for that, the two bounds fall together and one top remains.
    const int highest = -h / 2;
    const int lowest = std::max(highest, height - h);
    auto within = [&](int top) { return std::min(std::max(top, highest), lowest); };
    // Rows two entries share.
    auto shared = [h](int a, int b) { return std::min(a, b) + h - std::max(a, b); };

    // The rows a box may start on, cut where the page holds rows of its own:
    // runs of free tops, highest first.
    struct Run {
        int first;
        int last;
    };
    std::vector<Run> runs;
    // Each pixel row is asked about as a possible top, so taken has to answer for a whole entry
    // starting there, not for the row alone.
    for (int c = highest; c <= lowest; ++c) {
        if (taken && taken(c))
            continue;
        if (!runs.empty() && runs.back().last == c - 1)
            runs.back().last = c;
        else
            runs.push_back({c, c});
    }
    // The boxes in price order: the higher price (the smaller top) above, a
    // tie in the order given.
    std::vector<size_t> order;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].boxed && entries[i].shown)
            order.push_back(i);
    // The tops are compared after being held inside the column, so entries beyond the same edge
    // count as ties and stay in the order given.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return within(entries[a].top) < within(entries[b].top); });
    // Each box goes to the run that holds the top it wants, else to the
    // nearest run (upwards first at equal distance); as the wanted tops
    // rise, so do their runs, and the order holds across runs.
    std::vector<std::vector<size_t>> inRun(runs.size());
    for (size_t i : order) {
        if (runs.empty()) {
            entries[i].shown = false;
            continue;
        }
        const int wanted = within(entries[i].top);
        size_t best = 0;
        int bestDistance = INT_MAX;
        for (size_t r = 0; r < runs.size(); ++r) {
            const int d = wanted < runs[r].first ? runs[r].first - wanted
                                                 : (wanted > runs[r].last ? wanted - runs[r].last : 0);
            if (d < bestDistance) {
                best = r;
                bestDistance = d;
            }
        }
        inRun[best].push_back(i);
    }
    std::vector<int> boxes;
    int below = INT_MIN;  // the first top clear of the boxes placed so far
    for (size_t r = 0; r < runs.size(); ++r) {
        std::vector<size_t>& run = inRun[r];
        // A box reaches h rows below its top, so one at the end of the run above can cover the
        // first tops of this one.
        const int first = below == INT_MIN ? runs[r].first : std::max(runs[r].first, below);
        const int last = runs[r].last;
        // Tops from 10 to 50 with boxes 20 high hold 40 / 20 + 1 = 3, at 10, 30 and 50. A height
        // of 0 sets no bound.
        const int64_t room = last < first ? 0 : (h > 0 ? (static_cast<int64_t>(last) - first) / h + 1 : INT_MAX);
        // More boxes than the run holds: the ones given last are left out.
        while (static_cast<int64_t>(run.size()) > room) {
            // The run holds indices into entries, so the largest is the entry given last.
            const auto latest = std::max_element(run.begin(), run.end());
            entries[*latest].shown = false;
            run.erase(latest);
        }
        if (run.empty())
            continue;
        // Box k stands k rows under the first: with u(k) = top(k) - k * h the
        // order asks that u never falls. The u nearest the wanted ones (least
        // squares) pools each run of boxes that would cover one another at
        // their mean, so a crowd spreads both ways about its prices; held
        // within the run, the column keeps the order and none covers another.
        struct Pool {
            double sum;
            int count;
            double Mean() const { return sum / count; }
        };
        std::vector<Pool> pools;
        for (size_t k = 0; k < run.size(); ++k) {
            // With boxes 20 high and wanted tops of 100, 105 and 108, the values are 100, 85 and
            // 68. Each falls below the mean before it, so all three join one pool with a mean of
            // 84.3, and the boxes land at 84, 104 and 124.
            pools.push_back({static_cast<double>(within(entries[run[k]].top)) - static_cast<double>(k) * h, 1});
            while (pools.size() > 1 && pools[pools.size() - 2].Mean() > pools.back().Mean()) {
                pools[pools.size() - 2].sum += pools.back().sum;
                pools[pools.size() - 2].count += pools.back().count;
                pools.pop_back();
            }
        }
        // The largest start that still lets the last box begin on the run's last top: with 110,
        // three boxes and a height of 20 it is 70, for tops of 70, 90 and 110.
        const double lowestU = static_cast<double>(last) - static_cast<double>(run.size() - 1) * h;
        size_t k = 0;
        for (const Pool& pool : pools) {
            const double u = std::min(std::max(pool.Mean(), static_cast<double>(first)), lowestU);
            // Rounded once for the whole pool, which keeps its boxes exactly h apart.
            const int top = static_cast<int>(std::floor(u + 0.5));
            for (int n = 0; n < pool.count; ++n, ++k) {
                ColumnEntry& e = entries[run[k]];
                e.top = top + static_cast<int>(k) * h;
                boxes.push_back(e.top);
            }
        }
        below = boxes.back() + h;
    }

    // A box hides what it covers of a figure; figures touching by a pixel
    // or two still read, their rows' outer pixels being blank.
    std::vector<int> figures;
    auto place = [&](ColumnEntry& e) {
        // A figure is not moved to a free place, since it has to stand beside its grid line. With
        // rows 14 high, two figures 12 apart share 2 rows and both stay; at 11 apart the later one
        // is hidden.
        e.top = within(e.top);
        auto underBox = [&](int b) { return shared(e.top, b) > 0; };
        auto meets = [&](int other) { return shared(e.top, other) > 2; };
        if (std::any_of(boxes.begin(), boxes.end(), underBox) || std::any_of(figures.begin(), figures.end(), meets) ||
            (taken && taken(e.top))) {
            e.shown = false;
            return;
        }
        figures.push_back(e.top);
    };
    // The lowest figure is held inside the lower edge and can come close to the one above it. It
    // is placed first, so that the neighbour gives way and the bottom of the scale keeps its
    // price.
    ColumnEntry* lowestFigure = nullptr;
    for (ColumnEntry& e : entries)
        if (!e.boxed && e.shown && (!lowestFigure || e.top > lowestFigure->top))
            lowestFigure = &e;
    if (lowestFigure)
        place(*lowestFigure);
    for (ColumnEntry& e : entries)
        if (!e.boxed && e.shown && &e != lowestFigure)
            place(e);
}

bool CustomRealtimeChartUI::CursorPriceBoxMeets(const Control* panel, int top, int bottom) const
{
    if (!IsLocked() || cursorPixelX_ < 0 || cursorPixelY_ < 0)
        return false;
    for (const Control* c : {static_cast<const Control*>(yPanel_), static_cast<const Control*>(yLabel_)}) {
        if (!c)
            continue;
        // The same sum as in ChartPaint::Cursor, which paints the boxes; a change to one has to be
        // made in the other. The rows passed in are in page coordinates, with the bottom one not
        // included.
        const int boxTop = ClampToInt(static_cast<double>(panel->Top) + cursorPixelY_ - c->Height / 2.0);
        if (boxTop < bottom && boxTop + c->Height > top)
            return true;
    }
    return false;
}

bool CustomRealtimeChartUI::CursorTimeBoxMeets(const Control* panel, int left, int right) const
{
    if (!IsLocked() || cursorPixelX_ < 0 || cursorPixelY_ < 0)
        return false;
    for (const Control* c : {static_cast<const Control*>(xPanel_), static_cast<const Control*>(xLabel_)}) {
        if (!c)
            continue;
        const float cx = static_cast<float>(cursorPixelX_);
        const float W = static_cast<float>(panel->Width);
        // Has to hold the box inside the panel just as centreX does when it paints it; near the
        // sides the box is no longer centred on the cursor.
        const int boxLeft = panel->Left + ClampToInt(static_cast<double>(std::min(std::max(cx - c->Width / 2.0f, 0.0f), W - c->Width)));
        if (boxLeft < right && boxLeft + c->Width > left)
            return true;
    }
    return false;
}

void CustomRealtimeChartUI::PaintPriceColumn(Control* panel)
{
    if (!panel || !numLabel_)
        return;
    const int H = panel->Height;
    const int h = numLabel_->Height;
    struct Row {
        // Points into priceLabels_ or tags, so neither may change while the rows are in use. The
        // tags are collected completely before the first pointer to one is taken.
        const std::string* text;
        Color textColor;
        Color box;
    };
    std::vector<Row> rows;
    std::vector<ColumnEntry> entries;
    for (const AxisLabel& label : priceLabels_) {
        if (label.text.empty())
            continue;
        ColumnEntry e;
        // Centres the entry on its price: at half of a panel 200 high, a label 14 high starts at
        // 93.
        e.top = ClampToInt(static_cast<double>(H * label.position) - h / 2.0);
        // A box colour that is not fully clear marks the label as a box.
        e.boxed = label.boxColor.a > 0.0f;
        entries.push_back(e);
        rows.push_back({&label.text, label.textColor, label.boxColor});
    }
    std::vector<PriceTag> tags;
    const double span = topPrice_ - bottomPrice_;
    if (span > 0.0 && std::isfinite(span))
        CollectPriceTags(tags);
    for (const PriceTag& tag : tags) {
        // A level off the displayed range shows its tag on the chart's edge.
        const int y = ClampToInt(std::trunc((topPrice_ - tag.value) * H / span));
        ColumnEntry e;
        e.top = std::max(0, std::min(y, H)) - h / 2;
        e.boxed = true;
        // entries and rows grow together, so one index serves both after the layout.
        entries.push_back(e);
        rows.push_back({&tag.text, tag.textColor, tag.box});
    }
    // Anything a page paints over the column of its own keeps its rows, and
    // the locked cursor's price box, painted over the column last, keeps
    // the rows under it clear too, so that no figure reads through it; the
    // rows are asked for with the pixels that may touch.
    constexpr int kTouch = 2;
    // The layout works with tops relative to the panel while both tests take page coordinates, so
    // the panel's top is added here.
    LayOutPriceColumn(entries, H, h, [&](int rowTop) {
        const int top = panel->Top + rowTop - kTouch;
        const int bottom = panel->Top + rowTop + h + kTouch;
        return CursorPriceBoxMeets(panel, top, bottom) || CoversPriceLabel(panel, top, bottom);
    });
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].shown)
            continue;
        const int labelTop = panel->Top + entries[i].top;
        if (entries[i].boxed) {
            SetDrawColor(&rows[i].box);
            FillRect(static_cast<float>(numLabel_->Left), static_cast<float>(labelTop),
                     static_cast<float>(numLabel_->Width), static_cast<float>(h));
        }
        // One label is painted again and again with a new text, colour and place. It is left with
        // the last text, which is why ClearData empties it.
        numLabel_->Caption = *rows[i].text;
        numLabel_->Font.textColor = rows[i].textColor;
        PaintControlMoved(numLabel_, 0, labelTop - numLabel_->Top);
    }
}

ShapeRect CustomRealtimeChartUI::PlaceMarkTag(int x, int y, int width, int height, bool high,
                                              const std::vector<ShapeRect>& signs, int panelWidth, int panelHeight)
{
    // A tag larger than the panel is put at 0, because the lower bound is applied last.
    const auto within = [](int v, int size, int extent) { return std::max(0, std::min(v, extent - size)); };
    int left = within(x - width / 2, width, panelWidth);
    int top = within(high ? y - height : y, height, panelHeight);
    // Each move clears one sign; a few signs in a row take a few moves.
    for (size_t pass = 0; pass <= signs.size(); ++pass) {
        const ShapeRect* met = nullptr;
        for (const ShapeRect& s : signs)
            if (Overlaps(ShapeRect(left, top, left + width, top + height), s)) {
                met = &s;
                break;
            }
        if (!met)
            break;
        // A high tag goes above the sign and a low one below it when there is room, otherwise to
        // the right and at last to the left. For a sign from (40, 0) to (60, 20) a high tag of 30
        // by 12 would need a top of -12, so on a panel 300 wide it moves to the right, to a left
        // edge of 60.
        const int over = met->top - height;
        const int under = met->bottom;
        if (high && over >= 0)
            top = over;
        else if (!high && under + height <= panelHeight)
            top = under;
        else if (met->right + width <= panelWidth)
            left = met->right;
        else
            left = within(met->left - width, width, panelWidth);
    }
    return ShapeRect(left, top, left + width, top + height);
}

void CustomRealtimeChartUI::PaintMarkLabel(const MinuteRecord& r, bool high, const std::vector<ShapeRect>& signs)
{
    // Used without a test, since PaintChart, from which this is reached, has already returned when
    // there is no panel.
    Control* panel = chartPanel_;
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    const float x = RecordX(r);
    if (x < 0.0f || x > W)
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float price = high ? r.high : r.low;
    const float y = PriceY(price, H);
    const Color& colour = high ? kRiseDec3 : kFallDec3;
    // The line chart shows just the closes, so a stroke joins the minute's close to its high or
    // low. A candle already shows that distance with its wick.
    if (GetMinVisible() != visibleCount_) {
        const Color line = PriceColor(static_cast<float>(referencePrice_), r.close);
        SetDrawColor(&line);
        DrawLine(left + x, top + PriceY(r.close, H), left + x, top + y, 1.0f);
    }
    if (!markLabel_)
        return;
    const int mw = markLabel_->Width;
    const int mh = markLabel_->Height;
    // The badges are stored in page coordinates, while PlaceMarkTag works relative to the panel.
    std::vector<ShapeRect> near;
    near.reserve(signs.size());
    for (const ShapeRect& s : signs)
        near.push_back(ShapeRect(s.left - panel->Left, s.top - panel->Top, s.right - panel->Left,
                                 s.bottom - panel->Top));
    const ShapeRect tag = PlaceMarkTag(ClampToInt(static_cast<double>(x)), ClampToInt(static_cast<double>(y)), mw,
                                       mh, high, near, panel->Width, panel->Height);
    const int lx = tag.left;
    const int ly = tag.top;
    const bool plain = pageFrame_ && pageFrame_->IsSelectedPlainStock();
    markLabel_->Caption = FormatPriceChange(price, price, false, false, false, plain);
    PaintControlMoved(markLabel_, panel->Left + lx - markLabel_->Left, panel->Top + ly - markLabel_->Top);
    SetDrawColor(&colour);
    DrawRectOutline(static_cast<float>(panel->Left + lx), static_cast<float>(panel->Top + ly), static_cast<float>(mw),
                    static_cast<float>(mh), 1.0f);
}

void CustomRealtimeChartUI::PaintVolume(Control*)
{
    Control* panel = volumePanel_;
    if (!panel || records_.empty() || volumeScale_ <= 0)
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    // Minutes wider than 4 pixels get bars, narrower ones a single line each. All the vertices go
    // to one call, so the choice is made once for the whole panel.
    const bool bars = itemWidth_ * 0.5f > 2.0f;
    std::vector<ColoredVertex> vertices;
    vertices.reserve(records_.size() * (bars ? 6 : 2));
    for (const MinuteRecord& r : records_) {
        const float x = RecordX(r);
        if (x < 0.0f || x > W + 0.5f)
            continue;
        // The largest volume comes close to the top and a volume of 0 lies on the bottom: with a
        // scale of 1240, a volume of 310 and a height of 100 the bar starts at 75.
        const float y = H * static_cast<float>(volumeScale_ - r.volume) / static_cast<float>(volumeScale_);
        if (bars) {
            // A quarter to each side makes the bar half as wide as the minute, the same share as a
            // candle's body, so the two line up.
            const float l = left + x - itemWidth_ / 4.0f;
            const float rr = left + x + itemWidth_ / 4.0f;
            AppendQuad(l, top + y, rr, top + H, kVolumeBlue, vertices);
        } else {
            vertices.push_back(MakeColoredVertex(left + x, top + y, kVolumeBlue));
            vertices.push_back(MakeColoredVertex(left + x, top + H, kVolumeBlue));
        }
    }
    if (bars)
        DrawColoredTriangles(vertices);
    else
        DrawColoredLines(vertices, 1.0f);
}

void CustomRealtimeChartUI::DrawAverageLine(Control* panel)
{
    if (!panel)
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    std::vector<float> points;
    SetDrawColor(&kWhite);
    bool started = false;
    float px = 0.0f, py = 0.0f;
    for (const MinuteRecord& r : records_) {
        const float x = RecordX(r);
        if (x < 0.0f || x > W)
            continue;
        // A minute without an average price (0) has no point: joining it
        // would drop the line to a price of 0, off the chart.
        if (!(r.averagePrice > 0.0f)) {
            // The next minute with an average begins a new piece, which leaves a gap in the line
            // here.
            started = false;
            continue;
        }
        const float y = PriceY(r.averagePrice, H);
        if (started) {
            // Each segment carries both of its ends, which is what lets one call draw a line with
            // gaps.
            points.insert(points.end(), {left + px, top + py, left + x, top + y});
        }
        started = true;
        px = x;
        py = y;
    }
    if (!points.empty())
        DrawLines(points, 1.0f);
}

void CustomRealtimeChartUI::CoverFivePriceArea(SchoolRealtimePanelUI* school)
{
    // The second value is the background panel's top, or 0 when the layout has no such panel.
    if (school && fivePricePanel_)
        school->CoverArea(*fivePricePanel_, bgPanel_ ? bgPanel_->Top : 0);
}

void CustomRealtimeChartUI::SelectSchoolSection(SchoolRealtimePanelUI* school, bool first)
{
    if (!school)
        return;
    // The section is chosen first and the ladder then fitted below it. Without a ladder or its
    // panel, just the section changes.
    school->SelectSection(first);
    FivePriceViewUI* five = fivePrice_.Get(*this);
    if (five && fivePricePanel_)
        school->FitBelow(*five, *fivePricePanel_, bgPanel_ ? bgPanel_->Top : 0);
}
