#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/childuislot.h"
#include "source/frame/scalableviewui.h"
#include "source/frame/screendrawing.h"
#include "source/market/klinebar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class BitPanel;
class Button;
class CheckBox;
class Control;
class FivePriceViewUI;
class HTMLViewer;
class Label;
class PanelExpander;
class ScrollBar;
class ViewPageframeUI;

// The candlestick analysis screen of one instrument (a stock, one of the
// two market indexes or one of the two index-futures sessions): a row of
// K-line bars in nine periods (1, 3, 5, 15, 30 and 60 minutes, day, week,
// month) with overlay check boxes, thirteen indicator buttons, a cursor that
// a double click locks, and optionally the five-level order book beside the
// chart. The page frame makes two, with and without the order book; the
// bond, disposal and warrant K-line screens derive from it.
//
// Bars come from the data service's lists (candles, corporate, indicator,
// punish and calendar rows, the minute K-bar texts) and the instrument's
// live quote; a list whose symbol is not this screen's code is never built
// from, so a late reply for the previous stock is not drawn as this one's.
// The selected indicator and the overlay states are process-wide: every
// K-line screen shares them and they outlive screens and stock changes.
//
// Layout "analysekui.xml". Main thread only.
class AnalyseKUI : public ScalableViewUI {
public:
    static constexpr int kPeriods = 9;
    static constexpr int kIndicators = 13;
    // The size the overlay boxes' captions grow back to when fitting to a
    // small window made them smaller and their row has room.
    static constexpr int kReadableOverlayCaption = 11;
    static constexpr int kOverlays = 13;
    static constexpr int kMinuteIntervals[6] = {1, 3, 5, 15, 30, 60};
    enum Period { kPeriodDay = 6, kPeriodWeek = 7, kPeriodMonth = 8 };
    enum DataTimer { kTimerCandles, kTimerIndicator, kTimerWeekly, kTimerMonthly, kTimerCorporate, kTimerCalendar,
                     kDataTimers };
    static constexpr int kRequestCount = 999;
    static constexpr float kSoon = 0.01f;

    // A labelled span of bars drawn over the main chart; colour packed with
    // red in the lowest byte and alpha in the highest.
    struct SpanMarker {
        std::string label;
        std::string firstKey;
        std::string lastKey;
        uint32_t color = 0;
    };
    // Takes the keys of bars first and last as the span's ends. A span is
    // drawn over the keys between its ends, so with bars out of date order
    // an end key before the start key covers nothing: false then, and the
    // span is left as it was.
    static bool SpanOverBars(const std::vector<KLineBar>& bars, int first, int last, SpanMarker& span);

    // A horizontal level of the main chart's price grid; position 0 (top)
    // to 1 (bottom) of the chart area.
    struct PriceLevel {
        std::string text;
        float position = 0;
    };

    AnalyseKUI(ViewPageframeUI* frame, bool withFivePrice);
    ~AnalyseKUI() override;

    const char* GetClassName() const override { return "AnalyseKUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysekui.xml"; }

    // Selects an instrument: kind, display code and session from the code,
    // timers restarted, the current period selected again.
    void SetStock(const std::string& code);
    // Click of a function button: it becomes the process-wide indicator.
    void HighlightButton(Control* button);

    // The process-wide chart state.
    static int GetSelectedIndicator();
    static void SetSelectedIndicator(int indicator);
    static bool GetOverlayState(int index);
    static void SetOverlayState(int index, bool checked);

    // Whether the two date-time keys (year, month, day, hour, minute and
    // second with one-character separators) fall on one trading day; for a
    // session past midnight a time before the session start belongs to the
    // day before.
    bool SameTradingDay(const std::string& a, const std::string& b) const;
    bool IsInSession() const;
    bool IsPlainStock() const { return !isIndex_ && !isFutures_; }

    // Accessors.
    const std::string& GetCode() const { return code_; }
    const std::string& GetDisplayCode() const { return displayCode_; }
    int GetPeriod() const { return period_; }
    bool IsIndex() const { return isIndex_; }
    bool IsFutures() const { return isFutures_; }
    bool IsDailyOnly() const { return dailyOnly_; }
    int GetVolumeDivisor() const { return volumeDivisor_; }
    int GetSessionStart() const { return startHour_ * 100 + startMinute_; }
    int GetSessionEnd() const { return endHour_ * 100 + endMinute_; }
    const std::vector<KLineBar>& GetBars() const { return bars_; }
    std::vector<KLineBar>& GetBars() { return bars_; }
    std::vector<SpanMarker>& GetSpanMarkers() { return markers_; }
    const std::vector<int>& GetOfferedOverlays() const { return offeredOverlays_; }
    std::vector<int> GetOfferedIndicators() const;
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }
    float GetDataTimer(int timer) const { return dataTimers_[timer]; }
    void SetDataTimer(int timer, float seconds) { dataTimers_[timer] = seconds; }
    float GetMinuteTimer(int index) const { return minuteTimers_[index]; }
    void SetMinuteTimer(int index, float seconds) { minuteTimers_[index] = seconds; }
    bool IsCursorShown() const { return cursorShown_; }
    int GetCursorBar() const { return cursorBar_; }
    int GetCursorBarX() const { return cursorBarX_; }
    int GetCursorLineY() const { return cursorLineY_; }
    void SetCursorPoint(int x, int y) { cursorX_ = x, cursorY_ = y; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    const std::vector<PriceLevel>& GetPriceLevels() const { return priceLevels_; }
    int GetHighestBar() const { return highestBar_; }
    int GetLowestBar() const { return lowestBar_; }
    // Header height of a panel: half the grid label and its caption viewer.
    int GetHeaderHeight(int viewer) const;
    // Centre of bar i from the chart panel's left edge.
    float BarX(int i) const { return (static_cast<float>(i) + 0.5f) * itemWidth_ + scrollOffset_; }
    // Whether bar i shows in a panel of the width.
    bool IsBarVisible(int i, float width) const;
    Button* GetPeriodButton(int period) const;
    Button* GetFunctionButton(int index) const;
    CheckBox* GetOverlayBox(int index) const;
    FivePriceViewUI* PeekFivePrice() const;
    // The names the screen binds, for the layout check.
    static const std::vector<std::string>& BoundNames();

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

    // Chart slots.
    int GetViewportWidth() override;
    void Redraw() override;
    int GetMinVisible() override { return 30; }
    int GetMaxVisible() override { return 540; }
    int GetItemCount() override { return static_cast<int>(bars_.size()); }
    bool IsRightAligned() override { return true; }

    // K-line slots; subclasses keep these contracts.
    // Rebuilds the bars of the current period and redraws.
    virtual void Rebuild();
    // Periods 0 to 5; true when the bars are current.
    virtual bool BuildMinuteBars();
    virtual bool BuildDailyBars();
    virtual bool BuildWeeklyBars();
    virtual bool BuildMonthlyBars();
    // Applies the instrument's live quote to the newest bar.
    virtual void UpdateLastBar();
    // Extends or opens the minute bar of a trade (the second is unused).
    virtual void AddLiveBar(int interval, const std::string& dateText, int hour, int minute, int second,
                            float price, int dayVolume);
    virtual void UpdatePeriodButtons();
    // The bar under the cursor point, shown with the cursor.
    virtual void HitTestBar();
    // bar, previous: indexes or -1. The caption viewers' texts.
    virtual void UpdateIndicatorCaptions(int bar, int previous);
    virtual void LayoutIndicatorButtons();
    // Grows the overlay boxes' captions towards a readable size while their
    // row fits its panel (gap: the row's margin, half: the space between
    // boxes).
    void FitOverlayCaptions(int gap, int half);
    // The space between the overlay boxes: half, or less where the row is
    // wider than its panel.
    int OverlaySpacing(int gap, int half);
    // Whether the box lies wholly inside the check panel with the row
    // scrolled by scroll: only those are painted and take taps.
    bool IsOverlayBoxInRow(const CheckBox& box, int scroll) const;
    virtual void UpdateCursorInfo();
    virtual bool IsOverlayChecked(int index) const;
    virtual void SaveOverlays(bool save);
    virtual float GetMainChartShare() const { return 0.67f; }
    virtual void SelectPeriod(Control* button);
    virtual void DrawIndicatorPanel(Control* target);
    virtual void DrawMainChart(Control* target);
    // Paints a caption viewer over a chart panel's top, as tall as its text.
    void PaintCaption(HTMLViewer* caption, int top);
    // Gives the main chart's caption the width its laid-out place has, or
    // more, grown to the left up to the chart's left edge, so that the bar's
    // prices take one line: fonts that come out wider for their place than in
    // the layout (a small window) would break the close's change mid-figure.
    void FitCaptionToPrices(HTMLViewer* viewer, const std::string& prices);
    // Fills the bars of the span's dates over the rectangle {left, top,
    // right, bottom} (absolute pixels), with its label when asked.
    virtual void DrawEventSpan(const SpanMarker& span, const int rect[4], bool withLabel);

    // Widget callbacks.
    void OnMouseMove(Control* panel, int x, int y);
    void OnMouseDoubleClick(Control* panel, int button, int x, int y);
    void OnCheckPress(Control* panel, int button, int x, int y);
    void OnCheckMove(Control* panel, int x, int y);
    void OnCheckRelease(Control* panel, int button, int x, int y);
    void PaintCheckPanel(Control* panel);

protected:
    // The instrument's newest quote, read from its feed.
    struct LiveQuote {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        float price = 0, open = 0, high = 0, low = 0;
        int volume = 0;
        double amount = 0;
    };
    virtual bool ReadLiveQuote(LiveQuote& quote) const;
    // Whether the period's candle list holds this code's rows.
    bool CandlesHeld(int candlePeriod) const;
    void BuildPeriodBars(int candlePeriod, int kind);
    // A bar of a date key of at least eight characters ("YYYYMMDD"): its
    // label, date texts and axis mark against the previous bar's year and
    // month, which it updates (monthly bars mark only a new year).
    KLineBar DatedBar(const std::string& key, bool monthly, int& previousYear, int& previousMonth) const;
    // Replaces the expander with a new one over "TopPanel", folded, so the
    // controls below move up by its height; columnOnly collects only the
    // controls within the panel's column.
    void FoldTopPanel(std::unique_ptr<PanelExpander>& expander, bool columnOnly);
    void AppendLiveDayBar(const LiveQuote& quote, const std::string& dateText);
    void AttachCalendarTags();
    void OnKeyDown(int key, bool* handled);
    void ShowCursorPrice(float price);
    std::string PriceText(float price) const;
    void RunDataTimers(float dt);
    void RunMinuteTimer(float dt);
    // The price range, highest and lowest bars and grid of the bars in view.
    void ComputePriceRange();
    std::string AxisPriceText(float price) const;
    void DrawHighLowAndDates(Control* panel, float chartTop, float chartHeight);
    // Where the highest (high) or lowest bar's price box lies on the chart
    // panel; false when that bar is out of view or there is no box.
    bool HighLowBox(bool high, Control* panel, float chartTop, float chartHeight, ShapeRect& box) const;
    void DrawCursor(Control* panel, float chartTop, float chartHeight);
    // The indicator caption's line for the selected indicator; r is the
    // reference bar of the arrows.
    std::string IndicatorCaptionLine(const KLineBar& bar, const KLineBar& r) const;
    // The indicator panel's value ranges over the bars in view.
    void ComputeIndicatorRanges();
    // One drawer of the indicator panel (the selected index).
    void DrawIndicator(Control* panel, int index);
    // One paint of the indicator panel and its drawers.
    struct IndicatorPaint;
    // One paint of the main chart and its steps.
    struct MainChartPaint;
    // Overlay 12: each bar's tag stack, alternating above and below.
    void DrawEventTags(Control* panel, int headerHeight);
    // One paint of the event tags, placed first, then drawn kind by kind.
    struct TagPaint;

    Control* bgPanel_ = nullptr;
    Control* mousePanel_ = nullptr;
    Control* chartPanel_ = nullptr;
    Control* volumePanel_ = nullptr;
    BitPanel* trianglePanel_ = nullptr;
    BitPanel* dotPanel_ = nullptr;
    Control* separatorPanel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* markLabel_ = nullptr;
    Control* xPanel_ = nullptr;
    Control* yPanel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* yLabel_ = nullptr;
    Control* filterPanel_ = nullptr;
    Control* funcPanel_ = nullptr;
    Control* checkPanel_ = nullptr;
    Button* funcButtons_[kIndicators] = {};
    Control* topPanel_ = nullptr;
    Control* fivePricePanel_ = nullptr;
    Button* periodButtons_[kPeriods] = {};
    HTMLViewer* captionViewers_[2] = {};
    RefPtr<ScrollBar> overlayBar_;
    CheckBox* overlayBoxes_[kOverlays] = {};
    std::vector<int> offeredOverlays_;
    std::string code_;
    int startHour_ = 9, startMinute_ = 0, endHour_ = 13, endMinute_ = 30;
    bool isIndex_ = false;
    bool isFutures_ = false;
    bool withFivePrice_ = false;
    bool dailyOnly_ = false;
    int volumeDivisor_ = 1;
    std::string displayCode_;
    float minuteTimers_[6] = {};
    std::vector<KLineBar> bars_;
    std::vector<SpanMarker> markers_;
    bool dirty_ = false;
    int cursorX_ = 0, cursorY_ = 0;
    int cursorBarX_ = 0;
    int cursorLineY_ = 0;
    bool cursorShown_ = false;
    int cursorBar_ = -1;
    float priceTop_ = 0;
    float priceBottom_ = 0;
    std::vector<PriceLevel> priceLevels_;
    std::unordered_map<std::string, std::pair<int, int>> tagExtents_;
    // Event tag boxes, one picture a size.
    RoundRectMasks tagBoxes_;
    static constexpr float kTagFillAlpha = 0.75f;
public:
    // The scales of the indicator panel, written by Redraw.
    struct IndicatorRanges {
        int64_t volumeMax = 0;
        double amountMax = 0;
        int seriesLimit[4] = {};  // series values 0 to 3: top; the bottom is -top
        int indicatorLimit = 0;
        float macdLimit = 0;
        float kdTop = 100, kdBottom = 0;
        float dmiTop = 0;
        float biasLimit = 1;
        float atrTop = 0, atrBottom = 0;
    };
    const IndicatorRanges& GetIndicatorRanges() const { return ranges_; }

protected:
    IndicatorRanges ranges_;
    int highestBar_ = -1;
    int lowestBar_ = -1;
    // The highest and lowest bars' price boxes of the frame being drawn, kept
    // clear by the event spans' labels.
    std::vector<ShapeRect> priceBoxes_;
    float dataTimers_[kDataTimers] = {};
    ViewPageframeUI* frame_ = nullptr;
    ChildUISlot<FivePriceViewUI> fivePrice_;
    int period_ = kPeriodDay;
    int dayButtonHome_ = 0;
    // The main chart caption's place as the layout's fit gave it, and as
    // FitCaptionToPrices last set it (a differing place is a new fit).
    int captionHomeLeft_ = 0;
    int captionHomeWidth_ = 0;
    int captionSetLeft_ = 0;
    int captionSetWidth_ = -1;
    int pressX_ = 0;
    int pressY_ = 0;
};
