/*
 * Turns a stock's feed quote into the figures, texts and colour that a ranking row is drawn with.
 * RefreshQuote looks the quote up by symbol and hands it to ApplyQuote, which reads everything it
 * needs before it changes the row, so a partial quote leaves the earlier figures standing.
 * TakeQuoteOf copies the same results from another row but leaves quoteLoaded alone, so a borrowed
 * quote can still be told from a live one.
 */
#include "source/overview/toplegalrow.h"

#include "source/frame/stringids.h"
#include "source/market/formattext.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"

#include <cmath>

namespace {


constexpr const char* kRiseColour = "#ff3e27";
constexpr const char* kFallColour = "#31a931";
constexpr const char* kFlatColour = "#ffffff";

// The feed's prices are in cents, read partly as float and partly as
// double: compared as they are, a price equal to the reference would come
// out a hair above or below it ("-0.00 ▼").
double OnPriceGrid(double value)
{
    // A price of 23.45 read as float widens to about 23.4500008; times 100 and rounded it is 2345,
    // so it ends as the same double as a reference of 23.45.
    return std::round(value * 100.0) / 100.0;
}

} // namespace

void TopLegalRow::RefreshQuote()
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    if (!feed || symbol.empty())
        return;
    const auto* stock = static_cast<const BrisvaneStock*>(feed->FindSubscription(symbol));
    if (!stock || stock->IsEmpty())
        return;
    ApplyQuote(*stock);
}

void TopLegalRow::ApplyQuote(const BrisvaneStock& stock)
{
    double up = 0;
    double down = 0;
    double reference = 0;
    // Without all three figures there is nothing to compare the price with.
    if (!stock.GetBullBearRef(up, down, reference))
        return;
    double last = 0;
    int tickVolume = 0;
    int dayVolume = 0;
    double open = 0;
    std::string time;
    double quote1 = 0;
    double quote2 = 0;
    if (!stock.GetLastMatch(last, tickVolume, dayVolume, open, time, quote1, quote2))
        return;

    // The limits go on the grid too, as a hair of difference would make the >= tests below miss a
    // limit.
    up = OnPriceGrid(up);
    down = OnPriceGrid(down);
    reference = OnPriceGrid(reference);
    limitUp = up;
    limitDown = down;
    price = OnPriceGrid(last);
    volume = dayVolume;
    priceText = FormatText("%.02f ", price);
    volumeText = FormatText("%d%s", volume, StringPreset::GetString(StringId::kVolumeUnit));

    colour = kFlatColour;
    const float change = static_cast<float>(price - reference);
    // A reference of 0 (or one the feed garbled) has no percentage.
    const float percent = reference != 0 ? static_cast<float>(change / reference * 100.0) : 0.0f;
    changePercent = std::isfinite(percent) ? percent : 0.0f;
    std::string suffix;
    // Falls and flat prices share this format, as a negative number brings its own minus; only a
    // rise needs the plus written out.
    const char* format = "%.02f(%.02f%%)%s";
    if (change > 0) {
        suffix = StringPreset::GetString(StringId::kRiseArrow);
        format = "+%.02f(+%.02f%%)%s";
        colour = kRiseColour;
    } else if (change < 0) {
        suffix = StringPreset::GetString(StringId::kFallArrow);
        colour = kFallColour;
    }

    // At a limit the text turns white because DrawRow then paints the state panel in the rise or
    // fall colour.
    limitState = kUnchanged;
    if (price > reference) {
        limitState = kUp;
        if (price >= limitUp) {
            limitState = kAtLimitUp;
            colour = kFlatColour;
        }
    } else if (price < reference) {
        limitState = kDown;
        if (limitDown >= price) {
            limitState = kAtLimitDown;
            colour = kFlatColour;
        }
    }
    // With a price of 23.45 over 23.00 this gives +0.45(+1.96%) and the rise arrow.
    changeText = FormatText(format, change, changePercent, suffix);
    quoteLoaded = true;
}

void TopLegalRow::TakeQuoteOf(const TopLegalRow& known)
{
    price = known.price;
    limitUp = known.limitUp;
    limitDown = known.limitDown;
    limitState = known.limitState;
    priceText = known.priceText;
    changeText = known.changeText;
    volumeText = known.volumeText;
    volume = known.volume;
    changePercent = known.changePercent;
    colour = known.colour;
}
