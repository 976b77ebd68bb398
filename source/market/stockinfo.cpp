/*
 * Turns the feed's quote of one stock into the numbers, texts and colour a row shows. The
 * constructor copies the lasting facts from the stock table; Refresh then looks the quote up by
 * code, copies its values, builds the texts from them and lets the session rules blank or replace
 * the result. LoadKBars picks its day from the matchTime that Refresh stored, so it needs a
 * Refresh before it. The quote pointer is fetched anew in each call and not kept in the object.
 */
#include "source/market/stockinfo.h"

#include "Vexo/base/color.h"
#include "Vexo/base/timeutil.h"
#include "source/frame/stringids.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/kbar.h"
#include "source/net/matchrow.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kOesMarket = 3;

// Today's Taiwan wall clock at 09:00:00, in the seconds KBar uses.
int64_t TodayAtNine(const tm& now)
{
    tm start = now;
    start.tm_hour = 9;
    start.tm_min = 0;
    start.tm_sec = 0;
    return KBar::TaiwanSeconds(start);
}

// Both ends count and seconds are ignored: 8:25 to 8:29 compares 505 to 509 minutes, so it holds
// from 08:25:00 through 08:29:59. A range across midnight would match nothing.
bool ClockWithin(const tm& now, int fromHour, int fromMinute, int toHour, int toMinute)
{
    int minutes = now.tm_hour * 60 + now.tm_min;
    return minutes >= fromHour * 60 + fromMinute && minutes <= toHour * 60 + toMinute;
}

} // namespace

// A code the stock table lacks leaves preset null and the header's defaults in force: divisor 1
// and 16200 seconds, which is 09:00 to 13:30.
StockInfo::StockInfo(const std::string& stockCode)
    : code(stockCode)
{
    StockPreset* record = StockPreset::Find(code);
    if (!record)
        return;
    preset = record;
    name = record->Name;
    classifyCode = record->ClassifyCode;
    classification = record->Classification;
    hasFutures = FindFutureByStockNo(code) ? 1 : 0;
    shares = record->NumberOfShares;
    // 21600 seconds from 09:00 put the close at 15:00. The divisor is applied only when Refresh
    // formats the volume; totalVolume itself stays as the feed gave it.
    if (record->IsListed == kOesMarket) {
        volumeDivisor = 1000;
        tradingSeconds = 21600;
    }
}

StockInfo::~StockInfo() = default;

BrisvaneStock* StockInfo::FindQuote() const
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    if (!feed)
        return nullptr;
    return static_cast<BrisvaneStock*>(feed->FindSubscription(code));
}

// referencePrice is left alone in both modes; Refresh shows it after a Clear(true) when there is
// no match yet.
void StockInfo::Clear(bool keepTexts)
{
    reserved2[0] = reserved2[1] = 0;
    netAmount = 0;
    limitUpPrice = limitDownPrice = lastPrice = 0;
    buyAmount = sellAmount = 0;
    totalVolume = 0;
    dayHigh = dayLow = 0;
    matchExtra = 0;
    sellPercent = 50;
    bars.clear();
    volumeText.clear();
    changeText.clear();
    priceText.clear();
    netText.clear();
    netCaption.clear();
    color = kClearColor;
    stale = false;
    // Leaving here keeps feedKey, so the row stays subscribed, and keeps refreshed and barsLoaded
    // even though the bars are gone.
    if (keepTexts) {
        priceText = "- -";
        return;
    }
    refreshed = barsLoaded = reserved3 = false;
    exchangeNote.clear();
    exchange.clear();
    priceStep1 = priceStep2 = priceStep3 = 0.1f;
    feedKey.clear();
    sellBuyTimer = minuteBarTimer = kFirstRequestDelay;
    noQuoteTime = 0;
}

void StockInfo::MarkFeedLost()
{
    // Emptied ahead of the check below, so a row that never had a quote is subscribed again too.
    feedKey.clear();
    noQuoteTime = 0;
    if (!refreshed)
        return;     // nothing known to keep
    stale = true;
    color = kStaleColor;
}

double StockInfo::DayOpen() const
{
    // Both tests are needed: Clear(true) empties the bars but leaves barsLoaded set.
    if (!barsLoaded || bars.empty())
        return 0;
    return bars.front().open;
}

bool StockInfo::LevelDecimals() const
{
    // A code outside the stock table is shown as an ordinary stock.
    if (!preset)
        return true;
    return preset->IsETF == 0 && preset->IsListed != StockPreset::kWarrantMarket;
}

// The steps depend on each other: limits and reference price come first because the side, texts
// and colour are worked out from them, and the session rules come last because they overwrite what
// was built.
void StockInfo::Refresh()
{
    BrisvaneStock* quote = FindQuote();
    if (!quote || quote->IsEmpty())
        return;
    // The colour is set again below only when there is a price, so a quote without one would
    // otherwise stay grey.
    if (stale)
        color = kClearColor;
    stale = false;
    quote->GetBullBearRef(limitUpPrice, limitDownPrice, referencePrice);
    MatchRow row;
    // Without a match row the previous price, volumes and match time stay.
    if (quote->GetMatchRow(row)) {
        lastPrice = row.price;
        tradeVolume = row.volume;
        totalVolume = row.secondVolume;
        matchExtra = row.price3;
        matchTime = row.time;
        outerSide = row.IsOuterSide(referencePrice, false);
    }
    quote->GetDayHighLow(dayHigh, dayLow);
    quote->GetExchange(exchange);
    bool levelDecimals = LevelDecimals();
    float reference = float(referencePrice);
    float last = float(lastPrice);

    if (lastPrice > 0) {
        priceText = FormatPriceChange(reference, last, false, false, false, levelDecimals);
        volumeText = FormatLots(totalVolume, volumeDivisor) + StringPreset::GetString(StringId::kVolumeUnit);
        // Equality with a limit goes through the tolerance of IsLimitUpPrice and IsLimitDownPrice,
        // against the limits read above.
        if (IsLimitUpPrice(lastPrice) || IsLimitDownPrice(lastPrice))
            changeText = StringPreset::GetString(StringId::kLimitPriceWrap,
                                                 FormatPriceChange(reference, last, true, true, false, levelDecimals));
        else
            changeText = FormatPriceChange(reference, last, true, true, true, levelDecimals);
        color = PriceColor(reference, last).ToRGBA32();
        // With reference 50 and last 51.5 the change is 1.5 and the percentage 1.5 / 50 * 100 = 3.
        float change = RoundTo(last - reference, 2);
        // Without a reference price there is no percentage to show.
        changePercent = referencePrice > 0 ? RoundTo(float(double(change) / referencePrice * 100.0), 2) : 0.0f;
    }

    buyAmount = sellAmount = 0;
    int buy = 0;
    int sell = 0;
    quote->GetBuySell(buy, sell);
    quote->GetBuySellAmount(buyAmount, sellAmount);
    // Summed in 64 bits so that two large int volumes cannot overflow. Buy 10 and sell 30 give 75
    // percent; with both at zero the former share stays, which also avoids a division by zero.
    int64_t both = int64_t(buy) + int64_t(sell);
    if (both > 0)
        sellPercent = float(double(sell) * 100.0 / double(both));

    netText.clear();
    netCaption = StringPreset::GetString(StringId::kNetBuySell);
    // The sign goes into the caption and the text gets the magnitude: buy 300 and sell 500 give
    // netAmount -200, a caption ending in "-" and a text made from 200. Equal amounts get no sign.
    netAmount = float(buyAmount - sellAmount);
    if (buyAmount > sellAmount)
        netCaption += "+";
    else if (buyAmount < sellAmount)
        netCaption += "-";
    FormatBigNumber(std::fabs(netAmount), netText, 2, false);

    if (quote->TradingSession() == 1) {
        tm now{};
        TimeUtil::NowTaiwan(now);
        // During the session only a match of today that is neither a pre-open
        // nor a closing trial is a price to show.
        if (IsTradingTime(false)) {
            bool sessionMatch = quote->Today() && !quote->PreOpen() && !quote->ClosingAuction();
            if (!sessionMatch)
                Clear(true);
        } else if (ClockWithin(now, 8, 25, 8, 29)) {
            // From 08:25 through 08:29 the price is blanked whatever the quote holds.
            Clear(true);
        } else if (lastPrice <= 0) {
            // Clear zeroes lastPrice, so the reference price is put in after it, and both texts
            // are built with reference as the last price too, showing an unchanged stock.
            Clear(true);
            lastPrice = referencePrice;
            priceText = FormatPriceChange(reference, reference, false, false, false, levelDecimals);
            changeText = FormatPriceChange(reference, reference, true, true, true, levelDecimals);
        }
    }
    // Set even when the session rules blanked the row: it records that a live quote was seen,
    // which MarkFeedLost asks for before it marks the row stale.
    refreshed = true;
}

void StockInfo::LoadKBars()
{
    BrisvaneStock* quote = FindQuote();
    if (!quote)
        return;
    // Emptied before the checks below, so a pre-open quote or one without usable text leaves no
    // old bars behind.
    bars.clear();
    if (IsPreOpenQuote())
        return;
    const std::string& text = quote->MinuteKBarsText();
    if (text.empty() || matchTime.size() < 10)
        return;
    // Ten characters were checked above, so these cuts stay inside the text; "YYYY/MM/DD" becomes
    // "YYYYMMDD", the form compared with the bars' date.
    std::string dateKey = matchTime.substr(0, 4) + matchTime.substr(5, 2) + matchTime.substr(8, 2);
    tm day{};
    if (std::sscanf(matchTime.c_str(), "%04d/%02d/%02d", &day.tm_year, &day.tm_mon, &day.tm_mday) != 3)
        return;
    // tm counts years from 1900 and months from 0. The day is that of the last match, not today,
    // so the bars of an earlier session can still be loaded.
    day.tm_year -= 1900;
    day.tm_mon -= 1;
    day.tm_hour = 9;
    int64_t dayStart = KBar::TaiwanSeconds(day);

    BrisvaneKBars parsed;
    parsed.Parse(text);
    int64_t last = 0;
    for (const KBar& record : parsed.Bars()) {
        if (record.date != dateKey)
            continue;
        // Seconds since 09:00 of that day, the unit of KLineBar::time; a bar of 09:01:00 gets 60.
        // The upper bound below protects the narrowing to 32 bits.
        int64_t offset = record.timeT - dayStart;
        // Bars at or before 09:00:00, and bars not after the previous kept
        // one, are not part of the day's session.
        if (offset <= last || offset > INT32_MAX)
            continue;
        KLineBar bar;
        bar.time = int32_t(offset);
        bar.open = record.open;
        bar.close = record.close;
        bar.high = record.high;
        bar.low = record.low;
        bar.avgPrice = record.avgPrice;
        bar.volume = record.volume;
        bars.push_back(std::move(bar));
        // Moves on only with a kept bar, so times strictly rise: offsets 60, 120, 120, 180 keep
        // 60, 120 and 180.
        last = offset;
    }
    barsLoaded = true;
}

bool StockInfo::IsPreOpenQuote() const
{
    BrisvaneStock* quote = FindQuote();
    if (!quote || quote->TradingSession() != 1)
        return false;
    tm now{};
    TimeUtil::NowTaiwan(now);
    return ClockWithin(now, 8, 25, 8, 59);
}

// The end itself is excluded. With 16200 seconds the span ends at 13:25, or 13:30 with toClose;
// with 21600 at 14:55 or 15:00.
bool StockInfo::IsTradingTime(bool toClose) const
{
    if (!GameCenter::IsTradingDay())
        return false;
    tm now{};
    TimeUtil::NowTaiwan(now);
    int64_t start = TodayAtNine(now);
    int64_t end = start + tradingSeconds - (toClose ? 0 : 300);
    tm copy = now;
    int64_t current = KBar::TaiwanSeconds(copy);
    return start <= current && current < end;
}

// The tolerance absorbs rounding in the doubles. Requiring a positive price keeps a missing price
// of 0 from matching a limit that Clear has zeroed.
bool StockInfo::IsLimitUpPrice(double price) const
{
    return price > 0 && std::fabs(price - limitUpPrice) <= double(0.0001f);
}

bool StockInfo::IsLimitDownPrice(double price) const
{
    return price > 0 && std::fabs(price - limitDownPrice) <= double(0.0001f);
}
