#pragma once
#include "source/net/subscription.h"

#include <string>
#include <utility>
#include <vector>

// A five-level order book: the buy and sell sides as comma lists of
// price, volume pairs.
class SubscribedFivePrice : public Subscription {
public:
    using Level = std::pair<float, float>;  // price, volume

    bool IsEmpty() const override { return depthBuy_.empty() && depthSell_.empty(); }
    bool ParseBody(const std::string& text) override;

    // The pairs in order; a last value without its partner is left out.
    void GetDepthBuy(std::vector<Level>& levels) const;
    void GetDepthSell(std::vector<Level>& levels) const;

    const std::string& DepthBuy() const { return depthBuy_; }
    const std::string& DepthSell() const { return depthSell_; }

private:
    std::string depthBuy_;
    std::string depthSell_;
};
