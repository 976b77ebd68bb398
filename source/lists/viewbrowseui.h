#pragma once
#include "source/lists/futurequote.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/stockinfo.h"

#include <memory>
#include <string>
#include <vector>

class BrisvaneFutureStomp;
class Button;
class Control;
class Label;
class ListBox;
class ScrollBar;
struct ShapeRect;

// The browse page: everything related to one stock on one page. Six small
// sortable lists (stocks of the same classification, of the same group,
// call warrants, put warrants, stock futures and convertible bonds on the
// stock) stand beside the stock's intraday chart, which the page makes by
// its class name ("ViewBrowseRealtimeUI") and shows where a page frame
// shows its last analysis page. Prev and Next step through a list of
// symbols the main frame hands over.
//
// A selection builds groups 0, 1 and 4 from the tables at once and asks for
// their snapshot; the warrants follow 0.01 s later (once), the money flow
// 0.05 s later and then every minute, the bonds 0.1 s later (only while the
// bond list is empty). Every warrant or bond reply rebuilds its groups, so a
// second reply never doubles rows. Rows subscribe to the feeds only once a
// paint placed them inside their panel, each once until a reset.
//
// No stock list view. While hidden the page takes no event and passes none
// on. Layout "viewbrowseui.xml" ("ItemLabel" at the top of the first group
// panel; "ArrawButton" and "VSeperatePanel" spelled so). Main thread only.
class ViewBrowseUI : public ViewPageframeUI {
public:
    static constexpr int kGroups = 6;
    static constexpr int kCells = 5;
    enum Kind { kSameClass = 0, kSameGroup = 1, kCalls = 2, kPuts = 3, kFutures = 4, kBonds = 5 };
    static constexpr float kWarrantDelay = 0.01f;
    static constexpr float kFlowDelay = 0.05f;
    static constexpr float kFlowPeriod = 60.0f;
    static constexpr float kBondDelay = 0.1f;
    static constexpr int kInitialSortColumn = 3;
    static constexpr const char* kChartClass = "ViewBrowseRealtimeUI";

    // One row: a stock quote plus what futures and bond rows need.
    class MyStockInfo : public StockInfo {
    public:
        using StockInfo::StockInfo;
        // A snapshot record, formatted as a feed quote would be; a row
        // without a stock-table record formats as a plain stock.
        void FillFromMatch(const GameCenter::StockMatch& match);
        // The futures feed's quote of futuresDestination; false (nothing
        // changed) without a subscription there.
        bool RefreshFromFuture(BrisvaneFutureStomp* feed = nullptr);

        std::string futuresFeedKey;
        std::string futuresDestination;
        std::string bondCode;
    };

    struct BrowseGroup {
        int kind = 0;
        int sortState = 0;  // 0 first order, 1 reverse, 2 build order
        int sortColumn = kInitialSortColumn;
        std::vector<std::unique_ptr<MyStockInfo>> rows;
    };

    // The column of a header strip whose span holds x, -1 on a boundary or
    // beyond (spans exclusive at both ends).
    static int ColumnAt(const std::vector<int32_t>& widths, int x);
    // Whether a goes before b in that column and state (non-finite keys
    // last either way).
    static bool RowBefore(const MyStockInfo& a, const MyStockInfo& b, int column, int state);

    ViewBrowseUI();
    ~ViewBrowseUI() override;

    const char* GetClassName() const override { return "ViewBrowseUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewbrowseui.xml"; }

    void SetBrowseList(const std::vector<std::string>& codes) override;
    void SelectStock(const std::string& code) override;
    CustomUI* CreateListView() override { return nullptr; }
    void ShowLastPage() override;

    void ClearGroups();
    // Rebuilds the group of that kind from its source (warrants and bonds
    // from the data service's lists).
    void BuildGroup(int kind);
    void RequestGroupQuotes(const std::vector<int>& groups);
    void SortGroup(int group);
    void ApplyWarrantMoneyFlow();
    void OnPrevClick();
    void OnNextClick();
    // A press at x (relative to the group's header strip).
    void ClickHeader(int group, int x);

    const BrowseGroup& GetGroup(int i) const { return groups_[i]; }
    const std::vector<std::string>& GetBrowseList() const { return browseList_; }
    int GetBrowseIndex() const { return browseIndex_; }
    CustomUI* GetChart() const { return chart_; }
    float GetWarrantTimer() const { return warrantTimer_; }
    float GetFlowTimer() const { return flowTimer_; }
    float GetBondTimer() const { return bondTimer_; }
    // The names the page binds beside the page frame's, for the layout check.
    static const std::vector<std::string>& OwnBoundNames();

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

    void DrawGroupRows(int group);
    bool DrawGroupHeaderItem(int group, int item, const ShapeRect& rect);

private:
    // The group lists' column widths, the name column the widest.
    void FitGroupColumns();
    void FillSnapshots();
    void SubscribeDrawnRows();
    void SetScroll(int group);
    int GroupOfPanel(const Control* panel) const;

    Button* prevButton_ = nullptr;
    Button* nextButton_ = nullptr;
    Control* separatorPanel_ = nullptr;
    Control* linePanel_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* bgBasePanel_ = nullptr;
    Control* groupPanel_[kGroups] = {};
    Control* groupListPanel_[kGroups] = {};
    Label* groupLabel_[kGroups] = {};
    Label* groupNameLabel_[kGroups] = {};
    ListBox* groupListBox_[kGroups] = {};
    ScrollBar* scrollBar_[kGroups] = {};
    Label* itemLabel_ = nullptr;
    Label* noDataLabel_ = nullptr;
    Button* arrowButton_ = nullptr;
    Button* industryButton_ = nullptr;
    std::vector<std::string> browseList_;
    int browseIndex_ = 0;
    float warrantTimer_ = 0;
    float flowTimer_ = 0;
    float bondTimer_ = 0;
    BrowseGroup groups_[kGroups];
    CustomUI* chart_ = nullptr;
};
