#pragma once
#include "Vexo/base/refcountable.h"
#include "Vexo/display/shaperect.h"
#include "source/frame/chartcursor.h"
#include "source/frame/scalableviewui.h"
#include "source/net/kbar.h"
#include "source/net/schoolstomp.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class HTMLViewer;
class Label;
class ListBox;
class PanelExpander;
class ViewPageframeUI;

// The pool-history page of a stock: on the left the School robots' pool
// events of the stock (picked up or dropped, long and short) grouped by
// date, newest first; on the right a candlestick chart of the stock in
// minute or daily bars on which the events' minutes or days are marked,
// over a volume or corporate-value sub chart, with a lockable cross-hair
// and two read-outs. Robot 1's history comes over HTTP, robot 2's over
// the School feed. Main thread only.
class ReachViewUI : public ScalableViewUI {
public:
    enum Side { kLong = 0, kShort = 1, kBoth = 2 };
    enum ChartMode { kMinute = 0, kDaily = 1 };
    static constexpr int kColumns = 4;
    static constexpr int kSubChartKinds = 4;
    static constexpr float kRefreshPeriod = 60.0f;

    // One bar of the chart.
    struct ReachBar {
        std::string time;  // daily "yyyy/mm/dd"; minute "%d/%02d/%02d %02d:%02d:%02d"
        float open = 0.0f;
        float close = 0.0f;
        float high = 0.0f;
        float low = 0.0f;
        int volume = 0;
        std::array<int, 3> corporate{};  // daily bars only
        int eventKind = -1;              // -1 none, else the event's spread type
        float ma5 = 0.0f;
        float ma10 = 0.0f;
        float ma20 = 0.0f;
    };
    // A tick of an axis: its text and relative position 0..1.
    struct Tick {
        std::string text;
        float position = 0.0f;
    };

    explicit ReachViewUI(ViewPageframeUI* pageFrame);
    ~ReachViewUI() override;

    const char* GetClassName() const override { return "ReachViewUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "reachviewui.xml"; }

    // The button groups act as radio groups; each selection stores the
    // index of the pressed button.
    void SelectRobot(int robot);
    void SelectSide(int side);
    void SelectChartMode(int mode);
    void SelectSubChart(int kind);
    // Hides the cursor and empties the list and its items.
    void ClearItems();
    // The stock's events of the chosen robot and sides, listed, then the bars.
    void ReloadItems();
    // The chart's bars from the daily candles or the 1-minute history, with
    // their averages and event marks.
    void RebuildBars();
    // The cursor bar from the cursor point, then the read-outs.
    void PickCursor();
    void UpdateDescriptions();

    int GetRobot() const { return robot_; }
    int GetSide() const { return side_; }
    int GetChartMode() const { return chartMode_; }
    int GetSubChartKind() const { return subChartKind_; }
    int GetCursorIndex() const { return cursorIndex_; }
    float GetRefreshCountdown() const { return refreshCountdown_; }
    bool IsLocked() const;
    const std::vector<ReachBar>& GetBars() const { return bars_; }
    const std::vector<RefPtr<SchoolStomp::PoolItem>>& GetItems() const { return items_; }
    const std::vector<Tick>& GetPriceTicks() const { return priceTicks_; }
    const std::vector<Tick>& GetVolumeTicks() const { return volumeTicks_; }
    const std::vector<Tick>& GetSubTicks() const { return subTicks_; }
    const std::vector<Tick>& GetTimeLabels() const { return timeLabels_; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    int GetVolumeTop() const { return volumeTop_; }
    int GetSubTop() const { return subTop_; }
    int GetSubBottom() const { return subBottom_; }
    int GetHighestIndex() const { return highestIndex_; }
    int GetLowestIndex() const { return lowestIndex_; }
    const std::string& GetPriceFormat() const { return priceFormat_; }
    int GetSignSize() const { return signSize_; }
    Button* GetRobotButton(int i) const { return i >= 0 && i < 2 ? robotButtons_[static_cast<size_t>(i)] : nullptr; }
    Button* GetSideButton(int i) const { return i >= 0 && i < 3 ? sideButtons_[static_cast<size_t>(i)] : nullptr; }
    Button* GetCandleButton(int i) const { return i >= 0 && i < 2 ? candleButtons_[static_cast<size_t>(i)] : nullptr; }
    Button* GetSubChartButton(int i) const
    {
        return i >= 0 && i < kSubChartKinds ? subChartButtons_[static_cast<size_t>(i)] : nullptr;
    }
    ListBox* GetItemList() const { return itemList_; }
    Control* GetMainPanel() const { return mainPanel_; }
    Control* GetSubPanel() const { return subPanel_; }
    HTMLViewer* GetMainDescription() const { return mainDesc_; }
    HTMLViewer* GetSubDescription() const { return subDesc_; }
    Button* GetLockButton() const { return lockButton_; }
    // x of bar i's centre from the chart panels' left edge.
    float BarCentre(int i) const;
    // The time text of an event as the bars' minute texts write it.
    static std::string EventTimeText(const tm& time);

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;

    // Chart slots.
    int GetViewportWidth() override;
    void Redraw() override;
    int GetMinVisible() override { return chartMode_ == kDaily ? 30 : 60; }
    int GetMaxVisible() override { return chartMode_ == kDaily ? 540 : 270; }
    int GetItemCount() override { return static_cast<int>(bars_.size()); }
    bool IsRightAligned() override { return true; }

    // Control callbacks.
    void PaintMainChart(Control* sender);
    void PaintSubChart(Control* sender);
    bool DrawItemCell(Control* sender, int index, const ShapeRect& rect);
    void OnListMouseDown(Control* sender, int button, int x, int y);
    void OnListMouseMove(Control* sender, int x, int y);
    void OnListMouseUp(Control* sender, int button, int x, int y);
    // Group buttons: a press and release is a tap only while the pointer
    // stayed within the drag threshold of where it went down on that button.
    void OnButtonDown(Control* sender, int button, int x, int y);
    void OnButtonMove(Control* sender, int x, int y);
    void OnButtonUp(Control* sender, int button, int x, int y);
    void OnLockClick(Control* sender);

private:
    // Sides 0 (long) and 1 (short) the current side selection covers.
    std::vector<int> SelectedSides() const;
    bool IsBarVisible(int i) const;
    // y of a value in a panel of height h over [top, bottom]; a flat range
    // sits at mid-height.
    static float ValueY(float value, float top, float bottom, float h);
    void PaintTimeGrid(Control* panel);
    void PaintValueGrid(Control* panel, const std::vector<Tick>& ticks);
    void PaintMark(Control* panel, int index, bool highest);
    void DrawCursor(Control* panel, bool main);
    void ApplySeparator();

    Control* bgPanel_ = nullptr;
    Control* xPanel_ = nullptr;
    Control* yPanel_ = nullptr;
    Control* mainPanel_ = nullptr;
    Control* subPanel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* markLabel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* yLabel_ = nullptr;
    Label* noDataLabel_ = nullptr;
    Label* signLabel_ = nullptr;
    ListBox* itemList_ = nullptr;
    HTMLViewer* mainDesc_ = nullptr;
    HTMLViewer* subDesc_ = nullptr;
    Button* lockButton_ = nullptr;
    std::array<Button*, 2> robotButtons_{};
    std::array<Button*, 3> sideButtons_{};
    std::array<Button*, 2> candleButtons_{};
    std::array<Button*, kSubChartKinds> subChartButtons_{};
    // The group button under a press, where it went down, and whether the
    // pointer has since moved beyond the drag threshold.
    Control* pressedButton_ = nullptr;
    int buttonPressX_ = 0;
    int buttonPressY_ = 0;
    bool buttonDragged_ = false;

    ChartCursor cursor_{ChartCursor::kLockButton, [this] { PickCursor(); }, [this] { UpdateDescriptions(); }};
    int cursorIndex_ = 0;
    float priceTop_ = 0.0f;
    float priceBottom_ = 0.0f;
    int volumeTop_ = 0;
    int subTop_ = 0;
    int subBottom_ = 0;
    int highestIndex_ = -1;
    int lowestIndex_ = -1;
    std::string priceFormat_ = "%.02f";
    std::vector<ReachBar> bars_;
    // The minute history as last parsed, and its text.
    std::string historyText_;
    std::vector<KBar> historyBars_;
    std::vector<RefPtr<SchoolStomp::PoolItem>> items_;
    float refreshCountdown_ = 0.0f;
    int signSize_ = 0;
    int robot_ = 0;
    int side_ = kBoth;
    int chartMode_ = kMinute;
    int subChartKind_ = 0;
    std::vector<Tick> priceTicks_;
    std::vector<Tick> volumeTicks_;
    std::vector<Tick> subTicks_;
    std::vector<Tick> timeLabels_;
    ViewPageframeUI* pageFrame_ = nullptr;
    std::unique_ptr<PanelExpander> separator_;
};
