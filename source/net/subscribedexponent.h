#pragma once
#include "source/net/subscription.h"

#include <string>
#include <vector>

// An index of the Kez feed: its last values and its intraday rows.
class SubscribedExponent : public Subscription {
public:
    bool IsEmpty() const override { return data_.empty(); }
    void Reset() override;
    bool ParseBody(const std::string& text) override;

    // The whole "content" of a message, for the destinations whose content
    // screens read as it is.
    void StoreContent(const std::string& body);

    // False while data holds fewer than six values. The percent is 0 when the
    // previous close is 0.
    bool GetQuote(double& price, double& change, double& percent, int& volume, double& amount,
                  std::string& time) const;
    void GetPrices(double& open, double& high, double& low, double& previousClose) const;

    const std::string& Data() const { return data_; }
    const std::string& Open() const { return open_; }
    const std::string& High() const { return high_; }
    const std::string& Low() const { return low_; }
    const std::string& PreviousClose() const { return previousClose_; }
    const std::string& Content() const { return content_; }
    // Each "time,price,volume,value,amount,n"; screens read them directly.
    const std::vector<std::string>& Rows() const { return rows_; }
    bool NewRow() const { return newRow_; }

private:
    void ApplyDetails();
    void AppendDataRow(const std::string& text);

    std::string data_;
    std::string open_;
    std::string high_;
    std::string low_;
    std::string previousClose_;
    std::string content_;
    std::vector<std::string> rows_;
    bool newRow_ = false;
};
