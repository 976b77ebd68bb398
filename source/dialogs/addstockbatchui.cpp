/*
 * Sorts a batch of stocks into the user's watch-list groups. SetStocks fills one list, each
 * showing rebuilds the other from GameCenter's groups, and both run through the same templated
 * mouse and paint code, told apart by a ListParts. Ticking, renaming, reordering and adding change
 * only the dialog's rows; OnOkButton builds a new set of groups from them and hands it over for
 * saving. The pressed, dragged and renaming pointers are raw pointers to rows owned by the
 * vectors: moving rows about keeps them valid, but clearing a vector means resetting them.
 */
#include "source/dialogs/addstockbatchui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/dialogs/dragrows.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

AddStockBatchUI::AddStockBatchUI() : CustomUI("AddStockBatchUI") {}

AddStockBatchUI::~AddStockBatchUI() = default;

std::unique_ptr<UI> AddStockBatchUI::CreateInstance() const { return std::make_unique<AddStockBatchUI>(); }

void AddStockBatchUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = AddStockBatchUI;
    // The two lists: each pressed, dragged, released and painted by its own handlers.
    const DragListParts<Self> lists[] = {
        {"GroupListPanel", &Self::groupList_, &Self::OnGroupMouseDown, &Self::OnGroupMouseMove, &Self::OnGroupMouseUp,
         &Self::OnGroupListPaint},
        {"StockListPanel", &Self::stockList_, &Self::OnStockMouseDown, &Self::OnStockMouseMove, &Self::OnStockMouseUp,
         &Self::OnStockListPaint},
    };
    // The table holds member pointers, so each control is stored in its own field and gets its
    // list's handlers in one pass.
    for (const auto& list : lists) {
        this->*list.panel = Bind(list.name);
        BindDragList(this->*list.panel, this, list.press, list.move, list.release, list.paint);
    }
    // The rows' templates: hidden, the lists paint them.
    const std::pair<const char*, Control* Self::*> stamps[] = {
        {"GroupBoardPanel", &Self::groupBoard_}, {"GroupBasePanel", &Self::groupBase_},
        {"GroupDelPanel", &Self::groupDel_},     {"GroupMovePanel", &Self::groupMove_},
        {"GroupFullPanel", &Self::groupFull_},   {"GroupLinePanel", &Self::groupLine_},
        {"StockBasePanel", &Self::stockBase_},   {"StockMovePanel", &Self::stockMove_},
        {"StockDelPanel", &Self::stockDel_},     {"StockLinePanel", &Self::stockLine_},
    };
    for (const auto& [name, stamp] : stamps)
        this->*stamp = HiddenWidget(name);
    for (int i = 0; i < 2; ++i)
        downLabels_[i] = HiddenWidget("DownLabel" + std::to_string(i));
    detailButton_ = HiddenWidget<Button>("DetailButton");
    groupName_ = HiddenWidget<Label>("GroupNameLabel");
    stockName_ = HiddenWidget<Label>("StockNameLabel");
    // The buttons and what their clicks do.
    const struct {
        const char* name;
        Control* Self::*button;
        void (Self::*click)(Control*);
    } clicks[] = {
        {"AddButton", &Self::addButton_, &Self::OnAddButton},
        {"OkButton", &Self::ok_, &Self::OnOkButton},
        {"CancelButton", &Self::cancel_, &Self::OnCancelButton},
    };
    // Stores the control in its field and tests it in one step; a button the layout lacks is left
    // null and gets no handler.
    for (const auto& click : clicks)
        if (Control* button = this->*click.button = Bind(click.name))
            button->handlers.onClick = H::Bind(this, click.click);
    nameEdit_ = Bind<Edit>("NameEdit");
    groupBar_ = Bind<ScrollBar>("ScrollBar");
    stockBar_ = Bind<ScrollBar>("ScrollBar1");
    // The group list uses the screen's own drag scroller. The stock list has a second one,
    // attached in LayoutRows, so that dragging one list does not move the other.
    GetDragScroller()->Attach(groupBar_, false, true);
    if (context)
        context->Anchor = GetProject().FindObject("BoardPanel");
    if (groupList_)
        RegisterWheelPanel(groupList_, groupBar_);
    if (stockList_)
        RegisterWheelPanel(stockList_, stockBar_);
}

void AddStockBatchUI::OnUnload()
{
    groups_.clear();
    // These point into the rows just destroyed and must not outlive them.
    pressedGroup_ = renaming_ = draggedGroup_ = nullptr;
}

UI_ScrollCtrl* AddStockBatchUI::GetStockScroller()
{
    // Made at first use and owned by the dialog; callers get a borrowed pointer.
    if (!stockScroller_)
        stockScroller_ = MakeDragScroller();
    return stockScroller_.get();
}

AddStockBatchUI::ListParts AddStockBatchUI::GroupParts()
{
    return ListParts{groupList_, groupBar_, GetDragScroller(), groupMove_};
}

AddStockBatchUI::ListParts AddStockBatchUI::StockParts()
{
    return ListParts{stockList_, stockBar_, GetStockScroller(), stockMove_};
}

// Replaces the whole batch. Codes that StockPreset does not know are left out, while a repeated
// code keeps both rows and is merged on OK. Rows get their positions from LayoutRows, which the
// next showing runs.
void AddStockBatchUI::SetStocks(const std::vector<std::string>& codes)
{
    stocks_.clear();
    draggedStock_ = pressedStock_ = nullptr;
    for (const std::string& code : codes) {
        const StockPreset* stock = StockPreset::Find(code);
        if (!stock)
            continue;
        auto row = std::make_unique<StockRow>();
        row->code = code;
        row->name = stock->Name;
        stocks_.push_back(std::move(row));
    }
}

// Uses the hidden label as a ruler: set the text, update, read the width. This overwrites the
// label's caption, which painting sets again for each row. Without the label the width is 0, and a
// click then cannot hit the name.
int AddStockBatchUI::MeasureName(const std::string& name)
{
    if (!groupName_)
        return 0;
    groupName_->Caption = name;
    groupName_->Update();
    return groupName_->Width;
}

void AddStockBatchUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    if (nameEdit_)
        nameEdit_->SetText(std::string());
    // Read afresh at every showing, so ticks, renames and new groups that were not saved are gone.
    RebuildGroups();
    draggedGroup_ = nullptr;
    draggedStock_ = nullptr;
    SetAlign(kAlignCenter, kAlignCenter);
}

void AddStockBatchUI::RebuildGroups()
{
    groups_.clear();
    pressedGroup_ = renaming_ = draggedGroup_ = nullptr;
    GCArray<GameCenter::StockGroup>& groups = GameCenter::StockGroups();
    // Runs until Get gives null instead of holding a count that the list could outgrow or fall
    // below.
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::StockGroup> group = groups.Get(i);
        if (!group)
            break;
        auto row = std::make_unique<GroupRow>();
        row->name = group->name;
        row->id = group->id;
        row->sort = group->sort;
        row->nameWidth = MeasureName(row->name);
        // Moved last, after its fields have been read. The row keeps the group because OnOkButton
        // copies its stocks from there.
        row->group = std::move(group);
        groups_.push_back(std::move(row));
    }
    // Stable, so groups with equal sort numbers keep the order GameCenter has them in.
    std::stable_sort(groups_.begin(), groups_.end(),
                     [](const std::unique_ptr<GroupRow>& a, const std::unique_ptr<GroupRow>& b) {
                         return a->sort < b->sort;
                     });
    LayoutRows();
}

// Gives every shown row its y in content coordinates, counted from the top of the list before
// scrolling, and sets the bars' ranges to match. It must run after any change to the rows, since
// hit tests, drops and painting rely on y and height.
void AddStockBatchUI::LayoutRows()
{
    if (!groupList_ || !groupLine_ || !stockList_)
        return;
    // The line template sits at the foot of the first row, so its distance from the list's top is
    // the height of one row.
    const int height = groupLine_->Top - groupList_->Top;
    int total = 0;
    for (auto& row : stocks_) {
        if (row->removed)
            continue;
        row->y = total;
        row->height = height;
        total += height;
    }
    if (stockBar_) {
        // The stock list goes back to its top at each layout, whereas the group list below keeps
        // its place as far as the new range allows.
        stockBar_->Position = 0;
        stockBar_->Min = 0;
        stockBar_->Max = std::max(total - stockList_->Height, 0);
    }
    GetStockScroller()->Attach(stockBar_, false, true);
    total = 0;
    for (size_t i = 0; i < groups_.size(); ++i) {
        groups_[i]->y = total;
        groups_[i]->height = height;
        // Renumbered from 1 in the order shown. Saving takes these numbers, so this is how a
        // reordering reaches the stored groups.
        groups_[i]->sort = static_cast<int>(i) + 1;
        total += height;
    }
    if (!groupBar_)
        return;
    // The part of the content that does not fit: 400 of rows in a panel of 300 give 100, and rows
    // that fit give 0. The position is then pulled back into the range.
    groupBar_->Max = std::max(total, groupList_->Height) - groupList_->Height;
    groupBar_->Position = std::min(groupBar_->Position, groupBar_->Max);
    groupBar_->AutoDragSize = false;
}

void AddStockBatchUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // Runs after the base class, because the row height is measured from the fitted templates.
    LayoutRows();
}

// ---- the two reorderable lists ----

template <class R>
R* AddStockBatchUI::RowAt(const std::vector<std::unique_ptr<R>>& rows, const ListParts& parts, int x, int y)
{
    // The edges are outside, here and for the rows below. With rows 40 high and no scrolling, y =
    // 40 belongs to neither the first row nor the second.
    if (!parts.panel || x <= 0 || x >= parts.panel->Width)
        return nullptr;
    const int position = parts.bar ? parts.bar->Position : 0;
    for (const auto& row : rows) {
        if (row->removed)
            continue;
        const int top = row->y - position;
        if (y > top && y < top + row->height)
            return row.get();
    }
    return nullptr;
}

template <class R>
void AddStockBatchUI::ListMouseDown(const ListParts& parts, std::vector<std::unique_ptr<R>>& rows, R*& pressed,
                                    R*& dragged, int x, int y)
{
    // The scroller hears of the press even when a row is then dragged, so that the Release in
    // ListMouseUp has its Press.
    parts.scroller->Press(float(x), float(y));
    pressed = RowAt(rows, parts, x, y);
    if (!pressed || !parts.handle || !parts.panel)
        return;
    const int position = parts.bar ? parts.bar->Position : 0;
    // The handle template stands where the first row's handle would be. Its offset from the panel,
    // moved by the row's y less the scroll position, gives this row's handle; a press elsewhere
    // leaves the row pressed but not dragged.
    const int left = parts.handle->Left - parts.panel->Left;
    const int top = parts.handle->Top - parts.panel->Top + pressed->y - position;
    if (x <= left || x >= left + parts.handle->Width || y <= top || y >= top + parts.handle->Height)
        return;
    dragged = pressed;
    pressX_ = x;
    // How far below the row's top it was grabbed. With y 130, position 20 and row y 120 this is
    // 30, and PaintList's pointerY_ - grabOffset_ gives 100, exactly where the row already stood,
    // so it does not jump when picked up.
    grabOffset_ = y + position - pressed->y;
    pointerX_ = x;
    pointerY_ = y;
}

template <class R>
void AddStockBatchUI::ListMouseMove(const ListParts& parts, std::vector<std::unique_ptr<R>>& rows, R* dragged, int x,
                                    int y)
{
    // While a row is dragged only the pointer is recorded: the scroller stays still and the hover
    // marks stay as they were. Painting and AutoScroll read these values.
    if (dragged) {
        pointerX_ = x;
        pointerY_ = y;
        return;
    }
    parts.scroller->Drag(float(x), float(y));
    for (auto& row : rows)
        row->hover = false;
    if (R* row = RowAt(rows, parts, x, y))
        row->hover = true;
}

template <class R>
R* AddStockBatchUI::ListMouseUp(const ListParts& parts, std::vector<std::unique_ptr<R>>& rows, R*& pressed,
                                R*& dragged, int x, int y)
{
    // Released first, on every path, since the IsTap question below is about the finished gesture.
    parts.scroller->Release(float(x), float(y));
    // Copied and cleared at once, so no return below leaves a stale pressed row behind.
    R* pressedRow = pressed;
    pressed = nullptr;
    if (dragged) {
        R* moved = dragged;
        dragged = nullptr;
        const bool inside = parts.panel && x >= 0 && x <= parts.panel->Width && y >= 0 && y <= parts.panel->Height;
        // A release outside the panel abandons the drag: the row returns to its old place.
        if (inside) {
            Drop(rows, moved, y + (parts.bar ? parts.bar->Position : 0));
            LayoutRows();
        }
        return nullptr;
    }
    // A press that turned into scrolling is no click, and the pointer must still be on the row
    // where it went down.
    if (!parts.scroller->IsTap())
        return nullptr;
    if (!pressedRow || RowAt(rows, parts, x, y) != pressedRow)
        return nullptr;
    return pressedRow;
}

template <class R>
void AddStockBatchUI::Drop(std::vector<std::unique_ptr<R>>& rows, R* dragged, int contentY)
{
    std::vector<std::unique_ptr<R>> before;
    std::vector<std::unique_ptr<R>> after;
    std::vector<std::unique_ptr<R>> removed;
    std::unique_ptr<R> moved;
    // Rows whose bottom lies beyond point go after the dragged one. Take A, B and C, each 40 high,
    // with A dropped at 50: A's bottom, 40, is above 50, so point becomes 90; B ends at 80 and
    // stays before, C ends at 120 and goes after, giving B, A, C. The rows must be in order of y,
    // so that the dragged one is met before those below it.
    int point = contentY;
    for (auto& row : rows) {
        if (row->removed) {
            removed.push_back(std::move(row));
        } else if (row.get() == dragged) {
            // The rows below the dragged one move up into its slot.
            if (row->y + row->height < point)
                point += row->height;
            moved = std::move(row);
        } else if (row->y + row->height > point) {
            after.push_back(std::move(row));
        } else {
            before.push_back(std::move(row));
        }
    }
    rows = std::move(before);
    if (moved)
        rows.push_back(std::move(moved));
    // Removed rows are kept, at the very end, where layout and hit tests go on skipping them.
    for (auto* part : {&after, &removed})
        for (auto& row : *part)
            rows.push_back(std::move(row));
}

template <class R, class PaintRow>
void AddStockBatchUI::PaintList(const ListParts& parts, const std::vector<std::unique_ptr<R>>& rows, const R* dragged,
                                PaintRow paintRow)
{
    if (!parts.panel)
        return;
    const int position = parts.bar ? parts.bar->Position : 0;
    PaintDragRows(rows, dragged, &R::y, &R::removed, position, parts.panel->Height, pointerX_ - pressX_,
                  pointerY_ - grabOffset_, paintRow);
}

// One set of hidden controls serves all rows: the tick and the name are set just before each
// control is painted at the row's offset. Whatever state they hold afterwards is that of the row
// painted last.
void AddStockBatchUI::PaintGroupRow(const GroupRow& row, int dx, int dy)
{
    PaintControlMoved(groupBase_, dx, dy);
    if (detailButton_) {
        detailButton_->Down = row.checked;
        PaintControlMoved(detailButton_, dx, dy);
    }
    if (groupName_) {
        groupName_->Caption = row.name;
        PaintControlMoved(groupName_, dx, dy);
    }
    // The handle shows only on the row under the pointer, though a press on its place works either
    // way.
    if (row.hover)
        PaintControlMoved(groupMove_, dx, dy);
    PaintControlMoved(groupLine_, dx, dy);
}

void AddStockBatchUI::PaintStockRow(const StockRow& row, int dx, int dy)
{
    PaintControlMoved(stockBase_, dx, dy);
    PaintControlMoved(stockDel_, dx, dy);
    if (stockName_) {
        stockName_->Caption = row.name;
        PaintControlMoved(stockName_, dx, dy);
    }
    if (row.hover)
        PaintControlMoved(stockMove_, dx, dy);
    PaintControlMoved(stockLine_, dx, dy);
}

void AddStockBatchUI::OnGroupMouseDown(Control*, int, int x, int y)
{
    ListMouseDown(GroupParts(), groups_, pressedGroup_, draggedGroup_, x, y);
}

void AddStockBatchUI::OnGroupMouseMove(Control*, int x, int y)
{
    ListMouseMove(GroupParts(), groups_, draggedGroup_, x, y);
}

void AddStockBatchUI::OnGroupMouseUp(Control*, int, int x, int y)
{
    GroupRow* row = ListMouseUp(GroupParts(), groups_, pressedGroup_, draggedGroup_, x, y);
    if (!row || !groupName_ || !groupBase_ || !groupList_)
        return;
    const int position = groupBar_ ? groupBar_->Position : 0;
    const int nameLeft = groupName_->Left - groupList_->Left;
    const int rowTop = groupBase_->Top - groupList_->Top + row->y - position;
    // Uses the measured width of the name, not the label's, whose text belongs to the row painted
    // or measured last. A click on the name renames; one anywhere else on the row flips its tick.
    const bool onName = x > nameLeft && x < nameLeft + row->nameWidth && y > rowTop && y < rowTop + row->height;
    if (!onName) {
        row->checked = !row->checked;
        return;
    }
    EditGroupUI* dialog = rename_.Get(*this);
    if (!dialog)
        return;
    // Remembered across the modal dialog: OnChildClosed writes the new name into this row.
    renaming_ = row;
    dialog->SetTitle(StringPreset::GetString(StringId::kRenameGroupTitle));
    dialog->SetName(row->name);
    dialog->ShowModal(true);
}

void AddStockBatchUI::OnGroupListPaint(Control*)
{
    PaintList(GroupParts(), groups_, draggedGroup_,
              [this](const GroupRow& row, int dx, int dy) { PaintGroupRow(row, dx, dy); });
}

void AddStockBatchUI::OnStockMouseDown(Control*, int, int x, int y)
{
    ListMouseDown(StockParts(), stocks_, pressedStock_, draggedStock_, x, y);
}

void AddStockBatchUI::OnStockMouseMove(Control*, int x, int y)
{
    ListMouseMove(StockParts(), stocks_, draggedStock_, x, y);
}

void AddStockBatchUI::OnStockMouseUp(Control*, int, int x, int y)
{
    StockRow* row = ListMouseUp(StockParts(), stocks_, pressedStock_, draggedStock_, x, y);
    if (!row || !stockDel_ || !stockList_)
        return;
    const int position = stockBar_ ? stockBar_->Position : 0;
    const int left = stockDel_->Left - stockList_->Left;
    const int top = stockDel_->Top - stockList_->Top + row->y - position;
    if (x <= left || x >= left + stockDel_->Width || y <= top || y >= top + stockDel_->Height)
        return;
    // Only flagged, not erased. The row leaves the layout and the saved batch but stays in the
    // vector until the next SetStocks.
    row->removed = true;
    LayoutRows();
}

void AddStockBatchUI::OnStockListPaint(Control*)
{
    PaintList(StockParts(), stocks_, draggedStock_,
              [this](const StockRow& row, int dx, int dy) { PaintStockRow(row, dx, dy); });
}

void AddStockBatchUI::AutoScroll(const ListParts& parts, bool dragging)
{
    // Runs at every update, not on mouse moves, so the list goes on scrolling while the pointer
    // rests near the top or bottom edge. Each call moves by one fixed step, whatever the time
    // passed.
    if (!dragging || !parts.panel || !parts.bar)
        return;
    int position = parts.bar->Position;
    if (pointerY_ <= kAutoScrollEdge)
        position -= kAutoScrollStep;
    else if (pointerY_ >= parts.panel->Height - kAutoScrollEdge)
        position += kAutoScrollStep;
    // Held to the content: the bar's range ends where the rows end.
    parts.bar->Position = std::max(parts.bar->Min, std::min(position, parts.bar->Max));
}

void AddStockBatchUI::Update(float dt)
{
    CustomUI::Update(dt);
    // This scroller belongs to the dialog alone, so it has to be advanced here.
    GetStockScroller()->Update(dt);
    AutoScroll(GroupParts(), draggedGroup_ != nullptr);
    AutoScroll(StockParts(), draggedStock_ != nullptr);
}

// ---- groups and saving ----

void AddStockBatchUI::ShowBox(int textId, const char* tag, int argument)
{
    // An argument of 0 stands for a text that takes none.
    const std::string text =
        argument ? StringPreset::GetString(textId, argument) : StringPreset::GetString(textId);
    ShowMessageBox(text, tag, MessageBoxRequest::kOk, 0, true);
}

// The id is the time written as 14 digits. If a row already has it, the next second is tried: an
// id ending in 102030 becomes one ending in 102031. The time is passed by value, so the caller's
// copy does not move.
std::string AddStockBatchUI::MakeGroupId(tm now) const
{
    for (;;) {
        char id[32];
        std::snprintf(id, sizeof id, "%04d%02d%02d%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                      now.tm_hour, now.tm_min, now.tm_sec);
        const bool taken = std::any_of(groups_.begin(), groups_.end(),
                                       [&id](const std::unique_ptr<GroupRow>& row) { return row->id == id; });
        if (!taken)
            return id;
        TimeUtil::AddSeconds(now, 1);
    }
}

void AddStockBatchUI::OnAddButton(Control*)
{
    if (static_cast<int>(groups_.size()) >= kMaxGroups) {
        ShowBox(StringId::kTooManyGroups, "err", kMaxGroups);
        return;
    }
    // An empty name is passed over without a message, unlike a name with a bad character.
    if (!nameEdit_ || nameEdit_->GetText().empty())
        return;
    const std::string name = nameEdit_->GetText();
    if (AddGroupUI::CheckName(name) != AddGroupUI::kNameOk) {
        ShowBox(StringId::kGroupNameBadCharacter, "err", 0);
        return;
    }
    tm now{};
    TimeUtil::NowTaiwan(now);
    auto row = std::make_unique<GroupRow>();
    row->name = name;
    row->id = MakeGroupId(now);
    // A placeholder: LayoutRows below gives the row its number from its place at the end. The row
    // has no group behind it, so on OK its stock list starts empty.
    row->sort = 0;
    row->checked = true;
    row->nameWidth = MeasureName(name);
    groups_.push_back(std::move(row));
    LayoutRows();
    nameEdit_->SetText(std::string());
}

void AddStockBatchUI::OnOkButton(Control*)
{
    // The batch in its order; a code given twice goes where it came first.
    std::vector<std::string> batch;
    for (const auto& stock : stocks_)
        if (!stock->removed && std::find(batch.begin(), batch.end(), stock->code) == batch.end())
            batch.push_back(stock->code);
    // A separate set, so GameCenter's own groups stay untouched until SaveStockGroups is called.
    GCArray<GameCenter::StockGroup> groups;
    for (const auto& row : groups_) {
        auto* group = new GameCenter::StockGroup;
        group->id = row->id;
        group->name = row->name;
        group->sort = row->sort;
        groups.Append(group);
        // The old stocks are copied even for groups without a tick, because the saved set holds
        // every group and not just the changed ones.
        if (row->group)
            group->stockList.CopyFrom(row->group->stockList);
        CS_Lock::Guard guard(group->stockList.Lock());
        if (row->checked) {
            // Backwards, because each stock is inserted at the front: for a batch of A, B, first B
            // and then A goes in, and the list begins A, B. A stock already in the group keeps its
            // place.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
                if (group->stockList.FindByKey(*it))
                    continue;
                auto* entry = new GameCenter::Stock;
                entry->stock_no = *it;
                group->stockList.Insert(0, entry);
            }
            // Counted after the insertion, so stocks already present do not count twice. Returning
            // here saves nothing at all, not even the groups that were filled before this one.
            if (group->stockList.Count() > kMaxStocks) {
                ShowBox(StringId::kGroupFull, "err_msg", kMaxStocks);
                return;
            }
        }
        group->Renumber();
    }
    // The dialog is not hidden here. What follows the save comes back through OnEvent and
    // OnMessageBoxResult, which pass it to TakeGroupsSaved and CloseOnGroupsSaved.
    if (GameCenter* center = GameCenter::Get())
        center->SaveStockGroups(groups, true);
}

void AddStockBatchUI::OnCancelButton(Control*)
{
    SetResult(kResultCancel);
    SetVisible(false);
}

void AddStockBatchUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    if (!child || child != rename_.Peek(*this))
        return;
    // Cleared whatever the result, so a cancelled rename leaves no row waiting for a name.
    GroupRow* row = renaming_;
    renaming_ = nullptr;
    if (result != kResultOk || !row)
        return;
    row->name = rename_.Peek(*this)->GetName();
    // Measured again so that the clickable width fits the new name. The group itself gets the name
    // only when OK saves.
    row->nameWidth = MeasureName(row->name);
}

void AddStockBatchUI::OnMessageBoxResult(const MessageBoxRequest& request, int) { CloseOnGroupsSaved(*this, request); }

void AddStockBatchUI::OnEvent(const UIEvent& event, bool* handled)
{
    // The order counts: a hidden dialog takes nothing, then TakeGroupsSaved sees the event, and
    // only after that is the handled flag read, so an event it has marked as handled stops here
    // too.
    if (!IsVisible() || TakeGroupsSaved(*this, event, handled) || (handled && *handled))
        return;
    CustomUI::OnEvent(event, handled);
}
