#pragma once
#include "source/frame/customui.h"
#include "source/market/klinebar.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class HTMLViewer;
class Label;
class StockInfo;
struct ColoredVertex;

// A compact one-day chart cell of the chart wall: the stock's intraday line
// since 09:00 with its name, coloured price and volume above it. The line is
// red above and green below the reference price, which is always the middle
// of the chart, with a shade between the line and the reference that fades
// towards the reference.
//
// The wall makes the cell, calls SetStock (it keeps owning the StockInfo),
// opens, sizes and places it. The cell subscribes the stock's quotes by
// itself, then asks the data service for the day's minute bars about 0.1 s
// later and every 30 s while the market is open; the bars come back through
// the stock feed (event 50) and are rebuilt in the next frame. The index and
// futures cells derive from it. Main thread only.
class ViewChartUI : public CustomUI {
public:
    static constexpr float kFirstRequestDelay = 0.1f;
    static constexpr float kRequestPeriod = 30.0f;

    ViewChartUI();
    ~ViewChartUI() override;

    const char* GetClassName() const override { return "ViewChartUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewchartui.xml"; }

    // The stock shown, not owned; the next frames subscribe and request.
    void SetStock(StockInfo* stock);
    StockInfo* GetStock() const { return stock_; }

    // Build, then the price range when there are bars.
    void RebuildChart();
    // The name, price and volume texts of the stock.
    void RefreshLabels();

    // Refills the bars from the cell's feed; a build that finds nothing to
    // read leaves the bars it had.
    virtual void Build();
    // The price range about the reference price (stock cells only).
    virtual void ComputeRange();
    // Paints the chart into the panel's rectangle (the after-paint hook of
    // "ChartPanel").
    virtual void Draw(Control* panel);

    // Read by tests and benchmarks.
    const std::vector<KLineBar>& GetBars() const { return bars_; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    const std::string& GetFeedName() const { return feedName_; }
    float GetRequestCountdown() const { return requestCountdown_; }
    bool IsRebuildPending() const { return rebuildPending_; }
    bool HasBars() const { return hasBars_; }
    // The hour lines (hour, x from the panel's left) across a width.
    virtual std::vector<std::pair<int, float>> HourLines(float width) const;

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

protected:
    // The seconds across the chart's width.
    virtual int TimeScale() const;
    // The middle of the scale.
    virtual double ReferencePrice() const;
    // "NameViewer": "<b>", the layout's Hint format of (name, colour, value,
    // colour, change), "</b>". A Hint that is not a format of five texts
    // shows the plain name.
    void ShowNameLine(const std::string& name, const std::string& colorText, const std::string& value,
                      const std::string& change);
    void SetVolumeCaption(const std::string& text);

    Control* bgPanel_ = nullptr;
    Control* chartPanel_ = nullptr;
    Label* volumeLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    HTMLViewer* nameViewer_ = nullptr;
    std::string feedName_;
    float requestCountdown_ = 0.0f;
    bool hasBars_ = false;
    bool rebuildPending_ = false;
    std::vector<KLineBar> bars_;
    float priceTop_ = 0.0f;
    float priceBottom_ = 0.0f;
    StockInfo* stock_ = nullptr;

private:
    // Reused between frames so a paint allocates nothing once warm.
    std::vector<ColoredVertex> segments_;
    std::vector<ColoredVertex> fill_;
};
