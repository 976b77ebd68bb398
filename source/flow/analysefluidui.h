#pragma once
#include "Vexo/base/color.h"
#include "source/dialogs/warningui.h"
#include "source/flow/valuationseries.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class HTMLViewer;
class Label;
class ViewPageframeUI;

// The valuation band page of the stock page frame: for the frame's stock, a
// PER and a PBR chart, each with five price levels per trading day taken from
// a moving average of the stock's own multiple (times 0.618, 0.8, 1.0, 1.2
// and 1.382) and the close drawn across them. Daily candles and quarterly
// performance data come from the data service (requested only when not
// held). A double click switches a cursor on that the pointer and the arrow
// keys move; four HTML viewers read the cursor's day out.
//
// The layout is scaled to the whole page area (no letterbox). A widget the
// layout lacks is reported and left alone. Main thread only.
class AnalyseFluidUI : public CustomUI {
public:
    using AxisLabel = ValuationSeries::AxisLabel;
    using AxisScale = ValuationSeries::AxisScale;
    static constexpr int kRequestCount = 999;
    static constexpr float kStepDelay = 0.01f;
    static constexpr int kWindows[3] = {60, 120, 240};

    explicit AnalyseFluidUI(ViewPageframeUI* host);
    ~AnalyseFluidUI() override;

    const char* GetClassName() const override { return "AnalyseFluidUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysefluidui.xml"; }

    // ---- rows, bands and scales ----
    // Daily rows from the held candle and performance lists, then the
    // averages, bands and scales; blanks the read-outs.
    void BuildDailyRows();
    // Moving averages of PER and PBR over window rows (only values above 0
    // count), then the bands.
    void ComputeAverages(int window);
    // Band rows of the selected period, then the scales; a rebuild that
    // yields rows ends the cursor.
    void BuildBands();
    void ComputeScales();
    void ClearBandRows();

    // ---- widget callbacks ----
    void OnChartMouseMove(Control* panel, int x, int y);
    void OnChartDoubleClick(Control* panel, int button, int x, int y);
    void PaintChart(Control* panel);
    void OnDateButtonClick(Control* control);
    void OnFilterButtonClick(Control* control);
    void OnInfoButtonClick(Control* control);

    void ShowReadouts(bool show);
    void HitTestRow();
    void UpdateCursor();

    // ---- state ----
    std::string GetSymbol() const;
    const std::vector<ValuationRow>& GetDailyRows() const { return dailyRows_; }
    const std::vector<ValuationRow>& GetPerBandRows() const { return perBandRows_; }
    const std::vector<ValuationRow>& GetPbrBandRows() const { return pbrBandRows_; }
    const std::vector<AxisLabel>& GetPerAxisLabels() const { return perAxisLabels_; }
    const std::vector<AxisLabel>& GetPbrAxisLabels() const { return pbrAxisLabels_; }
    const std::vector<Color>& GetPerColors() const { return perColors_; }
    const std::vector<Color>& GetPbrColors() const { return pbrColors_; }
    float GetPerAxisTop() const { return perAxisTop_; }
    float GetPerAxisBottom() const { return perAxisBottom_; }
    float GetPbrAxisTop() const { return pbrAxisTop_; }
    float GetPbrAxisBottom() const { return pbrAxisBottom_; }
    float GetRowWidth() const { return rowWidth_; }
    float GetOriginX() const { return originX_; }
    int GetPeriodIndex() const { return periodIndex_; }
    int GetWindow() const { return maWindow_; }
    bool IsBuilt() const { return built_; }
    bool IsCursorActive() const { return cursorActive_; }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetCursorX() const { return cursorX_; }
    int GetCursorYPer() const { return cursorYPer_; }
    int GetCursorYPbr() const { return cursorYPbr_; }
    float GetCursorValuePer() const { return cursorValuePer_; }
    float GetCursorValuePbr() const { return cursorValuePbr_; }
    bool IsReadoutPending() const { return readoutPending_; }
    WarningUI* GetWarning() const { return warning_.Peek(*this); }
    // The names the page binds, in binding order.
    static const std::vector<std::string>& BoundNames();

    // ---- screen slots ----
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnMessageBoxResult(const MessageBoxRequest&, int) override {}
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    struct Chart;
    Chart ChartOf(Control* panel);
    // One paint of a chart, step by step.
    struct ChartPaint;
    void BindChart(Control* panel);
    void OnKey(int key);
    void FillReadouts();
    void PlaceButtonColumn(Control* const (&buttons)[4], Label* const (&names)[4], Control* panel);
    static void LoadLines(HTMLViewer* viewer, const std::vector<std::string>& lines);

    ViewPageframeUI* host_ = nullptr;

    Control* bgPanel_ = nullptr;
    Control* perPanel_ = nullptr;
    Control* pbrPanel_ = nullptr;
    Control* perBasePanel_ = nullptr;
    Control* pbrBasePanel_ = nullptr;
    Label* perLabel_ = nullptr;
    Label* pbrLabel_ = nullptr;
    Control* xPanel_ = nullptr;
    Label* xLabel_ = nullptr;
    Control* yPanel_ = nullptr;
    Label* yLabel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Control* perButtons_[4] = {};
    Control* pbrButtons_[4] = {};
    // The band each swatch stands for, written beside it.
    Label* perBandLabels_[4] = {};
    Label* pbrBandLabels_[4] = {};
    Button* dateButtons_[3] = {};
    Button* filterButtons_[3] = {};
    Control* infoButton_ = nullptr;
    HTMLViewer* leftViewers_[2] = {};
    HTMLViewer* rightViewers_[2] = {};

    int periodIndex_ = 0;
    int maWindow_ = 60;
    bool built_ = false;
    float candleCountdown_ = 0;
    float perfCountdown_ = 0;

    bool cursorActive_ = false;
    int cursorIndex_ = -1;
    int cursorX_ = -1;
    int cursorYPer_ = -1;
    int cursorYPbr_ = -1;
    float cursorValuePer_ = 0;
    float cursorValuePbr_ = 0;
    int pointerX_ = 0;
    int pointerY_ = 0;
    bool readoutPending_ = false;

    std::vector<ValuationRow> dailyRows_;
    std::vector<ValuationRow> perBandRows_;
    std::vector<ValuationRow> pbrBandRows_;
    float rowWidth_ = 0;
    float originX_ = 0;
    float perAxisTop_ = 0, perAxisBottom_ = 0;
    float pbrAxisTop_ = 0, pbrAxisBottom_ = 0;
    std::vector<AxisLabel> perAxisLabels_;
    std::vector<AxisLabel> pbrAxisLabels_;
    std::vector<Color> perColors_;
    std::vector<Color> pbrColors_;

    ChildUISlot<WarningUI> warning_;
};
