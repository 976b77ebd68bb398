#pragma once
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
// Puts text into the edit with the caret at its end.
void PutIntoEdit(Edit* edit, const std::string& text);

}  // namespace SearchDropDown
