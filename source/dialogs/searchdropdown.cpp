/*
 * Drives a list of matches under a search edit: ShowMatches fills and sizes it, the arrow keys
 * move its row, and Return takes an entry into the edit. The state lives in the widgets, mainly in
 * the list's RowIndex, where -1 means no row is selected. Return on a hidden list runs the
 * caller's confirm instead.
 */
#include "source/dialogs/searchdropdown.h"

#include "Vexo/files/stringsplitter.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace SearchDropDown {

void ShowMatches(ListBox* list, std::vector<std::string> items, int room)
{
    if (!list)
        return;
    list->Items = std::move(items);
    // A row chosen among the old items would point at an unrelated new one.
    list->RowIndex = -1;
    if (list->Items.empty()) {
        list->Hide();
        return;
    }
    // Multiplied in 64 bits so a long list cannot overflow. 30 items of height 20 want 600 and get
    // 200 when room is 200; a negative room gives 0.
    const int64_t wanted = static_cast<int64_t>(list->Items.size()) * list->ItemHeight;
    list->Height = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(wanted, room)));
    list->Show();
}

void StepSelection(ListBox* list, int key)
{
    if (!list)
        return;
    if (key == kKeyUp || key == kKeyDown) {
        // From -1 both keys land on row 0. With no rows, the next line puts the index back to -1.
        const int row = std::max(0, list->RowIndex + (key == kKeyUp ? -1 : 1));
        list->RowIndex = std::min(row, list->GetRowCount() - 1);
    }
    if (list->RowIndex < 0)
        return;
    ScrollBar* bar = list->GetVScrollBar();
    if (!bar)
        return;
    const int top = list->RowIndex * list->ItemHeight;
    const int bottom = top + list->ItemHeight;
    // Scrolls just far enough: with height 100 and items of 20, row 6 ends at 140, so position 0
    // becomes 40.
    if (bottom - bar->Position > list->Height)
        bar->Position = bottom - list->Height;
    else if (top - bar->Position < 0)
        bar->Position = top;
}

std::string TakeSelection(ListBox* list)
{
    if (!list)
        return std::string();
    const std::vector<std::string>& items = list->Items;
    if (list->RowIndex >= 0)
        return static_cast<size_t>(list->RowIndex) < items.size() ? items[static_cast<size_t>(list->RowIndex)]
                                                                   : std::string();
    if (items.size() == 1)
        return items[0];
    // With several items and none selected, the first is only marked and nothing is taken;
    // PickInto then leaves the list open, and a second Return takes it.
    if (items.size() > 1)
        list->RowIndex = 0;
    return std::string();
}

std::string TypedCode(Edit* edit)
{
    if (!edit)
        return std::string();
    StringSplitter<> words(edit->GetText(), ' ');
    return words.Count() == 0 ? std::string() : words[0];
}

void PutIntoEdit(Edit* edit, const std::string& text)
{
    if (!edit)
        return;
    edit->SetText(text);
    edit->SetCaretFromX(edit->Width);
}

void PickInto(ListBox* list, Edit* edit)
{
    if (!list)
        return;
    const std::string entry = TakeSelection(list);
    if (entry.empty())
        return;
    PutIntoEdit(edit, entry);
    list->Hide();
}

void OnEditKey(ListBox* list, Edit* edit, int key, const std::function<void()>& confirm)
{
    if (!list)
        return;
    if (key == kKeyReturn) {
        if (list->Visible)
            PickInto(list, edit);
        else
            confirm();
    }
    // Runs after Return too, which moves no row but scrolls a row just marked into view.
    StepSelection(list, key);
}

}  // namespace SearchDropDown
