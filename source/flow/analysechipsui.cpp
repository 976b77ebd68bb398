#include "source/flow/analysechipsui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/utf8cut.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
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
#include "source/flow/flowdatekey.h"
#include "source/market/formattext.h"
#include "source/market/gamecenterbroker.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/pagejumps.h"
#include "source/frame/panelexpander.h"
#include "source/frame/screendrawing.h"
#include "source/lists/viewpageframeui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

constexpr int AnalyseChipsUI::kPeriodDays[];

namespace {

const Color kRise{1.0f, 0.2431f, 0.1529f, 1.0f};
const Color kFall{0.1922f, 0.6627f, 0.1922f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kGrey{0.3f, 0.3f, 0.3f, 1.0f};
const Color kAxisGrey{0.298f, 0.298f, 0.298f, 1.0f};
const Color kStrengthFall{0.0f, 0.7137f, 0.0f, 1.0f};
// Bytes as the charts give them.
const Color kBarRise{1.0f, 62.0f / 255.0f, 39.0f / 255.0f, 1.0f};
const Color kBarFall{49.0f / 255.0f, 169.0f / 255.0f, 49.0f / 255.0f, 1.0f};
const Color kBand{0x88 / 255.0f, 0x77 / 255.0f, 0x2c / 255.0f, 0x80 / 255.0f};
constexpr size_t kCaptionLimit = 63;
constexpr int kStringNumber = 16;
constexpr int kStringFloat = 9;
constexpr int kStringInt = 10;
constexpr int kStringLots = 50;
constexpr int kStringPercent = 8162;

void AddQuad(std::vector<ColoredVertex>& out, float x, float y, float w, float h, const Color& color)
{
    const ColoredVertex a = MakeColoredVertex(x, y, color);
    const ColoredVertex b = MakeColoredVertex(x + w, y, color);
    const ColoredVertex c = MakeColoredVertex(x + w, y + h, color);
    const ColoredVertex d = MakeColoredVertex(x, y + h, color);
    out.insert(out.end(), {a, b, c, a, c, d});
}

// A value that is not finite (a ratio of 0 / 0 or x / 0) draws no bar.
bool Drawable(float v) { return std::isfinite(v); }

// A share or ratio as a cell text: "-" when it is not a number.
std::string RatioText(float v) { return std::isfinite(v) ? StringPreset::GetString(kStringFloat, v) : "-"; }

// x / y in floating point as the tables show it.
float Divide(float x, float y) { return x / y; }

void ShiftPaint(Label* label, int dy)
{
    if (!label)
        return;
    label->Top += dy;
    label->Paint();
    label->Top -= dy;
}

// The text drawn right-aligned and vertically centred in its cell.
void AlignRight(ListBox* list, const ShapeRect& rect)
{
    Canvas& canvas = list->GetCanvas();
    TextStyle style = list->Font;
    style.hAlign = TextStyle::AlignRight;
    style.vAlign = TextStyle::VAlignCenter;
    canvas.SetTextStyle(style);
    canvas.MoveTo(rect.right - list->TextPadding, rect.top + list->ItemHeight / 2);
}

// The grey line along the bottom of every shown row of a table, drawn once
// after the list painted its cells: one batch instead of a line between
// each cell's text, which would break the display's batching.
void PaintRowLines(Control* sender)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list || list->ItemHeight <= 0 || list->Items.empty())
        return;
    const int columns = std::max(1, list->GetColumnCount());
    const int width = std::min(list->Width, list->TotalColumnWidth() - list->GetScrollX());
    const int header = list->GetHeaderShown();
    std::vector<ColoredVertex> lines;
    for (size_t index = 0; index < list->Items.size(); index += static_cast<size_t>(columns)) {
        ShapeRect rect;
        if (!list->ItemRect(static_cast<int>(index), rect) || rect.bottom < header)
            continue;
        if (rect.top > list->Height)
            break;
        const float y = static_cast<float>(list->Top + rect.bottom);
        lines.push_back(MakeColoredVertex(static_cast<float>(list->Left), y, kGrey));
        lines.push_back(MakeColoredVertex(static_cast<float>(list->Left + width), y, kGrey));
    }
    const ShapeRect clip{0, header, list->Width + 1, list->Height + 1};
    list->GetCanvas().SetClipRect(&clip);
    DrawColoredLines(lines, 1);
    list->GetCanvas().SetClipRect(nullptr);
}

// A table's bar: from the cell's left, a quarter of its height down, half
// its height high; nothing for a width that is not a positive number.
void FillCellBar(Canvas& canvas, const ShapeRect& rect, float width)
{
    if (!Drawable(width) || !(width > 0))
        return;
    const int height = rect.bottom - rect.top;
    int x = 0, y = 0;
    canvas.GetPenPos(x, y);
    canvas.MoveTo(rect.left, rect.top + height / 4);
    canvas.FillRect(static_cast<int>(std::min(width, static_cast<float>(rect.right - rect.left))), height / 2);
    canvas.MoveTo(x, y);
}

// The run of bars in the date window: from the first one's left edge to the
// last one's right edge.
struct WindowBand {
    void Add(float cx, float barWidth, bool marked)
    {
        if (!marked)
            return;
        if (!shown)
            start = cx - barWidth / 2;
        end = cx + barWidth / 2;
        shown = true;
    }
    float start = 0, end = 0;
    bool shown = false;
};

void SetColour(ListBox* list, const Color& color)
{
    TextStyle style = list->GetCanvas().GetTextStyle();
    style.textColor = color;
    list->GetCanvas().SetTextStyle(style);
}

// The place of a button in its group, -1 for none of them (or null).
template <size_t N>
int IndexOf(Button* const (&buttons)[N], const Control* button)
{
    for (size_t i = 0; button && i < N; ++i)
        if (buttons[i] == button)
            return static_cast<int>(i);
    return -1;
}

int PeriodPosition(int days)
{
    for (int k = 0; k < AnalyseChipsUI::kPeriods; ++k)
        if (AnalyseChipsUI::kPeriodDays[k] == days)
            return k;
    return -1;
}

}  // namespace

AnalyseChipsUI::AnalyseChipsUI(ViewPageframeUI* host) : host_(host)
{
    industryHost_ = host_ && std::string(host_->GetClassName()) == "IndustryPageframeUI";
}

AnalyseChipsUI::~AnalyseChipsUI() = default;

std::unique_ptr<UI> AnalyseChipsUI::CreateInstance() const { return std::make_unique<AnalyseChipsUI>(host_); }

const std::vector<std::string>& AnalyseChipsUI::BoundNames()
{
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

std::string AnalyseChipsUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

TimePickUI* AnalyseChipsUI::GetTimePicker() const { return timePickSlot_.Peek(*this); }

WarningUI* AnalyseChipsUI::GetWarning() const { return warningSlot_.Peek(*this); }

// ---- creation, layout and life cycle ----

void AnalyseChipsUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    auto label = [this](const char* name) { return dynamic_cast<Label*>(BindWidget(name)); };
    auto hiddenLabel = [this](const char* name) { return dynamic_cast<Label*>(HiddenWidget(name)); };
    auto list = [this](const char* name) { return dynamic_cast<ListBox*>(BindWidget(name)); };
    auto click = [this](Control* c, void (AnalyseChipsUI::*method)(Control*)) {
        if (c)
            c->handlers.onClick = ControlHandlers::Bind(this, method);
    };

    bgPanel_ = BindWidget("BgPanel");
    for (int i = 0; i < 6; ++i) {
        funcButtons_[i] = dynamic_cast<Button*>(BindWidget(("FuncButton" + std::to_string(i)).c_str()));
        click(funcButtons_[i], &AnalyseChipsUI::SelectFunction);
        const bool hide = industryHost_ ? i < 2 : i >= 2;
        if (hide && funcButtons_[i])
            funcButtons_[i]->Hide();
    }
    infoButton_ = dynamic_cast<Button*>(HiddenWidget("InfoButton"));
    click(infoButton_, &AnalyseChipsUI::ShowNotice);
    timerButton_ = dynamic_cast<Button*>(HiddenWidget("TimerButton"));
    click(timerButton_, &AnalyseChipsUI::PickDateRange);
    leftBasePanel_ = BindWidget("LeftBasePanel");
    rightBasePanel_ = BindWidget("RightBasePanel");
    leftSeperate_[0] = BindWidget("LeftSeperatePanel0");
    leftSeperate_[1] = BindWidget("LeftSeperatePanel1");
    rightSeperate_[0] = BindWidget("RightSeperatePanel0");
    rightSeperate_[1] = BindWidget("RightSeperatePanel1");
    leftNameLabel_ = label("LeftNameLabel");
    rightNameLabel_ = label("RightNameLabel");
    for (int i = 0; i < kPeriods; ++i) {
        dateButtons_[i] = dynamic_cast<Button*>(BindWidget(("DateTimeButton" + std::to_string(i)).c_str()));
        click(dateButtons_[i], &AnalyseChipsUI::SelectPeriod);
    }
    boardPanel_ = BindWidget("BoardPanel");
    for (int i = 0; i < 7; ++i)
        circlePanels_[i] = HiddenWidget(("CirclePanel" + std::to_string(i)).c_str());
    titleViewer_ = dynamic_cast<HTMLViewer*>(BindWidget("TitleViewer"));
    chipsViewer_ = list("ChipsViewer");
    updateLabel_ = label("UpdateLabel");
    foreignTitleLabel_ = hiddenLabel("ForeignTitleLabel");
    foreignLabel_ = hiddenLabel("ForeignLabel");
    creditTitleLabel_ = hiddenLabel("CreditTitleLabel");
    creditLabel_ = hiddenLabel("CreditLabel");
    selfTitleLabel_ = hiddenLabel("SelfTitleLabel");
    selfLabel_ = hiddenLabel("SelfLabel");
    for (int i = 0; i < 4; ++i)
        topLabels_[i] = HiddenWidget(("TopLabel" + std::to_string(i)).c_str());
    top15Buy_ = list("Top15BuyListBox");
    top15Sell_ = list("Top15SellListBox");
    for (int i = 0; i < 2; ++i) {
        topButtons_[i] = dynamic_cast<Button*>(HiddenWidget(("TopButton" + std::to_string(i)).c_str()));
        click(topButtons_[i], &AnalyseChipsUI::SelectSide);
    }
    nameLabel_ = hiddenLabel("NameLabel");
    buyAvgLabel_ = hiddenLabel("BuyAvgLabel");
    sellAvgLabel_ = hiddenLabel("SellAvgLabel");
    netLabel_ = hiddenLabel("NetLabel");
    fromToPanels_[0] = BindWidget("FromToPanel0");
    fromToPanels_[1] = BindWidget("FromToPanel1");
    fromToLabel_ = label("FromToLabel");
    branchListPanel_ = HiddenWidget("BranchListPanel");
    branchListBox_ = list("BranchListBox");
    linePanel_ = HiddenWidget("LinePanel");
    scrollBar_ = dynamic_cast<ScrollBar*>(BindWidget("ScrollBar"));
    leftChartPanel_ = BindWidget("LeftChartPanel");
    rightChartPanel_ = BindWidget("RightChartPanel");
    leftVolumePanel_ = BindWidget("LeftVolumePanel");
    rightVolumePanel_ = BindWidget("RightVolumePanel");
    trianglePanel_ = dynamic_cast<BitPanel*>(HiddenWidget("TrianglePanel"));
    dateLabel_ = hiddenLabel("DateLabel");
    numLabel_ = hiddenLabel("NumLabel");
    markLabel_ = hiddenLabel("MarkLabel");
    buyTitleButton_ = BindWidget("BuyTitleButton");
    sellTitleButton_ = BindWidget("SellTitleButton");
    topPanel_ = BindWidget("TopPanel");
    buyLabel_ = hiddenLabel("BuyLabel");
    sellLabel_ = hiddenLabel("SellLabel");
    pkSeperatePanel_ = BindWidget("PkSeperatePanel");
    pkBuy_ = list("PkBuyListBox");
    pkSell_ = list("PkSellListBox");
    detailTitlePanels_[0] = BindWidget("DetailTitlePanel0");
    detailTitlePanels_[1] = BindWidget("DetailTitlePanel1");
    detailNetPanel_ = BindWidget("DetailNetPanel");
    detailNameLabel_ = label("DetailNameLabel");
    priceViewer_ = dynamic_cast<HTMLViewer*>(BindWidget("PriceViewer"));
    stateViewer_ = dynamic_cast<HTMLViewer*>(BindWidget("StateViewer"));
    detailListBox_ = list("DetailListBox");

    for (ListBox* table : {top15Buy_, top15Sell_}) {
        if (!table)
            continue;
        table->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseChipsUI::OnTableMouseDown);
        table->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawTop15Cell);
        table->handlers.onDrawHeaderCell = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawTop15Header);
        table->handlers.onPaint = PaintRowLines;
    }
    for (ListBox* table : {pkBuy_, pkSell_}) {
        if (!table)
            continue;
        table->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseChipsUI::OnTableMouseDown);
        table->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawShareCell);
    }
    if (branchListPanel_) {
        branchListPanel_->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseChipsUI::OnBranchListMouseDown);
        branchListPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintBranchList);
    }
    if (topPanel_)
        topPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintStrengthBar);
    for (Control* panel : {leftChartPanel_, rightChartPanel_})
        if (panel)
            panel->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintPriceChart);
    for (Control* panel : {leftVolumePanel_, rightVolumePanel_})
        if (panel)
            panel->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintVolumeChart);
    if (detailNetPanel_)
        detailNetPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintBrokerNetChart);
    for (Control* panel : {rightChartPanel_, rightVolumePanel_, detailNetPanel_}) {
        if (!panel)
            continue;
        panel->handlers.onDoubleClick = ControlHandlers::Bind(this, &AnalyseChipsUI::OnChartDoubleClick);
        panel->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalyseChipsUI::OnChartMouseMove);
    }
    if (boardPanel_)
        boardPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseChipsUI::PaintDonuts);
    if (chipsViewer_)
        chipsViewer_->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawSummaryLine);
    if (detailListBox_) {
        detailListBox_->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseChipsUI::DrawDetailCell);
        detailListBox_->handlers.onPaint = PaintRowLines;
    }

    if (industryHost_) {
        if (leftBasePanel_ && bgPanel_)
            SetDesignSize(leftBasePanel_->Width, bgPanel_->Height);
        functionIndex_ = 2;
    } else if (bgPanel_) {
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
    for (ListBox* table : {top15Buy_, top15Sell_, pkBuy_, pkSell_, detailListBox_})
        if (table)
            RegisterWheelPanel(table, table->GetVScrollBar());
    if (branchListPanel_ && scrollBar_)
        RegisterWheelPanel(branchListPanel_, scrollBar_);
    if (YRObject* anchor = GetProject().FindObject("BgPanel"))
        if (context)
            context->Anchor = anchor;
}

void AnalyseChipsUI::DeleteExpanders()
{
    for (auto& expander : expanders_) {
        if (!expander)
            continue;
        expander->Release();
        expander.reset();
    }
}

void AnalyseChipsUI::OnUnload()
{
    ClearBranchItems();
    DeleteExpanders();
    bars_.clear();
    brokerDays_.clear();
    pendingBar_ = -1;
    CustomUI::OnUnload();
}

void AnalyseChipsUI::OnSize(int width, int height)
{
    DeleteExpanders();
    CustomUI::OnSize(width, height);
    if (bgPanel_) {
        const int bottom = bgPanel_->Top + bgPanel_->Height;
        auto stretch = [bottom](Control* c, Control* twin) {
            if (!c)
                return;
            c->Height = std::max(0, bottom - c->Top);
            if (twin)
                twin->Height = c->Height;
        };
        stretch(leftBasePanel_, rightBasePanel_);
        stretch(leftSeperate_[1], nullptr);
        stretch(rightSeperate_[1], nullptr);
        stretch(top15Buy_, top15Sell_);
        stretch(pkBuy_, pkSell_);
        stretch(branchListPanel_, scrollBar_);
        stretch(detailListBox_, nullptr);
    }
    if (branchListBox_) {
        std::vector<int32_t>& widths = branchListBox_->ColumnWidths();
        widths.clear();
        for (Label* l : {nameLabel_, buyAvgLabel_, sellAvgLabel_, netLabel_})
            widths.push_back(l ? l->Width : 0);
    }
    if (rightChartPanel_ && visibleCount_ > 0)
        barWidth_ = static_cast<float>(rightChartPanel_->Width) / static_cast<float>(visibleCount_);
    if (industryHost_)
        PackIndustryButtonRow();
    if (industryHost_ && leftBasePanel_ && rightBasePanel_) {
        for (int side = 0; side < 2; ++side) {
            Control* panel = side == 0 ? leftBasePanel_ : rightBasePanel_;
            YRObject* object = GetProject().FindObject(side == 0 ? "LeftBasePanel" : "RightBasePanel");
            if (!object)
                continue;
            expanders_[side] = std::make_unique<PanelExpander>(this, object, panel->Height, true);
            expanders_[side]->SetHeight(0, false);
        }
        if (expanders_[1])
            expanders_[1]->MoveTo(leftBasePanel_->Left, leftBasePanel_->Top);
        if (bgPanel_) {
            bgPanel_->Width = leftBasePanel_->Width;
            SetClientSize(bgPanel_->Width, bgPanel_->Height);
        }
    }
    SelectFunction(funcButtons_[functionIndex_]);
}

void AnalyseChipsUI::PackIndustryButtonRow()
{
    // The industry page shows one column of the page: its function buttons,
    // period buttons and the range and notice buttons share the width of
    // that column, each as wide as its caption, the range button at the
    // right end (the notice button goes beside it).
    if (!leftBasePanel_ || !timerButton_)
        return;
    const int left = leftBasePanel_->Left;
    const int right = left + leftBasePanel_->Width;
    const int gap = std::max(2, leftBasePanel_->Width / 185);
    auto fit = [gap](Button* b) {
        Canvas& canvas = b->GetCanvas();
        const TextStyle saved = canvas.GetTextStyle();
        canvas.SetTextStyle(b->Font);
        int w = 0;
        int h = 0;
        canvas.TextExtent(b->Caption, w, h);
        canvas.SetTextStyle(saved);
        b->Width = std::min(b->Width, w + 2 * gap);
    };
    int x = left + gap;
    auto place = [&](Button* b) {
        if (!b)
            return;
        fit(b);
        b->Left = x;
        x += b->Width + gap;
    };
    for (int i = 2; i < 6; ++i)
        place(funcButtons_[i]);
    for (Button* b : dateButtons_)
        place(b);
    fit(timerButton_);
    timerButton_->Left = right - gap - timerButton_->Width;
}

void AnalyseChipsUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible || !IsLoaded())
        return;
    Restart();
}

void AnalyseChipsUI::Restart()
{
    for (Control* c : {static_cast<Control*>(titleViewer_), static_cast<Control*>(chipsViewer_)})
        if (c)
            c->Hide();
    for (Label* l : {detailNameLabel_, selfLabel_, creditLabel_, foreignLabel_})
        if (l)
            l->Caption.clear();
    brokerRows_.clear();
    brokerRowsId_.clear();
    brokerRowsSymbol_.clear();
    visibleCount_ = kMaxBars;
    top15Countdown_ = corporateCountdown_ = indicatorCountdown_ = candleCountdown_ = brokerDailyCountdown_ = 0;
    cursorOn_ = false;
    pendingBar_ = -1;
    cursorIndex_ = -1;
    for (ListBox* l : {top15Buy_, top15Sell_, chipsViewer_, pkBuy_, pkSell_, detailListBox_})
        if (l)
            l->SetItems({});
    for (int k = 0; k < 3; ++k) {
        slices_[k].clear();
        rests_[k].clear();
    }
    SelectFunction(funcButtons_[functionIndex_]);
}

void AnalyseChipsUI::SelectFunction(Control* button)
{
    for (Button* b : funcButtons_)
        if (b)
            b->Down = b == button;
    const int index = IndexOf(funcButtons_, button);
    if (index < 0)
        return;
    if (periodIndex_ < 0)
        periodIndex_ = 0;
    functionIndex_ = index;

    const std::vector<Control*> every = {
        leftChartPanel_, leftVolumePanel_, rightChartPanel_, rightVolumePanel_, boardPanel_, titleViewer_,
        chipsViewer_, leftSeperate_[0], leftSeperate_[1], rightSeperate_[0], rightSeperate_[1], topLabels_[0],
        topLabels_[1], topLabels_[2], topLabels_[3], top15Buy_, top15Sell_, updateLabel_, buyTitleButton_,
        sellTitleButton_, topPanel_, pkBuy_, pkSell_, pkSeperatePanel_, topButtons_[0], topButtons_[1],
        fromToPanels_[0], fromToPanels_[1], detailTitlePanels_[0], detailTitlePanels_[1], fromToLabel_,
        branchListPanel_, branchListBox_, scrollBar_, detailNetPanel_, detailNameLabel_, priceViewer_, stateViewer_,
        detailListBox_, timerButton_};
    for (Control* c : every)
        if (c)
            c->Hide();
    if (infoButton_) {
        infoButton_->Show();
        if (timerButton_)
            infoButton_->Left = timerButton_->Left;
    }
    auto show = [](std::initializer_list<Control*> list) {
        for (Control* c : list)
            if (c)
                c->Show();
    };
    auto expand = [this](int side, bool open) {
        if (expanders_[side])
            expanders_[side]->SetExpanded(open);
    };
    const bool chips = index == 0 || index == 2 || index == 3;
    if (chips) {
        show({titleViewer_, chipsViewer_, boardPanel_, leftSeperate_[0], leftSeperate_[1], rightSeperate_[1],
              rightChartPanel_, rightVolumePanel_, topLabels_[0], topLabels_[1], topLabels_[2], topLabels_[3],
              top15Buy_, top15Sell_, updateLabel_, buyTitleButton_, sellTitleButton_, topPanel_, pkBuy_, pkSell_,
              pkSeperatePanel_, priceViewer_});
        if (industryHost_) {
            expand(0, index == 2);
            expand(1, index == 3);
        }
        if (leftNameLabel_ && funcButtons_[2])
            leftNameLabel_->Caption = funcButtons_[2]->Caption;
        if (rightNameLabel_ && funcButtons_[3])
            rightNameLabel_->Caption = funcButtons_[3]->Caption;
    } else {
        show({leftChartPanel_, leftVolumePanel_, rightChartPanel_, rightVolumePanel_, topButtons_[0], topButtons_[1],
              fromToPanels_[0], fromToPanels_[1], detailTitlePanels_[0], detailTitlePanels_[1], fromToLabel_});
        SelectSide(topButtons_[0]);
        show({branchListPanel_, branchListBox_, scrollBar_, detailNetPanel_, detailNameLabel_, priceViewer_,
              stateViewer_, detailListBox_, timerButton_});
        if (infoButton_ && timerButton_ && bgPanel_)
            infoButton_->Left = 2 * timerButton_->Left - bgPanel_->Width - bgPanel_->Left;
        if (industryHost_) {
            expand(0, index == 4);
            expand(1, index == 5);
        }
        if (leftNameLabel_ && funcButtons_[4])
            leftNameLabel_->Caption = funcButtons_[4]->Caption;
        if (rightNameLabel_ && funcButtons_[5])
            rightNameLabel_->Caption = funcButtons_[5]->Caption;
    }
    SelectPeriod(periodIndex_ < kPeriods ? dateButtons_[periodIndex_] : nullptr);
}

void AnalyseChipsUI::SelectPeriod(Control* button)
{
    for (Button* b : dateButtons_)
        if (b)
            b->Down = b == button;
    const int index = IndexOf(dateButtons_, button);
    if (index < 0)
        return;
    periodIndex_ = index;
    int days = 0;
    ParseValue<int>(dateButtons_[index]->Caption, &days);
    if (PeriodPosition(days) >= 0) {
        if (GameCenter* center = GameCenter::Get()) {
            const int pair = GameCenter::BuySellTop15Data::PairOf(days);
            const GameCenter::BuySellTop15Data cached = center->GetBuySellTop15();
            if (pair < 0 || cached.buys[pair].empty() || cached.sells[pair].empty())
                top15Countdown_ = kStepDelay;
        }
    }
    SetDays(days);
}

void AnalyseChipsUI::SetDays(int days)
{
    days_ = days;
    candleCountdown_ = kCandleDelay;
    ApplyDateWindow();
}

void AnalyseChipsUI::ShowNotice(Control* button)
{
    Control* source = button ? button : infoButton_;
    if (!source)
        return;
    int id = 0;
    ParseValue<int>(source->Hint, &id);
    WarningUI* warning = warningSlot_.Get(*this);
    if (!warning)
        return;
    warning->SetHtml({StringPreset::GetString(id)});
    warning->ShowModal(true);
}

void AnalyseChipsUI::PickDateRange(Control*)
{
    TimePickUI* picker = timePickSlot_.Get(*this);
    if (!picker)
        return;
    picker->SetDateRange(bars_);
    picker->ShowModal(true);
}

void AnalyseChipsUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    TimePickUI* picker = timePickSlot_.Peek(*this);
    if (!picker || child != picker || result != 1)
        return;
    startDate_ = picker->GetStartDate();
    endDate_ = picker->GetEndDate();
    MarkWindow();
    SelectPeriod(nullptr);
}

// ---- the request chain and the completions ----

void AnalyseChipsUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!IsLoaded())
        return;
    GameCenter* center = GameCenter::Get();
    const std::string symbol = GetSymbol();
    const float chain = dt > 0 ? dt : kStepDelay;
    auto fires = [dt](float& countdown) {
        if (countdown <= 0)
            return false;
        countdown -= dt;
        if (countdown > 0)
            return false;
        countdown = 0;
        return true;
    };
    if (fires(top15Countdown_) && center && !symbol.empty()) {
        GameCenter::BuySellTop15Request request;
        request.symbol = symbol;
        request.days = days_;
        request.showBusy = true;
        center->RequestBuySellTop15(request);
    }
    if (fires(candleCountdown_)) {
        if (!center || symbol.empty() || center->CandleList(GameCenter::kCandleDay).Count() > kHeldDailyRows) {
            RebuildBars();
            corporateCountdown_ = chain;
        } else {
            center->RequestCandles(symbol, kRequestCount, true, false);
        }
    }
    if (fires(corporateCountdown_)) {
        if (!center || symbol.empty() || center->HoldsCorporateOf(symbol))
            indicatorCountdown_ = chain;
        else
            center->RequestCorporateData(symbol, kRequestCount, true);
    }
    if (fires(indicatorCountdown_)) {
        if (!center || symbol.empty() || center->IndicatorList().Count() > 0)
            BuildBrokerTables();
        else
            center->RequestIndicatorData(symbol, kRequestCount, true);
    }
    // The chosen broker's rows are asked for only once they can be seen.
    if (detailListBox_ && detailListBox_->Visible && fires(brokerDailyCountdown_) && center && !symbol.empty() &&
        detailNameLabel_)
        center->RequestBrokerDaily(detailNameLabel_->Caption, symbol, true);
    if (pendingBar_ >= 0) {
        RefreshDayTexts();
        pendingBar_ = -1;
    }
}

void AnalyseChipsUI::HandleCompletion(int code)
{
    if (code == 401) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestToken(true);
        return;
    }
    ShowErrorCode(code);
}

void AnalyseChipsUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsLoaded() || !IsVisible() || !handled)
        return;
    auto completion = [&](auto onSuccess) {
        if (event.value == 0)
            onSuccess();
        else
            HandleCompletion(event.value);
        *handled = true;
    };
    switch (event.id) {
    case kEventStockSelected:
        // The previous stock's days are not the new one's: the charts and the
        // day read-outs go now, not when (or if) the new candles arrive.
        bars_.clear();
        brokerDays_.clear();
        for (HTMLViewer* viewer : {priceViewer_, stateViewer_}) {
            if (!viewer)
                continue;
            viewer->Document.Clear();
            viewer->LoadDocument(false, 0);
        }
        Restart();
        break;
    case kEventReset:
        Restart();
        break;
    case kMsgCandles:
        completion([this] {
            RebuildBars();
            corporateCountdown_ = kStepDelay;
        });
        return;
    case kMsgCorporate:
        completion([this] { indicatorCountdown_ = kStepDelay; });
        return;
    case kMsgIndicator:
        completion([this] { BuildBrokerTables(); });
        return;
    case kMsgTop15:
        completion([this] {
            SetDays(days_);
            brokerDailyCountdown_ = kStepDelay;
        });
        return;
    case kMsgBrokerList:
        completion([] {});
        return;
    case kMsgBrokerDaily:
        completion([this] { TakeBrokerDaily(); });
        return;
    case kMsgToken:
        if (event.value == 0) {
            periodIndex_ = 0;
            top15Countdown_ = kStepDelay;
            candleCountdown_ = corporateCountdown_ = indicatorCountdown_ = 0;
        }
        break;
    default:
        break;
    }
    if (!*handled)
        CustomUI::OnEvent(event, handled);
}

// ---- broker tables ----

void AnalyseChipsUI::ClearBranchItems() { branchItems_.clear(); }

void AnalyseChipsUI::SelectSide(Control* button)
{
    for (Button* b : topButtons_)
        if (b)
            b->Down = b == button && button;
}

void AnalyseChipsUI::BuildBrokerTables()
{
    ClearBranchItems();
    if (updateLabel_)
        updateLabel_->Caption.clear();
    GameCenter* center = GameCenter::Get();
    const int pair = GameCenter::BuySellTop15Data::PairOf(days_);
    std::vector<GameCenter::BrokerTradeRow> buys, sells;
    if (center && pair >= 0) {
        GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
        buys.swap(data.buys[pair]);
        sells.swap(data.sells[pair]);
    }
    if (buys.empty() && sells.empty()) {
        // A period without rows shows no rows, not the previous period's.
        for (ListBox* l : {top15Buy_, top15Sell_, pkBuy_, pkSell_})
            if (l)
                l->SetItems({});
        buyTotal_ = sellTotal_ = 0;
        return;
    }
    BuildSummary(days_);

    auto fill = [](BranchHalf& half, const GameCenter::BrokerTradeRow& row, bool buySide) {
        half.name.clear();
        for (char ch : row.broker_name)
            if (ch != ' ')
                half.name.push_back(ch);
        half.brokerId = row.broker_id;
        half.sold = static_cast<int>(row.sell_volume / 1000);
        half.sellAverage = row.sell_avg_price;
        half.bought = static_cast<int>(row.buy_volume / 1000);
        half.buyAverage = row.buy_avg_price;
        half.net = row.total / 1000;
        half.tableAverage = buySide ? row.buy_avg_price : row.sell_avg_price;
    };
    int64_t buySum = 0, sellSum = 0;
    for (const GameCenter::BrokerTradeRow& row : buys) {
        auto item = std::make_unique<BranchItem>();
        fill(item->buy, row, true);
        buySum += item->buy.net;
        branchItems_.push_back(std::move(item));
    }
    for (size_t j = 0; j < sells.size(); ++j) {
        if (j >= branchItems_.size())
            branchItems_.push_back(std::make_unique<BranchItem>());
        fill(branchItems_[j]->sell, sells[j], false);
        sellSum += branchItems_[j]->sell.net;
    }
    buyTotal_ = static_cast<int>(std::min<int64_t>(std::llabs(buySum), INT32_MAX));
    sellTotal_ = static_cast<int>(std::min<int64_t>(std::llabs(sellSum), INT32_MAX));
    const float firstBuy = static_cast<float>(branchItems_.front()->buy.net);
    const float firstSell = static_cast<float>(branchItems_.front()->sell.net);
    auto fraction = [](const BranchHalf& h) {
        return Divide(static_cast<float>(h.bought), static_cast<float>(h.bought) + static_cast<float>(h.sold));
    };
    for (auto& item : branchItems_) {
        item->buy.ratio = Divide(static_cast<float>(item->buy.net), firstBuy);
        item->sell.ratio = Divide(static_cast<float>(item->sell.net), firstSell);
        item->buy.share = Divide(static_cast<float>(item->buy.net), static_cast<float>(buyTotal_));
        item->sell.share = Divide(static_cast<float>(item->sell.net), static_cast<float>(sellTotal_));
        item->buy.boughtFraction = fraction(item->buy);
        item->sell.boughtFraction = fraction(item->sell);
    }
    if (scrollBar_) {
        const int row = (linePanel_ ? linePanel_->Height : 0) + (nameLabel_ ? nameLabel_->Height : 0);
        const int panel = branchListPanel_ ? branchListPanel_->Height : 0;
        scrollBar_->Max = std::max(0, static_cast<int>(branchItems_.size()) * row - panel);
        scrollBar_->PageSize = panel;
    }
    std::vector<std::string> buyRows, sellRows, buyShares, sellShares;
    const std::string lots = StringPreset::GetString(kStringLots);
    for (const auto& item : branchItems_) {
        for (int side = 0; side < 2; ++side) {
            const BranchHalf& h = side == 0 ? item->buy : item->sell;
            std::vector<std::string>& table = side == 0 ? buyRows : sellRows;
            table.push_back(h.name);
            table.push_back(StringPreset::GetString(kStringNumber, h.net) + lots);
            table.push_back(RatioText(h.ratio));
            table.push_back(StringPreset::GetString(kStringFloat, h.tableAverage));
            std::vector<std::string>& shares = side == 0 ? buyShares : sellShares;
            const std::string percent = RatioText(h.share * 100.0f);
            shares.push_back(percent);
            shares.push_back(percent);
            shares.push_back(h.name);
        }
    }
    if (top15Buy_)
        top15Buy_->SetItems(std::move(buyRows));
    if (top15Sell_)
        top15Sell_->SetItems(std::move(sellRows));
    if (pkBuy_)
        pkBuy_->SetItems(std::move(buyShares));
    if (pkSell_)
        pkSell_->SetItems(std::move(sellShares));
    if (detailNameLabel_ && detailNameLabel_->Caption.empty() && !buys.empty()) {
        detailNameLabel_->Caption = buys.front().broker_id;
        brokerDailyCountdown_ = kStepDelay;
    }
}

bool AnalyseChipsUI::DrawTop15Header(Control* sender, int column, const ShapeRect& rect)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list)
        return false;
    if (column == 3)
        AlignRight(list, rect);
    Canvas& canvas = list->GetCanvas();
    if (column >= 0 && static_cast<size_t>(column) < list->Headers.size())
        canvas.TextOut(list->Headers[static_cast<size_t>(column)]);
    canvas.SetPenColor(kGrey);
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
    canvas.MoveTo(rect.left, rect.bottom);
    canvas.LineTo(rect.right, rect.bottom);
    canvas.SetPenColor(Color{0, 0, 0, 1});
    return true;
}

bool AnalyseChipsUI::DrawTop15Cell(Control* sender, int item, const ShapeRect& rect)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list || item < 0 || static_cast<size_t>(item) >= list->Items.size())
        return true;
    std::string text = list->Items[static_cast<size_t>(item)];
    Canvas& canvas = list->GetCanvas();
    const int column = item % 4;
    if (column == 1) {
        if (!text.empty() && text[0] == '-')
            text.erase(0, 1);
        AlignRight(list, rect);
    } else if (column == 2) {
        int net = 0;
        ParseValue<int>(list->Items[static_cast<size_t>(item - 1)], &net);
        if (net > 0)
            canvas.SetPenColor(kRise);
        else if (net < 0)
            canvas.SetPenColor(kFall);
        // "-" marks a ratio without a finite value: no bar, the dash stays.
        float ratio = 0;
        ParseValue<float>(text, &ratio);
        if (text != "-")
            FillCellBar(canvas, rect, static_cast<float>(rect.right - rect.left) * ratio);
        if (text != "-")
            text = " ";
    } else if (column == 3) {
        AlignRight(list, rect);
    }
    canvas.TextOut(text);
    return true;
}

bool AnalyseChipsUI::DrawShareCell(Control* sender, int item, const ShapeRect& rect)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list || item < 0 || static_cast<size_t>(item) >= list->Items.size())
        return true;
    std::string text = list->Items[static_cast<size_t>(item)];
    Canvas& canvas = list->GetCanvas();
    const int column = item % 3;
    if (column == 0) {
        if (!text.empty() && text[0] == '-')
            text.erase(0, 1);
    } else if (column == 1) {
        float value = 0;
        ParseValue<float>(text, &value);
        if (text != "-" && Drawable(value)) {
            canvas.SetPenColor(value > 0 ? kRise : value < 0 ? kFall : kWhite);
            FillCellBar(canvas, rect, static_cast<float>(rect.right - rect.left) * std::fabs(value) / 100.0f);
            text = " ";
        }
    } else {
        AlignRight(list, rect);
    }
    canvas.TextOut(text);
    return true;
}

float AnalyseChipsUI::GetStrengthRatio() const
{
    const int64_t sum = static_cast<int64_t>(buyTotal_) + sellTotal_;
    return sum == 0 ? 0.5f : static_cast<float>(static_cast<double>(buyTotal_) / static_cast<double>(sum));
}

void AnalyseChipsUI::PaintStrengthBar(Control* panel)
{
    if (!panel)
        return;
    const float ratio = GetStrengthRatio();
    const float split = static_cast<float>(panel->Width) * ratio;
    std::vector<ColoredVertex> quads;
    AddQuad(quads, static_cast<float>(panel->Left), static_cast<float>(panel->Top), split,
            static_cast<float>(panel->Height), kRise);
    AddQuad(quads, static_cast<float>(panel->Left) + split, static_cast<float>(panel->Top),
            static_cast<float>(panel->Width) - split, static_cast<float>(panel->Height), kStrengthFall);
    DrawColoredTriangles(quads);
    if (buyLabel_) {
        buyLabel_->Caption = StringPreset::GetString(kStringPercent, ratio * 100.0f);
        buyLabel_->Paint();
    }
    if (sellLabel_) {
        sellLabel_->Caption = StringPreset::GetString(kStringPercent, (1.0f - ratio) * 100.0f);
        sellLabel_->Paint();
    }
}

void AnalyseChipsUI::PaintBranchList(Control* panel)
{
    if (!panel)
        return;
    const bool buy = topButtons_[0] && topButtons_[0]->Down;
    const bool sell = topButtons_[1] && topButtons_[1]->Down;
    if (!buy && !sell)
        return;
    const int lineHeight = linePanel_ ? linePanel_->Height : 0;
    const int rowHeight = lineHeight + (nameLabel_ ? nameLabel_->Height : 0);
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    std::vector<ColoredVertex> bars;
    for (size_t i = 0; i < branchItems_.size(); ++i) {
        const int offset = -position + static_cast<int>(i) * rowHeight;
        if (offset > panel->Height)
            break;
        const BranchHalf& h = buy ? branchItems_[i]->buy : branchItems_[i]->sell;
        if (nameLabel_) {
            nameLabel_->Caption = h.name;
            ShiftPaint(nameLabel_, offset);
        }
        if (sellAvgLabel_) {
            sellAvgLabel_->Caption = FormatText("%d(%.2f)", h.sold, h.sellAverage);
            ShiftPaint(sellAvgLabel_, offset);
        }
        if (buyAvgLabel_) {
            buyAvgLabel_->Caption = FormatText("%d(%.2f)", h.bought, h.buyAverage);
            ShiftPaint(buyAvgLabel_, offset);
        }
        if (netLabel_) {
            const int64_t diff = static_cast<int64_t>(h.bought) - h.sold;
            netLabel_->Caption = FormatText("%d", static_cast<int>(diff));
            netLabel_->Font.textColor = diff > 0 ? kRise : diff < 0 ? kFall : kWhite;
            ShiftPaint(netLabel_, offset);
        }
        if (linePanel_) {
            const float width = static_cast<float>(linePanel_->Width);
            const float fraction = Drawable(h.boughtFraction) ? std::max(0.0f, std::min(1.0f, h.boughtFraction)) : 0;
            const float top = static_cast<float>(linePanel_->Top + offset);
            const float left = static_cast<float>(linePanel_->Left);
            if (Drawable(h.boughtFraction)) {
                AddQuad(bars, left, top, width * fraction, static_cast<float>(lineHeight), kBarRise);
                AddQuad(bars, left + width * fraction, top, width * (1 - fraction), static_cast<float>(lineHeight),
                        kBarFall);
            }
        }
    }
    DrawColoredTriangles(bars);
}

void AnalyseChipsUI::OnBranchListMouseDown(Control* panel, int, int x, int y)
{
    if (!panel)
        return;
    const int rowHeight = (linePanel_ ? linePanel_->Height : 0) + (nameLabel_ ? nameLabel_->Height : 0);
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    for (size_t i = 0; i < branchItems_.size(); ++i) {
        const int offset = -position + static_cast<int>(i) * rowHeight;
        if (!(x > 0 && x < panel->Width && y > offset && y < offset + rowHeight))
            continue;
        if (detailNameLabel_) {
            if (topButtons_[0] && topButtons_[0]->Down)
                detailNameLabel_->Caption = branchItems_[i]->buy.brokerId;
            else if (topButtons_[1] && topButtons_[1]->Down)
                detailNameLabel_->Caption = branchItems_[i]->sell.brokerId;
        }
        brokerDailyCountdown_ = kStepDelay;
        if (industryHost_)
            SelectFunction(funcButtons_[5]);
        return;
    }
}

void AnalyseChipsUI::OnTableMouseDown(Control* sender, int, int, int)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list)
        return;
    const int row = list->RowIndex;
    if (row < 0 || static_cast<size_t>(row) >= branchItems_.size())
        return;
    const BranchItem& item = *branchItems_[static_cast<size_t>(row)];
    SelectFunction(funcButtons_[industryHost_ ? 4 : 1]);
    const bool buy = list == top15Buy_ || list == pkBuy_;
    SelectSide(topButtons_[buy ? 0 : 1]);
    if (detailNameLabel_)
        detailNameLabel_->Caption = buy ? item.buy.brokerId : item.sell.brokerId;
    brokerDailyCountdown_ = kStepDelay;
}

// ---- day bars and charts ----

void AnalyseChipsUI::RebuildBars()
{
    bars_.clear();
    GameCenter* center = GameCenter::Get();
    if (center) {
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        const int n = list.Count();
        bars_.reserve(static_cast<size_t>(std::min(n, kMaxBars)));
        FlowDateKey previous;
        for (int i = n >= kMaxBars ? n - kMaxBars : 0; i < n; ++i) {
            RefPtr<GameCenter::CandleChartData> candle = list.Get(static_cast<uint32_t>(i));
            // A date that cannot be split into year, month and day is no day.
            FlowDateKey date;
            if (!candle || !date.Split(candle->key))
                continue;
            const std::string& key = candle->key;
            const int year = date.Year(), month = date.Month(), day = date.Day();
            KLineBar bar;
            bar.texts[kAxisLabel] = date.AxisText(previous, false);
            previous = date;
            bar.texts[kDateKey] = key;
            bar.texts[kMonthDay] = StringPreset::GetString(106, month, day);
            bar.texts[kFullDate] = StringPreset::GetString(103, year, month, day);
            bar.texts[kPickDate] = StringPreset::GetString(107, year, month, day);
            bar.open = candle->open;
            bar.high = candle->high;
            bar.low = candle->low;
            bar.close = candle->close;
            bar.volume = candle->volume;
            bar.mark = startDate_ <= key && key <= endDate_;
            bars_.push_back(std::move(bar));
        }
    }
    brokerDays_.assign(bars_.size(), BrokerDay{});
    for (int j = 0; j < static_cast<int>(bars_.size()); ++j) {
        const int spans[4] = {5, 10, 20, 60};
        for (int k = 0; k < 4; ++k)
            bars_[static_cast<size_t>(j)].ma[k] = MovingAverage(j, spans[k]);
    }
    ApplyDateWindow();
    visibleCount_ = std::min(visibleCount_, static_cast<int>(bars_.size()));
    const float width = rightChartPanel_ ? static_cast<float>(rightChartPanel_->Width) : 0.0f;
    barWidth_ = visibleCount_ > 0 ? width / static_cast<float>(visibleCount_) : 0.0f;
    scrollX_ = width - barWidth_ * static_cast<float>(bars_.size());
    ComputeScale();
}

float AnalyseChipsUI::MovingAverage(int j, int n) const
{
    if (bars_.empty() || n <= 0 || j + 1 < n || j >= static_cast<int>(bars_.size()))
        return 0;
    double sum = 0;
    for (int i = j - n + 1; i <= j; ++i)
        sum += bars_[static_cast<size_t>(i)].close;
    return static_cast<float>(sum / n);
}

float AnalyseChipsUI::BarCentre(int i) const { return (static_cast<float>(i) + 0.5f) * barWidth_ + scrollX_; }

bool AnalyseChipsUI::IsBarVisible(int i, float slack) const
{
    if (visibleCount_ <= 0 || barWidth_ <= 0)
        return false;
    const float cx = BarCentre(i);
    const float width = rightChartPanel_ ? static_cast<float>(rightChartPanel_->Width) : 0.0f;
    return cx + barWidth_ / 2 >= 0 && cx - barWidth_ / 2 <= width + slack;
}

AnalyseChipsUI::BrokerDay AnalyseChipsUI::BrokerDayAt(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < brokerDays_.size() ? brokerDays_[static_cast<size_t>(i)] : BrokerDay{};
}

void AnalyseChipsUI::ComputeScale()
{
    if (bars_.empty())
        return;
    int highestVolume = 0;
    float highestHigh = 0, lowestLow = 999999;
    float upper = 0, lower = 999999;
    int highestNet = -99999999, lowestNet = 99999999;
    highIndex_ = lowIndex_ = 0;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        highestVolume = std::max(highestVolume, bar.volume);
        if (bar.high > highestHigh) {
            highestHigh = bar.high;
            highIndex_ = i;
        }
        upper = std::max(upper, bar.high);
        if (bar.low < lowestLow) {
            lowestLow = bar.low;
            lowIndex_ = i;
        }
        lower = std::min(lower, bar.low);
        for (int k = 0; k < 4; ++k) {
            if (bar.ma[k] > 0) {
                upper = std::max(upper, bar.ma[k]);
                lower = std::min(lower, bar.ma[k]);
            }
        }
        const int net = BrokerDayAt(i).net / 1000;
        highestNet = std::max(highestNet, net);
        lowestNet = std::min(lowestNet, net);
    }
    const float middle = (upper + lower) * 0.5f;
    const float half = NiceAxisMax(upper - lower) * 0.5f;
    priceTop_ = middle + half;
    priceBottom_ = middle - half;
    const int step = highestVolume >= 1000 ? 1000 : 100;
    volumeMax_ = highestVolume - highestVolume % step + step;
    netMax_ = 0;
    if (highestNet > lowestNet)
        netMax_ = std::max(std::abs(highestNet), std::abs(lowestNet));
}

float AnalyseChipsUI::PriceY(float v, float height) const
{
    const float range = priceTop_ - priceBottom_;
    if (!(range > 0) || !std::isfinite(range))
        return height / 2;
    return (priceTop_ - v) * height / range;
}

void AnalyseChipsUI::PlaceNumLabel(Control* panel)
{
    panel->GetCanvas().SetClipRect(nullptr);
    if (!numLabel_)
        return;
    numLabel_->Left = panel->Left - numLabel_->Width;
    numLabel_->Top = panel->Top - numLabel_->Height / 2;
}

void AnalyseChipsUI::PaintGridLabel(Control* panel, float y, const std::string& caption)
{
    SetDrawColor(&kAxisGrey);
    DrawLine(static_cast<float>(panel->Left), static_cast<float>(panel->Top) + y,
             static_cast<float>(panel->Left + panel->Width), static_cast<float>(panel->Top) + y, 1);
    if (!numLabel_)
        return;
    numLabel_->Caption = caption;
    ShiftPaint(numLabel_, static_cast<int>(y));
}

void AnalyseChipsUI::PaintWindowAndCursor(Control* panel, float bandStart, float bandEnd, bool banded)
{
    if (banded) {
        SetDrawColor(&kBand);
        FillRect(static_cast<float>(panel->Left) + bandStart, static_cast<float>(panel->Top), bandEnd - bandStart,
                 static_cast<float>(panel->Height));
    }
    if (cursorOn_ && cursorBarX_ >= 0 && cursorBarY_ >= 0) {
        SetDrawColor(&kWhite);
        const float x = static_cast<float>(panel->Left + cursorBarX_);
        DrawLine(x, static_cast<float>(panel->Top), x, static_cast<float>(panel->Top + panel->Height), 1);
    }
}

void AnalyseChipsUI::PaintPriceChart(Control* panel)
{
    if (!panel || bars_.empty() || visibleCount_ <= 0)
        return;
    PlaceNumLabel(panel);
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width), H = static_cast<float>(panel->Height);
    const int row = panel->Height / 4;
    const float step = (priceTop_ - priceBottom_) * 0.25f;
    for (int c = 0; c <= 4; ++c)
        PaintGridLabel(panel, static_cast<float>(c * row), FormatText("%.02f", priceTop_ - static_cast<float>(c) * step));
    (void)W;
    std::vector<ColoredVertex> triangles;
    std::vector<float> lines[3];
    WindowBand band;
    const float body = barWidth_ * 0.75f;
    float running = dateLabel_ ? static_cast<float>(dateLabel_->Width) : 0.0f;
    const int count = static_cast<int>(bars_.size());
    const bool plain = host_ && host_->IsSelectedPlainStock();
    for (int i = 0; i < count; ++i) {
        if (!IsBarVisible(i, 0.5f))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        const float cx = BarCentre(i);
        band.Add(cx, barWidth_, bar.mark);
        const Color& colour = bar.close > bar.open ? kBarRise : bar.open > bar.close ? kBarFall : kWhite;
        const float yOpen = PriceY(bar.open, H), yClose = PriceY(bar.close, H);
        AddQuad(triangles, L + cx - body / 2, T + std::min(yOpen, yClose), body, std::max(1.0f, std::fabs(yOpen - yClose)),
                colour);
        const float yHigh = PriceY(bar.high, H), yLow = PriceY(bar.low, H);
        AddQuad(triangles, L + cx - 0.5f, T + yHigh, 1.0f, yLow - yHigh, colour);
        for (int k = 0; k < 3; ++k) {
            if (bar.ma[k] > 0) {
                lines[k].push_back(L + cx);
                lines[k].push_back(T + PriceY(bar.ma[k], H));
            }
        }
        if (trianglePanel_) {
            const int marks[3] = {count - 5, count - 10, count - 20};
            Canvas& canvas = panel->GetCanvas();
            for (int k = 0; k < 3; ++k) {
                if (i != marks[k] || !(bar.ma[k] > 0))
                    continue;
                canvas.SetPenColor(GetPaletteColor(k));
                canvas.MoveTo(ClampToInt(static_cast<double>(cx)) - trianglePanel_->Width / 2,
                              panel->Height - trianglePanel_->Height);
                canvas.DrawGlyphSized(trianglePanel_->Width, trianglePanel_->Height, trianglePanel_->Glyph, true);
            }
        }
        running += barWidth_;
        if (dateLabel_ && !bar.texts[kAxisLabel].empty() && running >= static_cast<float>(dateLabel_->Width)) {
            dateLabel_->Caption = bar.texts[kAxisLabel];
            dateLabel_->Left = static_cast<int>(cx - static_cast<float>(dateLabel_->Width) / 2 + L);
            dateLabel_->Top = static_cast<int>(T + H);
            dateLabel_->Paint();
            running = 0;
        }
        if (markLabel_ && (i == highIndex_ || i == lowIndex_)) {
            const bool high = i == highIndex_;
            const float price = high ? bar.high : bar.low;
            markLabel_->Caption = FormatPriceChange(price, price, false, false, false, plain);
            markLabel_->Left = static_cast<int>(L + cx) - markLabel_->Width / 2;
            markLabel_->Top = high ? static_cast<int>(T + yHigh) - markLabel_->Height : static_cast<int>(T + yLow);
            markLabel_->Paint();
            const Color outline = high ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1};
            SetDrawColor(&outline);
            DrawRectOutline(static_cast<float>(markLabel_->Left), static_cast<float>(markLabel_->Top),
                            static_cast<float>(markLabel_->Width), static_cast<float>(markLabel_->Height), 1);
        }
    }
    DrawColoredTriangles(triangles);
    for (int k = 0; k < 3; ++k) {
        if (lines[k].size() < 4)
            continue;
        const Color palette = GetPaletteColor(k);
        SetDrawColor(&palette);
        DrawPolyline(lines[k], 1);
    }
    PaintWindowAndCursor(panel, band.start, band.end, band.shown);
}

void AnalyseChipsUI::PaintVolumeChart(Control* panel)
{
    if (!panel || bars_.empty() || visibleCount_ <= 0)
        return;
    PlaceNumLabel(panel);
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    const int row = panel->Height / 2;
    const int step = volumeMax_ / 2;
    for (int i = 0; i <= 2; ++i)
        PaintGridLabel(panel, static_cast<float>(i * row), FormatText("%d", volumeMax_ - i * step));
    std::vector<ColoredVertex> triangles;
    WindowBand band;
    const float body = barWidth_ * 0.75f;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0.5f))
            continue;
        const KLineBar& bar = bars_[static_cast<size_t>(i)];
        const float cx = BarCentre(i);
        band.Add(cx, barWidth_, bar.mark);
        const Color* colour = &kWhite;
        if (i > 0) {
            const float previous = bars_[static_cast<size_t>(i - 1)].close;
            colour = bar.close > previous ? &kBarRise : bar.close < previous ? &kBarFall : &kWhite;
        }
        if (volumeMax_ <= 0)
            continue;
        const float top = static_cast<float>(static_cast<double>(volumeMax_ - bar.volume) * H / volumeMax_);
        AddQuad(triangles, L + cx - body / 2, T + top, body, H - top, *colour);
    }
    DrawColoredTriangles(triangles);
    PaintWindowAndCursor(panel, band.start, band.end, band.shown);
}

void AnalyseChipsUI::PaintBrokerNetChart(Control* panel)
{
    if (!panel || bars_.empty() || netMax_ <= 0 || visibleCount_ <= 0)
        return;
    PlaceNumLabel(panel);
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const int row = panel->Height / 2;
    for (int i = 0; i <= 2; ++i)
        PaintGridLabel(panel, static_cast<float>(i * row), FormatText("%d", netMax_ - i * netMax_));
    const float half = static_cast<float>(panel->Height) * 0.5f;
    std::vector<ColoredVertex> triangles;
    WindowBand band;
    const float body = barWidth_ * 0.75f;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0.5f))
            continue;
        const float cx = BarCentre(i);
        band.Add(cx, barWidth_, bars_[static_cast<size_t>(i)].mark);
        const int net = BrokerDayAt(i).net;
        const float v = static_cast<float>(std::abs(net / 1000)) * half / static_cast<float>(netMax_);
        if (!(v > 0))
            continue;
        if (net < 1)
            AddQuad(triangles, L + cx - body / 2, T + half, body, v, kBarFall);
        else
            AddQuad(triangles, L + cx - body / 2, T + half - v, body, v, kBarRise);
    }
    DrawColoredTriangles(triangles);
    PaintWindowAndCursor(panel, band.start, band.end, band.shown);
}

void AnalyseChipsUI::OnChartDoubleClick(Control*, int, int x, int)
{
    if (cursorOn_) {
        cursorOn_ = false;
        pendingBar_ = -1;
        cursorIndex_ = -1;
        RefreshDayTexts();
        return;
    }
    cursorX_ = x;
    cursorOn_ = true;
    PickBarAtCursor();
}

void AnalyseChipsUI::OnChartMouseMove(Control*, int x, int)
{
    if (!cursorOn_)
        return;
    cursorX_ = x;
    PickBarAtCursor();
}

void AnalyseChipsUI::PickBarAtCursor()
{
    if (bars_.empty())
        return;
    int chosen = -1;
    const float x = static_cast<float>(cursorX_);
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        if (!IsBarVisible(i, 0))
            continue;
        const float left = BarCentre(i) - barWidth_ / 2, right = BarCentre(i) + barWidth_ / 2;
        if (left < x && x < right) {
            chosen = i;
            break;
        }
        if (left > x) {
            chosen = std::max(0, i - 1);
            break;
        }
    }
    if (chosen < 0)
        return;
    cursorIndex_ = chosen;
    SnapCursor();
}

void AnalyseChipsUI::SnapCursor()
{
    if (cursorIndex_ < 0 || static_cast<size_t>(cursorIndex_) >= bars_.size())
        return;
    pendingBar_ = cursorIndex_;
    const double x = (cursorIndex_ + 0.5) * barWidth_;
    cursorBarX_ = std::isfinite(x) ? static_cast<int>(std::max(-1.0, std::min(x, 1e9))) : -1;
    const float range = priceTop_ - priceBottom_;
    const float height = rightChartPanel_ ? static_cast<float>(rightChartPanel_->Height) : 0.0f;
    const double y = range > 0 ? (priceTop_ - bars_[static_cast<size_t>(cursorIndex_)].close) * height / range : -1.0;
    cursorBarY_ = std::isfinite(y) ? static_cast<int>(std::max(-1e9, std::min(y, 1e9))) : -1;
}

// ---- summary, date window and detail texts ----

void AnalyseChipsUI::BuildSummary(int days)
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    GCArray<GameCenter::CorporateData>& corporate = center->CorporateList();
    GCArray<GameCenter::IndicatorData>& indicators = center->IndicatorList();
    if (center->CandleList(GameCenter::kCandleDay).Count() == 0 || corporate.Count() == 0 || indicators.Count() == 0)
        return;
    RefPtr<GameCenter::CorporateData> newest = corporate.Get(0);
    if (updateLabel_ && newest) {
        const std::string date = newest->key.size() > 4 ? newest->key.substr(4) : std::string();
        updateLabel_->Caption = CutAtCharacter(FormatText(updateLabel_->Hint, date), kCaptionLimit);
    }
    double foreign = 0, credit = 0, self = 0;
    int64_t institutions = 0, numerator = 0, denominator = 0;
    const int rows = std::min(std::max(days, 0), corporate.Count());
    for (int i = 0; i < rows; ++i) {
        RefPtr<GameCenter::CorporateData> r = corporate.Get(static_cast<uint32_t>(i));
        if (!r)
            continue;
        foreign += static_cast<double>(r->value8 * 1000.0f);
        credit += static_cast<double>(r->value15 * 1000.0f);
        self += static_cast<double>(r->value22 * 1000.0f);
        institutions += static_cast<int64_t>(r->value5) + r->value12 + r->value19;
        numerator += r->value32;
        denominator += r->value37;
    }
    foreignSum_ = foreign;
    creditSum_ = credit;
    selfSum_ = self;
    auto figure = [](Label* label, double sum) {
        if (!label)
            return;
        FormatBigNumber(std::fabs(sum), label->Caption, 2, false);
        label->Font.textColor = sum > 0 ? kRise : sum < 0 ? kFall : kWhite;
    };
    figure(foreignLabel_, foreign);
    figure(creditLabel_, credit);
    figure(selfLabel_, self);

    const double total = std::fabs(credit) + std::fabs(foreign) + std::fabs(self);
    const double values[3] = {credit, foreign, self};
    float angle = 180.0f;
    for (int k = 0; k < 3; ++k) {
        const float share = total > 0 ? static_cast<float>(std::fabs(values[k]) / total) : 0.0f;
        slices_[k].clear();
        rests_[k].clear();
        BuildPieSlicePolygon(angle, angle + share * 360.0f, slices_[k]);
        float end = angle + share * 360.0f;
        if (end > 360.0f)
            end -= 360.0f;
        BuildPieSlicePolygon(end, end + 360.0f - share * 360.0f, rests_[k]);
        angle = end;
    }

    if (!chipsViewer_)
        return;
    const int k = PeriodPosition(days);
    int x = 0, z = 0;
    float f = 0;
    if (RefPtr<GameCenter::IndicatorData> first = indicators.Get(0)) {
        const int32_t firsts[kPeriods] = {first->value6,  first->value15, first->value16, first->value17, first->value18,
                                          first->value19, first->value20, first->value21, first->value30};
        const float seconds[kPeriods] = {first->value7, first->value11, first->value12, first->value13, first->value8,
                                         first->value9, first->value10, first->value14, first->value29};
        const int32_t thirds[kPeriods] = {first->value5,  first->value22, first->value23, first->value24, first->value25,
                                          first->value26, first->value27, first->value28, first->value31};
        if (k >= 0) {
            x = thirds[k];
            f = seconds[k];
            z = firsts[k];
        }
    }
    const std::string lots = StringPreset::GetString(kStringLots);
    const int shownTotal = static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, institutions)));
    std::vector<std::string> lines = {
        StringPreset::GetString(kStringInt, x) + lots,
        StringPreset::GetString(kStringPercent, f),
        StringPreset::GetString(kStringInt, shownTotal) + lots,
        StringPreset::GetString(8170, z),
        denominator != 0 ? StringPreset::GetString(kStringFloat, static_cast<float>(numerator) * 100.0f /
                                                                  static_cast<float>(denominator))
                         : std::string("-"),
    };
    chipsViewer_->SetItems(std::move(lines));
}

bool AnalyseChipsUI::DrawSummaryLine(Control* sender, int item, const ShapeRect&)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list || item < 0 || static_cast<size_t>(item) >= list->Items.size())
        return true;
    const std::string& text = list->Items[static_cast<size_t>(item)];
    const bool last = static_cast<size_t>(item) + 1 == list->Items.size();
    if (!last && item <= 4) {
        TextStyle style = list->Font;
        if (!text.empty() && text[0] == '-')
            style.textColor = kFall;
        else if (text != "0")
            style.textColor = kRise;
        list->GetCanvas().SetTextStyle(style);
    }
    list->GetCanvas().TextOut(text);
    return true;
}

void AnalyseChipsUI::PaintDonuts(Control* panel)
{
    if (!panel || !bgPanel_)
        return;
    ShapeRect content{0, 0, bgPanel_->Width, bgPanel_->Height};
    if (PageJumps* main = PageJumps::Current())
        content = main->GetContentRect();
    if (panel->Top > content.bottom || panel->Top + panel->Height < content.top)
        return;
    const double values[3] = {creditSum_, foreignSum_, selfSum_};
    Label* titles[3] = {creditTitleLabel_, foreignTitleLabel_, selfTitleLabel_};
    Label* figures[3] = {creditLabel_, foreignLabel_, selfLabel_};
    for (int k = 0; k < 3; ++k) {
        Control* place = circlePanels_[k];
        Control* image = values[k] > 0 ? circlePanels_[k] : circlePanels_[4 + k];
        if (place && image && !slices_[k].empty())
            DrawTexturedFan(image, static_cast<float>(place->Left), static_cast<float>(place->Top), slices_[k], kWhite);
        if (place && circlePanels_[3] && !rests_[k].empty())
            DrawTexturedFan(circlePanels_[3], static_cast<float>(place->Left), static_cast<float>(place->Top), rests_[k],
                            kWhite);
    }
    for (int k = 0; k < 3; ++k) {
        if (slices_[k].empty() && rests_[k].empty())
            continue;
        for (Label* l : {titles[k], figures[k]})
            if (l)
                l->Paint();
    }
}

void AnalyseChipsUI::MarkWindow()
{
    for (KLineBar& bar : bars_)
        bar.mark = startDate_ <= bar.texts[kDateKey] && bar.texts[kDateKey] <= endDate_;
}

bool AnalyseChipsUI::TakeBrokerDaily()
{
    GameCenter* center = GameCenter::Get();
    if (!center || !detailNameLabel_)
        return false;
    GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
    const std::string& broker = detailNameLabel_->Caption;
    if (broker.empty() || data.dailyBrokerId != broker || data.dailySymbol != GetSymbol())
        return false;
    brokerRows_.swap(data.daily);
    brokerRowsId_ = broker;
    brokerRowsSymbol_ = data.dailySymbol;
    ApplyDateWindow();
    return true;
}

void AnalyseChipsUI::ApplyDateWindow()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    const int n = candles.Count();
    if (n == 0)
        return;
    RefPtr<GameCenter::CandleChartData> last = candles.Get(static_cast<uint32_t>(n - 1));
    if (!last)
        return;
    endDate_ = last->key;
    startDate_ = endDate_;
    if (days_ > 0 && n - days_ >= 0)
        if (RefPtr<GameCenter::CandleChartData> first = candles.Get(static_cast<uint32_t>(n - days_)))
            startDate_ = first->key;
    if (fromToLabel_) {
        auto tail = [](const std::string& s) { return s.size() > 4 ? s.substr(4) : std::string(); };
        fromToLabel_->Caption = tail(startDate_) + " - " + tail(endDate_);
    }
    MarkWindow();

    if (detailListBox_)
        detailListBox_->SetItems({});
    brokerDays_.assign(bars_.size(), BrokerDay{});
    // Rows taken for another broker or stock are not the chosen broker's days.
    const std::string broker = detailNameLabel_ ? detailNameLabel_->Caption : std::string();
    const bool ours = !broker.empty() && brokerRowsId_ == broker && brokerRowsSymbol_ == GetSymbol();
    std::vector<std::string> cells;
    if (ours) {
        for (const GameCenter::BrokerTradeRow& row : brokerRows_) {
            for (size_t i = 0; i < bars_.size(); ++i) {
                if (bars_[i].texts[kDateKey] != row.date)
                    continue;
                brokerDays_[i] = BrokerDay{row.total, static_cast<int>(std::min<uint32_t>(row.buy_volume, INT32_MAX)),
                                           static_cast<int>(std::min<uint32_t>(row.sell_volume, INT32_MAX))};
            }
            // A date that cannot be split is not listed.
            FlowDateKey date;
            if (!date.Split(row.date))
                continue;
            cells.push_back(StringPreset::GetString(107, date.Year(), date.Month(), date.Day()));
            cells.push_back(FormatText("%d(%.2f)", static_cast<int>(row.buy_volume / 1000), row.buy_avg_price));
            cells.push_back(FormatText("%d(%.2f)", static_cast<int>(row.sell_volume / 1000), row.sell_avg_price));
            cells.push_back(StringPreset::GetString(kStringNumber, row.total / 1000));
        }
    }
    if (detailListBox_)
        detailListBox_->SetItems(std::move(cells));
    ComputeScale();
    RefreshDayTexts();
}

bool AnalyseChipsUI::DrawDetailCell(Control* sender, int item, const ShapeRect& rect)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list || item < 0 || static_cast<size_t>(item) >= list->Items.size())
        return true;
    std::string text = list->Items[static_cast<size_t>(item)];
    if (item % 4 == 3) {
        int value = 0;
        ParseValue<int>(text, &value);
        AlignRight(list, rect);
        if (value > 0) {
            SetColour(list, kRise);
        } else if (value < 0) {
            SetColour(list, kFall);
            if (!text.empty() && text[0] == '-')
                text.erase(0, 1);
        } else {
            SetColour(list, kWhite);
        }
    }
    list->GetCanvas().TextOut(text);
    return true;
}

void AnalyseChipsUI::RefreshDayTexts()
{
    if (bars_.empty())
        return;
    const int count = static_cast<int>(bars_.size());
    int day = count - 1, previous = count >= 2 ? count - 2 : -1;
    if (cursorIndex_ >= 0 && cursorIndex_ < count) {
        day = cursorIndex_;
        previous = cursorIndex_ >= 1 ? cursorIndex_ - 1 : -1;
    }
    const KLineBar& bar = bars_[static_cast<size_t>(day)];
    const bool plain = host_ && host_->IsSelectedPlainStock();
    const float reference = previous >= 0 ? bars_[static_cast<size_t>(previous)].close : bar.close;
    if (priceViewer_) {
        auto price = [&](float v) { return FormatPriceChange(reference, v, false, false, true, plain); };
        priceViewer_->Document.Clear();
        priceViewer_->Document.Add("<b>");
        priceViewer_->Document.Add(StringPreset::GetString(8168, bar.texts[kMonthDay], price(bar.open), price(bar.high),
                                                           price(bar.low), price(bar.close), bar.volume));
        priceViewer_->Document.Add("</b>");
        priceViewer_->LoadDocument(false, 0);
    }
    if (stateViewer_) {
        auto monthDay = [](const std::string& s) { return s.size() >= 8 ? s.substr(4, 2) + "/" + s.substr(6, 2) : s; };
        const BrokerDay figures = BrokerDayAt(day);
        const std::string dayText = StringPreset::GetString(8184, bar.texts[kMonthDay], figures.bought / 1000,
                                                            figures.sold / 1000);
        int64_t sum = 0;
        for (int i = 0; i < count; ++i)
            if (bars_[static_cast<size_t>(i)].mark)
                sum += BrokerDayAt(i).net;
        const char* colour = sum > 0 ? "#ff3e27" : sum < 0 ? "#31a931" : "#FFFFFF";
        const std::string window = StringPreset::GetString(8183, monthDay(startDate_), monthDay(endDate_),
                                                           std::string(colour), static_cast<int>(sum / 1000));
        stateViewer_->Document.Clear();
        stateViewer_->Document.Add("<b>");
        stateViewer_->Document.Add(window + dayText);
        stateViewer_->Document.Add("</b>");
        stateViewer_->LoadDocument(false, 0);
    }
}
