/*
 * Drives a K-line chart screen: it lays out the chart, button and overlay panels, requests the
 * data of the chosen stock and period, and keeps the cursor readouts in step with the bars.
 * SetStock classifies the code and passes on to SelectPeriod, which drops the old bars and arms
 * timers; Update counts these down and either finds the data already held or asks GameCenter for
 * it. Answers come back through OnEvent, which sets dirty_, so several answers between two updates
 * cost a single Rebuild. The selected indicator and the overlay checks live in file-level
 * variables shared between screens. OnCreate has to bind the widgets first, and since a layout may
 * lack some of them, the code tests for null before using them.
 */
#include "source/charts/analysekui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/panelexpander.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kOesMarket = 3;
// The largest movement on either axis that still counts as a tap on the overlay row; 10 toggles a
// box, 11 is a drag.
constexpr int kTapTravel = 10;

// The shared chart state of every K-line screen of the process.
int g_selectedIndicator = 0;
bool g_overlayStates[AnalyseKUI::kOverlays] = {};

// Both ends are included, so Range(0, 7) gives eight entries, and a last below first gives an
// empty list.
std::vector<int> Range(int first, int last)
{
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

}  // namespace

// kMinuteIntervals is indexed with a run-time period, which before C++17 needs this definition
// outside the class to give the array storage.
constexpr int AnalyseKUI::kMinuteIntervals[6];

AnalyseKUI::AnalyseKUI(ViewPageframeUI* frame, bool withFivePrice)
    : ScalableViewUI("AnalyseKUI"), withFivePrice_(withFivePrice), frame_(frame)
{
}

AnalyseKUI::~AnalyseKUI() = default;

// The new screen takes over the frame and the five-price choice only. Stock, period and cursor
// start afresh, while the selected indicator and overlay states carry over through the shared
// variables.
std::unique_ptr<UI> AnalyseKUI::CreateInstance() const
{
    return std::make_unique<AnalyseKUI>(frame_, withFivePrice_);
}

int AnalyseKUI::GetSelectedIndicator() { return g_selectedIndicator; }

// An index out of range is ignored. One that the current period does not offer is accepted here
// and replaced by SelectPeriod the next time it runs.
void AnalyseKUI::SetSelectedIndicator(int indicator)
{
    if (indicator >= 0 && indicator < kIndicators)
        g_selectedIndicator = indicator;
}

bool AnalyseKUI::GetOverlayState(int index) { return index >= 0 && index < kOverlays && g_overlayStates[index]; }

// Changes the shared state only. The check boxes of a screen take it over when SetStock next calls
// SaveOverlays(false).
void AnalyseKUI::SetOverlayState(int index, bool checked)
{
    if (index >= 0 && index < kOverlays)
        g_overlayStates[index] = checked;
}

// Built once, on the first call. The spellings have to match the names OnCreate binds,
// "SeperatePanel" included, because widgets are looked up by these strings.
const std::vector<std::string>& AnalyseKUI::BoundNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"BgPanel",   "MousePanel", "ChartPanel",    "VolumePanel", "TrianglePanel",
                                      "DotPanel",  "SeperatePanel", "NumLabel",   "DateLabel",   "MarkLabel",
                                      "XPanel",    "YPanel",     "XLabel",        "YLabel",      "FilterPanel",
                                      "FuncPanel", "CheckPanel", "TopPanel",      "FivePricePanel"};
        char name[48];
        for (int i = 0; i < kIndicators; ++i) {
            std::snprintf(name, sizeof name, "FuncButton%d", i);
            n.push_back(name);
        }
        for (int i = 0; i < kPeriods; ++i) {
            std::snprintf(name, sizeof name, "DateTimeButton%d", i);
            n.push_back(name);
        }
        for (int i = 0; i < 2; ++i) {
            std::snprintf(name, sizeof name, "SubDescriptionViewer%d", i);
            n.push_back(name);
        }
        for (int i = 0; i < kOverlays; ++i) {
            std::snprintf(name, sizeof name, "CheckBox%d", i);
            n.push_back(name);
        }
        return n;
    }();
    return names;
}

// Null means either an index out of range or a button the layout does not have, so callers must
// test the result. The two getters below follow the same rule.
Button* AnalyseKUI::GetPeriodButton(int period) const
{
    return period >= 0 && period < kPeriods ? periodButtons_[period] : nullptr;
}

Button* AnalyseKUI::GetFunctionButton(int index) const
{
    return index >= 0 && index < kIndicators ? funcButtons_[index] : nullptr;
}

CheckBox* AnalyseKUI::GetOverlayBox(int index) const
{
    return index >= 0 && index < kOverlays ? overlayBoxes_[index] : nullptr;
}

FivePriceViewUI* AnalyseKUI::PeekFivePrice() const { return fivePrice_.Peek(*this); }

void AnalyseKUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = AnalyseKUI;
    // Tables of name and member pointer let one loop do the binding; a name missing from the
    // layout leaves its member null.
    const std::pair<const char*, Control* Self::*> panels[] = {
        {"BgPanel", &Self::bgPanel_},         {"MousePanel", &Self::mousePanel_},
        {"ChartPanel", &Self::chartPanel_},   {"VolumePanel", &Self::volumePanel_},
        {"FilterPanel", &Self::filterPanel_}, {"SeperatePanel", &Self::separatorPanel_},
        {"FuncPanel", &Self::funcPanel_},     {"CheckPanel", &Self::checkPanel_},
        {"TopPanel", &Self::topPanel_},
    };
    for (const auto& [name, panel] : panels)
        this->*panel = Bind(name);
    // Stamps the charts place and paint by hand.
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"NumLabel", &Self::numLabel_}, {"DateLabel", &Self::dateLabel_}, {"MarkLabel", &Self::markLabel_},
        {"XLabel", &Self::xLabel_},     {"YLabel", &Self::yLabel_},
    };
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    xPanel_ = HiddenWidget("XPanel");
    yPanel_ = HiddenWidget("YPanel");
    fivePricePanel_ = HiddenWidget("FivePricePanel");
    trianglePanel_ = HiddenWidget<BitPanel>("TrianglePanel");
    dotPanel_ = HiddenWidget<BitPanel>("DotPanel");
    for (int i = 0; i < 2; ++i)
        captionViewers_[i] = HiddenWidget<HTMLViewer>("SubDescriptionViewer" + std::to_string(i));
    // The numbered button rows: every button of a row calls the same handler.
    const struct {
        const char* stem;
        Button** buttons;
        int count;
        void (Self::*click)(Control*);
    } buttonRows[] = {
        {"DateTimeButton", periodButtons_, kPeriods, &Self::SelectPeriod},
        {"FuncButton", funcButtons_, kIndicators, &Self::HighlightButton},
    };
    // The assignment inside the condition stores the result even when it is null, so a missing
    // button leaves a null slot that the later loops skip.
    for (const auto& row : buttonRows)
        for (int i = 0; i < row.count; ++i)
            if ((row.buttons[i] = Bind<Button>(row.stem + std::to_string(i))))
                row.buttons[i]->handlers.onClick = H::Bind(this, row.click);
    for (int i = 0; i < kOverlays; ++i) {
        // The check panel paints and hit-tests the boxes itself.
        if ((overlayBoxes_[i] = Bind<CheckBox>("CheckBox" + std::to_string(i)))) {
            overlayBoxes_[i]->Pickable = false;
            overlayBoxes_[i]->Hide();
        }
    }
    const std::pair<Control* Self::*, void (Self::*)(Control*)> painters[] = {
        {&Self::chartPanel_, &Self::DrawMainChart},
        {&Self::volumePanel_, &Self::DrawIndicatorPanel},
        {&Self::checkPanel_, &Self::PaintCheckPanel},
    };
    for (const auto& [panel, paint] : painters)
        if (this->*panel)
            (this->*panel)->handlers.onPaint = H::Bind(this, paint);
    // Cursor tracking listens on the mouse panel and not on the chart panel, so it also covers the
    // volume panel, which Relayout fits into the same height.
    if (mousePanel_) {
        mousePanel_->handlers.onMouseMove = H::Bind(this, &Self::OnMouseMove);
        mousePanel_->handlers.onDoubleClick = H::Bind(this, &Self::OnMouseDoubleClick);
    }
    if (checkPanel_) {
        checkPanel_->handlers.onMouseDown = H::Bind(this, &Self::OnCheckPress);
        checkPanel_->handlers.onMouseMove = H::Bind(this, &Self::OnCheckMove);
        checkPanel_->handlers.onMouseUp = H::Bind(this, &Self::OnCheckRelease);
    }
    overlayBar_ = RefPtr<ScrollBar>::Adopt(new ScrollBar);
    overlayBar_->Orientation = ScrollBar::HORIZONTAL;
    // The background is stretched to the right edge of the five-price panel. With the background
    // at 10 and the panel at 800, 200 wide, the new width is 800 + 200 - 10 = 990.
    if (withFivePrice_ && bgPanel_ && fivePricePanel_) {
        const int width = fivePricePanel_->Left + fivePricePanel_->Width - bgPanel_->Left;
        bgPanel_->Width = width;
        if (topPanel_)
            topPanel_->Width = width;
    }
    // Comes after the widening above, so that the design size includes the five-price panel.
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

void AnalyseKUI::FoldTopPanel(std::unique_ptr<PanelExpander>& expander, bool columnOnly)
{
    // The old expander is destroyed before a new one is built for the same panel. Without a top
    // panel or its project object the caller is left with an empty pointer.
    expander.reset();
    YRObject* object = topPanel_ ? GetProject().FindObjectByControl(topPanel_) : nullptr;
    if (!object)
        return;
    expander = std::make_unique<PanelExpander>(this, object, topPanel_->Height, columnOnly);
    expander->SetExpanded(false);
}

void AnalyseKUI::OnUnload()
{
    // The scroller may still be attached to overlayBar_, so it is detached before the reference is
    // dropped.
    AttachScroller(nullptr);
    overlayBar_ = nullptr;
    ScalableViewUI::OnUnload();
}

void AnalyseKUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    if (!visible || !IsLoaded())
        return;
    // Layout goes first: SetStock ends up in LayoutIndicatorButtons, which places buttons and
    // boxes by the panel positions computed here. SetStock then reloads the data, which also makes
    // up for the events OnEvent ignored while the screen was hidden.
    Relayout();
    if (frame_)
        SetStock(frame_->GetSelectedCode());
    if (withFivePrice_)
        if (FivePriceViewUI* view = fivePrice_.Get(*this))
            view->SetVisible(true);
}

// Stacks the panels from the bottom up: the filter row sits on the background's lower edge, the
// function row above it, and the mouse panel takes what is left. With a background 600 high from
// 0, a filter row of 40, a function row of 30 and a mouse panel starting at 60, the tops are 560
// and 530 and the mouse panel is 470 high. If one of the eight panels tested first is missing,
// nothing is moved.
void AnalyseKUI::Relayout()
{
    if (!bgPanel_ || !mousePanel_ || !chartPanel_ || !volumePanel_ || !filterPanel_ || !funcPanel_ ||
        !checkPanel_ || !separatorPanel_)
        return;
    if (withFivePrice_ && fivePricePanel_) {
        const int width = fivePricePanel_->Left + fivePricePanel_->Width - bgPanel_->Left;
        bgPanel_->Width = width;
        if (topPanel_)
            topPanel_->Width = width;
        if (FivePriceViewUI* view = fivePrice_.Get(*this)) {
            view->ResizeTo(fivePricePanel_->Width, fivePricePanel_->Height);
            view->MoveTo(fivePricePanel_->Left, fivePricePanel_->Top);
        }
    }
    filterPanel_->Top = bgPanel_->Top + bgPanel_->Height - filterPanel_->Height;
    if (zoomBar_) {
        const int top = filterPanel_->Top + (filterPanel_->Height - zoomBar_->Height) / 2;
        zoomBar_->Top = top;
        if (moveBar_)
            moveBar_->Top = top;
        if (zoomLabel_)
            zoomLabel_->Top = top;
    }
    const int gap = separatorPanel_->Height;
    funcPanel_->Top = filterPanel_->Top - funcPanel_->Height;
    mousePanel_->Height = funcPanel_->Top - mousePanel_->Top;
    // Fonts follow the window's width and panels its height: in a window
    // flatter than the layout the row of overlay boxes keeps at least its
    // text's height, or the volume panel below would cover half of it.
    if (CheckBox* box = overlayBoxes_[0]) {
        box->Update();  // measures the caption
        checkPanel_->Height = std::max(checkPanel_->Height, box->GetTotalHeight());
    }
    const int dateHeight = dateLabel_ ? dateLabel_->Height : 0;
    // Two of the three gaps are the space above the separator and the separator itself; the third
    // stays free below the volume panel, next to the date's height. A mouse panel of 470 with date
    // and check panel of 20 each and a gap of 4 leaves 470 - 20 - 20 - 12 = 418.
    const int free = mousePanel_->Height - dateHeight - checkPanel_->Height - 3 * gap;
    chartPanel_->Height = TruncToInt(GetMainChartShare() * static_cast<float>(free));
    // The volume panel gets the remainder and not its own rounded share, so no pixel is lost. Of
    // 418 with a chart share of 0.6, the chart takes 250 and the volume panel 168.
    volumePanel_->Height = free - chartPanel_->Height;
    separatorPanel_->Top = chartPanel_->Top + chartPanel_->Height + gap;
    checkPanel_->Top = separatorPanel_->Top + separatorPanel_->Height;
    volumePanel_->Top = checkPanel_->Top + checkPanel_->Height;
    if (captionViewers_[1])
        captionViewers_[1]->Top = volumePanel_->Top;
    if (periodButtons_[kPeriodDay])
        dayButtonHome_ = periodButtons_[kPeriodDay]->Left;
    Redraw();
    // Has to follow the new heights, because the cursor's line position is computed from the chart
    // panel's height.
    UpdateCursorInfo();
    LayoutIndicatorButtons();
    UpdatePeriodButtons();
}

void AnalyseKUI::FitOverlayCaptions(int gap, int half)
{
    // Fitted to a small window the captions come out too small to read: they
    // grow back towards a readable size while the row still fits its panel
    // (a narrow page beside the heat map or the broker grid keeps them as
    // fitted, and scrolls what does not fit).
    auto rowRight = [&] {
        // Starts half a space short because the loop adds half before every box, which puts the
        // first one exactly gap from the panel's edge. With gap 18, half 9 and two boxes of 50,
        // the row ends at 18 + 50 + 9 + 50 = 127.
        int right = checkPanel_->Left + gap - half;
        for (int index : offeredOverlays_) {
            if (CheckBox* box = overlayBoxes_[index]) {
                box->Update();  // measures the caption
                right += half + box->GetTotalWidth();
            }
        }
        return right;
    };
    // Both fonts change together, so that a box keeps its size when it is checked.
    auto grow = [&](int step) {
        for (int index : offeredOverlays_) {
            if (CheckBox* box = overlayBoxes_[index]) {
                box->Font.size += step;
                box->CheckedFont.size += step;
            }
        }
    };
    const int limit = checkPanel_->Left + checkPanel_->Width;
    // The first offered box stands for the whole row, since every box grows by the same step. If
    // that box is missing, no caption grows.
    CheckBox* first = offeredOverlays_.empty() ? nullptr : overlayBoxes_[offeredOverlays_.front()];
    while (first && first->Font.size < kReadableOverlayCaption) {
        grow(1);
        if (rowRight() + half > limit) {
            grow(-1);
            // Called for its side effect: the boxes were last measured at the size that did not
            // fit and have to be measured again after the step back.
            rowRight();
            break;
        }
    }
}

// Returns the space to leave between two boxes, which is half as long as the row fits. It relies
// on FitOverlayCaptions having settled the font sizes, because it adds up the measured widths.
int AnalyseKUI::OverlaySpacing(int gap, int half)
{
    int width = gap;
    int boxes = 0;
    for (int index : offeredOverlays_) {
        if (CheckBox* box = overlayBoxes_[index]) {
            box->Update();  // measures the caption
            width += box->GetTotalWidth();
            ++boxes;
        }
    }
    // The spaces after each box, the last one's margin included.
    const int over = width + boxes * half - checkPanel_->Width;
    if (boxes == 0 || over <= 0)
        return half;
    // A row still wider than its panel closes up, down to a third of the
    // space, before the last boxes have to be scrolled to.
    return std::max(std::max(1, half / 3), half - (over + boxes - 1) / boxes);
}

// Closes up the visible function buttons, then places the overlay boxes and sets the scroll range.
// SelectPeriod has to settle button visibility and offeredOverlays_ first, because hidden buttons
// take no space and boxes not offered are not placed.
void AnalyseKUI::LayoutIndicatorButtons()
{
    if (!funcPanel_ || !funcButtons_[0])
        return;
    Control* first = funcButtons_[0];
    const int gap = first->Left - funcPanel_->Left;
    const int half = gap / 2;
    Control* previous = nullptr;
    for (Button* button : funcButtons_) {
        if (!button)
            continue;
        Control* c = button;
        // Hidden buttons follow the row's height too, so they are in the right line once another
        // period shows them.
        c->Top = funcPanel_->Top;
        if (!c->Visible)
            continue;
        if (previous)
            c->Left = previous->Left + previous->Width + half;
        previous = c;
    }
    if (!checkPanel_)
        return;
    FitOverlayCaptions(gap, half);
    const int spacing = OverlaySpacing(gap, half);
    const int boxHeight = overlayBoxes_[0] ? overlayBoxes_[0]->Height : 0;
    // The boxes get their unscrolled positions here. Painting subtracts the scroll position and
    // hit-testing adds it to the pointer, so Left itself must not contain it.
    int rightEnd = checkPanel_->Left;
    bool firstBox = true;
    for (int index : offeredOverlays_) {
        CheckBox* box = overlayBoxes_[index];
        if (!box)
            continue;
        box->Update();  // measures the caption
        box->Top = checkPanel_->Top + (checkPanel_->Height - boxHeight) / 2;
        box->Left = firstBox ? checkPanel_->Left + gap : rightEnd + spacing;
        rightEnd = box->Left + box->GetTotalWidth();
        firstBox = false;
    }
    if (!overlayBar_)
        return;
    overlayBar_->Min = 0;
    // The range is what sticks out on the right, with one space as margin. Three boxes of 50 with
    // gap 18 and spacing 3 end at 174, so a panel of 150 can be scrolled by 174 + 3 - 150 = 27. A
    // row that fits gives 0, which turns scrolling off.
    overlayBar_->Max = std::max(0, rightEnd + spacing - checkPanel_->Width - checkPanel_->Left);
    overlayBar_->Position = 0;
    // The row scrolls under the screen's drag scroller, driven only by the
    // check panel's own presses (not by drags elsewhere on the screen).
    UI_ScrollCtrl* scroller = GetDragScroller();
    if (overlayBar_->Max > 0)
        scroller->Attach(overlayBar_.Get(), false, true);
    else if (scroller->GetBar() == overlayBar_.Get())
        scroller->Attach(nullptr, false, true);
}

// Leaves a daily-only stock with just the day button, moved to the first button's place. It can
// change period_ without requesting data, so SetStock calls it before SelectPeriod.
void AnalyseKUI::UpdatePeriodButtons()
{
    for (int i = 0; i < kPeriods; ++i) {
        Button* button = periodButtons_[i];
        if (!button)
            continue;
        if (dailyOnly_ && i != kPeriodDay)
            button->Hide();
        else
            button->Show();
    }
    Control* day = periodButtons_[kPeriodDay];
    if (dailyOnly_) {
        if (day && periodButtons_[0])
            day->Left = periodButtons_[0]->Left;
        period_ = kPeriodDay;
    } else if (day && dayButtonHome_ != 0) {
        day->Left = dayButtonHome_;
    }
}

// Depends on period_ and on the flags SetStock derives from the code, so both must be current.
// Every list starts with 0, which is what SelectPeriod falls back to through front().
std::vector<int> AnalyseKUI::GetOfferedIndicators() const
{
    if (period_ == kPeriodDay) {
        if (isFutures_)
            return {0, 1, 2, 3, 4, 9, 10, 11};
        if (isIndex_)
            return {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
        return Range(0, 12);
    }
    if (period_ == kPeriodWeek || period_ == kPeriodMonth) {
        if (isFutures_)
            return {0, 1, 2, 3, 4, 11};
        return {0, 1, 2, 3, 4, 5, 6, 7, 11};
    }
    return {0, 1, 2, 3, 4, 11};
}

// Switches the period, or reloads the current one when its own button is passed. Everything
// belonging to the old data is cleared first, then the rows are offered anew and the timers armed,
// and the layout comes last because it needs the final visibility.
void AnalyseKUI::SelectPeriod(Control* button)
{
    int chosen = -1;
    for (int i = 0; i < kPeriods; ++i) {
        if (!periodButtons_[i])
            continue;
        periodButtons_[i]->Down = false;
        if (periodButtons_[i] == button)
            chosen = i;
    }
    if (button && chosen >= 0)
        periodButtons_[chosen]->Down = true;
    // A control that is not a period button changes nothing of the data. A null button passes, for
    // the reload described below.
    if (chosen < 0 && button)
        return;
    // Without a layout (or its button) the period stays and is selected again.
    if (chosen >= 0)
        period_ = chosen;
    bars_.clear();
    // The grid is painted without bars too: the old scale must not stay over
    // a stock or period still waiting for its data.
    priceLevels_.clear();
    for (HTMLViewer* viewer : captionViewers_) {
        if (!viewer)
            continue;
        viewer->Document.Clear();
        viewer->LoadDocument();
    }
    for (Button* b : funcButtons_)
        if (b)
            b->Hide();
    for (CheckBox* box : overlayBoxes_)
        if (box)
            box->Hide();
    offeredOverlays_.clear();
    // Drops requests still pending for the old period. This has to precede the arming below and
    // the call to HighlightButton, which may arm timers of its own.
    std::fill(std::begin(dataTimers_), std::end(dataTimers_), 0.0f);
    dirty_ = false;
    SetVisibleCount(visibleCount_, true);

    // The boxes from 8 up exist only for a plain stock on the day period. IsOverlayChecked
    // consults this list, so a box left out counts as unchecked even while its Checked flag stays
    // set.
    offeredOverlays_ = period_ == kPeriodDay && IsPlainStock() ? Range(0, 12) : Range(0, 7);
    const std::vector<int> indicators = GetOfferedIndicators();
    for (int i : indicators)
        if (funcButtons_[i])
            funcButtons_[i]->Show();
    // The offered overlay boxes stay hidden: the check panel paints them,
    // scrolled and clipped to the row, and a box the manager drew as well
    // would show again unscrolled, past the row's end.
    if (period_ == kPeriodDay) {
        dataTimers_[kTimerCandles] = kSoon;
        dataTimers_[kTimerCalendar] = 0.1f;
    } else if (period_ == kPeriodWeek) {
        dataTimers_[kTimerWeekly] = kSoon;
    } else if (period_ == kPeriodMonth) {
        dataTimers_[kTimerMonthly] = kSoon;
    } else {
        // All the minute timers are primed, but RunMinuteTimer counts down just the one of the
        // current period.
        std::fill(std::begin(minuteTimers_), std::end(minuteTimers_), kSoon);
    }
    // A selection the new period does not offer falls back to the first one: indicator 12, picked
    // on the day period, becomes 0 when the week period is chosen. The shared variable is changed,
    // so other screens see it too.
    if (std::find(indicators.begin(), indicators.end(), g_selectedIndicator) == indicators.end())
        g_selectedIndicator = indicators.front();
    LayoutIndicatorButtons();
    // HighlightButton ends with UpdateCursorInfo itself, so the direct call is needed only when
    // the button is missing.
    if (funcButtons_[g_selectedIndicator])
        HighlightButton(funcButtons_[g_selectedIndicator]);
    else
        UpdateCursorInfo();
}

void AnalyseKUI::HighlightButton(Control* button)
{
    int chosen = -1;
    for (int i = 0; i < kIndicators; ++i) {
        if (!funcButtons_[i])
            continue;
        funcButtons_[i]->Down = false;
        if (funcButtons_[i] == button)
            chosen = i;
    }
    if (chosen < 0)
        return;
    funcButtons_[chosen]->Down = true;
    g_selectedIndicator = chosen;
    // Indicators 5 to 8 and 12 draw on data that the period's own timers do not request, so
    // choosing one arms the matching timer. If the data is already held, the timer merely leads to
    // a rebuild.
    if (chosen >= 5 && chosen <= 8)
        dataTimers_[kTimerCorporate] = kSoon;
    if (chosen == 12)
        dataTimers_[kTimerIndicator] = kSoon;
    UpdateCursorInfo();
}

// A checked box counts only while it is offered: box 12 stays checked during a switch to the week
// period but reports false there.
bool AnalyseKUI::IsOverlayChecked(int index) const
{
    if (index < 0 || index >= kOverlays || !overlayBoxes_[index])
        return false;
    if (std::find(offeredOverlays_.begin(), offeredOverlays_.end(), index) == offeredOverlays_.end())
        return false;
    return overlayBoxes_[index]->Checked;
}

// Copies between the boxes and the shared states, out of the boxes when save is true and into them
// otherwise. In both directions a checked box from 8 to 10 arms the corporate timer.
void AnalyseKUI::SaveOverlays(bool save)
{
    for (int i = 0; i < kOverlays; ++i) {
        CheckBox* box = overlayBoxes_[i];
        if (!box)
            continue;
        if (save)
            g_overlayStates[i] = box->Checked;
        else
            box->Checked = g_overlayStates[i];
        if (box->Checked && i >= 8 && i <= 10)
            dataTimers_[kTimerCorporate] = kSoon;
    }
}

// Resets every flag and session value to its default before classifying the code, so nothing of
// the previous stock survives. The index and futures names are compared first; only other codes
// are looked up as a StockPreset, and an unknown one keeps the defaults of 9:00 to 13:30.
void AnalyseKUI::SetStock(const std::string& code)
{
    code_ = code;
    isIndex_ = isFutures_ = dailyOnly_ = false;
    volumeDivisor_ = 1;
    startHour_ = 9, startMinute_ = 0, endHour_ = 13, endMinute_ = 30;
    displayCode_ = code;
    auto is = [&code](int id) { return !code.empty() && code == StringPreset::GetString(id); };
    if (is(StringId::kMainIndexName) || is(StringId::kSecondIndexName)) {
        isIndex_ = true;
        // The string to display is stored directly after the name, hence the id plus one.
        displayCode_ = StringPreset::GetString(is(StringId::kMainIndexName) ? StringId::kMainIndexName + 1
                                                                            : StringId::kSecondIndexName + 1);
    } else if (is(StringId::kDayFuturesName)) {
        isFutures_ = true;
        displayCode_ = StringPreset::GetString(StringId::kDayFuturesName + 1);
        startHour_ = 8, startMinute_ = 45, endHour_ = 13, endMinute_ = 45;
    } else if (is(StringId::kNightFuturesName)) {
        isFutures_ = true;
        displayCode_ = StringPreset::GetString(StringId::kNightFuturesName + 1);
        // Hours run on past midnight: 29 is 5:00 on the following day. IsInSession recognises such
        // a session by an end hour of 25 or more.
        startHour_ = 15, startMinute_ = 0, endHour_ = 29, endMinute_ = 0;
    } else if (StockPreset* stock = code.empty() ? nullptr : StockPreset::Find(code)) {
        if (stock->IsListed == kOesMarket) {
            dailyOnly_ = true;
            volumeDivisor_ = 1000;
            endHour_ = 15, endMinute_ = 0;
        }
    }
    dirty_ = false;
    // cursorBar_ is an index into the old stock's bars and would point at an unrelated bar of the
    // new one.
    cursorShown_ = false;
    cursorBar_ = -1;
    std::fill(std::begin(minuteTimers_), std::end(minuteTimers_), kSoon);
    std::fill(std::begin(dataTimers_), std::end(dataTimers_), 0.0f);
    for (HTMLViewer* viewer : captionViewers_) {
        if (!viewer)
            continue;
        viewer->Document.Clear();
        viewer->LoadDocument();
    }
    if (withFivePrice_ && IsLoaded())
        if (FivePriceViewUI* view = fivePrice_.Get(*this))
            view->SetStock(code);
    // Comes before the next line because it may force period_ to the day period, and the button
    // passed on is picked by period_.
    UpdatePeriodButtons();
    SelectPeriod(periodButtons_[period_]);
    // Comes after SelectPeriod, which zeroes the data timers; earlier, the corporate timer armed
    // for a checked box would be lost.
    SaveOverlays(false);
}

void AnalyseKUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden screen ignores events altogether; OnVisibleChanged loads the stock again when it is
    // shown.
    if (!handled || !IsVisible())
        return;
    GameCenter* center = GameCenter::Get();
    const int code = event.value;
    switch (event.id) {
    case RTContext::kEventKeyDown:
        OnKeyDown(code, handled);
        break;
    case kEventDailyReset:
    case kEventStockSelected:
        if (frame_)
            SetStock(frame_->GetSelectedCode());
        break;
    case kEventQuoteRefreshed:
    case kEventQuoteFound:
        dirty_ = true;
        break;
    case kEventFuturesQuote:
    case kEventIndexData:
        if (!IsPlainStock())
            dirty_ = true;
        break;
    case GameCenter::kMsgCandles:
    case GameCenter::kMsgCorporateData:
    case GameCenter::kMsgKLineHistory:
        if (code == 0) {
            // Minute history matters only while one of the six minute periods is shown; on day,
            // week or month it would cause a needless rebuild.
            if (event.id != GameCenter::kMsgKLineHistory || period_ < 6)
                dirty_ = true;
        } else if (code == ResultCode::kUnauthorized) {
            if (center)
                center->ResetToken();
        } else {
            ShowErrorCode(code);
        }
        break;
    case GameCenter::kMsgIndicatorData:
    case GameCenter::kMsgCalendar:
    case GameCenter::kMsgPunishData:
        // Unlike the candle messages above, failures other than a rejected token are passed over
        // without an error message.
        if (code == 0) {
            dirty_ = true;
            // The calendar's arrival triggers the follow-up request, so punish data is asked for
            // only after a successful calendar answer.
            if (event.id == GameCenter::kMsgCalendar && center)
                center->RequestPunishData(code_, false);
        } else if (code == ResultCode::kUnauthorized && center) {
            center->RequestToken(false);
        }
        // Calendar and punish messages end here, whereas indicator data is still passed to the
        // base class.
        if (event.id != GameCenter::kMsgIndicatorData)
            *handled = true;
        break;
    case GameCenter::kMsgToken:
        if (code == 0) {
            std::fill(std::begin(minuteTimers_), std::end(minuteTimers_), 0.1f);
            // Selecting the same period again arms its timers, which repeats the requests that
            // failed for want of a valid token.
            SelectPeriod(periodButtons_[period_]);
        } else {
            ShowErrorCode(code);
        }
        break;
    default:
        break;
    }
    if (!*handled)
        ScalableViewUI::OnEvent(event, handled);
}

// While the cursor is shown every key is consumed, including those without an action here; while
// it is hidden none is.
void AnalyseKUI::OnKeyDown(int key, bool* handled)
{
    if (!cursorShown_)
        return;
    *handled = true;
    // Without bars this is -1. The index set below may then be meaningless, but UpdateCursorInfo
    // tests for empty bars before using it.
    const int last = static_cast<int>(bars_.size()) - 1;
    switch (key) {
    case kKeyLeft:
        cursorBar_ = std::max(0, cursorBar_ - 1);
        UpdateCursorInfo();
        break;
    case kKeyRight:
        cursorBar_ = std::min(last, cursorBar_ + 1);
        UpdateCursorInfo();
        break;
    case kKeyUp:
    case kKeyDown: {
        cursorLineY_ += key == kKeyUp ? -1 : 1;
        const int height = chartPanel_ ? chartPanel_->Height : 0;
        if (height > 0)
            ShowCursorPrice(priceTop_ - (priceTop_ - priceBottom_) * static_cast<float>(cursorLineY_) /
                                            static_cast<float>(height));
        break;
    }
    default:
        break;
    }
}

// The decimals of a plain stock shrink as its price rises: 49.95 keeps two, 123.5 shows one and
// 612 none. Other codes always get two. An infinite or undefined price gives an empty text.
std::string AnalyseKUI::PriceText(float price) const
{
    if (!std::isfinite(price))
        return std::string();
    int decimals = 2;
    if (IsPlainStock())
        decimals = price < 50 ? 2 : price < 500 ? 1 : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(price));
    return text;
}

void AnalyseKUI::ShowCursorPrice(float price)
{
    if (yLabel_)
        yLabel_->Caption = PriceText(price);
}

void AnalyseKUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    // Runs before the test of dirty_, so data a timer finds already held is rebuilt in the same
    // update.
    RunDataTimers(dt);
    if (dirty_) {
        // Cleared before the call, so that a request for another rebuild made during Rebuild is
        // not lost.
        dirty_ = false;
        Rebuild();
    }
    RunMinuteTimer(dt);
}

void AnalyseKUI::RunDataTimers(float dt)
{
    GameCenter* center = GameCenter::Get();
    for (int timer = 0; timer < kDataTimers; ++timer) {
        // Zero means idle. A timer fires once and stays at zero until something arms it again.
        if (dataTimers_[timer] <= 0)
            continue;
        // These two timers are held, not cancelled: the countdown stands still until the condition
        // is met. The calendar is thus requested as soon as overlay 12 is checked, without arming
        // the timer anew.
        if (timer == kTimerIndicator && !IsPlainStock())
            continue;
        if (timer == kTimerCalendar && !IsOverlayChecked(12))
            continue;
        dataTimers_[timer] -= dt;
        // Reports the time left, so that a loop that is otherwise idle wakes when the timer is
        // due.
        if (dataTimers_[timer] > 0.0f)
            LoopWake::DueInSeconds(dataTimers_[timer]);
        if (dataTimers_[timer] > 0)
            continue;
        dataTimers_[timer] = 0;
        // Nothing can be requested without a code or a center; the screen is rebuilt all the same
        // and the timer is spent.
        if (code_.empty() || !center) {
            dirty_ = true;
            continue;
        }
        switch (timer) {
        case kTimerCandles:
            // Each case follows the same pattern: data already held leads straight to a rebuild,
            // and only missing data costs a request, whose answer sets dirty_ in OnEvent.
            if (CandlesHeld(GameCenter::kCandleDay))
                dirty_ = true;
            else
                center->RequestCandles(code_, kRequestCount, true, false);
            break;
        case kTimerWeekly:
            if (CandlesHeld(GameCenter::kCandleWeek))
                dirty_ = true;
            else
                center->RequestCandlesB(code_, kRequestCount, true, false);
            break;
        case kTimerMonthly:
            if (CandlesHeld(GameCenter::kCandleMonth))
                dirty_ = true;
            else
                center->RequestCandlesA(code_, kRequestCount, true, false);
            break;
        case kTimerCorporate:
            if (center->HoldsCorporateOf(code_))
                dirty_ = true;
            else
                center->RequestCorporateData(code_, kRequestCount, true);
            break;
        case kTimerIndicator:
            if (center->IndicatorList().Count() > 0)
                dirty_ = true;
            else
                center->RequestIndicatorData(code_, kRequestCount, true);
            break;
        case kTimerCalendar:
            if (center->StockCalendarList().Count() > 0)
                dirty_ = true;
            else
                center->RequestCalendar(code_, true);
            break;
        default:
            break;
        }
    }
}

// Polls the history of the current minute period. Period 0 repeats every 30 seconds at any time,
// the others every 60 seconds during the session. Outside it their timer stays at zero until
// SetStock, SelectPeriod or a new token arms it.
void AnalyseKUI::RunMinuteTimer(float dt)
{
    if (period_ < 0 || period_ >= 6 || minuteTimers_[period_] <= 0)
        return;
    minuteTimers_[period_] -= dt;
    if (minuteTimers_[period_] > 0.0f)
        LoopWake::DueInSeconds(minuteTimers_[period_]);
    if (minuteTimers_[period_] > 0)
        return;
    minuteTimers_[period_] = 0;
    if (GameCenter* center = GameCenter::Get())
        center->RequestKLineHistory(kMinuteIntervals[period_], code_, 0, false);
    if (period_ == 0)
        minuteTimers_[period_] = 30.0f;
    else if (IsInSession())
        minuteTimers_[period_] = 60.0f;
}

bool AnalyseKUI::IsInSession() const
{
    // The clock comparison below cannot express a session running past midnight, so one is treated
    // as always open.
    if (endHour_ >= 25)
        return true;
    return GameCenter::IsTradingDay() && IsClockAtOrAfter(startHour_, startMinute_) &&
           IsClockAtOrBefore(endHour_, endMinute_);
}

int AnalyseKUI::GetViewportWidth() { return chartPanel_ ? chartPanel_->Width : 0; }

// Finds the bar under cursorX_ and moves the cursor to it. A position beyond the last bar finds
// none and leaves the cursor as it was, shown or hidden.
void AnalyseKUI::HitTestBar()
{
    if (bars_.empty())
        return;
    const float width = static_cast<float>(GetViewportWidth());
    const float half = itemWidth_ / 2;
    const float x = static_cast<float>(cursorX_);
    int hit = -1;
    for (size_t i = 0; i < bars_.size(); ++i) {
        const float centre = (static_cast<float>(i) + 0.5f) * itemWidth_ + scrollOffset_;
        if (centre + half < 0 || centre - half > width)
            continue;
        // Both comparisons are strict, so a point exactly on a border is in neither bar. With a
        // width of 10 and an offset of -25, bar 5 covers 25 to 35: x = 32 hits it directly, while
        // x = 35 is settled at bar 7, whose left edge of 45 lies beyond it, and goes to bar 6.
        if (centre - half < x && x < centre + half) {
            hit = static_cast<int>(i);
            break;
        }
        if (centre - half > x) {
            // In the gap before this bar: the bar before it.
            hit = std::max(0, static_cast<int>(i) - 1);
            break;
        }
    }
    if (hit < 0)
        return;
    cursorBar_ = hit;
    cursorShown_ = true;
    UpdateCursorInfo();
}

// Passes the bar to describe and the one before it to the captions. With the cursor hidden that is
// the newest bar; -1 stands for no bar, as for the predecessor of the first one.
void AnalyseKUI::UpdateCursorInfo()
{
    if (bars_.empty()) {
        UpdateIndicatorCaptions(-1, -1);
        return;
    }
    if (!cursorShown_) {
        const int newest = static_cast<int>(bars_.size()) - 1;
        UpdateIndicatorCaptions(newest, newest - 1);
        return;
    }
    // The bars may have been replaced by a shorter list since the cursor was placed.
    if (cursorBar_ < 0 || cursorBar_ >= static_cast<int>(bars_.size())) {
        UpdateIndicatorCaptions(-1, -1);
        return;
    }
    const KLineBar& bar = bars_[static_cast<size_t>(cursorBar_)];
    ShowCursorPrice(bar.close);
    // Cuts off the first five characters, so "2024/05/17" would give "05/17". The length test
    // matters because substr throws when the start lies beyond the end.
    if (xLabel_)
        xLabel_->Caption = bar.texts[4].size() > 5 ? bar.texts[4].substr(5) : std::string();
    // The same centre formula as in HitTestBar, so the line runs through the middle of the bar
    // that was hit.
    cursorBarX_ = TruncToInt((cursorBar_ + 0.5) * itemWidth_ + scrollOffset_);
    const float span = priceTop_ - priceBottom_;
    const int height = chartPanel_ ? chartPanel_->Height : 0;
    // Maps the close to a height within the chart, the top price being 0: with 110 to 100 on a
    // height of 200, a close of 107.5 gives 50. An empty price range would divide by zero and
    // gives 0 instead.
    cursorLineY_ = span > 0 ? TruncToInt(static_cast<double>(height) * (priceTop_ - bar.close) / span) : 0;
    UpdateIndicatorCaptions(cursorBar_, cursorBar_ - 1);
}

void AnalyseKUI::OnMouseMove(Control* /*panel*/, int x, int y)
{
    if (!cursorShown_)
        return;
    cursorX_ = x;
    cursorY_ = y;
    HitTestBar();
}

// Toggles the cursor. Switching it on is left to HitTestBar, so a double click that finds no bar
// leaves it hidden.
void AnalyseKUI::OnMouseDoubleClick(Control* /*panel*/, int /*button*/, int x, int y)
{
    if (cursorShown_) {
        cursorShown_ = false;
        UpdateCursorInfo();
        return;
    }
    cursorX_ = x;
    cursorY_ = y;
    HitTestBar();
}

void AnalyseKUI::OnCheckPress(Control* /*panel*/, int /*button*/, int x, int y)
{
    // Recorded even when the row does not scroll, because OnCheckRelease measures from here
    // whether the press was a tap.
    pressX_ = x;
    pressY_ = y;
    if (!overlayBar_ || overlayBar_->Max <= 0)
        return;
    UI_ScrollCtrl* scroller = GetDragScroller();
    // A subclass may have bound the scroller to a list of its own since.
    if (scroller->GetBar() != overlayBar_.Get())
        scroller->Attach(overlayBar_.Get(), false, true);
    scroller->Press(static_cast<float>(x), static_cast<float>(y));
}

void AnalyseKUI::OnCheckMove(Control* /*panel*/, int x, int y)
{
    UI_ScrollCtrl* scroller = GetDragScroller();
    // Another list may hold the scroller at this moment, so only a press on this row's own bar is
    // dragged on.
    if (overlayBar_ && scroller->IsPressed() && scroller->GetBar() == overlayBar_.Get())
        scroller->Drag(static_cast<float>(x), static_cast<float>(y));
}

void AnalyseKUI::OnCheckRelease(Control* panel, int /*button*/, int x, int y)
{
    bool dragged = std::abs(x - pressX_) > kTapTravel || std::abs(y - pressY_) > kTapTravel;
    UI_ScrollCtrl* scroller = GetDragScroller();
    if (overlayBar_ && scroller->IsPressed() && scroller->GetBar() == overlayBar_.Get()) {
        scroller->Release(static_cast<float>(x), static_cast<float>(y));
        // A drag that returns to its starting point looks like a tap by its end points alone, so
        // the scroller's travelled distance is tested as well.
        dragged = dragged || scroller->GetTravelled() > kTapTravel;
    }
    if (!panel || dragged)
        return;
    const int scroll = overlayBar_ ? overlayBar_->Position : 0;
    // Converts the point in the panel to the unscrolled coordinates of the boxes: a panel at 100,
    // x = 60 and a scroll of 27 give 187.
    const int ax = panel->Left + x + scroll;
    const int ay = panel->Top + y;
    for (int index : offeredOverlays_) {
        CheckBox* box = overlayBoxes_[index];
        if (!box)
            continue;
        // The right and lower edges are exclusive. A box that does not fit whole in the row is not
        // painted, so it must not react to a tap either.
        if (ax < box->Left || ax >= box->Left + box->GetTotalWidth() || ay < box->Top ||
            ay >= box->Top + box->GetTotalHeight() || !IsOverlayBoxInRow(*box, scroll))
            continue;
        box->Checked = !box->Checked;
        // Stores the change for the other screens and arms the corporate timer if a checked box
        // needs that data.
        SaveOverlays(true);
        Redraw();
        UpdateCursorInfo();
        return;
    }
}

// Painting and hit-testing share this test, which keeps what can be tapped equal to what is
// visible. Both edges must lie within the panel; touching them is enough.
bool AnalyseKUI::IsOverlayBoxInRow(const CheckBox& box, int scroll) const
{
    if (!checkPanel_)
        return true;
    const int left = box.Left - scroll;
    return left >= checkPanel_->Left && left + box.GetTotalWidth() <= checkPanel_->Left + checkPanel_->Width;
}

void AnalyseKUI::PaintCheckPanel(Control* /*panel*/)
{
    const int scroll = overlayBar_ ? overlayBar_->Position : 0;
    for (int index : offeredOverlays_) {
        CheckBox* box = overlayBoxes_[index];
        // A row wider than its panel shows the boxes that fit whole at its
        // scroll position: a caption cut at the panel's edge would not read.
        if (!box || !IsOverlayBoxInRow(*box, scroll))
            continue;
        const int left = box->Left;
        // Left is shifted just for the painting and put back afterwards, because the layout and
        // the hit test both rely on the unscrolled position.
        box->Left = left - scroll;
        box->Paint();
        box->Left = left;
    }
}
