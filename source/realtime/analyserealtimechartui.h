#pragma once
#include "source/lists/viewpageframeui.h"
#include "source/realtime/customrealtimechartui.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HTMLDocument;
class ListBox;
class SchoolRealtimePanelUI;

// The intraday page of a stock's analysis frame: the base chart with the
// day's average-price line, up to three horizontal reference lines ("VP",
// the close of the heaviest minute up to the cursor, and two five-day
// averages of the daily close) with a legend that switches each on and off,
// a band panel of four per-minute large-trade flows under the chart, and
// the School panel above the order book in the five-price area. Main thread
// only.
class AnalyseRealtimeChartUI : public CustomRealtimeChartUI {
public:
    static constexpr int kLines = 3;
    static constexpr int kLegendItems = kLines * 2;
    static constexpr int kBandTitles = 6;
    static constexpr int kBands = 4;
    static constexpr float kLargeTradeDelay = 0.1f;

    // One horizontal line of the price chart; an empty name leaves it out.
    struct ReferenceLine {
        std::string name;
        float value = 0.0f;
        std::string tag;
        uint32_t colour = 0xFF000000u;  // packed, red in the low byte
        bool shown = true;
    };
    using LargeTradeMinute = ViewPageframeUI::LargeTradeMinute;

    explicit AnalyseRealtimeChartUI(ViewPageframeUI* pageFrame);
    ~AnalyseRealtimeChartUI() override;

    const char* GetClassName() const override { return "AnalyseRealtimeChartUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analyserealtimechartui.xml"; }

    const ReferenceLine& GetLine(int k) const { return lines_[static_cast<size_t>(k < 0 || k >= kLines ? 0 : k)]; }
    const std::vector<LargeTradeMinute>& GetLargeTrades() const { return largeTrades_; }
    int GetLargeTradeIndex() const { return largeTradeIndex_; }
    int GetBandScale(int n) const { return n >= 0 && n < kBandTitles ? bandScales_[static_cast<size_t>(n)] : 0; }
    float GetLargeTradeCountdown() const { return largeTradeCountdown_; }
    // The laid-out title of band row r (0..5), or null.
    HTMLDocument* GetBandTitle(int r) const;
    // The title row r as markup, for the current large-trade minute ("" without one).
    std::string BandTitleText(int r) const;
    SchoolRealtimePanelUI* GetSchoolPanel() const;
    Control* GetBandPanel() const { return bandPanel_; }
    ListBox* GetLegend() const { return legend_; }

    // The School panel's first section when first is true, its second
    // otherwise; the order book fills the five-price area below it.
    void SplitFivePriceArea(bool first);
    // Copies the page frame's large-trade minutes and their band scales.
    void CopyLargeTrades();
    void RefreshLargeTrades();

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

    // Intraday slots.
    void Reload() override;
    void ClearData() override;
    void LoadData() override;
    void HitTestCursor() override;
    void UpdateCursorInfo() override;
    bool HasFivePrice() override;
    void DrawPriceOverlay(Control* panel) override;
    void DrawReferenceLines(Control* panel) override;
    void CollectPriceTags(std::vector<PriceTag>& tags) override;

    // Control callbacks.
    bool DrawLegendItem(Control* sender, int item, const ShapeRect& rect);
    void OnLegendMouseUp(Control* sender, int button, int x, int y);
    void PaintBands(Control* sender);

private:
    void UpdateFiveDayLines();
    void LayOutBandTitles();
    // The large-trade minute under pointer x by the chart's hit rule.
    void HitTestLargeTrades();
    float MinuteX(int32_t offset) const;

    ListBox* legend_ = nullptr;
    Control* checkButton_ = nullptr;
    Control* bandPanel_ = nullptr;
    HTMLViewer* titleViewer_ = nullptr;
    std::array<ReferenceLine, kLines> lines_;
    float largeTradeCountdown_ = 0.0f;
    std::vector<LargeTradeMinute> largeTrades_;
    int largeTradeIndex_ = 0;
    std::array<int, kBandTitles> bandScales_{};
    std::array<std::unique_ptr<HTMLDocument>, kBandTitles> titles_;
    // The markup the titles were last laid out from.
    std::array<std::string, kBandTitles> titleTexts_;
    ChildUISlot<SchoolRealtimePanelUI> school_;
};
