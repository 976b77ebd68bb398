/*
 * Runs a stock's intraday chart cell as a cycle of subscribing, requesting, rebuilding and
 * painting. Update takes the steps in order: the request countdown does not run until there is a
 * subscription, and the answers reach OnEvent, which refreshes the labels or marks a rebuild for
 * the next Update. The rebuild turns the subscription's bar text into bars_ and fits the price
 * range, and Draw reads both when the chart panel paints. An empty feedName_ means not subscribed,
 * so clearing it sends the cell back to the start of the cycle.
 */
#include "source/realtime/viewchartui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/formattext.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/kbar.h"
#include "source/realtime/chartcellline.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Seconds across the time axis when the stock gives no session length: 16200 / 3600 = 4.5 hours
// from 09:00.
constexpr int kStockSession = 16200;
constexpr size_t kMaxNameLine = 255;

// The layout's name format takes five texts; anything else (empty, fewer or
// more placeholders, a number conversion) would show garbage.
bool IsFiveTextFormat(const std::string& format)
{
    int count = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (++i >= format.size())
            return false;
        if (format[i] == '%')
            continue;
        // A one-digit argument index, such as the 0: of %0:s, is stepped over, then flags, width
        // and precision. A two-digit index fails, since its colon is neither skipped nor an s.
        if (i + 1 < format.size() && format[i] >= '0' && format[i] <= '9' && format[i + 1] == ':')
            i += 2;
        while (i < format.size() && std::string("-+ #0123456789.").find(format[i]) != std::string::npos)
            ++i;
        if (i >= format.size() || format[i] != 's')
            return false;
        ++count;
    }
    return count == 5;
}

// Seconds of year/month/day hour:minute:00 Taiwan time.
int64_t TaiwanAt(int year, int month, int day, int hour, int minute)
{
    // tm counts years from 1900 and months from 0; the seconds stay 0 from the value
    // initialisation.
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return KBar::TaiwanSeconds(t);
}

// Looks only at the first count characters, so longer text passes. Build relies on it before
// std::stoi, which throws on text that does not start with a number.
bool AllDigits(const std::string& text, size_t count)
{
    if (text.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

}  // namespace

ViewChartUI::ViewChartUI() = default;
ViewChartUI::~ViewChartUI() = default;

std::unique_ptr<UI> ViewChartUI::CreateInstance() const { return std::make_unique<ViewChartUI>(); }

// Clearing feedName_ makes the next Update subscribe afresh, and hasBars_ false lets the first
// request go out even when the market is closed. Only the pointer is kept, so the stock must live
// as long as the cell uses it.
void ViewChartUI::SetStock(StockInfo* stock)
{
    stock_ = stock;
    feedName_.clear();
    requestCountdown_ = kFirstRequestDelay;
    hasBars_ = false;
    rebuildPending_ = false;
}

void ViewChartUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    chartPanel_ = Bind("ChartPanel");
    if (chartPanel_)
        chartPanel_->handlers.onPaint = [this](Control* panel) { Draw(panel); };
    volumeLabel_ = Bind<Label>("VolumeLabel");
    dateLabel_ = Bind<Label>("DateLabel");
    // A stamp that Draw moves, captions and paints once per hour line.
    if (dateLabel_)
        dateLabel_->Hide();
    nameViewer_ = Bind<HTMLViewer>("NameViewer");
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void ViewChartUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (visible && bgPanel_)
        SetClientSize(bgPanel_->Width, bgPanel_->Height);
}

// The passed height matters only for the size test below: a cell smaller than the design both ways
// gets the design size. With a 300 by 200 design, 450 by 500 becomes 450 by 450 * 200 / 300 = 300.
// The product is taken in 64 bits so that it cannot overflow int.
void ViewChartUI::OnSize(int width, int height)
{
    const Point design = GetDesignSize();
    if (design.x <= 0 || design.y <= 0) {
        CustomUI::OnSize(width, height);
        return;
    }
    // The height follows the width in the design's aspect.
    if (width < design.x && height < design.y)
        CustomUI::OnSize(design.x, design.y);
    else
        CustomUI::OnSize(width, static_cast<int>(static_cast<int64_t>(width) * design.y / design.x));
}

void ViewChartUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!stock_)
        return;
    // Bars marked by OnEvent are built here, so several events between two frames cost one
    // rebuild.
    if (rebuildPending_) {
        RebuildChart();
        rebuildPending_ = false;
    }
    // While feedName_ is empty each Update tries again and goes no further, so no bars are
    // requested without a subscription.
    if (feedName_.empty()) {
        BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
        if (!feed)
            return;
        if (feed->Subscribe(stock_->code, feedName_)) {
            stock_->Refresh();
            RefreshLabels();
        }
        return;
    }
    if (requestCountdown_ > 0.0f) {
        requestCountdown_ -= dt;
        if (requestCountdown_ > 0.0f)
            LoopWake::DueInSeconds(requestCountdown_);
    }
    if (requestCountdown_ > 0.0f)
        return;
    // Until a first build succeeds the request repeats whatever the hour; after that it goes out
    // only in trading time. The countdown restarts even when nothing is sent, so the test itself
    // recurs each period.
    if (!hasBars_ || stock_->IsTradingTime(true)) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestMinuteKBars(stock_->code, false);
    }
    requestCountdown_ = kRequestPeriod;
}

// Build and ComputeRange are virtual, so this order serves derived cells too. hasBars_ is set only
// by a build that leaves bars, which keeps Update asking until then.
void ViewChartUI::RebuildChart()
{
    Build();
    if (bars_.empty())
        return;
    hasBars_ = true;
    ComputeRange();
}

// Shows the texts the stock already holds, so callers run stock_->Refresh() first.
void ViewChartUI::RefreshLabels()
{
    if (!stock_)
        return;
    if (nameViewer_) {
        nameViewer_->Document.Clear();
        nameViewer_->Document.Add("<b>");
        nameViewer_->Document.Add("<font size+=2>" + stock_->name + "</font>");
        // The price apart from the name, in the colour of its change as the
        // index cells and every stock list show it; "- -" before a trade
        // stays white.
        const char* colour = kUnchangedColorText;
        if (stock_->lastPrice > 0 && stock_->referencePrice > 0 && !stock_->priceText.empty()) {
            if (stock_->lastPrice > stock_->referencePrice)
                colour = kRiseColorText;
            else if (stock_->lastPrice < stock_->referencePrice)
                colour = kFallColorText;
        }
        nameViewer_->Document.Add(StringPreset::GetString(StringId::kColourTag, colour, " " + stock_->priceText));
        nameViewer_->Document.Add("</b>");
        nameViewer_->LoadDocument();
    }
    SetVolumeCaption(stock_->volumeText);
}

void ViewChartUI::SetVolumeCaption(const std::string& text)
{
    if (volumeLabel_)
        volumeLabel_->Caption = text;
}

void ViewChartUI::ShowNameLine(const std::string& name, const std::string& colorText, const std::string& value,
                               const std::string& change)
{
    if (!nameViewer_)
        return;
    // The Hint is checked before use because exactly five texts are passed, the colour twice.
    std::string line = IsFiveTextFormat(nameViewer_->Hint)
                           ? FormatText(nameViewer_->Hint, name, colorText, value, colorText, change)
                           : name;
    // Cut before the bold tags go round it, so the closing tag is not lost.
    if (line.size() > kMaxNameLine)
        line.resize(kMaxNameLine);
    nameViewer_->Document.Clear();
    nameViewer_->Document.Add("<b>");
    nameViewer_->Document.Add(line);
    nameViewer_->Document.Add("</b>");
    nameViewer_->LoadDocument();
}

void ViewChartUI::Build()
{
    if (!stock_)
        return;
    // The pre-open trial matches are not the day's line: keep what is shown.
    if (GameCenter::IsTradingDay() && IsClockAtOrAfter(8, 25) && IsClockAtOrBefore(8, 59))
        return;
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    auto* quote = feed ? dynamic_cast<BrisvaneStock*>(feed->FindSubscription(stock_->code)) : nullptr;
    if (!quote || quote->IsEmpty())
        return;
    BrisvaneKBars parsed;
    parsed.ParseBody(quote->MinuteKBarsText());
    if (parsed.Bars().empty())
        return;
    // Time 0 is 09:00 on the date of the stock's match time; when that holds no readable date, the
    // first valid bar's date serves for all bars.
    int year = 0, month = 0, day = 0;
    bool dated = std::sscanf(stock_->matchTime.c_str(), "%04d/%02d/%02d", &year, &month, &day) == 3;
    bars_.clear();
    int64_t sessionStart = dated ? TaiwanAt(year, month, day, 9, 0) : 0;
    std::string previousHour;
    for (const KBar& k : parsed.Bars()) {
        // Records outside the feed's form have no place on the time axis.
        if (!AllDigits(k.date, 8) || !AllDigits(k.hhmm, 4))
            continue;
        const std::string y = k.date.substr(0, 4), m = k.date.substr(4, 2), d = k.date.substr(6, 2);
        const std::string hh = k.hhmm.substr(0, 2), mm = k.hhmm.substr(2, 2);
        if (!dated) {
            sessionStart = TaiwanAt(std::stoi(y), std::stoi(m), std::stoi(d), 9, 0);
            dated = true;
        }
        // With 1015 as hhmm, texts[1] becomes 10:15 and time becomes 75 * 60 = 4500 seconds after
        // 09:00.
        KLineBar b;
        b.texts[0] = k.date + k.hhmm.substr(0, 4);
        b.texts[1] = hh + ":" + mm;
        b.texts[4] = y + "/" + m + "/" + d + " " + hh + ":" + mm;
        const int64_t at = TaiwanAt(std::stoi(y), std::stoi(m), std::stoi(d), std::stoi(hh), std::stoi(mm));
        b.time = static_cast<int32_t>(at - sessionStart);
        // Only the first bar of an hour gets texts[2]: month/day in hour 09, otherwise the hour.
        // previousHour must be updated after this test.
        if (hh != previousHour)
            b.texts[2] = hh == "09" ? m + "/" + d : hh;
        previousHour = hh;
        b.open = k.open;
        b.high = k.high;
        b.low = k.low;
        b.close = k.close;
        b.totalVolume = b.volume = k.volume;
        bars_.push_back(std::move(b));
    }
}

void ViewChartUI::ComputeRange()
{
    if (bars_.empty() || !stock_)
        return;
    // Worked out in locals, so a pass without a positive close leaves the former range in place.
    float top = 0.0f, bottom = 999999.0f;
    bool any = false;
    for (const KLineBar& b : bars_) {
        if (!(b.close > 0.0f))
            continue;
        any = true;
        top = std::max(top, b.close);
        if (b.close < bottom)
            bottom = b.low;
    }
    if (!any)
        return;
    ChartCellLine::SymmetricRange(static_cast<float>(stock_->referencePrice), top, bottom);
    priceTop_ = top;
    priceBottom_ = bottom;
}

double ViewChartUI::ReferencePrice() const { return stock_ ? stock_->referencePrice : 0.0; }

// The fallback also covers a zero or negative tradingSeconds, so HourLines does not divide by
// zero.
int ViewChartUI::TimeScale() const { return stock_ && stock_->tradingSeconds > 0 ? stock_->tradingSeconds : kStockSession; }

// Hours past the right edge are dropped. At width 450 and the 16200 second scale, hour 10 lies at
// 1 * 450 * 3600 / 16200 = 100 and hour 13 at 400, while 14 would lie at 500 and is left out.
std::vector<std::pair<int, float>> ViewChartUI::HourLines(float width) const
{
    std::vector<std::pair<int, float>> lines;
    const float scale = static_cast<float>(TimeScale());
    for (int h = 9; h <= 15; ++h) {
        const float x = static_cast<float>(h - 9) * width * 3600.0f / scale;
        if (x >= 0.0f && x <= width)
            lines.emplace_back(h, x);
    }
    return lines;
}

// Two coordinate origins meet here: the frame is drawn from 0,0 of the panel's canvas, while the
// chart geometry and the hour stamps add the panel's Left and Top.
void ViewChartUI::Draw(Control* panel)
{
    if (!panel)
        return;
    const float L = static_cast<float>(panel->Left);
    const float T = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    canvas.SetPenColor(kWhite);
    canvas.MoveTo(0, 0);
    canvas.Rectangle(panel->Width, panel->Height);
    if (dateLabel_)
        dateLabel_->Top = panel->Top + panel->Height;
    // Grid and bars are added to line first and put out by the one line.Draw() at the end, so a
    // new element must be added before that call.
    ChartCellLine line(segments_, fill_);
    for (const auto& [hour, x] : HourLines(W)) {
        line.AddGrid(L + x, T, L + x, T + H);
        if (!dateLabel_)
            continue;
        // Centres the stamp on its grid line: a label 40 wide for a line at 100 starts at 80.
        dateLabel_->Left = static_cast<int>(L + x - static_cast<float>(dateLabel_->Width / 2));
        dateLabel_->Caption = StringPreset::GetString(StringId::kFormatInt, hour);
        PaintControlMoved(dateLabel_, 0, 0);
    }
    const float mid = static_cast<float>(panel->Height / 2);
    line.AddGrid(L, T + mid, L + W, T + mid);
    line.AddBars(bars_, L, T, W, H, static_cast<float>(TimeScale()), priceTop_, priceBottom_,
               static_cast<float>(ReferencePrice()));
    line.Draw();
}

// An event is claimed through mine only by a visible cell. One that is claimed, or already
// handled, stops before the base class; the rest go on to CustomUI even when the cell has acted on
// them.
void ViewChartUI::OnEvent(const UIEvent& event, bool* handled)
{
    bool mine = false;
    if (IsVisible()) {
        switch (event.id) {
        case kEventDailyReset:
            feedName_.clear();
            requestCountdown_ = kFirstRequestDelay;
            break;
        case kEventStockQuote:
            if (stock_ && !feedName_.empty() && event.text == feedName_) {
                stock_->Refresh();
                RefreshLabels();
                // Minute bars that came before the stock's first quote had
                // nothing to build on: the quote lets them draw now, not at
                // the next request half a minute later.
                if (!hasBars_)
                    rebuildPending_ = true;
            }
            break;
        case kEventStockError: mine = true; break;
        case kEventMinuteBars:
            if (!feedName_.empty() && event.text == feedName_) {
                rebuildPending_ = true;
                mine = true;
            }
            break;
        case GameCenter::kMsgToken:
            // Value 0 brings the next request forward to 0.1 s, which is how a fetch refused for
            // its token gets retried; another value is shown as an error code.
            if (event.value == 0)
                requestCountdown_ = kFirstRequestDelay;
            else
                ShowErrorCode(event.value);
            break;
        case GameCenter::kMsgMinuteKBarsFailed:
            // Only an unauthorized failure asks for a new token, whose kMsgToken event then
            // restarts the countdown. Other failures wait for the next period.
            if (event.value == ResultCode::kUnauthorized)
                if (GameCenter* center = GameCenter::Get())
                    center->RequestToken(false);
            mine = true;
            break;
        default: break;
        }
    }
    if (mine && handled)
        *handled = true;
    if (mine || (handled && *handled))
        return;
    CustomUI::OnEvent(event, handled);
}
