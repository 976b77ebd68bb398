#pragma once
#include <string>

class BrisvaneStock;

// One stock on a ranking board: what the ranking says about it and its live
// quote as drawn. A new row has every number 0, every text empty and every
// flag false.
class TopLegalRow {
public:
    enum LimitState { kAtLimitDown = 1, kDown = 2, kUnchanged = 3, kUp = 4, kAtLimitUp = 5 };

    // Reads the stock's quote from the stock feed client; the row is left
    // as it was while the client holds no quote for it.
    void RefreshQuote();
    // The same from a quote object. A quote without its limit and reference
    // figures, or without a match, leaves the row as it was.
    void ApplyQuote(const BrisvaneStock& stock);
    // Takes the quote figures and texts of another row of the same stock
    // (price, limits, change, volume, colour), not whether a live quote
    // came: a row shows the last known quote while it waits for the feed.
    void TakeQuoteOf(const TopLegalRow& known);
    // True once the row has a quote to show, live or last known.
    bool HasQuote() const { return !changeText.empty(); }

    int top = 0;
    int height = 0;
    std::string symbol;
    std::string subscriptionId;
    float waitTime = 0;
    std::string name;
    int value = 0;
    float rate1 = 0;
    float rate2 = 0;
    int count1 = 0;
    int count2 = 0;
    double price = 0;
    double limitUp = 0;
    double limitDown = 0;
    int limitState = 0;
    std::string priceText;
    std::string changeText;
    std::string volumeText;
    int volume = 0;
    float changePercent = 0;
    std::string colour;
    bool quoteLoaded = false;
    bool drawn = false;
};
