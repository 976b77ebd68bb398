#pragma once
#include "source/net/subscription.h"

#include <string>
#include <vector>

// The quote texts "bull,bear,reference" and "high,low", read in single
// precision; an empty or short text answers false and leaves the figures.
bool ReadBullBearRef(const std::string& text, double& bull, double& bear, double& reference);
bool ReadDayHighLow(const std::string& text, double& high, double& low);

// The quote fields shared by stocks and futures: limit and reference prices,
// the last match, the day's high and low, and the match rows. The feeds make
// no object of this class itself; it is the base of SubscribedFuture.
class SubscribedStock : public Subscription {
public:
    bool IsEmpty() const override { return match_.empty(); }
    void Reset() override;
    bool ParseBody(const std::string& text) override;

    const std::string& BullBearRefPx() const { return bullBearRefPx_; }
    const std::string& Match() const { return match_; }
    const std::string& DayHighLow() const { return dayHighLow_; }
    const std::string& Exchange() const { return exchange_; }
    int TradingSession() const { return tradingSession_; }
    // Each "time,price,volume,quote1,quote2,secondVolume,n".
    const std::vector<std::string>& MatchRows() const { return matchRows_; }

protected:
    void ApplyDetails();
    void AppendMatchRow(const std::string& text);

    std::string bullBearRefPx_;
    std::string match_;
    std::string dayHighLow_;
    std::string exchange_;
    int tradingSession_ = 0;
    std::vector<std::string> matchRows_;
};
