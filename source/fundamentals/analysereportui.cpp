/*
 * Drives a stock's report page of seven tabs, pairing up to two charts with tables of figures.
 * RunChain asks for candles, performance data, dividends, monthly revenue and capital expenditure
 * in turn, on countdowns spent in Update. A successful reply comes back through OnEvent to
 * HandleCompletion, which arms the following countdown and rebuilds the tab on show. SelectTab
 * switches tabs by hiding the whole area, showing the tab's own controls and ending in RefreshTab.
 * CurrentTab, kTabSides and ReportRows tie these together: the first picks a line of the second,
 * which names the row tables and chart panels to use.
 */
#include "source/fundamentals/analysereportui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitcheckbox.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

// Indexed by list id, so the order here must match the ids the page uses for listBoxes_. OnCreate
// looks each widget up under the name found at its id.
const char* const kListBoxNames[AnalyseReportUI::kListBoxes] = {
    "IncomeListBox", "EpsListBox",     "YearDividListBox", "SeasonDividListBox", "LossListBox",
    "ProfitListBox", "FinanceListBox", "ContractListBox",  "ExpendListBox",      "ManageListBox",
    "AssetsListBox", "CashListBox",    "DebtsListBox",     "NetvalueListBox",
};
// The chart panels: ChartPanel, ChartLPanel, RChartPanel, RChartLPanel.
enum { kChart = 0, kChartL = 1, kRChart = 2, kRChartL = 3 };

// Per tab: the chart panel of each side (-1: none) and its shown table, and
// the two variant tables (-1: none) the quarter buttons choose between.
struct TabSide {
    // Counted within one side: ChartPanel adds side * 4 to reach the slot in chartPanels_.
    int panel;
    // An index into ReportRows, or -1 where the side has no table, which makes GetShownRows return
    // null.
    int shown;
    // RefreshTab copies this table over the shown one while the side's first quarter button is
    // down, and variant1 while the second is.
    int variant0;
    int variant1;
};
// In the third tab, for instance, the left side draws on RChartLPanel0 from table 6, which is a
// copy of table 7 or 8. The second tab has no right side at all.
const TabSide kTabSides[AnalyseReportUI::kTabs][2] = {
    {{kChart, 0, -1, -1}, {kChart, 1, -1, -1}},
    {{kRChart, 2, -1, -1}, {-1, -1, -1, -1}},
    {{kRChartL, 6, 7, 8}, {kChartL, 13, 14, 15}},
    {{kChartL, 18, 19, 20}, {kChartL, 21, -1, -1}},
    {{kChartL, 22, -1, -1}, {kChartL, 17, -1, -1}},
    {{kRChartL, 9, -1, -1}, {kRChartL, 10, 11, 12}},
    {{kRChartL, 16, -1, -1}, {kRChartL, 23, -1, -1}},
};

// Stands in whenever no other services are set, so gServices is non-null from the start and
// callers use it without a check.
AnalyseReportUI::Services gDefaultServices;
AnalyseReportUI::Services* gServices = &gDefaultServices;

// The number is appended as plain decimal without padding: "FuncButton" and 3 give "FuncButton3".
std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

void Show(Control* control, bool visible)
{
    // Null is let through, so a widget that the layout lacks costs its own display and nothing
    // else. The tab code relies on this and passes its pointers unchecked.
    if (control)
        control->Visible = visible;
}

void SetCaption(Label* label, const std::string& text)
{
    // Ignores a null label, for the same reason as Show.
    if (label)
        label->Caption = text;
}

// Labels with their string ids' texts, in order.
void SetCaptions(std::initializer_list<std::pair<Label*, int>> captions)
{
    for (const auto& caption : captions)
        SetCaption(caption.first, StringPreset::GetString(caption.second));
}

// The first row below the control, in the coordinates its Top is given in. Unlike Show, it needs a
// non-null control.
int Bottom(const Control* control) { return control->Top + control->Height; }

bool HasRecords(int count) { return count > 0; }

}  // namespace

// ---- services ----

bool AnalyseReportUI::Services::RequestCandles(const std::string& symbol)
{
    // Without a game center nothing is asked and the result is false. The other requests here
    // follow the same pattern.
    GameCenter* center = GameCenter::Get();
    return center && center->RequestCandles(symbol, 999, true, false);
}

bool AnalyseReportUI::Services::RequestPerformanceData(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestPerformanceData(symbol, 999, true);
}

bool AnalyseReportUI::Services::RequestSeasonDividends(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestSeasonDividends(symbol, 10, true);
}

bool AnalyseReportUI::Services::RequestETFDividends(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestETFDividends(symbol, 120, true);
}

bool AnalyseReportUI::Services::RequestMonthlyRevenue(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestMonthlyRevenue(symbol, 999, true);
}

bool AnalyseReportUI::Services::RequestCapitalExpenditure(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestCapitalExpenditure(symbol, true);
}

bool AnalyseReportUI::Services::RequestToken()
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestToken(true);
}

// The pointer is kept and not owned, so the object must outlive its use here. It is shared by all
// pages, and null brings the default back.
void AnalyseReportUI::SetServices(Services* services) { gServices = services ? services : &gDefaultServices; }

// ---- life ----

AnalyseReportUI::AnalyseReportUI(ViewPageframeUI* host) : host_(host) {}

AnalyseReportUI::~AnalyseReportUI() = default;

// The new page works for the same host and so follows the same selected stock.
std::unique_ptr<UI> AnalyseReportUI::CreateInstance() const { return std::make_unique<AnalyseReportUI>(host_); }

void AnalyseReportUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = AnalyseReportUI;
    // Widgets are found by name and may come back null, which is why the handlers below are set
    // only after a check.
    bgPanel_ = Bind("BgPanel");
    basePanels_[0] = Bind("LeftBasePanel");
    basePanels_[1] = Bind("RightBasePanel");
    titleLabels_[0] = Bind<Label>("LeftTitleLabel");
    titleLabels_[1] = Bind<Label>("RightTitleLabel");
    topPanel_ = Bind("TopPanel");
    const char* const chartNames[4] = {"ChartPanel", "ChartLPanel", "RChartPanel", "RChartLPanel"};
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < 4; ++kind) {
            Control* panel = HiddenWidget(Numbered(chartNames[kind], side));
            // Slots 0 to 3 belong to the left side and 4 to 7 to the right. Side 1 with kind 2 is
            // slot 6, the widget "RChartPanel1". ChartPanel depends on the same arithmetic.
            chartPanels_[side * 4 + kind] = panel;
            if (panel)
                panel->handlers.onPaint = H::Bind(this, side == 0 ? &Self::DrawLeftChart : &Self::DrawRightChart);
        }
    }
    for (int i = 0; i < 3; ++i)
        buttonPanels_[i] = HiddenWidget(Numbered("ButtonPanel", i));
    for (int i = 0; i < 4; ++i)
        separators_[i] = HiddenWidget(Numbered("SeperatePanel", i));
    // Stamps the charts and the tables paint by hand, numbered from 0.
    const struct {
        const char* stem;
        Label** labels;
        int count;
    } stampRows[] = {
        {"Title0Label", title0_, 4}, {"Data0Label", data0_, 3}, {"Title1Label", title1_, 2},
        {"Data1Label", data1_, 2},   {"Title2Label", title2_, 2}, {"Data2Label", data2_, 2},
        {"BtnLabel", btnLabels_, 3},
    };
    for (const auto& row : stampRows)
        for (int i = 0; i < row.count; ++i)
            row.labels[i] = HiddenWidget<Label>(Numbered(row.stem, i));
    // The numbered button rows: every button of a row calls the same handler.
    const struct {
        const char* stem;
        Button** buttons;
        int count;
        bool hidden;
        void (Self::*click)(Control*);
    } buttonRows[] = {
        {"SeasonLButton", seasonL_, 2, true, &Self::OnSeasonLClick},
        {"SeasonRButton", seasonR_, 2, true, &Self::OnSeasonRClick},
        {"FuncButton", tabButtons_, kTabs, false, &Self::SelectTab},
    };
    for (const auto& row : buttonRows)
        for (int i = 0; i < row.count; ++i) {
            const std::string name = Numbered(row.stem, i);
            // The assignment inside the condition stores the pointer even when it is null, so the
            // arrays hold no stale entry and the handler is set on real buttons only.
            if ((row.buttons[i] = row.hidden ? HiddenWidget<Button>(name) : Bind<Button>(name)))
                row.buttons[i]->handlers.onClick = H::Bind(this, row.click);
        }
    for (int i = 0; i < 2; ++i)
        if ((scrollBars_[i] = Bind<ScrollBar>(Numbered("ScrollBar", i))))
            scrollBars_[i]->handlers.onChange = H::Bind(this, &Self::OnChartScroll);
    for (int i = 0; i < kLegendBoxes; ++i) {
        leftLegend_[i] = HiddenWidget<CheckBox>(Numbered("BitCheckBox", i));
        rightLegend_[i] = HiddenWidget<CheckBox>(Numbered("RCheckBox", i));
    }
    for (int i = 0; i < kListBoxes; ++i) {
        ListBox* list = HiddenWidget<ListBox>(kListBoxNames[i]);
        listBoxes_[i] = list;
        if (!list)
            continue;
        // All lists share the three drag handlers. The mouse-down one takes the pressed list from
        // its argument; the other two work on whatever was attached then.
        list->handlers.onMouseDown = H::Bind(this, &Self::OnListMouseDown);
        list->handlers.onMouseMove = H::Bind(this, &Self::OnListMouseMove);
        list->handlers.onMouseUp = H::Bind(this, &Self::OnListMouseUp);
        list->handlers.onDrawHeaderCell = H::Bind(this, &Self::DrawHeaderCell);
        list->handlers.onDrawItem = H::Bind(this, &Self::DrawItemCell);
    }
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"LNumLabel", &Self::lNumLabel_}, {"LTitleLabel", &Self::lTitleLabel_}, {"RTitleLabel", &Self::rTitleLabel_},
        {"DateLabel", &Self::dateLabel_}, {"RNumLabel", &Self::rNumLabel_},     {"XLabel", &Self::xLabel_},
        {"YLabel", &Self::yLabel_},
    };
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    xPanel_ = HiddenWidget("XPanel");
    yPanel_ = HiddenWidget("YPanel");
    description_ = Bind("Description");
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    const int wheelOrder[kListBoxes] = {kIncome, kEps,     kSeasonDivid, kYearDivid, kLoss,   kProfit, kFinance,
                                        kContract, kExpend, kManage,      kAssets,    kCash,   kDebts,  kNetvalue};
    for (int id : wheelOrder)
        if (listBoxes_[id])
            RegisterWheelPanel(listBoxes_[id], listBoxes_[id]->GetVScrollBar());
}

void AnalyseReportUI::OnUnload()
{
    // ClearAll writes to the bound controls, so it goes ahead of the base class's unloading.
    ClearAll();
    CustomUI::OnUnload();
}

// ---- the request chain ----

std::string AnalyseReportUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

bool AnalyseReportUI::IsEtf() const
{
    const std::string symbol = GetSymbol();
    if (symbol.empty())
        return false;
    // With no stock selected, or one that has no preset, the answer is false and the page behaves
    // as for an ordinary share.
    const StockPreset* preset = StockPreset::Find(symbol);
    return preset && preset->IsETF != 0;
}

void AnalyseReportUI::Update(float dt)
{
    CustomUI::Update(dt);
    // A pending reload holds the request chain back, since each path through this block returns
    // before RunChain.
    if (ReloadDelay > 0) {
        ReloadDelay -= dt;
        if (ReloadDelay > 0.0f)
            LoopWake::DueInSeconds(ReloadDelay);
        if (ReloadDelay > 0)
            return;
        ClearAll();
        // Disarms the later steps, so that a countdown left from the interrupted chain cannot fire
        // ahead of the candles. The chain itself starts moving on the next frame.
        PerformanceDelay = DividendDelay = RevenueDelay = CapexDelay = 0;
        CandleDelay = kStartDelay;
        return;
    }
    RunChain(dt);
}

void AnalyseReportUI::RunChain(float dt)
{
    GameCenter* center = GameCenter::Get();
    const std::string symbol = GetSymbol();
    // A step fires when its countdown runs out; passing on arms the next one
    // with dt so that it fires in this same frame.
    auto fires = [dt](float& countdown) {
        // Zero or less means disarmed. A step that fires is left at zero or below, so it stays
        // quiet until something arms it again.
        if (countdown <= 0)
            return false;
        countdown -= dt;
        if (countdown > 0.0f)
            LoopWake::DueInSeconds(countdown);
        return countdown <= 0;
    };
    // A step either sends its request and stops, leaving it to the reply to arm the next one, or
    // passes on at once when there is no stock or the data is held.
    auto step = [&](float& countdown, float* next, bool held, bool (Services::*request)(const std::string&)) {
        if (!fires(countdown))
            return;
        if (symbol.empty() || held) {
            // With a frame of 0.016 s the next countdown becomes 0.016; its own step, run just
            // below, takes off 0.016, reaches 0 and fires. This works only while the step calls
            // stay in chain order.
            if (next)
                *next = dt;
            return;
        }
        (gServices->*request)(symbol);
    };
    // A candle list counts as held only when it is the shown stock's. The
    // service tags no other list with its stock, so those count as held when
    // not empty: the frame empties every one of them when another stock is
    // chosen, so a list left from the previous stock never passes for this one.
    const bool candlesHeld = center && HasRecords(center->CandleList(GameCenter::kCandleDay).Count()) &&
                             center->CandleSymbol(GameCenter::kCandleDay) == symbol;
    // When all five lists are held, one frame runs through the whole chain without a request.
    step(CandleDelay, &PerformanceDelay, candlesHeld, &Services::RequestCandles);
    step(PerformanceDelay, &DividendDelay, center && HasRecords(center->PerformanceList().Count()),
         &Services::RequestPerformanceData);
    const bool etf = IsEtf();
    // ETFs and other stocks keep their dividends in different lists. The count must come from the
    // same kind that the step below would request, or the step would be skipped on the wrong
    // evidence.
    const int dividends = !center ? 0 : etf ? center->ETFDividendList().Count() : center->SeasonDividendList().Count();
    step(DividendDelay, &RevenueDelay, HasRecords(dividends),
         etf ? &Services::RequestETFDividends : &Services::RequestSeasonDividends);
    step(RevenueDelay, &CapexDelay, center && HasRecords(center->MonthlyRevenueList().Count()),
         &Services::RequestMonthlyRevenue);
    // The last step has no successor, hence the null, which the step checks before passing on.
    step(CapexDelay, nullptr, center && HasRecords(center->CapitalExpenditureList().Count()),
         &Services::RequestCapitalExpenditure);
}

void AnalyseReportUI::Restart()
{
    // Also cancels a pending reload, as this restart does the same work straight away.
    ReloadDelay = PerformanceDelay = DividendDelay = RevenueDelay = CapexDelay = 0;
    CandleDelay = kStartDelay;
    tokenRetries_ = 0;
    ClearAll();
    // ClearAll has hidden the tab area, so the current tab is selected again to bring its controls
    // back. For an ETF this ends on the dividend tab whichever button is passed.
    if (tabButtons_[CurrentTab])
        SelectTab(tabButtons_[CurrentTab]);
}

void AnalyseReportUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    // OnEvent drops events while the page is hidden, so a stock change or a reply may have been
    // missed. Starting over on each showing makes up for that.
    if (visible && IsLoaded())
        Restart();
}

void AnalyseReportUI::HandleCompletion(const UIEvent& event, float* next)
{
    // Success clears the token count, so the limit applies to refusals in a row and not to the
    // life of the page.
    if (event.value == 0) {
        tokenRetries_ = 0;
        if (next)
            *next = kStepDelay;
        RefreshTab();
        return;
    }
    if (event.value == ResultCode::kUnauthorized) {
        // A service that answers 401 to every fresh token would loop forever.
        if (tokenRetries_ >= kMaxTokenRetries)
            return;
        ++tokenRetries_;
        // The next step is not armed here. The chain goes on when the token reply reaches OnEvent,
        // which starts it again from the candles.
        gServices->RequestToken();
        return;
    }
    // Any other code ends the chain at this step: the countdown for the next one stays unarmed
    // until a restart or a reload.
    ShowErrorCode(event.value);
}

void AnalyseReportUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsLoaded() || !IsVisible())
        return;
    // An event already marked as handled still goes through the switch, but is then kept from the
    // base class below.
    bool done = handled && *handled;
    switch (event.id) {
    case kEventDailyReset:
        // Only the delay is set; Update clears the page and restarts the requests once it has run
        // out.
        ReloadDelay = kReloadDelay;
        break;
    case kEventStockSelected:
        Restart();
        break;
    case GameCenter::kMsgCandles:
        // Replies for other candle kinds are left unhandled and go on to the base class. Data 0 is
        // accepted as well as the day kind.
        if (event.data != GameCenter::kCandleDay && event.data != 0)
            break;
        HandleCompletion(event, &PerformanceDelay);
        done = true;
        break;
    case GameCenter::kMsgPerformanceData:
        HandleCompletion(event, &DividendDelay);
        done = true;
        break;
    case GameCenter::kMsgSeasonDividends:
    // Both kinds of dividend reply lead to the revenue step, since RunChain requests one or the
    // other depending on the stock.
    case GameCenter::kMsgETFDividends:
        HandleCompletion(event, &RevenueDelay);
        done = true;
        break;
    case GameCenter::kMsgMonthlyRevenue:
        HandleCompletion(event, &CapexDelay);
        done = true;
        break;
    case GameCenter::kMsgCapitalExpenditure:
        HandleCompletion(event, nullptr);
        done = true;
        break;
    case GameCenter::kMsgToken:
        // Starting from the candles repeats no finished work: steps whose data is held pass on, so
        // the chain soon reaches the request that was refused. The event is not marked as handled,
        // so the base class sees it too.
        if (event.value == 0) {
            PerformanceDelay = DividendDelay = RevenueDelay = CapexDelay = 0;
            CandleDelay = kStartDelay;
        }
        break;
    default:
        break;
    }
    // With a null handled pointer there is nowhere to report to, and the event goes to the base
    // class even when it was dealt with here.
    if (handled && done) {
        *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

// ---- tabs ----

void AnalyseReportUI::HideTabArea()
{
    for (Control* panel : chartPanels_)
        Show(panel, false);
    Show(lTitleLabel_, false);
    Show(rTitleLabel_, false);
    for (Control* panel : buttonPanels_)
        Show(panel, false);
    for (Control* panel : separators_)
        Show(panel, false);
    for (Label* label : title0_) {
        Show(label, false);
        // The text is emptied along with the hiding, so old figures cannot reappear when a tab
        // shows the label again. The title1_ and title2_ captions are left, because
        // ShowTabControls rewrites them whenever it shows them.
        SetCaption(label, "");
    }
    if (title0_[2] && title0_[0])
        title0_[2]->Height = title0_[0]->Height;
    for (Label* label : data0_) {
        Show(label, false);
        SetCaption(label, "");
    }
    for (int i = 0; i < 2; ++i) {
        Show(title1_[i], false);
        Show(title2_[i], false);
        Show(data1_[i], false);
        SetCaption(data1_[i], "");
        Show(data2_[i], false);
        SetCaption(data2_[i], "");
    }
    for (int i = 0; i < kLegendBoxes; ++i) {
        Show(leftLegend_[i], false);
        Show(rightLegend_[i], false);
    }
    Show(description_, false);
}

void AnalyseReportUI::SelectTab(Control* sender)
{
    // Must come first, as it settles CurrentTab, on which all the steps below depend. A sender
    // that is no tab button changes no tab and ends here, except for an ETF.
    if (!PressTabButton(sender))
        return;
    const int t = CurrentTab;
    if (tabButtons_[t])
        tabButtons_[t]->Down = true;
    ResetTabArea(t);
    ShowTabControls(t);
    // Needs the quarter buttons already shown, because a hidden end control makes CloseUpLegend
    // return without doing anything.
    CloseUpLegend(leftLegend_, seasonL_[0]);
    CloseUpLegend(rightLegend_, seasonR_[0]);
    // Comes last because it reads which quarter button is down, and ResetTabArea and
    // ShowTabControls have just set that.
    RefreshTab();
}

bool AnalyseReportUI::PressTabButton(Control* sender)
{
    // An ETF has the dividend tab alone, in the first tab's place.
    if (IsEtf()) {
        // The sender is not looked at: whatever was pressed, an ETF lands on tab 1. SelectTab
        // presses the button again after this loop has released them all.
        CurrentTab = 1;
        for (Button* button : tabButtons_) {
            Show(button, button == tabButtons_[1]);
            if (button)
                button->Down = false;
        }
        if (tabButtons_[0] && tabButtons_[1])
            tabButtons_[1]->Left = tabButtons_[0]->Left;
        return true;
    }
    int clicked = -1;
    for (int i = 0; i < kTabs; ++i) {
        Show(tabButtons_[i], true);
        if (tabButtons_[i] && tabButtons_[i] == sender)
            clicked = i;
        else if (tabButtons_[i])
            tabButtons_[i]->Down = false;
    }
    // Undoes the move made for an ETF, so the dividend button returns to its place right of the
    // first when an ordinary stock follows.
    if (tabButtons_[0] && tabButtons_[1])
        tabButtons_[1]->Left = tabButtons_[0]->Left + tabButtons_[0]->Width;
    if (clicked < 0)
        return false;
    CurrentTab = clicked;
    return true;
}

// Everything of the tab area hidden and unpressed, then the tab's titles
// and legends.
void AnalyseReportUI::ResetTabArea(int t)
{
    HideTabArea();
    // RefreshTab picks a variant table by a button that is both visible and down, so both are
    // cleared before the new tab sets its own.
    for (Button* button : {seasonL_[0], seasonL_[1], seasonR_[0], seasonR_[1]}) {
        if (button)
            button->Down = false;
        Show(button, false);
    }
    Show(scrollBars_[0], true);
    Show(scrollBars_[1], true);
    for (ListBox* list : listBoxes_)
        Show(list, false);
    // LayoutLegend appends to these lists and then reads them by box number. Without the clearing,
    // the boxes would take the colours of the tab before.
    LeftColors.clear();
    RightColors.clear();
    SetPanelScrollLocked(false);

    // Each tab owns a run of six string ids, so tab 2 reads its texts 12 past those of tab 0.
    SetCaption(titleLabels_[0], StringPreset::GetString(StringId::kReportLeftTitleFirst + 6 * t));
    SetCaption(titleLabels_[1], StringPreset::GetString(StringId::kReportRightTitleFirst + 6 * t));
    // The first left box's margin serves as the spacing for both legends, and is kept for OnSize
    // to reuse.
    legendGap_ = (leftLegend_[0] && bgPanel_) ? leftLegend_[0]->Left - bgPanel_->Left : 0;
    LayoutLegend(leftLegend_, StringId::kReportLeftLegend + 6 * t, StringId::kReportLeftLegendColours + 6 * t, LeftColors,
                 legendGap_);
    LayoutLegend(rightLegend_, StringId::kReportRightLegend + 6 * t, StringId::kReportRightLegendColours + 6 * t,
                 RightColors, legendGap_);
}

// The tab's charts, lists, summaries and quarter buttons.
void AnalyseReportUI::ShowTabControls(int t)
{
    auto showAll = [](std::initializer_list<Control*> controls) {
        for (Control* control : controls)
            Show(control, true);
    };
    auto below = [](Label* label, const Control* panel) {
        // Leaves one label height free under the panel: a panel at 40 and 200 high with a label 16
        // high puts the label at 256.
        if (label && panel)
            label->Top = Bottom(panel) + label->Height;
    };
    auto press = [](Button* button) {
        if (button)
            button->Down = true;
    };
    Control* const* left = chartPanels_;
    // From here on kChart and its fellows index the right side's four panels too.
    Control* const* right = chartPanels_ + 4;
    switch (t) {
    case 0:
        showAll({left[kChart], right[kChart], buttonPanels_[0], buttonPanels_[1], separators_[0], separators_[1],
                 separators_[2], title0_[0], title0_[1], title0_[2], data0_[0], data0_[1], data0_[2], title1_[0],
                 title1_[1], data1_[0], data1_[1], listBoxes_[kIncome], listBoxes_[kEps]});
        SetCaptions({{title0_[0], StringId::kMonthRevenueTitle},
                     {title0_[1], StringId::kMonthOnMonthTitle},
                     {title0_[2], StringId::kYearOnYearTitle},
                     {title1_[0], StringId::kQuarterEpsTitle},
                     {title1_[1], StringId::kEpsYearOnYearTitle}});
        break;
    case 1:
        showAll({left[kRChart], lTitleLabel_, buttonPanels_[0], buttonPanels_[2], separators_[0], separators_[1],
                 separators_[3], title2_[0], title2_[1], data2_[0], data2_[1], title0_[0], title0_[1], title0_[2],
                 data0_[0], data0_[1], data0_[2], listBoxes_[kYearDivid], listBoxes_[kSeasonDivid]});
        // This tab has no right chart, so there is nothing for the right bar to scroll.
        Show(scrollBars_[1], false);
        SetCaptions({{title0_[0], StringId::kAverageCashDividendTitle},
                     {title0_[1], StringId::kAverageYieldTitle},
                     {title0_[2], StringId::kLatestYieldTitle},
                     {title2_[0], StringId::kFillRateTitle},
                     {title2_[1], StringId::kAverageFillDaysTitle}});
        // The expenditure and asset tabs leave their unit caption here; the
        // dividends are in yuan and their summary sits where it would stand.
        SetCaption(lTitleLabel_, std::string());
        below(lTitleLabel_, left[kRChart]);
        break;
    case 2:
        showAll({left[kRChartL], right[kChartL], seasonL_[0], seasonL_[1], seasonR_[0], seasonR_[1],
                 listBoxes_[kLoss], listBoxes_[kProfit]});
        // A quarter button has to be down from the start, or RefreshTab would copy neither variant
        // into the shown table.
        press(seasonL_[0]);
        press(seasonR_[0]);
        break;
    case 3:
        showAll({left[kChartL], right[kChartL], seasonL_[0], seasonL_[1], rTitleLabel_, listBoxes_[kFinance],
                 listBoxes_[kContract]});
        below(rTitleLabel_, right[kChartL]);
        press(seasonL_[0]);
        break;
    case 4:
        showAll({left[kChartL], right[kChartL], lTitleLabel_, listBoxes_[kExpend], listBoxes_[kManage]});
        SetCaption(lTitleLabel_, StringPreset::GetString(StringId::kUnitHundredMillionTitle));
        below(lTitleLabel_, left[kChartL]);
        break;
    case 5:
        showAll({left[kRChartL], right[kRChartL], lTitleLabel_, seasonR_[0], seasonR_[1], listBoxes_[kAssets],
                 listBoxes_[kCash]});
        SetCaption(lTitleLabel_, StringPreset::GetString(StringId::kUnitHundredMillionTitle));
        below(lTitleLabel_, left[kRChartL]);
        press(seasonR_[0]);
        break;
    default:
        showAll({left[kRChartL], right[kRChartL], listBoxes_[kDebts], listBoxes_[kNetvalue]});
        break;
    }
}

void AnalyseReportUI::LayoutLegend(CheckBox* const* boxes, int legendId, int colourId, std::vector<Color>& colours,
                                   int gap)
{
    // The palette is one list of colours common to all tabs; a legend's own list holds indexes
    // into it, in the order of its entries.
    StringSplitter<> palette(StringPreset::GetString(StringId::kReportPalette), ',');
    StringSplitter<> entries(StringPreset::GetString(legendId), ',');
    StringSplitter<int> indexes(StringPreset::GetString(colourId), ',');
    for (int index : indexes.Items()) {
        // An index past the palette is black, as a text that is no colour.
        const bool inPalette = index >= 0 && index < palette.Count();
        colours.push_back(inPalette ? ParseHexColor(palette[static_cast<size_t>(index)]) : ParseHexColor(""));
    }
    for (int i = 0; i < kLegendBoxes && i < entries.Count(); ++i) {
        CheckBox* box = boxes[i];
        if (!box)
            continue;
        const std::string& entry = entries[static_cast<size_t>(i)];
        // The place depends on the previous box's total width, so boxes are done left to right,
        // each updated with its new caption before the next is placed. A box at 100, 40 wide, with
        // a total width of 90 and a gap of 8 puts the next at 100 + 10 + 90 + 8 = 208.
        if (i > 0 && boxes[i - 1])
            box->Left = boxes[i - 1]->Left + boxes[i - 1]->Width / 4 + boxes[i - 1]->GetTotalWidth() + gap;
        // An entry starts with a digit that selects the marker, and the rest is the caption:
        // "2ABC" gives marker 2 and "ABC". Any other first character counts as 0 but is still cut
        // from the caption.
        int marker = entry.empty() ? 0 : entry[0] - '0';
        if (marker < 0 || marker > 9)
            marker = 0;
        // The markers lie side by side in one image, so with a mark 16 wide, marker 2 starts at x
        // = 32.
        if (auto* bit = dynamic_cast<BitCheckBox*>(box))
            bit->Mark.x = static_cast<float>(marker) * bit->Mark.width;
        box->Checked = true;
        box->Visible = true;
        box->Caption = entry.empty() ? std::string() : entry.substr(1);
        box->Update();
        if (static_cast<size_t>(i) < colours.size())
            box->MarkColor = colours[static_cast<size_t>(i)];
    }
}

void AnalyseReportUI::ReflowLegend(CheckBox* const* boxes, int gap)
{
    for (int i = 0; i < kLegendBoxes; ++i) {
        CheckBox* box = boxes[i];
        // Hidden boxes are passed over. The spacing is the same formula as in LayoutLegend, and
        // the two must stay alike.
        if (!box || !box->Visible)
            continue;
        box->Update();
        if (i > 0 && boxes[i - 1])
            box->Left = boxes[i - 1]->Left + boxes[i - 1]->Width / 4 + boxes[i - 1]->GetTotalWidth() + gap;
    }
}

void AnalyseReportUI::CloseUpLegend(CheckBox* const* boxes, const Control* end)
{
    // Without a visible end control there is nothing to run into, and the spacing stays as laid
    // out.
    if (!end || !end->Visible)
        return;
    // The visible boxes, side by side in order, and the free room between
    // each and the next.
    std::vector<CheckBox*> shown;
    for (int i = 0; i < kLegendBoxes; ++i)
        if (boxes[i] && boxes[i]->Visible)
            shown.push_back(boxes[i]);
    // The first box stays where it is, so a single one has no gap to give up.
    if (shown.size() < 2)
        return;
    const int overrun = shown.back()->Left + shown.back()->GetTotalWidth() - end->Left;
    if (overrun <= 0)
        return;
    const int spacings = static_cast<int>(shown.size()) - 1;
    // Rounded up so that the shifts cover the overrun: 25 over two spacings gives 13, moving the
    // last box by 26. Rounding down would move it by 24 and leave 1 over.
    int cut = (overrun + spacings - 1) / spacings;
    for (size_t i = 1; i < shown.size(); ++i)
        cut = std::min(cut, shown[i]->Left - (shown[i - 1]->Left + shown[i - 1]->GetTotalWidth()));
    if (cut <= 0)
        return;
    for (size_t i = 1; i < shown.size(); ++i)
        shown[i]->Left -= cut * static_cast<int>(i);
}

Control* AnalyseReportUI::ChartPanel(int side) const
{
    // Neither the side nor CurrentTab is checked here; the caller must pass side 0 or 1.
    const int panel = kTabSides[CurrentTab][side].panel;
    return panel < 0 ? nullptr : chartPanels_[side * 4 + panel];
}

const std::vector<ReportRow>* AnalyseReportUI::GetShownRows(int side) const
{
    // Null means that there is no such side, tab or table, while an empty table comes back as a
    // pointer to an empty vector.
    if (side < 0 || side > 1 || CurrentTab < 0 || CurrentTab >= kTabs)
        return nullptr;
    const int shown = kTabSides[CurrentTab][side].shown;
    return shown < 0 ? nullptr : &ReportRows[static_cast<size_t>(shown)];
}

void AnalyseReportUI::RefreshTab()
{
    switch (CurrentTab) {
    case 0:
        BuildIncomeRows();
        BuildEpsRows();
        break;
    case 1:
        if (IsEtf())
            BuildEtfDividendRows();
        else
            BuildDividendRows();
        break;
    case 2:
        BuildLossRows();
        BuildProfitRows();
        break;
    case 3:
        BuildFinanceRows();
        BuildContractRows();
        break;
    case 4:
        BuildExpendRows();
        BuildManageRows();
        break;
    case 5:
        BuildAssetsRows();
        BuildCashRows();
        break;
    default:
        BuildDebtsRows();
        BuildNetvalueRows();
        break;
    }
    Button* const* buttons[2] = {seasonL_, seasonR_};
    for (int side = 0; side < 2; ++side) {
        const TabSide& tab = kTabSides[CurrentTab][side];
        // A side without variants uses its shown table as it is.
        if (tab.shown < 0 || tab.variant0 < 0)
            continue;
        Button* first = buttons[side][0];
        Button* second = buttons[side][1];
        // The rows are copied rather than pointed at, so the code that draws and sums up reads the
        // shown table alone. The copy is made after the tab's builders have run.
        if (first && first->Visible && first->Down)
            ReportRows[tab.shown] = ReportRows[tab.variant0];
        else if (second && second->Visible && second->Down)
            ReportRows[tab.shown] = ReportRows[tab.variant1];
    }
    for (int side = 0; side < 2; ++side) {
        const std::vector<ReportRow>* rows = GetShownRows(side);
        Control* panel = ChartPanel(side);
        if (!rows || !panel)
            continue;
        const int count = static_cast<int>(rows->size());
        const int visible = std::min(count, kMaxColumns);
        // No rows: no columns, and no division by them.
        const float step = visible > 0 ? static_cast<float>(panel->Width) / static_cast<float>(visible) : 0.0f;
        (side == 0 ? LeftVisible : RightVisible) = visible;
        (side == 0 ? LeftStep : RightStep) = step;
        if (ScrollBar* bar = scrollBars_[side]) {
            // The bar counts the columns that do not fit and starts at its far end. If 12 columns
            // fitted, 30 rows would give 18 for both values, and a panel 600 wide a step of 50.
            // With fewer rows than columns, both are 0.
            bar->Max = count - visible;
            bar->Position = count - visible;
        }
    }
    UpdateSummaries();
}

void AnalyseReportUI::OnSeasonLClick(Control* sender)
{
    for (Button* button : seasonL_)
        if (button)
            button->Down = button == sender;
    RefreshTab();
}

void AnalyseReportUI::OnSeasonRClick(Control* sender)
{
    for (Button* button : seasonR_)
        if (button)
            button->Down = button == sender;
    RefreshTab();
}

// Scrolling changes which columns are on show but not the rows, so the tables are not rebuilt.
void AnalyseReportUI::OnChartScroll(Control*) { UpdateSummaries(); }

void AnalyseReportUI::OnListMouseDown(Control* listBox, int, int x, int y)
{
    auto* list = dynamic_cast<ListBox*>(listBox);
    UI_ScrollCtrl* scroller = GetDragScroller();
    // Both are needed, the list for its scroll bar and the scroller to move it; if either is
    // missing, the press is ignored.
    if (!list || !scroller)
        return;
    // One scroller serves all the lists, so it must be attached to the pressed list's bar before
    // the press is passed on.
    scroller->Attach(list->GetVScrollBar(), false, true);
    scroller->Press(static_cast<float>(x), static_cast<float>(y));
}

void AnalyseReportUI::OnListMouseMove(Control*, int x, int y)
{
    if (UI_ScrollCtrl* scroller = GetDragScroller())
        scroller->Drag(static_cast<float>(x), static_cast<float>(y));
}

void AnalyseReportUI::OnListMouseUp(Control*, int, int x, int y)
{
    if (UI_ScrollCtrl* scroller = GetDragScroller())
        scroller->Release(static_cast<float>(x), static_cast<float>(y));
}

// ---- size and clearing ----

void AnalyseReportUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // The layout below reads all five controls, so it is left alone unless every one of them was
    // found.
    if (!bgPanel_ || !scrollBars_[0] || !scrollBars_[1] || !basePanels_[0] || !basePanels_[1])
        return;
    for (ScrollBar* bar : scrollBars_)
        bar->Top = Bottom(bgPanel_) - scrollBars_[0]->Height;
    basePanels_[0]->Height = scrollBars_[0]->Top - basePanels_[0]->Top;
    basePanels_[1]->Height = scrollBars_[1]->Top - basePanels_[1]->Top;
    for (int id = 0; id < kListBoxes; ++id) {
        ListBox* list = listBoxes_[id];
        if (!list)
            continue;
        // Even ids belong to the left base panel and odd ones to the right. The season dividend
        // list reaches down to the page's bottom instead, since its tab hides the right scroll
        // bar.
        const Control* base = id == kSeasonDivid ? bgPanel_ : basePanels_[id % 2];
        list->Height = Bottom(base) - list->Top;
    }
    ReflowLegend(leftLegend_, legendGap_);
    ReflowLegend(rightLegend_, legendGap_);
    if (tabButtons_[CurrentTab])
        SelectTab(tabButtons_[CurrentTab]);
}

void AnalyseReportUI::ClearAll()
{
    for (int table : {0, 1, 2, 6, 9, 10, 13, 16, 17, 18, 19, 20, 21, 22, 23})
        ReportRows[static_cast<size_t>(table)].clear();
    LeftColors.clear();
    // Hides the charts and summaries as well, so a caller that wants the page to stay usable has
    // to select a tab afterwards, as Restart does. CurrentTab and the countdowns are not touched.
    HideTabArea();
    for (int id = kIncome; id <= kContract; ++id) {
        if (!listBoxes_[id])
            continue;
        listBoxes_[id]->Visible = false;
        listBoxes_[id]->SetItems({});
    }
}

void AnalyseReportUI::SetListItems(int id, std::vector<std::string> items)
{
    // The id must lie within listBoxes_; only a missing widget is tolerated.
    if (listBoxes_[id])
        listBoxes_[id]->SetItems(std::move(items));
}

// ---- cells ----

std::string AnalyseReportUI::NumberText(double value)
{
    return StringPreset::GetString(StringId::kFormatTwoDecimals, value);
}

std::string AnalyseReportUI::NumberOrMissing(double value)
{
    // Values at or above the bound mark missing data. A NaN fails the comparison and is shown as
    // missing too.
    return value < ReportRow::kMissingBound ? NumberText(value) : std::string("- -");
}

std::string AnalyseReportUI::QuarterLabel(const std::string& key)
{
    // A key shorter than YYYY0Q has no quarter to show.
    if (key.size() < 6)
        return "-";
    // Takes the sixth character as the quarter and the third and fourth as the year: "202403"
    // becomes "3Q24".
    return std::string(1, key[5]) + "Q" + key.substr(2, 2);
}

Color AnalyseReportUI::SignColor(double value)
{
    if (value > 0)
        return kRise;
    if (value < 0)
        return kFall;
    // Zero is neither a rise nor a fall and gets the neutral colour, and so does a NaN, which
    // fails both tests.
    return kWhite;
}

bool AnalyseReportUI::DrawHeaderCell(Control* listBox, int index, const ShapeRect& rect)
{
    auto* list = dynamic_cast<ListBox*>(listBox);
    // The index is checked against Headers because it is used to read that vector just below.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->Headers.size())
        return false;
    DrawSplitHeaderText(list, list->Headers[static_cast<size_t>(index)], rect);
    return true;
}

bool AnalyseReportUI::DrawItemCell(Control* listBox, int index, const ShapeRect& rect)
{
    auto* list = dynamic_cast<ListBox*>(listBox);
    if (!list)
        return false;
    Canvas& canvas = list->GetCanvas();
    if (index >= 0 && static_cast<size_t>(index) < list->Items.size()) {
        // Where the page is narrower than its design (a page frame beside a
        // panel of its own), a cell's text wider than its cell is set
        // smaller rather than cut: dates in the dividend tables.
        const std::string& text = list->Items[static_cast<size_t>(index)];
        const TextStyle style = canvas.GetTextStyle();
        int width = 0;
        int height = 0;
        canvas.TextExtent(text, width, height);
        // The padding counts on both sides, and a negative one as none: a cell 100 wide with a
        // padding of 5 leaves 90.
        const int room = rect.Width() - 2 * std::max(0, list->TextPadding);
        if (width > room && room > 0 && style.size > 1) {
            TextStyle smaller = style;
            // Scales the size by room over width: size 16 with a text 120 wide and 90 of room
            // gives 12. The product is taken in long long so that it cannot overflow, and the
            // result is held at 1 or more.
            smaller.size = std::max(1, static_cast<int>(static_cast<long long>(style.size) * room / width));
            canvas.SetTextStyle(smaller);
        }
        canvas.TextOut(text);
        // Puts the saved style back, so that a shrunken cell does not pass its size on to what the
        // canvas draws next.
        canvas.SetTextStyle(style);
    }
    // The line under the cell is drawn even when the index has no item, so the grid stays whole
    // over empty cells.
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.bottom);
    canvas.LineTo(rect.right, rect.bottom);
    return true;
}
