/*
 * Shows one stock's daily candles with two stacked indicator charts, by running the base chart's
 * caption and paint code twice under different selected indicators. Showing the page saves the
 * shared period and indicator and hiding puts them back, in both cases before the base class hears
 * of the change. In between, UpdateCursorInfo and DrawIndicatorPanel swap the page's indicator in
 * for one pass and restore the shared one before they return. The drop-down list supplies that
 * indicator through indicatorRows_, which maps a list row to a function button.
 */
#include "source/charts/dailysplitkui.h"

#include "Vexo/base/color.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/controlstate.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/frame/screendrawing.h"
#include "source/market/markethelpers.h"

#include <algorithm>

DailySplitKUI::DailySplitKUI(ViewPageframeUI* frame) : AnalyseKUI(frame, false) { visibleCount_ = kVisibleBars; }

DailySplitKUI::~DailySplitKUI() = default;

std::string DailySplitKUI::NormalisedDate(const std::string& date)
{
    std::string out = date;
    std::replace(out.begin(), out.end(), '/', '-');
    return out;
}

// Compares dates as text, so the bars must be in ascending order and the date already normalised,
// as CentreOnDate does. With bars of 2024-03-04 and 2024-03-06, the date 2024-03-05 gives index 1;
// a date before the first bar gives -1.
int DailySplitKUI::FindDateBar(const std::vector<KLineBar>& bars, const std::string& date)
{
    if (date.empty())
        return -1;
    std::string previous;
    for (size_t i = 0; i < bars.size(); ++i) {
        std::string key = NormalisedDate(bars[i].texts[4]);
        if (!previous.empty() && key >= date && previous < date)
            return static_cast<int>(i);
        previous = std::move(key);
    }
    return -1;
}

bool DailySplitKUI::CentreOnDate(const std::string& date)
{
    return CentreOnBar(FindDateBar(bars_, NormalisedDate(date)));
}

bool DailySplitKUI::CentreOnBar(int i)
{
    if (i < 0 || i >= static_cast<int>(bars_.size()))
        return false;
    const float width = static_cast<float>(chartPanel_ ? chartPanel_->Width : 0);
    // Puts the bar's centre at half the panel width: with width 900, items 10 wide and bar 50, the
    // offset is 450 - 505 = -55. The scroll bar takes the negated offset, 55, held within its
    // range.
    scrollOffset_ = width / 2 - (static_cast<float>(i) + 0.5f) * itemWidth_;
    if (moveBar_)
        moveBar_->Position = ClampInt(TruncToInt(-scrollOffset_), 0, moveBar_->Max);
    Redraw();
    return true;
}

bool DailySplitKUI::Open(bool activate)
{
    // Both files go into one project: the chart's controls first, then this
    // page's, which the chart's OnCreate does not know about.
    if (!GetProject().LoadXml(AnalyseKUI::GetLayoutFile())) {
        Close();
        return false;
    }
    return CustomUI::Open(activate);
}

void DailySplitKUI::WidenOver(const Control* right)
{
    if (!bgPanel_ || !right)
        return;
    bgPanel_->Width = right->Left + right->Width - bgPanel_->Left;
    SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

// The page's caption document is made last. Until it exists, UpdateCursorInfo stops after the base
// pass, so a call made during the base's OnCreate does no harm.
void DailySplitKUI::OnCreate(CreateContext* context)
{
    AnalyseKUI::OnCreate(context);
    funcSelectButton_ = Bind<Button>("FuncSelectButton");
    if (funcSelectButton_) {
        funcSelectButton_->handlers.onClick = ControlHandlers::Bind(this, &DailySplitKUI::ToggleIndicatorList);
        funcSelectButton_->handlers.onPaint = ControlHandlers::Bind(this, &DailySplitKUI::PaintRoundFrame);
    }
    funcOpenButton_ = Bind<Button>("FuncOpenButton");
    funcListBox_ = Bind<ListBox>("FuncListBox");
    if (funcListBox_) {
        funcListBox_->Hide();
        funcListBox_->handlers.onMouseDown = ControlHandlers::Bind(this, &DailySplitKUI::OnIndicatorListPress);
        if (funcListBox_->GetVScrollBar())
            RegisterWheelPanel(funcListBox_, funcListBox_->GetVScrollBar());
    }
    pageCaption_ = std::make_unique<HTMLDocument>();
}

void DailySplitKUI::OnUnload()
{
    AnalyseKUI::OnUnload();
    if (pageCaption_) {
        // The viewer must not keep pointing at the document going away.
        if (captionViewers_[1] && captionViewers_[1]->GetDocument() == pageCaption_.get())
            captionViewers_[1]->BuildLayout(nullptr, true);
        pageCaption_->ClearLines();
        pageCaption_.reset();
    }
    if (topCollapser_) {
        topCollapser_->Release();
        topCollapser_.reset();
    }
}

void DailySplitKUI::OnSize(int width, int height)
{
    topCollapser_.reset();
    AnalyseKUI::OnSize(width, height);
    FoldTopPanel(topCollapser_, true);
    // This page has no overlay row.
    if (checkPanel_) {
        checkPanel_->Hide();
        checkPanel_->Height = 0;
    }
}

int DailySplitKUI::ListHeight(const ListBox* list) const
{
    return static_cast<int>(list->Items.size()) * list->ItemHeight;
}

// Runs after the base so that the volume panel has its final place. The select button sits in that
// panel's top right corner and the open button is inset equally from its top and right: heights of
// 24 and 16 give 4 pixels. The list hangs below, cut off at the background panel's bottom edge.
void DailySplitKUI::Relayout()
{
    AnalyseKUI::Relayout();
    if (!funcSelectButton_ || !volumePanel_)
        return;
    funcSelectButton_->Left = volumePanel_->Left + volumePanel_->Width - funcSelectButton_->Width;
    funcSelectButton_->Top = volumePanel_->Top;
    if (funcOpenButton_) {
        const int d = (funcSelectButton_->Height - funcOpenButton_->Height) / 2;
        funcOpenButton_->Left = funcSelectButton_->Left + funcSelectButton_->Width - funcOpenButton_->Width - d;
        funcOpenButton_->Top = funcSelectButton_->Top + d;
    }
    if (funcListBox_) {
        funcListBox_->Left = funcSelectButton_->Left;
        funcListBox_->Top = funcSelectButton_->Top + funcSelectButton_->Height;
        int height = ListHeight(funcListBox_);
        if (bgPanel_)
            height = std::min(height, bgPanel_->Top + bgPanel_->Height - funcListBox_->Top);
        funcListBox_->Height = std::max(0, height);
    }
}

// The base call comes last in both directions, so it sees the day period on show and the restored
// period on hide. A saved value of -1 means nothing was saved, so a hide without a show before it
// restores nothing.
void DailySplitKUI::OnVisibleChanged(bool visible)
{
    if (visible && IsLoaded()) {
        savedPeriod_ = period_;
        // Set directly: selecting the period would rebuild before the page
        // has its own state.
        period_ = kPeriodDay;
        savedIndicator_ = GetSelectedIndicator();
        // Refilled and closed, as the select button's toggle leaves it.
        if (funcOpenButton_)
            funcOpenButton_->Down = true;
        // Down was just set to true, so the toggle takes the list for open, hides it and refills
        // the rows that the search below needs.
        ToggleIndicatorList(funcSelectButton_);
        if (funcListBox_) {
            const auto row = std::find(indicatorRows_.begin(), indicatorRows_.end(), pageIndicator_);
            funcListBox_->RowIndex = row == indicatorRows_.end() ? 0 : static_cast<int>(row - indicatorRows_.begin());
            ChooseIndicatorRow();
        }
    } else if (!visible) {
        if (savedPeriod_ >= 0)
            period_ = savedPeriod_;
        if (savedIndicator_ >= 0)
            SetSelectedIndicator(savedIndicator_);
        savedPeriod_ = savedIndicator_ = -1;
    }
    AnalyseKUI::OnVisibleChanged(visible);
}

// Must follow the base call, which works the averages out. Entries 2 and 5 of bar.ma survive. The
// cursor text is then made again so that it is built from the zeroed averages.
void DailySplitKUI::Rebuild()
{
    AnalyseKUI::Rebuild();
    // Only the 20- and 240-bar averages of the two triples are drawn, and no
    // volume average.
    for (KLineBar& bar : bars_) {
        bar.ma[0] = bar.ma[1] = bar.ma[3] = bar.ma[4] = 0;
        std::fill(std::begin(bar.volumeMa), std::end(bar.volumeMa), 0.0f);
    }
    if (!bars_.empty())
        Redraw();
    UpdateCursorInfo();
}

bool DailySplitKUI::IsOverlayChecked(int index) const { return index == 0 || index == 1; }

void DailySplitKUI::SaveOverlays(bool) {}

// The first base pass writes the lower caption into the viewer's own lines. Those are copied,
// because the second pass, run with the page's indicator and the viewer pointed at pageCaption_,
// overwrites them; afterwards the viewer, its lines and the shared indicator are put back.
void DailySplitKUI::UpdateCursorInfo()
{
    AnalyseKUI::UpdateCursorInfo();
    HTMLViewer* viewer = captionViewers_[1];
    if (!viewer || !pageCaption_)
        return;
    const StringList lower = viewer->Document;
    const int shared = GetSelectedIndicator();
    SetSelectedIndicator(pageIndicator_);
    viewer->BuildLayout(pageCaption_.get(), true);
    AnalyseKUI::UpdateCursorInfo();
    viewer->BuildLayout(nullptr, true);
    viewer->Document = lower;
    SetSelectedIndicator(shared);
}

// The base paints wherever the control stands, so the control itself is moved for each pass. A
// height of 101 gives the upper chart 50 and the lower one 51, leaving no gap. Position, height,
// viewer and indicator must all be restored before returning.
void DailySplitKUI::DrawIndicatorPanel(Control* target)
{
    if (!target)
        return;
    const int top = target->Top;
    const int height = target->Height;
    const int half = height / 2;
    target->Top = top + half;
    target->Height = height - half;
    AnalyseKUI::DrawIndicatorPanel(target);
    target->Top = top;
    target->Height = half;
    const int shared = GetSelectedIndicator();
    SetSelectedIndicator(pageIndicator_);
    HTMLViewer* viewer = captionViewers_[1];
    if (viewer && pageCaption_)
        viewer->BuildLayout(pageCaption_.get(), true);
    AnalyseKUI::DrawIndicatorPanel(target);
    if (viewer && pageCaption_)
        viewer->BuildLayout(nullptr, true);
    SetSelectedIndicator(shared);
    target->Top = top;
    target->Height = height;
}

void DailySplitKUI::ToggleIndicatorList(Control*)
{
    if (!funcListBox_)
        return;
    const bool open = funcOpenButton_ && funcOpenButton_->Down;
    if (open)
        funcListBox_->Hide();
    else
        funcListBox_->Show();
    if (funcOpenButton_)
        funcOpenButton_->Down = !open;
    // A row number is not an indicator number, since hidden buttons get no row. If only buttons 0,
    // 2 and 5 are visible, row 1 stands for indicator 2.
    indicatorRows_.clear();
    std::vector<std::string> captions;
    for (int i = 0; i < kIndicators; ++i) {
        Button* button = funcButtons_[i];
        if (!button || !button->Visible)
            continue;
        indicatorRows_.push_back(i);
        captions.push_back(button->Caption);
    }
    const int row = funcListBox_->RowIndex;
    funcListBox_->SetItems(std::move(captions));
    funcListBox_->RowIndex = row < static_cast<int>(indicatorRows_.size()) ? row : -1;
    int height = ListHeight(funcListBox_);
    if (bgPanel_)
        height = std::min(height, bgPanel_->Top + bgPanel_->Height - funcListBox_->Top);
    funcListBox_->Height = std::max(0, height);
}

void DailySplitKUI::ChooseIndicatorRow()
{
    const int row = funcListBox_ ? funcListBox_->RowIndex : -1;
    if (row >= 0 && row < static_cast<int>(indicatorRows_.size())) {
        if (funcSelectButton_)
            funcSelectButton_->Caption = funcListBox_->Items[static_cast<size_t>(row)];
        pageIndicator_ = indicatorRows_[static_cast<size_t>(row)];
        UpdateCursorInfo();
    }
    // The list closes even when no valid row was chosen; in that case pageIndicator_ stays as it
    // was.
    ShowDropDown(funcListBox_, funcOpenButton_, false);
}

void DailySplitKUI::OnIndicatorListPress(Control*, int, int, int) { ChooseIndicatorRow(); }

void DailySplitKUI::PaintRoundFrame(Control* sender)
{
    if (!sender)
        return;
    static const Color kNoFill(0.0f, 0.0f, 0.0f, 0.0f);
    const int rect[4] = {sender->Left, sender->Top, sender->Left + sender->Width, sender->Top + sender->Height};
    DrawRoundRect(rect, &kNoFill, &kWhite, static_cast<float>(sender->Height) / 10.0f, 1.0f);
}
