#pragma once
#include "source/charts/scalableviewui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BitPanel;
class Control;
class HTMLDocument;
class HTMLViewer;
class Label;
class ListBox;
class ViewPageframeUI;
struct ShapeRect;

// The margin trading page of the stock page frame: for the frame's stock,
// daily candles with three moving averages, three bands of margin figures
// (each a bar series on a right-hand scale and a balance line on a left-hand
// one), a description of one day and a table of every day, newest first.
// The axis zooms and scrolls through the chart base; a double click
// switches a cross-hair on that the mouse and the arrow keys move.
//
// Rows come from the data service's daily candle and institutional lists
// (requested only when not held) and from the frame's live quote. Layout
// "analysemarginui.xml"; a bound widget the layout lacks is reported once
// and left alone. Main thread only.
class AnalyseMarginUI : public ScalableViewUI {
public:
    // One period, oldest first in the rows.
    struct FlowRow {
        std::string shortDate;
        std::string fullDate;
        std::string axisText;
        float open = 0, close = 0, high = 0, low = 0;
        float average[3] = {0, 0, 0};
        // Bars of bands 1 to 3 (table columns 1, 3 and 4).
        int a = 0, b = 0, h = 0;
        // Table column 2 only.
        int x = 0;
        // Balance lines of bands 1 to 3.
        int e = 0, f = 0, g = 0;
        // False for a row the live quote appended: it is not listed.
        bool fromServer = false;
    };
    struct AxisLabel {
        std::string text;
        int y = 0;
    };
    enum {
        kEventKeyDown = 19,
        kEventReset = 26,
        kEventStockSelected = 35,
        kEventQuoteRefreshed = 37,
        kMsgCandles = 127,
        kMsgCorporate = 128,
        kMsgToken = 159,
    };
    static constexpr int kColumns = 5;
    static constexpr int kRequestCount = 999;
    static constexpr float kStepDelay = 0.01f;
    // The daily list counts as held only above this many rows.
    static constexpr int kHeldDailyRows = 30;

    explicit AnalyseMarginUI(ViewPageframeUI* host);
    ~AnalyseMarginUI() override;

    const char* GetClassName() const override { return "AnalyseMarginUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysemarginui.xml"; }

    // Rows and table from the held lists, then the details and the ranges.
    void Rebuild();
    void BuildDailyRows();
    // Folds the frame's live trade into the newest row.
    void MergeLiveQuote();
    // Mean close of rows last - n + 1 to last; 0 when they do not all exist.
    float AverageClose(int last, int n) const;

    void HitTestCursor();
    void SetCursorIndex();
    void RefreshDetails();
    // previous: the row before, or -1.
    void ShowRowDetails(int row, int previous);

    // Widget callbacks.
    void OnChartMouseMove(Control* panel, int x, int y);
    void OnChartDoubleClick(Control* panel, int button, int x, int y);
    void DrawPriceChart(Control* panel);
    void DrawBands(Control* panel);
    // Band 1 (A bars with the E line) or 2 (B with F), bars from the middle.
    void DrawSignedBand(Control* panel, int band, int x0, int top, int width, int height);
    // Band 3: H bars from the bottom with the G line.
    void DrawPlainBand(Control* panel, int x0, int top, int width, int height);
    bool DrawListCell(Control* list, int index, const ShapeRect& rect);

    // The symbol the page shows: the frame's selected stock.
    std::string GetSymbol() const;
    const std::vector<FlowRow>& GetRows() const { return rows_; }
    std::vector<FlowRow>& GetRows() { return rows_; }
    const std::vector<AxisLabel>& GetAxisLabels() const { return axisLabels_; }
    bool IsCursorMode() const { return cursorMode_; }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetCursorX() const { return cursorX_; }
    int GetCursorY() const { return cursorY_; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    int GetHighestIndex() const { return highestIndex_; }
    int GetLowestIndex() const { return lowestIndex_; }
    // Symmetric bound of A (band 0) or B (band 1).
    int GetSignedBound(int band) const { return signedBound_[band]; }
    int GetHighestH() const { return highestH_; }
    // Upper bound of the E, F or G line (band 0, 1, 2).
    int GetLineBound(int band) const { return lineBound_[band]; }
    int GetPendingRow() const { return pendingRow_; }
    HTMLDocument* GetCaptionDocument(int band) const { return captions_[band].get(); }
    // The text band k's caption document was last given, without the bold.
    const std::string& GetCaptionText(int band) const { return captionTexts_[band]; }
    Control* GetWidget(const char* name) const;
    ListBox* GetDetailList() const { return detailList_; }
    HTMLViewer* GetDescription() const { return descHTML_; }
    // The names the page binds, in binding order.
    static const std::vector<std::string>& BoundNames();

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

    // Chart slots.
    int GetViewportWidth() override;
    void Redraw() override;
    int GetMinVisible() override { return 30; }
    int GetMaxVisible() override { return 540; }
    int GetItemCount() override { return static_cast<int>(rows_.size()); }
    bool IsRightAligned() override { return true; }

private:
    void Restart();
    void HandleCompletion(int code);
    void OnKey(int key);
    bool IsRowVisible(int i, float slack = 0) const;
    void DrawBandFrame(Control* panel, int x0, int a, int b, int c, int lineBound, int64_t right0, int64_t right1,
                       int64_t right2);
    void DrawBalanceLine(Control* panel, int band, int x0, int a, int c);
    float RowCentre(int i) const;
    float PriceY(float v, float height) const;
    void DrawPeriodTexts(Control* panel, int left, int top);
    void PlaceCursorDate(Control* panel, int x);
    bool IsPlain() const;

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* xPanel_ = nullptr;
    Control* yPanel_ = nullptr;
    Control* chartPanel_ = nullptr;
    BitPanel* trianglePanel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* yLabel_ = nullptr;
    Label* emptyLabel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* markLabel_ = nullptr;
    Control* bigBasePanel_ = nullptr;
    Control* bigPanel_ = nullptr;
    HTMLViewer* descHTML_ = nullptr;
    HTMLViewer* largeNameLabel_ = nullptr;
    Control* detailBasePanel_ = nullptr;
    ListBox* detailList_ = nullptr;
    std::unique_ptr<HTMLDocument> captions_[3];
    std::string captionTexts_[3];

    int mouseX_ = 0, mouseY_ = 0;
    int cursorX_ = -1, cursorY_ = -1;
    int cursorIndex_ = -1;
    // The row whose description waits for the next update, as an index: a
    // rebuild or an appended live row must not leave it dangling.
    int pendingRow_ = -1;
    float priceTop_ = 0, priceBottom_ = 0;
    int highestIndex_ = -1, lowestIndex_ = -1;
    int signedBound_[2] = {0, 0};
    int highestH_ = 0;
    int lineBound_[3] = {0, 0, 0};
    float candleCountdown_ = 0;
    float corporateCountdown_ = 0;
    std::vector<FlowRow> rows_;
    std::vector<AxisLabel> axisLabels_;
    bool cursorMode_ = false;
};
