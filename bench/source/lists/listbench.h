#pragma once
// What the list benchmarks share: list services that ask nothing of the
// network, and a day of minute bars for a row.
#include "source/lists/viewstockui.h"
#include "source/market/klinebar.h"
#include "source/market/stockinfo.h"

#include <cmath>
#include <string>
#include <vector>

// Asks nothing of the network.
class QuietServices : public ViewStockUI::Services {
public:
    bool SubscribeQuote(const std::string& code, std::string& key) override
    {
        key = "sub-" + code;
        return false;
    }
    bool SubscribeSchool(const std::string&) override { return true; }
    void RequestSellBuy(const std::vector<std::string>&) override {}
    void RequestMinuteKBars(const std::string&) override {}
    void RequestStockChipData(const std::string&) override {}
    void RequestPoolHistoryV5(bool) override {}
    void RequestWarningsV5(int) override {}
    void RequestToken() override {}
    void ApplySellBuy(const std::string&, int, int) override {}
};

// A day of 270 bars around a reference of 100 that crosses it now and then.
inline void FillDay(StockInfo& row, int index)
{
    row.referencePrice = 100;
    row.limitUpPrice = 110;
    row.limitDownPrice = 90;
    row.lastPrice = 100 + (index % 5) - 2;
    row.dayHigh = 104;
    row.dayLow = 96;
    row.bars.clear();
    for (int i = 0; i < 270; ++i) {
        KLineBar bar;
        bar.time = 60 * (i + 1);
        bar.open = 100;
        bar.close = static_cast<float>(100.0 + 3.0 * std::sin((i + index * 7) * 0.05));
        bar.avgPrice = static_cast<float>(100.0 + std::sin((i + index) * 0.02));
        bar.volume = 100 + (i * 37) % 900;
        row.bars.push_back(bar);
    }
    row.barsLoaded = true;
}

// A day of bars for each of the rows, each row its own.
template <class Rows>
void FillDays(const Rows& rows)
{
    int index = 0;
    for (const auto& row : rows)
        FillDay(*row, index++);
}
