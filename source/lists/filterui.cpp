/*
 * Decides whether a stock passes a set of user-chosen conditions, and runs the popup in which they
 * are chosen. Each side, long and short, has a table of cells in which a condition owns a header
 * cell, meaning no restriction, and several option cells that carry a predicate. Opening the popup
 * copies the current side's table into editing_, clicks change that copy, and Accept writes it
 * back; Matches reads only the stored tables. The side is not a field of its own but follows from
 * whether the short list is visible.
 */
#include "source/lists/filterui.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/market/stockinfo.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <cstdio>

// Lives only for one Matches call: stock refers to the caller's object, and record is kept alive
// by the RefPtr held there.
struct FilterUI::RowData {
    const StockInfo& stock;
    const SchoolStomp::StockBatteryWatchAllInOne* record;  // null: no School record
    bool shortSide;
};

namespace {

// These three tables and kPredicates share the condition as index and must change together. kCount
// is the number of options, not counting the header.
constexpr int kCount[FilterUI::kConditions] = {2, 2, 4, 4, 4, 3, 7, 4, 4, 4, 4, 8, 4, 2};
// With 0 one passing option is enough; with 1 each selected option must pass.
constexpr int kMode[FilterUI::kConditions] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1};
// Conditions 6 and 11 have 7 and 8 options and take two grid rows, which is why the next ones
// start at 8 and 14.
constexpr int kFirstRow[FilterUI::kConditions] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 15};


using Row = FilterUI::RowData;

// Without a preset this gives 0, which matches neither option of MarketIs.
int Market(const Row& row) { return row.stock.preset ? row.stock.preset->IsListed : 0; }
// Without a preset this gives 0, so DayTrading passes option 1 and fails option 2.
int DayTradingFlag(const Row& row) { return row.stock.preset ? row.stock.preset->DayTradingForbidden : 0; }

bool MarketIs(const Row& row, int k) { return (k == 1 || k == 2) && Market(row) == k; }

bool DayTrading(const Row& row, int k)
{
    if (k == 1)
        return DayTradingFlag(row) == 0;
    return k == 2 && DayTradingFlag(row) != 0;
}

// Lower bounds are included and upper ones are not: a price of 100 belongs to option 3, not option
// 2.
bool PriceBand(const Row& row, int k)
{
    const double p = row.stock.lastPrice;
    switch (k) {
    case 1: return p < 50;
    case 2: return p >= 50 && p < 100;
    case 3: return p >= 100 && p < 250;
    case 4: return p >= 250;
    }
    return false;
}

// The short side mirrors the long bands with the signs turned, and the bound moves with them: 5 is
// in option 3 for long, -5 in option 3 for short. Option 1 is open towards the opposite direction,
// so a falling stock passes it on the long side.
bool ChangeBand(const Row& row, int k)
{
    const float c = row.stock.changePercent;
    if (!row.shortSide) {
        switch (k) {
        case 1: return c < 3;
        case 2: return c >= 3 && c < 5;
        case 3: return c >= 5 && c < 7;
        case 4: return c >= 7;
        }
        return false;
    }
    switch (k) {
    case 1: return c > -2;
    case 2: return c > -5 && c <= -2;
    case 3: return c > -7 && c <= -5;
    case 4: return c <= -7;
    }
    return false;
}

// The side plays no part here. Option 4 looks only at the record and ignores the stock's own
// volume.
bool Volume(const Row& row, int k)
{
    const auto* r = row.record;
    if (!r)
        return false;
    const float volume = static_cast<float>(row.stock.totalVolume);
    switch (k) {
    case 1: return r->beforeVolume <= volume && volume < 5 * r->beforeVolume;
    case 2: return volume > 5 * r->beforeVolume;
    case 3: return volume > r->volume5;
    case 4: return r->MarketValueAvg > 100000000.0f;
    }
    return false;
}

// A turnover below 3 fits no option, and neither does a stock without a record.
bool Turnover(const Row& row, int k)
{
    if (!row.record)
        return false;
    const float t = row.record->turnover;
    switch (k) {
    case 1: return t >= 3 && t < 5;
    case 2: return t >= 5 && t < 10;
    case 3: return t >= 10;
    }
    return false;
}

// The running average of the bars so far and the live price; a count that
// the data makes -1 gives no average (0) rather than a division by zero.
float RunningAverage(float sum, int32_t count, double price)
{
    // Widened before the 1 is added, so that a count at the int32 limit cannot overflow. A sum of
    // 400 over 4 bars with a price of 110 gives 510 / 5 = 102.
    const double divisor = static_cast<double>(count) + 1.0;
    if (divisor == 0.0)
        return 0.0f;
    return static_cast<float>((static_cast<double>(sum) + price) / divisor);
}

// The averages include the live price, so the answer can change with each quote. The short side
// swaps the operands, except in options 5 and 6, which are the same for both sides. The
// comparisons are strict, so equal values pass on neither side.
bool Averages(const Row& row, int k)
{
    const auto* r = row.record;
    if (!r)
        return false;
    const double price = row.stock.lastPrice;
    const float avg5 = RunningAverage(r->mv5, r->mv5Count, price);
    const float avg60 = RunningAverage(r->mv60, r->mv60Count, price);
    const bool s = row.shortSide;
    switch (k) {
    case 1: return s ? r->mvHistory5 > avg5 : avg5 > r->mvHistory5;
    case 2: return s ? r->MA5Val < 0 : r->MA5Val > 0;
    case 3: return s ? r->mvHistory60 > avg60 : avg60 > r->mvHistory60;
    case 4: return s ? static_cast<double>(avg60) > price : price > static_cast<double>(avg60);
    case 5: return r->shortMa == 1;
    case 6: return r->longMa == 1;
    case 7: return s ? avg60 > avg5 : avg5 > avg60;
    }
    return false;
}

bool Level(const Row& row, int k)
{
    if (!row.record || k < 1 || k > 4)
        return false;
    // Shifts codeTable by 3 and clamps it to 0 to 6, in long long so the sum cannot overflow. A
    // codeTable of 2 gives level 5, which is long option 3; -1 gives level 2, which is short
    // option 2. Level 3 passes option 1 on both sides.
    const long long level = std::max(0LL, std::min(6LL, static_cast<long long>(row.record->codeTable) + 3));
    return row.shortSide ? level == 4 - k : level == k + 2;
}

bool Battery(const Row& row, int k)
{
    if (!row.record || k < 1 || k > 4)
        return false;
    const int b = row.record->battery;
    // Options 1 to 4 stand for 4, 5, 6 and 7 or more, so a battery of 9 still passes option 4.
    if (!row.shortSide)
        return b == k + 3 || (k == 4 && b >= 7);
    // Options 1 to 4 stand for 4, 3, 2 and 1 or less here: a battery of -2 is clamped to 0 and
    // passes option 4.
    const int clamped = std::max(0, std::min(8, b));
    return clamped == 5 - k || (k == 4 && clamped <= 1);
}

bool Strength(const Row& row, int k)
{
    const auto* r = row.record;
    if (!r)
        return false;
    const bool s = row.shortSide;
    switch (k) {
    case 1: return s ? r->major < 0 : r->major > 0;
    case 2: return r->dayTrading > 50;
    case 3: return (s ? r->sellProportion : r->buyProportion) > 30;
    case 4: return (s ? r->sellProportion3 : r->buyProportion3) > 50;
    }
    return false;
}

// Picks a line by option, then tests the price strictly above it for long and below it for short.
// Only option 4 uses a different line for each side.
bool PriceAgainst(const Row& row, int k)
{
    const auto* r = row.record;
    if (!r)
        return false;
    float line = 0;
    switch (k) {
    case 1: line = r->average; break;
    case 2: line = r->MA3; break;
    case 3: line = r->MA5; break;
    case 4: line = row.shortSide ? r->L2Val : r->H2Val; break;
    default: return false;
    }
    const double price = row.stock.lastPrice;
    return row.shortSide ? price < static_cast<double>(line) : price > static_cast<double>(line);
}

// The record's value serves until the subscription has delivered one, which then replaces it. A
// value of 0 passes only options 3 and 4, and when MA3 equals MA5 options 3 to 8 fail. The side is
// not used.
bool Cross(const Row& row, int k)
{
    const auto* r = row.record;
    if (!r || k < 1 || k > 8)
        return false;
    float d = r->deathCrossKeyMKVal;
    if (SchoolStomp* school = SchoolStomp::Instance()) {
        school->SubscribeDeathCross(row.stock.code);
        if (const SchoolStomp::SubDeathCross* cross = school->GetDeathCross(row.stock.code))
            d = cross->deathCross;
    }
    const bool up = r->MA3 > r->MA5;
    const bool down = r->MA5 > r->MA3;
    switch (k) {
    case 1: return d > 0;
    case 2: return d < 0;
    case 3: return up;
    case 4: return down;
    case 5: return d > 0 && up;
    case 6: return d < 0 && up;
    case 7: return d > 0 && down;
    case 8: return d < 0 && down;
    }
    return false;
}

bool InBollingerPool(const Row& row, int n)
{
    SchoolStomp* school = SchoolStomp::Instance();
    if (!school)
        return false;
    // Asked for on each test; while there is no pool yet, the stock simply does not match.
    school->SubscribeBollinger(row.shortSide, n);
    SchoolStomp::SubPool* pool = school->GetBollinger(row.shortSide, n);
    return pool && pool->items.FindByKey(row.stock.code);
}

// The numbering runs backwards: option 1 reads pool 2 and option 2 reads pool 1, just as options 3
// and 4 read the lines ending in 2 and 1. A record is required even for the pool options.
bool Bollinger(const Row& row, int k)
{
    const auto* r = row.record;
    if (!r)
        return false;
    const double price = row.stock.lastPrice;
    const bool s = row.shortSide;
    switch (k) {
    case 1: return InBollingerPool(row, 2);
    case 2: return InBollingerPool(row, 1);
    case 3: return s ? price < static_cast<double>(r->bollingerDown2) : price > static_cast<double>(r->bollingerUp2);
    case 4: return s ? price < static_cast<double>(r->bollingerDown1) : price > static_cast<double>(r->bollingerUp1);
    }
    return false;
}

// kind indexes warningLists directly without a range check; Signs passes 0 to 3. A code that is
// not in the list counts as 0 entries.
size_t WarningEntries(const std::string& code, int kind)
{
    SchoolStomp* school = SchoolStomp::Instance();
    if (!school)
        return 0;
    RefPtr<SchoolStomp::WarningItem> item = school->warningLists[kind].FindByKey(code);
    return item ? item->data.size() : 0;
}

bool Signs(const Row& row, int k)
{
    if (k == 1) {
        if (!row.record)
            return false;
        const double line = static_cast<double>(row.record->k1mPrice);
        return row.shortSide ? row.stock.lastPrice < line : row.stock.lastPrice > line;
    }
    if (k != 2)
        return false;
    const std::string& code = row.stock.code;
    // Needs no record. Equal counts pass, so a stock in neither list does too.
    return row.shortSide ? WarningEntries(code, 1) <= WarningEntries(code, 3)
                         : WarningEntries(code, 0) <= WarningEntries(code, 2);
}

// One table serves both sides: the predicates read the side from the row.
constexpr FilterUI::Predicate kPredicates[FilterUI::kConditions] = {
    MarketIs, DayTrading, PriceBand, ChangeBand, Volume, Turnover, Averages,
    Level,    Battery,    Strength,  PriceAgainst, Cross, Bollinger, Signs,
};

// Both arrays are read at k - 1: the first has one text for each of condition 11's 8 options, the
// second covers options 1 to 3 of condition 10.
const char* const kFlashTexts[] = {"1", "2", "3", "4", "13", "23", "14", "24"};
const char* const kLineTexts[] = {"w", "y", "b"};

} // namespace

FilterUI::FilterUI() : CustomUI("FilterUI")
{
    // The grid is fixed; a layout with fewer items leaves the rest unused.
    for (Table& table : tables_)
        table.resize(kCells);
}

FilterUI::~FilterUI() = default;

std::unique_ptr<UI> FilterUI::CreateInstance() const { return std::make_unique<FilterUI>(); }

// For a condition out of range the count is 0, so a loop over its options does not run, and
// FirstRow gives -1.
int FilterUI::OptionCount(int condition) { return condition >= 0 && condition < kConditions ? kCount[condition] : 0; }
int FilterUI::CombineMode(int condition) { return condition >= 0 && condition < kConditions ? kMode[condition] : 0; }
int FilterUI::FirstRow(int condition) { return condition >= 0 && condition < kConditions ? kFirstRow[condition] : -1; }

int FilterUI::ItemOf(int condition, int option)
{
    if (condition < 0 || condition >= kConditions || option < 0 || option > kCount[condition])
        return -1;
    // Option 0 is the header in the first column. The last term skips that column on the second
    // row: with five columns, option 5 of condition 6 is item 30 + 5 + 1 = 36, the second cell of
    // row 7. The formula allows for one wrap only, enough for 8 options at that width.
    return kFirstRow[condition] * kColumns + option + option / kColumns;
}

// Null means a position outside the grid. BuildConditions and ClickCell use the result unchecked,
// so the grid must hold each option counted in kCount.
FilterUI::FilterCell* FilterUI::CellAt(Table& table, int condition, int option)
{
    const int item = ItemOf(condition, option);
    if (item < 0 || static_cast<size_t>(item) >= table.size())
        return nullptr;
    return &table[static_cast<size_t>(item)];
}

void FilterUI::BindList(const char* name, bool shortSide)
{
    auto* list = Bind<ListBox>(name);
    lists_[shortSide ? 1 : 0] = list;
    if (!list)
        return;
    // Both lists click into and draw from editing_, which works because ShowSide leaves only one
    // of them visible.
    list->handlers.onMouseUp = [this, list](Control*, int, int x, int y) { ClickCell(list->ItemAtPoint(x, y)); };
    list->handlers.onDrawItem = [this, list](Control*, int item, const ShapeRect& rect) {
        return DrawCell(list, item, rect);
    };
}

void FilterUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    BindList("LongListBox", false);
    BindList("ShortListBox", true);
    okButton_ = Bind("OkButton");
    if (okButton_)
        okButton_->handlers.onClick = [this](Control*) { Accept(); };
    selectAllButton_ = Bind("SelectAllButton");
    if (selectAllButton_)
        selectAllButton_->handlers.onClick = [this](Control*) { SelectAll(); };
    watchLabel_ = Bind<Label>("WatchLabel");
    batteryLabel_ = Bind<Label>("BatteryLabel");
    flashLabel_ = Bind<Label>("FlashLabel");
    signLabel_ = Bind<Label>("SignLabel");
    // The labels serve as stamps: DrawCell moves and paints them itself, so they must not show on
    // their own.
    for (Label* label : {watchLabel_, batteryLabel_, flashLabel_, signLabel_})
        if (label)
            label->Hide();
    if (context) {
        context->Anchor = GetProject().FindObject("BgPanel");
        context->Cancel = GetProject().FindObject("CancelButton");
    }
    // Comes after the labels are bound, since the cells store the label pointers and a copy of
    // signLabel_'s caption.
    BuildConditions(false);
    BuildConditions(true);
    ShowSide(false);
}

void FilterUI::BuildConditions(bool shortSide)
{
    Table& table = tables_[shortSide ? 1 : 0];
    std::fill(table.begin(), table.end(), FilterCell());
    for (int c = 0; c < kConditions; ++c) {
        FilterCell* header = CellAt(table, c, 0);
        header->condition = c;
        header->inUse = 1;
        // The starting state has only headers selected, so Matches lets stocks through until
        // something is accepted.
        header->selected = 1;
        header->header = 1;
        for (int k = 1; k <= kCount[c]; ++k) {
            FilterCell& cell = *CellAt(table, c, k);
            cell.condition = c;
            cell.inUse = 1;
            cell.predicate = kPredicates[c];
            if (c == 7) {
                cell.label = watchLabel_;
                // These are the numbers Level compares with: options 1 to 4 read 3, 4, 5, 6 for
                // long and 3, 2, 1, 0 for short.
                cell.text = std::to_string(shortSide ? 4 - k : k + 2);
                cell.plainCaption = 0;
            } else if (c == 8) {
                cell.label = batteryLabel_;
                // Follows Battery in the same way: 4, 5, 6, 7 for long and 4, 3, 2, 1 for short.
                cell.text = std::to_string(shortSide ? 5 - k : k + 3);
                cell.plainCaption = 0;
            } else if (c == 10 && k <= 3) {
                cell.label = flashLabel_;
                cell.text = kLineTexts[k - 1];
                cell.plainCaption = 0;
            } else if (c == 11) {
                cell.label = flashLabel_;
                cell.text = kFlashTexts[k - 1];
                cell.plainCaption = 0;
            } else if (c == 13 && k == 2) {
                cell.label = signLabel_;
                // plainCaption is left alone, unlike in the branches above, so that DrawCell can
                // put the list's own text beside the label. Without the label the text is empty
                // and nothing is stamped.
                cell.text = signLabel_ ? signLabel_->Caption : std::string();
            }
        }
    }
}

// Choose the side before the popup is shown: editing_ is loaded at that moment, and Accept stores
// it under whichever side is visible then.
void FilterUI::ShowSide(bool shortSide)
{
    ListBox* shown = lists_[shortSide ? 1 : 0];
    ListBox* hidden = lists_[shortSide ? 0 : 1];
    if (hidden)
        hidden->Hide();
    if (shown)
        shown->Show();
}

bool FilterUI::IsShortSide() const { return lists_[1] && lists_[1]->Visible; }

bool FilterUI::Matches(const StockInfo* stock) const
{
    if (!stock)
        return false;
    const bool shortSide = IsShortSide();
    const Table& table = tables_[shortSide ? 1 : 0];
    RefPtr<SchoolStomp::StockBatteryWatchAllInOne> record;
    if (SchoolStomp* school = SchoolStomp::Instance())
        record = school->allInOneList.FindByKey(stock->code);
    // record must outlive row, which holds only the plain pointer.
    const RowData row{*stock, record.Get(), shortSide};
    bool result = true;
    for (int c = 0; c < kConditions; ++c) {
        const size_t first = static_cast<size_t>(kFirstRow[c] * kColumns);
        // A selected header starts the condition as passed. Otherwise mode 0 starts false and
        // waits for one hit, while mode 1 starts true and loses it on the first miss. With options
        // 2 and 3 of condition 2 selected, a price of 120 passes through option 3 and a price of
        // 30 fails.
        bool acc = table[first].selected || kMode[c] == 1;
        for (int k = 1; k <= kCount[c]; ++k) {
            // The same cell arithmetic as ItemOf, written out here; the two must stay equal.
            const FilterCell& cell = table[first + static_cast<size_t>(k + k / kColumns)];
            if (!cell.selected || !cell.predicate)
                continue;
            const bool passed = cell.predicate(row, k);
            acc = kMode[c] == 0 ? acc || passed : acc && passed;
        }
        // The loop does not stop at the first failure, so the selected predicates still run and
        // make their subscriptions.
        result = result && acc;
    }
    return result;
}

// Keeps the header selected exactly when no option of its condition is.
void FilterUI::ClickCell(int item)
{
    if (item < 0 || static_cast<size_t>(item) >= editing_.size())
        return;
    FilterCell& cell = editing_[static_cast<size_t>(item)];
    if (!cell.inUse || cell.condition < 0 || cell.condition >= kConditions)
        return;
    const int c = cell.condition;
    cell.selected = cell.selected ? 0 : 1;
    if (cell.header) {
        // Undoes the toggle above: clicking a header that is already selected leaves it on.
        cell.selected = 1;
        for (int k = 1; k <= kCount[c]; ++k)
            CellAt(editing_, c, k)->selected = 0;
        return;
    }
    if (cell.selected) {
        for (int k = 1; k <= kCount[c]; ++k) {
            FilterCell* other = CellAt(editing_, c, k);
            if (other == &cell)
                continue;
            // The offset within the condition equals the option number on its first row, which is
            // where options 1 and 2 lie. Those two exclude each other in condition 4, and
            // condition 11 allows only one option at a time.
            const int mine = item - kFirstRow[c] * kColumns;
            const bool single = c == 11;
            const bool exclusive = c == 4 && ((mine == 1 && k == 2) || (mine == 2 && k == 1));
            if (single || exclusive)
                other->selected = 0;
        }
    }
    bool any = false;
    for (int k = 1; k <= kCount[c]; ++k)
        any = any || CellAt(editing_, c, k)->selected;
    // Switching off the last option brings the header back, so the condition restricts nothing
    // again.
    CellAt(editing_, c, 0)->selected = any ? 0 : 1;
}

void FilterUI::SelectAll()
{
    // Headers become selected and options cleared, which lifts each restriction, but only in
    // editing_ until Accept.
    for (FilterCell& cell : editing_)
        cell.selected = cell.header;
}

void FilterUI::Accept()
{
    // Stored before the popup hides, so code that reacts to the hiding finds the new table and the
    // result in place.
    tables_[IsShortSide() ? 1 : 0] = editing_;
    SetResult(kResultOk);
    SetVisible(false);
}

void FilterUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // A fresh copy on each opening discards edits left over from a cancelled one.
    editing_ = tables_[IsShortSide() ? 1 : 0];
    SetAlign(kAlignCenter, kAlignCenter);
}

void FilterUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == 1) {
        // Closes without touching tables_, so the last accepted choice stays in force.
        SetResult(kResultCancel);
        SetVisible(false);
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

bool FilterUI::DrawCell(ListBox* list, int item, const ShapeRect& itemRect)
{
    if (item < 0 || static_cast<size_t>(item) >= editing_.size())
        return true;
    FilterCell& cell = editing_[static_cast<size_t>(item)];
    if (!cell.inUse)
        return true;
    const int pad = list->TextPadding;
    // The cell background and the label are placed in the coordinates of the list's parent, hence
    // list->Left and list->Top.
    const int left = list->Left + itemRect.left + pad;
    const int top = list->Top + itemRect.top + pad;
    const int right = list->Left + itemRect.right - pad;
    const int bottom = list->Top + itemRect.bottom - pad;
    const int rect[4] = {left, top, right, bottom};
    const float radius = static_cast<float>(bottom - top) * 0.1f;
    DrawRoundRect(rect, cell.selected ? &kSelectedCell : &kPlainCell, nullptr, radius, 0.0f);

    Label* label = cell.label;
    const bool stamped = label && !cell.text.empty();
    if (stamped) {
        // One label serves many cells, so its caption, size and place are set anew before each
        // painting.
        label->Caption = cell.text;
        // Allows one label height per character: "13" on a label 20 high is 40 wide.
        label->Width = static_cast<int>(cell.text.size()) * label->Height;
        label->Top = (top + bottom - label->Height) / 2;
        // With a caption beside it, the label starts at the middle of the cell and leaves the left
        // half to the text; alone, it is centred.
        label->Left = cell.plainCaption ? (left + right) / 2 : (left + right - label->Width) / 2;
        PaintControlMoved(label, 0, 0);
    }
    if (!cell.plainCaption)
        return true;
    // The grid can have more cells than the list has texts.
    if (static_cast<size_t>(item) >= list->Items.size())
        return true;
    Canvas& canvas = list->GetCanvas();
    const std::string& text = list->Items[static_cast<size_t>(item)];
    if (!stamped) {
        // The pen stands where the list would draw the text.
        canvas.TextOut(text);
        return true;
    }
    // Right-aligned against the label, dimmed while not chosen.
    int width = 0, height = 0;
    canvas.TextExtent(text, width, height);
    // Text takes the style's colour, not the pen's: dim it there and put
    // the list's style back for the cells that follow.
    const TextStyle saved = canvas.GetTextStyle();
    ::Color color = list->Font.textColor;
    color.a = cell.selected ? 1.0f : 0.5f;
    canvas.GetTextStyle().textColor = color;
    // Placed by its top-left corner: the list's centred style would move it
    // half its width left and half its height up, out of its cell.
    canvas.GetTextStyle().hAlign = TextStyle::AlignLeft;
    canvas.GetTextStyle().vAlign = TextStyle::VAlignTop;
    canvas.SetPenColor(color);
    // label->Left is in the parent's coordinates and the canvas in the list's. With the label at
    // 150, the list at 20 and a text 60 wide, the text starts at 70 and ends at 130, where the
    // label begins.
    canvas.MoveTo(label->Left - list->Left - width, (itemRect.top + itemRect.bottom - height) / 2);
    canvas.TextOut(text);
    canvas.SetTextStyle(saved);
    return true;
}
