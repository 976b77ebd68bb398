/*
 * Shows the selected stock's holdings as a table, a total and a pie, and its company facts as a
 * list of titled rows. Events and visibility changes set a load state, and the next Update turns
 * it into a server request or a build from the records already held by GameCenter. Holdings come
 * first, the profile second. The build methods fill slices_ and entries_, which the paint handlers
 * draw by stamping hidden template widgets. Two remembered symbols record which stock the shown
 * figures belong to, so another stock's figures can be dropped.
 */
#include "source/fundamentals/analysesupervisorui.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/appevents.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/flowcaption.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/fundamentals/holdingrequests.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/klinebar.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Stands in for the total while a stock's holdings are awaited, and is the caption ResetTotal
// leaves behind.
constexpr const char* kNoTotal = "- -";

// The name and colour of one holdings row, shared by the table's bar, the pie slice and the name
// beside it.
struct SliceLook {
    int nameId;
    const char* colour;
};
// The order must match the values array in BuildHoldings, since both are read with the same index.
// Entry 0 appears in the table but not in the pie, which starts at index 1.
constexpr SliceLook kSliceLooks[AnalyseSupervisorUI::kSlices] = {
    {StringId::kBoardHolding, "#5858a3"},       {StringId::kDirectorsHolding, "#ffa03d"},
    {StringId::kSupervisorsHolding, "#6171c7"}, {StringId::kManagersHolding, "#c2e597"},
    {StringId::kOthersHolding, "#91d8a0"},
};

// A share count as the count format shows it; one beyond that format's 32
// bits (the parts exceeding the total) is written whole rather than cut.
std::string CountText(int64_t value)
{
    // The count format takes a 32-bit argument, so 2147483647 still goes through it while
    // 2147483648 takes the plain path below.
    if (value >= INT32_MIN && value <= INT32_MAX)
        return StringPreset::GetString(StringId::kFormatNumber, static_cast<int32_t>(value));
    return std::to_string(value);
}

} // namespace

// A new entry owns an empty document from the start, so AddEntry can load into it without a null
// check. The special members are defined here, where the HTMLDocument header is included, because
// destroying the owned document needs its complete type.
AnalyseSupervisorUI::ProfileEntry::ProfileEntry() : Document(std::make_unique<HTMLDocument>()) {}
AnalyseSupervisorUI::ProfileEntry::~ProfileEntry() = default;
// Entries can be moved as the vector grows. The document itself stays at its address and just
// changes owner.
AnalyseSupervisorUI::ProfileEntry::ProfileEntry(ProfileEntry&&) noexcept = default;
AnalyseSupervisorUI::ProfileEntry& AnalyseSupervisorUI::ProfileEntry::operator=(ProfileEntry&&) noexcept = default;

AnalyseSupervisorUI::AnalyseSupervisorUI(ViewPageframeUI* host) : CustomUI("AnalyseSupervisorUI"), host_(host) {}

AnalyseSupervisorUI::~AnalyseSupervisorUI() = default;

// A further instance shares the host pointer but none of the loaded figures; it starts its own
// load.
std::unique_ptr<UI> AnalyseSupervisorUI::CreateInstance() const
{
    return std::make_unique<AnalyseSupervisorUI>(host_);
}

// Without a host the symbol is empty, and Update then sends no request and builds from whatever
// GameCenter holds.
std::string AnalyseSupervisorUI::Symbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

// ---- creation and layout ----

void AnalyseSupervisorUI::OnCreate(CreateContext* context)
{
    // The base runs first, then the widgets are bound, and the handlers are attached last. A
    // widget may be null after binding, which is why the handlers below and the later methods test
    // before use.
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    leftBase_ = Bind("LeftBasePanel");
    rightBase_ = Bind("RightBasePanel");
    piePanel_ = Bind("PiePanel");
    distribList_ = Bind<ListBox>("DistribListBox");
    sharesTitle_ = Bind<Label>("SharesTitleLabel");
    sharesLabel_ = Bind<Label>("SharesLabel");
    dataListPanel_ = Bind("DataListPanel");
    // Templates, painted by the code as stamps.
    colorPanel_ = HiddenWidget("ColorPanel");
    linePanel_ = HiddenWidget("LinePanel");
    titleLabel_ = HiddenWidget<Label>("TitleLabel");
    contentLabel_ = HiddenWidget("ContentLabel");
    contentViewer_ = HiddenWidget<HTMLViewer>("ContentViewer");
    sliceName_ = HiddenWidget<Label>("SliceNameLabel");
    if (piePanel_)
        piePanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseSupervisorUI::PaintPie);
    if (distribList_)
        distribList_->handlers.onDrawItem = ControlHandlers::Bind(this, &AnalyseSupervisorUI::DrawDistribCell);
    if (dataListPanel_)
        dataListPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseSupervisorUI::PaintProfile);
    // The background panel's size is the reference for scaling, so it is read here before OnSize
    // has changed anything.
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

// Scales the page through the base class, then fits the pie into the space between the total and
// the table. The pie's place is worked out on colorPanel_, the stamp, and copied to piePanel_,
// which receives the paint call.
void AnalyseSupervisorUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // Entry heights follow the new scale.
    BuildProfile();
    // The profile has already been rebuilt by now, so a missing holdings widget skips just the pie
    // and table placement.
    if (!bgPanel_ || !leftBase_ || !rightBase_ || !distribList_ || !sharesLabel_ || !colorPanel_ || !piePanel_)
        return;
    rightBase_->Height = bgPanel_->Height;
    leftBase_->Height = rightBase_->Height;
    // The table sits on the bottom edge, the pie in the gap above it.
    distribList_->Top = bgPanel_->Top + bgPanel_->Height - distribList_->Height;
    // With the total at 40, 20 high, and the table at 260, the gap is 200 and the pie may be at
    // most 180 high. A stamp of 220 shrinks to 180 and lands at 260 - 90 - 100 = 70, which leaves
    // 10 free above and below.
    const int gap = distribList_->Top - sharesLabel_->Height - sharesLabel_->Top;
    const int most = std::max(0, static_cast<int>(static_cast<float>(gap) * 0.9f));
    if (colorPanel_->Height > most)
        colorPanel_->Height = most;
    colorPanel_->Top = distribList_->Top - colorPanel_->Height / 2 - gap / 2;
    piePanel_->Top = colorPanel_->Top;
    // The stamp is kept square, because LayOutSliceNames takes the radius from its width and the
    // centre's height from its height.
    colorPanel_->Width = colorPanel_->Height;
    piePanel_->Width = colorPanel_->Width;
    piePanel_->Height = colorPanel_->Width;
    const int x = leftBase_->Left + leftBase_->Width / 2 - piePanel_->Width / 2;
    colorPanel_->Left = x;
    piePanel_->Left = x;
}

// Drops the slice polygons and the profile documents before the base unloads the page.
void AnalyseSupervisorUI::OnUnload()
{
    ClearSlices();
    ClearEntries();
    CustomUI::OnUnload();
}

// Hidden pages ignore events, so a stock change may have been missed; showing the page therefore
// starts a fresh load. The slices go even when the stock is the same, and DrawDistribCell paints
// nothing until the next Update has rebuilt them.
void AnalyseSupervisorUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    ClearSlices();
    ResetTotal(true);
    ForgetOtherStock();
    loadState_ = kWantHoldings;
}

// ---- per frame and events ----

void AnalyseSupervisorUI::Update(float dt)
{
    // Runs the load state once per frame. A state is used up in the frame that sees it, so a
    // request is sent once and not repeated while its reply is on the way; the reply's event moves
    // things on.
    CustomUI::Update(dt);
    GameCenter* center = GameCenter::Get();
    const std::string symbol = Symbol();
    if (loadState_ == kWantHoldings) {
        // A request is needed just when the list is empty. With no center or no symbol the code
        // falls through, and BuildHoldings shows the page from what is there, possibly its empty
        // form.
        if (center && !symbol.empty() && center->SupervisorList().Count() == 0) {
            HoldingRequests::Current().RequestSupervisorData(symbol);
            loadState_ = kIdle;
            // The profile step waits: the holdings reply sets kWantProfile itself when it
            // succeeds.
            return;
        }
        BuildHoldings();
        loadState_ = kWantProfile;
    }
    // Also reached in the same frame as the holdings build above, so records already held fill
    // both halves at once.
    if (loadState_ == kWantProfile) {
        if (center && !symbol.empty() && center->BasicDataList().Count() == 0)
            HoldingRequests::Current().RequestBasicData(symbol);
        else
            BuildProfile();
    }
    loadState_ = kIdle;
}

// Turns stock changes and server replies into load states or builds. The two data replies end
// here, marked as handled; other events go on to the base class.
void AnalyseSupervisorUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden page takes no events at all.
    if (!IsVisible())
        return;
    switch (event.id) {
    case kEventDailyReset:
    case kEventStockSelected:
        ForgetOtherStock();
        loadState_ = kWantHoldings;
        break;
    case GameCenter::kMsgToken:
        // A token reply with value 0 starts again from the holdings, which is how a load refused
        // as unauthorized gets its second try.
        if (event.value == 0)
            loadState_ = kWantHoldings;
        break;
    case GameCenter::kMsgSupervisorData:
    case GameCenter::kMsgBasicData:
        if (event.value == 0) {
            if (event.id == GameCenter::kMsgSupervisorData) {
                BuildHoldings();
                // The profile is left to the next Update, which either requests it or builds it
                // from the list.
                loadState_ = kWantProfile;
            } else {
                BuildProfile();
            }
        } else if (event.value == ResultCode::kUnauthorized) {
            // Nothing on the page changes here; the load resumes when the token event arrives.
            HoldingRequests::Current().RequestToken();
        } else {
            DropOtherStocksFigures();
        }
        if (handled)
            *handled = true;
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

// From the first frame after another stock is chosen (or the page shows
// again with another stock), the table, the pie and the profile wait empty
// for this stock's replies, the total reading "- -": the figures of the stock
// before would read as this one's. Figures of this stock stay as they are.
void AnalyseSupervisorUI::ForgetOtherStock()
{
    const std::string symbol = Symbol();
    if (holdingsSymbol_ != symbol) {
        // An empty remembered symbol means the holdings belong to no stock yet, so a failed reply
        // later finds a mismatch and switches to the empty form.
        holdingsSymbol_.clear();
        ClearSlices();
        if (distribList_)
            distribList_->SetItems({});
        ResetTotal(true);
    }
    // Holdings and profile arrive separately and are compared separately, so one may be kept while
    // the other is cleared.
    if (profileSymbol_ != symbol) {
        profileSymbol_.clear();
        ClearEntries();
        LayoutEntries();
    }
}

// A failed reply shows what the page shows without data, in place of
// another stock's figures. Figures of this stock stay as they are.
void AnalyseSupervisorUI::DropOtherStocksFigures()
{
    const std::string symbol = Symbol();
    if (holdingsSymbol_ != symbol)
        ShowNoHoldings();
    // A failed holdings reply also ends this showing before the profile
    // is asked for.
    if (profileSymbol_ != symbol)
        ShowNoProfile();
}

// ---- the holdings ----

void AnalyseSupervisorUI::ClearSlices() { slices_.clear(); }

// Sets the total back to its placeholder and shows or hides it together with its title. Shown
// means waiting for figures; hidden means there are none.
void AnalyseSupervisorUI::ResetTotal(bool shown)
{
    for (Label* label : {sharesTitle_, sharesLabel_}) {
        if (!label)
            continue;
        if (shown)
            label->Show();
        else
            label->Hide();
    }
    if (sharesLabel_)
        sharesLabel_->Caption = kNoTotal;
}

// Records the current symbol even though nothing was found, so the empty form counts as this
// stock's result and ForgetOtherStock leaves it alone.
void AnalyseSupervisorUI::ShowNoHoldings()
{
    holdingsSymbol_ = Symbol();
    ClearSlices();
    if (distribList_)
        distribList_->SetItems({});
    ResetTotal(false);
}

// Starts from the empty form and fills it from the first record, so each early return leaves a
// consistent page. It builds the table cells, then the pie's angles in three passes: raw spans, a
// least width for thin slices, and polygons.
void AnalyseSupervisorUI::BuildHoldings()
{
    ShowNoHoldings();
    GameCenter* center = GameCenter::Get();
    RefPtr<GameCenter::SupervisorData> record = center ? center->SupervisorList().Get(0) : nullptr;
    // A total below 1 counts as no data, which also keeps the percentage division below away from
    // zero.
    if (!record || record->value5 < 1)
        return;
    // Undoes the hiding done by ShowNoHoldings before the real total replaces the placeholder.
    ResetTotal(true);
    if (sharesLabel_)
        sharesLabel_->Caption = FormatThousands(record->value5);
    // 64-bit, so that a total less the other parts never wraps.
    const int64_t total = record->value5;
    // The last value is the remainder after values 2 to 4; value1 is not taken off, and its row
    // stays out of the pie. For a total of 1000 with 100, 50 and 30 the remainder is 820, so the
    // pie's parts are 10, 5, 3 and 82 percent, a full turn.
    const int64_t values[kSlices] = {record->value1, record->value2, record->value3, record->value4,
                                     total - record->value4 - record->value3 - record->value2};
    // Three cells per slice, name, count and percent, in slice order. DrawDistribCell relies on
    // this when it divides the item index by 3.
    std::vector<std::string> cells;
    cells.reserve(3 * kSlices);
    for (int i = 0; i < kSlices; ++i) {
        HoldingSlice slice;
        slice.Name = StringPreset::GetString(kSliceLooks[i].nameId);
        slice.Value = values[i];
        slice.Percent = static_cast<float>(values[i]) * 100.0f / static_cast<float>(total);
        slice.Color = ParseHexColor(kSliceLooks[i].colour);
        cells.push_back(slice.Name);
        cells.push_back(CountText(slice.Value));
        cells.push_back(StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<double>(slice.Percent)));
        slices_.push_back(std::move(slice));
    }
    if (distribList_)
        distribList_->SetItems(std::move(cells));
    // Slices 1 to 4 make the pie, one after the other from 12 o'clock. A
    // negative share (the parts exceeding the total) has no slice, and the
    // pie never wraps past a full turn. A share too thin to see gets the
    // least angle, taken from the widest slice, so that every category
    // present shows in the pie beside its name.
    float spans[kSlices] = {};
    float whole = 0.0f;
    for (int i = 1; i < kSlices; ++i) {
        const float percent = slices_[static_cast<size_t>(i)].Percent;
        if (!(percent > 0.0f))
            continue;
        // Each span is cut to what is left of the circle. Shares of 60 and 50 percent give 216 and
        // then 144 degrees instead of 180, and later slices get nothing.
        spans[i] = std::min(360.0f - whole, percent * 360.0f / 100.0f);
        whole += spans[i];
    }
    for (int i = 1; i < kSlices; ++i) {
        if (!(spans[i] > 0.0f) || spans[i] >= kLeastDegrees)
            continue;
        int widest = 1;
        for (int j = 2; j < kSlices; ++j)
            if (spans[j] > spans[widest])
                widest = j;
        // The widest slice gives no more than it can spare above the least angle. What one gains
        // the other loses, so the sum of the spans stays the same.
        const float more = std::min(kLeastDegrees - spans[i], spans[widest] - kLeastDegrees);
        if (widest == i || !(more > 0.0f))
            continue;
        spans[i] += more;
        spans[widest] -= more;
    }
    float start = 0.0f;
    for (int i = 1; i < kSlices; ++i) {
        if (!(spans[i] > 0.0f))
            continue;
        HoldingSlice& slice = slices_[static_cast<size_t>(i)];
        const float end = std::min(360.0f, start + spans[i]);
        // If rounding leaves no angle, Points stays empty. Empty Points marks a slice as not
        // drawn, for both PaintPie and LayOutSliceNames.
        if (end > start) {
            BuildPieSlicePolygon(start, end, slice.Points);
            slice.Middle = (start + end) / 2.0f;
        }
        start = end;
    }
}

// Works out where each drawn slice's name goes: the point on the rim where its line starts, the
// side, and a row in that side's column. It moves no widgets, so PaintPie can apply the result to
// the one name template.
std::vector<AnalyseSupervisorUI::SliceName> AnalyseSupervisorUI::LayOutSliceNames()
{
    std::vector<SliceName> names;
    if (!colorPanel_ || !sliceName_ || !leftBase_)
        return names;
    const float radius = static_cast<float>(colorPanel_->Width) / 2.0f;
    const float cx = static_cast<float>(colorPanel_->Left) + radius;
    const float cy = static_cast<float>(colorPanel_->Top) + static_cast<float>(colorPanel_->Height) / 2.0f;
    // A row as tall as the template, or as the names' text where the font
    // stands taller than the scaled template.
    int h = sliceName_->Height;
    Canvas& canvas = sliceName_->GetCanvas();
    // The canvas measures with its current style, so the template's font has to be set before
    // TextExtent.
    canvas.SetTextStyle(sliceName_->Font);
    for (const HoldingSlice& slice : slices_) {
        int w = 0, textHeight = 0;
        if (!slice.Points.empty())
            canvas.TextExtent(slice.Name, w, textHeight);
        h = std::max(h, textHeight);
    }
    const int pad = std::max(4, h / 4);
    // Each side's column runs from the pie's edge to the holdings part's.
    const int rightLeft = static_cast<int>(cx + radius) + pad;
    const int rightWidth = std::max(0, leftBase_->Left + leftBase_->Width - rightLeft);
    const int leftRight = static_cast<int>(cx - radius) - pad;
    const int leftWidth = std::max(0, leftRight - leftBase_->Left);
    constexpr float kRadians = 3.14159265f / 180.0f;
    for (size_t i = 0; i < slices_.size(); ++i) {
        const HoldingSlice& slice = slices_[i];
        if (slice.Points.empty())
            continue;
        SliceName name;
        name.Slice = i;
        const float a = slice.Middle * kRadians;
        // Angles run clockwise from 12 o'clock and y grows downwards, hence sine for x and minus
        // cosine for y. A middle of 90 degrees gives the point (cx + radius, cy), at 3 o'clock.
        name.RimX = cx + radius * std::sin(a);
        name.RimY = cy - radius * std::cos(a);
        // The first half turn lies on the right. A middle of exactly 180 goes to the left column.
        name.Right = slice.Middle < 180.0f;
        name.Width = name.Right ? rightWidth : leftWidth;
        name.Left = name.Right ? rightLeft : leftRight - leftWidth;
        name.Height = h;
        name.Top = static_cast<int>(std::lround(name.RimY)) - h / 2;
        names.push_back(name);
    }
    // Names of thin neighbouring slices would stand on one another: down
    // each side, a name keeps its slice's height where it can and otherwise
    // moves just clear of the one above, the column kept within the pie's
    // height (clear of the total above it and the table below) where it fits.
    for (bool right : {true, false}) {
        // Pointers into names are sorted, not the names themselves, so the result keeps slice
        // order. They stay valid because names no longer grows.
        std::vector<SliceName*> column;
        for (SliceName& name : names)
            if (name.Right == right)
                column.push_back(&name);
        if (column.empty())
            continue;
        std::stable_sort(column.begin(), column.end(),
                         [](const SliceName* a, const SliceName* b) { return a->Top < b->Top; });
        const int top = colorPanel_->Top;
        const int bottom = colorPanel_->Top + colorPanel_->Height;
        column.front()->Top = std::max(column.front()->Top, top);
        // First pass, downwards: a name moves only if it would overlap the one above. With rows of
        // 20 in a pie from 0 to 100, tops of 70, 75 and 78 become 70, 90 and 110.
        for (size_t i = 1; i < column.size(); ++i)
            column[i]->Top = std::max(column[i]->Top, column[i - 1]->Top + h);
        // Second pass, upwards, when the last name sticks out below: 70, 90 and 110 become 40, 60
        // and 80. If the names together are taller than the pie, the column runs out above its
        // top.
        if (column.back()->Top + h > bottom) {
            column.back()->Top = bottom - h;
            // The index is tested before it is decreased, so the loop covers the last but one down
            // to 0 without the unsigned value wrapping inside the body.
            for (size_t i = column.size() - 1; i-- > 0;)
                column[i]->Top = std::min(column[i]->Top, column[i + 1]->Top - h);
        }
    }
    return names;
}

// Draws the fans first and the names after them. One hidden label is moved, recoloured and stamped
// for each name, and its geometry and alignment are put back at the end.
void AnalyseSupervisorUI::PaintPie(Control* panel)
{
    if (!colorPanel_)
        return;
    const float x = static_cast<float>(colorPanel_->Left);
    const float y = static_cast<float>(colorPanel_->Top);
    for (const HoldingSlice& slice : slices_)
        if (!slice.Points.empty())
            DrawTexturedFan(colorPanel_, x, y, slice.Points, slice.Color);
    if (!sliceName_)
        return;
    // Each drawn slice named beside the pie in its colour, a line from its
    // rim; the names lie outside the pie's own area.
    if (panel)
        panel->GetCanvas().SetClipRect(nullptr);
    // Saved because the loop overwrites them on the shared template. Caption and text colour need
    // no saving, as they are set anew before each stamp.
    const int left = sliceName_->Left;
    const int top = sliceName_->Top;
    const int width = sliceName_->Width;
    const int align = sliceName_->Font.hAlign;
    for (const SliceName& name : LayOutSliceNames()) {
        const HoldingSlice& slice = slices_[name.Slice];
        // The line ends at the name's edge nearest the pie: its left edge in the right column, its
        // right edge in the left one.
        const float nearX = static_cast<float>(name.Right ? name.Left : name.Left + name.Width);
        const float nameY = static_cast<float>(name.Top) + static_cast<float>(name.Height) / 2.0f;
        SetDrawColor(&slice.Color);
        DrawLine(name.RimX, name.RimY, nearX, nameY, 1.0f);
        sliceName_->Left = name.Left;
        sliceName_->Top = name.Top;
        sliceName_->Width = name.Width;
        sliceName_->Caption = slice.Name;
        sliceName_->Font.textColor = slice.Color;
        sliceName_->Font.hAlign = name.Right ? TextStyle::AlignLeft : TextStyle::AlignRight;
        PaintControlMoved(sliceName_, 0, 0);
    }
    sliceName_->Left = left;
    sliceName_->Top = top;
    sliceName_->Width = width;
    sliceName_->Font.hAlign = align;
}

// Paints one table cell: a bar behind the text in the percent column, then the text and a grid
// line along the top edge.
bool AnalyseSupervisorUI::DrawDistribCell(Control* list, int item, const ShapeRect& rect)
{
    auto* box = ListBoxWithItem(list, item);
    // Slices are cleared while a load is pending, so cells left from before stay unpainted.
    if (!box || slices_.empty())
        return true;
    const std::string& text = box->Items[static_cast<size_t>(item)];
    const size_t slice = static_cast<size_t>(item) / 3;
    // Item 8 is slice 2, column 2, so it gets a bar; item 7 is the count of the same slice and
    // gets none.
    if (item % 3 == 2 && slice < slices_.size()) {
        float percent = 0.0f;
        ParseValue<float>(text, &percent);
        // A negative or unreadable share draws no bar.
        if (!std::isfinite(percent) || percent < 0.0f)
            percent = 0.0f;
        // The bar takes half the cell's height, with a quarter free above and below, and starts a
        // tenth of the width in. In a cell 200 wide, 25 percent starts at 20 and is 50 long.
        const int h = (rect.bottom - rect.top) / 2;
        const float cellWidth = static_cast<float>(rect.right - rect.left);
        SetDrawColor(&slices_[slice].Color);
        // Filling needs the list's own position added to the cell's rectangle, while the canvas
        // calls below use the rectangle as it is.
        FillRect(static_cast<float>(box->Left + rect.left) + cellWidth / 10.0f,
                 static_cast<float>(box->Top + rect.top) + static_cast<float>(h) * 0.5f, cellWidth * percent / 100.0f,
                 static_cast<float>(h));
    }
    Canvas& canvas = box->GetCanvas();
    canvas.TextOut(text);
    const Color pen = canvas.GetPenColor();
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
    // The canvas belongs to the list and is used again for other cells, so its pen colour is put
    // back.
    canvas.SetPenColor(pen);
    return true;
}

// ---- the profile ----

void AnalyseSupervisorUI::ClearEntries() { entries_.clear(); }

// Loads the content into the entry's own document and notes its height. Callers must run
// LayoutEntries afterwards, since Top and Height are not set here.
void AnalyseSupervisorUI::AddEntry(const std::string& title, const std::string& content)
{
    ProfileEntry entry;
    entry.Title = title;
    if (contentViewer_) {
        // Server texts are shown as text, never as markup.
        FlowCaption::Load(contentViewer_, entry.Document.get(), {CMessageBoxUI::EscapeMarkup(content)});
        entry.ContentHeight = entry.Document->contentHeight;
    }
    entries_.push_back(std::move(entry));
}

// Replaces the list with a single row that has a title and no content. Like ShowNoHoldings, it
// records the symbol so that this counts as the stock's result.
void AnalyseSupervisorUI::ShowNoProfile()
{
    profileSymbol_ = Symbol();
    ClearEntries();
    AddEntry(StringPreset::GetString(StringId::kNoStockData), std::string());
    LayoutEntries();
}

// Rebuilds the rows from the first basic data record. It also runs on resizing, because the
// content heights measured in AddEntry depend on the viewer's size.
void AnalyseSupervisorUI::BuildProfile()
{
    GameCenter* center = GameCenter::Get();
    RefPtr<GameCenter::BasicData> record = center ? center->BasicDataList().Get(0) : nullptr;
    if (!record) {
        ShowNoProfile();
        return;
    }
    profileSymbol_ = Symbol();
    ClearEntries();
    std::string capital;
    // The record's figure is multiplied by 1000 before formatting, so 500 is shown as five hundred
    // thousand.
    FormatNumberThousands(record->value6 * 1000.0, 0, capital);
    // The contents are references, so capital and the record must outlive the loop below; the
    // RefPtr holds the record until then. Rows marked always appear even when empty, the others
    // are left out.
    const struct {
        int titleId;
        const std::string& content;
        bool always;
    } rows[] = {
        {StringId::kChairmanTitle, record->text4, true},
        {StringId::kPresidentTitle, record->text5, false},
        {StringId::kCapitalTitle, capital, true},
        {StringId::kFoundedTitle, record->text7, false},
        {StringId::kListedTitle, record->text8.empty() ? record->text9 : record->text8, false},
        {StringId::kPhoneTitle, record->text10, false},
        {StringId::kIndustryTitle, record->text17, false},
        {StringId::kBusinessTitle, record->text13, false},
    };
    for (const auto& row : rows)
        if (row.always || !row.content.empty())
            AddEntry(StringPreset::GetString(row.titleId), row.content);
    LayoutEntries();
}

// Stacks the entries from 0 downwards. With margins of 8 and a title 24 high, contents of 30 and
// 10 give heights of 38 and 24, the second entry starting at 38.
void AnalyseSupervisorUI::LayoutEntries()
{
    const int margins = contentViewer_ ? 2 * contentViewer_->ClientMargin : 0;
    const int least = titleLabel_ ? titleLabel_->Height : 0;
    int y = 0;
    for (ProfileEntry& entry : entries_) {
        entry.Top = y;
        entry.Height = std::max(entry.ContentHeight + margins, least);
        y += entry.Height;
    }
}

// Stamps the line, title and content templates at each entry's offset, using the positions
// LayoutEntries left.
void AnalyseSupervisorUI::PaintProfile(Control* panel)
{
    if (!panel)
        return;
    for (ProfileEntry& entry : entries_) {
        // Entries wholly outside the panel are skipped; one that is partly inside is still
        // painted.
        if (entry.Top >= panel->Height || entry.Top + entry.Height <= 0)
            continue;
        PaintControlMoved(linePanel_, 0, entry.Top);
        if (titleLabel_) {
            titleLabel_->Caption = entry.Title;
            // The title is centred in its row: a label 24 high in a row of 38 sits 7 down.
            // LayoutEntries makes no row lower than the title, so this offset is not negative.
            PaintControlMoved(titleLabel_, 0, entry.Top + (entry.Height - titleLabel_->Height) / 2);
        }
        if (contentViewer_) {
            const int height = contentViewer_->Height;
            // The viewer borrows the entry's height for one paint and gets its own back, so the
            // next entry and later layouts find the template unchanged.
            contentViewer_->Height = entry.Height;
            FlowCaption::Paint(contentViewer_, entry.Document.get(), contentViewer_->Top + entry.Top);
            contentViewer_->Height = height;
        }
    }
}
