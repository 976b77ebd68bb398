#pragma once
#include "Vexo/base/refcountable.h"
#include "source/charts/dailysplitkui.h"
#include "source/market/presetrefresh.h"

#include <memory>
#include <string>
#include <vector>

class ListBox;

// The daily candlestick chart of a stock beside the convertible bonds issued
// on it. A drop-down list picks one of the stock's bonds; its particulars
// show as an HTML table whose dates are links that centre the chart, its key
// dates are drawn as coloured spans over the bars; the chart and its split
// indicator panel are those of the daily split page.
//
// Layouts "analysekui.xml" and then "analysecbinductionui.xml", loaded into
// one project. Main thread only.
class AnalyseCBInductionUI : public DailySplitKUI {
public:
    using Bond = PresetRefresh::ConvertibleBond;
    // Bars before and after a marked date that its span covers.
    static constexpr int kMarkReach = 5;
    static constexpr uint32_t kMarkAlpha = 96;

    explicit AnalyseCBInductionUI(ViewPageframeUI* frame);
    ~AnalyseCBInductionUI() override;

    const char* GetClassName() const override { return "AnalyseCBInductionUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysecbinductionui.xml"; }

    // The stock's bonds (those with a receive date), latest receive date
    // first, into the bond list; the row at the list's RowIndex is shown.
    void LoadBonds();
    // The bond of the row: markers, button caption and particulars. False
    // for a row outside the bonds.
    bool ShowBond(int row);
    // Accessors.
    const std::vector<RefPtr<Bond>>& GetBonds() const { return bonds_; }
    float GetBondTimer() const { return bondTimer_; }
    void SetBondTimer(float seconds) { bondTimer_ = seconds; }
    // The names this page binds from its own layout, for the layout check.
    static const std::vector<std::string>& OwnBoundNames();

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

    // K-line slots.
    void Rebuild() override;

    // Widget callbacks.
    void ToggleBondList(Control* sender);
    void OnBondListPress(Control* sender, int button, int x, int y);
    void OnInfoLink(Control* sender, const std::string& href);

private:
    void HideBondList();
    void AddMarker(int label, int first, int last, uint32_t rgb);

    Button* groupButton_ = nullptr;
    Button* groupOpenButton_ = nullptr;
    ListBox* groupListBox_ = nullptr;
    Control* infoPanel_ = nullptr;
    HTMLViewer* infoViewer_ = nullptr;
    float bondTimer_ = 0;
    std::vector<RefPtr<Bond>> bonds_;
    // The stock the bond table was last asked for in this showing: an empty
    // answer is final for it, so an empty service is not asked in a loop.
    std::string bondsAskedFor_;
};
