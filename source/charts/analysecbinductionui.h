#pragma once
#include "Vexo/base/refcountable.h"
#include "source/charts/analysekui.h"
#include "source/market/presetrefresh.h"

#include <memory>
#include <string>
#include <vector>

class HTMLDocument;
class ListBox;
class PanelExpander;

// The daily candlestick chart of a stock beside the convertible bonds issued
// on it. A drop-down list picks one of the stock's bonds; its particulars
// show as an HTML table whose dates are links that centre the chart, its key
// dates are drawn as coloured spans over the bars, and the indicator panel
// is split: the shared selected indicator below, one chosen on this page
// above. Always on the day period; the period and indicator the other
// K-line pages had are put back when this page hides.
//
// Only the 20- and 240-bar price averages are drawn (overlays 0 and 1 are
// forced on, the other averages zeroed), and this page never writes the
// shared overlay states.
//
// Layouts "analysekui.xml" and then "analysecbinductionui.xml", loaded into
// one project. Main thread only.
class AnalyseCBInductionUI : public AnalyseKUI {
public:
    using Bond = PresetRefresh::ConvertibleBond;
    static constexpr int kVisibleBars = 90;
    enum { kEventPointerUp = 16, kMsgBondsDone = 157 };
    // The marker texts of the bond's dates.
    enum { kMarkApproved = 8213, kMarkReceived = 8214, kMarkListed = 8215, kMarkConversion = 8216,
           kMarkMaturity = 8217 };
    enum { kInfoTitle = 8220, kInfoLine = 8221 };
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
    // Scrolls so that the first bar on or after the date is in the middle.
    // False when no bar has the date.
    bool CentreOnDate(const std::string& date);
    // The first bar whose date ("YYYY-MM-DD") is on or after the date while
    // the bar before it is earlier; -1 when there is none (the first bar
    // never matches: it has no bar before it).
    static int FindDateBar(const std::vector<KLineBar>& bars, const std::string& date);
    // A bond's date text as the bars' dates are written ("/" read as "-").
    static std::string NormalisedDate(const std::string& date);

    // Accessors.
    const std::vector<RefPtr<Bond>>& GetBonds() const { return bonds_; }
    int GetPageIndicator() const { return pageIndicator_; }
    float GetBondTimer() const { return bondTimer_; }
    void SetBondTimer(float seconds) { bondTimer_ = seconds; }
    int GetSavedPeriod() const { return savedPeriod_; }
    // The names this page binds from its own layout, for the layout check.
    static const std::vector<std::string>& OwnBoundNames();

    // Screen slots.
    bool Open(bool activate) override;
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;

    // K-line slots.
    void Rebuild() override;
    void UpdateCursorInfo() override;
    bool IsOverlayChecked(int index) const override;
    void SaveOverlays(bool save) override;
    float GetMainChartShare() const override { return 0.6f; }
    void DrawIndicatorPanel(Control* target) override;

    // Widget callbacks.
    void ToggleIndicatorList(Control* sender);
    void OnIndicatorListPress(Control* sender, int button, int x, int y);
    void ToggleBondList(Control* sender);
    void OnBondListPress(Control* sender, int button, int x, int y);
    void OnInfoLink(Control* sender, const std::string& href);
    void PaintRoundFrame(Control* sender);

private:
    void HideBondList();
    void ChooseIndicatorRow();
    int ListHeight(const ListBox* list) const;
    void AddMarker(int label, int first, int last, uint32_t rgb);

    Button* funcSelectButton_ = nullptr;
    Button* funcOpenButton_ = nullptr;
    ListBox* funcListBox_ = nullptr;
    Button* groupButton_ = nullptr;
    Button* groupOpenButton_ = nullptr;
    ListBox* groupListBox_ = nullptr;
    Control* infoPanel_ = nullptr;
    HTMLViewer* infoViewer_ = nullptr;
    float bondTimer_ = 0;
    int savedPeriod_ = -1;
    int savedIndicator_ = -1;
    int pageIndicator_ = 0;
    std::vector<RefPtr<Bond>> bonds_;
    std::unique_ptr<PanelExpander> topCollapser_;
    std::unique_ptr<HTMLDocument> pageCaption_;
    // The stock the bond table was last asked for in this showing: an empty
    // answer is final for it, so an empty service is not asked in a loop.
    std::string bondsAskedFor_;
    // The indicator rows' function buttons, by list row.
    std::vector<int> indicatorRows_;
};
