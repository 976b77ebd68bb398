// The drawn boards of the overview page: sectors, weight stocks and the
// up/down distribution with its trend.
#include "source/overview/market1ui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/display/changemark.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Position in this table carries meaning: places 0 to 5 are the falling buckets and 6 to 11 the
// rising ones, each side running from strongest fall to strongest rise. PaintUpDownBars splits the
// sides at kBuckets / 2, and BuildUpDownView picks its series by fixed positions such as p >= 8.
// The strings are also the keys looked up in the UpDownList. Reordering or inserting a name
// therefore means changing those tests too.
const char* const Market1UI::kBucketNames[Market1UI::kBuckets] = {
    "down8", "down6", "down4", "down2", "down1", "down0", "up0", "up1", "up2", "up4", "up6", "up8"};

namespace {

// Indexed like the series BuildUpDownView fills: up2 and beyond red, up4 and beyond amber, down2
// and beyond green, down4 and beyond pale teal.
const Color kSeriesColours[4] = {
    {1.0f, 0.0f, 0.098f, 1.0f}, {1.0f, 0.706f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.463f, 0.855f, 0.780f, 1.0f}};

// Through the string table's formatter: a value that rounds to zero is
// written without a minus sign.
std::string Printf(const char* format, double value) { return FormatText(format, value); }

// Larger first; keys that are not finite go last. Rows of equal keys keep
// their order, so a board sorted again with nothing new (its timer runs every
// second) stays as drawn; only a new order marks a change for the window.
template <class Row, class Key>
void SortLargestFirst(std::vector<Row>& rows, Key key)
{
    // The finite test has to come before the comparison. A NaN compares false both ways and would
    // look equal to every number, which is not a consistent order, and std::stable_sort needs one.
    auto before = [key](const Row& a, const Row& b) {
        const float ka = key(a), kb = key(b);
        const bool aOk = std::isfinite(ka), bOk = std::isfinite(kb);
        if (aOk != bOk)
            return aOk;
        return ka > kb;
    };
    if (std::is_sorted(rows.begin(), rows.end(), before))
        return;
    std::stable_sort(rows.begin(), rows.end(), before);
    ChangeMark::Set();
}

// Whatever is neither ratio nor spread reads as flow, kKeyNone included, so a caller that must
// treat "no key" differently has to test for it first, as PaintSectorBoard does.
float SectorKeyOf(const Market1UI::SectorRow& row, int key)
{
    return key == Market1UI::kKeyRatio ? row.ratio : key == Market1UI::kKeySpread ? row.spread : row.flow;
}

// A bar length that a zero or non-finite scale cannot blow up.
int BarWidth(float full, float value, float scale)
{
    // Written as a negated comparison so that a NaN scale is turned away together with zero and
    // negative ones.
    if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(value))
        return 0;
    // The sign is dropped, so falls and rises both grow to the right: full 100, value -5 and scale
    // 10 give 50. A value above the scale gives a bar longer than full. The cap at a million keeps
    // the cast to int within range.
    const float width = full * std::fabs(value) / scale;
    return std::isfinite(width) ? static_cast<int>(std::min(width, 1.0e6f)) : 0;
}

// Lets a paint handler skip a panel that lies wholly above or below the visible content. Edges
// that just touch still count as overlapping, and without a current frame the panel is drawn.
bool OverlapsContent(const Control* panel)
{
    const PageJumps* frame = PageJumps::Current();
    if (!frame)
        return true;
    const ShapeRect rect = frame->GetContentRect();
    return !(panel->Top > rect.bottom) && !(panel->Top + panel->Height < rect.top);
}

// The canvas keeps the style set here after the call, so code that draws text next must set its
// own style first.
int TextWidth(Canvas& canvas, const TextStyle& font, const std::string& text)
{
    int w = 0, h = 0;
    canvas.SetTextStyle(font);
    canvas.TextExtent(text, w, h);
    return w;
}

// The widest money figures a sector's flow usually gives: four digits and
// two decimals in 萬 or 億, either sign.
int WidestFlowWidth(Canvas& canvas, const TextStyle& font)
{
    int widest = 0;
    // Both signs and both magnitudes are measured because the widest text depends on the font.
    // Reserving this much keeps the figure column from changing width each time ordinary figures
    // change.
    for (double value : {88888888.0, -88888888.0, 888888888888.0, -888888888888.0}) {
        std::string text;
        FormatBigNumber(value, text, 2, true);
        widest = std::max(widest, TextWidth(canvas, font, text));
    }
    return widest;
}

} // namespace

// ---- sector board ----

Market1UI::SectorKey Market1UI::GetSectorKey() const
{
    // A button's index is its SectorKey value, so keyButtons_ must stay in the order of that enum.
    // The lowest pressed button wins, and buttons that were not bound are passed over.
    for (int k = 0; k < 3; ++k)
        if (keyButtons_[k] && keyButtons_[k]->Down)
            return static_cast<SectorKey>(k);
    return kKeyNone;
}

// Rebuilds the rows from nothing: the long ranking is copied first, the short one appended, and
// the whole is then sorted by the pressed key. The board's two halves are later read from the two
// ends of this one vector.
void Market1UI::MergeSectorRankings()
{
    sectors_.clear();
    GameCenter* center = GameCenter::Get();
    if (center) {
        for (GCArray<GameCenter::Industry>* list : {center->SectorLongRankingList(0), center->SectorShortRankingList(0)}) {
            if (!list)
                continue;
            // The list is walked until Get gives no record instead of up to a count taken
            // beforehand, so a list that gets shorter meanwhile just ends the loop sooner.
            for (uint32_t i = 0;; ++i) {
                RefPtr<GameCenter::Industry> record = list->Get(i);
                if (!record)
                    break;
                // This relies on the member order of SectorRow. Moving members there would put the
                // figures under the wrong keys without a compile error.
                sectors_.push_back({record->name, record->stat60, record->stat68, record->stat152, record->stat160});
            }
        }
    }
    const SectorKey key = GetSectorKey();
    // With no key pressed yet, the flow button is pressed in code, which sorts as well. If that
    // button was not bound, the call passes null, matches nothing and still sorts by flow, the
    // default there.
    if (key == kKeyNone)
        OnSectorKeyButton(keyButtons_[kKeyFlow]);
    else
        SortSectors(key);
}

// Makes the three buttons act as one choice: the chosen one goes down and stops being pickable,
// and the others come up and can be picked again. A sender that is none of them releases all three
// and sorts by flow.
void Market1UI::OnSectorKeyButton(Control* button)
{
    SectorKey key = kKeyFlow;
    for (int k = 0; k < 3; ++k) {
        if (!keyButtons_[k])
            continue;
        const bool chosen = keyButtons_[k] == button;
        keyButtons_[k]->Down = chosen;
        keyButtons_[k]->Pickable = !chosen;
        if (chosen)
            key = static_cast<SectorKey>(k);
    }
    SortSectors(key);
}

// After the sort the largest key stands in front and the smallest at the back, so the two ends
// give the bar scales. Keys 300, 50 and -120 give a left scale of 300 and a right scale of 120,
// and the bar for 50 is a sixth of the full length. A key that is not finite at an end gives scale
// 0, for which BarWidth returns 0.
void Market1UI::SortSectors(SectorKey key)
{
    if (sectors_.empty())
        return;
    SortLargestFirst(sectors_, [key](const SectorRow& row) { return SectorKeyOf(row, key); });
    const float first = SectorKeyOf(sectors_.front(), key);
    const float last = SectorKeyOf(sectors_.back(), key);
    leftScale_ = std::isfinite(first) ? std::fabs(first) : 0.0f;
    rightScale_ = std::isfinite(last) ? std::fabs(last) : 0.0f;
}

// Works in three passes: collect the cells of both halves, measure them to settle the column
// widths, then paint. The two labels are templates stamped once per row, so their geometry is
// changed for the paint and put back at the end.
void Market1UI::PaintSectorBoard(Control* panel)
{
    if (!panel || !sectorName_ || !sectorNum_ || sectorName_->Height <= 0 || !OverlapsContent(panel))
        return;
    const int rowH = sectorName_->Height;
    const int rows = panel->Height / rowH;
    const int barH = rowH * 3 / 4;
    const SectorKey key = GetSectorKey();
    const int count = static_cast<int>(sectors_.size());
    Canvas& canvas = panel->GetCanvas();

    // The row texts, side by side: the name column, then the figure column.
    struct Cell {
        std::string name;
        std::string text;
        float value = 0;
        bool shown = false;
    };
    std::vector<Cell> cells[2];
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < rows && i < count; ++i) {
            // The right half reads from the back, so its top row is the smallest key: with 30
            // sectors its first row is index 29, the next 28.
            const SectorRow& row = sectors_[static_cast<size_t>(side == 0 ? i : count - 1 - i)];
            Cell cell;
            cell.name = row.name;
            cell.shown = key != kKeyNone;
            cell.value = key == kKeyNone ? 0.0f : SectorKeyOf(row, key);
            // Zero passes on both sides. A row turned away here keeps its name on the board and
            // loses only its bar and figure.
            if (cell.shown && (side == 0 ? cell.value < 0 : cell.value > 0))
                cell.shown = false;  // the other column's rows leave this slot empty
            if (cell.shown) {
                // The plus sign is added by the left format, whose values are positive at this
                // point, while the right side's minus comes from the number itself. Zero is
                // written apart so that it gets neither a sign nor a percent mark.
                if (key == kKeyFlow)
                    FormatBigNumber(cell.value, cell.text, 2, true);
                else
                    cell.text = cell.value == 0 ? std::string("0.00")
                                                : Printf(side == 0 ? "+%.02f%%" : "%.02f%%", cell.value);
            }
            cells[side].push_back(std::move(cell));
        }
    }

    // The figure column is as wide as the widest money figure (or a wider
    // one on show), about the layout's place for it and within its half;
    // the name takes what is left, in smaller type where it must, so that
    // neither runs into the other.
    const int half = panel->Width / 2;
    const TextStyle& numFont = sectorNum_->Font;
    int figureWidth = WidestFlowWidth(canvas, numFont);
    for (const auto& side : cells)
        for (const Cell& cell : side)
            if (cell.shown)
                figureWidth = std::max(figureWidth, TextWidth(canvas, numFont, cell.text));
    const int numLeft = sectorNum_->Left;
    const int numWidth = sectorNum_->Width;
    // Traced with half 200, a figure label 120 from the panel's left and 60 wide, and a widest
    // text of 90: the column becomes 90 wide, its centre stays at 150 and it starts at 105. Had
    // the label stood at 140, the start would be held to 110 so that the column ends at the half's
    // edge.
    const int columnWidth = std::min(half, std::max(numWidth, figureWidth));
    const int centre = numLeft - panel->Left + numWidth / 2;
    const int figureLeft = std::max(0, std::min(centre - columnWidth / 2, half - columnWidth));
    const int gap = std::max(2, half / 40);
    const int nameWidth = sectorName_->Width;
    // Continuing the same numbers, the gap is 5, so the name gets at most 100 pixels, and never
    // more than its layout width.
    const int nameRoom = std::max(0, std::min(nameWidth, figureLeft - gap));
    // Bars start where the figure column starts, so they are held to what is left of the half: 95
    // pixels in the example, where a quarter of the panel would be 100.
    const float maxBar = std::min(panel->Width / 4.0f, static_cast<float>(half - figureLeft));

    const int nameSize = sectorName_->Font.size;
    sectorName_->Width = nameRoom;
    sectorNum_->Left = panel->Left + figureLeft;
    sectorNum_->Width = columnWidth;
    for (int side = 0; side < 2; ++side) {
        const int dx = side == 0 ? 0 : half;
        const float scale = side == 0 ? leftScale_ : rightScale_;
        for (int i = 0; i < static_cast<int>(cells[side].size()); ++i) {
            const Cell& cell = cells[side][static_cast<size_t>(i)];
            if (cell.shown) {
                // A zero value needs no pen colour because its bar has no width.
                if (cell.value != 0)
                    canvas.SetPenColor(side == 0 ? kRise : kFall);
                canvas.MoveTo(figureLeft + dx, (rowH - barH) / 2 + i * rowH);
                canvas.FillRect(BarWidth(maxBar, cell.value, scale), barH);
            }
            // A step smaller at a time until the name fits its room (the
            // label centres it on the row either way).
            TextStyle font = sectorName_->Font;
            // The previous row may have left the label at a smaller size. Starting each row from
            // nameSize keeps one long name from shrinking the names after it.
            font.size = nameSize;
            sectorName_->Font.size = SizeWithinWidth(canvas, font, {cell.name}, nameRoom);
            sectorName_->Caption = cell.name;
            sectorNum_->Caption = cell.text;
            sectorNum_->FitToText();
            PaintControlMoved(sectorName_, dx, i * rowH);
            PaintControlMoved(sectorNum_, dx, i * rowH);
        }
    }
    // These values are read as the layout's own at the next paint. If they were left changed, the
    // columns would drift from frame to frame.
    sectorName_->Font.size = nameSize;
    sectorName_->Width = nameWidth;
    sectorNum_->Left = numLeft;
    sectorNum_->Width = numWidth;
}

// Uses the same row height and the same front and back indexing as PaintSectorBoard, so the two
// must change together. A row answers even where its figure was left out, since its name is still
// drawn.
void Market1UI::PressSectorBoard(Control* panel, int, int x, int y)
{
    if (!panel || !sectorName_ || sectorName_->Height <= 0)
        return;
    const int rowH = sectorName_->Height;
    const int rows = panel->Height / rowH;
    const int count = static_cast<int>(sectors_.size());
    const bool left = x < panel->Width / 2;
    for (int i = 0; i < rows && i < count; ++i) {
        // Both bounds are exclusive: with rows of 20 pixels, y 21 to 39 is the second row, and y
        // 20 belongs to no row.
        if (!(i * rowH < y && y < (i + 1) * rowH))
            continue;
        const SectorRow& row = sectors_[static_cast<size_t>(left ? i : count - 1 - i)];
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowIndustry(row.name);
        return;
    }
}

// ---- weight-stock board ----

void Market1UI::BuildWeightRows()
{
    // Only the symbol and name are set here; the figures stay at their defaults until
    // RefreshWeightRow runs. A constituent with no preset, or with a preset of another kind, gets
    // no row.
    weights_.clear();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    for (const std::string& symbol : center->GetConstituents()) {
        const auto* preset = dynamic_cast<const StockPreset*>(StockPreset::Table().FindByKey(symbol));
        if (!preset)
            continue;
        WeightRow row;
        row.symbol = symbol;
        row.name = preset->Name;
        weights_.push_back(std::move(row));
    }
}

// Works out the row's change against the reference price and decides whether it shows. With no
// feed, no subscription or an empty quote it returns at once, and the row keeps the figures it
// had.
void Market1UI::RefreshWeightRow(WeightRow& row)
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    const auto* quote = feed ? dynamic_cast<const BrisvaneStock*>(feed->FindSubscription(row.symbol)) : nullptr;
    if (!quote || quote->IsEmpty())
        return;
    // The branches below only ever set this flag to true, so it has to be cleared first or a row
    // hidden once would stay hidden.
    row.hidden = false;
    double bull = 0, bear = 0, reference = 0, price = 0, price3 = 0, quote1 = 0, quote2 = 0;
    int volume = 0, secondVolume = 0;
    std::string time;
    quote->GetBullBearRef(bull, bear, reference);
    quote->GetLastMatch(price, volume, secondVolume, price3, time, quote1, quote2);
    // A stock without a usable match price is taken at its reference, which makes the change come
    // out as 0.00%.
    if (!std::isfinite(price) || price <= 0)
        price = reference;
    const float diff = static_cast<float>(price - reference);
    // The negated comparison also catches a NaN reference. Everything below divides by the
    // reference, so this return must stay ahead of it.
    if (!(reference > 0) || !std::isfinite(reference) || !std::isfinite(diff)) {
        // No reference to measure against: no change to show.
        row.change = 0;
        row.changeText = "0.00%";
        row.hidden = true;
        return;
    }
    // Compared in cents: the reference is read in single precision, so the
    // same price can differ from it by a hair either way.
    const double cents = std::round(price * 100.0) - std::round(reference * 100.0);
    if (cents == 0) {
        row.change = 0;
        row.changeText = "0.00%";
    } else {
        // Price 101.50 against reference 100.00 is 150 cents, so 1.5 / 100 * 100 gives 1.5 and the
        // text "+1.50%".
        row.change = static_cast<float>(cents / 100.0 / reference * 100.0);
        row.changeText = Printf(cents > 0 ? "+%.02f%%" : "%.02f%%", row.change);
    }
    // For any other session value the change computed above stands, and the clock rules below do
    // not apply.
    if (quote->TradingSession() != 1)
        return;
    // Within these hours a quote that is not today's, or is in the pre-open or closing auction
    // state, drops off the board. From 8:25 to 8:59 the row shows dashes too, but its hidden flag
    // stays false, so it keeps its place.
    if (IsClockAtOrAfter(9, 0) && IsClockAtOrBefore(13, 25)) {
        if (!quote->Today() || quote->PreOpen() || quote->ClosingAuction()) {
            row.change = 0;
            row.changeText = "- -";
            row.hidden = true;
        }
    } else if (IsClockAtOrAfter(8, 25) && IsClockAtOrBefore(8, 59)) {
        row.change = 0;
        row.changeText = "- -";
    } else if (!(price > 0)) {
        row.change = 0;
        row.changeText = "0.00%";
        row.hidden = true;
    }
}

// Wherever RefreshWeightRow hides a row it also sets its change to 0, so those rows gather between
// the rises and the falls. Painting and hit testing then have to skip them by the flag.
void Market1UI::SortWeightRows()
{
    SortLargestFirst(weights_, [](const WeightRow& row) { return row.change; });
}

void Market1UI::PaintWeightBoard(Control* panel)
{
    if (!panel || !stockName_ || !weightScore_ || stockName_->Height <= 0 || !OverlapsContent(panel))
        return;
    const int rows = panel->Height / stockName_->Height;
    const float pitch = static_cast<float>(weightScore_->Height);
    const float barH = 0.75f * pitch;
    // Half the panel less one and a half name widths: panel 400 and name 60 leave 110 pixels for
    // the longest ordinary bar.
    const float maxBar = panel->Width / 2.0f - (3.0f * stockName_->Width) / 2.0f;
    const int barX = weightScore_->Left - panel->Left;
    const int nameTop = stockName_->Top;
    Canvas& canvas = panel->GetCanvas();
    const int count = static_cast<int>(weights_.size());
    for (int side = 0; side < 2; ++side) {
        const int dx = side == 0 ? 0 : panel->Width / 2;
        int k = 0;
        // Two counters run here: n walks all rows, while k counts the rows drawn and sets their
        // height on the board. Hidden rows thus leave no gap.
        for (int n = 0; n < count && k < rows; ++n) {
            const WeightRow& row = weights_[static_cast<size_t>(side == 0 ? n : count - 1 - n)];
            if (row.hidden)
                continue;
            const int centre = static_cast<int>((k + 0.5f) * pitch);
            if (row.change > 0)
                canvas.SetPenColor(kRise);
            else if (row.change < 0)
                canvas.SetPenColor(kFall);
            canvas.MoveTo(barX + dx, static_cast<int>(centre - barH / 2));
            // The scale is fixed at 10, so a change of 10 percent fills maxBar, and 2.5 percent of
            // a 110 pixel bar gives 27 after truncation.
            canvas.FillRect(BarWidth(maxBar, row.change, 10.0f), static_cast<int>(barH));
            // The name label is put in place by its Top and painted without a vertical shift,
            // while the score label keeps its Top and is shifted instead. That is why only the
            // name's Top has to be restored after the loops.
            stockName_->Top = panel->Top + centre - stockName_->Height / 2;
            stockName_->Caption = row.name;
            PaintControlMoved(stockName_, dx, 0);
            weightScore_->Caption = row.changeText;
            weightScore_->FitToText();
            PaintControlMoved(weightScore_, dx, centre - stockName_->Height / 2);
            ++k;
        }
    }
    stockName_->Top = nameTop;
}

// Repeats the walk of PaintWeightBoard, counting only rows that are not hidden, so that the row
// hit is the row drawn there. The row count and pitch must be computed as they are there.
void Market1UI::PressWeightBoard(Control* panel, int, int x, int y)
{
    if (!panel || !stockName_ || !weightScore_ || stockName_->Height <= 0)
        return;
    const int rows = panel->Height / stockName_->Height;
    const float pitch = static_cast<float>(weightScore_->Height);
    const bool left = x < panel->Width / 2;
    const int count = static_cast<int>(weights_.size());
    int k = 0;
    for (int n = 0; n < count && k < rows; ++n) {
        const WeightRow& row = weights_[static_cast<size_t>(left ? n : count - 1 - n)];
        if (row.hidden)
            continue;
        // Strict on both sides: with a pitch of 24, y 1 to 23 is the first row and y 24 is none.
        if (static_cast<int>(k * pitch) < y && y < static_cast<int>(k * pitch + pitch)) {
            if (PageJumps* frame = PageJumps::Current())
                frame->ShowStock(row.symbol, false);
            return;
        }
        ++k;
    }
}

// Hands the dialog the symbols on show in the board's current order, from largest change to
// smallest. They are set before ShowModal so that the dialog opens with them.
void Market1UI::OpenTopStocks(Control*)
{
    std::vector<std::string> symbols;
    for (const WeightRow& row : weights_)
        if (!row.hidden)
            symbols.push_back(row.symbol);
    TopStockUI* dialog = topStock_.Get(*this);
    if (!dialog)
        return;
    dialog->SetSymbols(symbols);
    dialog->ShowModal(true);
}

// ---- up/down distribution and trend ----

int Market1UI::TrendMinute(int hhmm)
{
    // Times before 09:00 or beyond the day would index outside the series.
    if (hhmm < 0 || hhmm > 2359)
        return -1;
    // Turns a clock number into minutes after 09:00. Each full hour counts 100 in hhmm but only 60
    // minutes, hence 40 off per hour: 930 - 9 * 40 - 540 = 30, and 1330 gives 270.
    const int minute = hhmm - (hhmm / 100) * 40 - 540;
    return minute >= 0 && minute < kSeriesLimit ? minute : -1;
}

// Needs nothing but its argument: it orders the records by bucket position, finds the largest
// count for the bars, and adds the points up into the four trend series.
Market1UI::UpDownView Market1UI::BuildUpDownView(const std::vector<UpDownRecord>& records)
{
    UpDownView view;
    int largest = 0;
    for (int p = 0; p < kBuckets; ++p) {
        // Records are matched by name, so their order does not matter. A bucket that is missing
        // adds no entry, and those that are there keep their true position beside the count.
        const auto found = std::find_if(records.begin(), records.end(),
                                        [p](const UpDownRecord& r) { return r.name == kBucketNames[p]; });
        if (found == records.end())
            continue;
        view.buckets.push_back({p, found->count});
        view.maximum = std::max(view.maximum, found->count);
        // up2, up4, down2, down4
        const bool into[4] = {p >= 8, p >= 9, p <= 3, p <= 2};
        for (const auto& point : found->points) {
            const int minute = TrendMinute(point.first);
            if (minute < 0)
                continue;
            // The series overlap: a point of up6, position 10, adds to both the up2 and the up4
            // series. The buckets down1, down0, up0 and up1 add to none.
            for (int s = 0; s < 4; ++s) {
                if (!into[s])
                    continue;
                std::vector<int>& series = view.series[s];
                // A series grows only as far as its latest minute, filled with zeros, so the four
                // can differ in length and a reader must check each one's size.
                if (static_cast<int>(series.size()) < minute + 1)
                    series.resize(static_cast<size_t>(minute) + 1, 0);
                int& entry = series[static_cast<size_t>(minute)];
                // Counts are at most a market's stocks; saturate rather than overflow.
                const long long sum = static_cast<long long>(entry) + point.second;
                entry = static_cast<int>(std::clamp<long long>(sum, -1000000000LL, 1000000000LL));
                largest = std::max(largest, entry);
            }
        }
    }
    // Rounds up to a multiple of 4 that is strictly larger: 10 gives 12, 12 gives 16 and 0 gives
    // 4. The axis then has four whole steps, the highest point stays below the top edge, and the
    // scale is never 0 as a divisor.
    view.scale = (largest / 4) * 4 + 4;
    return view;
}

void Market1UI::BuildUpDown()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    std::vector<UpDownRecord> records;
    GCArray<GameCenter::UpDown>& list = center->UpDownList();
    for (int p = 0; p < kBuckets; ++p) {
        // The lock is held while one record is found and its points are copied, and is released
        // before the next. The summing in BuildUpDownView works on the copies, outside the lock.
        CS_Lock::Guard guard(list.Lock());
        RefPtr<GameCenter::UpDown> record = list.FindByKey(kBucketNames[p]);
        if (!record)
            continue;
        UpDownRecord copy;
        copy.name = kBucketNames[p];
        copy.count = record->count;
        copy.points.reserve(record->points.size());
        for (const GameCenter::UpDown::Point& point : record->points)
            copy.points.emplace_back(point.hhmm, point.value);
        records.push_back(std::move(copy));
    }
    upDown_ = BuildUpDownView(records);
}

void Market1UI::PaintUpDownBars(Control* panel)
{
    // The largest count divides every bar height below, so an empty or all-zero view must stop
    // here.
    if (!panel || upDown_.maximum <= 0)
        return;
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    const int entries = static_cast<int>(upDown_.buckets.size());
    long long falling = 0, rising = 0;
    for (int k = 0; k < entries; ++k) {
        const Bucket& bucket = upDown_.buckets[static_cast<size_t>(k)];
        // Two labels are used per bucket: the one at its own position gives the place, and the one
        // at the running index k gives only the bar's width. They differ as soon as an earlier
        // bucket is missing.
        const Label* label = udLabels_[bucket.position];
        const Label* slot = udLabels_[k];
        if (!label || !slot)
            continue;
        const int x = label->Left + label->Width * 3 / 8 - panel->Left;
        // Multiplied in 64 bits before dividing: count 300, height 200 and maximum 600 give a bar
        // of 100.
        const int h = static_cast<int>(static_cast<long long>(bucket.count) * panel->Height / upDown_.maximum);
        // The side is the bucket's own: a bucket missing from the reply
        // must not move a falling bucket among the rising ones.
        const bool green = bucket.position < kBuckets / 2;
        (green ? falling : rising) += bucket.count;
        canvas.SetPenColor(green ? kFall : kRise);
        canvas.MoveTo(x, panel->Height - h);
        canvas.FillRect(slot->Width / 2, h);
        if (udNum_) {
            udNum_->Caption = std::to_string(bucket.count);
            udNum_->FitToText();
            udNum_->Left = label->Left;
            udNum_->Top = panel->Top + panel->Height - h - udNum_->Height;
            PaintControlMoved(udNum_, 0, 0);
        }
    }
    if (ratePanel_ && falling + rising > 0) {
        // With 300 falling and 500 rising, a panel 400 wide gets 150 pixels of the falling colour.
        // The rest is found by subtraction, so rounding cannot leave a gap between the two parts.
        const float ratio = static_cast<float>(falling) / static_cast<float>(falling + rising);
        const int x0 = ratePanel_->Left - panel->Left;
        const int y0 = ratePanel_->Top - panel->Top;
        const int green = static_cast<int>(ratePanel_->Width * ratio);
        canvas.SetPenColor(kFall);
        canvas.MoveTo(x0, y0);
        canvas.FillRect(green, ratePanel_->Height);
        canvas.SetPenColor(kRise);
        canvas.MoveTo(x0 + green, y0);
        canvas.FillRect(ratePanel_->Width - green, ratePanel_->Height);
    }
    if (bear_) {
        // The fixed text sits in Hint and the caption is built from it anew at each paint.
        // Appending to the caption itself would make it grow with every frame.
        bear_->Caption = bear_->Hint + StringPreset::GetString(StringId::kFormatNumber, static_cast<int>(falling));
        PaintControlMoved(bear_, 0, 0);
    }
    if (bull_) {
        bull_->Caption = bull_->Hint + StringPreset::GetString(StringId::kFormatNumber, static_cast<int>(rising));
        PaintControlMoved(bull_, 0, 0);
    }
}

// Only the one character after the sign is used: "+8%" becomes "up8" and "-2%" becomes "down2",
// the same form as the names in kBucketNames. A caption with no sign passes through unchanged.
std::string Market1UI::BucketPage(const std::string& caption)
{
    // A caption without a character after its sign names no bucket: it is
    // used as it stands.
    if (caption.size() < 2)
        return caption;
    if (caption[0] == '+')
        return "up" + caption.substr(1, 1);
    if (caption[0] == '-')
        return "down" + caption.substr(1, 1);
    return caption;
}

// Only x is tested, so a press at any height of a column counts. The page is chosen from the
// label's caption and not from the bucket's data.
void Market1UI::PressUpDownBars(Control* panel, int, int x, int)
{
    if (!panel || upDown_.buckets.empty())
        return;
    for (size_t k = 0; k < upDown_.buckets.size() && k < static_cast<size_t>(kBuckets); ++k) {
        const Label* label = udLabels_[k];
        if (!label)
            continue;
        const int left = label->Left - panel->Left;
        if (!(left < x && x < left + label->Width))
            continue;
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowRiseFall(BucketPage(label->Caption));
        return;
    }
}

void Market1UI::PaintUpDownTrend(Control* panel)
{
    if (!panel || upDown_.scale <= 0)
        return;
    const int W = panel->Width, H = panel->Height;
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    canvas.SetPenColor(kGrid);
    for (int b = 0; b <= 4; ++b) {
        const int yb = b * H / 4;
        canvas.MoveTo(0, yb);
        canvas.LineTo(W, yb);
    }
    if (trendLabel_) {
        trendLabel_->Top = panel->Top - trendLabel_->Height / 2;
        for (int b = 0; b <= 4; ++b) {
            // The scale is a multiple of 4, so these steps are exact: 12 is written as 12, 9, 6, 3
            // and 0 from the top down.
            trendLabel_->Caption =
                StringPreset::GetString(StringId::kFormatNumber, upDown_.scale - upDown_.scale * b / 4);
            PaintControlMoved(trendLabel_, 0, b * H / 4);
        }
    }
    if (trendDate_) {
        trendDate_->Left = panel->Left - trendDate_->Width / 2;
        // The captions run from 9 to 13, each 2/9 of the width after the last: on a width of 450
        // they stand at 0, 100, 200, 300 and 400. This agrees with the plotted minutes only while
        // an hour is 60 of 270, so it must change with kTrendMinutes.
        for (int c = 0; c <= 4; ++c) {
            trendDate_->Caption = StringPreset::GetString(StringId::kFormatNumber, c + 9);
            PaintControlMoved(trendDate_, (c * W * 2) / 9, 0);
        }
    }
    // Minute 0 is not drawn; a series shorter than up2 adds nothing past its end.
    const std::vector<int>& up2 = upDown_.series[0];
    for (int s = 0; s < 4; ++s) {
        const std::vector<int>& series = upDown_.series[s];
        canvas.SetPenColor(kSeriesColours[s]);
        bool started = false;
        for (size_t i = 1; i < up2.size() && i < series.size(); ++i) {
            // Minutes without a count are skipped, not drawn as zero, so the line runs straight
            // from the last counted minute to the next one.
            if (series[i] <= 0)
                continue;
            const int x = static_cast<int>(static_cast<float>(i) * W / kTrendMinutes);
            // The subtraction turns the axis over, since y grows downwards: scale 12, value 9 and
            // height 200 give 50.
            const int y = static_cast<int>(static_cast<long long>(upDown_.scale - series[i]) * H / upDown_.scale);
            if (started)
                canvas.LineTo(x, y);
            else
                canvas.MoveTo(x, y);
            started = true;
        }
    }
    if (!cursorShown_)
        return;
    canvas.SetPenColor(kGold);
    canvas.MoveTo(static_cast<int>(cursorX_), 0);
    canvas.LineTo(static_cast<int>(cursorX_), H);
    if (xPanel_) {
        xPanel_->Top = panel->Top + H;
        xPanel_->Left = panel->Left + static_cast<int>(cursorX_) - xPanel_->Width / 2;
        PaintControlMoved(xPanel_, 0, 0);
        if (xLabel_) {
            xLabel_->Left = xPanel_->Left;
            xLabel_->Top = xPanel_->Top + xPanel_->Height - xLabel_->Height;
            PaintControlMoved(xLabel_, 0, 0);
        }
    }
}

// Snaps the cursor to the minute nearest the pointer and updates the time label and the four
// counts. It does nothing while the cursor is off, so a caller switching it on must set
// cursorShown_ first.
void Market1UI::MoveTrendCursor(Control* panel, int x, int)
{
    if (!panel || !cursorShown_)
        return;
    const float c = panel->Width / static_cast<float>(kTrendMinutes);
    // A panel without width has no minute under any point.
    if (!(c > 0.0f))
        return;
    // The division gives a first guess, and twenty minutes around it are tried for the one whose
    // span holds x. With 2 pixels a minute, x = 100 finds minute 50, whose span is 99 to 101. An x
    // exactly on a border matches none, and the cursor stays where it was.
    const int from = std::max(0, static_cast<int>(x / c) - 10);
    for (int i = from; i < from + 20; ++i) {
        if (!((i - 0.5f) * c < x && x < (i + 0.5f) * c))
            continue;
        cursorMinute_ = i;
        cursorX_ = i * c;
        // Minute 75 is written as 10 and 15, since the series starts at 09:00.
        if (xLabel_)
            xLabel_->Caption = StringPreset::GetString(StringId::kFormatTime, i / 60 + 9, i % 60);
        // The counts start at zero so that a series ending before this minute reports 0 and is not
        // read past its end.
        int counts[4] = {};
        for (int s = 0; s < 4; ++s)
            if (i < static_cast<int>(upDown_.series[s].size()))
                counts[s] = upDown_.series[s][static_cast<size_t>(i)];
        if (infoViewer_) {
            infoViewer_->Document.Clear();
            infoViewer_->Document.Add(
                StringPreset::GetString(StringId::kChangeBandCounts, counts[0], counts[1], counts[2], counts[3]));
            infoViewer_->LoadDocument();
        }
        return;
    }
}

// Switching on places the cursor at the pointer at once, without waiting for a move. Switching off
// puts the viewer's Hint text back in place of the counts.
void Market1UI::ToggleTrendCursor(Control* panel, int, int x, int y)
{
    cursorShown_ = !cursorShown_;
    if (!cursorShown_) {
        if (infoViewer_) {
            infoViewer_->Document.Clear();
            infoViewer_->Document.Add(infoViewer_->Hint);
            infoViewer_->LoadDocument();
        }
        return;
    }
    MoveTrendCursor(panel, x, y);
}

// Button 0 shows the bars with their labels, button 1 the trend with its info viewer. A sender
// that is neither releases both buttons but leaves the panels as they are.
void Market1UI::SelectUpDownView(Control* button, int, int, int)
{
    bool trend = false;
    for (int t = 0; t < 2; ++t) {
        if (!typeButtons_[t])
            continue;
        typeButtons_[t]->Down = typeButtons_[t] == button;
        if (t == 1 && typeButtons_[t]->Down)
            trend = true;
    }
    if (button != typeButtons_[0] && button != typeButtons_[1])
        return;
    if (udPanel_)
        !trend ? udPanel_->Show() : udPanel_->Hide();
    for (Label* label : udLabels_)
        if (label)
            !trend ? label->Show() : label->Hide();
    if (trendPanel_)
        trend ? trendPanel_->Show() : trendPanel_->Hide();
    if (infoViewer_)
        trend ? infoViewer_->Show() : infoViewer_->Hide();
}
