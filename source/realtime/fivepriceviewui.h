#pragma once
#include "source/frame/customui.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/matchrow.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Control;
class FireFrameScene;
class Label;
class ListBox;
class PanelExpander;
class StockInfo;

// The five best bid and ask levels of one stock with volume bars, the day's
// buy/sell split, both sides' totals, and the day's trades (newest first)
// with large trades marked; a new large trade sets fire around the trade
// list for five seconds. Embedded by chart screens: the host creates it,
// opens it hidden, lists it among its children, places and shows it, and
// calls SetStock, SetMode and ScrollDetailsTo; everything else follows the
// feed and page-frame events. The view subscribes the five-level feed
// itself; the stock feed's subscription is the host's.
//
// Layout "fivepriceviewui.xml": the ladder panel "FivePricePanel" with its
// template widgets (painted once per row) and the trade list "DetailListBox"
// of six columns inside "DetailBasePanel". Main thread only.
class FivePriceViewUI : public CustomUI {
public:
    // Page-frame and feed events the view follows.
    // What SetMode shows.
    enum { kModeLadder = 0, kModeList = 1, kModeBoth = 2 };
    // Trade list columns: time, two quote prices, trade price, mark, volume.
    enum { kColTime = 0, kColQuote1 = 1, kColQuote2 = 2, kColPrice = 3, kColMark = 4, kColVolume = 5, kColumns = 6 };
    // A trade newer than this many seconds may set the fire.
    static constexpr double kEffectWindow = 60.0;
    static constexpr float kEffectSeconds = 5.0f;

    using Level = std::pair<float, float>;  // price, volume

    FivePriceViewUI();
    ~FivePriceViewUI() override;

    const char* GetClassName() const override { return "FivePriceViewUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "fivepriceviewui.xml"; }

    // A new code drops the quote, the ladder, the trades and the effects; a
    // code of the stock table gets a quote model. Either way the ladder and
    // the trade list are rebuilt.
    void SetStock(const std::string& code);
    // kModeLadder, kModeList or kModeBoth; the trade list then fills the view
    // to its bottom. Applied again by every OnSize.
    void SetMode(int mode);
    // For a view that shows its ladder alone (kModeLadder) in an area of its
    // own: from the next size on, the ladder takes the view's whole height,
    // its rows spread over it, rather than keeping the width's scale with a
    // blank band under its last row.
    void SetLadderFillsView(bool fill) { ladderFillsView_ = fill; }
    // Scrolls the trade list to the newest trade of the minute that the
    // text's first five characters ("HH:MM") name; no such trade, nothing.
    void ScrollDetailsTo(const std::string& time);

    // The ladder from the five-level feed's book of the code.
    void RebuildLadder();
    // The trade list from the stock feed's match rows of the code; rows
    // already listed are kept (new trades join at the top). While the feed
    // has no subscription of the code (its connection was lost) the listed
    // trades stay; once it is back, its trades newer than the newest listed
    // join above them, until the feed holds the whole day again.
    void RebuildDetails();

    // The two fire scenes in the order PaintEffects draws them: the one
    // further into its run first (the green one first on a tie).
    std::pair<FireFrameScene*, FireFrameScene*> EffectOrder() const;

    const std::string& GetStock() const { return code_; }
    const std::string& GetFeedName() const { return feedName_; }
    StockInfo* GetQuote() const { return quote_.get(); }
    const std::vector<Level>& GetBidLevels() const { return bids_; }
    const std::vector<Level>& GetAskLevels() const { return asks_; }
    int GetBidTotal() const { return bidTotal_; }
    int GetAskTotal() const { return askTotal_; }
    int GetLargestVolume() const { return largestVolume_; }
    const MatchRow& GetLastTrade() const { return lastTrade_; }
    const std::string& GetLastEffectTime() const { return lastEffectTime_; }
    int GetMode() const { return mode_; }
    bool IsRefreshPending() const { return refreshPending_; }
    // The ladder shown is the last book of a feed whose connection was lost.
    bool IsBookStale() const { return bookStale_; }
    // Rows of the trade list kept from before a lost connection.
    size_t GetCarriedRows() const { return carried_.items.size() / kColumns; }
    FireFrameScene* GetRedFire() const { return redFire_.get(); }
    FireFrameScene* GetGreenFire() const { return greenFire_.get(); }
    ListBox* GetDetailList() const { return detailList_; }

    // Painters installed on the layout's widgets.
    void PaintLadder(Control* sender);
    void PaintEffects(Control* sender);
    bool DrawDetailCell(Control* sender, int item, const ShapeRect& rect);

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnSize(int width, int height) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnUnload() override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    // Refits the view at the width's scale on both axes when its area would
    // squeeze it in height.
    void KeepRowsInProportion(int width, int height);

    // What a built trade list depends on besides its rows.
    struct DetailKey {
        std::string code;
        const void* stock = nullptr;
        int mergeCount = -1;
        double reference = 0;
        double limitUp = 0;
        double limitDown = 0;
        int unit = 0;
        int divisor = 1;
        bool plainStock = false;
        size_t rows = 0;   // the subscription's rows taken
        size_t skip = 0;   // of those, the ones listed among the carried rows
        MatchRow first;    // the subscription's oldest row
        MatchRow last;     // its newest row
    };

    // Trades listed before the feed's connection was lost: their cells
    // (newest first) and their newest and oldest rows.
    struct Carried {
        std::vector<std::string> items;
        MatchRow newest;
        MatchRow oldest;
    };

    // Cell texts made once per rebuild: a day's trades repeat few prices
    // and volumes.
    struct CellTexts {
        std::unordered_map<double, std::string> prices;  // prefix and price
        std::unordered_map<int, std::string> lots;
        std::string noQuote;                             // "0n" and its text
    };

    void BindWidgets();
    void StopEffects();
    // The feed's connection was lost: the book is shown greyed and the
    // listed trades are carried until the feed lists them again.
    void KeepAfterLostFeed();
    void CarryListedTrades();
    // The day's reset: no book, no trades.
    void ClearDay();
    void SetNoDataCaption(int stringId);
    // Six cells of a row, appended to out.
    void AppendRowCells(const MatchRow& row, bool oldest, int unit, CellTexts& texts,
                        std::vector<std::string>& out) const;
    const std::string& PriceCell(double price, CellTexts& texts) const;
    std::string PriceText(double price) const;
    // Two letters: limit flag ("1" at a limit price) and side ("r", "g", "n").
    std::string PricePrefix(double price) const;
    void PaintLevel(const Level& level, int row, bool bid, int rowStep);
    // Paints a template label dy pixels down, grey while the book is stale.
    void StampText(Label* label, int dy);
    void CaptionFor(Label* label, const std::string& text);

    // The layout's widgets (borrowed).
    Control* bgPanel_ = nullptr;
    Control* greenPanel_ = nullptr;
    Control* redPanel_ = nullptr;
    Control* fivePricePanel_ = nullptr;
    Control* buyPanel_ = nullptr;
    Control* sellPanel_ = nullptr;
    Label* buyRateLabel_ = nullptr;
    Label* sellRateLabel_ = nullptr;
    Label* buyVTitleLabel_ = nullptr;
    Label* sellVTitleLabel_ = nullptr;
    Label* buyTitleLabel_ = nullptr;
    Label* sellTitleLabel_ = nullptr;
    Label* buyVLabel_ = nullptr;
    Label* sellVLabel_ = nullptr;
    Label* buyLabel_ = nullptr;
    Label* sellLabel_ = nullptr;
    Label* noDataLabel1_ = nullptr;
    Label* noDataLabel2_ = nullptr;
    Label* bigTradeLabel_ = nullptr;
    Control* detailBasePanel_ = nullptr;
    ListBox* detailList_ = nullptr;

    bool refreshPending_ = false;
    bool bookStale_ = false;
    Carried carried_;
    std::string code_;
    // The listed trades of code_ are kept by the feed while it is shown.
    FollowedTrades followedTrades_;
    std::string feedName_;
    std::unique_ptr<StockInfo> quote_;
    std::vector<Level> bids_;
    std::vector<Level> asks_;
    MatchRow lastTrade_;
    std::string lastEffectTime_;
    int bidTotal_ = 0;
    int askTotal_ = 0;
    int largestVolume_ = 0;
    int mode_ = kModeBoth;
    // The layout's own size, which every fit scales from.
    Point layoutSize_;
    // The ladder panel's height in the layout.
    int ladderLayoutHeight_ = 0;
    bool ladderFillsView_ = false;
    std::unique_ptr<PanelExpander> ladderExpander_;
    std::unique_ptr<PanelExpander> listExpander_;
    std::unique_ptr<FireFrameScene> redFire_;
    std::unique_ptr<FireFrameScene> greenFire_;
    DetailKey built_;
};
