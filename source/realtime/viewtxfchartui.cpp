/*
 * Feeds a chart cell from two futures subscriptions, one for quotes and one for K-bars. The quote
 * comes first: RefreshQuote takes the reference price and range from it, and Update waits for a
 * positive reference before it subscribes the K-bars. Events are matched to either subscription by
 * feed name, and Build turns the K-bars into points placed by seconds since 08:45.
 */
#include "source/realtime/viewtxfchartui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/ui/uievent.h"
#include "source/frame/appevents.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kbar.h"
#include "source/net/subscribedfuture.h"
#include "source/realtime/chartcellline.h"
#include "source/realtime/quotechange.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {


// Checks just the first count characters, so longer texts pass. Build needs this before Field,
// because atoi would read bad text as 0 and substr throws when the start lies past the end.
bool Digits(const std::string& text, size_t count)
{
    if (text.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int Field(const std::string& text, size_t at, size_t n) { return std::atoi(text.substr(at, n).c_str()); }

}  // namespace

std::unique_ptr<UI> ViewTxfChartUI::CreateInstance() const { return std::make_unique<ViewTxfChartUI>(); }

void ViewTxfChartUI::SetIndex(int nameId)
{
    ViewExpChartUI::SetIndex(nameId);
    // An empty name lets Update subscribe the K-bar topic of the new index.
    kbarFeedName_.clear();
    kbarTopic_ = StringPreset::GetString(nameId + 5);
}

std::vector<std::pair<int, float>> ViewTxfChartUI::HourLines(float width) const
{
    // One step per quarter hour from 08:45: 09:00 is the first step.
    const float step = std::floor(width / 20.0f);
    std::vector<std::pair<int, float>> lines;
    // Twenty steps of 15 minutes span 08:45 to 13:45, and four steps make an hour. At width 200 a
    // step is 10, so 09:00 falls at 10, 10:00 at 50 and 13:00 at 170.
    for (int j = 1, hour = 9; j <= 17; j += 4, ++hour)
        lines.emplace_back(hour, static_cast<float>(j) * step);
    return lines;
}

void ViewTxfChartUI::Update(float dt)
{
    // Not the index cell's update: the futures feed, not the index feed.
    ViewChartUI::Update(dt);
    BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
    if (!feed)
        return;
    // Tested before the quote subscription below, so the K-bars follow in a later frame than the
    // quote.
    if (!feedName_.empty() && kbarFeedName_.empty() && reference_ > 0 && !kbarTopic_.empty()) {
        if (feed->Subscribe(kbarTopic_, kbarFeedName_))
            RebuildChart();
    }
    if (feedName_.empty() && !quoteTopic_.empty()) {
        if (feed->Subscribe(quoteTopic_, feedName_))
            RefreshQuote();
    }
}

void ViewTxfChartUI::RefreshQuote()
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    const bool tradingDay = GameCenter::IsTradingDay();
    BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
    auto* future = feed ? dynamic_cast<SubscribedFuture*>(feed->FindSubscription(quoteTopic_)) : nullptr;
    if (!future || future->IsEmpty())
        return;
    double high = 0, low = 0;
    future->GetDayHighLow(high, low);
    SubscribedFuture::Change last = future->LastChange();
    if (tradingDay && now.tm_hour == 8 && now.tm_min >= 25 && now.tm_min <= 44)
        last.change = last.percent = 0;
    const double reference = last.reference;
    const QuoteChange shown = QuoteChange::Format(last.change, last.percent);
    ShowNameLine(StringPreset::GetString(nameId_), shown.colorText,
                 StringPreset::GetString(StringId::kFormatTwoDecimals, last.price), shown.text);
    SetVolumeCaption(StringPreset::GetString(StringId::kFormatNumber, last.secondVolume) +
                     StringPreset::GetString(StringId::kVolumeUnit));
    double top = high, bottom = low;
    // With reference 100, high 105 and low 95 both distances are 5, and the range is set to 0 and
    // 0, as it is when PercentRange gives none.
    if (std::fabs(high - reference) == std::fabs(reference - low)) {
        top = bottom = 0;
    } else if (!ChartCellLine::PercentRange(reference, top, bottom)) {
        top = bottom = 0;
    }
    priceTop_ = static_cast<float>(top);
    priceBottom_ = static_cast<float>(bottom);
    // A positive value here is what allows Update to subscribe the K-bars.
    reference_ = reference;
}

void ViewTxfChartUI::Build()
{
    BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
    auto* future = feed ? dynamic_cast<SubscribedFuture*>(feed->FindSubscription(kbarTopic_)) : nullptr;
    if (!future)
        return;
    // Cleared only once the subscription is found, so the old line stays when there is none.
    bars_.clear();
    for (const FutureKBar& k : future->KBars()) {
        // A record outside the feed's form has no place on the time axis.
        if (!Digits(k.date, 8) || !Digits(k.hhmm, 4))
            continue;
        tm start{};
        start.tm_year = Field(k.date, 0, 4) - 1900;
        start.tm_mon = Field(k.date, 4, 2) - 1;
        start.tm_mday = Field(k.date, 6, 2);
        // Both times share the record's date, so their difference is the offset within the
        // session: "0930" gives 45 minutes, or 2700.
        tm at = start;
        start.tm_hour = 8;
        start.tm_min = 45;
        at.tm_hour = Field(k.hhmm, 0, 2);
        at.tm_min = Field(k.hhmm, 2, 2);
        KLineBar bar;
        bar.time = static_cast<int32_t>(KBar::TaiwanSeconds(at) - KBar::TaiwanSeconds(start));
        // Bars on the full hour carry the hour as text: "1000" gives "10".
        if (k.hhmm.compare(2, 2, "00") == 0)
            bar.texts[1] = k.hhmm.substr(0, 2);
        bar.close = static_cast<float>(k.close);
        bars_.push_back(std::move(bar));
    }
}

void ViewTxfChartUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (IsVisible()) {
        switch (event.id) {
        case kEventFuturesQuote:
            if (!feedName_.empty() && event.text == feedName_)
                RefreshQuote();
            break;
        case kEventFuturesMainQuote:
            // The day contract's quotes and K-bars share one destination,
            // which the feed announces as K-bars: the name decides.
            if (!feedName_.empty() && event.text == feedName_)
                RefreshQuote();
            if (!kbarFeedName_.empty() && event.text == kbarFeedName_)
                RebuildChart();
            break;
        case kEventFuturesError:
            // With both names empty, Update subscribes the quote again first and then the K-bars.
            feedName_.clear();
            kbarFeedName_.clear();
            break;
        default: break;
        }
    }
    ViewExpChartUI::OnEvent(event, handled);
}
