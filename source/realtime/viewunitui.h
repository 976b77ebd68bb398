#pragma once
#include "source/frame/customui.h"
#include "source/market/klinebar.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BitPanel;
class Button;
class Control;
class HTMLViewer;
class Label;
class ListBox;
class ScrollBar;
class StockInfo;

// One cell of the chart wall in its candlestick mode: the exchange index,
// the over-the-counter index, the index future or one stock of the group at
// one of eight intervals (1, 5, 15, 30, 60 minutes, day, week, month), with
// four moving averages, volumes, the funds flow of the 1-minute chart, read-
// outs of the newest bar and the live quote, and delete and search buttons.
//
// The wall calls one set-up (SetIndex, SetFutures or SetStock), opens, sizes
// and places the unit; it keeps its design aspect, so the wall's rows follow
// its height. From then on the unit subscribes the stock feed, asks the data
// service for its interval's bars (handed over into the stock feed, whose
// events 51 to 55 make it rebuild), and merges the live quote into the
// newest day, week or month. Main thread only.
class ViewUnitUI : public CustomUI {
public:
    static constexpr int kIntervals = 8;
    static constexpr int kDailyInterval = 5;
    static constexpr int kStartCount = 60;
    static constexpr int kMinCount = 10;
    static constexpr float kFirstRequestDelay = 0.1f;
    static constexpr float kMinuteRequestPeriod = 60.0f;
    // A failing minute history waits this long before asking again, and
    // doubles the wait up to the last value: a few seconds at most, so the
    // chart is back soon after the services answer again.
    static constexpr float kRetryDelay = 1.0f;
    static constexpr float kMaxRetryDelay = 3.0f;
    // The minutes of intervals 0 to 4.
    static constexpr int kMinutes[5] = {1, 5, 15, 30, 60};

    struct AxisLabel {
        std::string text;
        int y = 0;
    };

    ViewUnitUI();
    ~ViewUnitUI() override;

    const char* GetClassName() const override { return "ViewUnitUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewunitui.xml"; }

    // Set-up, one of them before Open.
    void SetIndex(bool otc);
    void SetFutures();
    void SetStock(StockInfo* stock);

    // The interval (0 to 7); a daily-only stock always takes 5, an index
    // outside the interval list changes nothing.
    void SetType(int interval);
    int GetType() const { return interval_; }
    // The trading day, and the clock within the unit's session.
    bool IsInSession() const;
    // The current interval's builder, then indicators, read-outs and scales.
    void RebuildBars();

    // Bar builders (intervals 0 to 4, 5, 6, 7).
    virtual void BuildMinuteBars();
    virtual void BuildDailyBars();
    virtual void BuildWeeklyBars();
    virtual void BuildMonthlyBars();
    // The live quote into the newest day, week or month.
    void MergeLiveQuote();
    virtual void UpdateReadouts(const KLineBar* last, const KLineBar* previous);
    void UpdateQuoteViewer();
    // The price axis, volume and funds scales of the visible bars.
    virtual void ComputeScales();
    // Wheel steps over a chart panel: fewer bars in, more out.
    void Zoom(int steps);

    // Read by the wall, tests and benchmarks.
    const std::string& GetSymbol() const { return symbol_; }
    const std::string& GetSubscriptionId() const { return subscriptionId_; }
    const std::string& GetIndexFeedId() const { return indexFeedId_; }
    const std::string& GetQuoteKey() const { return quoteKey_; }
    const std::vector<KLineBar>& GetBars() const { return bars_; }
    std::vector<KLineBar>& Bars() { return bars_; }
    int GetVisibleCount() const { return visibleCount_; }
    int GetFirstVisible() const;
    float GetBarWidth() const { return barWidth_; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    int GetVolumeScale() const { return volumeScale_; }
    float GetFundsScale() const { return fundsScale_; }
    const std::vector<AxisLabel>& GetAxisLabels() const { return axisLabels_; }
    float GetCountdown(int interval) const;
    bool IsDirty() const { return dirty_; }
    bool IsDailyOnly() const { return dailyOnly_; }

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

    // The paint hooks of the three chart panels.
    void DrawPrices(Control* panel);
    virtual void DrawVolume(Control* panel);
    void DrawFunds(Control* panel);

private:
    void WireDropList(Button* button, Button* arrow, ListBox* list, std::function<void(int)> pick);
    void ArmCountdowns(float seconds);
    // The feed's K-bar or candle text of the current interval into bars.
    bool ReadKBars(const std::string& text, std::vector<struct KBar>& out) const;
    void BuildCandleBars(int kind);
    bool HandleRequestError(const UIEvent& event, bool rearm);
    bool BarVisible(int i, float slack) const;
    // Whether anything the charts draw can land inside the display.
    bool OnDisplay() const;
    float BarX(int i) const { return (static_cast<float>(i) + 0.5f) * barWidth_; }

    Control* bgPanel_ = nullptr;
    Control* minPanel_ = nullptr;
    ScrollBar* scrollBar_ = nullptr;
    BitPanel* trianglePanel_ = nullptr;
    Control* mainPanels_[7] = {};
    Control* chartPanel_ = nullptr;
    Control* fundsPanel_ = nullptr;
    Control* volumePanel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Button* deleteButton_ = nullptr;
    Button* searchButton_ = nullptr;
    Button* dateTimeButton_ = nullptr;
    Button* dateTimeArrow_ = nullptr;
    ListBox* dateList_ = nullptr;
    Button* typeButton_ = nullptr;
    Button* typeArrow_ = nullptr;
    ListBox* typeList_ = nullptr;
    HTMLViewer* nameViewer_ = nullptr;
    HTMLViewer* realTimeViewer_ = nullptr;
    HTMLViewer* priceViewer_ = nullptr;
    HTMLViewer* fundsViewer_ = nullptr;
    HTMLViewer* volumeViewer_ = nullptr;

    std::string subscriptionId_;
    float countdowns_[kIntervals] = {};
    float retryDelay_ = kRetryDelay;
    int interval_ = 0;
    bool dirty_ = false;
    std::vector<KLineBar> bars_;
    float barWidth_ = 0.0f;
    int visibleCount_ = kStartCount;
    bool keepPosition_ = false;
    float priceTop_ = 0.0f;
    float priceBottom_ = 0.0f;
    int volumeScale_ = 0;
    float fundsScale_ = 100.0f;
    std::string symbol_;
    std::string name_;
    std::string quoteKey_;
    std::string indexFeedId_;
    StockInfo* stock_ = nullptr;
    bool isIndex_ = false;
    bool isFuture_ = false;
    int startHour_ = 9, startMinute_ = 0, endHour_ = 13, endMinute_ = 30;
    bool dailyOnly_ = false;
    int volumeDivisor_ = 1;
    std::vector<AxisLabel> axisLabels_;
    std::string axisFormat_;
    std::vector<struct ColoredVertex> candles_;
    std::vector<struct ColoredVertex> averageLines_;  // kept from frame to frame, as candles_
};
