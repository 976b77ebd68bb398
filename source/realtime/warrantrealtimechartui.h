#pragma once
#include "source/realtime/customrealtimechartui.h"

#include <memory>
#include <string>

class Button;
class FivePriceViewUI;

// The intraday chart of a warrant or of its underlying stock: the base
// chart with a "VP" line (the close of the heaviest minute up to the
// cursor), a shorter read-out and two buttons choosing the embedded order
// book's mode. No average-price line. Main thread only.
class WarrantRealtimeChartUI : public CustomRealtimeChartUI {
public:
    explicit WarrantRealtimeChartUI(ViewPageframeUI* pageFrame);
    ~WarrantRealtimeChartUI() override;

    const char* GetClassName() const override { return "WarrantRealtimeChartUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "warrantrealtimechartui.xml"; }

    // View button 0 picks the order book's ladder (mode 0), button 1 its list (mode 1).
    void ChooseBookMode(Control* button);

    float GetVpValue() const { return vpValue_; }
    const std::string& GetVpText() const { return vpText_; }
    const Color& GetVpColour() const { return vpColour_; }
    Button* GetViewButton(int n) const { return n == 0 ? viewButtons_[0] : n == 1 ? viewButtons_[1] : nullptr; }

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnSectionsPlaced() override;
    void HitTestCursor() override;
    void UpdateCursorInfo() override;
    void DrawReferenceLines(Control* panel) override;
    void CollectPriceTags(std::vector<PriceTag>& tags) override;

private:
    // Gives the order book the book panel's size and place, for its mode.
    void PlaceBook(FivePriceViewUI& five);

    Button* viewButtons_[2] = {nullptr, nullptr};
    float vpValue_ = 0.0f;
    std::string vpText_;
    Color vpColour_{0.0f, 0.0f, 0.0f, 1.0f};
};
