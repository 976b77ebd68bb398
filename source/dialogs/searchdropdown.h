#pragma once
#include <functional>
#include <string>
#include <vector>

class Edit;
class ListBox;

// The drop-down of matches under a search dialog's edit: the stock search
// and the broker-branch search offer what the typed text matches the same
// way, and the arrow keys, Return and a click work on it alike.
// Main thread only.
namespace SearchDropDown {

// Fills the drop-down with items, nothing selected, and shows it as tall
// as its rows but no taller than room; hides it when there are none.
void ShowMatches(ListBox* list, std::vector<std::string> items, int room);
// Up and Down move the selection a row, held to the rows there are; then
// the selected row is scrolled into view. Other keys only scroll.
void StepSelection(ListBox* list, int key);
// The selected item, else the only item. With several items and none
// selected the first becomes selected and "" is answered, so a second
// Return takes it.
std::string TakeSelection(ListBox* list);
// The code typed into the edit: its first word; "" without an edit or a word.
std::string TypedCode(Edit* edit);
// Puts text into the edit with the caret at its end.
void PutIntoEdit(Edit* edit, const std::string& text);
// A click on the drop-down, or Return while it is open: the taken
// selection goes into the edit and the drop-down closes (nothing happens
// while TakeSelection answers "").
void PickInto(ListBox* list, Edit* edit);
// A key in the edit: Return picks (PickInto) from the open drop-down, or
// confirms while it is closed; then StepSelection.
void OnEditKey(ListBox* list, Edit* edit, int key, const std::function<void()>& confirm);

}  // namespace SearchDropDown
