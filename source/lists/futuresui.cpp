/*
 * Shows stock futures as rows that each read their own quote from the futures feed. BuildList
 * makes the rows without texts; DrawRows marks which of them are in view, Update subscribes those,
 * and a quote event formats the matching row and starts a short countdown that ends in a sort and
 * a new layout. The sort direction lives in the arrow labels' captions and nowhere else, so
 * captions must be set before Sort runs. The row widgets are single hidden templates, moved and
 * painted again for each row.
 */
#include "source/lists/futuresui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/lists/sortarrow.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/net/brisvanefuturestomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {


std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The sign picks the colour; zero and a value that is no number fail both tests and come out
// white.
const Color& SignColour(float value) { return value > 0 ? kRiseDec3 : value < 0 ? kFallDec3 : kWhite; }

// The sort key of a column, as a float; volume compares as an integer but
// every int32 is exact enough in a double.
double KeyOf(const FuturesUI::QuoteRow& row, int column)
{
    // The cases follow the index in headers_, so Label1 sorts by last price and Label4 by volume.
    switch (column) {
    case 0: return row.lastPrice;
    case 1: return row.change;
    case 2: return row.changePercent;
    case 3: return row.volume;
    case 4: return row.spread;
    case 5: return row.spreadRatio;
    default: return 0;
    }
}

} // namespace

bool FuturesUI::QuoteRow::FormatTexts(BrisvaneFutureStomp* feed)
{
    // On failure the old texts and hasTexts stay, so a row that has once been shown keeps its
    // place in the list.
    if (!Refresh(feed))
        return false;
    priceText = Format("%.02f", lastPrice);
    // Only the plus sign needs adding, as printf writes the minus itself: 1.5 gives +1.50, -1.5
    // gives -1.50 and zero gives 0.00.
    changeText = Format(change > 0 ? "+%.02f" : "%.02f", change);
    changePercentText = Format(change > 0 ? "+%.02f%%" : "%.02f%%", changePercent);
    volumeText = std::to_string(volume);
    spreadText = Format("%.02f", spread);
    spreadRatioText = Format("%.02f%%", spreadRatio);
    hasTexts = true;
    return true;
}

FuturesUI::FuturesUI() : CustomUI("FuturesUI") {}

FuturesUI::~FuturesUI() = default;

std::unique_ptr<UI> FuturesUI::CreateInstance() const { return std::make_unique<FuturesUI>(); }

void FuturesUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    listPanel_ = Bind("ItemListPanel");
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    // Templates: painted once per row by the list.
    using Self = FuturesUI;
    linePanel_ = HiddenWidget("LinePanel");
    boardPanel_ = HiddenWidget("BoardPanel");
    const std::pair<const char*, Label* Self::*> cells[] = {
        {"NameLabel", &Self::nameLabel_},         {"PriceLabel", &Self::priceLabel_},
        {"VolumeLabel", &Self::volumeLabel_},     {"DiffLabel", &Self::diffLabel_},
        {"DiffRateLabel", &Self::diffRateLabel_}, {"SpreadLabel", &Self::spreadLabel_},
        {"SpreadRateLabel", &Self::spreadRateLabel_},
    };
    for (const auto& [name, cell] : cells)
        this->*cell = HiddenWidget<Label>(name);
    backButton_ = Bind("BackButton");
    for (int i = 0; i < kColumns; ++i) {
        headers_[i] = Bind<Label>("Label" + std::to_string(i + 1));
        arrows_[i] = Bind<Label>("ArrowLabel" + std::to_string(i + 1));
        if (arrows_[i])
            arrows_[i]->Caption = SortArrow::Caption(SortArrow::Direction(arrows_[i]->Caption));
        for (Control* header : {static_cast<Control*>(headers_[i]), static_cast<Control*>(arrows_[i])}) {
            if (!header)
                continue;
            header->handlers.onClick = ControlHandlers::Bind(this, &FuturesUI::SortByHeader);
        }
    }
    if (listPanel_) {
        BindDragScrolling(listPanel_, scrollBar_);
        listPanel_->handlers.onMouseUp = [this](Control*, int, int x, int y) { ReleaseDrag(x, y); };
        listPanel_->handlers.onPaint = ControlHandlers::Bind(this, &FuturesUI::DrawRows);
        if (scrollBar_)
            RegisterWheelPanel(listPanel_, scrollBar_);
    }
    if (backButton_)
        backButton_->handlers.onClick = [this](Control*) { SetVisible(false); };
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void FuturesUI::OnUnload()
{
    ClearRows();
    CustomUI::OnUnload();
}

void FuturesUI::ClearRows() { rows_.clear(); }

void FuturesUI::BuildList()
{
    ClearRows();
    std::vector<std::string> codes;
    PresetDB& table = FuturePreset::Table();
    // FindNext takes no position, so the walk's place is kept outside this loop; nothing in the
    // body may start another walk of the table.
    for (BasePreset* base = table.FindFirst(); base; base = table.FindNext()) {
        const auto* preset = dynamic_cast<const FuturePreset*>(base);
        // A contract without an underlying stock is no stock future.
        if (!preset || preset->StockNo.empty())
            continue;
        auto row = std::make_unique<QuoteRow>();
        row->stockNo = preset->StockNo;
        row->displayName = preset->Name + "(" + preset->Code + ")";
        // The topic must be ready before Update runs, since it is what the row subscribes with and
        // what Refresh looks up.
        row->topic = FutureQuote::kTopicPrefix + preset->Code;
        row->code = preset->Code;
        rows_.push_back(std::move(row));
        codes.push_back(preset->Code);
    }
    if (GameCenter* center = GameCenter::Get())
        center->RequestStockFuturesMatch(codes, false);
    Layout();
}

void FuturesUI::Layout()
{
    const int h = nameLabel_ ? nameLabel_->Height : 0;
    int sum = 0;
    for (auto& row : rows_) {
        // Rows without texts also get an offset and a height, though they add nothing to the sum.
        // DrawRows can then count them in view, which is what gets them subscribed. With a height
        // of 30 and texts in rows 0 and 2 only, the offsets are 0, 30 and 30.
        row->offset = sum;
        row->height = h;
        if (row->hasTexts)
            sum += h;
    }
    if (!scrollBar_)
        return;
    const int view = listPanel_ ? listPanel_->Height : 0;
    // The range is the part of the content that does not fit: 500 of rows in a view of 300 gives
    // 200, and 100 of rows gives 0. The position is then clamped, because a shorter list could
    // leave it past the end.
    const int max = std::max(0, std::max(sum, view) - view);
    scrollBar_->Max = max;
    scrollBar_->Position = std::max(0, std::min(scrollBar_->Position, max));
    scrollBar_->AutoDragSize = false;
    scrollBar_->PageSize = h;
}

int FuturesUI::GetDirection(int column) const
{
    const Label* arrow = GetArrow(column);
    return arrow ? SortArrow::Direction(arrow->Caption) : 0;
}

void FuturesUI::SortByHeader(Control* clicked)
{
    int column = -1;
    for (int i = 0; i < kColumns && clicked; ++i)
        if (clicked == headers_[i] || clicked == arrows_[i])
            column = i;
    int direction = 0;
    if (column >= 0) {
        const int old = GetDirection(column);
        // A new column starts at 1, descending. The same column steps from 0 to 1, from 1 to 2,
        // and from 2 back to 1, since 3 is past the last direction.
        direction = column != sortColumn_ || old + 1 > 2 ? 1 : old + 1;
        sortColumn_ = column;
    }
    // Sort reads the direction back from the arrow, so the captions change first. A click that
    // matches no column clears every arrow and leaves the order as it is.
    for (int i = 0; i < kColumns; ++i)
        if (arrows_[i])
            arrows_[i]->Caption = SortArrow::Caption(i == column ? direction : 0);
    Sort();
}

void FuturesUI::Sort()
{
    if (sortColumn_ < 0)
        return;
    const int direction = GetDirection(sortColumn_);
    if (direction == 1 || direction == 2) {
        const int column = sortColumn_;
        const bool descending = direction == 1;
        // Values that are no numbers go last either way, so the order stays
        // a strict one. Rows that tie keep the places they had: every quote
        // re-sorts the list, and an unstable sort would shuffle the rows of
        // equal volume (every one before the first trade) on each of them.
        std::stable_sort(rows_.begin(), rows_.end(), [column, descending](const auto& a, const auto& b) {
            const double x = KeyOf(*a, column), y = KeyOf(*b, column);
            const bool fx = std::isfinite(x), fy = std::isfinite(y);
            if (fx != fy)
                return fx;
            if (!fx)
                return false;
            return descending ? x > y : x < y;
        });
    }
    // Needed even when nothing was sorted, because rows may have gained their first texts since
    // the last layout and now take room.
    Layout();
}

void FuturesUI::PaintValue(Label* stamp, const std::string& text, const Color* colour, int dy)
{
    if (!stamp)
        return;
    // The stamp is shared by all rows, so its own colour is put back after painting; otherwise the
    // next row painted without a colour would inherit this one's.
    const Color own = stamp->Font.textColor;
    if (colour)
        stamp->Font.textColor = *colour;
    stamp->Caption = text;
    PaintControlMoved(stamp, 0, dy);
    stamp->Font.textColor = own;
}

void FuturesUI::DrawRows(Control* panel)
{
    if (!panel)
        return;
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    for (auto& row : rows_) {
        const int d = row->offset - position;
        // Set before the test for texts, because Update relies on it to subscribe rows that have
        // nothing to show yet. A row that only touches the panel's edge is out of view.
        row->inView = !(d >= panel->Height || d + row->height <= 0);
        if (!row->inView || !row->hasTexts)
            continue;
        PaintValue(nameLabel_, row->displayName, nullptr, d);
        // Before the first trade the price is 0 and the change would read as -100 percent, so only
        // the name and the line are painted.
        if (row->lastPrice > 0) {
            const Color& byChange = SignColour(row->change);
            const Color& bySpread = SignColour(row->spread);
            PaintValue(priceLabel_, row->priceText, &byChange, d);
            PaintValue(volumeLabel_, row->volumeText, nullptr, d);
            // The Diff stamps carry the spread and the Spread stamps carry the change.
            PaintValue(diffLabel_, row->spreadText, &bySpread, d);
            PaintValue(diffRateLabel_, row->spreadRatioText, &bySpread, d);
            PaintValue(spreadLabel_, row->changeText, &byChange, d);
            PaintValue(spreadRateLabel_, row->changePercentText, &byChange, d);
        }
        if (linePanel_)
            PaintControlMoved(linePanel_, 0, d);
    }
}

void FuturesUI::Update(float dt)
{
    CustomUI::Update(dt);
    BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
    for (auto& row : rows_) {
        // An empty id marks a row still to be subscribed, and it is tried again on each update for
        // as long as the row is in view and the id stays empty.
        if (!row->inView || !row->subscriptionId.empty() || !feed)
            continue;
        if (feed->Subscribe(row->topic, row->subscriptionId)) {
            row->FormatTexts(feed);
            sortCountdown_ = kSortDelay;
        }
    }
    if (sortCountdown_ > 0) {
        // Quotes that arrive close together set the countdown back to the same 0.01 and so share
        // one sort. With 0.016 seconds between updates the sort runs in the very update that
        // started it.
        sortCountdown_ -= dt;
        if (sortCountdown_ > 0.0f)
            LoopWake::DueInSeconds(sortCountdown_);
        if (sortCountdown_ <= 0) {
            sortCountdown_ = 0;
            Sort();
        }
    }
}

void FuturesUI::OnActivate(bool active)
{
    CustomUI::OnActivate(active);
    if (!active)
        return;
    SetAlign(3, 3);
    BuildList();
    // SortByHeader steps on from the direction it finds, so without this a descending list would
    // turn ascending when the dialog is activated again.
    if (Label* arrow = GetArrow(sortColumn_))
        arrow->Caption.clear();
    if (Label* header = GetHeader(sortColumn_))
        SortByHeader(header);
    sortCountdown_ = 0;
}

bool FuturesUI::RefreshRows(const std::string& key)
{
    // The snapshot files its quotes under the code, the live feed under
    // the destination: either names the row.
    for (auto& row : rows_) {
        if (row->code != key && row->topic != key)
            continue;
        // The result tells that a row was found, not that its texts changed; FormatTexts may still
        // fail for want of a reference.
        row->FormatTexts();
        return true;
    }
    return false;
}

void FuturesUI::ResetSubscriptions()
{
    // Update then subscribes the rows in view afresh, while the old texts stay on screen.
    for (auto& row : rows_)
        row->subscriptionId.clear();
}

void FuturesUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    switch (event.id) {
    case RTContext::kEventBack:
        SetVisible(false);
        if (handled)
            *handled = true;
        return;
    case kEventDailyReset:
    case kEventFuturesError:
        ResetSubscriptions();
        break;
    case kEventFuturesQuote:
        RefreshRows(event.text);
        // The sort also does the layout, which a row needs after its first texts before it takes
        // up room.
        sortCountdown_ = kSortDelay;
        break;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

void FuturesUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // Row height and view height come from widgets the resize may have changed, so offsets and
    // scroll range are worked out again.
    Layout();
}
