#pragma once
#include "source/frame/childuislot.h"
#include "source/frame/stringids.h"
#include "source/lists/filterui.h"
#include "source/lists/viewpageframeui.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class CustomViewStockUI;

// The market's up/down rankings: a stock page frame whose list shows one of
// sixteen ranking lists, picked by kind (0 index-feed points, 1 money flow,
// 2 transactions, 3 change), market (0 listed, 1 over the counter) and side
// (0 up, 1 down; kind 2 has no sides). Kind 0 comes from the two index feeds'
// up and down lists, the others from the data centre's real-time rankings,
// asked once after showing (money flow) and on entering or leaving kind 2.
// Each row notes its ranking figure in the side's colour; the screening
// dialog hides rows. Main thread only.
class StockRankingUI : public ViewPageframeUI {
public:
    static constexpr int kKinds = 4;
    static constexpr int kMarkets = 2;
    static constexpr int kSides = 2;
    static constexpr int kIndexFeedStrings[kMarkets] = {StringId::kMainContributionTopic,
                                                        StringId::kSecondContributionTopic};
    static constexpr float kFirstRequestSeconds = 0.1f;
    static constexpr float kSwitchRequestSeconds = 0.01f;

    struct RankingRow {
        std::string symbol;
        std::string name;
        std::string classification;
        std::string valueText;
        float value = 0;
    };
    using Rows = std::vector<RankingRow>;

    StockRankingUI();
    ~StockRankingUI() override;

    const char* GetClassName() const override { return "StockRankingUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "stockrankingui.xml"; }

    // The list of (side, market, kind); kind 2 always reads side 0.
    Rows& GetRows(int side, int market, int kind);
    Rows& GetCurrentRows();
    // Hands the current list to the list view with its notes and screening.
    void RefreshList();
    // Reads the index feed message of a subscription id; false for an id of
    // neither market or content that does not parse (its lists are emptied).
    bool ReadIndexFeed(const std::string& subscriptionId);
    // Fills a market's kind-0 lists from an index feed content text.
    bool ReadIndexContent(int market, const std::string& content);
    // The up and down lists of an index feed content text, in feed order;
    // false (both empty) for a text that does not parse. Items without a
    // symbol are left out.
    static bool ParseIndexContent(const std::string& content, Rows& up, Rows& down);
    // Rebuilds kinds 1 to 3 from the data service (only kind 2 for a
    // transaction reply), then refreshes the list.
    void RebuildFromRanking(bool transaction);

    // Click handlers, also called with the button of the wanted selection.
    void OnRankButton(Control* button);
    void OnMarketButton(Control* button);
    void OnTypeButton(Control* button);
    void OnFilterButton(Control* button);
    void GoBack(Control* button);

    int GetKind() const { return kind_; }
    int GetMarket() const { return market_; }
    int GetSide() const { return side_; }
    float GetMoneyFlowCountdown() const { return moneyFlowCountdown_; }
    float GetTransactionCountdown() const { return transactionCountdown_; }
    const std::string& GetSubscriptionId(int market) const { return subscriptionIds_[market == 1 ? 1 : 0]; }
    Button* GetRankButton(int kind) const { return kind >= 0 && kind < kKinds ? rankButtons_[kind] : nullptr; }
    Button* GetMarketButton(int market) const { return market == 0 || market == 1 ? marketButtons_[market] : nullptr; }
    Button* GetTypeButton(int side) const { return side == 0 || side == 1 ? typeButtons_[side] : nullptr; }
    FilterUI* GetFilter() { return filter_.Get(*this); }
    CustomViewStockUI* GetStockList();

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    Button* BindButton(const std::string& name, void (StockRankingUI::*handler)(Control*));
    // Marks the clicked button of a group down; the index of the down one.
    static int PressOne(Button* const* buttons, int count, Control* clicked, int current);
    void ClearIndexLists(int market);
    void RefreshIfShowing(int market);
    void ShowTypeButtons();

    Button* backButton_ = nullptr;
    Control* filterButton_ = nullptr;
    Button* rankButtons_[kKinds] = {};
    Button* marketButtons_[kMarkets] = {};
    Button* typeButtons_[kSides] = {};

    Rows rows_[kSides][kMarkets][kKinds];
    int kind_ = 0;
    int market_ = 0;
    int side_ = 0;
    std::string destinations_[kMarkets];
    std::string subscriptionIds_[kMarkets];
    float moneyFlowCountdown_ = 0.0f;
    float transactionCountdown_ = 0.0f;
    ChildUISlot<FilterUI> filter_;
};
