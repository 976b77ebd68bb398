/*
 * Keeps a scrolling list of stock rows in step with a set of codes, a sort order and one
 * selection. SetSymbols adds and drops rows, then runs LayoutRows, SyncSelection and RefreshRows
 * in that order, because choosing a selection reads the positions the layout has just set. A
 * selection goes out through AskHostToSelect and takes effect when SelectSymbol runs. selectedRow_
 * and pressedRow_ are plain pointers into rows_, so code that deletes a row has to clear them
 * first. Pointer input runs through PressRows, DragRows and TappedRow, which share the drag
 * scroller.
 */
#include "source/lists/customviewstockui.h"

#include "Vexo/display/changemark.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/stockinfo.h"
#include "source/market/stocksignpreset.h"
#include "source/net/feedbroadcast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

// The host is not owned and may be null; SyncSelection and AskHostToSelect both test for that.
CustomViewStockUI::CustomViewStockUI(ViewPageframeUI* host) : host_(host) {}

// Rows are gone by now: closing unloads the list, which clears them.
CustomViewStockUI::~CustomViewStockUI() = default;

void CustomViewStockUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    listPanel_ = Bind("StockListPanel");
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    shinePanel_ = HiddenWidget("StockShinePanel");
    noDataPanel_ = HiddenWidget("NoDataPanel");
    noDataLabel_ = HiddenWidget("NoDataLabel");
    if (context && bgPanel_)
        context->Anchor = GetProject().FindObject("BgPanel");
    if (listPanel_ && scrollBar_)
        RegisterWheelPanel(listPanel_, scrollBar_);
}

void CustomViewStockUI::OnUnload()
{
    ClearRows();
    CustomUI::OnUnload();
}

void CustomViewStockUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Only LayoutRows knows whether these are needed, so a newly shown list displays neither until
    // it next runs.
    for (Control* panel : {noDataPanel_, noDataLabel_})
        if (panel)
            panel->Hide();
}

StockInfo* CustomViewStockUI::FindRowByFeedKey(const std::string& key) const
{
    // Rows can carry an empty feedKey, and an empty key would match the first of them.
    if (key.empty())
        return nullptr;
    for (const auto& row : rows_)
        if (row->feedKey == key)
            return row.get();
    return nullptr;
}

StockInfo* CustomViewStockUI::FindRow(const std::string& code) const
{
    for (const auto& row : rows_)
        if (row->code == code)
            return row.get();
    return nullptr;
}

void CustomViewStockUI::ClearRows()
{
    // The restart drops the rows' subscriptions with the rest; a list without
    // rows has none, and leaves the sessions the feeds opened ahead (signing
    // in, the first page picks its group into an empty list).
    if (IsVisible() && !rows_.empty()) {
        if (PageJumps* frame = PageJumps::Current())
            frame->RestartFeeds();
    }
    // Both pointers lead into rows_ and would dangle once it is cleared.
    pressedRow_ = nullptr;
    selectedRow_ = nullptr;
    rows_.clear();
}

// The code is stored even when FindRow has no row for it, so that SyncSelection can pick that
// stock after a later SetSymbols brings it in.
StockInfo* CustomViewStockUI::SelectSymbol(const std::string& code)
{
    selectedRow_ = nullptr;
    rememberedSymbol_ = code;
    selectedRow_ = FindRow(code);
    return selectedRow_;
}

// A refusal leaves rows_ unchanged. On success the new row is rows_.back(), which SetSymbols
// relies on.
bool CustomViewStockUI::AddRow(const std::string& code, int index)
{
    std::unique_ptr<StockInfo> row = CreateRow(code);
    if (!row)
        return false;
    row->listIndex = index;
    rows_.push_back(std::move(row));
    return true;
}

// With rows B, X and the codes A, B, C, rows for A and C are appended and X is dropped, which
// leaves B, A, C on display. Their listIndex values are 1, 0 and 2, so SortRows with direction 0
// would then give A, B, C.
void CustomViewStockUI::SetSymbols(const std::vector<std::string>& codes, bool ignoreHostStock)
{
    // Hash lookups keep a group of thousands of codes linear.
    std::unordered_set<std::string> wanted(codes.begin(), codes.end());
    // The pointers stay valid while rows_ grows, because the vector moves its unique_ptrs and not
    // the rows themselves.
    std::unordered_map<std::string, StockInfo*> byCode;
    for (const auto& row : rows_)
        byCode.emplace(row->code, row.get());
    for (size_t i = 0; i < codes.size(); ++i) {
        auto found = byCode.find(codes[i]);
        // A repeated code finds the row made for it earlier and only updates the index: for A, B,
        // A the row of A ends with listIndex 2.
        if (found != byCode.end()) {
            found->second->listIndex = static_cast<int>(i);
            continue;
        }
        if (AddRow(codes[i], static_cast<int>(i)))
            byCode.emplace(codes[i], rows_.back().get());
    }
    // Clears the pointers to a row before remove_if can destroy it by moving a later row over it.
    auto dropped = [&](const std::unique_ptr<StockInfo>& row) {
        if (wanted.count(row->code))
            return false;
        if (row.get() == selectedRow_)
            selectedRow_ = nullptr;
        if (row.get() == pressedRow_)
            pressedRow_ = nullptr;
        return true;
    };
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), dropped), rows_.end());
    LayoutRows();
    SyncSelection(ignoreHostStock);
    RefreshRows();
}

void CustomViewStockUI::GetSymbols(std::vector<std::string>& codes) const
{
    codes.clear();
    for (const auto& row : rows_)
        codes.push_back(row->code);
}

std::vector<std::string> CustomViewStockUI::GetSymbols() const
{
    std::vector<std::string> codes;
    GetSymbols(codes);
    return codes;
}

// keyOf runs twice per comparison, so it must be cheap and give the same answer throughout a sort.
// For the keys 3, none, 5 the result is 5, 3, none with direction 1 and 3, 5, none with direction
// 2.
void CustomViewStockUI::SortRows(int direction, const std::function<bool(const StockInfo&, double&)>& keyOf)
{
    using Row = std::unique_ptr<StockInfo>;
    const bool descending = direction == 1;
    auto before = [direction, descending, &keyOf](const Row& a, const Row& b) {
        if (direction == 0)
            return a->listIndex < b->listIndex;
        double ka = 0;
        double kb = 0;
        const bool fa = keyOf(*a, ka);
        const bool fb = keyOf(*b, kb);
        if (fa != fb)
            return fa;
        // Two rows without a key count as equal, so the stable sort leaves them in their present
        // order.
        if (!fa)
            return false;
        return descending ? ka > kb : ka < kb;
    };
    // Rows of equal keys keep their order: sorting again with nothing new
    // moves no row, and only a new order is a change for the window to draw.
    if (!std::is_sorted(rows_.begin(), rows_.end(), before)) {
        std::stable_sort(rows_.begin(), rows_.end(), before);
        ChangeMark::Set();
    }
    LayoutRows();
}

// With a row height of 40 and three shown rows, y becomes 0, 40 and 80 and total is 120. A panel
// 100 high then gives the scroll bar a Max of 20 and a PageSize of 10.
void CustomViewStockUI::LayoutRows()
{
    const int h = RowHeight();
    int total = 0;
    for (const auto& row : rows_) {
        // A hidden row keeps its old y and height, so test shown before using them.
        if (!row->shown)
            continue;
        row->y = total;
        row->height = h;
        total += h;
    }
    for (Control* panel : {noDataPanel_, noDataLabel_}) {
        if (!panel)
            continue;
        if (total > 0)
            panel->Hide();
        else
            panel->Show();
    }
    if (!scrollBar_)
        return;
    const int panelHeight = listPanel_ ? listPanel_->Height : 0;
    scrollBar_->PageSize = h / 4;
    // Rows that fit inside the panel give 0 here, not a negative range.
    scrollBar_->Max = std::max(std::max(total, panelHeight) - panelHeight, 0);
    // A filter or a shorter group can leave the old position beyond the new end, so it is pulled
    // back after Max is set.
    if (scrollBar_->Position > scrollBar_->Max)
        scrollBar_->Position = scrollBar_->Max;
    scrollBar_->AutoDragSize = false;
}

StockInfo* CustomViewStockUI::RowAt(int x, int y) const
{
    if (!listPanel_)
        return nullptr;
    if (!(listPanel_->Left < x && x < listPanel_->Left + listPanel_->Width))
        return nullptr;
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    for (const auto& row : rows_) {
        if (!row->shown)
            continue;
        // With the panel's Top at 100, a position of 20 and a row at y 40, the row starts at 120.
        // If it is 40 high, it answers for 121 to 159; the edge pixels belong to no row.
        const int top = listPanel_->Top - position + row->y;
        if (top < y && y < top + row->height)
            return row.get();
    }
    return nullptr;
}

// Moves only as far as needed. With a panel 100 high at position 0, a row at y 120 and 40 high
// gives the target 60, which puts its bottom on the panel's bottom edge. A row above the view is
// brought to the top edge.
void CustomViewStockUI::ScrollToSelected()
{
    // The selection must still be the row that FindRow gives for its code; otherwise nothing
    // scrolls.
    if (!selectedRow_ || FindRow(selectedRow_->code) != selectedRow_ || !scrollBar_)
        return;
    const int panelHeight = listPanel_ ? listPanel_->Height : 0;
    const int position = scrollBar_->Position;
    const int rel = selectedRow_->y - position;
    int target = position;
    if (rel + selectedRow_->height > panelHeight)
        target = selectedRow_->y + selectedRow_->height - panelHeight;
    else if (rel < 0)
        target = selectedRow_->y;
    const int d = std::abs(target - position);
    if (d == 0)
        return;
    UI_ScrollCtrl* scroller = GetDragScroller();
    scroller->Attach(scrollBar_, false, true);
    // The second argument grows with the distance: a move of 60 passes 240.
    scroller->ScrollTo(target, static_cast<float>(d) * 4.0f);
}

// An existing selection is simply confirmed with the host. Otherwise the remembered symbol comes
// first, then the host's stock unless ignoreHostStock is set, then the first shown row; a
// candidate that is not shown is passed over.
void CustomViewStockUI::SyncSelection(bool ignoreHostStock)
{
    if (rows_.empty())
        return;
    if (selectedRow_) {
        AskHostToSelect(selectedRow_->code);
        return;
    }
    StockInfo* candidate = FindRow(rememberedSymbol_);
    if (!candidate || !candidate->shown) {
        candidate = nullptr;
        if (!ignoreHostStock && host_)
            candidate = host_->GetStock();
        if (!candidate || !candidate->shown) {
            candidate = nullptr;
            for (const auto& row : rows_) {
                if (row->shown) {
                    candidate = row.get();
                    break;
                }
            }
        }
        if (!candidate)
            return;
    }
    if (scrollBar_) {
        const int panelHeight = listPanel_ ? listPanel_->Height : 0;
        const int rel = candidate->y - scrollBar_->Position;
        // Jumps without animation, and only for a row outside the view. In a panel 100 high at
        // position 0, a row at y 80 stays where it is though partly cut off, while one at y 120
        // moves the position to 120.
        if (rel > panelHeight || rel + candidate->height < 0)
            scrollBar_->Position = candidate->y;
    }
    AskHostToSelect(candidate->code);
}

void CustomViewStockUI::AskHostToSelect(const std::string& code)
{
    if (!host_)
        return;
    // The frame ignores its own stock again, so the list takes it itself.
    if (host_->GetSelectedCode() == code && !code.empty()) {
        SelectSymbol(code);
        return;
    }
    host_->SelectStock(code);
}

// Reads pressedRow_, so it must run before the caller clears the pressed row.
void CustomViewStockUI::ShowIndustryOfPressedRow()
{
    PageJumps* frame = PageJumps::Current();
    if (!frame || !pressedRow_)
        return;
    frame->ShowIndustryOfStock(pressedRow_->code);
}

void CustomViewStockUI::PressRows(Control* panel, int x, int y)
{
    if (scrollBar_) {
        UI_ScrollCtrl* scroller = GetDragScroller();
        scroller->Attach(scrollBar_, false, true);
        scroller->Press(static_cast<float>(x), static_cast<float>(y));
    }
    // The point arrives relative to the panel, while RowAt works in the parent's coordinates: (5,
    // 30) in a panel at (10, 100) becomes (15, 130). A press on no row stores null, which
    // TappedRow then rejects.
    pressedRow_ = RowAt(x + panel->Left, y + panel->Top);
}

void CustomViewStockUI::DragRows(int x, int y)
{
    if (!scrollBar_)
        return;
    UI_ScrollCtrl* scroller = GetDragScroller();
    // Moves without a press under way are ignored.
    if (scroller->IsPressed())
        scroller->Drag(static_cast<float>(x), static_cast<float>(y));
}

StockInfo* CustomViewStockUI::TappedRow(Control* panel, int x, int y)
{
    int travelled = 0;
    if (scrollBar_) {
        UI_ScrollCtrl* scroller = GetDragScroller();
        // Release runs before the tap tests, so the drag ends even when the answer is null.
        scroller->Release(static_cast<float>(x), static_cast<float>(y));
        travelled = scroller->GetTravelled();
    }
    // The threshold follows the display scale: at a scale of 1.5, a travel of 15 is still a tap
    // and 16 is a drag.
    if (static_cast<float>(travelled) > 10.0f * ContextScale() || !pressedRow_)
        return nullptr;
    return RowAt(x + panel->Left, y + panel->Top) == pressedRow_ ? pressedRow_ : nullptr;
}

// Steps from the remembered symbol in display order, and does nothing when that symbol has no row.
// At either end the selection stays put, but ScrollToSelected still brings it into view.
void CustomViewStockUI::MoveSelection(int key)
{
    int index = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->code == rememberedSymbol_) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0)
        return;
    if (key == kKeyUp && index > 0)
        AskHostToSelect(rows_[index - 1]->code);
    else if (key == kKeyDown && index + 1 < static_cast<int>(rows_.size()))
        AskHostToSelect(rows_[index + 1]->code);
    ScrollToSelected();
}

// Arrow keys on an enabled list and stock errors stop here. The other events, including those
// handled in the switch, go on to the base class.
void CustomViewStockUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    bool done = false;
    switch (event.id) {
    case RTContext::kEventKeyDown:
        if (IsEnabled() && (event.value == kKeyUp || event.value == kKeyDown)) {
            MoveSelection(event.value);
            done = true;
        }
        break;
    case kEventDailyReset:
        // A lost feed keeps the rows' last quotes; a new day clears them.
        for (const auto& row : rows_) {
            if (event.value == FeedBroadcast::kConnectionLost)
                row->MarkFeedLost();
            else
                row->Clear(false);
        }
        break;
    case kEventStockError:
        for (const auto& row : rows_)
            row->drawn = false;
        done = true;
        break;
    case kEventMinuteBars:
        for (const auto& row : rows_) {
            // Rows with an empty key are skipped, so an event without text loads nothing.
            if (!row->feedKey.empty() && row->feedKey == event.text) {
                row->LoadKBars();
                break;
            }
        }
        break;
    case GameCenter::kMsgToken:
        if (event.value != 0)
            ShowErrorCode(event.value);
        break;
    default:
        break;
    }
    if (done) {
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

int DrawStockSign(Control* control, const StockSignPreset* sign, int x, int y, int height)
{
    if (!control || !sign)
        return 0;
    // A table row without a reference height draws at its own size.
    const float scale = sign->RefHeight > 0 ? static_cast<float>(height) / static_cast<float>(sign->RefHeight) : 1.0f;
    // Adding 0.5 rounds to the nearest pixel: a 15 by 20 sign drawn 30 high has a scale of 1.5 and
    // a width of 23.
    const int width = static_cast<int>(static_cast<float>(sign->RefWidth) * scale + 0.5f);
    Canvas& canvas = control->GetCanvas();
    Image* icon = nullptr;
    if (!sign->IconPath.empty()) {
        if (TextureCache* cache = TextureCache::Current())
            icon = cache->Acquire(sign->IconPath);
    }
    if (icon) {
        canvas.MoveTo(x, y);
        canvas.SetPenColor(kWhite);
        canvas.StretchDraw(width, height, icon);
    } else {
        // Takes the parent's coordinates, hence the added Left and Top; the canvas calls here use
        // positions relative to the control.
        DrawRoundRect(control->Left + x, control->Top + y, width, height,
                      static_cast<float>(sign->CornerRadius) * scale, &sign->FillColor, &sign->BorderColor, 1.0f);
    }
    if (!sign->Text.empty()) {
        TextStyle style = canvas.GetTextStyle();
        style.hAlign = TextStyle::AlignCenter;
        style.textColor = sign->TextColor;
        canvas.SetTextStyle(style);
        // A word wider than its badge (three characters on a short row) is
        // set smaller rather than spilling onto the badge beside it.
        int textWidth = 0;
        int textHeight = 0;
        canvas.TextExtent(sign->Text, textWidth, textHeight);
        const int room = width - 2;
        if (textWidth > room && room > 0 && style.size > 1) {
            // Shrinks in proportion: size 12 with a text width of 42 and room for 28 gives 8. The
            // product is formed in long long so that it cannot overflow, and the size stays at
            // least 1.
            style.size = std::max(1, static_cast<int>(static_cast<long long>(style.size) * room / textWidth));
            canvas.SetTextStyle(style);
        }
        canvas.MoveTo(x + width / 2, y + height / 2);
        canvas.TextOut(sign->Text);
    }
    return width;
}
