/*
 * Shows the member's groups as a scrolling list of marks for one stock and, on OK, hands an edited
 * copy of the groups to the game center. The stock has to be set before the dialog is shown,
 * because the marks are worked out when it becomes visible. From then on taps change only the
 * rows, and the live groups are read again when OK builds the copies. A single set of hidden
 * template controls serves the whole list: layout takes its measurements from them and painting
 * redraws them once per visible row.
 */
#include "source/dialogs/addstockui.h"

#include "Vexo/base/cslock.h"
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
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"

#include <algorithm>

AddStockUI::AddStockUI() : CustomUI("AddStockUI") {}

AddStockUI::~AddStockUI() = default;

std::unique_ptr<UI> AddStockUI::CreateInstance() const { return std::make_unique<AddStockUI>(); }

void AddStockUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    list_ = Bind("ItemListPanel");
    groupPanel_ = HiddenWidget("GroupPanel");
    fullPanel_ = HiddenWidget("FullPanel");
    linePanel_ = HiddenWidget("LinePanel");
    checkBox_ = HiddenWidget<Button>("CheckBox");
    // The tick text from the layout is kept here because painting blanks the caption for unmarked
    // rows and needs the original back for marked ones.
    if (checkBox_)
        checkMark_ = checkBox_->Caption;
    title_ = HiddenWidget<Label>("TitleLabel");
    groupLabel_ = HiddenWidget<Label>("GroupLabel");
    nameEdit_ = HiddenWidget<Edit>("NameEdit");
    ok_ = Bind("OkButton");
    cancel_ = Bind("CancelButton");
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    if (list_) {
        list_->handlers.onMouseDown = ControlHandlers::Bind(this, &AddStockUI::OnListMouseDown);
        list_->handlers.onMouseMove = ControlHandlers::Bind(this, &AddStockUI::OnListMouseMove);
        list_->handlers.onMouseUp = ControlHandlers::Bind(this, &AddStockUI::OnListMouseUp);
        list_->handlers.onPaint = ControlHandlers::Bind(this, &AddStockUI::OnListPaint);
    }
    if (nameEdit_)
        nameEdit_->handlers.onMouseDown = ControlHandlers::Bind(this, &AddStockUI::OnNameEditMouseDown);
    if (ok_)
        ok_->handlers.onClick = ControlHandlers::Bind(this, &AddStockUI::OnOkButton);
    if (cancel_)
        cancel_->handlers.onClick = ControlHandlers::Bind(this, &AddStockUI::OnCancelButton);
    GetDragScroller()->Attach(scrollBar_, true, true);
    if (context)
        context->Anchor = GetProject().FindObject("BoardPanel");
}

void AddStockUI::OnUnload() {}

// An unknown code changes nothing, so an earlier stock stays chosen. The code is stored before the
// title is looked at, so a layout without a title label can still save.
void AddStockUI::SetStock(const std::string& code)
{
    const StockPreset* stock = StockPreset::Find(code);
    if (!stock)
        return;
    code_ = code;
    if (!title_)
        return;
    title_->Caption = StringPreset::GetString(StringId::kAddStockTitle, code + "(" + stock->Name + ")");
    title_->Show();
}

void AddStockUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Rebuilding on each show drops marks left from an earlier showing and picks up groups changed
    // since.
    RebuildRows();
    SetAlign(kAlignCenter, kAlignCenter);
}

void AddStockUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // The rows are as tall as their template now stands.
    LayoutRows();
}

void AddStockUI::RebuildRows()
{
    rows_.clear();
    // This pointed into the rows just destroyed, so a mouse release that follows must not find it.
    pressed_ = nullptr;
    GCArray<GameCenter::StockGroup>& groups = GameCenter::StockGroups();
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::StockGroup> group = groups.Get(i);
        if (!group)
            break;
        auto row = std::make_unique<GroupRow>();
        row->groupId = group->id;
        row->groupName = group->name;
        {
            // The count and the lookup are made under one lock, so both describe the same state of
            // the list. The guard's scope ends before the group reference is moved into the row.
            CS_Lock::Guard guard(group->stockList.Lock());
            row->full = group->stockList.Count() >= kMaxStocks;
            // A full group shows its real mark too: it is saved unchanged.
            row->checked = !code_.empty() && group->stockList.FindByKey(code_);
        }
        row->group = std::move(group);
        rows_.push_back(std::move(row));
    }
    LayoutRows();
}

void AddStockUI::LayoutRows()
{
    if (!list_ || !groupPanel_)
        return;
    // A row runs from the list's top to the template's bottom, so the gap above the template is
    // part of it. With the list at 100 and a template at 110 that is 40 tall, rows are 50 high,
    // and the second is painted at 160.
    const int height = groupPanel_->Top + groupPanel_->Height - list_->Top;
    const int width = groupPanel_->Width;
    int y = 0;
    for (auto& row : rows_) {
        row->x = 0;
        row->y = y;
        row->width = width;
        row->height = height;
        y += height;
    }
    if (!scrollBar_)
        return;
    // The range is the part of the content that does not fit: 300 of rows in a list of 200 gives
    // 100, while 150 of rows gives 0 rather than a negative value. The position is then pulled
    // back in case the content shrank.
    scrollBar_->Max = std::max(y, list_->Height) - list_->Height;
    scrollBar_->Position = std::min(scrollBar_->Position, scrollBar_->Max);
    scrollBar_->AutoDragSize = false;
}

AddStockUI::GroupRow* AddStockUI::RowAt(int x, int y) const
{
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    for (const auto& row : rows_) {
        const int top = row->y - position;
        if (x > 0 && x < row->width && y > top && y < top + row->height)
            return row.get();
    }
    return nullptr;
}

void AddStockUI::OnListMouseDown(Control*, int, int x, int y)
{
    GetDragScroller()->Press(float(x), float(y));
    pressed_ = RowAt(x, y);
}

void AddStockUI::OnListMouseMove(Control*, int x, int y) { GetDragScroller()->Drag(float(x), float(y)); }

void AddStockUI::OnListMouseUp(Control*, int, int x, int y)
{
    // The release goes to the scroller before anything else, and the pressed row is forgotten on
    // every path, so a drag that scrolled the list never toggles a mark.
    const bool tap = ReleaseDrag(x, y);
    GroupRow* pressed = pressed_;
    pressed_ = nullptr;
    if (!tap)
        return;
    if (!pressed || !RowAt(x, y))
        return;
    // A full group refuses the tap even when it already holds the stock, so its mark stays as it
    // was built.
    if (pressed->full) {
        ShowMessageBox(StringPreset::GetString(StringId::kGroupFull, kMaxStocks), "err_msg",
                       MessageBoxRequest::kOk, 0, true);
        return;
    }
    pressed->checked = !pressed->checked;
}

void AddStockUI::OnListPaint(Control*)
{
    if (!list_)
        return;
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    for (const auto& row : rows_) {
        const int top = row->y - position;
        // Rows wholly outside the list are skipped, partly visible ones are painted. With a list
        // of 200, rows of 50 and position 60, the first row ends at -10 and is skipped, while the
        // second starts at -10 and is drawn.
        if (top >= list_->Height || top + row->height <= 0)
            continue;
        PaintControlMoved(groupPanel_, 0, top);
        if (groupLabel_) {
            // The label is shared by all rows, so its text must be set just before each paint.
            groupLabel_->Caption = row->groupName;
            PaintControlMoved(groupLabel_, 0, top);
        }
        if (checkBox_) {
            checkBox_->Down = row->checked;
            // The pressed look alone is faint: an unmarked row shows no tick.
            checkBox_->Caption = row->checked ? checkMark_ : std::string();
            PaintControlMoved(checkBox_, 0, top);
        }
        PaintControlMoved(linePanel_, 0, top);
    }
}

void AddStockUI::OnNameEditMouseDown(Control*, int, int, int)
{
    if (nameEdit_)
        nameEdit_->SetText(std::string());
}

void AddStockUI::OnOkButton(Control*)
{
    if (code_.empty()) {
        ShowMessageBox(StringPreset::GetString(StringId::kNoStockChosen), "error_msg", MessageBoxRequest::kOk,
                       0, true);
        return;
    }
    GCArray<GameCenter::StockGroup> groups;
    for (const auto& row : rows_) {
        auto* group = new GameCenter::StockGroup;
        group->id = row->groupId;
        group->name = row->groupName;
        if (row->group) {
            group->sort = row->group->sort;
            // The edits below go into this copied list, so adding or removing the stock does not
            // alter the membership of the group the row came from.
            group->stockList.CopyFrom(row->group->stockList);
        }
        {
            // Released before the list's lock is taken: saving takes the two
            // the other way round.
            CS_Lock::Guard guard(group->stockList.Lock());
            // A stock already in the group keeps its place; a newly marked one goes to the front.
            // Full groups match neither branch.
            if (!row->full && row->checked && !group->stockList.FindByKey(code_)) {
                auto* stock = new GameCenter::Stock;
                stock->stock_no = code_;
                group->stockList.Insert(0, stock);
            } else if (!row->full && !row->checked) {
                RefPtr<GameCenter::Stock> removed = group->stockList.RemoveByKey(code_);
                GCArray<GameCenter::Stock>::ReleaseListReference(removed);
            }
            // Renumbering comes after the insert or removal, while the lock is still held, so it
            // works on the final order.
            group->Renumber();
        }
        groups.Append(group);
    }
    // The dialog stays open here; closing is left to the handling of the message box result.
    if (GameCenter* center = GameCenter::Get())
        center->SaveStockGroups(groups, true);
}

void AddStockUI::OnCancelButton(Control*)
{
    // The marks are simply abandoned, since nothing outside the rows has been changed yet.
    SetResult(kResultCancel);
    SetVisible(false);
}

void AddStockUI::OnMessageBoxResult(const MessageBoxRequest& request, int) { CloseOnGroupsSaved(*this, request); }

void AddStockUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden dialog ignores events entirely. When visible, the groups-saved check comes first,
    // and the base class sees only events that neither it nor an earlier handler has taken.
    if (!IsVisible() || TakeGroupsSaved(*this, event, handled) || (handled && *handled))
        return;
    CustomUI::OnEvent(event, handled);
}
