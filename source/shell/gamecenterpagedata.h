#pragma once
#include "source/lists/viewpageframeui.h"

// The page frames' requests and lists, served by the data service of the
// current window (GameCenter::Get).
class GameCenterPageData : public ViewPageframeUI::DataService {
public:
    void RequestMinuteKBars(const std::string& code) override;
    void RequestStockSellBuyDetail(const std::string& code) override;
    void RequestMatchDetails(const std::string& code, const std::string& exchange) override;
    void RequestSellBuyGroup(const std::string& code) override;
    void RequestLastAverageVolume(const std::string& code) override;
    // Asked with the busy indicator shown.
    void RequestToken() override;
    void ResetToken() override;
    // Every per-stock list the analysis pages show, the stock's calendar
    // events and chip figures included.
    void ClearStockLists() override;
    std::vector<ViewPageframeUI::LargeTradeRow> GetLargeTrades() override;
};
