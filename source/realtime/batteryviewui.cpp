/*
 * Turns a stock's 5-minute K-bar text and the School's battery and code-table figures into bars,
 * and paints them as a close line, candles and volume columns. Update asks for fresh history on a
 * timer; events then lead to Rebuild, which fills bars_, has ComputeScales derive the price range,
 * volume scale and labels, and ends in UpdateCursor for the read-outs. The paint callbacks read
 * that shared state and change none of it, so whoever changes bars_ must run ComputeScales before
 * the next paint. The widgets come from the layout by name and may be null, hence the checks
 * before their use.
 */
#include "source/realtime/batteryviewui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/cslock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/klinebar.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace {

// Ticks 09:00 to 13:00 at whole hours; the half hour that ends the session gets no text.
constexpr int kHourTicks = 5;
constexpr float kSessionHours = 4.5f;

const Color kAverage5{0.878f, 0.878f, 0.0f, 1.0f};

// The result is cut to 63 characters by the buffer, so an extreme value cannot overrun it.
std::string FormatPrice(const std::string& format, double value)
{
    char text[64];
    // The format is one of ours ("%.0Nf"), never data.
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

// "HH:MM" of a bar's time text; empty for a text too short to hold it.
std::string MinuteText(const std::string& time)
{
    // The text is laid out as "2030/01/02 09:05:00": the hour starts at index 11 and five
    // characters give "09:05", so 16 is the least length that holds them.
    return time.size() >= 16 ? time.substr(11, 5) : std::string();
}

// An average of 0 means undefined, so zero, negative and NaN values read "-" instead of a price.
std::string AverageText(float value)
{
    return value > 0.0f ? StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<double>(value))
                        : std::string("-");
}

// The figures the School list holds for each time, the first item of a
// time winning, as one look-up per bar would find them.
struct Figures {
    int battery = 0;
    int codeTable = 0;
};

// Copies the figures into a map keyed by time, so that Rebuild can match them to bars without
// holding the list's lock. A null watch gives an empty map, which leaves the bars without figures.
std::unordered_map<std::string, Figures> ReadFigures(SchoolStomp::SubBatteryWatch* watch)
{
    std::unordered_map<std::string, Figures> figures;
    if (!watch)
        return figures;
    // Held from the count to the last Get, so the list cannot change between them under its own
    // lock.
    CS_Lock::Guard guard(watch->items.Lock());
    const int32_t count = watch->items.Count();
    figures.reserve(static_cast<size_t>(std::max(0, count)));
    for (int32_t i = 0; i < count; ++i) {
        RefPtr<SchoolStomp::BatteryWatchItem> item = watch->items.Get(static_cast<uint32_t>(i));
        // emplace leaves an existing key alone, which is what makes the first item of a time win;
        // assigning through operator[] would let the last one win.
        if (item)
            figures.emplace(item->time, Figures{item->battery, item->codeTable});
    }
    return figures;
}

}  // namespace

BatteryViewUI::BatteryViewUI(ViewPageframeUI* pageFrame) : pageFrame_(pageFrame)
{
    // The panels stretch with the page instead of keeping the design aspect.
    SetScaleLayout(false);
}

BatteryViewUI::~BatteryViewUI() = default;

// The new page shares this one's page frame pointer, which neither of them deletes.
std::unique_ptr<UI> BatteryViewUI::CreateInstance() const { return std::make_unique<BatteryViewUI>(pageFrame_); }

bool BatteryViewUI::IsLocked() const { return cursor_.IsUp(); }

bool BatteryViewUI::IsPlainStock() const { return pageFrame_ && pageFrame_->IsSelectedPlainStock(); }

// Scales seconds after the start to pixels. With a content width of 1626, one pixel is 10 seconds,
// so the 13:30 bar at 16200 s lands on x 1620, 6 pixels inside the edge.
float BatteryViewUI::BarX(const BatteryBar& bar) const
{
    return static_cast<float>(bar.seconds) * contentWidth_ / static_cast<float>(kScaleSeconds);
}

float BatteryViewUI::PriceY(float price, float h) const
{
    // The top price maps to 0 and the bottom price to h: with a range of 110 to 90 and h 200, a
    // price of 105 gives y 50.
    const float span = topPrice_ - bottomPrice_;
    // Written as a negated comparison so that a NaN span is caught along with zero and negative
    // ones; otherwise the division would yield an unusable coordinate.
    if (!(span > 0.0f) || !std::isfinite(span))
        return h / 2.0f;
    return (topPrice_ - price) * h / span;
}

void BatteryViewUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = BatteryViewUI;
    bgPanel_ = Bind("BgPanel");
    description_ = Bind<HTMLViewer>("Description");
    candleInfo_ = Bind<HTMLViewer>("CandleInfo");
    // Stamps the charts place and paint by hand.
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"NumLabel", &Self::numLabel_},         {"DateLabel", &Self::dateLabel_},
        {"XLabel", &Self::xLabel_},             {"YLabel", &Self::yLabel_},
        {"MarkLabel", &Self::markLabel_},       {"WatchLabel", &Self::watchLabel_},
        {"BatteryLabel", &Self::batteryLabel_}, {"NoDataLabel", &Self::noDataLabel_},
    };
    // These labels are templates: the paint code sets a caption, draws the label at an offset and
    // reuses it for the next text.
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    xPanel_ = HiddenWidget("XPanel");
    yPanel_ = HiddenWidget("YPanel");
    lockButton_ = HiddenWidget<Button>("LockButton");
    // The cursor works through the lock button, so it is handed over here, even when the layout
    // has none.
    cursor_.SetLockButton(lockButton_);
    if (lockButton_)
        lockButton_->handlers.onClick = H::Bind(this, &Self::OnLockClick);
    // The charts: each paints itself; all follow the mouse alike.
    const struct {
        const char* name;
        Control* Self::*panel;
        void (Self::*paint)(Control*);
    } charts[] = {
        {"MainPanel", &Self::mainPanel_, &Self::PaintMain},
        {"CandlePanel", &Self::candlePanel_, &Self::PaintCandles},
        {"VolumePanel", &Self::volumePanel_, &Self::PaintVolume},
    };
    for (const auto& chart : charts) {
        // Stores the panel in its member and keeps it at hand for wiring; a panel missing from the
        // layout stays null and its paint method returns at once.
        Control* panel = this->*chart.panel = Bind(chart.name);
        if (!panel)
            continue;
        panel->handlers.onMouseMove = H::Bind(this, &Self::OnPanelMouseMove);
        panel->handlers.onDoubleClick = H::Bind(this, &Self::OnPanelDoubleClick);
        panel->handlers.onPaint = H::Bind(this, chart.paint);
    }
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

void BatteryViewUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // Read after the base call, so that BarX scales by the width the main panel has after the
    // resize. Without a main panel the width is 0 and the bars collapse onto x 0.
    contentWidth_ = mainPanel_ ? static_cast<float>(mainPanel_->Width) : 0.0f;
    for (Label* square : {batteryLabel_, watchLabel_}) {
        if (!square)
            continue;
        // Both sides take the mean of width and height: a 20 by 14 label becomes 17 by 17.
        const int side = (square->Width + square->Height) / 2;
        square->Width = side;
        square->Height = side;
    }
}

// Rebuilds the hour ticks in pixels of the main panel, so it has to run again when that width
// changes. For a width of 900 the ticks fall at 0, 200, 400, 600 and 800, and the closing line at
// 900.
void BatteryViewUI::Relayout()
{
    hourTicks_.clear();
    const int w = mainPanel_ ? mainPanel_->Width : 0;
    for (int i = 0; i < kHourTicks; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:00", 9 + i);
        hourTicks_.push_back({text, std::trunc(static_cast<float>(i) * static_cast<float>(w) / kSessionHours)});
    }
    // A line at the right edge, without a text.
    hourTicks_.push_back({std::string(), static_cast<float>(w)});
    ComputeScales();
}

void BatteryViewUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // A small positive value, not 0, because Update takes a timer at or below zero as stopped. The
    // first request thus goes out almost at once.
    requestTimer_ = 0.01f;
    // The ticks and scales are set up before the old bars are dropped. Clear must precede Rebuild,
    // which returns early without a stock and would leave the old bars in place.
    Relayout();
    Clear();
    Rebuild();
}

void BatteryViewUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!(requestTimer_ > 0.0f))
        return;
    requestTimer_ -= dt;
    // Tells the loop when the timer runs out, so that the request does not depend on other
    // activity to bring the next Update.
    if (requestTimer_ > 0.0f)
        LoopWake::DueInSeconds(requestTimer_);
    if (requestTimer_ > 0.0f)
        return;
    const std::string code = pageFrame_ ? pageFrame_->GetSelectedCode() : std::string();
    // Without a selected code or a game centre the request is skipped, but the timer below is
    // still set again, so the next try comes one period later.
    if (!code.empty())
        if (GameCenter* center = GameCenter::Get())
            center->RequestKLineHistory(kBarSeconds / 60, code, 1, true);
    requestTimer_ = kRequestPeriod;
}

// Leaves kbarsText_ and kbars_ alone: if the feed still holds the same text, the Rebuild that
// follows makes the bars again without parsing.
void BatteryViewUI::Clear()
{
    if (lockButton_)
        lockButton_->Hide();
    bars_.clear();
    // The grids are painted without bars too: they read zero until the
    // rebuild finds data, never the scale of the bars just dropped.
    ComputeScales();
}

void BatteryViewUI::Rebuild()
{
    const StockInfo* q = pageFrame_ ? pageFrame_->GetStock() : nullptr;
    // This return comes before bars_ is touched. The paint methods show the label when there are
    // no bars, so callers that switch stocks clear first.
    if (!q || pageFrame_->IsNoData()) {
        if (noDataLabel_)
            noDataLabel_->Caption = StringPreset::GetString(StringId::kNoStockData);
        return;
    }
    if (noDataLabel_)
        noDataLabel_->Caption = StringPreset::GetString(StringId::kNoData);
    const std::string code = pageFrame_->GetSelectedCode();
    SchoolStomp::SubBatteryWatch* watch = nullptr;
    if (SchoolStomp* school = SchoolStomp::Instance()) {
        // Subscribes before reading, on each rebuild; the resulting data event brings the screen
        // back here when figures arrive.
        school->SubscribeBatteryCodeTable(code);
        watch = school->GetBatteryCodeTable(code);
    }
    // Emptied even if the feed has no text, so that the scales and read-outs below go blank rather
    // than show an earlier state.
    bars_.clear();
    const int64_t start = pageFrame_->GetQuoteDateTime();
    BrisvaneStock* feed = pageFrame_->GetSubscription();
    const std::string text = feed ? feed->GetKBarsText(kBarSeconds / 60) : std::string();
    if (!text.empty()) {
        // Every School message rebuilds the bars: the 5-minute text is
        // parsed again only when it changed.
        if (text != kbarsText_) {
            // Parsed into a local object whose bars are then moved out; the text is stored
            // alongside as the key for the comparison above.
            BrisvaneKBars kbars;
            kbars.ParseBody(text);
            kbars_ = std::move(kbars.Bars());
            kbarsText_ = text;
        }
        const std::unordered_map<std::string, Figures> figures = ReadFigures(watch);
        // Start below any real figure, so the first bar with figures counts as a change and gets
        // them written.
        int lastBattery = -1, lastCodeTable = -1;
        int64_t cumulative = 0;
        bars_.reserve(kbars_.size());
        for (const KBar& k : kbars_) {
            // The quote's start time is the zero of the time scale. Bars before it are dropped,
            // and the upper bound keeps the value well within an int for the cast below.
            const int64_t seconds = k.timeT - start;
            // Bars of an earlier day, or beyond any day, have no place here.
            if (seconds < 0 || seconds > kScaleSeconds * 4)
                continue;
            BatteryBar bar;
            bar.key = k.date + k.hhmm;
            bar.time = k.time;
            bar.seconds = static_cast<int>(seconds);
            bar.open = k.open;
            bar.close = k.close;
            bar.high = k.high;
            bar.low = k.low;
            bar.volume = k.volume;
            // Summed in 64 bits over the bars kept, and narrowed just for storing, so a heavy day
            // does not wrap round.
            cumulative += k.volume;
            bar.cumulativeVolume = ClampToInt(static_cast<double>(cumulative));
            // A bar gets both figures when either one differs from the last written pair. With
            // battery 3, 3, 4 and code table 1 throughout, the bars hold 3 and 4, then -1 and -1,
            // then 4 and 4. A bar without an entry leaves the last pair as it was, so a gap does
            // not cause a repeat.
            auto found = figures.find(bar.key);
            if (found != figures.end() &&
                (found->second.battery != lastBattery || found->second.codeTable != lastCodeTable)) {
                bar.battery = found->second.battery;
                // The sum is made in double, because adding 3 to a very large int could overflow
                // before the clamp.
                bar.watch = ClampToInt(static_cast<double>(found->second.codeTable) + 3.0);
                lastBattery = found->second.battery;
                lastCodeTable = found->second.codeTable;
            }
            bars_.push_back(std::move(bar));
        }
    }
    // Runs once the vector is complete, since the pointers lead into its storage and a later
    // push_back could move it. The guard is needed because an empty vector has no element 0 to
    // point at.
    if (!bars_.empty()) {
        const int count = static_cast<int>(bars_.size());
        // Steps from one bar's field to the next, so the averages are read from and written into
        // the structs without separate arrays.
        const int stride = static_cast<int>(sizeof(BatteryBar));
        MovingAverage(&bars_[0].close, &bars_[0].average5, count, stride, 5);
        MovingAverage(&bars_[0].close, &bars_[0].average20, count, stride, 20);
    }
    ComputeScales();
    UpdateCursor();
}

// Derives the price range, both label columns and the marked extremes from bars_. It copes with no
// bars, giving zero ranges, because the grids are painted even then.
void BatteryViewUI::ComputeScales()
{
    int maxVolume = 0;
    float maxHigh = 0.0f, minLow = 0.0f;
    highestIndex_ = 0;
    lowestIndex_ = 0;
    for (size_t i = 0; i < bars_.size(); ++i) {
        const BatteryBar& b = bars_[i];
        maxVolume = std::max(maxVolume, b.volume);
        // The first bar seeds the value, as starting from 0 would make 0 the low of the day. The
        // strict comparison lets the earliest bar keep the mark when several share an extreme.
        if (i == 0 || b.high > maxHigh) {
            maxHigh = b.high;
            highestIndex_ = static_cast<int>(i);
        }
        if (i == 0 || b.low < minLow) {
            minLow = b.low;
            lowestIndex_ = static_cast<int>(i);
        }
    }
    priceFormat_ = "%.02f";
    if (!bars_.empty() && maxHigh >= minLow && std::isfinite(maxHigh) && std::isfinite(minLow)) {
        // A fifth of the range is added on both sides: a high of 110 and a low of 100 give 112 and
        // 98, with labels at 112, 108.5, 105, 101.5 and 98. The bottom is held at 0, and a flat
        // day gets no margin.
        const float m = (maxHigh - minLow) * 0.2f;
        std::string format;
        ChooseAxisFormat(maxHigh, format);
        // An empty result keeps the two-decimal format set above.
        if (!format.empty())
            priceFormat_ = format;
        topPrice_ = maxHigh + m;
        bottomPrice_ = std::max(0.0f, minLow - m);
    } else {
        topPrice_ = bottomPrice_ = 0.0f;
    }
    priceLabels_.clear();
    for (int l = 0; l < 5; ++l)
        priceLabels_.push_back({FormatPrice(priceFormat_, topPrice_ - l * (topPrice_ - bottomPrice_) / 4.0f),
                                static_cast<float>(l) * 0.25f});
    // Rounds the largest volume up to a multiple of 3, so 100 becomes 102 and 0 stays 0. The sum
    // is done in 64 bits because adding 2 could overflow an int; a result too large is replaced by
    // the largest multiple that fits.
    const int64_t scale = (static_cast<int64_t>(maxVolume) + 2) / 3 * 3;
    volumeScale_ = scale > INT32_MAX ? INT32_MAX / 3 * 3 : static_cast<int>(scale);
    volumeLabels_.clear();
    for (int v = 0; v < 3; ++v) {
        // Counts down from the top label: a scale of 102 gives steps 0, 51 and 102, hence labels
        // 102, 51 and 0 at the top, middle and bottom.
        const int step = TruncToInt(static_cast<double>(v) * volumeScale_ / 2.0 + 0.5);
        volumeLabels_.push_back(
            {StringPreset::GetString(StringId::kFormatNumber, volumeScale_ - step), static_cast<float>(v) * 0.5f});
    }
}

void BatteryViewUI::HitTest()
{
    // A negative pointer coordinate means there is no position to test, so the cursor and
    // read-outs stay as they are.
    if (bars_.empty() || cursor_.GetPointerX() < 0 || cursor_.GetPointerY() < 0)
        return;
    const float u = contentWidth_ / static_cast<float>(kScaleSeconds);
    // Half a candle's width, by the same 0.75 share of the bar spacing that PaintCandles draws
    // with; change both together.
    const float half = u * kBarSeconds * 0.75f * 0.5f;
    const float w = mainPanel_ ? static_cast<float>(mainPanel_->Width) : 0.0f;
    const int hit = ChartCursor::PickItem(static_cast<float>(cursor_.GetPointerX()), static_cast<int>(bars_.size()),
                                          half, w, [this](int i) { return BarX(bars_[static_cast<size_t>(i)]); });
    // A miss keeps the former bar, so the cursor does not jump while the pointer is between bars
    // or outside them.
    if (hit >= 0)
        cursorIndex_ = hit;
    UpdateCursor();
}

// Writes both read-outs from scratch: the locked cursor's bar, or the latest bar when unlocked.
// The documents are cleared first and loaded at the end even without bars, so that no old text
// remains.
void BatteryViewUI::UpdateCursor()
{
    if (description_)
        description_->Document.Clear();
    if (candleInfo_)
        candleInfo_->Document.Clear();
    if (!bars_.empty()) {
        // A rebuild may have left fewer bars than the index assumed, so it is pulled back into
        // range before use.
        cursorIndex_ = std::max(0, std::min(cursorIndex_, static_cast<int>(bars_.size()) - 1));
        const BatteryBar& r = IsLocked() ? bars_[static_cast<size_t>(cursorIndex_)] : bars_.back();
        auto price = [](float value) {
            return StringPreset::GetString(StringId::kFormatPrice, static_cast<double>(value));
        };
        if (description_) {
            description_->Document.Add(StringPreset::GetString(StringId::kPricesLine, MinuteText(r.time), price(r.open),
                                                               price(r.high), price(r.low), price(r.close)));
            description_->Document.Add(StringPreset::GetString(StringId::kVolumeLine, r.volume));
            // The figures the main chart writes at the bars where they
            // change, named in the colours it writes them in: as they stand
            // at the read-out bar ("-" before the School gave one).
            const size_t at = IsLocked() ? static_cast<size_t>(cursorIndex_) : bars_.size() - 1;
            // Rebuild leaves -1 where nothing changed, so the figures in force are the last
            // non-negative ones up to this bar. Reading just the bar itself would show "-" at most
            // places.
            int battery = -1, watch = -1;
            for (size_t i = 0; i <= at; ++i) {
                if (bars_[i].battery >= 0)
                    battery = bars_[i].battery;
                if (bars_[i].watch >= 0)
                    watch = bars_[i].watch;
            }
            auto figure = [](int value) { return value >= 0 ? std::to_string(value) : std::string("-"); };
            auto colour = [](const Label* label) {
                return ColorToHex((label ? label->Font.textColor : kWhite).ToRGBA32());
            };
            description_->Document.Add(StringPreset::GetString(StringId::kBatteryWatchLine, colour(batteryLabel_),
                                                               figure(battery), colour(watchLabel_), figure(watch)));
        }
        // The two colours match the lines in PaintCandles: 224/255 is the 0.878 of kAverage5, and
        // the 20-bar average is white.
        if (candleInfo_)
            candleInfo_->Document.Add(StringPreset::GetString(StringId::kAverages5And20,
                                                              ColorToHex(Color(224 / 255.0f, 224 / 255.0f, 0.0f, 1.0f).ToRGBA32()),
                                                              AverageText(r.average5), std::string("#ffffff"),
                                                              AverageText(r.average20)));
    }
    if (description_)
        description_->LoadDocument();
    if (candleInfo_)
        candleInfo_->LoadDocument();
}

void BatteryViewUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A page out of sight takes no data events itself; OnVisibleChanged rebuilds everything when
    // it is shown again.
    if (!IsLoaded() || !IsVisible()) {
        CustomUI::OnEvent(event, handled);
        return;
    }
    switch (event.id) {
    case RTContext::kEventKeyDown:
        // While locked, the page consumes every key, not just the arrows, so the base class does
        // not act on them. Unlocked, keys go on to the base.
        if (!IsLocked())
            break;
        *handled = true;
        if (bars_.empty())
            return;
        if (event.value == kKeyLeft) {
            // The arrows stop at the first and last bar rather than wrap round.
            cursorIndex_ = std::max(0, cursorIndex_ - 1);
            UpdateCursor();
        } else if (event.value == kKeyRight) {
            cursorIndex_ = std::min(static_cast<int>(bars_.size()) - 1, cursorIndex_ + 1);
            UpdateCursor();
        }
        return;
    case kEventDailyReset:
    case kEventStockSelected:
        // Restarts the request at once for the new day or stock instead of waiting out the rest of
        // the period, and drops the old bars before rebuilding.
        requestTimer_ = 0.01f;
        Clear();
        Rebuild();
        break;
    case kEventBarsLoaded:
    case GameCenter::kMsgKLineHistory:
    case SchoolStomp::kDataEvent:
        Rebuild();
        break;
    case kEventNoData:
        // Just the caption changes; it shows if there are no bars to paint.
        if (noDataLabel_)
            noDataLabel_->Caption = StringPreset::GetString(StringId::kNoStockData);
        break;
    default:
        break;
    }
    if (!*handled)
        CustomUI::OnEvent(event, handled);
}

void BatteryViewUI::OnPanelDoubleClick(Control*, int, int x, int y) { cursor_.DoubleClick(x, y); }

// cursor_ was constructed with HitTest and UpdateCursor as callbacks, so the mouse handlers merely
// pass on the position.
void BatteryViewUI::OnPanelMouseMove(Control*, int x, int y) { cursor_.Move(x, y); }

void BatteryViewUI::OnLockClick(Control*) { cursor_.TakeDown(); }

// ---- drawing ----

void BatteryViewUI::PaintGrid(Control* panel, const std::vector<AxisLabel>& labels)
{
    const float X = static_cast<float>(panel->Left);
    const float Y = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    // Labels sit outside the panel.
    panel->GetCanvas().SetClipRect(nullptr);
    SetDrawColor(&kGrid);
    // Tick positions are pixels from the panel's left, while the positions of the labels below are
    // fractions of its height.
    for (const AxisLabel& tick : hourTicks_) {
        const float x = X + std::trunc(tick.position);
        DrawLine(x, Y, x, Y + H, 1.0f);
    }
    for (const AxisLabel& label : labels) {
        const float y = Y + std::trunc(H * label.position);
        DrawLine(X, y, X + W, y, 1.0f);
    }
    if (dateLabel_)
        for (const AxisLabel& tick : hourTicks_) {
            if (tick.text.empty())
                continue;
            dateLabel_->Caption = tick.text;
            // Centred on its tick, but kept under the panel: the 09:00 label
            // would otherwise run into the lowest price label at the left.
            const double centred = static_cast<double>(X + std::trunc(tick.position)) - dateLabel_->Width / 2.0;
            const double last = static_cast<double>(X + W) - dateLabel_->Width;
            const int left = ClampToInt(std::max(static_cast<double>(X), std::min(centred, last)));
            PaintControlMoved(dateLabel_, left - dateLabel_->Left, panel->Top + panel->Height - dateLabel_->Top);
        }
    if (numLabel_)
        for (const AxisLabel& label : labels) {
            const int y = panel->Top + TruncToInt(static_cast<double>(H) * label.position);
            numLabel_->Caption = label.text;
            // The offset is the wanted place minus the label's own; 0 across keeps the layout's
            // column, and half the height centres the text on its grid line.
            PaintControlMoved(numLabel_, 0, y - numLabel_->Height / 2 - numLabel_->Top);
        }
}

void BatteryViewUI::PaintMain(Control*)
{
    Control* panel = mainPanel_;
    if (!panel)
        return;
    // Painted first, so that the line, stamps and cursor lie over the grid.
    PaintGrid(panel, priceLabels_);
    if (bars_.empty()) {
        PaintControlOver(noDataLabel_, panel);
        return;
    }
    const float X = static_cast<float>(panel->Left);
    const float Y = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    std::vector<float> line;
    line.reserve(bars_.size() * 2);
    for (const BatteryBar& b : bars_) {
        // A bar without a positive close would drag the line off the chart, so the line runs
        // straight between its neighbours. The negated test also skips NaN.
        if (!(b.close > 0.0f))
            continue;
        const float x = BarX(b);
        if (x < 0.0f)
            continue;
        // The points go in as x, y pairs in one flat list, hence the reserve of twice the bar
        // count.
        line.push_back(X + x);
        line.push_back(Y + PriceY(b.close, H));
    }
    SetDrawColor(&kWhite);
    DrawPolyline(line, 1.0f);
    for (const BatteryBar& b : bars_) {
        if (!(b.close > 0.0f) || (b.battery < 0 && b.watch < 0))
            continue;
        const float x = X + BarX(b);
        const float y = Y + PriceY(b.close, H);
        auto stamp = [&](Label* label, int figure, float top) {
            if (!label || figure < 0)
                return;
            label->Caption = std::to_string(figure);
            PaintControlMoved(label, ClampToInt(static_cast<double>(x) - label->Width / 2.0) - label->Left,
                              ClampToInt(static_cast<double>(top)) - label->Top);
        };
        // The battery figure sits above the line and the watch figure below, each a fifth of its
        // height away. At y 100 with labels 20 high, the tops are 76 and 104, a gap of 4 pixels
        // both ways.
        if (batteryLabel_)
            stamp(batteryLabel_, b.battery, y - 1.2f * static_cast<float>(batteryLabel_->Height));
        if (watchLabel_)
            stamp(watchLabel_, b.watch, y + 0.2f * static_cast<float>(watchLabel_->Height));
    }
    PaintCursor(panel, false);
}

// Stamps the day's high above its candle or the low below it, with a frame in the matching colour.
// The box is pushed back inside the panel at the edges: a label 40 wide at bar x 5 would start at
// -15 and starts at 0.
void BatteryViewUI::PaintMarkLabel(Control* panel, const BatteryBar& bar, bool high)
{
    if (!markLabel_)
        return;
    const int mw = markLabel_->Width;
    const int mh = markLabel_->Height;
    const float price = high ? bar.high : bar.low;
    const float y = PriceY(price, static_cast<float>(panel->Height));
    int lx = ClampToInt(static_cast<double>(BarX(bar)) - mw / 2.0);
    lx = std::max(0, std::min(lx, panel->Width - mw));
    int ly = high ? ClampToInt(static_cast<double>(y)) - mh : ClampToInt(static_cast<double>(y));
    ly = std::max(0, std::min(ly, panel->Height - mh));
    markLabel_->Caption = FormatPriceChange(price, price, false, false, false, IsPlainStock());
    PaintControlMoved(markLabel_, panel->Left + lx - markLabel_->Left, panel->Top + ly - markLabel_->Top);
    SetDrawColor(high ? &kRiseDec3 : &kFallDec3);
    DrawRectOutline(static_cast<float>(panel->Left + lx), static_cast<float>(panel->Top + ly), static_cast<float>(mw),
                    static_cast<float>(mh), 1.0f);
}

void BatteryViewUI::PaintCandles(Control*)
{
    Control* panel = candlePanel_;
    if (!panel)
        return;
    PaintGrid(panel, priceLabels_);
    if (bars_.empty()) {
        PaintControlOver(noDataLabel_, panel);
        return;
    }
    const float H = static_cast<float>(panel->Height);
    const float u = contentWidth_ / static_cast<float>(kScaleSeconds);
    const float body = u * kBarSeconds * 0.75f;
    // A flat day has no height to scale by: centre it by widening the range
    // the candles are drawn against.
    const bool flat = !(topPrice_ > bottomPrice_);
    const float top = flat ? topPrice_ + 1.0f : topPrice_;
    const float bottom = flat ? bottomPrice_ - 1.0f : bottomPrice_;
    for (const BatteryBar& b : bars_)
        DrawCandle(panel, BarX(b), body, b.open, b.high, b.low, b.close, top, bottom, 0.0f, 0.0f, H);
    const int count = static_cast<int>(bars_.size());
    if (highestIndex_ >= 0 && highestIndex_ < count)
        PaintMarkLabel(panel, bars_[static_cast<size_t>(highestIndex_)], true);
    if (lowestIndex_ >= 0 && lowestIndex_ < count)
        PaintMarkLabel(panel, bars_[static_cast<size_t>(lowestIndex_)], false);
    const float X = static_cast<float>(panel->Left);
    const float Y = static_cast<float>(panel->Top);
    std::vector<float> average5, average20;
    for (size_t i = 0; i < bars_.size(); ++i) {
        const BatteryBar& b = bars_[i];
        const float x = X + BarX(b);
        // The leading bars are left out because an undefined average is stored as 0. With a range
        // of 112 to 98 on 140 pixels, 0 would lie at y 1120, far below the panel.
        if (i > 4)
            average5.insert(average5.end(), {x, Y + PriceY(b.average5, H)});
        if (i > 19)
            average20.insert(average20.end(), {x, Y + PriceY(b.average20, H)});
    }
    SetDrawColor(&kAverage5);
    DrawPolyline(average5, 1.0f);
    SetDrawColor(&kWhite);
    DrawPolyline(average20, 1.0f);
    PaintCursor(panel, false);
}

void BatteryViewUI::PaintVolume(Control*)
{
    Control* panel = volumePanel_;
    if (!panel)
        return;
    PaintGrid(panel, volumeLabels_);
    if (bars_.empty()) {
        PaintControlOver(noDataLabel_, panel);
        return;
    }
    const StockInfo* q = pageFrame_ ? pageFrame_->GetStock() : nullptr;
    // Both values are divisors below, so without a volume or a session length the grid alone is
    // shown.
    if (volumeScale_ <= 0 || !q || q->tradingSeconds <= 0)
        return;
    const float X = static_cast<float>(panel->Left);
    const float Y = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    // Pixels per second come from the stock's own session length here. A column reaches 75 seconds
    // to each side, half of the 300-second spacing.
    const float v = static_cast<float>(panel->Width) / static_cast<float>(q->tradingSeconds);
    const float half = 75.0f * v;
    std::vector<ColoredVertex> vertices;
    vertices.reserve(bars_.size() * 6);
    for (const BatteryBar& b : bars_) {
        const float x = X + static_cast<float>(b.seconds) * v;
        // Measured from the top: a volume of 51 on a scale of 102 in a panel 200 high starts at y
        // 100 and fills the lower half.
        const float y = Y + static_cast<float>(volumeScale_ - b.volume) * H / static_cast<float>(volumeScale_);
        const Color& c = b.close > b.open ? kRise : (b.close < b.open ? kFall : kWhite);
        const float l = x - half, r = x + half, bottom = Y + H;
        // Two triangles make up the column, six vertices per bar, which is what the reserve above
        // counts on.
        for (const auto& p : {std::make_pair(l, y), std::make_pair(r, y), std::make_pair(l, bottom),
                              std::make_pair(r, y), std::make_pair(r, bottom), std::make_pair(l, bottom)})
            vertices.push_back(MakeColoredVertex(p.first, p.second, c));
    }
    DrawColoredTriangles(vertices);
    PaintCursor(panel, true);
}

// Draws the cross lines and their captions for one panel, called last so that they lie on top.
// Volume mode takes y from the volume scale, otherwise from the close.
void BatteryViewUI::PaintCursor(Control* panel, bool volumeMode)
{
    if (!IsLocked() || cursorIndex_ < 0 || cursorIndex_ >= static_cast<int>(bars_.size()))
        return;
    if (volumeMode && volumeScale_ <= 0)
        return;
    const BatteryBar& b = bars_[static_cast<size_t>(cursorIndex_)];
    const float X = static_cast<float>(panel->Left);
    const float Y = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    const float x = BarX(b);
    float y = 0.0f;
    if (xLabel_)
        xLabel_->Caption = MinuteText(b.time);
    if (volumeMode) {
        y = static_cast<float>(volumeScale_ - b.volume) * H / static_cast<float>(volumeScale_);
        if (yLabel_)
            yLabel_->Caption = StringPreset::GetString(StringId::kFormatNumber, b.volume);
    } else {
        y = PriceY(b.close, H);
        if (yLabel_)
            yLabel_->Caption = FormatPriceChange(b.close, b.close, false, false, false, IsPlainStock());
    }
    SetDrawColor(&kWhite);
    DrawLine(X + x, Y, X + x, Y + H, 1.0f);
    DrawLine(X, Y + y, X + W, Y + y, 1.0f);
    if (xPanel_) {
        // Centres the time box on the bar, then keeps it between the panel's left and right edges.
        const float l = std::min(std::max(X + x - xPanel_->Width / 2.0f, X), X + W - xPanel_->Width);
        const int dx = ClampToInt(static_cast<double>(l)) - xPanel_->Left;
        const int dy = panel->Top + panel->Height - xPanel_->Top;
        PaintControlMoved(xPanel_, dx, dy);
        if (xLabel_)
            PaintControlMoved(xLabel_, ClampToInt(static_cast<double>(l)) - xLabel_->Left,
                              panel->Top + panel->Height + xPanel_->Height - xLabel_->Height - xLabel_->Top);
    }
    // The box comes before its label so that the text is painted over it; both keep their column
    // and are centred on the horizontal line.
    for (Control* c : {yPanel_, static_cast<Control*>(yLabel_)})
        if (c)
            PaintControlMoved(c, 0, ClampToInt(static_cast<double>(Y + y) - c->Height / 2.0) - c->Top);
}
