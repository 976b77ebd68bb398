/*
 * Copies what the futures feed holds for one contract's topic into the quote, then works out the
 * change against the reference price; a missing feed or subscription stops it before any field is
 * touched.
 */
#include "source/lists/futurequote.h"

#include "source/net/brisvanefuturestomp.h"
#include "source/net/subscribedfuture.h"

#include <cmath>

bool FutureQuote::Refresh(BrisvaneFutureStomp* feed)
{
    if (!feed)
        feed = BrisvaneFutureStomp::Instance();
    if (!feed)
        return false;
    const auto* future = dynamic_cast<const SubscribedFuture*>(feed->FindSubscription(topic));
    if (!future)
        return false;
    double bull = 0, bear = 0, reference = 0;
    future->GetBullBearRef(bull, bear, reference);
    double price = 0, price3 = 0, quote1 = 0, quote2 = 0;
    int firstVolume = 0, matchVolume = 0;
    std::string time;
    if (future->GetLastMatch(price, firstVolume, matchVolume, price3, time, quote1, quote2)) {
        lastPrice = price;
        volume = matchVolume;
    }
    future->GetSpread(spread);
    future->GetSpreadRatio(spreadRatio);
    // A missing, zero or non-numeric reference gives no change to show.
    if (!(reference > 0) || !std::isfinite(reference))
        return false;
    referencePrice = reference;
    // lastPrice may date from an earlier call when no match came now. A price of 102 against 100
    // gives 2 and 2 percent.
    change = static_cast<float>(lastPrice - referencePrice);
    changePercent = static_cast<float>(static_cast<double>(change * 100.0f) / referencePrice);
    return true;
}
