#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class BrisvaneStock;
class Button;
class Control;
class Label;
class ScrollBar;

// One row of the top-stock boards.
struct TopStockItem {
    int top = 0;  // place in board coordinates
    int height = 0;
    std::string symbol;
    std::string name;
    std::string subscriptionId;
    float waitTime = 0;  // seconds subscribed without a quote
    bool quoteReceived = false;
    float barLength = 0;  // pixels
    float percent = 0;
    float change = 0;
    int colour = 0xffffff;  // red in the low byte, then green, then blue
    std::string changeText;
    std::string percentText;
};

// The market page's top-stock dialog: two scrolling boards of the same
// stocks with their live change and a bar as long as the percent change (10 %
// fills the percent label's width). The long board runs from the largest rise
// down; the short board shows the same list from its bottom edge up, so the
// largest fall stands at its top. Main thread only.
class TopStockUI : public CustomUI {
public:
    static constexpr float kResubscribeSeconds = 3.0f;

    TopStockUI();
    ~TopStockUI() override;

    const char* GetClassName() const override { return "TopStockUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "topstockui.xml"; }

    // The stock table's symbols among these, in order, become the rows.
    void SetSymbols(const std::vector<std::string>& symbols);
    // Sorts by percent (largest first), places the rows and sets both scroll ranges.
    void LayoutItems();
    // The item's figures from the stock feed's quote; nothing without one.
    void UpdateQuote(TopStockItem& item);
    // The same from a given quote (what UpdateQuote does once it has it).
    void ApplyQuote(TopStockItem& item, const BrisvaneStock& quote);
    void ClearItems();
    // A board's after-paint handler: bars, texts and rules of its rows.
    void PaintBoard(Control* board);

    std::vector<TopStockItem>& GetItems() { return items_; }
    Control* GetBoard(int index) const { return index == 0 ? longPanel_ : index == 1 ? shortPanel_ : nullptr; }
    ScrollBar* GetScrollBar(int index) const { return index == 0 ? bars_[0] : index == 1 ? bars_[1] : nullptr; }
    // The top of a row on a board (0 long, 1 short), as PaintBoard places it.
    int RowTop(const TopStockItem& item, int board) const;

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void ClearSubscriptions();

    Control* boardPanel_ = nullptr;
    Control* longPanel_ = nullptr;
    Control* shortPanel_ = nullptr;
    Control* linePanel_ = nullptr;
    Label* nameLabel_ = nullptr;
    Label* rateLabel_ = nullptr;
    Label* numLabel_ = nullptr;
    Button* cancelButton_ = nullptr;
    ScrollBar* bars_[2] = {};
    std::vector<TopStockItem> items_;
    bool layoutNeeded_ = false;
};
