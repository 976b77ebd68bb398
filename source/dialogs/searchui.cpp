/*
 * Runs a search dialog whose edit drives a drop-down of matches, above a history list that is
 * painted by hand from rows_. Each change of the text goes to RunSearch, which refills the
 * drop-down and decides on the not-found note. Picking a match or clicking a history row only
 * writes into the edit; Confirm alone turns the edit's first word into chosen_ and the OK result.
 * Each showing starts over with an empty edit and rows rebuilt from the user profile.
 */
#include "source/dialogs/searchui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/searchdropdown.h"
#include "source/frame/screendrawing.h"
#include "source/frame/userprofile.h"
#include "source/market/stockmatch.h"
#include "source/market/stockpreset.h"

#include <algorithm>
#include <cstdint>

SearchUI::SearchUI() : CustomUI("SearchUI") {}

SearchUI::~SearchUI() = default;

std::unique_ptr<UI> SearchUI::CreateInstance() const { return std::make_unique<SearchUI>(); }

void SearchUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    base_ = Bind("BasePanel");
    board_ = Bind("BoardPanel");
    // The add panel, the name label and the line panel are templates: OnHistoryPaint paints them
    // once for each history row, shifted down to that row.
    addPanel_ = HiddenWidget("AddPanel");
    deletePanel_ = Bind("DeletePanel");
    nameLabel_ = HiddenWidget<Label>("NameLabel");
    linePanel_ = HiddenWidget("LinePanel");
    historyList_ = Bind("StockListPanel");
    edit_ = Bind<Edit>("StockEdit");
    suggestions_ = HiddenWidget<ListBox>("SearchListBox");
    notFoundPanel_ = HiddenWidget("NotFoundPanel");
    notFoundLabel_ = HiddenWidget<Label>("NotFoundLabel");
    ok_ = Bind("OkButton");
    cancel_ = Bind("CancelButton");
    scrollBar_ = Bind<ScrollBar>("ScrollBar");
    if (base_)
        base_->handlers.onMouseDown = [this](Control* sender, int, int, int) { OnCancelButton(sender); };
    if (deletePanel_)
        deletePanel_->handlers.onMouseDown = [this](Control*, int, int, int) { ClearSearch(); };
    if (historyList_) {
        historyList_->handlers.onMouseDown = ControlHandlers::Bind(this, &SearchUI::OnHistoryMouseDown);
        historyList_->handlers.onMouseUp = ControlHandlers::Bind(this, &SearchUI::OnHistoryMouseUp);
        historyList_->handlers.onDoubleClick = [this](Control*, int, int, int) { Confirm(); };
        historyList_->handlers.onPaint = ControlHandlers::Bind(this, &SearchUI::OnHistoryPaint);
    }
    if (edit_) {
        edit_->handlers.onKeyDown = ControlHandlers::Bind(this, &SearchUI::OnEditKeyDown);
        edit_->handlers.onChange = [this](Control*) { RunSearch(); };
    }
    if (suggestions_)
        suggestions_->handlers.onMouseDown = [this](Control*, int, int, int) { PickSuggestion(); };
    if (ok_)
        ok_->handlers.onClick = [this](Control*) { Confirm(); };
    if (cancel_)
        cancel_->handlers.onClick = ControlHandlers::Bind(this, &SearchUI::OnCancelButton);
    if (context)
        context->Anchor = GetProject().FindObject("BasePanel");
    if (suggestions_)
        RegisterWheelPanel(suggestions_, suggestions_->GetVScrollBar());
    if (historyList_)
        RegisterWheelPanel(historyList_, scrollBar_);
}

void SearchUI::OnActivate(bool) {}

void SearchUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Cleared on showing and not on hiding, so the code that Confirm accepted can still be read
    // after the dialog has closed.
    chosen_.clear();
    ClearSearch();
    RebuildHistory();
}

void SearchUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // The history rows are as tall as their template now stands.
    LayoutHistory();
}

void SearchUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    CustomUI::OnEvent(event, handled);
}

void SearchUI::OnCancelButton(Control*)
{
    SetResult(kResultCancel);
    SetVisible(false);
}

void SearchUI::ClearSearch()
{
    if (edit_) {
        edit_->SetText(std::string());
        edit_->SetFocus();
    }
    if (suggestions_) {
        // The selection goes with the items, so that no index is left pointing at a removed row.
        suggestions_->Items.clear();
        suggestions_->RowIndex = -1;
        suggestions_->Hide();
    }
    ShowNotFound(false);
}

bool SearchUI::IsNotFoundShown() const { return notFoundLabel_ && notFoundLabel_->Visible; }

void SearchUI::ShowNotFound(bool shown)
{
    // The cast gives both elements one type, which the braced list needs for its type to be
    // deduced. Either control may be missing from the layout.
    for (Control* control : {notFoundPanel_, static_cast<Control*>(notFoundLabel_)}) {
        if (control && shown)
            control->Show();
        else if (control)
            control->Hide();
    }
}

void SearchUI::RunSearch()
{
    if (!edit_ || !suggestions_)
        return;
    if (edit_->GetText().empty()) {
        ShowNotFound(false);
        return;
    }
    std::vector<std::string> matches = StockMatch::Find(edit_->GetText());
    // The drop-down may grow as tall as the history list; without that list there is no limit.
    const int room = historyList_ ? historyList_->Height : INT32_MAX;
    SearchDropDown::ShowMatches(suggestions_, std::move(matches), room);
    // A picked entry ("code name") matches nothing itself, yet names a stock.
    const std::string code = SearchDropDown::TypedCode(edit_);
    const StockPreset* stock = code.empty() ? nullptr : StockPreset::Find(code);
    // Items is asked because matches was moved from above. For "1234 Name" the list is empty, but
    // the first word 1234 is looked up, and a tradable stock keeps the note away.
    ShowNotFound(suggestions_->Items.empty() && !(stock && stock->IsTradable()));
}

void SearchUI::OnEditKeyDown(Control*, int key)
{
    SearchDropDown::OnEditKey(suggestions_, edit_, key, [this] { Confirm(); });
}

void SearchUI::PickSuggestion() { SearchDropDown::PickInto(suggestions_, edit_); }

void SearchUI::Confirm()
{
    const std::string code = SearchDropDown::TypedCode(edit_);
    const StockPreset* stock = code.empty() ? nullptr : StockPreset::Find(code);
    // A refused code leaves the dialog open and chosen_ untouched. An empty edit is refused too,
    // but without the note.
    if (!stock || !stock->IsTradable()) {
        // With the drop-down open its matches are the answer.
        ShowNotFound(!code.empty() && !(suggestions_ && suggestions_->Visible));
        return;
    }
    // Without a profile the search still succeeds; it is just not recorded.
    if (UserProfile* profile = UserProfile::Get())
        profile->RememberRecent(&UserProfile::SearchHistory, code, kHistorySize);
    // The code and the result are set before hiding, so that whatever reacts to the hiding finds
    // both in place.
    chosen_ = code;
    SetResult(kResultOk);
    SetVisible(false);
}

void SearchUI::RebuildHistory()
{
    rows_.clear();
    // pressed_ points into rows_, so it must be dropped whenever the rows are rebuilt or it would
    // dangle.
    pressed_ = nullptr;
    std::vector<std::string> history;
    if (UserProfile* profile = UserProfile::Get()) {
        // The history is copied under the lock, so that the stock lookups and the layout below run
        // without holding it.
        CS_Lock::Guard guard(profile->lock);
        history = profile->SearchHistory;
    }
    const size_t shown = std::min(history.size(), kHistorySize);
    for (size_t i = 0; i < shown; ++i) {
        // The newest entry is last, so the list is read from its end: 12 entries with a limit of
        // 10 give the indices 11 down to 2.
        const std::string& code = history[history.size() - 1 - i];
        const StockPreset* stock = StockPreset::Find(code);
        // A code without a preset gets no row, and no older entry takes its place, so fewer rows
        // than the limit may show.
        if (!stock)
            continue;
        HistoryRow row;
        row.code = code;
        row.name = stock->Name;
        rows_.push_back(std::move(row));
    }
    LayoutHistory();
}

void SearchUI::LayoutHistory()
{
    if (!historyList_ || !linePanel_)
        return;
    // The line panel closes the template row, so its distance from the list's top is the row
    // height: tops of 140 and 100 give 40, and rows at 0, 40 and 80.
    const int height = linePanel_->Top - historyList_->Top;
    int y = 0;
    for (HistoryRow& row : rows_) {
        row.y = y;
        row.height = height;
        y += height;
    }
    if (!scrollBar_)
        return;
    // How far the rows reach past the list: 400 of rows in a list of 300 give 100. Rows that fit
    // give 0, not a negative value.
    scrollBar_->Max = std::max(y, historyList_->Height) - historyList_->Height;
    scrollBar_->Position = std::min(scrollBar_->Position, scrollBar_->Max);
    scrollBar_->AutoDragSize = false;
    scrollBar_->Position = 0;
}

// Takes a point relative to the list and adds the scrolling by shifting each row up. The bounds
// are strict: with rows 40 high, y 39 is in the first, 41 in the second and 40 in neither. The
// pointer holds only until rows_ is rebuilt.
const SearchUI::HistoryRow* SearchUI::RowAt(int x, int y) const
{
    if (!historyList_)
        return nullptr;
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    for (const HistoryRow& row : rows_) {
        const int top = row.y - position;
        if (x > 0 && x < historyList_->Width && y > top && y < top + row.height)
            return &row;
    }
    return nullptr;
}

void SearchUI::OnHistoryMouseDown(Control*, int, int x, int y) { pressed_ = RowAt(x, y); }

void SearchUI::OnHistoryMouseUp(Control*, int, int x, int y)
{
    const HistoryRow* row = RowAt(x, y);
    // A click counts only when press and release hit the same row; sliding to another row does
    // nothing.
    if (!row || row != pressed_)
        return;
    // Copied: opening the add dialog may lead to the rows being rebuilt.
    const std::string code = row->code;
    const std::string line = row->code + " " + row->name;
    // x counts from the list's left edge, while Left counts from the parent's, hence the
    // subtraction: an add panel at 300 and a list at 20 make the add area start beyond 280.
    if (addPanel_ && historyList_ && x > addPanel_->Left - historyList_->Left) {
        if (AddStockUI* dialog = addStock_.Get(*this)) {
            dialog->SetStock(code);
            dialog->ShowModal(true);
        }
        return;
    }
    SearchDropDown::PutIntoEdit(edit_, line);
}

void SearchUI::OnHistoryPaint(Control*)
{
    if (!historyList_)
        return;
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    for (const HistoryRow& row : rows_) {
        const int top = row.y - position;
        // Rows scrolled wholly out above or below are not painted.
        if (top >= historyList_->Height || top + row.height <= 0)
            continue;
        if (nameLabel_) {
            // One label serves all the rows, so its caption is set anew before each painting.
            nameLabel_->Caption = row.code + " " + row.name;
            PaintControlMoved(nameLabel_, 0, top);
        }
        PaintControlMoved(addPanel_, 0, top);
        PaintControlMoved(linePanel_, 0, top);
    }
}
