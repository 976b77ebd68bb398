#pragma once
#include "Vexo/base/color.h"
#include "source/frame/customui.h"
#include "source/frame/pageoperations.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Label;
class PanelExpander;

// The strip under the main frame's top bar: the main index, the
// over-the-counter index and the index futures as live value and change
// labels (a click opens the market page on that instrument's tab), and an
// expandable area of two boards of eight small buttons: four long and four
// short stocks of the School's pools, and the four leading sectors of the
// long and of the short ranking. A board button shows a name on a colour of
// its change level with the change under it; a click opens the stock or
// the sector.
//
// The main frame makes it (opened hidden, a child), calls SubscribePools
// when it restarts the feeds and Expand with each page's strip flag. Main
// thread only.
class ViewExponentUI : public CustomUI, public PageOperations {
public:
    // One button of a board.
    struct PoolBoardItem {
        PoolBoardItem(const std::string& code, const std::string& name, float percent);
        // Colours and the signed "x.xx%" text of the change; the fill is the
        // change level's colour.
        void SetChange(float percent);
        // The live change of the stock feed replaces the given one when the
        // code is in the stock table and the feed holds a quote for it.
        void RefreshChange();

        std::string code;  // stock code, or the sector's text
        std::string name;
        std::string changeText;
        Color fillColor{0.0f, 0.0f, 0.0f, 1.0f};
        Color textColor{0.0f, 0.0f, 0.0f, 1.0f};
    };

    // Board kinds of RebuildBoard.
    enum { kPoolBoard = 0, kSectorBoard = 1 };
    static constexpr int kBoardSlots = 8;
    static constexpr int kItemsPerSide = 4;
    static constexpr float kRankingPeriod = 60.0f;
    // Market page tabs opened by the three quotes.
    static constexpr int kMainIndexTab = 2;
    static constexpr int kSecondIndexTab = 3;
    static constexpr int kFuturesTab = 4;

    ViewExponentUI();
    ~ViewExponentUI() override;

    const char* GetClassName() const override { return "ViewExponentUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewexponentui.xml"; }

    // PageOperations: the quotes subscribe again in the next frame; the
    // School's pool topics of both sides are subscribed.
    void SubscribePools() override;
    // Opens or closes the pool area; the strip's height follows.
    void Expand(bool expanded) override;
    bool IsExpanded() const;

    // Refreshes the labels of the index whose feed name this is; false when
    // the name is neither index's.
    bool UpdateIndex(const std::string& name);
    // Refreshes the futures labels when the name is the futures feed's.
    void UpdateFutures(const std::string& name);
    void ApplyQuoteColors();
    // Rebuilds the pool board (kPoolBoard) or the sector board. Pool items
    // kept after a lost feed stay until the School feed holds pools again.
    void RebuildBoard(int kind);

    // Read by the main frame, tests and benchmarks.
    const std::vector<PoolBoardItem>& GetPoolItems() const { return poolItems_; }
    bool ArePoolsKept() const { return poolsKept_; }
    bool AreSectorsStale() const { return sectorsStale_; }
    const std::vector<PoolBoardItem>& GetSectorItems() const { return sectorItems_; }
    const std::string& GetIndexFeedName(int n) const { return n == 0 ? mainIndexName_ : secondIndexName_; }
    const std::string& GetFuturesFeedName() const { return futuresName_; }
    float GetRankingCountdown() const { return rankingCountdown_; }
    Control* GetPoolPanel(int n) const { return n == 1 ? poolPanels_[0] : n == 2 ? poolPanels_[1] : nullptr; }
    // The board item under a point relative to the panel, or -1.
    int HitTest(Control* panel, int x, int y) const;

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    struct QuoteView {
        Label* value = nullptr;
        Label* change = nullptr;
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
    };

    void ShowQuote(QuoteView& view, double price, double change, double percent);
    const std::vector<PoolBoardItem>* ItemsOf(const Control* panel) const;
    void PaintBoard(Control* panel);
    void PressBoard(Control* panel, int button, int x, int y);

    Control* bgPanel_ = nullptr;
    Control* logoPanel_ = nullptr;
    QuoteView quotes_[3];
    Control* poolBgPanel_ = nullptr;
    Control* poolPanels_[2] = {nullptr, nullptr};
    Button* poolStockButton_ = nullptr;
    Label* poolChangeLabel_ = nullptr;
    std::string mainIndexName_;
    std::string mainIndexTopic_;
    std::string secondIndexName_;
    std::string secondIndexTopic_;
    std::string futuresName_;
    std::string futuresTopic_;
    float rankingCountdown_ = 0.0f;
    std::vector<PoolBoardItem> poolItems_;
    // The pool board holds the last items of a School feed whose connection
    // was lost: a rebuild that finds no pool (its topics went with the
    // connection) keeps them.
    bool poolsKept_ = false;
    std::vector<PoolBoardItem> sectorItems_;
    // The sector board shows the rankings from before a lost connection:
    // greyed, as the pool board's changes are, until a ranking arrives again.
    bool sectorsStale_ = false;
    std::unique_ptr<PanelExpander> poolExpander_;
};
