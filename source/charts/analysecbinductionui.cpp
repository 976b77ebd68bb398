/*
 * Shows the convertible bonds of the chart's stock: a drop-down list, coloured spans over the bars
 * and an HTML table of particulars. Showing the page, certain events and a chart rebuild only arm
 * bondTimer_; when Update has counted it down, it either requests the bond table or calls
 * LoadBonds. LoadBonds sorts the records into bonds_, fills the list in that same order and passes
 * a row to ShowBond, which replaces the markers, caption and table. A list row is therefore also
 * an index into bonds_, and the two must be changed together.
 */
#include "source/charts/analysecbinductionui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/loopwake.h"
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
#include "source/frame/appevents.h"
#include "source/frame/controlstate.h"
#include "source/frame/panelexpander.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/presetrefresh.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cctype>

namespace {

using Bond = AnalyseCBInductionUI::Bond;

// Red takes the lowest byte, so Pack(16, 169, 207, 0) gives 0x00CFA910. Components must be 0 to
// 255, since a larger one spills into its neighbour's byte.
uint32_t Pack(int r, int g, int b, uint32_t alpha)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 | alpha << 24;
}

// "YYYY-MM-DD": the only text a date link or a marker is made from, so a
// server text never becomes markup or an attribute.
bool IsDateText(const std::string& text)
{
    // The length is tested first, which makes reading positions 4 and 7 valid for short or empty
    // text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7)
            continue;
        // The cast matters: isdigit is undefined for a negative char, which a byte of UTF-8 text
        // can be.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    // Only the shape is checked, not the calendar: "2024-99-99" passes.
    return true;
}

// The bond's date under a label, normalised; empty when it is not a date.
std::string DateOf(const Bond& bond, int label)
{
    const std::string* field = bond.FieldOfLabel(label);
    if (!field)
        return std::string();
    std::string date = DailySplitKUI::NormalisedDate(*field);
    return IsDateText(date) ? date : std::string();
}

// Labels whose line is left out of the table when the value is empty; other labels keep a line
// with a blank value. The range test relies on the date labels being numbered consecutively.
bool IsOptionalLabel(int label)
{
    return label == StringId::kBondOutstanding || label == StringId::kBondPutPrice ||
        label == StringId::kBondCallTerms || (label >= Bond::kFirstDateLabel && label <= Bond::kLastDateLabel);
}

}  // namespace

AnalyseCBInductionUI::AnalyseCBInductionUI(ViewPageframeUI* frame) : DailySplitKUI(frame) {}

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



void AnalyseCBInductionUI::OnCreate(CreateContext* context)
{
    DailySplitKUI::OnCreate(context);
    groupButton_ = Bind<Button>("GroupButton");
    if (groupButton_) {
        groupButton_->handlers.onClick = ControlHandlers::Bind(this, &AnalyseCBInductionUI::ToggleBondList);
        groupButton_->handlers.onPaint = ControlHandlers::Bind(static_cast<DailySplitKUI*>(this), &DailySplitKUI::PaintRoundFrame);
    }
    groupOpenButton_ = Bind<Button>("GroupOpenButton");
    groupListBox_ = Bind<ListBox>("GroupListBox");
    if (groupListBox_) {
        groupListBox_->Hide();
        groupListBox_->handlers.onMouseDown = ControlHandlers::Bind(this, &AnalyseCBInductionUI::OnBondListPress);
    }
    infoPanel_ = Bind("InfoPanel");
    infoViewer_ = Bind<HTMLViewer>("InfoHTML");
    if (infoViewer_)
        infoViewer_->handlers.onLink = ControlHandlers::Bind(this, &AnalyseCBInductionUI::OnInfoLink);
    WidenOver(infoPanel_);
}

void AnalyseCBInductionUI::Relayout()
{
    DailySplitKUI::Relayout();
    if (groupListBox_)
        groupListBox_->Height = ListHeight(groupListBox_);
    // The document is not cleared here, so the lines ShowBond added are loaded again in the new
    // layout.
    if (infoViewer_)
        infoViewer_->LoadDocument();
}

void AnalyseCBInductionUI::OnVisibleChanged(bool visible)
{
    // Forgetting the stock last asked for lets an empty table be requested once more at each
    // showing.
    if (visible && IsLoaded()) {
        bondTimer_ = kSoon;
        bondsAskedFor_.clear();
        HideBondList();
    }
    DailySplitKUI::OnVisibleChanged(visible);
}

void AnalyseCBInductionUI::OnEvent(const UIEvent& event, bool* handled)
{
    // Events missed while hidden do no harm to the bond list, because showing the loaded page arms
    // the timer again.
    if (!handled || !IsVisible())
        return;
    // Names AnalyseKUI rather than the direct base, so an override in DailySplitKUI is passed
    // over; Update does the same.
    AnalyseKUI::OnEvent(event, handled);
    switch (event.id) {
    case kEventDailyReset:
    case kEventStockSelected:
    case PresetRefresh::kMsgBondsDone:
        // Each event restarts the countdown, so several arriving close together end in one load.
        bondTimer_ = kSoon;
        // Only a new stock resets the row and caption; after the other two events LoadBonds
        // restores the picked row.
        if (event.id == kEventStockSelected) {
            if (groupButton_)
                groupButton_->Caption.clear();
            if (groupListBox_)
                groupListBox_->RowIndex = 0;
            HideBondList();
        }
        break;
    case RTContext::kEventPointerUp: {
        if (!groupListBox_ || !groupListBox_->Visible)
            break;
        const Point p = RTContext::UnpackPoint(event.data);
        // Right and bottom edges lie outside: Left 10 with Width 100 covers 10 to 109. A null
        // control contains no point.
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
    // Zero or less means idle; nothing happens until the timer is armed again.
    if (bondTimer_ <= 0)
        return;
    bondTimer_ -= dt;
    if (bondTimer_ > 0.0f)
        LoopWake::DueInSeconds(bondTimer_);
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
    // Recorded before the request, so when kMsgBondsDone arms the timer again, the next pass goes
    // to LoadBonds even if the table is still empty.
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
    // Returning here also protects the clamp below, whose upper bound would be -1 without bonds.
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
    // Year-first date text sorts as dates do, so plain string comparison puts the latest receipt
    // first and an empty date last. Equal receipts fall back to the approval date, and full ties
    // keep their incoming order.
    std::stable_sort(bonds_.begin(), bonds_.end(), [&dateText](const RefPtr<Bond>& a, const RefPtr<Bond>& b) {
        const std::string ra = dateText(a, StringId::kBondReceiptDate), rb = dateText(b, StringId::kBondReceiptDate);
        if (ra != rb)
            return ra > rb;
        return dateText(a, StringId::kBondApprovalDate) > dateText(b, StringId::kBondApprovalDate);
    });
    std::vector<std::string> names;
    names.reserve(bonds_.size());
    for (const RefPtr<Bond>& bond : bonds_)
        names.push_back(*bond->FieldOfLabel(StringId::kBondName));
    if (groupListBox_) {
        groupListBox_->SetItems(std::move(names));
        groupListBox_->Height = ListHeight(groupListBox_);
    }
    // The new table may be shorter: row 4 of three bonds becomes row 2.
    row = std::clamp(row, 0, static_cast<int>(bonds_.size()) - 1);
    if (groupListBox_)
        groupListBox_->RowIndex = row;
    ShowBond(row);
}

void AnalyseCBInductionUI::AddMarker(int label, int first, int last, uint32_t rgb)
{
    const int lastBar = static_cast<int>(bars_.size()) - 1;
    // Cuts spans at the chart's ends: a date on bar 2 asks for -3 to 7 and gets 0 to 7. Needs at
    // least one bar, which ShowBond checks before calling.
    first = std::clamp(first, 0, lastBar);
    last = std::clamp(last, 0, lastBar);
    SpanMarker marker;
    if (!SpanOverBars(bars_, first, last, marker))
        return;
    marker.label = StringPreset::GetString(label);
    // The shift binds before the OR, so alpha 96 turns 0x00CFA910 into 0x60CFA910. The colour must
    // arrive with a zero top byte, hence the alpha of 0 in ShowBond's Pack calls.
    marker.color = rgb | kMarkAlpha << 24;
    markers_.push_back(std::move(marker));
}

bool AnalyseCBInductionUI::ShowBond(int row)
{
    if (row < 0 || row >= static_cast<int>(bonds_.size()))
        return false;
    // The record stays alive while the table is replaced under it.
    const RefPtr<Bond> bond = bonds_[static_cast<size_t>(row)];
    // Cleared even when there are no bars, so spans of the previously shown bond do not linger.
    markers_.clear();
    if (!bars_.empty()) {
        struct Single {
            int label;
            int mark;
            uint32_t rgb;
        };
        static const Single kSingles[] = {
            {StringId::kBondApprovalDate, StringId::kBondApprovedMark, Pack(16, 169, 207, 0)},
            {StringId::kBondReceiptDate, StringId::kBondReceivedMark, Pack(118, 119, 216, 0)},
            {StringId::kBondListingDate, StringId::kBondListedMark, Pack(202, 118, 216, 0)},
            {StringId::kBondMaturityDate, StringId::kBondMaturityMark, Pack(97, 233, 240, 0)},
        };
        for (const Single& single : kSingles) {
            const int i = FindDateBar(bars_, DateOf(*bond, single.label));
            if (i >= 0)
                AddMarker(single.mark, i - kMarkReach, i + kMarkReach, single.rgb);
        }
        // The conversion period is drawn only if both its dates are found on the bars. Bars 40 and
        // 60 give a span from 35 to 65, in whichever order the two dates come.
        const int from = FindDateBar(bars_, DateOf(*bond, StringId::kBondConversionFrom));
        const int to = FindDateBar(bars_, DateOf(*bond, StringId::kBondConversionTo));
        if (from >= 0 && to >= 0)
            AddMarker(StringId::kBondConversionMark, std::min(from, to) - kMarkReach, std::max(from, to) + kMarkReach,
                      Pack(246, 255, 0, 0));
    }
    if (groupButton_)
        groupButton_->Caption = *bond->FieldOfLabel(StringId::kBondName);
    if (infoViewer_) {
        infoViewer_->Document.Clear();
        infoViewer_->Document.Add(StringPreset::GetString(StringId::kBondInfoTitle));
        for (int label = Bond::kFirstLabel; label <= Bond::kLastLabel; ++label) {
            const std::string& value = *bond->FieldOfLabel(label);
            if (value.empty() && IsOptionalLabel(label))
                continue;
            // Server text is escaped before it enters the markup. A date field that fails the date
            // check keeps this escaped text and gets no link.
            std::string shown = XmlEscape(value);
            if (label >= Bond::kFirstDateLabel && label <= Bond::kLastDateLabel) {
                const std::string date = DateOf(*bond, label);
                if (!date.empty())
                    shown = "<a href=\"" + date + "\">" + date + "</a>";
            }
            infoViewer_->Document.Add(
                StringPreset::GetString(StringId::kInfoEntry, StringPreset::GetString(label), shown));
        }
        infoViewer_->LoadDocument();
    }
    Redraw();
    return true;
}


// The href is the checked date text that ShowBond wrote into the link.
void AnalyseCBInductionUI::OnInfoLink(Control*, const std::string& href) { CentreOnDate(href); }

void AnalyseCBInductionUI::Rebuild()
{
    DailySplitKUI::Rebuild();
    // Markers are placed by bar index, so the bonds are loaded again and ShowBond sets the spans
    // on the rebuilt bars.
    bondTimer_ = kSoon;
}

void AnalyseCBInductionUI::HideBondList() { ShowDropDown(groupListBox_, groupOpenButton_, false); }

void AnalyseCBInductionUI::ToggleBondList(Control*)
{
    if (groupListBox_)
        ShowDropDown(groupListBox_, groupOpenButton_, !groupListBox_->Visible);
}

void AnalyseCBInductionUI::OnBondListPress(Control*, int, int, int)
{
    // Takes the row from the list, not from the press position, so RowIndex must already hold the
    // pressed row when this handler runs.
    if (groupListBox_)
        ShowBond(groupListBox_->RowIndex);
    HideBondList();
}
