#pragma once
#include "Vexo/widgets/button.h"
#include "source/frame/childuislot.h"
#include "source/lists/brokersearchui.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenterbroker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Label;
class ScrollBar;

// The stock page frame of one broker branch: six category buttons choose a
// grid of the broker table's branches (three columns, stamped from one
// hidden button, scrolled by "ScrollBar3"); a tap on a branch, the search
// dialog or a category's first branch chooses it. The chosen branch ("code
// name" in "TopLabel") is asked for its latest top buys and sells, which
// fill the frame's broker list; a favourite toggle keeps the branch among
// the profile's favourites. The broker-branch analysis pages read the
// chosen branch through GetBrokerCode. Main thread only.
class BrokerPageframeUI : public ViewPageframeUI {
public:
    static constexpr int kCategories = 6;
    static constexpr int kColumns = 3;

    struct BrokerCell {
        std::string name;
        std::string code;
        bool selected = false;
    };

    BrokerPageframeUI();
    ~BrokerPageframeUI() override;

    const char* GetClassName() const override { return "BrokerPageframeUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "brokerpageframeui.xml"; }

    // "code name" of the chosen branch; "" before the first choice.
    std::string GetBrokerCode() const;
    CustomUI* CreateListView() override;
    // The branch code of a "code name" caption: what precedes the first
    // blank, at most four bytes.
    static std::string CodeOfCaption(const std::string& caption);

    // Click on a category button: its branches become the grid and the
    // first one is chosen.
    void SelectCategory(Control* button);
    // Fills the list view from the data service's latest top lists.
    void RebuildStockList();
    // The list view becomes these rows (buys, then sells): one row per
    // stock, carrying the total of its last entry.
    void ShowTopRows(const std::vector<GameCenter::BrokerTopRow>& rows);
    // The cell under a point of the grid panel (strict edges), -1 for none.
    int CellAt(int x, int y) const;
    void OpenSearch();

    const std::vector<BrokerCell>& GetCells() const { return cells_; }
    int GetCategory() const { return category_; }
    const std::string& GetChosenCode() const { return chosenCode_; }
    Button* GetCategoryButton(int k) const { return k >= 0 && k < kCategories ? categoryButtons_[k] : nullptr; }
    Control* GetGridPanel() const { return gridPanel_; }
    Control* GetCellTemplate() const { return cellTemplate_; }
    ScrollBar* GetGridScrollBar() const { return gridScrollBar_; }
    Button* GetFavoriteButton() const { return favoriteButton_; }
    Label* GetTitleLabel() const { return titleLabel_; }
    BrokerSearchUI* GetSearchDialog() { return searchDialog_.Peek(*this); }

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    // Marks the cell chosen (-1: none), names it in the title and sets the
    // favourite button from the profile.
    void Choose(int cell);
    // Empties the data service's broker lists and asks for the title's branch.
    void RequestTopLists();
    void SetScrollRange();
    void PaintGrid(Control* panel);
    void OnGridPress(Control* sender, int button, int x, int y);
    void OnGridRelease(Control* sender, int button, int x, int y);
    void OnFavoriteRelease(Control* sender, int button, int x, int y);

    Label* titleLabel_ = nullptr;
    Control* gridPanel_ = nullptr;
    Button* cellTemplate_ = nullptr;
    Button* categoryButtons_[kCategories] = {};
    ScrollBar* gridScrollBar_ = nullptr;
    Control* searchButton_ = nullptr;
    Button* favoriteButton_ = nullptr;
    Control* hidden_[4] = {};
    std::vector<BrokerCell> cells_;
    // Index into cells_ of the last press on a cell, -1 for none.
    int pressedCell_ = -1;
    int32_t category_ = 0;
    std::string chosenCode_;
    ChildUISlot<BrokerSearchUI> searchDialog_;
};
