#pragma once
#include "source/charts/analysekui.h"

#include <memory>
#include <string>

class PanelExpander;

// The daily candlestick chart of a warrant inside the warrant chart frame:
// the analysis screen cut down to daily bars from the data service's warrant
// candle list, overlays 0 and 1 only and no indicator choice, on the chart
// layout stretched to a design width of 1470 with its top row folded away.
// The period and shared indicator the other K-line screens had come back
// when it hides.
//
// Layout "analysekui.xml". Main thread only.
class WarrantKChartUI : public AnalyseKUI {
public:
    static constexpr int kDesignWidth = 1470;

    explicit WarrantKChartUI(ViewPageframeUI* frame);
    ~WarrantKChartUI() override;

    const char* GetClassName() const override { return "WarrantKChartUI"; }
    std::unique_ptr<UI> CreateInstance() const override;

    int GetSavedPeriod() const { return savedPeriod_; }
    int GetSavedIndicator() const { return savedIndicator_; }
    // The controls stretched to the wider design, and those moved right.
    static const std::vector<std::string>& WidenedNames();
    static const std::vector<std::string>& ShiftedNames();

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

    // Chart and K-line slots.
    int GetMinVisible() override { return 90; }
    bool BuildDailyBars() override;
    void SaveOverlays(bool save) override;
    void SelectPeriod(Control* button) override;

private:
    // Day bars only, whatever the instrument's kind says.
    void ForceDaily();
    // Adds delta to the named control's property (and its layout object's,
    // which every fit starts from).
    void MoveEdge(const std::string& name, const char* property, int delta);

    int savedPeriod_ = -1;
    int savedIndicator_ = -1;
    std::unique_ptr<PanelExpander> topCollapser_;
};
