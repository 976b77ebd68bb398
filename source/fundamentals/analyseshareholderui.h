#pragma once
#include "Vexo/base/color.h"
#include "Vexo/ui/keycodes.h"
#include "source/frame/customui.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class HTMLDocument;
class HTMLViewer;
class Label;
class ListBox;
class ScrollBar;
struct ShapeRect;
class ViewPageframeUI;

// The shareholder-structure page of the stock page frame, three pages:
//   0  weekly rows joining the stock's weekly candles with the holding-size
//      distribution of the same week and the insiders' holdings, drawn as
//      three stacked charts with a week list and three summaries; the
//      threshold buttons choose which sizes count as large and small holders;
//   1  the top holders with their changes, a summary of the month, and two
//      charts of the weekly rows (shares per holder; holders with the price);
//   2  the directors' and supervisors' holding details, likewise.
// The lists come from the data service in a fixed chain of countdowns; a list
// already held is used instead of asking again. One week cursor runs through
// every chart.
//
// Main thread only. Records are read one at a time as references under their
// list's lock.
class AnalyseShareholderUI : public CustomUI {
public:
    static constexpr int kThresholds = 6;
    static constexpr int kLevels = 15;
    static constexpr int kWeeksShown = 45;
    static constexpr float kStepDelay = 0.01f;
    static const int kMajorLevels[kThresholds];
    static const int kMinorLevels[kThresholds];
    static const int kMajorThresholds[kThresholds];
    static const int kMinorThresholds[kThresholds];

    // One week: a weekly candle joined with the distribution of its week and
    // the insiders' record of its date. Arrays hold one entry per threshold.
    struct HoldingWeekRow {
        std::string Key;
        std::string ShortDate;
        std::string AxisLabel;
        float Close = 0.0f;
        float High = 0.0f;
        float Low = 0.0f;
        int32_t TotalShares = 0;
        int32_t Holders = 0;
        int32_t InsiderShares[3] = {};
        float InsiderScore = 0.0f;
        float MajorPercent[kThresholds] = {};
        int32_t MajorHolders[kThresholds] = {};
        int32_t MajorShares[kThresholds] = {};
        int32_t MajorChange[kThresholds] = {};
        float MinorPercent[kThresholds] = {};
        int32_t MinorHolders[kThresholds] = {};
        int32_t MinorShares[kThresholds] = {};
        int32_t MinorChange[kThresholds] = {};
        float AdjustedPercent[kThresholds] = {};
        int32_t AdjustedShares[kThresholds] = {};
        float SharesPerHolder = 0.0f;

        // The three insiders' parts added up, without wrapping.
        int64_t InsiderTotal() const;
    };

    // One row of the holder list of pages 1 and 2.
    struct HolderListItem {
        HolderListItem();
        ~HolderListItem();
        int32_t Y = 0;
        int32_t RowHeight = 0;
        int32_t TextHeight = 0;
        std::unique_ptr<HTMLDocument> NameDocument;
        std::string Texts[4];
        ::Color TextColors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
        // A second line of a cell with a sign of its own, in its own colour
        // (empty: the cell is one text in one colour).
        std::string SecondLines[4];
        ::Color SecondColors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    };

    // The value ranges of the charts over the visible weeks.
    struct Axes {
        float PriceTop = 0.0f;
        float PriceBottom = 0.0f;
        int32_t MajorSharesMax = 0;
        int32_t MajorSharesMin = 0;
        int32_t MinorSharesMax = 0;
        int32_t MinorSharesMin = 0;
        int32_t MajorChangeMax = 0;
        int32_t MinorChangeMax = 0;
        float PerHolderMax = 0.0f;
        float PerHolderMin = 0.0f;
        int32_t HoldersMax = 0;
        int32_t HoldersMin = 0;
    };

    explicit AnalyseShareholderUI(ViewPageframeUI* host = nullptr);
    ~AnalyseShareholderUI() override;

    const char* GetClassName() const override { return "AnalyseShareholderUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analyseshareholderui.xml"; }

    // The weekly rows, the week list, the axes and the summaries.
    void BuildWeekRows();
    void ComputeAxes();
    // The holder list and summary of page 1 or 2.
    void BuildHolderPage();
    void ClearListItems();
    // The cursor's row: its date, its column centre, its hints next frame.
    void ApplyCursor();
    void FillHints(const HoldingWeekRow& row);

    // Control hooks.
    void OnMajorClick(Control* button);
    void OnMinorClick(Control* button);
    void OnPageClick(Control* button);
    void OnChartMouseMove(Control* control, int x, int y);
    void OnChartDoubleClick(Control* control, int button, int x, int y);
    void OnWeekScroll(Control* bar);
    bool DrawDistribHeader(Control* list, int column, const ShapeRect& rect);
    bool DrawDistribItem(Control* list, int item, const ShapeRect& rect);
    bool DrawListTitleItem(Control* list, int item, const ShapeRect& rect);
    void DrawListPanel(Control* panel);
    void DrawRatioChart(Control* panel);
    void DrawMajorChart(Control* panel);
    void DrawMinorChart(Control* panel);
    void DrawPerHolderChart(Control* panel);
    void DrawHolderChart(Control* panel);

    ViewPageframeUI* GetHost() const { return host_; }
    const std::vector<HoldingWeekRow>& GetWeekRows() const { return weekRows_; }
    const std::vector<std::unique_ptr<HolderListItem>>& GetListItems() const { return listItems_; }
    const Axes& GetAxes() const { return axes_; }
    int GetMajorIndex() const { return majorIndex_; }
    int GetMinorIndex() const { return minorIndex_; }
    int GetVisibleWeeks() const { return visibleWeeks_; }
    float GetColumnWidth() const { return columnWidth_; }
    bool IsCursorOn() const { return cursorOn_; }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetCursorX() const { return cursorX_; }
    int GetPendingHintRow() const { return pendingHintRow_; }
    // The page whose button is down: 0, 1 or 2.
    int GetPage() const;

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    // What one chart painter draws besides its own marks.
    struct ChartFrame {
        Control* panel = nullptr;
        int offset = 0;
        int rightBound = 0;
        int cursorLimit = 0;
        bool dateStrip = false;
        HTMLViewer* hint = nullptr;
        int columnLeft = 0;
    };

    std::string Symbol() const;
    bool IsEtf() const;
    void RunCountdowns(float dt);
    void HandleFailure(int code);
    void FillWeekList();
    void WriteSummaries();
    // Sets each summary at its fitted size, or smaller where it would run
    // past its viewer's bottom.
    void FitDescriptions();
    void LocateCursor();
    void ClampCursor();
    void SetVisibleWeeks(int weeks);
    const HoldingWeekRow* VisibleRow(int column) const;
    // A title split at its backslash-n into two lines around the cell's
    // middle, else written at the pen.
    static void DrawSplitText(ListBox* list, const std::string& text, const ShapeRect& rect);
    void AddHolderItem(const std::string& name, std::unique_ptr<HolderListItem> item, int& y);
    // The frame of every chart: grid, axis labels, week labels, then the
    // painter's bars and lines, then the cursor. column adds the marks of
    // one drawn week at x (from the panel's left).
    struct Marks;
    void PaintChart(const ChartFrame& frame, Marks& marks,
                    const std::function<void(const HoldingWeekRow& row, float x)>& column);
    ChartFrame FrameOf(Control* panel) const;

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* funcPanel_ = nullptr;
    Control* titleLabels_[3] = {};
    Control* linePanels_[2] = {};
    Button* majorButtons_[kThresholds] = {};
    Button* minorButtons_[kThresholds] = {};
    Control* chartBase_[3] = {};
    Control* pieceBase_[3] = {};
    Control* rightBase_[3] = {};
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* lNumLabel_ = nullptr;
    Label* rNumLabel_ = nullptr;
    Control* xPanel_ = nullptr;
    Control* ratioPanel_ = nullptr;
    Control* distributionPanel_ = nullptr;
    Control* innerPanel_ = nullptr;
    Control* piecePanel_ = nullptr;
    Control* holderPanel_ = nullptr;
    HTMLViewer* top10Viewer_ = nullptr;
    HTMLViewer* htmlViewers_[5] = {};
    HTMLViewer* descriptions_[3] = {};
    // The summaries' font sizes as the last layout fit made them.
    int descriptionSizes_[3] = {};
    HTMLViewer* hintViewers_[5] = {};
    ListBox* distribList_ = nullptr;
    Control* listPanel_ = nullptr;
    Control* listLinePanel_ = nullptr;
    ListBox* listTitle_ = nullptr;
    HTMLViewer* nameViewer_ = nullptr;
    Label* itemLabels_[5] = {};
    Button* pageButtons_[3] = {};
    ScrollBar* scrollBar_ = nullptr;
    ScrollBar* listScrollBar_ = nullptr;

    float candleDelay_ = 0.0f;
    float distributionDelay_ = 0.0f;
    float supervisorDelay_ = 0.0f;
    float holderDelay_ = 0.0f;
    float holderMergeDelay_ = 0.0f;
    float detailDelay_ = 0.0f;
    std::vector<std::unique_ptr<HolderListItem>> listItems_;
    int majorIndex_ = 1;
    int minorIndex_ = 3;
    std::vector<HoldingWeekRow> weekRows_;
    int visibleWeeks_ = 0;
    float columnWidth_ = 0.0f;
    Axes axes_;
    int pointerX_ = 0;
    int cursorX_ = 0;
    bool cursorOn_ = false;
    int cursorIndex_ = -1;
    // An index into the rows rather than a reference, so that a rebuild in
    // between cannot leave it pointing at a row that is gone.
    int pendingHintRow_ = -1;
};
