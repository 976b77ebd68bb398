// The bars of AnalyseKUI: built per period from the data service's lists and
// K-bar texts, tagged from the calendar, and carried forward by the live
// quote of the instrument.
#include "source/charts/analysekui.h"

#include "Vexo/base/timeutil.h"
#include "source/frame/stringids.h"
#include "source/market/eventtagpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/kbar.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <unordered_map>

namespace {


// BuildPeriodBars receives this as its plain int kind. kDaily switches on the joins with the
// corporate, indicator and punish lists. The other two read their extra figures from the candle
// row itself, and kMonthly also changes the axis marks in DatedBar.
enum BarKind { kDaily, kWeekly, kMonthly };

// The digits at pos .. pos + n of a text already known to be long enough.
int DigitsAt(const std::string& text, size_t pos, size_t n)
{
    // Reading stops at the first character that is not a digit and keeps what came before it: "7/"
    // gives 7, and a separator in first place gives 0.
    int value = 0;
    for (size_t i = pos; i < pos + n && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return value;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Year, month, day, hour, minute, second of a key whose fields are separated
// by any one character ("2026/12/11 09:05", "2026/12/11"); false when the
// text does not start with a full date.
bool ReadDateTime(const std::string& text, tm& out)
{
    if (text.size() < 10)
        return false;
    // tm counts years from 1900 and months from 0, so "2026/12/11" is stored as 126, 11 and 11.
    // Code that takes the fields out again has to add these offsets back, as UpdateLastBar does
    // for the week.
    out = tm{};
    out.tm_year = DigitsAt(text, 0, 4) - 1900;
    out.tm_mon = DigitsAt(text, 5, 2) - 1;
    out.tm_mday = DigitsAt(text, 8, 2);
    // Sixteen characters reach to the minute and nineteen to the second. A shorter key keeps zeros
    // there, so a key with only a date counts as midnight.
    if (text.size() >= 16) {
        out.tm_hour = DigitsAt(text, 11, 2);
        out.tm_min = DigitsAt(text, 14, 2);
    }
    if (text.size() >= 19)
        out.tm_sec = DigitsAt(text, 17, 2);
    return true;
}

// Turns a key into seconds so that two bars can be put in time order. An unreadable key also
// returns 0, so the caller must test ok before it compares the numbers.
int64_t SecondsOf(const std::string& key, bool* ok)
{
    tm t{};
    *ok = ReadDateTime(key, t);
    return *ok ? KBar::TaiwanSeconds(t) : 0;
}

// A float of a data row divided by 1000, truncated into the int range.
int32_t Thousandths(float value) { return TruncToInt(static_cast<double>(value) / 1000.0); }

// The fourteen digits of a feed's time text ("20261211090512" or
// "2026/12/11 09:05:12") into the quote; false when fewer than twelve.
bool ReadQuoteTime(const std::string& text, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    // Dropping everything but the digits gives both spellings of the time the same fixed
    // positions, so one set of offsets reads either of them.
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    if (digits.size() < 12)
        return false;
    year = DigitsAt(digits, 0, 4);
    month = DigitsAt(digits, 4, 2);
    day = DigitsAt(digits, 6, 2);
    hour = DigitsAt(digits, 8, 2);
    minute = DigitsAt(digits, 10, 2);
    // Twelve digits end at the minute; the second is then taken as 0.
    second = digits.size() >= 14 ? DigitsAt(digits, 12, 2) : 0;
    return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// A NaN or infinite figure becomes 0. For the price this makes ReadLiveQuote reject the whole
// quote, since it asks for a price above 0.
float Finite(double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; }

}  // namespace

// A true result also proves that the GameCenter exists, which is why BuildPeriodBars uses the
// pointer afterwards without a test of its own.
bool AnalyseKUI::CandlesHeld(int candlePeriod) const
{
    GameCenter* center = GameCenter::Get();
    return center && !code_.empty() && center->CandleSymbol(candlePeriod) == code_ &&
           center->CandleList(candlePeriod).Count() > 0;
}

// A builder that returns false has left the old bars in place, so they are drawn again with the
// indicators they already have. The day, week and month builders return true even when their list
// is not held; bars_ is then empty and the method stops before any indicator work or drawing.
void AnalyseKUI::Rebuild()
{
    bool built = false;
    switch (period_) {
    case kPeriodDay: built = BuildDailyBars(); break;
    case kPeriodWeek: built = BuildWeeklyBars(); break;
    case kPeriodMonth: built = BuildMonthlyBars(); break;
    default: built = BuildMinuteBars(); break;
    }
    if (bars_.empty())
        return;
    if (built) {
        ComputeIndicators(bars_);
        UpdateCursorInfo();
    }
    Redraw();
}

// The calendar tags are matched against the bars of the candle list before UpdateLastBar runs,
// because that call may append a bar for the live day. Tags are attached for this period only; the
// week and month builders skip the step.
bool AnalyseKUI::BuildDailyBars()
{
    BuildPeriodBars(GameCenter::kCandleDay, kDaily);
    AttachCalendarTags();
    UpdateLastBar();
    return true;
}

bool AnalyseKUI::BuildWeeklyBars()
{
    BuildPeriodBars(GameCenter::kCandleWeek, kWeekly);
    UpdateLastBar();
    return true;
}

bool AnalyseKUI::BuildMonthlyBars()
{
    BuildPeriodBars(GameCenter::kCandleMonth, kMonthly);
    UpdateLastBar();
    return true;
}

// Marks the axis where a month begins, with the year in place of the month when the year changed
// too. Keys 20261130, 20261201 and 20270104 give the marks "11", "12" and "2027". The caller must
// push each bar into bars_ before asking for the next, because an empty bars_ is how the first bar
// is known, and that one shows its month.
KLineBar AnalyseKUI::DatedBar(const std::string& key, bool monthly, int& previousYear, int& previousMonth) const
{
    const int year = DigitsAt(key, 0, 4);
    const int month = DigitsAt(key, 4, 2);
    const int day = DigitsAt(key, 6, 2);
    KLineBar bar;
    if (monthly) {
        if (year != previousYear)
            bar.texts[2] = key.substr(0, 4);
    } else if (month != previousMonth) {
        bar.texts[2] = !bars_.empty() && year != previousYear ? key.substr(0, 4) : key.substr(4, 2);
    }
    previousYear = year;
    previousMonth = month;
    // texts[0] keeps the raw key, by which AttachCalendarTags finds a bar. texts[4] holds the
    // formatted date that UpdateLastBar compares with the quote's date, so both must come from the
    // same format string.
    bar.texts[0] = key;
    bar.texts[1] = StringPreset::GetString(StringId::kFormatMonthDay, month, day);
    bar.texts[3] = StringPreset::GetString(StringId::kFormatDate, year, month, day);
    bar.texts[4] = bar.texts[3];
    return bar;
}

void AnalyseKUI::BuildPeriodBars(int candlePeriod, int kind)
{
    // The bars go before the list is checked, so a list that is not held leaves the chart without
    // bars instead of with those of an earlier selection.
    bars_.clear();
    if (!CandlesHeld(candlePeriod))
        return;
    GameCenter* center = GameCenter::Get();
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(candlePeriod);
    const int count = candles.Count();
    bars_.reserve(static_cast<size_t>(count));

    // The daily joins are looked up once per list, not once per bar.
    std::unordered_map<std::string, RefPtr<GameCenter::CorporateData>> corporate;
    std::unordered_map<std::string, RefPtr<GameCenter::IndicatorData>> indicators;
    std::unordered_map<std::string, RefPtr<GameCenter::PunishData>> punish;
    // Weekly and monthly rows carry their own counts, so the three maps stay empty for them.
    if (kind == kDaily) {
        auto index = [](auto& list, auto& into) {
            for (int i = 0;; ++i) {
                auto record = list.Get(static_cast<uint32_t>(i));
                if (!record)
                    break;
                into.emplace(record->Key(), record);  // the first of a key wins, as a search from the front
            }
        };
        index(center->CorporateList(), corporate);
        // For an index or futures the indicator map stays empty, so the lookup below finds nothing
        // and dayValue keeps its initial value.
        if (IsPlainStock())
            index(center->IndicatorList(), indicators);
        index(center->PunishList(), punish);
    }

    // Zero matches no real year or month, so the first bar always gets an axis mark. A row skipped
    // for its short key leaves both values alone, and the next bar is compared with the last one
    // built.
    int previousYear = 0;
    int previousMonth = 0;
    for (int i = 0; i < count; ++i) {
        RefPtr<GameCenter::CandleChartData> record = candles.Get(static_cast<uint32_t>(i));
        if (!record)
            break;
        const std::string& key = record->key;
        // Fixed positions: a shorter date cannot be read and is left out.
        if (key.size() < 8)
            continue;
        KLineBar bar = DatedBar(key, kind == kMonthly, previousYear, previousMonth);
        bar.open = record->open;
        bar.high = record->high;
        bar.low = record->low;
        bar.close = record->close;
        // totalVolume keeps the list's own figure while volume is the one shown. For weeks and
        // months UpdateLastBar works volume out afresh from totalVolume at each quote, so the two
        // must not be merged.
        bar.totalVolume = record->volume;
        bar.volume = record->volume;
        bar.aux1 = record->aux1;
        bar.aux2 = record->aux2;
        bar.amount = record->amount * 0.01;
        if (kind == kDaily) {
            bar.spare = record->count6;
            bar.costWeight3 = record->costWeight;
            auto found = corporate.find(key);
            if (found != corporate.end()) {
                const GameCenter::CorporateData& c = *found->second;
                bar.instCounts[0] = c.value5;
                bar.instCounts[1] = c.value12;
                bar.instCounts[2] = c.value19;
                // An index takes its first three counts from other columns, in thousandths, over
                // the values just set: 1234567 becomes 1234.
                if (isIndex_) {
                    bar.instCounts[0] = Thousandths(c.value6);
                    bar.instCounts[1] = Thousandths(c.value13);
                    bar.instCounts[2] = Thousandths(c.value20);
                }
                bar.instCounts[3] = c.value26;
                bar.instCounts[4] = c.value29;
                bar.instCounts[5] = c.value30;
                bar.costWeight1 = c.value31;
                bar.costWeight2 = c.value32;
                bar.instValue = c.value28;
            }
            auto value = indicators.find(key);
            if (value != indicators.end())
                bar.dayValue = value->second->value5;
            auto notice = punish.find(key);
            // Column 3 of a notice names its tag (column 1 is the stock's code).
            if (notice != punish.end())
                if (EventTagPreset* tag = EventTagPreset::FindByText(notice->second->text3))
                    bar.eventTags.push_back(tag);
        } else {
            // Weeks and months have no join by date; the row's own count and value columns fill
            // the same bar fields.
            bar.instCounts[0] = record->count1;
            bar.instCounts[1] = record->count2;
            bar.instCounts[2] = record->count3;
            if (isIndex_) {
                bar.instCounts[0] = Thousandths(record->value4);
                bar.instCounts[1] = Thousandths(record->value5);
                bar.instCounts[2] = Thousandths(record->value6);
            }
            bar.instCounts[3] = record->count4;
            bar.instCounts[4] = record->count5;
            bar.instCounts[5] = record->count6;
            bar.costWeight1 = TruncToInt(record->value7);
            bar.costWeight2 = TruncToInt(record->value8);
            bar.extra1 = TruncToInt(record->value13);
            bar.extra2 = TruncToInt(record->value14);
            bar.spare = TruncToInt(record->value15);
        }
        bars_.push_back(std::move(bar));
    }
}

void AnalyseKUI::AttachCalendarTags()
{
    GameCenter* center = GameCenter::Get();
    if (!center || bars_.empty())
        return;
    GCArray<GameCenter::CalendarData>& calendar = center->StockCalendarList();
    // Maps each date key to its bar, so a calendar record finds its start without a search through
    // all bars. Walking backwards lets the earliest bar of a repeated key overwrite the later
    // ones.
    std::unordered_map<std::string, size_t> barOfKey;
    for (size_t i = bars_.size(); i-- > 0;)
        barOfKey[bars_[i].texts[0]] = i;  // the first bar of a key
    for (int i = 0;; ++i) {
        RefPtr<GameCenter::CalendarData> record = calendar.Get(static_cast<uint32_t>(i));
        if (!record)
            break;
        EventTagPreset* opening = EventTagPreset::FindByText(record->text1);
        if (!opening)
            continue;
        // A record whose start date has no bar is dropped whole, so its end is not tagged either,
        // even if that day is on the chart.
        auto start = barOfKey.find(record->text2);
        if (start == barOfKey.end())
            continue;
        bars_[start->second].eventTags.push_back(opening);
        // The end date is written with dashes, unlike the bar keys: "2026-12-11" followed by a
        // time is cut to ten characters and becomes "20261211".
        std::string end = record->text4.substr(0, 10);
        end.erase(std::remove(end.begin(), end.end(), '-'), end.end());
        // The closing tag is the preset whose id follows the opening one's, so the presets must be
        // numbered in such pairs. Without a preset at that id only the opening tag is shown.
        EventTagPreset* closing = EventTagPreset::Find(opening->Id() + 1);
        // The search begins at the start bar, so a one-day event gets both tags on the same bar,
        // and an end date before the start or on a day without a bar adds nothing.
        for (size_t b = start->second; b < bars_.size(); ++b) {
            if (bars_[b].texts[0] != end)
                continue;
            if (closing)
                bars_[b].eventTags.push_back(closing);
            break;
        }
    }
}

// Builds into a separate list and replaces bars_ only at the end, so each false return leaves the
// present bars as they were. This differs from BuildPeriodBars, which clears first.
bool AnalyseKUI::BuildMinuteBars()
{
    GameCenter* center = GameCenter::Get();
    if (!center || period_ < 0 || period_ >= 6 || code_.empty())
        return false;
    std::string symbol;
    // The symbol is handed back together with the text, so the check that follows is about the
    // very history that was fetched.
    const std::string text = center->GetKLineHistory(kMinuteIntervals[period_], &symbol);
    if (symbol != code_)
        return false;
    BrisvaneKBars parsed;
    parsed.ParseBody(text);
    std::vector<const KBar*> kbars;
    for (const KBar& k : parsed.Bars())
        if (k.date.size() >= 8 && k.hhmm.size() >= 4)  // fixed positions are read below
            kbars.push_back(&k);
    if (kbars.empty())
        return false;

    // When the newest history bar is already among bars_, the history brings nothing new and only
    // the live quote is applied, which keeps the bars AddLiveBar has opened since. Those have no
    // texts[0] and so cannot match. The key does not name the interval, so bars_ must not still
    // hold another period's bars at this point.
    const KBar& newest = *kbars.back();
    const std::string newestKey = newest.date + newest.hhmm;
    for (size_t i = bars_.size(); i-- > 0;) {
        if (bars_[i].texts[0] == newestKey) {
            UpdateLastBar();
            return true;
        }
    }

    const int interval = kMinuteIntervals[period_];
    // The 1 and 5 minute periods mark the axis at each new hour, the other four only at a new
    // date.
    const bool markHours = interval == 1 || interval == 5;
    std::vector<KLineBar> built;
    built.reserve(kbars.size());
    int previousDay = -1;
    int previousHour = -1;
    for (const KBar* k : kbars) {
        const int year = DigitsAt(k->date, 0, 4);
        const int month = DigitsAt(k->date, 4, 2);
        const int day = DigitsAt(k->date, 6, 2);
        const int hour = DigitsAt(k->hhmm, 0, 2);
        const int minute = DigitsAt(k->hhmm, 2, 2);
        KLineBar bar;
        bar.texts[0] = k->date + k->hhmm;
        char text[64];
        std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
        bar.texts[1] = text;
        const int dayKey = year * 10000 + month * 100 + day;
        const bool newDay = dayKey != previousDay;
        // A new date counts as a new hour too; otherwise a day that opens in the same hour as the
        // previous bar would get no mark.
        const bool newHour = newDay || hour != previousHour;
        if (markHours ? newHour : newDay) {
            std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d", month, day, hour, minute);
            bar.texts[2] = text;
        }
        previousDay = dayKey;
        previousHour = hour;
        bar.texts[3] = StringPreset::GetString(StringId::kFormatMonthDay, month, day) + " " + bar.texts[1];
        // This layout is sixteen characters long, just what ReadDateTime needs to read the time.
        // AddLiveBar builds its keys to match it, so the two have to change together.
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
        bar.texts[4] = text;
        bar.open = k->open;
        bar.high = k->high;
        bar.low = k->low;
        bar.close = k->close;
        bar.volume = k->volume;
        bar.amount = k->price / 1e8;
        // totalVolume is the running sum of the trading day, held at INT32_MAX instead of
        // overflowing. Volumes 100 and 50, then 70 on the next day, give 100, 150 and 70.
        // AddLiveBar subtracts this sum from the feed's day volume to get the volume of a single
        // bar.
        bar.totalVolume = k->volume;
        if (!built.empty() && SameTradingDay(built.back().texts[4], bar.texts[4]))
            bar.totalVolume = static_cast<int32_t>(
                std::min<int64_t>(INT32_MAX, static_cast<int64_t>(built.back().totalVolume) + k->volume));
        built.push_back(std::move(bar));
    }
    bars_ = std::move(built);
    UpdateLastBar();
    return true;
}

// The instrument's kind picks the feed; indexes and futures are looked up by display code, stocks
// by code. A missing subscription or one of another type makes the dynamic_cast null and gives
// false. The quote may be partly written by the time false is returned, so it is only to be used
// after true.
bool AnalyseKUI::ReadLiveQuote(LiveQuote& quote) const
{
    double price = 0, high = 0, low = 0, open = 0, amount = 0, price3 = 0, quote1 = 0, quote2 = 0;
    int volume = 0, dayVolume = 0;
    std::string time;
    if (isIndex_) {
        KezExponentStompClient* feed = KezExponentStompClient::Instance();
        auto* index = feed ? dynamic_cast<SubscribedExponent*>(feed->FindSubscription(displayCode_)) : nullptr;
        if (!index || index->IsEmpty())
            return false;
        double change = 0, percent = 0, previous = 0;
        if (!index->GetQuote(price, change, percent, dayVolume, amount, time))
            return false;
        index->GetPrices(open, high, low, previous);
        amount /= 1e8;
    } else if (isFutures_) {
        BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
        auto* future = feed ? dynamic_cast<SubscribedFuture*>(feed->FindSubscription(displayCode_)) : nullptr;
        if (!future || !future->GetLastMatch(price, volume, dayVolume, price3, time, quote1, quote2))
            return false;
        // The price3 of the last match serves as the quote's open; the day's high and low need a
        // call of their own.
        open = price3;
        future->GetDayHighLow(high, low);
    } else {
        BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
        auto* stock = feed ? dynamic_cast<BrisvaneStock*>(feed->FindSubscription(code_)) : nullptr;
        if (!stock || stock->IsEmpty() || !stock->Today() || stock->PreOpen() || stock->ClosingAuction())
            return false;
        if (!stock->GetLastMatch(price, volume, dayVolume, price3, time, quote1, quote2))
            return false;
        open = price3;
        stock->GetDayHighLow(high, low);
        // Brings the feed's volume to the unit of this screen by whole division. With a divisor of
        // 1000, 2500 becomes 2, while 900 becomes 0 and gives no quote at all. A divisor of 0
        // leaves the volume as it is.
        dayVolume = volumeDivisor_ > 0 ? dayVolume / volumeDivisor_ : dayVolume;
        if (dayVolume <= 0)
            return false;
    }
    if (!ReadQuoteTime(time, quote.year, quote.month, quote.day, quote.hour, quote.minute, quote.second))
        return false;
    quote.price = Finite(price);
    quote.open = Finite(open);
    quote.high = Finite(high);
    quote.low = Finite(low);
    quote.volume = dayVolume;
    quote.amount = std::isfinite(amount) ? amount : 0.0;
    return quote.price > 0;
}

// Opens a bar from the quote for a new day, week or month. totalVolume is deliberately not filled
// from the quote: UpdateLastBar adds the day's whole volume to it at each later quote of that week
// or month, so a copy here would count the day twice.
void AnalyseKUI::AppendLiveDayBar(const LiveQuote& quote, const std::string& dateText)
{
    KLineBar bar;
    bar.texts[0] = StringPreset::GetString(StringId::kFormatDateKey, quote.year, quote.month, quote.day);
    bar.texts[1] = StringPreset::GetString(StringId::kFormatMonthDay, quote.month, quote.day);
    bar.texts[3] = dateText;
    bar.texts[4] = dateText;
    bar.open = quote.open;
    bar.high = quote.high;
    bar.low = quote.low;
    bar.close = quote.price;
    bar.volume = quote.volume;
    bar.amount = quote.amount;
    bars_.push_back(std::move(bar));
}

// Carries the newest bar forward or opens the next one, by period. The builders call it last, as
// it needs bars to start from: with none it does nothing, so a quote alone cannot begin a chart.
void AnalyseKUI::UpdateLastBar()
{
    if (bars_.empty())
        return;
    // A session that ends on its own day takes no quote until the clock is past its start. One
    // that ends at hour 24 or later skips this test, since its small hours come before the start
    // time on the clock.
    if (endHour_ < 24 && IsClockAtOrBefore(startHour_, startMinute_))
        return;
    LiveQuote quote;
    if (!ReadLiveQuote(quote))
        return;
    // Dates are compared as text here, which orders them correctly only while the format puts the
    // year first and pads month and day with zeros.
    const std::string dateText = StringPreset::GetString(StringId::kFormatDate, quote.year, quote.month, quote.day);
    // Appending a bar may move the vector's storage and leave this reference dangling, so it must
    // not be used after AppendLiveDayBar or AddLiveBar.
    KLineBar& last = bars_.back();
    // A quote older than the newest bar (a stale feed) would open a bar out
    // of order.
    if (period_ >= kPeriodDay && dateText.compare(0, 10, last.texts[4], 0, 10) < 0)
        return;
    if (period_ >= 0 && period_ < 6) {
        AddLiveBar(kMinuteIntervals[period_], dateText, quote.hour, quote.minute, quote.second, quote.price,
                   quote.volume);
    } else if (period_ == kPeriodDay) {
        if (last.texts[4] != dateText) {
            AppendLiveDayBar(quote, dateText);
        } else {
            // The quote's high and low cover the whole day, so they replace those of a day bar
            // outright. A week or month bar spans other days too and is only widened by them.
            last.close = quote.price;
            last.high = quote.high;
            last.low = quote.low;
            last.volume = quote.volume;
            last.amount = quote.amount;
        }
    } else {
        bool newBar = false;
        if (period_ == kPeriodWeek) {
            tm t{};
            newBar = !ReadDateTime(last.texts[4], t) ||
                     TimeUtil::WeekOfYear(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) !=
                         TimeUtil::WeekOfYear(quote.year, quote.month, quote.day);
        } else {
            // The first seven characters, such as "2026/12", are the year and month.
            newBar = last.texts[4].compare(0, 7, dateText, 0, 7) != 0;
        }
        if (newBar) {
            AppendLiveDayBar(quote, dateText);
        } else {
            last.close = quote.price;
            last.high = std::max(last.high, quote.high);
            last.low = std::min(last.low, quote.low);
            // The day's volume is added to the fixed totalVolume and not to the last result,
            // because each quote carries the whole day so far. With 5000 in totalVolume, quotes of
            // 200 and then 300 give 5200 and 5300, not 5500.
            last.volume = static_cast<int32_t>(
                std::min<int64_t>(INT32_MAX, static_cast<int64_t>(last.totalVolume) + quote.volume));
            last.amount = last.amount + quote.amount;
        }
    }
    ComputeLastBarIndicators(bars_);
}

// Puts one trade into the bar of its interval, found by the minute that interval ends at. The
// volume passed in is the day's total so far, so a bar's own volume is the difference from the
// total at the bar before.
void AnalyseKUI::AddLiveBar(int interval, const std::string& dateText, int hour, int minute, int /*second*/,
                            float price, int dayVolume)
{
    // An index gets no live minute bars; its minute bars come from the history alone.
    if (isIndex_ || bars_.empty() || interval <= 0)
        return;
    // Trades after the close are dropped. Where endHour_ is 24 or more, no clock time reaches this
    // limit.
    if (hour * 100 + minute > endHour_ * 100 + endMinute_)
        return;
    // A bar is named by the minute it ends at; the session's last one ends at
    // the close, however short it is.
    auto barEnd = [this, interval](int minutes) {
        // Rounds up to a multiple of the interval, then cuts back to the close. With a 13:30 close
        // and an interval of 60, a trade at 13:10 would round to 14:00 and is put at 13:30.
        const int end = (minutes + interval - 1) / interval * interval;
        return endHour_ < 24 ? std::min(end, endHour_ * 60 + endMinute_) : end;
    };
    // The added minute makes a trade count to the end of its own minute. At an interval of 5, a
    // trade at 09:04 goes to the bar 09:05, and one at 09:05 goes to 09:10.
    const int t = barEnd(hour * 60 + minute + 1);
    const std::string label = StringPreset::GetString(StringId::kFormatTime, t / 60, t % 60);
    const std::string key = dateText + " " + label;
    KLineBar& last = bars_.back();
    // The newest bar of a history asked for during its period is named by its
    // last whole minute ("09:03" of the 09:00-09:15 bar): the trades of that
    // period widen it rather than open a second bar of the same period.
    bool samePeriod = key == last.texts[4];
    tm lastTime{};
    if (!samePeriod && !isFutures_ && last.texts[4].size() >= 16 && ReadDateTime(last.texts[4], lastTime) &&
        last.texts[4].compare(0, 10, dateText) == 0)
        samePeriod = barEnd(lastTime.tm_hour * 60 + lastTime.tm_min) == t;
    // The day's volume so far never falls: a quote whose volume is below what
    // the bars already hold of its day is older than they are (the feed lags
    // the history), and changes nothing rather than draw a negative volume.
    if (SameTradingDay(last.texts[4], key) && dayVolume < last.totalVolume)
        return;
    if (!samePeriod) {
        // A bar is opened only if its end is later than the newest bar's. An unreadable or earlier
        // key drops the trade, which keeps the bars in time order.
        bool okNew = false, okLast = false;
        const int64_t newSeconds = SecondsOf(key, &okNew);
        const int64_t lastSeconds = SecondsOf(last.texts[4], &okLast);
        if (!okNew || !okLast || newSeconds - lastSeconds <= 0)
            return;
        KLineBar bar;
        bar.texts[1] = label;
        bar.texts[4] = key;
        bar.open = bar.high = bar.low = bar.close = price;
        bar.totalVolume = dayVolume;
        // If the newest bar stands at a day total of 1200 and the quote at 1500, the new bar
        // starts with 300. The first bar of a trading day has nothing to subtract and takes the
        // whole total.
        bar.volume = SameTradingDay(last.texts[4], key) ? dayVolume - last.totalVolume : dayVolume;
        bars_.push_back(std::move(bar));
        return;
    }
    // The bar takes the name of its period's end, so the next trade matches it by key alone.
    // texts[0] is left unchanged, so BuildMinuteBars still recognises the bar when the same
    // history is read again.
    last.texts[1] = label;
    last.texts[4] = key;
    last.close = price;
    last.high = std::max(last.high, price);
    last.low = std::min(last.low, price);
    last.totalVolume = dayVolume;
    // The volume is worked out again from the bar before, not added to, so a repeated quote is not
    // counted twice: with 1200 before it, day totals of 1500 and 1550 give 300 and then 350.
    if (bars_.size() >= 2) {
        const KLineBar& before = bars_[bars_.size() - 2];
        last.volume = SameTradingDay(before.texts[4], key) ? dayVolume - before.totalVolume : dayVolume;
    }
}

bool AnalyseKUI::SameTradingDay(const std::string& a, const std::string& b) const
{
    tm ta{}, tb{};
    // An unreadable key belongs to no day, so the volume sums of the callers start again at that
    // bar.
    if (!ReadDateTime(a, ta) || !ReadDateTime(b, tb))
        return false;
    if (endHour_ >= 25) {
        // Night session: the small hours belong to the evening before.
        auto adjust = [this](tm& t) {
            if (t.tm_hour * 60 + t.tm_min < startHour_ * 60 + startMinute_) {
                // Going back through seconds lets the date cross the end of a month or year. With
                // a 15:00 start, "2027/01/01 02:30" becomes 31 December 2026 and so falls on the
                // same trading day as "2026/12/31 21:00".
                const int64_t s = KBar::TaiwanSeconds(t) - 86400;
                KBar::TaiwanTime(s, t);
            }
        };
        adjust(ta);
        adjust(tb);
    }
    return ta.tm_year == tb.tm_year && ta.tm_mon == tb.tm_mon && ta.tm_mday == tb.tm_mday;
}
