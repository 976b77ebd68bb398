#pragma once
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/lists/groupeditui.h"
#include "source/lists/stocksigninfoui.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Edit;
class ListBox;
class RTContext;

// The watch-list page, the first page after sign-in: one watch-list group at
// a time in an embedded page frame, a drop-down of the groups, a search box
// that jumps to any stock, and buttons for the group editor, the stock-sign
// legend, a browse window and a window of the current stock. Mode 0 shows
// the member's own groups (and offers the editor), any other mode the
// groups the service publishes. Groups are read from the main GameCenter's
// lists, one element at a time under the list's lock, and kept as a sorted
// copy of references, so a refill never frees what the page shows. Main
// thread only.
class CustomStockFrameUI : public CustomUI, public PageOperations {
public:
    enum { kEventGroupsReply = GameCenter::kMsgStockGroups };
    // Opens or raises a window of that client size and title and makes its
    // context current; answers the context that was current before, or null.
    using WindowOpener = RTContext* (*)(int width, int height, const std::string& title);
    // Null restores the program's own (tests put their own in).
    static void SetWindowOpener(WindowOpener opener);

    explicit CustomStockFrameUI(int mode = 0);
    ~CustomStockFrameUI() override;

    const char* GetClassName() const override { return "CustomStockFrameUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "customstockframeui.xml"; }

    // The main frame's jump to a stock: the embedded page frame selects it.
    void ShowStock(const std::string& code) override;
    // The list's codes and the stock the page shows (while it is hidden, the
    // row its list marks), for the browse page.
    std::vector<std::string> GetSymbols() const override;
    std::string GetStockCode() const override;
    // Rebuilds the sorted group copy and the drop-down, and selects the
    // group last selected (by id), else the first one.
    void RefreshGroups();
    // Shows group's stocks (null: none); userPicked is SetSymbols' flag.
    void SelectGroup(GameCenter::StockGroup* group, bool userPicked);
    void ReleaseGroups();
    // The search box's text changed.
    void SearchStocks();

    int GetMode() const { return mode_; }
    const std::vector<RefPtr<GameCenter::StockGroup>>& GetGroups() const { return groups_; }
    GameCenter::StockGroup* GetCurrentGroup() const { return currentGroup_.Get(); }
    const std::string& GetSelectedGroupId() const { return selectedGroupId_; }
    ViewPageframeUI* GetPageFrame() { return pageFrame_.Get(*this); }
    GroupEditUI* GetEditor() { return editor_.Get(*this); }
    StockSignInfoUI* GetLegend() { return legend_.Get(*this); }

    // The widget callbacks, public for the tests that drive them.
    void OnGroupButtonClick(Control* sender);
    void OnGroupListDown(Control* sender, int button, int x, int y);
    void OnAddEditDown(Control* sender, int button, int x, int y);
    void OnSearchListUp(Control* sender, int button, int x, int y);
    void OnEditClick(Control* sender);
    void OnInfoClick(Control* sender);
    void OnBrowseClick(Control* sender);
    void OnWindowClick(Control* sender);
    void DrawGroupButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    // Selects the stock of a drop-down item and hides the drop-down.
    void TakeFound(const std::string& item);
    void HideGroupList();
    // As tall as the groups need, ending no lower than the page's bottom.
    void SizeGroupList();

    int mode_ = 0;
    Control* bgPanel_ = nullptr;
    Control* topPanel_ = nullptr;
    Button* groupButton_ = nullptr;
    Button* groupOpenButton_ = nullptr;
    Control* editButton_ = nullptr;
    ListBox* groupListBox_ = nullptr;
    Control* addPanel_ = nullptr;
    Edit* addEdit_ = nullptr;
    ListBox* searchListBox_ = nullptr;
    Control* infoButton_ = nullptr;
    Control* browseButton_ = nullptr;
    Control* windowButton_ = nullptr;
    std::vector<RefPtr<GameCenter::StockGroup>> groups_;
    RefPtr<GameCenter::StockGroup> currentGroup_;
    std::string selectedGroupId_;
    ChildUISlot<ViewPageframeUI> pageFrame_;
    ChildUISlot<GroupEditUI> editor_;
    ChildUISlot<StockSignInfoUI> legend_;
};
