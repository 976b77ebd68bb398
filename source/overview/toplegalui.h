#pragma once
#include "source/frame/customui.h"
#include "source/frame/pageoperations.h"
#include "source/frame/rowsinview.h"
#include "source/overview/toplegalrow.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Label;
class ScrollBar;

// The institutional ranking boards, a page of the main frame. Page 0 shows
// four boards (foreign investors, investment trusts, dealers and their
// total) of what each bought or sold most over 1 to 60 trading days; page 1
// (and 2) two boards of the data centre's net buying and selling strategy
// lists. Every row carries a live quote from the stock feed and opens its
// stock when clicked; the column headers sort the boards.
//
// Main thread only. The data service's tables are read as the copies it
// publishes, the strategy lists item by item under their locks.
class TopLegalUI : public CustomUI, public PageOperations, public RowsInView {
public:
    static constexpr int kBoards = 8;
    static constexpr int kSortStates = 12;
    static constexpr int kPeriods = 7;
    enum SortState { kDescending = 0, kAscending = 1, kUnsorted = 2 };

    TopLegalUI();
    ~TopLegalUI() override;

    const char* GetClassName() const override { return "TopLegalUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "toplegalui.xml"; }

    // Pages 0 to 2 become the current page (selected now when the layout is
    // loaded, else at the first showing); other indexes change only the
    // back button.
    void ShowPage(int page, bool showBackButton) override;
    // The rows the shown boards draw, each as wide as its board.
    void AddRowsInView(std::vector<ShapeRect>& rows) const override;

    // Click handlers, also called with the button of the wanted selection.
    void SelectPage(Control* functionButton);
    void SelectSide(Control* sideButton);
    void SelectPeriod(Control* periodButton);
    void GoBack(Control* sender);
    void OnFSortButton(Control* header);
    void OnISortButton(Control* header);
    void OnSSortButton(Control* header);
    void OnTSortButton(Control* header);

    // Boards.
    void BuildInstitutionalBoards();
    int FillInstitutionalBoard(const std::vector<std::string>& cell, int board);
    void BuildStrategyBoards();
    void ClearBoard(int board);
    void SortBoards();
    // Each board's rows placed one under another from its top, in their
    // order; their texts are measured again at the next paint.
    void RestackBoards();
    void UpkeepSubscriptions(float dt);
    void OnQuoteUpdate(const std::string& subscriptionId);
    void ResetSubscriptions();
    // Refreshes a row from the stock feed; a row the feed has no quote for
    // takes the last quote this page saw for its stock. The feed forgets its
    // quotes at every side switch, and a stopped feed sends none for new
    // subscriptions, so without this the change column would stay blank.
    void RefreshRow(TopLegalRow& row);
    // The same for a row on a board: a change of its texts is the board's.
    void RefreshRow(int board, TopLegalRow& row);
    // The row under a point of the screen, or null.
    TopLegalRow* RowAt(int x, int y);

    // Paint, press and release handlers of the board panels.
    void PaintInstitutionalBoard(Control* panel);
    void PaintStrategyBoard(Control* panel);
    // changeSize: the type size of the price and change column, one for the
    // whole board (ChangeTextSize); 0 draws it at the layout's size.
    void DrawRow(TopLegalRow& row, int dx, int y, bool strategy, int changeSize = 0);
    // The type size at which every row of the board shows its price and
    // change within the column: the smallest size the column's label fits any
    // of them at. Each row shrunk on its own would draw an unchanged row's
    // short "0.00(0.00%)" larger than the signed changes around it.
    int ChangeTextSize(int board);
    void OnBoardPress(Control* panel, int button, int x, int y);
    void OnBoardRelease(Control* panel, int button, int x, int y);

    int GetPage() const { return page_; }
    int GetSide() const { return side_; }
    int GetPeriod() const { return period_; }
    int GetSortState(int index) const { return sortStates_[index]; }
    const std::vector<TopLegalRow>& GetRows(int board) const { return rows_[board]; }
    // Rows changed through this reference are measured again once restacked.
    std::vector<TopLegalRow>& GetRows(int board) { return rows_[board]; }
    Control* GetBoard(int board) const { return boards_[board]; }
    ScrollBar* GetBoardScrollBar(int board) const;
    bool IsTableRequestInFlight() const { return tableInFlight_; }

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    void BindClick(Control* control, void (TopLegalUI::*handler)(Control*));
    void ClickHeader(int clicked, int first, int last);
    void PlaceArrow(Button* header, int arrow);
    void ShowHeader(Button* header, int arrow);
    void SortBoard(int board, int key, bool descending);
    void HandleCompletion(int code, bool build);
    void SetTitleFromHint(Label* title, const std::string& sideCaption);
    void PaintRows(Control* panel, int board, bool strategy);
    int BoardOf(Control* panel) const;
    int ScrollPosition(int board) const;
    int RowHeight() const;
    void DropPressedRow();

    // Widgets; null when the layout lacks one.
    Control* bgPanel_ = nullptr;
    Control* expPanel_ = nullptr;
    Label* titles_[8] = {};
    Control* groups_[2] = {};
    Control* boards_[kBoards] = {};
    ScrollBar* bars_[4] = {};
    Control* stateTemplate_ = nullptr;
    Label* nameTemplate_ = nullptr;
    Label* difTemplate_ = nullptr;
    Label* volTemplate_ = nullptr;
    Control* lineTemplate_ = nullptr;
    Label* numbers_[4] = {};
    Label* captions_[4] = {};
    Button* nameButtons_[4] = {};
    Button* functionButtons_[4] = {};
    Button* periodButtons_[kPeriods] = {};
    Button* sideButtons_[2] = {};
    Control* listBases_[4] = {};
    Button* fHeaders_[6] = {};
    Button* sHeaders_[6] = {};
    Button* iHeaders_[2] = {};
    Button* tHeaders_[2] = {};
    Button* arrows_[kSortStates] = {};
    Button* backButton_ = nullptr;

    int page_ = 0;
    int side_ = 0;
    int period_ = 0;
    int sortStates_[kSortStates] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    float countdownA_ = 0;
    float countdownB_ = 0;
    std::vector<TopLegalRow> rows_[kBoards];
    // A board's rows changed (texts, rows added or taken): its change
    // column is measured again when next painted.
    void RowsChanged(int board);
    // Per board, the change column's size and what it was worked out for:
    // the board's rows as of rowsGeneration_, and the column's measures.
    struct ChangeSize {
        bool known = false;
        uint64_t generation = 0;
        int width = 0;
        int height = 0;
        int fontSize = 0;
        int size = 0;
    };
    ChangeSize changeSizes_[kBoards];
    // Bumped at every change of a board's rows.
    uint64_t rowsGeneration_[kBoards] = {};
    // The last live quote seen for each stock, by symbol; a new day forgets them.
    std::map<std::string, TopLegalRow> lastQuotes_;
    // The pressed row as a place, not a pointer: a rebuild between press and
    // release must not leave it dangling.
    int pressedBoard_ = -1;
    int pressedIndex_ = -1;
    // The table's filler adds to what it holds, so a second request while
    // one runs would list stocks twice.
    bool tableInFlight_ = false;
};
