#pragma once
#include "Vexo/base/color.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"

#include <string>
#include <vector>

class Control;
class HTMLViewer;
class Label;
class Market1UI;
class Market2UI;

// Page 0 of the market tab: three live mini charts of the trading day, each
// under a one-line header (the exchange index, the over-the-counter index
// and the index futures), beside a sub page (the TAIEX overview in mode 0,
// the futures and chips page in mode 1).
//
// The index charts follow the index feed, the futures chart the futures
// quote and its minute K-bars. Every chart shows the day's line against an
// axis centred on the reference price, red above and green below it, with
// a fill fading towards the reference line. Main thread only: the feed
// clients parse and broadcast on the main thread, so the subscriptions are
// read without locks.
class MarketUI : public CustomUI {
public:
    enum Chart { kTSE = 0, kTWO, kTXF, kCharts };
    static constexpr int kIndexSpan = 16200;    // 09:00 to 13:30
    static constexpr int kFuturesSpan = 18000;  // 08:45 to 13:45
    static constexpr int kAxisRows = 5;

    // One point of a chart: seconds from the chart's start time.
    struct ChartPoint {
        std::string label;  // hour tick text, empty for most points
        int seconds = 0;
        float value = 0;
    };
    // One price grid line, y from the chart panel's top.
    struct AxisRow {
        std::string text;
        int y = 0;
    };
    struct Bounds {
        float top = 0;
        float bottom = 0;
    };

    explicit MarketUI(int mode = 0);
    ~MarketUI() override;

    const char* GetClassName() const override { return "MarketUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "marketui.xml"; }

    // Header and chart of the index whose subscription id is the text;
    // false when it is neither index's id.
    bool RefreshIndex(const std::string& id);
    void BuildIndexSeries(Chart chart);
    void BuildIndexAxis(Chart chart);
    void RefreshFutureQuote();
    void BuildFutureSeries();
    void DrawChart(Control* panel);

    // The index rows of the day ("YYYYMMDDHHMMSS,value,..." with at least six
    // pieces) as chart points from 09:00 of the first good row's date, each
    // labelled by the end of its minute; the closing auction's rows after
    // 13:30 replace the last value, rows from 14:00 on are dropped.
    static void SeriesFromRows(const std::vector<std::string>& rows, std::vector<ChartPoint>& series);
    // Replaces the value of the point at the same seconds, else appends.
    static void UpsertPoint(std::vector<ChartPoint>& series, const ChartPoint& point);
    // The axis centred on the reference from the day's top and bottom: five
    // rows over a panel h pixels high. False (nothing changed) when the
    // reference is 0 or no number.
    static bool BuildAxis(double top, double bottom, double reference, int h, Bounds& bounds,
                          std::vector<AxisRow>& rows);
    // Red above the middle of top and bottom, green below, white on it.
    static Color ColourAgainstMid(float top, float bottom, float value);

    int GetMode() const { return mode_; }
    const std::vector<ChartPoint>& GetSeries(Chart chart) const { return series_[chart]; }
    const std::vector<AxisRow>& GetAxisRows(Chart chart) const { return rows_[chart]; }
    const Bounds& GetBounds(Chart chart) const { return bounds_[chart]; }
    void SetBounds(Chart chart, const Bounds& bounds) { bounds_[chart] = bounds; }
    std::vector<ChartPoint>& EditSeries(Chart chart) { return series_[chart]; }
    std::vector<AxisRow>& EditAxisRows(Chart chart) { return rows_[chart]; }
    const std::string& GetSubscriptionId(int which) const;
    Market1UI* GetMarket1() const;

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;

private:
    void ClearIds();
    void SetHeader(HTMLViewer* viewer, double price, double change, double percent);
    bool InOpeningCall(int hour, int minuteTo) const;

    Control* bgPanel_ = nullptr;
    Control* basePanel_ = nullptr;
    Control* subPanel_ = nullptr;
    HTMLViewer* viewers_[kCharts] = {};
    Control* chartPanels_[kCharts] = {};
    Control* separators_[2] = {};
    Label* markLabel_ = nullptr;
    Label* twseLabel_ = nullptr;
    Label* timeLabel_ = nullptr;

    int mode_ = 0;
    std::string tseId_;
    std::string tseTopic_;
    std::string twoId_;
    std::string twoTopic_;
    std::string txfQuoteId_;
    std::string txfQuoteDestination_;
    std::string txfKBarDestination_;
    std::string txfKBarId_;
    Bounds bounds_[kCharts];
    std::vector<ChartPoint> series_[kCharts];
    std::vector<AxisRow> rows_[kCharts];
    ChildUISlot<Market1UI> market1_;
    ChildUISlot<Market2UI> market2_;
};
