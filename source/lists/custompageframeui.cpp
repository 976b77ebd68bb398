/*
 * Runs a market page that shows one group of stocks at a time in an embedded list. A press and
 * release on the strip are turned into a group by GroupAt and reach SelectGroup, which hands its
 * symbols to the list and ends in ApplyFilter to decide which rows show. Painting and hit testing
 * both read the x and width that LayoutGroups stores in the groups, so it must run after each
 * change of groups_. The chosen side lives in side_ and in the side buttons' Down and alpha, and
 * SelectType sets them together.
 */
#include "source/lists/custompageframeui.h"

#include "Vexo/display/shaperect.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/frame/pagejumps.h"
#include "source/frame/screendrawing.h"
#include "source/lists/customviewstockui.h"
#include "source/market/stockinfo.h"

#include <string>

CustomPageFrameUI::CustomPageFrameUI(const std::string& name) : CustomUI(name) {}

CustomPageFrameUI::~CustomPageFrameUI() = default;

void CustomPageFrameUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    topPanel_ = Bind("TopPanel");
    backButton_ = Bind("BackButton");
    if (backButton_)
        backButton_->handlers.onClick = [this](Control*) { GoBack(); };
    groupPanel_ = Bind("GroupPanel");
    if (groupPanel_) {
        // The handler's x and y count from the panel's corner, while GroupAt wants the parent's
        // coordinates: with the panel at Left 200, a press at x 30 is looked up at 230.
        groupPanel_->handlers.onMouseDown = [this](Control* panel, int, int x, int y) {
            pressedGroup_ = GroupAt(panel->Left + x, panel->Top + y);
        };
        groupPanel_->handlers.onMouseUp = [this](Control* panel, int, int x, int y) {
            // Holds the pressed group while SelectGroup may rebuild the groups.
            RefPtr<GroupInfo> pressed = std::move(pressedGroup_);
            pressedGroup_ = nullptr;
            GroupInfo* hit = GroupAt(panel->Left + x, panel->Top + y);
            // Objects are compared, not keys: if the groups were replaced by new objects between
            // press and release, the click selects nothing. The reference in pressed keeps the old
            // object alive, so no new group can take its address and match by chance.
            if (hit && hit == pressed.Get())
                SelectGroup(hit);
        };
        groupPanel_->handlers.onPaint = [this](Control*) { PaintGroups(); };
    }
    // One widget draws the whole strip: PaintGroups gives it each group's caption and state in
    // turn and paints it shifted.
    groupButton_ = HiddenWidget<Button>("GroupButton");
    filterButton_ = Bind("FilterButton");
    if (filterButton_)
        filterButton_->handlers.onClick = [this](Control*) { OpenFilter(); };
    for (int i = 0; i < 2; ++i) {
        typeButtons_[i] = Bind<Button>("TypeButton" + std::to_string(i));
        if (!typeButtons_[i])
            continue;
        typeButtons_[i]->handlers.onClick = [this](Control* button) { SelectType(button); };
        typeButtons_[i]->handlers.onPaint = [](Control* button) { PaintSideOutline(button); };
    }
}

CustomViewStockUI* CustomPageFrameUI::GetListView()
{
    ViewPageframeUI* frame = GetPageFrame();
    return frame ? dynamic_cast<CustomViewStockUI*>(frame->GetListView()) : nullptr;
}

// Goes by the button's Down state, not by side_; a page without the second button counts as long.
bool CustomPageFrameUI::IsShortSide() const { return typeButtons_[1] && typeButtons_[1]->Down; }

void CustomPageFrameUI::SelectGroup(GroupInfo* group)
{
    // The caller's group may be one the list below releases: hold it.
    RefPtr<GroupInfo> keep(group);
    CustomViewStockUI* list = GetListView();
    if (!group) {
        selectedGroup_ = nullptr;
        if (list)
            list->ClearRows();
        return;
    }
    // Must be set before ApplyFilter, which walks the symbols of selectedGroup_, and the list must
    // have its rows by then for FindRow to find them.
    selectedGroup_ = keep;
    if (list)
        list->SetSymbols(group->symbols, true);
    ApplyFilter();
}

void CustomPageFrameUI::ReplaceGroups(Groups groups)
{
    // Copied out first, because selectedGroup_ is overwritten below. If several new groups carry
    // this key, the last one wins, as the loop does not stop at a match.
    const std::string remembered = selectedGroup_ ? selectedGroup_->key : std::string();
    RefPtr<GroupInfo> reselect;
    for (const RefPtr<GroupInfo>& group : groups)
        if (group->key == remembered)
            reselect = group;
    groups_ = std::move(groups);
    selectedGroup_ = reselect;
    LayoutGroups();
}

void CustomPageFrameUI::LayoutGroups()
{
    if (!groupButton_)
        return;
    const int width = groupButton_->Width;
    // The cast drops the fraction: a height of 45 gives a gap of 4, so groups 120 wide start at 0,
    // 124 and 248.
    const int gap = static_cast<int>(static_cast<float>(groupButton_->Height) * 0.1f);
    int x = 0;
    for (const RefPtr<GroupInfo>& group : groups_) {
        group->x = x;
        group->width = width;
        x += width + gap;
    }
}

void CustomPageFrameUI::ApplyFilter()
{
    if (!selectedGroup_)
        return;
    CustomViewStockUI* list = GetListView();
    FilterUI* filter = GetFilter();
    if (!list)
        return;
    // The filter is switched to the side in force before Matches is asked about a row. Without a
    // filter each row found is shown.
    if (filter)
        filter->ShowSide(IsShortSide());
    for (const std::string& symbol : selectedGroup_->symbols) {
        StockInfo* row = list->FindRow(symbol);
        if (row)
            row->shown = !filter || filter->Matches(row) ? 1 : 0;
    }
    list->LayoutRows();
}

void CustomPageFrameUI::SelectType(Control* button)
{
    for (int i = 0; i < 2; ++i) {
        Button* side = typeButtons_[i];
        if (!side)
            continue;
        const bool chosen = side == button;
        side->Down = chosen;
        // The alpha is also a flag: PaintSideOutline compares it with exactly 0, which works
        // because this line stores exactly 0 or 1.
        side->Color.a = chosen ? 1.0f : 0.0f;
        if (chosen)
            side_ = i;
    }
}

void CustomPageFrameUI::SelectSideGroup(Control* button, int index)
{
    // The qualified call bypasses overrides, so a subclass's SelectType can call this method
    // without recursing.
    CustomPageFrameUI::SelectType(button);
    RebuildGroups();
    if (groups_.empty())
        return;
    if (index < 0 && GetSelectedGroup())
        return;
    // With three groups, index 2 picks the last, while 5 or a negative index picks the first.
    const size_t at = index >= 0 && static_cast<size_t>(index) < groups_.size() ? static_cast<size_t>(index) : 0;
    SelectGroup(groups_[at].Get());
}

CustomPageFrameUI::GroupInfo* CustomPageFrameUI::GroupAt(int x, int y) const
{
    if (!groupPanel_)
        return nullptr;
    const int left = groupPanel_->Left;
    const int top = groupPanel_->Top;
    if (!(y > top && y < top + groupPanel_->Height))
        return nullptr;
    for (const RefPtr<GroupInfo>& group : groups_) {
        // Summed in 64 bits so that a large offset cannot overflow int. With the strip at 100 and
        // a group at x 0, width 80, points 101 to 179 hit; a point in a gap finds no group.
        const long long start = static_cast<long long>(left) + group->x;
        if (x > start && x < start + group->width)
            return group.Get();
    }
    return nullptr;
}

void CustomPageFrameUI::PaintGroups()
{
    if (!groupButton_ || !groupPanel_)
        return;
    for (const RefPtr<GroupInfo>& group : groups_) {
        // Skips groups wholly outside the panel; one that is partly inside is still painted.
        if (group->x >= groupPanel_->Width || static_cast<long long>(group->x) + group->width <= 0)
            continue;
        groupButton_->Down = group == selectedGroup_;
        groupButton_->Caption = group->caption;
        PaintControlMoved(groupButton_, group->x, 0);
    }
}

void CustomPageFrameUI::PaintSideOutline(Control* control)
{
    auto* button = dynamic_cast<Button*>(control);
    if (!button || button->Color.a != 0.0f)
        return;
    ::Color line = button->Color;
    // Only the copy is made opaque: the button's own alpha must stay 0, since it marks the side as
    // not chosen.
    line.a = 1.0f;
    SetDrawColor(&line);
    DrawRectOutline(static_cast<float>(button->Left), static_cast<float>(button->Top),
                    static_cast<float>(button->Width), static_cast<float>(button->Height), 1.0f);
}

void CustomPageFrameUI::OpenFilter()
{
    FilterUI* filter = GetFilter();
    if (!filter)
        return;
    filter->ShowSide(IsShortSide());
    filter->ShowModal(true);
}

void CustomPageFrameUI::GoBack()
{
    // No main frame (a page opened on its own) has nowhere to go back to.
    if (PageJumps* frame = PageJumps::Current())
        frame->ShowPageByName("MarketPageframeUI", true);
}

void CustomPageFrameUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    // Peek only looks at the slot, so the closing of some other child does not create the filter.
    if (child && child == filter_.Peek(*this) && result == kResultOk)
        ApplyFilter();
}

void CustomPageFrameUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == 1) {
        GoBack();
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

void CustomPageFrameUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    Relayout();
    if (ViewPageframeUI* frame = GetPageFrame())
        frame->SetVisible(true);
    // Goes through the virtual SelectType, so an override that rebuilds the groups per side runs
    // at each showing too.
    SelectType(typeButtons_[side_ == 1 ? 1 : 0]);
}

void CustomPageFrameUI::Relayout()
{
    CustomUI::Relayout();
    ViewPageframeUI* frame = GetPageFrame();
    PageJumps* main = PageJumps::Current();
    if (frame && main) {
        ShapeRect rect = main->GetContentRect();
        if (topPanel_)
            rect.top += topPanel_->Height;
        frame->ResizeTo(rect.right - rect.left, rect.bottom - rect.top);
        frame->MoveTo(rect.left, rect.top);
        frame->Relayout();
    }
    // Runs after the base class has refitted the controls, as the template's width and height may
    // have changed, and does so even when there is no frame to place.
    LayoutGroups();
}
