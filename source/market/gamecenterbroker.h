#pragma once
// The rows of the broker-branch data sets.
#include "source/market/gamecenter.h"

#include <string>
#include <vector>

class MarkupNode;

struct GameCenter::BrokerTopRow {
    std::string symbol;
    int32_t total = 0;
};

// Vector 0 the latest top-10 buys, vector 1 the sells; the rest stay empty.
struct GameCenter::BrokerTopLists {
    static constexpr int kLists = 20;
    void Clear();
    std::vector<BrokerTopRow> lists[kLists];
};

struct GameCenter::BrokerTradeRow {
    // Each member present as a direct child of the row; absent ones keep
    // their value.
    void FromJson(MarkupNode& row);

    int32_t rownum = 0;
    std::string broker_id;
    std::string date;
    std::string broker_name;
    uint32_t buy_volume = 0;
    uint32_t sell_volume = 0;
    int32_t total = 0;
    double buy_amount = 0;
    double sell_amount = 0;
    double amount = 0;
    uint32_t volume = 0;
    float avg_price = 0;
    float buy_avg_price = 0;
    float sell_avg_price = 0;
};

struct GameCenter::BuySellTop15Data {
    // The days values a reply may be for, in the order of the pairs.
    static constexpr int kPairs = 10;
    static constexpr int kDays[kPairs] = {1, 2, 3, 4, 5, 10, 20, 60, 100, 0};
    // The pair index of a days value, -1 for any other.
    static int PairOf(int days);

    BuySellTop15Data() { Clear(); }
    void Clear();

    std::vector<BrokerTradeRow> buys[kPairs];
    std::vector<BrokerTradeRow> sells[kPairs];
    std::vector<std::string> brokerIds;
    std::vector<BrokerTradeRow> daily;
    // The request the daily rows answer: two pages ask for them, each for
    // its own broker, so a reader checks that they are its broker's.
    std::string dailySymbol;
    std::string dailyBrokerId;
};
