#pragma once
#include "Vexo/base/color.h"
#include "Vexo/display/shaperect.h"
#include "source/frame/customui.h"
#include "source/fundamentals/reportrow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Button;
class CheckBox;
class Control;
class Label;
class ListBox;
class ReportChartPen;
class ScrollBar;
class ViewPageframeUI;

// The financial-report page of the stock page frame. For the frame's
// selected stock it fetches six data-centre lists one after the other
// (candles, quarterly performance, dividends, monthly revenue, capital
// expenditure), turns them into 24 row tables (`ReportRows`) and shows them
// in seven tabs, each with two tables, up to two charts, their legends and a
// few summary labels. An ETF has the dividend tab only.
//
// Contract for the chart work: after every RefreshTab and every chart scroll
// UpdateSummaries runs; the shown table of each side is GetShownRows(side),
// LeftVisible/RightVisible columns of LeftStep/RightStep pixels each, the
// side's scroll bar position the first column. The chart kinds paint through
// the two paint callbacks DrawLeftChart/DrawRightChart.
//
// Main thread only. The lists are read record by record under their locks;
// each builder takes one snapshot per list, so a reply that refills a list
// mid-build never mixes into one table.
class AnalyseReportUI : public CustomUI {
public:
    static constexpr int kTabs = 7;
    static constexpr int kTables = 24;
    static constexpr int kListBoxes = 14;
    static constexpr int kLegendBoxes = 5;
    static constexpr int kMaxColumns = 10;
    static constexpr float kStartDelay = 0.1f;
    static constexpr float kStepDelay = 0.01f;
    static constexpr float kReloadDelay = 0.1f;
    // Unanswered tokens in a row before the chain gives up until it is
    // restarted: a service that keeps answering 401 must not loop forever.
    static constexpr int kMaxTokenRetries = 3;
    // The list boxes, in the order of the tab table (left, right per tab).
    enum ListBoxId {
        kIncome, kEps, kYearDivid, kSeasonDivid, kLoss, kProfit, kFinance,
        kContract, kExpend, kManage, kAssets, kCash, kDebts, kNetvalue,
    };

    // The requests of the chain; tests put a recorder in place. The default
    // sends them through GameCenter with the busy indicator on.
    class Services {
    public:
        virtual ~Services() = default;
        virtual bool RequestCandles(const std::string& symbol);
        virtual bool RequestPerformanceData(const std::string& symbol);
        virtual bool RequestSeasonDividends(const std::string& symbol);
        virtual bool RequestETFDividends(const std::string& symbol);
        virtual bool RequestMonthlyRevenue(const std::string& symbol);
        virtual bool RequestCapitalExpenditure(const std::string& symbol);
        virtual bool RequestToken();
    };
    // Null restores the default.
    static void SetServices(Services* services);
    // What the charts draw with; null restores the default, which draws.
    static void SetChartPen(ReportChartPen* pen);

    // One value beside a chart axis: its text and its place, in pixels
    // down from the top of the chart panel.
    struct AxisLabel {
        std::string Text;
        float Offset = 0;
    };
    // AxisRanges: Max1, Min1, Max2, Min2, Max3, Min3, each for the left (0)
    // then the right (1) chart. AxisLabels: the left chart's left and right
    // axis, then the right chart's.
    static constexpr int kAxisRanges = 12;
    static constexpr int kAxisLists = 4;

    explicit AnalyseReportUI(ViewPageframeUI* host = nullptr);
    ~AnalyseReportUI() override;

    const char* GetClassName() const override { return "AnalyseReportUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysereportui.xml"; }

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

    // Click of a tab button; the screen calls it with the button of the
    // current tab to lay the tab out again.
    void SelectTab(Control* sender);
    void OnSeasonLClick(Control* sender);
    void OnSeasonRClick(Control* sender);
    void OnChartScroll(Control* sender);
    // Chart paint callbacks: the chart kinds of the current tab.
    void DrawLeftChart(Control* panel);
    void DrawRightChart(Control* panel);
    // List-box cell painters: two-line headers, underlined items.
    bool DrawHeaderCell(Control* listBox, int index, const ShapeRect& rect);
    bool DrawItemCell(Control* listBox, int index, const ShapeRect& rect);
    // The drag scroller over the list boxes.
    void OnListMouseDown(Control* listBox, int button, int x, int y);
    void OnListMouseMove(Control* listBox, int x, int y);
    void OnListMouseUp(Control* listBox, int button, int x, int y);

    // Rebuilds the current tab's tables and charts' column layout.
    void RefreshTab();
    void ClearAll();
    // Axis ranges, axis labels and summary labels of the current tab: every
    // range to 0, then the tab's left function, then its right one.
    void UpdateSummaries();
    // Top and bottom of range 1..3 of a chart side (0 left, 1 right).
    float RangeMax(int range, int side) const;
    float RangeMin(int range, int side) const;

    // The chart kinds, one per tab and side; each paints the chart panel it
    // is given from the rows, the axes and the legend as they are now.
    void DrawIncomeChart(Control* panel);
    void DrawDividendChart(Control* panel);
    void DrawLossChart(Control* panel);
    void DrawFinanceChart(Control* panel);
    void DrawExpendChart(Control* panel);
    void DrawAssetsChart(Control* panel);
    void DrawDebtsChart(Control* panel);
    void DrawEpsChart(Control* panel);
    void DrawProfitChart(Control* panel);
    void DrawContractChart(Control* panel);
    void DrawManageChart(Control* panel);
    void DrawCashChart(Control* panel);
    void DrawNetvalueChart(Control* panel);

    // Row builders, one pair per tab; each rebuilds its tables from the
    // lists as they are now.
    void BuildIncomeRows();
    void BuildEpsRows();
    void BuildDividendRows();
    void BuildEtfDividendRows();
    void BuildLossRows();
    void BuildProfitRows();
    void BuildFinanceRows();
    void BuildContractRows();
    void BuildAssetsRows();
    void BuildCashRows();
    void BuildDebtsRows();
    void BuildExpendRows();
    void BuildManageRows();
    void BuildNetvalueRows();
    // Empties the dividend tables and their lists before either build.
    void ClearDividendRows();

    // Summary steps per tab and side.
    void UpdateIncomeSummary();
    void UpdateEpsSummary();
    void UpdateDividendSummary();
    void UpdateLossSummary();
    void UpdateFinanceSummary();
    void UpdateCashSummary();
    void UpdateProfitSummary();
    void UpdateContractSummary();
    void UpdateExpendSummary();
    void UpdateManageSummary();
    void UpdateAssetsSummary();
    void UpdateDebtsSummary();
    void UpdateNetvalueSummary();

    // What the page shows, for the charts and for tests.
    int GetCurrentTab() const { return CurrentTab; }
    const std::vector<ReportRow>& GetRows(int table) const { return ReportRows[table]; }
    // The table the left (side 0) or right (1) chart of the current tab
    // shows; null when that side has no chart.
    const std::vector<ReportRow>* GetShownRows(int side) const;
    ListBox* GetListBox(int id) const { return listBoxes_[id]; }
    bool IsEtf() const;
    std::string GetSymbol() const;
    ViewPageframeUI* GetHost() const { return host_; }
    // The sign colours of the summary labels: rise above 0, fall below,
    // white at 0.
    static Color SignColor(double value);
    // A period label of a quarterly key ("202304" gives "4Q23"); "-" for a
    // key too short to hold one.
    static std::string QuarterLabel(const std::string& key);
    // The number text of a value (string 9), "- -" at or above the missing
    // bound when asked.
    static std::string NumberText(double value);
    static std::string NumberOrMissing(double value);

    int CurrentTab = 0;
    std::array<std::vector<ReportRow>, kTables> ReportRows;
    std::vector<Color> LeftColors;
    std::vector<Color> RightColors;
    int LeftVisible = 0;
    int RightVisible = 0;
    float LeftStep = 0;
    float RightStep = 0;
    float CandleDelay = 0;
    float PerformanceDelay = 0;
    float DividendDelay = 0;
    float RevenueDelay = 0;
    float CapexDelay = 0;
    float ReloadDelay = 0;
    std::array<float, kAxisRanges> AxisRanges{};
    std::array<std::vector<AxisLabel>, kAxisLists> AxisLabels;

private:
    void HideTabArea();
    void LayoutLegend(CheckBox* const* boxes, int legendId, int colourId, std::vector<Color>& colours, int gap);
    void ReflowLegend(CheckBox* const* boxes, int gap);
    // Closes up the spacing of a legend that would run into its side's
    // quarter buttons (end), never past the boxes themselves.
    static void CloseUpLegend(CheckBox* const* boxes, const Control* end);
    void RunChain(float dt);
    void HandleCompletion(const UIEvent& event, float* next);
    void Restart();
    void SetListItems(int id, std::vector<std::string> items);
    // A list box's cells from a table: each row's period, then its first
    // slots as numbers; left alone while the table holds the rows it was
    // last filled from.
    void FillRowCells(int id, int table, int slots);
    Control* ChartPanel(int side) const;
    // The axis work of the tab's left (side 0) or right (1) function.
    void UpdateAxes(int tab, int side);
    // Paints the kind of the tab's left or right chart in the panel.
    void PaintChart(int tab, int side, Control* panel);
    // One paint of a chart, step by step.
    struct ChartPaint;
    // Whether legend entry k of a side is shown and checked.
    bool EntryOn(int side, int entry) const;
    bool EntryChecked(int side, int entry) const;
    // The tab buttons for a click (an ETF's own tab whatever the click);
    // false when the click chose no tab.
    bool PressTabButton(Control* sender);
    void ResetTabArea(int tab);
    void ShowTabControls(int tab);

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* basePanels_[2] = {};
    Label* titleLabels_[2] = {};
    Control* topPanel_ = nullptr;
    // ChartPanel0, ChartLPanel0, RChartPanel0, RChartLPanel0, then the same with 1.
    Control* chartPanels_[8] = {};
    Control* buttonPanels_[3] = {};
    Control* separators_[4] = {};
    Label* title0_[4] = {};
    Label* data0_[3] = {};
    Label* title1_[2] = {};
    Label* data1_[2] = {};
    Label* title2_[2] = {};
    Label* data2_[2] = {};
    Button* seasonL_[2] = {};
    Button* seasonR_[2] = {};
    ScrollBar* scrollBars_[2] = {};
    Button* tabButtons_[kTabs] = {};
    CheckBox* leftLegend_[kLegendBoxes] = {};
    CheckBox* rightLegend_[kLegendBoxes] = {};
    Label* btnLabels_[3] = {};
    ListBox* listBoxes_[kListBoxes] = {};
    Label* lNumLabel_ = nullptr;
    Label* lTitleLabel_ = nullptr;
    Label* rTitleLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* rNumLabel_ = nullptr;
    Control* xPanel_ = nullptr;
    Label* xLabel_ = nullptr;
    Control* yPanel_ = nullptr;
    Label* yLabel_ = nullptr;
    Control* description_ = nullptr;
    std::array<std::vector<ReportRow>, kListBoxes> cellRows_;
    int legendGap_ = 0;
    int tokenRetries_ = 0;
};
