#pragma once
#include "Vexo/base/refcountable.h"
#include "source/dialogs/viewblockhost.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/market/gamecenter.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class CheckBox;
class Control;
class GroupEditUI;
class ListBox;
class RowPickUI;
class ScrollBar;
class StockInfo;
class UIList;
class ViewNewUI;

// The chart wall: one watch-list group of the member as a grid of small
// live charts, in rows of the profile's column count, scrolled by two bars
// when the grid is larger than its panel. The first three cells are always
// the two market indices and the index future, then one cell per stock of
// the group that the stock table knows, in the group's order.
//
// Mode 0 shows compact chart cells; mode 1 candlestick units whose interval
// the wall's select list sets for all of them at once. The wall also edits the group: AddStock (from the new-cell
// dialog, "NewButton") and RemoveStock send the whole group set to the
// service, and the wall rebuilds when the saved groups come back (event
// 82). "EditButton" opens the group editor, "ColumnButton" (or event 5)
// the column picker, whose choice is kept in the profile.
//
// A main-frame page. Main thread only; the service's group list is read one
// element at a time under its lock, and each group's stocks under their own
// lock, never both at once.
class ViewBlockUI : public CustomUI, public ViewBlockHost {
public:
    // A snapshot of one group taken when the groups are reloaded: its own
    // stock list holds new references to the same stock entries.
    class ItemInfo : public GameCenter::StockGroup {
    public:
        explicit ItemInfo(const GameCenter::StockGroup& group);
    };

    // What a group edit did.
    enum EditResult { kEditSent, kEditNotSent, kEditNoGroups, kEditDuplicate, kEditGroupFull };
    static constexpr int kMaxStocksPerGroup = 50;
    static constexpr int kFixedCells = 3;

    ViewBlockUI();
    ~ViewBlockUI() override;

    const char* GetClassName() const override { return "ViewBlockUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewblockui.xml"; }

    // A code already shown gets message 89 and changes nothing; otherwise it
    // goes to the front of the current group and the groups are sent.
    EditResult TryAddStock(const std::string& code);
    EditResult RemoveStock(const std::string& code);
    // ViewBlockHost: the new-cell dialog's stock number.
    void AddStock(const std::string& stockNo) override { TryAddStock(stockNo); }

    // The dialogs, made on first use.
    void OpenGroupEditor();
    void OpenColumnPicker();
    void OpenNewCellDialog();
    RowPickUI* GetColumnPicker() const;

    // The grid's columns, at least 1; kept in the profile when save is set.
    void SetColumnCount(int columns, bool save);
    int GetColumnCount() const { return columns_; }
    // Mode 0 or 1, as a click on that mode's check box.
    void ChooseMode(int mode);
    int GetMode() const { return mode_; }
    // Every unit's interval, as a row press of the select list (mode 1).
    void SetUnitsType(int interval);
    // Picks the group entry at index, as a row press of the group list.
    void PickGroup(int index);
    // Forgets the current entry and rereads the service's groups.
    void ReloadGroups();

    // Read by tests and benchmarks.
    UIList& GetCells() const { return *cells_; }
    const std::string& GetCurrentGroupId() const { return groupId_; }
    const std::vector<RefPtr<ItemInfo>>& GetEntries() const { return entries_; }
    const std::vector<std::unique_ptr<StockInfo>>& GetStockModels() const { return models_; }

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    // The grid follows the wall's new size.
    void OnSize(int width, int height) override;
    void HideAllChildren() override;
    void Relayout() override;

private:
    void RebuildCells();
    void CloseCells();
    EditResult EditGroup(const std::string& code, bool add);
    void ScrollHorizontally();
    void ScrollVertically();
    void RaiseWithCells();
    bool ScrollByWheel(const UIEvent& event);
    void ScrollByKey(int key);
    void FitGroupList();
    void ToggleList(Control* list, Button* arrow);

    Control* bgPanel_ = nullptr;
    Button* groupButton_ = nullptr;
    Button* groupOpenButton_ = nullptr;
    Control* editButton_ = nullptr;
    ListBox* groupList_ = nullptr;
    CheckBox* modeBoxes_[2] = {nullptr, nullptr};
    Control* cellPanel_ = nullptr;
    ScrollBar* hBar_ = nullptr;
    ScrollBar* vBar_ = nullptr;
    Control* hBarPanel_ = nullptr;
    Control* vBarPanel_ = nullptr;
    Button* selectButton_ = nullptr;
    Button* selectOpenButton_ = nullptr;
    ListBox* selectList_ = nullptr;

    std::vector<RefPtr<ItemInfo>> entries_;
    ItemInfo* current_ = nullptr;
    std::string groupId_;
    std::vector<std::unique_ptr<StockInfo>> models_;
    int columns_ = 4;
    int mode_ = 0;
    ChildUISlot<GroupEditUI> groupEditor_;
    ChildUISlot<RowPickUI> columnPicker_;
    ChildUISlot<ViewNewUI> newCellDialog_;
    std::unique_ptr<UIList> cells_;
};
