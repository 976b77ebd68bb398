#pragma once
#include "source/flow/flowtablefit.h"
#include "source/frame/scalableviewui.h"
#include "source/market/gamecenter.h"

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
struct Color;
struct ColoredVertex;
struct ShapeRect;

// What the flow chart pages of the stock page frame share: for the frame's
// stock, candles with three moving averages, three bands of figures under
// them with HTML captions, a description of one period and a table of the
// periods, newest first. The axis zooms and scrolls through the chart base;
// a double click switches a cross-hair on that the mouse and the arrow keys
// move. Rows come from the data service's candle and institutional lists
// (requested only when not held) and from the frame's live quote.
//
// A page keeps its own rows (this candle part plus its figures) and says how
// its figures are listed, measured, captioned and drawn as bands. A bound
// widget the layout lacks is reported once and left alone. Main thread only.
class FlowChartUI : public ScalableViewUI {
public:
    // The candle part of one period; rows are oldest first.
    struct CandleRow {
        std::string shortDate;
        std::string fullDate;
        std::string axisText;
        float open = 0, close = 0, high = 0, low = 0;
        float average[3] = {0, 0, 0};
        // False for a row the live quote appended: it is not listed.
        bool fromServer = false;
    };
    struct AxisLabel {
        std::string text;
        int y = 0;
    };
    enum Period { kDaily = 0, kWeekly = 1, kMonthly = 2 };
    static constexpr int kColumns = 5;
    static constexpr int kRequestCount = 999;
    static constexpr float kStepDelay = 0.01f;
    // The daily list counts as held only above this many rows.
    static constexpr int kHeldDailyRows = 30;
    // Half a pixel of slack on the right: a row whose edge touches the
    // panel's last column still counts as shown.
    static constexpr float kVisibleSlack = 0.5f;

    FlowChartUI(const char* className, ViewPageframeUI* host);
    ~FlowChartUI() override;

    // Rows and table from the held lists, the live quote, then the details
    // and the ranges.
    void Rebuild();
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
    // Draws a table cell's text and its rule where the list placed it.
    bool DrawListCell(Control* list, int index, const ShapeRect& rect);
    // The table's columns for the page's width and the figures listed.
    void FitTableColumns();
    // Where the page area is too narrow for the day table to show all its
    // columns, the table takes the width it needs from the charts beside it
    // (at most half of the chart's): the controls over the chart's right
    // half move left, those spanning its middle narrow.
    void WidenTableFromCharts();

    // The symbol the page shows: the frame's selected stock.
    std::string GetSymbol() const;
    // The period the rows are of; daily unless the page offers others.
    virtual int GetPeriod() const { return kDaily; }
    const std::vector<AxisLabel>& GetAxisLabels() const { return axisLabels_; }
    bool IsCursorMode() const { return cursorMode_; }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetCursorX() const { return cursorX_; }
    int GetCursorY() const { return cursorY_; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    int GetHighestIndex() const { return highestIndex_; }
    int GetLowestIndex() const { return lowestIndex_; }
    int GetPendingRow() const { return pendingRow_; }
    HTMLDocument* GetCaptionDocument(int band) const { return captions_[band].get(); }
    // The text band k's caption document was last given, without the bold.
    const std::string& GetCaptionText(int band) const { return captionTexts_[band]; }
    ListBox* GetDetailList() const { return detailList_; }
    HTMLViewer* GetDescription() const { return descHTML_; }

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
    int GetItemCount() override { return RowCount(); }
    bool IsRightAligned() override { return true; }

protected:
    // ---- the page's rows ----
    virtual int RowCount() const = 0;
    virtual CandleRow& RowAt(int i) = 0;
    const CandleRow& RowAt(int i) const { return const_cast<FlowChartUI*>(this)->RowAt(i); }
    // Empties the rows, keeping room for capacity of them.
    virtual void ResetRows(size_t capacity) = 0;
    // Appends a row with every figure 0 and returns it.
    virtual CandleRow& AppendRow() = 0;
    // Builds the rows of the current period from the held lists (through
    // BuildCandleRows).
    virtual void BuildRows() = 0;
    // The figures of the newest row from the candle item it was built from.
    virtual void ReadFigures(const GameCenter::CandleChartData& item) = 0;
    // The table's items, kColumns per listed row, newest first.
    virtual void ListRows(std::vector<std::string>& items) const = 0;
    // Band k's caption for a row, its name first.
    virtual std::string BandCaption(int band, int row) const = 0;
    // The band bounds over the visible rows, first to last (none when last
    // is below first).
    virtual void MeasureBands(int first, int last) = 0;
    // The height from one band's top to the next's.
    virtual int BandStep(Control* panel, int captionHeight) const = 0;
    virtual void DrawBand(Control* panel, int band, int x0, int top, int width, int height) = 0;
    // The slack the visibility test of the ranges, the candles and the
    // cursor allows.
    virtual float GetVisibleSlack() const { return kVisibleSlack; }
    // Lets the page draw what it shows while its chart lies outside the main
    // frame's content; true when the chart is not to be drawn.
    virtual bool DrawOutsideContent(Control*) { return false; }
    // Where the price labels stand: by default where the layout puts them.
    virtual int PriceLabelLeft(Control* panel) const;
    // Starts the request chain on showing: the candle step by default.
    virtual void StartChain();
    // A step that runs before the candle step; true when it used the frame.
    virtual bool StepPeriod(float) { return false; }
    // True when the live quote joins the rows before the table lists them.
    virtual bool MergesBeforeListing() const { return false; }

    // ---- for the pages ----
    bool IsPlain() const;
    // Rows from one of the data service's candle lists: dates, axis texts,
    // prices, averages (the daily list's own, else of the closes), then the
    // page's figures.
    void BuildCandleRows(int list);
    bool IsRowVisible(int i) const { return IsRowVisible(i, GetVisibleSlack()); }
    bool IsRowVisible(int i, float slack) const;
    float RowCentre(int i) const;
    float PriceY(float v, float height) const;
    void DrawPeriodTexts(Control* panel, int left, int top);
    void PlaceCursorDate(Control* panel, int x);
    // One band's three grid lines with a label column per scale: values at
    // the top, middle and bottom line, painted with NumLabel at left.
    struct BandScale {
        int64_t values[3];
        int left;
    };
    void DrawBandGrid(Control* panel, int x0, int a, int b, int c, const std::vector<BandScale>& scales);
    // A band bar of row i, 0.75 of a period wide, top and height in band pixels.
    void AddBar(std::vector<ColoredVertex>& out, Control* panel, int x0, int i, int top, int height,
                const Color& color) const;
    void Restart();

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
    FlowTableLook tableLook_;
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
    float candleCountdown_ = 0;
    float corporateCountdown_ = 0;
    std::vector<AxisLabel> axisLabels_;
    bool cursorMode_ = false;

private:
    void HandleCompletion(int code);
    void OnKey(int key);
};
