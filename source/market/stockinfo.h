#pragma once
#include "Vexo/base/refcountable.h"
#include "source/market/klinebar.h"
#include "source/market/stockpreset.h"

#include <cstdint>
#include <string>
#include <vector>

class BrisvaneStock;

// The live quote of one stock as list, quote and chart screens show it:
// prices, limits, change and its colour, volumes, buy and sell amounts and
// the day's minute bars, copied on demand from the stock feed's quote.
// Screens derive their row classes from it. Main thread only.
class StockInfo {
public:
    explicit StockInfo(const std::string& code);
    virtual ~StockInfo();
    StockInfo(const StockInfo&) = delete;
    StockInfo& operator=(const StockInfo&) = delete;

    // Zeroes prices, volumes and amounts, drops the bars and empties the
    // texts; keepTexts shows "- -" as the price, otherwise the quote's
    // exchange, the refresh flags, the feed key and the row timers are
    // reset too, so a list subscribes the row again.
    // Row classes that keep more than the quote extend both.
    virtual void Clear(bool keepTexts);
    // The feed's connection was lost: the quote keeps its last known values,
    // shown in the stale colour, while the feed key is emptied so a list
    // subscribes the row again; the next live quote brings the colours back.
    virtual void MarkFeedLost();
    // Copies the stock's live quote from the stock feed; nothing changes
    // when the feed has no parsed quote for it.
    void Refresh();
    // Rebuilds the day's minute bars from the quote's K-bar text.
    void LoadKBars();
    // The quote is in the pre-open phase (08:25 to 08:59).
    bool IsPreOpenQuote() const;
    // Now within today's trading hours (the last five minutes excluded
    // unless toClose), on a trading day.
    bool IsTradingTime(bool toClose) const;
    bool IsLimitUpPrice(double price) const;
    bool IsLimitDownPrice(double price) const;

    // The stock feed's quote of this code, or null (tests and screens).
    BrisvaneStock* FindQuote() const;

    int64_t reserved[2] = {0, 0};
    int16_t reservedShort = 1;
    int32_t reservedInt = 0;
    RefPtr<StockPreset> preset;  // the stock table's record, or null
    std::string code;
    std::string exchange;
    std::string exchangeNote;
    float priceStep1 = 0.1f;
    float priceStep2 = 0.1f;
    int32_t priceStepMode = 0;
    float priceStep3 = 0.1f;
    float netAmount = 0;
    std::string netCaption;
    std::string netText;
    std::string name;
    std::string classifyCode;
    std::string classification;
    int32_t hasFutures = 0;
    int32_t shares = 0;
    double lastPrice = 0;
    double limitUpPrice = 0;
    double limitDownPrice = 0;
    int32_t tradeVolume = 0;
    int32_t totalVolume = 0;
    int32_t volumeDivisor = 1;      // 1000 for market type 3
    int32_t tradingSeconds = 16200; // from 09:00; 21600 for market type 3
    std::string matchTime;          // "YYYY/MM/DD HH:MM:SS"
    std::string priceText;
    std::string changeText;
    std::string volumeText;
    float changePercent = 0;
    uint32_t color = kClearColor;   // packed, red in the low byte
    double matchExtra = 0;
    double dayHigh = 0;
    double dayLow = 0;
    double referencePrice = 0;
    float sellPercent = 50;
    double buyAmount = 0;
    double sellAmount = 0;
    std::vector<KLineBar> bars;     // the day's minute bars
    double reserved2[2] = {0, 0};
    bool refreshed = false;
    bool barsLoaded = false;
    bool reserved3 = false;
    bool outerSide = false;

    // Place and state of the stock as a row of a stock list. The list lays
    // the shown rows out top to bottom (y, height from the first shown
    // row's top); listIndex is the code's place in the list it was given.
    int32_t y = 0;
    int32_t height = 0;
    uint8_t shown = 1;
    int32_t listIndex = 0;
    // Set when a list drew the row; per-row work starts only then.
    bool drawn = false;
    // The row's stock-feed subscription id; empty until subscribed.
    std::string feedKey;
    // Row timers of the signal lists, in seconds: the next sell/buy and
    // minute-bar requests, and how long the row has waited for a quote.
    float sellBuyTimer = kFirstRequestDelay;
    float minuteBarTimer = kFirstRequestDelay;
    float noQuoteTime = 0;
    static constexpr float kFirstRequestDelay = 0.1f;

    // The day's open: the first bar's open once the bars are loaded, else 0.
    double DayOpen() const;

    // White with alpha 0: no change colour yet.
    static constexpr uint32_t kClearColor = 0x00FFFFFFu;
    // Grey: the last known quote of a feed that is not connected.
    static constexpr uint32_t kStaleColor = 0xFF8C8C8Cu;
    // Set while the values shown are the last known ones of a lost feed.
    bool stale = false;

protected:
    // Prices of ordinary stocks show decimals by their tick.
    bool LevelDecimals() const;
};
