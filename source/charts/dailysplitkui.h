#pragma once
#include "source/charts/analysekui.h"

#include <memory>
#include <string>
#include <vector>

class HTMLDocument;
class ListBox;
class PanelExpander;

// A daily candlestick page that shows the stock beside data of its own
// (the bond and the disposal-notice pages). The indicator panel is split:
// the shared selected indicator below, one picked on this page from a
// drop-down list above. Always on the day period; the period and indicator
// the other K-line pages had are put back when the page hides. Only the 20-
// and 240-bar price averages are drawn (overlays 0 and 1 are forced on, the
// other averages zeroed), and the shared overlay states are never written.
//
// Layout "analysekui.xml" and then the page's own layout, loaded into one
// project; the page's layout holds "FuncSelectButton", "FuncOpenButton" and
// "FuncListBox". Main thread only.
class DailySplitKUI : public AnalyseKUI {
public:
    static constexpr int kVisibleBars = 90;

    explicit DailySplitKUI(ViewPageframeUI* frame);
    ~DailySplitKUI() override;

    // Scrolls so that the first bar on or after the date is in the middle.
    // False when no bar has the date.
    bool CentreOnDate(const std::string& date);
    // The first bar whose date ("YYYY-MM-DD") is on or after the date while
    // the bar before it is earlier; -1 when there is none (the first bar
    // never matches: it has no bar before it).
    static int FindDateBar(const std::vector<KLineBar>& bars, const std::string& date);
    // A date text as the bars' dates are written ("/" read as "-").
    static std::string NormalisedDate(const std::string& date);
    // Scrolls so that bar i is in the middle; false for no such bar.
    bool CentreOnBar(int i);

    // Accessors.
    int GetPageIndicator() const { return pageIndicator_; }
    int GetSavedPeriod() const { return savedPeriod_; }

    // Screen slots.
    bool Open(bool activate) override;
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void OnVisibleChanged(bool visible) override;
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
    void PaintRoundFrame(Control* sender);

protected:
    // The bg panel reaches the right edge of the control, and the page
    // scales over that width.
    void WidenOver(const Control* right);
    int ListHeight(const ListBox* list) const;

    Button* funcSelectButton_ = nullptr;
    Button* funcOpenButton_ = nullptr;
    ListBox* funcListBox_ = nullptr;
    int savedPeriod_ = -1;
    int savedIndicator_ = -1;
    int pageIndicator_ = 0;
    std::unique_ptr<PanelExpander> topCollapser_;
    std::unique_ptr<HTMLDocument> pageCaption_;

private:
    void ChooseIndicatorRow();

    // The indicator rows' function buttons, by list row.
    std::vector<int> indicatorRows_;
};
