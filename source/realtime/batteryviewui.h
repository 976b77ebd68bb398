#pragma once
#include "source/frame/chartcursor.h"
#include "source/frame/customui.h"
#include "source/net/kbar.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class HTMLViewer;
class Label;
class ViewPageframeUI;

// The battery page of a stock: the day in 5-minute bars over three stacked
// panels that share one time scale (the close line with the School's
// battery and code-table figures written where they change, candles with
// 5- and 20-bar averages, and volume), a lockable cursor and two read-outs.
// The bars come from the stock feed's 5-minute K-bar text, which the page
// keeps filled by asking the data service every 60 s while it is shown.
// No zoom or scrolling: the whole session always fills the panels. Main
// thread only.
class BatteryViewUI : public CustomUI {
public:
    // Seconds the time scale spans: a little more than the session, so the
    // 13:30 bar lies just inside the right edge.
    static constexpr int kScaleSeconds = 16260;
    static constexpr int kBarSeconds = 300;
    static constexpr float kRequestPeriod = 60.0f;

    struct BatteryBar {
        std::string key;   // date text + hhmm text, the School figures' time
        std::string time;  // "%d/%02d/%02d %02d:%02d:%02d"
        std::string spare;
        int seconds = 0;   // after 09:00:00 of the quote date
        float open = 0.0f;
        float close = 0.0f;
        float high = 0.0f;
        float low = 0.0f;
        int cumulativeVolume = 0;
        int volume = 0;
        float average5 = 0.0f;   // 0: not defined
        float average20 = 0.0f;  // 0: not defined
        int watch = -1;          // code table + 3 where a figure changed
        int battery = -1;        // battery where a figure changed
    };
    // A price label (position 0..1 down the panel), a volume label (0..1)
    // or an hour tick (pixels from the panel's left).
    struct AxisLabel {
        std::string text;
        float position = 0.0f;
    };

    explicit BatteryViewUI(ViewPageframeUI* pageFrame);
    ~BatteryViewUI() override;

    const char* GetClassName() const override { return "BatteryViewUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "batteryviewui.xml"; }

    // Bars and everything derived from them, from the stock feed's 5-minute
    // text and the School's figures of the stock.
    void Rebuild();
    // Hides the lock button and empties the bars.
    void Clear();
    // The cursor bar from the pointer, then the read-outs.
    void HitTest();
    void UpdateCursor();

    const std::vector<BatteryBar>& GetBars() const { return bars_; }
    const std::vector<AxisLabel>& GetPriceLabels() const { return priceLabels_; }
    const std::vector<AxisLabel>& GetVolumeLabels() const { return volumeLabels_; }
    const std::vector<AxisLabel>& GetHourTicks() const { return hourTicks_; }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetVolumeScale() const { return volumeScale_; }
    float GetTopPrice() const { return topPrice_; }
    float GetBottomPrice() const { return bottomPrice_; }
    int GetHighestIndex() const { return highestIndex_; }
    int GetLowestIndex() const { return lowestIndex_; }
    const std::string& GetPriceFormat() const { return priceFormat_; }
    float GetRequestTimer() const { return requestTimer_; }
    float GetContentWidth() const { return contentWidth_; }
    bool IsLocked() const;
    // x of a bar in the main and candle panels' pixels.
    float BarX(const BatteryBar& bar) const;
    Control* GetMainPanel() const { return mainPanel_; }
    Control* GetCandlePanel() const { return candlePanel_; }
    Control* GetVolumePanel() const { return volumePanel_; }
    Label* GetNoDataLabel() const { return noDataLabel_; }
    HTMLViewer* GetDescription() const { return description_; }
    HTMLViewer* GetCandleInfo() const { return candleInfo_; }
    Button* GetLockButton() const { return lockButton_; }

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override {}
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;

    // Control callbacks.
    void PaintMain(Control* sender);
    void PaintCandles(Control* sender);
    void PaintVolume(Control* sender);
    void OnPanelDoubleClick(Control* sender, int button, int x, int y);
    void OnPanelMouseMove(Control* sender, int x, int y);
    void OnLockClick(Control* sender);

private:
    void ComputeScales();
    // y of a price in a panel of height h; a flat range sits at mid-height.
    float PriceY(float price, float h) const;
    // Ticks and the label grid every panel shows, with or without bars.
    void PaintGrid(Control* panel, const std::vector<AxisLabel>& labels);
    void PaintMarkLabel(Control* panel, const BatteryBar& bar, bool high);
    void PaintCursor(Control* panel, bool volumeMode);
    bool IsPlainStock() const;

    Control* bgPanel_ = nullptr;
    Control* xPanel_ = nullptr;
    Control* yPanel_ = nullptr;
    Control* mainPanel_ = nullptr;
    Control* candlePanel_ = nullptr;
    Control* volumePanel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* markLabel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* yLabel_ = nullptr;
    Label* watchLabel_ = nullptr;
    Label* batteryLabel_ = nullptr;
    Label* noDataLabel_ = nullptr;
    HTMLViewer* description_ = nullptr;
    HTMLViewer* candleInfo_ = nullptr;
    Button* lockButton_ = nullptr;

    float contentWidth_ = 0.0f;
    ChartCursor cursor_{ChartCursor::kLockButton, [this] { HitTest(); }, [this] { UpdateCursor(); }};
    int cursorIndex_ = 0;
    int volumeScale_ = 0;
    float topPrice_ = 0.0f;
    float bottomPrice_ = 0.0f;
    int highestIndex_ = 0;
    int lowestIndex_ = 0;
    std::string priceFormat_ = "%.02f";
    std::vector<BatteryBar> bars_;
    // The 5-minute text as last parsed, and its text.
    std::string kbarsText_;
    std::vector<KBar> kbars_;
    float requestTimer_ = 0.0f;
    std::vector<AxisLabel> priceLabels_;
    std::vector<AxisLabel> volumeLabels_;
    std::vector<AxisLabel> hourTicks_;
    ViewPageframeUI* pageFrame_ = nullptr;
};
