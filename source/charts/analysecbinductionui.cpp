#include "source/charts/analysecbinductionui.h"

#include "Vexo/base/color.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/shell/panelexpander.h"
#include "source/shell/rtcontext.h"
#include "source/shell/screendrawing.h"

#include <algorithm>
#include <cctype>

namespace {

using Bond = AnalyseCBInductionUI::Bond;

uint32_t Pack(int r, int g, int b, uint32_t alpha)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 | alpha << 24;
}

// "YYYY-MM-DD": the only text a date link or a marker is made from, so a
// server text never becomes markup or an attribute.
bool IsDateText(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7)
            continue;
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// The bond's date under a label, normalised; empty when it is not a date.
std::string DateOf(const Bond& bond, int label)
{
    const std::string* field = bond.FieldOfLabel(label);
    if (!field)
        return std::string();
    std::string date = AnalyseCBInductionUI::NormalisedDate(*field);
    return IsDateText(date) ? date : std::string();
}

bool IsOptionalLabel(int label)
{
    return label == 8226 || label == 8236 || label == 8237 ||
           (label >= Bond::kFirstDateLabel && label <= Bond::kLastDateLabel);
}

}  // namespace

AnalyseCBInductionUI::AnalyseCBInductionUI(ViewPageframeUI* frame) : AnalyseKUI(frame, false)
{
    visibleCount_ = kVisibleBars;
}

AnalyseCBInductionUI::~AnalyseCBInductionUI() = default;

std::unique_ptr<UI> AnalyseCBInductionUI::CreateInstance() const
{
    return std::make_unique<AnalyseCBInductionUI>(frame_);
}

const std::vector<std::string>& AnalyseCBInductionUI::OwnBoundNames()
{
    static const std::vector<std::string> names = {"FuncSelectButton", "FuncOpenButton", "FuncListBox",
                                                    "GroupButton",      "GroupOpenButton", "GroupListBox",
                                                    "InfoPanel",        "InfoHTML"};
    return names;
}

std::string AnalyseCBInductionUI::NormalisedDate(const std::string& date)
{
    std::string out = date;
    std::replace(out.begin(), out.end(), '/', '-');
    return out;
}

int AnalyseCBInductionUI::FindDateBar(const std::vector<KLineBar>& bars, const std::string& date)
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

bool AnalyseCBInductionUI::Open(bool activate)
{
    // Both files go into one project: the chart's controls first, then this
    // page's, which the chart's OnCreate does not know about.
    if (!GetProject().LoadXml(AnalyseKUI::GetLayoutFile())) {
        Close();
        return false;
    }
    return CustomUI::Open(activate);
}

void AnalyseCBInductionUI::OnCreate(CreateContext* context)
{
    AnalyseKUI::OnCreate(context);
    auto bind = [this](const char* name) {
        Control* control = GetWidget(name);
        if (control)
            control->handlers.listener = this;
        return control;
    };
    funcSelectButton_ = dynamic_cast<Button*>(bind("FuncSelectButton"));
    if (funcSelectButton_) {
        funcSelectButton_->handlers.onClick = ControlHandlers::Bind(this, &AnalyseCBInductionUI::ToggleIndicatorList);
        funcSelectButton_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseCBInductionUI::PaintRoundFrame);
    }
    funcOpenButton_ = dynamic_cast<Button*>(bind("FuncOpenButton"));
    funcListBox_ = dynamic_cast<ListBox*>(bind("FuncListBox"));
    if (funcListBox_) {
        funcListBox_->Hide();
        funcListBox_->handlers.onMouseDown =
            ControlHandlers::Bind(this, &AnalyseCBInductionUI::OnIndicatorListPress);
        if (funcListBox_->GetVScrollBar())
            RegisterWheelPanel(funcListBox_, funcListBox_->GetVScrollBar());
    }
    groupButton_ = dynamic_cast<Button*>(bind("GroupButton"));
    if (groupButton_) {
        groupButton_->handlers.onClick = ControlHandlers::Bind(this, &AnalyseCBInductionUI::ToggleBondList);
        groupButton_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseCBInductionUI::PaintRoundFrame);
    }
    groupOpenButton_ = dynamic_cast<Button*>(bind("GroupOpenButton"));
    groupListBox_ = dynamic_cast<ListBox*>(bind("GroupListBox"));
    if (groupListBox_) {
        groupListBox_->Hide();
        groupListBox_->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseCBInductionUI::OnBondListPress);
    }
    infoPanel_ = bind("InfoPanel");
    infoViewer_ = dynamic_cast<HTMLViewer*>(bind("InfoHTML"));
    if (infoViewer_)
        infoViewer_->handlers.onLink = ControlHandlers::Bind(this, &AnalyseCBInductionUI::OnInfoLink);
    if (bgPanel_ && infoPanel_) {
        bgPanel_->Width = infoPanel_->Left + infoPanel_->Width - bgPanel_->Left;
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
    pageCaption_ = std::make_unique<HTMLDocument>();
}

void AnalyseCBInductionUI::OnUnload()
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

void AnalyseCBInductionUI::OnSize(int width, int height)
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

int AnalyseCBInductionUI::ListHeight(const ListBox* list) const
{
    return static_cast<int>(list->Items.size()) * list->ItemHeight;
}

void AnalyseCBInductionUI::Relayout()
{
    AnalyseKUI::Relayout();
    if (funcSelectButton_ && volumePanel_) {
        funcSelectButton_->Left = volumePanel_->Left + volumePanel_->Width - funcSelectButton_->Width;
        funcSelectButton_->Top = volumePanel_->Top;
        if (funcListBox_)
            funcListBox_->Left = funcSelectButton_->Left;
        if (funcOpenButton_) {
            const int d = (funcSelectButton_->Height - funcOpenButton_->Height) / 2;
            funcOpenButton_->Left = funcSelectButton_->Left + funcSelectButton_->Width - funcOpenButton_->Width - d;
            funcOpenButton_->Top = funcSelectButton_->Top + d;
        }
        if (funcListBox_) {
            funcListBox_->Top = funcSelectButton_->Top + funcSelectButton_->Height;
            int height = ListHeight(funcListBox_);
            if (bgPanel_)
                height = std::min(height, bgPanel_->Top + bgPanel_->Height - funcListBox_->Top);
            funcListBox_->Height = std::max(0, height);
        }
    }
    if (groupListBox_)
        groupListBox_->Height = ListHeight(groupListBox_);
    if (infoViewer_)
        infoViewer_->LoadDocument();
}

void AnalyseCBInductionUI::OnVisibleChanged(bool visible)
{
    if (visible && IsLoaded()) {
        bondTimer_ = kSoon;
        bondsAskedFor_.clear();
        savedPeriod_ = period_;
        period_ = kPeriodDay;
        savedIndicator_ = GetSelectedIndicator();
        HideBondList();
        // Refilled and closed, as the select button's toggle leaves it.
        if (funcOpenButton_)
            funcOpenButton_->Down = true;
        ToggleIndicatorList(funcSelectButton_);
        if (funcListBox_) {
            const auto row = std::find(indicatorRows_.begin(), indicatorRows_.end(), pageIndicator_);
            funcListBox_->RowIndex =
                row == indicatorRows_.end() ? 0 : static_cast<int>(row - indicatorRows_.begin());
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

void AnalyseCBInductionUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!handled || !IsVisible())
        return;
    AnalyseKUI::OnEvent(event, handled);
    switch (event.id) {
    case kEventReset:
    case kEventStockSelected:
    case kMsgBondsDone:
        bondTimer_ = kSoon;
        if (event.id == kEventStockSelected) {
            if (groupButton_)
                groupButton_->Caption.clear();
            if (groupListBox_)
                groupListBox_->RowIndex = 0;
            HideBondList();
        }
        break;
    case kEventPointerUp: {
        if (!groupListBox_ || !groupListBox_->Visible)
            break;
        const Point p = RTContext::UnpackPoint(event.data);
        auto inside = [&p](const Control* c) {
            return c && p.x >= c->Left && p.x < c->Left + c->Width && p.y >= c->Top && p.y < c->Top + c->Height;
        };
        // The bond button toggles the list itself.
        if (!inside(groupListBox_) && !inside(groupButton_))
            HideBondList();
        break;
    }
    default:
        break;
    }
}

void AnalyseCBInductionUI::Update(float dt)
{
    AnalyseKUI::Update(dt);
    if (bondTimer_ <= 0)
        return;
    bondTimer_ -= dt;
    if (bondTimer_ > 0)
        return;
    bondTimer_ = 0;
    GameCenter* center = GameCenter::Get();
    // Asked once per showing and stock: a lost feed connection (event 26)
    // or a repeated selection must not ask an empty service in a loop.
    if (PresetRefresh::Bonds().Count() > 0 || bondsAskedFor_ == code_ || code_.empty() || !center) {
        LoadBonds();
        return;
    }
    bondsAskedFor_ = code_;
    PresetRefresh::RequestConvertibleBonds(*center, false);
}

void AnalyseCBInductionUI::LoadBonds()
{
    // Emptying the list forgets its row; the row is kept across reloads.
    int row = groupListBox_ ? groupListBox_->RowIndex : 0;
    if (groupListBox_)
        groupListBox_->SetItems({});
    if (groupButton_)
        groupButton_->Caption.clear();
    markers_.clear();
    PresetRefresh::GetConvertibleBondsOf(code_, bonds_);
    if (bonds_.empty()) {
        if (infoViewer_) {
            infoViewer_->Document.Clear();
            infoViewer_->LoadDocument();
        }
        return;
    }
    auto dateText = [](const RefPtr<Bond>& bond, int label) {
        const std::string* field = bond->FieldOfLabel(label);
        return field ? NormalisedDate(*field) : std::string();
    };
    std::stable_sort(bonds_.begin(), bonds_.end(), [&dateText](const RefPtr<Bond>& a, const RefPtr<Bond>& b) {
        const std::string ra = dateText(a, 8231), rb = dateText(b, 8231);
        if (ra != rb)
            return ra > rb;
        return dateText(a, 8230) > dateText(b, 8230);
    });
    std::vector<std::string> names;
    names.reserve(bonds_.size());
    for (const RefPtr<Bond>& bond : bonds_)
        names.push_back(*bond->FieldOfLabel(8222));
    if (groupListBox_) {
        groupListBox_->SetItems(std::move(names));
        groupListBox_->Height = ListHeight(groupListBox_);
    }
    row = std::clamp(row, 0, static_cast<int>(bonds_.size()) - 1);
    if (groupListBox_)
        groupListBox_->RowIndex = row;
    ShowBond(row);
}

void AnalyseCBInductionUI::AddMarker(int label, int first, int last, uint32_t rgb)
{
    const int lastBar = static_cast<int>(bars_.size()) - 1;
    first = std::clamp(first, 0, lastBar);
    last = std::clamp(last, 0, lastBar);
    SpanMarker marker;
    marker.label = StringPreset::GetString(label);
    marker.firstKey = bars_[static_cast<size_t>(first)].texts[0];
    marker.lastKey = bars_[static_cast<size_t>(last)].texts[0];
    marker.color = rgb | kMarkAlpha << 24;
    markers_.push_back(std::move(marker));
}

bool AnalyseCBInductionUI::ShowBond(int row)
{
    if (row < 0 || row >= static_cast<int>(bonds_.size()))
        return false;
    // The record stays alive while the table is replaced under it.
    const RefPtr<Bond> bond = bonds_[static_cast<size_t>(row)];
    markers_.clear();
    if (!bars_.empty()) {
        struct Single {
            int label;
            int mark;
            uint32_t rgb;
        };
        static const Single kSingles[] = {
            {8230, kMarkApproved, Pack(16, 169, 207, 0)},
            {8231, kMarkReceived, Pack(118, 119, 216, 0)},
            {8232, kMarkListed, Pack(202, 118, 216, 0)},
            {8235, kMarkMaturity, Pack(97, 233, 240, 0)},
        };
        for (const Single& single : kSingles) {
            const int i = FindDateBar(bars_, DateOf(*bond, single.label));
            if (i >= 0)
                AddMarker(single.mark, i - kMarkReach, i + kMarkReach, single.rgb);
        }
        const int from = FindDateBar(bars_, DateOf(*bond, 8233));
        const int to = FindDateBar(bars_, DateOf(*bond, 8234));
        if (from >= 0 && to >= 0)
            AddMarker(kMarkConversion, std::min(from, to) - kMarkReach, std::max(from, to) + kMarkReach,
                      Pack(246, 255, 0, 0));
    }
    if (groupButton_)
        groupButton_->Caption = *bond->FieldOfLabel(8222);
    if (infoViewer_) {
        infoViewer_->Document.Clear();
        infoViewer_->Document.Add(StringPreset::GetString(kInfoTitle));
        for (int label = Bond::kFirstLabel; label <= Bond::kLastLabel; ++label) {
            const std::string& value = *bond->FieldOfLabel(label);
            if (value.empty() && IsOptionalLabel(label))
                continue;
            std::string shown = XmlEscape(value);
            if (label >= Bond::kFirstDateLabel && label <= Bond::kLastDateLabel) {
                const std::string date = DateOf(*bond, label);
                if (!date.empty())
                    shown = "<a href=\"" + date + "\">" + date + "</a>";
            }
            infoViewer_->Document.Add(StringPreset::GetString(kInfoLine, StringPreset::GetString(label), shown));
        }
        infoViewer_->LoadDocument();
    }
    Redraw();
    return true;
}

bool AnalyseCBInductionUI::CentreOnDate(const std::string& date)
{
    const int i = FindDateBar(bars_, NormalisedDate(date));
    if (i < 0)
        return false;
    const float width = static_cast<float>(chartPanel_ ? chartPanel_->Width : 0);
    scrollOffset_ = width / 2 - (static_cast<float>(i) + 0.5f) * itemWidth_;
    if (moveBar_)
        moveBar_->Position = ClampInt(TruncToInt(-scrollOffset_), 0, moveBar_->Max);
    Redraw();
    return true;
}

void AnalyseCBInductionUI::OnInfoLink(Control*, const std::string& href) { CentreOnDate(href); }

void AnalyseCBInductionUI::Rebuild()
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
    bondTimer_ = kSoon;
}

bool AnalyseCBInductionUI::IsOverlayChecked(int index) const { return index == 0 || index == 1; }

void AnalyseCBInductionUI::SaveOverlays(bool) {}

void AnalyseCBInductionUI::UpdateCursorInfo()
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

void AnalyseCBInductionUI::DrawIndicatorPanel(Control* target)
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

void AnalyseCBInductionUI::ToggleIndicatorList(Control*)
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

void AnalyseCBInductionUI::ChooseIndicatorRow()
{
    const int row = funcListBox_ ? funcListBox_->RowIndex : -1;
    if (row >= 0 && row < static_cast<int>(indicatorRows_.size())) {
        if (funcSelectButton_)
            funcSelectButton_->Caption = funcListBox_->Items[static_cast<size_t>(row)];
        pageIndicator_ = indicatorRows_[static_cast<size_t>(row)];
        UpdateCursorInfo();
    }
    if (funcListBox_)
        funcListBox_->Hide();
    if (funcOpenButton_)
        funcOpenButton_->Down = false;
}

void AnalyseCBInductionUI::OnIndicatorListPress(Control*, int, int, int) { ChooseIndicatorRow(); }

void AnalyseCBInductionUI::HideBondList()
{
    if (groupListBox_)
        groupListBox_->Hide();
    if (groupOpenButton_)
        groupOpenButton_->Down = false;
}

void AnalyseCBInductionUI::ToggleBondList(Control*)
{
    if (!groupListBox_)
        return;
    if (groupListBox_->Visible) {
        HideBondList();
        return;
    }
    groupListBox_->Show();
    if (groupOpenButton_)
        groupOpenButton_->Down = true;
}

void AnalyseCBInductionUI::OnBondListPress(Control*, int, int, int)
{
    if (groupListBox_)
        ShowBond(groupListBox_->RowIndex);
    HideBondList();
}

void AnalyseCBInductionUI::PaintRoundFrame(Control* sender)
{
    if (!sender)
        return;
    static const Color kNoFill(0.0f, 0.0f, 0.0f, 0.0f);
    static const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
    const int rect[4] = {sender->Left, sender->Top, sender->Left + sender->Width, sender->Top + sender->Height};
    DrawRoundRect(rect, &kNoFill, &kWhite, static_cast<float>(sender->Height) / 10.0f, 1.0f);
}
