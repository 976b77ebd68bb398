// The chart wall unit's bars: the stock feed's K-bar and candle texts of
// the symbol into bars, the funds flow of the 1-minute chart, tick labels,
// and the live quote merged into the newest day, week or month.
#include "source/realtime/viewunitui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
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
#include <cstdio>
#include <map>

namespace {


// Gives null when there is no feed, no subscription under the symbol, or one of another type, so
// each caller has to check.
BrisvaneStock* FeedObject(const std::string& symbol)
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    return feed ? dynamic_cast<BrisvaneStock*>(feed->FindSubscription(symbol)) : nullptr;
}

// Tests only the first count characters; longer text passes. The builders call it before cutting a
// date apart, since substr throws when its start lies beyond the end of the text.
bool Digits(const std::string& text, size_t count)
{
    if (text.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int Number(const std::string& text, size_t at, size_t n) { return std::atoi(text.substr(at, n).c_str()); }

// The funds records of a text keyed by date and minute; an unreadable text
// gives none.
std::map<std::string, float> ReadFunds(std::string text)
{
    std::map<std::string, float> funds;
    if (text.empty())
        return funds;
    // A bare array is wrapped into an object so that both forms go through the same walk over
    // "data" below.
    if (text[0] == '[')
        text = "{\"data\":" + text + "}";
    MarkupNode root;
    if (!JsonDocument(&root).Parse(text))
        return funds;
    for (MarkupNode* row = root.FindChild("data"); row; row = root.FindNextChild()) {
        GameCenter::FundsNetFlowData record;
        record.FromJson(*row);
        // When two records share a key, the later one wins.
        funds[record.key] = record.value68;
    }
    return funds;
}

// "YYYYMMDDhhmmss" or "YYYY/MM/DD hh:mm:ss".
bool ReadQuoteDate(const std::string& text, int& year, int& month, int& day)
{
    // The slashed form is tried first; on plain digits it stops at the missing slash, and the
    // second pattern then overwrites the year it had read. All six fields are required, so a date
    // without a time is refused.
    int hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%04d/%02d/%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute, &second) ==
        6)
        return true;
    return std::sscanf(text.c_str(), "%04d%02d%02d%02d%02d%02d", &year, &month, &day, &hour, &minute, &second) == 6;
}

}  // namespace

// Replaces what out held by swapping, which avoids copying the bars, and returns false when the
// text holds none.
bool ViewUnitUI::ReadKBars(const std::string& text, std::vector<KBar>& out) const
{
    BrisvaneKBars parsed;
    parsed.ParseBody(text);
    out.swap(parsed.Bars());
    return !out.empty();
}

// Returns before clearing when the feed has no bars yet, so a chart already drawn keeps its bars.
// Of the texts, 0 is the key for the funds lookup, 1 the time, 2 the axis tick (empty for none),
// and 3 and 4 the short and full date with time.
void ViewUnitUI::BuildMinuteBars()
{
    BrisvaneStock* stock = FeedObject(symbol_);
    if (!stock || interval_ < 0 || interval_ >= kDailyInterval)
        return;
    std::vector<KBar> kbars;
    if (!ReadKBars(stock->GetKBarsText(kMinutes[interval_]), kbars))
        return;
    const std::map<std::string, float> funds =
        interval_ == 0 ? ReadFunds(stock->GetExtraMinuteText()) : std::map<std::string, float>();
    bars_.clear();
    std::string previousHour, previousDay;
    for (const KBar& k : kbars) {
        // Records outside the feed's form are skipped.
        if (!Digits(k.date, 8) || !Digits(k.hhmm, 4))
            continue;
        const std::string y = k.date.substr(0, 4), m = k.date.substr(4, 2), d = k.date.substr(6, 2);
        const std::string hh = k.hhmm.substr(0, 2), mm = k.hhmm.substr(2, 2);
        KLineBar bar;
        bar.texts[0] = k.date + k.hhmm;
        bar.texts[1] = hh + ":" + mm;
        bar.texts[3] =
            StringPreset::GetString(StringId::kFormatMonthDay, Number(m, 0, 2), Number(d, 0, 2)) + " " + hh + ":" + mm;
        bar.texts[4] = y + "/" + m + "/" + d + " " + hh + ":" + mm;
        bar.open = k.open;
        bar.high = k.high;
        bar.low = k.low;
        bar.close = k.close;
        bar.volume = bar.totalVolume = k.volume;
        if (!funds.empty()) {
            // The key is date and minute run together, so funds records must carry the same twelve
            // digits to match; a bar without a record keeps its default.
            auto found = funds.find(bar.texts[0]);
            if (found != funds.end())
                bar.aux1 = found->second;
        }
        // On 1 and 5 minute charts the first bar of each hour gets a tick: after 09:59 the 10:00
        // bar reads "10", while the hour 09 shows the date instead. Longer intervals mark only the
        // first bar of a day.
        if (interval_ <= 1) {
            if (hh != previousHour)
                bar.texts[2] = hh == "09" ? m + "/" + d : hh;
        } else if (k.date.substr(4) != previousDay) {
            bar.texts[2] = m + "/" + d;
        }
        previousHour = hh;
        previousDay = k.date.substr(4);
        bars_.push_back(std::move(bar));
    }
}

// Serves day, week and month as kinds 1, 2 and 3. Unlike the minute builder it clears first, so a
// feed object without candles leaves the chart empty.
void ViewUnitUI::BuildCandleBars(int kind)
{
    BrisvaneStock* stock = FeedObject(symbol_);
    if (!stock)
        return;
    bars_.clear();
    std::vector<KBar> kbars;
    ReadKBars(stock->CandleText(kind), kbars);
    int previousMonth = 0, previousYear = 0;
    for (const KBar& k : kbars) {
        if (!Digits(k.date, 8))
            continue;
        const int year = Number(k.date, 0, 4), month = Number(k.date, 4, 2), day = Number(k.date, 6, 2);
        KLineBar bar;
        bar.texts[0] = k.date;
        bar.texts[1] = StringPreset::GetString(StringId::kFormatMonthDay, month, day);
        bar.texts[3] = bar.texts[4] = StringPreset::GetString(StringId::kFormatDate, year, month, day);
        bar.open = k.open;
        bar.high = k.high;
        bar.low = k.low;
        bar.close = k.close;
        bar.volume = bar.totalVolume = k.volume;
        const std::string monthText = k.date.substr(4, 2), yearText = k.date.substr(0, 4);
        // False for the first bar, as previousYear is still 0; a daily chart therefore opens with
        // a month label, not a year.
        const bool newYear = previousYear > 0 && year != previousYear;
        if (kind == 1 && month != previousMonth) {
            bar.texts[2] = newYear ? yearText : monthText;
        } else if (kind == 2 && month != previousMonth) {
            // Weekly ticks fall on months 1, 4, 7 and 10: 4 % 3 is 1 and gets "04", while 5 % 3 is
            // 2 and gets none. A change of year replaces the month with the year.
            if (month % 3 == 1)
                bar.texts[2] = monthText;
            if (newYear)
                bar.texts[2] = yearText;
        } else if (kind == 3 && year != previousYear) {
            bar.texts[2] = yearText;
        }
        previousMonth = month;
        previousYear = year;
        bars_.push_back(std::move(bar));
    }
    if (!bars_.empty())
        MergeLiveQuote();
}

void ViewUnitUI::BuildDailyBars() { BuildCandleBars(1); }
void ViewUnitUI::BuildWeeklyBars() { BuildCandleBars(2); }
void ViewUnitUI::BuildMonthlyBars() { BuildCandleBars(3); }

// Reads the quote from the feed that fits the cell, then updates the newest bar or appends one. It
// expects bars_ freshly built for interval_, and leaves them untouched up to the session's start
// or when no usable quote is found.
void ViewUnitUI::MergeLiveQuote()
{
    if (bars_.empty() || IsClockAtOrBefore(startHour_, startMinute_))
        return;
    double price = 0, open = 0, high = 0, low = 0, amount = 0;
    int volume = 0;
    std::string time;
    if (isIndex_) {
        KezExponentStompClient* feed = KezExponentStompClient::Instance();
        auto* index = feed ? dynamic_cast<SubscribedExponent*>(feed->FindSubscription(quoteKey_)) : nullptr;
        if (!index || index->IsEmpty())
            return;
        double change = 0, percent = 0, previous = 0;
        if (!index->GetQuote(price, change, percent, volume, amount, time))
            return;
        index->GetPrices(open, high, low, previous);
        // Scales the amount down by a hundred million: 250,000,000,000 becomes 2500.
        amount /= 100000000.0;
    } else if (isFuture_) {
        BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
        auto* future = feed ? dynamic_cast<SubscribedFuture*>(feed->FindSubscription(quoteKey_)) : nullptr;
        if (!future)
            return;
        // The day's bar takes the day's volume (the match's second count),
        // not the size of the last trade.
        int trade = 0;
        double q1 = 0, q2 = 0;
        future->GetLastMatch(price, trade, volume, open, time, q1, q2);
        future->GetDayHighLow(high, low);
    } else {
        BrisvaneStock* stock = FeedObject(quoteKey_);
        // A quote from before the opening, from the closing auction or from another day is not
        // merged.
        if (!stock || stock->IsEmpty() || stock->PreOpen() || stock->ClosingAuction() || !stock->Today())
            return;
        int trade = 0;
        double q1 = 0, q2 = 0;
        stock->GetLastMatch(price, trade, volume, open, time, q1, q2);
        stock->GetDayHighLow(high, low);
        volume /= std::max(1, volumeDivisor_);
    }
    int year = 0, month = 0, day = 0;
    if (!ReadQuoteDate(time, year, month, day))
        return;
    const std::string date = StringPreset::GetString(StringId::kFormatDate, year, month, day);
    // append may reallocate the vector and leave this reference dangling, so the branches below
    // use newest only when they have not appended.
    KLineBar& newest = bars_.back();
    auto append = [&] {
        KLineBar bar;
        bar.texts[1] = StringPreset::GetString(StringId::kFormatMonthDay, month, day);
        bar.texts[3] = date;
        bar.texts[4] = date;
        bar.open = static_cast<float>(open);
        bar.high = static_cast<float>(high);
        bar.low = static_cast<float>(low);
        bar.close = static_cast<float>(price);
        bar.volume = bar.totalVolume = volume;
        bar.amount = amount;
        bars_.push_back(std::move(bar));
    };
    // The open is left alone, so a merged bar keeps the one from its candle.
    auto relabel = [&](KLineBar& bar) {
        bar.texts[1] = StringPreset::GetString(StringId::kFormatMonthDay, month, day);
        bar.texts[3] = bar.texts[4] = date;
        bar.close = static_cast<float>(price);
    };
    if (interval_ == 5) {
        if (newest.texts[4] != date) {
            append();
        } else {
            // High, low and volume are overwritten with the day's own figures, so merging the same
            // day again gives the same bar.
            relabel(newest);
            newest.high = static_cast<float>(high);
            newest.low = static_cast<float>(low);
            newest.volume = newest.totalVolume = volume;
            newest.amount = amount;
        }
    } else {
        bool same = false;
        if (interval_ == 6) {
            int y = 0, m = 0, d = 0;
            // The year is compared as well because week numbers repeat: week 3 of one year is not
            // week 3 of the next.
            same = std::sscanf(newest.texts[4].c_str(), "%04d/%02d/%02d", &y, &m, &d) == 3 && y == year &&
                   TimeUtil::WeekOfYear(y, m, d) == TimeUtil::WeekOfYear(year, month, day);
        } else {
            // The first seven characters are the year and month, such as "YYYY/MM", so any day of
            // the same month matches.
            same = newest.texts[4].size() >= 7 && date.size() >= 7 && newest.texts[4].compare(0, 7, date, 0, 7) == 0;
        }
        if (!same) {
            append();
        } else {
            relabel(newest);
            newest.high = std::max(newest.high, static_cast<float>(high));
            newest.low = std::min(newest.low, static_cast<float>(low));
            // The candle's volume stays as the base: 500 with 120 live gives 620, and a later 130
            // gives 630. The amount is added in place, so the bars must be rebuilt before another
            // merge or it would count twice.
            newest.totalVolume = newest.volume + volume;
            newest.amount += amount;
        }
    }
    // Keeps the newest bar's indicators in step for a caller that merges without going through
    // RebuildBars.
    ComputeLastBarIndicators(bars_);
}
