#pragma once
#include "source/lists/customviewstockui.h"
#include "source/market/stockinfo.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Control;
class Label;
class StockSignPreset;

// The list view of the broker-branch page: one row per stock the chosen
// branch bought or sold most recently, showing name and code, the
// classification, sign badges, a limit marker, price and change, the day's
// volume, the branch's net amount and a bar splitting the traded amount
// into its sell and buy sides. Rows are drawn by stamping one hidden
// template per column at the row's place.
//
// Rows subscribe to the stock feed every update until a subscription
// succeeds; drawn rows with a quote join a sell/buy batch that is sent at
// once when it reaches 20 codes, else once a second. Three rank buttons
// sort by net amount, volume or change percent, each cycling descending,
// ascending and list order.
//
// A hidden list ignores every event. Main thread only.
class BrokerStockUI : public CustomViewStockUI {
public:
    class MyStockInfo;

    static constexpr int kRankColumns = 3;
    static constexpr int kSellBuyBatch = 20;
    static constexpr float kFlushPeriod = 1.0f;
    static constexpr float kQuoteWait = 3.0f;
    static constexpr float kSortDelay = 0.1f;
    static constexpr float kRefreshSortDelay = 0.5f;
    // The row templates, in the layout's order.
    enum Template {
        kModePanel, kStatePanel, kStockNoLabel, kStockNameLabel, kIndustryLabel, kSignLabel, kLimitPanel,
        kPriceLabel, kSpreadLabel, kTotalLabel, kBuySellLabel, kBuySellPanel, kTemplates,
    };
    static const char* const kTemplateNames[kTemplates];

    explicit BrokerStockUI(ViewPageframeUI* host);
    ~BrokerStockUI() override;

    const char* GetClassName() const override { return "BrokerStockUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "brokerstockui.xml"; }

    void RefreshRows() override;
    // Null for a code outside the stock table.
    std::unique_ptr<StockInfo> CreateRow(const std::string& code) override;
    int RowHeight() const override;

    // Click on a rank button (cycles its direction) or an arrow label; any
    // other control, or null, only resets the arrows and re-arms the sort.
    void SelectRank(Control* sender);
    void ApplySort();
    // Hands the data service's sell/buy records to the feed and the rows.
    void ApplySellBuy();

    void PaintRows(Control* panel);
    void DrawRow(MyStockInfo& row, int dx, int dy);

    Control* GetTemplate(int entry) const { return entry >= 0 && entry < kTemplates ? templates_[entry] : nullptr; }
    Control* GetRankButton(int k) const { return k >= 0 && k < kRankColumns ? rankButtons_[k] : nullptr; }
    Label* GetArrowLabel(int k) const { return k >= 0 && k < kRankColumns ? arrowLabels_[k] : nullptr; }
    int GetSortKey() const { return sortKey_; }
    int GetSortDirection() const { return sortDirection_; }
    const std::set<std::string>& GetPendingSellBuy() const { return pending_; }
    float GetFlushCountdown() const { return flushCountdown_; }
    MyStockInfo* FindRowByFeedKey(const std::string& key) const;

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    // False when the rest of the rows wait: a full batch is due.
    bool UpdateRow(MyStockInfo& row, float dt);
    void DrawSigns(Control* panel, const MyStockInfo& row);
    void OnListPress(Control* sender, int button, int x, int y);
    void OnListDrag(Control* sender, int x, int y);
    void OnListRelease(Control* sender, int button, int x, int y);

    Control* templates_[kTemplates] = {};
    Control* rankButtons_[kRankColumns] = {};
    Label* arrowLabels_[kRankColumns] = {};
    float sortCountdown_ = 0;
    std::set<std::string> pending_;
    float flushCountdown_ = 0;
    int32_t sortKey_ = 0;
    int32_t sortDirection_ = 0;
};

// One row of the broker list: the stock's quote, the branch's net amount
// for it and the texts drawn from both.
class BrokerStockUI::MyStockInfo : public StockInfo {
public:
    explicit MyStockInfo(const std::string& code);
    ~MyStockInfo() override;

    // Refreshes the quote from the feed and recomputes the texts; nothing
    // for a code outside the stock table.
    void Rebuild();

    // What follows the price in the full price text: the change and its percent.
    std::string changePart;
    // The branch's net amount (shown in thousands); set by the page frame.
    int32_t brokerTotal = 0;
    std::string totalText;
    std::vector<StockSignPreset*> signs;  // not owned
};
