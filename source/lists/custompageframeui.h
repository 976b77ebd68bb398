#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/lists/filterui.h"
#include "source/lists/viewpageframeui.h"

#include <cstdint>
#include <string>
#include <vector>

class Button;
class Control;
class CustomViewStockUI;

// The base of the market pages that show stocks in named groups: a top
// strip with a back button, a strip of group buttons painted from one
// template, two side buttons (long, short) and a filter button; below it an
// embedded page frame whose stock list shows the selected group's symbols,
// screened by the filter dialog of the side in force.
//
// Subclasses fill the groups (Groups()), call LayoutGroups after each
// rebuild and select a group with SelectGroup; they may override SelectType
// (calling the base first) to rebuild per side. The page frame and the
// filter are made on first use, hidden, as children of this screen.
// Main thread only.
class CustomPageFrameUI : public CustomUI {
public:
    struct GroupInfo : RefCountable {
        std::string key;      // the same group across rebuilds
        std::string caption;  // painted on its button
        int32_t x = 0;        // left edge within the strip (LayoutGroups)
        int32_t width = 0;    // (LayoutGroups)
        std::vector<std::string> symbols;
    };
    using Groups = std::vector<RefPtr<GroupInfo>>;

    explicit CustomPageFrameUI(const std::string& name);
    ~CustomPageFrameUI() override;

    // Shows the group's symbols in the list and screens them; null empties
    // the list.
    virtual void SelectGroup(GroupInfo* group);
    // Places the groups side by side at the template's width with a gap of
    // a tenth of its height.
    virtual void LayoutGroups();
    // Shows or hides each row of the selected group by the filter of the
    // side in force, then lays the rows out. Nothing without a group.
    virtual void ApplyFilter();
    // Marks button as the chosen side (the click handler of both side
    // buttons); any other control leaves the side as it is.
    virtual void SelectType(Control* button);
    // The groups of the side in force again, keeping the selected one by
    // its key (nothing here: pages whose groups follow the side say how).
    virtual void RebuildGroups() {}

    // The group under a point in the strip's parent coordinates (strict
    // edges), or null.
    GroupInfo* GroupAt(int x, int y) const;
    // The filter dialog, opened for the chosen side (the filter button).
    void OpenFilter();
    // Back to the market pages (the back button and event 1).
    void GoBack();

    Groups& GetGroups() { return groups_; }
    const Groups& GetGroups() const { return groups_; }
    GroupInfo* GetSelectedGroup() const { return selectedGroup_.Get(); }
    GroupInfo* GetPressedGroup() const { return pressedGroup_.Get(); }
    // 0 long, 1 short.
    int GetSide() const { return side_; }
    bool IsShortSide() const;
    ViewPageframeUI* GetPageFrame() { return pageFrame_.Get(*this); }
    FilterUI* GetFilter() { return filter_.Get(*this); }
    // The page frame's stock list, or null.
    CustomViewStockUI* GetListView();
    Control* GetTopPanel() const { return topPanel_; }
    Control* GetGroupPanel() const { return groupPanel_; }
    Button* GetGroupButton() const { return groupButton_; }
    Button* GetTypeButton(int side) const { return side == 0 || side == 1 ? typeButtons_[side] : nullptr; }
    Control* GetFilterButton() const { return filterButton_; }

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

    // After a side button paints: the unchosen one (alpha 0) is outlined in
    // its colour, so the chosen side is filled and the other framed.
    static void PaintSideOutline(Control* button);

protected:
    // The selection alone, for subclasses that fill the list themselves.
    void SetSelectedGroup(GroupInfo* group) { selectedGroup_ = group; }
    // Puts a rebuilt set of groups in place of the old ones and lays them
    // out. Only a group of the key selected before stays selected (the
    // list is not filled again); otherwise nothing is.
    void ReplaceGroups(Groups groups);
    // Chooses the side of button as SelectType does, rebuilds its groups
    // and selects the one at index, the first when there are fewer; with
    // index -1 a group still selected stays, else the first is selected.
    void SelectSideGroup(Control* button, int index);

private:
    void PaintGroups();

    Control* topPanel_ = nullptr;
    Control* backButton_ = nullptr;
    Control* groupPanel_ = nullptr;
    Button* groupButton_ = nullptr;
    Button* typeButtons_[2] = {nullptr, nullptr};
    Control* filterButton_ = nullptr;
    Groups groups_;
    RefPtr<GroupInfo> pressedGroup_;
    RefPtr<GroupInfo> selectedGroup_;
    int32_t side_ = 0;
    ChildUISlot<ViewPageframeUI> pageFrame_;
    ChildUISlot<FilterUI> filter_;
};
