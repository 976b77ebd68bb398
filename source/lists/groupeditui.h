#pragma once
#include "source/dialogs/editgroupui.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/market/gamecenter.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Edit;
class Label;
class ListBox;
class ScrollBar;
class UI_ScrollCtrl;

// The modal editor of all of a member's watch-list groups at once: add,
// rename, delete and reorder groups, pick one to add, delete and reorder its
// stocks. It edits a private working copy made from the member's groups at
// every showing; OK sends the whole result in one save and, once the
// service took it, tells every window that the groups changed. Both lists
// are drawn by stamping hidden template widgets of the layout at each
// row's place. Main thread only.
class GroupEditUI : public CustomUI {
public:
    enum { kEventSaved = GameCenter::kMsgSaveStockGroups };
    static constexpr int kMaxGroups = 20;
    static constexpr int kDeletedSort = 9999;
    // Pixels the list scrolls per frame while a drag hangs near its edge.
    static constexpr int kEdgeScroll = 10;

    struct StockRow {
        int top = 0;
        int height = 0;
        std::string text;  // "code name", or the code when the stock is unknown
        std::string code;
        bool hover = false;
        bool deleted = false;
    };
    struct GroupRow {
        std::string name;
        std::string id;
        int hover = 0;
        int sort = 0;
        int top = 0;
        int height = 0;
        bool selected = false;
        bool deleted = false;
        RefPtr<GameCenter::StockGroup> source;
        std::vector<std::unique_ptr<StockRow>> stocks;
        int stockContentHeight = 0;
    };

    GroupEditUI();
    ~GroupEditUI() override;

    const char* GetClassName() const override { return "GroupEditUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "groupeditui.xml"; }

    void ReleaseRows();
    // The working copy from the member's groups, sorted and laid out.
    void LoadGroups();
    // Renumbers the live rows 1, 2, 3 ... in order, deleted ones 9999 at the
    // end, places every row and sizes the scroll bar.
    void LayoutRows();
    // The live row or stock under a point in window coordinates, or null.
    GroupRow* GroupRowAt(int x, int y) const;
    StockRow* StockRowAt(int x, int y) const;

    void AddGroup(Control* sender);
    void AddStock(Control* sender);
    void Save(Control* sender);
    void OnCancelClick(Control* sender);
    void SearchStocks();

    // Pointer callbacks (coordinates relative to their panel).
    void OnGroupPress(Control* sender, int button, int x, int y);
    void OnGroupMove(Control* sender, int x, int y);
    void OnGroupRelease(Control* sender, int button, int x, int y);
    void OnGroupDoubleClick(Control* sender, int button, int x, int y);
    void OnStockPress(Control* sender, int button, int x, int y);
    void OnStockMove(Control* sender, int x, int y);
    void OnStockRelease(Control* sender, int button, int x, int y);
    void OnStockEditDown(Control* sender, int button, int x, int y);
    void OnSearchListUp(Control* sender, int button, int x, int y);
    void DrawGroupList(Control* sender);
    void DrawStockList(Control* sender);

    const std::vector<std::unique_ptr<GroupRow>>& GetRows() const { return rows_; }
    GroupRow* GetSelectedRow() const { return selectedRow_; }
    const std::vector<StockRow*>& GetShownStocks() const { return shownStocks_; }
    GroupRow* GetDraggedRow() const { return draggedRow_; }
    StockRow* GetDraggedStock() const { return draggedStock_; }
    int GetGroupRowHeight() const;
    UI_ScrollCtrl* GetStockScroller();
    EditGroupUI* GetRenameDialog() { return rename_.Get(*this); }

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    void ShowError(const std::string& text);
    // Whether (x, y), relative to panel, lies on template's area on a row.
    bool InTemplate(Control* templ, Control* panel, int rowTop, int scroll, int x, int y) const;
    void ShowStocksOf(GroupRow* row);
    void ClearStockList();
    void DropGroup(int y);
    void DropStock(int y);
    void DrawGroupRow(GroupRow& row, int dx, int dy);
    void DrawStockRow(StockRow& row, int dx, int dy);
    // Paints a list's rows in view, each making room where the dragged
    // row's image would land, then the dragged row under the pointer.
    template <class Rows, class Row, class DrawRow>
    void DrawList(Control* sender, ScrollBar* bar, const Rows& rows, Row* dragged, DrawRow drawRow);
    // A new group's id from the Taiwan time, advanced by seconds until no
    // row holds it.
    std::string NewGroupId() const;
    int ScrollOf(ScrollBar* bar) const;

    // One of the two row lists under the pointer: its panel, its rows' move
    // handle, its scroll bar and the scroller its drags move.
    struct RowList {
        Control* panel;
        Control* movePanel;
        ScrollBar* bar;
        UI_ScrollCtrl* scroller;
    };
    RowList GroupList();
    RowList StockList();
    // A press on a list (x, y relative to its panel): the press goes to the
    // scroller, and on a row's move handle it starts dragging that row.
    // Answers the row pressed, or null.
    template <class Row>
    Row* PressRow(const RowList& list, Row* (GroupEditUI::*rowAt)(int, int) const, Row** dragged, int x, int y);
    // The release that ends it: a drag ends, dropping its row when let go
    // inside the panel, and null is answered; else *pressed is cleared and
    // answered when the press was a tap released on that same row.
    template <class Row>
    Row* ReleaseRow(const RowList& list, Row* (GroupEditUI::*rowAt)(int, int) const, void (GroupEditUI::*drop)(int),
                    Row** pressed, Row** dragged, int x, int y);

    Control* groupListPanel_ = nullptr;
    Control* groupBasePanel_ = nullptr;
    Button* detailButton_ = nullptr;
    Control* groupDelPanel_ = nullptr;
    Label* groupNameLabel_ = nullptr;
    Control* groupMovePanel_ = nullptr;
    Control* groupLinePanel_ = nullptr;
    Control* stockListPanel_ = nullptr;
    Control* stockBasePanel_ = nullptr;
    Control* stockDelPanel_ = nullptr;
    Label* stockNameLabel_ = nullptr;
    Control* stockMovePanel_ = nullptr;
    Control* stockLinePanel_ = nullptr;
    Edit* nameEdit_ = nullptr;
    Edit* stockEdit_ = nullptr;
    ListBox* searchListBox_ = nullptr;
    ScrollBar* scrollBar_ = nullptr;
    ScrollBar* scrollBar1_ = nullptr;

    std::vector<std::unique_ptr<GroupRow>> rows_;
    GroupRow* selectedRow_ = nullptr;
    std::vector<StockRow*> shownStocks_;
    GroupRow* pressedRow_ = nullptr;
    GroupRow* draggedRow_ = nullptr;
    GroupRow* renameTarget_ = nullptr;
    StockRow* pressedStock_ = nullptr;
    StockRow* draggedStock_ = nullptr;
    int pressX_ = 0;
    int grabOffset_ = 0;
    int pointerX_ = 0;
    int pointerY_ = 0;
    std::unique_ptr<UI_ScrollCtrl> stockScroller_;
    ChildUISlot<EditGroupUI> rename_;
};
