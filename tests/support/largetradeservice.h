#pragma once
// The page frame's data service for tests, fuzzing and benchmarks of the
// pages: nothing is requested, and the large-trade rows are the caller's.
#include "source/lists/viewpageframeui.h"

#include <string>
#include <vector>

class LargeTradeService : public ViewPageframeUI::DataService {
public:
    void RequestMinuteKBars(const std::string&) override {}
    void RequestStockSellBuyDetail(const std::string&) override {}
    void RequestMatchDetails(const std::string&, const std::string&) override {}
    void RequestSellBuyGroup(const std::string&) override {}
    void RequestLastAverageVolume(const std::string&) override {}
    void RequestToken() override {}
    void ResetToken() override {}
    void ClearStockLists() override {}
    std::vector<ViewPageframeUI::LargeTradeRow> GetLargeTrades() override { return rows; }

    std::vector<ViewPageframeUI::LargeTradeRow> rows;
};
