#pragma once
#include "Vexo/ui/keycodes.h"
#include "source/frame/customui.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Edit;
class ListBox;
class ScrollBar;

// The broker-branch search: the user types the start of a branch code (text
// starting with a digit) or a piece of a branch name, and a drop-down lists
// every matching branch of the broker table as "code name". Two tabs list
// the branches recently confirmed here and the favourite branches (newest
// first, at most ten); a row's add column toggles the favourite, a click
// elsewhere on a row puts it into the edit. OK (or Enter without a
// drop-down) confirms a known code: it moves to the end of the profile's
// search history, the result text becomes "code name" and the dialog closes
// with result 1; Cancel closes with 2. Main thread only.
class BrokerSearchUI : public CustomUI {
public:
    static constexpr size_t kRecentSize = 10;
    enum { kTabRecent = 0, kTabFavourites = 1 };

    struct ResultRow {
        int32_t top = 0;
        int32_t height = 0;
        bool favourite = false;
        std::string code;
        std::string name;
    };

    BrokerSearchUI();
    ~BrokerSearchUI() override;

    const char* GetClassName() const override { return "BrokerSearchUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "brokersearchui.xml"; }

    // "code name" of the branch the last OK confirmed; "" after each showing.
    const std::string& GetResultText() const { return resultText_; }
    int GetTab() const { return tab_; }
    const std::vector<ResultRow>& GetRows() const { return rows_; }
    Edit* GetEdit() const { return edit_; }
    ListBox* GetResultList() const { return resultList_; }
    Control* GetListPanel() const { return listPanel_; }
    Button* GetTabButton(int tab) const { return tab == 0 || tab == 1 ? tabButtons_[tab] : nullptr; }

    // The "code name" items of the branches the text matches, in table order:
    // a code prefix when the text starts with a digit, else a name piece.
    static std::vector<std::string> FindMatches(const std::string& text);

    // Click on a tab button (anything else keeps the tab); rebuilds the rows.
    void SelectTab(Control* button);
    // The edit's text changed.
    void Search();
    // Takes the drop-down's selected (or only) item into the edit.
    void PickMatch();
    // Confirms the code at the front of the edit.
    void Confirm();
    void OnEditKey(Control* sender, int key);
    // The row under a point of the list panel (strict edges), or null.
    const ResultRow* RowAt(int x, int y) const;

    void OnCreate(CreateContext* context) override;
    void OnActivate(bool) override {}
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void OnListPress(Control* sender, int button, int x, int y);
    void OnListRelease(Control* sender, int button, int x, int y);
    void PaintRows(Control* panel);
    void ToggleFavourite(const ResultRow& row);
    void PutIntoEdit(const std::string& text);

    Control* background_ = nullptr;
    Control* listPanel_ = nullptr;
    Control* lineTemplate_ = nullptr;
    Button* addTemplate_ = nullptr;
    Control* nameTemplate_ = nullptr;
    ListBox* resultList_ = nullptr;
    Edit* edit_ = nullptr;
    Control* cancelButton_ = nullptr;
    Control* okButton_ = nullptr;
    Button* tabButtons_[2] = {nullptr, nullptr};
    ScrollBar* scrollBar_ = nullptr;
    std::vector<ResultRow> rows_;
    // Index into rows_ of the last press, -1 for none.
    int pressedRow_ = -1;
    int32_t tab_ = kTabFavourites;
    std::string resultText_;
};
