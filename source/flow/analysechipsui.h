#pragma once
#include "source/frame/appevents.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/market/gamecenter.h"
#include "source/market/klinebar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BitPanel;
class Button;
class Control;
class HTMLViewer;
class Label;
class ListBox;
class PanelExpander;
class ScrollBar;
class TimePickUI;
class ViewPageframeUI;
class WarningUI;
struct ShapeRect;

// The chips page of the stock page frame: for the frame's stock, the fifteen
// brokers that bought most and the fifteen that sold most over a period
// (tables, share bars, a strength bar and a branch list), the three
// institutions' sums over that period as figures and donuts, the last
// hundred days as price, volume and broker-net charts with a highlighted
// date window, and one chosen broker's daily trading.
//
// Data comes from the data service's top-15, daily candle, institutional,
// indicator and broker-daily lists, requested on countdowns only when not
// held. On the industry frame the page runs as one narrow column whose two
// halves open and close. Layout "analysechipsui.xml". Main thread only.
class AnalyseChipsUI : public CustomUI {
public:
    // One broker of the period: the i-th buyer and the i-th seller.
    struct BranchHalf {
        std::string name;
        std::string brokerId;
        int sold = 0;
        float sellAverage = 0;
        int bought = 0;
        float buyAverage = 0;
        int net = 0;
        float ratio = 0;
        float share = 0;
        float boughtFraction = 0;
        float tableAverage = 0;
    };
    struct BranchItem {
        BranchHalf buy;
        BranchHalf sell;
    };
    // The chosen broker's figures of one day, beside the bar of that day.
    struct BrokerDay {
        int net = 0;
        int bought = 0;
        int sold = 0;
    };
    // Where a bar keeps its texts.
    enum BarText { kDateKey = 0, kMonthDay = 1, kFullDate = 2, kAxisLabel = 3, kPickDate = 4 };
    static constexpr int kPeriods = 9;
    static constexpr int kPeriodDays[kPeriods] = {1, 2, 3, 4, 5, 10, 20, 60, 100};
    static constexpr int kMaxBars = 100;
    static constexpr int kRequestCount = 999;
    static constexpr int kHeldDailyRows = 30;
    static constexpr float kStepDelay = 0.01f;
    static constexpr float kCandleDelay = 0.1f;

    explicit AnalyseChipsUI(ViewPageframeUI* host);
    ~AnalyseChipsUI() override;

    const char* GetClassName() const override { return "AnalyseChipsUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysechipsui.xml"; }

    // ---- functions, periods and the request chain ----
    void SelectFunction(Control* button);
    void SelectPeriod(Control* button);
    void SetDays(int days);
    void ShowNotice(Control* button);
    void PickDateRange(Control* button);

    // ---- broker tables ----
    void BuildBrokerTables();
    void ClearBranchItems();
    void SelectSide(Control* button);
    void OnTableMouseDown(Control* list, int button, int x, int y);
    void OnBranchListMouseDown(Control* panel, int button, int x, int y);
    bool DrawTop15Cell(Control* list, int item, const ShapeRect& rect);
    bool DrawTop15Header(Control* list, int column, const ShapeRect& rect);
    bool DrawShareCell(Control* list, int item, const ShapeRect& rect);
    void PaintStrengthBar(Control* panel);
    void PaintBranchList(Control* panel);

    // ---- day bars and charts ----
    void RebuildBars();
    // Mean close of bars j - n + 1 to j; 0 when they do not all exist.
    float MovingAverage(int j, int n) const;
    void ComputeScale();
    void PaintPriceChart(Control* panel);
    void PaintVolumeChart(Control* panel);
    void PaintBrokerNetChart(Control* panel);
    void OnChartDoubleClick(Control* panel, int button, int x, int y);
    void OnChartMouseMove(Control* panel, int x, int y);
    void PickBarAtCursor();
    void SnapCursor();
    // Centre of bar i in a chart panel's coordinates.
    float BarCentre(int i) const;
    bool IsBarVisible(int i, float slack) const;

    // ---- summary, date window and detail texts ----
    void BuildSummary(int days);
    // Copies the data service's broker daily rows when they answer this
    // page's chosen broker and stock, then applies the date window; false,
    // changing nothing, for rows another request (or page) left there.
    bool TakeBrokerDaily();
    void ApplyDateWindow();
    void RefreshDayTexts();
    void PaintDonuts(Control* panel);
    bool DrawSummaryLine(Control* list, int item, const ShapeRect& rect);
    bool DrawDetailCell(Control* list, int item, const ShapeRect& rect);

    // ---- state, for the tests ----
    const std::vector<KLineBar>& GetBars() const { return bars_; }
    const std::vector<BrokerDay>& GetBrokerDays() const { return brokerDays_; }
    const std::vector<std::unique_ptr<BranchItem>>& GetBranchItems() const { return branchItems_; }
    // The chosen broker's id (its label shows its name).
    const std::string& GetChosenBroker() const { return chosenBroker_; }
    int GetDays() const { return days_; }
    int GetFunctionIndex() const { return functionIndex_; }
    int GetPeriodIndex() const { return periodIndex_; }
    int GetBuyTotal() const { return buyTotal_; }
    int GetSellTotal() const { return sellTotal_; }
    double GetForeignSum() const { return foreignSum_; }
    double GetCreditSum() const { return creditSum_; }
    double GetSelfSum() const { return selfSum_; }
    const std::string& GetStartDate() const { return startDate_; }
    const std::string& GetEndDate() const { return endDate_; }
    int GetVisibleCount() const { return visibleCount_; }
    float GetBarWidth() const { return barWidth_; }
    float GetScrollX() const { return scrollX_; }
    int GetVolumeMax() const { return volumeMax_; }
    int GetNetMax() const { return netMax_; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    int GetHighIndex() const { return highIndex_; }
    int GetLowIndex() const { return lowIndex_; }
    bool IsCursorOn() const { return cursorOn_; }
    int GetCursorIndex() const { return cursorIndex_; }
    bool IsIndustryHost() const { return industryHost_; }
    const std::vector<float>& GetSliceOutline(int k) const { return slices_[k]; }
    const std::vector<float>& GetRestOutline(int k) const { return rests_[k]; }
    float GetBrokerDailyCountdown() const { return brokerDailyCountdown_; }
    float GetTop15Countdown() const { return top15Countdown_; }
    PanelExpander* GetExpander(int side) const { return expanders_[side].get(); }
    TimePickUI* GetTimePicker() const;
    WarningUI* GetWarning() const;
    std::string GetSymbol() const;
    // The names the page binds.
    static const std::vector<std::string>& BoundNames();
    // The strength bar's buy part: buyTotal / (buyTotal + sellTotal), a half
    // when both are 0.
    float GetStrengthRatio() const;

    // ---- screen slots ----
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    // The page's widgets, by the part of the page they make up.

    // The top row: the six function buttons (two shown at a time), the
    // period buttons, the notice button and the date range button.
    struct ButtonRow {
        Button* functions[6] = {};
        Button* periods[kPeriods] = {};
        Button* info = nullptr;
        Button* timer = nullptr;
    };
    // The page and its two halves, with their dividers and names.
    struct Halves {
        Control* background = nullptr;
        Control* leftBase = nullptr;
        Control* rightBase = nullptr;
        Control* leftSeparators[2] = {};
        Control* rightSeparators[2] = {};
        Label* leftName = nullptr;
        Label* rightName = nullptr;
    };
    // The institutions' sums: the donut board (its places and pictures), the
    // caption, the chips lines and the three figures.
    struct SummaryPanel {
        Control* board = nullptr;
        Control* circles[7] = {};
        HTMLViewer* title = nullptr;
        ListBox* chips = nullptr;
        Label* update = nullptr;
        Label* foreignTitle = nullptr;
        Label* foreign = nullptr;
        Label* creditTitle = nullptr;
        Label* credit = nullptr;
        Label* selfTitle = nullptr;
        Label* self = nullptr;
    };
    // The top-15 buyer and seller tables, their share tables and the
    // strength bar between them.
    struct BrokerTables {
        Control* captions[4] = {};
        ListBox* top15Buy = nullptr;
        ListBox* top15Sell = nullptr;
        Control* buyTitle = nullptr;
        Control* sellTitle = nullptr;
        Control* strengthBar = nullptr;
        Label* buyShare = nullptr;
        Label* sellShare = nullptr;
        Control* pkSeparator = nullptr;
        ListBox* pkBuy = nullptr;
        ListBox* pkSell = nullptr;
    };
    // The branch list: its side buttons, the labels and the bar line each row
    // is painted with, its header and its scroll bar.
    struct BranchList {
        Button* sides[2] = {};
        Label* name = nullptr;
        Label* buyAverage = nullptr;
        Label* sellAverage = nullptr;
        Label* net = nullptr;
        Control* panel = nullptr;
        ListBox* header = nullptr;
        Control* line = nullptr;
        ScrollBar* scrollBar = nullptr;
    };
    // The day charts and the labels they paint with.
    struct DayCharts {
        Control* leftPrice = nullptr;
        Control* rightPrice = nullptr;
        Control* leftVolume = nullptr;
        Control* rightVolume = nullptr;
        BitPanel* triangle = nullptr;
        Label* date = nullptr;
        Label* num = nullptr;
        Label* mark = nullptr;
    };
    // The chosen broker: the date window, its net chart, its id (the label's
    // caption), the day read-outs and its daily table.
    struct BrokerDetail {
        Control* fromTo[2] = {};
        Label* fromToLabel = nullptr;
        Control* titles[2] = {};
        Control* netChart = nullptr;
        Label* broker = nullptr;
        HTMLViewer* price = nullptr;
        HTMLViewer* state = nullptr;
        ListBox* days = nullptr;
    };

    // Binding, one part of the page each.
    void BindButtonRow();
    void BindHalves();
    void BindSummary();
    void BindTables();
    void BindBranchList();
    void BindCharts();
    void BindDetail();
    void ConnectHandlers();
    // The function's panels.
    void HideFunctionPanels();
    void ShowChipsPanels(int index);
    void ShowBrokerPanels(int index);
    // The request chain.
    void HandleCompletion(int code);
    void ClearForNewStock();
    void Restart();
    void MarkWindow();
    void DeleteExpanders();
    // Lays the top row of buttons out within the one column the industry
    // page shows.
    void PackIndustryButtonRow();
    // The broker tables' steps.
    void TakeTop15Rows(const std::vector<GameCenter::BrokerTradeRow>& buys,
                       const std::vector<GameCenter::BrokerTradeRow>& sells);
    void ComputeShares();
    void FillBrokerTables();
    // The summary's steps.
    void ShowInstitutionFigures();
    void BuildDonutOutlines();
    void FillSummaryLines(int days, int64_t institutions, int64_t numerator, int64_t denominator);
    // The date window's steps.
    bool ShowWindowDates();
    std::string NewestFiguresDate() const;
    void MatchBrokerRows();
    // The charts' steps.
    float PriceY(float v, float height) const;
    void PlaceNumLabel(Control* panel);
    void PaintGridLabel(Control* panel, float y, const std::string& caption);
    void PaintWindowAndCursor(Control* panel, float bandStart, float bandEnd, bool banded);
    void PaintAverageMarks(Control* panel, int i, float cx, const KLineBar& bar);
    void PaintHighLowMark(int i, float left, float top, float cx, float yHigh, float yLow, const KLineBar& bar);
    BrokerDay BrokerDayAt(int i) const;

    ViewPageframeUI* host_ = nullptr;
    bool industryHost_ = false;

    ButtonRow row_;
    Halves halves_;
    SummaryPanel summary_;
    BrokerTables tables_;
    BranchList branches_;
    DayCharts charts_;
    BrokerDetail detail_;

    bool cursorOn_ = false;
    int cursorX_ = 0;
    int cursorBarX_ = 0;
    int cursorBarY_ = 0;
    int cursorIndex_ = -1;
    // The bar whose texts wait for the next update, as an index: a rebuild
    // must not leave it dangling.
    int pendingBar_ = -1;
    double foreignSum_ = 0, creditSum_ = 0, selfSum_ = 0;
    int buyTotal_ = 0, sellTotal_ = 0;
    int functionIndex_ = 0;
    int periodIndex_ = 0;
    int days_ = 1;
    float top15Countdown_ = 0;
    float corporateCountdown_ = 0;
    float indicatorCountdown_ = 0;
    float candleCountdown_ = 0;
    float brokerDailyCountdown_ = 0;
    std::vector<KLineBar> bars_;
    std::vector<BrokerDay> brokerDays_;
    // The chosen broker's daily rows, kept here: the data service holds one
    // set for whichever page asked last.
    std::vector<GameCenter::BrokerTradeRow> brokerRows_;
    // The chosen broker's id; its label shows the broker's name.
    std::string chosenBroker_;
    // Chooses the broker of that id (empty: none) and names it on its label:
    // the name the period's rows give it, else the branch table's, else the id.
    void ChooseBroker(const std::string& id);
    std::string brokerRowsId_;
    std::string brokerRowsSymbol_;
    // The stock the page's bars and read-outs were last emptied for.
    std::string shownSymbol_;
    std::string startDate_;
    std::string endDate_;
    float scrollX_ = 0;
    // Starts at a full chart so that sizing before the first showing has a
    // width per bar; 0 (no candles) draws nothing.
    int visibleCount_ = kMaxBars;
    float barWidth_ = 0;
    int volumeMax_ = 0;
    int netMax_ = 0;
    float priceTop_ = 0, priceBottom_ = 0;
    int highIndex_ = 0, lowIndex_ = 0;
    std::vector<float> slices_[3];
    std::vector<float> rests_[3];
    std::vector<std::unique_ptr<BranchItem>> branchItems_;
    std::unique_ptr<PanelExpander> expanders_[2];
    ChildUISlot<TimePickUI> timePickSlot_;
    ChildUISlot<WarningUI> warningSlot_;
};
