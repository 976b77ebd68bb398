/*
 * Feeds the base chart cell from an index subscription instead of a stock's. Update subscribes the
 * topic that SetIndex looked up, and each data event runs Build, which writes the name line, the
 * bars and the price range in one pass. The base class's quote and request steps stay idle while
 * no stock is set, but its daily reset still clears feedName_, which makes Update subscribe again.
 */
#include "source/realtime/viewexpchartui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/ui/uievent.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/net/kbar.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/realtime/chartcellline.h"
#include "source/realtime/quotechange.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {


// "YYYYMMDDhhmmss" of an index row; false for anything shorter or not
// made of digits, so a broken row never lands on the time axis.
bool ReadRowTime(const std::string& text, tm& out)
{
    if (text.size() < 14)
        return false;
    for (size_t i = 0; i < 14; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    auto field = [&text](size_t at, size_t n) { return std::atoi(text.substr(at, n).c_str()); };
    // Written only after the digit checks, so a rejected row leaves out as it was.
    out = tm{};
    out.tm_year = field(0, 4) - 1900;
    out.tm_mon = field(4, 2) - 1;
    out.tm_mday = field(6, 2);
    out.tm_hour = field(8, 2);
    out.tm_min = field(10, 2);
    out.tm_sec = field(12, 2);
    return true;
}

}  // namespace

std::unique_ptr<UI> ViewExpChartUI::CreateInstance() const { return std::make_unique<ViewExpChartUI>(); }

// The topic is the string two ids after the name, so the string table must keep that distance.
// Update subscribes nothing while the topic is empty.
void ViewExpChartUI::SetIndex(int nameId)
{
    nameId_ = nameId;
    feedName_.clear();
    quoteTopic_ = StringPreset::GetString(nameId + 2);
}

// Only the close is replaced; the first row's texts stay. Rows at 10:15:05 and 10:15:30 both
// become minute 10:16, so the later one sets its close.
void ViewExpChartUI::UpsertBar(std::vector<KLineBar>& bars, KLineBar bar)
{
    // Rows arrive in time order: the match, when there is one, is near the end.
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        if (it->time == bar.time) {
            it->close = bar.close;
            return;
        }
    }
    bars.push_back(std::move(bar));
}

// The width stands for 4.5 hours from 09:00: at width 450, hour 10 lies at 100 and hour 13 at 400.
std::vector<std::pair<int, float>> ViewExpChartUI::HourLines(float width) const
{
    std::vector<std::pair<int, float>> lines;
    for (int h = 9; h <= 13; ++h)
        lines.emplace_back(h, static_cast<float>(h - 9) * width / 4.5f);
    return lines;
}

void ViewExpChartUI::Update(float dt)
{
    ViewChartUI::Update(dt);
    if (!feedName_.empty() || quoteTopic_.empty())
        return;
    // Builds at once rather than through rebuildPending_, which the base Update reads only when a
    // stock is set.
    KezExponentStompClient* feed = KezExponentStompClient::Instance();
    if (feed && feed->Subscribe(quoteTopic_, feedName_))
        RebuildChart();
}

void ViewExpChartUI::Build()
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    const bool tradingDay = GameCenter::IsTradingDay();
    KezExponentStompClient* feed = KezExponentStompClient::Instance();
    auto* index = feed ? dynamic_cast<SubscribedExponent*>(feed->FindSubscription(quoteTopic_)) : nullptr;
    if (!index || index->IsEmpty())
        return;
    bars_.clear();
    double price = 0, change = 0, percent = 0, amount = 0;
    double open = 0, high = 0, low = 0, previousClose = 0;
    int volume = 0;
    std::string time;
    if (index->GetQuote(price, change, percent, volume, amount, time)) {
        index->GetPrices(open, high, low, previousClose);
        // From 8:25 to 8:59 on a trading day the price is shown with a change of zero.
        if (tradingDay && now.tm_hour == 8 && now.tm_min >= 25)
            change = percent = 0;
        const QuoteChange shown = QuoteChange::Format(change, percent);
        ShowNameLine(StringPreset::GetString(nameId_), shown.colorText,
                     StringPreset::GetString(StringId::kFormatTwoDecimals, price), shown.text);
        SetVolumeCaption(StringPreset::GetString(StringId::kFormatBillions, amount / 1e9));
    }
    int64_t sessionStart = 0;
    bool started = false;
    for (const std::string& row : index->Rows()) {
        StringSplitter<> fields(row, ',');
        if (fields.Count() <= 5)
            continue;
        tm at{};
        if (!ReadRowTime(fields[0], at))
            continue;
        // The first readable row fixes 09:00 of its date as time 0 for all rows, even if that row
        // is dropped below.
        if (!started) {
            tm nine = at;
            nine.tm_hour = 9;
            nine.tm_min = nine.tm_sec = 0;
            sessionStart = KBar::TaiwanSeconds(nine);
            started = true;
        }
        const float close = static_cast<float>(std::atof(fields[1].c_str()));
        if (at.tm_hour > 13)
            continue;
        // The closing auction's row corrects the last price; it is no minute.
        if (at.tm_hour == 13 && at.tm_min > 30) {
            if (!bars_.empty())
                bars_.back().close = close;
            continue;
        }
        // A row within a minute belongs to the minute it ends.
        if (at.tm_sec != 0 && ++at.tm_min == 60) {
            // A row at 10:59:05 reaches minute 60 and so becomes 11:00.
            at.tm_min = 0;
            ++at.tm_hour;
        }
        at.tm_sec = 0;
        KLineBar bar;
        char key[64];
        std::snprintf(key, sizeof key, "%04d/%02d/%02d %02d:%02d", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday,
                      at.tm_hour, at.tm_min);
        bar.texts[4] = key;
        // Taken after the rounding, so it agrees with the key: 11:00 gives 7200, a whole number of
        // hours, and gets an hour caption.
        bar.time = static_cast<int32_t>(KBar::TaiwanSeconds(at) - sessionStart);
        if (bar.time % 3600 == 0)
            bar.texts[1] = StringPreset::GetString(StringId::kFormatInt, at.tm_hour);
        bar.close = close;
        UpsertBar(bars_, std::move(bar));
    }
    double top = 0, bottom = 0;
    // The day's high and low lead when both are known. They stay 0 when GetQuote fails, and then
    // the closes give the range.
    if (high > 0 && low > 0) {
        top = high;
        bottom = low;
    } else {
        top = 0;
        bottom = 9999999;
        for (const KLineBar& b : bars_) {
            top = std::max(top, static_cast<double>(b.close));
            bottom = std::min(bottom, static_cast<double>(b.close));
        }
    }
    ChartCellLine::PercentRange(previousClose, top, bottom);
    priceTop_ = static_cast<float>(top);
    priceBottom_ = static_cast<float>(bottom);
    reference_ = previousClose;
}

// An index error clears feedName_ whatever text it carries, so the next Update subscribes again.
// Events claimed here do not reach the base class; a hidden cell claims none.
void ViewExpChartUI::OnEvent(const UIEvent& event, bool* handled)
{
    bool mine = false;
    if (IsVisible()) {
        switch (event.id) {
        case kEventIndexData:
            if (!feedName_.empty() && event.text == feedName_) {
                RebuildChart();
                mine = true;
            }
            break;
        case kEventIndexError:
            feedName_.clear();
            mine = true;
            break;
        default: break;
        }
    }
    if (mine) {
        if (handled)
            *handled = true;
        return;
    }
    ViewChartUI::OnEvent(event, handled);
}
