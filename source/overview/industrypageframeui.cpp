/*
 * Turns sector records from the data service into rows, then shows them as a two-column bar list
 * and as a treemap whose cells can be picked. Update starts a chain of requests: the long ranking
 * reply asks for the short one, and the short one's reply rebuilds the rows and asks for the
 * summary, whose reply rebuilds them again. RebuildRows reads the records, sorts the rows, picks a
 * sector when none is chosen and hands over to ArrangeRows for places and cells. Cells refer to
 * rows by index and a press by pointer, so both depend on the current rows_. The title label
 * doubles as state, compared with selectedName_ to see whether stocks must be requested.
 */
#include "source/overview/industrypageframeui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/base/textutil.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/customviewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds until Update sends the first ranking request after the page is shown or a classification
// is picked. It must stay above 0, because Update takes a countdown of 0 or less as switched off.
constexpr float kFirstRequest = 0.1f;
// Seconds between ranking requests once the first has gone out.
constexpr float kRefresh = 60.0f;
// The summary periods of period buttons 1 to 4, in days.
constexpr int kSummaryDays[] = {3, 5, 10, 20};


// Turns NaN and infinities into 0. SortRows compares these values, and a NaN among them would
// break the ordering std::sort relies on.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// Truncation held to the int range; 0 for what is no number.
int TruncInt(double value)
{
    // Infinities fail this test too, so they give 0 and not an end of the range.
    if (!std::isfinite(value))
        return 0;
    // Casting a double outside the int range is undefined, so the value is clamped first: 3.0e9
    // becomes 2000000000.
    return static_cast<int>(std::clamp(value, -2.0e9, 2.0e9));
}

// A null control matches nothing, although a slot whose button was not found is null as well.
template <class T, size_t N>
int IndexOf(T* const (&controls)[N], const Control* control)
{
    for (size_t i = 0; i < N; ++i)
        if (control && controls[i] == control)
            return static_cast<int>(i);
    return -1;
}

// Down on the chosen button of a group, up on the others; its index or -1.
template <class T, size_t N>
int ChooseInGroup(T* const (&buttons)[N], const Control* chosen)
{
    // With a chosen control that is null or from elsewhere, the bound buttons all go up and the
    // result is -1.
    for (T* button : buttons)
        if (button)
            button->Down = button == chosen;
    return IndexOf(buttons, chosen);
}

// The name broken into two lines of about equal length, at a space when it
// has one near the middle; the name itself when it has one character.
std::string NameInTwoLines(const std::string& name)
{
    // Byte offsets at which the characters start, so that a cut between two of them cannot split a
    // multi-byte character.
    std::vector<size_t> starts;
    for (size_t q = 0; q < name.size();) {
        starts.push_back(q);
        const int c = TextUtil::CharLength(name, static_cast<int>(q));
        // A length of 0 or less still moves on by one byte; otherwise the loop would not end.
        q += c > 0 ? static_cast<size_t>(c) : 1;
    }
    if (starts.size() < 2)
        return name;
    // The first line gets the extra character of an odd count: five characters cut at starts[3],
    // three over two, and four cut at starts[2].
    size_t cut = starts[(starts.size() + 1) / 2];
    const size_t space = name.find(' ');
    // The first space decides, unless it is the first or last byte, and is itself dropped: "AB
    // CDEF" becomes "AB" over "CDEF". In the other cases the cut by character count applies.
    if (space != std::string::npos && space > 0 && space + 1 < name.size())
        return name.substr(0, space) + "\n" + name.substr(space + 1);
    return name.substr(0, cut) + "\n" + name.substr(cut);
}

// Lets one label serve many texts: the caption is set, then the label is painted at an offset. The
// label keeps the last caption afterwards.
void PaintStamp(Label* label, const std::string& caption, int dx, int dy)
{
    if (!label)
        return;
    label->Caption = caption;
    PaintControlMoved(label, dx, dy);
}

} // namespace

IndustryPageframeUI::IndustryPageframeUI() = default;

IndustryPageframeUI::~IndustryPageframeUI() = default;

std::unique_ptr<UI> IndustryPageframeUI::CreateInstance() const { return std::make_unique<IndustryPageframeUI>(); }

// Builds a row whose value, used for sorting and for choosing the column, depends on the sort
// kind, while its amount is taken from the first figure whatever the kind.
IndustryPageframeUI::SectorRow IndustryPageframeUI::MakeRow(const std::string& key, const std::string& name,
                                                            float first, float second, float fourth, int sortKind)
{
    SectorRow row;
    row.key = key;
    row.name = name;
    first = Finite(first);
    second = Finite(second);
    fourth = Finite(fourth);
    // For first 500, second 20 and fourth -1.5, sort kind 0 gives the value 500, kind 1 gives -1.5
    // and kind 2 gives 20.
    row.value = sortKind == 1 ? fourth : sortKind == 2 ? second : first;
    row.amount = first;
    FormatBigNumber(first, row.amountText, 2, true);
    // The converted percentage, not the raw one, feeds both the text and the colour, so the two
    // agree.
    row.changePercent = ChangePercentAsWritten(fourth);
    row.changeText = StringPreset::GetString(StringId::kFormatPercent, row.changePercent);
    row.cellText = name + "\n(" + row.changeText + ")";
    row.colour = ChangeLevelColor(row.changePercent);
    return row;
}

// Uses the magnitude, so a sector that fell takes as much area as one that rose equally. The
// division for kind 0 leaves the proportions alone: 50000 and 25000 become 5 and 2.5.
double IndustryPageframeUI::WeightOf(const SectorRow& row, int sortKind)
{
    const double magnitude = std::fabs(static_cast<double>(row.value));
    return sortKind == 0 ? magnitude / 10000.0 : magnitude;
}

// The amount decides here, not the value that picks the column. Under sort kind 1 a row with
// amount 500 and change -1.5 stands in the right column with a rise-coloured bar.
const Color* IndustryPageframeUI::BarColour(const SectorRow& row)
{
    if (row.amount > 0)
        return &kRise;
    if (row.amount < 0)
        return &kFall;
    return nullptr;
}

void IndustryPageframeUI::OnCreate(CreateContext* context)
{
    ViewPageframeUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = IndustryPageframeUI;
    // The numbered button rows: a release on any button of a row selects it.
    const struct {
        // The control name without its number: "DayButton" and index 2 make "DayButton2".
        const char* stem;
        // First element of the member array that receives the bound buttons.
        Button** buttons;
        int count;
        // Called with the released button, which the handler looks up in its group.
        void (Self::*select)(Control*);
    } buttonRows[] = {
        {"FuncButton", funcButtons_, kClassifications, &Self::OnFuncButton},
        {"DayButton", dayButtons_, kPeriods, &Self::OnDayButton},
        {"SortButton", sortButtons_, kSortKinds, &Self::OnSortButton},
    };
    // The table is local to this method, so each handler captures its own copy of the select
    // pointer and not a reference to the row.
    for (const auto& row : buttonRows)
        for (int i = 0; i < row.count; ++i)
            if ((row.buttons[i] = Bind<Button>(row.stem + std::to_string(i))))
                row.buttons[i]->handlers.onMouseUp = [this, select = row.select](Control* sender, int, int, int) {
                    (this->*select)(sender);
                };
    basePanel_ = Bind("IndustryBasePanel");
    if ((listPanel_ = Bind("IndustryListPanel"))) {
        // Comes before the assignments below, since they replace whatever press and release
        // handlers the panel has by then. That is why OnListPress and OnListRelease pass the
        // pointer on to the scroller themselves.
        BindDragScrolling(listPanel_);
        // A press also notes the row it lands on, for the tap.
        listPanel_->handlers.onMouseDown = [this](Control* c, int b, int x, int y) { OnListPress(c, b, x, y); };
        listPanel_->handlers.onMouseUp = [this](Control* c, int b, int x, int y) { OnListRelease(c, b, x, y); };
        listPanel_->handlers.onPaint = H::Bind(this, &Self::DrawRows);
    }
    // Serves as the template for the line under a row, and its distance from the list's top gives
    // ArrangeRows the row height.
    rowLine_ = HiddenWidget("HLinePanel");
    columnLine_ = Bind("VLinePanel");
    // Text stamps the list and the heat map move and paint themselves.
    const std::pair<const char*, Label* Self::*> stamps[] = {
        {"RateLabel", &Self::rateLabel_}, {"NameLabel", &Self::nameLabel_},
        {"DiffLabel", &Self::diffLabel_}, {"HintLabel", &Self::hintLabel_},
    };
    for (const auto& [name, label] : stamps)
        this->*label = HiddenWidget<Label>(name);
    topLabel_ = Bind<Label>("TopLabel");
    if ((mapPanel_ = Bind("IndustryRatePanel"))) {
        mapPanel_->handlers.onMouseDown = [this](Control* c, int b, int x, int y) { OnMapPress(c, b, x, y); };
        mapPanel_->handlers.onMouseUp = [this](Control* c, int b, int x, int y) { OnMapRelease(c, b, x, y); };
        mapPanel_->handlers.onPaint = H::Bind(this, &Self::DrawHeatMap);
    }
    scrollBar_ = Bind<ScrollBar>("ScrollBar3");
    frameBg_ = Bind("BgPanel");
    if (frameBg_)
        SetDesignSize(frameBg_->Width, frameBg_->Height);
    // Wheel scrolling needs both the list and its scroll bar; with either one absent it is not
    // registered.
    if (listPanel_ && scrollBar_)
        RegisterWheelPanel(listPanel_, scrollBar_);
}

// The caption is more than display: GetTitle reads it back, and RebuildRows requests stocks when
// it differs from selectedName_.
void IndustryPageframeUI::SetTitle(const std::string& text)
{
    if (topLabel_)
        topLabel_->Caption = text;
}

std::string IndustryPageframeUI::GetTitle() const { return topLabel_ ? topLabel_->Caption : std::string(); }

// Prepares the page each time it is shown. The title is settled first, then the classification,
// then the selected name, because choosing a classification clears that name.
void IndustryPageframeUI::OnVisibleChanged(bool visible)
{
    ViewPageframeUI::OnVisibleChanged(visible);
    if (!visible || !IsLoaded())
        return;
    SelectStock(std::string());
    SetTitle(std::string());
    std::string classification;
    if (PageJumps* frame = PageJumps::Current()) {
        classification = frame->GetClassification();
        if (!classification.empty()) {
            // A classification handed over by the frame goes with the first classification button,
            // and its name becomes the title.
            classIndex_ = 0;
            frame->ClearIndustry();
            SetTitle(classification);
        }
    }
    // Goes through the button handler so that the button state, kind_ and the countdown agree. It
    // also clears selectedName_, so the assignment below has to come after it.
    OnFuncButton(funcButtons_[classIndex_]);
    // The title chosen above (a classification's name) is the sector shown.
    selectedName_ = GetTitle();
    ForgetSelectedCode();
    countdown_ = kFirstRequest;
    RearmFirstUpdate();
    // Without a classification from the frame the name is empty at this point. RebuildRows then
    // titles the page after its first row and requests that sector's stocks.
    if (GameCenter* center = GameCenter::Get())
        center->RequestSectorStocks(kind_, selectedName_);
    if (Control* add = Bind("AddButton"))
        add->Show();
}

// Counts down to the next long ranking request. The short ranking and the summary are not
// requested here; OnEvent sends for them as the replies come in.
void IndustryPageframeUI::Update(float dt)
{
    ViewPageframeUI::Update(dt);
    // The countdown starts at 0, so a page that has not yet been shown sends nothing.
    if (countdown_ <= 0)
        return;
    countdown_ -= dt;
    if (countdown_ > 0.0f)
        LoopWake::DueInSeconds(countdown_);
    if (countdown_ > 0)
        return;
    if (GameCenter* center = GameCenter::Get())
        center->RequestSectorLongRanking(kind_);
    // Set without waiting for a reply, so a request that fails is followed by another 60 seconds
    // later.
    countdown_ = kRefresh;
}

// Takes the four sector replies and passes other events to the base class. A hidden page does
// neither.
void IndustryPageframeUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    const int id = event.id;
    if (id != GameCenter::kMsgSectorStocks && id != GameCenter::kMsgSectorLongRanking && id != GameCenter::kMsgSectorShortRanking && id != GameCenter::kMsgSectorSummary) {
        ViewPageframeUI::OnEvent(event, handled);
        return;
    }
    // Marked before the result is looked at, so failed replies are consumed here as well.
    if (handled)
        *handled = true;
    GameCenter* center = GameCenter::Get();
    // Asks for a token and sends nothing else. Update requests the rankings again when its
    // countdown ends.
    if (event.value == ResultCode::kUnauthorized) {
        if (center)
            center->RequestToken(false);
        return;
    }
    // Other failures keep the rows as they are until the next reply.
    if (event.value != 0)
        return;
    switch (id) {
    // The short ranking is requested after the long one has arrived, so both lists have been asked
    // for in turn before RebuildRows merges them.
    case GameCenter::kMsgSectorLongRanking:
        if (center)
            center->RequestSectorShortRanking(kind_);
        break;
    case GameCenter::kMsgSectorShortRanking:
        RebuildRows();
        // Replays the current period's button for its effect: it requests the summary, whose reply
        // rebuilds the rows a second time. If that button was not bound, no request goes out.
        OnDayButton(dayButtons_[period_]);
        break;
    case GameCenter::kMsgSectorSummary:
        RebuildRows();
        break;
    // The test on the id above leaves just the sector stocks reply for this branch.
    default:
        FillStockList();
        break;
    }
}

// Sends no request itself: the short countdown lets Update do it, and the old rows stay on show
// until a reply rebuilds them.
void IndustryPageframeUI::OnFuncButton(Control* button)
{
    const int index = ChooseInGroup(funcButtons_, button);
    if (index >= 0) {
        classIndex_ = index;
        // Request kinds count from 1, so button index 2 asks for kind 3.
        kind_ = index + 1;
    }
    ForgetSelectedCode();
    // An empty name makes RebuildRows take its first row as the selected sector.
    selectedName_.clear();
    countdown_ = kFirstRequest;
}

// Changes the period and requests the summary. The rows change when the reply arrives, not here.
void IndustryPageframeUI::OnDayButton(Control* button)
{
    const int index = ChooseInGroup(dayButtons_, button);
    if (index < 0)
        return;
    period_ = index;
    // The request names no period; RebuildRows later picks the list that matches the period's
    // days.
    if (GameCenter* center = GameCenter::Get())
        center->RequestSectorSummary(kind_);
}

// Needs no request: the rows are built again from the lists at hand, because MakeRow fixes a row's
// value for one sort kind.
void IndustryPageframeUI::OnSortButton(Control* button)
{
    const int index = ChooseInGroup(sortButtons_, button);
    if (index < 0)
        return;
    sortKind_ = index;
    RebuildRows();
}

// Sorts by size without regard to sign, so -5 comes before 3 and 3 before -1. Just the owning
// pointers move, so the address of a row, as held in pressedRow_, stays good.
void IndustryPageframeUI::SortRows()
{
    std::sort(rows_.begin(), rows_.end(), [](const std::unique_ptr<SectorRow>& a, const std::unique_ptr<SectorRow>& b) {
        return std::fabs(a->value) > std::fabs(b->value);
    });
}

void IndustryPageframeUI::RebuildRows()
{
    // Points into rows_, so it is dropped before the rows are freed. A press that was under way
    // then chooses nothing on release.
    pressedRow_ = nullptr;
    rows_.clear();
    weights_.clear();
    // Also keeps the index into kSummaryDays within its four entries.
    if (period_ < 0 || period_ >= kPeriods)
        return;
    GameCenter* center = GameCenter::Get();
    std::vector<GCArray<GameCenter::Industry>*> sources;
    if (center) {
        // Period 0 merges the long and short rankings. The others read one summary list: period 3
        // uses kSummaryDays[2], that is 10 days.
        if (period_ == 0) {
            sources.push_back(center->SectorLongRankingList(kind_));
            sources.push_back(center->SectorShortRankingList(kind_));
        } else {
            sources.push_back(center->SectorSummaryList(kind_, kSummaryDays[period_ - 1]));
        }
    }
    for (GCArray<GameCenter::Industry>* source : sources) {
        if (!source)
            continue;
        // The list may change under us on a worker: its size is read each step.
        for (int i = 0; i < source->Count(); ++i) {
            // The reference keeps the record alive while its fields are copied, and the test below
            // covers a list that shrank after its count was read.
            RefPtr<GameCenter::Industry> record = source->Get(static_cast<uint32_t>(i));
            if (record)
                rows_.push_back(std::make_unique<SectorRow>(MakeRow(record->key, record->name, record->stat60,
                                                                    record->stat68, record->stat160, sortKind_)));
        }
    }
    // Sorted before the steps below, which take the front row as the default sector and the first
    // rows as the heat map's cells.
    SortRows();
    if (!rows_.empty()) {
        if (selectedName_.empty())
            SetTitle(rows_.front()->name);
        // Limits stock requests to real changes. With no sector chosen, the title becomes the
        // first row's name, differs from the empty selectedName_ and causes one request; the next
        // rebuild finds them equal.
        if (GetTitle() != selectedName_) {
            selectedName_ = GetTitle();
            if (center)
                center->RequestSectorStocks(kind_, selectedName_);
        }
        // Takes at most kMaxCells rows, the largest first. The item's id is the row's index, by
        // which drawing and hit testing get from a cell back to its row.
        for (size_t i = 0; i < rows_.size() && weights_.size() < static_cast<size_t>(kMaxCells); ++i)
            weights_.push_back(TreemapItem{WeightOf(*rows_[i], sortKind_), static_cast<int>(i)});
    }
    ArrangeRows();
}

// Works out the geometry from the rows and the panel sizes: treemap cells, row places, bar lengths
// and scroll range. It has to run again whenever either of them changes.
void IndustryPageframeUI::ArrangeRows()
{
    cells_.clear();
    if (!weights_.empty() && mapPanel_) {
        SquarifiedTreemap treemap;
        // Every weight 0 lays out nothing: the sum would divide by 0.
        cells_ = treemap.Layout(0, 0, mapPanel_->Width, mapPanel_->Height, weights_, true);
    }
    if (!listPanel_)
        return;
    // Read off the layout: a list at 100 with its line template at 128 gives rows 28 high. Without
    // the template the height is 0 and no row is drawn or hit.
    const int rowHeight = rowLine_ ? rowLine_->Top - listPanel_->Top : 0;
    // The longest bar takes a quarter of the list's width.
    const int fullBar = listPanel_->Width / 4;
    const int column = ColumnWidth();
    SortRows();
    // The bars show the amounts written on them, on one scale, whatever the
    // sort; the sort only places the rows.
    float largest = 0;
    for (const auto& row : rows_)
        largest = std::max(largest, std::fabs(row->amount));
    int left = 0, right = 0;
    for (auto& row : rows_) {
        row->height = rowHeight;
        row->ratio = 0;
        row->barLength = 0;
        row->x = row->y = 0;
        if (row->value == 0) {
            // No place: neither drawn nor hit.
            row->height = 0;
            continue;
        }
        // The amounts can all be 0 while the values are not, hence the guard. With a largest
        // amount of 800, a row of -200 gets ratio 0.25, and a full bar of 100 makes its bar 25
        // long.
        row->ratio = largest > 0 ? std::fabs(row->amount) / largest : 0.0f;
        row->barLength = static_cast<float>(fullBar) * row->ratio;
        // The two columns fill independently. Values 9, -7 and 4 with rows 28 high give the
        // offsets 0 on the left, 0 on the right and 28 on the left.
        if (row->value > 0) {
            row->x = 0;
            row->y = left;
            left += rowHeight;
        } else {
            row->x = column;
            row->y = right;
            right += rowHeight;
        }
    }
    if (!scrollBar_)
        return;
    // The longer column sets the range: 900 of content in a list 600 high allows 300 of scrolling,
    // and 400 of content allows none.
    const int content = std::max(left, right);
    scrollBar_->Max = std::max(content, listPanel_->Height) - listPanel_->Height;
    // A shorter list or a taller panel can leave the old position past the new end.
    if (scrollBar_->Position > scrollBar_->Max)
        scrollBar_->Position = scrollBar_->Max;
    UI_ScrollCtrl* scroller = GetDragScroller();
    scroller->SetFriction(2.0f);
    scroller->SetBounceRange(TruncInt(0.2 * GetClientSize().y));
    scroller->Attach(scrollBar_, false, true);
}

// Shared by ArrangeRows and RowAt, so the area that answers a tap matches where the column was
// placed.
int IndustryPageframeUI::ColumnWidth() const
{
    if (!listPanel_)
        return 0;
    // The scroll bar stands at the list's right edge, and a fitted size may
    // round the two onto the same pixel: the columns share what lies left of
    // it, less the bar's width, so the falling column's figures, ranged
    // right, end half a bar short of its top button.
    int room = listPanel_->Width;
    // For a list at 0 that is 400 wide and a bar at 390 that is 10 wide, the room is 380 and each
    // column 190.
    if (scrollBar_ && scrollBar_->Visible && scrollBar_->Left > listPanel_->Left)
        room = std::min(room, scrollBar_->Left - listPanel_->Left - scrollBar_->Width);
    return std::max(0, room) / 2;
}

void IndustryPageframeUI::FillStockList()
{
    // The symbols are copied out first, so no stock record is held while the view is changed.
    std::vector<std::string> symbols;
    if (GameCenter* center = GameCenter::Get()) {
        GCArray<GameCenter::IndustryStock>& list = center->SectorStockList();
        for (int i = 0; i < list.Count(); ++i)
            if (RefPtr<GameCenter::IndustryStock> record = list.Get(static_cast<uint32_t>(i)))
                symbols.push_back(record->symbol);
    }
    // A list view of another type, or none at all, gives null here and the stocks are not shown.
    auto* view = dynamic_cast<CustomViewStockUI*>(GetListView());
    if (!view)
        return;
    view->ClearRows();
    // The frame's stock stays chosen only when it is one of the sector's (a
    // stock whose industry was asked for); the stock of a sector left
    // behind gives way to the new sector's first.
    const StockInfo* shown = GetStock();
    const bool keepShown = shown && std::find(symbols.begin(), symbols.end(), shown->code) != symbols.end();
    // The flag is true when no stock is shown or the one shown is not in this sector.
    view->SetSymbols(symbols, !keepShown);
}

// Stretches the list, its column line, its scroll bar and the base panel down to the background's
// bottom edge, after the base class has placed them.
void IndustryPageframeUI::Relayout()
{
    ViewPageframeUI::Relayout();
    if (frameBg_) {
        // A background at 40 that is 600 high ends at 640, so a list starting at 140 becomes 500
        // high.
        const int bottom = frameBg_->Top + frameBg_->Height;
        if (listPanel_) {
            const int height = bottom - listPanel_->Top;
            listPanel_->Height = height;
            if (columnLine_)
                columnLine_->Height = height;
            if (scrollBar_)
                scrollBar_->Height = height;
        }
        if (basePanel_)
            basePanel_->Height = bottom - basePanel_->Top;
    }
    // Cells, bar lengths and scroll range come from the panel sizes, so this has to follow the
    // changes above.
    ArrangeRows();
}

void IndustryPageframeUI::DrawRows(Control* panel)
{
    if (!panel || panel != listPanel_)
        return;
    const int T = panel->Top, H = panel->Height;
    const int p = scrollBar_ ? scrollBar_->Position : 0;
    // The bars start where the amount text starts, so the amount is written over its bar.
    const int barLeft = rateLabel_ ? rateLabel_->Left : panel->Left;
    // The bars first, all in one batch, then the row texts and lines.
    std::vector<ColoredVertex> bars;
    std::vector<const SectorRow*> shown;
    for (const auto& row : rows_) {
        const int d = row->y - p;
        // Skips rows wholly outside the view. A row 28 high at -20 still shows its last 8 pixels
        // and is kept.
        if (row->height <= 0 || d >= H || d + row->height <= 0)
            continue;
        shown.push_back(row.get());
        const Color* colour = BarColour(*row);
        if (!colour)
            continue;
        const float x0 = static_cast<float>(barLeft + row->x);
        // The bar takes three quarters of the row and is centred: in a row of 28 it starts 3.5
        // down and is 21 high.
        const float y0 = static_cast<float>(T + d) + (row->height - 0.75f * row->height) * 0.5f;
        const float x1 = x0 + row->barLength, y1 = y0 + 0.75f * row->height;
        AppendQuad(x0, y0, x1, y1, *colour, bars);
    }
    DrawColoredTriangles(bars);
    // The one label is recoloured for each row, so its own colour is kept and put back at the end.
    const Color diffOwn = diffLabel_ ? diffLabel_->Font.textColor : kWhite;
    for (const SectorRow* row : shown) {
        const int d = row->y - p;
        PaintStamp(rateLabel_, row->amountText, row->x, d);
        PaintStamp(nameLabel_, row->name, row->x, d);
        if (diffLabel_)
            diffLabel_->Font.textColor = row->changePercent > 0 ? kRise : row->changePercent < 0 ? kFall : kWhite;
        PaintStamp(diffLabel_, row->changeText, row->x, d);
        PaintControlMoved(rowLine_, row->x, d);
    }
    if (diffLabel_)
        diffLabel_->Font.textColor = diffOwn;
}

// Draws the fills, then the outlines, then the texts, so a neighbour's fill cannot cover a line or
// a caption.
void IndustryPageframeUI::DrawHeatMap(Control* panel)
{
    if (!panel || panel != mapPanel_)
        return;
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    std::vector<ColoredVertex> fills;
    std::vector<ColoredVertex> outlines;
    for (const TreemapRect& cell : cells_) {
        // The id indexes rows_, so a cell whose id lies outside the current rows is skipped.
        if (cell.id < 0 || static_cast<size_t>(cell.id) >= rows_.size())
            continue;
        const Color& colour = rows_[static_cast<size_t>(cell.id)]->colour;
        const float x0 = L + static_cast<float>(cell.x0), y0 = T + static_cast<float>(cell.y0);
        const float x1 = L + static_cast<float>(cell.x1), y1 = T + static_cast<float>(cell.y1);
        AppendQuad(x0, y0, x1, y1, colour, fills);
        const ColoredVertex oa = MakeColoredVertex(x0, y0, kBlack), ob = MakeColoredVertex(x1, y0, kBlack),
                            oc = MakeColoredVertex(x1, y1, kBlack), od = MakeColoredVertex(x0, y1, kBlack);
        // Four edges as pairs of end points, eight vertices for a cell.
        outlines.insert(outlines.end(), {oa, ob, ob, oc, oc, od, od, oa});
    }
    DrawColoredTriangles(fills);
    DrawColoredLines(outlines, 1.0f);
    if (!hintLabel_)
        return;
    // One label is moved from cell to cell, so its place, size and caption are saved here and
    // restored below.
    const int oldLeft = hintLabel_->Left, oldTop = hintLabel_->Top;
    const int oldWidth = hintLabel_->Width, oldHeight = hintLabel_->Height;
    const std::string oldCaption = hintLabel_->Caption;
    const int smallest = SmallestCellTextSize(hintLabel_->Font.size);
    for (const TreemapRect& cell : cells_) {
        if (cell.id < 0 || static_cast<size_t>(cell.id) >= rows_.size())
            continue;
        hintLabel_->Left = panel->Left + TruncInt(cell.x0);
        hintLabel_->Top = panel->Top + TruncInt(cell.y0);
        // The difference of the truncated edges, so that neighbours meet without a gap: a cell
        // from 10.6 to 20.4 covers 10 to 20 and is 10 wide, where truncating its width would give
        // 9.
        hintLabel_->Width = TruncInt(cell.x1) - TruncInt(cell.x0);
        hintLabel_->Height = TruncInt(cell.y1) - TruncInt(cell.y0);
        // The text shrinks to fit its cell, but not past reading: a cell too
        // small for the name over its change tries the name in two lines,
        // then the name alone, and shows nothing rather than a smudge.
        for (const std::string& caption : CellCaptions(*rows_[static_cast<size_t>(cell.id)])) {
            hintLabel_->Caption = caption;
            // Lays the label out for this caption and box before its drawing size is read.
            hintLabel_->Relayout();
            hintLabel_->Update();
            if (hintLabel_->GetDrawingSize() >= smallest) {
                hintLabel_->Paint();
                break;
            }
        }
    }
    hintLabel_->Caption = oldCaption;
    hintLabel_->Relayout();
    // Written after Relayout, so the saved numbers are the ones that stay.
    hintLabel_->Left = oldLeft;
    hintLabel_->Top = oldTop;
    hintLabel_->Width = oldWidth;
    hintLabel_->Height = oldHeight;
}

// Rounds up and stays at 1 or more: a font of 10 gives 33 / 4 = 8, one of 12 gives 9 and one of 0
// gives 1.
int IndustryPageframeUI::SmallestCellTextSize(int fontSize) { return std::max(1, (fontSize * 3 + 3) / 4); }

// A name of one character cannot be broken, so the two-line forms are left out and two captions
// remain in place of four.
std::vector<std::string> IndustryPageframeUI::CellCaptions(const SectorRow& row)
{
    const std::string change = "(" + row.changeText + ")";
    const std::string twoLines = NameInTwoLines(row.name);
    std::vector<std::string> captions{row.cellText};
    if (twoLines != row.name)
        captions.push_back(twoLines + "\n" + change);
    captions.push_back(row.name);
    if (twoLines != row.name)
        captions.push_back(twoLines);
    return captions;
}

IndustryPageframeUI::SectorRow* IndustryPageframeUI::RowAt(int x, int y)
{
    if (!listPanel_)
        return nullptr;
    const int p = scrollBar_ ? scrollBar_->Position : 0;
    const int half = ColumnWidth();
    for (auto& row : rows_) {
        if (row->height <= 0)
            continue;
        const int left = listPanel_->Left + row->x;
        // Rows are stored without scrolling, so the scroll position is taken off here as DrawRows
        // does.
        const int top = row->y + listPanel_->Top - p;
        // The comparisons are strict, so a point exactly on a row's edge belongs to no row.
        if (left < x && x < left + half && top < y && y < top + row->height)
            return row.get();
    }
    return nullptr;
}

IndustryPageframeUI::SectorRow* IndustryPageframeUI::CellAt(int x, int y)
{
    for (const TreemapRect& cell : cells_) {
        const int left = TruncInt(cell.x0), top = TruncInt(cell.y0);
        // The right edge is the cell's width added to the truncated left: 10.6 to 20.4 answers
        // between 10 and 19.
        const int right = TruncInt(cell.x1 - cell.x0 + left), bottom = TruncInt(cell.y1 - cell.y0 + top);
        if (left < x && x < right && top < y && y < bottom) {
            if (cell.id < 0 || static_cast<size_t>(cell.id) >= rows_.size())
                return nullptr;
            return rows_[static_cast<size_t>(cell.id)].get();
        }
    }
    return nullptr;
}

void IndustryPageframeUI::ChooseRow(const SectorRow* row)
{
    if (!row)
        return;
    // A copy: the request below may lead to rebuilt rows.
    const std::string name = row->name;
    // Title and selected name are set together, so the next RebuildRows finds them equal and does
    // not request the same stocks again.
    SetTitle(name);
    selectedName_ = name;
    ForgetSelectedCode();
    if (GameCenter* center = GameCenter::Get())
        center->RequestSectorStocks(kind_, selectedName_);
}

void IndustryPageframeUI::OnListPress(Control* panel, int, int x, int y)
{
    GetDragScroller()->Press(static_cast<float>(x), static_cast<float>(y));
    // The handler's point is relative to the panel, while RowAt wants a window point.
    pressedRow_ = RowAt(panel->Left + x, panel->Top + y);
}

void IndustryPageframeUI::OnListRelease(Control* panel, int, int x, int y)
{
    // Called before any other test, so the drag is ended even when no row was pressed. The result
    // tells a tap from a drag.
    const bool tap = ReleaseDrag(x, y);
    const SectorRow* pressed = pressedRow_;
    // Cleared before ChooseRow, and on a drag as well, so an old press cannot pair with a later
    // release.
    pressedRow_ = nullptr;
    if (!tap)
        return;
    // Press and release must fall on the same row. A rebuild in between has cleared the pressed
    // row, so nothing is chosen.
    if (pressed && RowAt(panel->Left + x, panel->Top + y) == pressed)
        ChooseRow(pressed);
}

void IndustryPageframeUI::OnMapPress(Control*, int button, int x, int y)
{
    if (button != 0)
        return;
    // CellAt works relative to the map, so the point is passed on unchanged.
    pressedRow_ = CellAt(x, y);
}

void IndustryPageframeUI::OnMapRelease(Control*, int button, int x, int y)
{
    if (button != 0)
        return;
    const SectorRow* pressed = pressedRow_;
    pressedRow_ = nullptr;
    // As in the list, the release must hit the cell that was pressed; sliding off it cancels the
    // choice.
    if (pressed && CellAt(x, y) == pressed)
        ChooseRow(pressed);
}
