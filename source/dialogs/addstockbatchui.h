#pragma once
#include "Vexo/base/refcountable.h"
#include "source/dialogs/editgroupui.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/frame/pageoperations.h"
#include "source/market/gamecenter.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Edit;
class Label;
class ScrollBar;
class UI_ScrollCtrl;

// The modal dialog that adds a batch of stocks to the member's watch-list
// groups and manages the groups on the way: the groups with their marks on
// the left, the batch on the right. Both lists scroll by dragging and
// reorder by dragging a row's move handle; a click on a group's name renames
// it, elsewhere on the row toggles its mark; a click on a stock's remove
// button takes it out of the batch. New groups are made from the name edit.
// OK saves every group in the order shown, with the batch at the front of
// every checked group. A successful save is announced to every window
// (event 42). Main thread only.
class AddStockBatchUI : public CustomUI, public PageOperations {
public:
    static constexpr int kMaxStocks = 50;
    static constexpr int kMaxGroups = 20;
    // Auto-scroll while a row is dragged near an edge: pixels per frame and
    // the edge band.
    static constexpr int kAutoScrollStep = 10;
    static constexpr int kAutoScrollEdge = 10;

    // What the two lists' rows share.
    struct Row {
        int y = 0;
        int height = 0;
        bool hover = false;
        // Stock rows only: taken out of the batch.
        bool removed = false;
    };
    struct GroupRow : Row {
        std::string name;
        std::string id;
        int nameWidth = 0;
        // The group's sort number; after each layout the position from 1.
        int sort = 0;
        bool checked = false;
        // The member's group the row was built from; none for a new one.
        RefPtr<GameCenter::StockGroup> group;
    };
    struct StockRow : Row {
        std::string name;
        std::string code;
    };

    AddStockBatchUI();
    ~AddStockBatchUI() override;

    const char* GetClassName() const override { return "AddStockBatchUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "addstockbatchui.xml"; }

    // The batch: one row per code the stock table knows, in order,
    // duplicates kept. Laid out when the dialog is shown.
    void SetStocks(const std::vector<std::string>& codes) override;
    const std::vector<std::unique_ptr<GroupRow>>& GetGroupRows() const { return groups_; }
    const std::vector<std::unique_ptr<StockRow>>& GetStockRows() const { return stocks_; }
    EditGroupUI* GetRenameDialog() const { return rename_.Peek(*this); }
    UI_ScrollCtrl* GetStockScroller();
    // A new group's id: the Taiwan time as fourteen digits, stepped on by
    // seconds until no row carries it.
    std::string MakeGroupId(tm now) const;

    void RebuildGroups();
    void LayoutRows();

    void OnGroupMouseDown(Control* sender, int button, int x, int y);
    void OnGroupMouseMove(Control* sender, int x, int y);
    void OnGroupMouseUp(Control* sender, int button, int x, int y);
    void OnGroupListPaint(Control* sender);
    void OnStockMouseDown(Control* sender, int button, int x, int y);
    void OnStockMouseMove(Control* sender, int x, int y);
    void OnStockMouseUp(Control* sender, int button, int x, int y);
    void OnStockListPaint(Control* sender);
    void OnAddButton(Control* sender);
    void OnOkButton(Control* sender);
    void OnCancelButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    // One of the two lists: its panel, bar, scroller and move handle.
    struct ListParts {
        Control* panel = nullptr;
        ScrollBar* bar = nullptr;
        UI_ScrollCtrl* scroller = nullptr;
        Control* handle = nullptr;
    };
    ListParts GroupParts();
    ListParts StockParts();
    int MeasureName(const std::string& name);
    void ShowBox(int textId, const char* tag, int argument);

    template <class R>
    static R* RowAt(const std::vector<std::unique_ptr<R>>& rows, const ListParts& parts, int x, int y);
    template <class R>
    void ListMouseDown(const ListParts& parts, std::vector<std::unique_ptr<R>>& rows, R*& pressed, R*& dragged,
                       int x, int y);
    template <class R>
    void ListMouseMove(const ListParts& parts, std::vector<std::unique_ptr<R>>& rows, R* dragged, int x, int y);
    // The row clicked, or null (a scroll, a drop, or a release elsewhere).
    template <class R>
    R* ListMouseUp(const ListParts& parts, std::vector<std::unique_ptr<R>>& rows, R*& pressed, R*& dragged, int x,
                   int y);
    template <class R>
    void Drop(std::vector<std::unique_ptr<R>>& rows, R* dragged, int contentY);
    template <class R, class PaintRow>
    void PaintList(const ListParts& parts, const std::vector<std::unique_ptr<R>>& rows, const R* dragged,
                   PaintRow paintRow);
    void AutoScroll(const ListParts& parts, bool dragging);
    void PaintGroupRow(const GroupRow& row, int dx, int dy);
    void PaintStockRow(const StockRow& row, int dx, int dy);

    Control* groupList_ = nullptr;
    Control* groupBoard_ = nullptr;
    Control* groupBase_ = nullptr;
    Control* groupDel_ = nullptr;
    Control* groupMove_ = nullptr;
    Control* groupFull_ = nullptr;
    Control* groupLine_ = nullptr;
    Button* detailButton_ = nullptr;
    Label* groupName_ = nullptr;
    Control* downLabels_[2] = {};
    Control* stockList_ = nullptr;
    Control* stockBase_ = nullptr;
    Label* stockName_ = nullptr;
    Control* stockMove_ = nullptr;
    Control* stockDel_ = nullptr;
    Control* stockLine_ = nullptr;
    Edit* nameEdit_ = nullptr;
    Control* addButton_ = nullptr;
    Control* ok_ = nullptr;
    Control* cancel_ = nullptr;
    ScrollBar* groupBar_ = nullptr;
    ScrollBar* stockBar_ = nullptr;
    std::unique_ptr<UI_ScrollCtrl> stockScroller_;
    std::vector<std::unique_ptr<GroupRow>> groups_;
    GroupRow* pressedGroup_ = nullptr;
    GroupRow* renaming_ = nullptr;
    GroupRow* draggedGroup_ = nullptr;
    std::vector<std::unique_ptr<StockRow>> stocks_;
    StockRow* draggedStock_ = nullptr;
    StockRow* pressedStock_ = nullptr;
    // The drag shared by both lists, in the coordinates of the list concerned.
    int pressX_ = 0;
    int grabOffset_ = 0;
    int pointerX_ = 0;
    int pointerY_ = 0;
    ChildUISlot<EditGroupUI> rename_;
};
