// AnalyseChipsUI: binding the layout, sizing it and the page's life cycle.
// The parts of the page are in analysechipsui*.cpp: the function and period
// selection and the mouse (input), the request chain and the data it builds
// (requests), the broker tables (tables), the branch list and the chosen
// broker's texts (detail), the day charts (charts) and the institutions'
// summary (summary).
#include "source/flow/analysechipsui.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/timepickui.h"
#include "source/dialogs/warningui.h"
#include "source/flow/analysechipsuidraw.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/frame/screendrawing.h"
#include "source/lists/viewpageframeui.h"

#include <algorithm>

// The values stand in the class body. This line gives the array its one definition with storage,
// which code that takes an element's address or binds a reference to it needs before C++17.
constexpr int AnalyseChipsUI::kPeriodDays[];

AnalyseChipsUI::AnalyseChipsUI(ViewPageframeUI* host) : host_(host)
{
    // The host's kind is settled once here and steers the hidden buttons, the design size, the
    // packed button row and the expanders. A null host gives false, so the page then behaves as on
    // a stock frame. Wrapping the name in std::string makes this a comparison of text, not of
    // pointers.
    industryHost_ = host_ && std::string(host_->GetClassName()) == "IndustryPageframeUI";
}

// Destroying the unique_ptrs in expanders_ needs the complete PanelExpander, which this file
// includes.
AnalyseChipsUI::~AnalyseChipsUI() = default;

// The new page shares the host pointer but takes over no selection, rows or bound controls from
// this one.
std::unique_ptr<UI> AnalyseChipsUI::CreateInstance() const { return std::make_unique<AnalyseChipsUI>(host_); }

const std::vector<std::string>& AnalyseChipsUI::BoundNames()
{
    // Built by the lambda on the first call and kept for the whole run, so the returned reference
    // stays valid. The list is kept by hand beside the Bind calls below: a control added to or
    // renamed in a Bind method has to be changed here too. The spelling "Seperate" is part of the
    // lookup key, so correcting it here alone would break the match.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"BgPanel"};
        for (int i = 0; i < 6; ++i)
            n.push_back("FuncButton" + std::to_string(i));
        for (const char* s : {"InfoButton", "TimerButton", "LeftBasePanel", "RightBasePanel", "LeftSeperatePanel0",
                              "LeftSeperatePanel1", "RightSeperatePanel0", "RightSeperatePanel1", "LeftNameLabel",
                              "RightNameLabel"})
            n.push_back(s);
        for (int i = 0; i < kPeriods; ++i)
            n.push_back("DateTimeButton" + std::to_string(i));
        n.push_back("BoardPanel");
        for (int i = 0; i < 7; ++i)
            n.push_back("CirclePanel" + std::to_string(i));
        for (const char* s : {"TitleViewer", "ChipsViewer", "UpdateLabel", "ForeignTitleLabel", "ForeignLabel",
                              "CreditTitleLabel", "CreditLabel", "SelfTitleLabel", "SelfLabel"})
            n.push_back(s);
        for (int i = 0; i < 4; ++i)
            n.push_back("TopLabel" + std::to_string(i));
        for (const char* s : {"Top15BuyListBox", "Top15SellListBox", "TopButton0", "TopButton1", "NameLabel",
                              "BuyAvgLabel", "SellAvgLabel", "NetLabel", "FromToPanel0", "FromToPanel1",
                              "FromToLabel", "BranchListPanel", "BranchListBox", "LinePanel", "ScrollBar",
                              "LeftChartPanel", "RightChartPanel", "LeftVolumePanel", "RightVolumePanel",
                              "TrianglePanel", "DateLabel", "NumLabel", "MarkLabel", "BuyTitleButton",
                              "SellTitleButton", "TopPanel", "BuyLabel", "SellLabel", "PkSeperatePanel",
                              "PkBuyListBox", "PkSellListBox", "DetailTitlePanel0", "DetailTitlePanel1",
                              "DetailNetPanel", "DetailNameLabel", "PriceViewer", "StateViewer", "DetailListBox"})
            n.push_back(s);
        return n;
    }();
    return names;
}

// Without a host the symbol is empty, and OnVisibleChanged compares that empty text with
// shownSymbol_ like any other.
std::string AnalyseChipsUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

TimePickUI* AnalyseChipsUI::GetTimePicker() const { return timePickSlot_.Peek(*this); }

WarningUI* AnalyseChipsUI::GetWarning() const { return warningSlot_.Peek(*this); }

// ---- binding ----

namespace {

// A bound control that starts hidden; the function shown reveals it.
template <class T>
T* Hidden(T* control)
{
    // Null passes straight through, so the field being filled stays null and its users have to
    // test it. Returning T* keeps the control's own type, which lets the call wrap a Bind inside
    // an assignment.
    if (control)
        control->Hide();
    return control;
}

}  // namespace

void AnalyseChipsUI::OnCreate(CreateContext* context)
{
    // The base class goes first and the Bind methods follow, because ConnectHandlers reads the
    // fields they fill. A handler attached before its control is bound would be skipped without
    // notice, since null controls are passed over.
    CustomUI::OnCreate(context);
    BindButtonRow();
    BindHalves();
    BindSummary();
    BindTables();
    BindBranchList();
    BindCharts();
    BindDetail();
    ConnectHandlers();

    // On the industry page the design width is that of the left half alone, because OnSize lays
    // the right half over the left one. The starting function is 2 because BindButtonRow hides
    // buttons 0 and 1 for this host.
    if (industryHost_) {
        if (halves_.leftBase && halves_.background)
            SetDesignSize(halves_.leftBase->Width, halves_.background->Height);
        functionIndex_ = 2;
    } else if (halves_.background) {
        SetDesignSize(halves_.background->Width, halves_.background->Height);
    }
    // Each table is paired with its own scroll bar for the mouse wheel. A table that was not bound
    // is left out.
    for (ListBox* table : {tables_.top15Buy, tables_.top15Sell, tables_.pkBuy, tables_.pkSell, detail_.days})
        if (table)
            RegisterWheelPanel(table, table->GetVScrollBar());
    // The branch list is a painted panel and not a ListBox, so it has no scroll bar of its own to
    // ask for; the separate ScrollBar control is registered for it.
    if (branches_.panel && branches_.scrollBar)
        RegisterWheelPanel(branches_.panel, branches_.scrollBar);
    // The background is handed to the caller as the anchor through the context, which may be null.
    if (YRObject* anchor = GetProject().FindObject("BgPanel"))
        if (context)
            context->Anchor = anchor;
}

void AnalyseChipsUI::BindButtonRow()
{
    // Attaches a click method to a button if there is one. Taking the method as a parameter lets
    // the function, notice, range and period buttons share the same null test.
    auto click = [this](Control* c, void (AnalyseChipsUI::*method)(Control*)) {
        if (c)
            c->handlers.onClick = ControlHandlers::Bind(this, method);
    };
    for (int i = 0; i < 6; ++i) {
        row_.functions[i] = Bind<Button>("FuncButton" + std::to_string(i));
        click(row_.functions[i], &AnalyseChipsUI::SelectFunction);
        // The six function buttons are split between the hosts: the industry page keeps 2 to 5 and
        // hides 0 and 1, any other host keeps 0 and 1 and hides 2 to 5. The hidden ones are still
        // bound and connected, so functionIndex_ indexes the same array on both pages.
        const bool hide = industryHost_ ? i < 2 : i >= 2;
        if (hide && row_.functions[i])
            row_.functions[i]->Hide();
    }
    row_.info = Hidden(Bind<Button>("InfoButton"));
    click(row_.info, &AnalyseChipsUI::ShowNotice);
    row_.timer = Hidden(Bind<Button>("TimerButton"));
    click(row_.timer, &AnalyseChipsUI::PickDateRange);
    for (int i = 0; i < kPeriods; ++i) {
        row_.periods[i] = Bind<Button>("DateTimeButton" + std::to_string(i));
        click(row_.periods[i], &AnalyseChipsUI::SelectPeriod);
    }
}

void AnalyseChipsUI::BindHalves()
{
    halves_.background = Bind("BgPanel");
    halves_.leftBase = Bind("LeftBasePanel");
    halves_.rightBase = Bind("RightBasePanel");
    halves_.leftSeparators[0] = Bind("LeftSeperatePanel0");
    halves_.leftSeparators[1] = Bind("LeftSeperatePanel1");
    halves_.rightSeparators[0] = Bind("RightSeperatePanel0");
    halves_.rightSeparators[1] = Bind("RightSeperatePanel1");
    halves_.leftName = Bind<Label>("LeftNameLabel");
    halves_.rightName = Bind<Label>("RightNameLabel");
}

void AnalyseChipsUI::BindSummary()
{
    summary_.board = Bind("BoardPanel");
    for (int i = 0; i < 7; ++i)
        summary_.circles[i] = Hidden(Bind("CirclePanel" + std::to_string(i)));
    summary_.title = Bind<HTMLViewer>("TitleViewer");
    // Despite its name this control is a ListBox: its lines are drawn by DrawSummaryLine and
    // emptied by SetItems in Restart.
    summary_.chips = Bind<ListBox>("ChipsViewer");
    summary_.update = Bind<Label>("UpdateLabel");
    summary_.foreignTitle = Hidden(Bind<Label>("ForeignTitleLabel"));
    summary_.foreign = Hidden(Bind<Label>("ForeignLabel"));
    summary_.creditTitle = Hidden(Bind<Label>("CreditTitleLabel"));
    summary_.credit = Hidden(Bind<Label>("CreditLabel"));
    summary_.selfTitle = Hidden(Bind<Label>("SelfTitleLabel"));
    summary_.self = Hidden(Bind<Label>("SelfLabel"));
}

void AnalyseChipsUI::BindTables()
{
    for (int i = 0; i < 4; ++i)
        tables_.captions[i] = Hidden(Bind("TopLabel" + std::to_string(i)));
    tables_.top15Buy = Bind<ListBox>("Top15BuyListBox");
    tables_.top15Sell = Bind<ListBox>("Top15SellListBox");
    // The two title buttons are bound as plain controls and get no click handler in
    // ConnectHandlers, unlike the TopButton pair in BindBranchList.
    tables_.buyTitle = Bind("BuyTitleButton");
    tables_.sellTitle = Bind("SellTitleButton");
    tables_.strengthBar = Bind("TopPanel");
    tables_.buyShare = Hidden(Bind<Label>("BuyLabel"));
    tables_.sellShare = Hidden(Bind<Label>("SellLabel"));
    tables_.pkSeparator = Bind("PkSeperatePanel");
    tables_.pkBuy = Bind<ListBox>("PkBuyListBox");
    tables_.pkSell = Bind<ListBox>("PkSellListBox");
}

void AnalyseChipsUI::BindBranchList()
{
    for (int i = 0; i < 2; ++i) {
        branches_.sides[i] = Hidden(Bind<Button>("TopButton" + std::to_string(i)));
        if (branches_.sides[i])
            branches_.sides[i]->handlers.onClick = ControlHandlers::Bind(this, &AnalyseChipsUI::SelectSide);
    }
    branches_.name = Hidden(Bind<Label>("NameLabel"));
    branches_.buyAverage = Hidden(Bind<Label>("BuyAvgLabel"));
    branches_.sellAverage = Hidden(Bind<Label>("SellAvgLabel"));
    branches_.net = Hidden(Bind<Label>("NetLabel"));
    branches_.panel = Hidden(Bind("BranchListPanel"));
    // The list box carries the column widths, which OnSize copies from the four labels above. The
    // rows themselves are painted on the panel by PaintBranchList, so the box gets no drawing
    // handler.
    branches_.header = Bind<ListBox>("BranchListBox");
    branches_.line = Hidden(Bind("LinePanel"));
    branches_.scrollBar = Bind<ScrollBar>("ScrollBar");
}

void AnalyseChipsUI::BindCharts()
{
    // Left and right charts share their paint methods in ConnectHandlers, while the double click
    // and mouse move go to the right pair and the net chart.
    charts_.leftPrice = Bind("LeftChartPanel");
    charts_.rightPrice = Bind("RightChartPanel");
    charts_.leftVolume = Bind("LeftVolumePanel");
    charts_.rightVolume = Bind("RightVolumePanel");
    charts_.triangle = Hidden(Bind<BitPanel>("TrianglePanel"));
    charts_.date = Hidden(Bind<Label>("DateLabel"));
    charts_.num = Hidden(Bind<Label>("NumLabel"));
    charts_.mark = Hidden(Bind<Label>("MarkLabel"));
}

void AnalyseChipsUI::BindDetail()
{
    detail_.fromTo[0] = Bind("FromToPanel0");
    detail_.fromTo[1] = Bind("FromToPanel1");
    detail_.fromToLabel = Bind<Label>("FromToLabel");
    detail_.titles[0] = Bind("DetailTitlePanel0");
    detail_.titles[1] = Bind("DetailTitlePanel1");
    detail_.netChart = Bind("DetailNetPanel");
    detail_.broker = Bind<Label>("DetailNameLabel");
    detail_.price = Bind<HTMLViewer>("PriceViewer");
    detail_.state = Bind<HTMLViewer>("StateViewer");
    detail_.days = Bind<ListBox>("DetailListBox");
}

// The tables', lists' and charts' drawing and mouse slots.
void AnalyseChipsUI::ConnectHandlers()
{
    // Buy and sell tables share one set of methods, so a change to any of them shows on both
    // sides.
    for (ListBox* table : {tables_.top15Buy, tables_.top15Sell}) {
        if (!table)
            continue;
        table->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseChipsUI::OnTableMouseDown);
        table->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawTop15Cell);
        table->handlers.onDrawHeaderCell = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawTop15Header);
        // A free function that needs no page object, so it is assigned directly instead of through
        // Bind. The detail list uses the same one.
        table->handlers.onPaint = analysechips::PaintRowLines;
    }
    for (ListBox* table : {tables_.pkBuy, tables_.pkSell}) {
        if (!table)
            continue;
        table->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseChipsUI::OnTableMouseDown);
        table->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawShareCell);
    }
    if (branches_.panel) {
        branches_.panel->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseChipsUI::OnBranchListMouseDown);
        branches_.panel->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintBranchList);
    }
    if (tables_.strengthBar)
        tables_.strengthBar->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintStrengthBar);
    for (Control* panel : {charts_.leftPrice, charts_.rightPrice})
        if (panel)
            panel->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintPriceChart);
    for (Control* panel : {charts_.leftVolume, charts_.rightVolume})
        if (panel)
            panel->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintVolumeChart);
    if (detail_.netChart)
        detail_.netChart->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintBrokerNetChart);
    // These three panels share the cursor methods, so a double click or a move on any one of them
    // reaches the same page state.
    for (Control* panel : {charts_.rightPrice, charts_.rightVolume, detail_.netChart}) {
        if (!panel)
            continue;
        panel->handlers.onDoubleClick = ControlHandlers::Bind(this, &AnalyseChipsUI::OnChartDoubleClick);
        panel->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalyseChipsUI::OnChartMouseMove);
    }
    if (summary_.board)
        summary_.board->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintDonuts);
    if (summary_.chips)
        summary_.chips->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawSummaryLine);
    if (detail_.days) {
        detail_.days->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawDetailCell);
        detail_.days->handlers.onPaint = analysechips::PaintRowLines;
    }
}

// ---- layout and life cycle ----

void AnalyseChipsUI::DeleteExpanders()
{
    // Release has to come before reset, while the expander still exists. Each slot is null
    // afterwards, so a second call does nothing; both OnSize and OnUnload rely on that.
    for (auto& expander : expanders_) {
        if (!expander)
            continue;
        expander->Release();
        expander.reset();
    }
}

void AnalyseChipsUI::OnUnload()
{
    // The page's own items, expanders and rows go before the base class unloads the layout. The
    // expanders in particular were built on this page's layout objects.
    ClearBranchItems();
    DeleteExpanders();
    bars_.clear();
    brokerDays_.clear();
    // Reset together with bars_, so that no index into the emptied rows is left behind.
    pendingBar_ = -1;
    CustomUI::OnUnload();
}

void AnalyseChipsUI::OnSize(int width, int height)
{
    // Expanders from the previous size go first, so the base class lays out the plain panels. New
    // ones are built further down from the heights that result.
    DeleteExpanders();
    CustomUI::OnSize(width, height);
    if (halves_.background) {
        const int bottom = halves_.background->Top + halves_.background->Height;
        // Stretches a control from its own top down to the background's bottom. With a bottom of
        // 600 and a top of 420 the height becomes 180; a top below the bottom gives 0 instead of a
        // negative height. The twin takes the same height without its own top being looked at, so
        // both have to start at the same level. A null first control leaves the twin unchanged
        // too.
        auto stretch = [bottom](Control* c, Control* twin) {
            if (!c)
                return;
            c->Height = std::max(0, bottom - c->Top);
            if (twin)
                twin->Height = c->Height;
        };
        stretch(halves_.leftBase, halves_.rightBase);
        stretch(halves_.leftSeparators[1], nullptr);
        stretch(halves_.rightSeparators[1], nullptr);
        stretch(tables_.top15Buy, tables_.top15Sell);
        stretch(tables_.pkBuy, tables_.pkSell);
        stretch(tables_.pkSeparator, nullptr);
        stretch(branches_.panel, branches_.scrollBar);
        stretch(detail_.days, nullptr);
    }
    if (branches_.header) {
        // The columns follow the order name, buy average, sell average, net. A missing label still
        // adds a width of 0, so the later columns keep their positions. The widths are rebuilt at
        // every sizing because the labels change with the window.
        std::vector<int32_t>& widths = branches_.header->ColumnWidths();
        widths.clear();
        for (Label* l : {branches_.name, branches_.buyAverage, branches_.sellAverage, branches_.net})
            widths.push_back(l ? l->Width : 0);
    }
    // The width is a fraction, so the bars fill the panel exactly: 600 pixels over 80 bars give
    // 7.5 each. The count is tested first to avoid dividing by zero, in which case the former
    // width stays.
    if (charts_.rightPrice && visibleCount_ > 0)
        barWidth_ = static_cast<float>(charts_.rightPrice->Width) / static_cast<float>(visibleCount_);
    if (industryHost_)
        PackIndustryButtonRow();
    if (industryHost_ && halves_.leftBase && halves_.rightBase) {
        for (int side = 0; side < 2; ++side) {
            Control* panel = side == 0 ? halves_.leftBase : halves_.rightBase;
            YRObject* object = GetProject().FindObject(side == 0 ? "LeftBasePanel" : "RightBasePanel");
            if (!object)
                continue;
            // The panel's height is read after the stretching above, so the expander is made for
            // the final height of this window size.
            expanders_[side] = std::make_unique<PanelExpander>(this, object, panel->Height, true);
            // Both halves start at height 0; SelectFunction at the end of this method runs with
            // them in that state.
            expanders_[side]->SetHeight(0, false);
        }
        // The right half is moved onto the left one's position, so the two share a single column.
        if (expanders_[1])
            expanders_[1]->MoveTo(halves_.leftBase->Left, halves_.leftBase->Top);
        if (halves_.background) {
            // The background shrinks to that one column, and the client size follows it so that
            // the page takes no more room than it shows.
            halves_.background->Width = halves_.leftBase->Width;
            SetClientSize(halves_.background->Width, halves_.background->Height);
        }
    }
    // Selecting the current function again applies its state to the controls and expanders just
    // laid out. It has to stay last, after the heights, the bar width and the expanders are in
    // place.
    SelectFunction(row_.functions[functionIndex_]);
}

void AnalyseChipsUI::PackIndustryButtonRow()
{
    // The industry page shows one column of the page: its function buttons,
    // period buttons and the range and notice buttons share the width of
    // that column, each as wide as its caption, the range button at the
    // right end (the notice button goes beside it).
    if (!halves_.leftBase || !row_.timer)
        return;
    const int left = halves_.leftBase->Left;
    const int right = left + halves_.leftBase->Width;
    // The gap grows with the column but is at least 2 pixels: a width of 740 gives 4, while 300
    // would give 1 and is raised to 2.
    const int gap = std::max(2, halves_.leftBase->Width / 185);
    auto fit = [gap](Button* b) {
        Canvas& canvas = b->GetCanvas();
        // The caption is measured in the button's own font, so the canvas's style is saved first
        // and put back afterwards.
        const TextStyle saved = canvas.GetTextStyle();
        canvas.SetTextStyle(b->Font);
        int w = 0;
        int h = 0;
        canvas.TextExtent(b->Caption, w, h);
        canvas.SetTextStyle(saved);
        // Buttons are narrowed here but not widened. With a gap of 4 and a caption 50 pixels wide,
        // a button of 80 becomes 58, while one of 40 stays at 40.
        b->Width = std::min(b->Width, w + 2 * gap);
    };
    int x = left + gap;
    // Places the buttons from left to right, x being the left edge of the next one. Starting at 4
    // with a width of 58 and a gap of 4, the next button begins at 66. A missing button takes up
    // no room.
    auto place = [&](Button* b) {
        if (!b)
            return;
        fit(b);
        b->Left = x;
        x += b->Width + gap;
    };
    // Starts at 2 because the industry page hides buttons 0 and 1, which would otherwise leave
    // empty space at the left.
    for (int i = 2; i < 6; ++i)
        place(row_.functions[i]);
    for (Button* b : row_.periods)
        place(b);
    fit(row_.timer);
    // Measured from the right edge and after fit, since it needs the final width: a right edge of
    // 740, a gap of 4 and a width of 58 put it at 678. It does not look at x, where the row from
    // the left ended.
    row_.timer->Left = right - gap - row_.timer->Width;
}

void AnalyseChipsUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    // Nothing is reset on hiding, nor before the layout is loaded, when there are no bound
    // controls to work on.
    if (!visible || !IsLoaded())
        return;
    // The stock may have changed while the page was hidden, when it heard
    // nothing of it: what it kept is then another stock's.
    if (GetSymbol() != shownSymbol_)
        ClearForNewStock();
    // Runs at every showing, also for an unchanged stock, so the chosen broker and the table
    // contents start anew each time.
    Restart();
}

void AnalyseChipsUI::Restart()
{
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (Control* c : {static_cast<Control*>(summary_.title), static_cast<Control*>(summary_.chips)})
        if (c)
            c->Hide();
    for (Label* l : {detail_.broker, summary_.self, summary_.credit, summary_.foreign})
        if (l)
            l->Caption.clear();
    // The chosen broker goes together with the rows fetched for it and the id and symbol that say
    // whose rows they are. Clearing just some of them would let old rows pass for an answer to a
    // new choice.
    chosenBroker_.clear();
    brokerRows_.clear();
    brokerRowsId_.clear();
    brokerRowsSymbol_.clear();
    // The branch list and the strength bar are painted from the items and
    // the sides' totals: they go with the tables and come back with the
    // top-15 reply.
    ClearBranchItems();
    buyTotal_ = sellTotal_ = 0;
    visibleCount_ = kMaxBars;
    // Drops any waiting time left over from the previous showing, for all five countdowns at once.
    top15Countdown_ = corporateCountdown_ = indicatorCountdown_ = candleCountdown_ = brokerDailyCountdown_ = 0;
    // The cursor is switched off and both indexes go to -1, so neither points at a bar chosen in
    // an earlier showing.
    cursorOn_ = false;
    pendingBar_ = -1;
    cursorIndex_ = -1;
    // The lists are emptied but stay bound and connected, so new items can be set without
    // repeating OnCreate's work.
    for (ListBox* l :
         {tables_.top15Buy, tables_.top15Sell, summary_.chips, tables_.pkBuy, tables_.pkSell, detail_.days})
        if (l)
            l->SetItems({});
    for (int k = 0; k < 3; ++k) {
        slices_[k].clear();
        rests_[k].clear();
    }
    // Runs last, so that the function is selected on the emptied state and not on the previous
    // showing's rows. functionIndex_ itself is not reset, which is why the page reopens on the
    // function last used.
    SelectFunction(row_.functions[functionIndex_]);
}
