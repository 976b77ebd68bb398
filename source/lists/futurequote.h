#pragma once
#include <cstdint>
#include <string>

class BrisvaneFutureStomp;

// The live quote of one futures contract, filled from the contract's
// subscription on the futures feed. A plain value: copy it freely.
class FutureQuote {
public:
    static constexpr const char* kTopicPrefix = "/topic/futures.current.";

    // Reads the quote's subscription on the feed (the process-wide one when
    // none is given): reference, last match, spread and spread ratio, each
    // only when the feed has its text. True when the reference is above 0
    // and the change was worked out from it; false leaves the reference and
    // the changes as they were, though price, volume and the spreads may
    // already have been updated.
    bool Refresh(BrisvaneFutureStomp* feed = nullptr);

    std::string displayName;
    std::string stockNo;
    std::string stockName;
    double referencePrice = 0;
    double lastPrice = 0;
    float change = 0;
    float changePercent = 0;
    float spread = 0;
    float spreadRatio = 0;
    int32_t volume = 0;
    // Empty while not subscribed; the feed makes it the topic itself.
    std::string subscriptionId;
    std::string topic;
    std::string code;
};
