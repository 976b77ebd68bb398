#pragma once
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/frame/layoutfitting.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Button;
class Control;
class HTMLViewer;
class Label;
class PanelExpander;
class FivePriceViewUI;
class ViewPageframeUI;
struct Color;

// The price-volume page of the stock page frame: for the frame's stock, how
// the volume of the last 1, 3, 5, 10, 20, 60, 120 or 240 trading days spreads
// over prices. The 1-day view shows one bar per price tick of the day beside
// the day's minute line; the longer views rank the prices into ten bands,
// one of which is shown level by level in a detail chart. A volume chart,
// two read-outs, a cross-hair and a five-price child complete the page.
//
// Data: the frame's minute bars and per-tick volumes, the data service's
// minute histories, candles and price-volume sums, and today's match rows
// of the stock feed. Requests go out on period changes only; the levels are
// rebuilt on the next frame after data arrive. Layout "analysepriceui.xml".
// Main thread only.
class AnalysePriceUI : public CustomUI {
public:
    struct PriceLevel {
        float y = 0;          // top of the bar, pixels from the top of ChartPanel
        float length = 0;     // bar length in pixels
        float thickness = 0;  // bar thickness in pixels
        float price = 0;
        int32_t volume = 0;
        float share = 0;      // percent of its list's volume
        uint32_t colour = 0;  // packed RGBA, red in the low byte
    };
    struct PriceBand {
        float high = 0, low = 0;  // both inclusive
        float peakPrice = 0;
        int32_t peakVolume = 0;
        int32_t totalVolume = 0;
        uint32_t colour = 0;
        std::vector<PriceLevel*> levels;  // not owned: entries of the period list
    };
    struct SeriesPoint {
        std::string label;  // "YYYY/MM/DD HH:MM:SS" of a minute, "YYYY/MM/DD" of a day
        float x = 0;        // left edge, fraction of the chart width
        float width = 0;    // fraction of the chart width
        float price = 0;
        int32_t volume = 0;
        float averagePrice = 0;
    };
    struct AxisLabel {
        std::string text;
        float position = 0;  // fraction 0..1 along the axis
    };

    static constexpr int kPeriods = 8;
    static constexpr int kBands = 10;
    static constexpr int kViewButtons = 2;
    // The frame's per-tick table holds this many counters.
    static constexpr int kMaxDayLevels = 1000;
    static constexpr int kCandleRequest = 999;
    // Five-price child modes.
    enum { kModeLadder = 0, kModeDetails = 1, kModeBoth = 2 };

    explicit AnalysePriceUI(ViewPageframeUI* host);
    ~AnalysePriceUI() override;

    const char* GetClassName() const override { return "AnalysePriceUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysepriceui.xml"; }
    // The names the page binds, in binding order (DetailBasePanel last: it is
    // looked up on sizing only).
    static const std::vector<std::string>& BoundNames();

    // ---- periods, views and requests ----
    // A date button's release; another sender leaves the period and lifts
    // every date button.
    void SelectPeriod(Control* button);
    // A view button, or null for the 1-day view's combined mode.
    void SelectView(Control* button);
    int GetPeriodDays() const;
    int GetPeriodIndex() const { return periodIndex_; }
    // The period alone, held to 0..7, without buttons, requests or rebuilds
    // (a page without its layout).
    void SetPeriodIndex(int index) { periodIndex_ = index < 0 ? 0 : index >= kPeriods ? kPeriods - 1 : index; }

    // ---- builders ----
    // The price line of the period, its volume maximum, then the scales and
    // the read-outs.
    void RebuildSeries();
    // The longer period's levels from the stored sums and today's trades,
    // cut into ten bands ranked by volume.
    void BuildPeriodLevels();
    // The 1-day levels from the frame's per-tick table, the axis prices and
    // the price format, then the scales and the read-outs.
    void RebuildDistribution();
    // Level rows, shares and the label lists for the current sizes.
    void LayoutScales();
    // Colours levels by volume rank; the level with the most volume, or null.
    PriceLevel* ColorLevelsByRank(const std::vector<PriceLevel*>& levels) const;
    // The first band holding the price, -1 when none.
    int FindBand(float price) const;
    static Color GetRankColor(int rank);
    std::string FormatPrice(float price) const;

    // ---- pointer, keys and read-outs ----
    void OnChartMouseMove(Control* panel, int x, int y);
    void OnChartDoubleClick(Control* panel, int button, int x, int y);
    void OnBandColumnMouseUp(Control* panel, int button, int x, int y);
    void OnBandItemsMouseMove(Control* panel, int x, int y);
    void HitTestCursor();
    // The 1-day level under a screen point, or null.
    PriceLevel* FindDayLevelAt(int sx, int sy) const;
    void UpdateInfo();
    // Lays the read-out's lines out in its box: a size or a few smaller
    // where a line would wrap or the lines would run below the box (a
    // narrow or low page area), never below three quarters of the laid-out
    // size.
    void LoadReadOut();
    void ClearBands();
    void ClearDayLevels();

    // ---- painting ----
    void PaintChart(Control* panel);
    void PaintVolume(Control* panel);
    void PaintBandItems(Control* panel);
    void DrawTimeLabels(Control* panel);
    void DrawAxisLabels(Control* panel, const std::vector<AxisLabel>& labels);
    void DrawCursor(Control* panel, bool verticalOnly);
    // Panel-relative y of a price on a panel of height h; the middle of the
    // price rows when the axis has no range.
    float PriceToY(float price, float h) const;

    // ---- state for the screen's tests and benchmarks ----
    ViewPageframeUI* GetHost() const { return host_; }
    const std::vector<std::unique_ptr<PriceLevel>>& GetDayLevels() const { return dayLevels_; }
    const std::vector<std::unique_ptr<PriceLevel>>& GetPeriodLevels() const { return periodLevels_; }
    const PriceBand& GetBand(int i) const { return bands_[i]; }
    const std::vector<SeriesPoint>& GetSeries() const { return series_; }
    const std::vector<AxisLabel>& GetPriceLabels() const { return priceLabels_; }
    const std::vector<AxisLabel>& GetVolumeLabels() const { return volumeLabels_; }
    const std::vector<AxisLabel>& GetTimeLabels() const { return timeLabels_; }
    PriceLevel* GetHighlightedLevel() const { return highlightedLevel_; }
    PriceLevel* GetTopLevel() const { return topLevel_; }
    PriceLevel* GetHoveredBandLevel() const { return hoveredBandLevel_; }
    int GetSelectedBand() const { return selectedBand_; }
    int GetLargestBand() const { return largestBand_; }
    float GetAxisTop() const { return axisTop_; }
    float GetAxisBottom() const { return axisBottom_; }
    float GetReferencePrice() const { return referencePrice_; }
    float GetBarThickness() const { return barThickness_; }
    int GetAxisMargin() const { return axisMargin_; }
    int GetVolumeAxisMax() const { return volumeAxisMax_; }
    const std::string& GetPriceFormat() const { return priceFormat_; }
    bool IsRebuildPending() const { return rebuildPending_; }
    bool IsCursorShown() const { return cursorShown_; }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetCursorX() const { return cursorX_; }
    int GetCursorY() const { return cursorY_; }
    float GetChartWidth() const { return chartWidth_; }
    FivePriceViewUI* GetFivePrice() const;
    PanelExpander* GetDetailExpander() const { return detailExpander_.get(); }

    // ---- screen slots ----
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;

private:
    void OnKey(int key);
    void ResetForStock();
    void BuildMinuteSeries();
    void BuildHistorySeries(int interval);
    void BuildCandleSeries();
    // Level indices by price in ten-thousandths.
    using PriceIndex = std::unordered_map<int64_t, std::vector<size_t>>;
    // Adds a trade to the first level of its price, or appends a level.
    void MergeTrade(PriceIndex& index, double price, int volume);
    void CutBands();
    void PlaceFivePrice();
    int MinuteInterval() const;
    bool IsPlain() const;
    std::string TimeKey(const std::string& label) const;

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* chartPanel_ = nullptr;
    Control* volumePanel_ = nullptr;
    Control* groupPanel_ = nullptr;
    Control* groupItemPanel_ = nullptr;
    Control* xPanel_ = nullptr;
    Label* xLabel_ = nullptr;
    Control* yPanel_ = nullptr;
    Label* yLabel_ = nullptr;
    Label* timeLabel_ = nullptr;
    Label* numLabel_ = nullptr;
    Button* dateButtons_[kPeriods] = {};
    HTMLViewer* description_ = nullptr;
    // The read-out's type as the layout's fit gave it, and as last shrunk to
    // keep its lines: a size other than the shrunk one is a new fit.
    ShrunkTypeSize readOutSize_;
    HTMLViewer* groupHTML_ = nullptr;
    Control* fivePricePanel_ = nullptr;
    Button* viewButtons_[kViewButtons] = {};

    int periodIndex_ = 0;
    float axisTop_ = 0, axisBottom_ = 0;
    float referencePrice_ = 0;
    float barThickness_ = 0;
    int axisMargin_ = 0;
    std::vector<std::unique_ptr<PriceLevel>> dayLevels_;
    std::vector<std::unique_ptr<PriceLevel>> periodLevels_;
    PriceBand bands_[kBands];
    PriceLevel* highlightedLevel_ = nullptr;
    PriceLevel* topLevel_ = nullptr;
    PriceLevel* hoveredBandLevel_ = nullptr;
    int selectedBand_ = 0;
    int largestBand_ = 0;
    std::vector<SeriesPoint> series_;
    bool rebuildPending_ = false;
    float chartWidth_ = 0;
    bool cursorShown_ = false;
    int cursorIndex_ = 0;
    int pointerX_ = 0, pointerY_ = 0;
    int cursorX_ = 0, cursorY_ = 0;
    int volumeAxisMax_ = 0;
    std::string priceFormat_;
    std::vector<AxisLabel> priceLabels_, volumeLabels_, timeLabels_;
    std::unique_ptr<PanelExpander> detailExpander_;
    ChildUISlot<FivePriceViewUI> fivePrice_;
};
