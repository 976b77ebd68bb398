#pragma once
#include "Vexo/ui/glyph.h"
#include "source/net/kbar.h"
#include "source/realtime/customrealtimechartui.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BitButton;
class BitPanel;
class Image;
class ListBox;
class SchoolRealtimePanelUI;
class WindBlowScene;
struct MinuteRow;

// The long/short fighting page of a stock: the intraday chart with three
// price series (3-bar average of 3-minute closes, 5-bar average of 5-minute
// closes, the 1-minute average price), five reference levels (the heaviest
// minute's close and the nearest daily closes above and below a chosen
// price), two wind panels of the per-minute difference between the two trade
// sides (volume and trade count) with outstanding minutes marked and a short
// wind effect when a new one comes up, a legend that switches each series and
// level on and off, and the School panel above the order book. Main thread
// only.
class FightingViewUI : public CustomRealtimeChartUI {
public:
    static constexpr int kSeries = 3;
    static constexpr int kLevels = 5;
    static constexpr int kLegendEntries = kSeries + kLevels;
    static constexpr int kLegendItems = kLegendEntries * 2;
    static constexpr float kEffectSeconds = 5.0f;
    // A new outstanding minute younger than this may blow.
    static constexpr int kBlowAge = 60;
    static constexpr float kKLineRefreshSeconds = 60.0f;
    // Daily closes the high and low levels are searched in.
    static constexpr int kLevelWindow = 120;
    // Packed colours, red in the low byte, alpha 0 until drawn (the rise and
    // fall colours are the palette's kRisePacked and kFallPacked).
    static constexpr uint32_t kWindOpening = 0xFF00FFFFu;

    // One bar of a price series.
    struct SeriesBar {
        KBar bar;
        float value = 0.0f;  // 0: none
        int seconds = 0;     // from 09:00:00 of the quote date; negative before it
        float change = 0.0f;
    };
    // The two sides' difference in one minute, parallel to the minute records.
    struct WindMinute {
        int power = 0;
        int speed = 0;
        uint32_t powerColour = 0;
        uint32_t speedColour = 0;
        bool outstandingPower = false;
        bool outstandingSpeed = false;
    };
    // VP, H2, H1, L1, L2.
    struct ReferenceLevel {
        std::string tag;
        float value = 0.0f;  // 0: no level
        std::string valueText;
        uint32_t colour = 0;
    };
    // Series 0..2, then the levels.
    struct LegendEntry {
        std::string text;
        Color colour{0.0f, 0.0f, 0.0f, 1.0f};
        Image* icon = nullptr;  // borrowed from the texture cache
        bool shown = true;
    };

    explicit FightingViewUI(ViewPageframeUI* pageFrame);
    ~FightingViewUI() override;

    const char* GetClassName() const override { return "FightingViewUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "fightingviewui.xml"; }

    // The School panel heads the side column (its first section when first
    // is true, its second otherwise); the order book fills the rest.
    void SetSideSection(bool first);
    // The wind minute of the minute record with exactly the row's time, or null.
    WindMinute* FindWindMinute(const MinuteRow& row);
    // The bar of the series at those seconds, else the last one before them, or null.
    const SeriesBar* FindSeriesBar(int series, int seconds) const;
    // Steps the level mode when advance is set; shows it on the button.
    void ApplyHighLowMode(bool advance);

    const std::vector<SeriesBar>& GetSeries(int s) const { return series_[Index(s, kSeries)]; }
    const std::vector<WindMinute>& GetWindMinutes() const { return wind_; }
    const ReferenceLevel& GetLevel(int i) const { return levels_[Index(i, kLevels)]; }
    const LegendEntry& GetLegendEntry(int i) const { return legend_[Index(i, kLegendEntries)]; }
    int GetPowerScale() const { return powerScale_; }
    int GetSpeedScale() const { return speedScale_; }
    int GetHighLowMode() const { return highLowMode_; }
    float GetRequestTimer(int interval) const { return interval == 3 ? timer3_ : timer5_; }
    int GetLastBlow(int panel) const { return panel == 1 ? lastPowerBlow_ : lastSpeedBlow_; }
    WindBlowScene* GetEffect(int panel) const { return (panel == 1 ? powerEffect_ : speedEffect_).get(); }
    Control* GetWindPanel(int panel) const { return panel == 1 || panel == 2 ? windPanels_[panel - 1] : nullptr; }
    HTMLViewer* GetWindDesc(int panel) const { return panel == 1 || panel == 2 ? windDescs_[panel - 1] : nullptr; }
    ListBox* GetLegend() const { return legendList_; }
    SchoolRealtimePanelUI* GetSchoolPanel() const;

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;
    void Redraw() override;

    // Intraday slots.
    void Reload() override;
    void ClearData() override;
    void LoadData() override;
    void UpdateCursorInfo() override;
    bool HasFivePrice() override { return true; }
    void DrawPriceOverlay(Control* panel) override;
    void DrawReferenceLines(Control* panel) override;
    void ExtendPriceRange(double& low, double& high) override;
    void CollectPriceTags(std::vector<PriceTag>& tags) override;

    // Control callbacks.
    void DrawWindPanel(Control* panel);
    bool DrawLegendItem(Control* sender, int item, const ShapeRect& rect);
    void OnLegendClick(int x, int y);

private:
    // A reference level that is drawn (its legend entry shown, a value and a
    // tag set) with its colour made opaque.
    struct DrawnLevel {
        const ReferenceLevel* level;
        Color colour;
    };
    std::vector<DrawnLevel> DrawnLevels() const;

    static size_t Index(int i, int count) { return static_cast<size_t>(i < 0 || i >= count ? 0 : i); }
    // Series 0 and 1 from the data service's stored K-bars of the interval.
    void LoadSeries(int s, int interval, int shift, int length);
    void LoadWind();
    // Marks the outstanding minutes and answers the latest seconds of each kind.
    void MarkOutstanding(int& powerSeconds, int& speedSeconds);
    void Blow(int panel, int seconds);
    void UpdateLevels(const MinuteRecord& cursor);
    void UpdateLegendTexts(const MinuteRecord& cursor);
    void UpdateWindReadOuts(const MinuteRecord& cursor);

    ListBox* legendList_ = nullptr;
    BitButton* checkButton_ = nullptr;
    BitButton* highLowButton_ = nullptr;
    BitPanel* trianglePanel_ = nullptr;
    std::array<Control*, 2> windPanels_{};
    std::array<HTMLViewer*, 2> windDescs_{};
    int powerScale_ = 0;
    int speedScale_ = 0;
    std::array<ReferenceLevel, kLevels> levels_;
    std::vector<WindMinute> wind_;
    std::array<std::vector<SeriesBar>, kSeries> series_;
    float timer3_ = 0.0f;
    float timer5_ = 0.0f;
    int highLowMode_ = 0;
    std::array<LegendEntry, kLegendEntries> legend_;
    ChildUISlot<SchoolRealtimePanelUI> school_;
    std::unique_ptr<WindBlowScene> powerEffect_;
    std::unique_ptr<WindBlowScene> speedEffect_;
    int lastPowerBlow_ = 0;
    int lastSpeedBlow_ = 0;
    // The high/low button's own glyphs, swapped into its down glyph by mode.
    Glyph normalGlyph_;
    Glyph disabledGlyph_;
    // Set while the base loads, so the views are built once at the end.
    bool loading_ = false;
};
