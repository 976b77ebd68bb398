/*
 * Runs the watch-list page: it copies the shared groups into a sorted list of its own, shows one
 * of them in the embedded frame, and opens further windows for browsing or for a single stock.
 * Showing the page and the group events both lead to RefreshGroups, which picks a group by its
 * remembered id and passes it to SelectGroup; a pick in the drop-down goes to SelectGroup
 * directly. The drop-down's rows and groups_ share one order, so a row number serves as an index.
 * selectedGroupId_ outlives the group objects, which are dropped and taken anew at each refresh.
 * Code that opens a window changes the current context and must put the previous one back.
 */
#include "source/lists/customstockframeui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/frame/controlstate.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/secondwindowopener.h"
#include "source/frame/stringids.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/groupeditui.h"
#include "source/lists/stocksearch.h"
#include "source/lists/stocksigninfoui.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <unordered_set>

namespace {


// While this is null, OpenWindow falls back to SecondWindowOpener.
CustomStockFrameUI::WindowOpener g_opener = nullptr;

RTContext* OpenWindow(int width, int height, const std::string& title)
{
    return g_opener ? g_opener(width, height, title) : SecondWindowOpener::Open(width, height, title);
}

CustomViewStockUI* ListViewOf(ViewPageframeUI* frame)
{
    return frame ? dynamic_cast<CustomViewStockUI*>(frame->GetListView()) : nullptr;
}

// Whether every row of the list is one of the group's stocks.
bool GroupHoldsRows(const GameCenter::StockGroup& group, const CustomViewStockUI& list)
{
    // The test goes one way only: rows A and B pass against a group of A, B and C, but fail
    // against a group of A alone. A list without rows passes. The set spares a search through the
    // symbols for each row.
    const std::vector<std::string> symbols = group.GetSymbols();
    const std::unordered_set<std::string> codes(symbols.begin(), symbols.end());
    for (const auto& row : list.GetRows())
        if (!codes.count(row->code))
            return false;
    return true;
}

} // namespace

void CustomStockFrameUI::SetWindowOpener(WindowOpener opener) { g_opener = opener; }

CustomStockFrameUI::CustomStockFrameUI(int mode) : CustomUI("CustomStockFrameUI"), mode_(mode) {}

CustomStockFrameUI::~CustomStockFrameUI() { ReleaseGroups(); }

std::unique_ptr<UI> CustomStockFrameUI::CreateInstance() const { return std::make_unique<CustomStockFrameUI>(mode_); }

void CustomStockFrameUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = CustomStockFrameUI;
    bgPanel_ = Bind("BgPanel");
    topPanel_ = Bind("TopPanel");
    addPanel_ = Bind("AddPanel");
    groupOpenButton_ = Bind<Button>("GroupOpenButton");
    groupButton_ = Bind<Button>("GroupButton");
    if (groupButton_) {
        groupButton_->handlers.onClick = H::Bind(this, &Self::OnGroupButtonClick);
        groupButton_->handlers.onPaint = H::Bind(this, &Self::DrawGroupButton);
    }
    // One line per button: its name, where it is kept and what its click does.
    const struct {
        const char* name;
        Control* Self::*button;
        void (Self::*click)(Control*);
    } clicks[] = {
        {"EditButton", &Self::editButton_, &Self::OnEditClick},
        {"InfoButton", &Self::infoButton_, &Self::OnInfoClick},
        {"BrowseButton", &Self::browseButton_, &Self::OnBrowseClick},
        {"WindowButton", &Self::windowButton_, &Self::OnWindowClick},
    };
    // The condition both stores and tests: the member takes whatever Bind found, null included,
    // and the click handler is attached only to a button that exists.
    for (const auto& click : clicks)
        if (Control* button = this->*click.button = Bind(click.name))
            button->handlers.onClick = H::Bind(this, click.click);
    addEdit_ = Bind<Edit>("AddEdit");
    if (addEdit_) {
        addEdit_->handlers.onMouseDown = H::Bind(this, &Self::OnAddEditDown);
        addEdit_->handlers.onChange = [this](Control*) { SearchStocks(); };
    }
    // The drop-down lists start closed.
    groupListBox_ = HiddenWidget<ListBox>("GroupListBox");
    if (groupListBox_)
        groupListBox_->handlers.onMouseDown = H::Bind(this, &Self::OnGroupListDown);
    searchListBox_ = HiddenWidget<ListBox>("SearchListBox");
    if (searchListBox_)
        searchListBox_->handlers.onMouseUp = H::Bind(this, &Self::OnSearchListUp);
    for (ListBox* list : {groupListBox_, searchListBox_})
        if (list)
            RegisterWheelPanel(list, list->GetVScrollBar());
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void CustomStockFrameUI::OnUnload()
{
    // Drops the group references but leaves selectedGroupId_, so a later refresh can return to the
    // same group.
    ReleaseGroups();
    CustomUI::OnUnload();
}

void CustomStockFrameUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    if (ViewPageframeUI* frame = GetPageFrame())
        frame->SetVisible(true);
    // The request is answered later by an event, so RefreshGroups below first shows what the list
    // holds already and runs again when the reply comes.
    const bool defaults = mode_ != 0;
    if (GameCenter* center = GameCenter::Get())
        center->RequestStockGroups(defaults);
    if (editButton_)
        editButton_->Visible = !defaults;
    RefreshGroups();
}

void CustomStockFrameUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    // Done before the handled test, so the groups are refreshed even if something else has already
    // consumed the event. A hidden page skips this and catches up in OnVisibleChanged.
    if (event.id == kEventGroupsChanged || event.id == kEventGroupsReply)
        RefreshGroups();
    if (handled && *handled)
        return;
    CustomUI::OnEvent(event, handled);
}

void CustomStockFrameUI::ReleaseGroups()
{
    groups_.clear();
    currentGroup_ = nullptr;
}

void CustomStockFrameUI::RefreshGroups()
{
    // Also empties currentGroup_, so the SelectGroup call at the end sees any group as a change;
    // the choice itself survives in selectedGroupId_. Elements that come back null from the list
    // are left out of the copy.
    ReleaseGroups();
    GCArray<GameCenter::StockGroup>& list =
        mode_ != 0 ? GameCenter::DefaultStockGroups() : GameCenter::StockGroups();
    // Get takes each element with a reference under the list's lock; the
    // widgets are built outside it.
    for (uint32_t i = 0; static_cast<int32_t>(i) < list.Count(); ++i)
        if (RefPtr<GameCenter::StockGroup> group = list.Get(i))
            groups_.push_back(std::move(group));
    // Ascending by sort. Groups with equal values may come out in either order, since std::sort is
    // not stable.
    std::sort(groups_.begin(), groups_.end(),
              [](const RefPtr<GameCenter::StockGroup>& a, const RefPtr<GameCenter::StockGroup>& b) {
                  return a->sort < b->sort;
              });
    if (groupListBox_) {
        std::vector<std::string> names;
        names.reserve(groups_.size());
        // The names must follow the order of groups_, because OnGroupListDown uses the clicked row
        // as an index into it.
        for (const auto& group : groups_)
            names.push_back(group->name);
        groupListBox_->SetItems(std::move(names));
        SizeGroupList();
    }
    if (groups_.empty()) {
        SelectGroup(nullptr, false);
        return;
    }
    // The first group is the fallback for when nothing was selected before or the remembered id is
    // no longer among the groups.
    GameCenter::StockGroup* chosen = groups_.front().Get();
    if (!selectedGroupId_.empty())
        for (const auto& group : groups_)
            if (group->id == selectedGroupId_) {
                chosen = group.Get();
                break;
            }
    SelectGroup(chosen, false);
}

void CustomStockFrameUI::SizeGroupList()
{
    if (!groupListBox_)
        return;
    // Twelve groups of 30 need 360; with the list at Top 100 and the page ending at 400, the
    // height is cut to 300. A list that starts below the page's bottom would come out negative,
    // hence the floor of 0.
    int height = static_cast<int>(groups_.size()) * groupListBox_->ItemHeight;
    if (bgPanel_ && groupListBox_->Top + height > bgPanel_->Top + bgPanel_->Height)
        height = bgPanel_->Top + bgPanel_->Height - groupListBox_->Top;
    groupListBox_->Height = std::max(0, height);
}

void CustomStockFrameUI::SelectGroup(GameCenter::StockGroup* group, bool userPicked)
{
    // Compares objects, not ids: picking the group already on show skips this block and keeps its
    // rows, while a refresh has just emptied currentGroup_ and so enters it with any group.
    if (group != currentGroup_.Get()) {
        CustomViewStockUI* list = ListViewOf(GetPageFrame());
        // A refresh (each showing, the groups' reply, a save) hands back the
        // group on show as a new object. Its rows stay when it still holds
        // every one of them: dropping them would restart every feed of the
        // window to drop subscriptions no row gave up, and the rows' quotes
        // and School figures would go blank until the feeds send them again.
        const bool keepRows = group && list && !selectedGroupId_.empty() && group->id == selectedGroupId_ &&
                              GroupHoldsRows(*group, *list);
        currentGroup_ = RefPtr<GameCenter::StockGroup>(group);
        if (list && !keepRows)
            list->ClearRows();
    }
    if (!group) {
        selectedGroupId_.clear();
        if (groupButton_)
            groupButton_->Caption.clear();
        return;
    }
    // Stored only now, because keepRows above compares the new group with the id selected before.
    selectedGroupId_ = group->id;
    if (groupButton_)
        groupButton_->Caption = group->name;
    // Runs even when the rows were kept, so symbols added to the group still reach the list: with
    // rows A and B kept, a group that now holds A, B and C passes all three.
    if (CustomViewStockUI* list = ListViewOf(GetPageFrame()))
        list->SetSymbols(group->GetSymbols(), userPicked);
}

void CustomStockFrameUI::HideGroupList() { ShowDropDown(groupListBox_, groupOpenButton_, false); }

void CustomStockFrameUI::OnGroupButtonClick(Control*)
{
    if (groupListBox_)
        ShowDropDown(groupListBox_, groupOpenButton_, !groupListBox_->Visible);
}

void CustomStockFrameUI::OnGroupListDown(Control*, int, int, int)
{
    // RowIndex may name no row, so it is checked against both ends of groups_ before it is used as
    // an index. The list closes whether or not a group was hit.
    const int row = groupListBox_ ? groupListBox_->RowIndex : -1;
    if (row >= 0 && row < static_cast<int>(groups_.size())) {
        // The pick may release the copy's reference while it runs.
        RefPtr<GameCenter::StockGroup> group = groups_[static_cast<size_t>(row)];
        SelectGroup(group.Get(), true);
    }
    HideGroupList();
}

void CustomStockFrameUI::DrawGroupButton(Control* sender)
{
    if (!sender)
        return;
    const Color noFill(0.0f, 0.0f, 0.0f, 0.0f);
    // One pixel less each way keeps the right and bottom strokes within the button: at Left 10 and
    // Width 100 the outline ends at 109, not 110.
    DrawRoundRect(sender->Left, sender->Top, sender->Width - 1, sender->Height - 1,
                  static_cast<float>(sender->Height) * 0.1f, &noFill, &kWhite, 1.0f);
}

void CustomStockFrameUI::SearchStocks()
{
    if (!addEdit_ || !searchListBox_)
        return;
    // A non-empty answer is taken at once, without a click in the list, so typing alone can move
    // the page to a stock.
    const std::string only = StockSearch::ShowMatches(searchListBox_, addEdit_->GetText());
    if (!only.empty())
        TakeFound(only);
}

void CustomStockFrameUI::TakeFound(const std::string& item)
{
    const std::string code = StockSearch::CodeOf(item);
    if (ViewPageframeUI* frame = GetPageFrame())
        frame->SelectStock(code);
    // Needs searchListBox_ to exist: SearchStocks tests for it first, and the mouse-up handler
    // that also leads here is attached to that very box.
    searchListBox_->Hide();
}

void CustomStockFrameUI::OnAddEditDown(Control*, int, int, int)
{
    if (addEdit_)
        addEdit_->SetText(std::string());
    // Hidden after the text is cleared, so the list ends up closed even if the clearing sets off
    // another search.
    if (searchListBox_)
        searchListBox_->Hide();
}

void CustomStockFrameUI::OnSearchListUp(Control*, int, int, int)
{
    const std::string item = StockSearch::SelectedItem(searchListBox_);
    if (!item.empty())
        TakeFound(item);
}

void CustomStockFrameUI::ShowStock(const std::string& code)
{
    if (ViewPageframeUI* frame = GetPageFrame())
        frame->SelectStock(code);
}

void CustomStockFrameUI::Relayout()
{
    CustomUI::Relayout();
    // A refit restores the designed height; the groups decide it.
    SizeGroupList();
    PageJumps* main = PageJumps::Current();
    ViewPageframeUI* frame = GetPageFrame();
    if (!main || !frame)
        return;
    ShapeRect rect = main->GetContentRect();
    if (topPanel_)
        rect.top += topPanel_->Height;
    frame->ResizeTo(rect.right - rect.left, rect.bottom - rect.top);
    frame->MoveTo(rect.left, rect.top);
    if (addPanel_ && addEdit_) {
        // The edit is as tall as its font needs, which a short window can
        // make taller than the panel's scaled height: the panel holds it.
        // An auto-sized edit takes that height at its next frame; it is
        // measured now.
        if (addEdit_->AutoSize)
            addEdit_->Update();
        // The gap above the edit is repeated below it. With the panel at 500, 40 high, and the
        // edit at 505, 50 high, the margin is 5 and the panel grows to 60; a panel already tall
        // enough keeps its height.
        const int margin = std::max(0, addEdit_->Top - addPanel_->Top);
        addPanel_->Height = std::max(addPanel_->Height, addEdit_->Height + 2 * margin);
    }
    // The panel's final height has to be known here, and the margin set before the frame lays
    // itself out, so that the frame leaves room for the panel.
    frame->SetBottomMargin(addPanel_ ? addPanel_->Height : 0);
    frame->Relayout();
    if (!addPanel_)
        return;
    // Moves the panel to the bottom of the content area. With the bottom at 700, a height of 60
    // and Top 500, the shift is 140; a panel already in place gets 0. The edit and the search list
    // move by the same amount and so keep their distance from the panel.
    const int shift = (rect.bottom - addPanel_->Height) - addPanel_->Top;
    addPanel_->Top += shift;
    // The casts give both pointers the common type that the braced list needs.
    for (Control* control : {static_cast<Control*>(addEdit_), static_cast<Control*>(searchListBox_)})
        if (control)
            control->Top += shift;
}

void CustomStockFrameUI::OnEditClick(Control*)
{
    if (GroupEditUI* editor = GetEditor())
        editor->ShowModal(true);
}

void CustomStockFrameUI::OnInfoClick(Control*)
{
    if (StockSignInfoUI* legend = GetLegend())
        legend->ShowModal(true);
}

void CustomStockFrameUI::OnBrowseClick(Control*)
{
    ViewPageframeUI* frame = GetPageFrame();
    StockInfo* stock = frame ? frame->GetStock() : nullptr;
    // The stock and the symbols are read before the window opens, while this page's context is
    // still current. Without a stock the code is empty, and the browse page opens all the same.
    const std::string symbol = stock ? stock->code : std::string();
    std::vector<std::string> symbols;
    if (CustomViewStockUI* list = ListViewOf(frame))
        list->GetSymbols(symbols);
    const int width = bgPanel_ ? bgPanel_->Width : 0;
    const int height = bgPanel_ ? bgPanel_->Height : 0;
    RTContext* previous = OpenWindow(width, height, StringPreset::GetString(StringId::kBrowseTitle));
    if (!previous)
        return;
    // Looked up only after the window has opened, since the opener makes the new window's context
    // current.
    if (PageJumps* main = PageJumps::Current())
        main->ShowBrowse(symbol, symbols);
    // Reached even when there was no main frame to show the page in, so the caller always gets its
    // own context back.
    previous->MakeCurrent();
}

std::vector<std::string> CustomStockFrameUI::GetSymbols() const
{
    std::vector<std::string> symbols;
    // Peek does not create the frame, so asking a page that never made one gives an empty list.
    ViewPageframeUI* frame = pageFrame_.Peek(*this);
    if (CustomViewStockUI* list = ListViewOf(frame))
        list->GetSymbols(symbols);
    return symbols;
}

std::string CustomStockFrameUI::GetStockCode() const
{
    ViewPageframeUI* frame = pageFrame_.Peek(*this);
    if (StockInfo* stock = frame ? frame->GetStock() : nullptr)
        return stock->code;
    // A hidden frame lets its stock go; its list still marks the row chosen.
    CustomViewStockUI* list = ListViewOf(frame);
    // The fallback for a frame without a current stock; with no marked row either, the answer is
    // an empty code.
    StockInfo* row = list ? list->GetSelectedRow() : nullptr;
    return row ? row->code : std::string();
}

void CustomStockFrameUI::OnWindowClick(Control*)
{
    ViewPageframeUI* frame = GetPageFrame();
    StockInfo* stock = frame ? frame->GetStock() : nullptr;
    if (!stock)
        return;
    // Copies: the frame may change its stock while the window opens.
    const std::string code = stock->code;
    const std::string title = stock->name + " " + code;
    // The window is the size the stock's pages have here, beside the list:
    // a window the list's size would draw them at a fraction of it.
    const ShapeRect pages = frame->GetPageAreaRect();
    const ShapeRect list = frame->GetListPanelRect();
    const int width = pages.right - pages.left;
    // Spans from the higher top to the lower bottom of the two areas: pages from 100 to 700 beside
    // a list from 60 to 720 give 660. The width is that of the pages alone.
    const int height = std::max(pages.bottom, list.bottom) - std::min(pages.top, list.top);
    RTContext* previous = OpenWindow(width, height, title);
    if (!previous)
        return;
    if (PageJumps* main = PageJumps::Current()) {
        main->ShowStock(code, true);
        // Laid out after ShowStock and before the old context returns, so the layout runs with the
        // new window current and the stock already chosen.
        main->GetFrameScreen()->Relayout();
    }
    previous->MakeCurrent();
}
