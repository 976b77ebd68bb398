#pragma once
#include "Vexo/base/color.h"
#include "source/frame/chartcursor.h"
#include "source/frame/scalableviewui.h"
#include "source/net/kbar.h"
#include "source/realtime/axislabel.h"

#include <cstdint>
#include <string>
#include <vector>

class AnalyseKUI;
class BitButton;
class Button;
class Control;
class HTMLViewer;
class Image;
struct ShapeRect;
class Label;
class ListBox;

// The market page of one instrument of the current session: the main index
// (kind 0), the second index (1), the day-session index futures (2) or the
// night-session index futures (3) as a zoomable minute chart with a volume
// strip and the list of the minutes' trades, beside an embedded candlestick
// screen of the same instrument.
//
// The minutes come from the index or futures feed's rows with the latest
// quote merged in; the 3- and 5-minute lines from the data service's minute
// histories; the running average from the minutes themselves. A dirty frame
// reads only the index rows that arrived since the last one (a replaced day
// is read again whole) and folds the minutes again. The market page frame
// makes four of these, one per kind. Main thread only.
class MarketBigKUI : public ScalableViewUI {
public:
    // One row of the day as received, or one minute of the chart.
    struct MarketMinute {
        std::string dateTime;  // raw: "YYYY/MM/DD hh:mm:ss"; minutes: "YYYYMMDD"
        std::string time;      // raw: "hh:mm:ss"; minutes: "hh:mm"
        int seconds = 0;       // minutes: from the session start, whole minutes
        float open = 0;
        float close = 0;
        float high = 0;
        float low = 0;
        double cumulative = 0;   // the day's traded total at this row
        double minuteVolume = 0; // minutes: cumulative less the previous minute's
        int volume = 0;
        int count = 0;           // minutes: rows merged
        float priceSum = 0;      // minutes: sum of the merged rows' closes
        float average = 0;
        int64_t stamp = 0;       // raw: the row's Taiwan time in seconds
        int hour = 0;            // raw: the hour as the row states it
        bool listed = false;     // raw: has its cells in the match list
    };
    // One point of an overlay line.
    struct SeriesPoint {
        KBar bar;
        float value = 0;
        int seconds = 0;
        float change = 0;
    };
    // A price level drawn across the chart ("VP", "H2", "H1", "L1", "L2").
    struct LevelMark {
        std::string label;
        float price = 0;
        std::string priceText;
        uint32_t color = 0;  // RGBA8, red in the low byte
    };

    enum { kSeries3 = 0, kSeries5 = 1, kSeriesAverage = 2, kSeriesCount = 3 };
    static constexpr int kLevelMarks = 5;
    static constexpr float kHistoryPeriod = 60.0f;

    explicit MarketBigKUI(int kind);
    ~MarketBigKUI() override;

    const char* GetClassName() const override { return "MarketBigKUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "marketbigkui.xml"; }

    // The instrument and session of the kind; the shared candle lists and
    // minute histories are emptied so both charts load afresh; the day is
    // loaded and the symbol handed to the embedded screen.
    void SetKind(int kind);
    void ClearData();
    // The raw rows and the trade list from the feed object.
    void LoadToday();
    // The latest quote merged into the raw rows; reference and limits.
    void UpdateLive();
    // Minutes and overlay lines from the raw rows and the histories.
    void BuildSeries();
    void Reload();

    // The point of a series at these seconds, else the last one before them;
    // null when none.
    const SeriesPoint* FindSeriesPoint(int series, int seconds) const;
    const MarketMinute* FindMinuteRecord(int seconds) const;

    // Read by the page frame, tests and benchmarks.
    int GetKind() const { return kind_; }
    const std::string& GetSymbol() const { return symbol_; }
    const std::string& GetQuoteTopic() const { return quoteTopic_; }
    const std::string& GetKBarTopic() const { return kbarTopic_; }
    const std::string& GetQuoteId() const { return quoteId_; }
    const std::string& GetKBarId() const { return kbarId_; }
    int GetSessionSeconds() const { return sessionSeconds_; }
    const std::vector<MarketMinute>& GetRawRecords() const { return raw_; }
    const std::vector<MarketMinute>& GetMinutes() const { return minutes_; }
    const std::vector<SeriesPoint>& GetSeries(int series) const { return series_[series < 0 || series >= kSeriesCount ? 0 : series]; }
    const std::vector<AxisLabel>& GetPriceLabels() const { return priceLabels_; }
    const std::vector<AxisLabel>& GetHourLabels() const { return hourLabels_; }
    const LevelMark& GetLevelMark(int i) const { return marks_[i < 0 || i >= kLevelMarks ? 0 : i]; }
    double GetReferencePrice() const { return reference_; }
    // The time of the feed's last trade ("YYYYMMDDhhmmss"); empty before the first.
    const std::string& GetLastTrade() const { return lastTrade_; }
    double GetLimitUp() const { return limitUp_; }
    double GetLimitDown() const { return limitDown_; }
    double GetDayOpen() const { return dayOpen_; }
    double GetPriceTop() const { return priceTop_; }
    double GetPriceBottom() const { return priceBottom_; }
    double GetLargestMinuteVolume() const { return largestVolume_; }
    int GetHighest() const { return highest_; }
    int GetLowest() const { return lowest_; }
    bool IsDirty() const { return dirty_; }
    float GetCountdown(int which) const { return countdowns_[which < 0 || which > 2 ? 0 : which]; }
    float GetBlinkPhase() const { return blinkPhase_; }
    int GetCursorX() const { return cursorX_; }
    int GetCursorY() const { return cursorY_; }
    AnalyseKUI* GetEmbeddedScreen() const { return embedded_; }
    ListBox* GetMatchList() const { return matchList_; }
    Control* GetRealTimePanel() const { return realTimePanel_; }

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;
    // The layout applied again for the window's size: the list's type too.
    void OnSize(int width, int height) override;
    int GetViewportWidth() override;
    void Redraw() override;
    static constexpr int32_t kSmallestMatchFont = 9;
    int GetMinVisible() override { return 30; }
    int GetMaxVisible() override { return sessionSeconds_ / 60; }
    int GetItemCount() override { return sessionSeconds_ / 60; }

    // Legend rows: the overlay lines, then the level marks; a line or a
    // level is drawn only while its row is checked.
    static constexpr int kLegendRows = kSeriesCount + kLevelMarks;
    bool IsLegendChecked(int row) const { return row >= 0 && row < kLegendRows && legendChecked_[row]; }
    void SetLegendChecked(int row, bool checked);

    // The read-out, the level marks and the legend for the cursor minute
    // (the locked one, else the last).
    void UpdateCursorInfo();
    // The cursor minute from the pointer's x, then UpdateCursorInfo.
    void FindCursorRecord();
    bool IsLocked() const;
    int GetCursorIndex() const { return cursorIndex_; }
    int GetHighLowMode() const { return highLowMode_; }
    const std::string& GetLegendText(int row) const { return legendText_[row < 0 || row >= kLegendRows ? 0 : row]; }

    // Control callbacks.
    // Advances the high/low mode, then shows it on the button.
    void OnHighLowClick(Control* sender);
    void OnLegendMouseUp(Control* sender, int button, int x, int y);
    bool DrawLegendItem(Control* sender, int item, const ShapeRect& rect);
    void PaintChart(Control* sender);
    void PaintVolume(Control* sender);

    // x of a minute in the chart panel's pixels.
    float MinuteX(int seconds) const;
    // y of a price in the chart panel's pixels; 0 on a flat scale.
    float PriceY(double price) const;

private:
    enum { kCandlesCountdown = 0, kHistory3Countdown = 1, kHistory5Countdown = 2 };

    void LoadIndexRows();
    void LoadFuturesBars();
    // Lists the records from raw_[first] on, newest first, in front of the
    // cells already listed for the older ones.
    void ListRecords(size_t first);
    // The trades' list where the window's scale left a column narrower than
    // its widest text (two-decimal prices and turnovers in a 1280-pixel
    // window): its type a size smaller at a time until every text fits its
    // column, down to kSmallestMatchFont; a wider window gets the layout's
    // size back. Run when the list's rows or its size change.
    void FitMatchList();
    // Takes back what the last UpdateLive did to raw_ and the match list,
    // so that the feed's next rows continue the rows read so far.
    void UndoLive();
    void ForgetRowsRead();
    void BuildHourLabels();
    void BuildOverlay(int series, int period, int64_t sessionStart);
    void SetLimits();
    void ShowHighLowMode();
    void PaintPriceLine(Control* panel);
    void PaintShine(Control* panel);
    void PaintOverlays(Control* panel);
    void PaintDayExtreme(Control* panel, const MarketMinute& minute, bool high);
    // A level's tag on the price column: the mark and the tag's top in window pixels.
    struct LevelTag {
        int mark;
        int top;
    };
    std::vector<LevelTag> PlaceLevelTags(const Control* panel) const;
    void PaintLevels(Control* panel, const std::vector<LevelTag>& tags);
    void PaintCursor(Control* panel);
    // The price text of string-table text 9.
    static std::string PriceText(double price);

    int kind_ = 0;
    std::string symbol_;
    std::string quoteTopic_;
    std::string quoteId_;
    std::string kbarTopic_;
    std::string kbarId_;
    int sessionSeconds_ = 16200;
    int startHour_ = 9;
    int startMinute_ = 0;
    int endHour_ = 13;
    int endMinute_ = 30;
    std::vector<MarketMinute> raw_;
    // The index rows read into raw_: how many, and the first and the last of
    // them, to tell further rows of the same day from a replaced day.
    size_t rowsRead_ = 0;
    std::string firstRowRead_;
    std::string lastRowRead_;
    // What the live quote did on top of the rows: a record appended (with
    // its cells), or the last record changed (kept here as it was).
    bool liveAppended_ = false;
    size_t staleLiveCells_ = 0;  // cells of a live minute taken back, still listed
    bool liveChanged_ = false;
    MarketMinute liveOriginal_;
    std::vector<std::string> liveOriginalCells_;
    // The parsed minute histories, kept while their text is unchanged.
    std::string overlayText_[kSeriesCount];
    std::vector<KBar> overlayBars_[kSeriesCount];
    std::vector<MarketMinute> minutes_;
    std::vector<SeriesPoint> series_[kSeriesCount];
    double reference_ = 0;
    std::string lastTrade_;
    double limitUp_ = 0;
    double limitDown_ = 0;
    double dayOpen_ = 0;
    double dayHigh_ = 0;
    double dayLow_ = 0;
    double cumulativeTotal_ = 0;
    double priceTop_ = 0;
    double priceBottom_ = 0;
    double largestVolume_ = 0;
    int highest_ = 0;
    int lowest_ = 0;
    std::string priceFormat_;
    std::vector<AxisLabel> priceLabels_;
    // The scale's own labels lead the price labels; the day's open follows.
    size_t tickLabels_ = 0;
    std::vector<AxisLabel> hourLabels_;
    bool dirty_ = false;
    float countdowns_[3] = {0, 0, 0};
    LevelMark marks_[kLevelMarks];
    int cursorX_ = -1;
    int cursorY_ = -1;
    float blinkPhase_ = 0;
    bool legendChecked_[kLegendRows] = {true, true, true, true, true, true, true, true};
    std::string legendText_[kLegendRows];
    Color legendColor_[kLegendRows];
    Image* legendIcon_[kLegendRows] = {};
    // The lock button's click only hides it: the read-out keeps the row.
    ChartCursor cursor_{ChartCursor::kLockButton, [this] { FindCursorRecord(); }, [this] { UpdateCursorInfo(); }};
    int cursorIndex_ = 0;
    int highLowMode_ = 2;

    Control* bgPanel_ = nullptr;
    Control* leftBasePanel_ = nullptr;
    Control* leftPanel_ = nullptr;
    Control* rightBasePanel_ = nullptr;
    Control* rightPanel_ = nullptr;
    Control* realTimePanel_ = nullptr;
    Control* volumePanel_ = nullptr;
    Button* lockButton_ = nullptr;
    HTMLViewer* description_ = nullptr;
    ListBox* matchList_ = nullptr;
    // The match list's type size as the layout (fitted to the window) gave
    // it, and the size the last fit left; taken again when the list's size is
    // no longer the one left, as after the layout is fitted to a new size.
    int32_t matchFontLayout_ = 0;
    int32_t matchFontFitted_ = 0;
    ListBox* legend_ = nullptr;
    BitButton* highLowButton_ = nullptr;
    Control* xPanel_ = nullptr;
    Control* yPanel_ = nullptr;
    Control* shinePanel_ = nullptr;
    Control* shineCenterPanel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* markLabel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* yLabel_ = nullptr;
    Label* noDataLabel_ = nullptr;
    BitButton* checkButton_ = nullptr;
    AnalyseKUI* embedded_ = nullptr;
};
