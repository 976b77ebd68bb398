#pragma once
#include "Vexo/display/shaperect.h"
#include "source/frame/chartcursor.h"
#include "source/frame/childuislot.h"
#include "source/frame/scalableviewui.h"
#include "source/realtime/axislabel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class FivePriceViewUI;
class HTMLViewer;
class Label;
class PanelExpander;
class SchoolRealtimePanelUI;
class ViewPageframeUI;

// The base of every one-day, minute-by-minute price chart of a stock: one
// item per traded minute of the session, a price line (candles when fully
// zoomed in) against the previous close, a volume chart, the price axis,
// hour ticks, the day's extremes, School signals, a halo on the latest
// minute in session and a lockable cross-hair whose minute the embedded
// order book's trade list follows. Subclasses give the class name, the
// layout and their own series through the hooks below. Main thread only.
class CustomRealtimeChartUI : public ScalableViewUI {
public:
    static constexpr int kShortSession = 16200;
    static constexpr int kLongSession = 21600;

    // One minute bar of the day, oldest first.
    struct MinuteRecord {
        std::string time;  // "%d/%02d/%02d %02d:%02d:%02d"
        int seconds = 0;   // from 09:00:00 of the quote date
        float open = 0.0f;
        float close = 0.0f;
        float high = 0.0f;
        float low = 0.0f;
        int cumulativeVolume = 0;
        int volume = 0;
        float averagePrice = 0.0f;
        int signal = -1;  // School signal: -1 none, 0 or 1
    };

    explicit CustomRealtimeChartUI(ViewPageframeUI* pageFrame);
    ~CustomRealtimeChartUI() override;

    // Draws the average-price series as a white line over the chart panel;
    // offered to the subclasses' DrawPriceOverlay.
    void DrawAverageLine(Control* panel);

    const std::vector<MinuteRecord>& GetRecords() const { return records_; }
    const std::vector<AxisLabel>& GetPriceLabels() const { return priceLabels_; }
    const std::vector<AxisLabel>& GetHourTicks() const { return hourTicks_; }
    double GetTopPrice() const { return topPrice_; }
    double GetBottomPrice() const { return bottomPrice_; }
    double GetAutoTop() const { return autoTop_; }
    double GetAutoBottom() const { return autoBottom_; }
    double GetLimitUp() const { return limitUp_; }
    double GetLimitDown() const { return limitDown_; }
    double GetReferencePrice() const { return referencePrice_; }
    int GetVolumeScale() const { return volumeScale_; }
    int GetSessionSeconds() const { return sessionSeconds_; }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetCursorPixelX() const { return cursorPixelX_; }
    int GetCursorPixelY() const { return cursorPixelY_; }
    // The side School signs are drawn at, at the least: the layout's sign
    // label as fitted to the window.
    int GetSignSize() const { return signSize_; }
    int GetHighestIndex() const { return highestIndex_; }
    int GetLowestIndex() const { return lowestIndex_; }
    const std::string& GetStockCode() const { return stockCode_; }
    const std::string& GetPriceFormat() const { return priceFormat_; }
    bool IsNoData() const { return noData_; }
    bool IsReloadPending() const { return reloadPending_; }
    float GetRequestCountdown() const { return requestCountdown_; }
    bool IsLocked() const;
    ViewPageframeUI* GetPageFrame() const { return pageFrame_; }
    FivePriceViewUI* GetFivePrice() const;
    Control* GetChartPanel() const { return chartPanel_; }
    Control* GetVolumePanel() const { return volumePanel_; }
    // A price printed with the chart's price format.
    std::string PriceText(double value) const;
    // x of a record's minute in chart-panel pixels.
    float RecordX(const MinuteRecord& record) const;
    // The session's hours as ticks and its length, from the stock's market.
    void SetSession(bool longSession);

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;
    int GetViewportWidth() override;
    void Redraw() override;
    int GetMinVisible() override { return 30; }
    int GetMaxVisible() override { return sessionSeconds_ / 60; }
    int GetItemCount() override { return sessionSeconds_ / 60; }

    // Intraday slots.
    virtual void Reload();
    virtual void ClearData();
    virtual void LoadData();
    virtual void HitTestCursor();
    virtual void UpdateCursorInfo();
    virtual bool HasFivePrice() { return false; }
    virtual void DrawPriceOverlay(Control* panel) { (void)panel; }
    virtual void DrawReferenceLines(Control* panel) { (void)panel; }
    // The tags of the page's own price levels, for the price-axis column
    // beside the chart: the base lays them out with the axis's figures and
    // boxes, so that none is drawn over another, and paints them.
    struct PriceTag {
        double value = 0.0;
        Color box;
        std::string text;
        Color textColor{0.1f, 0.1f, 0.1f, 1.0f};
    };
    virtual void CollectPriceTags(std::vector<PriceTag>& tags) { (void)tags; }
    // True when the page draws something of its own (a level's tag) over
    // the price label whose rows are [top, bottom) of the window: that axis
    // label is left out rather than peek from under it.
    virtual bool CoversPriceLabel(Control* panel, int top, int bottom)
    {
        (void)panel;
        (void)top;
        (void)bottom;
        return false;
    }
    // Called after the chart's bottom section has been folded or opened
    // (and on every relayout): a page with controls of its own under the
    // section puts them back in place.
    virtual void OnSectionsPlaced() {}
    virtual void ExtendPriceRange(double& low, double& high)
    {
        (void)low;
        (void)high;
    }

    // One row of the price-axis column: an axis figure or a boxed tag, the
    // top it wants (chart-panel pixels) and, once laid out, the top it takes
    // or that it is left out.
    struct ColumnEntry {
        int top = 0;
        bool boxed = false;
        bool shown = true;
    };
    // Lays the column's rows (each rowHeight high) out beside a chart of the
    // height. No row reaches below the chart (the time axis lies under it)
    // or more than half a row above it. Boxes stand in price order (the one
    // wanting the smaller top above; a tie in the order given), each moved
    // only as far as keeps it clear of the others, a crowd spreading about
    // its prices; when the column cannot hold them all, the boxes given last
    // are left out. A figure is left out where a box covers any of it or
    // where it would run into a figure kept before it, the lowest figure
    // being kept first so that the bottom of the range stays named. Rows for
    // which taken (a top) is true hold something of the page's own and are
    // kept clear as well: the boxes keep their order around them.
    static void LayOutPriceColumn(std::vector<ColumnEntry>& entries, int height, int rowHeight,
                                  const std::function<bool(int)>& taken = nullptr);
    // Where the tag of the day's high (over its minute) or low (under it)
    // goes, in chart-panel pixels: clear of the School signs drawn there
    // (panel pixels too) and inside the panel; beside a sign when there is
    // no room over or under it.
    static ShapeRect PlaceMarkTag(int x, int y, int width, int height, bool high,
                                  const std::vector<ShapeRect>& signs, int panelWidth, int panelHeight);

    // Control callbacks.
    void PaintChart(Control* sender);
    void PaintVolume(Control* sender);
    void OnLockClick(Control* sender);
    void OnModeClick(Control* sender);
    void ApplyExpandState();

protected:
    void BuildLimits();
    void ReadSchoolSignals();
    void ApplyMode();
    // y of a price in chart-panel pixels; 0 on a flat range.
    float PriceY(double price, float height) const;
    void PaintMarkLabel(const MinuteRecord& record, bool high, const std::vector<ShapeRect>& signs);
    // The no-data label painted over the whole area, then put back.
    void PaintNoDataOver(const Control* area);
    // The record the read-out describes: the cursor's while locked, else the
    // last; null without records.
    const MinuteRecord* ReadOutRecord() const;
    // The earliest record with the largest volume (above 0) up to the
    // record's minute, or null.
    const MinuteRecord* HeaviestUpTo(const MinuteRecord& record) const;
    // A horizontal price level across the panel (solid or dashed) when it
    // lies within the displayed range; its tag goes in the price-axis
    // column through CollectPriceTags.
    void DrawPriceLevel(Control* panel, double value, const Color& colour, bool dashed);
    // The price-axis column: the axis's figures and boxes and the page's
    // tags, laid out and painted beside the chart panel.
    void PaintPriceColumn(Control* panel);
    // Whether the locked cursor's price box beside the panel shares a row of
    // [top, bottom), or its time box under the panel a column of [left,
    // right) (window pixels); false while the cursor is not locked.
    bool CursorPriceBoxMeets(const Control* panel, int top, int bottom) const;
    bool CursorTimeBoxMeets(const Control* panel, int left, int right) const;
    // One paint of the chart panel, step by step.
    struct ChartPaint;
    // The price range and axis labels of a redraw, step by step.
    struct RangeScan;
    // The cross-hair's pixels and its time and price labels on the record.
    void ShowCursorAt(const MinuteRecord& record);
    // A page's School panel (null: none) over the five-price area: it
    // covers the area, and shows its first section or, with first false,
    // its second with the five-price view fitted below it.
    void CoverFivePriceArea(SchoolRealtimePanelUI* school);
    void SelectSchoolSection(SchoolRealtimePanelUI* school, bool first);

    Control* bgPanel_ = nullptr;
    Control* xPanel_ = nullptr;
    Control* yPanel_ = nullptr;
    Control* chartPanel_ = nullptr;
    Control* shinePanel_ = nullptr;
    Control* shineCenterPanel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* markLabel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* yLabel_ = nullptr;
    Control* volumePanel_ = nullptr;
    Control* fivePricePanel_ = nullptr;
    Label* noDataLabel_ = nullptr;
    HTMLViewer* description_ = nullptr;
    Button* lockButton_ = nullptr;
    Button* modeButton_ = nullptr;
    Button* expandButton_ = nullptr;
    Control* topPanel_ = nullptr;
    Control* bottomPanel_ = nullptr;
    Label* signLabel_ = nullptr;

    ChartCursor cursor_{ChartCursor::kLockButton, [this] { HitTestCursor(); }, [this] { UpdateCursorInfo(); }};
    int cursorPixelX_ = -1;
    int cursorPixelY_ = -1;
    int cursorIndex_ = 0;
    float blinkPhase_ = 0.0f;
    int volumeScale_ = 0;
    double topPrice_ = 0.0;
    double bottomPrice_ = 0.0;
    double limitUp_ = 0.0;
    double limitDown_ = 0.0;
    double autoTop_ = 0.0;
    double autoBottom_ = 0.0;
    double referencePrice_ = 0.0;
    int highestIndex_ = 0;
    int lowestIndex_ = 0;
    int sessionSeconds_ = kShortSession;
    int startHour_ = 9;
    int startMinute_ = 0;
    int endHour_ = 13;
    int endMinute_ = 30;
    std::string stockCode_;
    std::string priceFormat_ = "%.02f";
    std::vector<MinuteRecord> records_;
    bool noData_ = false;
    bool reloadPending_ = false;
    float requestCountdown_ = 0.0f;
    int signSize_ = 0;
    std::unique_ptr<PanelExpander> topExpander_;
    std::unique_ptr<PanelExpander> bottomExpander_;
    std::vector<AxisLabel> priceLabels_;
    std::vector<AxisLabel> hourTicks_;
    ViewPageframeUI* pageFrame_ = nullptr;
    ChildUISlot<FivePriceViewUI> fivePrice_;
};
