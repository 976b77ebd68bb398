/*
 * Edits the stock groups on a working copy. LoadGroups copies them into rows_, the pointer
 * handlers reorder, rename and mark rows deleted, and Save builds a fresh list from the rows that
 * are left; the dialog then stays open until the saved event reports success. Both lists share
 * PressRow, ReleaseRow and DrawList. The selected, pressed, dragged and shown rows are raw
 * pointers into rows_, so a deleted row is only flagged and lives until ReleaseRows. After a
 * change of order or a deletion, LayoutRows must run before places or sort numbers are used.
 */
#include "source/lists/groupeditui.h"

#include "Vexo/base/textutil.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/addgroupui.h"
#include "source/dialogs/dragrows.h"
#include "source/frame/customuimanager.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/stocksearch.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

namespace {


// Used with a stable sort, so rows of equal sort, such as the deleted ones that all share
// kDeletedSort, keep their order.
template <class Row>
bool SortLess(const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b)
{
    return a->sort < b->sort;
}

// The new order of a drop at content position d: rows before the drop,
// the dragged row, rows after it, deleted rows last.
template <class Row>
void Reorder(std::vector<std::unique_ptr<Row>>& rows, Row* dragged, int d)
{
    std::vector<std::unique_ptr<Row>> before, after, deleted;
    std::unique_ptr<Row> moved;
    int shift = 0;
    for (auto& row : rows) {
        if (row->deleted) {
            deleted.push_back(std::move(row));
            continue;
        }
        if (row.get() == dragged) {
            // The drop position is moved by the dragged row's height, so a row dropped on another
            // while moving down lands after it. With A, B and C each 30 high, A dropped at 50
            // makes d 80: B ends at 60 and goes before, C ends at 90 and goes after, giving B, A,
            // C. Moving up, C dropped at 35 finds B ending at 60, so B goes after and the order is
            // A, C, B.
            if (row->top + row->height < d) {
                shift = row->height;
                d += row->height;
            } else if (row->top > d) {
                shift = -row->height;
                d -= row->height;
            } else {
                d += shift;
            }
            moved = std::move(row);
            continue;
        }
        if (row->top + row->height > d)
            after.push_back(std::move(row));
        else if (row->top < d)
            before.push_back(std::move(row));
        else
            after.push_back(std::move(row));  // exactly at the drop: keep it
    }
    rows.clear();
    // The parts are listed by pointer, because an initializer list would copy the vectors and
    // unique_ptr cannot be copied.
    for (auto* part : {&before})
        for (auto& row : *part)
            rows.push_back(std::move(row));
    // Stays null when no live row is the dragged one; the other rows are then simply put back
    // together.
    if (moved)
        rows.push_back(std::move(moved));
    for (auto* part : {&after, &deleted})
        for (auto& row : *part)
            rows.push_back(std::move(row));
}

} // namespace

GroupEditUI::GroupEditUI() : CustomUI("GroupEditUI") {}

GroupEditUI::~GroupEditUI() { ReleaseRows(); }

std::unique_ptr<UI> GroupEditUI::CreateInstance() const { return std::make_unique<GroupEditUI>(); }

void GroupEditUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = GroupEditUI;
    // The two lists: each pressed, dragged, released and painted by its own handlers.
    const DragListParts<Self> lists[] = {
        {"GroupListPanel", &Self::groupListPanel_, &Self::OnGroupPress, &Self::OnGroupMove, &Self::OnGroupRelease,
         &Self::DrawGroupList},
        {"StockListPanel", &Self::stockListPanel_, &Self::OnStockPress, &Self::OnStockMove, &Self::OnStockRelease,
         &Self::DrawStockList},
    };
    for (const auto& list : lists) {
        this->*list.panel = Bind(list.name);
        BindDragList(this->*list.panel, this, list.press, list.move, list.release, list.paint);
    }
    if (groupListPanel_)
        groupListPanel_->handlers.onDoubleClick = H::Bind(this, &Self::OnGroupDoubleClick);
    // The rows' templates: hidden, the lists paint them.
    const std::pair<const char*, Control* Self::*> stamps[] = {
        {"GroupBasePanel", &Self::groupBasePanel_}, {"GroupDelPanel", &Self::groupDelPanel_},
        {"GroupMovePanel", &Self::groupMovePanel_}, {"GroupLinePanel", &Self::groupLinePanel_},
        {"StockBasePanel", &Self::stockBasePanel_}, {"StockDelPanel", &Self::stockDelPanel_},
        {"StockMovePanel", &Self::stockMovePanel_}, {"StockLinePanel", &Self::stockLinePanel_},
    };
    for (const auto& [name, stamp] : stamps)
        this->*stamp = HiddenWidget(name);
    // No member keeps these; they are only hidden so that the layout does not show them by itself.
    for (const char* name : {"GroupBoardPanel", "DownLabel0", "DownLabel1"})
        HiddenWidget(name);
    detailButton_ = HiddenWidget<Button>("DetailButton");
    groupNameLabel_ = HiddenWidget<Label>("GroupNameLabel");
    stockNameLabel_ = HiddenWidget<Label>("StockNameLabel");
    // The buttons and what their clicks do.
    const std::pair<const char*, void (Self::*)(Control*)> clicks[] = {
        {"AddButton", &Self::AddGroup}, {"NewButton", &Self::AddStock},
        {"OkButton", &Self::Save},      {"CancelButton", &Self::OnCancelClick},
    };
    for (const auto& [name, handler] : clicks)
        if (Control* button = Bind(name))
            button->handlers.onClick = H::Bind(this, handler);
    nameEdit_ = Bind<Edit>("NameEdit");
    stockEdit_ = Bind<Edit>("StockEdit");
    if (stockEdit_) {
        stockEdit_->handlers.onMouseDown = H::Bind(this, &Self::OnStockEditDown);
        stockEdit_->handlers.onChange = [this](Control*) { SearchStocks(); };
    }
    searchListBox_ = Bind<ListBox>("SearchListBox");
    if (searchListBox_)
        searchListBox_->handlers.onMouseUp = H::Bind(this, &Self::OnSearchListUp);
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    // The group list uses the base class's scroller and stays attached to its bar. The stock list
    // has a scroller of its own, attached when a group's stocks are shown.
    if (scrollBar_)
        GetDragScroller()->Attach(scrollBar_, false, true);
    scrollBar1_ = Bind<ScrollBar>("ScrollBar1");
    if (context)
        context->Anchor = GetProject().FindObject("BoardPanel");
    if (groupListPanel_ && scrollBar_)
        RegisterWheelPanel(groupListPanel_, scrollBar_);
    if (stockListPanel_ && scrollBar1_)
        RegisterWheelPanel(stockListPanel_, scrollBar1_);
}

void GroupEditUI::OnUnload()
{
    ReleaseRows();
    CustomUI::OnUnload();
}

void GroupEditUI::ReleaseRows()
{
    // These pointers lead into rows_, so they are dropped before the rows they point at are
    // destroyed.
    shownStocks_.clear();
    selectedRow_ = nullptr;
    pressedRow_ = draggedRow_ = renameTarget_ = nullptr;
    pressedStock_ = draggedStock_ = nullptr;
    rows_.clear();
}

UI_ScrollCtrl* GroupEditUI::GetStockScroller()
{
    // Made on first use. The stock list needs its own scroller because a drag on one list must not
    // move the other.
    if (!stockScroller_)
        stockScroller_ = MakeDragScroller();
    return stockScroller_.get();
}

int GroupEditUI::ScrollOf(ScrollBar* bar) const { return bar ? bar->Position : 0; }

int GroupEditUI::GetGroupRowHeight() const
{
    // The line template closes a row, so its distance from the panel's top is the row height: a
    // panel at 100 and a line at 140 give 40. Without either widget the height is 0 and no group
    // row can be hit.
    return groupLinePanel_ && groupListPanel_ ? groupLinePanel_->Top - groupListPanel_->Top : 0;
}

void GroupEditUI::ShowError(const std::string& text) { ShowMessageBox(text, "err", MessageBoxRequest::kOk, 0, true); }

void GroupEditUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    if (nameEdit_)
        nameEdit_->SetText(std::string());
    // Every showing starts from the stored groups again, so edits that were not saved last time
    // are gone.
    LoadGroups();
    shownStocks_.clear();
    if (scrollBar1_) {
        scrollBar1_->Min = 0;
        scrollBar1_->Max = 0;
    }
    if (searchListBox_)
        searchListBox_->Hide();
    selectedRow_ = nullptr;
    draggedRow_ = nullptr;
    draggedStock_ = nullptr;
    SetAlign(3, 3);
}

void GroupEditUI::LoadGroups()
{
    ReleaseRows();
    const int stockHeight = stockBasePanel_ ? stockBasePanel_->Height : 0;
    GCArray<GameCenter::StockGroup>& list = GameCenter::StockGroups();
    for (uint32_t i = 0; static_cast<int32_t>(i) < list.Count(); ++i) {
        RefPtr<GameCenter::StockGroup> group = list.Get(i);
        if (!group)
            continue;
        auto row = std::make_unique<GroupRow>();
        row->name = group->name;
        row->id = group->id;
        // This only decides the order at load; LayoutRows replaces it with a number counted from
        // 1.
        row->sort = group->sort;
        for (uint32_t s = 0; static_cast<int32_t>(s) < group->stockList.Count(); ++s) {
            RefPtr<GameCenter::Stock> stock = group->stockList.Get(s);
            if (!stock)
                continue;
            auto stockRow = std::make_unique<StockRow>();
            stockRow->code = stock->stock_no;
            // A stock the local table lacks stays, shown by its code, so
            // that the next save does not delete it from the service.
            const auto* preset = dynamic_cast<StockPreset*>(StockPreset::Table().FindByKey(stock->stock_no));
            stockRow->text = preset ? stock->stock_no + " " + preset->Name : stock->stock_no;
            stockRow->height = stockHeight;
            row->stocks.push_back(std::move(stockRow));
        }
        // Save takes the id from the source when there is one. The reference is moved last because
        // the loops above still read the group.
        row->source = std::move(group);
        rows_.push_back(std::move(row));
    }
    std::stable_sort(rows_.begin(), rows_.end(), SortLess<GroupRow>);
    LayoutRows();
}

void GroupEditUI::LayoutRows()
{
    const int rowHeight = GetGroupRowHeight();
    const int stockHeight = stockBasePanel_ ? stockBasePanel_->Height : 0;
    int top = 0;
    int counter = 0;
    for (auto& row : rows_) {
        // Deleted rows share one sort value that sends them behind the live ones. Their top is
        // left stale, which is why hit tests and drops check the flag first.
        if (row->deleted) {
            row->sort = kDeletedSort;
            continue;
        }
        row->sort = ++counter;
        row->top = top;
        row->height = rowHeight;
        top += rowHeight;
        int live = 0;
        // Deleted stocks leave no gap: of three stocks 30 high with the second deleted, the others
        // sit at 0 and 30 and the content height is 60.
        for (auto& stock : row->stocks) {
            if (stock->deleted)
                continue;
            stock->top = live * stockHeight;
            stock->height = stockHeight;
            ++live;
        }
        row->stockContentHeight = live * stockHeight;
    }
    // Stable, so the live rows keep their order and deleted ones go last.
    std::stable_sort(rows_.begin(), rows_.end(), SortLess<GroupRow>);
    if (!scrollBar_)
        return;
    const int panelHeight = groupListPanel_ ? groupListPanel_->Height : 0;
    // With 400 of rows in a panel of 300 the bar runs to 100; with fewer rows than fill the panel
    // it stays at 0. The position is pulled back when deletions shorten the list.
    scrollBar_->Max = std::max(0, std::max(top, panelHeight) - panelHeight);
    if (scrollBar_->Position > scrollBar_->Max)
        scrollBar_->Position = scrollBar_->Max;
    scrollBar_->AutoDragSize = false;
}

GroupEditUI::GroupRow* GroupEditUI::GroupRowAt(int x, int y) const
{
    if (!groupListPanel_)
        return nullptr;
    const Control& panel = *groupListPanel_;
    // x and y are in the space of the panel's own Left and Top, so callers add these to the
    // panel-relative pointer. Edges belong to nobody: a point exactly between two rows hits
    // neither.
    if (!(panel.Left < x && x < panel.Left + panel.Width))
        return nullptr;
    const int scroll = ScrollOf(scrollBar_);
    for (const auto& row : rows_) {
        if (row->deleted)
            continue;
        const int top = panel.Top + row->top - scroll;
        if (top < y && y < top + row->height)
            return row.get();
    }
    return nullptr;
}

GroupEditUI::StockRow* GroupEditUI::StockRowAt(int x, int y) const
{
    if (!stockListPanel_)
        return nullptr;
    const Control& panel = *stockListPanel_;
    if (!(panel.Left < x && x < panel.Left + panel.Width))
        return nullptr;
    const int scroll = ScrollOf(scrollBar1_);
    for (StockRow* stock : shownStocks_) {
        // The shown list also holds deleted stocks, whose old places may overlap those of live
        // ones.
        if (stock->deleted)
            continue;
        const int top = panel.Top + stock->top - scroll;
        if (top < y && y < top + stock->height)
            return stock;
    }
    return nullptr;
}

bool GroupEditUI::InTemplate(Control* templ, Control* panel, int rowTop, int scroll, int x, int y) const
{
    if (!templ || !panel)
        return false;
    // Unlike the row lookups, this takes x and y relative to the panel. A template at 105 in a
    // panel at 100, for a row at 80 scrolled by 60, has its top at 105 + 80 - 60 - 100 = 25.
    const int left = templ->Left - panel->Left;
    const int top = templ->Top + rowTop - scroll - panel->Top;
    return left < x && x < left + templ->Width && top < y && y < top + templ->Height;
}

void GroupEditUI::ClearStockList()
{
    shownStocks_.clear();
    // Undoes the attachment made by ShowStocksOf, since there is no longer a list for the bar to
    // scroll.
    GetStockScroller()->Attach(nullptr, false, true);
    if (scrollBar1_) {
        scrollBar1_->Min = 0;
        scrollBar1_->Max = 0;
    }
}

void GroupEditUI::ShowStocksOf(GroupRow* row)
{
    shownStocks_.clear();
    if (!row)
        return;
    // Deleted stocks are included and skipped later by hit tests and drawing. The pointers follow
    // the order of the group's stocks, so this must be repeated whenever that order changes.
    for (auto& stock : row->stocks)
        shownStocks_.push_back(stock.get());
    if (!scrollBar1_)
        return;
    const int panelHeight = stockListPanel_ ? stockListPanel_->Height : 0;
    scrollBar1_->Position = 0;
    scrollBar1_->Min = 0;
    // Relies on the content height from LayoutRows, which therefore has to run first after a stock
    // was added or deleted.
    scrollBar1_->Max = std::max(0, row->stockContentHeight - panelHeight);
    GetStockScroller()->Attach(scrollBar1_, false, true);
}

// ---- pointer on both lists ----

GroupEditUI::RowList GroupEditUI::GroupList()
{
    return {groupListPanel_, groupMovePanel_, scrollBar_, GetDragScroller()};
}

GroupEditUI::RowList GroupEditUI::StockList()
{
    return {stockListPanel_, stockMovePanel_, scrollBar1_, GetStockScroller()};
}

// Begins a press on either list. The row under the pointer is returned in both cases, but it
// becomes the dragged one only when the press falls on its move template; a press elsewhere can
// still turn into a scroll or a tap.
template <class Row>
Row* GroupEditUI::PressRow(const RowList& list, Row* (GroupEditUI::*rowAt)(int, int) const, Row** dragged, int x, int y)
{
    list.scroller->Press(static_cast<float>(x), static_cast<float>(y));
    const int left = list.panel ? list.panel->Left : 0;
    const int top = list.panel ? list.panel->Top : 0;
    Row* pressed = (this->*rowAt)(x + left, y + top);
    *dragged = nullptr;
    if (!pressed || !InTemplate(list.movePanel, list.panel, pressed->top, ScrollOf(list.bar), x, y))
        return pressed;
    *dragged = pressed;
    pressX_ = x;
    // The distance from the row's top to the pointer. A press at 50 with the list scrolled by 100
    // on a row at 120 gives 30, and 50 - 30 = 20 is where that row is on the panel, so it does not
    // jump when the drag starts.
    grabOffset_ = y + ScrollOf(list.bar) - pressed->top;
    pointerX_ = x;
    pointerY_ = y;
    return pressed;
}

// Ends a press on either list. It returns a row only for a tap that went down and came up on that
// same row; a drag, a scroll or a release elsewhere gives null, so callers can act on the result
// directly.
template <class Row>
Row* GroupEditUI::ReleaseRow(const RowList& list, Row* (GroupEditUI::*rowAt)(int, int) const,
                             void (GroupEditUI::*drop)(int), Row** pressed, Row** dragged, int x, int y)
{
    list.scroller->Release(static_cast<float>(x), static_cast<float>(y));
    if (*dragged) {
        // Letting go outside the panel cancels the drag and keeps the order. The dragged pointer
        // is cleared only after the drop, because the drop handler reads it.
        const bool inside = list.panel && 0 <= x && x <= list.panel->Width && 0 <= y && y <= list.panel->Height;
        if (inside)
            (this->*drop)(y);
        *dragged = nullptr;
        return nullptr;
    }
    Row* row = *pressed;
    *pressed = nullptr;
    if (!row || !list.scroller->IsTap())
        return nullptr;
    const int left = list.panel ? list.panel->Left : 0;
    const int top = list.panel ? list.panel->Top : 0;
    return (this->*rowAt)(x + left, y + top) == row ? row : nullptr;
}

// ---- group list pointer ----

void GroupEditUI::OnGroupPress(Control*, int, int x, int y)
{
    pressedRow_ = PressRow(GroupList(), &GroupEditUI::GroupRowAt, &draggedRow_, x, y);
}

void GroupEditUI::OnGroupMove(Control*, int x, int y)
{
    // While a row is dragged the scroller is not fed, so the list does not follow the pointer;
    // Update scrolls it at the edges instead.
    if (draggedRow_) {
        pointerX_ = x;
        pointerY_ = y;
        return;
    }
    GetDragScroller()->Drag(static_cast<float>(x), static_cast<float>(y));
    for (auto& row : rows_)
        row->hover = 0;
    const int left = groupListPanel_ ? groupListPanel_->Left : 0;
    const int top = groupListPanel_ ? groupListPanel_->Top : 0;
    if (GroupRow* row = GroupRowAt(x + left, y + top))
        row->hover = 1;
}

void GroupEditUI::OnGroupRelease(Control*, int, int x, int y)
{
    GroupRow* pressed =
        ReleaseRow(GroupList(), &GroupEditUI::GroupRowAt, &GroupEditUI::DropGroup, &pressedRow_, &draggedRow_, x, y);
    if (!pressed)
        return;
    if (InTemplate(groupDelPanel_, groupListPanel_, pressed->top, ScrollOf(scrollBar_), x, y)) {
        // Only a mark: the row object stays, so pointers to it remain valid, and Save leaves the
        // group out.
        pressed->deleted = true;
        LayoutRows();
        return;
    }
    // A tap toggles. Tapping the selected group deselects it and empties the stock list, while
    // tapping another moves the selection there, so at most one row is selected.
    const bool wasSelected = pressed->selected;
    selectedRow_ = nullptr;
    for (auto& row : rows_)
        if (row.get() != pressed)
            row->selected = false;
    pressed->selected = !wasSelected;
    if (wasSelected) {
        ClearStockList();
        return;
    }
    selectedRow_ = pressed;
    ShowStocksOf(pressed);
}

void GroupEditUI::DropGroup(int y)
{
    // Adding the scroll turns the panel position into a content position, which is what the rows'
    // tops are measured in: 40 on a list scrolled by 100 is 140.
    Reorder(rows_, draggedRow_, y + ScrollOf(scrollBar_));
    LayoutRows();
}

void GroupEditUI::OnGroupDoubleClick(Control*, int, int x, int y)
{
    const int left = groupListPanel_ ? groupListPanel_->Left : 0;
    const int top = groupListPanel_ ? groupListPanel_->Top : 0;
    GroupRow* row = GroupRowAt(x + left, y + top);
    if (!row)
        return;
    EditGroupUI* dialog = GetRenameDialog();
    if (!dialog)
        return;
    // Remembered until OnChildClosed, which gets the dialog and its result but not the row.
    // ReleaseRows clears it, so a reload in between leaves nothing to rename.
    renameTarget_ = row;
    dialog->SetTitle(StringPreset::GetString(StringId::kRenameGroupTitle));
    dialog->SetName(row->name);
    dialog->ShowModal(true);
}

void GroupEditUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    // Another child closing must neither rename the row nor forget it.
    if (!child || child != rename_.Peek(*this))
        return;
    // The new name goes into the working row alone and reaches the service with the next Save.
    if (result == kResultOk && renameTarget_)
        renameTarget_->name = rename_.Peek(*this)->GetName();
    renameTarget_ = nullptr;
}

// ---- stock list pointer ----

void GroupEditUI::OnStockPress(Control*, int, int x, int y)
{
    // Without a selected group there are no stocks to press, drag or delete, and all three stock
    // handlers stop here.
    if (!selectedRow_)
        return;
    pressedStock_ = PressRow(StockList(), &GroupEditUI::StockRowAt, &draggedStock_, x, y);
}

void GroupEditUI::OnStockMove(Control*, int x, int y)
{
    if (!selectedRow_)
        return;
    if (draggedStock_) {
        pointerX_ = x;
        pointerY_ = y;
        return;
    }
    GetStockScroller()->Drag(static_cast<float>(x), static_cast<float>(y));
    for (StockRow* stock : shownStocks_)
        stock->hover = false;
    const int left = stockListPanel_ ? stockListPanel_->Left : 0;
    const int top = stockListPanel_ ? stockListPanel_->Top : 0;
    if (StockRow* stock = StockRowAt(x + left, y + top))
        stock->hover = true;
}

void GroupEditUI::OnStockRelease(Control*, int, int x, int y)
{
    if (!selectedRow_)
        return;
    StockRow* pressed =
        ReleaseRow(StockList(), &GroupEditUI::StockRowAt, &GroupEditUI::DropStock, &pressedStock_, &draggedStock_, x, y);
    // Selecting means nothing for a stock, so a tap counts only on the delete template.
    if (!pressed || !InTemplate(stockDelPanel_, stockListPanel_, pressed->top, ScrollOf(scrollBar1_), x, y))
        return;
    pressed->deleted = true;
    // The layout comes first because ShowStocksOf sets the bar from the content height it
    // computes.
    LayoutRows();
    ShowStocksOf(selectedRow_);
}

void GroupEditUI::DropStock(int y)
{
    if (!selectedRow_)
        return;
    // Stock rows sort by nothing: reorder by their places, then renumber.
    Reorder(selectedRow_->stocks, draggedStock_, y + ScrollOf(scrollBar1_));
    LayoutRows();
    // Filled again by hand rather than through ShowStocksOf, which would send the list back to its
    // top after each drop.
    shownStocks_.clear();
    for (auto& stock : selectedRow_->stocks)
        shownStocks_.push_back(stock.get());
}

// ---- drawing ----

void GroupEditUI::DrawGroupRow(GroupRow& row, int dx, int dy)
{
    PaintControlMoved(groupBasePanel_, dx, dy);
    if (detailButton_) {
        // One button serves all rows, so its state is set anew before each paint, as is the
        // caption of the name label.
        detailButton_->Down = row.selected;
        PaintControlMoved(detailButton_, dx, dy);
    }
    PaintControlMoved(groupDelPanel_, dx, dy);
    if (groupNameLabel_) {
        groupNameLabel_->Caption = row.name;
        PaintControlMoved(groupNameLabel_, dx, dy);
    }
    // The move template is painted only for the row under the pointer, but PressRow tests its area
    // whether it is painted or not.
    if (row.hover == 1)
        PaintControlMoved(groupMovePanel_, dx, dy);
    PaintControlMoved(groupLinePanel_, dx, dy);
}

void GroupEditUI::DrawStockRow(StockRow& row, int dx, int dy)
{
    PaintControlMoved(stockBasePanel_, dx, dy);
    PaintControlMoved(stockDelPanel_, dx, dy);
    if (stockNameLabel_) {
        stockNameLabel_->Caption = row.text;
        PaintControlMoved(stockNameLabel_, dx, dy);
    }
    if (row.hover)
        PaintControlMoved(stockMovePanel_, dx, dy);
    PaintControlMoved(stockLinePanel_, dx, dy);
}

template <class Rows, class Row, class DrawRow>
void GroupEditUI::DrawList(Control* sender, ScrollBar* bar, const Rows& rows, Row* dragged, DrawRow drawRow)
{
    if (!sender)
        return;
    // The pointer arguments give the dragged row's sideways travel since the press and its top on
    // the panel. The fields are passed as member pointers, so one call serves both the owning list
    // of groups and the raw list of stocks.
    PaintDragRows(rows, dragged, &Row::top, &Row::deleted, ScrollOf(bar), sender->Height, pointerX_ - pressX_,
                  pointerY_ - grabOffset_, drawRow);
}

void GroupEditUI::DrawGroupList(Control* sender)
{
    DrawList(sender, scrollBar_, rows_, draggedRow_,
             [this](GroupRow& row, int dx, int dy) { DrawGroupRow(row, dx, dy); });
}

void GroupEditUI::DrawStockList(Control* sender)
{
    DrawList(sender, scrollBar1_, shownStocks_, draggedStock_,
             [this](StockRow& row, int dx, int dy) { DrawStockRow(row, dx, dy); });
}

void GroupEditUI::Update(float dt)
{
    CustomUI::Update(dt);
    GetStockScroller()->Update(dt);
    // Uses the last pointer position, so a row held still near the top or bottom keeps the list
    // moving by one step of kEdgeScroll per update. In between, the bar is left alone.
    auto edgeScroll = [](ScrollBar* bar, Control* panel, int y) {
        if (!bar || !panel)
            return;
        if (y <= kEdgeScroll)
            bar->Position -= kEdgeScroll;
        else if (y >= panel->Height - kEdgeScroll)
            bar->Position += kEdgeScroll;
    };
    if (draggedRow_)
        edgeScroll(GetDragScroller()->GetBar(), groupListPanel_, pointerY_);
    if (draggedStock_)
        edgeScroll(GetStockScroller()->GetBar(), stockListPanel_, pointerY_);
}

// ---- editing ----

std::string GroupEditUI::NewGroupId() const
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    // timegm and gmtime_r treat the Taiwan clock reading as UTC on the way in and out, so the
    // digits do not depend on the machine's time zone. Going through seconds also lets the retry
    // below carry over: one second after 23:59:59 is 00:00:00 of the next day.
    time_t seconds = timegm(&now);
    for (;;) {
        tm at{};
        gmtime_r(&seconds, &at);
        char id[32];
        std::snprintf(id, sizeof id, "%04d%02d%02d%02d%02d%02d", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday,
                      at.tm_hour, at.tm_min, at.tm_sec);
        // Two groups added within the same second would get the same id, so the later one takes
        // the next free second. Deleted rows count as taken too.
        const bool taken =
            std::any_of(rows_.begin(), rows_.end(), [&](const std::unique_ptr<GroupRow>& row) { return row->id == id; });
        if (!taken)
            return id;
        ++seconds;
    }
}

void GroupEditUI::AddGroup(Control*)
{
    if (rows_.size() >= static_cast<size_t>(kMaxGroups)) {
        ShowError(StringPreset::GetString(StringId::kTooManyGroups, kMaxGroups));
        return;
    }
    const std::string name = nameEdit_ ? nameEdit_->GetText() : std::string();
    if (name.empty())
        return;
    // A refused name stays in the edit so that it can be corrected; the edit is emptied only after
    // the group was added.
    if (AddGroupUI::CheckName(name) != AddGroupUI::kNameOk) {
        ShowError(StringPreset::GetString(StringId::kGroupNameBadCharacter));
        return;
    }
    auto row = std::make_unique<GroupRow>();
    row->name = name;
    row->id = NewGroupId();
    row->sort = kDeletedSort - 1;  // last among the live rows until renumbered
    // Placed before the deleted rows so the layout numbers it last.
    auto firstDeleted = std::find_if(rows_.begin(), rows_.end(),
                                     [](const std::unique_ptr<GroupRow>& r) { return r->deleted; });
    // With no deleted row the search gives the end, so the group is simply appended. LayoutRows
    // then numbers it by its place.
    rows_.insert(firstDeleted, std::move(row));
    LayoutRows();
    nameEdit_->SetText(std::string());
}

void GroupEditUI::AddStock(Control*)
{
    if (!selectedRow_) {
        ShowError(StringPreset::GetString(StringId::kChooseGroupFirst));
        return;
    }
    const std::string text = stockEdit_ ? stockEdit_->GetText() : std::string();
    if (text.empty())
        return;
    // The row shows the text as entered, while duplicates are judged and groups are saved by the
    // code alone.
    const std::string code = StockSearch::CodeOf(text);
    // A deleted stock does not count as a duplicate, so it can be added again as a new row.
    for (const auto& stock : selectedRow_->stocks)
        if (!stock->deleted && stock->code == code) {
            ShowError(StringPreset::GetString(StringId::kGroupDuplicate));
            return;
        }
    auto stock = std::make_unique<StockRow>();
    stock->text = text;
    stock->code = code;
    stock->height = stockBasePanel_ ? stockBasePanel_->Height : 0;
    // The new stock goes first, and ShowStocksOf scrolls to the top, so it is in sight at once.
    // The layout between the two gives the places and the content height.
    selectedRow_->stocks.insert(selectedRow_->stocks.begin(), std::move(stock));
    LayoutRows();
    ShowStocksOf(selectedRow_);
    stockEdit_->SetText(std::string());
}

void GroupEditUI::Save(Control*)
{
    GCArray<GameCenter::StockGroup> groups;
    for (const auto& row : rows_) {
        if (row->deleted)
            continue;
        auto* group = new GameCenter::StockGroup;
        // A loaded group keeps the id it came with, while a group added here uses the one from
        // NewGroupId. The name always comes from the row, which may have been renamed.
        group->id = row->source ? row->source->id : row->id;
        group->name = row->name;
        group->sort = row->sort;
        // Stocks are numbered from 0 by their place among the live ones, while groups carry the
        // numbers LayoutRows counts from 1.
        int sort = 0;
        for (const auto& stockRow : row->stocks) {
            if (stockRow->deleted)
                continue;
            auto* stock = new GameCenter::Stock;
            stock->stock_no = stockRow->code;
            stock->sort = sort++;
            group->stockList.Append(stock);
        }
        groups.Append(group);
    }
    // The dialog does not close here; OnEvent waits for the outcome, so a failed save loses no
    // edits.
    if (GameCenter* center = GameCenter::Get())
        center->SaveStockGroups(groups, true);
}

void GroupEditUI::OnCancelClick(Control*)
{
    SetResult(kResultCancel);
    SetVisible(false);
}

void GroupEditUI::SearchStocks()
{
    if (!stockEdit_ || !searchListBox_)
        return;
    const std::string only = StockSearch::ShowMatches(searchListBox_, stockEdit_->GetText());
    if (only.empty())
        return;
    // The search this change runs again finds nothing; the list goes.
    stockEdit_->SetText(only);
    searchListBox_->Hide();
}

void GroupEditUI::OnStockEditDown(Control*, int, int, int)
{
    // A press empties the edit, so the next entry starts a new search instead of adding to the
    // last choice.
    if (stockEdit_)
        stockEdit_->SetText(std::string());
    if (searchListBox_)
        searchListBox_->Hide();
}

void GroupEditUI::OnSearchListUp(Control*, int, int, int)
{
    if (!searchListBox_ || !stockEdit_)
        return;
    const std::string item = StockSearch::SelectedItem(searchListBox_);
    if (item.empty())
        return;
    stockEdit_->SetText(item);
    // Hidden after the text is set, because that change runs SearchStocks, which may fill the list
    // again.
    searchListBox_->Hide();
}

void GroupEditUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    // Tested before the handled flag, so the outcome of a save is taken even if the event was
    // already marked as handled.
    if (event.id == kEventSaved) {
        if (handled)
            *handled = true;
        // Any value but 0 is an error code: it is shown, and the dialog stays open with the rows
        // as they were.
        if (event.value != 0) {
            ShowErrorCode(event.value);
            return;
        }
        CustomUIManager::BroadcastEvent(kEventGroupsChanged, 0, 0, nullptr);
        // Hiding reports the result to the owner, so it is set first.
        SetResult(kResultOk);
        SetVisible(false);
        return;
    }
    if (handled && *handled)
        return;
    CustomUI::OnEvent(event, handled);
}

void GroupEditUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    const int stockHeight = stockBasePanel_ ? stockBasePanel_->Height : 0;
    // Covers deleted stocks as well, which LayoutRows passes over.
    for (auto& row : rows_)
        for (auto& stock : row->stocks)
            stock->height = stockHeight;
    LayoutRows();
    // The panel and the content height may both have changed, so the stock list's range is worked
    // out again after the layout and the list returns to its top.
    if (selectedRow_ && scrollBar1_) {
        const int panelHeight = stockListPanel_ ? stockListPanel_->Height : 0;
        scrollBar1_->Position = 0;
        scrollBar1_->Min = 0;
        scrollBar1_->Max = std::max(0, selectedRow_->stockContentHeight - panelHeight);
        GetStockScroller()->Attach(scrollBar1_, false, true);
    }
}
