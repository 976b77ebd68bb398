#pragma once
#include "source/frame/customui.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/pageoperations.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/kbar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BrisvaneStock;
class Control;
class StockInfo;
class HTMLViewer;

// The screen that shows one stock at a time: a stock list view on the left,
// a row of page buttons and a description of the selected stock on top, and
// below them one of 21 analysis pages that all read the selected stock from
// this frame. It owns what is per selected stock and shared by the pages:
// the stock's feed subscription, four request timers against the data
// centre, the day's one-minute bars, a price-volume histogram of the day's
// trades and a per-minute series of large-trade flows, and tells its pages
// about changes with events sent at once (35, 37 to 41).
//
// Page frames of the screen subsystems derive from it. Main thread only.
class ViewPageframeUI : public CustomUI, public PageOperations {
public:
    // The frame's own ShowPage(Control*) below shows the page of a button;
    // the tab form stays reachable beside it.
    using PageOperations::ShowPage;
    static constexpr int kPageButtons = 19;
    static constexpr int kPageCount = 21;
    static constexpr int kHistogramBuckets = 1000;
    // Events sent to the pages.
    // Events the frame acts on.
    // Seconds without a quote before the subscription is asked for again.
    static constexpr float kQuoteWait = 3.0f;
    static constexpr float kBarPeriod = 30.0f;
    static constexpr float kMatchDetailsPoll = 5.0f;

    // One of the day's one-minute bars, with its time in seconds after
    // 09:00:00 of the quote date.
    struct KBarEntry : KBar {
        int32_t offset = 0;
    };
    // One minute of the large-trade series: running totals of the first and
    // second categories' net flows and of all four, and the fourth
    // category's net flow of that minute alone.
    struct LargeTradeMinute {
        std::string key;
        int32_t offset = 0;
        int32_t net1 = 0;
        int32_t net2 = 0;
        int32_t total = 0;
        int32_t net4 = 0;
    };
    // One row of the data service's large-trade list: its date text
    // (YYYYMMDD), its minute text (HHMM, one minute after the trades) and
    // the four categories' net flows.
    struct LargeTradeRow {
        std::string date;
        std::string time;
        int32_t net[4] = {};
    };
    // What the frame asks of the data service (the requests of the selected
    // stock and its lists). The program installs the data service's; without
    // one nothing is requested.
    class DataService {
    public:
        virtual ~DataService() = default;
        virtual void RequestMinuteKBars(const std::string& code) = 0;
        virtual void RequestStockSellBuyDetail(const std::string& code) = 0;
        virtual void RequestMatchDetails(const std::string& code, const std::string& exchange) = 0;
        virtual void RequestSellBuyGroup(const std::string& code) = 0;
        virtual void RequestLastAverageVolume(const std::string& code) = 0;
        virtual void RequestToken() = 0;
        virtual void ResetToken() = 0;
        // Empties the per-stock result lists the pages show.
        virtual void ClearStockLists() = 0;
        // A copy of the large-trade list, in order.
        virtual std::vector<LargeTradeRow> GetLargeTrades() = 0;
    };
    static void SetDataService(DataService* service);
    static DataService* GetDataService();

    // The page-button position every frame shows first (shared by all).
    static int GetRememberedPage();
    static void SetRememberedPage(int position);

    ViewPageframeUI();
    ~ViewPageframeUI() override;

    const char* GetClassName() const override { return "ViewPageframeUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewpageframeui.xml"; }

    // Selecting a stock.
    void SelectStock(const std::string& code) override;
    // Forgets all per-stock derived data.
    virtual void Refresh();
    // The base makes a stock list view (host: this frame).
    virtual CustomUI* CreateListView();
    virtual void ShowLastPage();

    // The list view, made through CreateListView and opened hidden when not
    // yet loaded; null for a frame without one.
    CustomUI* GetListView();
    ShapeRect GetPageAreaRect() const;
    // Left, top, right and bottom of the stock-list panel (empty without one).
    ShapeRect GetListPanelRect() const;
    // 09:00:00 (Taiwan) on the date of the selected stock's last match, or
    // of today without one.
    int64_t GetQuoteDateTime() const;
    std::string GetQuoteDateKey() const;
    std::string GetQuoteDate() const;
    bool IsSelectedPlainStock() const;
    void SetBottomMargin(int margin) { bottomMargin_ = margin; }
    void MeasureFillArea();
    // Lays the description out again, a size or a few smaller when it would
    // wrap (a long name in a narrow window), never below three quarters of
    // the laid-out size.
    void LoadDescriptionOnOneLine();

    // The per-stock data the pages read.
    const std::string& GetSelectedCode() const { return selectedCode_; }
    const std::string& GetFeedCode() const { return feedCode_; }
    const std::string& GetSubscriptionId() const { return subscriptionId_; }
    bool HasStock() const { return stock_ != nullptr; }
    // The quote model of the selected stock, or null.
    StockInfo* GetStock() const { return stock_.get(); }
    bool IsNoData() const { return noData_; }
    const std::vector<KBarEntry>& GetBars() const { return bars_; }
    bool AreBarsLoaded() const { return barsLoaded_; }
    const int* GetHistogram() const { return histogram_; }
    unsigned GetHistogramRows() const { return histogramRows_; }
    bool IsHistoryComplete() const { return historyComplete_; }
    int GetNextMatchOffset() const { return nextMatchOffset_; }
    const std::vector<LargeTradeMinute>& GetLargeTrades() const { return largeTrades_; }
    const ShapeRect& GetFillRect() const { return fillRect_; }
    float GetQuoteWaitTime() const;
    // The selected stock's feed subscription, or null.
    BrisvaneStock* GetSubscription() const;

    // Pages and their buttons.
    CustomUI* GetPage(int index) const;
    CustomUI* GetActivePage() const;
    int GetPageButtonCount() const { return static_cast<int>(pageButtonIndex_.size()); }
    Control* GetPageButton(int position) const;
    int GetPageOfButton(int position) const;
    HTMLViewer* GetDescriptionViewer() const { return descriptionViewer_; }
    Control* GetPlusButton() const { return plusButton_; }

    // The frame's per-stock data (also run by its Update and OnEvent).
    void LoadKBars();
    void AppendLatestBar();
    void AccumulatePriceVolume();
    void AddMatchToHistogram(double price, int volume);
    void BuildLargeTradingSeries();
    void UpdateDescription();

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

protected:
    struct PageSlot {
        CustomUI* page = nullptr;
        bool active = false;
        // The page, opened hidden first when it is not loaded yet.
        CustomUI* GetUI();
    };
    struct ButtonSlot {
        Control* button = nullptr;
        int page = -1;
    };
    void ShowPage(Control* button);
    void LayoutPageButtons();
    void SetPageKind();
    // Hides the buttons of the current kind again (a new fit restores the
    // designed visibility).
    void ApplyPageKind();
    // The next selection of any code counts as a change (a frame whose list
    // is about to be refilled for another source).
    void ForgetSelectedCode() { selectedCode_.clear(); }
    // The next update shows the last analysis page again, as the first does.
    void RearmFirstUpdate() { firstFrameDone_ = false; }
    bool IsExactClass() const { return exactClass_; }
    void SetExactClass(bool exact) { exactClass_ = exact; }

    // The quote model's pieces (empty, 0 or false without a selection).
    std::string QuoteExchange() const;
    std::string QuoteMatchTime() const;
    double QuotePrice() const;
    double QuoteDayLow() const;
    bool QuoteIsPreOpen() const;
    bool QuoteReceived() const;
    int SessionLength() const;
    int MarketType() const;

private:
    // Gives a page the page area's size and place.
    void PlacePage(CustomUI* page);
    void OnPageButton(Control* sender);
    void OnAddClick(Control* sender);
    void OnPlusClick(Control* sender);
    void OnDescriptionLink(Control* sender, const std::string& target);
    void DrawFillArea(Control* sender);
    void ShowPreOpenDescription();
    void DeleteStock();
    // The frame's minute bars into the quote model, which has no minute-bar
    // text of its own to read them from.
    void CopyBarsToQuote();
    void Send(int id);
    // Counts the timer down; true when it passes from above 0 to 0 or below.
    static bool CountDown(float& timer, float dt);

    Control* bgPanel_ = nullptr;
    Control* pageArea_ = nullptr;
    Control* listPanel_ = nullptr;
    HTMLViewer* descriptionViewer_ = nullptr;
    Control* plusButton_ = nullptr;
    Control* addButton_ = nullptr;
    Control* topPanel_ = nullptr;
    Control* pageButtons_[kPageButtons] = {};
    bool firstFrameDone_ = false;
    bool exactClass_ = false;
    float sellBuyGroupTimer_ = 0.0f;
    float matchDetailsTimer_ = 0.0f;
    float sellBuyDetailTimer_ = 0.0f;
    std::string subscriptionId_;
    int nextMatchOffset_ = 0;
    float kbarTimer_ = 0.0f;
    std::unique_ptr<StockInfo> stock_;
    // Seconds the selected stock has waited for its first quote.
    float quoteWaitTime_ = 0.0f;
    std::string selectedCode_;
    bool noData_ = false;
    std::vector<ButtonSlot> pageButtonIndex_;
    std::vector<PageSlot> pages_;
    std::string feedCode_;
    // The shown stock's trades are kept by the feed while the frame shows it.
    FollowedTrades followedTrades_;
    std::vector<LargeTradeMinute> largeTrades_;
    std::vector<KBarEntry> bars_;
    bool barsLoaded_ = false;
    int histogram_[kHistogramBuckets] = {};
    unsigned histogramRows_ = 0;
    // The day's low (hundredths) and grid step the counters were made with.
    long long histogramLowCents_ = 0;
    int histogramStep_ = 0;
    bool matchPending_ = false;
    bool historyComplete_ = false;
    // A lost feed took the stock's subscription and its day of trades: the
    // day's list is asked for again once the feed gives the stock a quote.
    bool refetchMatches_ = false;
    int bottomMargin_ = 0;
    // The kind of the selected stock's pages, -1 before the first selection.
    int pageKind_ = -1;
    ShapeRect fillRect_;
    // The description's font size as the layout's fit gave it, and as last
    // shrunk to keep one line: a size other than the shrunk one is a new fit.
    ShrunkTypeSize descriptionSize_;
    CustomUI* listView_ = nullptr;
    CustomUI* addStockDialog_ = nullptr;
    CustomUI* addBatchDialog_ = nullptr;
};
