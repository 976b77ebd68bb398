/*
 * Fetches sector rankings and paints them as six sorted lists with bars. Two countdowns drive the
 * live data: the long ranking is requested first, its successful reply starts the short one, and
 * the short reply rebuilds the lists. Picking a date requests a summary whose reply rebuilds them
 * too. Rebuild keeps two parallel copies of the result, rows_ for sorting, bar colours and
 * presses, and each list box's flat Items for the text, so both must change together: row r owns
 * items 3r to 3r+2. Painting and pressing rely on that arithmetic.
 */
#include "source/overview/industrylistui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Seconds until the first long request after the page is shown or the day resets, and also the
// pause between a good long reply and the short request that follows it.
constexpr float kFirstRequest = 0.1f;
constexpr float kRankingRefresh = 60.0f;
// Seconds before a failed ranking request is sent again. For the long ranking this replaces what
// is left of the 60 second refresh.
constexpr float kRetry = 5.0f;
// The summary periods of date buttons 1 to 4, in days.
constexpr int kSummaryDays[] = {3, 5, 10, 20};


// Same order as the List enum. Other code relies on the pairing: an even index sorts from the
// highest value down, the odd one after it from the lowest up, and index / 2 picks the figure
// being ranked.
const char* const kListNames[IndustryListUI::kLists] = {"SpreadListBox0", "SpreadListBox1", "RatioListBox0",
                                                        "RatioListBox1",  "DifListBox0",    "DifListBox1"};

// Advances a countdown; true on the frame it runs out.
bool Expired(float& countdown, float dt)
{
    // Zero means idle, so a finished countdown stays quiet until someone sets it again. Starting
    // at 0.1 with frames of 0.04 s it goes 0.06, 0.02, then below zero: the third call returns
    // true and stores 0.
    if (countdown <= 0)
        return false;
    countdown -= dt;
    // LoopWake is told the time left on each frame that the countdown is still running, not on the
    // one where it ends.
    if (countdown > 0.0f)
        LoopWake::DueInSeconds(countdown);
    if (countdown > 0)
        return false;
    countdown = 0;
    return true;
}

// The number at the front of a text, 0 when there is none.
float LeadingNumber(const std::string& text)
{
    // strtof stops at the first character that is not part of a number, so "1.5%" gives 1.5 and a
    // text without a number gives 0. Infinity and NaN also become 0, which keeps them out of the
    // bar width.
    const float value = std::strtof(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

std::string Big(float value)
{
    std::string out;
    FormatBigNumber(value, out, 2, true);
    return out;
}

// NaN must not reach the rows: it compares false with everything, which breaks the strict ordering
// std::sort needs in Rebuild.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

} // namespace

IndustryListUI::IndustryListUI() : CustomUI("IndustryListUI") {}

IndustryListUI::~IndustryListUI() = default;

std::unique_ptr<UI> IndustryListUI::CreateInstance() const { return std::make_unique<IndustryListUI>(); }

void IndustryListUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    expPanel_ = Bind("ExpPanel");
    static const char* const kColumnPanels[3] = {"LeftPanel", "CenterPanel", "RightPanel"};
    for (int i = 0; i < 3; ++i)
        columnPanels_[i] = Bind(kColumnPanels[i]);
    for (int i = 0; i < kLists; ++i) {
        ListBox* list = Bind<ListBox>(kListNames[i]);
        // A list absent from the layout leaves a null entry here, so later code has to test
        // lists_[i] before using it.
        if (!(lists_[i] = list))
            continue;
        list->handlers.onMouseDown = [this](Control* sender, int, int, int) { PressRow(sender); };
        // The cells are drawn together after the list's own paint.
        list->handlers.onDrawItem = [](Control*, int, const ShapeRect&) { return true; };
        list->handlers.onPaint = ControlHandlers::Bind(this, &IndustryListUI::PaintRows);
        list->handlers.onDrawHeaderCell = ControlHandlers::Bind(this, &IndustryListUI::PaintHeader);
        if (list->GetVScrollBar())
            RegisterWheelPanel(list, list->GetVScrollBar());
        // The entry in lists_ is already set at this point, which lets FitColumns find the list's
        // index and store its type size.
        FitColumns(list);
    }
    for (int i = 0; i < 3; ++i)
        separators_[i] = Bind("SeperatePanel" + std::to_string(i));
    mainLabel_ = HiddenWidget("MainLabel");
    for (int i = 0; i < kDates; ++i)
        if ((dateButtons_[i] = Bind<Button>("DateButton" + std::to_string(i))))
            dateButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &IndustryListUI::SelectDate);
    if ((backButton_ = Bind<Button>("BackButton")))
        backButton_->handlers.onClick = [](Control*) {
            if (PageJumps* frame = PageJumps::Current())
                frame->ShowPageByName("MarketPageframeUI", true);
        };
    if (context && bgPanel_)
        context->Anchor = GetProject().FindObject("BgPanel");
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

void IndustryListUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Runs before SetClientSize below, because it may change the panel height that call passes on.
    Relayout();
    longTimer_ = kFirstRequest;
    shortTimer_ = 0;
    if (bgPanel_)
        SetClientSize(bgPanel_->Width, bgPanel_->Height);
    // Selects the current date again, which sends a fresh summary request. If that button is
    // missing, the null argument raises all buttons and requests nothing.
    SelectDate(dateButtons_[dateIndex_]);
}

void IndustryListUI::Relayout()
{
    if (!bgPanel_)
        return;
    if (PageJumps* frame = PageJumps::Current()) {
        const ShapeRect content = frame->GetContentRect();
        // An empty content rectangle is ignored and the panel keeps the height it had.
        if (content.bottom > content.top)
            bgPanel_->Height = content.bottom - content.top;
    }
    // The lower edge that columns, lists and separators are all stretched to. With the panel at 0
    // and 700 high, a column starting at 40 becomes 660 high.
    const int bottom = bgPanel_->Top + bgPanel_->Height;
    if (columnPanels_[0]) {
        const int top = columnPanels_[0]->Top;
        for (Control* panel : columnPanels_)
            if (panel)
                panel->Height = bottom - top;
    }
    for (int i = 0; i < kLists; ++i) {
        // Each pair's lists start level with the spread pair's.
        ListBox* anchor = lists_[i % 2];
        if (lists_[i] && anchor)
            lists_[i]->Height = bottom - anchor->Top;
    }
    for (Control* separator : separators_)
        if (separator)
            separator->Height = bottom - separator->Top;
    // A new size puts the layout's equal columns back.
    for (ListBox* list : lists_)
        FitColumns(list);
}

void IndustryListUI::Update(float dt)
{
    CustomUI::Update(dt);
    GameCenter* center = GameCenter::Get();
    // The long countdown restarts itself whether or not a service exists, giving one request a
    // minute. The short one is not restarted here; it waits for OnEvent to set it after a long
    // reply.
    if (Expired(longTimer_, dt)) {
        if (center)
            center->RequestSectorLongRanking(kKind);
        longTimer_ = kRankingRefresh;
    }
    if (Expired(shortTimer_, dt) && center)
        center->RequestSectorShortRanking(kKind);
}

void IndustryListUI::OnEvent(const UIEvent& event, bool* handled)
{
    // The data service broadcasts its replies to every screen and the first
    // that marks one handled ends the round: a page left loaded behind the
    // one on show would take the replies that page asked for (and show
    // error boxes for them). Showing the page again requests everything anew.
    if (!IsLoaded() || !IsVisible())
        return;
    GameCenter* center = GameCenter::Get();
    // Shared handling of a failed reply. An unauthorized result asks for a new token and shows no
    // error; the timers are left alone, so the long ranking goes out again when its running
    // countdown ends. Other failures show the error code and, if a timer was given, retry after
    // kRetry seconds.
    auto retryOrReport = [&](float* timer) {
        if (event.value == ResultCode::kUnauthorized) {
            if (center)
                center->RequestToken(true);
            return;
        }
        ShowErrorCode(event.value);
        if (timer)
            *timer = kRetry;
    };
    bool done = true;
    switch (event.id) {
    case RTContext::kEventBack:
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowCurrentPage(true);
        break;
    // Restarts the chain from the long request and cancels a pending short one. The event is
    // deliberately left unhandled so that it still reaches the base class.
    case kEventDailyReset:
        longTimer_ = kFirstRequest;
        shortTimer_ = 0;
        done = false;
        break;
    case GameCenter::kMsgSectorLongRanking:
        // The long ranking alone does not redraw anything. The lists are rebuilt once the short
        // ranking has arrived as well, since date 0 shows both together.
        if (event.value == 0)
            shortTimer_ = kFirstRequest;
        else
            retryOrReport(&longTimer_);
        break;
    case GameCenter::kMsgSectorShortRanking:
        if (event.value == 0)
            Rebuild();
        else
            retryOrReport(&shortTimer_);
        break;
    case GameCenter::kMsgSectorSummary:
        // A failed summary waits for the next date click or showing.
        if (event.value == 0)
            Rebuild();
        else
            retryOrReport(nullptr);
        break;
    default:
        done = false;
        break;
    }
    if (done) {
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

// Makes the given button the only one pressed and requests its data. A null or unknown button
// leaves every button up, keeps dateIndex_ and sends nothing. The rows stay as they are here;
// OnEvent rebuilds them when the reply comes.
void IndustryListUI::SelectDate(Control* button)
{
    int chosen = -1;
    for (int i = 0; i < kDates; ++i) {
        if (!dateButtons_[i])
            continue;
        dateButtons_[i]->Down = button && dateButtons_[i] == button;
        if (dateButtons_[i]->Down)
            chosen = i;
    }
    if (chosen < 0)
        return;
    dateIndex_ = chosen;
    if (GameCenter* center = GameCenter::Get())
        center->RequestSectorSummary(kKind);
}

// Adds each record to all six queues, unsorted. It appends rather than replaces, which lets
// Rebuild call it twice to merge the long and short rankings.
void IndustryListUI::AppendRecords(GCArray<GameCenter::Industry>* source)
{
    if (!source)
        return;
    // The list may change under us on a worker: its size is read each step.
    for (int i = 0; i < source->Count(); ++i) {
        RefPtr<GameCenter::Industry> record = source->Get(static_cast<uint32_t>(i));
        if (!record)
            continue;
        const std::string third = Big(Finite(record->stat152));
        const float values[3] = {Finite(record->stat60), Finite(record->stat68), Finite(record->stat160)};
        const std::string texts[3] = {Big(values[0]), Big(values[1]) + "%", Big(values[2]) + "%"};
        for (int pair = 0; pair < 3; ++pair) {
            const Row row{record->name, values[pair], texts[pair], third};
            // Both lists of a pair receive the same row; only the sort direction in Rebuild makes
            // one the top list and the other the bottom list.
            rows_[pair * 2].push_back(row);
            rows_[pair * 2 + 1].push_back(row);
        }
    }
}

float IndustryListUI::QueueScale(const std::vector<Row>& queue)
{
    if (queue.empty())
        return 0.0f;
    // Correct only for a sorted queue, where the largest magnitude must sit at one end. For 4, 1,
    // -6 the ends give 4 and 6, so the scale is 6 and the bars are 4/6, 1/6 and full width.
    return std::max(std::fabs(queue.front().value), std::fabs(queue.back().value));
}

void IndustryListUI::RowCells(const Row& row, float scale, std::vector<std::string>& items)
{
    // Every value 0 would divide 0 by 0: such bars have no width.
    const float fraction = scale > 0 ? std::fabs(row.value) / scale : 0.0f;
    // Exactly kColumns strings are added, in column order. Adding or dropping one would shift
    // every later cell, since painting finds the column from item % kColumns.
    items.push_back(StringPreset::GetString(StringId::kFormatTwoDecimals, Finite(fraction)));
    items.push_back(row.valueText + " " + row.name);
    items.push_back(row.thirdText);
}

void IndustryListUI::Rebuild()
{
    // Rows and items are emptied together and before the service is checked, so without a service
    // the page is blank rather than stale.
    for (int i = 0; i < kLists; ++i) {
        rows_[i].clear();
        if (lists_[i])
            lists_[i]->SetItems({});
    }
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // Date 0 merges the two live rankings; dates 1 to 4 each take one summary, with date 3 reading
    // kSummaryDays[2], which is 10 days.
    if (dateIndex_ == 0) {
        AppendRecords(center->SectorLongRankingList(kKind));
        GCArray<GameCenter::Industry>* shortList = center->SectorShortRankingList(kKind);
        if (shortList && shortList->Count() > 0)
            AppendRecords(shortList);
    } else if (dateIndex_ > 0 && dateIndex_ < kDates) {
        AppendRecords(center->SectorSummaryList(kKind, kSummaryDays[dateIndex_ - 1]));
    }
    for (int i = 0; i < kLists; ++i) {
        std::vector<Row>& queue = rows_[i];
        const bool top = i % 2 == 0;
        // Sorting comes before QueueScale, which looks only at the two ends, and before the cells
        // are made, so that row r of the queue matches row r on screen. Rows with equal values may
        // come out in either order.
        std::sort(queue.begin(), queue.end(),
                  [top](const Row& a, const Row& b) { return top ? a.value > b.value : a.value < b.value; });
        if (!lists_[i])
            continue;
        const float scale = QueueScale(queue);
        std::vector<std::string> items;
        items.reserve(queue.size() * kColumns);
        for (const Row& row : queue)
            RowCells(row, scale, items);
        lists_[i]->SetItems(std::move(items));
        // Must follow SetItems, because the widths and type size are measured from the new texts.
        FitColumns(lists_[i]);
    }
}

void IndustryListUI::FitColumns(ListBox* box)
{
    if (!box || box->GetColumnCount() != kColumns)
        return;
    // Column 0 only carries the share of column 1's bar and draws nothing: it
    // takes no room. The third figure's column is as wide as its widest text
    // or header; the bar, figure and name take the rest beside the scroll bar.
    Canvas& canvas = box->GetCanvas();
    const int padding = 2 * box->TextPadding;
    int third = 0;
    auto widen = [&](const std::string& text, const TextStyle& font) {
        int w = 0, h = 0;
        canvas.SetTextStyle(font);
        canvas.TextExtent(text, w, h);
        third = std::max(third, w + padding);
    };
    if (box->Headers.size() > 2)
        widen(box->Headers[2], box->HeaderFont);
    // Starts at 2 and steps by 3 to visit the third column's cells only; the loop further down
    // starts at 1 for the figure and name.
    for (size_t i = 2; i < box->Items.size(); i += kColumns)
        widen(box->Items[i], box->Font);
    const ListBoxVScrollBar* bar = box->GetVScrollBar();
    const int room = std::max(0, box->Width - (bar ? bar->Width : 0));
    // Caps the column at the room there is, so the subtraction below cannot go negative. With a
    // width of 300, a bar of 12 and a widest text of 68 including padding, the columns become 0,
    // 220 and 68.
    third = std::min(third, room);
    std::vector<int32_t>& widths = box->ColumnWidths();
    widths.assign(kColumns, 0);
    widths[1] = room - third;
    widths[2] = third;

    // The figure and name beside the bar read in full: in smaller type, a
    // step at a time, where the widest of them is wider than its column.
    const int index = ListIndex(box);
    if (index < 0)
        return;
    std::vector<std::string> texts;
    for (size_t i = 1; i < box->Items.size(); i += kColumns)
        texts.push_back(box->Items[i]);
    const int size = SizeWithinWidth(canvas, box->Font, texts, widths[1] - padding);
    // 0 means the list's normal size fits; PaintCellLayers replaces the font size only when this
    // is above 0.
    nameSizes_[index] = size == box->Font.size ? 0 : size;
}

int IndustryListUI::ListIndex(const Control* list) const
{
    // The null test matters: a null argument would otherwise match the empty entry of a list the
    // layout lacks.
    for (int i = 0; i < kLists; ++i)
        if (list && lists_[i] == list)
            return i;
    return -1;
}

void IndustryListUI::PaintRows(Control* list)
{
    auto* box = dynamic_cast<ListBox*>(list);
    if (!box || box->Items.empty())
        return;
    // Only the cells between the header and the list's bottom edge.
    const int top = box->GetHeaderShown();
    const ClipSaver clip(box->GetCanvas(), ShapeRect(0, top, box->Width, box->Height));
    std::vector<std::pair<int, ShapeRect>> cells;
    for (int item = 0; item < static_cast<int>(box->Items.size()); ++item) {
        ShapeRect rect;
        // Drops cells wholly outside the visible band. Those partly inside stay and are trimmed by
        // the clip set above.
        if (!box->ItemRect(item, rect) || rect.bottom <= top || rect.top >= box->Height)
            continue;
        cells.emplace_back(item, rect);
    }
    for (int layer : {kBarLayer, kLineLayer, kTextLayer})
        for (const auto& [item, rect] : cells)
            PaintCellLayers(box, item, rect, layer);
}

void IndustryListUI::PaintCell(Control* list, int item, const ShapeRect& rect)
{
    if (auto* box = dynamic_cast<ListBox*>(list))
        PaintCellLayers(box, item, rect, kAllLayers);
}

void IndustryListUI::PaintCellLayers(ListBox* box, int item, const ShapeRect& rect, int layers)
{
    if (item < 0 || static_cast<size_t>(item) >= box->Items.size())
        return;
    Canvas& canvas = box->GetCanvas();
    const int column = item % kColumns;
    const std::string& text = box->Items[static_cast<size_t>(item)];
    const int index = ListIndex(box);
    if (column == 1 && (layers & kBarLayer)) {
        // The share is read back from the hidden cell just before this one. Column 1 means item is
        // at least 1, so item - 1 is a valid index. The clamp keeps the bar inside its cell.
        const float fraction = std::clamp(LeadingNumber(box->Items[static_cast<size_t>(item - 1)]), 0.0f, 1.0f);
        // The bar takes the colour of the row's own value: its text is
        // rounded, and a change of +0.4 % that reads "+0%" is still a rise
        // (a white bar would hide the white text drawn over it).
        const size_t row = static_cast<size_t>(item / kColumns);
        const float value = index >= 0 && row < rows_[index].size() ? rows_[index][row].value : LeadingNumber(text);
        canvas.SetPenColor(value > 0 ? kRiseDec3 : value < 0 ? kFallDec3 : kWhite);
        // The bar fills the middle half of the row: in a cell 24 high it starts 6 down and is 12
        // high, and a fraction of 0.5 in a width of 200 draws 100.
        canvas.MoveTo(rect.left, rect.top + rect.Height() / 4);
        canvas.FillRect(static_cast<int>(static_cast<float>(rect.Width()) * fraction), rect.Height() / 2);
    }
    if (layers & kLineLayer) {
        canvas.SetPenColor(kGrid);
        canvas.MoveTo(rect.left, rect.bottom - 1);
        canvas.LineTo(rect.right, rect.bottom - 1);
    }
    if ((layers & kTextLayer) && column != 0) {
        TextStyle style = box->Font;
        if (column == 1 && index >= 0 && nameSizes_[index] > 0)
            style.size = nameSizes_[index];
        style.hAlign = column == 1 ? TextStyle::AlignLeft : TextStyle::AlignRight;
        style.vAlign = TextStyle::VAlignCenter;
        canvas.SetTextStyle(style);
        canvas.MoveTo(column == 1 ? rect.left + box->TextPadding : rect.right - box->TextPadding,
                      rect.top + box->ItemHeight / 2);
        // A name too long for its cell is cut at the cell's edge rather than
        // run under the next column's figure.
        const ShapeRect cell(rect.left, std::max(rect.top, box->GetHeaderShown()), rect.right,
                             std::min(rect.bottom, box->Height));
        const ClipSaver clip(canvas, cell);
        canvas.TextOut(text);
    }
    canvas.SetPenColor(kBlack);
}

bool IndustryListUI::PaintHeader(Control* list, int column, const ShapeRect& rect)
{
    // Returns true on every path, even when nothing is drawn. A column without a header text still
    // gets its two grid lines.
    auto* box = dynamic_cast<ListBox*>(list);
    if (!box || column < 0)
        return true;
    Canvas& canvas = box->GetCanvas();
    if (static_cast<size_t>(column) < box->Headers.size()) {
        TextStyle style = box->HeaderFont;
        style.vAlign = TextStyle::VAlignCenter;
        const int middle = rect.top + rect.Height() / 2;
        if (column == 2) {
            style.hAlign = TextStyle::AlignRight;
            canvas.MoveTo(rect.right - box->TextPadding, middle);
        } else {
            style.hAlign = TextStyle::AlignLeft;
            canvas.MoveTo(rect.left + box->TextPadding, middle);
        }
        canvas.SetTextStyle(style);
        canvas.TextOut(box->Headers[static_cast<size_t>(column)]);
    }
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
    canvas.MoveTo(rect.left, rect.bottom - 1);
    canvas.LineTo(rect.right, rect.bottom - 1);
    canvas.SetPenColor(kBlack);
    return true;
}

void IndustryListUI::PressRow(Control* list)
{
    const int index = ListIndex(list);
    if (index < 0)
        return;
    // The pressed row is looked up in rows_, not in the cell text, which holds the figure as well
    // as the name. A row index outside the queue is ignored.
    const int row = static_cast<int>(lists_[index]->RowIndex);
    if (row < 0 || row >= static_cast<int>(rows_[index].size()))
        return;
    // A copy: showing the industry page may rebuild these rows.
    const std::string name = rows_[index][static_cast<size_t>(row)].name;
    if (name.empty())
        return;
    if (PageJumps* frame = PageJumps::Current())
        frame->ShowIndustry(name);
}
