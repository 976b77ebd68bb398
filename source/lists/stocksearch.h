#pragma once
#include <string>
#include <vector>

class ListBox;

// The stock search of the watch-list screens: a text starting with an ASCII
// digit matches the tradable stocks whose code begins with it, any other
// text the tradable stocks whose name holds it (bytes, case-sensitive).
// Results are "code name" items in the stock table's own order, unlimited.
class StockSearch {
public:
    static std::vector<std::string> Find(const std::string& text);
    // The code of a result item: the text up to its first blank, or all of it.
    static std::string CodeOf(const std::string& item);
    // The drop-down under a search edit: hidden for an empty text, else it
    // lists what the text matches, nothing selected, and shows. Answers the
    // only match when there is exactly one (the screen takes it at once),
    // else "".
    static std::string ShowMatches(ListBox* list, const std::string& text);
    // The drop-down's selected item, "" when none is.
    static std::string SelectedItem(const ListBox* list);
};
