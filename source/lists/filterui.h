#pragma once
#include "Vexo/display/shaperect.h"
#include "source/frame/customui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Control;
class Label;
class ListBox;
class StockInfo;


// The screening dialog: fourteen conditions on a grid of sixteen rows by
// five columns, one grid per side (long and short), each side with its own
// committed choices. Owners pick the side with ShowSide, show the dialog
// modally (result 1 after OK, 2 after Cancel or back) and ask Matches of
// every row of their list. Nothing is saved to disk. Main thread only.
//
// Condition c has its header at item FirstRow(c) x 5 and option k (1..count)
// at item FirstRow(c) x 5 + k + k / 5, so conditions 6 and 11 take two rows.
// A selected header means the condition is unrestricted.
class FilterUI : public CustomUI {
public:
    static constexpr int kConditions = 14;
    static constexpr int kColumns = 5;
    static constexpr int kRows = 16;
    // The grid is fixed whatever the layout's lists hold: clicks and draws
    // of items past it are ignored.
    static constexpr int kCells = kColumns * kRows;

    // What a predicate sees of one row: the quote and the School feed's
    // per-stock record (null when the feed has none), looked up once a row.
    struct RowData;
    using Predicate = bool (*)(const RowData& row, int option);

    struct FilterCell {
        int32_t condition = -1;
        uint8_t inUse = 0;
        uint8_t selected = 0;
        uint8_t header = 0;
        uint8_t plainCaption = 1;
        Predicate predicate = nullptr;
        Label* label = nullptr;
        std::string text;
    };
    using Table = std::vector<FilterCell>;

    FilterUI();
    ~FilterUI() override;

    const char* GetClassName() const override { return "FilterUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "filterui.xml"; }

    // Options per condition, and whether all chosen options must pass (1)
    // or any one (0).
    static int OptionCount(int condition);
    static int CombineMode(int condition);
    static int FirstRow(int condition);
    // The item index of option (0 = the header) of condition, or -1.
    static int ItemOf(int condition, int option);
    // That cell of a table, or null outside the grid.
    static FilterCell* CellAt(Table& table, int condition, int option);

    // Shows the short grid (true) or the long one; this is the side the
    // dialog edits and Matches applies.
    void ShowSide(bool shortSide);
    bool IsShortSide() const;
    // The row passes every condition of the side in force, by its
    // committed choices. A null row passes nothing.
    bool Matches(const StockInfo* row) const;

    // A click on item of the grid being edited (what a mouse-up on either
    // list does); items outside the grid or not in use are ignored.
    void ClickCell(int item);
    // Every condition unrestricted in the editing table.
    void SelectAll();
    // Commits the editing table to the side in force, result 1, hidden.
    void Accept();

    const Table& GetTable(bool shortSide) const { return tables_[shortSide ? 1 : 0]; }
    const Table& GetEditingTable() const { return editing_; }
    ListBox* GetList(bool shortSide) const { return lists_[shortSide ? 1 : 0]; }

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void BuildConditions(bool shortSide);
    void BindList(const char* name, bool shortSide);
    bool DrawCell(ListBox* list, int item, const ShapeRect& rect);

    Control* bgPanel_ = nullptr;
    Control* okButton_ = nullptr;
    Control* selectAllButton_ = nullptr;
    ListBox* lists_[2] = {nullptr, nullptr};
    Label* watchLabel_ = nullptr;
    Label* batteryLabel_ = nullptr;
    Label* flashLabel_ = nullptr;
    Label* signLabel_ = nullptr;
    Table tables_[2];
    Table editing_;
};
