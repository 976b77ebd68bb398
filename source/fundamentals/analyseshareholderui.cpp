/*
 * Drives a stock's holdings screen with three pages: weekly distribution charts, and two holder
 * pages that share one set of controls. Showing the screen or selecting a stock resets it and
 * replays the click on the pressed page button, which shows that page's controls and starts a
 * countdown. When a countdown runs out, RunCountdowns either moves on with data already held or
 * sends a request, and the reply comes back through OnEvent, which starts the next step or builds
 * the page. The distribution chain runs candles, supervisor data, distribution, in that order. The
 * week rows, the scroll position and the cursor column are shared state: a column stands for the
 * row at scroll position plus column.
 */
#include "source/fundamentals/analyseshareholderui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/controlstate.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/fundamentals/holdingrequests.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

int Bottom(const Control* control) { return control->Top + control->Height; }

// A countdown set from an event: it fires on the next frame.
float NextFrame(float dt) { return dt > 0.0f ? dt : 1e-6f; }

} // namespace

// These four tables have the same length as the two threshold button rows. A changed kThresholds
// needs new entries in each of them, as left-out entries would silently be 0.
const int AnalyseShareholderUI::kMajorLevels[kThresholds] = {9, 10, 11, 12, 13, 14};
const int AnalyseShareholderUI::kMinorLevels[kThresholds] = {1, 2, 4, 5, 7, 8};
const int AnalyseShareholderUI::kMajorThresholds[kThresholds] = {100, 200, 400, 600, 800, 1000};
const int AnalyseShareholderUI::kMinorThresholds[kThresholds] = {5, 10, 20, 30, 50, 100};

// The first term is widened before adding, so the whole sum runs in 64 bits and three large
// holdings cannot overflow a 32-bit int.
int64_t AnalyseShareholderUI::HoldingWeekRow::InsiderTotal() const
{
    return static_cast<int64_t>(InsiderShares[0]) + InsiderShares[1] + InsiderShares[2];
}

// Each item starts with its own name document. make_unique needs the full HTMLDocument type, which
// htmldocument.h provides here.
AnalyseShareholderUI::HolderListItem::HolderListItem() : NameDocument(std::make_unique<HTMLDocument>()) {}
AnalyseShareholderUI::HolderListItem::~HolderListItem() = default;

// The host is kept as a plain pointer and is not deleted here, so it has to outlive the screen.
// CreateInstance hands the same host to the new screen.
AnalyseShareholderUI::AnalyseShareholderUI(ViewPageframeUI* host) : CustomUI("AnalyseShareholderUI"), host_(host)
{
}

AnalyseShareholderUI::~AnalyseShareholderUI()
{
    weekRows_.clear();
    ClearListItems();
}

std::unique_ptr<UI> AnalyseShareholderUI::CreateInstance() const
{
    return std::make_unique<AnalyseShareholderUI>(host_);
}

// Without a host the symbol is empty, and RunCountdowns then sends no requests for a holding list.
std::string AnalyseShareholderUI::Symbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

// A missing host, stock or preset counts as "not an ETF", so the three pages stay available until
// the preset is known.
bool AnalyseShareholderUI::IsEtf() const
{
    const StockInfo* stock = host_ ? host_->GetStock() : nullptr;
    return stock && stock->preset && stock->preset->IsETF != 0;
}

// The first pressed button decides, and page 0 is the answer when none is pressed.
int AnalyseShareholderUI::GetPage() const
{
    for (int i = 0; i < 3; ++i)
        if (pageButtons_[i] && pageButtons_[i]->Down)
            return i;
    return 0;
}

// ---- creation and layout ----

void AnalyseShareholderUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = AnalyseShareholderUI;
    // Builds the numbered control names, so "PageButton" and 2 give "PageButton2".
    auto indexed = [](const char* stem, int i) { return std::string(stem) + std::to_string(i); };
    bgPanel_ = Bind("BgPanel");
    funcPanel_ = Bind("FuncPanel");
    // The three pages' parts, numbered by page.
    const std::pair<const char*, Control* (Self::*)[3]> pageParts[] = {
        {"TitleLabel", &Self::titleLabels_},   {"ChartBasePanel", &Self::chartBase_},
        {"PieceBasePanel", &Self::pieceBase_}, {"RightBasePanel", &Self::rightBase_},
    };
    // Each table entry pairs a name stem with a member array, so a further numbered part needs one
    // more entry and no new loop.
    for (const auto& [stem, parts] : pageParts)
        for (int i = 0; i < 3; ++i)
            (this->*parts)[i] = Bind(indexed(stem, i));
    // Covers a layout that names the first chart base without a number.
    if (!chartBase_[0])
        chartBase_[0] = BindOptional("ChartBasePanel");
    for (int i = 0; i < 3; ++i)
        descriptions_[i] = Bind<HTMLViewer>(indexed("Description", i));
    for (int i = 0; i < 2; ++i)
        linePanels_[i] = Bind(indexed("LinePanel", i));
    for (int i = 0; i < 5; ++i) {
        htmlViewers_[i] = Bind<HTMLViewer>(indexed("HTMLViewer", i));
        // Stamps, painted by the code only.
        hintViewers_[i] = HiddenWidget<HTMLViewer>(indexed("HintViewer", i));
        itemLabels_[i] = HiddenWidget<Label>(indexed("ItemLabel", i));
    }
    // The numbered button rows: every button of a row calls the same handler.
    const struct {
        const char* stem;
        Button** buttons;
        int count;
        void (Self::*click)(Control*);
    } buttonRows[] = {
        {"PageButton", pageButtons_, 3, &Self::OnPageClick},
        {"MajorButton", majorButtons_, kThresholds, &Self::OnMajorClick},
        {"MinorButton", minorButtons_, kThresholds, &Self::OnMinorClick},
    };
    // The bound pointer is stored and tested in one step: a button the layout lacks stays null in
    // its array, which is why later loops test each entry.
    for (const auto& row : buttonRows)
        for (int i = 0; i < row.count; ++i)
            if ((row.buttons[i] = Bind<Button>(indexed(row.stem, i))))
                row.buttons[i]->handlers.onClick = H::Bind(this, row.click);
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"NumLabel", &Self::numLabel_},   {"DateLabel", &Self::dateLabel_}, {"XLabel", &Self::xLabel_},
        {"LNumLabel", &Self::lNumLabel_}, {"RNumLabel", &Self::rNumLabel_},
    };
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    xPanel_ = HiddenWidget("XPanel");
    // The charts: each paints itself; all follow the mouse alike.
    const struct {
        const char* name;
        Control* Self::*panel;
        void (Self::*paint)(Control*);
    } charts[] = {
        {"RatioPanel", &Self::ratioPanel_, &Self::DrawRatioChart},
        {"DistributionPanel", &Self::distributionPanel_, &Self::DrawMajorChart},
        {"InnerPanel", &Self::innerPanel_, &Self::DrawMinorChart},
        {"PiecePanel", &Self::piecePanel_, &Self::DrawPerHolderChart},
        {"HolderPanel", &Self::holderPanel_, &Self::DrawHolderChart},
    };
    for (const auto& chart : charts) {
        // The pointer goes into the member even when it is null, and such a chart is skipped here
        // without handlers.
        Control* panel = this->*chart.panel = Bind(chart.name);
        if (!panel)
            continue;
        panel->handlers.onPaint = H::Bind(this, chart.paint);
        panel->handlers.onMouseMove = H::Bind(this, &Self::OnChartMouseMove);
        panel->handlers.onDoubleClick = H::Bind(this, &Self::OnChartDoubleClick);
    }
    top10Viewer_ = Bind<HTMLViewer>("Top10Viewer");
    distribList_ = Bind<ListBox>("DistribListBox");
    listPanel_ = Bind("ListPanel");
    listLinePanel_ = HiddenWidget("ListLinePanel");
    listTitle_ = Bind<ListBox>("ListTitle");
    nameViewer_ = HiddenWidget<HTMLViewer>("NameViewer");
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    listScrollBar_ = Bind<ScrollBar>("ScrollBar0");

    // Every bound control answers to this screen.
    for (int i = 0; i < GetProject().ObjectCount(); ++i)
        if (Control* control = GetProject().GetObject(i)->GetControl())
            control->handlers.listener = this;
    if (distribList_) {
        distribList_->handlers.onDrawHeaderCell = H::Bind(this, &Self::DrawDistribHeader);
        distribList_->handlers.onDrawItem = H::Bind(this, &Self::DrawDistribItem);
    }
    if (listTitle_)
        listTitle_->handlers.onDrawItem = H::Bind(this, &Self::DrawListTitleItem);
    if (listPanel_)
        listPanel_->handlers.onPaint = H::Bind(this, &Self::DrawListPanel);
    if (scrollBar_)
        scrollBar_->handlers.onChange = H::Bind(this, &Self::OnWeekScroll);

    // The background panel's size is the design size, so it is read before any layout pass changes
    // it.
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    // Connects the mouse wheel over a list with its scroll bar. The holder list is a plain panel
    // and needs the separate ScrollBar0 for this.
    if (distribList_)
        RegisterWheelPanel(distribList_, distribList_->GetVScrollBar());
    if (listPanel_ && listScrollBar_)
        RegisterWheelPanel(listPanel_, listScrollBar_);
    // One page button has to be down before the screen is first shown: OnVisibleChanged looks for
    // a pressed button and starts no page without one.
    if (pageButtons_[0])
        pageButtons_[0]->Down = true;
}

// Divides the height between the background's top parts and the week scroll bar into three equal
// chart areas, and does the same for the three areas of the holder pages. The layout is skipped as
// a whole if a panel it measures from is null.
void AnalyseShareholderUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // These sizes are recorded before FitDescriptions shrinks the fonts, and each fit starts again
    // from them.
    for (int i = 0; i < 3; ++i)
        descriptionSizes_[i] = descriptions_[i] ? descriptions_[i]->Font.size : 0;
    if (bgPanel_ && scrollBar_ && chartBase_[0] && chartBase_[1] && chartBase_[2]) {
        const int bottom = Bottom(bgPanel_);
        scrollBar_->Top = bottom - scrollBar_->Height;
        // The gap is measured from the current positions, so it has to be read before any height
        // or top below is changed.
        const int gap = chartBase_[1]->Top - Bottom(chartBase_[0]);
        // With the scroll bar at 620, a first top of 20 and a gap of 10, each base gets (620 - 20
        // - 20) / 3 = 193. Integer division leaves the odd pixel at the bottom.
        const int chartBaseHeight = (scrollBar_->Top - 2 * gap - chartBase_[0]->Top) / 3;
        for (Control* base : chartBase_)
            base->Height = chartBaseHeight;
        chartBase_[1]->Top = Bottom(chartBase_[0]) + gap;
        chartBase_[2]->Top = Bottom(chartBase_[1]) + gap;
        Control* charts[3] = {ratioPanel_, distributionPanel_, innerPanel_};
        const int viewerHeight = htmlViewers_[0] ? htmlViewers_[0]->Height : 0;
        const int stripHeight = xPanel_ ? xPanel_->Height : 0;
        for (int n = 0; n < 3; ++n) {
            if (!charts[n] || !htmlViewers_[n])
                continue;
            // The header viewer sits above the chart and the date strip below it: 193 less 24 and
            // 16 leaves 153 for the chart.
            charts[n]->Height = chartBaseHeight - viewerHeight - stripHeight;
            htmlViewers_[n]->Top = chartBase_[n]->Top;
            charts[n]->Top = Bottom(htmlViewers_[n]);
        }
        if (funcPanel_ && pieceBase_[0] && pieceBase_[1] && pieceBase_[2]) {
            const int pieceHeight = (scrollBar_->Top - funcPanel_->Top - 2 * gap) / 3;
            for (Control* base : pieceBase_)
                base->Height = pieceHeight;
            // Each top depends on the bottom of the area above, so the heights are set first and
            // the tops from top to bottom.
            pieceBase_[0]->Top = funcPanel_->Top;
            pieceBase_[1]->Top = Bottom(pieceBase_[0]) + gap;
            pieceBase_[2]->Top = Bottom(pieceBase_[1]) + gap;
            if (htmlViewers_[3] && htmlViewers_[4] && piecePanel_ && holderPanel_) {
                htmlViewers_[3]->Top = pieceBase_[1]->Top;
                htmlViewers_[4]->Top = pieceBase_[2]->Top;
                piecePanel_->Top = Bottom(htmlViewers_[3]);
                holderPanel_->Top = Bottom(htmlViewers_[4]);
                piecePanel_->Height = pieceHeight - htmlViewers_[3]->Height - stripHeight;
                holderPanel_->Height = piecePanel_->Height;
            }
        }
        // These right-hand controls keep their tops and are stretched down to the background's
        // bottom edge.
        for (Control* control : {rightBase_[1], rightBase_[2], static_cast<Control*>(distribList_), listPanel_})
            if (control)
                control->Height = bottom - control->Top;
        if (listScrollBar_ && listPanel_)
            listScrollBar_->Height = Bottom(listPanel_) - listScrollBar_->Top;
    }
    // The week count stays the same, but the column width depends on the panel width and has to be
    // worked out again. This also moves the scroll bar back to its end.
    SetVisibleWeeks(visibleWeeks_);
    ComputeAxes();
    BuildHolderPage();
    FitDescriptions();
}

void AnalyseShareholderUI::FitDescriptions()
{
    // Beside the heat map or the broker grid the viewers are shorter for
    // their font than in the design: a summary that would wrap past the
    // bottom, three lines of holders and their change, is set smaller.
    for (int i = 0; i < 3; ++i) {
        HTMLViewer* viewer = descriptions_[i];
        if (!viewer || descriptionSizes_[i] <= 0)
            continue;
        // Going back to the recorded size first lets a text grow again when the viewer became
        // taller or the text shorter.
        viewer->Font.size = descriptionSizes_[i];
        viewer->LoadDocument();
        // The document is laid out again after each step so that the measured height belongs to
        // the new size. The loop ends at size 1 even if the text still does not fit.
        while (viewer->GetContentHeight() > viewer->Height && viewer->Font.size > 1) {
            --viewer->Font.size;
            viewer->LoadDocument();
        }
    }
}

// Sets the three values that must agree: the number of columns, their width and the scroll range.
// A panel 520 wide with 26 weeks has columns of 20.
void AnalyseShareholderUI::SetVisibleWeeks(int weeks)
{
    visibleWeeks_ = std::max(0, weeks);
    const float width = ratioPanel_ ? static_cast<float>(ratioPanel_->Width) : 0.0f;
    columnWidth_ = visibleWeeks_ > 0 ? width / static_cast<float>(visibleWeeks_) : 0.0f;
    if (scrollBar_) {
        // With 52 rows and 26 columns the range is 0 to 26, and the bar is put at 26 so that the
        // last rows show. Fewer rows than columns give a range of 0.
        scrollBar_->Max = std::max(0, static_cast<int>(weekRows_.size()) - visibleWeeks_);
        scrollBar_->Position = scrollBar_->Max;
    }
}

// The rows and list items are released before the base class unloads.
void AnalyseShareholderUI::OnUnload()
{
    weekRows_.clear();
    ClearListItems();
    CustomUI::OnUnload();
}

// ---- showing and pages ----

void AnalyseShareholderUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // From here the screen returns to its starting state. OnEvent calls this method with true for
    // a new stock as well, so leftovers of the previous stock have to go.
    visibleWeeks_ = kWeeksShown;
    candleDelay_ = kStepDelay;
    // A countdown of 0 is off. Without this, a step started for the previous stock could still
    // fire.
    distributionDelay_ = supervisorDelay_ = holderDelay_ = holderMergeDelay_ = detailDelay_ = 0.0f;
    cursorOn_ = false;
    pendingHintRow_ = -1;
    cursorIndex_ = -1;
    if (distribList_)
        distribList_->SetItems({});
    // The rows are emptied together with the viewers, so nothing of the old stock is painted while
    // the new data is on its way.
    weekRows_.clear();
    for (HTMLViewer* viewer : {descriptions_[0], descriptions_[1], descriptions_[2], top10Viewer_}) {
        if (!viewer)
            continue;
        viewer->Document.Clear();
        viewer->LoadDocument();
    }
    ClearListItems();
    // Replaying the click shows the right controls and starts the countdown of that page. The
    // return keeps it to one page.
    for (Button* button : pageButtons_) {
        if (button && button->Down) {
            OnPageClick(button);
            return;
        }
    }
}

// Makes the row behave like radio buttons and remembers the index, which OnPageClick uses to
// restore the choice. The week rows depend on the threshold and are built again.
void AnalyseShareholderUI::OnMajorClick(Control* button)
{
    for (int i = 0; i < kThresholds; ++i) {
        if (!majorButtons_[i])
            continue;
        majorButtons_[i]->Down = majorButtons_[i] == button;
        if (majorButtons_[i] == button)
            majorIndex_ = i;
    }
    BuildWeekRows();
}

// Works like OnMajorClick for the other row; the two choices are independent of each other.
void AnalyseShareholderUI::OnMinorClick(Control* button)
{
    for (int i = 0; i < kThresholds; ++i) {
        if (!minorButtons_[i])
            continue;
        minorButtons_[i]->Down = minorButtons_[i] == button;
        if (minorButtons_[i] == button)
            minorIndex_ = i;
    }
    BuildWeekRows();
}

void AnalyseShareholderUI::OnPageClick(Control* button)
{
    // Stays 0 for an ETF whichever button was pressed, so the code below shows the distribution
    // page.
    int page = 0;
    if (IsEtf()) {
        // An ETF has no holders to list: the distribution page only.
        for (int i = 0; i < 3; ++i) {
            if (!pageButtons_[i])
                continue;
            pageButtons_[i]->Down = i == 0;
            SetShown(pageButtons_[i], i == 0);
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            if (!pageButtons_[i])
                continue;
            SetShown(pageButtons_[i], true);
            pageButtons_[i]->Down = pageButtons_[i] == button;
            if (pageButtons_[i] == button)
                page = i;
        }
    }
    // Every control that belongs to some page is hidden first, and each branch then shows its own.
    // A new page control has to be added here, or it would stay visible on the other pages.
    std::vector<Control*> all = {funcPanel_, listPanel_, listTitle_, listScrollBar_, ratioPanel_,
                                 distributionPanel_, innerPanel_, piecePanel_, holderPanel_, top10Viewer_};
    for (int i = 0; i < kThresholds; ++i) {
        all.push_back(majorButtons_[i]);
        all.push_back(minorButtons_[i]);
    }
    for (int i = 0; i < 3; ++i) {
        all.insert(all.end(), {titleLabels_[i], chartBase_[i], pieceBase_[i], rightBase_[i], descriptions_[i]});
    }
    all.insert(all.end(), std::begin(linePanels_), std::end(linePanels_));
    all.insert(all.end(), std::begin(htmlViewers_), std::end(htmlViewers_));
    for (Control* control : all)
        SetShown(control, false);
    // The week list belongs to the distribution page: the holder list of
    // pages 1 and 2 takes its place on the right, and both shown would run
    // their rows into each other.
    SetShown(distribList_, page == 0);
    // Pages 1 and 2 use the same controls and differ in the countdown they start. The page is
    // built at once from what is held and again when the data arrives.
    if (page != 0) {
        for (Control* control : {pieceBase_[0], pieceBase_[1], pieceBase_[2], rightBase_[2],
                                 static_cast<Control*>(htmlViewers_[3]), static_cast<Control*>(htmlViewers_[4]),
                                 static_cast<Control*>(top10Viewer_), piecePanel_, holderPanel_, listPanel_,
                                 static_cast<Control*>(listTitle_), static_cast<Control*>(listScrollBar_)})
            SetShown(control, true);
        if (page == 1)
            holderDelay_ = kStepDelay;
        else
            detailDelay_ = kStepDelay;
        BuildHolderPage();
        return;
    }
    for (Control* control : {funcPanel_, linePanels_[0], linePanels_[1]})
        SetShown(control, true);
    for (int i = 0; i < kThresholds; ++i) {
        SetShown(majorButtons_[i], true);
        SetShown(minorButtons_[i], true);
    }
    // Replaying both clicks restores the pressed buttons, and each click builds the week rows.
    if (majorButtons_[majorIndex_])
        OnMajorClick(majorButtons_[majorIndex_]);
    if (minorButtons_[minorIndex_])
        OnMinorClick(minorButtons_[minorIndex_]);
    for (int i = 0; i < 3; ++i)
        for (Control* control : {titleLabels_[i], chartBase_[i], static_cast<Control*>(descriptions_[i]),
                                 static_cast<Control*>(htmlViewers_[i])})
            SetShown(control, true);
    for (Control* control : {rightBase_[0], rightBase_[1], ratioPanel_, distributionPanel_, innerPanel_})
        SetShown(control, true);
    // Starts the distribution chain from its first step, so missing candles are asked for before
    // anything else.
    candleDelay_ = kStepDelay;
}

// ---- the request chain ----

void AnalyseShareholderUI::Update(float dt)
{
    CustomUI::Update(dt);
    RunCountdowns(dt);
    // The hint row is taken once per frame after the countdowns, so several mouse moves in one
    // frame fill the hints for the last one only. A countdown may have rebuilt the rows since the
    // cursor moved, hence the second range test.
    if (pendingHintRow_ >= 0) {
        const int row = pendingHintRow_;
        pendingHintRow_ = -1;
        if (static_cast<size_t>(row) < weekRows_.size())
            FillHints(weekRows_[static_cast<size_t>(row)]);
    }
}

void AnalyseShareholderUI::RunCountdowns(float dt)
{
    GameCenter* center = GameCenter::Get();
    const std::string symbol = Symbol();
    HoldingRequests& requests = HoldingRequests::Current();
    // A list is held when it has records of the stock on show; with no stock
    // there is nothing to ask and the page builds from what it has.
    auto held = [&](int count) { return symbol.empty() || count > 0; };
    const bool page1 = pageButtons_[1] && pageButtons_[1]->Down;
    const bool page2 = pageButtons_[2] && pageButtons_[2]->Down;
    // Only countdowns running when the frame began fire in it: one set on
    // the way fires on the next frame.
    float* countdowns[6] = {&candleDelay_, &distributionDelay_, &supervisorDelay_,
                            &holderDelay_, &holderMergeDelay_, &detailDelay_};
    // The entries are in the order of the countdowns above. The first three run on any page, while
    // a holder step whose page is not shown is not counted down and waits for its page.
    const bool allowed[6] = {true, true, true, page1, page1, page2};
    bool due[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (!allowed[i] || !(*countdowns[i] > 0.0f))
            continue;
        *countdowns[i] -= dt;
        // A countdown that is still running asks for a wake-up, so it does not depend on other
        // activity to get its next frame. With 0.05 left and frames of 0.02 it fires in the third
        // frame.
        if (*countdowns[i] > 0.0f)
            LoopWake::DueInSeconds(*countdowns[i]);
        if (*countdowns[i] <= 0.0f) {
            *countdowns[i] = 0.0f;
            due[i] = true;
        }
    }
    // A weekly candle list counts as held only if it belongs to the stock on show, since the list
    // may still hold another one. Otherwise a request goes out and the kMsgCandles reply continues
    // the chain.
    if (due[0]) {
        const bool candles = center && center->CandleList(GameCenter::kCandleWeek).Count() > 0 &&
                             center->CandleSymbol(GameCenter::kCandleWeek) == symbol;
        if (symbol.empty() || candles)
            supervisorDelay_ = NextFrame(dt);
        else
            requests.RequestCandlesB(symbol);
    }
    // This is the last step of the distribution chain, although it stands second: the supervisor
    // step below starts it.
    if (due[1]) {
        if (held(center ? center->HoldingDistributionList().Count() : 0))
            BuildWeekRows();
        else
            requests.RequestDistribution(symbol);
    }
    // With supervisor data at hand the distribution step follows on the next frame; without it,
    // the kMsgSupervisorData reply starts that step.
    if (due[2]) {
        if (held(center ? center->SupervisorList().Count() : 0))
            distributionDelay_ = NextFrame(dt);
        else
            requests.RequestSupervisorData(symbol);
    }
    // The holder list is loaded in two parts. This step makes sure the first is there, and the
    // next one looks for the second.
    if (due[3]) {
        if (held(center ? center->ShareHolderList().Count() : 0))
            holderMergeDelay_ = NextFrame(dt);
        else
            requests.RequestShareHoldersB(symbol);
    }
    if (due[4]) {
        bool merged = true;
        if (!symbol.empty() && center) {
            // A reply merges its rows into the records on a worker, under the lock.
            GCArray<GameCenter::ShareHolder>& list = center->ShareHolderList();
            // The guard ends with this block, so building the page or sending the request runs
            // without the lock held.
            CS_Lock::Guard guard(list.Lock());
            RefPtr<GameCenter::ShareHolder> first = list.Get(0);
            // The first record stands for the whole list: a filled textA4 shows that the second
            // part has been merged in. An empty list counts as not merged.
            merged = first && !first->textA4.empty();
        }
        if (merged)
            BuildHolderPage();
        else
            requests.RequestShareHoldersA(symbol);
    }
    // Page 2 needs one list, so its chain is this single step.
    if (due[5]) {
        if (held(center ? center->SupervisorDetailList().Count() : 0))
            BuildHolderPage();
        else
            requests.RequestSupervisorDetails(symbol);
    }
}

// ---- events ----

void AnalyseShareholderUI::HandleFailure(int code)
{
    // A refused request leads to a new token instead of an error message, and the kMsgToken event
    // then starts the chain again from the candles.
    if (code == ResultCode::kUnauthorized) {
        HoldingRequests::Current().RequestToken();
        return;
    }
    ShowErrorCode(code);
}

void AnalyseShareholderUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden page takes no events at all.
    if (!IsVisible())
        return;
    auto done = [handled] {
        if (handled)
            *handled = true;
    };
    // Cases that break go on to the base class, while cases that call done() return and keep the
    // event here.
    switch (event.id) {
    case kEventStockSelected:
    case kEventDailyReset:
        OnVisibleChanged(true);
        break;
    case GameCenter::kMsgToken:
        // A token that arrived without error restarts at the candle step; steps whose lists are
        // already held pass through without a new request.
        if (event.value == 0) {
            candleDelay_ = kStepDelay;
            distributionDelay_ = supervisorDelay_ = holderDelay_ = holderMergeDelay_ = 0.0f;
        }
        break;
    case RTContext::kEventKeyDown:
        // Without the cursor the key goes to the base class. With it, any key is marked as
        // handled, not just the two arrows.
        if (!cursorOn_)
            break;
        if (event.value == kKeyLeft)
            cursorIndex_ = std::max(0, cursorIndex_ - 1);
        else if (event.value == kKeyRight)
            cursorIndex_ = std::min(visibleWeeks_ - 1, cursorIndex_ + 1);
        if (event.value == kKeyLeft || event.value == kKeyRight)
            ApplyCursor();
        done();
        return;
    case GameCenter::kMsgCandles:
        // Only the weekly candles move the chain on, though replies for other candle kinds are
        // marked as handled too.
        if (event.value != 0)
            HandleFailure(event.value);
        else if (event.data == GameCenter::kCandleWeek)
            supervisorDelay_ = kStepDelay;
        done();
        return;
    case GameCenter::kMsgSupervisorData:
    case GameCenter::kMsgSupervisorDetails:
    case GameCenter::kMsgHoldingDistribution:
    case GameCenter::kMsgShareHolders:
        if (event.value != 0) {
            // A failure ends the step here. Otherwise the reply decides what follows: supervisor
            // data leads to the distribution step, distribution and details build their page, and
            // event.data separates the two holder replies.
            HandleFailure(event.value);
        } else if (event.id == GameCenter::kMsgSupervisorData) {
            distributionDelay_ = kStepDelay;
        } else if (event.id == GameCenter::kMsgHoldingDistribution) {
            BuildWeekRows();
        } else if (event.id == GameCenter::kMsgSupervisorDetails) {
            BuildHolderPage();
        } else if (event.data == 1) {
            holderMergeDelay_ = kStepDelay;
        } else if (event.data == 2) {
            BuildHolderPage();
        }
        done();
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

// ---- the week cursor ----

void AnalyseShareholderUI::OnChartDoubleClick(Control* control, int, int x, int)
{
    // A double click switches the cursor off if it is on, and otherwise places it under the
    // pointer.
    if (cursorOn_) {
        cursorOn_ = false;
        return;
    }
    if (!control || !ratioPanel_)
        return;
    // The position is converted to the ratio chart's coordinates, so the five charts share one
    // cursor: a chart at 300, the ratio chart at 100 and an x of 20 give 220.
    pointerX_ = control->Left - ratioPanel_->Left + x;
    LocateCursor();
}

void AnalyseShareholderUI::OnChartMouseMove(Control* control, int x, int)
{
    // The cursor follows the mouse only after a double click has switched it on.
    if (!cursorOn_ || !control || !ratioPanel_)
        return;
    pointerX_ = control->Left - ratioPanel_->Left + x;
    LocateCursor();
}

// Turns the pointer position into a column. With columns of 20, a pointer at 50 lies between 40
// and 60 and gives column 2.
void AnalyseShareholderUI::LocateCursor()
{
    if (weekRows_.empty() || visibleWeeks_ <= 0)
        return;
    const float width = ratioPanel_ ? static_cast<float>(ratioPanel_->Width) : 0.0f;
    const float pointer = static_cast<float>(pointerX_);
    const float half = columnWidth_ / 2.0f;
    int found = -1;
    bool beyond = true;
    for (int i = 0; i < visibleWeeks_; ++i) {
        const float centre = (static_cast<float>(i) + 0.5f) * columnWidth_;
        if (centre + half < 0.0f || centre - half > width)
            continue;
        // Also settles a pointer exactly on an edge, which both neighbouring columns let pass: at
        // 40, columns 1 and 2 do not match, and column 3 returns 3 - 1 = 2. Left of the first
        // column the result is 0.
        if (pointer < centre - half) {
            found = std::max(0, i - 1);
            beyond = false;
            break;
        }
        if (pointer > centre - half && pointer < centre + half) {
            found = i;
            beyond = false;
            break;
        }
        // On the edges of the last column no later column can settle it, so beyond is cleared and
        // the earlier index is kept.
        if (pointer == centre - half || pointer == centre + half)
            beyond = false;
    }
    // Right of every column: the last one; on an edge: where it was.
    if (found < 0 && beyond)
        found = visibleWeeks_ - 1;
    if (found >= 0)
        cursorIndex_ = found;
    ApplyCursor();
    cursorOn_ = true;
}

void AnalyseShareholderUI::ClampCursor()
{
    // At the end of a short list there are fewer rows than columns: 10 rows at position 0 limit
    // the index to 0 to 9. The inner max keeps the upper bound at 0 or more, as std::clamp needs
    // ordered bounds.
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    const int columns = std::min(visibleWeeks_, static_cast<int>(weekRows_.size()) - position);
    cursorIndex_ = std::clamp(cursorIndex_, 0, std::max(0, columns - 1));
}

void AnalyseShareholderUI::ApplyCursor()
{
    ClampCursor();
    // The scroll position turns the column into a row: position 26 and column 3 give row 29.
    // Without rows the method returns and leaves the old cursor position in place.
    const int row = (scrollBar_ ? scrollBar_->Position : 0) + cursorIndex_;
    if (row < 0 || static_cast<size_t>(row) >= weekRows_.size())
        return;
    // Column 3 at a width of 20 has its centre at 70. The value is clamped before the cast because
    // converting a double outside the range of int is undefined.
    const double centre = (cursorIndex_ + 0.5) * static_cast<double>(columnWidth_);
    cursorX_ = static_cast<int>(std::clamp(centre, 0.0, 1e9));
    if (xLabel_)
        xLabel_->Caption = weekRows_[static_cast<size_t>(row)].ShortDate;
    // Only the row number is noted here; Update fills the hints, so a fast series of moves does
    // not fill them each time.
    pendingHintRow_ = row;
}
