#pragma once
#include "Vexo/ui/keycodes.h"
#include "source/frame/customui.h"
#include "source/frame/pageoperations.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Control;
class ScrollBar;
class StockInfo;
class StockSignPreset;
class ViewPageframeUI;

// The base of the scrolling stock lists beside a page frame's pages. It owns
// one row (a StockInfo or a subclass) per symbol, keeps them in display
// order, stacks the shown rows at one row height inside "StockListPanel"
// with "ScrollBar" as the scroll offset, keeps one row selected and asks
// its host frame to select stocks (the frame answers with SelectSymbol). On
// behalf of all rows it handles the stock feed's reset (26), error (49) and
// minute bars (50), and a failed token reply (159).
//
// Subclasses decide how a row is made (CreateRow, null refuses a code), how
// tall rows are (RowHeight) and how they are refreshed (RefreshRows). Page
// frames that hold a group hand their codes to SetSymbols, read them back
// with GetSymbols and hide rows for a filter through each row's shown flag
// followed by LayoutRows.
//
// A hidden list ignores every event. Main thread only.
class CustomViewStockUI : public CustomUI, public PageOperations {
public:

    explicit CustomViewStockUI(ViewPageframeUI* host);
    ~CustomViewStockUI() override;

    // The first row in display order with exactly that code, or null.
    virtual StockInfo* FindRow(const std::string& code) const;
    // The row whose quote subscription the feed names by this key; null for
    // an empty key.
    StockInfo* FindRowByFeedKey(const std::string& key) const;
    // Asks the main frame to restart the feeds when visible, then deletes
    // every row; the remembered symbol stays.
    virtual void ClearRows();
    // Rebuilds every row's display data.
    virtual void RefreshRows() = 0;
    // The row of code becomes the selection (null when there is none; the
    // code is remembered for later lists).
    virtual StockInfo* SelectSymbol(const std::string& code);
    // Makes the rows those of codes (a row per distinct code the subclass
    // accepts; kept rows keep their objects and order, new ones go last),
    // lays them out, selects a row through the host and refreshes them.
    virtual void SetSymbols(const std::vector<std::string>& codes, bool ignoreHostStock);
    // The codes of the rows in display order.
    virtual void GetSymbols(std::vector<std::string>& codes) const;
    // Stacks the shown rows, shows the no-data panel when none is shown and
    // sets the scroll bar's range.
    virtual void LayoutRows();
    virtual std::unique_ptr<StockInfo> CreateRow(const std::string& code) = 0;
    virtual int RowHeight() const = 0;

    // The rows in display order (owned by the list).
    const std::vector<std::unique_ptr<StockInfo>>& GetRows() const { return rows_; }
    StockInfo* GetSelectedRow() const { return selectedRow_; }
    StockInfo* GetPressedRow() const { return pressedRow_; }
    const std::string& GetRememberedSymbol() const { return rememberedSymbol_; }
    ViewPageframeUI* GetHost() const { return host_; }
    Control* GetListPanel() const { return listPanel_; }
    Control* GetShinePanel() const { return shinePanel_; }
    ScrollBar* GetScrollBar() const { return scrollBar_; }
    Control* GetNoDataPanel() const { return noDataPanel_; }
    Control* GetNoDataLabel() const { return noDataLabel_; }

    // The page frame's calls.
    void SelectStock(const std::string& code) override { SelectSymbol(code); }
    std::vector<std::string> GetSymbols() const override;

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

protected:
    // Creates the row and appends it with that list index; false when the
    // subclass refused the code.
    bool AddRow(const std::string& code, int index);
    // The shown row under a point in the list panel's parent's coordinates
    // (strict comparisons), or null.
    StockInfo* RowAt(int x, int y) const;
    // Scrolls (animated) so that the selected row is in view.
    void ScrollToSelected();
    // Chooses the row to show as selected and tells the host.
    void SyncSelection(bool ignoreHostStock);
    void ShowIndustryOfPressedRow();
    // Pointer handling of the list panel (positions relative to it): a
    // press starts a drag scroll and remembers the row under it, a move
    // drags, and a release ends the scroll and answers the pressed row when
    // it was a tap on it (no drag past the threshold, released on the same
    // row), else null. The pressed row stays set for the caller to clear.
    void PressRows(Control* panel, int x, int y);
    void DragRows(int x, int y);
    StockInfo* TappedRow(Control* panel, int x, int y);
    void SetPressedRow(StockInfo* row) { pressedRow_ = row; }
    // Puts the rows back in list order (direction 0) or orders them by the
    // key keyOf reads, descending for direction 1 and ascending for 2. Rows
    // whose key is no number (keyOf false) go last either way, which keeps
    // the ordering a strict weak one. Lays the rows out again.
    void SortRows(int direction, const std::function<bool(const StockInfo&, double&)>& keyOf);
    // Asks the host frame to select code (nothing without a host).
    void AskHostToSelect(const std::string& code);

private:
    void MoveSelection(int key);

    Control* bgPanel_ = nullptr;
    Control* listPanel_ = nullptr;
    Control* shinePanel_ = nullptr;
    ScrollBar* scrollBar_ = nullptr;
    Control* noDataPanel_ = nullptr;
    Control* noDataLabel_ = nullptr;
    std::string rememberedSymbol_;
    std::vector<std::unique_ptr<StockInfo>> rows_;
    StockInfo* pressedRow_ = nullptr;
    StockInfo* selectedRow_ = nullptr;
    ViewPageframeUI* host_ = nullptr;
};

// Draws one stock-sign badge at (x, y) inside control, height pixels tall:
// its icon when it loads, else a rounded rectangle, and its text centred;
// answers the badge's width.
int DrawStockSign(Control* control, const StockSignPreset* sign, int x, int y, int height);
