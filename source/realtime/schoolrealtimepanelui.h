#pragma once
#include "Vexo/base/color.h"
#include "source/frame/customui.h"
#include "source/net/brisvanestockstomp.h"

#include <memory>
#include <string>

class Control;
class Label;
class ListBox;
class PanelExpander;
class StockInfo;

// Appends one blank (unless the text is empty) and the value in plain
// decimal; answers the text. The School feed builds its number lists with
// it; it is AppendValue<int> under the name the feed uses.
std::string& AppendInt(std::string& text, int& value);

// The School figures of one stock beside a chart, above its order book: a
// grid of nine figures of the day (chip columns from the data service, the
// net buy amount from the stock feed, a volume against the School battery's
// "beforeVolume"), six moving-average items coloured by where the live price
// stands against averages kept live from the School feed's OHLC topic, and
// the wind: the difference between the trade sides by volume (power) and by
// trade count (speed), for the day and for the last minute.
//
// Two sections, "BgPanel1" and "BgPanel2", one shown at a time as the host
// chooses. The panel sends no request of its own: it shows what the data
// service and the feeds hold and refreshes when they announce new data.
// Hosts create it, open it hidden as their child, place and size it, then
// call SetStock and SelectSection. Main thread only.
class SchoolRealtimePanelUI : public CustomUI {
public:
    // One cell of the grid: its text and colour.
    struct InfoRow {
        std::string text;
        Color color{0.0f, 0.0f, 0.0f, 1.0f};
    };

    static constexpr int kInfoRows = 9;
    static constexpr int kAverages = 6;
    // The grid cell whose figure has a second one in parentheses.
    static constexpr int kLeadCell = 6;

    SchoolRealtimePanelUI();
    ~SchoolRealtimePanelUI() override;

    const char* GetClassName() const override { return "SchoolRealtimePanelUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "schoolrealtimepanelui.xml"; }

    // The stock shown, with a new quote model for its volume unit; every
    // block is refreshed.
    void SetStock(const std::string& code);
    // Shows the first section (and hides the second) or the reverse; the
    // panel's height follows the shown one.
    void SelectSection(bool first);
    bool IsFirstSectionShown() const;
    // Covers a chart's area (its left, width and height) with its top at top.
    void CoverArea(const Control& area, int top);
    // Gives below the part of the area (top as in CoverArea) that the shown
    // section leaves free under it: a chart's five-price view.
    void FitBelow(CustomUI& below, const Control& area, int top) const;

    // The nine grid figures from the chip data, the stock feed and the
    // School battery list; without chip data the texts are emptied.
    void UpdateInfoRows();
    // The average items' colours against the OHLC topic's averages.
    void UpdateAverageColours();
    // The four wind labels from the stock feed's trades by minute.
    void UpdateWind();

    const std::string& GetStock() const { return code_; }
    const InfoRow& GetInfoRow(int i) const { return infoRows_[i < 0 || i >= kInfoRows ? 0 : i]; }
    const InfoRow& GetLead() const { return lead_; }
    const Color& GetAverageColor(int i) const { return averageColors_[i < 0 || i >= kAverages ? 0 : i]; }
    bool IsWindRefreshPending() const { return windPending_; }
    StockInfo* GetQuote() const { return quote_.get(); }
    Label* GetWindPowerLabel(int n) const { return n == 1 ? windPower_[0] : n == 2 ? windPower_[1] : nullptr; }
    Label* GetWindSpeedLabel(int n) const { return n == 1 ? windSpeed_[0] : n == 2 ? windSpeed_[1] : nullptr; }
    Label* GetUpdateLabel() const { return updateLabel_; }
    ListBox* GetInfoList() const { return infoList_; }
    ListBox* GetAverageList() const { return averageList_; }

    // Item painters of the two lists.
    bool DrawInfoItem(Control* sender, int item, const ShapeRect& rect);
    bool DrawAverageItem(Control* sender, int item, const ShapeRect& rect);

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override {}

private:
    void RefreshAll();
    void RequestChipFigures();
    void ReleaseSections();

    Control* bgPanel_ = nullptr;
    ListBox* averageList_ = nullptr;
    ListBox* infoList_ = nullptr;
    Label* updateLabel_ = nullptr;
    Label* windPower_[2] = {nullptr, nullptr};
    Label* windSpeed_[2] = {nullptr, nullptr};
    std::string code_;
    // The day's trades of code_ (its minute rows) are kept by the feed while it is shown.
    FollowedTrades followedTrades_;
    // The code whose chip figures this panel last asked the data service for.
    std::string chipAsked_;
    Color averageColors_[kAverages];
    InfoRow infoRows_[kInfoRows];
    InfoRow lead_;
    std::unique_ptr<StockInfo> quote_;
    std::unique_ptr<PanelExpander> firstSection_;
    std::unique_ptr<PanelExpander> secondSection_;
    bool windPending_ = false;
    // The day's net buying of amountCode_ in millions, last read from the
    // feed: kept while the feed's connection is lost, so the figure neither
    // drops to 0 nor stays there once the feed is back. With no code, no
    // figure has come for the stock yet, and the cell shows none rather
    // than a net of 0.
    std::string amountCode_;
    float amount_ = 0.0f;
};
