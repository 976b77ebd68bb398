/*
 * Shows a wall of quote cells: three fixed ones, then one for each stock of the chosen group that
 * the stock table knows, in a grid moved by two scroll bars. Becoming visible, or a group message
 * from the data service, runs ReloadGroups, which copies the groups into entries_ and picks the
 * current one; RebuildCells then makes the cells anew and Relayout places them and raises them
 * over the wall. Picking a group or changing the mode also goes through RebuildCells. Edits to a
 * group work on copies that are sent to the service, so the wall itself changes when the groups
 * are next reloaded.
 */
#include "source/realtime/viewblockui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uilist.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/rowpickui.h"
#include "source/dialogs/viewnewui.h"
#include "source/frame/controlstate.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/userprofile.h"
#include "source/lists/groupeditui.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/realtime/viewchartui.h"
#include "source/realtime/viewexpchartui.h"
#include "source/realtime/viewtxfchartui.h"
#include "source/realtime/viewunitui.h"

#include <algorithm>
#include <string>

namespace {


// Lets an open button spring back when its list closes by a pick; ToggleList sets the button
// itself when the list is opened or closed by a click.
void Release(Button* arrow)
{
    if (arrow)
        arrow->Down = false;
}

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

// Gives the wall an item of its own for the group, so entries_ and current_ do not point into the
// service's list, which may be reloaded at another time.
ViewBlockUI::ItemInfo::ItemInfo(const GameCenter::StockGroup& group)
{
    id = group.id;
    name = group.name;
    sort = group.sort;
    stockList.CopyFrom(group.stockList);
}

ViewBlockUI::ViewBlockUI() : cells_(std::make_unique<UIList>(this)) {}

ViewBlockUI::~ViewBlockUI() = default;

std::unique_ptr<UI> ViewBlockUI::CreateInstance() const { return std::make_unique<ViewBlockUI>(); }

void ViewBlockUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    editButton_ = Bind("EditButton");
    if (editButton_)
        editButton_->handlers.onClick = [this](Control*) { OpenGroupEditor(); };
    groupButton_ = Bind<Button>("GroupButton");
    groupOpenButton_ = Bind<Button>("GroupOpenButton");
    groupList_ = Bind<ListBox>("GroupListBox");
    if (groupButton_) {
        groupButton_->handlers.onClick = [this](Control*) { ToggleList(groupList_, groupOpenButton_); };
        // The fill has zero alpha, so just the white outline is drawn. The corner radius is a
        // tenth of the height: 3 for a button 30 high.
        groupButton_->handlers.onPaint = [](Control* button) {
            const float radius = 0.1f * static_cast<float>(button->Height);
            const Color none{0.0f, 0.0f, 0.0f, 0.0f};
            DrawRoundRect(button->Left, button->Top, button->Width - 1, button->Height - 1, radius, &none, &kWhite,
                          1.0f);
        };
    }
    if (groupList_)
        groupList_->handlers.onMouseDown = [this](Control*, int, int, int) {
            PickGroup(groupList_->RowIndex);
        };
    selectButton_ = Bind<Button>("SelectButton");
    selectOpenButton_ = Bind<Button>("SelectOpenButton");
    selectList_ = Bind<ListBox>("SelectListBox");
    if (selectButton_)
        selectButton_->handlers.onClick = [this](Control*) { ToggleList(selectList_, selectOpenButton_); };
    if (selectList_)
        selectList_->handlers.onMouseDown = [this](Control*, int, int, int) { SetUnitsType(selectList_->RowIndex); };
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    // The click handler captures mode by value, because the loop variable is gone by the time a
    // box is clicked.
    for (int mode = 0; mode < 2; ++mode)
        if ((modeBoxes_[mode] = Bind<CheckBox>("ModeCheckBox" + std::to_string(mode))))
            modeBoxes_[mode]->handlers.onClick = [this, mode](Control*) { ChooseMode(mode); };
    cellPanel_ = Bind("StockListPanel");
    hBar_ = Bind<ScrollBar>("HScrollBar");
    vBar_ = Bind<ScrollBar>("VScrollBar");
    if (hBar_)
        hBar_->handlers.onChange = [this](Control*) { ScrollHorizontally(); };
    if (vBar_)
        vBar_->handlers.onChange = [this](Control*) { ScrollVertically(); };
    hBarPanel_ = Bind("HBarPanel");
    vBarPanel_ = Bind("VBarPanel");
    // Our own buttons for the column picker and the new-cell dialog.
    if (Control* columns = Bind("ColumnButton"))
        columns->handlers.onClick = [this](Control*) { OpenColumnPicker(); };
    if (Control* add = Bind("NewButton"))
        add->handlers.onClick = [this](Control*) { OpenNewCellDialog(); };
}

void ViewBlockUI::OnUnload()
{
    // current_ is a plain pointer to an item that entries_ keeps alive, so the two are cleared
    // together.
    entries_.clear();
    current_ = nullptr;
    CloseCells();
    CustomUI::OnUnload();
}

void ViewBlockUI::CloseCells()
{
    // The cells go before the models: stock cells were handed plain pointers to the StockInfo
    // objects that models_ owns.
    cells_->Clear(true);
    models_.clear();
}

void ViewBlockUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    Relayout();
}

void ViewBlockUI::HideAllChildren()
{
    // The cells are kept in cells_ and not in the child list, so they are hidden here besides what
    // the base class hides.
    for (int i = 0; UI* cell = cells_->Get(i); ++i)
        cell->SetVisible(false);
    CustomUI::HideAllChildren();
}

void ViewBlockUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // The count has just come from the profile, so it is applied without being saved back.
    if (UserProfile* profile = UserProfile::Get())
        SetColumnCount(profile->ShowBrowseNum, false);
    PageJumps* frame = PageJumps::Current();
    // The group id must be set before ReloadGroups, which looks for it among the loaded groups.
    groupId_ = frame ? frame->GetBlockGroup() : std::string();
    // With the mode unchanged this just brings the check boxes in line; the cells are built by
    // ReloadGroups below.
    ChooseMode(mode_);
    ReloadGroups();
    // The groups already held are shown first; when kMsgStockGroups arrives, OnEvent reloads them.
    if (GameCenter* center = GameCenter::Get())
        center->RequestStockGroups(false);
}

void ViewBlockUI::SetColumnCount(int columns, bool save)
{
    // The count divides the panel: a broken profile value or choice is one column.
    columns_ = std::max(1, columns);
    Relayout();
    if (!save)
        return;
    if (UserProfile* profile = UserProfile::Get()) {
        profile->ShowBrowseNum = columns_;
        profile->Save();
    }
}

void ViewBlockUI::ChooseMode(int mode)
{
    const int old = mode_;
    // The two boxes act as a radio pair. Clicking the box of the current mode sets its tick again,
    // so one stays ticked, and since the mode is unchanged the cells and their scroll position are
    // kept.
    for (int m = 0; m < 2; ++m) {
        if (!modeBoxes_[m])
            continue;
        modeBoxes_[m]->Checked = m == mode;
    }
    if (mode == 0 || mode == 1)
        mode_ = mode;
    if (mode_ != old)
        RebuildCells();
}

void ViewBlockUI::ReloadGroups()
{
    entries_.clear();
    current_ = nullptr;
    GCArray<GameCenter::StockGroup>& groups = GameCenter::StockGroups();
    const int count = groups.Count();
    for (int i = 0; i < count; ++i) {
        RefPtr<GameCenter::StockGroup> group = groups.Get(static_cast<uint32_t>(i));
        // A worker may have reloaded the list meanwhile.
        if (!group)
            break;
        entries_.push_back(RefPtr<ItemInfo>::Adopt(new ItemInfo(*group)));
    }
    if (groupList_) {
        groupList_->Items.clear();
        for (const RefPtr<ItemInfo>& entry : entries_)
            groupList_->Items.push_back(entry->name);
        FitGroupList();
    }
    // The first group is the fallback. With groupId_ "7" and groups 3, 7 and 9 the second is
    // taken; with an id that no group has, the first is, and groupId_ takes over its id. With no
    // groups current_ stays null, and RebuildCells clears groupId_.
    if (!entries_.empty()) {
        current_ = entries_.front().Get();
        for (const RefPtr<ItemInfo>& entry : entries_) {
            if (!groupId_.empty() && entry->id == groupId_) {
                current_ = entry.Get();
                break;
            }
        }
        groupId_ = current_->id;
    }
    RebuildCells();
}

void ViewBlockUI::FitGroupList()
{
    if (!groupList_)
        return;
    // The list is as tall as its rows but ends at the bottom of the background. Twenty rows of 24
    // need 480; if the list starts at 40 and the panel ends at 400, it gets 360. The lower limit
    // of 0 covers a panel that ends above the list.
    int height = static_cast<int>(groupList_->Items.size()) * groupList_->ItemHeight;
    if (bgPanel_)
        height = std::min(height, bgPanel_->Top + bgPanel_->Height - groupList_->Top);
    groupList_->Height = std::max(0, height);
}

void ViewBlockUI::PickGroup(int index)
{
    // A click that hits no row, such as index -1, changes no group but still closes the list.
    if (index >= 0 && index < static_cast<int>(entries_.size())) {
        current_ = entries_[static_cast<size_t>(index)].Get();
        groupId_ = current_->id;
        RebuildCells();
    }
    SetShown(groupList_, false);
    Release(groupOpenButton_);
}

void ViewBlockUI::RebuildCells()
{
    // Everything starts from nothing, and the interval selector is hidden until mode 1 shows it
    // again, so no control of the former mode is left on screen.
    CloseCells();
    if (groupButton_)
        groupButton_->Caption.clear();
    SetShown(selectButton_, false);
    SetShown(selectOpenButton_, false);
    Release(selectOpenButton_);
    SetShown(selectList_, false);
    auto add = [this](CustomUI* cell) {
        // A cell that does not open never enters cells_, so it takes up no place in the grid.
        if (!cell->Open(true))
            return;
        cells_->Add(cell);
    };
    if (mode_ == 1) {
        for (int i = 0; i < kFixedCells; ++i) {
            auto* unit = new ViewUnitUI;
            // Cell 2 is the futures; cells 0 and 1 call SetIndex with false and true.
            if (i == 2)
                unit->SetFutures();
            else
                unit->SetIndex(i == 1);
            add(unit);
        }
        // The interval selector acts on ViewUnitUI cells, which exist in this mode alone.
        SetShown(selectButton_, true);
        SetShown(selectOpenButton_, true);
    } else {
        const int names[kFixedCells] = {StringId::kMainIndexTitle, StringId::kSecondIndexTitle,
                                        StringId::kDayFuturesTitle};
        for (int i = 0; i < kFixedCells; ++i) {
            ViewExpChartUI* cell = i == 2 ? new ViewTxfChartUI : new ViewExpChartUI;
            cell->SetIndex(names[i]);
            add(cell);
        }
    }
    if (current_) {
        groupId_ = current_->id;
        if (groupButton_)
            groupButton_->Caption = current_->name;
        const int count = current_->stockList.Count();
        for (int i = 0; i < count; ++i) {
            RefPtr<GameCenter::Stock> stock = current_->stockList.Get(static_cast<uint32_t>(i));
            if (!stock)
                break;
            const std::string symbol = stock->stock_no;
            // Codes the stock table does not know get no cell.
            if (!StockPreset::Find(symbol))
                continue;
            // The models are all made before the cells. Each is a separate heap object, so the
            // pointer given to a cell stays good even though the vector may move its own elements
            // as it grows.
            auto model = std::make_unique<StockInfo>(symbol);
            model->Refresh();
            models_.push_back(std::move(model));
        }
        for (const std::unique_ptr<StockInfo>& model : models_) {
            if (mode_ == 1) {
                auto* unit = new ViewUnitUI;
                unit->SetStock(model.get());
                add(unit);
                continue;
            }
            auto* cell = new ViewChartUI;
            cell->SetStock(model.get());
            add(cell);
        }
    } else {
        // Without a group the fixed cells still stand, but no id is kept that EditGroup could
        // match.
        groupId_.clear();
    }
    Relayout();
    // Opening a cell makes it the active screen. A dialog of the wall that is
    // up (the new-cell dialog, whose OK brought the groups back) stays the
    // one that keys and Escape go to, or Escape would close the cells under it.
    for (UI* child : GetChildren().Snapshot()) {
        if (child->IsVisible() && child->IsModal()) {
            child->SetActive(true);
            break;
        }
    }
}

void ViewBlockUI::Relayout()
{
    // The layout needs all six controls; if one is absent, the cells are neither placed nor
    // raised.
    if (!bgPanel_ || !cellPanel_ || !hBar_ || !vBar_ || !hBarPanel_ || !vBarPanel_)
        return;
    // The horizontal bar sits on the bottom edge of the background, and the vertical bar ends
    // where it begins. The cell panel below takes the space the two bar panels leave.
    hBar_->Top = hBarPanel_->Top = bgPanel_->Top + bgPanel_->Height - hBar_->Height;
    vBarPanel_->Height = bgPanel_->Height;
    vBar_->Height = hBar_->Top - bgPanel_->Top;
    hBar_->PageSize = cellPanel_->Width;
    vBar_->PageSize = cellPanel_->Height;
    cellPanel_->Height = hBarPanel_->Top - cellPanel_->Top;
    cellPanel_->Width = vBarPanel_->Left - cellPanel_->Left;
    FitGroupList();
    // The count divides both width and height, so n by n cells fill one view. With a 900 by 600
    // panel and n = 3 a cell is 300 by 200, and cell 4 goes to column 1, row 1, at offset (300,
    // 200).
    const int n = std::max(1, columns_);
    int contentW = 0, contentH = 0;
    for (int i = 0; UI* ui = cells_->Get(i); ++i) {
        auto* cell = dynamic_cast<CustomUI*>(ui);
        if (!cell)
            continue;
        cell->ResizeTo(cellPanel_->Width / n, cellPanel_->Height / n);
        // The steps use the size the cell reports after resizing, not the one it was asked to
        // take.
        const Point size = cell->GetClientSize();
        // The unscrolled place is remembered, because the scroll methods work from it.
        cell->MoveToAndRemember(size.x * (i % n) + cellPanel_->Left, size.y * (i / n) + cellPanel_->Top);
        const Point at = cell->GetPosition();
        contentW = std::max(contentW, at.x + size.x - cellPanel_->Left);
        contentH = std::max(contentH, at.y + size.y - cellPanel_->Top);
    }
    // Bars hidden by an earlier layout are shown first; the checks below hide again those with
    // nothing to scroll.
    for (Control* c : {hBarPanel_, vBarPanel_, static_cast<Control*>(hBar_), static_cast<Control*>(vBar_)})
        c->Show();
    hBar_->Max = contentW - cellPanel_->Width;
    if (hBar_->Max <= 0) {
        hBar_->Max = 0;
        hBar_->Hide();
        hBarPanel_->Hide();
    }
    hBar_->Position = 0;
    // Max is the part of the content that does not fit. Ten cells of 200 in three columns make
    // four rows, 800 high; in a panel of 600 that leaves 200 to scroll.
    vBar_->Max = contentH - cellPanel_->Height;
    if (vBar_->Max <= 0) {
        vBar_->Max = 0;
        vBar_->Hide();
        vBarPanel_->Hide();
    }
    // The cells have just been placed unscrolled, so both bars must stand at 0 to agree with them.
    vBar_->Position = 0;
    RaiseWithCells();
}

namespace {

// The screen's controls, then its child screens', each placed just above
// the one before, from above below on; below ends as the last one placed.
void PlaceScreenAbove(UI* screen, Control*& below)
{
    // below is a reference, so the chain goes on through nested screens and, in RaiseWithCells,
    // from one cell to the next.
    const YRProject& project = screen->GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        Control* control = project.GetObject(i)->GetControl();
        if (!control)
            continue;
        control->PlaceAbove(below);
        below = control;
    }
    for (UI* child : screen->GetChildren().Snapshot())
        PlaceScreenAbove(child, below);
}

} // namespace

// The wall comes to the front with its dialogs above it. Its cells are
// screens of their own that its child list does not hold: they go just
// above the cell panel, over the wall's background and under its bars, its
// drop-down lists and its dialogs. Without this the wall hides them all.
void ViewBlockUI::RaiseWithCells()
{
    // The wall is raised first. Raising it after the cells were placed would put its background
    // over them again.
    BringToFront(nullptr);
    if (!cellPanel_)
        return;
    Control* below = cellPanel_;
    for (int i = 0; UI* cell = cells_->Get(i); ++i)
        PlaceScreenAbove(cell, below);
}

void ViewBlockUI::ScrollHorizontally()
{
    if (!hBar_)
        return;
    // The new x comes from the remembered place, not the current one, so repeated scrolling does
    // not add up: a cell remembered at 600 stands at 350 for Position 250. The current y is kept,
    // which preserves the vertical scroll.
    for (int i = 0; UI* ui = cells_->Get(i); ++i) {
        auto* cell = dynamic_cast<CustomUI*>(ui);
        if (cell)
            cell->MoveTo(cell->GetRememberedPosition().x - hBar_->Position, cell->GetPosition().y);
    }
    RaiseWithCells();
}

void ViewBlockUI::ScrollVertically()
{
    if (!vBar_)
        return;
    // The counterpart of ScrollHorizontally: y is worked out from the remembered place, while x
    // stays as the horizontal bar left it.
    for (int i = 0; UI* ui = cells_->Get(i); ++i) {
        auto* cell = dynamic_cast<CustomUI*>(ui);
        if (cell)
            cell->MoveTo(cell->GetPosition().x, cell->GetRememberedPosition().y - vBar_->Position);
    }
    RaiseWithCells();
}

bool ViewBlockUI::ScrollByWheel(const UIEvent& event)
{
    UIManager* manager = GetManager();
    if (!manager)
        return false;
    // The event carries the pointer's place packed in value and the wheel movement in data.
    const Point p = RTContext::UnpackPoint(event.value);
    Control* under = manager->GetControlManager().ControlAtPoint(p.x, p.y);
    if (!under)
        return false;
    const double steps = static_cast<double>(event.data) / 100.0;
    for (ScrollBar* bar : {vBar_, hBar_}) {
        // The wheel counts only over one of the bars or a control inside it; elsewhere the result
        // is false and the event goes on to the base class.
        if (!bar || (under != bar && !bar->IsOrContains(under)))
            continue;
        // A movement of 100 is one page, and a positive one goes back towards 0. With PageSize 400
        // and Position 300, data of 50 gives 300 - 400 * 0.5 = 100. The clamp then keeps the
        // result between 0 and Max.
        const double moved = static_cast<double>(bar->Position) - static_cast<double>(bar->PageSize) * steps;
        bar->Position = Clamp(TruncToInt(moved), 0, std::max(0, bar->Max));
        if (bar == vBar_)
            ScrollVertically();
        else
            ScrollHorizontally();
        return true;
    }
    return false;
}

void ViewBlockUI::ScrollByKey(int key)
{
    if (!hBar_ || !vBar_)
        return;
    // Each arrow key moves by one page and stops at the end of the range: from 500 with a page of
    // 400 and Max 700, Down goes to 700, not 900.
    switch (key) {
    case kKeyDown:
        vBar_->Position = std::min(vBar_->Position + vBar_->PageSize, vBar_->Max);
        ScrollVertically();
        break;
    case kKeyUp:
        vBar_->Position = std::max(vBar_->Position - vBar_->PageSize, 0);
        ScrollVertically();
        break;
    case kKeyLeft:
        hBar_->Position = std::max(hBar_->Position - hBar_->PageSize, 0);
        ScrollHorizontally();
        break;
    case kKeyRight:
        hBar_->Position = std::min(hBar_->Position + hBar_->PageSize, hBar_->Max);
        ScrollHorizontally();
        break;
    default: break;
    }
}

void ViewBlockUI::ToggleList(Control* list, Button* arrow)
{
    if (!list)
        return;
    // The arrow button's Down state follows the list's visibility, so it stays pressed while the
    // list is open.
    const bool show = !list->Visible;
    SetShown(list, show);
    if (arrow)
        arrow->Down = show;
}

void ViewBlockUI::OpenGroupEditor()
{
    if (GroupEditUI* editor = groupEditor_.Get(*this))
        editor->ShowModal(true);
}

void ViewBlockUI::OpenColumnPicker()
{
    if (RowPickUI* picker = columnPicker_.Get(*this))
        picker->ShowModal(true);
}

void ViewBlockUI::OpenNewCellDialog()
{
    if (ViewNewUI* dialog = newCellDialog_.Get(*this))
        dialog->ShowModal(true);
}

RowPickUI* ViewBlockUI::GetColumnPicker() const { return columnPicker_.Peek(*this); }

void ViewBlockUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    RowPickUI* picker = columnPicker_.Peek(*this);
    // Other children closing, or the picker closing with a result other than 1, leave the column
    // count alone.
    if (!picker || child != picker || result != 1)
        return;
    SetColumnCount(picker->GetChoice(), true);
}

void ViewBlockUI::SetUnitsType(int interval)
{
    // The cast picks out the unit cells; chart cells are passed over.
    for (int i = 0; UI* ui = cells_->Get(i); ++i)
        if (auto* unit = dynamic_cast<ViewUnitUI*>(ui))
            unit->SetType(interval);
    SetShown(selectList_, false);
    Release(selectOpenButton_);
}

ViewBlockUI::EditResult ViewBlockUI::TryAddStock(const std::string& code)
{
    // This catches stocks that have a model. A code in the group that the stock table does not
    // know has none, so EditGroup looks in the group's own list as well.
    for (const std::unique_ptr<StockInfo>& model : models_) {
        if (model->code != code)
            continue;
        ShowMessageBox(StringPreset::GetString(StringId::kGroupDuplicate), "err", 0, 0, true);
        return kEditDuplicate;
    }
    return EditGroup(code, true);
}

ViewBlockUI::EditResult ViewBlockUI::RemoveStock(const std::string& code) { return EditGroup(code, false); }

ViewBlockUI::EditResult ViewBlockUI::EditGroup(const std::string& code, bool add)
{
    // The service refuses an empty set.
    if (entries_.empty())
        return kEditNoGroups;
    // The whole set of groups is copied and sent, with the change made in the copy whose id is
    // groupId_. entries_ and the cells stay as they are, so a refused edit leaves nothing to undo.
    GCArray<GameCenter::StockGroup> edited;
    for (const RefPtr<ItemInfo>& entry : entries_) {
        auto* copy = new GameCenter::StockGroup;
        copy->id = entry->id;
        copy->name = entry->name;
        copy->sort = entry->sort;
        copy->stockList.CopyFrom(entry->stockList);
        if (copy->id == groupId_) {
            if (add) {
                if (!copy->stockList.FindByKey(code)) {
                    auto* stock = new GameCenter::Stock;
                    stock->stock_no = code;
                    // A new stock goes to the front of the group.
                    copy->stockList.Insert(0, stock);
                }
                // The count is taken after the insertion, so a group already holding
                // kMaxStocksPerGroup stocks is refused one more and nothing is sent.
                if (copy->stockList.Count() > kMaxStocksPerGroup) {
                    // This copy has not been appended to edited yet, so it has to be released by
                    // hand before leaving.
                    copy->Release();
                    ShowMessageBox(StringPreset::GetString(StringId::kGroupFull, kMaxStocksPerGroup), "err_msg", 0, 0,
                                   true);
                    return kEditGroupFull;
                }
            } else {
                RefPtr<GameCenter::Stock> removed = copy->stockList.RemoveByKey(code);
                GCArray<GameCenter::Stock>::ReleaseListReference(removed);
            }
        }
        copy->Renumber();
        edited.Append(copy);
    }
    GameCenter* center = GameCenter::Get();
    // kEditSent means that the service took the request. The wall shows the change once
    // kMsgSaveStockGroups brings ReloadGroups.
    return center && center->SaveStockGroups(edited, true) ? kEditSent : kEditNotSent;
}

void ViewBlockUI::OnEvent(const UIEvent& event, bool* handled)
{
    bool mine = false;
    // A hidden wall handles none of these events and leaves them all to the base class.
    if (IsVisible()) {
        switch (event.id) {
        case RTContext::kEventBack:
            // The cells are closed before the frame shows its page; ReloadGroups builds them again
            // when the wall next becomes visible.
            CloseCells();
            if (PageJumps* frame = PageJumps::Current())
                frame->ShowCurrentPage(true);
            mine = true;
            break;
        case kEventPickColumns:
            OpenColumnPicker();
            mine = true;
            break;
        case RTContext::kEventWheel: mine = ScrollByWheel(event); break;
        case RTContext::kEventKeyDown:
            // Keys other than the four arrows do nothing in ScrollByKey, but the event still
            // counts as handled.
            ScrollByKey(event.value);
            mine = true;
            break;
        case GameCenter::kMsgStockGroups:
        case GameCenter::kMsgSaveStockGroups:
            ReloadGroups();
            mine = true;
            break;
        default: break;
        }
    }
    if (mine) {
        // handled may be null. An event taken here does not reach the base class.
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}
