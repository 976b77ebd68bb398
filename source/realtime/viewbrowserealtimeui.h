#pragma once
#include "Vexo/base/color.h"
#include "source/frame/childuislot.h"
#include "source/realtime/customrealtimechartui.h"

#include <memory>
#include <string>

class FivePriceViewUI;

// The browse page's intraday chart: the base chart with two order-book
// views side by side below it (the ladder on the left, the trade list on
// the right), a "VP" line at the price of the heaviest minute up to the
// cursor (all minutes while the cursor is unlocked) and a read-out of the
// cursor minute. Sends no requests of its own. Layout
// "viewbrowserealtimeui.xml". Main thread only.
class ViewBrowseRealtimeUI : public CustomRealtimeChartUI {
public:
    explicit ViewBrowseRealtimeUI(ViewPageframeUI* pageFrame);
    ~ViewBrowseRealtimeUI() override;

    const char* GetClassName() const override { return "ViewBrowseRealtimeUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewbrowserealtimeui.xml"; }

    float GetVpPrice() const { return vpPrice_; }
    const std::string& GetVpText() const { return vpText_; }
    const Color& GetVpColour() const { return vpColour_; }
    // The ladder view (made on first use), or null when it does not open.
    FivePriceViewUI* GetLadderView();
    // The read-out's time: characters 11 to 15 of the minute's text, as
    // many of them as it holds.
    static std::string ReadOutTime(const std::string& time);

    void Relayout() override;
    void Reload() override;
    void HitTestCursor() override;
    void UpdateCursorInfo() override;
    void DrawReferenceLines(Control* panel) override;
    void CollectPriceTags(std::vector<PriceTag>& tags) override;

private:
    float vpPrice_ = 0.0f;
    std::string vpText_;
    Color vpColour_{0.0f, 0.0f, 0.0f, 1.0f};
    ChildUISlot<FivePriceViewUI> ladder_;
};
