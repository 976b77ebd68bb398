#pragma once
#include "source/frame/chartcursor.h"
#include "source/flow/flowtablefit.h"
#include "source/frame/scalableviewui.h"
#include "source/market/gamecenter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BitCheckBox;
class Control;
class HTMLViewer;
class Label;
class ListBox;
class ViewPageframeUI;
struct ShapeRect;

// The main-force page of the stock page frame: for the frame's stock, day
// by day, the close with four daily figures of the data service's
// indicator list, as three stacked charts on one zoomable day axis (two
// value lines, the credit bars, the self bars, each with the price line)
// and as a table, newest first. Seven check boxes switch the series; a
// double click shows a cursor whose day three HTML boxes read out.
//
// Rows come from the daily candles, joined by date with the indicator rows
// (both requested only when not held). Layout "analysemainforceui.xml".
// Main thread only.
class AnalyseMainforceUI : public ScalableViewUI {
public:
    struct MainforceRow {
        std::string dateLabel;
        std::string axisLabel;
        float close = 0;
        int32_t creditValue = 0;
        int32_t selfValue = 0;
        float forienerValue1 = 0;
        float forienerValue2 = 0;
        // The indicator rows hold this day (its figures may all be 0).
        bool hasFigures = false;
    };
    static constexpr int kColumns = 5;
    static constexpr int kRequestCount = 999;
    static constexpr float kStepDelay = 0.01f;
    static constexpr int kCheckBoxes = 7;
    static constexpr int kViewers = 3;

    explicit AnalyseMainforceUI(ViewPageframeUI* host);
    ~AnalyseMainforceUI() override;

    const char* GetClassName() const override { return "AnalyseMainforceUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysemainforceui.xml"; }
    // Every widget name the page binds.
    static const std::vector<std::string>& BoundNames();
    std::string GetSymbol() const;

    // The half-height of a bar scale over values lo..hi: the larger of
    // their sizes rounded up to a multiple of 4.
    static int32_t BarScale(int64_t hi, int64_t lo);
    // The value-line scale over lo..hi: the floor of lo, and a top at least
    // one above trunc(hi) whose distance from the bottom is a multiple of 4.
    static void LineScale(float lo, float hi, int32_t& bottom, int32_t& top);

    // What a table cell shows: the date column as it is; a figure "-" when
    // it reads as 0 (or not as a number), else its text, with its sign
    // (1, 0 or -1) in *sign for the colour.
    static std::string CellDisplay(int item, const std::string& text, int* sign);

    void BuildRows();
    void ClearRows();
    void HitTestCursor();
    void UpdateCursorInfo();

    // Widget callbacks.
    void OnPanelDoubleClick(Control* panel, int button, int x, int y);
    void OnPanelMouseMove(Control* panel, int x, int y);
    void PaintForienerPanel(Control* panel);
    void PaintCreditPanel(Control* panel);
    void PaintSelfPanel(Control* panel);
    void DrawCursor(Control* panel);
    bool DrawListHeaderText(Control* list, int column, const ShapeRect& rect);
    // Draws a table cell's text and its rule where the list placed it.
    bool DrawListCellText(Control* list, int item, const ShapeRect& rect);
    // The table's columns for the page's width and the figures listed.
    void FitTableColumns();

    // ---- state, for the tests ----
    const std::vector<MainforceRow>& GetRows() const { return rows_; }
    bool IsCursorShown() const { return cursor_.IsUp(); }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetCursorX() const { return cursorX_; }
    int GetCursorY() const { return cursorY_; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    const std::string& GetPriceFormat() const { return priceFormat_; }
    int32_t GetCreditTop() const { return creditTop_; }
    int32_t GetSelfTop() const { return selfTop_; }
    int32_t GetForienerTop() const { return forienerTop_; }
    int32_t GetForienerBottom() const { return forienerBottom_; }
    BitCheckBox* GetCheckBox(int i) const { return i >= 0 && i < kCheckBoxes ? checkBoxes_[i] : nullptr; }
    HTMLViewer* GetViewer(int i) const { return i >= 0 && i < kViewers ? viewers_[i] : nullptr; }
    ListBox* GetDataList() const { return dataList_; }
    float GetCandleCountdown() const { return candleCountdown_; }
    float GetIndicatorCountdown() const { return indicatorCountdown_; }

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
    enum PanelKind { kForiener = 0, kCredit = 1, kSelf = 2 };
    void PaintChart(Control* panel, PanelKind kind);
    // Lays the check boxes out left to right, gap apart.
    void PlaceCheckBoxes(int gap);
    bool IsOn(int box) const;
    float RowCentre(int i) const;
    bool InView(int i, float width) const;
    void HideViewers();

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* leftBasePanel_ = nullptr;
    Control* rightBasePanel_ = nullptr;
    ListBox* dataList_ = nullptr;
    FlowTableLook tableLook_;
    Control* forienerBasePanel_ = nullptr;
    Control* forienerPanel_ = nullptr;
    Control* creditPanel_ = nullptr;
    Control* selfPanel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* lNumLabel_ = nullptr;
    Label* dayLabel_ = nullptr;
    Control* xPanel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* titleLabel_ = nullptr;
    BitCheckBox* checkBoxes_[kCheckBoxes] = {};
    HTMLViewer* viewers_[kViewers] = {};

    float candleCountdown_ = 0, indicatorCountdown_ = 0;
    std::vector<MainforceRow> rows_;
    // The stock the rows were built for.
    std::string rowsSymbol_;
    ChartCursor cursor_{ChartCursor::kShownByPick, [this] { HitTestCursor(); }, [this] { HideViewers(); }};
    int cursorX_ = -1, cursorY_ = -1;
    // No row is under the cursor until one is hit.
    int cursorIndex_ = -1;
    float priceTop_ = 0, priceBottom_ = 0;
    std::string priceFormat_;
    int32_t creditTop_ = 0, creditBottom_ = 0;
    int32_t selfTop_ = 0, selfBottom_ = 0;
    int32_t forienerTop_ = 0, forienerBottom_ = 0;
};
