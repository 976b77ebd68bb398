#pragma once
#include "Vexo/ui/keycodes.h"
#include "source/dialogs/addstockui.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/frame/pageoperations.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class Edit;
class Label;
class ListBox;
class ScrollBar;

// The main frame's stock search: the user types the start of a stock number
// or a piece of a name; a drop-down offers every matching tradable stock as
// "number name". OK (or Return) takes the number at the front of the edit,
// records it in the search history of the user profile (at most ten, newest
// last) and closes with result 1. Below the edit the recent searches are
// listed; a click puts one into the edit, a click on its add area opens the
// add-to-groups dialog for it. A press outside the board cancels.
// Main thread only.
class SearchUI : public CustomUI, public PageOperations {
public:
    static constexpr size_t kHistorySize = 10;

    struct HistoryRow {
        int y = 0;
        int height = 0;
        std::string code;
        std::string name;
    };

    SearchUI();
    ~SearchUI() override;

    const char* GetClassName() const override { return "SearchUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "searchui.xml"; }

    // The code the last confirmation accepted ("" after each showing).
    const std::string& GetChosenCode() const { return chosen_; }
    std::string GetChosenLine() const override { return chosen_; }
    const std::vector<HistoryRow>& GetHistoryRows() const { return rows_; }
    Edit* GetEdit() const { return edit_; }
    ListBox* GetSuggestions() const { return suggestions_; }
    // Whether the note that the text names no tradable stock is shown.
    bool IsNotFoundShown() const;
    // The add dialog, once a history row has opened it.
    AddStockUI* GetAddStockDialog() const { return addStock_.Peek(*this); }
    // The history row at a point of the list, or null.
    const HistoryRow* RowAt(int x, int y) const;

    void ClearSearch();
    void RunSearch();
    void PickSuggestion();
    void Confirm();
    void RebuildHistory();
    void LayoutHistory();

    void OnCancelButton(Control* sender);
    void OnEditKeyDown(Control* sender, int key);
    void OnHistoryMouseDown(Control* sender, int button, int x, int y);
    void OnHistoryMouseUp(Control* sender, int button, int x, int y);
    void OnHistoryPaint(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnActivate(bool active) override;
    void OnVisibleChanged(bool visible) override;
    void OnSize(int width, int height) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void PutIntoEdit(const std::string& text);
    // The note under the edit that the typed text names no stock: shown
    // in the drop-down's place, so a search never ends in a silent blank.
    void ShowNotFound(bool shown);

    Control* base_ = nullptr;
    Control* board_ = nullptr;
    Control* addPanel_ = nullptr;
    Control* deletePanel_ = nullptr;
    Label* nameLabel_ = nullptr;
    Control* linePanel_ = nullptr;
    Control* historyList_ = nullptr;
    Edit* edit_ = nullptr;
    ListBox* suggestions_ = nullptr;
    Control* notFoundPanel_ = nullptr;
    Label* notFoundLabel_ = nullptr;
    Control* ok_ = nullptr;
    Control* cancel_ = nullptr;
    ScrollBar* scrollBar_ = nullptr;
    std::vector<HistoryRow> rows_;
    const HistoryRow* pressed_ = nullptr;
    std::string chosen_;
    ChildUISlot<AddStockUI> addStock_;
};
