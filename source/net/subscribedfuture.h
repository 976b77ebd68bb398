#pragma once
#include "source/net/futurekbar.h"
#include "source/net/subscribedstock.h"

#include <string>
#include <vector>

// A futures contract: the stock quote fields, the spread and its K-bars.
class SubscribedFuture : public SubscribedStock {
public:
    // A text starting with '[' is a K-bar array (a bar of a known date and
    // hhmm is replaced); anything else a quote message.
    bool ParseBody(const std::string& text) override;

    bool GetLastMatch(double& price, int& volume, int& secondVolume, double& price3, std::string& time,
                      double& quote1, double& quote2) const;
    bool GetBullBearRef(double& bull, double& bear, double& reference) const;
    bool GetDayHighLow(double& high, double& low) const;
    bool GetSpread(float& spread) const;
    bool GetSpreadRatio(float& ratio) const;

    // The last match measured against the reference. The percentage is 0
    // without a reference; price and secondVolume are the match's.
    struct Change {
        double price = 0;
        double reference = 0;
        int secondVolume = 0;
        float change = 0;
        float percent = 0;
    };
    Change LastChange() const;

    const std::string& Spread() const { return spread_; }
    const std::string& SpreadRatio() const { return spreadRatio_; }
    // Screens read the bars directly.
    const std::vector<FutureKBar>& KBars() const { return kbars_; }

private:
    std::string spread_;
    std::string spreadRatio_;
    std::vector<FutureKBar> kbars_;
};
